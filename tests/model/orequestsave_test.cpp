// Verifying and saving a request: the repairs of verify, the refusals that leave the table as it was,
// the column builder, and a save and load that keep every property.

#include <gtest/gtest.h>

#include "../shell/otheruser.h"
#include "../support/otherprocess.h"
#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/requestgroups.h"
#include "model/syscollections.h"
#include "model/textrules.h"
#include "platform/secrets.h"
#include "platform/sendmail.h"
#include "requestfixture.h"
#include "runtime/session/session.h"

namespace model {
namespace {

using namespace model::testing;

// Changes request objects in memory, saves them with update and compares the return code, the
// error text and the table itself with what is expected. Most tests start from stored(), which
// writes two rows and loads the first, and then alter the object before verify, a builder or
// update runs. Refusals are judged on the bytes of the table's files, taken after the setup and
// again after the attempt. Where a saved value matters, it is read from the row or through a
// second object loaded from it, not from the object that saved it.
class SaveTest : public RequestFixture {
 protected:
  // The key file has to exist before a mail password is stored. The preference object supplies the
  // user and department that verify falls back on, and its style is the same as the one in the
  // stored rows.
  SaveTest() {
    plat::Secrets::createKeyFile(dir.file(plat::Secrets::kKeyFileName));
    auto pref = std::make_shared<PlainObject>();
    pref->addProperty("pf_user", text("ALICE"));
    pref->addProperty("pf_dept", text("SALES"));
    pref->addProperty("pf_gstyle", text("Presentation"));
    app->addProperty("Preference", rt::Value::object(pref));
  }
  // A stored request with two columns, and one more row named OTHER.
  std::shared_ptr<orequest> stored(Row extra = {}) {
    std::string columns = columnGroup({{"Price", "price", t("")}, {"Make", "make", t("")}});
    Row row = {{"rq_name", text("CARS")}, {"out_gstyle", text("Presentation")}, {"rq_fldvars", text(columns.c_str())}};
    // Fields from the caller go in after the standard ones; this is how a test adds an owner or an
    // old password to the row.
    row.insert(row.end(), extra.begin(), extra.end());
    // The second row gives the rename test a name to collide with.
    requests({row, {{"rq_name", text("OTHER")}}});
    return load();
  }
  // The request table's files as they stand.
  std::string files() { return model::testing::tableBytes(tablePath); }
};

TEST_F(SaveTest, VerifyRepairs) {
  auto r = stored();
  // A value is assigned to one property and read back from another when the repair shows
  // elsewhere: a long OutputType is checked through its short Type, so Spreadsheet-Lotus (WK1)
  // must read WK1.
  struct Case {
    const char* property;
    rt::Value assigned;
    const char* read;
    const char* expected;
  } cases[] = {
      {"SendTo", t("pdf"), "SendTo", "PDF"},
      {"SendTo", t("File"), "SendTo", "File..."},
      {"SendTo", t("xyz"), "SendTo", "Screen"},
      {"SendTo", t("xls sheet"), "SendTo", "XLS"},
      {"RequestType", t("x-tab"), "RequestType", "Cross-Tab"},
      {"RequestType", t("Label"), "RequestType", "Detail"},
      {"RequestType", t("labels"), "RequestType", "Labels"},
      {"OutputType", t("Labels-Predefined"), "Type", "Lab"},
      {"OutputType", t("Spreadsheet-Lotus (WK1)"), "Type", "WK1"},
      {"OutputType", t("Data-Cursor"), "Type", "DBF"},
      {"OutputType", t("XML"), "Type", ""},
      {"OutputType", t("Nonsense"), "OutputType", "Report-Columns"},
      {"OutputType", n(3), "Type", "Rpt"},
      {"ShowFilters", t("ask"), "ShowFilters", "Ask at runtime"},
      {"ShowFilters", t("Nothing"), "ShowFilters", "All"},
      {"DetailSummary", t("Whatever"), "DetailSummary", "Detail"},
      {"User", n(7), "User", "ALICE"},
      {"Department", f(true), "Department", "SALES"},
      {"PageEject", t("x"), "PageEject", "0"},
      {"FitToPage", t("yes"), "FitToPage", ".F."},
      {"Description", n(1), "Description", "Description"},
  };
  // All cases work on the same object, so a property keeps what the case before left in it. Each
  // case checks the one property it names. Known values are matched without regard to case, pdf
  // becoming PDF, and unknown ones fall back to a default, xyz becoming Screen.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " " + shown(c.assigned));
    r->setProperty(c.property, c.assigned);
    r->verify();
    EXPECT_EQ(trimmedRight(str(r, c.read)), c.expected);
  }
  // Text in a date property is replaced by a date. The save test expects the same day in rq_date.
  r->set("Date", t("yesterday"));
  r->verify();
  EXPECT_EQ(shown(r->value("Date")), shown(rt::Value::date(rt::julianFromYmd(2026, 12, 26))));
  EXPECT_EQ(shortOutputType("Report-Columns"), "Rpt");
  EXPECT_EQ(shortOutputType("Excel Chart-Pie"), "XLS");
}

// Every refusal leaves the table byte for byte as it was.
TEST_F(SaveTest, RefusalsWriteNothing) {
  // make builds the request anew for each case, including the table under it. message is a piece
  // of the error text; an empty one is found in every string, so the first case is judged by its
  // code and the message shown to the user.
  struct Case {
    const char* what;
    std::function<std::shared_ptr<orequest>()> make;
    int code;
    const char* message;
  } cases[] = {
      {"a new request without a name",
       [&] {
         // The loaded request is not used further; the call is there to put the table in place for
         // the new request.
         auto r = stored();
         auto n = std::make_shared<orequest>();
         n->Init(true, app);
         // A column is added so that the name is what the refusal is about, not an empty request.
         n->columns()->additem("Price");
         return n;
       },
       kNoName, ""},
      {"no columns",
       [&] {
         // Positions start at 1 and the rest move up after a removal, so taking out position 1
         // until the count is zero empties the list.
         auto r = stored();
         while (r->columns()->Count() > 0) r->columns()->removeAt(1);
         return r;
       },
       kNotOpen, "No Data Items in Request"},
      {"a last filter OR",
       [&] {
         auto r = stored();
         r->filters()->additem("Price", "is", "More Than", "5");
         r->filters()->additem("OR");
         return r;
       },
       -1, "The Last filter cannot be an OR."},
      {"a cross-tab with one column",
       [&] {
         auto r = stored();
         r->set("RequestType", t("Cross-Tab"));
         // Price is left as the one column, one short of what a cross-tab needs.
         r->columns()->removeAt(2);
         return r;
       },
       -1, "A cross tab must have at least two data items."},
      {"a cross-tab calculation without a value item",
       [&] {
         auto r = stored();
         r->set("RequestType", t("Cross-Tab"));
         // The two columns fill the row and column slots, which leaves Sum without an item to add
         // up. A Count would pass, as the column builder test shows.
         r->columns()->TypeAG = "Sum";
         return r;
       },
       -1, "You must select a data item for a non-count calculation."},
      {"a rename onto another row's name",
       [&] {
         auto r = stored();
         // The name is given in lower case and still collides with OTHER, so names are compared
         // without regard to case.
         r->set("RequestName", t("other"));
         return r;
       },
       kNameTaken, "A request named OTHER already exists"},
      {"a new request under a stored name",
       [&] {
         auto r = stored();
         auto n = std::make_shared<orequest>();
         n->Init(true, app);
         n->columns()->additem("Price");
         // Cars differs from the stored CARS in case alone and is refused as a duplicate too.
         n->set("RequestName", t("Cars"));
         return n;
       },
       kNameTaken, "A request named CARS already exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = c.make();
    // The bytes are taken after make has run, because make itself writes the table.
    const std::string before = files();
    // Clearing the host first makes sure that a message found below came from this update.
    host->clearShown();
    EXPECT_EQ(r->update(), c.code);
    EXPECT_NE(r->cErrorMsg.find(c.message), std::string::npos) << r->cErrorMsg;
    EXPECT_EQ(files(), before);
    if (c.code == kNoName) {
      EXPECT_EQ(host->texts(rt::Shown::Kind::Message),
                std::vector<std::string>{"Request Name is empty - that's a no-no!"});
    }
  }

  // Another process holds the row.
  auto r = stored();
  // A lock left by this session's own work on the row would keep the other process from getting
  // it, so it is given up first.
  rt::session().byAlias(kRequestAlias).unlock();
  const std::string before = files();
  shell::testing::OtherUser other(tablePath, shell::testing::OtherUser::Record1);
  // Without this check a helper that failed to lock the row would let the update through and blame
  // the wrong code.
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(r->update(), -1);
  EXPECT_EQ(r->cErrorMsg, "Major Problems with locking");
  other.letGo();
  EXPECT_EQ(files(), before);
}

TEST_F(SaveTest, TheEditorsOwnLockGivesWay) {
  auto r = stored();
  rt::UseOptions o;
  o.alias = "RPT_RQST";
  o.area = 0;
  // The table is already open under the request alias; again permits a second work area on the
  // same file.
  o.again = true;
  rt::WorkArea& editor = rt::session().use(tablePath, o);
  editor.goTo(1);
  // The lock is held through another work area of this same session. The update has to get past
  // it, whereas a lock of another process makes it fail.
  ASSERT_TRUE(editor.rlock());
  r->set("Description", t("Edited"));
  EXPECT_EQ(r->update(), 0) << r->cErrorMsg;
  EXPECT_EQ(trimmedRight(str(r, "Description")), "Edited");
}

// Another user saves the request, in a process of its own, after this object loaded it: a save over it
// would lose that change, so it writes nothing and says who had the row; loaded again, it saves.
TEST_F(SaveTest, ASaveOverAnotherUsersChangeSinceTheLoadIsRefused) {
  struct Change {
    const char* field;
    rt::Value value;
  };
  // One change goes to an ordinary field and one to a memo, since both kinds have to be noticed
  // when the row is compared with what was loaded.
  const Change changes[] = {{"rq_desc", t("Theirs")}, {"rq_notes", rt::Value::memo("their notes")}};
  for (const Change& c : changes) {
    SCOPED_TRACE(c.field);
    // The owner is set to BOB because the refusal is expected to name him.
    auto r = stored({{"rq_user", text("BOB")}});
    r->set("Description", t("Mine"));
    ASSERT_TRUE(kvtest::changeInOtherProcess(tablePath, 1, c.field, c.value));
    // Taken after the other process has written, so equal bytes later mean that its change
    // survived and nothing was added to it.
    const std::string before = files();
    EXPECT_EQ(r->update(), -1);
    EXPECT_NE(r->cErrorMsg.find("CARS was saved by another user"), std::string::npos) << r->cErrorMsg;
    EXPECT_NE(r->cErrorMsg.find("BOB"), std::string::npos) << r->cErrorMsg;
    EXPECT_EQ(files(), before) << "nothing was written";
    rt::WorkArea& area = *rt::session().find(kRequestAlias);
    // A refused save must also give back the row, or other users would stay locked out.
    EXPECT_FALSE(area.table().recordLocked(1));

    // Loaded again, the save goes through; and its own save does not count as another user's change.
    area.goTo(1);
    ASSERT_TRUE(r->loadrequest());
    // The reload replaced the description with the stored one, so the edit is made again before
    // saving.
    r->set("Description", t("Mine"));
    EXPECT_EQ(r->update(), 0) << r->cErrorMsg;
    r->set("Description", t("Mine again"));
    // There is no load between these two saves: the first has to renew the state that the second
    // compares the row with.
    EXPECT_EQ(r->update(), 0) << r->cErrorMsg;
    EXPECT_EQ(trimmedRight(str(r, "Description")), "Mine again");
  }
}

TEST_F(SaveTest, TheColumnBuilder) {
  auto r = stored();
  r->columns()->column(2)->setProperty("ReportWidth", n(14));
  ASSERT_TRUE(r->saveitems());
  // The builder leaves one element per column. Price has no width of its own and its element stays
  // blank, while the total of 24 still counts 10 beyond the 14 given to Make.
  EXPECT_EQ(elements("fld_wid"), (std::vector<std::string>{"", "14"}));
  EXPECT_EQ(elements("fld_key"), (std::vector<std::string>{key("Price"), key("Make")}));
  EXPECT_EQ(single("fld_totwid"), "24");
  // An empty list means that the checker found nothing to object to in the saved text.
  EXPECT_EQ(checkGroup(run->names().saveGroup("fld_*")), std::vector<std::string>{});

  // A count cross-tab keeps three slots, the value slot empty, and counts two columns.
  r->set("RequestType", t("Cross-Tab"));
  r->columns()->TypeAG = "Count";
  ASSERT_TRUE(r->saveitems());
  EXPECT_EQ(elements("fld_key"), (std::vector<std::string>{key("Price"), key("Make"), ".F."}));
  EXPECT_EQ(elements("fld_rpt"), (std::vector<std::string>{".T.", ".T.", ".F."}));
  EXPECT_EQ(single("fld_cnt"), "2");
  EXPECT_EQ(checkGroup(run->names().saveGroup("fld_*")), std::vector<std::string>{});
}

TEST_F(SaveTest, TheFilterBuilderDropsLinesWithoutATest) {
  auto r = stored();
  // The fifth of the six lines names an item but no test. Dropping it must leave the brackets and
  // the OR in their places.
  r->filters()->additem("(");
  r->filters()->additem("Price", "is", "More Than", "5");
  r->filters()->additem("OR");
  r->filters()->additem("Make", "is", "Like", "F");
  r->filters()->additem("Price", "is", "", "");  // an item without a relationship
  r->filters()->additem(")");
  ASSERT_TRUE(r->savefilters());
  EXPECT_EQ(elements("flt_opr"), (std::vector<std::string>{"(", "More Than", "OR", "Like", ")"}));
  // The count is read from the object: the builder takes the line out of the request itself, not
  // just out of the saved variables.
  EXPECT_EQ(r->filters()->Count(), 5u);
}

TEST_F(SaveTest, SaveAndLoadKeepEveryProperty) {
  auto r = stored({{"rq_msgpwd", text("clearpw")}});
  EXPECT_EQ(r->text("MsgPassword"), "clearpw");  // an older row's clear value reads as it stands
  // The values are chosen to survive verify unchanged, since update repairs what it does not know
  // and the comparison below expects the same value back. A property added here needs such a value
  // too.
  const std::vector<std::pair<const char*, rt::Value>> set = {
      {"Description", t("Cars by make")}, {"RequestGroup", t("SALES")}, {"RequestType", t("Summary")},
      {"OutputType", t("Spreadsheet-Excel (XLS)")}, {"View", t("EAST")}, {"Notes", t("Some notes")},
      {"Misc", t("misc")}, {"LockDataItems", f(true)}, {"LockFilters", f(true)}, {"LockOutput", f(true)},
      {"LockSorts", f(true)}, {"UseTopN", f(true)}, {"Percent", n(2)}, {"WithTies", f(true)}, {"ForcePL", f(true)},
      {"JoinStyle", n(2)}, {"AdvancedSQL", f(true)}, {"ShowComments", t("FOOTER")},
      {"ShowCommentsOnFirstPage", f(true)}, {"CommentsAlign", t("Center")}, {"MailFormat", t("H")},
      {"SMTPServer", t("smtp.example.org")}, {"MsgSendTo", t("a@example.org")}, {"MsgSubject", t("Cars")},
      {"MsgNote", t("See attached")}, {"MsgFromName", t("Alice")}, {"MsgFromEmail", t("alice@example.org")},
      {"MsgLogin", t("alice")}, {"MsgPassword", t("s3cret")}, {"OJ_AllTable1", f(true)}, {"OJ_AllTable2", f(true)},
      {"OJ_Lookup", t("CARS")}, {"TopNRecords", n(10)}, {"TopNKey", t(key("Price"))}, {"TopNCalc", t("Sum")},
      {"RunBeforeSQL", t("x = 1")}, {"RunAfterSQL", t("y = 2")}, {"RunAfterOutput", t("z = 3")},
      {"RunBeforeGen", t("w = 4")}, {"ColumnSpacing", n(2)}, {"HideDetail", f(true)}, {"PageEject", n(3)},
      {"OutputFile", t("cars.xls")}, {"ExportFieldNames", t("Yes")}, {"FitToPage", f(true)},
      {"SQLFilterPlacement", f(true)}, {"ShowFilters", t("All")}, {"Layout", t("cars.frx")},
      {"Style", t("Character Draft")}, {"LabelType", t("Avery")}, {"LineSpacing", n(2)},
      {"HideRepeatedCols", n(1)}, {"PrinterStatus", t("Defined")}, {"SQL", t("SELECT 1")}, {"TopMargin", n(2)},
      {"Union", t("OTHER")}, {"UnionDuplicates", f(true)}, {"SendTo", t("File...")}, {"DefaultPrinter", f(false)},
      {"CrossTabWidth", n(80)}, {"PrinterName", t("Office")}, {"PaperSize", n(3)}, {"Orientation", n(2)},
      {"WInternalCode1", t("tag1")}, {"WInternalCode2", t("tag2")}, {"PrinterDialog", f(false)},
      {"PromptHeader", f(true)}, {"UseVistrel", f(true)}, {"ScreenFont", t("Courier")}, {"OutputHeight", n(66)},
      {"BottomMargin", n(3)}, {"PaperOffset", n(4)}, {"CompressOutput", n(2)}, {"AutoLandscape", f(false)},
  };
  // Everything is set before the one save, so a property that shares or overwrites the field of
  // another shows up in the comparison.
  for (const auto& [property, v] : set) r->setProperty(property, v);
  r->sorts()->additem("Make", "A", true);
  r->sorts()->line(1)->setProperty("NewHeader", n(5));
  ASSERT_EQ(r->update(), 0) << r->cErrorMsg;
  EXPECT_EQ(r->cErrorMsg, "");

  rt::WorkArea& area = rt::session().byAlias(kRequestAlias);
  area.goTo(1);
  // From here the row is read directly, which shows how the values are stored and not merely that
  // they come back.
  EXPECT_EQ(shown(area.get("rq_date")), shown(rt::Value::date(rt::julianFromYmd(2026, 12, 26))));
  // The row holds the short type, XLS, while the property keeps the long name Spreadsheet-Excel
  // (XLS).
  EXPECT_EQ(trimmedRight(textValue(area.get("rq_type"))), "XLS");
  // This local hides the fixture's method of the same name for the rest of the test.
  const std::string stored = textValue(area.get("rq_msgpwd"));
  // Two conditions hold together: the password does not appear in the field as typed, and
  // mailPassword turns the field's content back into it.
  EXPECT_EQ(stored.find("s3cret"), std::string::npos);
  EXPECT_EQ(plat::mailPassword(trimmedRight(stored)), "s3cret");

  // A second object is loaded from the row, so no value can come from the memory of the one that
  // saved it.
  auto again = load();
  for (const auto& [property, v] : set) {
    // Trailing blanks are cut on both sides because character fields are padded to their width.
    EXPECT_EQ(trimmedRight(shown(again->value(property))), trimmedRight(shown(v))) << property;
  }
  ASSERT_EQ(again->sorts()->Count(), 1u);
  EXPECT_EQ(str(again->sorts()->line(1), "NewHeader"), "5");
  EXPECT_EQ(again->columns()->Count(), 2u);

  // A cross-tab is stored with NO ZERO whatever HideDetail holds.
  again->set("RequestType", t("Cross-Tab"));
  again->set("HideDetail", f(false));
  ASSERT_EQ(again->update(), 0) << again->cErrorMsg;
  area.goTo(1);
  EXPECT_EQ(trimmedRight(textValue(area.get("out_detsum"))), "NO ZERO");
}

// A data item that leaves the dictionary leaves the stored requests that use it: their columns and filter
// lines on it go, and each such request is saved.
TEST_F(SaveTest, ADataItemLeavesTheStoredRequests) {
  std::string columns = columnGroup({{"Region", "region", t("")}, {"Price", "price", t("")}});
  // Both requests use Region and Price. That R2 uses Region as well matters for the last check.
  requests({{{"rq_name", text("R1")}, {"out_gstyle", text("Presentation")}, {"rq_fldvars", rt::Value::memo(columns)}},
            {{"rq_name", text("R2")}, {"out_gstyle", text("Presentation")}, {"rq_fldvars", rt::Value::memo(columns)}}});
  app->loadrequests();
  auto requests = std::dynamic_pointer_cast<vkelinfo>(objectProperty(app, "Requests"));
  ASSERT_TRUE(requests);
  auto first = std::dynamic_pointer_cast<orequest>(requests->Items(t("R1")));
  ASSERT_TRUE(first);
  // One filter line is on the item that will go and one on the item that stays, so the removal has
  // to choose between them.
  first->filters()->additem("Region", "is", "Like", "W");
  first->filters()->additem("Price", "is", "More Than", "5");
  // The lines have to be in the table before the removal, because the outcome is read from a fresh
  // load.
  ASSERT_EQ(first->update(), 0) << first->cErrorMsg;

  // A dictionary item reduced to what the removal asks of it: its key, the number of requests
  // using it and their names.
  class UsedItem : public DynamicObject {
   public:
    UsedItem() {
      addProperty("DataItemName", rt::Value::text(key("Region")));
      addProperty("UsedCount", rt::Value::number(1));
    }
    std::string className() const override { return "odataitem"; }
    // Answers the one method that lists the users and reports any other as not handled. The answer
    // names R1 alone.
    bool callMethod(std::string_view name, const std::vector<rt::Value>&, rt::Value& result) override {
      if (!isName(name, "aUsedIn")) return false;
      result = rt::Value::text("R1");
      return true;
    }
  };
  auto dictionary = std::dynamic_pointer_cast<vodataitems>(objectProperty(app, "DataItems"));
  ASSERT_TRUE(dictionary);
  dictionary->setProperty("SelectedItem", rt::Value::object(std::make_shared<UsedItem>()));
  // Works on the dictionary's selected item, so SelectedItem has to be set before the call.
  dictionary->removefromrequests();

  rt::session().byAlias(kRequestAlias).goTo(1);
  auto stored = load();
  ASSERT_EQ(stored->columns()->Count(), 1u);
  EXPECT_EQ(trimmedRight(stored->columns()->column(1)->text("DataItemName")), "Price");
  ASSERT_EQ(stored->filters()->Count(), 1u);
  EXPECT_EQ(trimmedRight(str(stored->filters()->line(1), "DataItemName")), "Price");
  // R2 keeps both columns although it uses Region, because the item's list did not name it: the
  // removal follows that list and does not search the table.
  rt::session().byAlias(kRequestAlias).goTo(2);
  EXPECT_EQ(load()->columns()->Count(), 2u);
}

}  // namespace
}  // namespace model
