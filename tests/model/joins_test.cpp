// The request's join lines with their saved rows, and the relationship record object's checks and writes.

#include <gtest/gtest.h>

#include "model/requestgroups.h"

#include <map>

#include "fixtures.h"
#include "model/codes.h"
#include "model/crqstjoins.h"
#include "model/ojoin.h"
#include "model/sitem.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace model {
namespace {

using namespace model::testing;
using Values = std::vector<rt::Value>;

// Parallel arrays: element i of each one belongs to join line i. The plain variable join_count is
// checked separately because written() collects arrays only.
const char* const kArrays[] = {"join_cond",  "join_where", "join_level", "join_tlevel", "join_a1",    "join_a2",
                               "join_akey1", "join_akey2", "join_master", "join_a1oj",  "join_a2oj",
                               "join_opernd", "join_concat", "join_f1", "join_f2", "join_sibord"};

// Saved joins live in the runtime's named variables. A test fills them with saved(), reads them
// through load(), and looks at what writejoins() left with written().
class JoinLinesTest : public ::testing::Test {
 protected:
  void saved(const std::map<std::string, Values>& arrays) {
    for (const auto& [name, values] : arrays) {
      // Runtime arrays count from 1 and the vectors from 0, hence the shift by one.
      rt::Array& a = run->names().dimension(name, values.size());
      for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
    }
  }
  // Each call makes a new object over the same request, so lines can pass from one load to the
  // next only through the saved variables.
  std::shared_ptr<crqstjoins> load() {
    auto joins = std::make_shared<crqstjoins>();
    joins->Init(nullptr, request);
    return joins;
  }
  std::map<std::string, Values> written() {
    std::map<std::string, Values> out;
    for (const char* name : kArrays) {
      const rt::Variable* v = run->names().find(name);
      // A name that is absent or isn't an array gets no entry, so comparing the map's size with
      // kArrays shows whether an array was left out.
      if (!v || !v->isArray()) continue;
      for (size_t i = 1; i <= v->array->size(); ++i) out[name].push_back(v->array->at(i));
    }
    return out;
  }
  static rt::Value prop(const rt::ObjectRef& o, const char* name) {
    rt::Value v;
    o->getProperty(name, v);
    return v;
  }

