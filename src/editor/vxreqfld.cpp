/*
 * Runs one visit in which the user picks, orders, aggregates and hides a request's columns, and
 * writes the result when the visit ends with something to store. vxreqfld pushes a name frame and
 * then builds DataItemsForm, whose constructor turns the request values into an available and a
 * selected list. The actions change the members first and then publish, which copies them to the
 * fd_ names; only groupChanged reads names back. Selected entries live as formatted text lines, so
 * the code parses a line to learn its key, aggregate or print state. After the window closes,
 * writes decides whether commitDataItems runs.
 */
#include "editor/vxreqfld.h"

#include <algorithm>

#include "editor/dataitems.h"
#include "editor/edtbutton.h"
#include "editor/linetext.h"
#include "editor/pagesteps.h"
#include "editor/requestvalues.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "platform/adminprogram.h"
#include "reqmgr/menubtn.h"
#include "reqmgr/state.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using model::sameName;
using namespace linetext;
using rt::Value;

// An available row starts with the item name padded to this width, so cutting a row here gives the
// key for dictionary lookups and comparisons.
constexpr size_t kKeyWidth = 28;
constexpr size_t kGroupWidth = 50;
// Where the type and the sort prefix stand in a row of the page's available list.
constexpr size_t kRowType = 36, kRowPrefix = 37;
// Both texts serve as message keys: addMessages registers the full wording under them and
// fld_addone passes the same constants to msgsvc, so their odd spacing and cut ends must stay as
// they are.
constexpr std::string_view kAlreadySelected = " %C1%  is already in the Selec";
constexpr std::string_view kAggregateSelected = " %C1%  of  %C2% is alrea";

// The values of one visit, private to the module.
constexpr const char* kVisitValues[] = {"fd_avail",  "fd_backup",   "fd_groups",   "fd_avlcnt",  "fd_avlpos",
                                        "fd_wasavl", "fd_selpop",   "fd_cnt",      "fd_selpos",  "fd_barcnt",
                                        "fd_totwid", "fd_totwd2",   "fd_countok",  "fd_change",  "fd_okcan",
                                        "fd_title",  "fd_line1txt", "fd_line2txt", "was_varread"};

rt::Names& names() {
  return rt::current().names();
}

// The array has at least one element, so an empty list is published as a single blank row. Readers
// need the separate count, such as fd_avlcnt, to tell the two apart.
void setArray(const char* name, const std::vector<std::string>& rows) {
  rt::Array& a = names().dimension(name, std::max<size_t>(rows.size(), 1));
  a.fill(Value::text(""));
  for (size_t i = 0; i < rows.size(); ++i) a.at(i + 1) = Value::text(rows[i]);
}

// The cast drops any fraction, so 12.9 gives "12".
std::string number(double n) {
  return std::to_string(static_cast<long long>(n));
}

bool isCount(std::string_view agop) {
  return trimmed(agop) == "Count";
}
std::string countKey() {
  return trimmed(shell::textSetting("lb_count", "records in group"));
}

void addMessages() {
  shell::msgsvcverify(kAlreadySelected, "OK", "%C1% is already in the Selected list.");
  shell::msgsvcverify(kAggregateSelected, "OK", "%C1% of %C2% is already in the Selected list.");
}

// A request that is new or still has no name counts as fresh for the lock test.
bool readOnlyVisit(const RequestValues& v) {
  const bool fresh = v.flag("ed_new") || trimmed(v.text("rq_name")).empty();
  return model::partLocked(v.flag("rq_lockfld"), v.text("rq_user"), fresh);
}

// The dictionary's facts about an item the page's rules use.
struct Facts {
  std::string type, desc;
  bool aggregate = false, line2 = false;
};
// Accepts a whole available row or a bare key, since only the first 28 characters are used. The
// result is empty when the table cannot be opened, the key is blank or the item is unknown, and
// callers treat all three alike.
std::optional<Facts> facts(std::string_view row) {
  DataItems items;
  const std::string key = trimmed(shell::text::upper(fitted(row, kKeyWidth)));
  if (!items.open() || key.empty() || !items.findName(key)) return std::nullopt;
  return Facts{shell::text::upper(items.text("rdi_fldtyp")), items.text("rdi_desc"), items.flag("rdi_aggreg"),
               items.flag("rdi_line2")};
}

