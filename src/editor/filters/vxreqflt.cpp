#include "editor/filters/vxreqflt.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "editor/ask/vxaskrun.h"
#include "editor/dataitems.h"
#include "editor/filters/filterchecks.h"
#include "editor/filters/valuetexts.h"
#include "editor/filters/vxfltopt.h"
#include "editor/requestvalues.h"
#include "editor/textdialogs.h"
#include "model/filtergroup.h"
#include "model/keepselection.h"
#include "model/partlock.h"
#include "query/runservices.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/shipped.h"
#include "shell/values.h"
#include "shell/vxsetvue.h"

namespace editor {

namespace {

namespace chars = rt::chars;
using L = FilterListValues;
using rt::Value;

constexpr const char* kRequestItemsHeading = "---Request Data Items---";
constexpr const char* kOtherItemsHeading = "---Other Data Items---";
constexpr const char* kGroupHeading = "Group filters";
constexpr const char* kDetailHeading = "Detail filters";
constexpr size_t kOrderWidth = 36;

const shell::ShippedMessage kNoAliasMessage{
    "No Filter String Alias Specified",
    "No Filter String Alias Specified: no data item of the table %C1% may be used in a filter."};
const shell::ShippedMessage kNoItemsMessage{"No filterable Data Items",
                                            "No filterable Data Items: no data item may be used in a filter."};
const shell::ShippedMessage kNotIgnoredMessage{
    "Filters may not be ignored whe",
    "Filters may not be ignored when an OR line follows them: an optional ask-at-runtime line left "
    "unanswered before an OR changes what the OR joins.",
    "OK", "EXCLAM.BMP"};
const shell::ShippedMessage kResetJoinsMessage{
    "Reset Outer Joins-tough!",
    "The filter changed the tables an outer join can keep, so the request's outer-join settings were reset.",
    "OK", "INFO.BMP"};

std::string trimmed(std::string_view s) { return std::string(chars::trim(s)); }
std::string upperTrim(std::string_view s) { return chars::upper(chars::trim(s)); }

std::string textOf(const Value& v) { return v.isText() ? v.asString() : std::string(); }

// A field of an area's current row as text; empty when the area has no such field.
std::string fieldText(rt::WorkArea& area, const char* field) {
  if (area.eof() || area.table().fieldIndex(field) < 0) return {};
  return textOf(area.get(field));
}
bool fieldFlag(rt::WorkArea& area, const char* field) {
  if (area.eof() || area.table().fieldIndex(field) < 0) return false;
  const Value v = area.get(field);
  return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
}

// The current command row's field.
std::string batchText(const char* field) {
  rt::WorkArea* batch = rt::session().find("VX_Batch");
  return batch ? fieldText(*batch, field) : std::string();
}
bool filterStringRun() { return upperTrim(batchText("action")).starts_with("FILTER STRING"); }
std::string filterAlias() {
  const std::string named = upperTrim(shell::textSetting("fltstrals"));
  return named.empty() ? upperTrim(batchText("fltstrals")) : named;
}

double seconds() { return static_cast<double>(rt::msOfDay(rt::current().clock().now())) / 1000.0; }

std::string optionalAskText() { return shell::textSetting("lb_raskigtxt", "(Enter Filter Value-optional)"); }

// Every record of an area in record order, the pointer put back afterwards; deleted records are skipped.
template <class F>
void eachRow(rt::WorkArea& area, F&& f) {
  const uint32_t count = area.table().recordCount();
  const uint32_t at = area.recno();
  for (uint32_t r = 1; r <= count; ++r) {
    area.goTo(r);
    if (!area.deleted()) f(area);
  }
  if (at >= 1 && at <= count)
    area.goTo(at);
  else
    area.place(0, false);
}

std::vector<rt::FieldDef> filterFields() {
  const double key = shell::numberSetting("rq_keylen", 28), agop = shell::numberSetting("vx_agoplen", 7);
  const int prompt = static_cast<int>((key > 0 ? key : 28) + (agop > 0 ? agop : 7) + 1);
  return {{"F_PROMPT", 'C', prompt}, {"F_KEY", 'C', 28}, {"F_OPTIMZ", 'L', 1},
          {"F_SRTPRF", 'C', 9},      {"F_AGOP", 'C', 5}, {"F_ALIAS", 'C', 48}};
}

// A cursor of the pick-list fields in the OEM code page, which holds the box characters of the headings.
rt::WorkArea& openListCursor(const char* alias) {
  rt::Session& s = rt::session();
  if (rt::WorkArea* open = s.find(alias)) s.close(open->number());
  rt::CreateOptions options;
  options.codePage = 437;
  return s.open(rt::Table::cursor(chars::upper(alias), filterFields(), options), alias);
}

struct PickRow {
  std::string prompt, key, prefix, agop, alias;
  bool optimised = false;
};

PickRow readPick(rt::WorkArea& a) {
  return {fieldText(a, "f_prompt"), fieldText(a, "f_key"), fieldText(a, "f_srtprf"),
          fieldText(a, "f_agop"),   fieldText(a, "f_alias"), fieldFlag(a, "f_optimz")};
}

void appendPick(rt::WorkArea& a, const PickRow& r) {
  a.appendBlank();
  a.replace({{a.field("f_prompt"), Value::text(r.prompt)},
             {a.field("f_key"), Value::text(r.key)},
             {a.field("f_optimz"), Value::logical(r.optimised)},
             {a.field("f_srtprf"), Value::text(r.prefix)},
             {a.field("f_agop"), Value::text(r.agop)},
             {a.field("f_alias"), Value::text(r.alias)}});
}

// A heading row of the pick list (group, detail, request items, other items) rather than an item.
bool headingPrefix(std::string_view prefix) {
  const std::string p = upperTrim(prefix);
  return p == "A" || p == "C" || p == "D" || p == "E";
}

// The rows of VX_Filters that an earlier showing added or marked: group rows (prefixes up to "C")
// deleted, the request-table mark "D" taken off again.
void resetFilterCursor(rt::WorkArea& filters) {
  eachRow(filters, [](rt::WorkArea& a) {
    const std::string prefix = fieldText(a, "f_srtprf");
    const char first = prefix.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(prefix[0])));
    if (first == 'A' || first == 'B' || first == 'C')
      a.deleteRecord();
    else if (prefix.starts_with("Dz"))
      a.replace("f_srtprf", Value::text(prefix.substr(1)));
  });
}

