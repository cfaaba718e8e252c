/*
 * Runs a visit to the grouping options of a request, where calculations and format options are
 * attached to group breaks. The lines rest in the cursor kCalcLines; load_popup moves those of the
 * current view into list_ as indented texts, the user's acts edit these texts, and unload_popup
 * parses them back. In the list a line's group follows from the number of break lines above it, so
 * cal_selwhen restores order and indents after a move. The available rows come from one of three
 * tables chosen by view and source. ok unloads the list, and finish commits the cursor if
 * something changed, then closes the working cursors.
 */
#include "editor/vxreqcal.h"

#include <algorithm>

#include "editor/dataitems.h"
#include "editor/linetext.h"
#include "editor/pagesteps.h"
#include "editor/requestvalues.h"
#include "editor/textdialogs.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/addag.h"
#include "shell/charwin.h"
#include "shell/forms.h"
#include "shell/msgsvc.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/windows.h"

namespace editor {

namespace {

using model::beginsWith;
using model::sameName;
using namespace linetext;
using rt::Value;
using shell::text::trimRight;
using shell::text::upper;

constexpr const char* kDictionary = "Rpt_Ditem";
constexpr const char* kFormats = "VX_Formats";
constexpr size_t kKeyWidth = 28;
// These texts are both what the list shows and the key of a Form line. cal_selwhen compares with
// "New page" and cal_addone with kLinesOption, so a changed wording must be changed there too.
constexpr const char* kFormatOptions[] = {"New page",        "Reset page #", "No group header", "No group footer",
                                          "Repeat hdr if grp continues", kLinesOption};
constexpr const char* kKinds[] = {"Sum", "Min", "Max", "Avg", "Count", "W-Avg", "Variance", "Std Dev"};

constexpr std::string_view kChooseAggregate = "You must choose one of the agg";
constexpr std::string_view kBreaksStay = "Group Break bars may not be de";
constexpr std::string_view kGroupsUnsupported = "WARNING: Groups may not be sup";
constexpr std::string_view kInRequest = "In Request";

void addMessages() {
  shell::msgsvcverify(kChooseAggregate, "OK",
                      "You must choose one of the aggregate buttons to add a calculation on this item.");
  shell::msgsvcverify(kBreaksStay, "OK", "Group Break bars may not be deleted.");
  shell::msgsvcverify(kInRequest, "TEXT", "In %C1%");
}

void tell(std::string_view key, std::string_view values = {}) {
  shell::msgsvc(Value::text(std::string(key)), Value::text(std::string(values)));
}

void beep() {
  if (rt::current().hasHost()) rt::current().host().beep();
}

bool isSummary() {
  return trimmed(RequestValues().text("rq_reqtype")) == trimmed(shell::textSetting("lb_summary", "Summary"));
}

// A missing, null or out-of-range number gives the fallback, and a fraction is cut off. With
// fallback 1 and highest 2, a stored 5 gives 1 and a stored 2 gives 2.
int viewOf(const RequestValues& v, std::string_view name, int fallback, int highest) {
  const Value x = v.value(name);
  if (!x.isNumeric() || x.isNull()) return fallback;
  const int n = static_cast<int>(x.asNumber());
  return n >= 1 && n <= highest ? n : fallback;
}

void closeCursor(const char* alias) {
  rt::Session& s = rt::session();
  if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
}

std::string kindOf(const CalcLine& l) {
  return upper(trimmed(l.bartype));
}

// The kind a view shows: the calculations view all but format lines, the formatting view all but
// calculation lines, the show-all view all.
bool shownIn(int view, const CalcLine& l) {
  // Break lines pass in all views, because the list cannot place the other lines without them.
  if (view == CalcOptionsForm::c_calcs) return l.bartype != "Form";
  if (view == CalcOptionsForm::c_formats) return l.bartype != "Calc";
  return true;
}

// A list line read back, as VX_Select keeps it.
CalcLine readBack(CalcWorkingLines& reader, const std::string& text, int group = 0) {
  // reader is scratch space: parsing overwrites its cl_ fields, so callers pass a copy of the
  // rules. The text does not tell the group by itself, which is why the caller supplies it.
  reader.cal_parse(text);
  return {group,
          reader.cl_bartype,
          std::string(trimRight(reader.cl_key)),
          reader.cl_fagop,
          reader.cl_cagop,
          std::string(trimRight(reader.cl_weight)),
          reader.cl_lines};
}

std::string promptOf(const CalcWorkingLines& rules, const CalcLine& l, size_t indent) {
  return rules.cal_prompt(l.bartype, l.key, l.fagop, l.cagop, l.weight, indent, l.lines);
}

// The rows of VX_Select put in the order of group and kind.
std::vector<CalcLine> orderedLines() {
  std::vector<CalcLine> all = CalcWorkingLines::lines();
  // BREAK sorts before CALC and CALC before FORM, so a group's break line comes ahead of its
  // lines. The sort is stable and keeps the former order among lines of the same group and kind.
  std::stable_sort(all.begin(), all.end(), [](const CalcLine& a, const CalcLine& b) {
    if (a.grp_no != b.grp_no) return a.grp_no < b.grp_no;
    return kindOf(a) < kindOf(b);
  });
  return all;
}

void rewriteLines(const std::vector<CalcLine>& lines) {
  rt::WorkArea* area = rt::session().find(kCalcLines);
  if (!area || !area->used()) return;
  // The cursor is emptied first, so the caller must pass the complete contents and not just
  // additions. If the cursor is not open, nothing happens.
  area->zap();
  for (const CalcLine& l : lines) CalcWorkingLines::addLine(l);
}

// The request's own items for calculations, in the order of the item's sort prefix and key.
void makeQueried(size_t keylen) {
  RequestValues v;
  struct Row {
    std::string name, key, agop, order;
  };
  std::vector<Row> rows;
  // Looks only for a row without an aggregate. An item listed as a Sum may therefore still be
  // offered in its plain form when it is also a sort item.
  auto present = [&rows](std::string_view key) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const Row& r) { return sameName(r.key, key) && trimmed(r.agop).empty(); });
  };
  auto offer = [&rows](std::string key, std::string agop, std::string name) {
    DataItems items;
    const bool found = items.open() && items.findName(key);
    const bool numeric = found && upper(items.text("rdi_fldtyp")) == "N";
    // Calculations need numbers. An item that is not numeric, or is not found in the dictionary,
    // gets in only as a Count.
    if (!numeric && agop != "Count") return;
    // The separator \x01 sorts below printable characters, so prefix A comes before prefix AB
    // whatever the keys are. The order is built here because key is moved away in the next
    // statement.
    const std::string order = upper(found ? items.text("rdi_srtprf") : std::string()) + "\x01" + upper(key);
    rows.push_back({std::move(name), std::move(key), std::move(agop), order});
  };
  for (size_t i = 1; i <= countOf(v, "fld_cnt"); ++i) {
    const std::string key = std::string(trimRight(textOf(v.element("fld_key", i))));
    const std::string agop = trimmed(textOf(v.element("fld_agop", i)));
    if (trimmed(key).empty()) continue;
    offer(key, agop, trimmed(shell::Add_ag(key, agop)));
  }
  for (size_t i = 1; i <= countOf(v, "srt_cnt"); ++i) {
    const std::string key = std::string(trimRight(textOf(v.element("srt_key", i))));
    if (!trimmed(key).empty() && !present(key)) offer(key, "", trimmed(key));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.order < b.order; });

  rt::Session& s = rt::session();
  const int former = s.selected();
  // A cursor left under this alias is closed before the new one is created. The selected area is
  // put back at the end, as creating a cursor may change it.
  closeCursor(kQueriedItems);
  auto field = [](const char* name, size_t width) {
    return rt::FieldDef{.name = name, .type = 'C', .width = static_cast<int>(width)};
  };
  rt::WorkArea& q =
      s.createCursor(kQueriedItems, {field("RDI_NAME", keylen), field("KEY", kKeyWidth), field("FAGOP", 5)});
  for (const Row& r : rows) {
    q.appendBlank();
    q.replace("rdi_name", Value::text(fitted(r.name, keylen)));
    q.replace("key", Value::text(fitted(r.key, kKeyWidth)));
    q.replace("fagop", Value::text(fitted(r.agop, 5)));
  }
  q.goTop();
  s.select(former);
}

