// The Workbench on an offscreen screen: the tab captions for the frame's width, the tabs a request
// enables, docking, undocking and rolling, leaving and activating tabs, the button bar's rows, captions, menu,
// Close and Template combo, the locks, the requery of both frames and the shut-down through the bar.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>

#include "editorfixture.h"
#include "model/lineitems.h"
#include "model/partlock.h"
#include "shell/handlers.h"
#include "workbench/cntdataitemsfull.h"
#include "workbench/cntpreview.h"
#include "workbench/cntreqbuttons.h"
#include "workbench/cntreqtabs.h"
#include "workbench/frmreqedit.h"
#include "workbench/workbenchrules.h"

namespace workbench {
namespace {

using namespace workbench::testing;
using model::testing::Row;
using model::testing::text;

// The widths stand in pairs on either side of each limit. From 586 the captions are full; from 585
// down to 551 both are shorter; from 550 to 521 the fourth loses Results; from 520 to 451 the
// first is Describe; at 450 the shortest set begins.
TEST(WorkbenchRules, TheCaptionsFollowTheFramesWidth) {
  struct Case {
    int width;
    const char* first;
    const char* fourth;
  } cases[] = {
      {586, "Describe Request", "Sort and \\<Group Results"}, {585, "Describe Req", "Sort/\\<Group Results"},
      {551, "Describe Req", "Sort/\\<Group Results"},        {550, "Describe Req", "Sort/\\<Group"},
      {521, "Describe Req", "Sort/\\<Group"},                {520, "Describe", "Sort/\\<Group"},
      {451, "Describe", "Sort/\\<Group"},                    {450, "Request", "Srt/\\<Grp"},
  };
  for (const Case& c : cases) {
    const auto captions = tabCaptions(c.width);
    EXPECT_EQ(captions[0], c.first) << c.width;
    EXPECT_EQ(captions[3], c.fourth) << c.width;
  }
  EXPECT_EQ(tabCaptions(530)[4], "\\<Output Results");
  // The number is padded on the left to ten characters: eight blanks and the two digits.
  EXPECT_EQ(rightAligned(42), "        42");
}

// Names the parts of the open editor: Form1 is the design window with the docked tabs, Form2 the
// floating Workbench. The accessors look at set on each call, so they follow a newly opened
// editor, but they dereference the cast unchecked and may be used only after open has succeeded.
class WorkbenchTest : public EditorTest {
 protected:
  cntreqtabs& docked() { return *dynamic_cast<cntreqtabs*>(&set->Form1()->Tabs()); }
  cntreqtabs& floating() { return *dynamic_cast<cntreqtabs*>(&set->Form2()->Tabs()); }
  frmreqedit& workbench() { return *dynamic_cast<frmreqedit*>(set->Form2()); }
  cntreqbuttons& buttons() { return *dynamic_cast<cntreqbuttons*>(&bar()); }
  std::vector<bool> enabled(cntreqtabs& tabs) {
    std::vector<bool> out;
    for (int i = 0; i < tabs.count(); ++i) out.push_back(tabs.isTabEnabled(i));
    return out;
  }
  // Puts a new preference object in place. AllowSpecial decides while the editor is being made
  // whether the frames have a sixth page, so this belongs before open.
  void allowSpecial(bool allowed) {
    auto preference = std::make_shared<model::opreference>();
    preference->setProperty("AllowSpecial", Value::logical(allowed));
    preference->setProperty("ShowSQL", Value::logical(true));
    app->addProperty("Preference", Value::object(preference));
  }
};

TEST_F(WorkbenchTest, MadeByNameTheWindowsHoldTheWorkbenchClasses) {
  ASSERT_NE(open(sales()), nullptr);
  EXPECT_NE(dynamic_cast<frmreqedit*>(set->Form2()), nullptr);
  EXPECT_NE(dynamic_cast<cntreqtabs*>(&set->Form1()->Tabs()), nullptr);
  EXPECT_NE(dynamic_cast<cntreqbuttons*>(&bar()), nullptr);
  EXPECT_GE(workbench().minimumWidth(), 406);
  EXPECT_EQ(workbench().minimumHeight(), 265);
  // Tab 6 is captioned only while the frame has six pages.
  docked().resize(600, 277);
  docked().Resize();
  EXPECT_EQ(docked().tabText(0), "Describe Request");
  EXPECT_EQ(docked().count(), 6);
}

TEST_F(WorkbenchTest, TheTabsARequestEnables) {
  struct Case {
    const char* what;
    const char* type;
    bool columns;
    std::vector<bool> tabs;
  } cases[] = {
      {"a request without data items", "Detail", false, {true, true, false, false, false, true}},
      {"a detail request with an item", "Detail", true, {true, true, true, true, true, true}},
      {"a cross-tab request", "Cross-Tab", true, {true, true, true, false, true, true}},
      {"a form-fill request", "Form Fill", true, {true, true, true, false, true, false}},
      {"a label request", "Labels", true, {true, true, true, true, true, true}},
  };
  allowSpecial(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Overwrites the request type by its position in the row, the fourth field; a change in the
    // order in which sales builds its row would break this.
    auto r = sales([&](Row& row) { row[3].second = text(c.type); }, c.columns);
    ASSERT_NE(open(r), nullptr);
    EXPECT_EQ(enabled(docked()), c.tabs);
    EXPECT_EQ(enabled(floating()), c.tabs);
    // The editor of one case is released before the next opens, because set is shared by all of
    // them.
    set->Release();
  }
}

TEST_F(WorkbenchTest, WithoutCustomProcessingBothFramesKeepFivePages) {
  allowSpecial(false);
  auto r = sales();
  ASSERT_NE(open(r), nullptr);
  EXPECT_EQ(docked().count(), 5);
  EXPECT_EQ(floating().count(), 5);
  EXPECT_EQ(enabled(docked()), (std::vector<bool>{true, true, true, true, true}));
  // The last item removed: tabs 3 to 5 go grey again; the sixth page does not come back.
  allowSpecial(true);
  r->columns()->remove(Value::number(1));
  // The removal above went straight to the request; this call is what has the tabs worked out
  // again, and with no item left those from 3 on turn grey.
  set->Form1()->ShowChanges();
  EXPECT_EQ(enabled(docked()), (std::vector<bool>{true, true, false, false, false}));
  EXPECT_EQ(docked().count(), 5);
}

TEST_F(WorkbenchTest, DockingAndUndockingLeaveThePendingChangesAsTheyWere) {
  ASSERT_NE(open(sales()), nullptr);
  EXPECT_TRUE(workbench().isShown());
  set->Form2()->Tabs().setActivePage(3);
  // Pressing the pin docks: the floating window hides, the state is stored as Hide, and the docked
  // tabs take over the active page, here 3. Releasing it below carries page 4 the other way.
  bar().setPinPressed(true);
  EXPECT_EQ(app->getuserpref("RequestWorkBenchState"), "Hide");
  EXPECT_FALSE(workbench().isShown());
  EXPECT_EQ(docked().ActivePage(), 3) << "the tab that was active on the floating frame";
  // Makes a change pending before the next switch, so that undocking can be seen to leave Save
  // enabled and the Close button captioned Cancel.
  set->Form1()->ShowChanges();
  docked().setActivePage(4);
  bar().setPinPressed(false);
  EXPECT_EQ(app->getuserpref("RequestWorkBenchState"), "Show");
  EXPECT_TRUE(workbench().isShown());
  EXPECT_EQ(floating().ActivePage(), 4);
  EXPECT_TRUE(bar().saveEnabled()) << "still pending";
  EXPECT_EQ(bar().closeCaption(), "\\<Cancel");
  // The floating window's close box docks, rolls the docked tabs once and leaves the editor open.
  const int height = design().tabsHeight();
  workbench().reject();
  EXPECT_FALSE(workbench().isShown());
  EXPECT_TRUE(bar().pinPressed());
  EXPECT_NE(design().tabsHeight(), height);
  EXPECT_FALSE(set->released());
}

// Columns added and removed while the Workbench floats: after docking (and undocking again) the Data Items
// lists of the frame that comes into view offer what the request now lacks, and not what it holds.
TEST_F(WorkbenchTest, TheDataItemsListsAreFilledWholeAfterDockingAndUndocking) {
  ASSERT_NE(open(sales()), nullptr);
  floating().setActivePage(2);
  auto* floatingItems = dynamic_cast<cntdataitemsfull*>(floating().Interface(2));
  auto* dockedItems = dynamic_cast<cntdataitemsfull*>(docked().Interface(2));
  ASSERT_NE(floatingItems, nullptr);
  ASSERT_NE(dockedItems, nullptr);
  // Copies the names out, so a list taken earlier is not changed by a later refill of the panel.
  auto offered = [](cntdataitemsfull* panel) {
    std::vector<std::string> out;
    for (const AvailableRow& a : panel->logic().available) out.push_back(a.name);
    return out;
  };
  auto has = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  // front on the next line needs at least one entry.
  ASSERT_FALSE(offered(floatingItems).empty());
  const std::string added = offered(floatingItems).front();
  // One column in, the other out: the column count is what it was.
  floatingItems->logic().addRow(0);
  set->oRequest->columns()->remove(Value::text("Price"));
  set->Requery(2);
  // Still one column, though a different one. A panel that judged by the number of columns whether
  // to refill its lists would miss the exchange, which is what the checks after docking would
  // catch.
  ASSERT_EQ(set->oRequest->columns()->Count(), 1u);
  bar().setPinPressed(true);
  EXPECT_EQ(docked().ActivePage(), 2);
  EXPECT_TRUE(has(offered(dockedItems), "Price")) << "a removed column's item is offered again";
  EXPECT_FALSE(has(offered(dockedItems), added)) << "an added one is not";
  // And the other way round.
  dockedItems->logic().addRow(0);
  // Column 1 is the one added on the floating frame, so column 2 is the one the docked panel has
  // just appended. Removing the first again leaves a count of one with other contents.
  const std::string second = set->oRequest->columns()->column(2)->text("DataItemName");
  set->oRequest->columns()->remove(Value::text(added));
  set->Requery(2);
  bar().setPinPressed(false);
  EXPECT_TRUE(has(offered(floatingItems), added));
  EXPECT_FALSE(has(offered(floatingItems), model::trimmedRight(second)));
}

// Automatic orientation draws the page 750 pixels wide; columns that run past it widen the preview, so
// that the scroll area reaches the last of them, and a requery does not widen it further.
TEST_F(WorkbenchTest, ThePreviewIsAsWideAsItsColumns) {
  // Swaps the stored column group for four columns of width 40, wide enough together to run past
  // the page of 750 pixels.
  auto r = sales([](Row& row) {
    for (auto& [name, value] : row)
      if (name == "rq_fldvars")
        value = text(model::testing::columnGroup({{"Price", "price", Value::number(40)}, {"Region", "region", Value::number(40)},
                                                  {"Make", "make", Value::number(40)}, {"Model", "model", Value::number(40)}})
                         .c_str());
  });
  ASSERT_EQ(r->columns()->Count(), 4u);
  ASSERT_NE(open(r), nullptr);
  auto* preview = dynamic_cast<cntpreview*>(design().previewWidget());
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(design().logic().nRealWidth, 750);
  cntpreviewband* detail = preview->band("Detail");
  ASSERT_NE(detail, nullptr);
  int right = 0;
  // Item positions are relative to the band, so each corner is mapped into the preview before
  // comparing. QRect's right edge is the last pixel inside, which is why the widths below are
  // compared with right + 1.
  for (QWidget* w : detail->itemWidgets()) right = std::max(right, detail->mapTo(preview, w->geometry().bottomRight()).x());
  ASSERT_GT(right, 750) << "the columns run past the page width";
  EXPECT_GE(preview->width(), right + 1);
  EXPECT_GE(detail->width() + detail->x(), right + 1) << "the band holds its last column";
  auto* area = design().findChild<QScrollArea*>("PreviewArea");
  ASSERT_NE(area, nullptr);
  // The scroll bar gets its range only when the area is laid out, so the window is shown and the
  // events are run before the range is read.
  design().show();
  QApplication::processEvents();
  EXPECT_GE(area->horizontalScrollBar()->maximum() + area->viewport()->width(), right + 1) << "it can be scrolled to";
  const int wide = preview->width();
  // A second pass starts from a preview that is already widened; an addition to the present width
  // instead of a fresh calculation would show here.
  set->Requery(0);
  set->Form1()->ShowChanges();
  EXPECT_EQ(preview->width(), wide);
}

// What of a tab's controls is not whole: a control reaching past the page, a caption wider than its
// control, two controls over each other.
std::vector<std::string> cutControls(QWidget& page) {
  std::vector<std::string> out;
  std::vector<QWidget*> shown;
  // Only direct children are looked at, as their geometry is in the page's own coordinates.
  // isVisibleTo asks whether a control would show if the page did, so the page need not be on
  // screen.
  for (QWidget* w : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isVisibleTo(&page) && !w->isWindow()) shown.push_back(w);
  auto name = [](const QWidget* w) { return w->objectName().toStdString(); };
  auto plain = [](QString text) { return text.remove('&'); };
  for (QWidget* w : shown) {
    if (!page.rect().contains(w->geometry())) out.push_back(name(w) + " reaches past the page");
    // Stays 0 for kinds of control without a caption to measure, which therefore cannot be
    // reported as cut.
    int needed = 0;
    if (auto* check = qobject_cast<QCheckBox*>(w)) needed = check->sizeHint().width();
    else if (auto* button = qobject_cast<QPushButton*>(w)) needed = button->fontMetrics().horizontalAdvance(plain(button->text())) + 6;
    else if (auto* label = qobject_cast<QLabel*>(w); label && !label->wordWrap() && label->textFormat() != Qt::RichText)
      needed = label->fontMetrics().horizontalAdvance(label->buddy() ? plain(label->text()) : label->text());
    if (needed > w->width()) out.push_back(name(w) + " cuts its caption");
  }
  for (size_t i = 0; i < shown.size(); ++i)
    for (size_t j = i + 1; j < shown.size(); ++j) {
      // Only two buttons over each other count, check boxes included; a frame or label may lie
      // behind other controls.
      const bool controls = qobject_cast<QAbstractButton*>(shown[i]) && qobject_cast<QAbstractButton*>(shown[j]);
      if (controls && shown[i]->geometry().intersects(shown[j]->geometry()))
        out.push_back(name(shown[i]) + " over " + name(shown[j]));
    }
  return out;
}

// At the size it opens with, with no size of the user's stored, every tab of the floating Workbench shows
// its controls whole, and the tab bar shows every caption; a size the user gave it is kept.
TEST_F(WorkbenchTest, AtItsOpeningSizeEveryTabsControlsAreWhole) {
  auto r = sales();
  ASSERT_NE(open(r), nullptr);
  frmreqedit& w = workbench();
  ASSERT_TRUE(w.isShown());
  EXPECT_GE(w.width(), 440);
  EXPECT_GE(w.height(), 282);
  // The tab bar shows every caption and the pages hold their controls, unless the window already takes
  // the main window's whole width (the screen here is 800 pixels wide; the real-window tests open it on
  // a wider one).
  const bool room = w.width() < set->Form1()->mainArea().width;
  QTabBar* bar = floating().tabBar();
  if (room) {
    EXPECT_LE(bar->sizeHint().width(), bar->width()) << "no caption is cut";
  }
  for (int page = 1; page <= floating().count(); ++page) {
    SCOPED_TRACE(page);
    // Tab indexes start at 0 while pages, as Interface takes them, start at 1.
    floating().setCurrentIndex(page - 1);
    QApplication::processEvents();
    QWidget* panel = floating().Interface(page);
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> cut = cutControls(*panel);
    // Without room, controls past the page's edge are accepted, but cut captions and overlapping
    // buttons still fail.
    if (!room) std::erase_if(cut, [](const std::string& s) { return s.ends_with(" reaches past the page"); });
    EXPECT_EQ(cut, std::vector<std::string>{});
    ui::testing::shoot(w, ("workbench-opening-tab" + std::to_string(page)).c_str());
  }
  set->Release();
  // The user's size stays.
  setting("RequestWorkBenchWidth", "500");
  setting("RequestWorkBenchHeight", "300");
  ASSERT_NE(open(sales()), nullptr);
  EXPECT_EQ(workbench().width(), 500);
  EXPECT_EQ(workbench().height(), 300);
}

TEST_F(WorkbenchTest, RollingUpAndDown) {
  // Opens docked, so that the rollup acts on the tabs inside the design window, 277 high when down
  // and 30 when rolled up.
  setting("RequestWorkBenchState", "Hide");
  ASSERT_NE(open(sales()), nullptr);
  EXPECT_EQ(design().tabsHeight(), 277);
  struct Step {
    int height;
    const char* stored;
  } steps[] = {{30, "Up"}, {277, "Down"}, {30, "Up"}};
  for (const Step& s : steps) {
    bar().pressRollup();
    EXPECT_EQ(design().tabsHeight(), s.height);
    EXPECT_EQ(app->getuserpref("RequestEditorRollup"), s.stored);
  }
  // Clicking a tab while rolled up rolls down; so does activating one from the keyboard.
  emit docked().tabBar()->tabBarClicked(1);
  EXPECT_EQ(design().tabsHeight(), 277);
  bar().pressRollup();
  docked().setActivePage(3);
  EXPECT_EQ(design().tabsHeight(), 277);

  // The floating window rolls to its tabs and status strip, and unrolls to the height it was made with.
  bar().setPinPressed(false);
  frmreqedit& w = workbench();
  const int made = w.DefaultHeight;
  // Makes the window 40 higher than it was made, so that unrolling to the original height can be
  // told from unrolling to the height it had just before.
  w.resize(w.width(), made + 40);
  w.rollTabs();
  EXPECT_EQ(w.height(), kFloatingRolled + w.StatusBar->sizeHint().height());
  w.rollTabs();
  EXPECT_EQ(w.height(), made);
}

// Stands in for a page whose entry may not be saved; since lError never clears, the page can never
// be left.
class ErrorPanel : public cnttabcontainer {
 public:
  bool lError() const override { return true; }
};

class ActivatedPanel : public cnttabcontainer {
 public:
  void pageActivated() override { ++activations; }
  int activations = 0;
};

TEST_F(WorkbenchTest, ActivatingAPageTellsItsPanel) {
  // Stands before open because the panels are made by class name at that moment; a replacement
  // made later would not reach the pages already there.
  Replaced filters("cntfilteredit", "vxworkbench", makes<ActivatedPanel>("cntfilteredit"));
  ASSERT_NE(open(sales()), nullptr);
  auto* panel = dynamic_cast<ActivatedPanel*>(floating().Interface(3));
  ASSERT_NE(panel, nullptr);
  floating().setActivePage(1);
  // Counted from here, as opening the editor and going to page 1 may already have activated the
  // panel.
  const int before = panel->activations;
  floating().setActivePage(3);
  EXPECT_EQ(panel->activations, before + 1);
  floating().setActivePage(4);
  EXPECT_EQ(panel->activations, before + 1) << "another page's activation";
  set->Release();
}

TEST_F(WorkbenchTest, LeavingAndActivatingTabs) {
  {
    Replaced info("cntgeneral", "vxworkbench", makes<ErrorPanel>("cntgeneral"));
    ASSERT_NE(open(sales(), "REQMGR"), nullptr);
    floating().setActivePage(1);
    floating().setActivePage(3);
    EXPECT_EQ(floating().ActivePage(), 1) << "an entry that may not be saved keeps tab 1";
    set->Release();
  }
  // A request with a custom layout asks once per request object; answer 2 explains custom layouts.
  auto r = sales([](Row& row) { row.push_back({"out_frx", text("SALES.FRX")}); });
  ASSERT_NE(open(r), nullptr);
  host->clearShown();
  // The answer has to be queued before the page changes, since the question is asked during that
  // call. Going to page 2 a second time queues none, because none may be needed.
  host->queue(rt::Answer::button(2));
  floating().setActivePage(2);
  EXPECT_TRUE(r->flag("lIgnoreLayoutWarning"));
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message).size(), 2u) << "the question, then the explanation";
  floating().setActivePage(1);
  floating().setActivePage(2);
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message).size(), 2u) << "asked once";
}

