#pragma once
// The designer's menu bar without its widgets: its menus and entries, when an entry can be chosen, and
// what each one does to the running editor. Every command is one the editor offers elsewhere: a button
// of the button bar (Run and Preview only while their buttons are enabled, Save always), SetTab and
// Arrange of the form set, help, the problem report and the About box. The Debug menu is for
// administrators; this run time has no line-coverage log and no debugger, so its entries say so.
// Qt-free; vxreqedit shows it.

#include <string>
#include <vector>

namespace model {
class orequest;
}

namespace workbench {

class vxrepset;

enum class MenuCommand {
  Save, Run, Preview, Close,
  Undo, Redo, Cut, Copy, Paste,
  Tab, ShowSQL,
  Docked, Undocked, SideBySide,
  CoverageOn, CoverageOff, Debugger,
  Help, Report, About,
};

struct MenuEntry {
  const char* caption;   // "\\<" marks the access key; nullptr for a separator
  const char* shortcut;  // "Ctrl+S" and the like, "" for none
  const char* image;     // a picture of BMPS, "" for none
  MenuCommand command = MenuCommand::Save;
  int tab = 0;           // the page of a View entry
};
struct DesignerMenu {
  const char* title;     // "\\<File"
  const char* name;      // "File"
  std::vector<MenuEntry> entries;
};
const std::vector<DesignerMenu>& designerMenus();

// Whether the Debug menu is shown: to administrators only.
bool debugMenuShown(const model::orequest& request);
// Whether an entry can be chosen now: "Docked" not while the Workbench is docked; Run, Preview and Show
// SQL while their buttons are enabled; the rest always.
bool menuEntryEnabled(const vxrepset& set, MenuCommand command);
// Runs a command on the editor; nothing on an editor that is closing. The editing commands and Save
// (which runs even while its button is disabled) are the window's own; here Save presses the button.
void runMenuCommand(vxrepset& set, MenuCommand command, int tab = 0);

}  // namespace workbench
