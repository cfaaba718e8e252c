// The request manager window's action area on an offscreen screen: the modes and the View menu's check
// marks, node clicks and drops, the file actions, the import list with a fake importer, dropped files,
// and the keys.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "fakeimporter.h"
#include "reqmgr/actionsides.h"
#include "reqmgr/importlist.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/state.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "ui/activex.h"
#include "ui/newobj.h"

namespace reqmgr::testing {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so the bytes are compared exactly as they were written, with no line-end
// translation. A file that cannot be opened gives an empty string, so a missing file fails a
// comparison instead of throwing.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
using rt::Value;

// GoogleTest builds a new fixture object for each test, so each one starts with its own window,
// its own request table and its own importer. What the constructor changes outside the object,
// namely the current folder and the screen's _vxImp property, is put back by the destructor.
class ActionWindowTest : public shell::testing::ShellFixture {
 protected:
  ActionWindowTest() {
    // Comes before the window is made, because Qt needs its application object before any widget
    // is constructed.
    ui::testing::offscreenApp();
    // The current folder belongs to the whole process. former_ already holds the earlier one,
    // since member initializers run before this body.
    fs::current_path(KV_SOURCE_DIR "/data/files");
    for (auto [name, value] : {std::pair{"pf_fltreq", ""}, std::pair{"vx_seclvl", "*"}, std::pair{"pf_user", "ADMIN"},
                               std::pair{"vx_title", "Kelvane!"}, std::pair{"pg_config", "NoConfig"}})
      set(name, Value::text(value));
    set("pf_impdr", Value::text(dir.file("Imports")));
    set("pf_expdr", Value::text(dir.file("Exports")));
    set("pf_batchdr", Value::text(dir.file("Batches")));
    state_ = std::make_unique<ManagerState>();
    // The table holds a single request, CUSTLIST, which is also the first argument the window is
    // opened with. The last test relies on this when it expects exactly one selected request in a
    // drop.
    model::testing::makeSystemTable(dir.file("REQS.DBF"), systables::requestTable(),
                                    {{{"rq_name", Value::text("CUSTLIST")}, {"rq_desc", Value::text("Customers")},
                                      {"rq_reqtype", Value::text("Detail")}, {"rq_type", Value::text("Rpt")}}},
                                    true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    // The table is open under the alias and on its first record before the window is created
    // further down.
    rt::session().use(dir.file("REQS.DBF"), o).goTop();
    // The test and the screen property share this object, so results and refusals that a test sets
    // after the window is open still reach the window, and the test can read the counters back.
    importer = std::make_shared<FakeImporter>();
    host->screen().setProperty("_vxImp", Value::object(importer));
    object = shell::vxnewobj("rmxreqmgr", Value::text("rmxlib"), args_);
    // w is a plain pointer into what object holds. If either cast fails it stays null, which the
    // first test asserts against before using it.
    auto* ui = dynamic_cast<ui::UiObject*>(object.asObject().get());
    w = ui ? qobject_cast<rmxreqmgr*>(ui->object()) : nullptr;
  }
  // The window goes first, while the importer and the data folder are still in place. Only then
  // are the screen property cleared and the former folder restored.
  ~ActionWindowTest() override {
    rt::Value ignored;
    if (object.type() == rt::Type::Object) object.asObject()->callMethod("Release", {}, ignored);
    // Carries out pending deleteLater calls here, since no event loop runs between tests to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host->screen().setProperty("_vxImp", Value::null(rt::Type::Object));
    fs::current_path(former_);
  }

  // Makes the missing parent folders, then writes a file whose content is just "x". The content
  // does not matter to the import tests: what a file appears to contain comes from the entry in
  // importer->files under the path returned here.
  std::string touch(const std::string& relative) {
    fs::create_directories(fs::path(dir.file(relative)).parent_path());
    return dir.write(relative, "x");
  }
  // The names come in the order of action::viewFlags(), not in the order they were switched on.
  // Callers compare the whole vector, so a second mode left checked fails just as a missing one
  // does.
  std::vector<std::string> checkedViews() const {
    std::vector<std::string> on;
    for (const char* f : action::viewFlags())
      if (w->logic().props().flag(f)) on.push_back(f);
    return on;
  }
  // Reads the first column of the top-level rows and trims it, so padding around a text does not
  // count in the comparisons.
  std::vector<std::string> listTexts() const {
    std::vector<std::string> out;
    for (int i = 0; i < w->actionList()->topLevelItemCount(); ++i)
      out.push_back(w->actionList()->topLevelItem(i)->text(0).trimmed().toStdString());
    return out;
  }
  // Compares the whole text including the mnemonic ampersand, so "&Delete" and "Delete &All" are
  // different entries. Gives null when the menu has no such entry, which some tests expect.
  QAction* entry(QMenu* menu, const char* text) {
    for (QAction* a : menu->actions())
      if (a->text() == text) return a;
    return nullptr;
  }
  // sendEvent delivers the key straight to the widget and returns after it has been handled, so
  // the target needs no focus and the result can be checked on the next line.
  static void press(QWidget* target, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &down);
  }