bool hasRow(rt::WorkArea& filters, std::string_view key, std::string_view prefix) {
  bool found = false;
  eachRow(filters, [&](rt::WorkArea& a) {
    found = found || (upperTrim(fieldText(a, "f_key")) == upperTrim(key) &&
                      upperTrim(fieldText(a, "f_srtprf")) == upperTrim(prefix));
  });
  return found;
}

void addHeading(rt::WorkArea& filters, const std::string& key, const std::string& prefix) {
  if (!hasRow(filters, key, prefix)) appendPick(filters, {vxfltpop(key, false, "", prefix), key, prefix, "", ""});
}

// Whether a named array of the request's lines names an aggregate item.
bool arrayHasAggregate(const char* name) {
  const rt::Variable* v = rt::current().names().find(name);
  return v && v->isArray() && Has_aggreg(*v->array);
}

bool summaryRequest(RequestValues& rv) {
  return upperTrim(rv.text("rq_reqtype")) == upperTrim(shell::textSetting("lb_summary", "Summary"));
}

// The pick list VX_FltTmp for this showing, and fl_keyref; false when it holds no item.
bool buildPickList(bool filterString, const std::string& alias) {
  rt::Session& s = rt::session();
  if (!s.find(kFilterCursor)) {
    CreateFltCursor();
    FillFltCursor();
  }
  rt::WorkArea& filters = *s.find(kFilterCursor);
  resetFilterCursor(filters);
  RequestValues rv;
  DataItems items;
  const size_t fields = static_cast<size_t>(std::max(0.0, rv.number("fld_cnt")));

  // 1. The items of the request's tables come first.
  std::set<std::string> tables;
  for (size_t i = 1; i <= fields; ++i)
    if (items.findName(rv.element("fld_key", i))) tables.insert(chars::upper(items.text("rdi_alias1")));
  eachRow(filters, [&](rt::WorkArea& a) {
    const std::string prefix = fieldText(a, "f_srtprf");
    if (prefix.starts_with('z') && tables.count(upperTrim(fieldText(a, "f_alias"))))
      a.replace("f_srtprf", Value::text("D" + prefix));
  });
  // 2. Their headings.
  addHeading(filters, kRequestItemsHeading, "D");
  addHeading(filters, kOtherItemsHeading, "E");
  // 3. Group filters on the request's aggregated items.
  const bool groups = summaryRequest(rv) || arrayHasAggregate("fld_key") || arrayHasAggregate("srt_key") ||
                      arrayHasAggregate("flt_key") || arrayHasAggregate("cal_key");
  if (groups) {
    bool added = false;
    for (size_t i = 1; i <= fields; ++i) {
      if (!items.findName(rv.element("fld_key", i))) continue;
      const std::string agop = trimmed(textOf(rv.element("fld_agop", i)));
      if (agop.empty() && !items.flag("rdi_aggreg")) continue;
      std::string key = items.text("rdi_name");
      if (chars::upper(agop) == "COUNT") key = trimmed(shell::textSetting("lb_count", "records in group"));
      const std::string prefix = "B" + items.text("rdi_srtprf");
      if (hasRow(filters, key, prefix)) continue;
      const bool optimised = items.flag("rdi_optimz");
      appendPick(filters, {vxfltpop(key, optimised, agop, prefix), key, prefix, agop, items.text("rdi_alias1"),
                           optimised});
      added = true;
    }
    if (added) {
      addHeading(filters, kGroupHeading, "A");
      addHeading(filters, kDetailHeading, "C");
    }
  }
  // 4. The rows shown, in the order of their upper-cased prefix and name.
  std::vector<PickRow> rows;
  eachRow(filters, [&](rt::WorkArea& a) {
    PickRow r = readPick(a);
    if (filterString && upperTrim(r.alias) != alias) return;
    // 6. Without group filters, items that aggregate by themselves are not offered.
    if (!groups && !headingPrefix(r.prefix) && items.findName(r.key) && items.flag("rdi_aggreg")) return;
    rows.push_back(std::move(r));
  });
  auto order = [](const PickRow& r) {
    const size_t prefixWidth = 9, keyWidth = 28;
    std::string k = r.prefix + std::string(prefixWidth - std::min(prefixWidth, chars::count(r.prefix)), ' ') + r.key +
                    std::string(keyWidth - std::min(keyWidth, chars::count(r.key)), ' ');
    return chars::upper(chars::slice(k, 0, kOrderWidth));
  };
  std::stable_sort(rows.begin(), rows.end(), [&](const PickRow& a, const PickRow& b) { return order(a) < order(b); });
  // 5. No item left.
  if (std::none_of(rows.begin(), rows.end(), [](const PickRow& r) { return !headingPrefix(r.prefix); })) return false;
  // 6. The pick list, indexed on aggregate and name, its rows kept in their order.
  const int former = s.selected();
  rt::WorkArea& pick = openListCursor(kPickList);
  for (const PickRow& r : rows) appendPick(pick, r);
  rt::IndexOnOptions tag;
  tag.tag = "agopkey";
  rt::indexOn(pick, "UPPER(f_agop+f_key)", tag);
  pick.setOrder({});
  pick.goTop();
  if (former != pick.number()) s.select(former);
  // 7. What the line editor offers.
  std::vector<std::string> prompts;
  for (const PickRow& r : rows) {
    const size_t width = std::max<size_t>(28, chars::count(chars::trim(r.prompt)) + 1);
    prompts.push_back(std::string(chars::trim(r.prompt)) + std::string(width - chars::count(chars::trim(r.prompt)), ' '));
  }
  L::setKeyref(prompts);
  return true;
}

