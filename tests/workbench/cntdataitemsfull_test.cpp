// The Data Items tab as a widget: made by its layer class, the docked and the floating tab over one request
// agreeing after each change made in either, the keys, the summary strip, the rights and the lock.
#include "workbench/cntdataitemsfull.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>

#include "../ui/uitest.h"
#include "dataitemsfixture.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/vx80listbox.h"
#include "workbench/cntsumbuttons.h"

namespace workbench {
namespace {

using namespace dataitemstest;

Texts listRows(const ui::vx80listbox* list) {
  Texts out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->cell(i, 0));
  return out;
}

int rowOf(const ui::vx80listbox* list, const std::string& name) {
  for (int i = 0; i < list->count(); ++i)
    if (list->cell(i, 2) == name) return i;
  ADD_FAILURE() << "no row " << name;
  return -1;
}

void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, k, m);
  QApplication::sendEvent(w, &press);
}

class DataItemsPanelTest : public DataItemsFixture {
 protected:
  DataItemsPanelTest() {
    ui::testing::offscreenApp();
    docked = ui::newobjAs<cntdataitemsfull>("cntdataitemsfull_rdf", "vxui");
    floating = std::make_unique<cntdataitemsfull>();
    window.tabs.clear();
    for (cntdataitemsfull* p : {docked.get(), floating.get()}) {
      p->setHost(&window);
      p->resize(760, 260);
      p->show();
      window.tabs.push_back([this, p] { p->Requery(current); });
    }
  }
  void open(const std::shared_ptr<model::orequest>& r) {
    current = r;
    window.Requery(0);
  }
  // The floating tab's rows, as the form set shows them once it is the one shown.
  Texts other() {
    window.Requery(kItemsPage);
    return listRows(floating->List2);
  }
  void pick(const std::string& name) {
    docked->List1->clearSelection();
    docked->List1->setCurrentRow(rowOf(docked->List1, name));
  }

  std::unique_ptr<cntdataitemsfull> docked, floating;
  std::shared_ptr<model::orequest> current;
};