  fs::path former_ = fs::current_path();
  // Declared ahead of object and therefore destroyed after it, as members go in reverse order.
  std::unique_ptr<ManagerState> state_;
  shell::ObjectArgs args_{Value::text("CUSTLIST"), Value::text("")};
  std::shared_ptr<FakeImporter> importer;
  rt::Value object;
  rmxreqmgr* w = nullptr;
};

TEST_F(ActionWindowTest, TheViewMenuShowsOneModeAtATime) {
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(checkedViews().empty()) << "the window opens with no mode";
  EXPECT_TRUE(fs::is_directory(dir.file("Imports"))) << "opening makes the imports folder";
  // An empty checked list stands for a hidden action area, so the struct needs no separate field
  // for that.
  struct Step {
    const char* type;
    std::vector<std::string> checked;
    std::string mode;
  };
  const Step steps[] = {
      {"IMPORT", {"lmenu_viewimportlist_checked"}, "IMPORT"},
      {"BATCH", {"lmenu_viewbatchlist_checked"}, "BATCH"},
      {"BATCH", {}, "BATCH"},  // the mode shown: the area hides, cMode stays
      {"BATCH", {"lmenu_viewbatchlist_checked"}, "BATCH"},
      {"EXPORT", {"lmenu_viewexportlist_checked"}, "EXPORT"},
      {"DASHBOARD", {"lmenu_viewdashboards_checked"}, "DASHBOARD"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.type);
    // The order of the steps matters, because naming the mode already shown hides the area. The
    // second BATCH therefore ends with no check mark, and the third brings the area back.
    w->command("viewlists", s.type);
    EXPECT_EQ(checkedViews(), s.checked);
    EXPECT_EQ(w->logic().props().text("cMode"), s.mode);
    // The third step has an empty list, so the tree must be hidden; the others have one flag, so
    // it must not be. isHidden reads the widget's own state, whereas isVisible would also depend
    // on the window being shown.
    EXPECT_EQ(w->actionTree()->isHidden(), s.checked.empty());
  }
  // From here on the checks concern DASHBOARD, the mode the loop ended in.
  EXPECT_FALSE(w->findChild<QWidget*>("cntDash")->isHidden());
  EXPECT_TRUE(w->buttonVisible("cmdRunBatch"));
  EXPECT_FALSE(w->buttonVisible("cmdBatchDetails"));
  EXPECT_EQ(w->actionTree()->currentItem()->text(0).toStdString(), "New Dashboard");
  EXPECT_EQ(w->logic().props().text("PreviousNode"), "_NewDashboard");
  EXPECT_TRUE(shell::flagSetting("plInBatch"));
  ui::testing::shoot(*w, "action-dashboard");
  // Hiding by the button must leave the same state as choosing the shown mode again: no check mark
  // and a hidden tree.
  w->findChild<QPushButton*>("cmdHideTree")->click();
  EXPECT_TRUE(checkedViews().empty());
  EXPECT_TRUE(w->actionTree()->isHidden());
}

TEST_F(ActionWindowTest, ImportModeEmptiesAPendingListAndClicksLoadFiles) {
  const std::string file = touch("Imports/SALES.VXX");
  // The two numbers after the requests are the counts of relationships and data items. They come
  // back below as the rows "1 Relationships" and "4 Data Items".
  importer->files[file] = {{{"SALES", "Sales", "Summary"}, {"LIST", "List", "Detail"}}, 1, 4};
  std::string reason;
  // Loaded directly into the pending list, without the window, so that IMPORT mode has something
  // to empty. Without this the count of 0 below would prove nothing.
  ASSERT_TRUE(importlist::loadFile(importer, file, reason));
  w->command("import");
  EXPECT_EQ(importlist::pendingCount(), 0) << "building IMPORT mode empties the pending list";
  QTreeWidgetItem* pending = w->actionNode("_Imports");
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(pending->text(0).toStdString(), "To Be Imported (1)");
  EXPECT_EQ(w->actionTree()->currentItem(), pending) << "selected without its click";
  EXPECT_TRUE(pending->isExpanded());
  // The button follows the pending list: disabled here, enabled once the file's click has loaded
  // two requests, and disabled again after Delete has taken them out.
  EXPECT_FALSE(w->actionButton("cmdImport")->isEnabled());

  // Enter on a node is its click.
  w->actionTree()->setCurrentItem(w->actionNode("_iSALES.VXX"));
  press(w->actionTree(), Qt::Key_Return);
  EXPECT_EQ(listTexts(), (std::vector<std::string>{"SALES", "LIST", "1 Relationships", "4 Data Items"}));
  // Row 2 is the first of the two count rows, after the requests in rows 0 and 1. It is disabled
  // so that it cannot be picked as if it were a request.
  EXPECT_FALSE(w->actionList()->topLevelItem(2)->flags() & Qt::ItemIsEnabled);
  EXPECT_TRUE(w->actionButton("cmdImport")->isEnabled());
  // The label may be cut short to fit beside the buttons (a temporary folder's path is long); its tooltip keeps the caption.
  EXPECT_EQ(w->findChild<QLabel*>("lblActionList")->toolTip().toStdString(), "Contents of import file: " + file);
  EXPECT_EQ(w->logic().props().text("ActKey"), "_iSALES.VXX");
  EXPECT_FALSE(w->logic().props().flag("lmenu_run_enabled"));
  ui::testing::shoot(*w, "action-import");

  // Taking every request out disables Import.
  w->actionList()->selectAll();
  press(w->actionList(), Qt::Key_Delete);
  EXPECT_EQ(importlist::pendingCount(), 0);
  EXPECT_FALSE(w->actionButton("cmdImport")->isEnabled());

  // A folder node empties the pending list, and with it the counts of the file.
  w->actionNodeClick(w->actionNode("_iSALES.VXX"));
  // The click before this one loads the file again after Delete emptied the list, so that the
  // folder node has something to clear.
  w->actionNodeClick(w->actionNode("_Imported"));
  EXPECT_EQ(listTexts(), (std::vector<std::string>{"No requests in import file"}));
  EXPECT_FALSE(w->actionButton("cmdImport")->isEnabled());

  // A file the importer refuses.
  importer->failure = "the file was not a valid Kelvane! import file";
  touch("Imports/BAD.XML");
  // BAD.XML was written after the tree was built, so the mode has to be built again before the
  // file has a node to click.
  w->command("import");
  w->actionNodeClick(w->actionNode("_iBAD.XML"));
  EXPECT_EQ(lastMessage(), "Import was not successful: the file was not a valid Kelvane! import file");
}

TEST_F(ActionWindowTest, ImportingKeepsTheFileInImportedAndRemovesItWhenAsked) {
  // A file already exported can be imported too: IMPORT mode lists the files of Exports/Exported
  // under keys beginning _E.
  const std::string saved = touch("Exports/Exported/OLD.VXX");
  importer->files[saved] = {{{"SALES", "Sales", "Summary"}}};
  w->command("import");
  w->actionNodeClick(w->actionNode("_EOLD.VXX"));
  ASSERT_TRUE(w->actionButton("cmdImport")->isEnabled());

  // A refused import says why and leaves the list and the file as they were.
  importer->refusal = "the request SALES names the data item Ghost, which neither the file nor the dictionary holds";
  host->queue({rt::Answer::caption("Yes")});
  // The click returns only after the question has been answered and the import attempted, so the
  // answer has to be queued beforehand.
  w->findChild<QPushButton*>("cmdImport")->click();
  // The counter includes refused attempts: 1 here, 2 after the import that succeeds and 3 after
  // the one from Already Imported.
  EXPECT_EQ(importer->imports, 1);
  EXPECT_EQ(lastMessage(), "Kelvane! could not import the file because " + importer->refusal + ".");
  // Copying and erasing wait for the importer's success. If the file were moved first, a refusal
  // would leave it listed as imported.
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_FALSE(fs::exists(dir.file("Imports/Imported/OLD.VXX")));
  EXPECT_EQ(importlist::pendingCount(), 1);
  EXPECT_TRUE(w->actionButton("cmdImport")->isEnabled());
  // Nothing is clicked in the tree before the second attempt: the pending list survived the
  // refusal, so the same button can simply be pressed again.
  importer->refusal.clear();

  host->queue({rt::Answer::caption("Yes")});
  w->findChild<QPushButton*>("cmdImport")->click();
  EXPECT_EQ(importer->imports, 2);
  EXPECT_TRUE(importer->lRemove);
  EXPECT_TRUE(fs::exists(dir.file("Imports/Imported/OLD.VXX")));
  EXPECT_FALSE(fs::exists(saved));
  EXPECT_EQ(w->logic().props().text("cMode"), "IMPORT");
  // The case of the prefix tells the folders apart: _iOLD.VXX would be a file in Imports,
  // _IOLD.VXX is one in Imports/Imported.
  ASSERT_NE(w->actionNode("_IOLD.VXX"), nullptr) << "now listed under Already Imported";

  // From Already Imported, with removal: neither copied nor erased.
  const std::string kept = dir.file("Imports/Imported/OLD.VXX");
  // The fake looks files up by full path, so the copy needs an entry of its own although it has
  // the same name.
  importer->files[kept] = {{{"SALES", "Sales", "Summary"}}};
  w->actionNodeClick(w->actionNode("_IOLD.VXX"));
  host->queue({rt::Answer::caption("Yes")});
  w->findChild<QPushButton*>("cmdImport")->click();
  EXPECT_EQ(importer->imports, 3);
  // The source already lies in the folder that imported files are copied to, so erasing it after
  // the import would lose the last copy.
  EXPECT_TRUE(fs::exists(kept));
}

TEST_F(ActionWindowTest, FindPicksAFileAndExplainsWhatItCannotLoad) {
  const std::string good = touch("elsewhere/GOOD.VXX");
  const std::string text = touch("elsewhere/notes.txt");
  const std::string bad = touch("elsewhere/BAD.XML");
  importer->files[good] = {{{"SALES", "Sales", "Summary"}}};
  // Applies to files that have no entry in importer->files: BAD.XML gets this message, while
  // GOOD.VXX still loads with the failure set.
  importer->failure = "the XML DLL could not be loaded";
  w->command("import");
  struct Case {
    std::string path;
    std::string message;  // empty: loaded
  };
  const Case cases[] = {
      {dir.file("elsewhere/MISSING.VXX"), "The file " + dir.file("elsewhere/MISSING.VXX") + " does not exist. Please retry."},
      {text, "The file " + text + " is not a valid export file. It must be an XML based file with an VXX or XML extension."},
      {bad, "Kelvane! could not import the file because the XML DLL could not be loaded."},
      {good, ""},
  };
  // The good file comes last because the checks after the loop look at the list it leaves behind.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Without this, a message from the case before could pass for this one's, and the last case,
    // which expects no message, could not be told from a failure.
    host->clearShown();
    host->queue({rt::Answer::path(c.path)});
    w->findChild<QPushButton*>("cmdOpen")->click();
    EXPECT_EQ(messages().empty() ? std::string() : lastMessage(), c.message);
  }
  EXPECT_EQ(listTexts(), (std::vector<std::string>{"SALES"}));
  EXPECT_TRUE(w->actionButton("cmdImport")->isEnabled());
  EXPECT_EQ(fs::current_path(), fs::path(KV_SOURCE_DIR "/data/files")) << "the current folder is back";
}

