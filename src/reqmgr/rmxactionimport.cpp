// The import side of the request manager window's action area: the import list, the file dialog, the
// Import button and the files dropped for import.

#include <QTreeWidget>
#include <filesystem>

#include "reqmgr/importlist.h"
#include "reqmgr/rmxreqmgr.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::upper;

namespace {

// Empty values go out as a default rt::Value, not as empty text, so a message that has nothing to
// fill in carries no text argument.
rt::Value say(const char* key, const std::string& values = {}) {
  return shell::msgsvc(rt::Value::text(key), values.empty() ? rt::Value() : rt::Value::text(values));
}

}  // namespace

// When importListRows gives no list, the rows and the Import button stay as they were.
void rmxreqmgr::populateimportlist() {
  const std::optional<importlist::ImportList> list = importlist::importListRows(importlist::importer());
  if (!list) return;
  setActionRows(list->rows, list->columns);
  setButton("cmdImport", std::nullopt, list->importEnabled);
}

void rmxreqmgr::importfile() {
  const std::string folder = action::importsFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The dialog runs with the imports folder as the process's current directory. These calls take
  // an error code, so a failure does not throw; if the directory cannot be read, former is empty.
  const fs::path former = fs::current_path(ec);
  fs::current_path(folder, ec);
  rt::FileRequest request;
  request.title = "Select Import File";
  request.folder = folder;
  request.extensions = {"VXX", "XML"};
  request.buttonCaption = "Open";
  const std::optional<std::string> chosen = rt::current().host().getFile(request);
  // Put back before the first return below, so every way out leaves the directory restored. An
  // empty former gives nothing to go back to.
  if (!former.empty()) fs::current_path(former, ec);
  // A cancelled dialog and a blank name both end here without a message.
  if (!chosen || trimAll(*chosen).empty()) return;
  const std::string path(trimAll(*chosen));
  if (!fs::is_regular_file(path, ec)) {
    shell::msgsvcverify("The file %C% does not exist.", "OK", "The file %C1% does not exist. Please retry.");
    say("The file %C% does not exist.", path);
    return;
  }
  // Only the extension is tested here, and it includes its dot: "orders.xml" gives ".xml".
  if (!action::isExchangeFile(fs::path(path).extension().string())) {
    shell::msgsvcverify("The file %C% is not a valid export file.", "OK",
                        "The file %C% is not a valid export file. It must be an XML based file with an VXX or XML "
                        "extension.",
                        "info.bmp");
    say("The file %C% is not a valid export file.", path);
    return;
  }
  std::string reason;
  // The reason is used only on failure. On success the list is redrawn from the same importer that
  // took the file.
  if (importlist::loadFile(importlist::importer(), path, reason)) {
    populateimportlist();
  } else {
    shell::msgsvcverify("No Import Reason", "OK", "Kelvane! could not import the file because %C%.");
    say("No Import Reason", reason);
  }
}

void rmxreqmgr::importrequests() {
  if (!importlist::importLoaded(importlist::importer())) return;
  treeload();
  listload("RESET");
  showactiontree("IMPORT");
}

void rmxreqmgr::importDroppedFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) {
    shell::msgsvcverify("No Outlook Available", "OK",
                        "Nothing to import was dropped. Drop the exchange files (VXX or XML) from a file manager, or "
                        "a mail message that carries them from a mail program.");
    say("No Outlook Available");
    return;
  }
  // One drop can have several outcomes at once, and each is reported separately: two invalid files
  // and one failed copy give three messages.
  const action::DropResult r = action::takeDroppedFiles(paths, action::importsFolder());
  shell::msgsvcverify("Invalid Import Format", "OK", "Kelvane! can only import files with an extension of VXX or XML.");
  for (int i = 0; i < r.invalid; ++i) say("Invalid Import Format");
  for (const std::string& why : r.refused) {
    rt::MessageRequest m;
    m.title = shell::textSetting("vx_title", "Kelvane!");
    m.text = why;
    m.icon = rt::Icon::Stop;
    rt::current().host().messageBox(m);
  }
  for (const std::string& f : r.failed) {
    rt::MessageRequest m;
    m.title = shell::textSetting("vx_title", "Kelvane!");
    m.text = "The file " + f + " could not be copied into the imports folder.";
    m.icon = rt::Icon::Stop;
    rt::current().host().messageBox(m);
  }
  // One copied file is enough to show the import list, even when others in the same drop were
  // turned away.
  if (!r.copied.empty()) showactiontree("IMPORT");
}

}  // namespace reqmgr
