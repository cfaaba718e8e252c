/*
 * Finds the preference table, opens and closes the system tables its current row names, and
 * answers settings, error texts and method calls by name. A set table passes through openvxfile,
 * openPreferences, getprefsetting and openAt in that order, because its file name is stored in the
 * preference table. A missing structural index met in openAt is queued in repairs_, and the
 * outermost showfiles has the queue rebuilt. The RecursiveErrOpen property and the member
 * repairing_ keep that cycle from starting again inside itself.
 */
#include "model/vxapplication.h"

#include <filesystem>
#include <map>

#include "model/classes.h"
#include "model/codes.h"
#include "model/keepselection.h"
#include "model/opreference.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/paths.h"
#include "shell/runlog.h"
#include "systables/tabledef.h"
#include "systables/tagbuild.h"

namespace model {

namespace {

namespace fs = std::filesystem;
using rt::chars::trim;
using rt::chars::upper;

constexpr const char* kDefaultLocation = "\\VX90\\";
constexpr const char* kPreferenceFile = "VXPREFER.DBF";
constexpr const char* kConfigProgram = "VXCONFIG.PRG";
constexpr const char* kAppFile = "KELVANE.APP";

}  // namespace

// One kind of table the object opens under a fixed alias.
struct FileKind {
  // Upper case, since kindOf compares it with the caller's name after upper-casing that.
  std::string_view name;
  // Doubles as the test for "already open": the openers and closevxfile look for this alias in the
  // session, not for the file.
  std::string_view alias;
  std::string_view fileField;     // the set's field naming the file (tables of the set)
  std::string_view filterField;   // the set's field holding the row filter
  std::string_view order;         // the tag set when the table has any tag
  int missing;                    // the code when the file is not found; 0 for the optional kinds
  std::string_view optionalFile;  // file under the location folder (optional kinds)
  // A function rather than a reference, so the description is fetched when a repair asks for it
  // and noDef can be told apart by its address.
  const systables::TableDef& (*def)();
};

namespace {

using Kind = FileKind;

// Marks a kind without a table description; describedBy compares the address and answers nullptr
// instead of calling it.
const systables::TableDef& noDef() {
  return systables::batchTable();
}  // never used: see describedBy

// An empty fileField separates the last five rows from the set tables. Of those five, PREFERENCES
// has its own opener and the rest go through openOptional.
constexpr Kind kKinds[] = {
    {"REQUESTS", "_VXREQS", "pf_rqstfl", "pf_fltreq", "rq_name", code::RequestFileMissing, "",
     systables::requestTable},
    {"ITEMS", "_VXITEMS", "pf_ditemfl", "pf_fltitm", "RDI_SRTPRF", code::DataItemFileMissing, "",
     systables::dataItemTable},
    {"JOINS", "_VXJOINS", "pf_joinfl", "pf_fltjoi", "", code::JoinFileMissing, "",
     systables::relationshipTable},
    {"STYLES", "_VXSTYLES", "pf_stylfl", "", "", code::StyleFileMissing, "", systables::styleTable},
    // The folder file has no code of its own: a missing one reports the request file's.
    {"GROUPS", "_VXGRPS", "pf_groupfl", "pf_fltgrp", "", code::RequestFileMissing, "",
     systables::folderTable},
    {"PREFERENCES", "_VXPREFS", "", "", "", code::PreferenceFileMissing, "", systables::preferenceTable},
    {"QUERYLOG", "QUERYLOG", "", "", "", 0, "VXQLOG.DBF", noDef},
    {"SYSOBJ", "VXSYSOBJ", "", "", "", 0, "DBFS\\VXSYSOBJ.DBF", systables::systemObjectTable},
    {"VXQUEUE", "VXQUEUE", "", "", "", 0, "VXQUEUE.DBF", systables::queueTable},
    {"LABELS", "LABELS", "", "", "", 0, "DBFS\\VXLABELS.DBF", systables::labelTable},
};

// The kind by its name in any case; "PREFERENCE" is a second name of "PREFERENCES".
const Kind* kindOf(std::string_view name) {
  // A blank name matches no row and gives nullptr, because no kind has an empty name.
  std::string k = upper(trim(name));
  if (k == "PREFERENCE") k = "PREFERENCES";
  for (const Kind& kind : kKinds)
    if (kind.name == k) return &kind;
  return nullptr;
}

// True when a field of the preference row names the file: REQUESTS reads it from pf_rqstfl, while
// QUERYLOG has a fixed file under the location folder.
bool isSetTable(const Kind& k) {
  return !k.fileField.empty();
}
// The table description the repair rebuilds a kind's tags from; nullptr when there is none.
const systables::TableDef* describedBy(std::string_view kind) {
  // Answers nullptr for an unknown kind too, which rebuildIndexes then treats like a kind without
  // a description.
  const Kind* k = kindOf(kind);
  return k && k->def != noDef ? &k->def() : nullptr;
}

// This table is not one of kKinds, so closevxfile cannot reach it; Destroy and hidefiles close it
// by alias.
constexpr const char* kUserAlias = "VXUSERTB";

rt::Session& session() {
  return rt::session();
}

// The lambda holds its own copy of the compiled expression, so the condition stays usable after
// this function returns and the text is not compiled again for each record.
rt::Condition pureCondition(const std::string& text) {
  rt::Expr e = rt::Expr::compilePure(text);
  return rt::Condition{text, [e] { return e.test(); }};
}

// Does nothing when the alias is not open, so error paths may call it without knowing how far the
// opening got.
void closeAlias(std::string_view alias) {
  if (rt::WorkArea* a = session().find(alias)) session().close(a->number());
}

bool hasTags(const rt::WorkArea& area) {
  return !rt::tagInfos(area.table()).empty();
}

// "D:\VX" becomes "D:\VX\"; a folder ending in either kind of slash is kept. An empty folder stays
// empty, so a file name appended to it remains relative instead of pointing at the root.
std::string withSeparator(std::string folder) {
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder;
}

// The structural index file of a table file, when it exists.
std::optional<std::string> structuralIndexOf(const std::string& table) {
  // "REQS.DBF" is looked up as "REQS.CDX" in the same folder.
  return shell::findFile(shell::stripext(table) + ".CDX");
}

const std::map<int, const char*>& errorTexts() {
  // Built on first use and kept for the run. A code without an entry here is reported by errorinfo
  // as "Unspecified Error".
  static const std::map<int, const char*> texts = {
      {0, "No Error Reported"},
      {-1, "Kelvane Application Not Found"},
      {-2, "Kelvane Configuration File Not Found"},
      {-3, "Kelvane Request Not Found"},
      {-5, "Runtime values were not provided."},
      {-2000, "Index Key is invalid"},
      {-2001, "No Index Key Provided"},
      {-2002, "Index Key was not found"},
      {-3000, "File could not be opened"},
      {-3001, "Request File Not Found"},
      {-3002, "Joins File Not Found"},
      {-3003, "Data Item File Not Found"},
      {-3004, "Style File Not Found"},
      {-3005, "Preference File Not Found"},
      {-3010, "No File Specified to open"},
      {-4001, "Location Not Valid"},
      {-4002, "Preference File Not Valid"},
      {-4003, "Configuration File Not Valid"},
      {-4004, "Application Name Not Valid"},
      {-4005, "Preference Name Not Valid"},
      {-4013, "Configuration File Not Specified"},
      {-4401, "No Data Item Name Specified"},
      {-4402, "No Report Expression Specified"},
      {-4403, "No Field Name Specified"},
      {-4404, "Data Item Already Exists"},
      {-4405, "Updated but Name/Field not Changed"},
      {-4410, "Data Item Is Locked by Another User"},
      {-4411, "Data Item Was Changed by Another User: Read It Again"},
      {-4999, "Kelvane Environment Not Set"},
      {-5001, "Preference File Could Not Be Opened"},
      {-5501, "This collection does not permit Adds"},
      {-6000, "File Not Open"},
      {-6501, "Join must be from different aliases"},
      {-6502, "Join already on file"},
      {-6503, "Alias 1 was not specified for Join"},
      {-6504, "Alias 2 was not specified for Join"},
      {-6505, "Join Condition was not specified"},
      {-6601, "No Style Name Provided"},
      {-6602, "No Font Specified"},
      {-6603, "No Size Specified"},
      {-6604, "No Style Specified"},
      {-6701, "No Group Name Provided"},
      {-6702, "Request Root folder may not be modified."},
      {-9999, "Invalid settings passed"},
  };
  return texts;
}

}  // namespace

// Looks at the screen's oVX property first, then at a variable loVX. An oVX of another class does
// not end the search, but an array named loVX is passed over. The pointer owns nothing: the
// property or variable keeps the object alive, so use it at once and do not store it.
vxapplication* runApplication() {
  rt::Runtime& run = rt::current();
  rt::Value v;
  if (run.hasHost() && run.host().screen().getProperty("oVX", v) && v.type() == rt::Type::Object)
    if (auto* app = dynamic_cast<vxapplication*>(v.asObject().get())) return app;
  const rt::Variable* lo = run.names().find("loVX");
  if (lo && !lo->isArray() && lo->value.type() == rt::Type::Object)
    return dynamic_cast<vxapplication*>(lo->value.asObject().get());
  return nullptr;
}

namespace {

// The shell's system-table opener closes the object's tables while it changes the request table.
rt::FunctionRegistrar registerFunctions{
    {"VXHIDEFILES", 0, 0,
     [](std::vector<rt::CallArg>&) {
       // .F. tells the caller that no application object was found and so no table was closed.
       vxapplication* app = runApplication();
       if (app) app->hidefiles();
       return rt::Value::logical(app != nullptr);
     }},
    {"VXSHOWFILES", 0, 0,
     [](std::vector<rt::CallArg>&) {
       vxapplication* app = runApplication();
       if (app) app->showfiles();
       return rt::Value::logical(app != nullptr);
     }},
};

// The object has to be held by a shared_ptr before Init runs, because Init calls shared_from_this.
// The arguments are the location, ignored unless it is a text, and the flag that skips
// loadpreference.
shell::ClassRegistrar registerClass("vxapplication", "", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  auto app = std::make_shared<vxapplication>();
  const rt::Value& location = argAt(args, 0);
  app->Init(location.isText() ? location.asString() : std::string(), flagArg(args, 1));
  return app;
});

}  // namespace

