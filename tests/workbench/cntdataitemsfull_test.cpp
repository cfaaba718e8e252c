// The Data Items tab as a widget: made by its layer class, the docked and the floating tab over one request
// agreeing after each change made in either, the keys, the summary strip, the rights and the lock.
#include "workbench/cntdataitemsfull.h"

#include <gtest/gtest.h>

#include <QApplication>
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
