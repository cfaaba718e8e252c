#pragma once
// The request folders without their dialogs: the rights, the key of a new folder, the name rule, and the
// rows that creating, renaming and deleting a folder write to the folder table.
//
// One name rule serves creating and renaming: a name is taken when another folder under the same parent
// has it, case not counting, by the folder table's rows (not only what one window's tree shows). Renaming
// also rewrites the parent name kept in the rows of the folder's sub-folders.

#include <string>
#include <string_view>

namespace rt {
class WorkArea;
}

namespace reqmgr {

// The three folder rights.
bool mayManageFolders();
bool mayDeleteFolders();
bool runOnlyUser();

// "K" and 8 characters, different for every folder this run makes (also within one tick of the clock).
std::string newFolderKey();

// Whether another folder under `parentKey` (other than `exceptKey`) is called `name`, case not counting.
bool folderNameTaken(rt::WorkArea& folders, std::string_view parentKey, std::string_view name,
                     std::string_view exceptKey = {});

struct NewFolder {
  std::string name;
  std::string parentKey = "Requests";  // "Requests" for a top-level folder
  bool forAll = true;                  // the visibility mark "All", else the user's id
};

// Appends the folder's row: parent name and level from the parent's own row, the sibling number after
// the parent's other children. The new key, or empty when the parent is not there.
std::string createFolder(rt::WorkArea& folders, const NewFolder& folder, std::string_view user);

// Renames a folder under its row's lock; false when the row is missing or another holds it.
bool renameFolder(rt::WorkArea& folders, std::string_view key, std::string_view name);

enum class FolderDelete { Deleted, RequestsKept, FolderLocked };
// Deletes a folder with every request filed in it (also those the display filter hides). A request the
// user may not delete keeps them all, and the folder; a request another user holds is kept, and so is
// the folder. Each request goes through the request delete (its SQL text and output file too).
FolderDelete deleteFolder(rt::WorkArea& requests, rt::WorkArea& folders, std::string_view key);

}  // namespace reqmgr
