// The in-place filter-line editor's panel, made by class name and driven through its members offscreen.

#include "editor/filters/filterlinewindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <filesystem>

#include "../../ui/uitest.h"
#include "editor/expressioneditorform.h"
#include "editor/ask/frmvxselect.h"
#include "shell/filecase.h"
#include "filterlinefixture.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "ui/vxzoomexp.h"

namespace editor {
namespace {

using namespace editor::testing;

// Drives the panel as a user would: a request is loaded with Requery, a line is opened with
// ShowRow, and the child widgets, found by object name, then receive clicks, keys and list
// choices. Results are read from the widgets, from the panel's state and from the filter lines the
// request saves. Menus and dialogs run their own event loop and hold up the call that opens them,
// so the code that answers them is queued before the click or key. The host calls go to the
// recorder inherited from the fixture.
class FilterLinePanelTest : public FilterLineFixture {
 protected:
  FilterLinePanelTest() {
    // Qt needs the application object before the first widget is constructed.
    ui::testing::offscreenApp();
    // The pictures where the program finds them.
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("BMPS"));
    for (const char* f : {"check.bmp", "excelno.bmp", "downarrow.bmp"})
      fs::copy_file(fs::path(KV_SOURCE_DIR) / "data/files/BMPS" / f, dir.file(std::string("BMPS/") + f));
    // Creation can leave this null, and a constructor cannot use a fatal gtest assertion, so each
    // test asserts the panel before touching it.
    panel = ui::newobjAs<cfilterlineedit>("cfilterlineedit", "filtline");
    if (panel) {
      panel->setHost(&hostCalls);
      panel->resize(760, 22);
    }
  }
  template <class W>
  W* member(const char* name) {
    W* w = panel->findChild<W*>(name);
    // Fatal assertions work only in functions that return void, so a missing member is reported
    // here and null is returned.
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void pick(QComboBox* box, const std::string& entry) {
    const int i = box->findText(QString::fromStdString(entry));
    ASSERT_GE(i, 0) << entry;
    box->setCurrentIndex(i);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    emit box->activated(i);
  }

  // Runs `act` on the pop-up menu that is up once the event loop runs again; the menu closes afterwards.
  static void whenMenu(std::function<void(QMenu&)> act) {
    // A zero timer fires only when an event loop next runs, which is the menu's own loop once it
    // is open. whenMenu must therefore be called before the action that opens the menu.
    QTimer::singleShot(0, [act] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      ASSERT_NE(menu, nullptr);
      act(*menu);
      // A menu in which nothing was chosen would keep its loop running, and the click that opened
      // it would not return.
      if (menu->isVisible()) menu->close();
    });
  }
  // The entries of a menu, a marked one with "*" in front.
  static std::vector<std::string> entries(const QMenu& menu) {
    std::vector<std::string> out;
    for (const QAction* a : menu.actions()) out.push_back((a->isChecked() ? "*" : "") + a->text().toStdString());
    return out;
  }
  static void choose(QMenu& menu, const std::string& entry) {
    for (QAction* a : menu.actions())
      if (a->text().toStdString() == entry) {
        // As the keyboard chooses it: the entry highlighted, then Enter.
        menu.setActiveAction(a);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&menu, &enter);
        return;
      }
    ADD_FAILURE() << "no entry " << entry;
  }
  void sendKey(QWidget* to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &press);
  }
  // A line of Make, with the item's values offered as a list.
  std::shared_ptr<model::orequest> makeLine(const char* rel, const char* value) {
    auto r = request("Detail", {{"Make", ""}, {"Sale Amount", ""}});
    r->filters()->additem("Make", "Is", rel, value);
    panel->Requery(r);
    // The first ShowRow is needed to get at the line's DataItem. The two properties are set on
    // that item, and the second ShowRow below opens the line again with them in force.
    EXPECT_TRUE(panel->ShowRow(1));
    panel->state().DataItem->setProperty("FilterValidateList", rt::Value::logical(true));
    panel->state().DataItem->setProperty("File1", rt::Value::text(""));
    EXPECT_TRUE(panel->ShowRow(1));
    panel->show();
    // Keyboard focus is given only inside the active window, so without this a later setFocus
    // would not deliver its focus event.
    QApplication::setActiveWindow(panel.get());
    return r;
  }

  std::unique_ptr<cfilterlineedit> panel;
};

