// The export and batch sides of the request manager window's action area on an offscreen screen, with a
// fake exporter, batch builder and export dialog: the export button's round trip, steps tied to their
// rows through removing and moving them with the keys, and saving a new batch into the tree.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <filesystem>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "fakeexchange.h"
#include "reqmgr/actionsides.h"
#include "reqmgr/batchlist.h"
#include "reqmgr/exchangeservices.h"
#include "reqmgr/exportlist.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/state.h"
#include "shell/batchfile.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "ui/newobj.h"
#include "workingbatch.h"

namespace reqmgr::testing {
namespace {

namespace fs = std::filesystem;
using rt::Answer;
using rt::Value;

// Like the import tests, each test gets its own window, here over a table of two requests and a
// working batch. The exporter and builder are shared with the screen's properties, so a test can
// drive them directly and read their results.
class ExportBatchWindowTest : public shell::testing::ShellFixture {
 protected:
  ExportBatchWindowTest() {
    ui::testing::offscreenApp();
    fs::current_path(KV_SOURCE_DIR "/data/files");
    for (auto [name, value] : {std::pair{"pf_fltreq", ""}, std::pair{"vx_seclvl", "*"}, std::pair{"pf_user", "ADMIN"},
                               std::pair{"vx_title", "Kelvane!"}, std::pair{"pg_config", "NoConfig"},
                               std::pair{"pg_exportname", ""}, std::pair{"pg_exporteval", ""},
                               std::pair{"pg_exportnote", ""}, std::pair{"pg_exportnotescript", ""}})
      set(name, Value::text(value));
    set("pf_impdr", Value::text(dir.file("Imports")));
    set("pf_expdr", Value::text(dir.file("Exports")));
    set("pf_batchdr", Value::text(dir.file("Batches")));
    fs::create_directories(dir.file("Batches"));
    state_ = std::make_unique<ManagerState>();
    // Builds one row; the two requests differ just in name and description.
    auto request = [](const char* name, const char* desc) {
      return model::testing::Row{{"rq_name", Value::text(name)}, {"rq_desc", Value::text(desc)},
                                 {"rq_reqtype", Value::text("Detail")}, {"rq_type", Value::text("Rpt")},
                                 {"out_sendto", Value::text("PDF")}};
    };
    model::testing::makeSystemTable(dir.file("REQS.DBF"), systables::requestTable(),
                                    {request("CUSTLIST", "Customers"), request("SALES", "Sales")}, true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    rt::session().use(dir.file("REQS.DBF"), o).goTop();
    makeWorkingBatch();
    exporter = std::make_shared<FakeExporter>();
    builder = std::make_shared<FakeBuilder>();
    host->screen().setProperty("_vxExp", Value::object(exporter));
    host->screen().setProperty("_vxBatch", Value::object(builder));
    formerDialog_ = exchangeServices().vxexp;
    // Stands in for the export dialog by accepting the proposed name, so a click on the export
    // button runs through without a user. The services table outlives the test, which is why the
    // former function is kept.
    exchangeServices().vxexp = [](const std::string& proposed) { return proposed; };
    object = shell::vxnewobj("rmxreqmgr", Value::text("rmxlib"), args_);
    auto* ui = dynamic_cast<ui::UiObject*>(object.asObject().get());
    w = ui ? qobject_cast<rmxreqmgr*>(ui->object()) : nullptr;
  }
  // The window is released and its pending deletions are carried out before the fakes and the
  // dialog function it uses are withdrawn.
  ~ExportBatchWindowTest() override {
    rt::Value ignored;
    if (object.type() == rt::Type::Object) object.asObject()->callMethod("Release", {}, ignored);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    host->screen().setProperty("_vxExp", Value::null(rt::Type::Object));
    host->screen().setProperty("_vxBatch", Value::null(rt::Type::Object));
    exchangeServices().vxexp = formerDialog_;
    fs::current_path(former_);
  }
  std::vector<std::string> listTexts() const {
    std::vector<std::string> out;
    for (int i = 0; i < w->actionList()->topLevelItemCount(); ++i)
      out.push_back(w->actionList()->topLevelItem(i)->text(0).trimmed().toStdString());
    return out;
  }
  // Makes the row both the current one and the only selected one, so a key acts on the same row
  // whether its handler looks at the current item or at the selection.
  void selectRow(int row) {
    QTreeWidget* list = w->actionList();
    list->clearSelection();
    list->setCurrentItem(list->topLevelItem(row));
    list->topLevelItem(row)->setSelected(true);
  }
  static void press(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &down);
  }

