// The dialog base and the zoom editor.
#include "ui/frmdialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "ui/basecontrols.h"
#include "ui/dialoglayout.h"
#include "ui/vxzoomexp.h"
#include "ui/zoomexp.h"
#include "uitest.h"

namespace ui {
namespace {

using rt::Value;

// Permits the expression builder through pf_expbldr before each test, so a test that wants it
// denied has to say so itself.
class DialogsTest : public ::testing::Test {
 protected:
  DialogsTest() {
    testing::offscreenApp();
    t->setHost(std::make_shared<rt::ScriptedHost>());
    set("pf_expbldr", Value::logical(true));
  }
  // The builder set by a test refers to that test's local variables, so it must be gone before
  // another test opens an editor.
  ~DialogsTest() override { vxzoomexp::setBuilder({}); }
  void set(const char* name, Value v) {
    if (!t->names().exists(name)) t->names().declarePublic(name);
    t->names().assign(name, std::move(v));
  }
  std::string text(const char* name) { return t->names().value(name).asString(); }
  // Once the editor is up: types " and south" at the end and presses OK or Cancel.
  static void whenShownThen(vxzoomexp* z, bool ok) {
    // The timer fires once exec() has started its event loop, so this has to be called before
    // exec(). The pointer must stay valid until then; the caller's smart pointer sees to that.
    QTimer::singleShot(0, [z, ok] {
      QTextCursor c = z->edtEditExp->textCursor();
      c.movePosition(QTextCursor::End);
      z->edtEditExp->setTextCursor(c);
      z->edtEditExp->insertPlainText(" and south");
      (ok ? z->cmdOK : z->cmdCancel)->click();
    });
  }
  rt::TestRuntime t;
};

TEST_F(DialogsTest, TheButtonsAndThePanelFollowTheDialogsSize) {
  frmdialog dlg;
  auto* panel = new vxcontainer;
  // The panel starts at 10 by 10, so any larger size found later comes from the dialog's layout.
  panel->setGeometry(0, 0, 10, 10);
  dlg.setInterface(panel);
  dlg.resize(400, 300);
  dlg.show();
  QApplication::processEvents();
  QRect ok = dlg.cmdOK->geometry(), cancel = dlg.cmdCancel->geometry(), inner = panel->geometry();
  // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge. The edge
  // is at 395, which leaves a margin of 5 in a width of 400.
  EXPECT_EQ(cancel.right() + 1, 395);
  EXPECT_EQ(cancel.left() - (ok.right() + 1), 5) << "the gap between buttons of one width";
  EXPECT_EQ(ok.bottom() + 1, 295);
  EXPECT_EQ(inner.width(), 400);
  EXPECT_EQ(inner.height(), cancel.top() - 5);

  dlg.resize(500, 300);
  QApplication::processEvents();
  // The dialog grew from 400 to 500, so both buttons move right by 100 and keep their gap, while
  // the panel takes the 100 as width.
  EXPECT_EQ(dlg.cmdOK->x(), ok.x() + 100);
  EXPECT_EQ(dlg.cmdCancel->x(), cancel.x() + 100);
  EXPECT_EQ(dlg.cmdCancel->x() - (dlg.cmdOK->x() + dlg.cmdOK->width()), 5);
  EXPECT_EQ(panel->width(), inner.width() + 100);
  EXPECT_EQ(dlg.windowTitle().toStdString(), "Form");
  EXPECT_EQ(dlg.cmdOK->text().toStdString(), "&OK");

  // OK's place is reckoned from Cancel's width, so buttons of different widths keep the rule as it is.
  DialogLayout l = frmdialogLayout(300, 200, {0, 0, 60, 20}, {0, 0, 80, 20}, std::nullopt);
  // Cancel starts at 300 - 5 - 80 = 215 and 200 - 5 - 20 = 175. OK starts at 215 - 5 - 80 = 130,
  // taking off Cancel's 80 and not its own 60, so the gap here is 25 and not 5.
  EXPECT_EQ(l.cancel, (Box{215, 175, 80, 20}));
  EXPECT_EQ(l.ok, (Box{130, 175, 60, 20}));
  EXPECT_FALSE(l.panel);
}

TEST_F(DialogsTest, EnterIsOKAndEscIsCancel) {
  for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
    frmdialog dlg;
    int result = -1;
    QTimer::singleShot(0, [&] {
      QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
      // The key goes to the widget with the focus, as a real one would. If the off-screen
      // application has none, the dialog gets it directly.
      QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : &dlg, &e);
    });
    result = dlg.exec();
    EXPECT_EQ(result, key == Qt::Key_Return ? QDialog::Accepted : QDialog::Rejected);
  }
}

