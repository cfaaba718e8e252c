/*
 * Keeps the editor's tab pages, each a holder widget with at most one panel, and passes refreshes
 * of the request on to the panels. Pages count from 1 and Qt's tab indexes from 0, so each
 * crossing shifts by one. The constructor makes five panels; the one for page 2 is made in
 * EnableTabs(), because its class depends on the request type. The host from setHost() is handed
 * to the panels and, if it is an editor window, also gives access to the form set and the
 * roll-down. Every change of tab runs through activated(), which can refuse it.
 */
#include "workbench/cntreqtabs.h"

#include <QResizeEvent>
#include <QTabBar>
#include <QVBoxLayout>

#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/script/scriptstate.h"
#include "shell/handlers.h"
#include "shell/msgsvc.h"
#include "shell/prompts.h"
#include "shell/vocabulary.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "workbench/cntdataitemsfull.h"
#include "workbench/cntfilteredit.h"
#include "workbench/cntlabelitems.h"
#include "workbench/cntoutputoptions.h"
#include "workbench/cntpdffiller.h"
#include "workbench/cntsortfull.h"
#include "workbench/cntxtabitems.h"
#include "workbench/cnttabcontainer.h"
#include "workbench/frmvxreport.h"
#include "workbench/reqprops.h"
#include "workbench/vxrepset.h"
#include "workbench/workbenchrules.h"

