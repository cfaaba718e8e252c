// The collections over the requests, relationships, label stocks, data items and the run queue.

#include "model/syscollections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures.h"
#include "model/codes.h"
#include "model/textrules.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"

namespace model {
namespace {

using namespace model::testing;
namespace fs = std::filesystem;

rt::Value prop(const rt::ObjectRef& o, const char* name) {
  rt::Value v;
  if (o) o->getProperty(name, v);
  return v;
}

// A request's stand-in: its columns take out a column by name, its filter lines are removed by number,
// and Update counts the stores.
class StandInColumns : public DynamicObject {
 public:
  StandInColumns() {
    addProperty("TypeAG", rt::Value::text(""));
    addProperty("XTabTotalCol", numberValue(0));
    addProperty("XTabTotalRow", numberValue(0));
  }
  std::string className() const override { return "standincolumns"; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    // The return value says whether the name was handled, while result carries the answer, so a
    // column that is not found still returns true with a logical false.
    if (!isName(name, "remove")) return false;
    std::string wanted = textArg(args, 0);
    auto it = std::find_if(names.begin(), names.end(), [&](const std::string& n) { return sameName(n, wanted); });
    // The answer is taken before the erase, because erasing invalidates the iterator. One match
    // goes per call; a second column of the same name would stay.
    result = rt::Value::logical(it != names.end());
    if (it != names.end()) names.erase(it);
    return true;
  }
  std::vector<std::string> names;
};

class StandInFilters : public DynamicObject {
 public:
  std::string className() const override { return "standinfilters"; }
  void add(const std::string& item) {
    auto l = std::make_shared<PlainObject>();
    std::string padded = item;
    // Names are stored blank-filled to 28 characters, as a table field would give them: "Region"
    // gets 22 blanks. A comparison has to allow for the padding.
    padded.resize(28, ' ');
    l->addProperty("DataItemName", rt::Value::text(padded));
    lines.push_back(l);
  }
  bool getProperty(std::string_view name, rt::Value& out) const override {
    if (!isName(name, "Count")) return DynamicObject::getProperty(name, out);
    out = numberValue(static_cast<double>(lines.size()));
    return true;
  }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    size_t n = static_cast<size_t>(numberArg(args, 0, 0));
    if (isName(name, "Items")) {
      // Lines are numbered from 1, so line n sits at lines[n - 1]. Zero or a number past the count
      // gives a logical false and leaves the vector alone.
      result = n >= 1 && n <= lines.size() ? rt::Value::object(lines[n - 1]) : rt::Value::logical(false);
    } else if (isName(name, "remove")) {
      result = rt::Value::logical(n >= 1 && n <= lines.size());
      if (n >= 1 && n <= lines.size()) lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(n - 1));
    } else {
      return false;
    }
    return true;
  }
  std::vector<std::shared_ptr<PlainObject>> lines;
};

class StandInRequest : public DynamicObject {
 public:
  StandInRequest() {
    for (const char* p : {"RequestType", "OutputType", "RequestName"}) addProperty(p, rt::Value::text(""));
    // The member initializers below have already run when this body starts, so the property and
    // the typed pointer share one object. Tests read through the pointer what the collection
    // changed through the property.
    addProperty("DataItems", rt::Value::object(columns));
    addProperty("Filters", rt::Value::object(filters));
  }
  std::string className() const override { return "orequest"; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>&, rt::Value& result) override {
    if (!isName(name, "Update")) return false;
    ++updates;
    result = numberValue(0);
    return true;
  }
  std::shared_ptr<StandInColumns> columns = std::make_shared<StandInColumns>();
  std::shared_ptr<StandInFilters> filters = std::make_shared<StandInFilters>();
  int updates = 0;
};