// ---- data, creation and release ---------------------------------------------------------------------

vxapplication::vxapplication() {
  // The defaults must exist as properties before Init, since text and flag read a missing property
  // as "" or false and the setters called from Init build on these values.
  setText("cVXLocation", kDefaultLocation);
  setText("cVXPreference", kPreferenceFile);
  setText("cVXConfigFile", kConfigProgram);
  setText("cVXAppName", kAppFile);
  setText("cVXPref", "Default");
  for (const char* o : {"Preference", "Requests", "DataItems", "Joins", "Styles", "Groups", "Labels",
                        "Scheduler", "User", "oReqPro"})
    addProperty(o, nullObject());
  setText("UserLogon", "");
  setText("UserDept", "");
  for (const char* f : {"AdminUser", "DesignerUser", "RuntimeUser", "lEnableSecurity", "RecursiveErrOpen",
                        "RecursiveErrReIndx", "lWaitForWeb"})
    setFlag(f, false);
  setText("SecurityLevel", "*");
  setText("RequestLabel", "Request");
  addProperty("DepartmentCount", numberValue(0));
  addProperty("ViewCount", numberValue(0));
  addProperty("nTimeout", numberValue(5));
  setText("Version", "1.0.6");
  setText("cOutFile", "");
  setText("cWebPath", "\\inetpub\\wwwroot\\kelvane");
}

