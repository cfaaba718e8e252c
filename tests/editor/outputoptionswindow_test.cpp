// The output options window offscreen: made by class name with its customised page and opened by its
// real driver, a type change kept by OK and nothing kept by Cancel, the keyboard (Tab order, the type list
// taking its choice when it is left, the access keys, Enter, the Setup... menu's keys), and its picture.

#include "editor/outputoptionswindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <filesystem>

#include "../ui/uitest.h"
#include "dialogsupport.h"
#include "savefixture.h"
#include "shell/forms.h"
#include "ui/custompages.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"

namespace editor {
namespace {

using namespace editor::testing;
using windows::sprreqout;
using windows::vxrptype;

class OutputWindowTest : public SaveFixture {
 protected:
  OutputWindowTest() {
    ui::testing::offscreenApp();
    run->setHost(std::make_shared<ui::QtHost>());
    set("lg_ovrpath", Value::logical(false));
    set("vx_excel", Value::logical(false));
    set("pf_execute", Value::logical(false));
    set("fen_labels", Value::logical(true));
    set("rq_reqmgr", Value::logical(false));
    stored({request("SALES", {{"rq_desc", Value::text("Sales by region")}}), request("OTHER")});
    edit(1);
    v().setText("out_style", "");
    v().setText("ed_optbtn", "OUTPUT");
    v().setText("out_sendto", "Printer");
    // No printer is installed.
    set("pg_prntfl", Value::text(dir.file("VXPRINTF.DBF")));
    rt::session().createTable(dir.file("VXPRINTF.DBF"), {{"PRID", 'C', 10, 0},
                                                         {"DESCR", 'C', 100, 0},
                                                         {"SETUPNAME", 'C', 40, 0},
                                                         {"DEVADDR", 'C', 100, 0},
                                                         {"ATTRIBUTES", 'M', 4, 0}});
    rt::session().close(rt::session().selected());
  }
  // The dialog opened by the driver with `play` acting on the window once it is up.
  static void open(std::function<void(vxrptype&)> play) { visitModal<vxrptype>([] { output::vxrptype(); }, play); }
  static void key(QWidget& window, int k, Qt::KeyboardModifiers m = Qt::NoModifier) { pressKey(window, k, m); }
  static std::string ot(const char* name) { return std::string(rt::chars::trim(shell::textSetting(name))); }
  // Runs `act` on the pop-up menu once it is up.
  static void whenMenu(std::function<void(QMenu&)> act, int turns = 1000) {
    QTimer::singleShot(0, [act, turns] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); menu && menu->isVisible())
        return act(*menu);
      if (turns > 0) whenMenu(act, turns - 1);
    });
  }
};

TEST_F(OutputWindowTest, MadeByClassNameWithTheCustomisedPage) {
  auto frame = run->names().pushFrame();
  auto logic = std::make_shared<output::OutputTypes>();
  shell::ObjectArgs args{rt::Value::object(logic)};
  auto form = std::dynamic_pointer_cast<ui::DialogForm>(shell::makeForm("vxrptype_rdf", "vxformsrdf", args));
  ASSERT_TRUE(form);
  auto* w = dynamic_cast<vxrptype*>(form->dialog());
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->sprReqOut->findChild<ui::vxchkbox*>("chkEmail"));
  auto* recipients = w->sprReqOut->findChild<ui::EmailTextBox*>("txtEmail");
  ASSERT_TRUE(recipients);
  EXPECT_EQ(recipients->maxLength(), 100);
}

TEST_F(OutputWindowTest, ATypeChangeIsKeptByOkAndNothingByCancel) {
  // Report-Columns to the printer, switched to XML: the destination turns into the screen.
  open([](vxrptype& w) {
    sprreqout& p = *w.sprReqOut;
    EXPECT_TRUE(p.optPrinter->isChecked());
    p.cboRptType->setFocus();
    p.cboRptType->setCurrentIndex(8);
    p.cmdOk->setFocus();  // leaving the list takes its choice
    QApplication::processEvents();
    EXPECT_TRUE(p.optScreen->isChecked());
    EXPECT_FALSE(p.optPrinter->isEnabled());
    p.cmdOk->click();
  });
  EXPECT_EQ(ot("out_type"), "XML-Use Default Stylesheet");
  EXPECT_EQ(ot("out_sendto"), "Screen");
  EXPECT_TRUE(v().flag("ed_change"));

  // Cancel keeps every output value as it was.
  v().setFlag("ed_change", false);
  v().setText("out_type", "Report-Columns");
  v().setText("out_sendto", "Printer");
  auto outputValues = [this] {
    std::vector<std::string> shown;
    for (const char* name : {"out_type", "out_sendto", "out_file", "out_style", "out_gstyle", "out_frx", "out_printr",
                             "out_detsum", "out_fltdsp", "out_lines", "out_colspc", "out_repeat", "out_fit2pg"})
      shown.push_back(std::string(name) + "=" + model::testing::shown(v().value(name)));
    return shown;
  };
  const std::vector<std::string> before = outputValues();
  open([](vxrptype& w) {
    sprreqout& p = *w.sprReqOut;
    p.cboRptType->setFocus();
    p.cboRptType->setCurrentIndex(6);  // ASCII: to a file with a default name
    p.cmdCancel->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(p.optFile->isChecked());
    p.cmdCancel->click();
  });
  EXPECT_EQ(outputValues(), before);
  EXPECT_FALSE(v().flag("ed_change"));
}