TEST_F(WorkbenchTest, TheTemplateComboKeepsTheStyleForCustomLayout) {
  // Entry 0 is Custom Layout and entry 1 the style Presentation. Picking a style always sets it
  // when it is a real one; the answer decides only whether the layout goes with Yes or stays with
  // No.
  struct Case {
    const char* what;
    int pick;
    const char* answer;
    const char* style, *layout;
  } cases[] = {
      {"Custom Layout keeps the style", 0, nullptr, "Character Draft", "SALES.FRX"},
      {"another style, Yes", 1, "Yes", "Presentation", ""},
      {"another style, No", 1, "No", "Presentation", "SALES.FRX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = sales([](Row& row) {
      row.push_back({"out_frx", text("SALES.FRX")});
      row.push_back({"out_gstyle", text("Character Draft")});
    });
    ASSERT_NE(open(r), nullptr);
    buttons().fillStyles();
    EXPECT_EQ(buttons().cboStyle->currentIndex(), 0) << "a custom layout shows Custom Layout";
    if (c.answer) host->queue(rt::Answer::caption(c.answer));
    buttons().styleChosen(c.pick);
    EXPECT_EQ(model::trimmedRight(r->text("Style")), c.style);
    EXPECT_EQ(model::trimmedRight(r->text("Layout")), c.layout);
    // With the layout gone, the mark that silences the custom layout question must be off as well,
    // or a layout chosen later would never be asked about.
    if (c.answer && std::string(c.answer) == "Yes") {
      EXPECT_FALSE(r->flag("lIgnoreLayoutWarning"));
    }
    set->Release();
  }
}