// Destroy may already have run by name, and Init may not have run at all; in both cases there is
// nothing to close here.
vxapplication::~vxapplication() {
  // The tables belong to the run that made the object; a run that is gone has closed them already.
  if (destroyed_ || !runtime_ || runtime_ != &rt::current()) return;
  // An exception that left a destructor would end the process, so whatever Destroy throws is
  // dropped.
  try {
    Destroy();
  } catch (...) {
  }
}

void vxapplication::Init(std::string_view location, bool noLoad) {
  // Recorded so that the destructor can tell whether the run whose tables it would close is still
  // the current one.
  runtime_ = &rt::current();
  rt::Settings& sets = rt::current().sets();
  // These two settings belong to the whole run, not to this object, and are not put back by
  // Destroy: tables open shared and records marked as deleted are hidden.
  sets.exclusive = false;
  sets.deleted = true;
  if (!trim(location).empty()) setlocation(location);
  loadpapers();
  for (const char* o : {"Requests", "DataItems", "Joins", "Styles", "Labels"}) addProperty(o, nullObject());
  // Made before loadpreference, and given the alias of the preference table together with this
  // object.
  preferences_ = std::make_shared<vopreferences>();
  preferences_->Init("_VXPREFS", shared_from_this());
  if (!noLoad) loadpreference();
  fillreserved();
  // Set last, so that after an earlier Destroy the destructor takes up its work again once Init
  // has run to its end.
  destroyed_ = false;
}

void vxapplication::Destroy() {
  // The objects are let go before the tables close, because the collections among them read those
  // tables. The codes of closevxfile are ignored: a table that is not open is nothing to report
  // here.
  for (const char* o : {"Requests", "DataItems", "Joins", "Styles", "Labels"}) addProperty(o, nullObject());
  preferences_ = nullptr;
  for (const char* k : {"REQUESTS", "ITEMS", "JOINS", "STYLES", "GROUPS", "PREFERENCE", "QUERYLOG"})
    closevxfile(k);
  closeAlias(kUserAlias);
  destroyed_ = true;
}


// ---- file settings ------------------------------------------------------------------------------------

