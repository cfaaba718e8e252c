#pragma once
// The command bars of the request manager window: one menu bar of drop-down pads and one toolbar, whose
// entries carry a name, a caption with its access key, a shortcut text that is shown only (the window's
// key handler acts on the keys), a tooltip, an icon from BMPS, a separator before them, a visible flag
// copied at every refresh, disable and check conditions evaluated when a menu opens and at every refresh,
// an action, and a status-line text. Toolbar buttons may carry a drop-down list of entries.

#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/value/value.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QToolButton;

namespace reqmgr {

struct EntrySpec {
  std::string name;          // "_run"
  std::string caption;       // "&Run..."
  std::string shortcut;      // shown only: "CTRL+R"
  std::string tooltip;
  std::string icon;          // a file of BMPS
  bool separator = false;    // a group separator before it
  bool shown = true;         // visibility until a flag says otherwise
  std::function<bool()> visible;   // copied into the visibility at every refresh
  std::function<bool()> disabled;  // evaluated when shown
  std::function<bool()> checked;   // null: not checkable
  std::function<void()> run;
  std::string statusText;
};

class CommandEntry {
 public:
  EntrySpec def;
  QAction* action = nullptr;
  QMenu* dropDown = nullptr;  // a toolbar button's list
  std::vector<std::shared_ptr<CommandEntry>> list;  // its entries
  void refresh();
};

class CommandBars : public QWidget {
  Q_OBJECT
 public:
  explicit CommandBars(QWidget* parent = nullptr);

  QMenuBar* menuBar() const { return menuBar_; }
  QToolBar* toolBar() const { return toolBar_; }

  // A pad of the menu bar ("FileBar", "&File").
  QMenu* addPad(const std::string& name, const std::string& caption);
  std::shared_ptr<CommandEntry> addEntry(const std::string& pad, EntrySpec def);
  std::shared_ptr<CommandEntry> addButton(EntrySpec def);
  std::shared_ptr<CommandEntry> addListEntry(const std::shared_ptr<CommandEntry>& button, EntrySpec def);

  // Copies the visible flags and evaluates the conditions of every entry.
  void RefreshCommandbars();
  bool toolBarVisible() const;
  void setToolBarVisible(bool on);
  // Opens a pad's drop-down, or gives the pad the focus.
  void Click(const std::string& pad);
  void SetFocus(const std::string& pad);

  // An entry by name: the menu bar's when `toolbar` is false, else the toolbar's.
  std::shared_ptr<CommandEntry> entry(const std::string& pad, const std::string& name) const;
  std::shared_ptr<CommandEntry> button(const std::string& name) const;
  QMenu* pad(const std::string& name) const;
  std::vector<std::string> padNames() const;
  const std::vector<std::shared_ptr<CommandEntry>>& padEntries(const std::string& pad) const;
  const std::vector<std::shared_ptr<CommandEntry>>& buttons() const { return buttons_; }

  // What a status text is shown with.
  std::function<void(const std::string&)> onStatus;

 private:
  QAction* makeAction(const EntrySpec& def, QObject* parent);
  QMenuBar* menuBar_;
  QToolBar* toolBar_;
  std::vector<std::pair<std::string, QMenu*>> pads_;
  std::map<std::string, std::vector<std::shared_ptr<CommandEntry>>> entries_;
  std::vector<std::shared_ptr<CommandEntry>> buttons_;
};

// The bars as the configuration program reaches them: CBM, MainMenu (its pads by name, their entries by
// name) and ToolBar (its buttons by name); entries answer Caption, Visible, Enabled, Checked, ToolTipText
// and take new values.
rt::ObjectRef barObject(CommandBars* bars, const std::string& which);

}  // namespace reqmgr
