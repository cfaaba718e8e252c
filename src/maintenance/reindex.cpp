#include "maintenance/reindex.h"

#include <filesystem>

#include "model/prefprocs.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/values.h"
#include "systables/tagbuild.h"

namespace fs = std::filesystem;

namespace maintenance {

namespace {

constexpr int kAttempts = 30;

// The accepted names, in this order; a requested name is accepted when this text contains it.
constexpr std::string_view kNames =
    "ALL|RPT_DITEM|RPT_JOIN|RPT_RQST|REQ_TREE|VXPREFER|VX_HELP|RPT_STYLE|VXSYSOBJ|VXPDSETF|VXMSGSVC|VXWIZARD|"
    "VX_LABELS|VXJOBQUE|VXJOBREQ|VXSERVER|VXPRINTF";

// The tables that have no description of their own.
constexpr systables::TagDef kWizardTags[] = {{"context", "UPPER(context)"}, {"wizname", "UPPER(wizname)"}};
constexpr systables::TagDef kServerTags[] = {{"cname", "UPPER(cname)"}, {"deleted", "DELETED()"}};

std::string upper(std::string_view s) {
  return rt::chars::upper(s);
}
std::string trimmed(std::string_view s) {
  return std::string(rt::chars::trim(s));
}

rt::FieldDef field(const char* name, char type, int width) {
  rt::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  return f;
}

// Whether a step for this table runs for the requested name.
bool selects(std::string_view name, std::string_view table) {
  return ("ALL|" + upper(table)).find(upper(name)) != std::string::npos;
}

std::string fullPath(const std::string& file) {
  std::error_code ec;
  return fs::weakly_canonical(fs::absolute(file, ec), ec).string();
}

unsigned flagsOf(const rt::CdxTagInfo& t) {
  unsigned f = 0;
  if (t.descending) f |= systables::TagDescending;
  if (t.unique) f |= systables::TagUnique;
  if (t.candidate) f |= systables::TagCandidate;
  return f;
}

// Opens the table exclusively in the selected area: 30 attempts a second apart on the run's clock, without
// asking anybody (another user's table is skipped with its reason, not waited for by hand).
bool openExclusive(const std::string& file, const std::string& alias) {
  shell::NetUseOptions use;
  use.exclusive = true;
  use.alias = alias;
  use.noretry = true;
  use.quiet = true;
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (shell::vxnetuse(file, use)) return true;
    if (attempt < kAttempts) rt::current().clock().sleep(1000);
  }
  return false;
}

}  // namespace

std::vector<systables::TagDef> tagList(std::string_view alias) {
  if (systables::sameName(alias, "VXWIZARD")) return {std::begin(kWizardTags), std::end(kWizardTags)};
  if (systables::sameName(alias, "VXSERVER")) return {std::begin(kServerTags), std::end(kServerTags)};
  const systables::TableDef* def = systables::findTable(alias);
  if (!def) return {};
  return {def->tags.begin(), def->tags.end()};
}

bool acceptedName(std::string_view name) {
  return kNames.find(upper(trimmed(name))) != std::string_view::npos;
}

// ---- one run ------------------------------------------------------------------------------------------------

ReindexRun::ReindexRun(Options options) : o_(std::move(options)) {
  rt::Session& s = rt::session();
  callerArea_ = s.selected();
  for (const char* name : {"VXUserTags", "VXSysTags"}) {
    if (rt::WorkArea* open = s.find(name)) s.close(open->number());
    s.createCursor(name, {field("TAGNAME", 'C', 10), field("KEYEXP", 'M', 4), field("FOREXP", 'M', 4),
                          field("FLAGS", 'N', 2)});
  }
  s.select(callerArea_);
}

ReindexRun::~ReindexRun() {
  rt::Session& s = rt::session();
  for (const char* name : {"VXUserTags", "VXSysTags"})
    if (rt::WorkArea* open = s.find(name)) s.close(open->number());
  s.select(callerArea_);
}

void ReindexRun::record(ReindexRow row) {
  if (!row.reason.empty() && row.reason != "Already processed")
    outcome_.skipped.push_back(row.alias + " (" + row.file + "): " + row.reason);
  if (o_.row) o_.row(row);
  outcome_.rows.push_back(std::move(row));
}

void ReindexRun::saveTags(std::string_view cursor) {
  rt::Session& s = rt::session();
  rt::WorkArea& table = s.current();
  rt::WorkArea& c = s.byAlias(cursor);
  c.zap();
  for (const rt::CdxTagInfo& t : rt::tagInfos(table.table())) {
    c.appendBlank();
    c.replace("tagname", rt::Value::text(t.name));
    c.replace("keyexp", rt::Value::memo(t.keyExpr));
    c.replace("forexp", rt::Value::memo(t.forExpr));
    c.replace("flags", rt::Value::number(flagsOf(t)));
  }
}