  rt::TestRuntime run;
  // ModifiedJoins starts as true so that a test can see writejoins() switch it off when no lines
  // remain.
  std::shared_ptr<PlainObject> request = [] {
    auto r = std::make_shared<PlainObject>();
    r->addProperty("ModifiedJoins", flag(true));
    return r;
  }();
};

TEST_F(JoinLinesTest, SavedRowsRoundTripAndEmptyConditionsGiveNoLine) {
  // Three rows; the second has no condition and gives no line.
  saved({{"join_cond", {text("CARS.make = MAKES.make"), text(""), text("CARS.id = SALES.car")}},
         {"join_where", {text("MAKES.active"), text(""), text("")}},
         {"join_level", {num(1), num(0), num(2)}},
         {"join_tlevel", {num(1), num(0), num(2)}},
         {"join_a1", {text("CARS"), text(""), text("CARS")}},
         {"join_a2", {text("MAKES"), text(""), text("SALES")}},
         {"join_akey1", {text("make"), text(""), text("id")}},
         {"join_akey2", {text("make"), text(""), text("car")}},
         {"join_master", {text("CARS"), text(""), text("")}},
         {"join_a1oj", {flag(true), flag(false), flag(false)}},
         {"join_a2oj", {flag(false), flag(false), flag(true)}},
         {"join_opernd", {text("="), text(""), text("==")}},
         {"join_concat", {text("AND"), text(""), text("")}},
         {"join_f1", {text("cars.dbf"), text(""), text("cars.dbf")}},
         {"join_f2", {text("makes.dbf"), text(""), text("sales.dbf")}},
         {"join_sibord", {num(1), text(""), text("2")}}});
  auto joins = load();
  ASSERT_EQ(joins->Count(), 2u);
  EXPECT_EQ(prop(joins->line(2), "Alias2").asString(), "SALES");
  EXPECT_TRUE(prop(joins->line(2), "OuterJoin2").asLogical());
  EXPECT_EQ(joins->keys(), (std::vector<std::string>{"CARS.make = MAKES.make", "CARS.id = SALES.car"}));

  joins->writejoins();
  auto first = written();
  // Writing closes the gap: the arrays shrink from three elements to two, and the count agrees
  // with them.
  EXPECT_EQ(run->names().find("join_count")->value.asNumber(), 2);
  EXPECT_TRUE(prop(request, "ModifiedJoins").asLogical());
  ASSERT_EQ(first.size(), std::size(kArrays));
  for (const auto& [name, values] : first) {
    ASSERT_EQ(values.size(), 2u) << name;
  }
  EXPECT_EQ(first["join_sibord"][1].asString(), "2");  // a text order stays text
  EXPECT_EQ(first["join_where"][0].asString(), "MAKES.active");
  EXPECT_EQ(checkGroup(run->names().saveGroup("join_*")), std::vector<std::string>{});

  // This load starts from the arrays just written, while `first` holds the values from before.
  // With the empty row already gone, another pass must change neither value nor type.
  load()->writejoins();
  auto second = written();
  for (const auto& [name, values] : first)
    for (size_t i = 0; i < values.size(); ++i) EXPECT_TRUE(values[i].identical(second[name][i])) << name << i;
}

// The single element has an empty condition, and a row without one gives no line, so this form
// loads back as no joins at all.
TEST_F(JoinLinesTest, WithoutLinesEachArrayHoldsOneEmptyElement) {
  auto joins = load();  // no join_cond: no saved joins
  EXPECT_EQ(joins->Count(), 0u);
  joins->writejoins();
  EXPECT_EQ(checkGroup(run->names().saveGroup("join_*")), std::vector<std::string>{});
  auto rows = written();
  ASSERT_EQ(rows.size(), std::size(kArrays));
  for (const auto& [name, values] : rows) {
    ASSERT_EQ(values.size(), 1u) << name;
    const rt::Value& v = values[0];
    // The empty element keeps its array's type: zero for the levels, false for the outer join
    // flags and empty text for the others, join_sibord included.
    if (name == "join_level" || name == "join_tlevel")
      EXPECT_TRUE(v.isNumeric() && v.asNumber() == 0) << name;
    else if (name == "join_a1oj" || name == "join_a2oj")
      EXPECT_TRUE(v.type() == rt::Type::Logical && !v.asLogical()) << name;
    else
      EXPECT_TRUE(v.isText() && v.asString().empty()) << name;
  }
  EXPECT_EQ(run->names().find("join_count")->value.asNumber(), 0);
  EXPECT_FALSE(prop(request, "ModifiedJoins").asLogical());
  // After the save the request loads with no lines again.
  EXPECT_EQ(load()->Count(), 0u);
}

TEST_F(JoinLinesTest, AddingAndRemovingKeepTheKeysInStep) {
  auto joins = load();
  EXPECT_TRUE(joins->additem("a"));
  EXPECT_TRUE(joins->additem("b"));
  EXPECT_TRUE(joins->additem());
  // Marks the third line, which has no key, so that it can be recognised after it moves.
  joins->Items(num(3))->setProperty("Alias1", text("THIRD"));
  // With three lines, positions 0 and 4 lie just outside the range. Text and an empty value aren't
  // positions either, and a refused call must leave the lines alone.
  for (const rt::Value& bad : {num(0), text("x"), num(4), rt::Value()}) EXPECT_FALSE(joins->remove(bad));
  EXPECT_TRUE(joins->remove(num(1)));
  EXPECT_EQ(joins->keys(), (std::vector<std::string>{"b", ""}));
  EXPECT_EQ(prop(joins->Items(num(2)), "Alias1").asString(), "THIRD");
  EXPECT_TRUE(joins->remove(num(1)));
  EXPECT_TRUE(joins->remove(num(1)));
  EXPECT_EQ(joins->Count(), 0u);
  EXPECT_TRUE(joins->item(num(1)).type() == rt::Type::Logical);  // the placeholder
}

// ---- the relationship record ------------------------------------------------------------------------------

class RelationshipTest : public ::testing::Test {
 protected:
  // OTHER is made last and makeTable selects what it opens, so each test begins with a table other
  // than the joins selected. CUSTOMERS/ORDERS is record 1 and CARS/MAKES record 2.
  void SetUp() override {
    makeTable(dir.file("joins.dbf"), "_VXJOINS", fieldsOf(systables::relationshipTable()),
              {{{"alias1", text("CUSTOMERS")}, {"alias2", text("ORDERS")}, {"join_cond", text("c.id = o.cust")}},
               {{"alias1", text("CARS")}, {"alias2", text("MAKES")}, {"join_cond", text("c.make = m.make")}}});
    makeTable(dir.file("other.dbf"), "OTHER", {field("x", 'C', 5)});
  }
  // Prepares a new relationship without storing it; the caller runs update. The default condition
  // isn't empty, so tests about other fields get past that check.
  std::shared_ptr<ojoin> newJoin(const char* a1, const char* a2, const char* cond = "x.a = y.b") {
    auto j = std::make_shared<ojoin>();
    j->Init(true, nullptr);
    j->setProperty("alias1", text(a1));
    j->setProperty("alias2", text(a2));
    j->setProperty("join_cond", text(cond));
    return j;
  }
  rt::WorkArea& joins() { return *rt::session().find("_VXJOINS"); }
  // Reads a field and puts the table back on its former record, so that looking at a result
  // doesn't disturb the position a test has set. At end of file there is no record to return to,
  // and the table stays on `rec`.
  std::string fieldAt(uint32_t rec, const char* name) {
    rt::WorkArea& a = joins();
    uint32_t former = a.eof() ? 0 : a.recno();
    a.goTo(rec);
    std::string v(rt::chars::trimRight(a.get(name).asString()));
    if (former) a.goTo(former);
    return v;
  }

