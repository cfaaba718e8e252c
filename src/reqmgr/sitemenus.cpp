/*
 * Turns the rows of a site's menu file into the entries of the request manager window.
 * readSiteMenus finds the file, loads it as the cursor "_xs", lets the configuration program
 * change that cursor, then calls updatecustomobject once for each code of siteCodes. The two
 * functions share only "_xs", which must be in the session before updatecustomobject can find a
 * row. A read failure is logged and gives no list, and the table selected at the start is selected
 * again at the end.
 */
#include "reqmgr/sitemenus.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "reqmgr/helppages.h"
#include "runtime/error.h"
#include "runtime/resultset.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/xml/cursorxml.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/runlog.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr {

namespace fs = std::filesystem;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

namespace {

std::string lastPart(std::string_view path) {
  // Cuts at the last slash of either kind, so "site\menu.config" and "menu.config" both give
  // "menu.config".
  const size_t cut = path.find_last_of("/\\");
  return std::string(trimAll(cut == std::string_view::npos ? path : path.substr(cut + 1)));
}

std::string fieldText(rt::WorkArea& a, const char* name) {
  try {
    rt::Value v = a.get(name);
    return v.isText() ? std::string(trimRight(v.asString())) : std::string();
  } catch (const rt::Error&) {
    return {};  // the file has no such field
  }
}

// lVisible: a logical field of a file with a schema, else its text.
bool fieldFlag(rt::WorkArea& a, const char* name) {
  try {
    rt::Value v = a.get(name);
    // A null logical counts as false, and asLogical is reached only for a value that is not null.
    if (v.type() == rt::Type::Logical) return !v.isNull() && v.asLogical();
    const std::string t = upper(trimAll(v.isText() ? v.asString() : std::string()));
    return t == "TRUE" || t == ".T." || t == "T" || t == "Y" || t == "1";
  } catch (const rt::Error&) {
    return false;
  }
}

}  // namespace

const std::vector<std::string>& siteCodes() {
  static const std::vector<std::string> codes = {"RMBUTTON", "FILECUSTOM", "VIEWCUSTOM", "TOOLSCUSTOM", "HELPCUSTOM"};
  return codes;
}

SiteEntry updatecustomobject(const std::string& tcCode) {
  SiteEntry e;
  e.code = tcCode;
  rt::WorkArea* xs = rt::session().find("_xs");
  if (!xs) return e;
  for (xs->goTop(); !xs->eof(); xs->skip()) {
    // A stored code matches when it begins with the code sought.
    if (upper(fieldText(*xs, "cobj")).rfind(upper(tcCode), 0) != 0) continue;
    e.visible = fieldFlag(*xs, "lvisible");
    e.method = std::string(trimAll(fieldText(*xs, "cmethod")));
    e.caption = std::string(trimAll(fieldText(*xs, "ccaption")));
    e.message = std::string(trimAll(fieldText(*xs, "cmessage")));
    e.image = lastPart(fieldText(*xs, "cimage"));
    // Only a visible entry is checked against the window's tasks, so a hidden row with an unknown
    // command logs nothing.
    if (e.visible && !findTask(e.method)) {
      shell::logProblem("The site menu entry " + tcCode + " names a command the window does not have: " + e.method);
      e.visible = false;
    }
    // The first matching row decides even when it is hidden; later rows for the same code are not
    // looked at.
    return e;
  }
  return e;
}

std::optional<std::vector<SiteEntry>> readSiteMenus() {
  const std::string name = lastPart(shell::textSetting("pg_plugins"));
  if (name.empty()) return std::nullopt;
  const std::optional<std::string> file = shell::findFile(name);
  std::error_code ec;
  if (!file || !fs::is_regular_file(*file, ec)) return std::nullopt;
  rt::Session& s = rt::session();
  const int former = s.selected();
  std::optional<std::vector<SiteEntry>> entries;
  try {
    std::ifstream in(*file, std::ios::binary);
    if (!in) throw rt::Error(rt::err::FileNotFound, *file);
    std::ostringstream text;
    text << in.rdbuf();
    rt::deliverCursor("_xs", rt::xmlToCursor(text.str()));
    rt::WorkArea* xs = s.find("_xs");
    if (xs) {
      s.select(xs->number());
      xs->goTop();
      if (!xs->eof()) {
        const std::string config(trimAll(shell::textSetting("pg_config")));
        // The hook runs before the entries are filled, so its changes to "_xs" reach them. A blank
        // pg_config, or NOCONFIG in any letter case, skips it.
        if (!config.empty() && upper(config) != "NOCONFIG") shell::hook("REQUEST MANAGER CUSTOMIZE");
        std::vector<SiteEntry> filled;
        for (const std::string& code : siteCodes()) filled.push_back(updatecustomobject(code));
        // Set only after the whole list is filled, so an rt::Error on the way leaves no half-made
        // list.
        entries = std::move(filled);
      }
    }
  } catch (const rt::Error& e) {
    shell::logProblem("The custom menu file " + *file + " could not be read: " + e.what());
    entries.reset();
  }
  try {
    s.select(former);
  } catch (const rt::Error&) {
  }
  return entries;
}

}  // namespace reqmgr