// The order of a row in the available list: its upper-case sort prefix, then its text, over 36 characters.
std::string orderOf(const std::string& row) {
  // The trimmed prefix is glued directly to the row, so a row with prefix "B" and name "ALPHA"
  // sorts as "BALPHA". A row without a prefix sorts by its own name.
  return fitted(shell::text::upper(trimmed(field(row, kRowPrefix, 8))) + row, 36);
}

}  // namespace

// ---- groups ----

ItemGroups::ItemGroups() : text_(trimmed(shell::textSetting("pf_groupfld", "rpt_ditem.rdi_group"))) {
  // A blank preference leaves expr_ empty, and of then returns a blank group for every item.
  if (text_.empty()) return;
  try {
    expr_.emplace(rt::Expr::compilePure(text_));
  } catch (const rt::Error& e) {
    report(e.message());
  }
}

std::string ItemGroups::of(std::string_view itemName) {
  if (!expr_) return {};
  DataItems items;
  // The lookup has to come before the evaluation, because the expression reads the fields of the
  // row the table stands on.
  if (!items.open() || trimmed(itemName).empty() || !items.findName(trimmed(itemName))) return {};
  try {
    return trimmed(textOf(expr_->eval()));
  } catch (const rt::Error& e) {
    // Error 3002 discards the expression, so later items get a blank group at once. After another
    // error the expression is kept and tried again on the next item.
    if (e.number() == 3002) expr_.reset();
    report(e.message());
    return {};
  }
}

// The flag is set before the host test, so a first fault without a host also uses up the single
// report.
void ItemGroups::report(const std::string& message) {
  if (reported_) return;
  reported_ = true;
  if (rt::current().hasHost()) tellStop("The item group expression " + text_ + " cannot be used: " + message);
}

// ---- the visit ----

