// The Filters tab's panel: its members, the rows it shows, and the user's clicks, keys, drags and menu
// reaching the tab, in one panel and in the two panels of the docked and the floating window.
#include "workbench/cntfilteredit.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "../ui/uitest.h"
#include "editor/filters/filterlinewindow.h"
#include "filterrequests.h"
#include "model/orequest.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/vx80listbox.h"

namespace workbench {
namespace {

using filtertest::Texts;
using model::testing::text;

// The form set as far as a panel sees it: a re-query of the Filters page or of every page re-queries
// each panel it holds, as the docked and the floating window both hold one.
class FormSet : public PanelHost {
 public:
  // Recorded and nothing more. A test that compares `calls` with an exact list therefore fails if
  // the panel calls this where a re-query alone is expected.
  void ShowChanges(bool, bool) override { calls.push_back("ShowChanges"); }
  // Logs the call whatever the page, then passes `request` to the panels for page 0 (every page)
  // or the Filters page. The panels get the form set's request, not their own, so a test has to
  // set `request` before anything triggers a re-query.
  void Requery(int page) override {
    calls.push_back("Requery");
    if (page == 0 || page == kFiltersPage)
      for (cntfilteredit* p : panels) p->Requery(request);
  }
  bool InFilter() const override { return inFilter; }
  void setInFilter(bool on) override { inFilter = on; }
  // Plain pointers that own nothing; the test keeps the panels alive for as long as a re-query may
  // reach them.
  std::vector<cntfilteredit*> panels;
  rt::ObjectRef request;
  std::vector<std::string> calls;
  bool inFilter = false;
};

// Holds one shown panel wired to a FormSet. Member order matters: `app_` comes first because a
// QApplication must exist before `panel`, a widget, is built, and `forms` precedes `panel` so that
// the host outlives the panel it serves.
class FilterPanelTest : public filtertest::FilterRequestFixture {
 protected:
  FilterPanelTest() {
    panel.setHost(&forms);
    forms.panels = {&panel};
    panel.resize(820, 240);
    panel.show();
  }
  // Gives the request to the form set before the panel, so that a later re-query through the host
  // hands back this same request. Pending events are then run so that row positions are settled
  // before a test aims the mouse at them.
  void open(const std::shared_ptr<model::orequest>& r) {
    forms.request = r;
    panel.Requery(r);
    QApplication::processEvents();
  }
  // Reads the first column from top to bottom, so the "Group Filters" header and the placeholder
  // count as rows too.
  static Texts rows(const cntfilteredit& p) {
    Texts out;
    for (int r = 0; r < p.List1->count(); ++r) out.push_back(p.List1->cell(r, 0));
    return out;
  }
  // Turns a row counted from 1 into a viewport point at the row's middle height. The default x of
  // 60 lands in the row's text, while `drag` passes 4 to land on the mover bar.
  static QPoint at(const cntfilteredit& p, int row, int x = 60) {
    return QPoint(x, p.List1->visualItemRect(p.List1->item(row - 1)).center().y());
  }
  // Builds the event as Qt itself would: a move names no button but reports the left one as held,
  // and a release names the left button but reports none held. It goes to the viewport, where an
  // item view receives its mouse input, and is handled before sendEvent returns.
  static void mouse(cntfilteredit& p, QEvent::Type type, QPoint where) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(where), p.List1->viewport()->mapToGlobal(QPointF(where)), button, held,
                  Qt::NoModifier);
    QApplication::sendEvent(p.List1->viewport(), &e);
  }
  // A click on a list row (from 1), and a double-click.
  static void click(cntfilteredit& p, int row) {
    mouse(p, QEvent::MouseButtonPress, at(p, row));
    mouse(p, QEvent::MouseButtonRelease, at(p, row));
  }
  // Follows Qt's own sequence of press, release, double-click, release, so the panel handles a
  // plain click on the row before it sees the double-click.
  static void doubleClick(cntfilteredit& p, int row) {
    click(p, row);
    mouse(p, QEvent::MouseButtonDblClick, at(p, row));
    mouse(p, QEvent::MouseButtonRelease, at(p, row));
  }
  // A drag of a row by its mover bar onto another row.
  static void drag(cntfilteredit& p, int from, int to) {
    // The button stays down across the move, and a single move event goes straight to the target
    // row, with no stops on the rows between.
    mouse(p, QEvent::MouseButtonPress, at(p, from, 4));
    mouse(p, QEvent::MouseMove, at(p, to, 4));
    mouse(p, QEvent::MouseButtonRelease, at(p, to, 4));
  }
  // Sends the press to the list itself rather than to its viewport, since key events go to the
  // widget that has the focus.
  static void key(cntfilteredit& p, int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(p.List1, &e);
  }
  // Adds a line and gives it an item, a relationship and a value text, as the user does in the editor.
  void newLine(const std::string& item, const std::string& relationship, const std::string& value) {
    panel.cmdAdd->click();
    editor::FilterLineEdit& e = panel.lineEditor->state();
    const auto& items = e.controls().items;
    // Separators are passed over even if their text matches. An item name that is not offered
    // chooses nothing and raises no failure here, unlike a missing relationship below.
    for (size_t i = 0; i < items.size(); ++i)
      if (!items[i].separator && items[i].text == item) e.chooseItem(static_cast<int>(i));
    const auto& rels = e.controls().relationships;
    const auto rel = std::find(rels.begin(), rels.end(), relationship);
    // A failed ASSERT leaves this helper only, not the test that called it, so callers still check
    // that the editor is open.
    ASSERT_NE(rel, rels.end());
    e.chooseRelationship(static_cast<int>(rel - rels.begin()));
    e.leaveValue(value);
    // The choices above were made on the editor's state object, not through its controls, so the
    // controls are refreshed from it at the end.
    panel.lineEditor->showState();
  }