// Registers the request stand-in under the request class's name while it lives; the request made for a
// stored row takes its name from the row.
class RequestClassStandIn {
 public:
  RequestClassStandIn() {
    // The entry is copied, not pointed to, because the next statement replaces it in the registry
    // and the destructor needs the former one.
    if (const auto* e = shell::classes().find("orequest")) former_ = *e;
    shell::classes().add("orequest", "", [](shell::ObjectArgs& args) -> rt::ObjectRef {
      auto r = std::make_shared<StandInRequest>();
      // A logical true as first argument marks a new request, which keeps its empty name.
      // Otherwise the name comes from the selected work area, which must already stand on the
      // request's row.
      bool adding = args.size() > 0 && args[0].type() == rt::Type::Logical && args[0].asLogical();
      rt::WorkArea& area = rt::session().current();
      if (!adding && area.used() && !area.eof()) r->setProperty("RequestName", area.get("rq_name"));
      return r;
    });
  }
  ~RequestClassStandIn() {
    if (former_)
      shell::classes().add(former_->className, former_->library, former_->factory);
    else
      shell::classes().remove("orequest");
  }

 private:
  std::optional<shell::ClassRegistry::Entry> former_;
};

// Members are built from the top and destroyed from the bottom, so the runtime is there before the
// folder and the registration and outlives both.
class CollectionsTest : public ::testing::Test {
 protected:
  rt::TestRuntime run;
  TempDir dir;
  RequestClassStandIn requestClass;
  std::shared_ptr<PlainObject> app = std::make_shared<PlainObject>();
};

// No request table is made here, so the presets checked come from AddItem and not from a stored
// row. The type is recognised in any case, yet RequestType keeps the text exactly as passed.
TEST_F(CollectionsTest, NewRequestsArePresetByType) {
  auto requests = std::make_shared<vorequest>();
  requests->Init("_VXREQS", app);
  struct Case {
    const char* type;
    const char *typeAG, *outputType;
    double totals;
  } cases[] = {
      {"cross", "Count", "", 1}, {"CROSS-TAB", "Count", "", 1}, {"Labels", "", "Label", 0},
      {"Detail", "", "", 0},     {"Summary", "", "", 0},
  };
  for (const Case& c : cases) {
    rt::Value made;
    ASSERT_TRUE(requests->callMethod("AddItem", {text(c.type)}, made));
    ASSERT_EQ(made.type(), rt::Type::Object) << c.type;
    const rt::ObjectRef& r = made.asObject();
    EXPECT_EQ(requests->SelectedItem(), r);
    EXPECT_EQ(prop(r, "RequestType").asString(), c.type);
    EXPECT_EQ(prop(r, "OutputType").asString(), c.outputType) << c.type;
    rt::ObjectRef columns = prop(r, "DataItems").asObject();
    rt::Value typeAG = prop(columns, "TypeAG");
    // A preset may be left unset or hold another type, so anything that is not text counts as ""
    // and, below, anything not numeric counts as 0.
    EXPECT_EQ(typeAG.isText() ? typeAG.asString() : "", c.typeAG) << c.type;
    rt::Value col = prop(columns, "XTabTotalCol"), row = prop(columns, "XTabTotalRow");
    EXPECT_EQ(col.isNumeric() ? col.asNumber() : 0, c.totals) << c.type;
    EXPECT_EQ(row.isNumeric() ? row.asNumber() : 0, c.totals) << c.type;
  }
}

TEST_F(CollectionsTest, RelationshipsAreFoundByTheirTwoAliases) {
  // Both rows share the first alias, and the second aliases both begin with ORDER, so neither one
  // alias nor a prefix is enough to tell them apart. The join_cond value shows which row was
  // reached.
  makeTable(dir.file("joins.dbf"), "_VXJOINS", fieldsOf(systables::relationshipTable()),
            {{{"alias1", text("CUSTOMER")}, {"alias2", text("ORDERLINES")}, {"join_cond", text("a")}},
             {{"alias1", text("CUSTOMER")}, {"alias2", text("ORDERS")}, {"join_cond", text("b")}}});
  auto joins = std::make_shared<vojoins>();
  joins->Init("_VXJOINS", app);
  ASSERT_EQ(joins->load(), 2);
  // The key is stored at a fixed 125 characters, so the short lower-case search text below can
  // match only if blanks and case are allowed for.
  EXPECT_EQ(joins->Info()[1][0].asString().size(), 125u);
  ASSERT_TRUE(joins->Find("customer orders"));
  ASSERT_TRUE(joins->SelectedItem());
  EXPECT_EQ(prop(joins->SelectedItem(), "join_cond").asString(), "b");
  EXPECT_EQ(joins->SelectedItem()->className(), "ojoin");
  // The first alias alone is not a key, even though two rows start with it.
  EXPECT_FALSE(joins->Find("customer"));
}

