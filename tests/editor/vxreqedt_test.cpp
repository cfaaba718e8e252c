// The editing entry: what it hands the workbench and on which page, the lock it holds and releases, the
// dictionary check's answers, Save As, new requests in folders, the scope of the editing's values, and
// every way out that ends with one message and the row unlocked.

#include "editor/vxreqedt.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../shell/otheruser.h"
#include "editingfixture.h"
#include "editor/requestvalues.h"
#include "model/textrules.h"
#include "reqmgr/dispatcher.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"

namespace editor {
namespace {

using namespace editor::testing;
using model::testing::columnGroup;
using model::testing::text;
using reqmgr::ManagerState;

// Runs the editing entry against stored request rows, with a callback in place of the workbench. A
// test stores CARS, then sets the verb and calls the entry or goes through the manager's
// dispatcher; the entry runs the dictionary check, hands over the request object and ends with the
// row released, while Save As and the refusals stop before the handing over. What holds only
// during the editing, such as the lock or the editing's own values, is recorded inside the
// callback, and what must remain or vanish is checked after the return. `handed` grows over a
// test, so its size or last element tells what the latest call did.
class EntryTest : public EditingFixture {
 protected:
  EntryTest() {
    three = columnGroup({{"Price", "price", Value::text("")},
                         {"Make", "make", Value::text("")},
                         {"Model", "model", Value::text("")}});
  }
  // The check step is static and may hold references to a test's locals, so it is cleared before
  // the next test; a VXCHKFLD still registered then answers OK.
  ~EntryTest() override { checkStep() = nullptr; }

  // A stored request CARS (three columns) and OTHER, the table on CARS.
  rt::WorkArea& cars(Row extra = {}) {
    Row row = {{"rq_name", text("CARS")},
               {"rq_desc", text("Cars")},
               {"rq_user", text("ANN")},
               {"rq_reqtype", text("Detail")},
               {"out_type", text("Report-Columns")},
               {"out_gstyle", text("Presentation")},
               {"rq_fldvars", Value::memo(three)}};
    // Extra fields follow the defaults, so a name such as rq_reqtype can stand twice in the row,
    // with the later value meant to count.
    row.insert(row.end(), extra.begin(), extra.end());
    // CARS has to stay the first row, because rowLocked looks at record 1.
    return stored({row, {{"rq_name", text("OTHER")}, {"rq_reqtype", text("Detail")}}});
  }
  // The dictionary check answers `answer` after running `meanwhile`.
  void check(std::string answer, std::function<void()> meanwhile = {}) {
    checkStep() = [answer, meanwhile] {
      if (meanwhile) meanwhile();
      return answer;
    };
    // The registered function reads the step at each call rather than keeping a copy, so a later
    // check() or the clearing at the end takes effect at once.
    rt::functions().add({"VXCHKFLD", 0, 0, [](std::vector<rt::CallArg>&) {
                           return Value::text(checkStep() ? checkStep()() : std::string("OK"));
                         }});
  }
  // What the registered check answers; "OK" without one.
  static std::function<std::string()>& checkStep() {
    static std::function<std::string()> step;
    return step;
  }
  // Comparing the file's bytes shows that nothing at all was written, not just that the fields
  // read the same.
  std::string files() { return model::testing::tableBytes(tablePath); }
  bool rowLocked() { return table().isRLocked(1); }
  void edit(const char* verb) {
    ManagerState::setOptbtn(verb);
    vxreqedt();
  }