  struct App {
    App() { ui::testing::offscreenApp(); }
  } app_;
  FormSet forms;
  cntfilteredit panel;
};

TEST_F(FilterPanelTest, MembersCarryTheirCaptionsTipsHelpAndAccessKeys) {
  // Created by class name, so the test also covers the name's registration and not just the
  // constructor.
  std::unique_ptr<cntfilteredit> made = ui::newobjAs<cntfilteredit>("cntfilteredit_rdf", "vxui");
  ASSERT_TRUE(made);
  struct Case {
    ui::vxcmdbtn* cntfilteredit::*button;
    const char* caption;
    const char* tip;
    double help;
  } cases[] = {
      {&cntfilteredit::cmdAdd, "&Add", "Add a new condition", 1202},
      {&cntfilteredit::cmdDelete, "&Delete", "Remove the currently highlighted filter", 1203},
      {&cntfilteredit::cmdOR, "&Or", "Add an OR condition to let multiple types of filters to be used", 1204},
      {&cntfilteredit::cmdParens, "&( )", "Inserts a pair of parentheses around the highlighted filter condition(s)",
       1205},
      {&cntfilteredit::cmdCopy, "&Copy Line", "Copy the currently selected line to create a new filter condition",
       1221},
      {&cntfilteredit::cmdUnion, "&Merge (Union)...", "Combine this request with another of similar structure", 1206},
      {&cntfilteredit::cmdTopN, "&Top N...", "Top N is only available when a report has been sorted", 1207},
      {&cntfilteredit::cmdJoins, "Expand &Search...", "Specify the way data will be related", 1220},
  };
  for (const Case& c : cases) {
    ui::vxcmdbtn* b = (*made).*c.button;
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(b->text().toStdString(), c.caption);
    EXPECT_EQ(b->toolTip().toStdString(), c.tip);
    EXPECT_EQ(b->vxhelpno.asNumber(), c.help);
  }
  EXPECT_EQ(made->List1->toolTip().toStdString(), kFilterListTip);
  EXPECT_EQ(made->List1->vxhelpno.asNumber(), 1201);
  Texts captions;
  for (ui::vx80label* l : {made->lblItem, made->lblIs, made->lblRelation, made->lblValues, made->lblRuntime,
                           made->lblOptions})
    captions.push_back(l->text().toStdString());
  EXPECT_EQ(captions, (Texts{"Data Item", "Is (Not)", "Relationship", "Value", "At Runtime", "Options"}));
  EXPECT_EQ(made->chkDistinct->text().toStdString(), "Omit D&uplicates");
  EXPECT_EQ(made->chkDistinct->toolTip().toStdString(), kDistinctTip);
  EXPECT_EQ(made->chkDistinct->vxhelpno.asNumber(), 1211);
  EXPECT_EQ(made->cmdHelpEdit->text().toStdString(), "&Edit");
  EXPECT_EQ(made->cmdHelpEdit->vxhelpno.asNumber(), 1219);
  // The two boxes are reached by their captions' access keys.
  EXPECT_EQ(made->Label5->text().toStdString(), "Runtime &Prompt");
  EXPECT_EQ(made->Label5->buddy(), made->txtRunPrompt);
  EXPECT_EQ(made->txtRunPrompt->vxhelpno.asNumber(), 1217);
  EXPECT_EQ(made->Label7->text().toStdString(), "Runtime &Help");
  EXPECT_EQ(made->Label7->buddy(), made->txtHelp);
  EXPECT_EQ(made->txtHelp->vxhelpno.asNumber(), 1218);
  // One byte per channel, lowest first: 191 + 57088 + 16711680 = 16768959.
  EXPECT_EQ(made->HighlightColor, 191 + 256 * 223 + 65536 * 255);
  // isVisibleTo asks whether the editor would appear if its parent did. isVisible would be false
  // for everything here, because `made` is never shown.
  EXPECT_FALSE(made->lineEditor->isVisibleTo(made.get()));

  // "( )" only while the preference set allows parentheses.
  set("pf_parens", rt::Value::logical(false));
  // The request is opened again after each change of the preference, and the button is checked
  // after that opening.
  open(withLines({"Make"}));
  EXPECT_FALSE(panel.cmdParens->isVisibleTo(&panel));
  set("pf_parens", rt::Value::logical(true));
  open(withLines({"Make"}));
  EXPECT_TRUE(panel.cmdParens->isVisibleTo(&panel));
}