TEST_F(WorkbenchTest, TheBarsCaptionsAndMenu) {
  allowSpecial(true);
  ASSERT_NE(open(sales()), nullptr);
  buttons().ShowCaptions();
  // Builds the menu anew on each call, since its prompts depend on the state of the moment.
  // barMenu hands over ownership, so the menu is deleted here.
  auto prompts = [&] {
    std::vector<std::string> out;
    QMenu* menu = buttons().barMenu();
    for (QAction* a : menu->actions()) out.push_back(a->text().toStdString());
    delete menu;
    return out;
  };
  EXPECT_EQ(prompts(), (std::vector<std::string>{"Hide Captions", "Dock Workbench", "Hide Workbench"}));
  buttons().HideCaptions();
  EXPECT_EQ(prompts()[0], "Show Captions");
  buttons().ShowCaptions();
  for (const char* member : {"cmdRun", "cmdPreview", "cmdSave", "cmdSaveAs", "cmdClose"})
    EXPECT_FALSE(buttons().member(member)->text().isEmpty()) << member;
  EXPECT_EQ(prompts()[0], "Hide Captions");
  bar().setPinPressed(true);
  // pressRollup toggles, so it is pressed only if the tabs are down: they are 30 high when rolled
  // up and 277 otherwise, and 40 lies between.
  if (design().tabsHeight() > 40) bar().pressRollup();
  EXPECT_EQ(prompts(), (std::vector<std::string>{"Hide Captions", "Undock Workbench", "Show Workbench"}));
  bar().pressRollup();
  EXPECT_EQ(prompts()[2], "Hide Workbench");

  // Show SQL is there only while the right is in force.
  struct Case {
    // The set's right counts unless the user overrides privileges; then the user's own right does.
    // So the second case hides the button although the user has the right, and the third hides it
    // although the set grants it.
    bool setRight, overrides, userRight, shown;
  } cases[] = {{true, false, false, true}, {false, false, true, false}, {true, true, false, false}};
  auto user = std::make_shared<model::vxuser>();
  app->addProperty("User", Value::object(user));
  auto preference = std::dynamic_pointer_cast<model::opreference>(model::objectProperty(app, "Preference"));
  for (const Case& c : cases) {
    preference->setProperty("ShowSQL", Value::logical(c.setRight));
    user->addProperty("OverridePrivileges", Value::logical(c.overrides));
    user->addProperty("ShowSQL", Value::logical(c.userRight));
    // The button's visibility is worked out again in this call; changing the properties alone
    // would leave the bar as it was.
    buttons().ShowCaptions();
    EXPECT_EQ(!buttons().member("cmdSQL")->isHidden(), c.shown) << c.setRight << c.overrides << c.userRight;
  }
}

