// The request manager window on an offscreen screen: made by name from its class library, its list of
// requests, the keys, Esc through the dispatcher's question, the wait while it is shown, a shut-down
// request from the main screen, and the exchange objects across a hidden predecessor.

#include "reqmgr/rmxreqmgr.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "reqmgr/state.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "systables/tabledef.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/newobj.h"
#include <QTreeWidget>
#include "ui/activex.h"
#include "ui/mainscreen.h"
#include "ui/qthost.h"

namespace reqmgr::testing {
namespace {

using model::testing::Row;
using rt::Value;

Value text(const std::string& s) { return Value::text(s); }

Row request(const char* name, const char* desc, const char* type, const char* out, int32_t day) {
  return {{"rq_name", text(name)},     {"rq_desc", text(desc)},      {"rq_reqtype", text(type)},
          {"out_type", text(out)},     {"rq_date", Value::date(day)}, {"rq_user", text("ADMIN")},
          {"rq_type", text("Rpt")}};
}

class ManagerWindowTest : public shell::testing::ShellFixture {
 protected:
  ManagerWindowTest() {
    ui::testing::offscreenApp();
    // The pictures the installation ships, found in its BMPS folder.
    std::filesystem::current_path(KV_SOURCE_DIR "/data/files");
    set("pf_fltreq", text(""));
    set("vx_seclvl", text("*"));
    set("pf_user", text("ADMIN"));
    set("pf_name", text("Sample Data Set"));
    set("vx_title", text("Kelvane!"));
    set("pg_exitok", Value::logical(false));
    set("pg_config", text("NoConfig"));
    state_ = std::make_unique<ManagerState>();
    model::testing::makeSystemTable(dir.file("REQS.DBF"), systables::requestTable(),
                                    {request("CUSTLIST", "Customer list", "Detail", "Report-Columns", 2460300),
                                     request("SALESSUM", "Sales by region", "Summary", "Report-Summary", 2460100),
                                     request("STOCKPIV", "Stock pivot", "Summary", "Spreadsheet-XLS-Pivot Table", 2460200)},
                                    true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    table = &rt::session().use(dir.file("REQS.DBF"), o);
    table->goTop();
  }
  ~ManagerWindowTest() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::filesystem::current_path(former_);
  }

  // The window as the driver makes it.
  rt::Value make(const char* last = "", const char* group = "") {
    shell::ObjectArgs args{text(last), text(group)};
    return shell::vxnewobj("rmxreqmgr", text("rmxlib"), args);
  }
  static rmxreqmgr* widget(const rt::Value& object) {
    auto* ui = dynamic_cast<ui::UiObject*>(object.asObject().get());
    return ui ? qobject_cast<rmxreqmgr*>(ui->object()) : nullptr;
  }
  std::string positioned() const {
    return table->eof() ? std::string("<eof>") : std::string(shell::text::trimAll(table->get("rq_name").asString()));
  }
  static void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &down);
  }

  std::filesystem::path former_ = std::filesystem::current_path();
  std::unique_ptr<ManagerState> state_;
  rt::WorkArea* table = nullptr;
};

