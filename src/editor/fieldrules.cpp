/*
 * Turns the lines of the selected-items list into the request's column arrays and keeps what
 * depends on them in step: result names, width totals, sortable items and sorts. An entry travels
 * as one fixed-position text line, built by fld_prompt and cut up by fld_parse, so those two must
 * change together. commitDataItems parses the lines, writes the fld_ values and only then has
 * fld_sortkeys rebuild the srt_ values from them. The routines share the request values, addressed
 * by name and numbered from 1; an array written here keeps one filler element when its count is 0.
 */
#include "editor/fieldrules.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "editor/dataitems.h"
#include "editor/itemfilter.h"
#include "editor/linetext.h"
#include "editor/pagesteps.h"
#include "editor/requestvalues.h"
#include "editor/vxojfunc.h"
#include "maintenance/conversions.h"
#include "model/requestgroups.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"
#include "shell/addag.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using model::beginsWith;
using model::sameName;
using namespace linetext;
using rt::Value;
using shell::text::padRight;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

constexpr size_t kKeyWidth = 28;
constexpr std::string_view kSuffixes = "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kUnknownAggregate = "Unknown aggregate operator:  %";
constexpr std::string_view kResetOuterJoins = "Reset Outer Joins";
// The aggregate words a column may hold; the workbench also stores "Distinct Count".
constexpr std::string_view kAggregates[] = {"Sum", "Avg", "Min", "Max", "Count", "Distinct Count"};

std::string withoutBlanks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}
// The clamp to 0..999 keeps the number within the three characters a list line has for it; a
// fourth digit would push every later field out of place.
std::string rightAligned(long n, size_t width) {
  std::string s = std::to_string(std::clamp<long>(n, 0, 999));
  return std::string(width > s.size() ? width - s.size() : 0, ' ') + s;
}

// The record count has no dictionary row, so its key is this text, padded like an item name so
// that it compares and stores the same way.
std::string countKey() {
  return fitted(trimmed(shell::textSetting("lb_count", "records in group")), kKeyWidth);
}
bool isCount(std::string_view agop) {
  return trimmed(agop) == "Count";
}
std::string requestWord() {
  return shell::textSetting("lb_request", "Request");
}
bool isYes(const Value& answer) {
  if (answer.isNumeric() && !answer.isNull()) return answer.asNumber() == 1;
  return isTrue(answer);
}

void addMessages() {
  shell::msgsvcverify(kUnknownAggregate, "OK", "Unknown aggregate operator:  %C1%", "STOP.BMP");
  shell::msgsvcverify(kResetOuterJoins, "YN",
                      "The data items of this %C1% changed the tables that an outer join can use.|Reset "
                      "the outer join settings?");
}

// The dictionary's facts about an item, when it has it.
struct ItemFacts {
  std::string fieldName, type, prefix, sortExpr;
  int width = 0;
  bool line2 = false, aggregate = false;
};
// Gives nothing when the dictionary cannot be opened, the key is blank or no item has that name.
// Callers then fall back to defaults or leave the item out.
std::optional<ItemFacts> lookUp(std::string_view key) {
  DataItems items;
  if (!items.open() || trimmed(key).empty() || !items.findName(trimmed(key))) return std::nullopt;
  ItemFacts f;
  f.fieldName = items.text("rdi_fldnam");
  f.type = items.text("rdi_fldtyp");
  f.prefix = items.text("rdi_srtprf");
  f.sortExpr = items.text("rdi_srtexp");
  // One column is added to the report width here, so an item of width 10 counts 11. shownTotal
  // takes one such column off the sum again.
  f.width = static_cast<int>(items.number("rdi_rptwid")) + 1;
  f.line2 = items.flag("rdi_line2");
  f.aggregate = items.flag("rdi_aggreg");
  return f;
}


}  // namespace

// ---- the selected-items line ----

std::string aggregateWord(std::string_view cut) {
  std::string agop(trimRight(cut));
  if (agop.empty() || std::find(std::begin(kAggregates), std::end(kAggregates), agop) != std::end(kAggregates))
    return agop;
  // A word longer than a line's five characters: the one known word it begins.
  std::string whole;
  // "Disti" equals no known word, but among the words longer than five characters it begins just
  // "Distinct Count", so that is returned. Should a second long word share those five letters,
  // found becomes 2 and the cut text is returned as it is.
  int found = 0;
  for (std::string_view word : kAggregates)
    if (word.size() > 5 && word.starts_with(agop)) whole = word, ++found;
  return found == 1 ? whole : agop;
}