// Whether the pick list offers the line's item.
bool offered(const model::FilterLine& l) {
  rt::WorkArea* pick = rt::session().find(kPickList);
  if (!pick) return false;
  bool found = false;
  eachRow(*pick, [&](rt::WorkArea& a) { found = found || upperTrim(fieldText(a, "f_key")) == upperTrim(l.key); });
  return found;
}

std::string listTitle(bool runtime, bool filterString) {
  RequestValues rv;
  std::string given = batchText("flttitle");
  std::erase_if(given, [](char c) { return c == '\r' || c == '\n'; });
  given = std::string(chars::trimRight(given));
  if (!given.empty()) return given;
  const std::string name = trimmed(rv.text("rq_name"));
  if (filterString && name.empty()) return shell::textSetting("vx_title") + " -- " + "Filter Builder";
  const std::string description = trimmed(rv.text("rq_desc"));
  return std::string(runtime ? "Edit Runtime Filter for " : " Filter for ") +
         shell::textSetting("lb_request", "Request") + " " + (name.empty() ? "Untitled" : name) +
         (description.empty() ? "" : " - " + description) + " ";
}

// The rows of the filter lines, each numbered by its position and carrying its array index as slot.
void buildRows(fl_pop& rows, bool filterString) {
  const std::vector<model::FilterLine> lines = model::filterLines();
  size_t groupLines = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const model::FilterLine& l = lines[i];
    const RowKind kind = rowKind(l);
    if (filterString && (trimmed(l.opr) == "Ignore" || (kind == RowKind::Condition && !offered(l)))) continue;
    rows.add(flt_prompt(l, i + 1));
    if (kind == RowKind::Condition && !trimmed(l.aggregate).empty()) ++groupLines;
  }
  size_t bar = 0;
  for (size_t p = 1; p <= rows.count() && bar == 0; ++p)
    if (rows.text(p) == L::groupBar()) bar = p;
  // The group bar stands only above group lines.
  if (bar > 0 && groupLines == 0) {
    rows.remove(bar);
    bar = 0;
  }
  L::setGrpCnt(groupLines);
  L::setGrpPos(bar);
}

