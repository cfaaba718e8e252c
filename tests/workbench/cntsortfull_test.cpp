// The Sort/Group tab and the Group Options dialog as widgets: made through the layer classes, two tabs
// over one request agreeing after each change, the keys, the row pictures, a locked drag, and the
// dialog's pages and buttons.
#include "workbench/cntsortfull.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTabWidget>
#include <filesystem>

#include "../ui/uitest.h"
#include "model/orequest.h"
#include "shell/filecase.h"
#include "summaryrequests.h"
#include "ui/basecontrols.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/vx80listbox.h"
#include "workbench/cnttabgroupfooter.h"
#include "workbench/frmreqgroupoptions.h"
#include "workbench/panelhost.h"

namespace workbench {
namespace {

using model::testing::text;
using Texts = std::vector<std::string>;

Texts rows(const ui::vx80listbox* list) {
  Texts out;
  for (int i = 0; i < list->count(); ++i) out.push_back(list->cell(i, 0));
  return out;
}

void key(QWidget* w, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, k, m);
  QApplication::sendEvent(w, &press);
}

// Both workbench windows as far as their tabs see them.
class FormSet : public PanelHost {
 public:
  void ShowChanges(bool, bool) override {}
  void Requery(int page) override {
    if (page == 0 || page == kSortPage)
      for (cntsortfull* p : panels) p->Requery(request);
  }
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  PanelHost* oForm() override { return this; }
  std::vector<cntsortfull*> panels;
  std::shared_ptr<model::orequest> request;
};

class SortPanelTest : public summarytest::SummaryFixture {
 protected:
  SortPanelTest() {
    // The installation's pictures, in the working folder as in an installation.
    std::filesystem::create_directory_symlink(KV_BINARY_DIR "/install/BMPS", dir.file("BMPS"));
    for (cntsortfull* p : {&docked, &floating}) {
      p->setHost(&forms);
      p->resize(640, 220);
      p->show();
      forms.panels.push_back(p);
    }
  }
  std::shared_ptr<model::orequest> open(const std::vector<std::string>& sorts) {
    auto r = withGroups(sorts);
    r->set("OutputType", text("Report-Columns"));
    forms.request = r;
    forms.Requery(0);
    return r;
  }
  // The offscreen application before the panels.
  struct App {
    App() { ui::testing::offscreenApp(); }
  } app_;
  FormSet forms;
  cntsortfull docked, floating;
};

TEST_F(SortPanelTest, TwoTabsAgreeAfterEachChange) {
  std::unique_ptr<cntsortfull> made = ui::newobjAs<cntsortfull>("cntsortfull_rdf", "vxui");
  ASSERT_NE(made, nullptr);
  auto r = open({"-Amount", "Region"});
  EXPECT_EQ(rows(docked.List2), (Texts{"Amount", "Region (Grouped)"}));
  EXPECT_EQ(docked.List2->cell(0, 1), "Number") << "the item's type beside the row";
  EXPECT_FALSE(docked.List2->rowPicture(0).isNull()) << "wbUp.gif";

  // Ins adds the selected available row after the current sort row; the other tab shows it.
  docked.List1->setCurrentRow(0);
  key(docked.List1, Qt::Key_Insert);
  EXPECT_EQ(rows(floating.List2), (Texts{"Amount", "Qty", "Region (Grouped)"}));
  // Ctrl+Down moves the current sort row.
  docked.List2->setCurrentRow(1);
  key(docked.List2, Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(rows(floating.List2), (Texts{"Amount", "Region (Grouped)", "Qty"}));
  // Del removes it.
  docked.List2->setCurrentRow(2);
  key(docked.List2, Qt::Key_Delete);
  EXPECT_EQ(rows(floating.List2), (Texts{"Amount", "Region (Grouped)"}));
  // Group on the first row.
  docked.List2->setCurrentRow(0);
  ASSERT_TRUE(docked.cmdGroup->isEnabled());
  docked.cmdGroup->click();
  EXPECT_EQ(rows(floating.List2), (Texts{"Amount (Grouped)", "Region (Grouped)"}));
  EXPECT_EQ(docked.cmdGroup->text().toStdString(), "Un&group");
  EXPECT_TRUE(docked.cmdOptions->isEnabled());

  ui::testing::shoot(docked, "workbench-sort-group");
  // Narrow, the available side goes.
  docked.resize(544, 220);
  EXPECT_TRUE(docked.List1->isHidden());
  docked.resize(545, 220);
  EXPECT_FALSE(docked.List1->isHidden());
}

TEST_F(SortPanelTest, RowPicturesAreShipped) {
  for (const char* file : {"wbUp.gif", "wbdown.gif", "WBUP.GIF"}) {
    std::optional<std::string> path = shell::findFile(std::string("BMPS\\") + file);
    ASSERT_TRUE(path) << file;
    EXPECT_FALSE(QImage(QString::fromStdString(*path)).isNull()) << file;
  }
}

TEST_F(SortPanelTest, ALockedDragMovesNothing) {
  auto r = open({"-Amount", "Region"});
  lockForBob(*r);
  forms.Requery(0);
  EXPECT_FALSE(docked.List2->moveRow(0, 1));
  EXPECT_EQ(rows(docked.List2), (Texts{"Amount", "Region (Grouped)"}));
  EXPECT_FALSE(docked.cmdAdd->isEnabled());
  EXPECT_FALSE(docked.cmdRemove->isEnabled());
  EXPECT_FALSE(docked.lblLocked->isHidden());
}

TEST_F(SortPanelTest, GroupOptionsDialog) {
  auto r = open({"Amount", "-Qty", "Region"});
  shell::ObjectArgs args{rt::Value::object(r), rt::Value::number(1), rt::Value::number(1)};
  std::unique_ptr<frmreqgroupoptions> d = ui::newobjAs<frmreqgroupoptions>("frmreqgroupoptions_rdf", "vxui", args);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(d->opened());
  d->setWindow(&forms);
  EXPECT_EQ(d->windowTitle().toStdString(), "Group Options for Amount");
  EXPECT_EQ(d->vxhelpno.asNumber(), 329);
  ASSERT_EQ(d->Pageframe->count(), 3);
  EXPECT_EQ(d->Pageframe->tabText(1).toStdString(), "Summary Calculations ");
  EXPECT_FALSE(d->cmdPrevious->isEnabled());
  ASSERT_TRUE(d->cmdNext->isEnabled());
  EXPECT_EQ(d->appearance->boxes[ShowGroupName]->text().toStdString(), "Show Amount");
  EXPECT_EQ(d->summaries->nGroup(), 1);
  EXPECT_EQ(d->grandTotals->nGroup(), kGrandTotal);

  // Clearing "Show Group Footer" disables the summaries page.
  d->appearance->boxes[ShowFooter]->click();
  EXPECT_FALSE(d->Pageframe->isTabEnabled(1));
  d->appearance->boxes[ShowFooter]->click();
  EXPECT_TRUE(d->Pageframe->isTabEnabled(1));
  d->appearance->boxes[NewPage]->click();
  ui::testing::shoot(*d, "group-options");
  d->cmdNext->click();
  EXPECT_EQ(d->windowTitle().toStdString(), "Group Options for Region");
  EXPECT_EQ(d->summaries->nGroup(), 3);
  EXPECT_EQ(rows(docked.List2)[2], "Region (Grouped)");
  EXPECT_EQ(docked.tab().current, 3) << "the tabs select the group's row";
  EXPECT_TRUE(sortLine(*r, 1)->isOn(model::crqstsortline::NewPage));
  d->cmdCancel->click();
  EXPECT_FALSE(d->isVisible());

  // A number that names no sort line opens nothing and says so.
  shell::ObjectArgs none{rt::Value::object(r), rt::Value::number(9), rt::Value::number(1)};
  auto missing = ui::newobjAs<frmreqgroupoptions>("frmreqgroupoptions_rdf", "vxui", none);
  ASSERT_NE(missing, nullptr);
  EXPECT_FALSE(missing->opened());
  EXPECT_EQ(host->status(), "There is no sort line 9 to show group options for.");
}

}  // namespace
}  // namespace workbench
