// The value box of the in-place filter-line editor as a person uses it: entering and leaving it, its
// shortcut menu with the zoom editor, and the pick lists that fill it from the item's values.

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/ask/inthelist.h"
#include "editor/ask/lookup.h"
#include "filterlinefixture.h"
#include "model/lineitems.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/sqlconmgr.h"
#include "shell/valuesource.h"

namespace editor {
namespace {

using namespace editor::testing;
namespace fs = std::filesystem;

// The holder of the editor, with a zoom editor and a Data Item Values list that answer as scripted.
class PickHost : public RecordingHost {
 public:
  std::optional<std::string> zoomValue(const std::string& text, bool upper) override {
    zoomed = {text, upper ? "upper" : "as typed"};
    if (whileOpen) whileOpen();
    return zoomAnswer;
  }
  std::string selectValue(const std::string& title, const std::shared_ptr<shell::ValueSource>& values) override {
    selectTitle = title;
    listed.clear();
    for (size_t i = 0; i < values->count(); ++i) listed.push_back(values->text(i));
    return selectAnswer;
  }
  std::vector<std::string> zoomed, listed;
  std::optional<std::string> zoomAnswer;
  std::string selectTitle, selectAnswer;
  std::function<void()> whileOpen;
};

// What the In the List picker was opened with, and what it answers.
struct PickerSeen {
  bool opened = false;
  std::vector<std::string> available, selected;
  long limit = -1;
  bool sorted = true;
};

class FilterPickListTest : public FilterLineFixture {
 protected:
  FilterPickListTest() {
    edit.setHost(&pick);
    formerPicker = setInTheListRunner([this](InTheListPicker& p) {
      seen.opened = true;
      seen.available = p.Interface.lstAvailable.entries();
      seen.selected = p.Interface.chosen();
      seen.limit = p.Interface.nLimit();
      seen.sorted = p.Interface.lstAvailable.sorted;
      p.Interface.clearselected();
      for (const std::string& v : pickerAnswer) p.Interface.addselected(v);
      p.ok();
    });
  }
  ~FilterPickListTest() override {
    setInTheListRunner(formerPicker);
    setPickListReader(formerReader);
  }

  // A new line on an item that offers a list of its values, with a relationship chosen.
  void open(const char* item, const char* rel, bool offersList = true) {
    auto r = request("Detail", {{"Make", ""}, {"Sale Amount", ""}});
    edit.Requery(r);
    addLine(edit, r);
    edit.chooseItem(entry(item));
    edit.DataItem->setProperty("FilterValidateList", rt::Value::logical(offersList));
    if (mgr) edit.DataItem->setProperty("File1", rt::Value::text("makes"));
    edit.chooseRelationship(relationship(rel));
  }
  // A remote connection in the connection manager, whose statements a recording reader takes. The
  // dictionary's first table of Make is the remote table "makes".
  void recordRemote(std::vector<rt::Value> rows, std::string failure = {}) {
    mgr = std::make_shared<shell::vxsqlconmgr>();
    mgr->set("nConnection", rt::Value::number(7));
    mgr->set("lExternalConnection", rt::Value::logical(true));
    set("pg_osqlmgr", rt::Value::object(mgr));
    set("pf_rmdtype", rt::Value::text("SQLITE"));
    formerReader = setPickListReader([this, rows, failure](const LookupSettings& s, int connection, std::string& why) {
      sent.push_back(lookupStatement(s, connection > 0, "SQLITE").statement);
      connections.push_back(connection);
      if (!failure.empty()) {
        why = failure;
        return std::shared_ptr<shell::ValueSource>();
      }
      return shell::ValueSource::ofValues(rows);
    });
  }
  std::vector<std::string> shownOf(rt::Shown::Kind kind) const {
    std::vector<std::string> out;
    for (const rt::Shown& s : host->shown())
      if (s.kind == kind) out.push_back(s.text);
    return out;
  }

