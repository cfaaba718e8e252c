/*
 * Builds the button bar, wires its buttons to the design window and lays them out in as many rows
 * as the width needs. The buttons live in members_ under the names of the bar table, so the
 * enable, caption and click calls all work by those strings. Geometry goes from runs_ through
 * layoutFor() into arrange(), and relayout() also tells the window when the height changed. The
 * window, form set and request are looked up from the parent at each use and may be null, in which
 * case the button handlers do nothing. The Template list is filled at the first resize with a
 * request, and refresh() then sets its selection.
 */
#include "workbench/cntreqbuttons.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "model/partlock.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "model/vkelinfo.h"
#include "model/lineitems.h"
#include "query/runservices.h"
#include "runtime/error.h"
#include "runtime/script/scriptstate.h"
#include "shell/msgsvc.h"
#include "shell/vocabulary.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "ui/qthost.h"
#include "ui/showmodal.h"
#include "workbench/frmvxreport.h"
#include "workbench/reqprops.h"
#include "workbench/vxrepset.h"
#include "workbench/workbenchrules.h"

namespace workbench {

namespace {

constexpr const char* kCustomLayout = "Custom Layout";
// styleChosen() passes this to msgsvcverify() as both key and text and then to msgsvc(), so both
// calls must use the same string.
constexpr const char* kRemoveLayout = "Do you want to remove the current custom layout?";
// A tip names what the next click does, not the present state: the docked pin carries kUndockTip.
constexpr const char* kDockTip = "Click here to dock the Request Workbench";
constexpr const char* kUndockTip = "Click here to undock the Request Workbench";

// Null for a name the table lacks. ShowCaptions() uses the result unchecked, so the names it lists
// must stay in kBarButtons.
const BarMember* described(std::string_view name) {
  for (const BarMember& m : kBarButtons)
    if (name == m.member) return &m;
  return nullptr;
}

// The VLine shape is also the mark by which layoutFor() recognises a separator.
QFrame* separator(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

cntreqbuttons::cntreqbuttons(QWidget* parent) : QFrame(parent) {
  setObjectName("cntButtons");
  // The members in the order they are made (the keyboard's order), then placed from the left and from
  // the right edge.
  for (const BarMember& m : kBarButtons) {
    const std::string_view name = m.member;
    // These two are plain tool buttons without a vxhelpno field, so their help number is kept as a
    // dynamic property.
    if (name == "chkPin" || name == "cmdHide") {
      auto* b = new QToolButton(this);
      b->setObjectName(m.member);
      b->setToolTip(m.tooltip);
      b->setProperty("vxhelpno", m.help);
      members_[m.member] = b;
      continue;
    }
    auto* b = new ui::cmdrolloverbutton(m.caption, this);
    b->setObjectName(m.member);
    b->setToolTip(m.tooltip);
    if (m.help) b->vxhelpno = rt::Value::number(m.help);
    setButtonImage(*b, m.image, nullptr);
    members_[m.member] = b;
  }
  // The casts here and for hide_ rely on the loop above having made a QToolButton under exactly
  // these names.
  pin_ = static_cast<QToolButton*>(members_["chkPin"]);
  pin_->setCheckable(true);
  // Checked means docked. It is set before toggled is connected below, so building the bar does
  // not call pinChanged().
  pin_->setChecked(true);
  pin_->setToolTip(kUndockTip);
  setButtonImage(*pin_, "pinin.bmp", "Pin");
  // Stays out of the layout until showPin() or pinChanged() shows it, because counted() skips
  // hidden members.
  pin_->hide();
  hide_ = static_cast<QToolButton*>(members_["cmdHide"]);
  setButtonImage(*hide_, "wbup.gif", "Up");
  QFrame* separator1 = separator(this);
  QFrame* separator2 = separator(this);
  separator1->setObjectName("Separator1");
  separator2->setObjectName("Separator2");
  lblStyle = new QLabel("Template", this);
  lblStyle->setObjectName("lblStyle");
  cboStyle = new ui::vx80combo(this);
  cboStyle->setObjectName("cboStyle");
  cboStyle->vxhelpno = rt::Value::number(1405);
  cboStyle->setMinimumContentsLength(15);
  lblStyle->setBuddy(cboStyle);

  // The runs of the bar, placed from the left and from the right edge.
  runs_ = {{members_["cmdRun"], members_["cmdPreview"], members_["cmdSQL"]},
           {lblStyle, cboStyle},
           {separator1, members_["cmdSave"], members_["cmdSaveAs"], members_["cmdClose"]},
           {separator2, members_["cmdHelp"]},
           {members_["cmdBrowseData"], members_["cmdSetup"], pin_, hide_}};
  static_cast<ui::vxcmdbtn*>(members_["cmdClose"])->cancel = true;

  // Each handler asks for the window when clicked, not now, since the bar can be made without a
  // parent and placed later.
  auto on = [this](const char* name, auto act) { connect(members_[name], &QAbstractButton::clicked, this, act); };
  on("cmdRun", [this] { if (auto* w = window()) w->logic().Run(); });
  on("cmdPreview", [this] { if (auto* w = window()) w->logic().Preview(); });
  on("cmdSQL", [this] { if (auto* w = window()) w->logic().ShowSQL(); });
  on("cmdSave", [this] { if (auto* w = window()) w->logic().Save(); });
  on("cmdSaveAs", [this] { if (auto* w = window()) w->logic().SaveAs(); });
  on("cmdClose", [this] { if (auto* w = window()) w->logic().Close(); });
  on("cmdHelp", [this] { if (auto* w = window()) w->logic().ShowHelp(); });
  on("cmdBrowseData", [this] { if (auto* w = window()) w->logic().ViewData(); });
  on("cmdSetup", [this] { pageSetup(); });
  // The pin uses toggled rather than clicked, so that setPinPressed() docks and undocks by the
  // same path as the mouse.
  connect(pin_, &QToolButton::toggled, this, [this](bool docked) { pinChanged(docked); });
  connect(hide_, &QToolButton::clicked, this, [this] { rolled(); });
  // Qt sends activated only for the user's choice, so setCurrentIndex() in refresh() does not come
  // back as a new style.
  connect(cboStyle, qOverload<int>(&QComboBox::activated), this, [this](int index) { styleChosen(index); });
  ShowCaptions();
}

// Hides QWidget::window(). It looks at the direct parent only, so a bar put inside another
// container has no design window.
frmvxreport* cntreqbuttons::window() const { return qobject_cast<frmvxreport*>(parentWidget()); }
vxrepset* cntreqbuttons::formSet() const { return window() ? window()->logic().formSet() : nullptr; }
std::shared_ptr<model::orequest> cntreqbuttons::request() const {
  return window() ? window()->logic().request() : nullptr;
}

QAbstractButton* cntreqbuttons::member(std::string_view name) const {
  auto found = members_.find(name);
  return found == members_.end() ? nullptr : found->second;
}

void cntreqbuttons::ShowCaptions() {
  captionsShown_ = true;
  for (const char* name : {"cmdRun", "cmdPreview", "cmdSave", "cmdSaveAs", "cmdSQL"})
    member(name)->setText(ui::qtCaption(described(name)->caption));
  // While there are changes to save, the button reads Cancel instead of Close.
  member("cmdClose")->setText(ui::qtCaption(saveEnabled() ? "\\<Cancel" : "\\<Close"));
  std::shared_ptr<model::orequest> r = request();
  member("cmdSQL")->setVisible(r && rightInForce(*r, "ShowSQL"));
  relayout();
}

// The empty text on cmdClose is also the state that barMenu() reads to tell whether captions are
// shown.
void cntreqbuttons::HideCaptions() {
  captionsShown_ = false;
  for (const char* name : {"cmdRun", "cmdPreview", "cmdSave", "cmdSaveAs", "cmdSQL", "cmdClose"})
    member(name)->setText(QString());
  relayout();
}

void cntreqbuttons::ShowWB() {
  if (vxrepset* set = formSet()) set->ShowWorkbench();
}

// Makes a new menu on each call, owned by the bar; contextMenuEvent() has it deleted on closing.
// The actions test the captions and the pin again when chosen, not when the menu was built.
QMenu* cntreqbuttons::barMenu() {
  vxrepset* set = formSet();
  const BarMenu prompts = workbench::barMenu(!member("cmdClose")->text().isEmpty(), pinPressed(),
                                             set && set->workbenchShown());
  auto* menu = new QMenu(this);
  menu->setObjectName("barMenu");
  menu->addAction(QString::fromStdString(prompts.captions), this, [this] {
    if (member("cmdClose")->text().isEmpty())
      ShowCaptions();
    else
      HideCaptions();
  });
  menu->addAction(QString::fromStdString(shell::vxmemloc(prompts.pin)), this,
                  [this] { setPinPressed(!pinPressed()); });
  menu->addAction(QString::fromStdString(shell::vxmemloc(prompts.workbench)), this, [this] { ShowWB(); });
  return menu;
}

void cntreqbuttons::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = barMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void cntreqbuttons::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Comes before arrange() because refresh(), called at the end of the fill, can show or hide the
  // SQL button.
  if (!stylesFilled_ && request()) fillStyles();
  arrange();
}

// Only measures and moves nothing, so heightForWidth() can ask about widths the bar does not have.
// Uncounted members get no item, yet every run is kept, even an empty one, so that run numbers
// match runs_.
BarLayout cntreqbuttons::layoutFor(int width) const {
  std::vector<BarRun> runs;
  for (size_t i = 0; i < runs_.size(); ++i) {
    BarRun run;
    run.atRightEdge = i + 1 == runs_.size();
    for (QWidget* w : runs_[i]) {
      if (!counted(w)) continue;
      const QSize hint = w->sizeHint();
      BarItem it;
      // The template label is a QFrame too, as QLabel derives from it, so the frame shape has to
      // be tested as well.
      it.separator = qobject_cast<QFrame*>(w) && static_cast<QFrame*>(w)->frameShape() == QFrame::VLine;
      it.width = it.separator ? 2 : hint.width();
      it.height = hint.height();
      it.top = w == cboStyle;
      run.items.push_back(it);
    }
    runs.push_back(std::move(run));
  }
  return layOutBar(runs, width);
}

void cntreqbuttons::arrange() {
  const BarLayout a = layoutFor(width());
  for (size_t i = 0; i < runs_.size(); ++i) {
    // k advances only over counted members, matching the items layoutFor() made. With the pin
    // hidden, the last run has cmdBrowseData at 0, cmdSetup at 1 and hide_ at 2; counting the pin
    // would give hide_ the wrong place.
    size_t k = 0;
    for (QWidget* w : runs_[i]) {
      if (!counted(w)) continue;
      const BarPlace& p = a.runs[i][k++];
      // A separator left out at the head of a row comes back when the bar widens.
      if (p.shown)
        leftOut_.erase(w);
      else
        leftOut_.insert(w);
      w->setVisible(p.shown);
      if (p.shown) w->setGeometry(p.x, p.y, p.width, p.height);
    }
  }
  laidOutHeight_ = a.height;
}

void cntreqbuttons::relayout() {
  // Read first, as arrange() overwrites laidOutHeight_. resizeEvent() calls arrange() directly, so
  // a resize does not ask the window to lay out again.
  const int before = laidOutHeight_;
  arrange();
  updateGeometry();
  // A bar that now needs another height moves the window's tabs and preview.
  if (laidOutHeight_ != before)
    if (frmvxreport* w = window()) w->layout();
}

bool cntreqbuttons::hasHeightForWidth() const { return true; }
int cntreqbuttons::heightForWidth(int width) const { return layoutFor(width).height; }

// A member that arrange() hid itself still counts, or it would never be measured again; one hidden
// for another reason, such as a missing right, does not.
bool cntreqbuttons::counted(QWidget* w) const { return !w->isHidden() || leftOut_.count(w) > 0; }

// For two counted members 70 and 50 wide the width is 7 + 72 + 52 = 131, and the height is what
// the layout needs at that width.
QSize cntreqbuttons::sizeHint() const {
  // Wide enough for one row.
  int width = 2 + 5;
  for (const auto& run : runs_)
    for (QWidget* w : run)
      if (counted(w)) width += w->sizeHint().width() + 2;
  return {width, heightForWidth(width)};
}

void cntreqbuttons::fillStyles() {
  std::shared_ptr<model::orequest> r = request();
  if (!r || stylesFilled_) return;
  // Without a request the flag stays false and a later resize tries again. It must be set before
  // refresh(), which selects an entry only in a filled list.
  stylesFilled_ = true;
  filling_ = true;
  cboStyle->clear();
  // Entry 0 is reserved for this text; refresh() and styleChosen() treat only indexes from 1 up as
  // styles.
  cboStyle->addItem(QString::fromStdString(shell::vxmemloc(kCustomLayout)));
  for (const std::string& name : model::collectionNames(r->oKelvane(), "Styles"))
    cboStyle->addItem(QString::fromStdString(name));
  filling_ = false;
  refresh();
}

void cntreqbuttons::refresh() {
  std::shared_ptr<model::orequest> r = request();
  if (!r) return;
  vxrepset* set = formSet();
  const bool floating = set && set->Form2() && set->Form2()->isShown();
  // Checked means docked, so equal values mean the pin disagrees with the floating window.
  if (pin_->isChecked() == floating) {
    // Without the blocker setChecked() would reach pinChanged() and dock or undock the Workbench
    // during a mere refresh.
    const QSignalBlocker quiet(pin_);
    pin_->setChecked(!floating);
  }
  if (stylesFilled_) {
    filling_ = true;
    const std::string style = model::trimmedRight(r->text("Style"));
    // A custom layout wins over the style and selects entry 0. Otherwise the style's entry is
    // selected, or none (-1) if the list lacks it.
    int index = -1;
    if (!model::trimmedRight(r->text("Layout")).empty()) {
      index = 0;
    } else {
      for (int i = 1; i < cboStyle->count(); ++i)
        if (model::sameName(cboStyle->itemText(i).toStdString(), style)) index = i;
    }
    cboStyle->setCurrentIndex(index);
    filling_ = false;
  }
  cboStyle->setEnabled(!model::partLocked(*r, "LockOutput"));
  member("cmdSQL")->setVisible(rightInForce(*r, "ShowSQL"));
}

void cntreqbuttons::styleChosen(int index) {
  std::shared_ptr<model::orequest> r = request();
  if (filling_ || !r || index < 0 || model::partLocked(*r, "LockOutput")) return;
  // "Custom Layout" only shows that a custom layout is in use: the request keeps its style.
  if (index > 0) r->setProperty("Style", rt::Value::text(cboStyle->itemText(index).toStdString()));
  // The new style is already stored when this is asked, so answering No keeps both that style and
  // the custom layout.
  if (index > 0 && !model::trimmedRight(r->text("Layout")).empty()) {
    shell::msgsvcverify(kRemoveLayout, "YN", kRemoveLayout);
    const rt::Value yes = shell::msgsvc(rt::Value::text(kRemoveLayout));
    if (yes.type() == rt::Type::Logical && yes.asLogical()) {
      r->set("Layout", rt::Value::text(""));
      // Clearing the flag lets the tabs warn again when the request next has a custom layout.
      r->set("lIgnoreLayoutWarning", rt::Value::logical(false));
      if (vxrepset* set = formSet()) set->Requery(0);
    }
  }
  if (auto* w = window()) w->ShowChanges();
}

void cntreqbuttons::pageSetup() {
  vxrepset* set = formSet();
  if (!set) return;
  std::unique_ptr<QDialog> dialog;
  try {
    shell::ObjectArgs args{rt::Value::object(set->shared_from_this())};
    dialog = ui::newobjAs<QDialog>("vxpagesetup_rdf", "vxui", args);
  } catch (const rt::ScriptStopped&) {
    throw;
  } catch (const rt::Error& e) {
    // Only a missing dialog class becomes the notice below; any other error goes on to the caller.
    if (e.number() != rt::err::ClassNotFound) throw;
  }
  if (!dialog) {
    query::notAvailable("The Page Setup dialog");
    return;
  }
  ui::showModal(*dialog);
  set->Requery(0);
}

bool cntreqbuttons::pinPressed() const { return pin_->isChecked(); }

void cntreqbuttons::setPinPressed(bool pressed) {
  // setChecked() with an unchanged value sends no toggled, so pinChanged() is called directly and
  // runs once either way.
  if (pin_->isChecked() == pressed)
    pinChanged(pressed);
  else
    pin_->setChecked(pressed);
}

void cntreqbuttons::pinChanged(bool docked) {
  vxrepset* set = formSet();
  if (!set) return;
  if (docked) {
    set->Dock();
    pin_->setToolTip(kUndockTip);
    setButtonImage(*pin_, "pinin.bmp", "Pin");
  } else {
    set->Undock();
    pin_->setToolTip(kDockTip);
    setButtonImage(*pin_, "pinout.bmp", "Pin");
  }
  pin_->show();
  hide_->show();
  relayout();
  // Docking and undocking change nothing of the request: the changes-pending state stays as it was.
}

void cntreqbuttons::showPin() {
  pin_->show();
  relayout();
}

// Goes through the button's own click, so a disabled button does nothing.
void cntreqbuttons::pressRollup() { hide_->click(); }

void cntreqbuttons::rolled() {
  frmvxreport* w = window();
  if (!w) return;
  w->rollTabs();
  // Chosen from the height after rolling: at 300 the arrow points up, at 30 it points down.
  setButtonImage(*hide_, w->tabsHeight() > 40 ? "wbup.gif" : "wbdown.gif", "Up");
}

bool cntreqbuttons::saveEnabled() const { return member("cmdSave")->isEnabled(); }
void cntreqbuttons::setSaveEnabled(bool enabled) { member("cmdSave")->setEnabled(enabled); }

void cntreqbuttons::setCloseCaption(const std::string& caption) {
  closeCaption_ = caption;
  // With captions hidden the text is only remembered. Writing it would make barMenu() take the
  // captions as shown.
  if (captionsShown_) member("cmdClose")->setText(ui::qtCaption(shell::vxmemloc(caption)));
  relayout();
}

bool cntreqbuttons::verbEnabled(std::string_view name) const {
  const QAbstractButton* b = member(name);
  return b && b->isEnabled();
}

void cntreqbuttons::setVerbEnabled(std::string_view name, bool enabled) {
  if (QAbstractButton* b = member(name)) b->setEnabled(enabled);
}

// True means that the member exists, not that it acted: a disabled button ignores the click.
bool cntreqbuttons::click(std::string_view name) {
  QAbstractButton* b = member(name);
  if (!b) return false;
  b->click();
  return true;
}

namespace {
// Made without a parent here, so the bar has no window or request until it is placed on a design
// window.
const ui::QtClassRegistrar registrar{"cntreqbuttons", "vxlivedesign",
                                     [](shell::ObjectArgs&) -> QObject* { return new cntreqbuttons; }};
}  // namespace

}  // namespace workbench
