#pragma once
// The import side of the request manager's action area, without the widgets: the importer object, the
// pending import list RQSTOUT as the action list shows it, loading a file from a tree node, taking
// requests out of the pending list, and what happens to the file once it has been imported.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "reqmgr/actionarea.h"
#include "runtime/value/value.h"

namespace reqmgr::importlist {

// An exchange object of the screen ("_vxImp", "_vxExp", "_vxBatch"); null when it is missing.
rt::ObjectRef exchangeObject(std::string_view property);
inline rt::ObjectRef importer() { return exchangeObject("_vxImp"); }

// A property of an object as a number, a text or a logical; 0, empty or false when it has none.
double numberOf(const rt::ObjectRef& object, std::string_view property);
std::string textOf(const rt::ObjectRef& object, std::string_view property);

// The pending list RQSTOUT: whether it is open, how many requests it holds, emptying it (the importer's
// counts of the file go with it), and taking the requests of the given names out (names compared whole,
// trimmed, in capitals).
bool pendingOpen();
int pendingCount();
void emptyPending();
void removePending(const std::vector<std::string>& names);
// Deletes the rows of a cursor whose `field` holds one of the names (compared whole, trimmed, in
// capitals); nothing when the cursor is not open.
void removeRows(std::string_view alias, std::string_view field, const std::vector<std::string>& names);

// The action list in IMPORT mode.
struct ImportList {
  int columns = 5;  // 0 when the file held no requests
  std::vector<action::ActionRow> rows;
  bool importEnabled = false;
};
// The picture of a request type: "BMPS\smallxtb.bmp" for cross-tabs, "BMPS\smallsum.bmp" for summaries,
// "BMPS\smalldet.bmp" for the rest; the file's path, empty when the file is not there.
std::string typePicture(std::string_view type);
// Nothing when the pending list is not open.
std::optional<ImportList> importListRows(const rt::ObjectRef& importer);

// A file of a tree node loaded into the pending list: the node's folder and file, the action label, and
// the importer's answer with its reason.
struct NodeLoad {
  std::string path;
  std::string label;
  bool loaded = false;
  std::string reason;
};
// `key` begins "_i" (imports folder), "_I" (already-imported folder) or "_E" (saved exports).
NodeLoad loadFromNode(const rt::ObjectRef& importer, std::string_view key);
// The importer's ImpFile(path): true, or false with its cMsg in `reason`.
bool loadFile(const rt::ObjectRef& importer, const std::string& path, std::string& reason);

// May the user replace the relationship rows: logins not in use, or full access.
bool mayImportRelationships();

// After an import: the already-imported folder is made; a file from elsewhere is copied there under its
// own name and, with `remove`, erased once the copy is there whole; a file already in that folder (its
// real folder is the real "Imported" folder) stays as it is.
struct Kept {
  bool copied = false;
  bool erased = false;
};
Kept keepImportedFile(const std::string& loadedPath, const std::string& importedFolder, bool remove);

// The Import button: a file with relationship rows only for a user who may replace them; the question
// "Remove Imported File?"; the importer's merge, whose refusal is told with its reason; the file kept in
// the already-imported folder; the pending list emptied and the application object's requests and data
// items read again. True when the requests were merged.
bool importLoaded(const rt::ObjectRef& importer);

}  // namespace reqmgr::importlist
