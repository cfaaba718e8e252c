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

rt::Value say(const char* key, const std::string& values = {}) {
  return shell::msgsvc(rt::Value::text(key), values.empty() ? rt::Value() : rt::Value::text(values));
}

}  // namespace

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
  const fs::path former = fs::current_path(ec);
  fs::current_path(folder, ec);
  rt::FileRequest request;
  request.title = "Select Import File";
  request.folder = folder;
  request.extensions = {"VXX", "XML"};
  request.buttonCaption = "Open";
  const std::optional<std::string> chosen = rt::current().host().getFile(request);
  if (!former.empty()) fs::current_path(former, ec);
  if (!chosen || trimAll(*chosen).empty()) return;
  const std::string path(trimAll(*chosen));
  if (!fs::is_regular_file(path, ec)) {
    shell::msgsvcverify("The file %C% does not exist.", "OK", "The file %C1% does not exist. Please retry.");
    say("The file %C% does not exist.", path);
    return;
  }
  if (!action::isExchangeFile(fs::path(path).extension().string())) {
    shell::msgsvcverify("The file %C% is not a valid export file.", "OK",
                        "The file %C% is not a valid export file. It must be an XML based file with an VXX or XML "
                        "extension.",
                        "info.bmp");
    say("The file %C% is not a valid export file.", path);
    return;
  }
  std::string reason;
  if (importlist::loadFile(importlist::importer(), path, reason)) {
    populateimportlist();
  } else {
    shell::msgsvcverify("No Import Reason", "OK", "Kelvane! could not import the file because %C%.");
    say("No Import Reason", reason);
  }
}

void rmxreqmgr::importrequests() {
  const rt::ObjectRef importer = importlist::importer();
  if (!importer || importlist::pendingCount() == 0) return;
  // Relationship rows replace the whole relationship table: only a user with full access may do that.
  if (importlist::numberOf(importer, "nJoins") > 0 && !importlist::mayImportRelationships()) {
    rt::MessageRequest m;
    m.title = shell::textSetting("vx_title", "Kelvane!");
    m.text = "This file holds relationships, which replace those of the data dictionary. Only a user with full "
             "access may import it; nothing was imported.";
    m.icon = rt::Icon::Stop;
    rt::current().host().messageBox(m);
    return;
  }
  shell::msgsvcverify("Remove Imported File?", "YN", "Do you want the file to be removed after importing?");
  const rt::Value answer = say("Remove Imported File?");
  const bool remove = answer.type() == rt::Type::Logical ? answer.asLogical()
                      : answer.isNumeric()               ? answer.asNumber() == 1 || answer.asNumber() == 6
                      : answer.isText()                  ? upper(trimAll(answer.asString())).rfind("Y", 0) == 0
                                                         : false;
  importer->setProperty("lRemove", rt::Value::logical(remove));
  const std::string loaded(trimAll(importlist::textOf(importer, "cImportFile")));
  rt::Value merged;
  importer->callMethod("Import", {}, merged);
  if (merged.type() != rt::Type::Logical || !merged.asLogical()) {
    // Nothing changed: the list and the file stay as they were, and the user is told why.
    shell::msgsvcverify("No Import Reason", "OK", "Kelvane! could not import the file because %C%.");
    say("No Import Reason", importlist::textOf(importer, "cMsg"));
    return;
  }
  rt::Value ignored;
  rt::Value flag;
  const bool removeNow = importer->getProperty("lRemove", flag) && flag.type() == rt::Type::Logical ? flag.asLogical() : remove;
  if (!loaded.empty()) importlist::keepImportedFile(loaded, action::importedFolder(), removeNow);
  importlist::emptyPending();
  // The application object reads its requests and data items again; the tree, the list and the area follow.
  rt::Value app;
  if (rt::current().hasHost() && rt::current().host().screen().getProperty("oVX", app) && app.type() == rt::Type::Object &&
      !app.isNull() && app.asObject()) {
    app.asObject()->callMethod("loadrequests", {}, ignored);
    app.asObject()->callMethod("loaditems", {}, ignored);
  }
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
  if (!r.copied.empty()) showactiontree("IMPORT");
}

}  // namespace reqmgr
