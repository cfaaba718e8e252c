/*
 * Builds Qt widgets from the bands of a CommandBarModel and reports what the user does with them
 * as signals. RecalcLayout throws the former actions away and fills the menu bar, the tool bars
 * and the pop-up menus again through fillActions, so a change in the model shows after the next
 * RecalcLayout. Triggered actions, keys and clicks from code end either in toolClicked or in an
 * opened menu. The right-click menu works differently: its entries change the model and the bar
 * together, without a new layout. Menus, tool bars, actions and pictures are kept by capitalised
 * names, so a lookup here ignores letter case.
 */
#include "reqmgr/oldcommandbarwidget.h"

#include <QAction>
#include <QBitmap>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/filecase.h"
#include "shell/runlog.h"
#include "shell/text.h"
#include "ui/newobj.h"

namespace reqmgr::windows {

namespace {

using shell::text::upper;

// Band and tool together make the key because different bands may hold a tool of the same name:
// "FileMenu" and "Exit" give "FILEMENU/EXIT".
std::string actionKey(const std::string& band, const std::string& tool) { return upper(band) + "/" + upper(tool); }

// 1 gives Ctrl+A, 26 Ctrl+Z, 27 F1 and 50 F24. Any other code, 0 included, gives an empty
// sequence, which fillActions takes as no shortcut.
QKeySequence keyOf(int code) {
  if (code >= 1 && code <= 26) return QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_A + code - 1));
  if (code >= 27 && code <= 50) return QKeySequence(static_cast<Qt::Key>(Qt::Key_F1 + code - 27));
  return {};
}

// The caption's position counts only when image and text are both shown.
Qt::ToolButtonStyle buttonStyle(const CommandTool& t) {
  if (t.style == 1) return Qt::ToolButtonTextOnly;
  if (t.style == 2) return Qt::ToolButtonIconOnly;
  return t.captionPosition == 2 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon;
}

}  // namespace

cbrReqMgrMenu::cbrReqMgrMenu(QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  menuBar_ = new QMenuBar(this);
  // Without this a platform with a global menu bar would take the pads out of the control.
  menuBar_->setNativeMenuBar(false);
  column->setMenuBar(menuBar_);
}

// A failed load is cached as an empty icon too, so a missing picture is searched for and logged
// once, not at each layout. A file that is found but cannot be read as a picture counts as missing
// as well.
QIcon cbrReqMgrMenu::image(const std::string& file) {
  if (file.empty()) return {};
  const std::string key = upper(file);
  if (auto it = images_.find(key); it != images_.end()) return it->second;
  QIcon icon;
  if (std::optional<std::string> path = shell::findFile("BMPS\\" + file)) {
    QPixmap picture(QString::fromStdString(*path));
    if (!picture.isNull()) {
      // Pure blue shows as transparent.
      picture.setMask(picture.createMaskFromColor(QColor(0, 0, 255), Qt::MaskInColor));
      icon = QIcon(picture);
    }
  }
  if (icon.isNull() && missing_.insert(key).second) shell::logProblem("The picture " + file + " is missing.");
  images_[key] = icon;
  return icon;
}

// The menu is made on first request, so a tool may name its sub-band before RecalcLayout has
// reached that band; both then share one QMenu. The open and close signals are connected here
// because the menu outlives the layouts, and connecting them at each layout would report every
// opening several times.
QMenu* cbrReqMgrMenu::menuFor(const std::string& band) {
  const std::string key = upper(band);
  if (auto it = menus_.find(key); it != menus_.end()) return it->second;
  auto* menu = new QMenu(this);
  menu->setObjectName(QString::fromStdString(band));
  menus_[key] = menu;
  connect(menu, &QMenu::aboutToShow, this, [this, band] { emit bandOpened(QString::fromStdString(band)); });
  connect(menu, &QMenu::aboutToHide, this, [this, band] { emit bandClosed(QString::fromStdString(band)); });
  return menu;
}