TEST_F(CollectionsTest, LabelStocksAreReadOnly) {
  makeTable(dir.file("labels.dbf"), "LABELS", fieldsOf(systables::labelTable()),
            {{{"type", text("G")}, {"name", text("Avery 5160")}, {"columns", text("3")}},
             {{"type", text("G")}, {"name", text("Address 1 up")}, {"columns", text("1")}}});
  auto labels = std::make_shared<volabels>();
  labels->Init("LABELS", app);
  ASSERT_EQ(labels->load(), 2);
  // Item 1 is the row stored second, "Address 1 up" before "Avery 5160": the list does not follow
  // record order. The table check at the end therefore goes to record 2.
  rt::ObjectRef first = labels->Items(num(1));
  ASSERT_TRUE(first);
  EXPECT_EQ(std::string(rt::chars::trimRight(prop(first, "LabelName").asString())), "Address 1 up");
  EXPECT_EQ(prop(first, "Columns").asString(), "1");
  rt::Value r;
  // Setting the property succeeds on the object in memory. Update is also a known method, hence
  // the true from callMethod, but its own answer is false and the stored column keeps "1".
  ASSERT_TRUE(first->setProperty("columns", text("2")));
  ASSERT_TRUE(first->callMethod("Update", {}, r));
  EXPECT_FALSE(r.asLogical());
  rt::WorkArea& a = *rt::session().find("LABELS");
  a.goTo(2);
  EXPECT_EQ(a.get("columns").asString(), "1");
}

TEST_F(CollectionsTest, ADataItemLeavesEveryRequestThatUsesIt) {
  makeTable(dir.file("reqs.dbf"), "_VXREQS", fieldsOf(systables::requestTable()),
            {{{"rq_name", text("R1")}}, {{"rq_name", text("R2")}}, {{"rq_name", text("R3")}}});
  auto requests = std::make_shared<vorequest>();
  requests->Init("_VXREQS", app);
  requests->load();
  // removefromrequests takes no arguments, so the item collection reaches the requests through the
  // app object it was given in Init. This property must be set before the call.
  app->addProperty("Requests", rt::Value::object(requests));
  // These must be the very objects the collection hands out again later, otherwise the removals
  // and store counts would land on other copies and the checks would see nothing.
  auto r1 = std::dynamic_pointer_cast<StandInRequest>(requests->Items(text("R1")));
  auto r2 = std::dynamic_pointer_cast<StandInRequest>(requests->Items(text("R2")));
  auto r3 = std::dynamic_pointer_cast<StandInRequest>(requests->Items(text("R3")));
  ASSERT_TRUE(r1 && r2 && r3);
  // R1 uses Region as a column, R2 twice as a filter, and R3 not at all. "Region Code" is there to
  // catch a match on the beginning of a name.
  r1->columns->names = {"Region", "Price"};
  r2->columns->names = {"Price"};
  for (const char* f : {"Region", "Price", "Region", "Region Code"}) r2->filters->add(f);

  // The item names the requests it is used in; an empty name is skipped, an unknown one too.
  class UsedItem : public DynamicObject {
   public:
    UsedItem() {
      addProperty("DataItemName", rt::Value::text("Region                      "));
      // Must equal the number of entries in used below: numbers 1 to 4 map to used[0] to used[3],
      // and a higher one would read past the array.
      addProperty("UsedCount", numberValue(4));
    }
    std::string className() const override { return "odataitem"; }
    bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
      if (!isName(name, "aUsedIn")) return false;
      static const char* const used[] = {"R1", "", "GONE", "R2"};
      result = rt::Value::text(used[static_cast<size_t>(numberArg(args, 0, 1)) - 1]);
      return true;
    }
  };
  auto items = std::make_shared<vodataitems>();
  items->Init("_VXITEMS", app);
  // No data item table is made; the selection is set directly, which is enough for
  // removefromrequests.
  items->setProperty("SelectedItem", rt::Value::object(std::make_shared<UsedItem>()));
  items->removefromrequests();

  EXPECT_EQ(r1->columns->names, std::vector<std::string>{"Price"});
  EXPECT_EQ(r1->updates, 1);
  // Of the four lines, numbers 1 and 3 go. The second Region is found although the first removal
  // has shifted it to number 2.
  ASSERT_EQ(r2->filters->lines.size(), 2u);
  EXPECT_EQ(prop(r2->filters->lines[0], "DataItemName").asString().substr(0, 5), "Price");
  EXPECT_EQ(std::string(rt::chars::trimRight(prop(r2->filters->lines[1], "DataItemName").asString())),
            "Region Code");
  EXPECT_EQ(r2->columns->names, std::vector<std::string>{"Price"});
  // Two filter lines were removed but the request is stored once.
  EXPECT_EQ(r2->updates, 1);
  EXPECT_EQ(r3->updates, 0);
  // The call moves the selection of the request collection: it ends on R2, the last name in the
  // list that exists.
  EXPECT_EQ(requests->SelectedItem(), r2);
  EXPECT_EQ(items->DataItemLength, 28);
}

