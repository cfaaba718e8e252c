#pragma once
// vxapplication: the application object, one per run. Windows and objects reach the current preference
// set's tables through it, opened a second time under the object model's own aliases (`_VXREQS`,
// `_VXITEMS`, `_VXJOINS`, `_VXSTYLES`, `_VXGRPS`, `_VXPREFS`, `QUERYLOG`, `VXSYSOBJ`, `VXQUEUE`, `LABELS`),
// and its collections over them. It holds the four file settings that locate its files (the location
// folder, the preference-set table, the configuration program, the application file), and repairs the
// indexes of a table that fails to open with an index error.
//
// Every operation that returns a code returns 0 or a code of model/codes.h; errorinfo gives the text.
// Properties are reached by name (`loVX.cVXLocation`, `loVX.Preferences`), as are the operations.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/object.h"
#include "runtime/value/array.h"

namespace rt {
class Runtime;
class WorkArea;
}

namespace model {

class vopreferences;
struct FileKind;

// A table whose index the repair must rebuild: its file and the kind it was opened as.
struct IndexRepair {
  std::string file;
  std::string kind;
};

class vxapplication : public DynamicObject, public std::enable_shared_from_this<vxapplication> {
 public:
  vxapplication();
  ~vxapplication() override;
  std::string className() const override { return "vxapplication"; }

  // Turns on shared opens and hidden deleted rows for the run, takes the location, makes the
  // preference-set collection and (unless noLoad) loads the preference set.
  void Init(std::string_view location = {}, bool noLoad = false);
  // Drops the collections and closes the set's tables, the preference-set table, the query log and the
  // user table. `release` does the same on demand; Destroy also runs when the object goes.
  void Destroy();
  void release() { Destroy(); }

  // File settings. The location must hold "VXPREFER.DBF" (0, else -4001 and an empty location).
  int setvxlocation(std::string_view folder);
  int setlocation(std::string_view folder) { return setvxlocation(folder); }
  std::string getvxlocation() const { return text("cVXLocation"); }
  // The preference-set table's file: found as named, else in the location folder (0, else -4002).
  int setvxpreference(std::string_view file);
  std::string getvxpreference() const { return text("cVXPreference"); }
  // The configuration program: its source or compiled form, as named or in the location folder.
  int setvxconfig(std::string_view program);
  std::string getvxconfig() const { return text("cVXConfigFile"); }
  // The application file; found only as named, its folder becomes the location.
  int setvxapp(std::string_view file);
  std::string getvxapp() const { return text("cVXAppName"); }

  // Opens a kind of table under its alias ("REQUESTS", "ITEMS", "JOINS", "STYLES", "GROUPS",
  // "PREFERENCES" or "PREFERENCE", "QUERYLOG", "SYSOBJ", "VXQUEUE", "LABELS"); 0 when it is open.
  int openvxfile(std::string_view kind);
  // Closes a kind's alias; 0 when a table of the set or the preference-set table was closed, -1 otherwise.
  int closevxfile(std::string_view kind);
  // A setting of the current set: the five kinds give their trimmed file names, any other name a field of
  // the set's row or else a named value of that name (nothing is evaluated); empty text otherwise.
  rt::Value getprefsetting(std::string_view setting);
  // Close the object's tables for a while (the run queue stays open) and open them again.
  void hidefiles();
  void showfiles();
  // Rebuilds the index of a table that failed to open because its index file is missing; a damaged file
  // and every other error are left alone.
  void erropenvxfiles(int errorNumber, std::string_view file);
  // The text of a code.
  static std::string errorinfo(double code);