void cbrReqMgrMenu::fillActions(QWidget* target, const CommandBand& band) {
  auto* toolBar = qobject_cast<QToolBar*>(target);
  for (const CommandTool& t : band.tools) {
    // A group line is left out in front of the first action, and it is hidden together with the
    // tool that begins the group.
    if (t.beginGroup && !target->actions().isEmpty()) {
      auto* line = new QAction(target);
      line->setSeparator(true);
      line->setVisible(t.visible);
      target->addAction(line);
      made_.push_back(line);
    }
    auto* a = new QAction(target);
    // RecalcLayout finds the actions to remove through this list, so every action made here, lines
    // included, has to be entered.
    made_.push_back(a);
    a->setObjectName(QString::fromStdString(t.name));
    if (!t.subBand.empty()) a->setMenu(menuFor(t.subBand));
    QString caption = QString::fromStdString(t.caption);
    const QKeySequence key = keyOf(t.shortcut);
    // The shortcut is shown beside the caption; the window's key traps route the key.
    if (!toolBar && !key.isEmpty()) caption += "\t" + key.toString(QKeySequence::NativeText);
    a->setText(caption);
    if (t.style != 1) a->setIcon(image(t.image));
    a->setToolTip(QString::fromStdString(t.tooltip.empty() ? t.caption : t.tooltip));
    a->setEnabled(t.enabled);
    a->setVisible(t.visible);
    // Qt ignores setChecked(true) on an action that is not checkable, so this order matters. An
    // unchecked tool stays uncheckable, and its click changes no mark by itself.
    a->setCheckable(t.checked);
    a->setChecked(t.checked);
    // The handler keeps copies of the names, since a reference into the model's vectors would
    // dangle once bands or tools are added.
    const std::string bandName = band.name, toolName = t.name;
    // A menu entry that opens a band is no click; a toolbar button with an arrow is one.
    if (t.subBand.empty() || toolBar)
      connect(a, &QAction::triggered, this, [this, bandName, toolName] {
        emit toolClicked(QString::fromStdString(bandName), QString::fromStdString(toolName));
      });
    target->addAction(a);
    actions_[actionKey(band.name, t.name)] = a;
    // The tool bar creates the button in addAction, so the button can be set up only after it.
    if (toolBar)
      if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(a))) {
        button->setToolButtonStyle(buttonStyle(t));
        if (t.width > 0) button->setMinimumWidth(t.width);
        // The arrow opens the sub-band's menu while the button itself still triggers the action.
        if (t.dropDown) button->setPopupMode(QToolButton::MenuButtonPopup);
        button->setObjectName(QString::fromStdString(t.name));
      }
  }
}

void cbrReqMgrMenu::RecalcLayout() {
  // The widgets follow the model again: the former actions go, the bars and menus stay. A tool's click
  // may lay the bar out again while its action is still being triggered, so the actions go later.
  for (QAction* a : made_) {
    // The old action is taken off its widgets at once, because it lives on until the event loop
    // deletes it and would otherwise stand beside its successor.
    for (QObject* o : a->associatedObjects())
      if (auto* w = qobject_cast<QWidget*>(o)) w->removeAction(a);
    // QMenu::clear deletes at once the actions that the menu owns; without a parent they survive
    // the clearing below.
    a->setParent(nullptr);
    a->deleteLater();
  }
  made_.clear();
  actions_.clear();
  for (auto& [key, menu] : menus_) menu->clear();
  for (auto& [key, bar] : toolBars_) bar->clear();
  menuBar_->clear();
  for (const CommandBand& band : model_.bands()) {
    switch (band.kind) {
      case BandKind::MenuBar:
        menuBar_->setObjectName(QString::fromStdString(band.name));
        menuBar_->setVisible(band.visible);
        fillActions(menuBar_, band);
        break;
      case BandKind::Toolbar: {
        const std::string key = upper(band.name);
        // The reference is to the map's slot, so a bar made here is stored by the assignment. New
        // bars join the column in the order of their first layout.
        QToolBar*& bar = toolBars_[key];
        if (!bar) {
          bar = new QToolBar(QString::fromStdString(band.caption), this);
          bar->setObjectName(QString::fromStdString(band.name));
          layout()->addWidget(bar);
        }
        bar->setWindowTitle(QString::fromStdString(band.caption));
        bar->setMovable(!band.fixed);
        bar->setFloatable(!band.fixed);
        bar->layout()->setContentsMargins(band.hPadding, band.vPadding, band.hPadding, band.vPadding);
        bar->layout()->setSpacing(band.hSpacing);
        fillActions(bar, band);
        bar->setVisible(band.visible);
        break;
      }
      case BandKind::Popup:
        fillActions(menuFor(band.name), band);
        break;
    }
  }
  adjustSize();
}

QToolBar* cbrReqMgrMenu::toolBar(const std::string& band) const {
  auto it = toolBars_.find(upper(band));
  return it == toolBars_.end() ? nullptr : it->second;
}