// The run queue with an output folder, a file in it and one beside it.
class QueueTest : public CollectionsTest {
 protected:
  void SetUp() override {
    fs::create_directories(dir.file("out"));
    std::ofstream(dir.file("out/RUN1.TXT")) << "report";
    std::ofstream(dir.file("outside.txt")) << "keep";
    std::ofstream(dir.file("out/R6.TXT")) << "report";
    // The link's own path lies inside the folder and only its target lies outside, so a check of
    // the name alone would accept it.
    fs::create_symlink(dir.file("outside.txt"), dir.file("out/link.txt"));
    auto set = std::make_shared<PlainObject>();
    // The folder is given with a closing backslash although the paths on disk use slashes, so the
    // queue has to cope with both separators.
    set->addProperty("OutputDirectory", text((dir.file("out") + "\\").c_str()));
    app->addProperty("Preference", rt::Value::object(set));
    // Date-times are built in milliseconds: a day number times 86400000, plus 60000 for each
    // minute. The 64-bit factor comes first because the product does not fit in an int.
    auto at = [](int minute) { return rt::Value::dateTime(int64_t{2460000} * 86400000 + minute * 60000); };
    std::vector<Row> rows;
    const char* files[] = {"run1.txt", "..\\outside.txt", "../outside.txt", "", "link.txt", "R6.TXT"};
    for (int i = 0; i < 6; ++i)
      rows.push_back({{"reqid", text(("R" + std::to_string(i + 1)).c_str())},
                      {"request", text("Sales")},
                      {"cstatus", text("DONE")},
                      {"tposted", at(10 - i)},
                      {"outputfile", text(files[i])},
                      {"error", text(i == 0 ? "Printer offline" : "")}});
    // Row 3 is run R4 and pair 4 is outputfile, so this depends on the order of the pairs in the
    // loop above.
    rows[3][4].second = text(dir.file("outside.txt").c_str());  // an absolute name
    makeTable(dir.file("VXQUEUE.DBF"), "VXQUEUE", fieldsOf(systables::queueTable()), rows);
    queue->Init("VXQUEUE", app);
    ASSERT_EQ(queue->load(), 6);
  }
  // The row of the key array holding a run.
  size_t rowOf(const char* reqid) {
    // Gives a row number counted from 1, as SetIndex and Remove expect, or 0 when the run is not
    // listed. Look it up afresh after each removal, since the rows behind it move.
    for (size_t r = 0; r < queue->Info().size(); ++r)
      if (sameName(queue->Info()[r][0].asString(), reqid)) return r + 1;
    return 0;
  }
  bool rowDeleted(int rec) {
    rt::WorkArea& a = *rt::session().find("VXQUEUE");
    // With this setting on, deleted rows are hidden, so it is switched off while the row is read
    // and then restored. The work area stays on the row visited.
    bool hidden = run->sets().deleted;
    run->sets().deleted = false;
    a.goTo(static_cast<uint32_t>(rec));
    bool d = a.deleted();
    run->sets().deleted = hidden;
    return d;
  }
  std::shared_ptr<vxschedules> queue = std::make_shared<vxschedules>();
};

