// The preference-set collection and object, and the logged-on user's rights laid over a set, on tables of
// the system's own structures.

#include "model/opreference.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "model/vxuser.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "shell/rights.h"

namespace model {
namespace {

using namespace model::testing;

// Each test gets its own fixture, so records changed or appended by one test never reach the next.
// Sales and Zeta share the department EAST, which gives a lookup by department two candidates.
// Sales alone names a user and has its rights switched on, so that rights laid over it can be seen
// to switch them off.
class PreferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::current().sets().deleted = true;
    makeTable(dir.file("VXPREFER.DBF"), "_VXPREFS", fieldsOf(systables::preferenceTable()),
              {{{"pf_name", text("Sales")},
                {"pf_dept", text("EAST")},
                {"pf_user", text("ANN")},
                {"pf_outdir", text("C:\\OUT\\")},
                {"pf_pathopt", num(0)},
                {"pf_locknew", flag(true)},
                {"pf_exclude", flag(true)},
                {"pf_chgdir", flag(true)},
                {"pf_helpwrt", flag(true)},
                {"pf_notes", text("set notes")}},
               {{"pf_name", text("Admin")}, {"pf_dept", text("WEST")}, {"pf_pathopt", num(1)}},
               {{"pf_name", text("Zeta")}, {"pf_dept", text("EAST")}}});
    rt::session().select(0);
    prefs->Init("_VXPREFS", nullptr);
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a
    // half-filled collection.
    ASSERT_EQ(prefs->load(), 3);
  }

  // Moves the collection's selection as well as returning the object; some tests call it only for
  // that move. The name may also be a department or a user, as Find accepts those too.
  rt::ObjectRef set(const char* name) {
    EXPECT_TRUE(prefs->Find(name)) << name;
    return prefs->SelectedItem();
  }
  // getProperty reports an unknown name by returning false, which fails the test here but still
  // returns a default value. For a property that should be absent, call getProperty directly.
  static rt::Value prop(const rt::ObjectRef& o, const char* name) {
    rt::Value v;
    EXPECT_TRUE(o->getProperty(name, v)) << name;
    return v;
  }
  // A field of a set's stored record.
  static rt::Value stored(const char* set, const char* field) {
    // Reads the table by its alias and not through the collection, so that what Update wrote is
    // checked apart from the object that wrote it. The scan leaves the record pointer on the
    // match, or at the end if there is none, and the comparison is case-sensitive once the field's
    // padding is trimmed.
    rt::WorkArea* a = rt::session().find("_VXPREFS");
    for (a->goTop(); !a->eof(); a->skip(1))
      if (rt::chars::trimRight(a->get("pf_name").asString()) == set) return a->get(field);
    return {};
  }

  // Declared first, so that the runtime exists before the collection is built and is still there
  // when the collection is destroyed.
  rt::TestRuntime run;
  TempDir dir;
  std::shared_ptr<vopreferences> prefs = std::make_shared<vopreferences>();
};

TEST_F(PreferenceTest, FindTakesANameThenADepartmentThenAUser) {
  // Admin is the second record but the first row of the list: the order is by name, not by record.
  EXPECT_EQ(prefs->Info().at(0).at(0).asString().substr(0, 5), "Admin");
  EXPECT_EQ(prefs->Info().at(0).size(), 3u);
  EXPECT_EQ(rt::chars::trimRight(prop(set("zeta"), "PreferenceName").asString()), "Zeta");
  // Both Sales and Zeta are in EAST; Sales comes first in name order.
  EXPECT_EQ(rt::chars::trimRight(prop(set("east"), "PreferenceName").asString()), "Sales");  // first by name
  EXPECT_EQ(rt::chars::trimRight(prop(set("ann"), "PreferenceName").asString()), "Sales");
}

TEST_F(PreferenceTest, NamedPropertiesConvertTheirFields) {
  struct Case {
    const char* set;
    const char* pathStatus;
    double storedAs;
  } cases[] = {{"Sales", "Append", 2}, {"Admin", "Replace", 1}};
  // The object holds the word and Update turns it back into a number, so an unchanged object can
  // still change its record: Sales is stored as 0, reads as Append and is written as 2, while
  // Admin's 1 reads as Replace and stays 1.
  for (const Case& c : cases) {
    rt::ObjectRef p = set(c.set);
    EXPECT_EQ(prop(p, "PathStatus").asString(), c.pathStatus) << c.set;
    EXPECT_TRUE(std::dynamic_pointer_cast<opreference>(p)->Update());
    EXPECT_EQ(stored(c.set, "pf_pathopt").asNumber(), c.storedAs) << c.set;
  }
  rt::ObjectRef sales = set("Sales");
  EXPECT_FALSE(prop(sales, "AllowAdds").asLogical());  // pf_locknew true: no new requests
  EXPECT_TRUE(prop(sales, "AllowDeletes").asLogical());
  EXPECT_FALSE(prop(sales, "ShowCustomOutput").asLogical());
  EXPECT_EQ(prop(sales, "pf_dept").asString().substr(0, 4), "EAST");  // the field-named copy
}