void ReindexRun::addUserTags(std::string_view alias) {
  rt::Session& s = rt::session();
  rt::WorkArea& table = s.current();
  saveTags("VXSysTags");
  rt::WorkArea& user = s.byAlias("VXUserTags");
  std::vector<std::string> listed;
  for (const systables::TagDef& t : tagList(alias)) listed.push_back(upper(t.name));
  for (uint32_t r = 1; r <= user.table().recordCount(); ++r) {
    user.goTo(r);
    const std::string name = upper(trimmed(user.get("tagname").asString()));
    const std::string key = user.get("keyexp").asString();
    if (std::find(listed.begin(), listed.end(), name) != listed.end()) {
      // A listed name keeps the list's key; a site key found under it is reported.
      rt::WorkArea& sys = s.byAlias("VXSysTags");
      for (uint32_t k = 1; k <= sys.table().recordCount(); ++k) {
        sys.goTo(k);
        if (upper(trimmed(sys.get("tagname").asString())) == name && sys.get("keyexp").asString() != key)
          outcome_.replaced.push_back(std::string(alias) + "." + name);
      }
      continue;
    }
    rt::IndexOnOptions io;
    io.tag = name;
    io.forExpr = user.get("forexp").asString();
    unsigned flags = static_cast<unsigned>(user.get("flags").asNumber());
    io.descending = flags & systables::TagDescending;
    io.unique = flags & systables::TagUnique;
    io.candidate = flags & systables::TagCandidate;
    try {
      rt::indexOn(table, key, io);
    } catch (const rt::Error&) {
      outcome_.skipped.push_back(std::string(alias) + "." + name + ": the site's tag could not be built again");
    }
  }
  table.setOrder("");
}

bool ReindexRun::xre_index(std::string_view aliasArg, std::string file, std::string_view description) {
  rt::Session& s = rt::session();
  const std::string alias(aliasArg);
  ReindexRow row{alias, file, {}, 0, false};
  bool wasOpen = false;
  rt::WorkArea* open = o_.currentFile ? &s.current() : s.find(alias);
  if (open && open->used()) {
    wasOpen = true;
    file = open->table().path();
  } else {
    if (trimmed(file).empty()) {
      rt::MessageRequest box;
      box.text = "Looking for " + alias;
      box.title = "Kelvane!";
      rt::current().host().messageBox(box);
    }
    std::string prompt =
        shell::msgsvc(rt::Value::text("Where is your %C1% File?"),
                      rt::Value::text(trimmed(file).empty() ? std::string(description) : trimmed(file)))
            .asString();
    file = trimmed(file).empty() ? std::string() : shell::vxlocfil(trimmed(file), "DBF", prompt);
    if (file.empty()) file = shell::vxlocfil("", "DBF", prompt);
  }
  row.file = file;
  if (file.empty()) {
    row.reason = "Can't find file";
    record(row);
    return false;
  }
  const std::string full = fullPath(file);
  if (o_.allSets && std::find(done_.begin(), done_.end(), full) != done_.end()) {
    row.reason = "Already processed";
    record(row);
    return true;
  }

  // What to put back afterwards.
  uint32_t recno = 0;
  std::string order;
  rt::Condition filter;
  if (wasOpen) {
    recno = open->eof() ? 0 : open->recno();
    order = open->order().name();
    filter = open->filter();
  }
  done_.push_back(full);
  const int area = wasOpen ? open->number() : s.nextFree();
  if (!o_.currentFile) {
    if (wasOpen) s.close(area);
    s.select(area);
    if (!openExclusive(file, alias)) {
      row.reason = wasOpen ? "File in use" : "Can't open file";
      if (wasOpen) {
        try {
          rt::WorkArea& back = s.use(file, {.alias = alias, .area = area});
          if (recno) back.goTo(recno);
          if (!order.empty()) back.setOrder(order);
          back.setFilter(filter);
        } catch (const rt::Error&) {
        }
      }
      record(row);
      s.select(callerArea_);
      return false;
    }
  }
  rt::WorkArea& t = s.area(area);
  s.select(area);
  bool ok = true;
  try {
    saveTags("VXUserTags");
    s.select(area);
    rt::deleteAllTags(t);
    if (o_.pack) t.pack();
    row.records = t.table().recordCount();
    for (const systables::TagDef& tag : tagList(alias)) systables::buildTag(t, tag);
    addUserTags(alias);
    row.indexed = true;
  } catch (const rt::Error& e) {
    row.reason = e.what();
    ok = false;
  }
  if (!o_.currentFile) {
    s.close(area);
    if (wasOpen) {
      s.select(area);
      rt::WorkArea& back = s.use(file, {.alias = alias, .area = area});
      if (recno && !o_.pack) back.goTo(recno);
      else back.goTop();
      if (!order.empty()) back.setOrder(order);
      back.setFilter(filter);
    }
  }
  record(row);
  s.select(callerArea_);
  return ok;
}