// Both columns get the same text: requery shows rdi_name and hands format to cal_addone as the
// option.
void makeFormats(size_t keylen) {
  rt::Session& s = rt::session();
  const int former = s.selected();
  closeCursor(kFormats);
  auto field = [](const char* name, size_t width) {
    return rt::FieldDef{.name = name, .type = 'C', .width = static_cast<int>(width)};
  };
  rt::WorkArea& f = s.createCursor(kFormats, {field("RDI_NAME", keylen), field("FORMAT", keylen)});
  for (const char* option : kFormatOptions) {
    f.appendBlank();
    f.replace("rdi_name", Value::text(fitted(option, keylen)));
    f.replace("format", Value::text(fitted(option, keylen)));
  }
  f.goTop();
  s.select(former);
}

// The module's answer to the window-placement hook while a visit runs; the hook that was there before
// answers again when the visit ends, however it ends.
class DisplayHook {
 public:
  // windows_ is declared before former_ and so is bound first; former_ then copies the hook before
  // the body replaces it.
  DisplayHook() : windows_(rt::current().get<shell::OpenWindows>()), former_(windows_.onDisplay) {
    windows_.onDisplay = [](const std::string&) { warnGroupsUnsupported(); };
  }
  ~DisplayHook() { windows_.onDisplay = former_; }
  DisplayHook(const DisplayHook&) = delete;
  DisplayHook& operator=(const DisplayHook&) = delete;

