// The small maintenance windows driven as a person drives them: the prompt, the duplicate item window
// and the prefix and suffix dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "../ui/uitest.h"
#include "dictionary.h"
#include "maintenance/dupforms.h"
#include "maintenance/edtexp.h"
#include "maintenance/promptform.h"
#include "model/vkelinfo.h"
#include "shell/prompts.h"
#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/qthost.h"

namespace maintenance {
namespace {

class WindowsTest : public testing::DictionaryFixture {
 protected:
  // Members are initialised in the order they are declared and before this body, so the Qt
  // application exists by the time the host is made and set.
  WindowsTest() { t->setHost(qtHost); }
  QApplication& app = ui::testing::offscreenApp();
  std::shared_ptr<ui::QtHost> qtHost = std::make_shared<ui::QtHost>();
  shell::ObjectArgs none;
};

// The result tells apart a refusal (0), a Yes (1) and a Yes with the box ticked (2). The setting
// is turned on again for each case, so the ticked case, which comes first, cannot affect whether
// the later ones show their window.
TEST_F(WindowsTest, ThePromptAnswersZeroOneOrTwo) {
  set("rm_showprompt", Value::logical(true));
  struct Case {
    const char* how;
    int result;
  } cases[] = {{"yes ticked", 2}, {"yes", 1}, {"esc", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    set("rm_showprompt", Value::logical(true));
    // Registered before the prompt is called, because that call does not return until its window
    // closes. The steps run while the window is open.
    ui::testing::whenModal([&](QWidget* top) {
      auto* w = dynamic_cast<vxprompt*>(top);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->windowTitle(), "Delete");
      EXPECT_EQ(w->chkNoMore()->text(), "Never ask");
      EXPECT_TRUE(w->pictureFile().isEmpty()) << "a missing picture shows the program's own";
      EXPECT_FALSE(w->img()->pixmap().isNull());
      const std::string how = c.how;
      if (how == "esc") {
        // The key is sent straight to the window, so it does not depend on focus. If the window is
        // still open afterwards it is rejected, since the prompt would otherwise wait for good.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
        if (w->isVisible()) w->reject();
        return;
      }
      if (how == "yes ticked") {
        w->chkNoMore()->setChecked(true);
        ui::testing::shoot(*w, "prompt");
      }
      w->cmdYes()->click();
    });
    EXPECT_EQ(shell::vxprompt("Delete request SALES?", "Delete", dir.file("nosuch.bmp"), "Never ask"), c.result);
  }
}

// Built directly, so their messages go to the scripted host.
class DupWindows : public WindowsTest {
 protected:
  DupWindows() { t->setHost(host); }
  std::shared_ptr<model::vkelinfo> dictionary() {
    // The single item "Customer" is what the names in the tests below collide with. Its expression
    // differs from the new one, so the tests can tell which of the two is on show.
    items({{{"RDI_NAME", Value::text("Customer")},
            {"RDI_ALIAS1", Value::text("CUST")},
            {"RDI_RPTEXP", Value::memo("CUST.NAME")},
            {"RDI_FLDTYP", Value::text("C")},
            {"RDI_RPTWID", Value::number(20)}}});
    auto c = std::make_shared<model::vkelinfo>();
    c->Init("Rpt_Ditem", nullptr);
    return c;
  }
};

TEST_F(DupWindows, SaveAsWaitsForCopyOrANewName) {
  auto c = dictionary();
  // Setting the text from code does not make Qt send textEdited, which stands for typing by a
  // person. It is sent by hand so that the window reacts.
  auto type = [](QLineEdit* box, const QString& text) {
    box->setText(text);
    emit box->textEdited(text);
  };
  {
    auto logic = std::make_shared<DupItemForm>(*c, "Customer", "NEW.EXPR", "ALL");
    frmDupItems w(logic, none);
    EXPECT_TRUE(w.txtItem()->isVisibleTo(&w));
    EXPECT_TRUE(w.lstDupes()->isColumnHidden(2)) << "the expression column";
    // While the name is still the duplicate, the expression shown is that of the existing item.
    // Once a new name is typed it changes to the new item's own, NEW.EXPR.
    EXPECT_EQ(w.txtExp()->text(), "CUST.NAME");
    EXPECT_FALSE(w.cmdContinue()->isEnabled());
    EXPECT_EQ(w.cmdContinue()->text(), "Save &As");
    ui::testing::shoot(w, "duplicate-item");
    w.chkCopy()->click();
    EXPECT_TRUE(w.cmdContinue()->isEnabled());
    w.cmdContinue()->click();
    // A copy under the same name is returned as two names joined by "~". A new name is returned
    // alone, so the caller can tell the two apart.
    EXPECT_EQ(logic->result(), "Customer~Customer");
  }
  {
    auto logic = std::make_shared<DupItemForm>(*c, "Customer", "NEW.EXPR", "ALL");
    frmDupItems w(logic, none);
    type(w.txtItem(), "Customer 2");
    EXPECT_TRUE(w.cmdContinue()->isEnabled());
    EXPECT_FALSE(w.chkCopy()->isChecked());
    EXPECT_EQ(w.txtExp()->text(), "NEW.EXPR");
    w.cmdContinue()->click();
    EXPECT_EQ(logic->result(), "Customer 2");
  }
}

// The options stay disabled while both texts are blank, as there is nothing to apply. The first
// prefix typed enables them with the duplicates option chosen, and is put in capitals.
TEST_F(DupWindows, ThePrefixDialogKeepsItsOptionsForAPrefixOrSuffix) {
  set("lcPrefix", Value::text("    "));
  set("lcSuffix", Value::text("    "));
  set("lnUseOn", Value::number(2));
  set("gcMM", Value::text("Cancel"));
  auto logic = std::make_shared<DupFixForm>();
  frmDupFix w(logic, none);
  EXPECT_FALSE(w.optAll()->isEnabled());
  EXPECT_FALSE(w.optDuplicates()->isEnabled());
  w.txtPrefix()->setText("1ab");
  emit w.txtPrefix()->textEdited("1ab");
  EXPECT_EQ(w.txtPrefix()->text(), "1AB");
  EXPECT_TRUE(w.optDuplicates()->isEnabled());
  EXPECT_TRUE(w.optDuplicates()->isChecked());
  ui::testing::shoot(w, "prefix-suffix");
  // OK with "1AB" leaves gcMM at the "Cancel" it was given at the start, so the refused prefix is
  // not taken for an accepted one.
  w.cmdOk()->click();
  EXPECT_EQ(shell::textSetting("gcMM"), "Cancel") << "a prefix may not begin with a digit";
  w.txtPrefix()->setText("ab");
  emit w.txtPrefix()->textEdited("ab");
  w.optAll()->click();
  w.cmdOk()->click();
  EXPECT_EQ(shell::textSetting("gcMM"), "OK");
  // The value keeps the four characters lcPrefix had at the start, so "AB" is followed by two
  // blanks.
  EXPECT_EQ(shell::textSetting("lcPrefix"), "AB  ");
  EXPECT_EQ(shell::numberSetting("lnUseOn"), 1);
}

TEST_F(WindowsTest, TheExpressionDialogKeepsTheWidthAndACancelledBuilderChangesNothing) {
  // The dialog takes its text and type from these names and puts its answer back in them, so they
  // must exist before it is built. They are private to a frame of their own.
  auto frame = t->names().pushFrame();
  for (const char* name : {"edt_fld", "edt_savfld", "edt_type", "edt_ok"}) t->names().declarePrivate(name);
  t->names().assign("edt_fld", Value::text("amount > 10"));
  t->names().assign("edt_savfld", Value::text(std::string(20, ' ')));
  t->names().assign("edt_type", Value::text("L"));
  t->names().assign("edt_ok", Value::text("Cancel"));
  vxedtexp w("Only show data items where:");
  EXPECT_EQ(w.windowTitle().trimmed(), "Only show data items where:");
  EXPECT_EQ(w.edtExpr()->toPlainText(), "amount > 10");
  std::string asked;
  // A cancelled builder gives back the text it was started with. The dialog must then leave
  // edt_fld as it was, without even adding blanks.
  w.runBuilder = [&](const std::string& start, const std::string& type) {
    asked = type;
    return start;  // cancelled
  };
  w.cmdBuilder()->click();
  EXPECT_EQ(asked, "L");
  EXPECT_EQ(shell::textSetting("edt_fld"), "amount > 10");
  w.runBuilder = [](const std::string&, const std::string&) { return std::string("amount > 20"); };
  w.cmdBuilder()->click();
  // "amount > 20" has 11 characters, and 9 blanks bring it to the 20 that edt_savfld holds here.
  // The edit box shows the text without them.
  EXPECT_EQ(shell::textSetting("edt_fld"), "amount > 20         ") << "the width of the text before";
  EXPECT_EQ(w.edtExpr()->toPlainText(), "amount > 20");
  ui::testing::shoot(w, "expression-dialog");
  w.cmdOK()->click();
  EXPECT_EQ(shell::textSetting("edt_ok"), "OK");
}

}  // namespace
}  // namespace maintenance