DataItemsForm::DataItemsForm() : at_(fieldLinePositions()) {
  // The names become private in the frame vxreqfld has just pushed. This must come before the
  // first publish, so that its assignments reach the visit's own variables.
  for (const char* name : kVisitValues) names().declarePrivate(name);
  addMessages();
  registerFieldParser();
  RequestValues v;
  readOnly_ = readOnlyVisit(v);
  summary_ = trimmed(v.text("rq_reqtype")) == trimmed(shell::textSetting("lb_summary", "Summary"));

  // The available rows with their groups.
  buildItemLists();
  // avail_ and groupOf_ grow together and blank rows are skipped for both, so that an index means
  // the same item in each. backup_, copied from avail_ below, keeps that pairing with groupOf_.
  bool anyGroup = false;
  for (size_t i = 1; i <= v.length("rq_keyavl"); ++i) {
    const std::string row = textOf(v.element("rq_keyavl", i));
    if (trimmed(row).empty()) continue;
    const std::string group = groups_.of(shell::text::upper(fitted(row, kKeyWidth)));
    anyGroup = anyGroup || !group.empty();
    avail_.push_back(pageAvailableLine(row));
    groupOf_.push_back(fitted(group, kGroupWidth));
  }
  if (!anyGroup) {
    // This visit hides the group box; the preference keeps its setting.
    names().declarePrivate("pf_lshowGroup");
    names().assign("pf_lshowGroup", Value::logical(false));
  }
  backup_ = avail_;

  // The selected list: the stored columns numbered 1 to fld_cnt.
  const size_t stored = countOf(v, "fld_cnt");
  for (size_t n = 1; n <= stored; ++n) {
    const Value rpt = v.element("fld_rpt", n);
    // Only an explicit logical false hides a column; a null or non-logical value counts as shown.
    const bool shown = rpt.type() != rt::Type::Logical || rpt.isNull() || rpt.asLogical();
    const std::string agop = textOf(v.element("fld_agop", n));
    entries_.push_back({n, fld_prompt(textOf(v.element("fld_key", n)), agop, shown, at_)});
    // A request holds at most one Count column, so a stored one already rules out adding another.
    if (isCount(agop)) countok_ = false;
  }
  // barcnt_ is the last number given out and is not lowered on removal. With three stored columns
  // the next one added gets 4, and if that is removed, the one after gets 5.
  barcnt_ = stored;
  avlpos_ = hasRows() ? 1 : 0;
  skipSeparators();
  selpos_ = entries_.empty() ? 0 : 1;
  totals_ = {v.number("fld_totwid"), v.number("fld_totwd2")};
  title_ = pageTitle(" Data Items for ");
  publish();

  if (shell::flagSetting("rq_wizard")) {
    // The hooks capture this, which holds because wizard_ is a member and lives no longer than the
    // form.
    WizardPage::Hooks hooks;
    hooks.keep = [this] { ok(); };
    hooks.drop = [this] { cancel(); };
    hooks.shown = [this] { return wizardShown(); };
    // Preview and Finish commit as after OK, and the available list goes back into rq_keyavl without the
    // page's four blanks after the width.
    hooks.commit = [this] {
      // ok must run first, since writes looks at okcan_. The hook returns true even when there is
      // nothing to write.
      ok();
      if (!writes(true)) return true;
      commitDataItems(entries_, totals_);
      // Characters 1 to 32 hold the name, a blank and the width, and the type starts at character
      // 37, so joining the two slices drops exactly the four blanks between them.
      std::vector<Value> kept;
      for (const std::string& row : avail_)
        kept.push_back(Value::text(std::string(rt::chars::slice(row, 0, 32)) + std::string(rt::chars::slice(row, 36))));
      // An empty list is stored as one blank row, which the constructor skips when it reads
      // rq_keyavl again.
      if (kept.empty()) kept.push_back(Value::text(""));
      RequestValues().setArray("rq_keyavl", kept);
      return true;
    };
    wizard_.emplace(2, std::move(hooks));
  }
}

// The members are the master copy and the names only mirror them, so a method that changes a
// member must end in publish, directly or through avlposwhen.
void DataItemsForm::publish() const {
  setArray("fd_avail", avail_);
  setArray("fd_backup", backup_);
  setArray("fd_groups", groupOf_);
  setArray("fd_selpop", selectedLines());
  auto num = [](const char* name, double n) { names().assign(name, Value::number(n)); };
  auto flag = [](const char* name, bool b) { names().assign(name, Value::logical(b)); };
  num("fd_avlcnt", static_cast<double>(avail_.size()));
  num("fd_avlpos", static_cast<double>(avlpos_));
  num("fd_wasavl", static_cast<double>(wasavl_));
  num("fd_cnt", static_cast<double>(entries_.size()));
  num("fd_selpos", static_cast<double>(selpos_));
  num("fd_barcnt", static_cast<double>(barcnt_));
  num("fd_totwid", totals_.line1);
  num("fd_totwd2", totals_.line2);
  flag("fd_countok", countok_);
  flag("fd_change", change_);
  names().assign("fd_okcan", Value::text(okcan_));
  names().assign("fd_title", Value::text(title_));
  names().assign("was_varread", Value::text(wasVarread_));
  const Shown s = show_it();
  names().assign("fd_line1txt", Value::text(s.line1Caption));
  names().assign("fd_line2txt", Value::text(s.line2Caption));
}

std::vector<std::string> DataItemsForm::selectedLines() const {
  std::vector<std::string> out;
  for (const SelectedEntry& e : entries_) out.push_back(e.line);
  return out;
}

// Rows that begin with a backslash are dividers in the list; they cannot be highlighted or added.
bool DataItemsForm::separator(std::string_view row) {
  return row.starts_with('\\');
}