 private:
  shell::OpenWindows& windows_;
  std::function<void(const std::string&)> former_;
};

}  // namespace

void warnGroupsUnsupported() {
  RequestValues v;
  const std::string type = trimmed(v.text("out_type"));
  // Output types that begin with Report get no warning. For others, a blank type included, one
  // true entry in srt_grp is enough to give it.
  if (beginsWith(type, "Report")) return;
  bool grouped = false;
  for (size_t i = 1; i <= v.length("srt_grp") && !grouped; ++i) grouped = isTrue(v.element("srt_grp", i));
  if (grouped) tellGroupsUnsupported(type);
}

void tellGroupsUnsupported(std::string_view outType) {
  shell::msgsvcverify(kGroupsUnsupported, "OK", "WARNING: Groups may not be supported by the %C1% output.");
  tell(kGroupsUnsupported, trimmed(outType));
}

std::string requestItemsCaption() {
  addMessages();
  const std::string word = shell::textSetting("lb_request", "Request");
  std::string words;
  // A failing message service must not keep the page from opening, so an error or a blank answer
  // falls back to "In " and the word. The leading \< marks the next letter as the hot key, as in
  // FoxPro captions.
  try {
    words = textOf(shell::msgsvc(Value::text(std::string(kInRequest)), Value::text(word)));
  } catch (const rt::Error&) {
  }
  if (trimmed(words).empty()) words = "In " + word;
  return "\\<" + words;
}

// ---- keeping the list in shape ----

bool cal_selwhen(CalcList& list, const CalcWorkingLines& rules) {
  // Brings the list back into a valid shape after a selection or a move and keeps the selection in
  // step. The result is true when a format line had to leave the grand total.
  std::vector<CalcListLine>& lines = list.lines;
  // 1
  if (list.selpos == 0 || lines.empty()) return false;
  list.selpos = std::min(list.selpos, lines.size());
  CalcWorkingLines reader = rules;
  const size_t n = rules.cl_grpcnt;
  auto kind = [&](size_t i) {
    reader.cal_parse(lines[i].line);
    return reader.cl_bartype;
  };
  // A break line's group follows from its indent, which its text keeps wherever it is moved.
  auto groupOf = [&](size_t i) { return n - std::min(n, CalcWorkingLines::indentOf(lines[i].line)); };
  // Answers lines.size() when the group has no break line; the callers test for that before they
  // use the index.
  auto breakOf = [&](size_t g) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (kind(i) == "Break" && groupOf(i) == g) return i;
    return lines.size();
  };
  // The target index counts after the removal: moving index 1 to 3 in A B C D gives A C D B. The
  // fresh number no longer matches a loaded position, which unload_popup takes as a change.
  auto move = [&](size_t from, size_t to) {
    CalcListLine l = std::move(lines[from]);
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from));
    l.number = ++list.barno;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(to), std::move(l));
  };
  // 2
  if (const size_t first = breakOf(1); first < lines.size() && first != 0) {
    move(first, 0);
    // The break of group 1 must lead the list. If the line that had been put above it was
    // selected, it is now second and stays selected; otherwise the selection goes to the first
    // bar.
    list.selpos = list.selpos == 1 ? 2 : 1;
  }
  // 3
  const size_t sel = list.selpos - 1;
  if (kind(sel) == "Break") {
    const size_t g = groupOf(sel);
    // A selected break must stay between its neighbours. Dragged above the break of the next inner
    // group it lands just behind that one, and dragged below the next outer one it lands just
    // before it.
    const size_t inner = g > 1 ? breakOf(g - 1) : lines.size();
    const size_t outer = g > 1 && g < n ? breakOf(g + 1) : lines.size();
    if (inner < lines.size() && sel < inner) {
      move(sel, inner);
      list.selpos = inner + 1;
    } else if (outer < lines.size() && sel > outer) {
      move(sel, outer);
      list.selpos = outer + 1;
    }
  }
  // 4
  bool movedOut = false;
  // expected is the indent due at the current place: it starts at the group count and drops by one
  // at a break. With three groups, lines after the first break get 2, and lines after the third
  // get 0.
  size_t expected = n, grandTotal = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const CalcLine l = readBack(reader, lines[i].line);
    if (l.bartype == "Break") {
      if (expected > 0) --expected;
      if (expected == 0 && grandTotal == lines.size()) grandTotal = i;
      continue;
    }
    // Past the grand total break, New page is the one format option that may stay. Others go back
    // in front of that break with indent 1, the place of the last real group.
    if (expected == 0 && n > 1 && l.bartype == "Form" && trimmed(l.key) != "New page") {
      lines[i].line = promptOf(rules, l, 1);
      move(i, grandTotal);
      // The selection follows the moved line. A selected line between the grand total and the old
      // place has slid down by one, so its position is raised.
      if (list.selpos == i + 1)
        list.selpos = grandTotal + 1;
      else if (list.selpos > grandTotal && list.selpos <= i)
        ++list.selpos;
      // The insertion pushed the grand total break down by one; without this the next moved line
      // would land before the one just moved.
      ++grandTotal;
      movedOut = true;
      continue;
    }
    const std::string& text = lines[i].line;
    const size_t indent = CalcWorkingLines::indentOf(text);
    // A wrong indent, or a text of nothing but blanks, has the line written again for its present
    // group. The new number makes unload_popup report the change.
    if (indent != expected || indent >= text.size()) {
      lines[i].line = promptOf(rules, l, expected);
      lines[i].number = ++list.barno;
    }
  }
  return movedOut;
}