TEST_F(FilterLinePanelTest, MembersInTabOrderWithTheirHelp) {
  ASSERT_NE(panel, nullptr);
  const std::vector<std::pair<const char*, int>> members = {
      {"cboItem", 1901}, {"cmdIS", 1903},     {"cboRel", 1902},     {"txtValue", 1905},  {"cboOtherItems", 1904},
      {"cmdRuntime", 1906}, {"chkAsk", 1909}, {"cboRuntime", 1907}, {"cmdAccept", 1911}, {"cmdCancel", 1910}};
  // The walk starts at the first member and follows the focus chain, so the table's order is the
  // expected tab order; a widget slipped in between fails the name check.
  QWidget* w = member<QWidget>("cboItem");
  for (const auto& [name, help] : members) {
    SCOPED_TRACE(name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName().toStdString(), name);  // the next in the tab order
    auto* control = dynamic_cast<ui::BaseControl*>(w);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->vxhelpno.asNumber(), help);
    EXPECT_FALSE(w->toolTip().isEmpty());
    EXPECT_EQ(w->focusPolicy(), Qt::StrongFocus);
    w = w->nextInFocusChain();
  }
  EXPECT_EQ(member<QWidget>("cboItem")->toolTip().toStdString(),
            "Select the data item to be used in the filter (list is sorted by request items, related items and all "
            "other data items)");
  EXPECT_TRUE(member<QPushButton>("cmdAccept")->text().isEmpty());
  EXPECT_FALSE(member<QPushButton>("cmdAccept")->icon().isNull());
  EXPECT_FALSE(member<QPushButton>("cmdCancel")->icon().isNull());
}

TEST_F(FilterLinePanelTest, EditingALineThroughTheMembers) {
  ASSERT_NE(panel, nullptr);
  auto r = request("Detail", {{"Make", ""}, {"Sale Amount", ""}});
  r->filters()->additem("Make", "Is", "Like", "F");
  panel->Requery(r);
  ASSERT_TRUE(panel->ShowRow(1));
  // isVisible is true only when the parents are shown too, so the checks on the run-time list mean
  // nothing until the panel itself is up.
  panel->show();
  auto* runtime = member<QComboBox>("cboRuntime");
  EXPECT_FALSE(runtime->isVisible());
  EXPECT_EQ(member<QComboBox>("cboItem")->currentText().toStdString(), "Make");
  EXPECT_EQ(member<QLineEdit>("txtValue")->text().toStdString(), "F");

  pick(member<QComboBox>("cboRel"), "Contain");
  EXPECT_EQ(member<QPushButton>("cmdIS")->text().toStdString(), "Does");
  member<QPushButton>("cmdIS")->click();
  EXPECT_EQ(member<QPushButton>("cmdIS")->text().toStdString(), "Does not");
  member<QLineEdit>("txtValue")->setText("ord");
  member<QCheckBox>("chkAsk")->click();
  EXPECT_TRUE(runtime->isVisible());
  pick(runtime, "Value Required");
  member<QPushButton>("cmdAccept")->click();
  EXPECT_EQ(hostCalls.calls, (std::vector<std::string>{"clearInFilter", "Hide"}));
  const model::FilterLine line = saved(r)[0];
  EXPECT_EQ(line.opr, "Contains");
  // The caption read "Does not", yet the line is stored with the same negation word as other
  // relationships; only the operator tells that it is a Contains line.
  EXPECT_EQ(line.negation, "Is Not");
  EXPECT_EQ(line.value, "ord");
  EXPECT_TRUE(line.asked);
  EXPECT_TRUE(line.required);

  // Choosing another type of item through the list resets the relationship.
  ASSERT_TRUE(panel->ShowRow(1));
  // Make holds text and Sale Amount a number, so the Contain relationship and the typed "ord"
  // cannot carry over.
  pick(member<QComboBox>("cboItem"), "Sale Amount");
  EXPECT_EQ(member<QComboBox>("cboRel")->currentText().toStdString(), "Equal to");
  EXPECT_TRUE(member<QLineEdit>("txtValue")->text().isEmpty());

  // Esc in the value box discards: an added line goes.
  panel->CancelFilter();
  // The same steps as addLine in the fixture, done on the panel's own state. Because lAdding is
  // set, discarding removes the line, and the count returns from 2 to 1.
  r->filters()->additem("Choose Item", "Is", "Like", "");
  panel->state().lAdding = true;
  ASSERT_TRUE(panel->ShowRow(2));
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(member<QLineEdit>("txtValue"), &esc);
  EXPECT_EQ(panel->state().nRow, -1);
  EXPECT_EQ(r->filters()->Count(), 1u);
}