TEST_F(FilterPanelTest, RowsHiddenValuesHeaderAndButtons) {
  open(withLines({"Make", "Or", "Model"}, {"100"}));
  EXPECT_EQ(rows(panel), (Texts{"Make", "Or", "Model", "Group Filters", "Sum of Sale Amount"}));
  // Counted from 1, whereas rowSelectable below counts from 0: 4 and 3 are the same header row.
  EXPECT_EQ(panel.tab().list.nGroupLine, 4);
  EXPECT_FALSE(panel.List1->rowSelectable(3));
  Texts hidden;
  // Row index 4 is the group line. Its hidden number is 1 because lines are numbered within their
  // own section, while Model, the third record line, carries 3 and a blank in place of "Grouped".
  for (int c = 5; c < 8; ++c) hidden.push_back(panel.List1->cell(4, c));
  EXPECT_EQ(hidden, (Texts{"Grouped", "1", "N"}));
  EXPECT_EQ(panel.List1->cell(2, 5), "");
  EXPECT_EQ(panel.List1->cell(2, 6), "3");
  EXPECT_TRUE(panel.List1->cellRect(4, 5).isEmpty());  // the hidden values are not shown
  EXPECT_EQ(panel.cmdAdd->text().toStdString(), "&And");

  // The buttons follow the row the user clicks; the header takes no click.
  struct Case {
    int row;
    bool orLine, copy;
  } cases[] = {{1, true, true}, {2, false, false}, {5, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    click(panel, c.row);
    EXPECT_EQ(panel.tab().selected, c.row);
    EXPECT_EQ(panel.cmdOR->isEnabled(), c.orLine);
    EXPECT_EQ(panel.cmdCopy->isEnabled(), c.copy);
    EXPECT_TRUE(panel.cmdDelete->isEnabled());
  }
  click(panel, 4);
  // The selection stays at 5, where the last case above left it, so that case must remain last.
  EXPECT_EQ(panel.tab().selected, 5);
  EXPECT_EQ(rt::current().names().value("flt").asNumber(), 1);  // the group line last clicked

  // Or under the selected row, through the button: the list then ends "Add".
  click(panel, 3);
  panel.cmdOR->click();
  // The new line goes in directly below row 3, ahead of the header, so it stays in the record
  // section.
  EXPECT_EQ(rows(panel), (Texts{"Make", "Or", "Model", "Or", "Group Filters", "Sum of Sale Amount"}));
}

TEST_F(FilterPanelTest, TheEditorLiesOverTheRowItEdits) {
  // The placeholder's double-click opens a new line on the first free row under the list.
  auto empty = withLines({});
  open(empty);
  ASSERT_EQ(rows(panel), (Texts{kAddPlaceholder}));
  // The placeholder cannot be selected, yet it still has to answer the double-click that follows.
  EXPECT_FALSE(panel.List1->rowSelectable(0));
  doubleClick(panel, 1);
  ASSERT_TRUE(panel.lineEditor->isVisibleTo(&panel));
  EXPECT_TRUE(panel.tab().lAdding);
  EXPECT_TRUE(forms.inFilter);
  const int listTop = panel.List1->y() + panel.List1->frameWidth();
  const int rowHeight = panel.List1->rowHeight();
  // Row n starts at listTop + (n - 1) * rowHeight, and the editor sits one pixel above that. The
  // placeholder holds row 1, so the new line is edited at row 2: with rows 20 high, at listTop +
  // 19.
  EXPECT_EQ(panel.lineEditor->y(), listTop + rowHeight - 1);
  EXPECT_EQ(panel.lineEditor->x(), panel.List1->x() + panel.List1->frameWidth() + panel.List1->moverWidth());
  EXPECT_EQ(panel.lineEditor->x() + panel.lineEditor->width(), panel.List1->x() + panel.List1->width() - 1);
  EXPECT_EQ(panel.List1->selectionColor(), QColor(Qt::white));
  EXPECT_EQ(panel.lineEditor->palette().color(QPalette::Window), ui::qtColor(panel.HighlightColor));
  panel.Enable(false);  // as Ctrl+Enter in the design window does
  EXPECT_FALSE(panel.lineEditor->isVisibleTo(&panel));
  // Closing without storing leaves the request as it was: the line being added never reaches its
  // filters.
  EXPECT_EQ(empty->filters()->Count(), 0u);
  EXPECT_EQ(panel.List1->selectionColor(), ui::qtColor(panel.HighlightColor));

  // Enter on a row acts as a double-click: the editor opens on that line, over its row.
  open(withLines({"Make", "Model", "Make"}));
  panel.List1->setCurrentRow(1);
  key(panel, Qt::Key_Return);
  ASSERT_TRUE(panel.tab().editorOpen());
  // Same height as before, since Model is also in row 2; setCurrentRow(1) counts from 0.
  EXPECT_EQ(panel.lineEditor->y(), listTop + rowHeight - 1);
  // Compares the first five characters, so anything that follows the name, such as padding, does
  // not matter.
  EXPECT_EQ(panel.lineEditor->state().DataItemName.substr(0, 5), "Model");
  EXPECT_FALSE(panel.cmdAdd->isEnabled());
}

TEST_F(FilterPanelTest, TheRowMenuAndTheDelKey) {
  auto r = withLines({"Make", "Model", "Make"});
  open(r);
  QMenu* menu = panel.rowMenu(2);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text().toStdString(), "&Edit");
  EXPECT_EQ(menu->actions()[1]->text().toStdString(), "&Delete");
  // Triggering the action runs it without the menu ever being on screen.
  menu->actions()[0]->trigger();
  EXPECT_TRUE(panel.tab().editorOpen());
  EXPECT_EQ(panel.tab().nRow, 2);
  // Shuts the editor that "&Edit" opened, so that "&Delete" is tried with no line open.
  panel.Enable(false);
  panel.rowMenu(2)->actions()[1]->trigger();  // no question
  EXPECT_EQ(names(*r->filters()), (Texts{"Make", "Make"}));

  // The context-menu key opens the same menu.
  panel.List1->setCurrentRow(0);
  const QPoint row1 = panel.List1->visualItemRect(panel.List1->item(0)).center();
  // The keyboard reason marks this as the menu key rather than a right-click. The position is in
  // viewport coordinates, as the viewport is the receiver.
  QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, row1, panel.List1->viewport()->mapToGlobal(row1));
  QApplication::sendEvent(panel.List1->viewport(), &menuKey);
  // sendEvent returns only when the event has been handled, so the menu must be up without
  // blocking for this line to be reached.
  auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->actions().size(), 2);
  shown->close();

  // Del asks first.
  for (const char* answer : {"No", "Yes"}) {
    SCOPED_TRACE(answer);
    host->clearShown();
    // The answer is queued before the key press because the question is asked and answered inside
    // that call.
    host->queue(rt::Answer::caption(answer));
    panel.List1->setCurrentRow(0);
    key(panel, Qt::Key_Delete);
    ASSERT_FALSE(host->shown().empty());
    EXPECT_EQ(host->shown().back().text, "Are you sure you want to remove this filter line?");
    EXPECT_EQ(r->filters()->Count(), std::string(answer) == "Yes" ? 1u : 2u);
  }
}