FieldLinePositions::FieldLinePositions(size_t w)
    : display(1),
      widthPos(w + 2),
      typePos(w + 6),
      line2Pos(w + 7),
      prefixPos(w + 8),
      agopPos(w + 16),
      keyPos(w + 21),
      length(w + 49) {}

FieldLinePositions fieldLinePositions() {
  return FieldLinePositions(shell::flagSetting("vx_largefont") ? 26 : 27);
}

std::string fld_prompt(std::string_view keywd, std::string_view ag_op, bool rpt, const FieldLinePositions& at) {
  const std::string key = fitted(keywd, kKeyWidth);
  const std::string agop(trimRight(ag_op));
  std::string mark = " ";
  if (!rpt) {
    // The mark takes one position, whatever the length of the setting, or all later fields would
    // shift. fld_parse reads anything but a blank there as hidden.
    const std::string notListed = shell::textSetting("gf_not_list", "\xC3\xAD");
    mark = notListed.empty() ? std::string("\xC3\xAD") : std::string(rt::chars::slice(notListed, 0, 1));
  }
  std::string line = mark + fitted(shell::Add_ag(key, agop), at.widthPos - 1 - at.display) + " ";
  if (isCount(agop)) {
    // All three branches must yield 14 characters, from the width up to the aggregate. Here they
    // are width 10, a blank, type "N", a blank line-2 flag, which reads back as false, and a blank
    // prefix.
    line += " 10 N " + std::string(8, ' ');
  } else if (std::optional<ItemFacts> f = lookUp(key)) {
    line += rightAligned(f->width, 3) + " " + fitted(f->type, 1) + (f->line2 ? "Y" : "N") + fitted(f->prefix, 8);
  } else {
    line += "  1  N" + std::string(8, ' ');
  }
  return line + fitted(agop, 5) + key;
}

FieldLine fld_parse(std::string_view prmt, const FieldLinePositions& at) {
  FieldLine out;
  out.rpt = field(prmt, 0, 1) == " ";
  // Blank or non-numeric text gives width 0, so a short line adds nothing to the totals.
  out.width = std::atoi(trimmed(field(prmt, at.widthPos, 3)).c_str());
  out.type = field(prmt, at.typePos, 1);
  out.line2 = field(prmt, at.line2Pos, 1) == "Y";
  out.prefix = field(prmt, at.prefixPos, 8);
  out.agop = aggregateWord(field(prmt, at.agopPos, 5));
  // For the record count the key in the line is ignored and the current setting's text is used
  // instead.
  out.key = isCount(out.agop) ? countKey() : field(prmt, at.keyPos, kKeyWidth);
  return out;
}

// ---- result column names ----

std::string gen_fldname(std::string_view fldname, std::string_view agop, std::string_view fields_exp) {
  const std::string word = trimmed(agop);
  const std::string name(trimRight(fldname));
  std::string base;
  if (word.empty()) {
    if (name.empty()) return {};
    base = name;
  } else if (word == "Count") {
    return "Item_Count";
  } else {
    // Sum of CUSTNAME1 becomes "SM_CUSTNAM": a three-character prefix and seven of the name, ten
    // in all. A word outside these four, "Distinct Count" included, gets "X", and only users with
    // full access see the message about it.
    std::string prefix = word == "Min" ? "MN" : word == "Max" ? "MX" : word == "Avg" ? "AV" : word == "Sum" ? "SM" : "X";
    if (prefix == "X" && shell::fullAccessLevel()) {
      addMessages();
      shell::msgsvc(Value::text(std::string(kUnknownAggregate)), Value::text(word));
    }
    base = prefix + "_" + std::string(rt::chars::slice(name, 0, 7));
  }
  const std::string list(fields_exp);
  // The blanks on both sides make this a whole-name test: with " NAME1 " in the list, "NAME" is
  // still free. The list must therefore begin and end with a blank.
  auto taken = [&](const std::string& n) { return list.find(" " + n + " ") != std::string::npos; };
  if (!taken(base)) return base;
  // The base is cut to nine characters so that the suffix makes ten at most: a taken "SM_CUSTNAM"
  // becomes "SM_CUSTNA1", then "SM_CUSTNA2" and so on up to "Z".
  const std::string stem(rt::chars::slice(base, 0, 9));
  for (char c : kSuffixes)
    if (std::string candidate = stem + c; !taken(candidate)) return candidate;
  // Every single suffix is taken: two suffix characters after the first eight.
  const std::string shortStem(rt::chars::slice(base, 0, 8));
  for (char c1 : kSuffixes)
    for (char c2 : kSuffixes)
      if (std::string candidate = shortStem + c1 + c2; !taken(candidate)) return candidate;
  // Reached only when the two-character suffixes are used up as well; the name returned is then
  // one already taken.
  return base;
}