// Dividers and blank rows do not count, so a list holding nothing else is treated as empty
// although avail_ has elements.
bool DataItemsForm::hasRows() const {
  return std::any_of(avail_.begin(), avail_.end(),
                     [](const std::string& r) { return !separator(r) && !trimmed(r).empty(); });
}

std::string DataItemsForm::highlightedRow() const {
  return avlpos_ >= 1 && avlpos_ <= avail_.size() ? avail_[avlpos_ - 1] : std::string();
}

bool DataItemsForm::hideVisible() const {
  return shell::flagSetting("pf_exclude") || shell::fullAccessLevel();
}

bool DataItemsForm::dictionaryVisible() const {
  return (shell::fullAccessLevel() || shell::flagSetting("pf_ditemok")) && plat::adminProgramAvailable();
}

// ---- refresh ----

DataItemsForm::Shown DataItemsForm::show_it() const {
  Shown s;
  s.countEnabled = aggregateEnabled("Count");
  RequestValues v;
  // A missing ed_locked does not disable OK; only an existing one that is false does.
  s.okEnabled = !readOnly_ && !(v.exists("ed_locked") && !v.flag("ed_locked"));
  const std::string mark = shell::textSetting("gf_not_btn", "\xC2\xAC");
  s.hideCaption = "\\<Hide" + mark;
  // Without a current entry the button keeps the Hide caption and stays disabled. On a hidden
  // column it offers Show.
  if (selpos_ >= 1 && selpos_ <= entries_.size()) {
    s.hideEnabled = !readOnly_;
    if (!fld_parse(entries_[selpos_ - 1].line, at_).rpt) s.hideCaption = "\\<Show";
  }
  if (totals_.line2 == 0) {
    s.line1Caption = std::string(7, ' ') + "Characters Selected";
    s.line2Caption = std::string(40, ' ');
  } else {
    s.line1Caption = "Line 1 Characters Selected";
    s.line2Caption = "Line 2 Characters Selected";
  }
  s.total1 = number(shownTotal(totals_.line1));
  s.total2 = totals_.line2 < 1 ? std::string() : number(shownTotal(totals_.line2));
  return s;
}

bool DataItemsForm::aggregateEnabled(std::string_view agop) const {
  if (readOnly_ || !summary_ || !hasRows()) return false;
  if (isCount(agop)) return countok_;
  const std::optional<Facts> f = facts(highlightedRow());
  if (!f || f->aggregate || f->line2) return false;
  if (agop == "Sum" || agop == "Avg") return f->type == "N";
  if (agop == "Min" || agop == "Max") return f->type == "N" || f->type == "D" || f->type == "T";
  return false;
}

std::string DataItemsForm::description() const {
  if (!hasRows() || !shell::flagSetting("pg_dispdesc", true)) return {};
  const std::optional<Facts> f = facts(highlightedRow());
  return f ? trimmed(f->desc) : std::string();
}

// ---- entering the lists ----

void DataItemsForm::skipSeparators() {
  if (!hasRows()) {
    avlpos_ = 0;
    return;
  }
  if (avlpos_ < 1 || avlpos_ > avail_.size()) avlpos_ = 1;
  // The search wraps round, so from row 5 of 5 it goes on at 5 % 5 + 1 = 1. It ends because
  // hasRows has confirmed that at least one row can be highlighted.
  while (separator(avail_[avlpos_ - 1]) || trimmed(avail_[avlpos_ - 1]).empty())
    avlpos_ = avlpos_ % avail_.size() + 1;
}

bool DataItemsForm::avlwhen() {
  // Set before avlposwhen, which publishes it as was_varread.
  wasVarread_ = "FD_AVLPOS";
  avlposwhen();
  return hasRows();
}

void DataItemsForm::avlposwhen() {
  if (!hasRows()) {
    avlpos_ = 0;
  } else {
    // Position 0 means no highlight, so the last remembered row is taken up again; skipSeparators
    // then corrects one that is out of range.
    if (avlpos_ == 0) avlpos_ = wasavl_;
    skipSeparators();
    wasavl_ = avlpos_;
  }
  // Outside Summary requests Count stays off, which also undoes the true that fld_delone may have
  // set just before.
  if (!summary_) countok_ = false;
  publish();
}

