/*
 * Keeps the request manager's working values as named values in a runtime frame instead of as C++
 * members. Constructing a ManagerState pushes the frame, hides the caller's values of the same
 * families and declares the manager's own; the frame is a member, so it lasts as long as the
 * object. The static accessors hold no state and look a value up by name at the time of the call,
 * so a change made by name elsewhere is seen at once. The list loaders need the arrays the
 * constructor declares, so they come after it.
 */
#include "reqmgr/state.h"

#include <array>
#include <string>

#include "model/prefprocs.h"
#include "runtime/runtime.h"
#include "shell/lists.h"
#include "shell/text.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace reqmgr {

namespace {

// Each entry serves twice: with "*" added it is the pattern that finds the caller's values to
// hide, and as it stands it is the prefix that isPrivateName tests.
constexpr std::array<std::string_view, 10> kFamilies = {"rq_", "ed_", "fl_", "ot_", "eb_",
                                                        "fb_", "sb_", "ob_", "tmp_", "was_"};
constexpr std::array<std::string_view, 6> kRequestValues = {"oj_1no2", "oj_2no1", "oj_leftout",
                                                            "top_no", "top_srtkey", "top_srtago"};

rt::Names& names() { return rt::current().names(); }

// Declares a value private to the manager's frame and gives it its initial value.
void own(std::string_view name, rt::Value v) {
  // The declaration must come first. Without it the assignment would reach a value of the same
  // name that a caller holds, and change that one.
  names().declarePrivate(name);
  names().assign(name, std::move(v));
}
void ownText(std::string_view name, std::string_view v = {}) { own(name, rt::Value::text(std::string(v))); }
void ownFlag(std::string_view name, bool v) { own(name, rt::Value::logical(v)); }
void ownNumber(std::string_view name, double v) { own(name, rt::Value::number(v)); }
// A private array of one element.
void ownList(std::string_view name, rt::Value first) {
  // Array elements count from 1, so the single element is at(1).
  names().declarePrivate(name);
  names().dimension(name, 1).at(1) = std::move(first);
}

// Assigns to the visible value, or to a private of the current frame when there is none.
void put(std::string_view name, rt::Value v) { names().assign(name, std::move(v)); }

// Looks the width up in the table definition, so the filler for pf_user follows a change of that
// field; 15 serves when the definition has no pf_user.
int preferenceUserWidth() {
  for (const systables::FieldDef& f : systables::preferenceTable().fields)
    if (f.name == "pf_user") return f.width;
  return 15;
}

}  // namespace

bool ManagerState::isPrivateName(std::string_view name) {
  // Both sides are put in upper case, so "Rq_Done" matches the family "rq_". Names the constructor
  // declares outside the families, such as pntab or pcFolder, answer false.
  const std::string upper = rt::upperName(name);
  for (std::string_view family : kFamilies)
    if (upper.starts_with(rt::upperName(family))) return true;
  for (std::string_view value : kRequestValues)
    if (upper == rt::upperName(value)) return true;
  return false;
}

// The frame is pushed in the initialiser list, before the body runs, so the declarations below
// land in it and not in the caller's frame.
ManagerState::ManagerState() : frame_(names().pushFrame()) {
  // Hide every value of the families that the caller holds, so that the manager starts from its own.
  for (std::string_view family : kFamilies)
    for (const std::string& name : names().visible(std::string(family) + "*")) names().declarePrivate(name);
  // These are only hidden here; unlike the values below, they get no initial value from this
  // constructor.
  for (std::string_view value : kRequestValues) names().declarePrivate(value);

  ownFlag("rq_done", false);
  ownFlag("rq_restart", false);
  ownText("rq_optbtn");
  ownText("ed_optbtn");
  ownText("cCurrRqst");
  ownText("pcFolder");
  // Page 1 is also what pntab() falls back on when the value cannot be read.
  ownNumber("pntab", 1);
  ownNumber("pnreqsortkey", 0);
  ownNumber("pnreqsortorder", 0);
  ownFlag("rm_showprompt", true);
  for (std::string_view mode : {"rq_wizard", "rq_wizsav", "rq_wizfin", "rq_noclose"}) ownFlag(mode, false);
  ownFlag("rq_reqmgr", true);
  ownNumber("rq_keylen", 28);
  // Generated layouts print it as the value of their group counts.
  ownNumber("CountDummy", 0);
  // Declared as an array from the start because loadViews fetches rq_views with names().array and
  // has it filled in place.
  ownList("rq_views", rt::Value::text(""));
  ownNumber("rq_viewcnt", 0);
  ownText("rq_view");
  ownText("rq_viewload");
  ownList("rq_keyref", rt::Value::text(""));
  ownList("rq_keyavl", rt::Value::text(""));
  // One backslash stands before the text of lb_xtbchval. ownList takes its value by copy, so the
  // same entry can start all three lists.
  const rt::Value unchoosable = rt::Value::text("\\" + shell::textSetting("lb_xtbchval"));
  for (std::string_view list : {"x_axis", "y_axis", "gacalcfld"}) ownList(list, unchoosable);
  // This is the text ".T.", not a logical value, so it has to be read as text.
  ownText("gcusritmfilter", ".T.");
  ownList("rq_ptrarry", rt::Value::text(""));
  ownFlag("rq_nodataitems", false);
  ownText("rq_difiltr");
  ownText("rq_order");
  for (std::string_view flag : {"rq_waslock", "rq_locked", "rq_fetch", "llinbatch", "plInBatch"}) ownFlag(flag, false);
  ownText("pb_BatchEmail");
  ownText("fltstrals");
  ownFlag("llpressedescape", false);
  ownFlag("llError", false);
  ownText("pg_newreqprefix");
  ownFlag("vx_reqmgr", false);
  ownFlag("vxlcopynotify", false);
  // A null that still has the Object type, the same answer window() gives when the name is not
  // found.
  own("wndreqmanager", rt::Value::null(rt::Type::Object));

  // A pf_user of blanks counts as empty too. With a field width of 15 it becomes fifteen question
  // marks.
  if (shell::text::trimAll(shell::textSetting("pf_user")).empty())
    shell::setSetting("pf_user", rt::Value::text(std::string(static_cast<size_t>(preferenceUserWidth()), '?')));
}