// In run-time mode the first line the user may change: the later of the first "Yes" and the first
// "Val" line.
size_t firstEditable(const fl_pop& rows) {
  size_t yes = 0, val = 0;
  for (size_t p = 1; p <= rows.count(); ++p) {
    const std::string modify = trimmed(readRow(rows.text(p)).line.modify);
    if (modify == "Yes" && yes == 0) yes = p;
    if (modify == "Val" && val == 0) val = p;
  }
  return std::max<size_t>(1, std::max(yes, val));
}

// The outer-join test's pair of aliases, or none while the test is not at hand.
std::optional<std::pair<std::string, std::string>> outerJoinPair() {
  const rt::FunctionInfo* test = rt::functions().find("VXOJFUNC");
  if (!test) return std::nullopt;
  std::vector<rt::CallArg> args(2);
  args[0].value = Value::text("");
  args[1].value = Value::text("");
  test->fn(args);
  return std::make_pair(upperTrim(textOf(args[0].value)), upperTrim(textOf(args[1].value)));
}

bool filtersLocked() {
  RequestValues rv;
  if (rv.exists("ed_locked") && !rv.flag("ed_locked")) return true;
  const bool fresh = rv.flag("ed_new") || trimmed(rv.text("rq_name")).empty();
  return model::partLocked(rv.flag("rq_lockflt"), rv.text("rq_user"), fresh);
}

// Drops the lists when the driver ends, unless the wizard's Finish did so already.
struct DropLists {
  bool armed = false;
  ~DropLists() {
    if (armed && !shell::flagSetting("rq_wizfin")) dropFilterLists();
  }
};

}  // namespace

// ---- the logic the form works on -------------------------------------------------------------------------

FilterListLogic::FilterListLogic(FilterListValues& values, std::shared_ptr<fl_pop> rows)
    : values_(values), rows_(std::move(rows)) {}

bool FilterListLogic::locked() const { return !runtime() && filtersLocked(); }

int FilterListLogic::visibleRows() const {
  if (shell::flagSetting("vx_largefont")) return 11;
  return shell::flagSetting("rq_wizard") ? 13 : 15;
}

// ---- VX_Filters -----------------------------------------------------------------------------------------

void CreateFltCursor() {
  rt::Session& s = rt::session();
  const int former = s.selected();
  rt::WorkArea& area = openListCursor(kFilterCursor);
  rt::IndexOnOptions deleted, order;
  deleted.tag = "deleted";
  order.tag = "srtprf";
  rt::indexOn(area, "DELETED()", deleted);
  rt::indexOn(area, "f_srtprf+f_key", order);
  area.setOrder({});
  if (former != area.number()) s.select(former);
}

void FillFltCursor() {
  rt::Session& s = rt::session();
  rt::WorkArea* items = s.find("Rpt_Ditem");
  rt::WorkArea* filters = s.find(kFilterCursor);
  if (!items || !filters) return;
  const int former = s.selected();
  const bool filterString = filterStringRun();
  const std::string alias = filterAlias();
  const std::string rule = trimmed(shell::textSetting("pg_fltrfltexpr"));
  std::optional<rt::Expr> itemFilter;
  bool ruleBroken = false;
  if (!rule.empty()) {
    try {
      itemFilter = rt::Expr::compilePure(rule);
    } catch (const rt::Error&) {
      ruleBroken = true;
    }
  }
  std::vector<PickRow> rows;
  s.select(items->number());
  eachRow(*items, [&](rt::WorkArea& a) {
    const std::string use = upperTrim(fieldText(a, "rdi_filter"));
    if (use != "Y" && use != "O") return;
    if (filterString && upperTrim(fieldText(a, "rdi_alias1")) != alias) return;
    if (ruleBroken) return;
    if (itemFilter) {
      try {
        if (!itemFilter->test()) return;
      } catch (const rt::Error&) {
        return;  // an item the site's rule cannot judge is not offered
      }
    }
    const std::string key = trimmed(fieldText(a, "rdi_name"));
    const std::string prefix = "z" + trimmed(fieldText(a, "rdi_srtprf"));
    const bool optimised = fieldFlag(a, "rdi_optimz");
    rows.push_back({vxfltpop(key, optimised, "", prefix), key, prefix, "", trimmed(fieldText(a, "rdi_alias1")),
                    optimised});
  });
  s.select(former);
  for (const PickRow& r : rows) appendPick(*filters, r);
}

