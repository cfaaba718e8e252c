// The Request Info tab: the bundled SALES BY MAKE as the tab shows it, the same texts on the Request
// Properties dialog's General page, the keyboard with the name check on leaving the box, the comment
// controls and the title box's invitation.
#include "workbench/cntgeneral.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <filesystem>

#include "editorfixture.h"
#include "outputrequests.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "workbench/panelhost.h"
#include "workbench/vxreqprops.h"

namespace workbench {
namespace {

namespace fs = std::filesystem;
using namespace workbench::testing;

// A window that counts what the panel asks of it.
class RecordingHost : public QWidget, public PanelHost {
 public:
  void ShowChanges(bool noRefresh, bool reload) override { asked.push_back(noRefresh && !reload ? "title" : "window"); }
  void Requery(int page) override { asked.push_back("requery " + std::to_string(page)); }
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  std::vector<std::string> asked;
};

class RequestInfoTabTest : public EditorTest {
 protected:
  RequestInfoTabTest() {
    auto user = std::make_shared<model::vxuser>();
    user->addProperty("Administrator", Value::logical(false));
    app->addProperty("User", Value::object(user));
    for (const char* f : {"ed_new", "ed_change"}) shell::setSetting(f, Value::logical(false), false);
    makePanel();
  }
  void makePanel() {
    delete panel;
    panel = ui::newobjAs<cntgeneral>("cntgeneral_rdf", "vxui").release();
    EXPECT_NE(panel, nullptr) << "cntgeneral_rdf makes the tab";
    if (!panel) panel = new cntgeneral;
    panel->setParent(&window);
    window.resize(780, 200);
    panel->setGeometry(0, 0, 780, 200);
  }
  void show() {
    window.show();
    QApplication::setActiveWindow(&window);
  }
  static void key(QWidget* to, int k, const QString& text = {}, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, k, m, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, k, m, text);
    QApplication::sendEvent(to, &release);
  }
  static void type(QWidget* to, const std::string& text) {
    for (char c : text) key(to, QChar(c).toUpper().unicode(), QString(QChar(c)));
  }
  std::string name(const model::orequest& r) const { return std::string(shell::text::trimAll(r.text("RequestName"))); }