// ---- the visit ----

CalcOptionsForm::CalcOptionsForm() {
  addMessages();
  RequestValues v;
  rt::Session& s = rt::session();
  // 1
  summary_ = isSummary();
  wl_.cl_opt = viewOf(v, "cal_opt", c_calcs, c_all);
  wl_.cl_addto = viewOf(v, "cal_addto", 1, 2);
  // A stored 0 is what cal_show sets in the show-all view. viewOf would turn it into 1, so it is
  // put back here.
  if (v.value("cal_addto").isNumeric() && v.number("cal_addto") == 0) wl_.cl_addto = 0;
  // A summary request picks from its own items whatever was stored; pickFromEnabled keeps that
  // choice closed.
  cl_pckfrm = cl_waspckfrm = summary_ ? 1 : viewOf(v, "cal_pckfrm", 1, 2);
  cl_keylen = kKeyWidth + (summary_ ? 7 : 0);
  formerArea_ = s.selected();
  // 2
  makeQueried(cl_keylen);
  // The lambda holds the pointer to the dictionary's work area, so that area must stay open until
  // finish resets numericOnly_.
  if (rt::WorkArea* dict = s.find(kDictionary); dict && dict->used())
    numericOnly_.emplace(*dict, [dict] { return upper(trimmed(textOf(dict->get("rdi_fldtyp")))) == "N"; });
  // 3
  wl_.prepare();
  // Taken before load_popup moves lines out of the cursor, so this is the full state at entry.
  // keepUnchangeable takes from it the kinds the user may not change.
  entryLines_ = CalcWorkingLines::lines();
  // One slot more than there are groups lets a group number serve directly as the index; slot 0 is
  // not filled by load_popup.
  cl_grpbars.assign(wl_.cl_grpcnt + 1, 0);
  // 4
  load_popup();
  // 5
  makeFormats(cl_keylen);
  list_.selpos = list_.lines.empty() ? 0 : 1;
  cl_avlpos = 1;
  cl_change = false;
  // 6
  cl_title = pageTitle(" Grouping Options for ");
  // The rights, on entry whatever window shows the visit.
  const bool full = shell::fullAccessLevel();
  mayCalcs_ = full || shell::flagSetting("pf_grpopt");
  mayFormats_ = full || shell::flagSetting("pf_brkopt");
  const bool fresh = v.flag("ed_new") || trimmed(v.text("rq_name")).empty();
  // A locked part takes both rights away, and full access does not override it. A new or unnamed
  // request is passed on as fresh.
  if (model::partLocked(v.flag("rq_locksrt"), v.text("rq_user"), fresh)) mayCalcs_ = mayFormats_ = false;
  readOnly_ = !mayCalcs_ && !mayFormats_;
  okEnabled_ = !readOnly_;
  headerLines = [] { return vxhdrlin(); };
  // 7
  selectAvailableTable();
  requery();
}

