// The cross-tab items panel on the screen: a new request's controls, two panels over one request agreeing
// after changes made in either, a drag from the available list onto a slot, text from elsewhere left
// alone, the keyboard's way to every slot, the lock, and a picture of the panel.
#include "workbench/cntxtabitems.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFrame>
#include <QMimeData>
#include <filesystem>

#include "../editor/filters/filterlinefixture.h"
#include "../ui/uitest.h"
#include "model/crqstitem.h"
#include "runtime/expr/chars.h"
#include "ui/basecontrols.h"

namespace workbench {
namespace {

using model::testing::text;
using Texts = std::vector<std::string>;

// Either notification refills every panel from the one shared request. That is how a change made
// in one panel reaches the other, and the arguments play no part in it.
class FormSet : public PanelHost {
 public:
  void ShowChanges(bool, bool) override { requeryAll(); }
  void Requery(int) override { requeryAll(); }
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  void requeryAll() {
    for (cntxtabitems* p : panels) p->Requery(request);
  }
  // The pointers are borrowed: the fixture owns the panels and declares this host before them, so
  // it outlives them.
  std::vector<cntxtabitems*> panels;
  rt::ObjectRef request;
};

// The pictures where the program finds them, in another letter case; made before the panels.
struct Pictures {
  // The application comes first because the fixture builds this member just before its widgets.
  explicit Pictures(shell::testing::TempDir& dir) {
    ui::testing::offscreenApp();
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("Bmps"));
    // For example, rightarrow.bmp becomes Bmps/RIGHTARROW.BMP, while the panel asks for
    // BMPS\rightarrow.bmp. On a case-sensitive file system the icons therefore appear only if the
    // lookup ignores case.
    for (std::string f : {"rightarrow", "sorthaz", "sorthza"})
      fs::copy_file(fs::path(KV_SOURCE_DIR) / "data/files/BMPS" / (f + ".bmp"),
                    dir.file("Bmps/" + rt::chars::upper(f) + ".BMP"));
  }
};

class CrossTabPanelTest : public editor::testing::FilterLineFixture {
 protected:
  CrossTabPanelTest() {
    rt::WorkArea& items = *rt::session().find("_VXITEMS");
    // Records count from 1, so the last number is included. goTo must come first in each round,
    // because get and replace work on the current record.
    for (uint32_t r = 1; r <= items.table().recordCount(); ++r) {
      items.goTo(r);
      const std::string name = trimmed(items.get("rdi_name").asString());
      // Both flags are written on every record, true or false, so the tests do not depend on what
      // the dictionary held before. Make, Colour and Model may be axes; Sale Amount and Mileage
      // may be calculated.
      items.replace("rdi_xtaxis", rt::Value::logical(name == "Make" || name == "Colour" || name == "Model"));
      items.replace("rdi_xtcalc", rt::Value::logical(name == "Sale Amount" || name == "Mileage"));
    }
    // The items are loaded after the flags are written, so that the application sees the new
    // values.
    app->loaditems();
    for (cntxtabitems* p : {&docked, &floating}) {
      p->setHost(&window);
      p->resize(780, 300);
      window.panels.push_back(p);
    }
    // Only the docked panel is shown. The floating one is compared through its texts and its
    // enabled and checked states, which need no visible window.
    docked.show();
  }
  void open(const std::shared_ptr<model::orequest>& r) {
    window.request = r;
    window.requeryAll();
    QApplication::processEvents();
  }
  // The order is row item, column item, calculation, calculated item, X and Y sort direction, row
  // sums, column sums. "D" only means that the ascending button is not checked.
  static Texts state(const cntxtabitems& p) {
    return {p.txtRows->text().toStdString(),       p.txtColumns->text().toStdString(),
            p.cboCalcType->currentText().toStdString(), p.cboCalcFld->currentText().toStdString(),
            p.optXAscending->isChecked() ? "A" : "D", p.optYAscending->isChecked() ? "A" : "D",
            p.chkRowSums->isChecked() ? "rows" : "-",   p.chkColSums->isChecked() ? "columns" : "-"};
  }
  // The first row with exactly this name becomes current. If there is none, the test is marked as
  // failed but goes on with the old current row.
  void pick(cntxtabitems& p, const std::string& name) {
    for (int r = 0; r < p.lstAvail->count(); ++r)
      if (p.lstAvail->cell(r, 0) == name) return p.lstAvail->setCurrentRow(r);
    ADD_FAILURE() << "no " << name;
  }
  // A drop of the data onto a slot box, as the mouse would make it.
  static bool drop(CrossTabSlot& slot, QMimeData* data) {
    // Any point inside the box will do. As in a real drag, a refused enter event ends the attempt
    // and no drop is sent. The data stays with the caller.
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slot, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slot, &dropped);
    return dropped.isAccepted();
  }