TEST_F(ActionWindowTest, RelationshipsNeedFullAccess) {
  set("pg_uselogin", Value::logical(true));
  set("vx_seclvl", Value::text("user"));
  const std::string file = touch("Imports/JOINS.VXX");
  // Three relationships and no data items, under a user whose level is not "*" while logins are in
  // use.
  importer->files[file] = {{{"SALES", "Sales", "Summary"}}, 3, 0};
  w->command("import");
  w->actionNodeClick(w->actionNode("_iJOINS.VXX"));
  w->findChild<QPushButton*>("cmdImport")->click();
  // The importer is never called, unlike the refusal in the test above, where its counter rises.
  // No answer is queued either, as the access check is expected to end the click.
  EXPECT_EQ(importer->imports, 0);
  EXPECT_NE(lastMessage().find("full access"), std::string::npos);
  EXPECT_TRUE(fs::exists(file));
}

TEST_F(ActionWindowTest, DropsOnNodesThatTakeNothingNameTheKey) {
  touch("Batches/MONTH.DBF");
  touch("Exports/Exported/OLD.VXX");
  struct Case {
    const char* mode;
    const char* key;
  };
  // The two file keys come from the files written above, which must exist before their mode is
  // built or there would be no node to drop on.
  for (const Case& c : {Case{"EXPORT", "_Exported"}, Case{"BATCH", "_BatchList"}, Case{"BATCH", "_bMONTH.DBF"},
                        Case{"EXPORT", "_EOLD.VXX"}}) {
    SCOPED_TRACE(c.key);
    w->showactiontree(c.mode);
    // A null data pointer means that nothing came from outside the window. On _NewBatch the same
    // call adds the selected request, as the last test shows.
    w->actionTreeDrop(w->actionNode(c.key), nullptr);
    EXPECT_EQ(lastMessage(), std::string("Unknown key: ") + c.key);
  }
}

