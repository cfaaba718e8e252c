/*
 * Builds a widget holding a menu bar and a toolbar, and keeps one shared CommandEntry per command
 * that pairs the caller's EntrySpec with the QAction on display. A pad must exist before its
 * entries are added, and a button before its list entries. Conditions in the spec reach the
 * QAction through refresh(), which runs when a pad or drop-down opens and from
 * RefreshCommandbars(). The script objects at the end walk from the bars to a pad to an entry and
 * act on those same CommandEntry objects.
 */
#include "reqmgr/commandbars.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/filecase.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "ui/newobj.h"

namespace reqmgr {

namespace {

using shell::text::upper;

QIcon picture(const std::string& file) {
  if (file.empty()) return QIcon();
  std::optional<std::string> path = shell::findFile("BMPS\\" + file);
  return path ? QIcon(QString::fromStdString(*path)) : QIcon();
}

// The text of a menu entry: its caption and, in the shortcut column, its key text; a text after a tab
// is shown only and binds no key.
QString entryText(const EntrySpec& s, bool inMenu) {
  QString text = QString::fromStdString(s.caption);
  // Qt puts what follows the tab in the menu's shortcut column, so "CTRL+R" stands apart from
  // "&Run...".
  if (inMenu && !s.shortcut.empty()) text += "\t" + QString::fromStdString(s.shortcut);
  return text;
}

const std::vector<std::shared_ptr<CommandEntry>> kNone;

}  // namespace

// Pushes the conditions into the QAction, then recurses into a button's drop-down entries. A
// missing visible condition leaves the visibility as it stands, whereas a missing disabled
// condition counts as enabled, so such an entry is enabled again at each refresh.
void CommandEntry::refresh() {
  if (!action) return;
  if (def.visible) action->setVisible(def.visible());
  action->setEnabled(!(def.disabled && def.disabled()));
  if (def.checked) action->setChecked(def.checked());
  for (const auto& e : list) e->refresh();
}

CommandBars::CommandBars(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menuBar_ = new QMenuBar(this);
  menuBar_->setObjectName("MainMenu");
  toolBar_ = new QToolBar(this);
  toolBar_->setObjectName("ToolBar");
  toolBar_->setWindowTitle("Tool Bar");
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setMovable(false);
  layout->setMenuBar(menuBar_);
  layout->addWidget(toolBar_);
}

// The parent, a menu or the toolbar, owns the action through Qt; CommandEntry only points to it.
QAction* CommandBars::makeAction(const EntrySpec& s, QObject* parent) {
  auto* a = new QAction(picture(s.icon), entryText(s, true), parent);
  a->setObjectName(QString::fromStdString(s.name));
  // Qt toggles a checkable action when it is triggered; the next refresh() sets it back to what
  // the checked condition says.
  a->setCheckable(static_cast<bool>(s.checked));
  a->setVisible(s.shown);
  if (!s.tooltip.empty()) {
    QString tip = QString::fromStdString(s.tooltip);
    if (!s.shortcut.empty()) tip += " (" + QString::fromStdString(s.shortcut) + ")";
    a->setToolTip(tip);
  }
  if (!s.statusText.empty()) a->setStatusTip(QString::fromStdString(s.statusText));
  if (s.run) {
    // The lambda keeps its own copy, because the callers move the spec away once the action
    // exists. Replacing def.run later therefore does not change what a click does.
    auto run = s.run;
    connect(a, &QAction::triggered, this, [run] { run(); });
  }
  return a;
}

QMenu* CommandBars::addPad(const std::string& name, const std::string& caption) {
  QMenu* menu = menuBar_->addMenu(QString::fromStdString(caption));
  menu->setObjectName(QString::fromStdString(name));
  menu->menuAction()->setObjectName(QString::fromStdString(name));
  // The conditions are evaluated when the menu opens.
  connect(menu, &QMenu::aboutToShow, this, [this, name] {
    for (const auto& e : entries_[name]) e->refresh();
  });
  pads_.emplace_back(name, menu);
  return menu;
}

std::shared_ptr<CommandEntry> CommandBars::addEntry(const std::string& padName, EntrySpec def) {
  QMenu* menu = pad(padName);
  if (!menu) return nullptr;
  if (def.separator) menu->addSeparator();
  auto e = std::make_shared<CommandEntry>();
  // Must come before the move below, which empties def of the values makeAction() reads.
  e->action = makeAction(def, menu);
  e->def = std::move(def);
  menu->addAction(e->action);
  entries_[padName].push_back(e);
  return e;
}

std::shared_ptr<CommandEntry> CommandBars::addButton(EntrySpec def) {
  if (def.separator) toolBar_->addSeparator();
  auto e = std::make_shared<CommandEntry>();
  e->action = makeAction(def, toolBar_);
  // makeAction() appended the tab and shortcut meant for menus; a button shows the plain caption.
  e->action->setText(QString::fromStdString(def.caption));
  e->def = std::move(def);
  toolBar_->addAction(e->action);
  buttons_.push_back(e);
  return e;
}

// The first list entry creates the button's drop-down and later ones append to it. The button must
// be non-null and come from addButton(), so that its action is already on the toolbar.
std::shared_ptr<CommandEntry> CommandBars::addListEntry(const std::shared_ptr<CommandEntry>& button, EntrySpec def) {
  if (!button->dropDown) {
    button->dropDown = new QMenu(toolBar_);
    button->dropDown->setObjectName(QString::fromStdString(button->def.name) + "List");
    button->action->setMenu(button->dropDown);
    // A button with a run of its own gets a separate arrow for the list, so a plain click still
    // runs it; without one, any click opens the list.
    if (auto* tb = qobject_cast<QToolButton*>(toolBar_->widgetForAction(button->action)))
      tb->setPopupMode(button->def.run ? QToolButton::MenuButtonPopup : QToolButton::InstantPopup);
    // A weak pointer keeps the connection from prolonging the entry's life; once the entry is
    // gone, opening refreshes nothing.
    std::weak_ptr<CommandEntry> owner = button;
    connect(button->dropDown, &QMenu::aboutToShow, this, [owner] {
      if (auto b = owner.lock())
        for (const auto& e : b->list) e->refresh();
    });
  }
  auto e = std::make_shared<CommandEntry>();
  e->action = makeAction(def, button->dropDown);
  e->def = std::move(def);
  button->dropDown->addAction(e->action);
  button->list.push_back(e);
  return e;
}

void CommandBars::RefreshCommandbars() {
  for (auto& [pad, list] : entries_)
    for (const auto& e : list) e->refresh();
  for (const auto& b : buttons_) b->refresh();
}

// isHidden() reports an explicit hide, so this can be true before the window is on screen, when
// isVisible() would be false.
bool CommandBars::toolBarVisible() const { return !toolBar_->isHidden(); }
void CommandBars::setToolBarVisible(bool on) {
  toolBar_->setVisible(on);
  adjustSize();
}

QMenu* CommandBars::pad(const std::string& name) const {
  for (const auto& [n, menu] : pads_)
    if (upper(n) == upper(name)) return menu;
  return nullptr;
}

std::vector<std::string> CommandBars::padNames() const {
  std::vector<std::string> out;
  for (const auto& [n, menu] : pads_) out.push_back(n);
  return out;
}

// A pad that has no entries yet may be absent from entries_ and then gets the same empty list as
// an unknown name.
const std::vector<std::shared_ptr<CommandEntry>>& CommandBars::padEntries(const std::string& padName) const {
  for (const auto& [n, list] : entries_)
    if (upper(n) == upper(padName)) return list;
  return kNone;
}

void CommandBars::Click(const std::string& padName) {
  if (QMenu* menu = pad(padName)) {
    menuBar_->setActiveAction(menu->menuAction());
    // popup() takes screen coordinates, so the lower left corner of the pad's title is mapped
    // first. A menu that is already open is left alone.
    if (!menu->isVisible()) menu->popup(menuBar_->mapToGlobal(menuBar_->actionGeometry(menu->menuAction()).bottomLeft()));
  }
}

void CommandBars::SetFocus(const std::string& padName) {
  if (QMenu* menu = pad(padName)) {
    menuBar_->setFocus(Qt::ShortcutFocusReason);
    menuBar_->setActiveAction(menu->menuAction());
  }
}

std::shared_ptr<CommandEntry> CommandBars::entry(const std::string& padName, const std::string& name) const {
  for (const auto& e : padEntries(padName))
    if (upper(e->def.name) == upper(name)) return e;
  return nullptr;
}

std::shared_ptr<CommandEntry> CommandBars::button(const std::string& name) const {
  for (const auto& e : buttons_)
    if (upper(e->def.name) == upper(name)) return e;
  return nullptr;
}

// ---- the bars by name, for scripts -------------------------------------------------------------------

namespace {

// Script view of one entry, sharing its ownership. Names ignore case, and false means the name or
// value was not accepted.
class EntryObject : public rt::Object {
 public:
  EntryObject(std::shared_ptr<CommandEntry> e) : e_(std::move(e)) {}
  std::string className() const override { return "CommandEntry"; }
  bool getProperty(std::string_view name, rt::Value& out) const override {
    const std::string n = upper(name);
    QAction* a = e_->action;
    if (n == "CAPTION") out = rt::Value::text(e_->def.caption);
    else if (n == "VISIBLE") out = rt::Value::logical(a->isVisible());
    else if (n == "ENABLED") out = rt::Value::logical(a->isEnabled());
    else if (n == "CHECKED") out = rt::Value::logical(a->isChecked());
    else if (n == "TOOLTIPTEXT") out = rt::Value::text(e_->def.tooltip);
    else if (n == "NAME") out = rt::Value::text(e_->def.name);
    else if (n == "STATUSTEXT") out = rt::Value::text(e_->def.statusText);
    else {
      for (const auto& l : e_->list)
        if (upper(l->def.name) == n) {
          out = rt::Value::object(std::make_shared<EntryObject>(l));
          return true;
        }
      return false;
    }
    return true;
  }
  bool setProperty(std::string_view name, const rt::Value& v) override {
    const std::string n = upper(name);
    QAction* a = e_->action;
    // Values that are not logical count as false: setting Visible to the number 1 hides the entry.
    const bool on = v.type() == rt::Type::Logical && v.asLogical();
    if (n == "CAPTION" && v.isText()) {
      e_->def.caption = v.asString();
      a->setText(entryText(e_->def, true));
    } else if (n == "VISIBLE") {
      // Without dropping the condition, the next refresh() would overwrite the script's value.
      e_->def.visible = nullptr;
      a->setVisible(on);
    } else if (n == "ENABLED") {
      a->setEnabled(on);
    } else if (n == "CHECKED") {
      a->setCheckable(true);
      a->setChecked(on);
    } else if (n == "TOOLTIPTEXT" && v.isText()) {
      e_->def.tooltip = v.asString();
      a->setToolTip(QString::fromStdString(v.asString()));
    } else if (n == "STATUSTEXT" && v.isText()) {
      e_->def.statusText = v.asString();
      a->setStatusTip(QString::fromStdString(v.asString()));
    } else if (n == "PICTURE" && v.isText()) {
      a->setIcon(picture(v.asString()));
    } else {
      return false;
    }
    return true;
  }
  bool callMethod(std::string_view name, const std::vector<rt::Value>&, rt::Value& result) override {
    if (upper(name) != "CLICK") return false;
    e_->action->trigger();
    result = rt::Value::logical(true);
    return true;
  }