// A click on another row and the design window's store press the editor's accept button rather than
// storing the line bare: a line left without a value is stored asked at run time, as only the accept
// button makes it. (Add is disabled while a line is open.)
TEST_F(FilterPanelTest, StoringAnOpenLineGoesThroughTheAcceptButton) {
  enum How { ClickARow, Save };
  for (How how : {ClickARow, Save}) {
    SCOPED_TRACE(how);
    auto r = request("Detail", {{"Make", ""}, {"Model", ""}, {"Sale Amount", ""}});
    r->filters()->additem("Make", "Is", "Like", "F");
    r->filters()->additem("Model", "Is", "Like", "X");
    open(r);
    newLine("Sale Amount", "Between", "");
    ASSERT_TRUE(panel.tab().editorOpen());
    if (how == ClickARow) click(panel, 1);
    if (how == Save) {
      EXPECT_TRUE(panel.storeOpenLine());
    }
    auto stored = std::dynamic_pointer_cast<model::crqstfltline>(r->filters()->line(3));
    ASSERT_TRUE(stored);
    EXPECT_EQ(trimmed(stored->dataItemName()), "Sale Amount");
    EXPECT_TRUE(stored->runtime());
    EXPECT_EQ(panel.List1->cell(2, 4), "(ask) Value Optional");
    EXPECT_FALSE(panel.lineEditor->isVisibleTo(&panel));
    EXPECT_EQ(r->filters()->Count(), 3u);
    EXPECT_FALSE(forms.inFilter);
  }
}

