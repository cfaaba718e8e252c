// The older request manager window's action panes on an offscreen screen, over a temporary folder tree
// with fake exchange objects: what each pane shows, drops from the request list, the steps of the batch
// list, Save..., Run... with the configuration program's say, the export and import buttons, the file
// nodes, the pane list and who may use which pane.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "fakeexchange.h"
#include "fakeimporter.h"
#include "workingbatch.h"
#include "reqmgr/actionarea.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/exchangeservices.h"
#include "reqmgr/importlist.h"
#include "reqmgr/oldactiontree.h"
#include "reqmgr/oldcommandbarwidget.h"
#include "reqmgr/oldmanagerwindow.h"
#include "reqmgr/state.h"
#include "runtime/functions.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/text.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "ui/activex.h"
#include "ui/newobj.h"

namespace reqmgr::windows::testing {
namespace {

namespace fs = std::filesystem;
using reqmgr::testing::FakeBuilder;
using reqmgr::testing::FakeExporter;
using reqmgr::testing::FakeImporter;
using rt::Value;
using shell::text::trimAll;

// Drives the older manager window directly: tests choose rows, drop them, click nodes and buttons,
// and then compare the window with the work tables behind it. The batch being built is in
// TMP_BATCH and the export list in RQSTOUT, both of which outlive a change of pane. Fake exporter,
// importer and builder objects are reached by the window through properties of the host's screen,
// and dialogs take their answers from the host's queue, which must be filled before the click.
// Settings, files and rows a window should show from the start are put in place before open().
Value text(const std::string& s) { return Value::text(s); }
// Table fields are padded with blanks to their width, so values are compared without them.
std::string trimmed(const Value& v) { return std::string(trimAll(v.asString())); }

// The files' time: 4 March 2026, 05:06:07 local time.
fs::file_time_type fixedTime() {
  // tm counts years from 1900 and months from 0, so 126 is 2026 and 2 is March.
  std::tm when{};
  when.tm_year = 126, when.tm_mon = 2, when.tm_mday = 4, when.tm_hour = 5, when.tm_min = 6, when.tm_sec = 7;
  // -1 leaves it to mktime to find out whether summer time applies, so the local hour stays 5 in
  // whatever zone the test runs.
  when.tm_isdst = -1;
  // File times have a clock of their own, so the moment is taken as system time first and
  // converted after that.
  const auto since = std::chrono::system_clock::from_time_t(std::mktime(&when));
  return std::chrono::file_clock::from_sys(since);
}
// An object of named properties, as the application object and its user object are read.
struct Holder : reqmgr::testing::FakeExchangeObject {
  std::string className() const override { return "holder"; }
};

// The time of fixedTime as the pane's nodes show it, month first. Files written through file()
// carry it, which makes the node texts predictable.
constexpr const char* kStamp = " (03/04/26 05:06:07)";

class OldActionPanesTest : public shell::testing::ShellFixture {
 protected:
  OldActionPanesTest() {
    ui::testing::offscreenApp();
    fs::current_path(KV_SOURCE_DIR "/data/files");  // the pictures under BMPS
    for (auto [name, value] : {std::pair{"vx_seclvl", "*"}, std::pair{"pf_user", "ADMIN"}, std::pair{"pf_fltreq", ""},
                               std::pair{"vx_title", "Kelvane!"}, std::pair{"pg_config", ""}})
      set(name, text(value));
    set("pg_uselogin", Value::logical(false));
    set("vx_errlog", text(dir.file("VXERROR.LOG")));
    set("pf_impdr", text(dir.file("Imports")));
    set("pf_expdr", text(dir.file("Exports")));
    set("pf_batchdr", text(dir.file("Batches")));
    state_ = std::make_unique<ManagerState>();
    // CUSTLIST is row 0 of the list and SALESSUM row 1; the numbers passed to chooseRequests rely
    // on this order.
    model::testing::makeSystemTable(dir.file("REQS.DBF"), systables::requestTable(),
                                    {{{"rq_name", text("CUSTLIST")}, {"rq_desc", text("Customers")}},
                                     {{"rq_name", text("SALESSUM")}, {"rq_desc", text("Sales summary")}}},
                                    true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    rt::session().use(dir.file("REQS.DBF"), o).goTop();
    reqmgr::testing::makeWorkingBatch();
    // The screen gets references to the fixture's own fakes, so what the window does with them can
    // be read afterwards from exporter and importer.
    for (auto [property, object] : {std::pair{"_vxExp", rt::ObjectRef(exporter)},
                                    std::pair{"_vxImp", rt::ObjectRef(importer)},
                                    std::pair{"_vxBatch", rt::ObjectRef(builder)}})
      host->screen().setProperty(property, Value::object(object));
  }
  // The window goes first, while the services, fakes and state it uses still exist, and the
  // objects it left for deferred deletion follow. The services are global and may hold functions
  // that refer to a test's locals, so the saved set is put back. Clearing the screen's properties
  // drops its references to the fakes; oVX is set by a single test but cleared for all.
  ~OldActionPanesTest() override {
    w.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    exchangeServices() = savedServices_;
    for (const char* p : {"_vxExp", "_vxImp", "_vxBatch", "oVX"}) host->screen().setProperty(p, Value());
    fs::current_path(former_);
  }

  // A second call builds the new window before the old one is destroyed, since the assignment
  // releases the old one last. References to the earlier window are invalid afterwards.
  vxreqmgr& open() {
    w = ui::newobjAs<vxreqmgr>("vxreqmgr_rdf", "vxformsrdf");
    return *w;
  }
  // Makes the missing parent folders and returns the full path. The time is set after the writing,
  // because writing would change it again.
  std::string file(const std::string& relative, const std::string& content = "x") {
    fs::create_directories(fs::path(dir.file(relative)).parent_path());
    const std::string path = dir.write(relative, content);
    fs::last_write_time(path, fixedTime());
    return path;
  }
  // The request list's rows chosen, as a press in the list chooses them before a drag.
  void chooseRequests(std::initializer_list<int> rows) {
    QItemSelectionModel* chosen = w->list()->detailsView()->selectionModel();
    // Select adds to what is chosen, so the earlier selection is cleared to leave exactly the rows
    // given.
    chosen->clearSelection();
    for (int r : rows)
      chosen->select(w->list()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The drop handlers look at this property to learn where a drag began. It is set here because
    // no mouse press takes place.
    w->props().set("cdragsource", text("REQUESTS"));
  }
  void click(const char* key) { w->actionNodeClick(w->actionNode(key)); }
  std::vector<std::string> listed() const {
    std::vector<std::string> out;
    for (int i = 0; i < w->actionList()->topLevelItemCount(); ++i)
      out.push_back(trimmed(text(w->actionList()->topLevelItem(i)->text(0).toStdString())));
    return out;
  }
  // Reads by record number, so the result is the table's physical order without the deleted rows.
  // A table that is not open gives an empty result, the same as one without rows. The loop moves
  // the work area's record pointer, so a test that checks the current row has to do so first.
  static std::vector<std::string> rows(std::string_view alias, std::string_view field) {
    std::vector<std::string> out;
    rt::WorkArea* a = rt::session().find(alias);
    if (!a || !a->used()) return out;
    for (uint32_t r = 1; r <= a->table().recordCount(); ++r) {
      a->goTo(r);
      if (!a->deleted()) out.push_back(trimmed(a->get(field)));
    }
    return out;
  }
  std::vector<std::string> steps() const { return rows("TMP_BATCH", "request"); }
  std::vector<std::string> exportList() const { return rows("RQSTOUT", "rq_name"); }
  bool ticked(const char* tool) const { return w->commandBar()->model().tool("ViewMenu", tool)->checked; }
  bool enabled(const char* button) const { return w->paneButton(button)->isEnabled(); }
  // Writes the steps straight into the table without telling the window. Call it before the pane
  // is shown, or follow it with populatelist.
  void addSteps(std::initializer_list<std::pair<const char*, const char*>> requestAndSendto) {
    for (auto [request, sendto] : requestAndSendto)
      reqmgr::testing::addStep(rt::session().byAlias("TMP_BATCH"), "RUN", request, sendto);
  }
  // The rows of a written batch file in record order: request and norder.
  static std::vector<std::pair<std::string, int>> fileSteps(const std::string& path) {
    // The file is opened as a table of its own, apart from the session's work areas, so the
    // current area and its row are left alone.
    std::vector<std::pair<std::string, int>> out;
    std::shared_ptr<rt::Table> table = rt::Table::open(path, rt::OpenOptions{});
    for (uint32_t r = 1; r <= table->recordCount(); ++r)
      out.emplace_back(trimmed(table->get(table->record(r), table->fieldIndex("request"))),
                       static_cast<int>(table->get(table->record(r), table->fieldIndex("norder")).asNumber()));
    return out;
  }

  std::shared_ptr<FakeExporter> exporter = std::make_shared<FakeExporter>();
  std::shared_ptr<FakeImporter> importer = std::make_shared<FakeImporter>();
  std::shared_ptr<FakeBuilder> builder = std::make_shared<FakeBuilder>();
  // open() fills this, and the destructor empties it by hand before anything else is taken down.
  std::unique_ptr<vxreqmgr> w;
  // Copied before any constructor body runs, hence before a derived fixture or a test puts its own
  // functions in.
  ExchangeServices savedServices_ = exchangeServices();
  fs::path former_ = fs::current_path();
  std::unique_ptr<ManagerState> state_;
};

TEST_F(OldActionPanesTest, EachPaneShowsItsNodesButtonsLabelAndTick) {
  // Batch files, one saved by the request manager window's own save; exchange files in either case.
  file("Batches/SALES RUN.DBF");
  addSteps({{"CUSTLIST", ""}});
  // A bare name is enough: the file is expected in the batch folder with the extension DBF added.
  host->queue(rt::Answer::path("MONTHLY"));
  ASSERT_TRUE(reqmgr::savebatch("Untitled", false, {1}).saved);
  // savebatch wrote this file itself, so it does not yet have the fixed time that file() gives the
  // others.
  fs::last_write_time(dir.file("Batches/MONTHLY.DBF"), fixedTime());
  file("Exports/Exported/B.VXX");
  file("Exports/Exported/old.xml");
  // Neither VXX nor XML, so it must not appear among the nodes of the export pane.
  file("Exports/Exported/notes.txt");
  file("Imports/Imported/IN.VXX");
  open();

  struct Case {
    const char* pane;
    std::vector<std::vector<std::string>> nodes;  // key, text, image, selected image
    // The key of the node that is current when the pane opens; empty means no node is, as on the
    // import pane.
    std::string selected;
    std::vector<std::string> buttons;
    std::string label, choice, tool;
  };
  const std::string stamp = kStamp;
  const Case cases[] = {
      {"BATCH",
       {{"_Batches", "Batch Folders", "FLDBATCH", "FLDBATCH"},
        {"_NewBatch", "New Batch", "FLDCLOSE", "NEWBATCH"},
        {"_BatchList", "Existing Batches", "FLDCLOSE", "FLDBATCH"},
        {"_bMONTHLY.DBF", "Monthly" + stamp, "XMLFILE", "XMLFILE"},
        {"_bSALES RUN.DBF", "Sales Run" + stamp, "XMLFILE", "XMLFILE"}},
       "_NewBatch", {"cmdSaveBatch", "cmdRunBatch"}, "Requests in batch", "Batch", "BatchBuilder"},
      {"export",
       {{"_Export", "Export Folders", "FLDEXPORT", "FLDEXPORT"},
        {"_NewExport", "New Export File", "XMLFILE", "XMLFILE"},
        {"_Exported", "Previous Exports", "FLDCLOSE", "FLDCLOSE"},
        {"_EB.VXX", "B.VXX" + stamp, "XMLFILE", "XMLFILE"},
        {"_EOLD.XML", "OLD.XML" + stamp, "XMLFILE", "XMLFILE"}},
       "_NewExport", {"cmdExport"}, "Requests to be exported", "Export", "ViewExportList"},
      {"IMPORT",
       {{"_Import", "Import Folders", "FLDIMPORT", "FLDIMPORT"},
        {"_LoadImp", "New Import File...", "", ""},
        {"_Imported", "Previous Imports", "FLDCLOSE", "FLDCLOSE"},
        {"_IIN.VXX", "IN.VXX" + stamp, "XMLFILE", "XMLFILE"}},
       "", {"cmdImport"}, "Requests to be imported", "Import", "ViewImportList"},
  };
  // The same window goes through all the panes, so each case also shows that the previous pane's
  // nodes, buttons and tick are gone. The names are given in both upper and lower case on purpose.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pane);
    w->showactiontree(c.pane);
    std::vector<std::vector<std::string>> nodes;
    // The iterator goes down into a node's children before its next sibling, so the files come
    // directly after the group they belong to. The key and the two picture names are in the item's
    // user roles.
    for (QTreeWidgetItemIterator it(w->actionTree()); *it; ++it)
      nodes.push_back({(*it)->data(0, Qt::UserRole).toString().toStdString(), (*it)->text(0).toStdString(),
                       (*it)->data(0, Qt::UserRole + 1).toString().toStdString(),
                       (*it)->data(0, Qt::UserRole + 2).toString().toStdString()});
    EXPECT_EQ(nodes, c.nodes);
    QTreeWidgetItem* current = w->actionTree()->currentItem();
    EXPECT_EQ(current ? current->data(0, Qt::UserRole).toString().toStdString() : "", c.selected);
    std::vector<std::string> shown;
    // The names come out in the order of this list, which is the order the expected buttons must
    // use.
    for (const char* b : {"cmdExport", "cmdImport", "cmdSaveBatch", "cmdRunBatch"})
      if (!w->paneButton(b)->isHidden()) shown.push_back(b);
    EXPECT_EQ(shown, c.buttons);
    EXPECT_FALSE(w->member("cmdHideTree")->isHidden());
    EXPECT_EQ(w->actionLabel()->text().toStdString(), c.label);
    EXPECT_EQ(w->paneList()->currentText().toStdString(), c.choice);
    for (const char* tool : {"BatchBuilder", "ViewExportList", "ViewImportList"})
      EXPECT_EQ(ticked(tool), tool == c.tool) << tool;
  }
  EXPECT_FALSE(enabled("cmdImport")) << "the import pane opens with Import disabled";
  EXPECT_FALSE(ManagerState::inBatch());

  w->showactiontree("NONE");
  EXPECT_TRUE(w->actionTree()->isHidden());
  EXPECT_TRUE(w->paneList()->isHidden());
  EXPECT_TRUE(ticked("ViewImportList")) << "hiding leaves the ticks as they were";
  w->showactiontree("BATCH");
  EXPECT_TRUE(ManagerState::inBatch());
  // Hiding the pane ends the batch state although the tool keeps its tick, so the tick cannot be
  // used to tell whether a batch is being built.
  w->hideTreeClick();
  EXPECT_TRUE(ticked("BatchBuilder"));
  EXPECT_FALSE(ManagerState::inBatch());

  // A folder that is not there gives its group alone.
  fs::remove_all(dir.file("Imports/Imported"));
  w->showactiontree("import");
  EXPECT_EQ(w->actionNode("_Imported")->childCount(), 0);
}

TEST_F(OldActionPanesTest, DropsOfTheRequestListsSelection) {
  open();
  struct Case {
    const char* pane;
    const char* node;  // empty: the list
    const char* dragSource;
    std::vector<std::string> exported, batch;
    std::string message;
    // Null where the drop is refused and no button has to become enabled.
    const char* enabledButton;
  };
  const std::vector<std::string> both{"CUSTLIST", "SALESSUM"}, none;
  const Case cases[] = {
      {"EXPORT", "_NewExport", "REQUESTS", both, none, "", "cmdExport"},
      {"EXPORT", "_Exported", "REQUESTS", both, none, "", "cmdExport"},
      {"EXPORT", "", "REQUESTS", both, none, "", "cmdExport"},
      {"BATCH", "_NewBatch", "REQUESTS", none, both, "", "cmdRunBatch"},
      {"BATCH", "", "REQUESTS", none, both, "", "cmdRunBatch"},
      {"BATCH", "_Batches", "REQUESTS", none, none, "Unknown key: _Batches", nullptr},
      {"IMPORT", "", "REQUESTS", none, none, "Import??", nullptr},
      {"BATCH", "_NewBatch", "BATCH", none, none, "", nullptr},
      {"EXPORT", "", "", none, none, "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pane) + " " + c.node + " from " + c.dragSource);
    // Both lists outlive the change of pane, so they are emptied for each case. RQSTOUT may not be
    // open yet the first time round, hence the search.
    reqmgr::clearBatch();
    if (rt::WorkArea* list = rt::session().find("RQSTOUT")) list->zap();
    w->showactiontree(c.pane);
    // Disabled beforehand, so that finding the button enabled below proves that the drop did it.
    if (c.enabledButton) w->paneButton(c.enabledButton)->setEnabled(false);
    chooseRequests({0, 1});
    // chooseRequests has just set REQUESTS; this replaces it with the case's own source, which may
    // be the pane's list or nothing.
    w->props().set("cdragsource", text(c.dragSource));
    host->clearShown();
    if (*c.node) w->actionTreeDrop(w->actionNode(c.node));
    else w->actionListDrop();
    EXPECT_EQ(exportList(), c.exported);
    for (const std::string& mark : rows("RQSTOUT", "rq_exp")) EXPECT_EQ(mark, "NEW") << "for the new export file";
    EXPECT_EQ(steps(), c.batch);
    EXPECT_EQ(lastMessage(), c.message);
    if (c.enabledButton) {
      EXPECT_TRUE(enabled(c.enabledButton));
    }
    // A case fills at most one of the two lists, so the rows shown are those of the one that is
    // not empty.
    EXPECT_EQ(listed(), c.exported.empty() ? c.batch : c.exported) << "the list refilled";
  }

  // A press in the request list begins its drag; a press in the pane's list begins another.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // Item views get their mouse and drop events through the viewport, so the events are sent there
  // and not to the list.
  QApplication::sendEvent(w->actionList()->viewport(), &press);
  EXPECT_EQ(w->props().text("cdragsource"), "BATCH");
  emit w->list()->detailsView()->pressed(w->list()->model()->index(0, 0));
  EXPECT_EQ(w->props().text("cdragsource"), "REQUESTS");

  // A drop that a drag from elsewhere (a file manager, another window) brings adds nothing.
  w->showactiontree("BATCH");
  // This sets cdragsource to REQUESTS, so the property alone would let the drop through. What
  // tells it apart is that the event comes without a drag begun in this window.
  chooseRequests({0});
  QMimeData data;
  data.setText("CUSTLIST");
  QDropEvent outside(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w->actionList()->viewport(), &outside);
  EXPECT_TRUE(steps().empty());
}

TEST_F(OldActionPanesTest, EachRowIsItsOwnStep) {
  // Two steps have the same request and differ in sendto, and ABC begins with AB. Finding a step
  // by its name, or by the start of it, would hit the wrong row.
  addSteps({{"AB", "PDF"}, {"AB", "XLS"}, {"ABC", ""}});
  open().showactiontree("BATCH");
  EXPECT_EQ(listed(), (std::vector<std::string>{"AB", "AB", "ABC"}));
  // AB is not in the request table, which has only CUSTLIST and SALESSUM.
  EXPECT_EQ(w->actionList()->topLevelItem(0)->text(1).toStdString(), "Not found - cannot run");

  // Choosing a row puts the working batch on its step; Del removes that step alone.
  w->actionList()->setCurrentItem(w->actionList()->topLevelItem(1));
  EXPECT_EQ(rt::session().current().alias(), "TMP_BATCH");
  // Read before anything calls rows(), which would move the record pointer away from the chosen
  // step.
  EXPECT_EQ(trimmed(rt::session().byAlias("TMP_BATCH").get("sendto")), "XLS");
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  // Key events go to the list itself, unlike the mouse events, which go to its viewport.
  QApplication::sendEvent(w->actionList(), &del);
  EXPECT_EQ(steps(), (std::vector<std::string>{"AB", "ABC"}));
  // The sendto values tell which AB went: XLS is gone, PDF is left.
  EXPECT_EQ(rows("TMP_BATCH", "sendto"), (std::vector<std::string>{"PDF", ""}));

  // The right-click's Remove does the same to the chosen row.
  addSteps({{"XY", ""}});
  // The step was added behind the window's back, so the list is filled again before its third row
  // can be chosen.
  w->populatelist();
  w->actionList()->setCurrentItem(w->actionList()->topLevelItem(2));
  // The caller owns the menu, and it is inspected without being opened. Action 0 removes the step
  // and action 1 opens its options.
  std::unique_ptr<QMenu> menu(w->actionListMenu());
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  // Request Options... opens on the row's own step.
  std::vector<std::pair<std::string, uint32_t>> options;
  exchangeServices().vxreqbatchoptions = [&](const std::string& request, uint32_t step) {
    options.emplace_back(trimmed(text(request)), step);
  };
  menu->actions()[1]->trigger();
  // XY was appended last, so its step number is that of the table's last record and not its
  // position in the list.
  const uint32_t xy = rt::session().byAlias("TMP_BATCH").table().recordCount();
  EXPECT_EQ(options, (std::vector<std::pair<std::string, uint32_t>>{{"XY", xy}}));
  // Removing comes last because the options need the step to be there.
  menu->actions()[0]->trigger();
  EXPECT_EQ(steps(), (std::vector<std::string>{"AB", "ABC"}));

  // Rows dragged into another order are saved in that order.
  QTreeWidgetItem* last = w->actionList()->takeTopLevelItem(1);
  w->actionList()->insertTopLevelItem(0, last);
  host->queue(rt::Answer::path(dir.file("Batches/ORDERED.DBF")));
  w->saveBatchClick();
  // norder is numbered anew from 1 in the shown order, and the records are written in that order
  // too.
  EXPECT_EQ(fileSteps(dir.file("Batches/ORDERED.DBF")),
            (std::vector<std::pair<std::string, int>>{{"ABC", 1}, {"AB", 2}}));
  EXPECT_EQ(w->props().text("batchname"), "Untitled") << "saving keeps the batch's name";
  EXPECT_NE(w->actionNode("_bORDERED.DBF"), nullptr) << "the pane is shown again with the new file";
}

TEST_F(OldActionPanesTest, NewBatchEmptiesTheBatchOnlyOnItsFirstClick) {
  open();
  chooseRequests({0});
  w->showactiontree("BATCH");
  Value added;
  // A step is asked of the builder without the window taking part, so the pane has had no drop of
  // its own when New Batch is clicked.
  builder->callMethod("AddRequest", {text("CUSTLIST")}, added);
  click("_NewBatch");
  EXPECT_TRUE(steps().empty()) << "right after the pane opened";
  EXPECT_EQ(w->props().text("batchname"), "Untitled");
  EXPECT_TRUE(enabled("cmdRunBatch"));
  // The request chosen before the pane was shown is still selected, so this drop adds CUSTLIST
  // again.
  w->actionListDrop();
  click("_NewBatch");
  EXPECT_EQ(steps(), std::vector<std::string>{"CUSTLIST"}) << "the second click keeps the steps";

  // Dropped before any node was clicked: the drop belongs to New Batch.
  reqmgr::clearBatch();
  open();
  chooseRequests({0, 1});
  w->showactiontree("BATCH");
  w->actionListDrop();
  click("_NewBatch");
  EXPECT_EQ(steps(), (std::vector<std::string>{"CUSTLIST", "SALESSUM"}));
}

TEST_F(OldActionPanesTest, ABatchFileIsReadOnceAndItsNodeDeletedAfterTheQuestion) {
  addSteps({{"SALESSUM", ""}, {"CUSTLIST", ""}});
  // The file is made from the working batch, which is emptied afterwards, so the steps found after
  // the click can only come from the file.
  reqmgr::writebatch(dir.file("Batches/WEEK.DBF"));
  reqmgr::clearBatch();
  open().showactiontree("BATCH");
  click("_bWEEK.DBF");
  EXPECT_EQ(steps(), (std::vector<std::string>{"SALESSUM", "CUSTLIST"}));
  EXPECT_EQ(w->props().text("batchname"), "WEEK.DBF");
  EXPECT_EQ(listed(), (std::vector<std::string>{"SALESSUM", "CUSTLIST"}));
  // An unsaved change: reading the file again would bring the count back from 3 to 2.
  addSteps({{"NEW", ""}});
  click("_bWEEK.DBF");
  EXPECT_EQ(steps().size(), 3u) << "the batch shown is not read again, so its changes stay";

  // Del on a file node asks the question of the right button's Delete.
  w->actionTree()->setCurrentItem(w->actionNode("_bWEEK.DBF"));
  // The question is asked and answered while the key event is handled, so the answer must already
  // be in the queue.
  host->queue(rt::Answer::caption("No"));
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(w->actionTree(), &del);
  EXPECT_EQ(lastMessage(), "Are you sure you want to remove file Batches/WEEK.DBF?");
  EXPECT_TRUE(fs::exists(dir.file("Batches/WEEK.DBF")));

  // The right button's Delete on a file node; other nodes have no menu.
  EXPECT_EQ(w->actionNodeMenu(w->actionNode("_NewBatch")), nullptr);
  std::unique_ptr<QMenu> menu(w->actionNodeMenu(w->actionNode("_bWEEK.DBF")));
  ASSERT_NE(menu, nullptr);
  host->queue(rt::Answer::caption("Yes"));
  menu->actions()[0]->trigger();
  EXPECT_FALSE(fs::exists(dir.file("Batches/WEEK.DBF")));
  // The node goes together with the file, and the tree's first node becomes current in its place.
  EXPECT_EQ(w->actionNode("_bWEEK.DBF"), nullptr);
  EXPECT_EQ(w->actionTree()->currentItem(), w->actionTree()->topLevelItem(0));
}

TEST_F(OldActionPanesTest, SaveRefusesUntitledAndAsksBeforeOverwriting) {
  addSteps({{"CUSTLIST", ""}});
  open().showactiontree("BATCH");
  // The name is refused without regard to case: the dialog answers UNTITLED.DBF, while the working
  // name is "Untitled".
  host->queue(rt::Answer::path(dir.file("Batches/UNTITLED.DBF")));
  w->saveBatchClick();
  EXPECT_EQ(lastMessage(), "Can't call it Untitled");
  EXPECT_FALSE(fs::exists(dir.file("Batches/UNTITLED.DBF")));
  EXPECT_FALSE(w->actionTree()->isHidden()) << "the pane is shown again all the same";

  const std::string there = file("Batches/KEEP.DBF", "not a batch");
  // Two prompts come one after the other: the file dialog takes the path, and the question about
  // overwriting takes the No.
  host->queue({rt::Answer::path(there), rt::Answer::caption("No")});
  w->saveBatchClick();
  EXPECT_NE(lastMessage().find("KEEP.DBF"), std::string::npos) << lastMessage();
  // "not a batch" is 11 characters long, so the size shows that the old content was left alone.
  EXPECT_EQ(fs::file_size(there), 11u);
  host->queue({rt::Answer::path(there), rt::Answer::caption("Yes")});
  w->saveBatchClick();
  EXPECT_EQ(fileSteps(there), (std::vector<std::pair<std::string, int>>{{"CUSTLIST", 1}}));

}

// A file dialog cannot open in a folder that does not exist: it shows another one, and a batch saved
// there is never listed. The first batch of an installation finds its folder made.
TEST_F(OldActionPanesTest, SaveOpensItsDialogInTheBatchFolderEvenBeforeTheFirstBatch) {
  addSteps({{"CUSTLIST", ""}});
  open().showactiontree("BATCH");
  const std::string folder = action::batchFolder();
  // Showing the batch pane does not make the folder; it has to be the save that does.
  ASSERT_FALSE(fs::exists(folder));
  // The dialog is cancelled, so the folder must have been made before it opened and not while a
  // file was written.
  host->queue(rt::Answer::cancel());
  w->saveBatchClick();
  EXPECT_TRUE(fs::is_directory(folder));
}

// Adds a run dialog that answers by itself and a site program that can refuse the run. Both are
// set up before open() is called. The base destructor puts the services back, so the function that
// writes into runDialogs does not outlive the fixture.
class OldActionRunTest : public OldActionPanesTest {
 protected:
  OldActionRunTest() {
    // Notes the batch name it was called with and answers "Now", so the run goes on without a real
    // dialog.
    exchangeServices().vxrunbatch = [this](const std::string& name) {
      runDialogs.push_back(name);
      return std::optional<std::string>("Now");
    };
    // The site's configuration program refuses runs while pcVeto is true.
    std::ofstream(dir.file("SITECFG.prg")) << "PARAMETERS tcEvent\n"
                                              "IF tcEvent == \"BATCH BUILDER RUN\" AND pcVeto\n"
                                              "  llRunBatch = .F.\n"
                                              "ENDIF\n";
    // The program is looked up by its name SITECFG, so the temporary folder it was written to has
    // to be on the program path.
    rt::scriptState().programPath = {dir.path()};
    set("pg_config", text("SITECFG"));
    set("pcVeto", Value::logical(true));
  }
  std::vector<std::string> runDialogs;
};

TEST_F(OldActionRunTest, AVetoedRunKeepsTheWindowAndAnAcceptedOneHandsTheShownOrderOver) {
  addSteps({{"CUSTLIST", ""}, {"SALESSUM", ""}});
  open().showactiontree("BATCH");
  w->show();
  w->runBatchClick();
  // The run dialog comes before the site's program is asked, so it has been shown even though the
  // run is then refused.
  EXPECT_EQ(runDialogs, std::vector<std::string>{"Untitled"});
  // The hand-over table is not made for a refused run, and the working batch keeps its steps for
  // another try.
  EXPECT_EQ(rt::session().find("VXBatchRun"), nullptr);
  EXPECT_TRUE(w->isVisible()) << "the window stays open";
  EXPECT_EQ(steps(), (std::vector<std::string>{"CUSTLIST", "SALESSUM"}));
  EXPECT_EQ(ManagerState::optbtn(), "");

  set("pcVeto", Value::logical(false));
  // The rows are reordered in the list alone; the run must take its order from there and not from
  // the table.
  QTreeWidgetItem* second = w->actionList()->takeTopLevelItem(1);
  w->actionList()->insertTopLevelItem(0, second);
  w->runBatchClick();
  EXPECT_EQ(rows("VXBatchRun", "request"), (std::vector<std::string>{"SALESSUM", "CUSTLIST"}));
  EXPECT_EQ(ManagerState::optbtn(), "BATCHRUN");
  EXPECT_FALSE(w->isVisible()) << "closed for the driver";
  // The steps now belong to VXBatchRun, and the working batch is left empty.
  EXPECT_TRUE(steps().empty());
}

TEST_F(OldActionPanesTest, ExportProposesTheDefaultNameAndKeepsACopy) {
  std::vector<std::string> proposed;
  std::vector<bool> choices;
  // Plays the user in the export dialog: it notes the proposed path and the choices as they stand
  // on opening, switches one of them off and returns another file name. The window must read the
  // choices again after this returns.
  exchangeServices().vxexp = [&](const std::string& path) {
    proposed.push_back(path);
    choices = {shell::flagSetting("plDefs"), shell::flagSetting("plFolder"), shell::flagSetting("plEmail")};
    t->names().assign("plDefs", Value::logical(false));  // the user leaves the definitions out
    return dir.file("Exports/mine.VXX");
  };
  open().showactiontree("EXPORT");
  w->exportClick();
  // With an empty export list the click ends before the dialog is called.
  EXPECT_TRUE(proposed.empty()) << "nothing to export";
  chooseRequests({0});
  w->actionListDrop();
  ASSERT_TRUE(enabled("cmdExport"));
  w->paneButton("cmdExport")->click();
  ASSERT_EQ(proposed.size(), 1u);
  EXPECT_EQ(fs::path(proposed[0]).parent_path(), fs::path(dir.file("Exports")));
  EXPECT_TRUE(fs::path(proposed[0]).filename().string().ends_with(".vxx")) << proposed[0];
  // In the order read above: definitions and folder are proposed, e-mail is not.
  EXPECT_EQ(choices, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(exporter->exports, 1);
  // The one choice plDefs governs all three of these exporter properties.
  for (const char* s : {"INCLUDEDATAITEMS", "INCLUDELAYOUTS", "INCLUDEJOINS"}) EXPECT_FALSE(exporter->props[s].asLogical()) << s;
  EXPECT_TRUE(exporter->props["INCLUDEFOLDER"].asLogical());
  EXPECT_TRUE(fs::exists(dir.file("Exports/Exported/mine.VXX")));
  // Node keys are in capitals whatever the file's spelling, so mine.VXX is found as _EMINE.VXX.
  EXPECT_NE(w->actionNode("_EMINE.VXX"), nullptr) << "listed under Previous Exports";
}

TEST_F(OldActionPanesTest, ImportLoadsFilesAndSaysWhyALoadFailed) {
  const std::string good = file("Imports/GOOD.VXX");
  // The fake knows its files by full path. The copy under Imported is entered as well, because the
  // last step of the test loads that one.
  importer->files[good] = importer->files[dir.file("Imports/Imported/GOOD.VXX")] = {{{"CUSTLIST", "Customers", "Detail"}}};
  importer->failure = "the file is not an exchange file";
  open().showactiontree("IMPORT");

  host->queue(rt::Answer::path(good));
  click("_LoadImp");
  EXPECT_EQ(listed(), std::vector<std::string>{"CUSTLIST"});
  EXPECT_TRUE(enabled("cmdImport"));
  // Cancelling has to leave the earlier load complete, both the rows and the enabled button.
  host->queue(rt::Answer::cancel());
  click("_LoadImp");
  EXPECT_EQ(listed(), std::vector<std::string>{"CUSTLIST"}) << "a cancelled dialog keeps the load";
  EXPECT_TRUE(enabled("cmdImport"));
  EXPECT_EQ(host->texts(rt::Shown::Kind::GetFile).size(), 2u);
  for (const rt::Shown& s : host->shown())
    if (s.kind == rt::Shown::Kind::GetFile) {
      EXPECT_EQ(s.title, "Select File");
    }

  host->clearShown();
  // The file exists on disk but is not entered in the fake's files, so loading it gives the
  // failure text set above.
  host->queue(rt::Answer::path(file("Imports/BAD.VXX")));
  click("_LoadImp");
  EXPECT_EQ(lastMessage(), "Import was not successful: the file is not an exchange file");
  // Unlike a cancelled dialog, a failed load also clears what was loaded before, so Import cannot
  // run on the old rows.
  EXPECT_TRUE(listed().empty());
  EXPECT_FALSE(enabled("cmdImport"));

  // A report layout goes to the layout import and loads nothing.
  std::vector<std::string> layouts;
  // Registered as a function taking exactly one argument, the layout's path, which is noted here
  // in place of a real import.
  rt::functions().add({"IMPORTFRX", 1, 1, [&](std::vector<rt::CallArg>& args) {
                         layouts.push_back(args[0].value.asString());
                         return Value::logical(true);
                       }});
  host->queue(rt::Answer::path(dir.file("REPORTS/list.frx")));
  click("_LoadImp");
  EXPECT_EQ(layouts, std::vector<std::string>{dir.file("REPORTS/list.frx")});
  // The function above refers to the local layouts, so one without such a reference is registered
  // under the name before the test ends.
  rt::functions().add({"IMPORTFRX", 1, 1, [](std::vector<rt::CallArg>&) { return Value::logical(false); }});

  // Import merges the loaded file and keeps it under Previous Imports.
  host->queue(rt::Answer::path(good));
  click("_LoadImp");
  // Import asks a question of its own, for which this answer is waiting.
  host->queue(rt::Answer::caption("No"));
  w->paneButton("cmdImport")->click();
  EXPECT_EQ(importer->imports, 1);
  EXPECT_TRUE(fs::exists(dir.file("Imports/Imported/GOOD.VXX")));
  EXPECT_NE(w->actionNode("_IGOOD.VXX"), nullptr);
  EXPECT_FALSE(w->paneButton("cmdImport")->isHidden()) << "the import pane is shown again";

  // An earlier import can be looked at but not imported again.
  click("_IGOOD.VXX");
  EXPECT_EQ(listed(), std::vector<std::string>{"CUSTLIST"});
  EXPECT_FALSE(enabled("cmdImport"));
}

TEST_F(OldActionPanesTest, ThePaneListAsksBeforeItEmptiesWork) {
  open();
  chooseRequests({0, 1});
  w->showactiontree("EXPORT");
  w->actionListDrop();
  // The entry is found by its data and not by its position, so the order of the pane list does not
  // matter here.
  const int importItem = w->paneList()->findData("Import");
  host->queue(rt::Answer::caption("No"));
  // The list is put back to Export on No; otherwise it would name a pane that is not shown.
  w->paneChosen(importItem);
  EXPECT_EQ(exportList().size(), 2u);
  EXPECT_EQ(w->paneShown(), Pane::Export) << "No keeps the pane as it was";
  EXPECT_EQ(w->paneList()->currentText().toStdString(), "Export");
  host->queue(rt::Answer::caption("Yes"));
  w->paneChosen(importItem);
  EXPECT_TRUE(exportList().empty());
  EXPECT_EQ(w->paneShown(), Pane::Import);

  // An empty batch goes without a question.
  host->clearShown();
  // The change to Import emptied the export list and nothing was loaded there, so there is no work
  // to ask about.
  w->paneChosen(w->paneList()->findData("Batch"));
  EXPECT_EQ(w->paneShown(), Pane::Batch);
  EXPECT_TRUE(messages().empty());
}

TEST_F(OldActionPanesTest, AUserWithoutTheImportRightReachesNeitherThePaneNorImport) {
  auto user = std::make_shared<Holder>();
  // The user may export but not import, and nothing is said about batches, which the last check
  // finds refused as well.
  user->props = {{"OVERRIDEPRIVILEGES", Value::logical(true)}, {"ALLOWEXPORT", Value::logical(true)},
                 {"ALLOWIMPORT", Value::logical(false)}};
  auto app = std::make_shared<Holder>();
  app->props = {{"USER", Value::object(user)}};
  // Set before open(), along with the security level, because the window's tools depend on the
  // rights.
  host->screen().setProperty("oVX", Value::object(app));
  set("vx_seclvl", text("user"));
  open().showactiontree("EXPORT");
  ASSERT_EQ(w->paneShown(), Pane::Export);

  host->clearShown();
  w->paneChosen(w->paneList()->findData("Import"));
  EXPECT_EQ(lastMessage(), "You do not have access to import requests");
  EXPECT_EQ(w->paneShown(), Pane::Export);
  EXPECT_EQ(w->paneList()->currentText().toStdString(), "Export");
  // The same right is checked on a second way in, by the call a tool makes, which does not pass
  // through the pane list.
  w->showactiontree("IMPORT");
  EXPECT_EQ(w->paneShown(), Pane::Export) << "a tool cannot open it either";
  EXPECT_FALSE(w->commandBar()->model().tool("ViewMenu", "ViewImportList")->visible);

  const std::string good = file("Imports/GOOD.VXX");
  importer->files[good] = {{{"CUSTLIST", "Customers", "Detail"}}};
  std::string reason;
  // The file is loaded past the window, so that importClick has something to import and is stopped
  // by the missing right, not by an empty list.
  ASSERT_TRUE(importlist::loadFile(importer, good, reason));
  host->clearShown();
  w->importClick();
  EXPECT_EQ(importer->imports, 0);
  EXPECT_EQ(lastMessage(), "You do not have access to import requests");
  w->showactiontree("BATCH");
  EXPECT_EQ(lastMessage(), "You do not have access to the batch builder");
}

TEST_F(OldActionPanesTest, TheKeyboardReachesThePane) {
  open().showactiontree("BATCH");
  std::vector<std::string> captions;
  // The buttons of the other panes are asked too; their captions exist even while they are hidden.
  for (const char* b : {"cmdExport", "cmdImport", "cmdSaveBatch", "cmdRunBatch"})
    captions.push_back(w->paneButton(b)->text().toStdString());
  EXPECT_EQ(captions, (std::vector<std::string>{"&Export", "&Import", "&Save...", "&Run..."}));
  // Tab goes from the folder tree to the action tree, the list, the shown buttons and the pane list.
  const std::set<std::string> pane{"ActionTree", "lstBatchReqs", "cmdExport", "cmdImport", "cmdSaveBatch",
                                   "cmdRunBatch", "cboTree", "cmdHideTree"};
  std::vector<std::string> chain;
  // Qt's focus chain is a ring, so the walk begins after the folder tree and ends on reaching it
  // again.
  for (QWidget* at = w->tree()->nextInFocusChain(); at && at != w->tree(); at = at->nextInFocusChain()) {
    const std::string name = at->objectName().toStdString();
    // The window is not shown in this test, so isVisible would be false for all of them;
    // isVisibleTo asks whether a widget would appear along with the window. The focus bit leaves
    // out widgets that Tab passes over.
    if (pane.count(name) && at->isVisibleTo(w.get()) && (at->focusPolicy() & Qt::TabFocus)) chain.push_back(name);
  }
  // Export and Import are hidden on the batch pane and so drop out of the order.
  EXPECT_EQ(chain, (std::vector<std::string>{"ActionTree", "lstBatchReqs", "cmdSaveBatch", "cmdRunBatch", "cboTree",
                                             "cmdHideTree"}));
}

}  // namespace
}  // namespace reqmgr::windows::testing
