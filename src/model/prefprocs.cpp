/*
 * Writes single fields of the loaded preference set back to VXPREFER, builds the list of installed
 * printers and forwards two calls to the query engine's object. The list builder uses the field
 * writer to clear a default printer its table no longer holds, so both depend on the same settings
 * and on VXPREFER being open. Both move through shared work areas, and a scope guard puts back the
 * selection, filter and record they disturb. The engine calls answer logical false when the object
 * or the method cannot be reached.
 */
#include "model/prefprocs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"

namespace model {

namespace {

using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

constexpr const char* kAlias = "VXPREFER";
constexpr const char* kOpenFailed = "Error opening Installed Printe";
constexpr const char* kDefaultGone = "Your default printer  %C1%  is";

std::string trimmed(std::string_view s) { return std::string(trimAll(s)); }
std::string textOf(const Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }

// The selected work area, and a table's filter and record, as they were: put back when this goes.
class KeepPlace {
 public:
  // A null area is allowed: then only the selected work area is remembered. Record 0 stands for a
  // table that was at its end, where there is no row to return to.
  explicit KeepPlace(rt::WorkArea* area) : session_(rt::session()), former_(session_.selected()), area_(area) {
    if (!area_) return;
    filter_ = area_->filter();
    record_ = area_->eof() ? 0 : area_->recno();
  }
  // The area may have been closed meanwhile, hence the used() test. The filter goes back before
  // the record, and the area is selected first because vxgorecn is given only a record number. The
  // former selection comes last, since the steps above change it.
  ~KeepPlace() {
    if (area_ && area_->used()) {
      area_->setFilter(filter_);
      session_.select(area_->number());
      shell::vxgorecn(record_);
    }
    session_.select(former_);
  }
  KeepPlace(const KeepPlace&) = delete;
  KeepPlace& operator=(const KeepPlace&) = delete;