TEST_F(ActionWindowTest, DroppedFilesAreCopiedForImport) {
  const std::string vxx = touch("mail/report.vxx");
  const std::string png = touch("mail/chart.PNG");
  w->command("import");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(vxx)), QUrl::fromLocalFile(QString::fromStdString(png))});
  w->actionTreeDrop(w->actionNode("_Imports"), &data);
  EXPECT_TRUE(fs::exists(dir.file("Imports/report.vxx")));
  const std::vector<std::string> shown = messages();
  // One drop carries a usable and an unusable file. The message appears once, for the PNG, and the
  // other file is copied all the same.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Kelvane! can only import files with an extension of VXX or XML."), 1);
  // Keys hold the name in capitals, while the copy on disk keeps its own spelling: report.vxx
  // gives _iREPORT.VXX.
  ASSERT_NE(w->actionNode("_iREPORT.VXX"), nullptr) << "IMPORT mode built again";

  // The action list takes them too; a drop without files says what can be dropped.
  w->actionListDrop(&data);
  // report.vxx is taken by the first drop, so the second copy gets a number instead of overwriting
  // it.
  EXPECT_TRUE(fs::exists(dir.file("Imports/report-2.vxx")));
  QMimeData none;
  none.setText("CUSTLIST");
  w->actionListDrop(&none);
  EXPECT_NE(lastMessage().find("Nothing to import was dropped"), std::string::npos);

  // A mail program drags a message as message/rfc822 data: its exchange file is taken.
  QMimeData mail;
  mail.setData("message/rfc822", QByteArray("From: a@example.test\r\nSubject: requests\r\nMIME-Version: 1.0\r\n"
                                            "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
                                            "Content-Type: text/plain\r\n\r\nAttached.\r\n--b\r\n"
                                            "Content-Type: application/octet-stream; name=\"mailed.vxx\"\r\n"
                                            "Content-Disposition: attachment; filename=\"mailed.vxx\"\r\n"
                                            "Content-Transfer-Encoding: base64\r\n\r\nPHhtbC8+\r\n--b--\r\n"));
  w->actionTreeDrop(w->actionNode("_Imports"), &mail);
  // The file must hold the attachment's decoded bytes, neither the base64 text nor the whole
  // message. The name comes from the attachment's headers.
  EXPECT_EQ(readAll(dir.file("Imports/mailed.vxx")), "<xml/>");
}

