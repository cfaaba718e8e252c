#pragma once
// The folder commands New, Rename and Delete Folder with their dialogs, shared by the two request manager
// windows: each hands over its folder tree and what it does after a change.

#include <functional>
#include <string_view>

class QTreeWidget;
class QTreeWidgetItem;

namespace reqmgr {

struct FolderPane {
  QTreeWidget* tree = nullptr;                          // nodes keep their folder key as Qt::UserRole
  std::function<void()> treeload;                       // the tree loaded again after a new folder
  std::function<void(QTreeWidgetItem*)> nodeSelected;   // a node chosen after a rename or a delete
  std::function<void(std::string_view key)> listload;   // the folder's requests listed again ("RESET")
};

// "NEW", "RENAME" or "DELETE" on the tree's current folder.
void manageFolder(std::string_view action, const FolderPane& pane);

}  // namespace reqmgr