TEST_F(PreferenceTest, UpdateStoresTheNamedPropertiesOnlyIntoTheSetsOwnRecord) {
  rt::ObjectRef sales = set("Sales");
  sales->setProperty("AllowAdds", flag(true));       // read from a lock: never stored
  sales->setProperty("KeepTablesOpen", flag(true));  // one value under two names
  // This sets only the field-named copy. Update takes the directory from OutputDirectory, so the
  // record is expected to keep C:\OUT\.
  sales->setProperty("pf_outdir", text("D:\\COPY\\"));
  sales->setProperty("LogQueryStats", flag(true));
  sales->setProperty("Department", text("NORTH"));
  EXPECT_TRUE(prop(sales, "LeaveFilesOpen").asLogical());
  set("Admin");  // the collection and the table move on to another set
  // Update has to find the record of its own set again, whichever one is current. If it wrote to
  // the current record, NORTH would land in Admin, which must still say WEST.
  EXPECT_TRUE(std::dynamic_pointer_cast<opreference>(sales)->Update());
  EXPECT_TRUE(stored("Sales", "pf_locknew").asLogical());
  EXPECT_TRUE(stored("Sales", "pf_keepopn").asLogical());
  EXPECT_EQ(rt::chars::trimRight(stored("Sales", "pf_outdir").asString()), "C:\\OUT\\");
  EXPECT_TRUE(stored("Sales", "pf_runinst").asLogical());
  EXPECT_TRUE(stored("Sales", "pf_logqrys").asLogical());
  EXPECT_EQ(rt::chars::trimRight(stored("Sales", "pf_dept").asString()), "NORTH");
  EXPECT_EQ(rt::chars::trimRight(stored("Admin", "pf_dept").asString()), "WEST");

  // The counterpart of the first round: the directory is stored once it is set through its named
  // property, and LeaveFilesOpen clears the value that was set as KeepTablesOpen.
  sales->setProperty("OutputDirectory", text("E:\\NEW\\"));
  sales->setProperty("LeaveFilesOpen", flag(false));
  EXPECT_TRUE(std::dynamic_pointer_cast<opreference>(sales)->Update());
  EXPECT_EQ(rt::chars::trimRight(stored("Sales", "pf_outdir").asString()), "E:\\NEW\\");
  EXPECT_FALSE(stored("Sales", "pf_keepopn").asLogical());
}

TEST_F(PreferenceTest, ANewSetIsAppendedAsACopyOfTheCurrentSet) {
  set("Admin");
  rt::session().select("_VXPREFS");
  // Admin is the current set, so the new object starts with its path option of 1, read as Replace.
  // The later Update must write record 4, after the three of the fixture, and leave Admin's name
  // alone.
  rt::Value made = prefs->AddItem();
  ASSERT_EQ(made.type(), rt::Type::Object);
  rt::ObjectRef copy = made.asObject();
  EXPECT_EQ(prop(copy, "PathStatus").asString(), "Replace");
  copy->setProperty("PreferenceName", text("Copy"));
  EXPECT_TRUE(std::dynamic_pointer_cast<opreference>(copy)->Update());
  EXPECT_EQ(stored("Copy", "pf_pathopt").asNumber(), 1);
  EXPECT_EQ(rt::chars::trimRight(stored("Admin", "pf_name").asString()), "Admin");
  EXPECT_EQ(prop(copy, "nRec").asNumber(), 4);
}

TEST_F(PreferenceTest, TheClassesAreRegisteredByName) {
  shell::ObjectArgs args{flag(false), rt::Value::null(rt::Type::Object)};
  rt::session().select("_VXPREFS");
  // Record 1 is Sales, as records keep the order in which the fixture lists them, unlike the
  // sorted collection.
  rt::session().current().goTo(1);
  const shell::ClassRegistry::Entry* entry = shell::classes().find("opreference");
  ASSERT_NE(entry, nullptr);
  rt::ObjectRef p = entry->factory(args);
  ASSERT_TRUE(p);
  EXPECT_EQ(prop(p, "AccessExpressionBuilder").type(), rt::Type::Logical);
  for (const char* cls : {"sitem", "vkelinfo", "vopreferences", "vxuser"})
    EXPECT_NE(shell::classes().find(cls), nullptr) << cls;

  // The evaluator must resolve a dotted name through the object's own properties, so the
  // expressions give the converted values: AllowAdds is false because pf_locknew is true, and
  // PathStatus is Append for a stored 0.
  rt::current().names().declarePublic("loPref");
  rt::current().names().assign("loPref", rt::Value::object(set("Sales")));
  EXPECT_FALSE(rt::evaluate("loPref.AllowAdds").asLogical());
  EXPECT_EQ(rt::evaluate("loPref.PathStatus").asString(), "Append");
}