CalcOptionsForm::~CalcOptionsForm() {
  // An exception must not leave a destructor. After a visit that ended normally, finished_ makes
  // this call do nothing.
  try {
    finish();
  } catch (...) {
  }
}

void CalcOptionsForm::cal_readwhen() {
  RequestValues v;
  // 1
  if (v.exists("ed_locked") && !v.flag("ed_locked")) okEnabled_ = false;
  // 3
  const int entered = wl_.cl_opt;
  if (!readOnly_) {
    // A user with one of the two rights is taken to the view that right allows; without either,
    // the view stays as stored.
    if (!mayCalcs_) wl_.cl_opt = c_formats;
    if (!mayFormats_) wl_.cl_opt = c_calcs;
  }
  // The list was loaded for the view at entry, so its lines go back to the cursor before the new
  // view takes its own.
  if (wl_.cl_opt != entered) {
    unload_popup();
    load_popup();
  }
  // 4
  requestItemsCaption_ = editor::requestItemsCaption();
  // 5
  shell::vxhilite();
  cal_show();
}

bool CalcOptionsForm::viewEnabled(int view) const {
  if (readOnly_) return false;
  if (view == c_calcs) return mayCalcs_;
  if (view == c_formats) return mayFormats_;
  // The show-all view mixes both kinds of line and therefore needs both rights.
  return mayCalcs_ && mayFormats_;
}

bool CalcOptionsForm::availableEnabled() const {
  return wl_.cl_opt == c_calcs ? mayCalcs() : wl_.cl_opt == c_formats && mayFormats();
}

bool CalcOptionsForm::pickFromEnabled() const {
  return wl_.cl_opt == c_calcs && !summary_ && mayCalcs();
}

// Adding to all groups differs from adding to one only when there is more than one group.
bool CalcOptionsForm::addToEnabled() const {
  return wl_.cl_opt == c_calcs && wl_.cl_grpcnt > 1 && mayCalcs();
}

void CalcOptionsForm::cal_show() {
  if (wl_.cl_opt == c_calcs) {
    cl_avlprmt = "Show Data Items:";
    cl_selprmt = "Add Calculations to:";
    // The other views overwrite cl_pckfrm, so the user's last choice is kept in cl_waspckfrm and
    // comes back here.
    cl_pckfrm = cl_waspckfrm;
  } else if (wl_.cl_opt == c_formats) {
    wl_.cl_addto = 1;
    cl_pckfrm = 2;
    cl_avlprmt = "Formatting Options:";
    cl_selprmt = "Apply Option to:";
  } else {
    wl_.cl_addto = 0;
    cl_pckfrm = 0;
  }
  // The order matters: the table depends on the settings above, the rows on the table, and the
  // highlighted position on the rows.
  selectAvailableTable();
  requery();
  cal_avlwhen();
}

// The show-all view keeps the table of the view before it and picks one itself only when none has
// been set.
void CalcOptionsForm::selectAvailableTable() {
  if (wl_.cl_opt == c_formats)
    avlTable_ = kFormats;
  else if (wl_.cl_opt == c_calcs)
    avlTable_ = cl_pckfrm == 1 ? kQueriedItems : kDictionary;
  else if (avlTable_.empty())
    avlTable_ = cl_pckfrm == 2 ? kDictionary : kQueriedItems;
}

void CalcOptionsForm::requery() {
  rows_.clear();
  rt::WorkArea* area = rt::session().find(avlTable_);
  if (!area || !area->used()) return;
  // The walk moves the record pointer of a table others may be using, so the place is remembered
  // and restored below. If it stood at the end or the record is out of range, the table goes to
  // its top.
  const uint32_t record = area->recno();
  const bool atEnd = area->eof();
  const bool formats = avlTable_ == kFormats, queried = avlTable_ == kQueriedItems;
  for (area->goTop(); !area->eof(); area->skip()) {
    AvailableRow r;
    const std::string name = std::string(trimRight(textOf(area->get("rdi_name"))));
    // A leading backslash marks a row that is shown but cannot be chosen, and the mark itself is
    // not shown.
    r.separator = name.starts_with('\\');
    r.shown = r.separator ? name.substr(1) : name;
    if (formats) {
      r.format = trimmed(textOf(area->get("format")));
    } else if (queried) {
      r.key = std::string(trimRight(textOf(area->get("key"))));
      r.agop = trimmed(textOf(area->get("fagop")));
    } else {
      // In the dictionary the name is itself the key, and the row carries no aggregate.
      r.key = name;
    }
    rows_.push_back(std::move(r));
  }
  if (!atEnd && record >= 1 && record <= area->table().recordCount())
    area->goTo(record);
  else
    area->goTop();
}