QMenu* cbrReqMgrMenu::menu(const std::string& band) const {
  auto it = menus_.find(upper(band));
  return it == menus_.end() ? nullptr : it->second;
}

// The pointer holds only until the next RecalcLayout, which replaces every action.
QAction* cbrReqMgrMenu::action(const std::string& band, const std::string& tool) const {
  auto it = actions_.find(actionKey(band, tool));
  return it == actions_.end() ? nullptr : it->second;
}

void cbrReqMgrMenu::openBand(const std::string& band) {
  // A pad of the menu bar opens its menu in place; any other band at the pointer.
  for (QAction* a : menuBar_->actions())
    if (a->menu() && upper(a->menu()->objectName().toStdString()) == upper(band)) {
      menuBar_->setActiveAction(a);
      return;
    }
  if (QMenu* m = menu(band)) m->popup(QCursor::pos());
}

// The model decides between opening and clicking, and just one of the two happens. False means
// that nothing was done with the key.
bool cbrReqMgrMenu::keyDown(int code, int shift) {
  const KeyOutcome out = model_.keyDown(code, shift);
  if (!out.handled) return false;
  if (!out.openedBand.empty()) openBand(out.openedBand);
  else emit toolClicked(QString::fromStdString(out.clickedBand), QString::fromStdString(out.clickedTool));
  return true;
}

bool cbrReqMgrMenu::keyUp(int, int) { return false; }

void cbrReqMgrMenu::clickTool(const std::string& band, const std::string& tool) {
  const CommandTool* t = model_.tool(band, tool);
  if (!t || !t->enabled || !t->visible) return;
  const CommandBand* b = model_.band(band);
  // As in fillActions, a tool with a sub-band is a click only on a tool bar; elsewhere it opens
  // its band.
  if (!t->subBand.empty() && b && b->kind != BandKind::Toolbar) {
    openBand(t->subBand);
    return;
  }
  emit toolClicked(QString::fromStdString(b->name), QString::fromStdString(t->name));
}

QMenu* cbrReqMgrMenu::customizeMenu() {
  if (!customize_) {
    customize_ = new QMenu(this);
    customize_->setObjectName("SysCustomize");
  }
  customize_->clear();
  // The band is a member so that the pointer sent with sysMenuAboutToShow stays valid. It is built
  // afresh on each call, so entries a handler took away come back the next time.
  sysCustomize_ = CommandBand{};
  sysCustomize_.name = "SysCustomize";
  for (const CommandBand& band : model_.bands()) {
    if (band.kind == BandKind::Popup) continue;
    CommandTool t;
    t.name = band.name;
    t.caption = band.caption;
    t.checked = band.visible;
    sysCustomize_.tools.push_back(std::move(t));
  }
  CommandTool customize;
  customize.name = "Customize";
  customize.caption = "&Customize...";
  sysCustomize_.tools.push_back(std::move(customize));
  emit sysMenuAboutToShow(&sysCustomize_);
  // The Qt menu is filled after the signal, from what the handlers left in the band.
  for (const CommandTool& t : sysCustomize_.tools) {
    const std::string name = t.name;
    QAction* entry = customize_->addAction(QString::fromStdString(t.caption));
    // An entry named after a band shows or hides that bar; the rest goes through clickTool, so a
    // disabled or hidden Customize tool does nothing.
    if (!model_.band(name)) {
      connect(entry, &QAction::triggered, this, [this] { clickTool("ViewMenu", "Customize"); });
      continue;
    }
    entry->setCheckable(true);
    entry->setChecked(t.checked);
    // Connected after setChecked, since setting the first mark would otherwise already report the
    // band as opened.
    connect(entry, &QAction::toggled, this, [this, name](bool on) {
      if (CommandBand* b = model_.band(name)) b->visible = on;
      if (QToolBar* bar = toolBar(name)) bar->setVisible(on);
      else if (upper(menuBar_->objectName().toStdString()) == upper(name)) menuBar_->setVisible(on);
      if (on)
        emit bandOpened(QString::fromStdString(name));
      else
        emit bandClosed(QString::fromStdString(name));
    });
  }
  return customize_;
}

void cbrReqMgrMenu::contextMenuEvent(QContextMenuEvent* e) {
  customizeMenu()->popup(e->globalPos());
  e->accept();
}

namespace {
const ui::QtClassRegistrar commandBarClass("cbrReqMgrMenu", "vxdefCbrReqMgr",
                                           [](shell::ObjectArgs&) -> QObject* { return new cbrReqMgrMenu; });
}  // namespace

}  // namespace reqmgr::windows
