#include "shell/openfl.h"

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/condition.h"
#include "runtime/session/session.h"
#include "runtime/session/structure.h"
#include "runtime/table/dbf.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"

namespace shell {

namespace {

using text::trimAll;
using text::upper;

bool upgradeRunning() {
  rt::WorkArea* batch = rt::session().find("VX_Batch");
  if (!batch || batch->eof()) return false;
  return upper(trimAll(batch->get("action").asString())).rfind("UPDATE", 0) == 0;
}

void show(std::string_view key, std::string values) {
  msgsvc(rt::Value::text(std::string(key)), rt::Value::text(std::move(values)));
}

// The filter of the caller, joined with AND in front of the platform's own condition.
void narrow(rt::WorkArea& area, std::string_view callerFilter, const std::string& platform) {
  std::string f(trimAll(callerFilter));
  area.setFilter(rt::Condition::fromText(f.empty() ? platform : "(" + f + ") AND " + platform));
  area.goTop();
}

bool openIt(const std::string& file, std::string_view alias, const OpenFlOptions& o, bool exclusive) {
  NetUseOptions use;
  use.exclusive = exclusive;
  use.wait = waitCount();
  use.alias = std::string(alias);
  use.update = true;
  use.again = true;
  use.tag = std::string(o.order);
  return vxnetuse(file, use);
}

// Asks the application object, when the program has one, to close or reopen its own handles on the system
// tables. The object model registers these functions when it is loaded.
void applicationFiles(const char* function) {
  if (const rt::FunctionInfo* f = rt::functions().find(function)) {
    std::vector<rt::CallArg> none;
    f->fn(none);
  }
}

// Reads every record and memo of the table once, so that a damaged table or memo file is reported when
// the table opens, not taken for an empty or shorter list later.
void readThrough(rt::Table& table) {
  const uint32_t count = table.recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    const char* rec = table.record(r);
    for (int f = 0; f < table.fieldCount(); ++f) table.get(rec, f);
  }
}

void setFilter(rt::WorkArea& area, std::string_view filter) {
  std::string f(trimAll(filter));
  area.setFilter(f.empty() ? rt::Condition{} : rt::Condition::fromText(f));
}

}  // namespace

bool vxopenfl(std::string_view name, std::string_view aliasArg, std::string_view path,
              const OpenFlOptions& o) {
  rt::Session& s = rt::session();
  std::string alias(trimAll(aliasArg));
  if (rt::WorkArea* open = s.find(alias)) s.close(open->number());
  s.select(o.area > 0 ? o.area : 0);

  std::string file = vxlocfil(trimAll(path), "DBF", "Where is " + std::string(name));
  if (file.empty() || !openIt(file, alias, o, o.exclusive)) {
    if (upper(alias) != "VXMSGSVC") show("Cannot open  %C1%  file!", std::string(name));
    return false;
  }
  rt::WorkArea& area = s.current();

  if (!o.firstField.empty()) {
    const auto& fields = area.table().fields();
    if (fields.empty() || upper(fields.front().name) != upper(trimAll(o.firstField))) {
      s.close(area.number());
      show("The file  %C1% does not have t", file + "~" + std::string(name));
      return false;
    }
    if (!upgradeRunning() && !o.newField.empty() && area.table().fieldIndex(o.newField) < 0) {
      s.close(area.number());
      show("The  %C1%  file ( %C2% ) is fr", std::string(name) + "~" + file);
      return false;
    }
  }

  try {
    readThrough(area.table());
  } catch (const rt::Error& e) {
    // The engine's text names the damaged file; nothing is written to it.
    s.close(area.number());
    int level = NetOk;
    vxneterr(level, e.number(), e.message(), alias, /*noretry=*/true);
    if (upper(alias) != "VXMSGSVC") show("Cannot open  %C1%  file!", std::string(name));
    return false;
  }

  setFilter(area, o.filter);
  std::string upperAlias = upper(alias);
  if (upperAlias == "VXSYSOBJ") {
    narrow(area, o.filter, "obj_Win AND obj_6x");
  } else if (upperAlias == "RPT_STYLE") {
    std::string platform = flagSetting("pg_charonly") ? "Dos" : "Windows AND Ver3x";
    if (flagSetting("pg_guionly")) platform += " AND !Character";
    narrow(area, o.filter, platform);
  } else if (upperAlias == "RPT_RQST" && area.table().fieldIndex("rq_email") < 0) {
    // An older request table gets its three mail columns; without an exclusive open it stays as it is.
    int number = area.number();
    applicationFiles("VXHIDEFILES");
    s.close(number);
    s.select(number);
    if (openIt(file, alias, o, /*exclusive=*/true)) {
      rt::WorkArea& excl = s.current();
      auto column = [](const char* n, char type, int width) {
        rt::FieldDef f;
        f.name = upper(n);
        f.type = type;
        f.width = width;
        return f;
      };
      rt::addColumn(excl, column("rq_email", 'C', 100));
      rt::addColumn(excl, column("rq_msgsubj", 'C', 100));
      rt::addColumn(excl, column("rq_msgnote", 'M', 0));
      s.close(excl.number());
      s.select(number);
    }
    bool reopened = openIt(file, alias, o, o.exclusive);
    if (reopened) setFilter(s.current(), o.filter);
    applicationFiles("VXSHOWFILES");
    if (!reopened) {
      show("Cannot open  %C1%  file!", std::string(name));
      return false;
    }
    if (rt::WorkArea* again = s.find(alias)) s.select(again->number());
  }
  return true;
}

}  // namespace shell