  std::string three;
};

TEST_F(EntryTest, EditFromTheManagerOpensTheWorkbenchAndEndsUnlocked) {
  cars();
  ManagerState::setPntab(3);
  bool lockedMeanwhile = false, formNamed = false;
  double tab = 0;
  // These are recorded while the workbench is up, because the lock is gone once the entry has
  // returned.
  formSet([&](Handed&) {
    lockedMeanwhile = rowLocked();
    formNamed = rt::current().names().find("loReqForm") != nullptr;
    tab = shell::numberSetting("pntab");
  });
  EXPECT_EQ(reqmgr::rq_buttons("EDIT..."), std::string(reqmgr::kDone));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(property(handed[0].request, "RequestName").substr(0, 4), "CARS");
  EXPECT_EQ(handed[0].description, "");
  EXPECT_EQ(handed[0].page, "");
  EXPECT_EQ(tab, 3);
  EXPECT_TRUE(lockedMeanwhile);
  EXPECT_TRUE(formNamed);
  EXPECT_FALSE(rowLocked());
  EXPECT_GE(count("loadpreference"), 1u);
  EXPECT_GE(count("loadrequests"), 1u);
  ASSERT_FALSE(window->calls.empty());
  EXPECT_EQ(window->calls.back(), "Show");
  EXPECT_NE(std::find(hooks().begin(), hooks().end(), "REQUEST SETUP"), hooks().end());
}

TEST_F(EntryTest, TheCommandRowNamesThePage) {
  cars();
  rt::WorkArea& batch = rt::session().createCursor("VX_Batch", {shell::testing::field("action", 'C', 40)});
  for (const char* action : {"EDIT FILTER", "edit output", "EDIT"}) {
    SCOPED_TRACE(action);
    batch.zap();
    batch.appendBlank();
    batch.replace("action", Value::text(action));
    table().goTo(1);
    EXPECT_EQ(reqmgr::rq_buttons("EDIT..."), std::string(reqmgr::kDone));
    ASSERT_FALSE(handed.empty());
    // The page is what follows the five characters "EDIT ", in capitals: "edit output" gives
    // OUTPUT. Plain EDIT has only four, so the length is checked first, since substr(5) on it
    // would throw.
    EXPECT_EQ(handed.back().page,
              std::string(action).size() > 5 ? rt::chars::upper(std::string(action).substr(5)) : "");
  }
}

TEST_F(EntryTest, SaveAsOpensNothing) {
  cars();
  const std::string before = files();
  edit("SAVEAS");
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(ManagerState::optbtn(), "SAVEAS");
  EXPECT_TRUE(messages().empty());  // without a window to answer, the Save As is cancelled
  EXPECT_FALSE(rowLocked());
  EXPECT_EQ(files(), before);
}

TEST_F(EntryTest, ANewRequestGoesIntoTheFolderShown) {
  cars();
  for (auto [folder, group] : {std::pair{"F1", "F1"}, std::pair{"Requests", ""}}) {
    SCOPED_TRACE(folder);
    // A folder's name becomes the new request's group, but Requests gives an empty group.
    ManagerState::setFolder(folder);
    set("rq_reqtype", Value::text("Detail"));
    set("out_detsum", Value::text("Summary"));
    edit("NEW");
    ASSERT_FALSE(handed.empty());
    rt::ObjectRef r = handed.back().request;
    EXPECT_EQ(property(r, "RequestGroup"), group);
    EXPECT_EQ(property(r, "User"), "ANN");
    EXPECT_EQ(property(r, "Description"), "");
    EXPECT_EQ(property(r, "HideDetail"), ".T.");
  }
}

TEST_F(EntryTest, TheCheckCorrectsTheRowBeforeTheWorkbenchOpens) {
  cars();
  check("UPDATE REQUEST", [] {
    RequestValues v;
    // The count is a value of its own beside the fld_ arrays, so it goes from 3 to 2 together with
    // the removed line.
    v.removeLine("fld_", 2);
    v.setNumber("fld_cnt", 2);
  });
  size_t columns = 0;
  bool locked = false;
  formSet([&](Handed& h) {
    rt::Value items;
    if (h.request && h.request->getProperty("DataItems", items) && items.type() == rt::Type::Object) {
      rt::Value c;
      items.asObject()->getProperty("Count", c);
      columns = static_cast<size_t>(c.asNumber());
    }
    locked = rowLocked();
  });
  edit("EDIT...");
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(columns, 2u);
  EXPECT_TRUE(locked);
  EXPECT_FALSE(rowLocked());
}

TEST_F(EntryTest, TheChecksRefusals) {
  // Deleting: the request goes, and nothing is reloaded.
  cars();
  check("DELETE REQUEST");
  // The calls so far are dropped, so the count of reloads below covers this edit alone.
  proxy->calls.clear();
  edit("EDIT...");
  EXPECT_TRUE(handed.empty());
  table().goTo(1);
  EXPECT_TRUE(table().deleted());
  EXPECT_EQ(count("loadpreference") + count("loadrequests"), 0u);

  // Aborting: nothing opens, nothing is written.
  cars();
  check("ABORT");
  std::string before = files();
  edit("EDIT...");
  EXPECT_TRUE(handed.empty());
  EXPECT_FALSE(rowLocked());
  EXPECT_EQ(files(), before);

  // A row that another user holds is not corrected: the user is told and the editing ends.
  cars();
  bool lockedFlag = true;
  // With the row held elsewhere, ed_locked is already false when the check runs. The changed
  // fld_cnt must then stay in memory: the entry refuses instead of writing the correction.
  check("UPDATE REQUEST", [&] {
    lockedFlag = RequestValues().flag("ed_locked");
    RequestValues().setNumber("fld_cnt", 1);
  });
  // A lock this session still had on the row would keep the other user from taking record 1.
  table().unlock();
  before = files();
  {
    shell::testing::OtherUser other(tablePath, shell::testing::OtherUser::Record1);
    ASSERT_TRUE(other.ready());
    host->clearShown();
    edit("EDIT...");
  }
  EXPECT_FALSE(lockedFlag);
  EXPECT_TRUE(shown("is currently being"));
  EXPECT_TRUE(handed.empty());
  EXPECT_EQ(files(), before);
}

TEST_F(EntryTest, AStoredLabelsRequestWithItsFormatOpensWithoutThePicker) {
  cars({{"rq_reqtype", text("Labels")}, {"out_label", text("5160")}, {"out_type", text("Labels-5160")}});
  set("pf_label", Value::text(""));
  edit("EDIT...");
  EXPECT_EQ(handed.size(), 1u);
  // A new one without a format asks, and without an answer nothing opens.
  set("rq_reqtype", Value::text("Labels"));
  edit("NEW");
  // The first editing's entry is still in `handed`, so a size of 1 means the second opened
  // nothing.
  EXPECT_EQ(handed.size(), 1u);
}

TEST_F(EntryTest, WhatIsNotThereYetEndsTheEditingUnlocked) {
  struct Case {
    const char* what;
    Row row;
    std::function<void()> arrange;
    const char* message;
  } cases[] = {
      {"no form set class",
       {},
       [] { shell::classes().remove("vxrepset_rdf"); },
       "The workbench is not available yet"},
      {"a cross-tab without a form set class",
       {{"rq_reqtype", text("Cross-Tab")}},
       [] { shell::classes().remove("vxrepset_rdf"); },
       "The workbench is not available yet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cars(c.row);
    c.arrange();
    const std::string before = files();
    host->clearShown();
    edit("EDIT...");
    EXPECT_TRUE(shown(c.message)) << (messages().empty() ? "" : messages().back());
    EXPECT_TRUE(handed.empty());
    EXPECT_FALSE(rowLocked());
    EXPECT_EQ(files(), before);
    // Puts a form set class back after the case removed it, so that the next case starts with one
    // again.
    formSet([](Handed&) {});
  }
}

TEST_F(EntryTest, BadInputEndsWithOneMessageAndTheLockReleased) {
  // A damaged group.
  cars({{"rq_srtvars", Value::memo("KVG1 damaged")}});
  host->clearShown();
  edit("EDIT...");
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_TRUE(handed.empty());
  EXPECT_FALSE(rowLocked());

  // A request that the collection does not know, even read again.
  cars();
  rt::session().close(rt::session().byAlias(model::kRequestAlias).number());
  model::testing::makeTable(dir.file("others.dbf"), model::kRequestAlias,
                            model::testing::fieldsOf(systables::requestTable()),
                            {{{"rq_name", text("OTHER")}}});
  app->loadrequests();
  // This ending comes out as an error rather than a message, and the lock has to be released on
  // that way too.
  try {
    edit("EDIT...");
    ADD_FAILURE() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.message(), "Could Not Get Request");
  }
  EXPECT_FALSE(rowLocked());

  // No row.
  table().goBottom();
  // Skipping from the last row leaves the table past its end, where there is no request to edit.
  table().skip();
  host->clearShown();
  edit("EDIT...");
  EXPECT_EQ(messages().size(), 1u);
  EXPECT_TRUE(handed.empty());
}

TEST_F(EntryTest, TheEditingsValuesAreItsOwn) {
  cars();
  rt::Names& n = rt::current().names();
  n.declarePrivate("fld_key");
  // The caller has an fld_key of its own with a single element, which the editing must hide and
  // not overwrite.
  n.dimension("fld_key", 1).at(1) = Value::text("CALLER");
  std::vector<std::string> seen;
  size_t seenKeys = 0;
  formSet([&](Handed&) {
    seen.push_back(RequestValues().text("fld_key"));
    // The workbench loads the request object again through the collection meanwhile.
    rt::Value requests;
    ASSERT_TRUE(proxy->getProperty("Requests", requests));
    rt::Value found;
    requests.asObject()->callMethod("Items", {Value::text("CARS")}, found);
    rt::Value again;
    ASSERT_TRUE(found.asObject()->callMethod("loadrequest", {}, again));
    seenKeys = RequestValues().length("fld_key");
    seen.push_back(RequestValues().text("fld_key"));
    // Left behind on purpose: the enlarged array and the extra name must reach neither the
    // caller's values nor the next editing.
    RequestValues().fillArray("fld_key", 5, Value::text("X"));
    RequestValues().setText("fld_extra", "left over");
  });
  edit("EDIT...");
  ASSERT_TRUE(n.exists("fld_key"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(model::trimmedRight(seen[0]), "Price");
  EXPECT_EQ(model::trimmedRight(seen[1]), "Price");
  // Loading the request object again must not disturb the editing's values: there are still three
  // keys, and the first is still Price.
  EXPECT_EQ(seenKeys, 3u);
  EXPECT_EQ(n.array("fld_key").size(), 1u);
  EXPECT_EQ(n.value("fld_key").asString(), "CALLER");
  EXPECT_EQ(n.visible("fld_*"), std::vector<std::string>{"FLD_KEY"});
  for (const char* family : {"flt_*", "srt_*", "cal_*", "join_*", "grp_*", "ed_done", "fd_disp1"})
    EXPECT_TRUE(n.visible(family).empty()) << family;
  // The rq_ and out_ values are not confined to the editing: those of the edited request can still
  // be read afterwards.
  EXPECT_EQ(model::trimmedRight(shell::textSetting("rq_desc")), "Cars");
  EXPECT_EQ(model::trimmedRight(shell::textSetting("out_type")), "Report-Columns");

  // A second editing starts from its own defaults.
  size_t secondKeys = 0;
  // The starting values 0 and true are both wrong answers, so a callback that did not run would be
  // noticed.
  bool extra = true;
  formSet([&](Handed&) {
    secondKeys = RequestValues().length("fld_key");
    extra = RequestValues().exists("fld_extra");
  });
  set("rq_reqtype", Value::text("Detail"));
  edit("NEW");
  EXPECT_EQ(secondKeys, 1u);
  EXPECT_FALSE(extra);
}

}  // namespace
}  // namespace editor