  PickHost pick;
  PickerSeen seen;
  std::vector<std::string> pickerAnswer;
  InTheListRunner formerPicker;
  PickListReader formerReader;
  std::shared_ptr<shell::vxsqlconmgr> mgr;
  std::vector<std::string> sent;
  std::vector<int> connections;
};

TEST_F(FilterPickListTest, TheRemoteListIsTheItemsDistinctValuesOverItsFirstTable) {
  using Texts = std::vector<std::string>;
  recordRemote({rt::Value::text("Audi  "), rt::Value::text("   "), rt::Value::text("BMW"), rt::Value::text("Ford")});
  struct Case {
    const char* rel;
    std::string box;  // typed before the list opens
    Texts answer;     // the picker's chosen values
    bool picker;      // the In the List picker, else the Data Item Values list
    long limit;
    Texts chosen;     // chosen when the picker opens
    Texts available;  // offered beside them: the listed values but the blank one
    std::string after;
  } cases[] = {
      {"In the List:", "BMW, Ford", {"Audi", "BMW", "Ford"}, true, 0, {"BMW", "Ford"}, {"Audi"}, "Audi,BMW,Ford"},
      {"Between", "", {"Audi", "Ford"}, true, 2, {}, {"Audi", "BMW", "Ford"}, "Audi,Ford"},
      {"In the List:", "BMW", {}, true, 0, {"BMW"}, {"Audi", "Ford"}, "BMW"},  // nothing chosen keeps the box
      {"Like", "F", {}, false, 0, {}, {}, "BMW"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rel);
    open("Make", c.rel);
    if (!c.box.empty()) edit.leaveValue(c.box);
    pickerAnswer = c.answer;
    pick.selectAnswer = "BMW";
    seen = {};
    host->clearShown();
    sent.clear();
    EXPECT_EQ(edit.BrowseData(), "");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(connections.front(), 7);
    EXPECT_EQ(sent.front(), "SELECT DISTINCT MAKES.make_name AS \"make_name\" FROM \"makes\"");
    EXPECT_EQ(seen.opened, c.picker);
    if (c.picker) {
      EXPECT_EQ(seen.available, c.available);
      EXPECT_EQ(seen.selected, c.chosen);
      EXPECT_EQ(seen.limit, c.limit);
      EXPECT_FALSE(seen.sorted);
    } else {
      EXPECT_EQ(pick.selectTitle, "Make");
      EXPECT_EQ(pick.listed, (Texts{"Audi", "", "BMW", "Ford"}));
    }
    EXPECT_EQ(edit.controls().valueText, c.after);
    EXPECT_EQ(edit.Value, c.after);
    EXPECT_EQ(shownOf(rt::Shown::Kind::Wait), Texts{"Retrieving data..."});
    EXPECT_EQ(shownOf(rt::Shown::Kind::ClearWait).size(), 1u);
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_FALSE(edit.lNoValid);
    edit.CancelFilter();
  }
}

TEST_F(FilterPickListTest, AListThatCannotBeHadSaysWhy) {
  // A failing statement: the driver's message, without its prefixes, and no list.
  recordRemote({}, "[unixODBC][SQLite]no such table: MAKES");
  open("Make", "In the List:");
  edit.leaveValue("BMW");
  EXPECT_EQ(edit.BrowseData(), "no such table: MAKES");
  EXPECT_FALSE(seen.opened);
  EXPECT_EQ(edit.controls().valueText, "BMW");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("no such table: MAKES"), std::string::npos) << messages()[0];
  edit.CancelFilter();

  // An item without tables cannot list its values, and nothing is read.
  host->clearShown();
  sent.clear();
  open("Make", "Like");
  for (const char* p : {"Alias1", "Alias2", "File1", "File2"}) edit.DataItem->setProperty(p, rt::Value::text(""));
  EXPECT_EQ(edit.BrowseData(), "");
  EXPECT_TRUE(sent.empty());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("must have an Alias and a File"), std::string::npos) << messages()[0];
  edit.CancelFilter();