TEST_F(QueueTest, DeletingARunErasesItsOutputInsideTheOutputFolderOnly) {
  EXPECT_EQ(rowOf("R6"), 1u);  // by time posted
  ASSERT_EQ(queue->SetIndex(rowOf("R1")), code::Ok);
  EXPECT_EQ(prop(queue->SelectedItem(), "ErrorMsg").asString().substr(0, 15), "Printer offline");
  EXPECT_EQ(prop(queue->SelectedItem(), "cstatus").asString().substr(0, 4), "DONE");
  EXPECT_EQ(queue->Delete(), code::Ok);
  EXPECT_TRUE(rowDeleted(1));
  // The row says "run1.txt" while the file is RUN1.TXT, so the name has to be matched without
  // regard to case.
  EXPECT_FALSE(fs::exists(dir.file("out/RUN1.TXT")));
  EXPECT_EQ(rowOf("R1"), 0u);
  EXPECT_EQ(queue->Count(), 5u);

  // Names that climb out, absolute names and links leading out erase nothing, but the run goes.
  for (const char* reqid : {"R2", "R3", "R4", "R5"}) {
    // Remove takes the row number itself, so no run needs to be selected first, unlike Delete
    // above.
    EXPECT_EQ(queue->Remove(rowOf(reqid)), code::Ok) << reqid;
    EXPECT_EQ(rowOf(reqid), 0u) << reqid;
  }
  EXPECT_TRUE(fs::exists(dir.file("outside.txt")));
  EXPECT_EQ(queue->Delete(), code::NoIndexKey);  // nothing selected any more
}

TEST_F(QueueTest, ARunWhoseRowIsGoneKeepsItsOutput) {
  rt::WorkArea& a = *rt::session().find("VXQUEUE");
  a.goTo(6);
  a.deleteRecord();  // another user took the run meanwhile
  // The key array was loaded before the deletion and still lists R6, so rowOf finds it; it is the
  // lookup of the record that fails.
  ASSERT_EQ(queue->SetIndex(rowOf("R6")), code::KeyNotFound);
  // Makes sure the selection is on the lost run, so that Delete gets as far as looking for its
  // record. The record must be checked before the file is erased, or the output would be lost
  // here.
  queue->setProperty("Index", num(static_cast<double>(rowOf("R6"))));
  EXPECT_EQ(queue->Delete(), code::KeyNotFound);
  EXPECT_TRUE(fs::exists(dir.file("out/R6.TXT")));
}

TEST(OutputFileInside, RefusesNamesThatLeaveTheFolder) {
  TempDir dir;
  fs::create_directories(dir.file("out/sub"));
  std::ofstream(dir.file("out/sub/A.TXT")) << "a";
  std::ofstream(dir.file("B.TXT")) << "b";
  std::string folder = dir.file("out");
  // The result is the full path spelled as on disk, although the name passed has a backslash and
  // other case.
  EXPECT_EQ(outputFileInside(folder, "sub\\a.txt"), fs::canonical(dir.file("out/sub/A.TXT")).string());
  // B.TXT really exists beside the folder, so these refusals are not just missing files: in
  // "sub/../../B.TXT" the first ".." returns to the folder and the second leaves it.
  for (const std::string& bad : {std::string("..\\B.TXT"), std::string("sub/../../B.TXT"), dir.file("B.TXT"),
                                 std::string("C:\\B.TXT"), std::string(""), std::string("missing.txt")})
    EXPECT_EQ(outputFileInside(folder, bad), "") << bad;
  // Without a folder there is nothing to be inside of, so even the name accepted above gives an
  // empty result.
  EXPECT_EQ(outputFileInside("", "sub\\a.txt"), "");
}

}  // namespace
}  // namespace model
