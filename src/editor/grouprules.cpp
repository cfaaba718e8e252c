/*
 * Turns the request's cal_ arrays into editable rows, formats those rows for a list, and writes
 * them back as arrays. CalcWorkingLines::prepare fills VX_Select and keeps in loaded_ what it
 * read; commit reads the rows again through lines(), so prepare must have run on the same object
 * for captions and stored texts to be found again. Between the two, the rows live in the session's
 * cursor and not in the object. The free functions decide, from the dictionary and the settings,
 * which calculations, formats and weighting items are accepted. Row pointers, filters and the
 * selected area are shared session state, so the code that moves them mostly puts them back.
 */
#include "editor/grouprules.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>

#include "editor/fieldrules.h"
#include "editor/linetext.h"
#include "editor/pagesteps.h"
#include "editor/requestvalues.h"
#include "editor/stackedfilter.h"
#include "editor/vxojfunc.h"
#include "model/keepselection.h"
#include "model/srtopt.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "shell/addag.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace editor {

namespace {

using model::beginsWith;
using model::sameName;
using namespace linetext;
using rt::Value;
using shell::text::trimRight;
using shell::text::upper;

// These widths are the field widths of VX_Select and also the column widths of a list line. A
// change here has to be made in the cursor definition in prepare and in the offsets of cal_parse
// too.
constexpr size_t kKindWidth = 5, kCalcWidth = 11, kAgopWidth = 5, kKeyWidth = 28;
constexpr const char* kDictionary = "Rpt_Ditem";
constexpr const char* kOrderTag = "grpkind";

constexpr std::string_view kLinesAfterHeader = "Lines After Header";
constexpr std::string_view kNoNullsInWeight = "No Nulls in Wgt Avg";
constexpr std::string_view kNullsWarning = "Subtotals and Nulls warning";
constexpr std::string_view kNoWeights = "Sorry, there are no weights to";
constexpr std::string_view kNotOffered = "Calculation not offered";
constexpr std::string_view kNoGrandTotalFormats = "No formats in Grand totals";
constexpr std::string_view kResetOuterJoins = "Reset Outer Joins-tough!";

// The request type is compared with the word set in lb_summary, so the test follows a changed
// vocabulary; "Summary" is used when the setting is absent.
bool isSummary() {
  return trimmed(RequestValues().text("rq_reqtype")) == trimmed(shell::textSetting("lb_summary", "Summary"));
}

// Several values for one message travel in a single text joined by "~", as in calculationAccepted,
// where the first part fills %C1% and the second %C2%.
void tell(std::string_view key, std::string_view values = {}) {
  shell::msgsvc(Value::text(std::string(key)), Value::text(std::string(values)));
}

std::string requestWord() {
  return shell::textSetting("lb_request", "Request");
}

// What the dictionary says of a data item.
struct ItemFacts {
  // The defaults stand for an item that was not found: not numeric, so calculationAccepted refuses
  // it unless the kind or its aggregate is "Count".
  bool found = false, numeric = false, nullable = false, aggregate = false;
};

ItemFacts factsOf(rt::WorkArea& dict) {
  ItemFacts f;
  f.found = true;
  f.numeric = upper(trimmed(textOf(dict.get("rdi_fldtyp")))) == "N";
  f.nullable = isTrue(dict.get("rdi_nullok"));
  f.aggregate = isTrue(dict.get("rdi_aggreg"));
  return f;
}

// Puts an area back on a row, or at its end when the row is gone.
void putBack(rt::WorkArea& area, uint32_t row, bool atEnd) {
  if (!atEnd && row >= 1 && row <= area.table().recordCount())
    area.goTo(row);
  else
    area.place(0, false);
}

// The dictionary's row of an item, whatever the dictionary's filter; its record stays.
ItemFacts lookUp(std::string_view item) {
  rt::WorkArea* dict = rt::session().find(kDictionary);
  if (!dict || !dict->used() || trimmed(item).empty()) return {};
  const uint32_t record = dict->recno();
  const bool atEnd = dict->eof();
  ItemFacts facts;
  // Rows are visited by record number, which neither a filter nor an order affects, and the search
  // stops at the first undeleted match. This moves the dictionary's row pointer, hence the
  // position saved above and put back below.
  for (uint32_t r = 1; r <= dict->table().recordCount() && !facts.found; ++r) {
    dict->goTo(r);
    if (!dict->deleted() && sameName(textOf(dict->get("rdi_name")), item)) facts = factsOf(*dict);
  }
  putBack(*dict, record, atEnd);
  return facts;
}

int numberOf(const Value& v) {
  return v.isNumeric() && !v.isNull() ? static_cast<int>(v.asNumber()) : 0;
}

// The kinds in the order the commit puts them within a group.
std::string kindOrder(const CalcLine& l) {
  // The alphabet gives the wanted order: BREAK, CALC, FORM. The index expression in prepare relies
  // on the same fact, and commit needs the break first because it opens the group's block in both
  // stored lists.
  return upper(trimmed(l.bartype));
}

// A new element keeps the stored one it stands for when the two say the same: texts equal but for
// trailing blanks, or a stored text that a field of `width` characters cut to the new one; numbers of
// equal value. So a group committed without a change saves exactly as it was loaded.
Value asStored(const Value* old, Value fresh, size_t width = 0) {
  if (!old || old->isNull() || fresh.isNull()) return fresh;
  if (old->isText() && fresh.isText()) {
    const std::string a(trimRight(old->asString())), b(trimRight(fresh.asString()));
    if (a == b) return *old;
    // With width 11, a stored "ABCDEFGHIJKLM" is kept for a new "ABCDEFGHIJK", since the new text
    // fills the field and begins the stored one. A new "ABC" is shorter than the field, so it was
    // not cut and replaces the stored text.
    if (width && rt::chars::count(b) == width && a.starts_with(b)) return *old;
    return fresh;
  }
  if (old->isNumeric() && fresh.isNumeric() && old->type() == fresh.type() && old->asNumber() == fresh.asNumber())
    return *old;
  return fresh;
}

// An array made anew; element i keeps the stored element source[i] (from 1, 0 for none) stands for.
void storeArray(RequestValues& v, std::string_view name, std::vector<Value> fresh,
                const std::vector<size_t>& source = {}, size_t width = 0) {
  // The old elements are copied before setArray replaces them. An empty list is stored as one
  // logical false, so the array has at least one element and its count value tells that it is
  // empty.
  const std::vector<Value> stored = elements(v, name);
  if (fresh.empty()) fresh.push_back(Value::logical(false));
  for (size_t i = 0; i < fresh.size(); ++i) {
    // Without a source, elements are compared position by position. With one, a moved entry is
    // compared with the element it came from, and 0 means it has no stored counterpart.
    const size_t from = source.empty() ? i + 1 : i < source.size() ? source[i] : 0;
    fresh[i] = asStored(from >= 1 && from <= stored.size() ? &stored[from - 1] : nullptr, std::move(fresh[i]), width);
  }
  v.setArray(name, fresh);
}

void storeNumber(RequestValues& v, std::string_view name, double n) {
  const Value old = v.value(name);
  v.set(name, asStored(&old, Value::number(n)));
}

// A line as VX_Select keeps it: each text cut to its field.
CalcLine asKept(CalcLine l) {
  // This must give the same texts as addLine followed by lines(). Otherwise an untouched row would
  // differ from its loaded_ copy in commit, and its caption would be lost.
  l.key = std::string(trimRight(fitted(l.key, kKeyWidth)));
  l.fagop = aggregateWord(fitted(l.fagop, kAgopWidth));
  l.cagop = trimmed(fitted(l.cagop, kCalcWidth));
  l.weight = std::string(trimRight(fitted(l.weight, kKeyWidth)));
  return l;
}

// Besides answering, this leaves the area on its first visible row; vxwgtavg also calls it just
// for that.
bool anyVisible(rt::WorkArea& area) {
  area.goTop();
  return !area.eof();
}

}  // namespace