int vxapplication::setvxlocation(std::string_view folderArg) {
  // A folder counts as the location when it holds VXPREFER.DBF: "D:\VX" is stored as "D:\VX\" if
  // "D:\VX\VXPREFER.DBF" exists. A blank argument leaves the stored location alone, but a folder
  // that fails the test clears it.
  std::string folder(trim(folderArg));
  if (folder.empty()) return code::LocationInvalid;
  folder = withSeparator(folder);
  if (shell::fileExists(folder + kPreferenceFile)) {
    setText("cVXLocation", folder);
    return code::Ok;
  }
  setText("cVXLocation", "");
  return code::LocationInvalid;
}

int vxapplication::setvxpreference(std::string_view fileArg) {
  std::string file(trim(fileArg));
  if (file.empty()) file = kPreferenceFile;
  // openPreferences keeps using a table that is open under _VXPREFS, so without this close the new
  // file name would have no effect until something else closed the table.
  closevxfile("PREFERENCES");
  // The name as given wins over a file of that name in the location folder; when neither exists
  // the default name is restored and the code says so.
  if (shell::findAsNamed(file)) {
    setText("cVXPreference", file);
  } else if (shell::fileExists(getvxlocation() + file)) {
    setText("cVXPreference", getvxlocation() + file);
  } else {
    setText("cVXPreference", kPreferenceFile);
    return code::PreferenceFileInvalid;
  }
  return code::Ok;
}

int vxapplication::setvxconfig(std::string_view programArg) {
  std::string program(trim(programArg));
  if (program.empty()) return code::ConfigMissing;
  // A program named without extension is its source file.
  std::string source = fs::path(program).has_extension() ? program : program + ".PRG";
  std::string location = getvxlocation();
  // The source is tested with its extension, but the name is stored as the caller gave it: "MYCFG"
  // is searched as "MYCFG.PRG" and kept as "MYCFG".
  if (shell::findAsNamed(source) || shell::fileExists(location + source)) {
    setText("cVXConfigFile", program);
    return code::Ok;
  }
  // Second choice after the source, searched in the location folder alone. Here the name is stored
  // with its extension, as "MYCFG.FXP".
  std::string compiled = shell::stripext(program) + ".FXP";
  if (shell::fileExists(location + compiled)) {
    setText("cVXConfigFile", compiled);
    return code::Ok;
  }
  setText("cVXConfigFile", kConfigProgram);
  return code::ConfigInvalid;
}

int vxapplication::setvxapp(std::string_view fileArg) {
  std::string file(trim(fileArg));
  if (file.empty()) return code::AppNameInvalid;
  if (shell::fileExists(getvxlocation() + file)) return code::Ok;
  std::optional<std::string> found = shell::findAsNamed(file);
  if (!found) {
    setText("cVXAppName", kAppFile);
    return code::AppNameInvalid;
  }
  // Reached for a file found outside the location folder. From here on, files looked up under the
  // location come from the application's own folder; unlike in setvxlocation, no preference table
  // is required there.
  setText("cVXAppName", file);
  // The application's folder is the location, whatever the file is called.
  setText("cVXLocation", withSeparator(fs::absolute(*found).parent_path().string() + "/"));
  return code::Ok;
}

// ---- opening and closing ------------------------------------------------------------------------------

int vxapplication::openAt(std::string_view kindName, const std::string& path, const std::string& filter) {
  // The result of kindOf is used unchecked, so kindName must be the name of a row of kKinds.
  const Kind& kind = *kindOf(kindName);
  rt::Session& s = session();
  // erropenvxfiles is told the file but not its kind; it takes the kind from here, and the repair
  // picks the tags to rebuild by it.
  openingKind_ = std::string(kind.name);
  try {
    rt::UseOptions o;
    o.alias = std::string(kind.alias);
    // Lets the file open under this alias even when another work area already has it.
    o.again = true;
    o.area = 0;
    rt::WorkArea& area = s.use(path, o);
    s.select(area.number());
    // The set's filter is stored text: it may read the table, never change anything.
    if (!filter.empty()) area.setFilter(pureCondition(filter));
    // Order and filter come before goTop, so that the table ends up on the first record they let
    // through. A table without tags gets no order, as there would be none of that name to set.
    if (!kind.order.empty() && hasTags(area)) area.setOrder(kind.order);
    area.goTop();
  } catch (const rt::Error& e) {
    // The table may be open already when the filter or the order fails; it is closed so that no
    // table is left open without its filter.
    closeAlias(kind.alias);
    // The engine's text names the damaged file: the table, its memo file or its index.
    if (e.number() != rt::err::StructuralIndexMissing)
      shell::logProblem("The table " + path + " could not be opened: " + e.what());
    // For a missing index this can close, rebuild and reopen the tables before it returns, this
    // one among them.
    erropenvxfiles(e.number(), path);
  }
  openingKind_.clear();
  // The alias is checked afresh instead of remembering the exception, because a repair started
  // above may have opened the table after all. Optional kinds have 0 as their missing code and
  // therefore report FileNotOpened.
  return s.find(kind.alias) ? code::Ok : (kind.missing ? kind.missing : code::FileNotOpened);
}