// A user row of the user table, with the rights given.
class UserTest : public PreferenceTest {
 protected:
  // Builds a one-row user table and a user object on it. The overrides flag goes into lg_ovrpriv,
  // which decides whether updatepref changes a set at all; rights that a test leaves out stay
  // blank in the row.
  std::shared_ptr<vxuser> user(bool overrides, Row rights) {
    Row row = {{"lg_userid", text("BOB")},
               {"lg_dept", text("SOUTH")},
               {"lg_notes", text("user notes")},
               {"lg_ovrpriv", flag(overrides)}};
    row.insert(row.end(), rights.begin(), rights.end());
    // The counter gives each call its own file and alias, since a test may make several users: the
    // first is VXUSERTB1.DBF under VX_USER1. It is raised here only, so the alias below gets the
    // same number.
    std::string path = dir.file("VXUSERTB" + std::to_string(++made) + ".DBF");
    makeTable(path, "VX_USER" + std::to_string(made), fieldsOf(systables::userTable()), {row});
    auto u = std::make_shared<vxuser>();
    u->Init();
    return u;
  }
  int made = 0;
};

TEST_F(UserTest, AUserWhoKeepsToTheSetsPrivilegesChangesNothing) {
  rt::ObjectRef sales = set("Sales");
  // If this user's lg_exclude were applied, AllowHide would turn false; with lg_ovrpriv false it
  // has to stay true.
  user(false, {{"lg_exclude", flag(false)}})->updatepref(rt::Value::object(sales));
  EXPECT_TRUE(prop(sales, "AllowHide").asLogical());
  EXPECT_EQ(rt::chars::trimRight(prop(sales, "Department").asString()), "EAST");
  user(true, {})->updatepref(text("Sales"));  // not an object: nothing happens
  EXPECT_TRUE(prop(sales, "AllowHide").asLogical());
}

TEST_F(UserTest, OverridingRightsReachEveryRightButAreNeverStored) {
  rt::ObjectRef sales = set("Sales");
  // The three false rights meet true ones in Sales, and lg_expbldr meets a blank one, so an
  // override is seen to work in both directions.
  auto bob = user(true, {{"lg_exclude", flag(false)},
                         {"lg_helpwrt", flag(false)},
                         {"lg_chgdir", flag(false)},
                         {"lg_import", flag(true)},
                         {"lg_expbldr", flag(true)}});
  EXPECT_TRUE(prop(bob, "AllowImport").asLogical());
  EXPECT_TRUE(prop(bob, "OverridePrivileges").asLogical());
  bob->updatepref(rt::Value::object(sales));

  EXPECT_FALSE(prop(sales, "AllowHide").asLogical());
  EXPECT_FALSE(prop(sales, "AllowEditHelp").asLogical());  // a right without a user property of that name
  EXPECT_FALSE(prop(sales, "pf_chgdir").asLogical());      // a right without a named property
  EXPECT_TRUE(prop(sales, "AccessExpressionBuilder").asLogical());
  EXPECT_EQ(rt::chars::trimRight(prop(sales, "Department").asString()), "SOUTH");
  EXPECT_EQ(prop(sales, "Notes").asString(), "user notes");
  rt::Value none;
  EXPECT_FALSE(sales->getProperty("AllowImport", none));  // the set gains no property of the user's own
  EXPECT_FALSE(sales->getProperty("pf_import", none));    // nor one its table does not have

  // Every one of the rights that the set's table holds reaches the set's object.
  for (std::string_view right : shell::overridableRights()) {
    std::string field = "pf_" + std::string(right);
    // Rights for which the preference table has no pf_ field are skipped, as the set has no
    // property to carry them. BOB's row gives only a few rights, so the loop also shows that the
    // ones left blank count as overridden.
    if (!systables::preferenceTable().field(field)) continue;
    EXPECT_TRUE(std::dynamic_pointer_cast<opreference>(sales)->overridden(field)) << field;
  }

  // Storing the set stores the set's own rights and texts, not the user's.
  EXPECT_TRUE(std::dynamic_pointer_cast<opreference>(sales)->Update());
  EXPECT_TRUE(stored("Sales", "pf_exclude").asLogical());
  EXPECT_TRUE(stored("Sales", "pf_helpwrt").asLogical());
  EXPECT_FALSE(stored("Sales", "pf_expbldr").asLogical());
  EXPECT_EQ(rt::chars::trimRight(stored("Sales", "pf_dept").asString()), "EAST");
  EXPECT_EQ(stored("Sales", "pf_notes").asString(), "set notes");

  // A right set on the object afterwards is the set's own again, and is stored.
  sales->setProperty("AllowHide", flag(false));
  // Assigning the property ends the override for that right, so this Update writes false where the
  // one before kept the stored true.
  EXPECT_TRUE(std::dynamic_pointer_cast<opreference>(sales)->Update());
  EXPECT_FALSE(stored("Sales", "pf_exclude").asLogical());
}

}  // namespace
}  // namespace model