// The new condition holds when both the further test and the filter found on entry hold. The entry
// filter is copied into the function, so it does not depend on the area's filter, which is being
// replaced; its text is kept as the filter's text. An area without a filter needs to pass the
// further test alone.
StackedFilter::StackedFilter(rt::WorkArea& area, std::function<bool()> further)
    : area_(area), entry_(area.filter()) {
  rt::Condition entry = entry_;
  const int number = area.number();
  area.setFilter(rt::Condition{entry_.text, [entry, further, number] {
                                 if (!further()) return false;
                                 if (!entry) return true;
                                 // The filter in force reads its fields through the selected area.
                                 model::KeepSelection keep;
                                 if (rt::session().selected() != number) rt::session().select(number);
                                 return entry.test();
                               }});
}

// ---- the list lines ----

CalcWorkingLines::CalcWorkingLines() {
  cl_promptwidth = shell::flagSetting("vx_largefont") ? 33 : 34;
  RequestValues v;
  // The view and the target group keep their defaults of 1 when the request's values are not
  // numeric.
  if (v.value("cal_opt").isNumeric()) cl_opt = static_cast<int>(v.number("cal_opt"));
  if (v.value("cal_addto").isNumeric()) cl_addto = static_cast<int>(v.number("cal_addto"));
}

