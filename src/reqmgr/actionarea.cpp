/*
 * Turns a mode into folders, tree nodes and button lists, and turns a node's key back into a click
 * action, a drop action or a file on disk. buildMode resolves the folder behind each branch and
 * lets addFolder list it; every file node is keyed by a two-character prefix plus the file's name
 * in capitals. clickAction, treeDropAction and fileTarget later work from those keys, so the
 * prefixes and the order of the tests must change together in all of them. Folder contents are
 * read from disk at each call and not kept here; the shared state is the folder settings, which a
 * lookup may also write. Dropped files travel the other way, through safeImportName and freeName
 * into the folder the caller passes.
 */
#include "reqmgr/actionarea.h"

#include "shell/filecase.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>

#include "platform/mailmessage.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"
#include "shell/filecase.h"
#include "shell/paths.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr::action {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::upper;

namespace {

// A key shorter than the prefix compares unequal, since substr stops at the end of the string;
// "_I" does not start with "_Import".
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The result ends in "/", so callers append a folder name directly. When the current folder cannot
// be read, the empty text becomes "/".
std::string workingFolder() {
  std::error_code ec;
  std::string f = fs::current_path(ec).string();
  if (f.empty() || f.back() != '/') f += '/';
  return f;
}

// A folder setting, its default set again when it is empty.
std::string folderSetting(const char* name, const char* defaultFolder) {
  // A setting of blanks counts as empty, and the trimmed text is what callers get.
  std::string folder(trimAll(shell::textSetting(name)));
  if (folder.empty()) {
    // The default is stored as a path built from the working folder of this moment, not as the
    // bare name.
    folder = workingFolder() + defaultFolder;
    shell::setSetting(name, rt::Value::text(folder));
  }
  return folder;
}

// Whole seconds since the epoch; 0 stands for a file that cannot be queried, for instance one
// erased since it was listed.
int64_t modifiedTime(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
}

}  // namespace

Mode modeOf(std::string_view type) {
  const std::string t = upper(trimAll(type));
  if (t == "IMPORT") return Mode::Import;
  if (t == "EXPORT") return Mode::Export;
  if (t == "BATCH") return Mode::Batch;
  if (t == "DASHBOARD") return Mode::Dashboard;
  return Mode::None;
}

// "REQUESTS" is no name modeOf knows, so it reads back as None and each mode survives the trip
// through its name.
std::string modeName(Mode mode) {
  switch (mode) {
    case Mode::Import: return "IMPORT";
    case Mode::Export: return "EXPORT";
    case Mode::Batch: return "BATCH";
    case Mode::Dashboard: return "DASHBOARD";
    case Mode::None: break;
  }
  return "REQUESTS";
}

// The order is fixed: viewFlag picks its entry by index, so a reordered array would tie a mode to
// another mode's menu check.
const std::array<const char*, 4>& viewFlags() {
  static const std::array<const char*, 4> flags = {"lmenu_viewimportlist_checked", "lmenu_viewexportlist_checked",
                                                   "lmenu_viewbatchlist_checked", "lmenu_viewdashboards_checked"};
  return flags;
}

std::string viewFlag(Mode mode) {
  switch (mode) {
    case Mode::Import: return viewFlags()[0];
    case Mode::Export: return viewFlags()[1];
    case Mode::Batch: return viewFlags()[2];
    case Mode::Dashboard: return viewFlags()[3];
    case Mode::None: break;
  }
  return {};
}

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // A trailing backslash is turned into the separator used here, so "Imports\" and "A.VXX" give
  // "Imports/A.VXX". Separators further inside the folder stay as they are, and an empty folder
  // gives the bare name.
  if (!out.empty() && out.back() == '\\') out.back() = '/';
  if (!out.empty() && out.back() != '/') out += '/';
  return out + std::string(name);
}

std::string importsFolder() { return folderSetting("pf_impdr", "Imports"); }
std::string listedFile(std::string_view folder, std::string_view listedName) {
  const std::string path = joinPath(folder, listedName);
  // With no match the plain join comes back, a path that may not exist; fileTarget tests for that
  // before it offers the file.
  return shell::findFile(path).value_or(path);
}