// Null for a separator or a position outside the rows. The pointer goes into rows_ and is invalid
// once requery has run.
const CalcOptionsForm::AvailableRow* CalcOptionsForm::currentRow() const {
  if (cl_avlpos < 1 || cl_avlpos > rows_.size()) return nullptr;
  const AvailableRow& r = rows_[cl_avlpos - 1];
  return r.separator ? nullptr : &r;
}

bool CalcOptionsForm::cal_avlwhen() {
  // 3
  if (cl_avlpos == 0) cl_avlpos = 1;
  while (cl_avlpos <= rows_.size() && rows_[cl_avlpos - 1].separator) ++cl_avlpos;
  // Running past the end over separators puts the position back on the last row. If that row is a
  // separator too, the result is false.
  if (cl_avlpos > rows_.size()) cl_avlpos = rows_.empty() ? 1 : rows_.size();
  // 2, 5
  return currentRow() != nullptr;
}

bool CalcOptionsForm::kindEnabled(std::string_view kind) const {
  if (wl_.cl_opt != c_calcs || !mayCalcs()) return false;
  // Count needs no item, so it is offered even when no row is highlighted. Min and Max take any
  // item, and the rest depend on the aggregate the row already has.
  if (kind == "Count") return true;
  const AvailableRow* row = currentRow();
  if (!row) return false;
  if (kind == "Min" || kind == "Max") return true;
  return kindOffered(kind, row->agop);
}

std::string CalcOptionsForm::visible(const std::string& line) const {
  return std::string(rt::chars::slice(line, 0, wl_.cl_promptwidth));
}

// ---- the list and VX_Select ----

void CalcOptionsForm::load_popup() {
  const std::vector<CalcLine> all = orderedLines();
  const size_t n = wl_.cl_grpcnt;
  list_.lines.clear();
  list_.barno = 0;
  list_.selpos = 1;
  cl_avlpos = 1;
  std::vector<CalcLine> stay;
  for (const CalcLine& l : all) {
    // Break lines go into the list and also stay in the cursor, because unload_popup does not
    // write them back. Hidden lines stay in the cursor alone.
    if (l.bartype == "Break" || !shownIn(wl_.cl_opt, l)) stay.push_back(l);
    if (!shownIn(wl_.cl_opt, l)) continue;
    // With three groups, a line of group 1 gets indent 2 and one of group 3 gets 0. Group numbers
    // outside the range are held to it.
    const size_t indent = n - std::min<size_t>(n, static_cast<size_t>(std::max(0, l.grp_no)));
    list_.lines.push_back({++list_.barno, promptOf(wl_, l, indent)});
    if (l.bartype == "Break" && l.grp_no >= 1 && static_cast<size_t>(l.grp_no) < cl_grpbars.size())
      cl_grpbars[static_cast<size_t>(l.grp_no)] = list_.barno;
  }
  rewriteLines(stay);
  if (list_.lines.empty()) list_.selpos = 0;
}

void CalcOptionsForm::unload_popup() {
  std::vector<CalcLine> all = CalcWorkingLines::lines();
  int group = 0;
  CalcWorkingLines reader = wl_;
  for (size_t pos = 1; pos <= list_.lines.size(); ++pos) {
    const CalcListLine& entry = list_.lines[pos - 1];
    if (entry.number != pos) cl_change = true;
    CalcLine l = readBack(reader, entry.line);
    // The group comes from counting breaks and not from the indent: in break, Calc, break, Calc
    // the second Calc gets group 2. A line above the first break gets group 0.
    if (l.bartype == "Break") {
      ++group;
      continue;
    }
    l.grp_no = group;
    all.push_back(std::move(l));
  }
  rewriteLines(all);
  // Emptied so that a second unload cannot add the same lines to the cursor again.
  list_.lines.clear();
  list_.selpos = 0;
}

// ---- the user's acts ----

bool CalcOptionsForm::chooseView(int view) {
  if (view < c_calcs || view > c_all || !viewEnabled(view) || view == wl_.cl_opt) return false;
  // Set before load_popup, which chooses its lines by the view; unload_popup does not look at it
  // and returns the old list whole.
  wl_.cl_opt = view;
  cl_change = true;
  unload_popup();
  load_popup();
  list_.selpos = list_.lines.empty() ? 0 : 1;
  cl_avlpos = 1;
  cal_show();
  return true;
}