// The visible text is built first and fitted to the width; the hidden columns are then appended
// for cal_parse. With three groups and a width of 34, the grand total has indent 0: corner, 3
// bars, blank and "Grand Totals" make 17 characters, then a blank, 15 bars and the closing corner
// fill the 34.
std::string CalcWorkingLines::cal_prompt(std::string_view bartype, std::string_view key, std::string_view agop,
                                         std::string_view cagop, std::string_view weight, size_t indent,
                                         int lines) const {
  const size_t w = cl_promptwidth;
  const std::string kind = trimmed(bartype), calc = trimmed(cagop);
  std::string text(indent, ' ');
  if (kind == "Break") {
    const std::string bar = shell::textSetting("gf_dblbar", "\u2550");
    const size_t g = cl_grpcnt > indent ? cl_grpcnt - indent : 0;
    text += shell::textSetting("gf_dlcorner", "\u2554");
    for (size_t i = 0; i < g; ++i) text += bar;
    text += ' ';
    text += trimmed(key) == kGrandTotalKey ? std::string("Grand Totals")
                                            : trimmed(shell::Add_ag(key, agop)) + " Summary";
    const std::string corner = shell::textSetting("gf_drcorner", "\u2557");
    const size_t length = rt::chars::count(text);
    // A caption that already fills the width is cut and gets no closing corner. With exactly one
    // place left the corner goes there without the blank, which would otherwise push the corner
    // past the width.
    if (length >= w) {
      text = std::string(rt::chars::slice(text, 0, w));
    } else if (length == w - 1) {
      text += corner;
    } else {
      text += ' ';
      for (size_t n = length + 1; n < w - 1; ++n) text += bar;
      text += corner;
    }
    // A break carries -1 whatever the caller passed, the same mark that prepare and commit use for
    // breaks.
    lines = -1;
  } else if (kind == "Form") {
    text += xlate_format(key, lines);
  } else if (calc == "W-Avg") {
    text += trimmed(shell::Add_ag(key, calc)) + " / " + trimmed(weight);
  } else {
    // The aggregate is wrapped around the item first and the calculation around that result. For a
    // weighted average the branch above leaves the aggregate out and names the weight instead.
    text += trimmed(shell::Add_ag(trimmed(shell::Add_ag(key, agop)), calc));
  }
  // A "Count" line keeps its item in the visible text but has blank aggregate and key columns, so
  // cal_parse returns empty cl_fagop and cl_key for it.
  const bool count = kind == "Calc" && calc == "Count";
  char number[8];
  // The clamp keeps the number to two characters, so it fits both the buffer and the last column.
  std::snprintf(number, sizeof number, "%2d", std::clamp(lines, -9, 99));
  return fitted(text, w) + " " + fitted(kind, kKindWidth) + fitted(calc, kCalcWidth) +
         fitted(count ? std::string_view() : trimRight(agop), kAgopWidth) +
         fitted(count ? std::string_view() : key, kKeyWidth) + fitted(weight, kKeyWidth) + number;
}