// ---- widths ----

bool fld_MstrGrp(std::string_view data_item) {
  RequestValues v;
  if (!beginsWith(trimmed(v.text("out_type")), "Report-Master/Detail")) return false;
  const std::string item = fitted(data_item, kKeyWidth);
  // The first sort with this key decides, whatever its aggregate; later sorts of the same item are
  // not looked at.
  for (size_t j = 1; j <= countOf(v, "srt_cnt"); ++j)
    if (sameName(textOf(v.element("srt_key", j)), item)) return isTrue(v.element("srt_grp", j));
  return false;
}

// The rule reads the current sorts through fld_MstrGrp, so taking an entry away undoes its adding
// only if the report type and that sort's grouping are unchanged in between.
void applyWidth(WidthTotals& totals, const FieldLine& entry, int sign) {
  if (!entry.rpt) return;
  if (isCount(entry.agop)) {
    if (!fld_MstrGrp(countKey())) totals.line1 += 10 * sign;
    return;
  }
  if (fld_MstrGrp(entry.key)) return;
  (entry.line2 ? totals.line2 : totals.line1) += entry.width * sign;
}

// Two items of report width 10 and 5 add up to 11 + 6 = 17 and show as 16, because the last column
// needs no gap after it. An empty list stays at 0 instead of showing -1.
double shownTotal(double total) {
  return std::max(0.0, total - 1);
}

// ---- sortable items and default sorts ----