// Every member of the bar is shown at its own size, inside the bar and over no other member.
void expectWholeMembers(const cntreqbuttons& bar) {
  std::vector<QWidget*> shown;
  // isHidden asks for the member's own state, so this works even if the bar is not on screen.
  // Menus are left out because they are children of the bar but windows of their own.
  for (QWidget* c : bar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (!c->isHidden() && !qobject_cast<QMenu*>(c)) shown.push_back(c);
  ASSERT_FALSE(shown.empty());
  for (QWidget* c : shown) {
    const std::string name = c->objectName().toStdString();
    // Separators may be narrower than their size hint, but they too have to lie inside the bar and
    // clear of the others.
    if (!name.starts_with("Separator")) {
      EXPECT_GE(c->width(), c->sizeHint().width()) << name << " at " << bar.width();
    }
    EXPECT_TRUE(bar.rect().contains(c->geometry())) << name << " at " << bar.width();
    for (QWidget* other : shown)
      if (other != c) {
        EXPECT_FALSE(c->geometry().intersects(other->geometry())) << name << " over " << other->objectName().toStdString();
      }
  }
}

TEST_F(WorkbenchTest, TheBarKeepsEveryMemberAtItsSizeAndTakesAnotherRowWhenNarrow) {
  allowSpecial(true);
  ASSERT_NE(open(sales()), nullptr);
  design().show();
  bar().showPin();
  design().layout();
  // The window as wide as the screen (800 pixels here): the tabs stand under the whole bar.
  ASSERT_LE(design().width(), 800);
  expectWholeMembers(buttons());
  // A single row is the button's height plus 4, as the last check of this test shows, so more than
  // 10 above the button means a second row.
  EXPECT_GT(buttons().height(), buttons().member("cmdRun")->height() + 10) << "two rows";
  EXPECT_EQ(buttons().height(), buttons().heightForWidth(design().width()));
  EXPECT_GT(docked().geometry().top(), buttons().geometry().bottom());

  // At the window's least width, and wide enough for one row.
  cntreqbuttons alone;
  alone.show();
  for (int width : {553, 1280}) {
    // The height has to be asked for by width, since a narrow bar needs more rows; a fixed height
    // would cut the lower one off. The wide setting comes last, for the check after the loop.
    alone.setGeometry(0, 0, width, alone.heightForWidth(width));
    expectWholeMembers(alone);
  }
  EXPECT_EQ(alone.height(), alone.member("cmdRun")->height() + 4) << "one row";
}

TEST_F(WorkbenchTest, CloseAsksAndAFailedSaveKeepsTheEditorOpen) {
  // In the first case the request has no data items, so the Save behind Yes fails and the editor
  // has to stay open with its Save still enabled. No does not save and therefore closes.
  struct Case {
    const char* what;
    bool columns;
    const char* answer;
    bool released;
  } cases[] = {
      {"Yes with a Save that fails", false, "Yes", false},
      {"No closes without saving", true, "No", true},
      {"Yes saves and closes", true, "Yes", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = sales({}, c.columns);
    ASSERT_NE(open(r), nullptr);
    // Makes a change pending; without it Close would have nothing to ask about.
    set->Form1()->ShowChanges();
    host->queue(rt::Answer::caption(c.answer));
    bar().click("cmdClose");
    EXPECT_EQ(set->released(), c.released);
    if (!c.released) {
      EXPECT_TRUE(bar().saveEnabled());
    }
    set->Release();
  }
}

TEST_F(WorkbenchTest, ALockedOutputDisablesTheTemplateComboOnly) {
  setting("RequestWorkBenchState", "Hide");
  auto r = sales([](Row& row) {
    row.push_back({"rq_lockout", Value::logical(true)});
    // The third field of the row is the owner. It is changed to another user because the lock has
    // to be in force for whoever is logged on here; the ASSERT after this confirms that it is.
    row[2].second = text("BOB");
  });
  ASSERT_TRUE(model::partLocked(*r, "LockOutput"));
  ASSERT_NE(open(r), nullptr);
  buttons().fillStyles();
  EXPECT_FALSE(buttons().cboStyle->isEnabled());
  bar().setPinPressed(false);
  EXPECT_TRUE(workbench().isShown());
  bar().setPinPressed(true);
  // Rolling and docking must not be taken for output options, so both still work under the lock.
  bar().pressRollup();
  EXPECT_EQ(design().tabsHeight(), 30);
}

// Panels that count their requeries, by page.
std::map<std::string, int>& requeried() {
  static std::map<std::string, int> counts;
  return counts;
}
template <int Page>
class CountingPanel : public cnttabcontainer {
 public:
  void Requery(rt::ObjectRef request) override {
    oRequest = request;
    // The key is the page and the frame the panel sits in, as 2f for page 2 on the floating window
    // and 2d for the docked one. A panel without a window yet counts as docked.
    ++requeried()[std::to_string(Page) + (window() && window()->objectName() == "frmreqedit" ? "f" : "d")];
  }
};

TEST_F(WorkbenchTest, ARequeryOfOnePageRefreshesOnlyItsPanels) {
  allowSpecial(true);
  // All five are set before open, so that each page of both frames is a counting panel from the
  // start.
  Replaced p1("cntgeneral", "vxworkbench", makes<CountingPanel<1>>("cntgeneral"));
  Replaced p2("cntdataitemsfull", "vxworkbench", makes<CountingPanel<2>>("cntdataitemsfull"));
  Replaced p3("cntfilteredit", "vxworkbench", makes<CountingPanel<3>>("cntfilteredit"));
  Replaced p4("cntsortfull", "vxworkbench", makes<CountingPanel<4>>("cntsortfull"));
  Replaced p5("cntoutputoptions", "vxworkbench", makes<CountingPanel<5>>("cntoutputoptions"));
  ASSERT_NE(open(sales()), nullptr);
  // Opening the editor requeries the panels too; clearing leaves only what the next call does.
  requeried().clear();
  set->Requery(4);
  for (const char* key : {"2d", "2f", "3d", "3f", "5d", "5f"}) EXPECT_EQ(requeried()[key], 0) << key;
  // Page 1 is refreshed along with page 4, on both frames, while pages 2, 3 and 5 are left alone.
  for (const char* key : {"1d", "1f", "4d", "4f"}) EXPECT_GT(requeried()[key], 0) << key;
  requeried().clear();
  ASSERT_TRUE(workbench().isShown());
  // Data Items is the exception to refreshing both frames: only the visible panel is filled, and
  // the hidden one has to catch up when its frame comes into view.
  set->Requery(2);
  EXPECT_EQ(requeried()["2d"], 0) << "the hidden docked Data Items panel is left alone";
  EXPECT_EQ(requeried()["2f"], 1);
}

TEST_F(WorkbenchTest, TheShutDownPressesTheBarsCloseByItsMemberNames) {
  ASSERT_NE(open(sales()), nullptr);
  shell::setSetting("vx_reqmgr", Value::logical(true), false);
  // The shut-down gets no argument and has to find the editor by this name, then press its Close
  // by the member name; renaming either would leave the editor open.
  shell::setSetting("loReqForm", Value::object(set), false);
  EXPECT_EQ(shell::vxshutdn(), shell::Shutdown::Close);
  EXPECT_TRUE(set->released());
}

// Fails on every requery, the one at opening included, so an editor holding it must survive errors
// from its panels.
class FailingPanel : public cnttabcontainer {
 public:
  void Requery(rt::ObjectRef) override { throw rt::Error::withMessage(1098, "Could not find definition for Price"); }
};

TEST_F(WorkbenchTest, APanelThatFailsIsToldOnceAndTheOtherPagesStillFollow) {
  shell::setSetting("vx_seclvl", text("*"), false);
  allowSpecial(true);
  Replaced p3("cntfilteredit", "vxworkbench", makes<FailingPanel>("cntfilteredit"));
  Replaced p4("cntsortfull", "vxworkbench", makes<CountingPanel<4>>("cntsortfull"));
  ASSERT_NE(open(sales()), nullptr);
  // A reference to the live counter, so later reads see new reports; before is a copy and stays
  // put.
  int& reported = rt::current().get<shell::ErrorsReported>().count;
  const int before = reported;
  requeried().clear();
  set->Requery(3);
  // Page 3 exists on both frames and each panel fails once, which makes 2. More would mean that
  // one failure was reported again on its way up, fewer that the first one stopped the other
  // frame.
  EXPECT_EQ(reported, before + 2) << "once for the panel of each frame";
  EXPECT_GT(requeried()["4d"], 0);
  EXPECT_GT(requeried()["4f"], 0);
}

TEST_F(WorkbenchTest, AFailingHookReachesTheErrorHandlerOnlyWhereItShould) {
  shell::setSetting("vx_seclvl", text("*"), false);
  // Registers a function that always throws and names it in pg_config, so it is called as the
  // site's hook. Both come before open, as hooks may run from then on.
  rt::functions().add({"kvtest_failinghooks", 1, 1, [](std::vector<rt::CallArg>&) -> Value {
                         throw rt::Error::withMessage(1098, "the site's program failed");
                       }});
  shell::setSetting("pg_config", text("kvtest_failinghooks"), false);
  setting("RequestWorkBenchState", "Hide");
  int& reported = rt::current().get<shell::ErrorsReported>().count;
  // A layout pass of the design window and its close box: ignored, and the window closes.
  ASSERT_NE(open(sales()), nullptr);
  design().show();  // its activation's hook reaches the error handler
  // Read only after show, because the activation has just raised the counter; what follows must
  // not add to it.
  int before = reported;
  design().resize(720, 520);
  design().layout();
  design().reject();
  EXPECT_FALSE(design().isVisible());
  EXPECT_EQ(reported, before);
  set->Release();
  // The release of the form set: the error handler.
  ASSERT_NE(open(sales()), nullptr);
  // Read again, since opening the second editor may itself have run the failing hook. The release
  // then adds exactly one report and still goes through.
  before = reported;
  set->Release();
  EXPECT_EQ(reported, before + 1);
  EXPECT_TRUE(set->released());
}

}  // namespace
}  // namespace workbench