bool DataItemsForm::selwhen() {
  wasVarread_ = "FD_SELPOS";
  if (entries_.empty()) {
    publish();
    return false;
  }
  // A missing or too high position falls back to the last entry.
  if (selpos_ == 0 || selpos_ > entries_.size()) selpos_ = entries_.size();
  publish();
  return true;
}

void DataItemsForm::highlight(size_t row) {
  if (row >= 1 && row <= avail_.size()) avlpos_ = row;
  avlposwhen();
}

void DataItemsForm::setCurrent(size_t pos) {
  if (pos >= 1 && pos <= entries_.size()) selpos_ = pos;
  publish();
}

void DataItemsForm::groupChanged() {
  avail_.clear();
  // The count and the array size both limit the loop. The count matters because an empty list
  // still has one blank element, and a negative count is taken as 0. backup_ and groupOf_ stay
  // unfiltered.
  const size_t count = static_cast<size_t>(std::max(0.0, names().value("fd_avlcnt").asNumber()));
  const rt::Variable* shown = names().find("fd_avail");
  if (shown && shown->isArray())
    for (size_t i = 1; i <= std::min(count, shown->array->items().size()); ++i)
      avail_.push_back(textOf(shown->array->at(i)));
  avlpos_ = avail_.empty() ? 0 : 1;
  skipSeparators();
  publish();
}

// ---- the actions ----

bool DataItemsForm::fld_addone(std::string_view agopArg) {
  // A blank aggregate adds the item as a plain column. All refusals come before the first change,
  // so a false result leaves the lists and totals untouched.
  const std::string agop = trimmed(agopArg);
  if (readOnly_ || !hasRows()) return false;
  if (!agop.empty() && !aggregateEnabled(agop)) return false;
  const std::string row = highlightedRow();
  if (row.empty() || separator(row)) return false;
  // Count stands for the records of a group, so its line carries the count key in place of the
  // highlighted item.
  const std::string line = fld_prompt(isCount(agop) ? countKey() : row, agop, true, at_);
  const FieldLine added = fld_parse(line, at_);
  const std::string name = trimmed(added.key);
  // A plain item is refused if it is selected in any form but Count, an aggregate only if the same
  // one is there. With Sum of an item selected, the plain item is refused but Avg is accepted.
  for (const SelectedEntry& e : entries_) {
    const FieldLine l = fld_parse(e.line, at_);
    if (!sameName(l.key, added.key)) continue;
    if (agop.empty() && !isCount(l.agop)) {
      shell::msgsvc(Value::text(std::string(kAlreadySelected)), Value::text(name));
      return false;
    }
    if (!agop.empty() && trimmed(l.agop) == agop) {
      shell::msgsvc(Value::text(std::string(kAggregateSelected)), Value::text(agop + "~" + name));
      return false;
    }
  }
  applyWidth(totals_, added, 1);
  if (isCount(agop)) countok_ = false;
  entries_.push_back({++barcnt_, line});
  selpos_ = entries_.size();
  // Only a plain column leaves the available list; an aggregated item stays so that it can take
  // another aggregate. The highlight keeps its position, now on the following row, or moves to the
  // new last row, as from 5 to 4 when the fifth of five goes.
  if (agop.empty()) {
    avail_.erase(avail_.begin() + static_cast<std::ptrdiff_t>(avlpos_ - 1));
    if (avlpos_ > avail_.size()) avlpos_ = avail_.size();
  }
  change_ = true;
  avlposwhen();
  return true;
}

std::string DataItemsForm::availableRow(const FieldLine& entry) const {
  if (!facts(entry.key)) return {};  // the dictionary lost it: nothing to offer again
  // Clamping keeps the width to three digits, so that the type stays at its fixed place. A width
  // of 8 is written as two blanks and "8".
  const std::string width = std::to_string(std::clamp(entry.width, 0, 999));
  return fitted(entry.key, kKeyWidth) + " " + std::string(3 - std::min<size_t>(3, width.size()), ' ') +
         width + "    " + fitted(entry.type, 1) + fitted(entry.prefix, 8);
}

