// The In the List controls and pickers, the lookup box, the Between holder and the Filter Lookup Value
// dialog offscreen, each made by class name as adders and sites make them, and worked through their
// members as a person works them: clicks, keys, drops and the close box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>

#include "../../ui/uitest.h"
#include "editor/ask/charwidgets.h"
#include "editor/ask/inthelistwindows.h"
#include "editor/ask/txtdatedropdown.h"
#include "makesfixture.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "ui/newobj.h"
#include "ui/valuelistmodel.h"

namespace editor {
namespace {

using rt::Value;
using Lines = std::vector<std::string>;
using namespace windows;

// No runner is replaced here, so the real dialogs open. They are modal, so a test must register
// its whenModalIs handler before the call that opens one, and may use what the handler stored once
// that call returns.
class InTheListWindowsTest : public testing::MakesFixture {
 protected:
  InTheListWindowsTest() { ui::testing::offscreenApp(); }

  template <class T>
  std::unique_ptr<T> made(const char* className) {
    shell::ObjectArgs args;
    return ui::newobjAs<T>(className, "VXAARCTRLS", args);
  }
  // The rows are read in the order shown, so comparing them also checks the sorting.
  static Lines rows(const QListWidget& list) {
    Lines out;
    for (int i = 0; i < list.count(); ++i) out.push_back(list.item(i)->text().toStdString());
    return out;
  }
  // The selection is cleared first, and an entry must match exactly one row in full. A failed
  // check ends this helper only, and the calling test goes on with what was selected so far.
  static void select(QListWidget& list, const Lines& entries) {
    list.clearSelection();
    for (const std::string& e : entries) {
      const auto found = list.findItems(QString::fromStdString(e), Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1) << e;
      found.front()->setSelected(true);
    }
  }
  // A drop onto a list as the window system delivers it: the drag enters and moves over the list's
  // viewport, which takes drops for the list, and the data is dropped there.
  static bool drop(InTheListBox& onto, QMimeData* data) {
    // The events go to the viewport because a scrolling view gets its drag and drop events there.
    QWidget* target = onto.viewport();
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent event(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    // This helper owns the data, since no QDrag is there to free it. The events only point to it,
    // so it must live until the last one has been handled.
    delete data;
    // Acceptance alone is not enough: the drop must also have kept the copy action to count as
    // taken.
    return event.isAccepted() && event.dropAction() == Qt::CopyAction;
  }
  // The count goes by the title alone and runs over the whole test, so it never goes down.
  size_t limitMessages() const {
    size_t n = 0;
    for (const rt::Shown& s : host->shown()) n += s.title == "Filter Selection" ? 1 : 0;
    return n;
  }
};

TEST_F(InTheListWindowsTest, ThePanelMadeByNameWorksByClicksKeysAndDropsFromTheOtherListOnly) {
  auto panel = made<aarinthelistcontainer>("aarinthelistcontainer");
  ASSERT_TRUE(panel);
  // The members are looked up by object name, so a renamed child fails here even if the pointer of
  // the same name still works.
  for (const char* member : {"lstAvailable", "lstSelected", "cmdAdd", "cmdRemove", "lblFrom", "lblTo"})
    EXPECT_TRUE(panel->findChild<QWidget*>(member)) << member;
  panel->setProperty("nLimit", 2);
  // The method is called by name through Qt's meta-object, so it has to stay invokable with a
  // QString. The values go in unsorted to show that the list sorts them.
  for (const char* v : {"Volvo", "Audi", "BMW", "Fiat"}) QMetaObject::invokeMethod(panel.get(), "addavailable", Q_ARG(QString, v));
  // A child reports itself visible only after its parent has been shown.
  panel->show();
  EXPECT_TRUE(panel->lblFrom->isVisible());
  EXPECT_EQ(rows(*panel->lstAvailable), (Lines{"Audi", "BMW", "Fiat", "Volvo"}));

  // A drag from the available list onto the chosen list adds; the limit refuses the third.
  select(*panel->lstAvailable, {"Volvo", "BMW", "Fiat"});
  EXPECT_TRUE(drop(*panel->lstSelected, panel->lstAvailable->dragData()));
  EXPECT_EQ(panel->property("Selected").toString().toStdString(), "BMW\rFiat\r");
  EXPECT_EQ(limitMessages(), 1u);
  EXPECT_TRUE(panel->property("lWarningGiven").toBool());
  // Drops from the list itself or from elsewhere are not acted on.
  select(*panel->lstSelected, {"BMW"});
  EXPECT_FALSE(drop(*panel->lstSelected, panel->lstSelected->dragData()));
  // This data has only a text and does not come from the panel's lists, so it is refused although
  // Audi is a value the panel knows. The drop helper deletes it.
  auto* foreign = new QMimeData;
  foreign->setText("Audi");
  EXPECT_FALSE(drop(*panel->lstAvailable, foreign));
  EXPECT_EQ(rows(*panel->lstSelected), (Lines{"BMW", "Fiat"}));
  // Remove takes the highlighted value back; a double click on a chosen one does too.
  select(*panel->lstSelected, {"BMW"});
  panel->cmdRemove->click();
  EXPECT_EQ(panel->property("Selected").toString().toStdString(), "Fiat\r");
  // Emitting the signal stands in for the double click. Fiat is the only row left, so it is row 0.
  emit panel->lstSelected->itemDoubleClicked(panel->lstSelected->item(0));
  EXPECT_EQ(panel->property("Selected").toString().toStdString(), "");
  // Double-clicking a chosen value away also clears the warning flag, so the next time the limit
  // is passed it is reported again.
  EXPECT_FALSE(panel->property("lWarningGiven").toBool());
  EXPECT_EQ(rows(*panel->lstAvailable), (Lines{"Audi", "BMW", "Fiat", "Volvo"}));
  // The ampersand makes the next letter the button's Alt shortcut.
  EXPECT_EQ(panel->cmdAdd->text(), "&Add");
  EXPECT_EQ(panel->cmdRemove->text(), "&Remove");
}

TEST_F(InTheListWindowsTest, ThePickerAnswersByOkCancelEscAndTheCloseBox) {
  struct Case {
    const char* name;
    std::function<void(aarinthelistform&)> act;
    std::string answer;
  };
  // Esc and the close box are tried after the chosen list was cleared, so Ford in the answer shows
  // that the original selection was returned and not the edited one. With OK, Audi follows Ford
  // because it was added later.
  const std::vector<Case> cases = {
      {"OK", [](aarinthelistform& f) {
         select(*f.Interface->lstAvailable, {"Audi"});
         f.Interface->cmdAdd->click();
         f.cmdOK->click();
       }, "Ford\rAudi\r"},
      {"Esc", [](aarinthelistform& f) {
         f.Interface->clearselected();
         // The key goes to the dialog itself, since it is the dialog that closes on Esc.
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&f, &esc);
       }, "Ford\r"},
      {"the close box", [](aarinthelistform& f) {
         f.Interface->clearselected();
         f.close();
       }, "Ford\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string caption;
    // The handler serves one case and is registered anew in each round. The caption is copied out
    // because the dialog is gone by the time it is checked.
    ui::testing::whenModalIs<aarinthelistform>([&](aarinthelistform& f) {
      caption = f.windowTitle().toStdString();
      c.act(f);
    });
    EXPECT_EQ(vxinthelist("Audi\rBMW\rFord\r", "Ford\r", 3), c.answer);
    EXPECT_EQ(caption, "Choose up to 3 values");
  }
}

TEST_F(InTheListWindowsTest, ChooseOnAListEntryOpensThePickerAndShowsTheJoinedAnswer) {
  auto entry = made<aarInListListCombo>("aarInListListCombo");
  ASSERT_TRUE(entry);
  entry->setProperty("ControlSource", "flt_val[1]");
  entry->setProperty("cList", "Red,\"Smith, John\",Blue");
  // Blue is the current value, so the picker opens with it chosen and offers just the other two.
  entry->setProperty("Value", "Blue");
  entry->resize(300, 30);
  // The text box takes on the full height given to the control.
  EXPECT_EQ(entry->textbox->height(), 30);
  EXPECT_EQ(entry->cmdDoIt->text(), "Choose...");
  Lines offered;
  ui::testing::whenModalIs<aarinthelistform>([&](aarinthelistform& f) {
    offered = rows(*f.Interface->lstAvailable);
    select(*f.Interface->lstAvailable, {"Smith, John"});
    f.Interface->cmdAdd->click();
    f.cmdOK->click();
  });
  // The click returns only after the picker has closed, so the offered values and the answer can
  // be checked right after it.
  entry->cmdDoIt->click();
  EXPECT_EQ(offered, (Lines{"Red", "Smith, John"}));
  // The value with a comma is quoted when the answer is joined, so it can be split again into the
  // same two values.
  EXPECT_EQ(entry->textbox->text().toStdString(), "Blue,\"Smith, John\"");
  EXPECT_EQ(fltVal(), "Blue,\"Smith, John\"");
}

TEST_F(InTheListWindowsTest, PicturesOfThePickerAndTheLookupDialogOverTheSampleMakes) {
  auto entry = made<aarInListCombo>("aarInListCombo");
  ASSERT_TRUE(entry);
  entry->setProperty("cAlias", "MAKES");
  entry->setProperty("cField", "make_name");
  entry->setProperty("Value", "Audi,Volvo");
  Lines offered;
  ui::testing::whenModalIs<aarinthelistform>([&](aarinthelistform& f) {
    offered = rows(*f.Interface->lstAvailable);
    // The two makes are only highlighted and never added, and Cancel would drop them in any case,
    // so the value stays as it was.
    select(*f.Interface->lstAvailable, {"BMW", "Fiat"});
    ui::testing::shoot(f, "in-the-list");
    f.cmdCancel->click();
  });
  entry->cmdDoIt->click();
  // Fourteen makes less the two already in the value.
  EXPECT_EQ(offered.size(), 12u);
  EXPECT_EQ(entry->property("Value").toString().toStdString(), "Audi,Volvo");

  ui::testing::whenModalIs<frmLookupVal>([&](frmLookupVal& f) {
    EXPECT_EQ(f.windowTitle().toStdString(), "Filter Lookup Value");
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
    // The signal stands in for a click on the third row. The makes are sorted, so after Alfa Romeo
    // and Audi that is BMW, which the click puts in the text box.
    emit f.lstValues->clicked(f.lstValues->model()->index(2, 0));
    EXPECT_EQ(f.txtValue->text().toStdString(), "BMW");
    ui::testing::shoot(f, "filter-lookup-value");
    f.cmdOK->click();
  });
  const LookupAnswer a = lookupval("MAKES", "make_name", false, 0);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.value, "BMW");
  // The lookup closes its cursor before it returns.
  EXPECT_FALSE(rt::session().find("c1"));
}

TEST_F(InTheListWindowsTest, TheLookupBoxOpensOnShiftF10AndTheBetweenHolderWritesBothHalves) {
  auto box = made<aarlookupbox>("aarlookupbox");
  ASSERT_TRUE(box);
  EXPECT_EQ(box->toolTip().toStdString(), "Right-click to open pick list");
  box->controlsource = "flt_val[1]";
  box->setProperty("cTable", "MAKES");
  box->setProperty("cRowSource", "make_name");
  ui::testing::whenModalIs<frmLookupVal>([](frmLookupVal& f) {
    // The text is neither in the table nor free of quotes, and OK still hands it over unchanged.
    f.txtValue->setText("Zonda \"R\"");
    f.cmdOK->click();
  });
  // Shift+F10 is the usual key for a context menu, so it opens the pick list as the right click
  // does.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_F10, Qt::ShiftModifier);
  QApplication::sendEvent(box.get(), &key);
  EXPECT_EQ(fltVal(), "Zonda \"R\"");

  auto between = made<aarbetweencontainer>("aarbetweencontainer");
  ASSERT_TRUE(between);
  EXPECT_EQ(between->property("aarsizedt").toDouble(), 250);
  EXPECT_EQ(between->property("aarsizert").toDouble(), 250);
  EXPECT_EQ(between->label->text().toStdString(), ",");
  between->setProperty("aar_fltvar", "flt_val[1]");
  // The holder turns dates into text by the session's settings, so the century has to be on before
  // the halves are joined.
  t->sets().century = true;
  // The holder is the parent of both controls and deletes them, so they are made with plain new.
  // The two are of different classes, and the holder has to read the value of either.
  auto* from = new txtdatedropdown(between.get());
  from->SetValue(Value::date(rt::julianFromYmd(2026, 1, 31)));
  auto* to = new ui::vxtextbox(between.get());
  to->setValue(Value::date(rt::julianFromYmd(2026, 12, 1)));
  // Leaving the holder joins the two halves with a comma, returns the text and writes it to the
  // variable named in aar_fltvar.
  EXPECT_EQ(between->LostFocus().toStdString(), "01/31/2026,12/01/2026");
  EXPECT_EQ(fltVal(), "01/31/2026,12/01/2026");
}

}  // namespace
}  // namespace editor