TEST_F(ActionWindowTest, FileActionsAskAndDeleteAllNamesTheCount) {
  touch("Imports/A.VXX");
  touch("Imports/B.XML");
  // Not an exchange file, so it must be left out of the count and survive Delete All further down.
  touch("Imports/C.TXT");
  w->command("import");

  // The Delete key on a file asks first.
  w->actionTree()->setCurrentItem(w->actionNode("_iA.VXX"));
  host->queue({rt::Answer::caption("No")});
  press(w->actionTree(), Qt::Key_Delete);
  EXPECT_TRUE(fs::exists(dir.file("Imports/A.VXX")));
  EXPECT_NE(lastMessage().find("A.VXX"), std::string::npos);
  host->queue({rt::Answer::caption("Yes")});
  // The item is still current after the refused deletion, so the same key reaches the same file
  // again.
  press(w->actionTree(), Qt::Key_Delete);
  EXPECT_FALSE(fs::exists(dir.file("Imports/A.VXX")));
  EXPECT_EQ(w->actionNode("_iA.VXX"), nullptr);

  // The right button's menu on a file of the imports folder.
  std::unique_ptr<QMenu> menu(w->actionNodeMenu(w->actionNode("_iB.XML"), true));
  ASSERT_TRUE(menu);
  EXPECT_NE(entry(menu.get(), "&Delete"), nullptr);
  EXPECT_NE(entry(menu.get(), "&Open..."), nullptr);
  EXPECT_EQ(entry(menu.get(), "D&uplicate..."), nullptr);

  // "To Be Imported" offers Delete All, which erases the exchange files after naming how many.
  touch("Imports/D.VXX");
  w->command("import");
  // The caller owns the returned menu; reset deletes the former one.
  menu.reset(w->actionNodeMenu(w->actionNode("_Imports"), true));
  ASSERT_TRUE(menu);
  QAction* all = entry(menu.get(), "Delete &All");
  ASSERT_NE(all, nullptr);
  ASSERT_TRUE(all->isEnabled());
  host->queue({rt::Answer::caption("Yes")});
  all->trigger();
  // B.XML and D.VXX make the two: A.VXX is already gone and C.TXT is not counted.
  EXPECT_NE(lastMessage().find("the 2 files"), std::string::npos) << lastMessage();
  EXPECT_FALSE(fs::exists(dir.file("Imports/B.XML")));
  EXPECT_FALSE(fs::exists(dir.file("Imports/D.VXX")));
  EXPECT_TRUE(fs::exists(dir.file("Imports/C.TXT")));

  // Without children it is disabled; the import root reaches no file.
  menu.reset(w->actionNodeMenu(w->actionNode("_Imported"), true));
  ASSERT_TRUE(menu);
  EXPECT_FALSE(entry(menu.get(), "Delete &All")->isEnabled());
  EXPECT_EQ(w->actionNodeMenu(w->actionNode("_Import"), true), nullptr);
}