  FormSet window;
  // Members are built in this order, and a QWidget made before the application would abort, so
  // pictures must stay above the panels.
  Pictures pictures{dir};
  cntxtabitems docked, floating;
};

TEST_F(CrossTabPanelTest, ANewRequestOpensOnlyTheRowSide) {
  open(request("Cross-Tab", {}));
  // An empty slot shows its prompt as text. The calculation starts as Count, which needs no item,
  // so that box is empty and disabled.
  EXPECT_EQ(state(docked), (Texts{"Select Row Item", "Select Column Item", "Count", "", "A", "A", "-", "-"}));
  for (QWidget* w : std::initializer_list<QWidget*>{docked.txtColumns, docked.cmdColumns, docked.optXSort, docked.optYSort,
                                                    docked.chkColSums, docked.cboCalcFld, docked.cmdRemove})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  for (QWidget* w : std::initializer_list<QWidget*>{docked.lstAvail, docked.cmdRows, docked.cboCalcType, docked.chkRowSums})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(docked.cmdRows->icon().isNull()) << "BMPS\\rightarrow.bmp";
  EXPECT_FALSE(docked.optXAscending->icon().isNull()) << "BMPS\\sorthaz.bmp";
  // The slot boxes only display their item: they cannot be typed in or focused, and the arrow
  // buttons serve the keyboard instead.
  EXPECT_EQ(docked.txtRows->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(docked.txtRows->isReadOnly());
}

TEST_F(CrossTabPanelTest, TwoPanelsAgreeAfterEveryChange) {
  open(request("Cross-Tab", {}));
  // The row arrow acts on the available list's item.
  pick(docked, "Make");
  // One click in the docked panel must change both, because its notification makes the host refill
  // them. A row item also opens the column side.
  docked.cmdRows->click();
  EXPECT_EQ(state(docked), state(floating));
  EXPECT_EQ(floating.txtRows->text().toStdString(), "Make");
  EXPECT_TRUE(floating.txtColumns->isEnabled());

  // A drag from the other panel's list onto its column box acts as its arrow.
  pick(floating, "Colour");
  // The caller owns the data that dragData returns, and drop() does not take it over, so the
  // pointer frees it at the end.
  std::unique_ptr<QMimeData> data(floating.lstAvail->dragData(floating.lstAvail->currentRow()));
  EXPECT_TRUE(drop(*floating.txtColumns, data.get()));
  EXPECT_EQ(state(docked), state(floating));
  EXPECT_EQ(docked.txtColumns->text().toStdString(), "Colour");

  docked.optYDescending->click();
  floating.chkRowSums->click();
  docked.chkColSums->click();
  docked.cboCalcType->setCurrentIndex(2);
  // Setting the index from code does not emit activated, which Qt keeps for choices by the user,
  // so the test sends it by hand. Index 2 is Sum, which opens the calculated item box that Count
  // kept closed.
  emit docked.cboCalcType->activated(2);
  EXPECT_TRUE(floating.cboCalcFld->isEnabled());
  const int mileage = floating.cboCalcFld->findText("Mileage");
  floating.cboCalcFld->setCurrentIndex(mileage);
  emit floating.cboCalcFld->activated(mileage);
  EXPECT_EQ(state(docked), state(floating));
  // The changes came from both panels: "D" from the docked Y button, "rows" from the floating one,
  // "columns" from the docked one.
  EXPECT_EQ(state(docked), (Texts{"Make", "Colour", "Sum", "Mileage", "A", "D", "rows", "columns"}));

  floating.cmdRemove->click();
  EXPECT_EQ(state(docked), state(floating));
  EXPECT_EQ(docked.txtRows->text().toStdString(), "Select Row Item");
  EXPECT_FALSE(docked.cmdRemove->isEnabled());
}

TEST_F(CrossTabPanelTest, TextFromElsewhereIsNotTaken) {
  auto r = request("Cross-Tab", {});
  open(r);
  QMimeData foreign;
  // "Make" is a valid axis item, so the refusal is due to where the data comes from and not to the
  // name.
  foreign.setText("Make");
  EXPECT_FALSE(drop(*docked.txtRows, &foreign));
  EXPECT_EQ(r->columns()->Count(), 0u);
  EXPECT_EQ(docked.txtRows->text().toStdString(), "Select Row Item");
}

TEST_F(CrossTabPanelTest, EverySlotIsReachedFromTheKeyboard) {
  // No request is open here: the focus policy belongs to the control and can be read while it is
  // disabled.
  for (QWidget* w : std::initializer_list<QWidget*>{docked.lstAvail, docked.cmdRows, docked.cmdColumns, docked.cmdRemove,
                                                    docked.cmdColRemove, docked.cboGroup, docked.cboCalcType,
                                                    docked.cboCalcFld, docked.cboCalcGroup})
    EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus) << w->objectName().toStdString();
  // The labels' access keys lead to the list and the arrows.
  EXPECT_EQ(docked.lblAvail->buddy(), docked.lstAvail);
  // A label's access key moves the focus to its buddy. The slot boxes take no focus, so the labels
  // point to the arrows.
  EXPECT_EQ(docked.lblRows->buddy(), docked.cmdRows);
  EXPECT_EQ(docked.lblColumns->buddy(), docked.cmdColumns);
  EXPECT_EQ(docked.cmdRemove->text().toStdString(), "&Remove");
}