  fs::path former_ = fs::current_path();
  std::unique_ptr<ManagerState> state_;
  shell::ObjectArgs args_{Value::text("CUSTLIST"), Value::text("")};
  std::shared_ptr<FakeExporter> exporter;
  std::shared_ptr<FakeBuilder> builder;
  std::function<std::string(const std::string&)> formerDialog_;
  rt::Value object;
  rmxreqmgr* w = nullptr;
};

TEST_F(ExportBatchWindowTest, AnExportIsWrittenCopiedAndLeavesAnEmptyList) {
  ASSERT_NE(w, nullptr);
  w->command("viewlists", "EXPORT");
  actionSides().addtoexport(*w);
  // The same request is added twice on purpose. An export list keeps one entry per request, while
  // a batch, as the next test shows, accepts it as two steps.
  actionSides().addtoexport(*w);
  // The requests were added by calling the handler directly, so the list is refilled by hand
  // before it is read.
  w->populatelist();
  EXPECT_EQ(listTexts(), std::vector<std::string>{"CUSTLIST"});
  auto* button = w->findChild<QPushButton*>("cmdExport");
  ASSERT_TRUE(button);
  EXPECT_TRUE(button->isEnabled());
  button->click();
  EXPECT_EQ(exporter->exports, 1);
  bool copied = false;
  // Looks for the extension because the test does not fix the file's name. If the folder were
  // missing, the iterator would throw and the test would fail here.
  for (const auto& f : fs::directory_iterator(dir.file("Exports/Exported"))) copied = copied || f.path().extension() == ".vxx";
  EXPECT_TRUE(copied);
  EXPECT_EQ(w->logic().props().text("cMode"), "EXPORT");
  EXPECT_TRUE(listTexts().empty());
  // The same button object is still there after the mode was rebuilt, and it is disabled because
  // the list is empty again.
  EXPECT_FALSE(button->isEnabled());
}

TEST_F(ExportBatchWindowTest, StepsAreRemovedAndMovedOneRowAtATimeAndSavedIntoTheTree) {
  ASSERT_NE(w, nullptr);
  w->command("viewlists", "BATCH");
  actionSides().addtobatchselected(*w);
  actionSides().addtobatchselected(*w);
  rt::WorkArea& batch = rt::session().byAlias("TMP_BATCH");
  // replace writes to the record the work area stands on, so the second step has to be made
  // current first.
  batch.goTo(2);
  batch.replace("sendto", Value::text("PDF"));
  w->populatelist();
  ASSERT_EQ(listTexts(), (std::vector<std::string>{"CUSTLIST", "CUSTLIST"}));
  // Delete on the first row takes that step only.
  selectRow(0);
  press(w->actionList(), Qt::Key_Delete);
  EXPECT_EQ(listTexts(), std::vector<std::string>{"CUSTLIST"});
  // Both rows read CUSTLIST, so their names cannot show which step was removed. The third column
  // is checked for the value written to record 2.
  EXPECT_EQ(w->actionList()->topLevelItem(0)->text(2).toStdString(), "PDF");
  // Ctrl+Up moves the current row as the mover bars do.
  Value added;
  // Adds the step through the builder itself, behind the window's back, so the list shows it only
  // after the refill on the next line.
  builder->callMethod("AddRequest", {Value::text("SALES")}, added);
  w->populatelist();
  ASSERT_EQ(listTexts(), (std::vector<std::string>{"CUSTLIST", "SALES"}));
  selectRow(1);
  // With row 1 current, one press swaps it with row 0, so SALES comes first.
  press(w->actionList(), Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(listTexts(), (std::vector<std::string>{"SALES", "CUSTLIST"}));
  // Saved as MYBATCH: the file, its node, and the working batch read back in the new order.
  host->queue(Answer::path("MYBATCH"));
  w->findChild<QPushButton*>("cmdSaveBatch")->click();
  EXPECT_TRUE(fs::exists(dir.file("Batches/MYBATCH.DBF")));
  QTreeWidgetItem* node = w->actionNode("_bMYBATCH.DBF");
  ASSERT_TRUE(node);
  // The first nine characters are "Mybatch (", the file's name with one capital and the start of
  // what follows in parentheses, which is not checked here.
  EXPECT_EQ(node->text(0).left(9).toStdString(), "Mybatch (");
  EXPECT_EQ(w->logic().props().text("BatchName"), "MYBATCH.DBF");
  // The order made by Ctrl+Up must survive the round trip through the saved file.
  EXPECT_EQ(listTexts(), (std::vector<std::string>{"SALES", "CUSTLIST"}));
  EXPECT_EQ(w->findChild<QPushButton*>("cmdSaveBatch")->text().toStdString(), "&Save");
  ui::testing::shoot(*w, "action-batch-saved");
}

// The step panel's run-conditions button, which the window hides, works when shown: "Run If" for the step
// shown, its answer written into every selected step.
TEST_F(ExportBatchWindowTest, ThePanelsRunIfWritesTheSelectedSteps) {
  // Overrides the panel's two display methods with empty ones, since this test needs nothing but
  // the callbacks that the window installs on it.
  struct Panel : BatchPanel {
    using BatchPanel::BatchPanel;
    void showfilter(const rt::ObjectRef&) override {}
    void showbatchoptions(uint32_t, const std::string&) override {}
  };
  const ExchangeServices former = exchangeServices();
  // Restores the two replaced services in a destructor, so it also happens when an ASSERT leaves
  // the test early. It refers to former, which is declared before it and so outlives it.
  struct Restore {
    const ExchangeServices& saved;
    ~Restore() {
      exchangeServices().batchcontainer = saved.batchcontainer;
      exchangeServices().vxbatchconditions = saved.vxbatchconditions;
    }
  } restore{former};
  Panel* made = nullptr;
  // The parent widget owns the panel; made is a borrowed pointer that lets the test call its
  // callbacks.
  exchangeServices().batchcontainer = [&](QWidget* parent) { return made = new Panel(parent); };
  std::vector<uint32_t> asked;
  // Answers as a user who confirmed the conditions would, and notes which step the dialog was
  // opened for.
  exchangeServices().vxbatchconditions = [&](const std::string&, const std::string&, uint32_t step) {
    asked.push_back(step);
    return std::optional<std::string>("<Schedule>0100010000009:00</Schedule>\r");
  };
  ASSERT_NE(w, nullptr);
  w->command("viewlists", "BATCH");
  // The third step repeats the name of the first but is not selected later. If the answer were
  // written by request name instead of by record, this row would show it.
  for (const char* name : {"CUSTLIST", "SALES", "CUSTLIST"}) {
    Value added;
    builder->callMethod("AddRequest", {Value::text(name)}, added);
  }
  w->populatelist();
  ASSERT_EQ(listTexts(), (std::vector<std::string>{"CUSTLIST", "SALES", "CUSTLIST"}));
  selectRow(0);
  w->actionList()->topLevelItem(1)->setSelected(true);
  // Makes row 1 current while keeping row 0 selected; the Select flag adds to the selection, where
  // a plain setCurrentItem could replace it.
  w->actionList()->setCurrentItem(w->actionList()->topLevelItem(1), 0, QItemSelectionModel::Select);
  actionSides().showbatchstep(*w);
  ASSERT_TRUE(made) << "the window made its panel";
  ASSERT_TRUE(made->editrunconditions) << "the window installs the run-conditions button";
  ASSERT_TRUE(made->queueupdate) << "and the queue button";
  // Called directly, because the window hides the button that would normally lead here.
  made->editrunconditions();
  const std::vector<uint32_t> records = w->actionRowRecords();
  // Two steps are selected but the question is asked once, for the current row 1.
  EXPECT_EQ(asked, std::vector<uint32_t>{records[1]}) << "Run If is opened for the step shown";
  rt::WorkArea& batch = rt::session().byAlias("TMP_BATCH");
  for (int row = 0; row < 3; ++row) {
    batch.goTo(records[static_cast<size_t>(row)]);
    // Rows 0 and 1 were selected and must have conditions; row 2 must have none.
    EXPECT_EQ(shell::hasRunConditions(batch.get("out_b4gen").asString()), row < 2) << row;
  }
  // The fifth column shows the stored conditions in words, so the list must have been refilled
  // after the answer was written.
  EXPECT_NE(w->actionList()->topLevelItem(0)->text(4).toStdString().find("Monday"), std::string::npos);
  EXPECT_EQ(w->actionList()->topLevelItem(2)->text(4).toStdString(), "(none)");
}

}  // namespace
}  // namespace reqmgr::testing