TEST_F(OutputWindowTest, FromTheKeyboardOnly) {
  open([](vxrptype& w) {
    sprreqout& p = *w.sprReqOut;
    ASSERT_EQ(QApplication::focusWidget(), p.cmdOk);
    // Tab walks the enabled controls in the page's order.
    std::vector<QWidget*> walked;
    for (int i = 0; i < 30; ++i) {
      key(w, Qt::Key_Tab);
      walked.push_back(QApplication::focusWidget());
      if (walked.back() == p.cmdOk) break;
    }
    const std::vector<QWidget*> order{p.cboRptType, p.cboRptOption, p.cmdEdit,        p.cmdChoose,
                                      p.cmdSaveAs,  p.cmdRptOptions, p.cmdPrintOptions, p.cmdRptSpec,
                                      p.cmdCancel,  p.optPrinter,    p.cmdHelp,         p.cmdOk};
    EXPECT_EQ(walked, order);

    // The access keys of the page's buttons (a button's key presses it once its press has been shown).
    const std::pair<QAbstractButton*, int> keys[] = {
        {p.cmdEdit, Qt::Key_E}, {p.cmdChoose, Qt::Key_C}, {p.cmdSaveAs, Qt::Key_A}, {p.cmdAutoFrx, Qt::Key_F},
        {p.cmdHelp, Qt::Key_H}};
    for (const auto& [button, letter] : keys)
      EXPECT_EQ(QKeySequence::mnemonic(button->text()), QKeySequence(Qt::ALT | letter)) << button->objectName().toStdString();

    // The type list changes with the arrows and takes effect when it is left.
    p.cboRptType->setFocus();
    QApplication::processEvents();
    key(w, Qt::Key_Down);  // Report to Browse
    EXPECT_EQ(ot("ot_type"), "Report-Columns");
    key(w, Qt::Key_Tab);
    EXPECT_EQ(ot("ot_type"), "Browse");
    EXPECT_TRUE(p.optScreen->isChecked());
    // Enter ends with OK.
    key(w, Qt::Key_Return);
  });
  EXPECT_EQ(ot("out_type"), "Browse");
  EXPECT_EQ(ot("out_sendto"), "Screen");
}

TEST_F(OutputWindowTest, TheSetupMenuAnswersItsKeys) {
  styleTable();
  v().setText("out_style", "DOS");
  set("vx_english", Value::logical(true));
  struct Case {
    int key;
    std::vector<std::string> ran;
  };
  const Case cases[] = {{Qt::Key_Escape, {}}, {Qt::Key_N, {"New"}}};
  for (const Case& c : cases) {
    std::vector<std::string> ran;
    open([&](vxrptype& w) {
      sprreqout& p = *w.sprReqOut;
      ASSERT_TRUE(p.cmdPrintSetup->isEnabled()) << "a character style to the printer";
      w.logic().printerManager = [&](const std::string& option, std::string&, bool&) {
        ran.push_back(option);
        return false;
      };
      whenMenu([&](QMenu& menu) {
        EXPECT_FALSE(menu.actions().at(1)->isEnabled()) << "no Modify on the no-printer entry";
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.key == Qt::Key_N ? "n" : "");
        QApplication::sendEvent(&menu, &press);
      });
      p.cmdPrintSetup->click();
      p.cmdCancel->click();
    });
    EXPECT_EQ(ran, c.ran);
  }
}