 private:
  std::shared_ptr<CommandEntry> e_;
};

// One class serves several levels, told apart by which_ and pad_. From a CBM object, reading
// MainMenu and then FileBar gives two new BarObjects, the second with pad_ set; reading _run there
// gives an EntryObject.
class BarObject : public rt::Object {
 public:
  BarObject(CommandBars* bars, std::string which, std::string pad = {})
      : bars_(bars), which_(std::move(which)), pad_(std::move(pad)) {}
  std::string className() const override { return which_; }
  bool getProperty(std::string_view name, rt::Value& out) const override {
    if (!bars_) return false;
    const std::string n(name);
    if (which_ == "CBM") {
      if (upper(n) == "MAINMENU" || upper(n) == "TOOLBAR") {
        out = rt::Value::object(std::make_shared<BarObject>(bars_, upper(n) == "TOOLBAR" ? "ToolBar" : "MainMenu"));
        return true;
      }
      return false;
    }
    if (which_ == "MainMenu" && pad_.empty()) {
      if (!bars_->pad(n)) return false;
      out = rt::Value::object(std::make_shared<BarObject>(bars_, "MainMenu", n));
      return true;
    }
    std::shared_ptr<CommandEntry> e = which_ == "ToolBar" ? bars_->button(n) : bars_->entry(pad_, n);
    if (!e) {
      // Buttons are searched first, so the toolbar's own Visible is answered only when no button
      // has that name.
      if (upper(n) == "VISIBLE" && which_ == "ToolBar") {
        out = rt::Value::logical(bars_->toolBarVisible());
        return true;
      }
      return false;
    }
    out = rt::Value::object(std::make_shared<EntryObject>(e));
    return true;
  }
  bool setProperty(std::string_view name, const rt::Value& v) override {
    if (bars_ && which_ == "ToolBar" && upper(name) == "VISIBLE" && v.type() == rt::Type::Logical) {
      bars_->setToolBarVisible(v.asLogical());
      return true;
    }
    return false;
  }
  bool callMethod(std::string_view name, const std::vector<rt::Value>&, rt::Value& result) override {
    if (!bars_) return false;
    const std::string m = upper(name);
    result = rt::Value::logical(true);
    if (m == "REFRESHCOMMANDBARS" || m == "REFRESH") bars_->RefreshCommandbars();
    else if (m == "ISVISIBLE") result = rt::Value::logical(which_ == "ToolBar" ? bars_->toolBarVisible() : true);
    else if (m == "CLICK" && !pad_.empty()) bars_->Click(pad_);
    else if (m == "SETFOCUS" && !pad_.empty()) bars_->SetFocus(pad_);
    else return false;
    return true;
  }

 private:
  // Becomes null when the widget is destroyed, which matters because a script may hold this object
  // for longer.
  QPointer<CommandBars> bars_;
  std::string which_;
  std::string pad_;
};

// The menus' command bar for every control loader of the command-bar kind.
const ui::QtClassRegistrar commandBarClass("vxcommandbar", "", [](shell::ObjectArgs&) -> QObject* {
  return new CommandBars;
});

}  // namespace

// The name is later compared exactly as spelled, so pass "CBM", "MainMenu" or "ToolBar"; lower
// case would not match.
rt::ObjectRef barObject(CommandBars* bars, const std::string& which) { return std::make_shared<BarObject>(bars, which); }

}  // namespace reqmgr