// Offsets count characters from 0 after the visible text and one blank. At width 34 the kind
// starts at 35, the calculation at 40, the aggregate at 51, the key at 56, the weight at 84 and
// the lines at 112. They must match the order in which cal_prompt appends the columns.
void CalcWorkingLines::cal_parse(std::string_view line) {
  const size_t w = cl_promptwidth;
  cl_bartype = trimmed(field(line, w + 1, kKindWidth));
  cl_cagop = trimmed(field(line, w + 6, kCalcWidth));
  cl_fagop = aggregateWord(field(line, w + 17, kAgopWidth));
  cl_key = field(line, w + 22, kKeyWidth);
  cl_weight = field(line, w + 50, kKeyWidth);
  // The start is limited to the line's length so that a short line gives an empty rest, which
  // strtol reads as 0.
  const std::string rest = trimmed(rt::chars::slice(line, std::min(w + 78, rt::chars::count(line))));
  cl_lines = static_cast<int>(std::strtol(rest.c_str(), nullptr, 10));
}

size_t CalcWorkingLines::indentOf(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && line[n] == ' ') ++n;
  return n;
}

// The option with a line count is shown through a message that receives the number as %C1%; if the
// message service returns something other than text, the option's own wording is used.
std::string xlate_format(std::string_view option, int lines) {
  const std::string o = trimmed(option);
  if (o != kLinesOption) return shell::vxmemloc(o);
  shell::msgsvcverify(kLinesAfterHeader, "TEXT", "New pg if < %C1% lines for grp");
  const Value text =
      shell::msgsvc(Value::text(std::string(kLinesAfterHeader)), Value::text(std::to_string(lines)));
  return text.isText() ? textOf(text) : o;
}

// ---- the working lines ----

std::vector<CalcLine> CalcWorkingLines::lines() {
  std::vector<CalcLine> out;
  rt::WorkArea* area = rt::session().find(kCalcLines);
  if (!area || !area->used()) return out;
  // Walking by record number ignores the grpkind order and skips deleted rows, so commit has to
  // sort for itself. The row pointer moves; when there are rows it ends on the first one.
  for (uint32_t r = 1; r <= area->table().recordCount(); ++r) {
    area->goTo(r);
    if (area->deleted()) continue;
    CalcLine l;
    l.grp_no = numberOf(area->get("grp_no"));
    l.bartype = trimmed(textOf(area->get("bartype")));
    l.key = std::string(trimRight(textOf(area->get("key"))));
    l.fagop = aggregateWord(textOf(area->get("fagop")));
    l.cagop = trimmed(textOf(area->get("cagop")));
    l.weight = std::string(trimRight(textOf(area->get("weight"))));
    l.lines = numberOf(area->get("lines"));
    out.push_back(std::move(l));
  }
  if (!out.empty()) area->goTop();
  return out;
}

void CalcWorkingLines::addLine(const CalcLine& l) {
  rt::WorkArea* area = rt::session().find(kCalcLines);
  if (!area || !area->used()) return;
  area->appendBlank();
  area->replace("grp_no", Value::number(l.grp_no));
  area->replace("bartype", Value::text(fitted(l.bartype, kKindWidth)));
  area->replace("key", Value::text(fitted(l.key, kKeyWidth)));
  area->replace("fagop", Value::text(fitted(l.fagop, kAgopWidth)));
  area->replace("cagop", Value::text(fitted(l.cagop, kCalcWidth)));
  area->replace("weight", Value::text(fitted(l.weight, kKeyWidth)));
  area->replace("lines", Value::number(l.lines));
}

