#pragma once
// The older request manager's command bar without its widgets: bands (the menu bar, the toolbar and the
// pop-up menus) holding tools, the key handling that opens a pad's menu or clicks a tool, the window's
// set-up of every band and tool with their first states, and the Move sub-menu over the folders. The
// control's widget (oldcommandbarwidget.cpp) shows what the model holds.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reqmgr/commandstate.h"
#include "reqmgr/requestlist.h"

namespace reqmgr::windows {

enum class BandKind { Toolbar = 0, MenuBar = 1, Popup = 2 };

struct CommandTool {
  int id = 0;
  std::string name;
  std::string caption;  // "&" marks the access letter
  int style = 1;        // 1 text, 2 image, 3 image and text
  int width = 0;
  std::string image;    // file name under BMPS, found in any letter case
  int shortcut = 0;     // 1 to 26 Ctrl+A to Ctrl+Z, 27 on F1 on
  bool beginGroup = false;
  bool dropDown = false;
  std::string subBand;
  std::string tooltip;
  int captionPosition = 2;  // 2 right of the image, 4 below it
  bool enabled = true, visible = true, checked = false;
};

struct CommandBand {
  std::string name;
  BandKind kind = BandKind::Popup;
  std::string caption;
  bool fixed = false, stretch = false, visible = true;
  int hPadding = 0, vPadding = 0, hSpacing = 0, vSpacing = 0;
  std::vector<CommandTool> tools;
  CommandTool* tool(std::string_view name);
  const CommandTool* tool(std::string_view name) const;
};

// What a key did: a pad's menu opened, or a tool clicked.
struct KeyOutcome {
  bool handled = false;
  std::string openedBand;             // the band a pad's access letter opened
  std::string clickedBand, clickedTool;
};

class CommandBarModel {
 public:
  CommandBand& addBand(std::string_view name);
  CommandBand* band(std::string_view name);
  const CommandBand* band(std::string_view name) const;
  // Adds a tool with the id and the name; a name the band holds already is the same tool.
  CommandTool& addTool(std::string_view band, int id, std::string_view name);
  CommandTool* tool(std::string_view band, std::string_view name);
  const CommandTool* tool(std::string_view band, std::string_view name) const;
  const std::vector<CommandBand>& bands() const { return bands_; }
  // Ctrl or Alt with a letter or a function key, as key code (A to Z 65 to 90, F1 on 112 on) and shift
  // state (2 Ctrl, 4 Alt): Alt with a pad's access letter opens the pad's band; a shortcut clicks the
  // first enabled, visible tool that has it. A pad that opens a band is no click.
  KeyOutcome keyDown(int code, int shift) const;
  // The shortcut code of a key, 0 when the key is none.
  static int shortcutCode(int code, int shift);
  // The access letter of a caption ("&File" gives 'F'), 0 when it has none.
  static char accessLetter(std::string_view caption);

 private:
  std::vector<CommandBand> bands_;
};

// What the set-up reads.
struct CommandBarInput {
  CommandInput rights;          // the user's, the preference set's and the run's rights (logon in useLogin)
  double storedStyle = 3, storedPosition = 4;  // lg_btnstyl, lg_cappos
  bool floatBars = false;       // lg_floattb
  bool lgToolbar = true, lgReqtree = true, lgDbar = true;
  std::string adminCaption;     // pg_adminCaption
  std::string tableProduct = "xBase";  // the table engine's product name
};

struct CommandBarResult {
  bool runModeRun = false;         // pf_run_mod becomes "RUN"
  std::string adminCaptionStored;  // what pg_adminCaption keeps, when the set-up filled it
};

using Translate = std::function<std::string(const std::string&)>;

// The twelve bands and their tools in their order, each tool with the next id of `nextId`;
// `moveMenu` runs after MoveRequest is added (definemovemenu), taking ids from the same counter.
CommandBarResult cbrreqmgrsetup(CommandBarModel& bar, const CommandBarInput& in, const std::function<int()>& nextId,
                                const Translate& translate, const std::function<void()>& moveMenu);

// The Move sub-menu of FileMenu's MoveRequest over the folders the user may see (in the tree's order:
// every folder after its parent) with `currentKey` the folder on show.
void definemovemenu(CommandBarModel& bar, const std::vector<FolderNode>& folders, std::string_view currentKey,
                    const std::function<int()>& nextId, const Translate& translate);

}  // namespace reqmgr::windows