TEST_F(OutputWindowTest, Picture) {
  v().setText("out_sendto", "File...");
  v().setText("out_file", "SALES.PDF");
  v().setText("rq_email", "ann@example.com");
  open([](vxrptype& w) {
    sprreqout& p = *w.sprReqOut;
    auto* check = p.findChild<ui::vxchkbox*>("chkEmail");
    auto* recipients = p.findChild<ui::EmailTextBox*>("txtEmail");
    ASSERT_TRUE(check && recipients);
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(recipients->isEnabled());
    EXPECT_EQ(recipients->text().toStdString(), "ann@example.com");
    // Every control lies inside the window and none covers another.
    std::vector<QWidget*> shown;
    for (QWidget* c : p.findChildren<QWidget*>())
      if (c->isVisible() && c->parentWidget() == &p) shown.push_back(c);
    for (QWidget* c : shown) {
      const QRect r(c->mapTo(&w, QPoint(0, 0)), c->size());
      EXPECT_TRUE(w.rect().contains(r)) << c->objectName().toStdString();
      for (QWidget* o : shown) {
        if (o == c) continue;
        EXPECT_FALSE(r.intersects(QRect(o->mapTo(&w, QPoint(0, 0)), o->size())))
            << c->objectName().toStdString() << " / " << o->objectName().toStdString();
      }
    }
    ui::testing::shoot(w, "output-options");
    p.cmdCancel->click();
  });
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

using namespace editor::testing;
using windows::sproutwiz;
using windows::vxrptype;

class OutputWizardTest : public OutputWindowTest {
 protected:
  OutputWizardTest() {
    set("rq_wizard", Value::logical(true));
    set("rq_wizsav", Value::logical(false));
    set("rq_wizfin", Value::logical(false));
    std::filesystem::copy(std::filesystem::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS", dir.file("BMPS"));
  }
};

// A sub-option picked with the mouse: the list gets the focus back from its drop-down with the pick in it,
// and leaving it takes the pick, as the keyboard does.
TEST_F(OutputWizardTest, ASubOptionPickedWithTheMouseIsKept) {
  std::string before, picked;
  open([&](vxrptype& w) {
    auto* page = qobject_cast<sproutwiz*>(w.sprReqOut);
    ASSERT_TRUE(page);
    QComboBox* list = page->cboRptOption;
    ASSERT_TRUE(list->isEnabled());
    ASSERT_GT(list->count(), 1);
    before = ot("ot_type");
    list->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    const int other = list->currentIndex() == 0 ? 1 : 0;
    picked = list->itemText(other).toStdString();
    // The drop-down takes the focus, the pick is made in it, and it gives the focus back.
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(list, &out);
    list->setCurrentIndex(other);
    emit list->activated(other);
    QFocusEvent in(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(list, &in);
    EXPECT_EQ(list->currentText().toStdString(), picked) << "the pick stays in the box";
    page->frame->cmdBack->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    page->frame->cmdBack->click();
  });
  EXPECT_NE(ot("out_type"), before);
  EXPECT_NE(ot("out_type").find(picked), std::string::npos) << ot("out_type") << " for " << picked;
}

TEST_F(OutputWizardTest, TheWizardPageKeepsItsChoicesOnTheWayBack) {
  v().setFlag("ed_change", false);
  open([](vxrptype& w) {
    auto* page = qobject_cast<sproutwiz*>(w.sprReqOut);
    ASSERT_TRUE(page) << "the page is sproutwiz_rdf";
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(page->findChild<ui::vxchkbox*>("chkEmail")) << "the customisation adds Email To";
    for (QWidget* gone : std::initializer_list<QWidget*>{page->cmdOk, page->txt_ntv_frx, page->cmdEdit, page->cmdChoose,
                                                         page->cmdSaveAs, page->cmdAutoFrx, page->cmdRptSpec})
      EXPECT_TRUE(gone->isHidden()) << gone->objectName().toStdString();
    EXPECT_EQ(page->findChildren<QPushButton*>("cmdCancel").size(), 1);
    const windows::WizardFrame& f = *page->frame;
    EXPECT_EQ(f.lblStepDesc->text().toStdString(), "Select the Output type and Destination");
    EXPECT_EQ(f.cboSelector->currentIndex(), 4);
    EXPECT_FALSE(f.imgStep->pixmap().isNull()) << "wizoutput.bmp is shipped";
    EXPECT_FALSE(f.cmdNext->isEnabled()) << "the last step";
    EXPECT_TRUE(f.cmdFinish->isEnabled() && f.cmdPreview->isEnabled());
    // XML: no preview.
    page->cboRptType->setFocus();
    page->cboRptType->setCurrentIndex(8);
    f.cmdBack->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(f.cmdPreview->isEnabled());
    ui::testing::shoot(w, "wizard-output");
    f.cmdBack->click();
  });
  EXPECT_EQ(v().text("ed_optbtn"), "SORT");
  EXPECT_EQ(ot("out_type"), "XML-Use Default Stylesheet") << "the driver kept the choice";
  EXPECT_TRUE(v().flag("ed_change"));

  // A cross-tab goes back to its filter step; the wizard's Cancel keeps nothing.
  v().setText("rq_reqtype", "Cross-Tab");
  v().setText("ed_optbtn", "OUTPUT");
  open([](vxrptype& w) {
    auto* page = qobject_cast<sproutwiz*>(w.sprReqOut);
    EXPECT_EQ(page->frame->cboSelector->count(), 3);
    EXPECT_EQ(page->frame->cboSelector->currentIndex(), 2);
    page->frame->cmdBack->click();
  });
  EXPECT_EQ(v().text("ed_optbtn"), "FILTER");
  v().setText("rq_reqtype", "Detail");
  v().setText("ed_optbtn", "OUTPUT");
  open([](vxrptype& w) {
    auto* page = qobject_cast<sproutwiz*>(w.sprReqOut);
    page->cboRptType->setFocus();
    page->cboRptType->setCurrentIndex(6);
    page->frame->cmdCancel->setFocus();
    QApplication::processEvents();
    page->frame->cmdCancel->click();
  });
  EXPECT_EQ(ot("out_type"), "XML-Use Default Stylesheet");
  EXPECT_EQ(v().text("ed_optbtn"), "CANCEL");
}

}  // namespace
}  // namespace editor