void DataItemsForm::insertInOrder(std::vector<std::string>& rows, const std::string& row,
                                  std::vector<std::string>* groups, const std::string& group) {
  const std::string order = orderOf(row);
  // The row goes before the first one that sorts higher, so it lands after rows of equal order.
  auto at = std::find_if(rows.begin(), rows.end(), [&](const std::string& r) { return orderOf(r) > order; });
  // The index is taken before the insert, which invalidates the iterator, and is used again to put
  // the group at the same place.
  const auto index = at - rows.begin();
  rows.insert(at, row);
  if (groups) {
    // Missing groups are first filled with blanks up to the old row count, so that the insert
    // position exists and both lists stay parallel.
    if (groups->size() < rows.size() - 1) groups->resize(rows.size() - 1, std::string(kGroupWidth, ' '));
    groups->insert(groups->begin() + index, fitted(group, kGroupWidth));
  }
}

bool DataItemsForm::fld_delone() {
  if (readOnly_ || selpos_ < 1 || selpos_ > entries_.size()) return false;
  const FieldLine e = fld_parse(entries_[selpos_ - 1].line, at_);
  applyWidth(totals_, e, -1);
  // Removing Count frees its button, and removing another aggregate gives nothing back because its
  // item never left the list. Only a plain column returns to the available rows, if the dictionary
  // still knows it.
  if (isCount(e.agop)) {
    countok_ = true;
  } else if (trimmed(e.agop).empty()) {
    if (const std::string row = availableRow(e); !row.empty()) {
      insertInOrder(avail_, row, nullptr, {});
      // Adding an item does not take it out of backup_, so its row is inserted there only when it
      // is missing, for example for a column that was already stored when the visit began.
      const bool inBackup = std::any_of(backup_.begin(), backup_.end(), [&](const std::string& r) {
        return sameName(fitted(r, kKeyWidth), e.key);
      });
      if (!inBackup) insertInOrder(backup_, row, &groupOf_, groups_.of(e.key));
    }
  }
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(selpos_ - 1));
  if (selpos_ > entries_.size()) selpos_ = entries_.size();
  change_ = true;
  avlposwhen();
  return true;
}

bool DataItemsForm::fld_rptbtn() {
  if (readOnly_ || selpos_ < 1 || selpos_ > entries_.size()) return false;
  SelectedEntry& entry = entries_[selpos_ - 1];
  FieldLine e = fld_parse(entry.line, at_);
  if (e.rpt) {
    applyWidth(totals_, e, -1);
  } else {
    // The column is marked as printed just while its width is added, then set back, because the
    // line built below takes !e.rpt as the new state.
    e.rpt = true;
    applyWidth(totals_, e, 1);
    e.rpt = false;
  }
  // The line is built anew with the print state reversed. The entry's number is left alone, so the
  // column keeps its identity.
  entry.line = fld_prompt(isCount(e.agop) ? countKey() : e.key, e.agop, !e.rpt, at_);
  change_ = true;
  publish();
  return true;
}

void DataItemsForm::fld_ditemedit() {
  const std::string item = wasVarread_ == "FD_AVLPOS"
                               ? trimmed(fitted(highlightedRow(), kKeyWidth))
                               : (selpos_ >= 1 && selpos_ <= entries_.size()
                                      ? trimmed(fld_parse(entries_[selpos_ - 1].line, at_).key)
                                      : std::string());
  // While the dictionary editor runs, the request's columns read as the page's entries.
  auto frame = names().pushFrame();
  // These privates hide the request's own fld_key and fld_cnt until the frame ends, when the
  // originals are visible again unchanged.
  names().declarePrivate("fld_key");
  names().declarePrivate("fld_cnt");
  std::vector<std::string> keys;
  for (const SelectedEntry& e : entries_) keys.push_back(fld_parse(e.line, at_).key);
  setArray("fld_key", keys);
  names().assign("fld_cnt", Value::number(static_cast<double>(keys.size())));
  (void)item;  // the dictionary editor opens on its own list
  plat::runAdminProgram("EDIT DATA ITEMS");
}

