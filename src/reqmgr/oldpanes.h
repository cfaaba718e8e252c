#pragma once
// The older request manager window's folder tree and request list without their widgets: the folders
// the tree shows, the search for a new folder's parent, which folder tools and which pane widths the
// set-up gives, the tool states for the current request (rq_readwhen), the list views' tools, and the
// Delete key of the older folder tree control. The window (oldmanagerpanes.cpp) applies what these
// decide to its command bar and its controls.

#include <string>
#include <string_view>
#include <vector>

#include "reqmgr/commandstate.h"
#include "reqmgr/requestlist.h"

namespace rt {
class WorkArea;
}

namespace reqmgr::windows {

class CommandBarModel;

// The tree's nodes: the root ("Requests", "Requests Root"), then the folders in tree order, every folder
// after its parent. A folder table that is empty, or whose first row has a blank grp_name, gives the root
// alone.
std::vector<FolderNode> olderTreeNodes(rt::WorkArea& folders, bool onlyMarked, std::string_view user);

// searchtree "ADD": whether the tree holds the parent key (depth first from the root) and the sibling
// number a new folder under it takes (its number of children plus one).
struct TreeSearch {
  bool found = false;
  int sibling = 0;
};
TreeSearch searchTreeAdd(const std::vector<FolderNode>& nodes, std::string_view parentKey);

// The folder tools of the File menu by the two folder rights (mayManageFolders, mayDeleteFolders).
struct FolderTools {
  bool newVisible = true;     // NewFolder and RenameFolder
  bool deleteVisible = true;  // DeleteFolder
  bool deleteBeginsGroup = false;
};
FolderTools folderTools(bool mayCreate, bool mayDelete);

// The tree's place and the list's left edge: shown (210 wide at 1, the list at 214) or narrowed.
struct PaneWidths {
  bool treeShown = true;
  int treeLeft = 1, treeWidth = 210, listLeft = 214;
};
PaneWidths paneWidths(bool useLogin, bool mayShowTree, bool wantsTree);

// A display switch of the logged-on user as the user table leaves it in its named value: a logical, a
// number (0 is off) or a memo holding ".T." or ".F.". `fallback` when there is no such value or it is empty.
bool userSwitch(std::string_view name, bool fallback = false);

// The list's view (0 large icons, 1 small icons, 2 list, 3 details) and its two tools that are ticked.
struct ViewTools {
  int view = 3;
  const char* viewsMenuTool = "VMDetailList";
  const char* viewMenuTool = "DetailList";
};
ViewTools viewTools(bool useLogin, int storedView);
// Ticks the pair of the view and unticks the others.
void tickView(CommandBarModel& bar, const ViewTools& tools);

// rq_readwhen over the command bar for the current request; true when pf_run_mod becomes "RUN".
bool readWhen(CommandBarModel& bar, const CommandInput& in);

// The older folder tree control's Delete key.
enum class TreeDelete { NoAccess, Root, HasFolders, Delete };
TreeDelete treeDeleteCase(bool useLogin, bool fullAccess, bool runOnly, bool mayDelete, bool root, bool hasChildren);
inline const char* treeDeleteText(TreeDelete c) {
  switch (c) {
    case TreeDelete::NoAccess: return "You do not have access to delete folders";
    case TreeDelete::Root: return "The Requests Root folder cannot be deleted";
    case TreeDelete::HasFolders: return "You cannot delete Folders that contain other Folders";
    case TreeDelete::Delete: break;
  }
  return "";
}

// The folder tools after a key is released in the older folder tree control: off on the root; on another
// folder each by the folder right it stands for.
struct KeyUpTools {
  bool rename = false, remove = false;
};
KeyUpTools keyUpTools(bool root, bool mayManage, bool mayDelete);

}  // namespace reqmgr::windows