 private:
  rt::Session& session_;
  int former_;
  rt::WorkArea* area_;
  rt::Condition filter_;
  uint32_t record_ = 0;
};

// The query engine's object, when it has put one into the application object.
rt::ObjectRef queryEngine() {
  const rt::Variable* app = rt::current().names().find("loVX");
  if (!app || app->isArray() || app->value.type() != rt::Type::Object || !app->value.asObject()) return nullptr;
  Value engine;
  if (!app->value.asObject()->getProperty("oReqPro", engine) || engine.type() != rt::Type::Object) return nullptr;
  return engine.asObject();
}

// The answer is set to false again after a failed call, so that nothing a half-done call left in
// it reaches the caller.
Value callEngine(std::string_view method, const std::vector<Value>& args) {
  rt::ObjectRef engine = queryEngine();
  Value result = Value::logical(false);
  if (engine && !engine->callMethod(method, args, result)) result = Value::logical(false);
  return result;
}

}  // namespace

bool upd_pref(std::string_view field, const Value& value, bool allSets) {
  rt::Session& s = rt::session();
  rt::WorkArea* prefs = s.find(kAlias);
  KeepPlace keep(prefs);
  std::string setName = trimmed(shell::textSetting("pf_name"));
  std::vector<uint32_t> rows;
  // When VXPREFER is not open or has no such field, no row is collected and the "can't find"
  // message below covers these cases too.
  if (prefs && prefs->table().fieldIndex(field) >= 0) {
    s.select(prefs->number());
    // The filter is lifted so that a set the user's filter hides is still found; the guard puts it
    // back.
    prefs->setFilter({});
    for (prefs->goTop(); !prefs->eof(); prefs->skip())
      if (!prefs->deleted() && (allSets || trimmed(textOf(prefs->get("pf_name"))) == setName)) rows.push_back(prefs->recno());
  }
  if (rows.empty()) {
    shell::msgsvcverify("Can't find preference:", "OK", "Can't find the Report Set %C1%.");
    shell::msgsvc(Value::text("Can't find preference:"), Value::text(setName));
    return false;
  }
  // Every row is locked first, so that the sets are either all written or none is.
  std::string list;
  // Rows 3 and 7 give "3,7", which lets one lock call cover them all.
  for (uint32_t r : rows) list += (list.empty() ? "" : ",") + std::to_string(r);
  if (!shell::vxnetrlk(shell::waitCount(), list, kAlias)) {
    shell::msgsvcverify("Unable to update preference re", "OK",
                        "Unable to update the Report Set: another user is changing it. Nothing was changed.");
    shell::msgsvc(Value::text("Unable to update preference re"));
    return false;
  }
  try {
    for (uint32_t r : rows) {
      prefs->goTo(r);
      prefs->replace(field, value);
      // The setting takes the value read back from the row, so it agrees with what the field
      // really holds.
      shell::setSetting(field, prefs->get(field), /*makePublic=*/false);
    }
  } catch (const rt::Error&) {
    // The locks are given up before the error travels on; otherwise the rows would stay locked for
    // other users.
    for (uint32_t r : rows) prefs->unlock(r);
    throw;
  }
  for (uint32_t r : rows) prefs->unlock(r);
  return true;
}

void fnLoadPrnArray() {
  rt::Session& s = rt::session();
  rt::Names& n = rt::current().names();
  const std::string start = shell::textSetting("lb_sdefprn", "Default (");
  const std::string end = shell::textSetting("lb_edefprn", ")");
  const std::string disabled = "\\" + start + shell::textSetting("lb_noprn", "Not Defined") + end;
  // The list is the program's: it outlives the routine that asked for it.
  auto fill = [&](const std::vector<std::string>& entries) {
    // A second call finds the public array already there and only sizes and fills it anew. Its
    // elements count from 1, the vector's from 0.
    if (!n.exists("rq_ptrarry")) n.declarePublic("rq_ptrarry");
    rt::Array& a = n.dimension("rq_ptrarry", entries.size());
    for (size_t i = 0; i < entries.size(); ++i) a.at(i + 1) = Value::text(entries[i]);
  };

  int former = s.selected();
  rt::WorkArea* printers = s.find("VXPRINTF");
  if (printers && !printers->used()) printers = nullptr;
  // Remembers whether this call opened the table: only then is it closed at the end, and only a
  // table found open needs its filter and record kept.
  const bool opened = !printers;
  if (opened) {
    s.select(0);
    shell::NetUseOptions o;
    o.alias = "VXPRINTF";
    o.wait = shell::waitCount();
    o.update = false;
    o.noretry = true;
    const std::string file = trimmed(shell::textSetting("pg_prntfl", "VXPRINTF.DBF"));
    if (!shell::vxnetuse(shell::findFile(file).value_or(file), o)) {
      shell::msgsvcverify(kOpenFailed, "OK", "Error opening the Installed Printers table.", "stop.bmp");
      shell::msgsvc(Value::text(kOpenFailed));
      fill({disabled});
      s.select(former);
      return;
    }
    printers = s.find("VXPRINTF");
  }
  std::vector<std::string> names;
  {
    // The block ends before the close below, so the guard restores the table while it is still
    // open.
    KeepPlace keep(opened ? nullptr : printers);
    printers->setFilter({});
    for (printers->goTop(); !printers->eof(); printers->skip()) {
      if (printers->deleted()) continue;
      std::string d = trimmed(textOf(printers->get("descr")));
      if (!d.empty()) names.push_back(d);
    }
  }
  if (opened) s.close(printers->number());
  s.select(former);
  // The order is by character code, so "Zebra" comes before "apple".
  std::sort(names.begin(), names.end());
  std::vector<std::string> entries{disabled};
  const std::string wanted = trimmed(shell::textSetting("pf_userprn"));
  if (!wanted.empty()) {
    // The match is exact, letter case included. When the clearing fails, upd_pref has shown its
    // own message, this one is left out and entry 1 stays disabled.
    if (std::find(names.begin(), names.end(), wanted) != names.end()) {
      entries[0] = start + wanted + end;
    } else if (upd_pref("pf_userprn", Value::text(""))) {
      // The table was read and holds no such printer: the default is gone for good, and the user is told.
      // A table that cannot be opened clears nothing (above).
      shell::msgsvcverify(kDefaultGone, "OK", "Your default printer %C1% is no longer installed and was cleared.");
      shell::msgsvc(Value::text(kDefaultGone), Value::text(wanted));
    }
  }
  entries.insert(entries.end(), names.begin(), names.end());
  fill(entries);
}

Value xoj_setup() { return callEngine("oj_setup", {}); }

Value find_dataItem(const Value& key) { return callEngine("dataitemexists", {key}); }

}  // namespace model