  rt::TestRuntime run;
  TempDir dir;
};

// Two empty aliases count as the same alias, which shows that this check comes before those for a
// missing one. Trailing blanks don't make aliases differ, and a blank condition counts as none.
// ORDER and ORD are stored although ORDERS exists, so a duplicate needs the full name and not just
// its beginning.
TEST_F(RelationshipTest, UpdateChecksInTheirOrder) {
  struct Case {
    const char *alias1, *alias2, *cond;
    int expected;
  } cases[] = {
      {"", "", "a = b", code::JoinSameAlias},
      {"ORDERS", "ORDERS  ", "a = b", code::JoinSameAlias},
      {"ORDERS", "CUSTOMERS", "o.cust = c.id", code::Ok},  // the other direction is no duplicate
      {"CUSTOMERS", "ORDERS", "c.id = o.cust", code::JoinOnFile},
      {"ORDERLINES", "ORDER", "l.ord = o.id", code::Ok},
      {"CUSTOMERS", "ORD", "c.id = o.cust", code::Ok},
      {"", "X", "a = b", code::JoinNoAlias1},
      {"X", "", "a = b", code::JoinNoAlias2},
      {"X", "Y", "  ", code::JoinNoCondition},
  };
  for (const Case& c : cases) {
    uint32_t before = joins().table().recordCount();
    EXPECT_EQ(newJoin(c.alias1, c.alias2, c.cond)->update(true), c.expected) << c.alias1 << "/" << c.alias2;
    // Only an accepted relationship may add a record; each refusal must leave the count as it was.
    EXPECT_EQ(joins().table().recordCount(), before + (c.expected == code::Ok ? 1 : 0)) << c.alias1;
  }
}

// An emptied file name becomes the alias, and an emptied description the alias plus "s", so ORDERS
// gives "ORDERSs". A property that was never touched keeps its initial text, such as "File 2",
// because it isn't empty.
TEST_F(RelationshipTest, EmptyFilesAndDescriptionsTakeTheAliases) {
  auto j = newJoin("ORDERS", "LINES");
  j->setProperty("alias1file", text(""));
  j->setProperty("alias1desc", text(""));
  j->setProperty("alias2desc", text("Order lines"));
  ASSERT_EQ(j->update(true), code::Ok);
  uint32_t rec = j->nRec();
  EXPECT_EQ(fieldAt(rec, "alias1file"), "ORDERS");
  EXPECT_EQ(fieldAt(rec, "alias1desc"), "ORDERSs");
  EXPECT_EQ(fieldAt(rec, "alias2desc"), "Order lines");
  EXPECT_EQ(fieldAt(rec, "alias2file"), "File 2");
  EXPECT_EQ(fieldAt(rec, "join_views"), "Views");
}

TEST_F(RelationshipTest, ANewRelationshipAppendsAndALoadedOneWritesItsOwnRecord) {
  rt::WorkArea& a = joins();
  // Puts the table on an existing record, so an update that wrote to the current position would
  // overwrite CUSTOMERS and fail the check below.
  a.goTo(1);
  auto fresh = newJoin("TRUCKS", "MAKES");
  ASSERT_EQ(fresh->update(), code::Ok);  // no argument: made as new, so it appends
  EXPECT_EQ(a.table().recordCount(), 3u);
  EXPECT_EQ(fieldAt(1, "alias1"), "CUSTOMERS");
  EXPECT_EQ(fieldAt(3, "alias1"), "TRUCKS");
  // Stored once, the same object writes its record again.
  fresh->setProperty("join_notes", text("second"));
  ASSERT_EQ(fresh->update(), code::Ok);
  EXPECT_EQ(a.table().recordCount(), 3u);
  EXPECT_EQ(fieldAt(3, "join_notes"), "second");

  // Init(false) loads an existing record instead of starting a new one, so the joins table is
  // selected and placed on record 2 first.
  rt::session().select(a.number());
  a.goTo(2);
  auto loaded = std::make_shared<ojoin>();
  loaded->Init(false, nullptr);
  EXPECT_EQ(loaded->nRec(), 2u);
  rt::Value cond;
  loaded->getProperty("join_cond", cond);
  EXPECT_EQ(cond.asString(), "c.make = m.make");
  a.goTo(1);  // the table moved elsewhere
  // With another area selected as well, update can reach record 2 only through what the object
  // kept from its load. Record 1 must stay without notes and the count must not grow.
  rt::session().select(rt::session().find("OTHER")->number());
  loaded->setProperty("join_notes", text("makes of cars"));
  ASSERT_EQ(loaded->update(), code::Ok);
  EXPECT_EQ(fieldAt(2, "join_notes"), "makes of cars");
  EXPECT_EQ(fieldAt(1, "join_notes"), "");
  EXPECT_EQ(a.table().recordCount(), 3u);
}

// Creates the object by its class name and calls update by name without arguments, so the status
// code comes back as a runtime value in `r`. A new object left at its initial values stops at the
// first check.
TEST_F(RelationshipTest, ByNameFromAScript) {
  rt::ObjectRef j = makeRecordObject("ojoin", true, nullptr);
  ASSERT_TRUE(j);
  rt::Value r;
  ASSERT_TRUE(j->callMethod("update", {}, r));
  EXPECT_EQ(r.asNumber(), code::JoinSameAlias);  // "New Join" on both sides
}

}  // namespace
}  // namespace model