TEST_F(DialogsTest, TheZoomEditorEditsTextOnly) {
  set("lnCount", Value::number(3));
  set("ldDate", Value::date(2460325));
  // The caller must be ready for a null pointer: numbers, dates and undeclared names give no
  // editor at all.
  EXPECT_EQ(vxzoomexp::create("lnCount"), nullptr);
  EXPECT_EQ(vxzoomexp::create("ldDate"), nullptr);
  EXPECT_EQ(vxzoomexp::create("lcNoSuchValue"), nullptr);

  set("lcExpr", Value::text("region"));
  auto z = vxzoomexp::create("lcExpr", "Filter Value", false, "", false);
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->windowTitle().toStdString(), "Filter Value");
  EXPECT_EQ(z->state().edt_type, "C");
  // The starting text is kept apart from the variable, because the variable can change while the
  // editor is open and Cancel has to put the old text back.
  EXPECT_EQ(z->state().edt_savfld, "region");
  EXPECT_EQ(z->state().edt_ok, "");
  EXPECT_EQ(z->edtEditExp->value(), "region");
  EXPECT_FALSE(z->edtEditExp->lallowzoom);
  auto plain = vxzoomexp::create("lcExpr");
  EXPECT_EQ(plain->windowTitle().toStdString(), "Edit Expression");
}

TEST_F(DialogsTest, UpperCaseAndCancel) {
  struct Case {
    bool upper;
    bool ok;
    const char* want;
  } cases[] = {{true, true, "NORTH AND SOUTH"}, {true, false, "north"}, {false, true, "north and south"},
               {false, false, "north"}};
  for (const Case& c : cases) {
    set("lcExpr", Value::text("north"));
    auto z = vxzoomexp::create("lcExpr", "", c.upper);
    ASSERT_NE(z, nullptr);
    if (c.upper) {
      // The variable itself is already in upper case while the editor is open. Cancel must still
      // bring back "north", so the text saved for it has to be the one from before the change.
      EXPECT_EQ(text("lcExpr"), "NORTH") << "upper case from the start";
    }
    whenShownThen(z.get(), c.ok);
    z->exec();
    EXPECT_EQ(text("lcExpr"), c.want) << c.upper << c.ok;
    EXPECT_EQ(z->state().edt_ok, c.ok ? "OK" : "Cancel");
  }
}

TEST_F(DialogsTest, TheExpressionBuilder) {
  std::string offered, offeredType;
  std::string answer;
  // The lambda notes what it was offered and returns answer, which it reads at the moment of the
  // click. The tests below can therefore set answer after the builder is installed.
  vxzoomexp::setBuilder([&](QWidget*, const std::string& start, const std::string& type) {
    offered = start;
    offeredType = type;
    return answer;
  });

  // Left unchanged (trailing blanks aside): the editor stays open, and Cancel still restores.
  set("lcExpr", Value::text("amount"));
  auto z = vxzoomexp::create("lcExpr", "", false, "N");
  ASSERT_TRUE(z->cmdExpressionBuilder->isVisibleTo(z.get()));
  int result = -1;
  QTimer::singleShot(0, [&] {
    z->edtEditExp->setPlainText("amount * 2");
    // The blanks at the end make the result differ as plain text, though it must still count as
    // unchanged.
    answer = "amount * 2  ";
    z->cmdExpressionBuilder->click();
    EXPECT_TRUE(z->isVisible()) << "an unchanged expression leaves the editor open";
    z->cmdCancel->click();
  });
  result = z->exec();
  EXPECT_EQ(offered, "amount * 2");
  EXPECT_EQ(offeredType, "N");
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(text("lcExpr"), "amount");

  // A changed result closes as OK, and a longer expression is not cut to the starting length.
  set("lcExpr", Value::text("amount"));
  // The new editor replaces the earlier one, which is destroyed here. It converts to upper case,
  // so the builder's text has to be converted too.
  z = vxzoomexp::create("lcExpr", "", true);
  answer = "round(amount, 2)";
  QTimer::singleShot(0, [&] { z->cmdExpressionBuilder->click(); });
  result = z->exec();
  EXPECT_EQ(result, QDialog::Accepted);
  EXPECT_EQ(z->state().edt_ok, "OK");
  EXPECT_EQ(text("lcExpr"), "ROUND(AMOUNT, 2)");

  // A preference set that denies the builder hides the button, whatever the caller allows; so does the
  // caller's flag.
  set("pf_expbldr", Value::logical(false));
  EXPECT_FALSE(vxzoomexp::create("lcExpr")->cmdExpressionBuilder->isVisibleTo(nullptr));
  set("pf_expbldr", Value::logical(true));
  // The last argument is the caller's refusal: true hides the builder even though pf_expbldr
  // allows it again.
  EXPECT_FALSE(vxzoomexp::create("lcExpr", "", false, "", true)->state().builderShown());
}

TEST_F(DialogsTest, TheBuilderTakesOnlyExpressionsOfItsType) {
  set("lnAmount", Value::number(5));
  // checkExpression returns a message, and an empty one means the expression is accepted. lnAmount
  // holds a number, so it fails as type C, while "lnAmount > 1" passes as L. The field
  // rpt_rqst.rq_name passes although this test opens no such table.
  struct Case {
    const char* text;
    const char* type;
    bool ok;
  } cases[] = {{"lnAmount * 2", "N", true}, {"'a' + 'b'", "C", true},     {"lnAmount", "C", false},
               {"DATE()", "D", true},       {"1 +", "N", false},          {"", "C", false},
               {"rpt_rqst.rq_name", "C", true}, {"lnAmount > 1", "L", true}};
  for (const Case& c : cases) EXPECT_EQ(checkExpression(c.text, c.type).empty(), c.ok) << c.text << " " << c.type;
}

}  // namespace
}  // namespace ui