int vxapplication::openPreferences() {
  rt::Session& s = session();
  rt::WorkArea* area = s.find("_VXPREFS");
  // An open table skips the file search, but the row is still positioned below, as cVXPref may
  // have changed since.
  if (!area) {
    std::string name = getvxpreference();
    std::optional<std::string> path = shell::findAsNamed(name);
    if (!path) {
      path = shell::findFile(getvxlocation() + name);
      if (!path) return code::PreferenceFileMissing;
      // The full path is kept, so that the next opening finds the file as named.
      setText("cVXPreference", getvxlocation() + name);
    }
    int result = openAt("PREFERENCES", *path, "");
    if (result != code::Ok) return result;
    area = s.find("_VXPREFS");
  }
  s.select(area->number());
  std::vector<rt::CdxTagInfo> tags = rt::tagInfos(area->table());
  // The set has no fixed tag name for this table, so the first tag it has decides which row comes
  // first.
  if (!tags.empty()) area->setOrder(tags.front().name);
  std::string wanted = text("cVXPref");
  if (upper(trim(wanted)) == "DEFAULT") return code::Ok;  // the set the table stands on
  // Names are compared trimmed and in upper case. The search walks the rows in the order set
  // above, so of two rows with the same name the first in that order is taken.
  area->goTop();
  std::string key = upper(trim(wanted));
  for (; !area->eof(); area->skip(1))
    if (upper(trim(area->get("pf_name").asString())) == key) break;
  // When no row has the name, the first row becomes the current set and cVXPref takes over its
  // name: "SALES" turns into "Main" if there is no such row and "Main" comes first. In a table
  // without rows cVXPref keeps its value.
  if (area->eof()) area->goTop();
  if (!area->eof()) setText("cVXPref", std::string(rt::chars::trimRight(area->get("pf_name").asString())));
  return code::Ok;
}

// Answers Ok whether or not the table could be opened, since these tables may be absent. A caller
// that needs the table has to look for its alias.
int vxapplication::openOptional(const Kind& kind) {
  if (session().find(kind.alias)) return code::Ok;
  std::string file = getvxlocation() + std::string(kind.optionalFile);
  // The queue is the one optional table that is created on demand; the others stay closed when
  // their file does not exist.
  if (kind.name == "VXQUEUE" && !shell::fileExists(file)) makeQueue(file);
  if (std::optional<std::string> path = shell::findFile(file)) openAt(kind.name, *path, "");
  return code::Ok;
}

// Builds an empty queue table from the field list of VXBATCH.DBF, with five fields in front and
// two behind: a template of 10 fields gives a queue of 17. Without the template nothing is made,
// and openOptional then finds no file to open.
void vxapplication::makeQueue(const std::string& queueFile) {
  std::optional<std::string> templ = shell::findFile(getvxlocation() + "VXBATCH.DBF");
  if (!templ) return;
  KeepSelection keep;
  rt::Session& s = session();
  try {
    rt::UseOptions o;
    o.alias = "_VXBATCHTPL";
    o.readOnly = true;
    o.again = true;
    o.area = 0;
    rt::WorkArea& t = s.use(*templ, o);
    std::vector<rt::FieldDef> fields = {{"REQID", 'C', 15},
                                        {"CSTATUS", 'C', 10},
                                        {"TPOSTED", 'T', 8},
                                        {"TUPDATED", 'T', 8},
                                        {"SHARE_WITH", 'C', 254}};
    // Copied by value because offset and nullBit describe a place in the template's record; in the
    // new table the fields stand elsewhere, so both are reset.
    for (rt::FieldDef f : t.table().fields()) {
      f.offset = 0, f.nullBit = -1;
      fields.push_back(f);
    }
    fields.push_back({"NOT_EMAIL", 'C', 254});
    fields.push_back({"RQ_EMAIL", 'C', 254});
    s.close(t.number());
    rt::WorkArea& made = s.createTable(shell::targetPath(queueFile), fields);
    // Closed again because openOptional opens the file itself, under the alias of its kind.
    s.close(made.number());
  } catch (const rt::Error& e) {
    // The error may come before or after the template was closed; closeAlias copes with both. The
    // failure is logged and not passed on, so opening the other tables goes on.
    closeAlias("_VXBATCHTPL");
    shell::logProblem("The run queue " + queueFile + " could not be made: " + e.what());
  }
}