void ReindexRun::UpdIndex(std::string_view name) {
  rt::Session& s = rt::session();
  rt::WorkArea* prefs = s.find("VXPREFER");
  if (!prefs) return;
  if (selects(name, "VXPREFER")) xre_index("VXPREFER", prefs->table().path(), shell::textSetting("lb_prefset", "Report Set"));
  prefs = s.find("VXPREFER");
  if (!prefs) return;
  const std::string loaded = upper(trimmed(shell::textSetting("pf_name")));
  auto text = [&](std::string_view f) {
    rt::WorkArea* p = s.find("VXPREFER");
    return p && p->field(f) >= 0 ? trimmed(p->get(f).asString()) : std::string();
  };
  bool first = true;
  const uint32_t count = prefs->table().recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    prefs = s.find("VXPREFER");
    prefs->goTo(r);
    if (prefs->deleted()) continue;
    if (!o_.allSets && upper(text("pf_name")) != loaded) continue;
    struct Step {
      const char* alias;
      const char* setting;
      const char* description;
    };
    static const Step kSet[] = {{"Rpt_Ditem", "pf_ditemfl", "Data Item"},
                                {"Rpt_Join", "pf_joinfl", "Relationship"},
                                {"Rpt_Rqst", "pf_rqstfl", "Request"},
                                {"REQ_TREE", "pf_groupfl", "Request Groups"},
                                {"Rpt_Style", "pf_stylfl", "Style"}};
    bool failed = false;
    for (const Step& step : kSet) {
      if (failed || !selects(name, step.alias)) continue;
      s.find("VXPREFER")->goTo(r);
      if (!xre_index(step.alias, text(step.setting), step.description)) failed = true;
    }
    if (failed || (o_.allSets && !first)) {
      first = false;
      continue;
    }
    first = false;
    static const Step kCommon[] = {{"VX_HELP", "pg_helpfl", "Messages"},
                                   {"VXSYSOBJ", "pg_sysobj", "System Object"},
                                   {"VXMSGSVC", "vx_msgfl", "Message Dialogs"},
                                   {"VXWIZARD", "pg_wizfl", "Wizard Database"},
                                   {"VX_LABELS", "pg_labelfl", "Label Format"},
                                   {"VXPRINTF", "pg_prntfl", "Installed Printers"}};
    for (const Step& step : kCommon) {
      if (failed || !selects(name, step.alias)) continue;
      if (std::string(step.alias) == "VX_LABELS")
        if (rt::WorkArea* labels = s.find("LABELS")) s.close(labels->number());
      if (!xre_index(step.alias, shell::textSetting(step.setting), step.description)) failed = true;
    }
    if (!failed && o_.withServer && selects(name, "VXSERVER"))
      if (rt::WorkArea* batch = s.find("VX_Batch"); batch && batch->field("serverfile") >= 0 && !batch->eof()) {
        rt::Value server = batch->get("serverfile");
        if (server.isText() && !trimmed(server.asString()).empty())
          xre_index("VXSERVER", trimmed(server.asString()), "Server File");
      }
  }
}

// ---- the entry ----------------------------------------------------------------------------------------------

ReindexOutcome vxindex(std::string_view lcpackals, bool llnostop, bool /*llkeepwind*/, bool /*llquiet*/,
                       bool llcurfile, bool llallprefs) {
  std::string name = upper(trimmed(lcpackals));
  if (name.empty()) name = "ALL";
  if (!acceptedName(name)) {
    shell::msgsvc(rt::Value::text("Unable to reindex -- invalid a"));
    ReindexOutcome refused;
    refused.accepted = false;
    return refused;
  }
  rt::Session& s = rt::session();
  const int callerArea = s.selected();

  // Unattended runs pack; otherwise the user decides.
  ReindexRun::Options o;
  o.currentFile = llcurfile;
  o.allSets = llallprefs;
  rt::WorkArea* batch = s.find("VX_Batch");
  std::string action = batch && !batch->eof() && batch->field("action") >= 0 ? upper(batch->get("action").asString()) : "";
  if (!batch || action.rfind("UTILITIES:REINDEX", 0) == 0) {
    o.pack = true;
    if (!batch || action.find("ALL") != std::string::npos) o.allSets = true;
  } else if (llnostop) {
    o.pack = true;
  } else {
    rt::Value yes = shell::msgsvc(rt::Value::text("Permanently remove deleted rec"));
    o.pack = yes.type() == rt::Type::Logical && yes.asLogical();
  }
  if (o.allSets) o.currentFile = false;

  ReindexOutcome out;
  {
    ReindexRun run(o);
    s.select(callerArea);
    run.UpdIndex(name);
    out = run.outcome();
  }
  model::upd_pref("PF_CACHE", rt::Value::text(""), true);
  if (!out.skipped.empty()) {
    std::string list;
    for (const std::string& skip : out.skipped) list += (list.empty() ? "" : "\n") + skip;
    shell::msgsvc(rt::Value::text("These tables were not reindexed: %C1%"), rt::Value::text(list));
  }
  s.select(callerArea);
  return out;
}

}  // namespace maintenance