TEST_F(FilterLinePanelTest, ALockedLineLeavesOnlyDiscard) {
  ASSERT_NE(panel, nullptr);
  set("pf_user", text("BOB"));
  // The request belongs to ANN, so for BOB the lock applies.
  auto r = request("Detail", {{"Make", ""}});
  r->set("LockFilters", rt::Value::logical(true));
  r->filters()->additem("Make", "Is", "Like", "F");
  panel->Requery(r);
  ASSERT_TRUE(panel->ShowRow(1));
  // Only direct children are looked at, which leaves out the inner widgets that Qt builds inside
  // the combo boxes.
  for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    EXPECT_EQ(w->isEnabled(), w->objectName() == "cmdCancel") << w->objectName().toStdString();
}

TEST_F(FilterLinePanelTest, TheValueOptionsMenuMarksTheKindAndSwitchesIt) {
  ASSERT_NE(panel, nullptr);
  set("pf_expbldr", rt::Value::logical(true));
  auto* options = member<QPushButton>("cmdRuntime");
  EXPECT_TRUE(options->text().isEmpty());
  EXPECT_FALSE(options->icon().isNull());
  auto r = request("Detail", {{"Make", ""}, {"Sale Amount", ""}});
  r->filters()->additem("Make", "Is", "Like", "Ford");
  panel->Requery(r);
  ASSERT_TRUE(panel->ShowRow(1));
  panel->show();
  QApplication::setActiveWindow(panel.get());
  auto* value = member<QLineEdit>("txtValue");
  auto* others = member<QComboBox>("cboOtherItems");

  // Space on the button opens the menu; the line's kind is marked; "Empty" hides the box.
  std::vector<std::string> shown;
  whenMenu([&](QMenu& m) {
    shown = entries(m);
    choose(m, "Empty");
  });
  options->setFocus();
  // A Qt button clicks when Space is released, not when it is pressed, so both events are sent.
  sendKey(options, Qt::Key_Space);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  QApplication::sendEvent(options, &release);
  EXPECT_EQ(shown, (std::vector<std::string>{"*Value Only", "Empty", "Build Expression", "Another Data Item",
                                             "Choose from List...", "Dynamic"}));
  EXPECT_EQ(member<QComboBox>("cboRel")->currentText().toStdString(), "Blank");
  EXPECT_FALSE(value->isVisible());

  // Now "Empty" is marked; another item shows the list in the box's place, focused.
  whenMenu([&](QMenu& m) {
    shown = entries(m);
    choose(m, "Another Data Item");
  });
  options->click();
  EXPECT_EQ(shown[1], "*Empty");
  EXPECT_TRUE(others->isVisible());
  EXPECT_FALSE(value->isVisible());
  // The list takes over the exact rectangle of the hidden value box, so the rest of the row does
  // not shift.
  EXPECT_EQ(others->geometry(), value->geometry());
  EXPECT_TRUE(others->view()->isVisible());  // dropped down
  // The dropped list is itself a pop-up. Left open, it would be the active pop-up that whenMenu
  // finds, and the cast to a menu would give null.
  others->hidePopup();

  // Closing the menu without a choice on a Dynamic line keeps it so.
  whenMenu([&](QMenu& m) { choose(m, "Dynamic"); });
  options->click();

  EXPECT_EQ(value->text().toStdString(), "(dynamic)");
  // Nothing is chosen this time, so whenMenu closes the menu itself and the line must stay
  // Dynamic.
  whenMenu([&](QMenu& m) { shown = entries(m); });
  options->click();
  EXPECT_EQ(shown.back(), "*Dynamic");
  EXPECT_EQ(panel->state().FilterType, "Dynamic");
  panel->CancelFilter();
}