void CalcWorkingLines::prepare() {
  RequestValues v;
  rt::Session& s = rt::session();
  const int former = s.selected();
  // 1
  if (rt::WorkArea* open = s.find(kCalcLines)) s.close(open->number());
  auto field = [](const char* name, char type, int width) {
    return rt::FieldDef{.name = name, .type = type, .width = width};
  };
  rt::WorkArea& area = s.createCursor(kCalcLines, {field("GRP_NO", 'N', 2), field("BARTYPE", 'C', 5),
                                                   field("KEY", 'C', 28), field("FAGOP", 'C', 5),
                                                   field("CAGOP", 'C', 11), field("WEIGHT", 'C', 28),
                                                   field("LINES", 'N', 2)});
  rt::IndexOnOptions options;
  options.tag = kOrderTag;
  // STR pads the group number to two places, so group 2 becomes " 2" and sorts before "10";
  // without the padding the text order would put 10 first.
  rt::indexOn(area, "STR(grp_no,2)+UPPER(bartype)", options);
  area.setOrder(kOrderTag);
  // 2
  loaded_.clear();
  const std::vector<Value> descs = elements(v, "cal_desc");
  // The smaller of the stored count and the array's length is used, so a count that is too large
  // cannot read past the array.
  const size_t calcs = std::min(countOf(v, "cal_cnt"), v.length("cal_cagop"));
  int group = 0;
  for (size_t i = 1; i <= calcs; ++i) {
    CalcLine l;
    l.cagop = trimmed(textOf(v.element("cal_cagop", i)));
    const bool isBreak = l.cagop == kGroupBreak;
    // The group number rises at each break. The entries Group Break, Sum, Group Break, Avg become
    // groups 1, 1, 2, 2, and cl_grpcnt ends at 2.
    if (isBreak) ++group;
    l.grp_no = group;
    l.bartype = isBreak ? "Break" : "Calc";
    l.key = std::string(trimRight(fitted(textOf(v.element("cal_key", i)), kKeyWidth)));
    l.fagop = aggregateWord(textOf(v.element("cal_fagop", i)));
    l.weight = std::string(trimRight(fitted(textOf(v.element("cal_weight", i)), kKeyWidth)));
    l.lines = isBreak ? -1 : 0;
    addLine(l);
    // The position from 1 is kept with the line, because commit uses it to fetch the caption and
    // the stored elements of the entry.
    loaded_.push_back({asKept(l), i});
  }
  cl_grpcnt = static_cast<size_t>(group);
  // 3
  const size_t forms = std::min(countOf(v, "cal_formcn"), v.length("cal_form"));
  int marker = 0;
  for (size_t i = 1; i <= forms; ++i) {
    const int lines = numberOf(v.element("cal_lines", i));
    // A marker starts the next group's options but gets no row of its own; the break row from the
    // calculation list already stands for it, and commit writes the marker again from that row.
    if (lines == -1) {
      ++marker;
      continue;
    }
    const std::string option = std::string(trimRight(textOf(v.element("cal_form", i))));
    if (trimmed(option).empty()) continue;
    addLine({marker, "Form", option, "", "", "", lines});
  }
  if (area.table().recordCount() > 0) area.goTop();
  if (former != area.number()) s.select(former);
}

// ---- the commit ----