void fld_sortkeys() {
  // Works in four steps: collect the sortable entries, add default sorts along the way, drop or
  // restore existing sorts, and write everything back. The five sort arrays and the options are
  // parallel, so each insertion or removal must touch all of them.
  RequestValues v;
  const size_t entries = countOf(v, "fld_cnt");
  size_t sorts = countOf(v, "srt_cnt");
  static constexpr const char* kSortArrays[] = {"srt_key", "srt_agop", "srt_ord", "srt_grp", "srt_name"};
  std::vector<std::vector<Value>> arrays;
  for (const char* name : kSortArrays) {
    std::vector<Value> a = elements(v, name);
    // Cuts off the filler that an array holds while srt_cnt is 0, and lengthens a short array, so
    // that one index fits all five.
    a.resize(sorts, Value::logical(false));
    arrays.push_back(std::move(a));
  }
  auto& keys = arrays[0];
  auto& agops = arrays[1];
  auto& orders = arrays[2];
  std::vector<Value> options = elements(v, "srt_opt");
  // The options have one element more than there are sorts; the last belongs to the grand total
  // and not to a sort.
  options.resize(sorts + 1, Value::text(""));

  // 1, 2
  std::vector<Value> avlKeys, avlAgops;
  const bool summary = trimmed(v.text("rq_reqtype")) == trimmed(shell::textSetting("lb_summary", "Summary"));
  for (size_t i = 1; i <= entries; ++i) {
    const std::string key = textOf(v.element("fld_key", i));
    const std::string agop = textOf(v.element("fld_agop", i));
    const bool count = isCount(agop);
    std::optional<ItemFacts> facts;
    if (!count) {
      facts = lookUp(key);
      if (!facts) continue;  // gone from the dictionary: not sortable
      if (facts->type == "M" || facts->type == "G") continue;
    }
    // An item without a sort expression cannot be sorted on. The record count skips the dictionary
    // tests, since facts is empty for it.
    if (!count && trimmed(facts->sortExpr).empty()) continue;
    avlKeys.push_back(Value::text(key));
    avlAgops.push_back(Value::text(agop));
    if (!summary || !trimmed(agop).empty() || count || facts->aggregate) continue;
    // Looks at the sorts added in this loop too, so an item selected twice gets one default sort.
    // A sort on the same key with an aggregate also prevents the default.
    if (std::any_of(keys.begin(), keys.end(), [&](const Value& k) { return sameName(textOf(k), key); })) continue;
    keys.push_back(Value::text(key));
    agops.push_back(Value::text(""));
    orders.push_back(Value::text("A"));
    arrays[3].push_back(Value::logical(false));
    arrays[4].push_back(v.element("fld_name", i).isText() ? v.element("fld_name", i) : Value::text(""));
    options.insert(options.end() - 1, Value::text(""));  // the grand-total flags stay last
    ++sorts;
  }

  // 3
  for (size_t j = 0; j < sorts;) {
    const std::string order = textOf(orders[j]);
    const std::string agop = withoutBlanks(textOf(agops[j]));
    const std::string key = textOf(keys[j]);
    // A sort marked this way is kept even though its item is not available. If the first entry
    // with its key has the same aggregate, the mark is cut off, so "A[Unselected]" becomes "A"
    // again.
    if (const size_t mark = order.find("[Unselected]"); mark != std::string::npos) {
      for (size_t i = 1; i <= entries; ++i) {
        if (!sameName(textOf(v.element("fld_key", i)), key)) continue;
        if (withoutBlanks(textOf(v.element("fld_agop", i))) == agop) orders[j] = Value::text(order.substr(0, mark));
        break;
      }
      ++j;
      continue;
    }
    bool keep = false;
    for (size_t a = 0; a < avlKeys.size() && !keep; ++a)
      keep = sameName(textOf(avlKeys[a]), key) && withoutBlanks(textOf(avlAgops[a])) == agop;
    if (keep) {
      ++j;
      continue;
    }
    // After the erasure the next sort stands at j, so j must not advance. The same position goes
    // from the options, which leaves the grand-total element last.
    for (auto& a : arrays) a.erase(a.begin() + static_cast<std::ptrdiff_t>(j));
    options.erase(options.begin() + static_cast<std::ptrdiff_t>(j));
    --sorts;
  }

  // 4
  if (avlKeys.empty()) avlKeys.push_back(Value::text("")), avlAgops.push_back(Value::text(""));
  v.setArray("srt_avlkey", avlKeys);
  v.setArray("srt_avlago", avlAgops);
  for (size_t n = 0; n < arrays.size(); ++n) {
    arrays[n].resize(std::max<size_t>(sorts, 1), Value::logical(false));
    v.setArray(kSortArrays[n], arrays[n]);
  }
  options.resize(sorts + 1, Value::text(""));
  v.setArray("srt_opt", options);
  v.setNumber("srt_cnt", static_cast<double>(sorts));
  // With no sorts left the filler is a logical false; the first key has to be text, so it is
  // replaced by an empty one.
  if (v.element("srt_key", 1).type() == rt::Type::Logical) {
    std::vector<Value> k = elements(v, "srt_key");
    k[0] = Value::text("");
    v.setArray("srt_key", k);
  }
}

// ---- the lists of items ----