std::string importedFolder() { return joinPath(importsFolder(), "Imported"); }
std::string exportsFolder() { return folderSetting("pf_expdr", "Exports"); }
std::string savedExportsFolder() { return joinPath(exportsFolder(), "Exported"); }
std::string batchFolder() {
  // A user who may override paths keeps batches in the own output folder: saved, listed and loaded there.
  if (shell::flagSetting("lg_ovrpath"))
    if (std::string own(trimAll(shell::textSetting("lg_outdir"))); !own.empty()) return own;
  // Reached without the override right, and also with it when lg_outdir is blank.
  return folderSetting("pf_batchdr", "Batches");
}
std::string dashboardFolder() { return workingFolder() + "DASHBOARDS"; }

bool isExchangeFile(std::string_view name) {
  // Keeps size() - 3 below from wrapping around, which would make substr throw. The test wants no
  // dot, so a name such as "ORDERSXML" passes too.
  if (name.size() < 3) return false;
  const std::string last = upper(name.substr(name.size() - 3));
  return last == "VXX" || last == "XML";
}

bool isBatchFile(std::string_view name) {
  return name.size() >= 4 && upper(name.substr(name.size() - 4)) == ".DBF";
}

std::vector<FileEntry> listFiles(const std::string& folder, bool batch) {
  std::vector<FileEntry> files;
  std::error_code ec;
  // The error_code forms keep a missing or unreadable folder from throwing: the loop ends and what
  // was gathered so far is returned.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fe;
    if (!it->is_regular_file(fe)) continue;
    const std::string name = it->path().filename().string();
    if (batch ? !isBatchFile(name) : !isExchangeFile(name)) continue;
    files.push_back({upper(name), it->path().string(), modifiedTime(it->path())});
  }
  // Sorted by the capitalised names, byte by byte. Two files that differ in letter case alone have
  // equal names here, and their order is not fixed.
  std::sort(files.begin(), files.end(), [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
  return files;
}

std::string datedCaption(const std::string& name, int64_t modified) {
  const std::time_t t = static_cast<std::time_t>(modified);
  std::tm local{};
  localtime_r(&t, &local);
  // std::tm counts years from 1900 and months from 0, while the day number is built from calendar
  // values: 124 and 0 become 2024 and 1.
  const int32_t day = rt::julianFromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  char hms[16];
  std::snprintf(hms, sizeof hms, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return name + " (" + rt::dtoc(day, rt::current().sets()) + " " + hms + ")";
}

std::string batchCaption(const std::string& name) {
  std::string stem = isBatchFile(name) ? name.substr(0, name.size() - 4) : name;
  bool wordStart = true;
  for (char& c : stem) {
    const auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(wordStart ? std::toupper(u) : std::tolower(u));
    // Whitespace alone starts a new word: "MONTH END.DBF" becomes "Month End", but "MONTH-END.DBF"
    // becomes "Month-end".
    wordStart = std::isspace(u) != 0;
  }
  return stem;
}

std::string treeImageKey(int position) {
  static const char* keys[] = {"FLDCLOSE", "FLDOPEN", "FLDBATCH", "FLDIMPORT", "FLDEXPORT", "VXXFILE", "NEWBATCH", "BATCHFILE"};
  // Positions count from 1, so 6, the image addFolder gives exchange files, is keys[5], "VXXFILE".
  // Outside 1 to 8 the key is empty.
  return position >= 1 && position <= 8 ? keys[position - 1] : std::string();
}

namespace {

// A folder node with one node per listed file below it, the count in the caption when the folder exists.
void addFolder(std::vector<Node>& nodes, Node folder, const std::string& path, bool batch, const char* prefix) {
  // Appends the folder node first and its files after it, so a parent stands before its children
  // in the list.
  std::error_code ec;
  const bool exists = fs::is_directory(path, ec);
  const std::vector<FileEntry> files = exists ? listFiles(path, batch) : std::vector<FileEntry>{};
  // Batch and dashboard folders get no count. For the others "(0)" means an existing empty folder,
  // and a caption without a number means there is no folder.
  if (exists && !batch) folder.caption += " (" + std::to_string(files.size()) + ")";
  // Copied before the move below empties the node; the children need the key as their parent.
  const std::string parent = folder.key;
  nodes.push_back(std::move(folder));
  for (const FileEntry& f : files) {
    Node n;
    // The name is in capitals, which keeps file keys apart from the mixed-case folder keys: a file
    // MPORTS.VXX under "_I" gives "_IMPORTS.VXX", which does not start with "_Imports".
    n.key = prefix + f.name;
    n.parent = parent;
    if (batch) {
      n.caption = batchCaption(f.name);
      n.imageKey = "BATCHFILE";
    } else {
      n.caption = datedCaption(f.name, f.modified);
      n.image = 6;
    }
    nodes.push_back(std::move(n));
  }
}

Node byPosition(std::string key, std::string caption, std::string parent, int image) {
  return Node{std::move(key), std::move(caption), std::move(parent), image, {}};
}
Node byKey(std::string key, std::string caption, std::string parent, std::string image) {
  return Node{std::move(key), std::move(caption), std::move(parent), 0, std::move(image)};
}

size_t childCount(const std::vector<Node>& nodes, const std::string& key) {
  return static_cast<size_t>(std::count_if(nodes.begin(), nodes.end(), [&](const Node& n) { return n.parent == key; }));
}

}  // namespace

// The folders are listed while the nodes are made, so a build shows the disk as it is at that
// moment and has to be repeated after files change. None gives an empty build.
ModeBuild buildMode(Mode mode) {
  ModeBuild b;
  b.mode = mode;
  switch (mode) {
    case Mode::Import: {
      b.header = "Import Folders";
      b.label = "Contents of new import file";
      b.nodes.push_back(byPosition("_Import", "Import Folders", "", 4));
      // "_i" and "_I" differ in letter case alone and tell files still to be imported from those
      // already imported; comparing these keys without regard to case would mix the two folders.
      addFolder(b.nodes, byPosition("_Imports", "To Be Imported", "_Import", 1), importsFolder(), false, "_i");
      addFolder(b.nodes, byPosition("_Imported", "Already Imported", "_Import", 1), importedFolder(), false, "_I");
      // The Export tree uses this key and the "_E" prefix as well. The parent, "_Import" here and
      // "_Export" there, is what lets fileTarget tell which mode to rebuild.
      addFolder(b.nodes, byPosition("_Exported", "Previously Exported", "_Import", 1), savedExportsFolder(), false, "_E");
      // With nothing waiting, both keys stay empty, so no node is selected or expanded by default.
      if (childCount(b.nodes, "_Imports") > 0) {
        b.defaultKey = "_Imports";
        b.expandKey = "_Imports";
      }
      b.shown = {"cmdImport", "cmdOpen"};
      b.enabled = {"cmdOpen"};
      break;
    }
    case Mode::Export:
      b.header = "Export Folders";
      b.label = "Contents of new export file";
      b.nodes.push_back(byPosition("_Export", "Export Folders", "", 5));
      b.nodes.push_back(byPosition("_NewExport", "New Export File", "_Export", 6));
      addFolder(b.nodes, byPosition("_Exported", "Saved Exports", "_Export", 1), savedExportsFolder(), false, "_E");
      b.defaultKey = "_NewExport";
      b.previousNode = "_NewExport";
      b.shown = {"cmdExport", "cmdImport"};
      break;
    case Mode::Batch:
      b.header = "Batch Workbench";
      b.label = "Steps in new batch file";
      b.nodes.push_back(byKey("_NewBatch", "New Batch", "", "NEWBATCH"));
      // Dashboard mode reuses "_BatchList" and "_b" for its own folder, so a key alone does not
      // say which folder is meant; fileTarget needs the mode for that.
      addFolder(b.nodes, byKey("_BatchList", "Existing Batches", "", "FLDBATCH"), batchFolder(), true, "_b");
      b.defaultKey = "_NewBatch";
      b.previousNode = "_NewBatch";
      b.shown = b.enabled = {"cmdSaveBatch", "cmdRunBatch", "cmdBatchDetails"};
      b.expandKey = "_BatchList";
      b.dropsAndMovers = true;
      break;
    case Mode::Dashboard:
      b.header = "Dashboards";
      b.label = "Contents of dashboard";
      b.nodes.push_back(byKey("_Dashboards", "Dashboards", "", "FLDBATCH"));
      b.nodes.push_back(byKey("_NewBatch", "New Dashboard", "_Dashboards", "NEWBATCH"));
      addFolder(b.nodes, byKey("_BatchList", "Existing Dashboards", "_Dashboards", "FLDBATCH"), dashboardFolder(), true,
                "_b");
      b.defaultKey = "_NewBatch";
      b.previousNode = "_NewDashboard";
      b.shown = b.enabled = {"cmdSaveBatch", "cmdRunBatch"};
      b.expandKey = "_BatchList";
      b.dashboardArea = true;
      b.dropsAndMovers = true;
      break;
    case Mode::None: break;
  }
  return b;
}

// Longer prefixes must come before the shorter ones they contain: "_Imports" would otherwise be
// taken for "_Import", and "_Import" for "_I". A file key such as "_iORDERS.VXX" falls through to
// the "_i" test. "_BatchList" and "_Dashboards" match nothing.
Click clickAction(std::string_view key, std::string_view previousNode) {
  if (startsWith(key, "_Exported") || startsWith(key, "_Imported") || startsWith(key, "_Imports")) return Click::FolderNode;
  if (startsWith(key, "_b")) return Click::LoadBatch;
  if (startsWith(key, "_NewBatch")) return Click::NewBatch;
  if (startsWith(key, "_Import")) return Click::ImportRoot;
  if (startsWith(key, "_Export")) return Click::ExportRoot;
  if (startsWith(key, "_I")) return Click::LoadImported;
  if (startsWith(key, "_i")) return Click::LoadImports;
  if (startsWith(key, "_E")) return Click::LoadExported;
  // A second click on the node finds it as the previous one and gives Nothing, so it does not
  // start another new export.
  if (startsWith(key, "_NewExport") && !startsWith(previousNode, "_NewExport")) return Click::NewExport;
  return Click::Nothing;
}

TreeDrop treeDropAction(std::string_view key) {
  // Whole keys are compared, so the saved exports folder "_Exported" is no target and ends as
  // Unknown.
  if (key == "_Export" || key == "_NewExport") return TreeDrop::AddToExport;
  std::string lowered(key);
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // In lower case one prefix covers "_Import", "_Imports" and "_Imported". A file key such as
  // "_iORDERS.VXX" does not match.
  if (startsWith(lowered, "_import")) return TreeDrop::ImportFiles;
  if (startsWith(key, "_NewBatch")) return TreeDrop::AddToBatch;
  return TreeDrop::Unknown;
}

// Tests run from folder keys to roots to file prefixes, for the same reason as in clickAction. The
// two roots list no files of their own and so give an empty target.
FileTarget fileTarget(std::string_view key, std::string_view parentKey, Mode mode) {
  using K = FileTarget::Kind;
  const std::string listFolder = mode == Mode::Dashboard ? dashboardFolder() : batchFolder();
  auto folder = [](std::string f, bool batch, Mode rebuild) { return FileTarget{K::Folder, std::move(f), {}, batch, rebuild}; };
  auto file = [&](std::string f, size_t skip, bool batch) {
    // `skip` is the length of the key's prefix: "_iORDERS.VXX" with 2 leaves "ORDERS.VXX", which
    // is then looked up in the folder in any letter case.
    FileTarget t{K::File, f, listedFile(f, key.substr(skip)), batch, Mode::None};
    std::error_code ec;
    // The file may have gone since the tree was built. The kind then becomes None while folder and
    // path stay filled in, so callers must test the kind first.
    if (!fs::is_regular_file(t.path, ec)) t.kind = K::None;
    return t;
  };
  if (startsWith(key, "_Exported"))
    return folder(savedExportsFolder(), false, startsWith(parentKey, "_Import") ? Mode::Import : Mode::Export);
  if (startsWith(key, "_BatchList")) return folder(listFolder, true, mode == Mode::Dashboard ? Mode::Dashboard : Mode::Batch);
  if (startsWith(key, "_Imported")) return folder(importedFolder(), false, Mode::Import);
  if (startsWith(key, "_Imports")) return folder(importsFolder(), false, Mode::Import);
  if (startsWith(key, "_Import") || startsWith(key, "_Export")) return {};
  if (startsWith(key, "_I")) return file(importedFolder(), 2, false);
  if (startsWith(key, "_i")) return file(importsFolder(), 2, false);
  if (startsWith(key, "_E")) return file(savedExportsFolder(), 2, false);
  if (startsWith(key, "_b")) return file(listFolder, 2, true);
  return {};
}

std::vector<std::string> listedFiles(const FileTarget& folder) {
  std::vector<std::string> paths;
  // A File or None target yields an empty list, even though its folder may be set.
  if (folder.kind != FileTarget::Kind::Folder) return paths;
  for (const FileEntry& f : listFiles(folder.folder, folder.batchFiles)) paths.push_back(f.path);
  return paths;
}

bool eraseListedFile(const std::string& path) {
  std::error_code ec;
  // The table goes first: if it is missing or cannot be erased, the result is false and its
  // companion files are left alone.
  if (!fs::remove(path, ec)) return false;
  if (isBatchFile(path)) {
    // The batch table's memo and index files go with it, in whichever letter case they were written.
    const fs::path p(path);
    const std::string stem = upper(p.stem().string());
    for (fs::directory_iterator it(p.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path other = it->path();
      const std::string ext = upper(other.extension().string());
      // For "Daily.dbf" this takes both "DAILY.FPT" and "daily.cdx". A companion that cannot be
      // erased does not change the result, which speaks for the table.
      if (upper(other.stem().string()) == stem && (ext == ".FPT" || ext == ".CDX")) fs::remove(other, ec);
    }
  }
  return true;
}

std::string safeImportName(std::string_view name) {
  std::string base(name);
  // Both separators are cut by hand because std::filesystem does not split at a backslash on this
  // platform: "C:\in\A.VXX" becomes "A.VXX".
  const size_t cut = base.find_last_of("/\\");
  if (cut != std::string::npos) base = base.substr(cut + 1);
  return shell::fileComponent(base, "import.vxx");
}

std::string freeName(const std::string& folder, const std::string& name) {
  std::error_code ec;
  if (!fs::exists(joinPath(folder, name), ec)) return name;
  const fs::path p(name);
  const std::string stem = p.stem().string(), ext = p.extension().string();
  // Numbering starts at 2 because the unnumbered name counts as the first: with "A.VXX" and
  // "A-2.VXX" present the answer is "A-3.VXX". Nothing is reserved, so the caller should create
  // the file right away.
  for (int n = 2;; ++n) {
    std::string candidate = stem + "-" + std::to_string(n) + ext;
    if (!fs::exists(joinPath(folder, candidate), ec)) return candidate;
  }
}

namespace {

// The exchange files attached to a mail message, written into the imports folder.
void takeAttachments(const std::string& message, const std::string& importsFolder, DropResult& r) {
  std::vector<plat::ReceivedAttachment> attachments;
  try {
    attachments = plat::mailAttachments(message, kMaxAttachmentBytes);
  } catch (const rt::Error& e) {
    // A message that cannot be read adds one reason and no files; the other dropped files still
    // get their turn.
    r.refused.push_back(e.message());
    return;
  }
  for (const plat::ReceivedAttachment& a : attachments) {
    const std::string name = safeImportName(a.fileName);
    // Tested before the size, so an oversized attachment of another type counts as invalid and is
    // not reported as refused.
    if (!isExchangeFile(name)) {
      ++r.invalid;
      continue;
    }
    if (a.tooLarge) {
      r.refused.push_back("The attachment " + name + " is larger than 50 MB and was not taken.");
      continue;
    }
    // Worked out after the earlier attachments are written, so two attachments of the same name in
    // one message get different files.
    const std::string target = joinPath(importsFolder, freeName(importsFolder, name));
    try {
      rt::writeFileBeside(target, a.bytes);
      r.copied.push_back(target);
    } catch (const rt::Error&) {
      r.failed.push_back(name);
    }
  }
}

}  // namespace

DropResult takeDroppedFiles(const std::vector<std::string>& paths, const std::string& importsFolder) {
  DropResult r;
  std::error_code ec;
  // A failure here is not reported by itself; it shows when the copies into the folder fail one by
  // one.
  fs::create_directories(importsFolder, ec);
  for (const std::string& path : paths) {
    const std::string name = safeImportName(path);
    // Messages are told apart before the exchange test, which would count them as invalid.
    if (shell::text::upper(fs::path(name).extension().string()) == ".EML") {
      takeAttachments(path, importsFolder, r);
      continue;
    }
    if (!isExchangeFile(name)) {
      ++r.invalid;
      continue;
    }
    const std::string target = joinPath(importsFolder, freeName(importsFolder, name));
    std::error_code ce;
    // copy_options::none makes the copy fail when the target exists, so a file that appeared after
    // freeName looked is not overwritten. The failed list gets the full source path here, but the
    // bare name for an attachment.
    if (fs::copy_file(path, target, fs::copy_options::none, ce)) r.copied.push_back(target);
    else r.failed.push_back(path);
  }
  return r;
}

// More than a query: importsFolder may store the default setting, and a missing folder is created.
// If that fails, the listing is empty and the answer is false.
bool haspendingimports() {
  const std::string folder = importsFolder();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
  return !listFiles(folder, false).empty();
}

}  // namespace reqmgr::action
