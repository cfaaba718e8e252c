#pragma once
// The action area of the request manager window, without the widgets: its four modes (IMPORT, EXPORT,
// BATCH, DASHBOARD), the folders they list, the nodes of the action tree per mode, what a click, a drop
// or a file action on a node means, and the files dropped onto it. The window (rmxaction.cpp) shows what
// these decide.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reqmgr::action {

enum class Mode { None, Import, Export, Batch, Dashboard };

// "IMPORT", "EXPORT", "BATCH", "DASHBOARD" (any letter case); anything else (also "NONE" and "") is None.
Mode modeOf(std::string_view type);
// The mode's name as cMode holds it; "REQUESTS" for None.
std::string modeName(Mode mode);
// The View menu's check flag of a mode ("lmenu_viewimportlist_checked", ...); empty for None.
std::string viewFlag(Mode mode);
// The four view flags.
const std::array<const char*, 4>& viewFlags();

// The folders of the action area. The imports, exports and batch folders come from pf_impdr, pf_expdr
// and pf_batchdr; each call that finds its setting empty sets the default again (the program's working
// folder + "Imports", "Exports", "Batches").
std::string importsFolder();
std::string importedFolder();      // imports folder + "Imported"
std::string exportsFolder();
std::string savedExportsFolder();  // exports folder + "Exported"
// The batch folder; for a user who may override paths (lg_ovrpath) the own output folder lg_outdir.
std::string batchFolder();
std::string dashboardFolder();     // "DASHBOARDS" below the working folder
// A folder and a file name joined with this platform's separator.
std::string joinPath(std::string_view folder, std::string_view name);
// The file of `folder` that a listed name stands for: the list shows names in capitals, while the file
// system's names keep their letter case, so the file of that name in any letter case (the exact name
// first); the plain join when there is none.
std::string listedFile(std::string_view folder, std::string_view listedName);

// An exchange file ends in "VXX" or "XML" (its last three characters, any letter case); a batch or
// dashboard file ends in ".DBF".
bool isExchangeFile(std::string_view name);
bool isBatchFile(std::string_view name);

struct FileEntry {
  std::string name;    // as listed, in capitals
  std::string path;    // the file itself
  int64_t modified = 0;  // seconds since the epoch
};
// The files of a folder that `batch` (batch files) or else exchange files select, in the directory order
// the file functions list them (by name). A folder that does not exist lists nothing.
std::vector<FileEntry> listFiles(const std::string& folder, bool batch);
// "NAME.VXX (date hh:mm:ss)" with the date in the run's date format and the local time of `modified`.
std::string datedCaption(const std::string& name, int64_t modified);
// A batch file's caption: the name without ".DBF", the first letter of each word in capitals.
std::string batchCaption(const std::string& name);

// One node of the action tree. IMPORT and EXPORT nodes name their image by its position in the tree's
// image list, BATCH and DASHBOARD nodes by its key.
struct Node {
  std::string key;
  std::string caption;
  std::string parent;  // empty: a root
  int image = 0;
  std::string imageKey;
};
// The key of an image of the tree's image list by its position (1 "FLDCLOSE" ... 8 "BATCHFILE").
std::string treeImageKey(int position);

// What building a mode puts on the screen.
struct ModeBuild {
  Mode mode = Mode::None;
  std::string header;
  std::string label;
  std::vector<Node> nodes;
  std::string defaultKey;                   // selected without its click; empty: none
  std::optional<std::string> previousNode;  // PreviousNode's new value; nothing: unchanged
  std::vector<std::string> shown;           // the panel buttons shown
  std::vector<std::string> enabled;         // of those, the ones enabled
  std::string expandKey;                    // the folder node expanded (besides the root)
  bool dashboardArea = false;
  bool dropsAndMovers = false;              // the action list takes drops and reorders rows
};
ModeBuild buildMode(Mode mode);

// Node clicks, by the key tests in their order (case-sensitive prefixes).
enum class Click {
  FolderNode,    // "_Exported", "_Imported", "_Imports": the pending list emptied
  LoadBatch,     // "_b"
  NewBatch,      // "_NewBatch"
  ImportRoot,    // "_Import"
  ExportRoot,    // "_Export"
  LoadImported,  // "_I": a file of the already-imported folder
  LoadImports,   // "_i": a file of the imports folder
  LoadExported,  // "_E": a saved export
  NewExport,     // "_NewExport" unless it was the previous node too
  Nothing,
};
Click clickAction(std::string_view key, std::string_view previousNode);

// Drops on the tree by the node's key.
enum class TreeDrop { AddToExport, ImportFiles, AddToBatch, Unknown };
TreeDrop treeDropAction(std::string_view key);

// What a node's right button or Delete key reaches.
struct FileTarget {
  enum class Kind { None, Folder, File } kind = Kind::None;
  std::string folder;  // the folder the node lists (Folder) or holds the file (File)
  std::string path;    // the file (File)
  bool batchFiles = false;  // the folder lists batch or dashboard files
  Mode rebuild = Mode::None;  // the mode built again after "Delete All"
};
// The node's key and its parent's key, in the mode shown. Folder keys come before file prefixes, so
// "_Imports" ("To Be Imported") is a folder and not a file of the already-imported folder.
FileTarget fileTarget(std::string_view key, std::string_view parentKey, Mode mode);
// The files a folder node lists: "Delete All" erases these and nothing else.
std::vector<std::string> listedFiles(const FileTarget& folder);
// Erases a file node's file; a batch or dashboard file takes its memo and index files with it.
bool eraseListedFile(const std::string& path);

// A file name of a drop or of an attachment as one safe name for a folder: no folder parts (either
// separator), no "..", nothing reserved; "import.vxx" when nothing is left.
std::string safeImportName(std::string_view name);
// `name` in `folder`, or the first "stem-2.ext", "stem-3.ext", ... that is free.
std::string freeName(const std::string& folder, const std::string& name);
struct DropResult {
  std::vector<std::string> copied;   // the paths written into the imports folder
  int invalid = 0;                   // files (or attachments) that are no exchange files
  std::vector<std::string> failed;   // files that could not be copied
  std::vector<std::string> refused;  // why a mail message or an attachment of it was not taken
};
// The largest attachment of a dropped mail message that is taken.
inline constexpr uint64_t kMaxAttachmentBytes = 50ull * 1024 * 1024;
// Copies each dropped exchange file into the imports folder under its own safe, unused name. A mail message
// (a file ending .EML in any case) gives its attachments instead: those ending .VXX or .XML are written there
// under their safe, unused names; every other one counts as invalid; one over kMaxAttachmentBytes is refused.
// Nothing of a message is run.
DropResult takeDroppedFiles(const std::vector<std::string>& paths, const std::string& importsFolder);

// Whether the imports folder (made when missing) holds exchange files.
bool haspendingimports();

// One row of the action list: five columns, a picture file, and disabled rows (the counts of an import).
struct ActionRow {
  std::array<std::string, 5> columns;
  std::string picture;  // a file path; empty: none
  bool disabled = false;
};

}  // namespace reqmgr::action