void CalcWorkingLines::commit() {
  RequestValues v;
  // 1
  const bool joined = outerJoinSet();
  std::string alias1, alias2;
  if (joined) vxojfunc(alias1, alias2);
  // 2
  std::vector<CalcLine> all;
  // Lines equal in every field, the group included, are reduced to their first occurrence. The
  // changes from here on are made to this copy, not to the rows of VX_Select.
  for (CalcLine& l : lines())
    if (std::find(all.begin(), all.end(), l) == all.end()) all.push_back(std::move(l));
  // 3, 4
  std::set<int> groups, resetOnly, noFooter;
  for (const CalcLine& l : all) {
    groups.insert(l.grp_no);
    if (l.bartype != "Form") continue;
    // A group whose options include one beginning with "Reset" but no "New page" is given "New
    // page" below. A group with "No group footer" loses its calculations, while its break and its
    // formats stay.
    if (beginsWith(l.key, "Reset")) resetOnly.insert(l.grp_no);
    if (l.key == "No group footer") noFooter.insert(l.grp_no);
  }
  for (const CalcLine& l : all)
    if (l.bartype == "Form" && l.key == "New page") resetOnly.erase(l.grp_no);
  for (int g : resetOnly) all.push_back({g, "Form", "New page", "", "", "", 0});
  std::erase_if(all, [&](const CalcLine& l) { return l.bartype == "Calc" && noFooter.count(l.grp_no); });
  // 5
  std::stable_sort(all.begin(), all.end(), [](const CalcLine& a, const CalcLine& b) {
    if (a.grp_no != b.grp_no) return a.grp_no < b.grp_no;
    return kindOrder(a) < kindOrder(b);
  });
  // 6, 7
  std::vector<Value> keys, fagops, cagops, weights, forms, formLines;
  // These point into `all`, which must therefore not grow, shrink or be sorted again while they
  // are in use.
  std::vector<const CalcLine*> entries;
  // A break is written to both lists. The rows Break, Calc, Form of group 1 and Break of group 2
  // give three calculation entries (break, calculation, break) and three format entries (marker,
  // option, marker).
  for (const CalcLine& l : all) {
    const bool isBreak = l.bartype == "Break";
    if (isBreak || l.bartype == "Calc") {
      keys.push_back(Value::text(fitted(l.key, kKeyWidth)));
      fagops.push_back(Value::text(trimmed(l.fagop)));
      cagops.push_back(Value::text(isBreak ? std::string(kGroupBreak) : trimmed(l.cagop)));
      weights.push_back(Value::text(fitted(l.weight, kKeyWidth)));
      entries.push_back(&l);
    }
    if (isBreak || l.bartype == "Form") {
      forms.push_back(Value::text(fitted(l.key, kKeyWidth)));
      formLines.push_back(Value::number(isBreak ? -1 : l.lines));
    }
  }
  // Each entry written finds the entry it was loaded as (in its group first, then in any): its own
  // caption goes with it wherever it went, a new one has none.
  std::vector<size_t> from(entries.size(), 0);
  std::vector<bool> taken(loaded_.size(), false);
  // The first pass wants the group to match as well; the second ignores it by giving the loaded
  // line the new group number. A calculation moved from group 1 to group 2 thus still finds its
  // caption. `taken` stops two entries from claiming the same loaded one.
  for (bool anyGroup : {false, true})
    for (size_t j = 0; j < entries.size(); ++j) {
      if (from[j]) continue;
      for (size_t c = 0; c < loaded_.size(); ++c) {
        if (taken[c]) continue;
        CalcLine was = loaded_[c].line, now = *entries[j];
        if (anyGroup) was.grp_no = now.grp_no;
        if (!(was == now)) continue;
        from[j] = loaded_[c].entry;
        taken[c] = true;
        break;
      }
    }
  // The captions are rewritten when an entry was added, removed or moved. Three entries matched as
  // 1, 2, 3 leave cal_desc untouched; matched as 1, 3, 2 they reorder it.
  bool inPlace = entries.size() == loaded_.size();
  for (size_t j = 0; j < entries.size() && inPlace; ++j) inPlace = from[j] == j + 1;
  if (!inPlace && v.exists("cal_desc")) {
    const std::vector<Value> stored = elements(v, "cal_desc");
    std::vector<Value> descs;
    for (size_t j = 0; j < entries.size(); ++j)
      descs.push_back(from[j] && from[j] <= stored.size() && stored[from[j] - 1].isText() ? stored[from[j] - 1]
                                                                                       : Value::text(""));
    if (descs.empty()) descs.push_back(Value::text(""));
    v.setArray("cal_desc", descs);
  }
  // Both counts are stored before the vectors are moved into storeArray, since a vector that has
  // been moved from no longer gives a reliable size.
  storeNumber(v, "cal_cnt", static_cast<double>(keys.size()));
  storeNumber(v, "cal_formcn", static_cast<double>(forms.size()));
  storeArray(v, "cal_key", std::move(keys), from);
  storeArray(v, "cal_fagop", std::move(fagops), from);
  // The width is passed because VX_Select cuts a calculation to 11 characters; a longer stored
  // name is recognised by its beginning and kept whole. "Group Break" itself is exactly 11 long.
  storeArray(v, "cal_cagop", std::move(cagops), from, kCalcWidth);
  storeArray(v, "cal_weight", std::move(weights), from);
  storeArray(v, "cal_form", std::move(forms));
  storeArray(v, "cal_lines", std::move(formLines));
  // 8
  storeNumber(v, "cal_opt", cl_opt);
  storeNumber(v, "cal_addto", cl_addto);
  v.setFlag("ed_change", true);
  // 9
  model::vxsrtopt("SET CAL FLAG");
  // 10
  askAboutCustomLayout();
  // 11
  if (joined) {
    std::string after1, after2;
    vxojfunc(after1, after2);
    // If either alias differs from the one taken at the start, both outer join flags and the
    // left-out text are cleared, after a message to the user.
    if (after1 != alias1 || after2 != alias2) {
      shell::msgsvcverify(kResetOuterJoins, "OK",
                          "This %C1% now reaches its tables another way.|The outer join settings were reset.");
      tell(kResetOuterJoins, requestWord());
      v.setFlag("oj_1no2", false);
      v.setFlag("oj_2no1", false);
      v.setText("oj_leftout", "");
    }
  }
  // 12
  askToEditStoredSql();
}