void ManagerState::loadViews() {
  rt::Array& views = names().array("rq_views");
  // vxvuload gets the array by reference and returns the count. Both are refreshed together, so
  // that rq_viewcnt matches what rq_views holds.
  const int count = shell::vxvuload(views);
  put("rq_viewcnt", rt::Value::number(count));
}

void ManagerState::loadLists() {
  loadViews();
  model::fnLoadPrnArray();
}

std::string ManagerState::optbtn() { return shell::textSetting("rq_optbtn"); }
// This setter and those below go through put, which does not declare the name first. They change
// the manager's value while its frame stands; with no visible value, a private of the current
// frame is made instead.
void ManagerState::setOptbtn(std::string_view verb) { put("rq_optbtn", rt::Value::text(std::string(verb))); }
std::string ManagerState::edOptbtn() { return shell::textSetting("ed_optbtn"); }
void ManagerState::setEdOptbtn(std::string_view page) { put("ed_optbtn", rt::Value::text(std::string(page))); }
bool ManagerState::done() { return shell::flagSetting("rq_done"); }
void ManagerState::setDone(bool on) { put("rq_done", rt::Value::logical(on)); }
bool ManagerState::restart() { return shell::flagSetting("rq_restart"); }
void ManagerState::setRestart(bool on) { put("rq_restart", rt::Value::logical(on)); }
bool ManagerState::wasLocked() { return shell::flagSetting("rq_waslock"); }
void ManagerState::setWasLocked(bool on) { put("rq_waslock", rt::Value::logical(on)); }
bool ManagerState::locked() { return shell::flagSetting("rq_locked"); }
void ManagerState::setLocked(bool on) { put("rq_locked", rt::Value::logical(on)); }
bool ManagerState::fetch() { return shell::flagSetting("rq_fetch"); }
void ManagerState::setFetch(bool on) { put("rq_fetch", rt::Value::logical(on)); }
// The stored number is cut to a whole page number, so 2.9 would give page 2.
int ManagerState::pntab() { return static_cast<int>(shell::numberSetting("pntab", 1)); }
void ManagerState::setPntab(int page) { put("pntab", rt::Value::number(page)); }
std::string ManagerState::currentRequest() { return shell::textSetting("cCurrRqst"); }
void ManagerState::setCurrentRequest(std::string_view name) { put("cCurrRqst", rt::Value::text(std::string(name))); }
std::string ManagerState::folder() { return shell::textSetting("pcFolder"); }
void ManagerState::setFolder(std::string_view key) { put("pcFolder", rt::Value::text(std::string(key))); }
// The fallback 28 repeats the constructor's initial value; change the two together.
int ManagerState::keyLength() { return static_cast<int>(shell::numberSetting("rq_keylen", 28)); }
std::string ManagerState::viewLoad() { return shell::textSetting("rq_viewload"); }
void ManagerState::setViewLoad(std::string_view signature) { put("rq_viewload", rt::Value::text(std::string(signature))); }
std::string ManagerState::order() { return shell::textSetting("rq_order"); }
void ManagerState::setOrder(std::string_view order) { put("rq_order", rt::Value::text(std::string(order))); }
std::string ManagerState::itemFilter() { return shell::textSetting("rq_difiltr"); }
void ManagerState::setItemFilter(std::string_view filter) { put("rq_difiltr", rt::Value::text(std::string(filter))); }
bool ManagerState::noDataItems() { return shell::flagSetting("rq_nodataitems"); }
void ManagerState::setNoDataItems(bool on) { put("rq_nodataitems", rt::Value::logical(on)); }
// The class offers no setter for llinbatch: after the constructor clears it, a change has to come
// by name.
bool ManagerState::inSeries() { return shell::flagSetting("llinbatch"); }
bool ManagerState::inBatch() { return shell::flagSetting("plInBatch"); }
void ManagerState::setInBatch(bool on) { put("plInBatch", rt::Value::logical(on)); }
// This value and vx_reqmgr below are only written through this class; readers take them by name.
void ManagerState::setCopyNotify(bool on) { put("vxlcopynotify", rt::Value::logical(on)); }
void ManagerState::setInManagerWindow(bool on) { put("vx_reqmgr", rt::Value::logical(on)); }

rt::Value ManagerState::window() {
  // Looks the name up directly, so that the object itself comes back. A missing name or an array
  // under it answers a null object instead of failing.
  const rt::Variable* v = names().find("wndreqmanager");
  return v && !v->isArray() ? v->value : rt::Value::null(rt::Type::Object);
}
void ManagerState::setWindow(rt::Value window) { put("wndreqmanager", std::move(window)); }

}  // namespace reqmgr
