// The application object's preference sets, the logged-on user and the user's personal settings.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "model/codes.h"
#include "model/groups.h"
#include "model/keepselection.h"
#include "model/opreference.h"
#include "model/syscollections.h"
#include "model/textrules.h"
#include "model/vxapplication.h"
#include "model/vxuser.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/error.h"
#include "runtime/expr/format.h"
#include "shell/filecase.h"
#include "shell/password.h"
#include "shell/protect.h"

namespace model {

namespace {

using rt::chars::trim;
using rt::chars::upper;

constexpr const char* kUserAlias = "VXUSERTB";
constexpr const char* kUserFile = "VXUSERTB.DBF";
// setvxpref answers this for a blank name or for one that no row holds.
constexpr int kBadSetName = -4005;
constexpr int kSetTableNotOpened = -5001;

std::string textOf(const rt::Value& v) {
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}
bool flagOf(const rt::Value& v) {
  return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
}
// Letter case and surrounding blanks do not count: " bob" equals "BOB ". Two blank ids are equal
// as well, so loadpreference sees no change of user when nobody is logged on and none is given.
bool sameId(std::string_view a, std::string_view b) {
  return upper(trim(a)) == upper(trim(b));
}

// The shell's logged-on flag, where the program has one.
void setLoggedIn(bool on) {
  rt::Names& n = rt::current().names();
  if (n.exists("pg_loggedin")) n.assign("pg_loggedin", rt::Value::logical(on));
}

// The lines of a settings memo: a CR, an LF or both end a line; an empty memo is one empty line.
std::vector<std::string> memoLines(std::string_view memo) {
  // Text after the last line end becomes a line only when it is not empty, so "a\r\nb\r\n" gives
  // two lines, not three. Empty lines in between are kept, which lets setuserpref write the memo
  // back without losing them.
  std::vector<std::string> lines;
  if (memo.empty()) return {std::string()};
  std::string line;
  for (size_t i = 0; i < memo.size(); ++i) {
    char c = memo[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      if (c == '\r' && i + 1 < memo.size() && memo[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

// The line of a setting: its name and a colon, exactly ("Support" is not "Support Bookmarks").
bool isSettingLine(std::string_view line, std::string_view name) {
  // The size test keeps the index of the colon inside the line. "Support:" with no value still
  // passes, as its 8 characters exceed the 7 of the name. Letter case counts here.
  return line.size() > name.size() && line.substr(0, name.size()) == name && line[name.size()] == ':';
}

}  // namespace

// ---- preference sets ---------------------------------------------------------------------------------------

int vxapplication::setvxpref(std::string_view nameArg) {
  // Only trailing blanks are ignored, so letter case and leading blanks count. On a match cVXPref
  // takes the name and the table stays on that row; with no match cVXPref is unchanged.
  std::string name = trimmedRight(nameArg);
  if (trim(name).empty()) return kBadSetName;
  KeepSelection keep;
  if (!rt::session().find("_VXPREFS") && openvxfile("PREFERENCES") != code::Ok) return kSetTableNotOpened;
  rt::WorkArea* area = rt::session().find("_VXPREFS");
  if (!area) return kSetTableNotOpened;
  rt::session().select(area->number());
  // 0 stands for no position to return to, since record numbers start at 1. Only a failed search
  // goes back to the former row.
  uint32_t former = area->eof() ? 0 : area->recno();
  for (area->goTop(); !area->eof(); area->skip(1))
    if (trimmedRight(textOf(area->get("pf_name"))) == name) {
      setText("cVXPref", name);
      return code::Ok;
    }
  if (former) area->goTo(former);
  return kBadSetName;
}

// Builds the application's state for the current set: settings first, then the preference row,
// tables, collections, security level and departments. loadpreference calls it before logging a
// user on, because acceptUser hands the Preference object made here to the new user.
int vxapplication::loadvxpreference() {
  hidefiles();
  int result = setvxapp(text("cVXAppName"));
  if (result == code::Ok) result = setvxconfig(text("cVXConfigFile"));
  if (result == code::Ok) result = setvxlocation(text("cVXLocation"));
  if (result == code::Ok) result = setvxpreference(text("cVXPreference"));
  if (result != code::Ok) return result;

  KeepSelection keep;
  if (openvxfile("PREFERENCES") == code::Ok && preferences_) {
    preferences_->load();
    std::string wanted = text("cVXPref");
    // A blank name or "default" in any letter case stands for the first set in the collection;
    // with an empty collection no set is chosen here.
    if (upper(trim(wanted)) == "DEFAULT" || trim(wanted).empty()) {
      if (preferences_->Count() > 0 && preferences_->SetIndex(1) == code::Ok)
        setvxpref(textOf(preferences_->SelectedKey()));
    } else {
      preferences_->Find(wanted);
      setvxpref(wanted);
    }
    addProperty("Preference", objectValue(preferences_->SelectedItem()));
  }
  // The results for LABELS and for the three tables after the loop are ignored, so those may be
  // absent. A table named in the loop is required, and the first that fails ends the load.
  openvxfile("LABELS");
  for (const char* kind : {"REQUESTS", "ITEMS", "JOINS", "STYLES", "GROUPS"}) {
    result = openvxfile(kind);
    if (result != code::Ok) return result;
  }
  for (const char* kind : {"QUERYLOG", "SYSOBJ", "VXQUEUE"}) openvxfile(kind);

  // shared_from_this needs the application to be owned by a shared_ptr already, so this cannot run
  // from its constructor.
  auto self = shared_from_this();
  auto joins = std::make_shared<vojoins>();
  joins->Init("_VXJOINS", self);
  addProperty("Joins", rt::Value::object(joins));
  loadgroups();
  loadscheduler();
  loadstyles();
  loadlabels();
  loaditems();
  auto requests = std::make_shared<vorequest>();
  requests->Init("_VXREQS", self);
  addProperty("Requests", rt::Value::object(requests));
  // A collection that is absent or not an object sets the code, yet loading goes on; the caller
  // gets CollectionNotMade only at the end.
  for (const char* c : {"Requests", "DataItems", "Joins", "Styles"}) {
    const rt::Value* v = findAdded(c);
    if (!v || v->type() != rt::Type::Object || !v->asObject()) result = code::CollectionNotMade;
  }
  loadviews();
  // Requests in table order; relationships by their two aliases.
  requests->loadInfo("rq_name, rq_desc, rq_reqtype, rq_notes");
  if (requests->Count() > 0) requests->setProperty("Index", numberValue(1));
  joins->load();
  if (joins->Count() > 0) joins->setProperty("Index", numberValue(1));
  if (const rt::Value* g = findAdded("Groups"); g && g->type() == rt::Type::Object)
    if (auto groups = std::dynamic_pointer_cast<vogroups>(g->asObject())) groups->SetIndex(1);

  rt::Names& n = rt::current().names();
  if (const rt::Variable* label = n.find("lb_request"); label && !label->isArray() && label->value.isText())
    setText("RequestLabel", label->value.asString());
  // Only a level that trims to "*" turns lEnableSecurity off. A missing variable, an array or a
  // value that is not text leaves it on.
  const rt::Variable* level = n.find("vx_seclvl");
  if (level && !level->isArray() && level->value.isText()) {
    setText("SecurityLevel", level->value.asString());
    setFlag("lEnableSecurity", trim(level->value.asString()) != "*");
  } else {
    setFlag("lEnableSecurity", true);
  }

  // The departments of the sets and of the users.
  std::set<std::string> departments;
  // Collects the distinct department names of one table; the set also sorts them. A missing table
  // or field adds nothing, blank values are dropped, and the row the table stood on is restored
  // unless it was at the end.
  auto gather = [&](rt::WorkArea* area, const char* field) {
    if (!area || area->table().fieldIndex(field) < 0) return;
    rt::session().select(area->number());
    uint32_t former = area->eof() ? 0 : area->recno();
    for (area->goTop(); !area->eof(); area->skip(1)) {
      std::string d(trim(textOf(area->get(field))));
      if (!d.empty()) departments.insert(d);
    }
    if (former) area->goTo(former);
  };
  gather(rt::session().find("_VXPREFS"), "pf_dept");
  userRow("");  // opens the user table when its file is there
  gather(rt::session().find(kUserAlias), "lg_dept");
  // The array keeps at least one element, so with no departments it holds a single empty text
  // while DepartmentCount is 0. Otherwise the loop overwrites that element, since ++i starts at 1.
  aDepartments = rt::Array(std::max<size_t>(departments.size(), 1), 0);
  aDepartments.at(1) = rt::Value::text("");
  size_t i = 0;
  for (const std::string& d : departments) aDepartments.at(++i) = rt::Value::text(d);
  addProperty("DepartmentCount", numberValue(static_cast<double>(departments.size())));
  return result;
}

int vxapplication::loadpreference(std::string_view set, std::string_view user, std::string_view password) {
  bool named = !trim(set).empty();
  // Worked out before setvxpref runs, because that call stores the new name in cVXPref and the set
  // names would then match each time. A blank set name forces a reload.
  bool reload = !(named && sameId(set, text("cVXPref")) && sameId(user, userlogon_access()));
  if (named) {
    int chosen = setvxpref(set);
    if (chosen != code::Ok) return chosen;
  }
  if (!reload) return code::Ok;
  if (named) logactivity("Loading report set " + std::string(trim(set)));
  // The returned code speaks of the loading alone. Whether the user got on shows in UserLogon,
  // which clearLogon empties after a failed logon.
  int result = loadvxpreference();
  // The user: nobody without an id; the id this run verified again without a password; any other with one.
  if (trim(user).empty())
    clearLogon();
  else if (!verifiedUser_.empty() && sameId(user, verifiedUser_))
    setuserlogon(verifiedUser_);
  else
    logonuser(user, password);
  if (result == code::Ok) {
    rt::Value name;
    if (const rt::Value* p = findAdded("Preference"); p && p->type() == rt::Type::Object && p->asObject())
      p->asObject()->getProperty("PreferenceName", name);
    logactivity("Loaded report set " + trimmedRight(textOf(name)));
  } else {
    logactivity("Error : " + errorinfo(result));
  }
  return result;
}

// ---- the logged-on user ------------------------------------------------------------------------------------

rt::WorkArea* vxapplication::userRow(std::string_view user) {
  // Opens the user table on first need and leaves it selected and standing on the matching row,
  // which the callers read straight away. Null means no file, a failed open, a blank id or no
  // undeleted row with that id.
  rt::Session& s = rt::session();
  rt::WorkArea* area = s.find(kUserAlias);
  if (!area || !area->used()) {
    std::optional<std::string> file = shell::findFile(getvxlocation() + kUserFile);
    if (!file) return nullptr;
    rt::UseOptions o;
    o.alias = kUserAlias;
    o.again = true;
    o.area = 0;
    try {
      area = &s.use(*file, o);
    } catch (const rt::Error&) {
      return nullptr;
    }
  }
  std::string wanted = upper(trim(user));
  // Tested after the opening, so userRow("") opens the table without searching, as
  // loadvxpreference needs for the departments.
  if (wanted.empty()) return nullptr;
  s.select(area->number());
  for (area->goTop(); !area->eof(); area->skip(1))
    if (!area->deleted() && upper(trim(textOf(area->get("lg_userid")))) == wanted) return area;
  return nullptr;
}

// Expects the area to stand on the user's row. Each field of the row becomes a lower-case property
// of a new vxuser, and the logged-on flag is set last, once the user is complete.
void vxapplication::acceptUser(rt::WorkArea& users) {
  setFlag("AdminUser", flagOf(users.get("lg_admin")));
  setFlag("DesignerUser", flagOf(users.get("lg_design")));
  setFlag("RuntimeUser", flagOf(users.get("lg_runtime")));
  setText("UserDept", textOf(users.get("lg_dept")));
  setText("UserLogon", textOf(users.get("lg_userid")));
  auto user = std::make_shared<vxuser>();
  user->Init();
  const auto& fields = users.table().fields();
  for (size_t i = 0; i < fields.size(); ++i)
    user->addProperty(rt::chars::lower(fields[i].name), users.get(static_cast<int>(i)));
  addProperty("User", rt::Value::object(user));
  if (const rt::Value* p = findAdded("Preference"); p && p->type() == rt::Type::Object && p->asObject())
    user->updatepref(*p);
  setLoggedIn(true);
}

void vxapplication::clearLogon() {
  setText("UserLogon", "");
  setText("UserDept", "");
  // The property stays and holds a null object, so a lookup of User still succeeds;
  // userlogon_access therefore tests the reference as well.
  addProperty("User", nullObject());
  for (const char* f : {"AdminUser", "DesignerUser", "RuntimeUser"}) setFlag(f, false);
  setLoggedIn(false);
}

bool vxapplication::logonuser(std::string_view user, std::string_view password) {
  KeepSelection keep;
  rt::WorkArea* users = userRow(user);
  std::string stored = users ? std::string(trim(textOf(users->get("lg_passwrd")))) : std::string();
  // Only a hash verifies: an empty stored password or an empty given one never logs anybody on.
  if (!users || stored.empty() || password.empty() || !shell::verifyPassword(stored, password)) {
    // A failed attempt also logs off whoever was on before.
    clearLogon();
    return false;
  }
  acceptUser(*users);
  verifiedUser_ = std::string(trim(textOf(users->get("lg_userid"))));
  return true;
}

// Takes no password: the caller must already know who the user is. loadpreference calls it with
// verifiedUser_, and logonMethod offers no name for it.
bool vxapplication::setuserlogon(std::string_view user) {
  KeepSelection keep;
  rt::WorkArea* users = userRow(user);
  if (!users) {
    clearLogon();
    return false;
  }
  acceptUser(*users);
  verifiedUser_ = std::string(trim(textOf(users->get("lg_userid"))));
  return true;
}

// UserLogon wins; when it is blank, the UserID of the User object is tried. With neither, the
// blank text itself is returned.
std::string vxapplication::userlogon_access() const {
  std::string id = text("UserLogon");
  if (!trim(id).empty()) return id;
  const rt::Value* u = findAdded("User");
  rt::Value userId;
  if (u && u->type() == rt::Type::Object && u->asObject() && u->asObject()->getProperty("UserID", userId) &&
      !trim(textOf(userId)).empty())
    return textOf(userId);
  return id;
}

// Reads the flags and the department from the table again, so changes to the row since the logon
// take effect. getuserpref and setuserpref then reach the same row through the alias, so the table
// must still stand on it when this returns.
bool vxapplication::gotouser() {
  std::string id = text("UserLogon");
  if (trim(id).empty()) return false;
  KeepSelection keep;
  rt::WorkArea* users = userRow(id);
  if (!users) {
    setText("UserLogon", "");
    setText("UserDept", "");
    return false;
  }
  setFlag("AdminUser", flagOf(users->get("lg_admin")));
  setFlag("DesignerUser", flagOf(users->get("lg_design")));
  setFlag("RuntimeUser", flagOf(users->get("lg_runtime")));
  setText("UserDept", textOf(users->get("lg_dept")));
  setText("UserLogon", textOf(users->get("lg_userid")));
  return true;
}

std::string vxapplication::getuserpref(std::string_view name) {
  if (!gotouser()) return {};
  rt::WorkArea* users = rt::session().find(kUserAlias);
  // The value begins after the colon: for "Support" that is position 8. Only trailing blanks are
  // cut, so "Support: yes " gives " yes". The first matching line counts.
  for (const std::string& line : memoLines(textOf(users->get("lg_misc"))))
    if (isSettingLine(line, name)) return trimmedRight(std::string_view(line).substr(name.size() + 1));
  return {};
}

bool vxapplication::setuserpref(std::string_view name, const rt::Value& value) {
  if (!value.isText() || value.isNull()) return false;
  std::string v = value.asString();
  // A line break would make the value a second setting.
  if (v.find_first_of("\r\n") != std::string::npos || name.empty() ||
      name.find_first_of("\r\n") != std::string::npos)
    return false;
  if (!gotouser()) return false;
  KeepSelection keep;
  rt::WorkArea* users = rt::session().find(kUserAlias);
  std::vector<std::string> lines = memoLines(textOf(users->get("lg_misc")));
  std::string line = std::string(name) + ":" + v;
  auto it = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return isSettingLine(l, name); });
  if (it != lines.end())
    *it = line;
  else
    lines.push_back(line);
  std::string memo;
  // Each line gets a line end. An empty memo gives one empty line plus the new one, stored as
  // "\r\nName:value\r\n"; reading that back gives the same two lines, so later saves do not grow
  // it.
  for (const std::string& l : lines) memo += l + "\r\n";
  rt::session().select(users->number());
  users->replace("lg_misc", rt::Value::memo(memo));
  return true;
}

// False means that the name is none of these and that result was left alone, so the caller can
// look elsewhere. Missing text arguments arrive as empty text.
bool vxapplication::logonMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  auto number = [&](int c) { result = numberValue(c); };
  if (isName(name, "loadvxpreference"))
    number(loadvxpreference());
  else if (isName(name, "logactivity"))
    logactivity(textArg(args, 0)), result = rt::Value::logical(true);
  else if (isName(name, "setvxpref"))
    number(setvxpref(textArg(args, 0)));
  else if (isName(name, "getvxpref"))
    result = rt::Value::text(getvxpref());
  else if (isName(name, "loadpreference"))
    number(loadpreference(textArg(args, 0), textArg(args, 1), textArg(args, 2)));
  else if (isName(name, "logonuser"))
    result = rt::Value::logical(logonuser(textArg(args, 0), textArg(args, 1)));
  else if (isName(name, "userlogon_access"))
    result = rt::Value::text(userlogon_access());
  else if (isName(name, "gotouser"))
    result = rt::Value::logical(gotouser());
  else if (isName(name, "getuserpref") || isName(name, "getusersetting"))
    result = rt::Value::text(getuserpref(textArg(args, 0)));
  else if (isName(name, "setuserpref") || isName(name, "setusersetting"))
    result = rt::Value::logical(setuserpref(textArg(args, 0), argAt(args, 1)));
  else if (isName(name, "encrypt"))
    result = rt::Value::text(shell::encrypt(argAt(args, 0), static_cast<int>(numberArg(args, 1, 0))));
  else if (isName(name, "decrypt"))
    result = rt::Value::text(shell::decrypt(argAt(args, 0), static_cast<int>(numberArg(args, 1, 0))));
  else
    return false;
  return true;
}

}  // namespace model