namespace {

// Whether an item's view list (names separated by commas) holds the request's view; every item belongs
// to the complete view.
bool inView(std::string_view views, const std::string& view) {
  if (view.empty() || upper(view) == "COMPLETE") return true;
  std::string list(views);
  // Compares whole names, trimmed and in upper case: "Sales, Stock" holds the view "stock" but not
  // "Sale". An empty list gives one empty name, which matches nothing because the view is not
  // empty here.
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (upper(trimAll(std::string_view(list).substr(start, end - start))) == upper(view)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

void buildItemLists() {
  RequestValues v;
  struct Line {
    std::string order, text, key;
    bool memo;
  };
  std::vector<Line> lines;
  rt::Session& s = rt::session();
  rt::WorkArea* area = s.find("Rpt_Ditem");
  if (area && area->used()) {
    DataItems keep;  // puts the row and the selected area back
    // The guard above must exist before this call and before goTop, as both change what it
    // restores.
    s.select(area->number());
    ItemFilter preference(shell::textSetting("pf_fltitm"));
    ItemFilter program(shell::textSetting("pg_ditmfltexpr"));
    const std::string view = trimmed(v.text("rq_view"));
    for (area->goTop(); !area->eof(); area->skip()) {
      const std::string name(trimRight(textOf(area->get("rdi_name"))));
      if (name.empty() || upper(trimmed(textOf(area->get("rdi_filter")))) == "O") continue;
      if (!inView(textOf(area->get("rdi_views")), view)) continue;
      if (!preference.passes() || !program.passes()) continue;
      const std::string prefix = textOf(area->get("rdi_srtprf"));
      const std::string type = textOf(area->get("rdi_fldtyp"));
      std::string text = fitted(name, kKeyWidth) + " ";
      // Names that begin with a backslash show no width or type; the four blanks stand in for
      // those 3 + 1 characters so that the prefix stays in its column.
      if (name.starts_with("\\"))
        text += "    ";
      else
        text += rightAligned(static_cast<long>(area->get("rdi_rptwid").asNumber()) + 1, 3) + fitted(type, 1);
      text += fitted(prefix, 8);
      // The order key is the trimmed prefix in upper case directly followed by the name, 36
      // characters for the widest prefix of 8 and name of 28. Items with equal keys stay in table
      // order.
      lines.push_back({fitted(upper(trimmed(prefix)) + name, 36), text, fitted(name, kKeyWidth),
                       upper(trimmed(type)) == "M"});
    }
  }
  std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.order < b.order; });

  std::vector<std::string> plainSelected;
  for (size_t i = 1; i <= countOf(v, "fld_cnt"); ++i)
    if (trimmed(textOf(v.element("fld_agop", i))).empty()) plainSelected.push_back(textOf(v.element("fld_key", i)));
  const bool summary = trimmed(v.text("rq_reqtype")) == trimmed(shell::textSetting("lb_summary", "Summary"));
  std::vector<Value> all, available;
  for (const Line& l : lines) {
    all.push_back(Value::text(l.text));
    // Memo items stay in rq_keyref but cannot be added to a Summary request.
    if (summary && l.memo) continue;
    if (std::any_of(plainSelected.begin(), plainSelected.end(),
                    [&](const std::string& k) { return sameName(k, l.key); }))
      continue;
    available.push_back(Value::text(l.text));
  }
  if (all.empty()) all.push_back(Value::text(""));
  if (available.empty()) available.push_back(Value::text(""));
  v.setArray("rq_keyref", all);
  v.setArray("rq_keyavl", available);
}

std::string pageAvailableLine(std::string_view line) {
  // The first 32 characters are the name, a blank and the width; the type and prefix move four
  // places to the right.
  return field(line, 0, 32) + "    " + std::string(rt::chars::slice(line, 32));
}

// ---- the commit ----

namespace {

// The values the commit may write, set aside so that a refused change can be put back.
struct SetAside {
  std::vector<std::pair<std::string, std::vector<Value>>> arrays;
  std::vector<std::pair<std::string, Value>> scalars;
  // Must run before the first fld_ value is written. The sorts need no copy, because a refusal
  // returns before fld_sortkeys runs.
  void take(RequestValues& v) {
    for (const std::string& name : v.lineArrays("fld_")) arrays.emplace_back(name, elements(v, name));
    for (const char* name : {"fld_totwid", "fld_totwd2", "fld_cnt"}) scalars.emplace_back(name, v.value(name));
  }
  void putBack(RequestValues& v) const {
    for (const auto& [name, items] : arrays) v.setArray(name, items);
    for (const auto& [name, value] : scalars) v.set(name, value);
  }
};

}  // namespace

bool commitDataItems(const std::vector<SelectedEntry>& entries, const WidthTotals& totals) {
  RequestValues v;
  addMessages();
  // 1
  const bool joined = outerJoinSet();
  SetAside before;
  std::string alias1, alias2;
  if (joined) {
    before.take(v);
    vxojfunc(alias1, alias2);
  }
  // 2, 3
  const FieldLinePositions at = fieldLinePositions();
  // The old count is read before fld_cnt is overwritten; it tells the stored columns from the
  // added ones further down.
  const size_t stored = countOf(v, "fld_cnt");
  std::vector<FieldLine> lines;
  for (const SelectedEntry& e : entries) lines.push_back(fld_parse(e.line, at));
  std::vector<Value> keys, agops, names(entries.size(), Value::text("")), rpt;
  for (const FieldLine& l : lines) {
    keys.push_back(Value::text(l.key));
    agops.push_back(Value::text(l.agop));
    rpt.push_back(Value::logical(l.rpt));
  }
  // Plain names first, so that no aggregate takes one of them.
  std::string given = " ";
  // With a plain item whose field is SM_TOTAL and a Sum of TOTAL, the plain one keeps SM_TOTAL and
  // the sum becomes SM_TOTAL1, whatever their order in the list. names[i] still follows the list
  // order.
  for (bool plain : {true, false}) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (trimmed(lines[i].agop).empty() != plain) continue;
      std::string fieldName;
      if (!isCount(lines[i].agop))
        if (std::optional<ItemFacts> f = lookUp(lines[i].key)) fieldName = f->fieldName;
      const std::string name = gen_fldname(fieldName, lines[i].agop, given);
      names[i] = Value::text(name);
      if (!name.empty()) given += name + " ";
    }
  }
  // The other per-column members follow their entries; an added entry takes each member's default.
  for (const std::string& member : v.lineArrays("fld_")) {
    // The first four are written below from the parsed lines; fld_sampx and fld_sampy are not
    // per-column data to be moved and stay as they are.
    if (member == "fld_key" || member == "fld_agop" || member == "fld_name" || member == "fld_rpt" ||
        member == "fld_sampx" || member == "fld_sampy")
      continue;
    const std::vector<Value> old = elements(v, member);
    const model::GroupName* described = model::describedName(member);
    const Value fallback = described ? described->fallback : Value::logical(false);
    std::vector<Value> moved;
    // An entry's number is its old position. With three stored columns, entries numbered 3, 1, 5
    // take old values 3 and 1 and then the fallback.
    for (const SelectedEntry& e : entries)
      moved.push_back(e.number >= 1 && e.number <= stored && e.number <= old.size() ? old[e.number - 1] : fallback);
    if (moved.empty()) moved.push_back(fallback);
    v.setArray(member, moved);
  }
  auto atLeastOne = [](std::vector<Value> a) {
    if (a.empty()) a.push_back(Value::logical(false));
    return a;
  };
  v.setArray("fld_key", atLeastOne(keys));
  v.setArray("fld_agop", atLeastOne(agops));
  v.setArray("fld_name", atLeastOne(names));
  v.setArray("fld_rpt", atLeastOne(rpt));
  // 4
  v.setNumber("fld_totwid", totals.line1);
  v.setNumber("fld_totwd2", totals.line2);
  v.setNumber("fld_cnt", static_cast<double>(entries.size()));
  // 5
  if (joined) {
    std::string after1, after2;
    vxojfunc(after1, after2);
    // The outer-join settings are questioned only if the new columns change either of the two
    // results taken before and after the writing.
    if (after1 != alias1 || after2 != alias2) {
      if (!isYes(shell::msgsvc(Value::text(std::string(kResetOuterJoins)), Value::text(requestWord())))) {
        // Restores the column values and leaves before ed_change and the sorts are touched, which
        // is what lets the caller treat the request as unchanged.
        before.putBack(v);
        return false;
      }
      v.setFlag("oj_1no2", false);
      v.setFlag("oj_2no1", false);
      v.setText("oj_leftout", "");
    }
  }
  // 6
  askAboutCustomLayout();
  // 7
  askToEditStoredSql();
  // 8, 9
  v.setFlag("ed_change", true);
  // Needs the new column arrays and fld_cnt in place, since it reads the entries from the request
  // values and not from the list passed in.
  fld_sortkeys();
  maintenance::srt_usrcal();
  return true;
}

}  // namespace editor