void dropFilterLists() {
  if (const auto rows = L::rows()) rows->clear();
  rt::Session& s = rt::session();
  if (rt::WorkArea* pick = s.find(kPickList)) s.close(pick->number());
  if (rt::WorkArea* filters = s.find(kFilterCursor))
    eachRow(*filters, [](rt::WorkArea& a) {
      const std::string prefix = upperTrim(fieldText(a, "f_srtprf"));
      if (!prefix.empty() && prefix[0] >= 'A' && prefix[0] <= 'C') a.deleteRecord();
    });
}

// ---- the services of the form and the line editor -------------------------------------------------------

size_t GetKeyno(std::string_view key, std::string_view aggregate) {
  rt::WorkArea* pick = rt::session().find(kPickList);
  if (!pick) return 0;
  std::string agop = upperTrim(aggregate);
  if (agop.starts_with("*DICT")) agop.clear();
  const std::string name = upperTrim(key);
  size_t shown = 0, found = 0;
  eachRow(*pick, [&](rt::WorkArea& a) {
    ++shown;
    if (found == 0 && upperTrim(fieldText(a, "f_agop")) == agop && upperTrim(fieldText(a, "f_key")) == name)
      found = shown;
  });
  return found;
}

bool Has_aggreg(const rt::Array& list) {
  DataItems items;
  for (const Value& v : list.items())
    if (v.isText() && !trimmed(v.asString()).empty() && items.findName(v) && items.flag("rdi_aggreg")) return true;
  return false;
}

void flt_Heading() {
  const std::string heading = vxedtmsg(shell::textSetting("rpt_head"), "Heading", 249);
  if (!subtitleChecked(heading)) return;
  shell::setSetting("rpt_head", Value::text(heading));
}

bool fl_pos_val() {
  const auto rows = L::rows();
  const size_t p = L::pos();
  if (!rows || p == 0 || p > rows->count()) return true;
  const ListRow r = readRow(rows->text(p));
  if (L::runtime() && trimmed(r.line.modify) == "No") {
    if (rt::current().hasHost()) rt::current().host().beep();
    return true;
  }
  flt_parse(rows->text(p));
  shell::setSetting("fl_opt", Value::text("MODIFY"), false);
  const rt::FunctionInfo* editor = rt::functions().find("VXFLTEDT");
  if (!editor) {
    query::notAvailable("The filter-line editor");
    return true;
  }
  std::vector<rt::CallArg> none;
  editor->fn(none);
  L::setStartsec(seconds());
  return true;
}

// ---- the save -------------------------------------------------------------------------------------------