TEST_F(DataItemsPanelTest, TwoTabsAgreeAfterEachChange) {
  ASSERT_NE(docked, nullptr) << "made through its layer class";
  auto r = request("Detail", {"Amount", "Region"});
  open(r);
  EXPECT_EQ(listRows(docked->List2), (Texts{"Amount", "Region"}));
  EXPECT_EQ(docked->List2->cell(0, 1), " 10");
  EXPECT_EQ(docked->lblLine1->text().toStdString(), "25");
  EXPECT_EQ(docked->lblLine1Cap->text().toStdString(), "Length:");
  EXPECT_FALSE(docked->SumButtons->isVisibleTo(docked.get())) << "a detail request";
  EXPECT_FALSE(docked->cmdDictionary->isVisibleTo(docked.get())) << "the administrator program is not here";

  // Ins adds after the current column; the other tab shows it.
  docked->List2->setCurrentRow(0);
  pick("Coast");
  key(docked->List1, Qt::Key_Insert);
  EXPECT_EQ(other(), (Texts{"Amount", "Coast", "Region"}));
  // Ctrl+Down moves the current column down.
  docked->List2->setCurrentRow(1);
  key(docked->List2, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(listRows(floating->List2), (Texts{"Amount", "Region", "Coast"})) << "a move re-queries both";
  // Hide in the floating tab.
  floating->List2->setCurrentRow(0);
  floating->cmdHide->click();
  EXPECT_EQ(floating->cmdHide->text().toStdString(), "&Show");
  window.Requery(kItemsPage);
  EXPECT_EQ(listRows(docked->List2), (Texts{"Amount (hidden)", "Region", "Coast"}));
  // Del removes it.
  docked->List2->setCurrentRow(2);
  key(docked->List2, Qt::Key_Delete);
  EXPECT_EQ(other(), (Texts{"Amount (hidden)", "Region"}));
  EXPECT_EQ(r->columns()->Count(), 2u);
}

TEST_F(DataItemsPanelTest, TheSummaryStripAddsTheSelectedItem) {
  auto r = request("Summary");
  open(r);
  ASSERT_TRUE(docked->SumButtons->isVisibleTo(docked.get()));
  docked->List1->clearSelection();
  docked->List1->setCurrentRow(-1);
  docked->logic().availableCurrent = -1;
  docked->SumButtons->cmdSum->click();
  EXPECT_EQ(r->columns()->Count(), 0u) << "nothing selected, nothing added";

  pick("Amount");
  docked->showState();
  ASSERT_TRUE(docked->SumButtons->cmdSum->isEnabled());
  docked->SumButtons->cmdSum->click();
  ASSERT_EQ(r->columns()->Count(), 1u);
  EXPECT_EQ(docked->logic().selected.size(), 1u);
  EXPECT_EQ(docked->List2->count(), 1);
  EXPECT_EQ(docked->List2->cell(0, 2), "Sum");
}

TEST_F(DataItemsPanelTest, ALockDisablesEveryChange) {
  auto r = request("Detail", {"Amount"});
  r->set("LockDataItems", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  app->addProperty("UserLogon", text("BOB"));
  open(r);
  for (QWidget* w : std::initializer_list<QWidget*>{docked->cmdAdd, docked->cmdRemove, docked->cmdHide, docked->cmdNew})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_FALSE(docked->List2->moverBars());
  pick("Coast");
  key(docked->List1, Qt::Key_Insert);
  docked->List2->setCurrentRow(0);
  key(docked->List2, Qt::Key_Delete);
  EXPECT_EQ(other(), (Texts{"Amount"}));
}

// A double click adds the row under the pointer; afterwards no row is current, so that a second double
// click on another row adds that row and not the one that moved up into the first one's place.
TEST_F(DataItemsPanelTest, ADoubleClickAddsTheRowItIsOn) {
  auto r = request("Detail", {"Amount"});
  open(r);
  const Texts before = listRows(docked->List1);
  ASSERT_GE(before.size(), 3u);
  const std::string first = docked->List1->cell(0, 2), third = docked->List1->cell(2, 2);
  docked->List1->setCurrentRow(0);
  emit docked->List1->itemDoubleClicked(docked->List1->item(0));
  EXPECT_EQ(listRows(docked->List2), (Texts{"Amount", first}));
  EXPECT_EQ(docked->List1->currentRow(), -1) << "no row left chosen";
  EXPECT_TRUE(docked->List1->selectedItems().isEmpty());
  // The second double click lands on the row that now holds the third item; the current row is elsewhere.
  const int at = rowOf(docked->List1, third);
  emit docked->List1->itemDoubleClicked(docked->List1->item(at));
  EXPECT_EQ(listRows(docked->List2), (Texts{"Amount", first, third}));
}

// The count of items selected and the line length under the selected list never overlap, and each shows
// its whole text, at any width the panel is given.
TEST_F(DataItemsPanelTest, TheCountAndTheLengthStandApart) {
  auto r = request("Detail", {"Amount", "Region", "Coast"});
  ASSERT_TRUE(r->columns()->additem("Amount Due", false, ""));
  open(r);
  ASSERT_EQ(docked->lblItemsSel->text().toStdString(), "4");
  for (int width : {420, 560, 760, 1000}) {
    SCOPED_TRACE(width);
    docked->resize(width, 300);
    const QWidget* parts[] = {docked->lblItemsSel, docked->lblItemsSelCap, docked->lblLine1Cap, docked->lblLine1};
    for (const QWidget* a : parts)
      for (const QWidget* b : parts)
        if (a != b) EXPECT_FALSE(a->geometry().intersects(b->geometry())) << a->objectName().toStdString() << " over " << b->objectName().toStdString();
    for (const ui::vx80label* l : {docked->lblItemsSel, docked->lblItemsSelCap, docked->lblLine1Cap, docked->lblLine1})
      EXPECT_GE(l->width(), QFontMetrics(l->font()).horizontalAdvance(l->text())) << l->objectName().toStdString();
    EXPECT_GE(docked->lblItemsSel->y(), docked->List2->geometry().bottom()) << "under the list";
    EXPECT_LE(docked->lblLine1->geometry().bottom(), docked->lblDesc->y()) << "above the description";
  }
}

TEST_F(DataItemsPanelTest, LooksRight) {
  auto r = request("Summary", {"Region", "Amount"});
  ASSERT_TRUE(r->columns()->additem("Amount Due", false, "Sum"));
  r->columns()->column(2)->setProperty("LinkedReport", text("L_AMOUNT"));
  open(r);
  docked->List2->setCurrentRow(1);
  pick("Coast");
  QApplication::processEvents();
  EXPECT_FALSE(docked->txtDesc->text().isEmpty());
  ui::testing::shoot(*docked, "workbench-data-items");
}

}  // namespace
}  // namespace workbench
