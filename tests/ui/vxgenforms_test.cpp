// The generic dialogs of vxgenforms over the named values their callers set: the point size chosen and
// cancelled, the weighted-average list and its "In"/"All" choice, and who may edit or clear stored SQL.
#include "ui/vxgenforms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/values.h"
#include "ui/basecontrols.h"
#include "ui/showmodal.h"
#include "uitest.h"

namespace ui {
namespace {

using rt::Value;
using shell::setSetting;

class GenFormsTest : public ::testing::Test {
 protected:
  // The QApplication has to exist before a test builds a form, since Qt widgets can't be
  // constructed without one. Both members are ready when this body runs, and forms local to a test
  // are destroyed before the fixture's runtime and host.
  GenFormsTest() {
    testing::offscreenApp();
    t->setHost(host);
  }
  // Sends the key to the given widget itself, whichever widget has focus, and returns once it has
  // been handled; sendEvent takes no ownership, so the event can live on the stack.
  void key(QWidget& w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
  }
  // A cursor of data items with these names, the first row current.
  rt::WorkArea& items(const char* alias, std::vector<std::string> names) {
    rt::FieldDef f;
    f.name = "RDI_NAME";
    f.width = 28;
    rt::WorkArea& a = rt::session().createCursor(alias, {f});
    for (const std::string& n : names) {
      a.appendBlank();
      a.replace("rdi_name", Value::text(n));
    }
    a.goTop();
    return a;
  }
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
};

// The form takes its input from the "pointsize" array, "tmp_title" and "ps_choice", and leaves its
// answer in "ret_val".
TEST_F(GenFormsTest, PointSizeSelectsTheCurrentSizeAndAnswersTheChoiceOrNothing) {
  rt::Array& sizes = t->names().dimension("pointsize", 4);
  const int four[] = {7, 9, 14, 16};
  for (size_t i = 0; i < 4; ++i) sizes.at(i + 1) = Value::number(four[i]);
  setSetting("tmp_title", Value::text("Zoom Request output"));
  // The caller's positions for a current size of 12, 8 and 20.
  struct Case {
    // One-based position in the array, not a size: 3 in {7, 9, 14, 16} opens the list on "14 pt".
    int position;
    const char* shown;
    bool ok;
    int answer;
  } cases[] = {{3, "14 pt", true, 14}, {1, "7 pt", true, 7}, {4, "16 pt", true, 16}, {3, "14 pt", false, 0}};
  for (const Case& c : cases) {
    setSetting("ps_choice", Value::number(c.position));
    // Cleared for each case, so that the cancelled one can't pass or fail on the 16 left by the
    // case before it.
    setSetting("ret_val", Value::number(0));
    frmvxptsize form;
    EXPECT_EQ(form.windowTitle().toStdString(), "Zoom Request output");
    EXPECT_EQ(form.cboPointSize->currentText().toStdString(), c.shown);
    // Queued before showModal, which doesn't return until the dialog has closed; the step does the
    // clicking from inside.
    queueFormStep([&](QDialog&) { (c.ok ? form.cmdOK : form.cmdCancel)->click(); });
    showModal(form);
    EXPECT_EQ(shell::numberSetting("ret_val", -1), c.answer) << c.shown << c.ok;
  }
  // Another entry chosen in the list is the answer.
  setSetting("ps_choice", Value::number(2));
  frmvxptsize form;
  // The combo box counts from 0 while ps_choice counts from 1: the form opened on position 2 (9
  // pt), and index 0 is 7 pt.
  form.cboPointSize->setCurrentIndex(0);
  form.cmdOK->click();
  EXPECT_EQ(shell::numberSetting("ret_val"), 7);
  testing::shoot(form, "frmvxptsize");
}

// An open VX_Queried cursor makes the form list the queried items; without one it falls back to
// Rpt_Ditem. The choice between the two is shown only when there are queried items and the request
// is not a summary.
TEST_F(GenFormsTest, WeightedAverageListsQueriedOrAllItemsAndOffersInAllOnlyWhereItMeansSomething) {
  setSetting("lb_summary", Value::text("Summary"));
  items("Rpt_Ditem", {"Amount", "Quantity", "Weight"});
  struct Case {
    bool queried;
    const char* type;
    bool choice;
    int listed;
  } cases[] = {{false, "Detail", false, 3}, {true, "Detail", true, 2}, {true, "Summary", false, 2}};
  for (const Case& c : cases) {
    setSetting("rq_reqtype", Value::text(c.type));
    // Must exist before the form is constructed, because the list is already filled when the count
    // is read below.
    if (c.queried) items("VX_Queried", {"Quantity", "Weight"});
    frmwgtavg form;
    EXPECT_EQ(form.optDisplay->isVisibleTo(&form), c.choice) << c.queried << c.type;
    EXPECT_EQ(form.lstItems->count(), c.listed) << c.queried << c.type;
    // Closed so that a case never inherits the cursor of the one before; the first case opened
    // none, so there is nothing to find.
    if (rt::WorkArea* q = rt::session().find("VX_Queried")) rt::session().close(q->number());
  }

  // "All" switches to the dictionary; the entry chosen is the current row of the selected table.
  setSetting("rq_reqtype", Value::text("Detail"));
  items("VX_Queried", {"Quantity", "Weight"});
  frmwgtavg form;
  testing::shoot(form, "frmwgtavg");
  form.optDisplay->setValue(2);
  EXPECT_EQ(form.listTable(), "Rpt_Ditem");
  // Row 2 counts from 0, so this is the third item of the dictionary, "Weight"; the queried list
  // has only two rows.
  form.lstItems->setCurrentRow(2);
  // The field is 28 wide and its value comes back padded with blanks, so only the six letters of
  // the name are compared.
  EXPECT_EQ(rt::session().current().get("rdi_name").asString().substr(0, 6), "Weight");
  // Enter on the list is OK; Esc is Cancel.
  form.lstItems->setFocus();
  queueFormStep([&](QDialog&) {
    form.lstItems->setFocus();
    // The key goes to the form, with the list focused first, so it is the form that has to turn
    // Enter into OK.
    key(form, Qt::Key_Return);
  });
  showModal(form);
  EXPECT_TRUE(form.lReturn);
  // The same form is shown a second time with lReturn still true from OK, so the false below
  // proves that Esc resets it.
  queueFormStep([&](QDialog&) { key(form, Qt::Key_Escape); });
  showModal(form);
  EXPECT_FALSE(form.lReturn);
  // A double click chooses as well.
  frmwgtavg again;
  emit again.lstItems->itemDoubleClicked(again.lstItems->item(0));
  EXPECT_TRUE(again.lReturn);
}

// Either pf_sql or the level "*" gives the right to edit, and a cross-tab takes both buttons away
// even from someone holding both. Clear also needs some SQL to clear: the last case differs from
// the second only in its empty text.
TEST_F(GenFormsTest, StoredSqlOffersEditAndClearOnlyToThoseWhoMayAndNeverForACrossTab) {
  setSetting("lb_xtab", Value::text("Cross-Tab"));
  struct Case {
    bool privilege;
    const char* level;
    const char* type;
    const char* sql;
    bool edit, clear;
  } cases[] = {
      {false, "", "Report", "SELECT 1", false, false},    {true, "", "Report", "SELECT 1", true, true},
      {false, "*", "Report", "SELECT 1", true, true},     {true, "*", "Cross-Tab", "SELECT 1", false, false},
      {true, "", "Report", "", true, false},
  };
  for (const Case& c : cases) {
    setSetting("pf_sql", Value::logical(c.privilege));
    setSetting("vx_seclvl", Value::text(c.level));
    setSetting("rq_reqtype", Value::text(c.type));
    setSetting("sql", Value::text(c.sql));
    // A marker that starting an edit blanks; where editing is not offered, F6 must leave the "X"
    // as it was.
    setSetting("tmp_noedit", Value::text("X"));
    setSetting("llClear", Value::logical(false));
    frmeditsql form;
    EXPECT_EQ(form.cmdEdit->isVisibleTo(&form), c.edit) << c.privilege << c.level << c.type << c.sql;
    EXPECT_EQ(form.cmdClear->isVisibleTo(&form), c.clear) << c.privilege << c.level << c.type << c.sql;
    EXPECT_TRUE(form.edtSql->isReadOnly());
    // F6 and F7 do only what the buttons shown do.
    key(form, Qt::Key_F6);
    EXPECT_EQ(form.editing(), c.edit);
    EXPECT_EQ(shell::textSetting("tmp_noedit"), c.edit ? "" : "X");
    key(form, Qt::Key_F7);
    EXPECT_EQ(shell::flagSetting("llClear"), c.clear);
  }
}

// Here the SQL comes from the memo field of the VXeditsql cursor, and saving writes it back to
// that row.
TEST_F(GenFormsTest, StoredSqlSaveClosesAsCloseWithTheEditedTextLeftForTheCaller) {
  setSetting("pf_sql", Value::logical(true));
  setSetting("rq_reqtype", Value::text("Report"));
  rt::FieldDef f;
  f.name = "SQL";
  f.type = 'M';
  rt::WorkArea& cursor = rt::session().createCursor("VXeditsql", {f});
  cursor.appendBlank();
  cursor.replace("sql", Value::memo("SELECT * FROM orders"));
  frmeditsql form;
  form.setCaption("SQL for ORDERS");
  EXPECT_EQ(form.edtSql->value(), "SELECT * FROM orders");
  testing::shoot(form, "frmeditsql");
  // One button does both jobs: the first click starts the edit and turns it into Save, the second
  // stores the text and closes the dialog.
  queueFormStep([&](QDialog&) {
    form.cmdEdit->click();
    EXPECT_EQ(form.cmdEdit->text().toStdString(), "&Save");
    form.edtSql->setPlainText("SELECT * FROM orders WHERE 1=0");
    form.cmdEdit->click();
  });
  EXPECT_EQ(showModal(form), QDialog::Accepted);
  EXPECT_EQ(cursor.get("sql").asString(), "SELECT * FROM orders WHERE 1=0");
  // Saving must not be mistaken by the caller for a request to clear the SQL.
  EXPECT_FALSE(shell::flagSetting("llClear"));

  // Resized, the text keeps the full width above the buttons, which stay at the bottom right.
  form.resize(300, 100);
  // A width of 300 was asked for, but the form doesn't go below 400.
  EXPECT_GE(form.width(), 400);
  form.resize(700, 400);
  form.show();
  form.resize(700, 400);
  QApplication::processEvents();
  // The 12 is a margin of 6 on either side: a form 700 wide gives an editor of 688.
  EXPECT_EQ(form.edtSql->width(), form.width() - 12);
  EXPECT_LT(form.cmdEdit->x(), form.cmdClose->x());
  // QRect::right() is left + width - 1, so the same margin of 6 shows up as width - 7, or 693 for
  // a form 700 wide.
  EXPECT_EQ(form.cmdClose->geometry().right(), form.width() - 7);
  EXPECT_LT(form.edtSql->geometry().bottom(), form.cmdClose->y());
  form.hide();
}

}  // namespace
}  // namespace ui
