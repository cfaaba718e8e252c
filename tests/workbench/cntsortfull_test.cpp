// The Sort/Group tab and the Group Options dialog as widgets: made through the layer classes, two tabs
// over one request agreeing after each change, the keys, the row pictures, a locked drag, and the
// dialog's pages and buttons.
#include "workbench/cntsortfull.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <filesystem>
#include <functional>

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
  // Narrow, the available side goes; wide again, the list comes back through its redraw timer, once.
  docked.resize(544, 220);
  EXPECT_TRUE(docked.List1->isHidden());
  EXPECT_FALSE(docked.Timer1->enabled());
  docked.resize(545, 220);
  EXPECT_TRUE(docked.List1->isHidden());
  ASSERT_TRUE(docked.Timer1->enabled());
  EXPECT_EQ(docked.Timer1->interval(), 100);
  emit docked.Timer1->timer();
  EXPECT_FALSE(docked.List1->isHidden());
  EXPECT_FALSE(docked.Timer1->enabled()) << "the timer is off afterwards";
}

// Every way the available list adds takes all of its selected rows: Ins, a double-click and "Sort by this
// item"; "Group by this item..." groups the line it adds after the current one and no other, and is greyed
// for a type that is no report. Locked sorts add nothing.
TEST_F(SortPanelTest, TheAvailableListAddsEverySelectedRow) {
  auto selectAll = [this] {
    docked.List1->clearSelection();
    for (int i = 0; i < 3; ++i) docked.List1->item(i)->setSelected(true);
  };
  auto sorts = [](const model::orequest& r) {
    Texts out;
    for (size_t n = 1; n <= r.sorts()->Count(); ++n) out.push_back(sortLine(r, static_cast<int>(n))->caption());
    return out;
  };
  using Way = std::function<void()>;
  const std::pair<const char*, Way> ways[] = {
      {"Ins", [this] { key(docked.List1, Qt::Key_Insert); }},
      {"double-click", [this] { emit docked.List1->itemDoubleClicked(docked.List1->item(0)); }},
      {"menu", [this] {
         QMenu* menu = docked.availableMenu();
         ASSERT_EQ(menu->actions().size(), 2);
         menu->actions()[0]->trigger();
         delete menu;
       }},
  };
  for (const auto& [what, way] : ways) {
    auto r = open({});
    ASSERT_GE(docked.List1->count(), 3) << what;
    const Texts all = rows(docked.List1);
    const Texts chosen(all.begin(), all.begin() + 3);
    selectAll();
    way();
    EXPECT_EQ(sorts(*r), chosen) << what;
    EXPECT_EQ(rows(floating.List2).size(), 3u) << what;
  }

  auto r = open({"Amount", "Qty", "Name", "Price"});
  auto menuEnabled = [this] {
    QMenu* menu = docked.availableMenu();
    std::vector<bool> out;
    for (QAction* a : menu->actions()) out.push_back(a->isEnabled());
    delete menu;
    return out;
  };
  docked.List1->item(0)->setSelected(true);
  r->set("OutputType", text("Spreadsheet-Excel (XLS)"));
  forms.Requery(0);
  docked.List1->item(0)->setSelected(true);
  EXPECT_EQ(menuEnabled(), (std::vector<bool>{true, false})) << "groups belong to reports";
  r->set("OutputType", text("Report-Columns"));
  forms.Requery(0);
  docked.List2->setCurrentRow(1);
  docked.List2->item(1)->setSelected(true);
  docked.List1->clearSelection();
  docked.List1->item(0)->setSelected(true);
  const std::string added = docked.List1->cell(0, 0);
  std::vector<bool> before;
  for (int n = 1; n <= 4; ++n) before.push_back(sortLine(*r, n)->grouped());
  QMenu* menu = docked.availableMenu();
  menu->actions()[1]->trigger();
  delete menu;
  ASSERT_EQ(r->sorts()->Count(), 5u);
  EXPECT_EQ(sortLine(*r, 3)->caption().rfind(added, 0), 0u) << "placed after the current line";
  EXPECT_TRUE(sortLine(*r, 3)->grouped());
  const std::vector<bool> others = {sortLine(*r, 1)->grouped(), sortLine(*r, 2)->grouped(), sortLine(*r, 4)->grouped(),
                                    sortLine(*r, 5)->grouped()};
  EXPECT_EQ(others, before) << "no other line changes";

  r = open({"-Amount"});
  lockForBob(*r);
  forms.Requery(0);
  ASSERT_GT(docked.List1->count(), 0);
  docked.List1->item(0)->setSelected(true);
  key(docked.List1, Qt::Key_Insert);
  emit docked.List1->itemDoubleClicked(docked.List1->item(0));
  EXPECT_EQ(r->sorts()->Count(), 1u) << "locked sorts add nothing";
  EXPECT_EQ(menuEnabled(), (std::vector<bool>{false, false}));
}

TEST_F(SortPanelTest, RowPicturesAreShipped) {
  for (const char* file : {"wbUp.gif", "wbdown.gif", "WBUP.GIF", "sortvaz.bmp", "sortvza.bmp", "sortv19.bmp",
                           "sortv91.bmp", "sortvjd.bmp", "sortvdj.bmp"}) {
    std::optional<std::string> path = shell::findFile(std::string("BMPS\\") + file);
    ASSERT_TRUE(path) << file;
    EXPECT_FALSE(QImage(QString::fromStdString(*path)).isNull()) << file;
  }
  // The direction buttons show the pictures of the current line's type, not their stand-in texts.
  open({"-Amount"});
  docked.List2->setCurrentRow(0);
  for (ui::vxcmdbtn* b : {docked.cmdAscending, docked.cmdDescending}) {
    EXPECT_FALSE(b->icon().isNull()) << b->objectName().toStdString();
    EXPECT_TRUE(b->text().isEmpty()) << b->text().toStdString();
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