  // The fixed lists: the paper names and the reserved query words (filled once at creation).
  void loadpapers();
  void fillreserved();
  // Preference sets and the logged-on user (logon.cpp).
  // Loads the current set: the file settings, the set's tables, every collection, the views, the
  // departments; 0 or the first failing code (-5002 when a collection could not be made, loading goes on).
  int loadvxpreference();
  // Makes a set current by name (with case, trailing blanks ignored): 0, -4005, -5001; nothing reloads.
  int setvxpref(std::string_view name);
  std::string getvxpref() const { return text("cVXPref"); }
  // Loads a set for a user unless it is the current set and user already: 0 or the code of the load or
  // of setvxpref. Without a user nobody is logged on; the user this run verified is logged on again
  // without a password; any other user needs the password (logonuser).
  int loadpreference(std::string_view set = {}, std::string_view user = {}, std::string_view password = {});
  // Logs a user on after checking the password against the user table's hash (exactly, with case): true,
  // or false with nobody logged on (UserLogon, UserDept and User cleared, the rights false, and the
  // shell's pg_loggedin false).
  bool logonuser(std::string_view user, std::string_view password);
  // Logs on a user whose password the caller has verified (the logon dialog, a trusted logon): true when
  // the user table has the id. Not reachable from scripts.
  bool setuserlogon(std::string_view user);
  // The logged-on user's id.
  std::string userlogon_access() const;
  // Positions the user table on the logged-on user's row and refreshes the rights from it.
  bool gotouser();
  // A personal setting of the logged-on user ("" when absent), and writing one (false when the value is
  // not text, holds a line break, or there is no user).
  std::string getuserpref(std::string_view name);
  bool setuserpref(std::string_view name, const rt::Value& value);
  std::string getusersetting(std::string_view name) { return getuserpref(name); }
  bool setusersetting(std::string_view name, const rt::Value& value) { return setuserpref(name, value); }

  // The loaders (vxloaders.cpp): each makes its collection anew over its alias and fills its key array
  // with one query; no record object is made, and row 1 is the selected row (its object is made when it
  // is first reached). loaditems opens the data-item table itself and fills the cross-tab lists;
  // loadgroups gives false (through the program's error handler) when the folder table cannot be
  // opened; loadlabels and loadscheduler do nothing while their table is not open.
  void loadrequests();
  void loaditems();
  void loadstyles();
  bool loadgroups();
  void loadlabels();
  void loadscheduler();
  rt::Value getrequests() const { return property("Requests"); }
  rt::Value getitems() const { return property("DataItems"); }
  rt::Value getjoins() const { return property("Joins"); }
  // The filter operators of a data type code, comma-separated.
  static std::string getfiltervalues(std::string_view type);
  // The set's view names: the distinct names of the data items' and relationships' view lists, sorted.
  void loadviews();
  // Adds the names of a comma list that aViews does not hold yet.
  void addview(std::string_view list);
  // Cuts the first element off a list (the delimiter "," when empty) and gives it; delimiters inside a
  // quoted section ("...", '...', [...]) do not count. The list keeps what follows the delimiter.
  static std::string parselist(std::string& list, std::string_view delimiter = {});
  // The delimiter position after moving it past every section quoted with `quote` that begins before it;
  // npos when there is none.
  static size_t embedded(char quote, std::string_view text, size_t position, std::string_view delimiter);
  // The number of view names (0 while aViews holds its one empty element).
  double viewcount_access() const;

  // Entry points for a host program (runqueue.cpp). runrequest queues a run of a stored request for the
  // scheduler tool in the location folder's run queue VXQUEUE.DBF: 0, or -1 (no application file set),
  // -2 (no configuration program set), -3 (no request of that name), -5 (a required run-time value is
  // missing), -3000 (no queue table, or no row could be had) or NobodyLoggedOn (nobody is logged on; only
  // the note VXQ.LOG is written). The run-time values are separated by "~", one per filter line that asks
  // at run time. After a row was looked for the set is loaded again, so collections taken before belong to
  // the replaced ones.
  int runrequest(std::string_view request, std::string_view preview = {}, std::string_view action = {},
                 std::string_view values = {}, std::string_view sendTo = {}, std::string_view notify = {},
                 std::string_view schedule = {}, std::string_view title = {});
  // Deletes a request by name: the collection's Delete code, or -3 when there is none of that name.
  int vxdelete(std::string_view request);
  // The schedule block of a batch step in words ("Monday, Friday 5 in March"); empty without a block.
  static std::string readvxschedule(std::string_view text);
  // Appends "date time - message" and CR LF to VXLOG.LOG in the working folder, only when that file
  // exists; each line opens, writes and closes the file.
  static void logactivity(std::string_view message);