// The target is the position in the finished list: moving 1 to 3 in A, B, C gives B, C, A. change_
// is not set, because writes recognises a move by the entry numbers.
bool DataItemsForm::moveEntry(size_t from, size_t to) {
  if (readOnly_ || from < 1 || to < 1 || from > entries_.size() || to > entries_.size() || from == to)
    return false;
  SelectedEntry moved = entries_[from - 1];
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(from - 1));
  entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(to - 1), moved);
  selpos_ = to;
  publish();
  return true;
}

// ---- leaving ----

void DataItemsForm::ok() {
  okcan_ = "OK";
  if (shell::flagSetting("rq_reqmgr")) reqmgr::rq_menubtn(1);
  publish();
}

void DataItemsForm::cancel() {
  okcan_ = "Cancel";
  if (shell::flagSetting("rq_reqmgr")) {
    // Clearing the setting first keeps unload, which tests it, from calling rq_menubtn again.
    shell::setSetting("rq_reqmgr", Value::logical(false));
    reqmgr::rq_menubtn(1);
  }
  publish();
}

void DataItemsForm::unload() {
  if (shell::flagSetting("rq_reqmgr") && !shell::flagSetting("rq_wizard")) reqmgr::rq_menubtn(1);
}

WizardButtons DataItemsForm::wizardShown() const {
  WizardInputs in = wizardInputs(2);
  // The page's live list decides here, so the wizard buttons follow additions and removals that
  // have not been written yet.
  in.itemsSelected = !entries_.empty();
  return wizardButtons(in);
}

// A read-only visit, rq_wizfin or Cancel rules out writing whatever has changed. Otherwise the
// page must have been left by OK or towards another verb.
bool DataItemsForm::writes(bool verbLeft) const {
  if (readOnly_ || shell::flagSetting("rq_wizfin") || okcan_ == "Cancel") return false;
  if (okcan_ != "OK" && !verbLeft) return false;
  if (change_) return true;
  // Numbers out of sequence reveal a move: 1, 2, 3 with the first entry moved last reads 2, 3, 1
  // and is written. Moving it back restores the sequence, and nothing needs writing.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].number != i + 1) return true;
  return false;
}

// ---- the module ----

void vxreqfld() {
  // The frame must be pushed before the form is built, as the constructor declares its privates in
  // it, and must last until the end of the visit.
  auto frame = names().pushFrame();
  shell::setSetting("lnMenuCur", Value::number(2));
  // The verb is read before the window opens, so that a different one afterwards shows that the
  // user went on to another page.
  const std::string verb = shell::text::upper(trimmed(reqmgr::ManagerState::edOptbtn()));
  auto logic = std::make_shared<DataItemsForm>();
  shell::ObjectArgs args{Value::object(logic)};
  // If no form can be made, okcan_ stays blank and the verb is unchanged, so writes returns false
  // and the request is left as it was.
  if (std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxreqfld_rdf", "vxformsrdf", args))
    form->showModal();
  shell::setSetting("rq_noclose", Value::logical(false));
  const bool verbLeft = shell::text::upper(trimmed(reqmgr::ManagerState::edOptbtn())) != verb;
  if (logic->writes(verbLeft)) commitDataItems(logic->entries(), logic->totals());
}

namespace {

// The static object registers the function during program start-up. It takes no arguments and
// returns true whether or not the visit wrote anything.
const rt::FunctionRegistrar registerModule{{"VXREQFLD", 0, 0, [](std::vector<rt::CallArg>&) {
                                              vxreqfld();
                                              return Value::logical(true);
                                            }}};

}  // namespace

}  // namespace editor