// ---- kinds, items and weights ----

bool kindOffered(std::string_view kind, std::string_view agop) {
  if (!isSummary()) return true;
  const std::string k = trimmed(kind), a = trimmed(agop);
  // This test comes first, so a weighted average on an "Avg" column is refused here and does not
  // reach the next line. "Count" on an "Avg" column is offered.
  if (k == "W-Avg") return a.empty();
  if (a == "Avg") return k != "Sum" && k != "Avg" && k != "Variance" && k != "Std Dev";
  return true;
}

bool calculationAccepted(std::string_view kind, std::string_view item, std::string_view agop) {
  const std::string k = trimmed(kind);
  // A count needs nothing from the item, so it is accepted before the dictionary is searched and
  // without any message.
  if (k == "Count") return true;
  const std::string column = trimmed(shell::Add_ag(item, agop));
  shell::msgsvcverify(kNotOffered, "OK", "A %C1% is not made on %C2%.");
  if (!kindOffered(k, agop)) {
    tell(kNotOffered, shell::vxmemloc(k) + "~" + column);
    return false;
  }
  const ItemFacts facts = lookUp(item);
  // A column with the aggregate "Count" is a number whatever the item's type, so a text item
  // counted per row may still be summed.
  if (trimmed(agop) != "Count" && !facts.numeric) {
    tell(kNotOffered, shell::vxmemloc(k) + "~" + column);
    return false;
  }
  if (!facts.nullable) return true;
  if (k == "W-Avg") {
    if (shell::flagSetting("pg_nullinwgtavg", true)) return true;
    shell::msgsvcverify(kNoNullsInWeight, "OK", "%C1% may hold nulls, so it cannot be a weighted average.");
    tell(kNoNullsInWeight, column);
    return false;
  }
  // This is a warning, not a refusal: the calculation is accepted whether or not the message is
  // shown.
  if (shell::flagSetting("vx_WarnNullsInSubtotals")) {
    shell::msgsvcverify(kNullsWarning, "OK",
                        "%C1% may hold nulls.|Records without a value are left out of its group calculations.");
    tell(kNullsWarning, column);
  }
  return true;
}