  // An item that offers no list: nothing at all.
  host->clearShown();
  open("Make", "Like", false);
  EXPECT_EQ(edit.BrowseData(), "");
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(host->shown().empty());
  EXPECT_EQ(edit.valueBoxMenu(), std::vector<std::string>{"Zoom..."});
  edit.CancelFilter();
}

TEST_F(FilterPickListTest, NativelyOnTheSampleMakes) {
  for (const char* ext : {".DBF", ".FPT", ".cdx"})
    fs::copy_file(fs::path(KV_BINARY_DIR) / "install/SAMPLE" / (std::string("MAKES") + ext),
                  dir.file(std::string("MAKES") + ext));
  rt::current().get<shell::SearchPath>().folders.push_back(dir.path());
  open("Make", "Like");
  pick.selectAnswer = "Volvo";
  EXPECT_EQ(model::textProperty(edit.DataItem, "File1"), "MAKES.DBF");
  EXPECT_EQ(edit.BrowseData(), "");
  EXPECT_TRUE(messages().empty()) << messages().front();
  EXPECT_EQ(pick.listed, (std::vector<std::string>{"Alfa Romeo", "Audi", "BMW", "Citroen", "Fiat", "Ford", "Honda",
                                                   "Mazda", "Peugeot", "Renault", "Skoda", "Toyota", "Volkswagen",
                                                   "Volvo"}));
  EXPECT_EQ(edit.Value, "Volvo");
  // The table opened for the list and the list's cursor are closed again.
  EXPECT_FALSE(rt::session().find("MAKES"));
  EXPECT_FALSE(rt::session().find("_brwList"));
  edit.CancelFilter();
}

TEST_F(FilterPickListTest, EnteringTheBoxFollowsTheItemsEntryCondition) {
  recordRemote({rt::Value::text("Audi")});
  struct Case {
    const char* when;
    bool enters;
    bool lists;  // the pick list opened
  } cases[] = {
      {"", true, false},
      {".F.", false, false},
      {"1 = 1", true, false},
      {"whensamp", true, true},
      // An entry condition with an effect is not run: the box may be entered, and no file is written.
      {"STRTOFILE('x', 'when.txt') > 0", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    open("Make", "Like");
    edit.WhenProc = c.when;
    pick.selectAnswer = "Audi";
    sent.clear();
    host->clearShown();
    EXPECT_EQ(edit.enterValue(), c.enters);
    EXPECT_EQ(!sent.empty(), c.lists);
    EXPECT_EQ(shownOf(rt::Shown::Kind::Status).front(),
              "A pick-list of values is available by pressing F2. Or type values in if you prefer.");
    edit.CancelFilter();
  }
  EXPECT_FALSE(fs::exists("when.txt"));
}

TEST_F(FilterPickListTest, TheZoomEditorReplacesTheBoxAndLeavingMeanwhileDoesNothing) {
  open("Make", "Like");
  EXPECT_EQ(edit.valueBoxMenu(), (std::vector<std::string>{"Zoom...", "Choose from list..."}));
  edit.leaveValue("ford   ");
  // Focus leaving the box while the editor is open changes nothing.
  pick.whileOpen = [this] { edit.leaveValue("typed meanwhile"); };
  pick.zoomAnswer = "Ford,Audi";
  edit.chooseValueBoxMenu("Zoom...");
  EXPECT_EQ(pick.zoomed, (std::vector<std::string>{"ford", "as typed"}));
  EXPECT_EQ(edit.controls().valueText, "Ford,Audi");
  EXPECT_EQ(edit.Value, "Ford,Audi");
  EXPECT_FALSE(edit.lNoValid);
  // No editor shown: the box stays.
  pick.zoomAnswer.reset();
  edit.ZoomValue();
  EXPECT_EQ(edit.Value, "Ford,Audi");
  edit.CancelFilter();
}

}  // namespace
}  // namespace editor