int vxapplication::openvxfile(std::string_view kindArg) {
  // A blank name and an unknown name get different codes.
  if (trim(kindArg).empty()) return code::NoFileKind;
  const Kind* kind = kindOf(kindArg);
  if (!kind) return code::FileNotOpened;
  if (kind->name == "PREFERENCES") return openPreferences();
  if (!isSetTable(*kind)) return openOptional(*kind);

  // The file name and the filter stand in the preference row, so a set table cannot open without
  // it. Whatever code openPreferences gives is replaced by this one.
  if (openPreferences() != code::Ok) return code::SetTableWithoutPreferences;
  rt::Session& s = session();
  // An open table is made current and gets its order back, but its filter and its record are left
  // as they are.
  if (rt::WorkArea* open = s.find(kind->alias)) {
    s.select(open->number());
    if (!kind->order.empty() && hasTags(*open)) open->setOrder(kind->order);
    return code::Ok;
  }
  // Passing the kind's name makes getprefsetting read the matching file field: "ITEMS" gives the
  // content of pf_ditemfl.
  rt::Value setting = getprefsetting(kind->name);
  std::string file(trim(setting.isText() ? setting.asString() : std::string()));
  if (file.empty()) return kind->missing;
  // Another extension is taken as part of the name: "REQS" becomes "REQS.DBF" and "REQS.V2"
  // becomes "REQS.V2.DBF".
  if (upper(fs::path(file).extension().string()) != ".DBF") file += ".DBF";
  std::string filter;
  // STYLES has no filter field and opens unfiltered.
  if (!kind->filterField.empty()) {
    rt::Value f = getprefsetting(kind->filterField);
    if (f.isText()) filter = std::string(trim(f.asString()));
  }
  std::optional<std::string> path = shell::findSystemFile(file, getvxlocation());
  if (!path) return kind->missing;
  return openAt(kind->name, *path, filter);
}

// An answer of -1 does not mean that nothing was closed: an optional table is closed and still
// gives -1, as do an unknown kind and a table that was not open.
int vxapplication::closevxfile(std::string_view kindArg) {
  const Kind* kind = kindOf(kindArg);
  if (!kind) return -1;
  rt::WorkArea* area = session().find(kind->alias);
  if (!area) return -1;
  session().close(area->number());
  return isSetTable(*kind) || kind->name == "PREFERENCES" ? code::Ok : -1;
}

// Resolves a name in this order: a set table's kind, a field of the current preference row, a
// variable visible to the caller, and otherwise "". A field therefore hides a variable of the same
// name.
rt::Value vxapplication::getprefsetting(std::string_view settingArg) {
  KeepSelection keep;
  rt::Session& s = session();
  if (!s.find("_VXPREFS") && openPreferences() != code::Ok) return rt::Value::text("");
  rt::WorkArea* area = s.find("_VXPREFS");
  if (!area) return rt::Value::text("");
  s.select(area->number());
  // The current set: the row of that name, the first row when none has it.
  std::string key = upper(trim(text("cVXPref")));
  // The row is searched again on each call, since other code may have moved the table since the
  // last one.
  area->goTop();
  for (; !area->eof(); area->skip(1))
    if (upper(trim(area->get("pf_name").asString())) == key) break;
  if (area->eof()) area->goTop();

  std::string setting(trim(settingArg));
  // PREFERENCES and the optional kinds are not set tables, so their names go on to the field and
  // variable lookup below.
  if (const Kind* kind = kindOf(setting); kind && isSetTable(*kind)) {
    if (area->eof() || area->table().fieldIndex(kind->fileField) < 0) return rt::Value::text("");
    return rt::Value::text(std::string(trim(area->get(kind->fileField).asString())));
  }
  // A field of the set's row, else a value visible to the caller, by its name only.
  if (!setting.empty() && area->table().fieldIndex(setting) >= 0) return area->get(setting);
  const rt::Variable* v = setting.empty() ? nullptr : rt::current().names().find(setting);
  if (v && !v->isArray()) return v->value;
  return rt::Value::text("");
}

// Closes the tables that showfiles opens, plus the user table. VXQUEUE is in neither list, so this
// pair leaves the queue as it is.
void vxapplication::hidefiles() {
  for (const char* k :
       {"REQUESTS", "ITEMS", "JOINS", "STYLES", "GROUPS", "PREFERENCE", "QUERYLOG", "LABELS", "SYSOBJ"})
    closevxfile(k);
  closeAlias(kUserAlias);
}