bool flt_save() {
  const auto list = L::rows();
  if (!list) return false;
  const bool atRunTime = L::runtime();
  // 1. Whether anything is to be written.
  if (L::okcan() == "Cancel") return false;
  if (!atRunTime && !L::change() && !list->moved()) return false;
  if (!atRunTime && filtersLocked()) return false;
  RequestValues rv;
  // 2. The outer-join pair before.
  const bool outerJoins = rv.flag("oj_1no2") || rv.flag("oj_2no1") || !trimmed(rv.text("oj_leftout")).empty();
  const auto before = outerJoins ? outerJoinPair() : std::nullopt;
  // 3. and 4. The lines from the rows.
  const model::FilterSettings settings = L::settings();
  const std::string optional = optionalAskText();
  std::vector<model::FilterLine> lines;
  bool optionalAsked = false, warned = false;
  for (const fl_pop::Row& row : list->rows()) {
    model::FilterLine l = readRow(row.text).line;
    const RowKind kind = rowKind(l);
    if (atRunTime && kind == RowKind::Condition &&
        (trimmed(l.value) == optional || trimmed(l.value) == "Ignore"))
      l.opr = "Ignore";
    if (!settings.advancedRuntime) {
      if (kind == RowKind::Condition && l.asked && !l.required) optionalAsked = true;
      if (kind == RowKind::Or && optionalAsked && !warned) {
        shell::showShipped(kNotIgnoredMessage);
        warned = true;
      }
    }
    lines.push_back(std::move(l));
  }
  // 5. The lines, the settings and the flags.
  model::writeFilterLines(lines);
  model::FilterSettings written = settings;
  if (lines.empty() && !settings.allowAdd) written.advancedRuntime = false;
  model::writeFilterSettings(written);
  shell::setSetting("rq_isfiltr", Value::logical(!lines.empty()));
  if (!atRunTime) shell::setSetting("ed_change", Value::logical(true));
  L::setChange(true);
  // 6. The outer-join pair after.
  if (before) {
    const auto after = outerJoinPair();
    if (!after || *after != *before) {
      shell::showShipped(kResetJoinsMessage);
      rv.setFlag("oj_1no2", false);
      rv.setFlag("oj_2no1", false);
      rv.setText("oj_leftout", "");
    }
  }
  // 7. Stored SQL does not follow the filter.
  offerStoredSql();
  return true;
}

// ---- the driver -----------------------------------------------------------------------------------------

bool vxreqflt(bool runtime) {
  model::KeepSelection keep;
  FilterListValues values(runtime);
  // 1. The value slots.
  const std::vector<model::FilterLine> lines = model::filterLines();
  std::vector<std::string> slotValues, slotDisplays;
  for (const model::FilterLine& l : lines) {
    slotValues.push_back(l.value);
    slotDisplays.push_back(l.displayValue);
  }
  L::setSlots(slotValues, slotDisplays);
  // 2. At run time, nothing the user may change.
  const model::FilterSettings settings = model::filterSettings();
  if (runtime && !settings.allowAdd &&
      std::none_of(lines.begin(), lines.end(),
                   [](const model::FilterLine& l) { return l.asked || trimmed(l.modify) == "Yes"; }))
    return true;
  // 3. and 4. The title and the working values.
  const bool filterString = filterStringRun();
  L::setTitle(listTitle(runtime, filterString));
  L::setSettings(settings);
  // 5. The request's data.
  if (runtime) shell::vxsetvue();
  // 6. The pick list.
  DropLists drop;
  drop.armed = true;
  const std::string alias = filterAlias();
  if (!buildPickList(filterString, alias)) {
    RequestValues rv;
    if (filterString && trimmed(rv.text("rq_name")).empty())
      shell::showShipped(kNoAliasMessage, alias.empty() ? "(none)" : alias);
    else
      shell::showShipped(kNoItemsMessage);
    return false;
  }
  // 7. The rows.
  const auto rows = L::rows();
  buildRows(*rows, filterString);
  if (runtime) L::setPos(firstEditable(*rows));
  // 8. Unchanged so far; Delete waits from now on.
  L::setChange(false);
  L::setStartsec(seconds());
  // 9. The form.
  auto logic = std::make_shared<FilterListLogic>(values, rows);
  std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxreqflt_rdf", "vxformsrdf", logic);
  if (!form) {
    // No window: the lines stay as they are (a run goes on with them).
    query::notAvailable("The Request Filters window");
    return runtime;
  }
  form->showModal();
  // A form left neither by OK nor by Cancel (its close box) passed none of the OK checks: nothing of it is
  // saved.
  if (L::okcan() != "OK") L::setOkcan("Cancel");
  // 10. The save, unless the wizard's Finish saved already.
  if (!shell::flagSetting("rq_wizfin")) flt_save();
  // 11. At run time OK lets the run go on and anything else ends it; in the editor, whether the list changed.
  return runtime ? L::okcan() == "OK" : L::change();
}

namespace {

// VXREQFLT([runtime]) for the editor's dispatcher, the run-time prompt and scripts.
const rt::FunctionRegistrar registerFunctions{{"VXREQFLT", 0, 1, [](std::vector<rt::CallArg>& a) {
                                                 const bool runtime = !a.empty() &&
                                                                      a[0].value.type() == rt::Type::Logical &&
                                                                      a[0].value.asLogical();
                                                 return Value::logical(vxreqflt(runtime));
                                               }}};

}  // namespace

}  // namespace editor