bool CalcOptionsForm::choosePickFrom(int pckfrm) {
  if (!pickFromEnabled() || (pckfrm != 1 && pckfrm != 2)) return false;
  cl_pckfrm = pckfrm;
  // pckfrm_val
  if (wl_.cl_opt == c_calcs) cl_waspckfrm = cl_pckfrm;
  selectAvailableTable();
  cl_avlpos = 1;
  requery();
  cal_avlwhen();
  return true;
}

bool CalcOptionsForm::chooseAddTo(int addto) {
  if (!addToEnabled() || (addto != 1 && addto != 2)) return false;
  wl_.cl_addto = addto;
  cl_change = true;
  cal_show();
  return true;
}

void CalcOptionsForm::highlightAvailable(size_t row) {
  if (row >= 1 && row <= rows_.size()) cl_avlpos = row;
  cal_avlwhen();
}

// Activating a row adds it only in the formatting view. In the calculations view a row does not
// tell which aggregate is meant, so the user is asked to press one of the buttons.
bool CalcOptionsForm::availableActivated() {
  if (!availableEnabled()) return false;
  if (wl_.cl_opt == c_formats) {
    const AvailableRow* row = currentRow();
    return row && cal_addone(row->format);
  }
  beep();
  tell(kChooseAggregate);
  return false;
}

bool CalcOptionsForm::cal_addone(std::string_view what) {
  CalcLine made;
  if (wl_.cl_opt == c_calcs) {
    // 1
    const std::string kind = trimmed(what);
    if (!mayCalcs() || !kindEnabled(kind)) return false;
    std::string key, agop, weight;
    if (kind != "Count") {
      const AvailableRow* row = currentRow();
      if (!row) return false;
      // Copied out of the row because requery below empties rows_ and leaves row pointing at
      // nothing.
      key = row->key;
      agop = row->agop;
      if (!calculationAccepted(kind, key, agop)) {
        requery();
        return false;
      }
      if (kind == "W-Avg") {
        weight = vxwgtavg(key, cl_pckfrm, weights);
        requery();
        // An empty weight means none was chosen, and a weighted average without one is not added.
        if (weight.empty()) return false;
      }
    }
    made = {0, "Calc", key, agop, kind, weight, 0};
  } else if (wl_.cl_opt == c_formats) {
    // 2
    const std::string option = trimmed(what);
    if (!mayFormats() || option.empty()) return false;
    int lines = 0;
    // This option carries a number of lines. Zero, also given when headerLines is not set, adds
    // nothing.
    if (option == kLinesOption) {
      lines = headerLines ? headerLines() : 0;
      if (lines == 0) {
        requery();
        return false;
      }
    }
    made = {0, "Form", option, "", "", "", lines};
  } else {
    return false;
  }
  if (!place(made)) return false;
  // 5
  cl_change = true;
  cal_show();
  return true;
}

bool CalcOptionsForm::place(const CalcLine& line) {
  std::vector<CalcListLine>& lines = list_.lines;
  const size_t n = wl_.cl_grpcnt;
  CalcWorkingLines reader = wl_;
  // 3
  if (wl_.cl_addto == 2 && wl_.cl_opt == c_calcs) {
    // Puts the line at the end of a group, just before the break of the next one. With three
    // groups and g = 1 that is the break indented by 1; for g = 3 no break fits and the line goes
    // to the end of the list.
    for (size_t g = 1; g <= n; ++g) {
      size_t at = lines.size();
      for (size_t i = 0; i < lines.size(); ++i) {
        reader.cal_parse(lines[i].line);
        if (reader.cl_bartype == "Break" && CalcWorkingLines::indentOf(lines[i].line) + g + 1 == n) {
          at = i;
          break;
        }
      }
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), {++list_.barno, promptOf(wl_, line, n - g)});
      list_.selpos = at + 1;
    }
    if (n == 0) return false;
    return true;
  }
  // 4
  if (list_.selpos < 1 || list_.selpos > lines.size()) return false;
  // The new line takes the group of the selected line through its indent and goes directly below
  // it. Indent 0 tells formatAccepted that the place is the grand total.
  const size_t indent = CalcWorkingLines::indentOf(lines[list_.selpos - 1].line);
  if (line.bartype == "Form" && !formatAccepted(line.key, indent == 0)) return false;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(list_.selpos),
               {++list_.barno, promptOf(wl_, line, indent)});
  ++list_.selpos;
  return true;
}