  RecordingHost window;
  cntgeneral* panel = nullptr;
};

TEST_F(RequestInfoTabTest, TheBundledSalesByMakeAndTheSameTextsOnTheGeneralPage) {
  const fs::path bmps = fs::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS";
  fs::copy(bmps, dir.file("BMPS"), fs::copy_options::recursive);
  makePanel();  // with the alignment pictures
  ASSERT_NE(useBundledRequests(dir.path(), "SALES BY MAKE"), 0u);
  rt::WorkArea& area = *rt::session().find(model::kRequestAlias);
  app->aViews = rt::Array(2, 0);
  app->aViews.at(1) = Value::text("East");
  app->aViews.at(2) = Value::text("West");
  auto r = EditorTest::load();
  r->set("RunTimes", Value::number(1.5));
  r->set("RunCount", Value::number(4));
  panel->Requery(r);
  show();
  EXPECT_EQ(panel->txtReqName->text(), "SALES BY MAKE");
  EXPECT_EQ(panel->txtReqName->maxLength(), area.table().fields()[area.table().fieldIndex("rq_name")].width);
  EXPECT_EQ(panel->lblRun->text(), "Avg time to run: 1.50 seconds (based on 4 runs)");
  EXPECT_TRUE(panel->cboViews->isVisible());
  EXPECT_EQ(panel->cboViews->currentText(), "Complete");
  EXPECT_TRUE(panel->txtPreference->isVisible()) << "the report set fits";
  for (QWidget* w : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (!w->isVisible()) continue;
    EXPECT_TRUE(panel->rect().contains(w->geometry())) << w->objectName().toStdString();
  }
  ui::testing::shoot(window, "workbench-request-info");

  // The General page shows the same texts from the same place.
  vxreqprops dialog(r);
  EXPECT_EQ(dialog.general()->lblType->text(), panel->lblType->text());
  EXPECT_EQ(dialog.general()->lblRun->text(), panel->lblRun->text());
  EXPECT_EQ(dialog.general()->txtDate->text(), panel->txtDate->text());
  EXPECT_EQ(dialog.general()->cboViews->count(), panel->cboViews->count());

  // A panel too low for the report set leaves it out.
  panel->resize(780, 120);
  EXPECT_FALSE(panel->txtPreference->isVisible());
  EXPECT_FALSE(panel->lblPreference->isVisible());
}

TEST_F(RequestInfoTabTest, TheKeyboardAndTheNameCheckOnLeavingTheBox) {
  auto r = sales();
  panel->Requery(r);
  show();
  // Every box and list has a caption whose access key leads to it, and Tab goes through them in order.
  for (auto [label, box] : {std::pair<QLabel*, QWidget*>{panel->Label1, panel->txtReqName},
                            {panel->Label2, panel->txtDescription},
                            {panel->lblcomments, panel->txtNotes},
                            {panel->Label4, panel->txtDate},
                            {panel->lblUser, panel->txtUser},
                            {panel->lblView, panel->cboViews},
                            {panel->lblPreference, panel->txtPreference}}) {
    EXPECT_EQ(label->buddy(), box) << label->objectName().toStdString();
    EXPECT_TRUE(label->text().contains('&')) << label->objectName().toStdString();
  }
  std::vector<QWidget*> chain;
  for (QWidget* w = panel->txtReqName->nextInFocusChain(); w != panel->txtReqName && chain.size() < 40;
       w = w->nextInFocusChain())
    if (w->parentWidget() == panel && (w->focusPolicy() & Qt::TabFocus)) chain.push_back(w);
  const std::vector<QWidget*> expected{panel->txtDescription, panel->txtNotes,   panel->txtDate,
                                       panel->txtUser,        panel->chkDisplay, panel->cboDispComments,
                                       panel->optAlign[0],    panel->optAlign[1], panel->optAlign[2],
                                       panel->chkFirstPage,   panel->cboViews,    panel->txtPreference};
  EXPECT_EQ(chain, expected);

  // A name the rules refuse, left by Tab: the error stays, the text too, the request keeps its name.
  panel->txtReqName->setFocus();
  panel->txtReqName->selectAll();
  type(panel->txtReqName, "9lives");
  EXPECT_EQ(panel->txtReqName->text(), "9LIVES") << "typed in capitals";
  EXPECT_EQ(window.asked, std::vector<std::string>(6, "title")) << "the title band redrawn while typing";
  key(panel->txtReqName, Qt::Key_Tab);
  EXPECT_FALSE(panel->txtReqName->hasFocus());
  EXPECT_TRUE(panel->lError());
  EXPECT_EQ(panel->txtReqName->text(), "9LIVES");
  EXPECT_EQ(name(*r), "SALES");
  panel->Requery(r);
  EXPECT_EQ(panel->txtReqName->text(), "9LIVES") << "a re-query keeps the refused name for mending";

  // Mended and left by the mouse's way (the focus goes elsewhere): applied, every page re-queried.
  window.asked.clear();
  panel->txtReqName->setFocus();
  panel->txtReqName->selectAll();
  type(panel->txtReqName, "cars");
  panel->txtNotes->setFocus();
  EXPECT_FALSE(panel->lError());
  EXPECT_EQ(name(*r), "CARS");
  EXPECT_EQ(window.asked.back(), "requery 0");
}

TEST_F(RequestInfoTabTest, CommentsTitleAndLabels) {
  auto r = sales([](Row& row) { put(row, "rq_snotes", text("")); });
  panel->Requery(r);
  show();
  EXPECT_FALSE(panel->chkDisplay->isChecked());
  EXPECT_FALSE(panel->cboDispComments->isEnabled());
  EXPECT_FALSE(panel->optAlign[0]->isEnabled());
  panel->chkDisplay->click();
  EXPECT_EQ(r->text("ShowComments"), "HEADER");
  EXPECT_TRUE(panel->cboDispComments->isEnabled());
  EXPECT_TRUE(panel->chkFirstPage->isEnabled());
  panel->optAlign[2]->click();
  EXPECT_EQ(r->text("CommentsAlign"), "Right");
  EXPECT_EQ(window.asked, (std::vector<std::string>{"requery 0", "requery 0"}));

  // The title cleared and left: the request's title stays empty, the box invites one, and the focus
  // empties the invitation again.
  panel->txtDescription->setFocus();
  panel->txtDescription->selectAll();
  key(panel->txtDescription, Qt::Key_Delete);
  EXPECT_EQ(r->text("Description"), "");
  panel->txtNotes->setFocus();
  EXPECT_EQ(panel->txtDescription->text(), "Describe This Request");
  EXPECT_EQ(r->text("Description"), "");
  panel->txtDescription->setFocus();
  EXPECT_EQ(panel->txtDescription->text(), "");

  auto labels = sales([](Row& row) { put(row, "rq_reqtype", text("Labels")); });
  panel->Requery(labels);
  EXPECT_FALSE(panel->chkDisplay->isEnabled());
}

}  // namespace
}  // namespace workbench
