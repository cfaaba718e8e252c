// The date text box, the date combos, the Custom Date Range dialog and the sample makes combo offscreen,
// each made by class name as adders and sites make them, and worked by keys, menus and clicks.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>

#include "../../ui/uitest.h"
#include "editor/ask/datewidgets.h"
#include "editor/ask/txtdatedropdown.h"
#include "makesfixture.h"
#include "runtime/expr/format.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "ui/newobj.h"

namespace editor {
namespace {

using rt::Value;
using namespace windows;

// The clock is pinned to 15 December 2024, a Sunday, and the rollover to 50, so the dates the
// tests expect do not depend on the day they run.
class DateWidgetsTest : public testing::MakesFixture {
 protected:
  DateWidgetsTest() {
    ui::testing::offscreenApp();
    const int32_t day = rt::julianFromYmd(2024, 12, 15);
    // The lambda holds the day by value because the clock calls it after the constructor has
    // returned.
    t->clock().now = [day] { return rt::dateTimeFrom(day, 0); };
    t->sets().rollover = 50;  // two-digit years below 50 are this century's
  }
  template <class T>
  std::unique_ptr<T> made(const char* className) {
    shell::ObjectArgs args;
    return ui::newobjAs<T>(className, "VXAARCTRLS", args);
  }
  // A character goes out as a key press with key code 0 and the character as its text, so the
  // widget can tell the keys apart only by their text. sendEvent returns once the event is
  // handled, so a check may follow at once.
  static void type(QWidget& w, const QString& text) {
    for (QChar c : text) {
      QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(&w, &key);
    }
  }
  // The focus event is sent straight to the widget, because Qt gives none to a widget that is not
  // shown. This runs the focus handlers but does not make it the focus widget.
  static void focus(QWidget& w, bool in) {
    QFocusEvent e(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(&w, &e);
  }
  static QStringList entries(QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) out << a->text();
    return out;
  }
};

TEST_F(DateWidgetsTest, TheDateBoxMovesByHotKeysTypesOtherKeysAndShowsTheCenturyWhileFocused) {
  auto box = made<aardatetextbox>("aardatetextbox");
  ASSERT_TRUE(box);
  box->controlsource = "flt_val[1]";
  box->refresh();
  box->init();
  EXPECT_TRUE(box->toolTip().isEmpty());
  EXPECT_EQ(box->property("nCenturyWide").toDouble(), 16);
  type(*box, "+");
  EXPECT_EQ(box->text().toStdString(), "12/16/24");
  EXPECT_EQ(fltVal(), "12/16/24");
  // Starting from 12/16/24 the five keys pass through 12/15/24, 12/15/25, 12/15/24 and 12/08/24
  // and end on 12/15/24.
  type(*box, "-.,;'");  // back a day, on a year, back a year, back a week, on a week
  EXPECT_EQ(box->text().toStdString(), "12/15/24");
  // This key goes on a month, here over the end of the year.
  type(*box, "]");
  EXPECT_EQ(fltVal(), "01/15/25");
  box->setValue(Value::text(""));
  box->setText("");
  type(*box, "3/1");
  EXPECT_EQ(box->text().toStdString(), "3/1");
  EXPECT_EQ(fltVal(), "3/1");  // no date yet: the value rules judge it at OK

  box->setValue(Value::text("01/31/24"));
  // The width is taken before the century is shown, so the growth can be checked against
  // nCenturyWide, which is 16.
  const int narrow = box->width();
  focus(*box, true);
  std::unique_ptr<QMenu> menu = box->shortcutMenu();
  ASSERT_EQ(entries(*menu), (QStringList{"Show Century", "Clear Value"}));
  menu->actions().at(0)->trigger();
  EXPECT_EQ(box->width(), narrow + 16);
  EXPECT_EQ(box->text().toStdString(), "01/31/2024");
  EXPECT_TRUE(t->sets().century);
  // The session's century setting is on only while the box has the focus. Leaving puts it back,
  // while the box keeps its wider size and its own lCentury.
  focus(*box, false);
  EXPECT_FALSE(t->sets().century);
  EXPECT_EQ(box->width(), narrow + 16);
  EXPECT_TRUE(box->property("lCentury").toBool());
  // The menu is asked for again because its first entry depends on lCentury when it is built.
  menu = box->shortcutMenu();
  EXPECT_EQ(entries(*menu).front(), "Hide Century");
  menu->actions().at(1)->trigger();
  EXPECT_EQ(fltVal(), rt::dtoc(0, t->sets()));
}

TEST_F(DateWidgetsTest, TheRangeComboOpensTheCustomDialogAndAddsWhatItConfirms) {
  auto combo = made<aarDatecombo>("aarDatecombo");
  ASSERT_TRUE(combo);
  EXPECT_TRUE(combo->isEditable());
  EXPECT_EQ(combo->width(), 200);
  combo->setProperty("ControlSource", "flt_val[1]");
  combo->setProperty("Operator", "Between");
  ASSERT_EQ(combo->count(), 10);
  // The week starts on Monday, so on Sunday the 15th it runs from the 9th to today.
  EXPECT_EQ(combo->itemText(3).toStdString(), "This Week 12/09/24,12/15/24");

  QString caption, focused;
  // The handler must be in place before pickRow, which returns only after the modal dialog has
  // closed.
  ui::testing::whenModalIs<frmDateRange>([&](frmDateRange& f) {
    caption = f.windowTitle();
    focused = f.focusWidget() ? f.focusWidget()->objectName() : QString();
    // Only To is changed. From keeps the date it opened with, today, and so gives the 12/15/24 in
    // the answer.
    f.txtTo->setDate(QDate(2024, 12, 24));
    ui::testing::shoot(f, "custom-date-range");
    f.cmdOK->click();
  });
  combo->pickRow(1);
  EXPECT_EQ(caption.toStdString(), "Custom Date Range");
  EXPECT_EQ(focused.toStdString(), "txtFrom");
  EXPECT_EQ(combo->currentText().toStdString(), "From 12/15/24 to 12/24/24");
  EXPECT_EQ(combo->property("Value").toString().toStdString(), "12/15/24,12/24/24");
  EXPECT_EQ(fltVal(), "12/15/24,12/24/24");

  // The close box cancels.
  ui::testing::whenModalIs<frmDateRange>([](frmDateRange& f) { f.close(); });
  combo->pickRow(1);
  // Cancelling goes back to the first row and empties the value, even though a range was stored
  // before.
  EXPECT_EQ(combo->currentIndex(), 0);
  EXPECT_EQ(fltVal(), "");

  combo->pickRow(4);  // This Week, one place down since the range was added
  EXPECT_EQ(combo->currentText().toStdString(), "12/09/24,12/15/24");
  combo->showPopup();
  ui::testing::shoot(*combo->view()->window(), "date-ranges");
  combo->hidePopup();

  auto single = made<aarDateTextcombo>("aarDateTextcombo");
  ASSERT_TRUE(single);
  single->setProperty("Operator", "Between");  // changes nothing here
  ASSERT_EQ(single->count(), 5);
  EXPECT_EQ(single->itemText(2).toStdString(), "Yesterday");
  // Setting the value selects the row that stands for the same date: the day before 12/15/24 is
  // Yesterday, row 2.
  single->setProperty("Value", "12/14/24");
  EXPECT_EQ(single->currentIndex(), 2);
}

TEST_F(DateWidgetsTest, TheSampleMakesComboListsTheMakesAndClosesItsResult) {
  {
    // The inner block destroys the combo before the last check, as its cursor cmake must close
    // with it.
    auto makes = made<aarcarmakecbo>("aarcarmakecbo");
    ASSERT_TRUE(makes);
    EXPECT_EQ(makes->count(), 14);
    EXPECT_EQ(makes->itemText(1).toStdString(), "Audi");
    EXPECT_TRUE(rt::session().find("cmake"));
  }
  EXPECT_FALSE(rt::session().find("cmake"));
}

}  // namespace
}  // namespace editor