TEST_F(CrossTabPanelTest, ALockedRequestIsShownWithEveryControlClosed) {
  auto r = request("Cross-Tab", {{"Make", ""}, {"Colour", ""}});
  // The lock and the user are both set before open(), since the panel takes its state from the
  // request when it is refilled.
  r->set("LockDataItems", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  open(r);
  EXPECT_EQ(docked.txtRows->text().toStdString(), "Make");
  EXPECT_EQ(docked.txtColumns->text().toStdString(), "Colour");
  for (QWidget* w : std::initializer_list<QWidget*>{docked.cmdRows, docked.cmdColumns, docked.cmdRemove,
                                                    docked.cmdColRemove, docked.txtRows, docked.txtColumns,
                                                    docked.cboGroup, docked.cboCalcType, docked.optXSort,
                                                    docked.optYSort, docked.chkRowSums, docked.chkColSums})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(docked.lblInstruction->text().toStdString(), "The request's owner has locked its data items.");
  pick(docked, "Model");
  std::unique_ptr<QMimeData> data(docked.lstAvail->dragData(docked.lstAvail->currentRow()));
  // The same kind of drag is accepted on an unlocked request, and Model is flagged as an axis
  // above, so only the lock can refuse it.
  EXPECT_FALSE(drop(*docked.txtRows, data.get()));
  EXPECT_EQ(trimmed(r->columns()->column(1)->text("Caption")), "Make");
}

TEST_F(CrossTabPanelTest, LooksRight) {
  auto r = request("Cross-Tab", {});
  open(r);
  pick(docked, "Make");
  docked.cmdRows->click();
  pick(docked, "Colour");
  docked.cmdColumns->click();
  // The logic is called directly, without the controls, so the host is asked to refill the panels
  // afterwards. The type is set before the item is looked up.
  docked.logic().CalcTypeValid(2);
  docked.logic().CalcFldValid(docked.cboCalcFld->findText("Sale Amount"));
  docked.logic().setRowSummary(true);
  docked.logic().setColumnSummary(true);
  window.requeryAll();
  QFrame frame;
  frame.resize(800, 320);
  docked.setParent(&frame);
  docked.move(10, 10);
  // setParent hides a widget, so the panel has to be shown again inside the frame.
  docked.show();
  QApplication::processEvents();
  EXPECT_EQ(state(docked), (Texts{"Make", "Colour", "Sum", "Sale Amount", "A", "A", "rows", "columns"}));
  ui::testing::shoot(frame, "workbench-crosstab-items");
  // The frame deletes its children when it goes out of scope, and docked is a fixture member, so
  // it must be detached first. An ASSERT placed between the two setParent calls could return early
  // and skip this.
  docked.setParent(nullptr);
}

}  // namespace
}  // namespace workbench