// A drag by the mover bar, and Ctrl+Down for a move of one row, go by the same section rules.
TEST_F(FilterPanelTest, DragsAndCtrlArrowsMoveWithinASection) {
  for (const filtertest::SectionMove& c : filtertest::sectionMoves()) {
    for (bool byKey : {false, true}) {
      // Ctrl+Down can move a row by one place down and no further. A case from 1 to 2 runs both
      // ways; one from 1 to 3 runs as a drag alone.
      if (byKey && c.to != c.from + 1) continue;
      SCOPED_TRACE(std::string(c.what) + (byKey ? " by Ctrl+Down" : " by a drag"));
      auto r = forMoves();
      open(r);
      // Forgets whatever opening the request logged, so the comparison below sees the calls made
      // by the move itself.
      forms.calls.clear();
      if (byKey) {
        panel.List1->setCurrentRow(c.from - 1);
        key(panel, Qt::Key_Down, Qt::ControlModifier);
      } else {
        drag(panel, c.from, c.to);
      }
      EXPECT_EQ(names(*r->filters()), c.records);
      EXPECT_EQ(names(*r->groupFilters()), c.groups);
      // Three record lines, the header and two group lines, whatever was tried: a move changes the
      // order within a section, never the section sizes.
      EXPECT_EQ(panel.List1->count(), 6);
      EXPECT_EQ(panel.List1->cell(3, 0), "Group Filters");
      // A refused move must not touch the form set at all, while an accepted one re-queries
      // exactly once.
      EXPECT_EQ(forms.calls, c.moved() ? Texts{"Requery"} : Texts{});
      if (c.moved()) {
        EXPECT_EQ(panel.tab().selected, c.to);
      }
    }
  }
}

TEST_F(FilterPanelTest, ALockedListShowsEverythingAndChangesNothing) {
  for (const filtertest::LockCase& c : filtertest::lockCases()) {
    SCOPED_TRACE(c.user + std::string(c.level));
    auto r = lockedFor(c);
    open(r);
    EXPECT_EQ(rows(panel), (Texts{"Make", "Model", "Group Filters", "Sum of Sale Amount"}));
    click(panel, 1);
    // Row 1 was clicked first because several of these buttons follow the selected row; on a Make
    // line they are all enabled unless the list is locked.
    for (QPushButton* b : {panel.cmdAdd, panel.cmdDelete, panel.cmdOR, panel.cmdParens, panel.cmdCopy})
      EXPECT_EQ(b->isEnabled(), !c.locked) << b->objectName().toStdString();
    EXPECT_EQ(panel.List1->toolTip().toStdString(), c.locked ? kFiltersLockedTip : kFilterListTip);
    EXPECT_EQ(panel.List1->moverBars(), !c.locked);
    QMenu* menu = panel.rowMenu(1);
    EXPECT_EQ(menu->actions()[0]->isEnabled(), !c.locked);
    EXPECT_EQ(menu->actions()[1]->isEnabled(), !c.locked);
    delete menu;
    // An unlocked list stops here, since the steps below would really change it. For a locked one
    // they try the double-click, Enter, a drag, Ctrl+Down and Del in turn.
    if (!c.locked) continue;
    doubleClick(panel, 1);
    key(panel, Qt::Key_Return);
    EXPECT_FALSE(panel.lineEditor->isVisibleTo(&panel));
    drag(panel, 2, 1);
    panel.List1->setCurrentRow(0);
    key(panel, Qt::Key_Down, Qt::ControlModifier);
    key(panel, Qt::Key_Delete);
    EXPECT_EQ(names(*r->filters()), (Texts{"Make", "Model"}));
    EXPECT_EQ(names(*r->groupFilters()), (Texts{"100"}));
  }
}