bool formatAccepted(std::string_view option, bool grandTotal) {
  if (!grandTotal || trimmed(option) == "New page") return true;
  shell::msgsvcverify(kNoGrandTotalFormats, "OK", "The grand total takes no format option but New page.");
  tell(kNoGrandTotalFormats);
  return false;
}

std::string vxwgtavg(std::string_view item, int cl_pckfrm, const WeightWindow& window) {
  rt::Session& s = rt::session();
  rt::WorkArea* dict = s.find(kDictionary);
  if (!dict || !dict->used()) return "";
  // 1
  const int former = s.selected();
  const uint32_t record = s.area(former).used() ? s.area(former).recno() : 0;
  // Declared before the two filters, this is destroyed after them, so the record is restored once
  // they are gone, on every way out. Errors are caught because an exception leaving a destructor
  // would end the program.
  struct PutBack {
    int area;
    uint32_t record;
    ~PutBack() {
      try {
        rt::session().select(area);
        if (rt::session().area(area).used()) shell::vxgorecn(record);
      } catch (const rt::Error&) {
      }
    }
  } putBack{former, record};
  const bool nullsAllowed = shell::flagSetting("pg_nullinwgtavg", true);
  const std::string averaged(item);
  rt::WorkArea& d = *dict;
  StackedFilter dictFilter(d, [&d, averaged, nullsAllowed] {
    const ItemFacts f = factsOf(d);
    return f.numeric && !sameName(textOf(d.get("rdi_name")), averaged) && !f.aggregate &&
           (!f.nullable || nullsAllowed);
  });
  // 2
  rt::WorkArea* queried = s.find(kQueriedItems);
  if (queried && !queried->used()) queried = nullptr;
  // The filter below refers to this set, so the set must be declared first in order to outlive it.
  std::set<std::string> withoutNulls;
  std::optional<StackedFilter> queriedFilter;
  if (queried) {
    // The dictionary filter is already in force, so this loop meets just the possible weights and
    // collects the names of those without nulls. Names are upper-cased here and in the lookup
    // below, which makes the match independent of case.
    for (d.goTop(); !d.eof(); d.skip())
      if (!isTrue(d.get("rdi_nullok"))) withoutNulls.insert(upper(trimmed(textOf(d.get("rdi_name")))));
    rt::WorkArea& q = *queried;
    queriedFilter.emplace(q, [&q, &withoutNulls, averaged] {
      const std::string key = textOf(q.get("key"));
      return trimmed(textOf(q.get("fagop"))).empty() && !sameName(key, averaged) &&
             withoutNulls.count(upper(trimmed(key))) > 0;
    });
  }
  // 3
  rt::WorkArea& offered = queried && cl_pckfrm == 1 ? *queried : d;
  if (!anyVisible(offered) && (isSummary() || !queried)) {
    shell::msgsvcverify(kNoWeights, "OK", "Sorry, there are no weights to choose from for %C1%.");
    tell(kNoWeights, trimmed(item));
    return "";
  }
  // 4
  if (queried) anyVisible(*queried);
  anyVisible(d);
  s.select(queried ? queried->number() : d.number());
  if (!(window ? window() : weightWindow())) return "";
  // The dialog answers through the selected area: its number tells which table, and so which
  // field, holds the name. The name is read before the return, because leaving the function moves
  // the selection and the record back.
  rt::WorkArea& shown = s.area(s.selected());
  if (!shown.used() || shown.eof()) return "";
  std::string chosen;
  if (queried && shown.number() == queried->number())
    chosen = trimmed(textOf(shown.get("key")));
  else if (shown.number() == d.number())
    chosen = trimmed(textOf(shown.get("rdi_name")));
  // 5 (the filters and the area on leaving)
  return chosen;
}

}  // namespace editor