TEST_F(ActionWindowTest, TheSidesGetTheirClicksAndDrops) {
  std::vector<std::string> calls;
  // A reference to the table of handlers that the window calls through, hence the copy taken next
  // to put everything back at the end.
  ActionSides& sides = actionSides();
  const ActionSides before = sides;
  sides.newbatch = [&](rmxreqmgr&) { calls.push_back("newbatch"); };
  sides.loadbatch = [&](rmxreqmgr&, const std::string& key) { calls.push_back("load " + key); };
  sides.addtobatchselected = [&](rmxreqmgr& win) { calls.push_back("add " + std::to_string(win.selectedRequests().size())); };
  sides.populatebatchlist = [&](rmxreqmgr& win) {
    calls.push_back("fill");
    action::ActionRow first, note;
    first.columns = {"CUSTLIST", "Customers"};
    note.columns[0] = "\\NOTE";
    // 7 and 8 are the record numbers of the two rows, in row order, and actionRowRecords must
    // return them unchanged.
    win.setActionRows({first, note}, 5, {7, 8});
  };
  touch("Batches/MONTH.DBF");
  w->command("viewlists", "BATCH");
  EXPECT_EQ(calls, (std::vector<std::string>{"fill"})) << "the default node is selected without its click";
  EXPECT_EQ(w->actionRowRecords(), (std::vector<uint32_t>{7, 8}));
  EXPECT_FALSE(w->actionList()->topLevelItem(1)->flags() & Qt::ItemIsEnabled) << "a row beginning \\ is disabled";
  EXPECT_EQ(w->actionList()->topLevelItem(1)->text(0).toStdString(), "NOTE");
  ui::testing::shoot(*w, "action-batch");
  calls.clear();
  w->actionNodeClick(w->actionNode("_bMONTH.DBF"));
  w->actionNodeClick(w->actionNode("_NewBatch"));
  w->actionTreeDrop(w->actionNode("_NewBatch"), nullptr);
  // Each action is followed by a refill. The batch file's click loads it by its full key, New
  // Batch starts an empty one, and the drop on it adds the one selected request.
  EXPECT_EQ(calls, (std::vector<std::string>{"load _bMONTH.DBF", "fill", "newbatch", "fill", "add 1", "fill"}));
  EXPECT_TRUE(w->actionButton("cmdRunBatch")->isEnabled());
  // The handlers hold the local calls vector by reference, so they are taken out before it goes
  // out of scope and before the window is torn down.
  sides = before;
}

}  // namespace
}  // namespace reqmgr::testing