TEST_F(FilterPanelTest, TheDockedAndTheFloatingPanelShowTheSameRows) {
  cntfilteredit floating;
  floating.setHost(&forms);
  floating.resize(820, 240);
  floating.show();
  forms.panels = {&panel, &floating};
  auto r = withLines({"Make", "Model", "Make"}, {"100"});
  forms.request = r;
  // Page 0 reaches both panels with the one shared request, which is what lets a change in either
  // show in the other.
  forms.Requery(0);
  ASSERT_EQ(rows(floating), rows(panel));

  struct Step {
    const char* what;
    std::function<void()> act;
  } steps[] = {
      {"Delete in the docked panel", [&] { panel.rowMenu(2)->actions()[1]->trigger(); }},
      {"Copy Line in the floating panel",
       [&] {
         floating.List1->setCurrentRow(0);
         floating.cmdCopy->click();
       }},
      {"Or in the docked panel",
       [&] {
         panel.List1->setCurrentRow(0);
         panel.cmdOR->click();
       }},
      {"a drag in the floating panel", [&] { drag(floating, 1, 3); }},
  };
  Texts before = rows(panel);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    // Without this check a step that did nothing would pass, as the two panels would still agree.
    // `before` is renewed after each step so that each has to make its own change.
    EXPECT_NE(rows(panel), before);
    EXPECT_EQ(rows(floating), rows(panel));
    before = rows(panel);
  }
}

TEST_F(FilterPanelTest, Screenshot) {
  auto r = withLines({"Make", "Or", "(", "Model", "Make", ")"}, {"100"});
  r->filters()->line(4)->setProperty("Relationship", text("Contains"));
  r->groupFilters()->line(1)->setProperty("Runtime", rt::Value::logical(true));
  r->groupFilters()->line(1)->setProperty("Required", rt::Value::logical(true));
  // Every option offered: the preference set allows them, the request is sorted and asks at run time.
  auto preference = std::make_shared<model::testing::PlainObject>();
  for (const char* right : {"AllowUnion", "AllowTopN", "ModifyJoins"})
    preference->addProperty(right, rt::Value::logical(true));
  app->addProperty("Preference", rt::Value::object(preference));
  ASSERT_TRUE(r->sorts()->additem("Make"));
  r->aFilters.push_back({"Sum of Sale Amount Is More Than 100 (ask at runtime)", "Sale Amount", "ask at runtime"});
  r->filters()->Prompt = "Choose the cars to list";
  r->updatedatasourcecount();
  QFrame frame;
  frame.resize(960, 320);
  // Declared after `frame` so that it is destroyed first and leaves its parent; a parent destroyed
  // first would try to delete this stack object.
  cntfilteredit tab(&frame);
  tab.setGeometry(10, 10, 940, 300);
  tab.Requery(r);
  tab.List1->setCurrentRow(3);
  frame.show();
  // Lets the layout and painting finish before geometry is read and the picture taken.
  QApplication::processEvents();
  // No control is cut off: every member lies inside the panel.
  for (QWidget* w : tab.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Hidden members, such as the closed line editor, are skipped because their geometry shows
    // nowhere.
    if (!w->isVisibleTo(&tab)) continue;
    EXPECT_TRUE(tab.rect().contains(w->geometry())) << w->objectName().toStdString();
  }
  ui::testing::shoot(frame, "workbench-filters");

  // The editor open on a line covers its row.
  tab.EditFilter(4);
  QApplication::processEvents();
  // visualItemRect answers in viewport coordinates while the editor's geometry is in the panel's,
  // so the rectangle is shifted by the viewport's origin before the two are compared.
  const QRect row = tab.List1->visualItemRect(tab.List1->item(3)).translated(tab.List1->viewport()->mapTo(&tab, QPoint()));
  EXPECT_LE(tab.lineEditor->geometry().top(), row.top());
  EXPECT_GE(tab.lineEditor->geometry().bottom(), row.bottom());
  ui::testing::shoot(frame, "workbench-filters-editing");
}

}  // namespace
}  // namespace workbench