TEST_F(ManagerWindowTest, ItOpensOnTheRequestsOfTheFolder) {
  rt::Value object = make("SALESSUM", "");
  ASSERT_EQ(object.type(), rt::Type::Object);
  rmxreqmgr* w = widget(object);
  ASSERT_NE(w, nullptr);
  ui::ListView* list = w->list();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->view(), ui::ListView::View::Details);
  QStandardItemModel* model = list->model();
  ASSERT_EQ(model->rowCount(), 3);
  ASSERT_EQ(model->columnCount(), 7);
  EXPECT_EQ(model->horizontalHeaderItem(5)->text(), "Date");
  EXPECT_TRUE(list->detailsView()->isColumnHidden(6)) << "the Real Date column";
  EXPECT_EQ(model->item(2, 0)->text(), "STOCKPIV");
  EXPECT_EQ(model->item(2, 3)->text(), "SUMMARY");
  EXPECT_EQ(list->detailsView()->currentIndex().row(), 1) << "the request it was opened with";
  EXPECT_EQ(positioned(), "SALESSUM");
  EXPECT_EQ(w->windowTitle().toStdString(), "Request Manager - Requests");
  EXPECT_EQ(w->listBar()->text().toStdString(), "Requests in 'Requests'");
  auto panels = w->statusBar()->findChildren<QLabel*>();
  ASSERT_GE(panels.size(), 3);
  EXPECT_EQ(w->statusBar()->findChild<QLabel*>("Panel1")->text().toStdString(), "Request(s): 3");
  EXPECT_EQ(w->statusBar()->findChild<QLabel*>("Panel2")->text().toStdString(), "User: ADMIN");
  EXPECT_EQ(w->statusBar()->findChild<QLabel*>("Panel3")->text().toStdString(), "Report Set: Sample Data Set");
  EXPECT_GE(w->minimumHeight(), 500);
  EXPECT_EQ(w->treeIcons() ? 1 : 0, 1);

  // The properties and methods, by name in any letter case.
  rt::Value v;
  ASSERT_TRUE(object.asObject()->getProperty("LMENU_RUN_ENABLED", v));
  EXPECT_TRUE(v.asLogical());
  ASSERT_TRUE(object.asObject()->getProperty("cCurrentKey", v));
  EXPECT_EQ(v.asString(), "Requests");
  EXPECT_GT(w->logic().props().number("nxtwips"), 0);
  ui::testing::shoot(*w, "request-manager");
  rt::Value ignored;
  EXPECT_TRUE(object.asObject()->callMethod("SHOWREQUESTTREE", {}, ignored));
  EXPECT_EQ(w->tree()->width(), 2);
  EXPECT_EQ(w->list()->x(), 1);

  // Down moves the selection and the request table with it; a heading click sorts.
  w->show();
  press(list->detailsView(), Qt::Key_Down);
  EXPECT_EQ(list->detailsView()->currentIndex().row(), 2);
  EXPECT_EQ(positioned(), "STOCKPIV");
  emit list->detailsView()->header()->sectionClicked(5);
  EXPECT_EQ(model->item(0, 0)->text(), "SALESSUM") << "by date";
  EXPECT_FALSE(model->horizontalHeaderItem(5)->icon().isNull()) << "the arrow on Date";
  EXPECT_EQ(positioned(), "STOCKPIV") << "sorting keeps the request";
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, WithoutAScreenItIsRecordedAndClosedWithNoVerb) {
  rt::Value object = make("CUSTLIST", "");
  rt::Value ignored;
  ASSERT_TRUE(object.asObject()->callMethod("Show", {Value::number(1)}, ignored));
  EXPECT_TRUE(ManagerState::done()) << "closed with no pending verb ends the manager";
  bool recorded = false;
  for (const rt::Shown& s : host->shown())
    if (s.kind == rt::Shown::Kind::Form && s.title.find("Request Manager") != std::string::npos &&
        s.text.find("Request(s): 3") != std::string::npos)
      recorded = true;
  EXPECT_TRUE(recorded);
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, EscAsksThroughTheDispatcher) {
  rt::Value object = make("CUSTLIST", "");
  rmxreqmgr* w = widget(object);
  w->show();
  host->queue({rt::Answer::caption("No")});
  press(w->list()->detailsView(), Qt::Key_Escape);
  EXPECT_FALSE(ManagerState::done());
  EXPECT_TRUE(w->isVisible()) << "answered No, the window stays on the same request";
  EXPECT_EQ(positioned(), "CUSTLIST");
  EXPECT_NE(lastMessage().find("Are you sure you want to exit"), std::string::npos);
  host->queue({rt::Answer::caption("Yes")});
  press(w->list()->detailsView(), Qt::Key_Escape);
  EXPECT_TRUE(ManagerState::done());
  EXPECT_FALSE(w->isVisible());
  rt::Value ignored;
  object.asObject()->callMethod("Release", {}, ignored);
}

TEST_F(ManagerWindowTest, AHiddenPredecessorLeavesTheManagerAndTheExchangeObjects) {
  struct Exchange : rt::Object {
    std::string className() const override { return "fake"; }
    bool getProperty(std::string_view, rt::Value&) const override { return false; }
    bool setProperty(std::string_view, const rt::Value&) override { return false; }
  };
  for (auto [cls, library] : {std::pair{"cRqstExport", "vxrqstexp"}, std::pair{"cImpRqst", "vxrqstimp"},
                              std::pair{"cBatchrequest", "vxrqstbatch"}})
    shell::classes().add(cls, library, [](shell::ObjectArgs&) -> rt::ObjectRef { return std::make_shared<Exchange>(); });
  rt::Value first = make("CUSTLIST", "");
  rt::Value held;
  ASSERT_TRUE(host->screen().getProperty("_vxExp", held));
  rt::ObjectRef exporter = held.asObject();
  ASSERT_NE(exporter, nullptr);
  rt::Value ignored;
  first.asObject()->callMethod("Hide", {}, ignored);  // the dispatcher, before a run
  rt::Value second = make("CUSTLIST", "");
  first.asObject()->callMethod("Release", {}, ignored);
  first = rt::Value();
  EXPECT_FALSE(ManagerState::done()) << "discarding the hidden window is no close";
  ASSERT_TRUE(host->screen().getProperty("_vxExp", held));
  EXPECT_EQ(held.asObject(), exporter) << "the successor keeps the run's exchange objects";
  second.asObject()->callMethod("Release", {}, ignored);
  // The manager's run ends: its exchange objects go with it.
  state_.reset();
  ASSERT_TRUE(host->screen().getProperty("_vxExp", held));
  EXPECT_TRUE(held.isNull());
  for (const char* cls : {"cRqstExport", "cImpRqst", "cBatchrequest"}) shell::classes().remove(cls);
}

TEST_F(ManagerWindowTest, ClosingTheMainScreenWhileItIsShownEndsTheProgram) {
  auto qtHost = std::make_shared<ui::QtHost>();
  t->setHost(qtHost);
  ui::MainScreen screen(*qtHost);
  screen.show();
  rt::Value object = make("CUSTLIST", "");
  ManagerState::setInManagerWindow(true);
  QTimer::singleShot(0, [&] { screen.close(); });
  rt::Value ignored;
  object.asObject()->callMethod("Show", {Value::number(1)}, ignored);
  EXPECT_TRUE(ManagerState::done());
  EXPECT_TRUE(shell::flagSetting("vx_done"));
  EXPECT_FALSE(screen.isVisible());
  object.asObject()->callMethod("Release", {}, ignored);
  t->setHost(host);
}

}  // namespace
}  // namespace reqmgr::testing