void vxapplication::showfiles() {
  // The property shows whether a showfiles is already running further up; the call that finds it
  // clear is the outermost and alone may start the repair.
  bool outer = !flag("RecursiveErrOpen");
  // While this is set, erropenvxfiles just queues a table with a missing index instead of calling
  // showfiles again.
  setFlag("RecursiveErrOpen", true);
  for (const char* k :
       {"REQUESTS", "ITEMS", "JOINS", "STYLES", "GROUPS", "PREFERENCES", "QUERYLOG", "LABELS", "SYSOBJ"})
    openvxfile(k);
  if (!outer) return;
  // Cleared before the repair, because the repair calls showfiles itself; that inner call is again
  // an outermost one, and repairing_ is what stops it from starting a second repair.
  setFlag("RecursiveErrOpen", false);
  // An index error met while the tables opened is repaired once, now that every table had its turn.
  if (flag("RecursiveErrReIndx") && !repairing_) runRepair();
}

// ---- index repair --------------------------------------------------------------------------------------

void vxapplication::erropenvxfiles(int errorNumber, std::string_view fileArg) {
  // Only a missing index is rebuilt here. A damaged file (index, memo or table: the engine's error cannot
  // always tell which) is left as it is, so that nothing is written to it behind the user's back; the
  // table stays closed, its opener reports it, and the repair the user may choose rebuilds the index.
  if (errorNumber != rt::err::StructuralIndexMissing) return;
  std::string file(trim(fileArg));
  setFlag("RecursiveErrReIndx", true);
  // One file can fail more than once before the repair runs: first in openAt, then again in the
  // showfiles started below. It is queued once, with the kind of the first failure.
  bool known = false;
  for (const IndexRepair& r : repairs_) known = known || r.file == file;
  if (!known) repairs_.push_back({file, openingKind_});
  // Inside showfiles or the re-index, the caller repairs once every table had its turn.
  if (flag("RecursiveErrOpen") || repairing_) return;
  // Opens the remaining tables first, which collects further missing indexes, and then repairs
  // them together, as this call is the outermost one.
  showfiles();
}

void vxapplication::runRepair() {
  // The list is taken over before the hook runs, since tables opened during the repair may queue
  // new entries. The clear after it gives the moved-from vector a definite empty state.
  std::vector<IndexRepair> tables = std::move(repairs_);
  repairs_.clear();
  repairing_ = true;
  try {
    reindexHook()(*this, tables);
  } catch (...) {
    // Without this reset a failed repair would leave repairing_ set, and no later missing index
    // would be rebuilt.
    repairing_ = false;
    setFlag("RecursiveErrReIndx", false);
    throw;
  }
  repairing_ = false;
  // Drops what the showfiles inside the rebuild queued, so a table that still fails is not tried
  // again at once but at its next opening.
  repairs_.clear();
  setFlag("RecursiveErrReIndx", false);
}

// Returned by reference so that a caller can put another repair routine in place of
// rebuildIndexes; the change holds for the whole process.
ReindexHook& reindexHook() {
  static ReindexHook hook = rebuildIndexes;
  return hook;
}

void rebuildIndexes(vxapplication& app, const std::vector<IndexRepair>& tables) {
  // The files are opened exclusively below, which needs the object's own work areas on them closed
  // first.
  app.hidefiles();
  rt::Session& s = session();
  for (const IndexRepair& t : tables) {
    KeepSelection keep;
    try {
      // Must be in place before the table is opened: the files come here because opening them
      // reported a missing structural index.
      rt::OpenWithoutIndexes without;
      rt::UseOptions o;
      o.alias = "_VXREINDEX";
      o.exclusive = true;
      o.again = true;
      o.area = 0;
      rt::WorkArea& area = s.use(t.file, o);
      const systables::TableDef* def = describedBy(t.kind);
      // With a description the old index file goes and the described tags are built anew. Without
      // one, as for QUERYLOG, or with one that lists no tags, there is nothing to build from and
      // rt::reindex is used.
      if (def && !def->tags.empty()) {
        if (std::optional<std::string> cdx = structuralIndexOf(t.file)) fs::remove(*cdx);
        for (const systables::TagDef& tag : def->tags) systables::buildTag(area, tag);
      } else {
        rt::reindex(area);
      }
      s.close(area.number());
    } catch (const rt::Error& e) {
      // A table that fails with an engine error is logged and the loop goes on with the next one.
      closeAlias("_VXREINDEX");
      shell::logProblem("The index of " + t.file + " was not rebuilt: " + e.what());
    }
  }
  app.showfiles();
}

// ---- codes and properties --------------------------------------------------------------------------------