TEST_F(FilterLinePanelTest, BuildExpressionOpensTheExpressionEditorForTheFilter) {
  ASSERT_NE(panel, nullptr);
  set("pf_expbldr", rt::Value::logical(true));
  set("vx_seclvl", rt::Value::text("1"));
  makeLine("Like", "Ford");
  // The program's windows need the screen's host; a not-available message would be a window too.
  run->setHost(std::make_shared<ui::QtHost>());
  bool isTheDialog = false;
  std::string caption;
  whenMenu([&](QMenu& m) {
    // Queued from inside the menu handler and ahead of the choice, because the choice opens the
    // dialog and waits for it.
    ui::testing::whenModalIs<QWidget>([&](QWidget& top) {
      auto* e = dynamic_cast<windows::vxedtexp*>(&top);
      isTheDialog = e != nullptr;
      // Another window is closed at once so that the test fails on the flag below instead of
      // waiting for an answer.
      if (!e) return (void)top.close();
      caption = e->windowTitle().toStdString();
      e->cmdCancel->click();
    });
    choose(m, "Build Expression");
  });
  member<QPushButton>("cmdRuntime")->click();
  EXPECT_TRUE(isTheDialog) << "the Edit Expression dialog, not a not-available message";
  EXPECT_NE(caption.find("Filter"), std::string::npos) << caption;
  // The dialog was cancelled, yet the line is already of the expression kind; CancelFilter then
  // discards the open edit.
  EXPECT_EQ(panel->state().FilterType, "Expr");
  panel->CancelFilter();
  // The fixture's recording host goes back in place of the one that shows real windows.
  run->setHost(host);
}