namespace workbench {

namespace {

// The page counts from 1; the class name and library are what addPanel() hands to madeByName().
struct PagePanel {
  int page;
  const char* className;
  const char* library;
};
// Page 6 takes the base class itself.
constexpr PagePanel kCreated[] = {{1, "cntgeneral_rdf", "vxui"},
                                  {3, "cntfilteredit_rdf", "vxui"},
                                  {4, "cntsortfull_rdf", "vxui"},
                                  {5, "cntoutputoptions_rdf", "vxui"},
                                  {6, "cntspecproc", "vxworkbench"}};

constexpr const char* kForeignLayout = "You have chosen to use a forei";

}  // namespace

cntreqtabs::cntreqtabs(QWidget* parent) : ui::vxpageframe(parent) {
  setObjectName("Tabs");
  setUsesScrollButtons(true);
  const auto captions = creationCaptions();
  for (int page = 1; page <= 6; ++page) {
    auto* holder = new QWidget;
    auto* box = new QVBoxLayout(holder);
    box->setContentsMargins(12, 0, 12, 0);
    addTab(holder, ui::qtCaption(captions[page - 1]));
  }
  AddInterfaces();
  // Connected after the pages exist, since adding the first tab already changes the current one. A
  // click on the current tab reaches only clicked(), a switch by code only activated().
  connect(tabBar(), &QTabBar::tabBarClicked, this, [this](int index) { clicked(index); });
  connect(this, &QTabWidget::currentChanged, this, [this](int index) { activated(index); });
}

void cntreqtabs::AddInterfaces() {
  for (const PagePanel& p : kCreated) addPanel(p.page, p.className, p.library);
  // These stay off until EnableTabs() has a request to judge by.
  for (int page : {3, 4, 5}) setPageEnabled(page, false);
}

namespace {

// Hands the window that holds the frame to a panel that calls back into it: its changes then redraw the
// preview, mark the changes pending and enable the tabs and buttons.
void handHost(cnttabcontainer* panel, PanelHost* host) {
  if (auto* p = dynamic_cast<cntfilteredit*>(panel)) p->setHost(host);
  if (auto* p = dynamic_cast<cntoutputoptions*>(panel)) p->setHost(host);
  if (auto* p = dynamic_cast<cntdataitemsfull*>(panel)) p->setHost(host);
  if (auto* p = dynamic_cast<cntlabelitems*>(panel)) p->setHost(host);
  if (auto* p = dynamic_cast<cntxtabitems*>(panel)) p->setHost(host);
  if (auto* p = dynamic_cast<cntpdffiller*>(panel)) p->setHost(host);
  if (auto* p = dynamic_cast<cntsortfull*>(panel)) p->setHost(host);
}

}  // namespace

// Serves the panels already made; addPanel() gives the host to later ones.
void cntreqtabs::setHost(PanelHost* host) {
  host_ = host;
  for (auto& [page, panel] : panels_) handHost(panel.data(), host);
}

vxrepset* cntreqtabs::formSet() const {
  auto* window = dynamic_cast<EditorWindow*>(host_);
  return window ? window->formSet() : nullptr;
}

cnttabcontainer* cntreqtabs::Interface(int page) const {
  auto found = panels_.find(page);
  return found == panels_.end() ? nullptr : found->second.data();
}

void cntreqtabs::setActivePage(int page) {
  if (page >= 1 && page <= count()) setCurrentIndex(page - 1);
}

void cntreqtabs::setPageEnabled(int page, bool enabled) {
  // The range test matters because page 6 may have been removed by EnableTabs().
  if (page >= 1 && page <= count()) setTabEnabled(page - 1, enabled);
}

void cntreqtabs::addPanel(int page, const std::string& className) { addPanel(page, className, "vxui"); }

void cntreqtabs::addPanel(int page, const std::string& className, const std::string& library) {
  // A page keeps its first panel: a second call for the same page does nothing.
  if (page < 1 || page > count() || hasPanel(page)) return;
  std::unique_ptr<cnttabcontainer> made = madeByName<cnttabcontainer>(className, library);
  // A panel whose class is not there yet: an empty one of the panel base.
  cnttabcontainer* panel = made ? made.release() : new cnttabcontainer;
  panel->setObjectName("Interface");
  if (host_) handHost(panel, host_);
  // The layout gives the panel to the page's holder widget, which then owns it.
  widget(page - 1)->layout()->addWidget(panel);
  panel->show();
  panels_[page] = panel;
}

void cntreqtabs::resetLastSelected(int page) {
  if (cnttabcontainer* panel = Interface(page)) panel->resetLastSelected();
}

void cntreqtabs::requeryPanel(int page) {
  cnttabcontainer* panel = Interface(page);
  if (!panel || !request_) return;
  try {
    panel->Requery(request_);
  } catch (const rt::ScriptStopped&) {
    throw;
  } catch (const rt::Error& e) {
    // One panel's failure is told once; the other pages are still refreshed.
    shell::vxerroru(e.number(), e.message(), panel->metaObject()->className(), 0);
  }
}

void cntreqtabs::updatePanel(int page) {
  if (cnttabcontainer* panel = Interface(page)) panel->Update();
}

void cntreqtabs::enablePanel(int page, bool on) {
  if (cnttabcontainer* panel = Interface(page)) panel->Enable(on);
}

bool cntreqtabs::storeOpenLine(int page) {
  cnttabcontainer* panel = Interface(page);
  // A page without a panel has nothing to store and counts as success.
  return !panel || panel->storeOpenLine();
}

void cntreqtabs::EnableTabs() {
  if (!request_) return;
  const std::string type = request_->text("RequestType");
  // Page 2 gets its panel once, for the type in force at the first call with a request.
  if (!hasPanel(2)) {
    const ItemsPanel items = itemsPanelFor(type);
    addPanel(2, items.className);
    if (items.page6Off) setPageEnabled(6, false);
    requeryPanel(2);
  }
  const bool hasItems = request_->columns() && request_->columns()->Count() > 0;
  const EnabledTabs tabs = enabledTabs(hasItems, type);
  setPageEnabled(3, tabs.filters);
  setPageEnabled(4, tabs.sorts);
  setPageEnabled(5, tabs.output);
  // Without custom processing in force the frame keeps five pages for the rest of the editor's life.
  if (!fivePages_ && model::objectProperty(request_->oKelvane(), "Preference") &&
      !rightInForce(*request_, "AllowSpecial")) {
    fivePages_ = true;
    // removeTab() does not delete the page, so it is deleted afterwards. The panel's entry is
    // dropped first, so Interface(6) gives null at once.
    if (count() == 6) {
      QWidget* page = widget(5);
      removeTab(5);
      panels_.erase(6);
      page->deleteLater();
    }
  }
  requeryPanel(4);
  // For these types page 2 is refreshed on each call, not only when its panel is made.
  if (model::beginsWith(type, "Cross") || model::beginsWith(type, "X")) requeryPanel(2);
}

void cntreqtabs::Resize() {
  laidOut_ = true;
  const auto captions = tabCaptions(width());
  // Loops to count() rather than 6, as the last page may be gone.
  for (int page = 1; page <= count(); ++page) setTabText(page - 1, ui::qtCaption(shell::vxmemloc(captions[page - 1])));
}

void cntreqtabs::resizeEvent(QResizeEvent* event) {
  ui::vxpageframe::resizeEvent(event);
  Resize();
}

// Under 50 pixels left below the tab bar counts as rolled up: a height of 70 with a 25 pixel bar
// leaves 45, so yes; 300 leaves 275, so no.
bool cntreqtabs::rolledUp() const { return QWidget::height() - tabBar()->height() < 50; }

void cntreqtabs::rollDown() {
  if (auto* window = dynamic_cast<EditorWindow*>(host_); window && rolledUp()) window->rollTabsDown();
}

void cntreqtabs::clicked(int index) {
  // Qt reports -1 for a click on the bar beside the tabs.
  if (index < 0) return;
  rollDown();
  if (auto* window = dynamic_cast<EditorWindow*>(host_)) window->setHelpTopic(tabHelpTopic(index + 1));
  if (vxrepset* set = formSet()) set->setNTabPage(ActivePage());
}

void cntreqtabs::activated(int index) {
  if (switching_ || index < 0) return;
  // Qt has already switched by now, so the page being left is known only from current_.
  const int tab = index + 1, left = current_;
  // Leaving the Request Info tab is refused while its panel holds an entry that may not be saved.
  if (left == 1 && tab != 1)
    if (cnttabcontainer* info = Interface(1); info && info->lError()) {
      // setCurrentIndex() calls back into this method; the flag stops that inner call. current_ is
      // still 1, which matches the restored tab.
      switching_ = true;
      setCurrentIndex(0);
      switching_ = false;
      return;
    }
  // Leaving the Filters tab takes an open line into the request.
  if (left == 3 && tab != 3) storeOpenLine(3);
  current_ = tab;
  if (cnttabcontainer* panel = Interface(tab)) panel->pageActivated();
  if (tab == 2 && request_ && !model::trimmedRight(request_->text("Layout")).empty() &&
      !request_->flag("lIgnoreLayoutWarning")) {
    // Set before the message, so the warning comes once until the flag is cleared, as
    // styleChosen() of the button bar does on removing a layout.
    request_->set("lIgnoreLayoutWarning", rt::Value::logical(true));
    shell::msgsvcverify(kForeignLayout, "Continue;Explain;Cancel",
                        "You have chosen to use a foreign (custom) layout for this %C1% output.|Changes made "
                        "here may not show in that layout.",
                        "EXCLAM.BMP");
    const rt::Value answer =
        shell::msgsvc(rt::Value::text(kForeignLayout), rt::Value::text(request_->text("RequestType")));
    // The answer may come as a button number or as text; Explain is the second button, hence 2.
    // The other answers change nothing, and the tab stays switched.
    const bool explain = answer.isNumeric() ? answer.asNumber() == 2
                                            : answer.isText() && model::sameName(answer.asString(), "Explain");
    if (explain) shell::vxexplan(5);
  }
  vxrepset* set = formSet();
  // Compared before the new page is stored below; returning to the page the form set already holds
  // leaves rolled-up tabs as they are.
  if (set && tab != set->nTabPage()) rollDown();
  if (set) set->setNTabPage(tab);
  if (tab == 1 && isVisible())
    if (cnttabcontainer* info = Interface(1)) info->setFocus();
}

namespace {
const ui::QtClassRegistrar registrar{"cntreqtabs", "vxworkbench",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntreqtabs; }};
}  // namespace

}  // namespace workbench