std::string vxapplication::errorinfo(double codeValue) {
  // The cast cuts off decimals, so the found key is compared with the full value again: -2000.5
  // finds the entry -2000 but answers "Unspecified Error".
  auto it = errorTexts().find(static_cast<int>(codeValue));
  if (it == errorTexts().end() || static_cast<double>(it->first) != codeValue) return "Unspecified Error";
  return it->second;
}

// Reads the stored property directly and not through getProperty, so the computed answer for
// UserLogon is bypassed here. A missing property or one of another type gives "".
std::string vxapplication::text(std::string_view property) const {
  const rt::Value* v = findAdded(property);
  return v && v->isText() ? v->asString() : std::string();
}

bool vxapplication::flag(std::string_view property) const {
  const rt::Value* v = findAdded(property);
  return v && v->type() == rt::Type::Logical && v->asLogical();
}

bool vxapplication::recursiveErrOpen() const {
  return flag("RecursiveErrOpen");
}
bool vxapplication::recursiveErrReIndx() const {
  return flag("RecursiveErrReIndx");
}

// These three names are answered before the stored properties: ViewCount and UserLogon are worked
// out at each read, so the values the constructor stored for them are not what a reader gets.
bool vxapplication::getProperty(std::string_view name, rt::Value& out) const {
  if (isName(name, "Preferences")) {
    out = objectValue(preferences_);
    return true;
  }
  if (isName(name, "ViewCount")) {
    out = numberValue(viewcount_access());
    return true;
  }
  if (isName(name, "UserLogon")) {
    out = rt::Value::text(userlogon_access());
    return true;
  }
  return DynamicObject::getProperty(name, out);
}

// An object of another class, or a value that is no object, sets Preferences to null and still
// counts as handled.
bool vxapplication::setProperty(std::string_view name, const rt::Value& v) {
  if (isName(name, "Preferences")) {
    preferences_ =
        v.type() == rt::Type::Object ? std::dynamic_pointer_cast<vopreferences>(v.asObject()) : nullptr;
    return true;
  }
  return DynamicObject::setProperty(name, v);
}

// Dispatches by name, with missing arguments read through the argument helpers. A method without a
// result of its own answers .T. through done. Names not listed here go to loaderMethod,
// logonMethod and queueMethod in turn, stopping at the first that answers true; false means that
// none knew the name.
bool vxapplication::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  // Hides the namespace code inside this function, so constants such as code::Ok are best not used
  // here.
  auto code = [&](int c) { result = numberValue(c); };
  auto done = [&] { result = rt::Value::logical(true); };
  std::string arg = textArg(args, 0);
  if (isName(name, "Init")) {
    const rt::Value& noLoad = argAt(args, 1);
    Init(arg, noLoad.type() == rt::Type::Logical && noLoad.asLogical());
    done();
  } else if (isName(name, "Destroy") || isName(name, "release")) {
    Destroy();
    done();
  } else if (isName(name, "setvxlocation") || isName(name, "setlocation"))
    code(setvxlocation(arg));
  else if (isName(name, "getvxlocation"))
    result = rt::Value::text(getvxlocation());
  else if (isName(name, "setvxpreference"))
    code(setvxpreference(arg));
  else if (isName(name, "getvxpreference"))
    result = rt::Value::text(getvxpreference());
  else if (isName(name, "setvxconfig"))
    code(setvxconfig(arg));
  else if (isName(name, "getvxconfig"))
    result = rt::Value::text(getvxconfig());
  else if (isName(name, "setvxapp"))
    code(setvxapp(arg));
  else if (isName(name, "getvxapp"))
    result = rt::Value::text(getvxapp());
  else if (isName(name, "openvxfile"))
    code(openvxfile(arg));
  else if (isName(name, "closevxfile"))
    code(closevxfile(arg));
  else if (isName(name, "getprefsetting"))
    result = getprefsetting(arg);
  else if (isName(name, "hidefiles")) {
    hidefiles();
    done();
  } else if (isName(name, "showfiles")) {
    showfiles();
    done();
  } else if (isName(name, "erropenvxfiles")) {
    erropenvxfiles(static_cast<int>(numberArg(args, 0)), textArg(args, 1));
    done();
  } else if (isName(name, "errorinfo"))
    result = rt::Value::text(errorinfo(numberArg(args, 0)));
  else if (isName(name, "loadpapers")) {
    loadpapers();
    done();
  } else if (isName(name, "fillreserved")) {
    fillreserved();
    done();
  } else
    return loaderMethod(name, args, result) || logonMethod(name, args, result) || queueMethod(name, args, result);
  return true;
}

}  // namespace model