TEST_F(FilterLinePanelTest, TheValueBoxPicksAndZooms) {
  ASSERT_NE(panel, nullptr);
  for (const char* ext : {".DBF", ".FPT", ".cdx"})
    std::filesystem::copy_file(std::filesystem::path(KV_BINARY_DIR) / "install/SAMPLE" / (std::string("MAKES") + ext),
                               dir.file(std::string("MAKES") + ext));
  // The list of values is read from the MAKES table just copied, which has to be found through the
  // search path.
  rt::current().get<shell::SearchPath>().folders.push_back(dir.path());
  makeLine("Like", "Ford");
  auto* value = member<ui::vxtextbox>("txtValue");

  // Entering the box selects its whole text and puts its tooltip on the status line.
  value->setFocus();
  EXPECT_EQ(value->selectedText().toStdString(), "Ford");
  EXPECT_EQ(host->status(), "A pick-list of values is available by pressing F2. Or type values in if you prefer.");

  // F2 opens the Data Item Values list on the item's values, titled with the item.
  std::string title;
  int rows = 0;
  ui::testing::whenModalIs<windows::frmvxselect>([&](windows::frmvxselect& f) {
    title = f.windowTitle().toStdString();
    rows = f.lstBrowse->model()->rowCount();
    // Model rows count from 0, so this picks the third of the 14 values, BMW.
    f.lstBrowse->setCurrentIndex(f.lstBrowse->model()->index(2, 0));
    f.cmdOK->click();
  });
  sendKey(value, Qt::Key_F2);
  EXPECT_EQ(title, "Make");
  EXPECT_EQ(rows, 14);
  EXPECT_EQ(value->text().toStdString(), "BMW");

  // The shortcut menu (Shift+F10) offers the zoom editor, which edits the box's text in upper case for a
  // "!" format.
  panel->state().DataItem->setProperty("FilterFormat", rt::Value::text("!"));
  // The format was set on an item whose line is already open, so the line is shown again to take
  // it up. This also keeps BMW out of the way, as the zoom editor below replaces the whole text.
  ASSERT_TRUE(panel->ShowRow(1));
  std::vector<std::string> shown;
  std::string zoomTitle;
  whenMenu([&](QMenu& m) {
    shown = entries(m);
    ui::testing::whenModalIs<ui::vxzoomexp>([&](ui::vxzoomexp& z) {
      zoomTitle = z.windowTitle().toStdString();
      EXPECT_TRUE(z.state().edt_upper);
      EXPECT_FALSE(z.state().builderShown());
      z.edtEditExp->setPlainText("BMW,AUDI");
      z.cmdOK->click();
    });
    choose(m, "Zoom...");
  });
  value->setFocus();
  sendKey(value, Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(shown, (std::vector<std::string>{"Zoom...", "Choose from list..."}));
  EXPECT_EQ(zoomTitle, "Filter Values");
  EXPECT_EQ(value->text().toStdString(), "BMW,AUDI");
  // The zoomed text reaches the editor's state straight away, without waiting for the accept
  // button.
  EXPECT_EQ(panel->state().Value, "BMW,AUDI");
  panel->CancelFilter();
}

TEST_F(FilterLinePanelTest, ADateIsTypedIntoItsMask) {
  ASSERT_NE(panel, nullptr);
  // With the century on, a date has a four-digit year, which gives the ten-character sample
  // 99/99/9999 checked below.
  rt::current().sets().century = true;
  auto r = request("Detail", {{"Sale Date", ""}});
  r->filters()->additem("Sale Date", "Is", "Equal to", "");
  panel->Requery(r);
  ASSERT_TRUE(panel->ShowRow(1));
  panel->show();
  QApplication::setActiveWindow(panel.get());
  auto* value = member<ui::vxtextbox>("txtValue");
  EXPECT_EQ(value->text().toStdString(), "99/99/9999");  // the sample, gone on entry
  value->setFocus();
  EXPECT_EQ(value->text().toStdString(), "");
  for (char c : std::string("01022024")) {
    // Each event carries the key code and its character, since a text box inserts the event's
    // text. Only the eight digits are sent; the mask supplies the slashes, so 01022024 reads
    // 01/02/2024.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
    QApplication::sendEvent(value, &key);
  }
  EXPECT_EQ(value->text().toStdString(), "01/02/2024");
  member<QPushButton>("cmdAccept")->click();
  EXPECT_EQ(saved(r)[0].value, "01/02/2024");
}

TEST_F(FilterLinePanelTest, Picture) {
  ASSERT_NE(panel, nullptr);
  auto r = request("Detail", {{"Make", ""}, {"Sale Amount", ""}});
  // The last argument marks the line as asked, so the run-time list is part of the picture.
  r->filters()->additem("Make", "Is", "Exactly Like", "Ford", true);
  panel->Requery(r);
  ASSERT_TRUE(panel->ShowRow(1));
  ui::testing::shoot(*panel, "filter-line-inplace");
}

// The panel with its value-options menu open below the button, as one picture.
TEST_F(FilterLinePanelTest, PictureOfTheValueOptions) {
  ASSERT_NE(panel, nullptr);
  if (qgetenv("KV_SHOTS").isEmpty()) GTEST_SKIP() << "pictures are taken when KV_SHOTS names a folder";
  set("pf_expbldr", rt::Value::logical(true));
  makeLine("In the List:", "Ford,Toyota");
  whenMenu([&](QMenu& m) {
    // Both pictures are taken inside the handler, while the menu is still open.
    const QPixmap row = panel->grab(), menu = m.grab();
    const QPoint at = panel->mapFromGlobal(m.pos());
    // The picture reaches down to the lower of the two bottoms plus 4 pixels: a 22-pixel row with
    // a 130-pixel menu starting at 22 gives max(22, 152) + 4 = 156. The width stays that of the
    // panel.
    QPixmap both(panel->width(), std::max(row.height(), at.y() + menu.height()) + 4);
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawPixmap(0, 0, row);
    p.drawPixmap(at, menu);
    // Painting has to end before the pixmap is handed to the label.
    p.end();
    QLabel picture;
    picture.setPixmap(both);
    picture.resize(both.size());
    ui::testing::shoot(picture, "filter-value-options");
  });
  member<QPushButton>("cmdRuntime")->click();
  panel->CancelFilter();
}

}  // namespace
}  // namespace editor