bool CalcOptionsForm::cal_delone() {
  if (wl_.cl_opt == c_all) {
    beep();
    return false;
  }
  if (readOnly_ || (wl_.cl_opt == c_calcs ? !mayCalcs() : !mayFormats())) return false;
  if (list_.selpos < 1 || list_.selpos > list_.lines.size()) return false;
  CalcWorkingLines reader = wl_;
  reader.cal_parse(list_.lines[list_.selpos - 1].line);
  if (reader.cl_bartype == "Break") {
    tell(kBreaksStay);
    return false;
  }
  list_.lines.erase(list_.lines.begin() + static_cast<std::ptrdiff_t>(list_.selpos - 1));
  // After the last line is deleted the selection moves up to the new last one; otherwise it falls
  // on the line that took the place.
  if (list_.selpos > list_.lines.size()) list_.selpos = list_.lines.size();
  cl_change = true;
  cal_show();
  return true;
}

void CalcOptionsForm::select(size_t pos) {
  if (pos >= 1 && pos <= list_.lines.size()) list_.selpos = pos;
  if (readOnly_) return;
  if (cal_selwhen(list_, wl_)) (void)formatAccepted("", true);  // shows why the line went back
}

// The target is the position after the removal: moving 1 to 3 in A B C gives B C A. The following
// select may shift the line again to keep the list valid, and the result is true even then.
bool CalcOptionsForm::moveLine(size_t from, size_t to) {
  std::vector<CalcListLine>& lines = list_.lines;
  if (readOnly_ || from < 1 || to < 1 || from > lines.size() || to > lines.size() || from == to) return false;
  CalcListLine moved = std::move(lines[from - 1]);
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(from - 1));
  moved.number = ++list_.barno;
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(to - 1), std::move(moved));
  select(to);
  return true;
}

void CalcOptionsForm::ok() {
  if (!okEnabled_) return;
  cl_okcan = "OK";
  // The list must be back in the cursor before the visit ends, since finish clears list_ without
  // reading it.
  unload_popup();
}

void CalcOptionsForm::cancel() {
  cl_okcan = "Cancel";
}

void CalcOptionsForm::displayed() {
  shell::vxmovwnd(className());
}

// ---- the end of the visit ----

void CalcOptionsForm::keepUnchangeable() {
  // The cursor supplies the breaks and the kinds the user may change; the other kinds come from
  // the lines taken at entry. With both rights there is nothing to restore.
  if (mayCalcs_ && mayFormats_) return;
  std::vector<CalcLine> kept;
  for (const CalcLine& l : CalcWorkingLines::lines())
    if (l.bartype == "Break" || (l.bartype == "Calc" ? mayCalcs_ : mayFormats_)) kept.push_back(l);
  for (const CalcLine& l : entryLines_)
    if (l.bartype != "Break" && !(l.bartype == "Calc" ? mayCalcs_ : mayFormats_)) kept.push_back(l);
  rewriteLines(kept);
}

void CalcOptionsForm::finish() {
  if (finished_) return;
  // Set first, so that an error further down does not make the destructor run the ending a second
  // time.
  finished_ = true;
  // 9
  if (cl_okcan != "OK" || readOnly_ || !okEnabled_) cl_change = false;
  numericOnly_.reset();
  // 10
  if (cl_change) {
    keepUnchangeable();
    wl_.commit();
  }
  // 11
  list_.lines.clear();
  // The cursors are closed after the commit, because keepUnchangeable still reads and rewrites
  // kCalcLines.
  for (const char* alias : {kQueriedItems, kCalcLines, kFormats}) closeCursor(alias);
  rt::Session& s = rt::session();
  if (s.selected() != formerArea_) s.select(formerArea_);
}

// ---- the module ----

void vxreqcal() {
  auto frame = rt::current().names().pushFrame();
  // Declared before logic, so the local reference to the logic is released first and the former
  // hook comes back after that.
  DisplayHook hook;
  auto logic = std::make_shared<CalcOptionsForm>();
  shell::ObjectArgs args{Value::object(logic)};
  if (std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxreqcal_rdf", "vxformsrdf", args))
    form->showModal();
  // Called here and not left to the destructor, so that an error in the commit reaches the caller
  // instead of being swallowed. It also closes the cursors when no form could be made.
  logic->finish();
}

namespace {

const rt::FunctionRegistrar registerModule{{"VXREQCAL", 0, 0, [](std::vector<rt::CallArg>&) {
                                              vxreqcal();
                                              // True after OK and Cancel alike; it does not tell
                                              // whether something was changed.
                                              return Value::logical(true);
                                            }}};

}  // namespace

}  // namespace editor