  // Opening the application's data tables (userfiles.cpp), the shell's vxuserfl chain with the object's
  // own settings: the remote type of its Preference, its nTimeout, messages as written and never shown.
  // openfile's `used` tells the caller to leave the alias open (it was open, or nothing was opened);
  // a failure is appended to `messages`, followed by two carriage returns, when `collect` is set.
  bool openfile(std::string_view file, std::string_view alias, bool& used, bool collect, std::string& messages);
  static std::string evalparens(std::string_view text);
  // The full name of a file, asking the user where it is when it is missing; empty text for a table of a
  // database ("database!table"), which this platform does not keep, and when the user cancels.
  static std::string locatefile(std::string_view file, std::string_view extensions = {},
                                std::string_view prompt = {});
  // Opens a table in the current work area with one-second retries while it is in use; a name holding
  // "[" or "]" is refused without a message. True when open.
  static bool usefile(std::string_view file, bool exclusive = false, double retrySeconds = 1,
                      std::string_view alias = {}, std::string_view indexes = {}, bool forUpdate = true,
                      bool again = true, bool noRetry = false, std::string_view tag = {});
  static std::string strippath(std::string_view file);

  const std::shared_ptr<vopreferences>& Preferences() const noexcept { return preferences_; }
  bool recursiveErrOpen() const;
  bool recursiveErrReIndx() const;

  rt::Array aDepartments, aViews, x_axis, y_axis, x_calc, aReserved, aPapers;

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  std::string text(std::string_view property) const;
  rt::Value property(std::string_view name) const;
  bool loaderMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result);
  bool logonMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result);
  bool queueMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result);
  // The request collection's row of a request name (column 1, trailing blanks and case ignored), selected;
  // the request object, or null when there is none.
  rt::ObjectRef requestNamed(std::string_view name);
  // nTimeout as a count of one-second attempts (at least 1).
  int timeoutSeconds() const;
  // The user table's row of an id (trimmed, in capitals, matched whole), made current; nullptr when the
  // table cannot be opened or has no such row.
  rt::WorkArea* userRow(std::string_view user);
  void acceptUser(rt::WorkArea& users);
  void clearLogon();
  bool flag(std::string_view property) const;
  void setText(std::string_view property, std::string v) {
    addProperty(property, rt::Value::text(std::move(v)));
  }
  void setFlag(std::string_view property, bool v) { addProperty(property, rt::Value::logical(v)); }
  int openPreferences();
  int openOptional(const struct FileKind& kind);
  // Opens a file under the kind's alias with its filter and order; an engine error goes to the repair.
  int openAt(std::string_view kind, const std::string& path, const std::string& filter);
  void makeQueue(const std::string& queueFile);
  void runRepair();

  std::shared_ptr<vopreferences> preferences_;
  std::vector<IndexRepair> repairs_;  // tables waiting for the repair's re-index
  std::string openingKind_;           // the kind being opened, for the repair
  bool repairing_ = false;
  bool destroyed_ = false;
  rt::Runtime* runtime_ = nullptr;  // the run whose tables the object opened
  std::string verifiedUser_;        // the id this run's logon verified
};

// The re-index the repair runs once per repair, with the tables that failed. Replaceable (the maintenance
// part of the program installs the full re-index); the default is rebuildIndexes.
// The run's application object: the main window's oVX, else the start-up's loVX; null before the logon.
vxapplication* runApplication();

using ReindexHook = std::function<void(vxapplication& app, const std::vector<IndexRepair>& tables)>;
ReindexHook& reindexHook();
// Closes the object's tables, rebuilds the structural index of each table from its description (or
// REINDEX for a table without one) on an exclusive open without its indexes, packing nothing, and opens
// the tables again. A table another user holds is left as it is and the failure goes to the error log.
void rebuildIndexes(vxapplication& app, const std::vector<IndexRepair>& tables);

}  // namespace model
