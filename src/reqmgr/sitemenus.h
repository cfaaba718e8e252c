#pragma once
// The site's own entries of the request manager window: one toolbar button and one entry in each of the
// File, View, Tools and Help menus, filled from the custom menu file that `pg_plugins` names
// ("plugins.config" by default). The file is read afresh at every command-state refresh into the cursor
// "_xs" (XMLTOCURSOR's form); the configuration program is called with "REQUEST MANAGER CUSTOMIZE" between
// reading and applying it, with "_xs" current.
//
// The file is taken only from the working (installation) folder, by its file name, whatever folder
// `pg_plugins` names; an entry's command must be one of the window's own tasks (the task-link table of
// helppages.h), else the entry is hidden and the refusal logged; its picture is a file name of the BMPS
// folder. An unreadable file leaves the entries as they are and is logged.

#include <optional>
#include <string>
#include <vector>

namespace reqmgr {

struct SiteEntry {
  std::string code;      // "RMBUTTON", "FILECUSTOM", "VIEWCUSTOM", "TOOLSCUSTOM", "HELPCUSTOM"
  bool visible = false;  // false also when no row fills it or its command is refused
  std::string method, caption, message;
  std::string image;     // a BMPS file name; empty: the entry keeps its picture
};

// The five codes in the order they are filled.
const std::vector<std::string>& siteCodes();

// Reads the file and answers the five entries in order; nothing when there is no file, it has no rows or
// it cannot be read (nothing is to change then). The current table is the one current before.
std::optional<std::vector<SiteEntry>> readSiteMenus();

// One entry from the rows of the cursor "_xs": the first row whose cobj begins with the code.
SiteEntry updatecustomobject(const std::string& tcCode);

}  // namespace reqmgr
