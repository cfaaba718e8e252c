/*
 * Runs one visit to a request's sort page: it shows the items that can be sorted on beside the
 * chosen sort lines, and lets the user add, remove, reorder, flip and group those lines. The lines
 * live in the working set ws_, while rows_ is a copy of the available table that requery rebuilds
 * after a change. Acts check readOnly_ first, change ws_, and end in srt_show, which reads the
 * selected line back into the captions. ok and cancel merely record the answer in ws_; the sorts
 * are written later by finish, or earlier by srt_options. vxreqsrt ties this together: build the
 * form, show it modally, then call finish.
 */
#include "editor/vxreqsrt.h"

#include <algorithm>

#include "editor/linetext.h"
#include "editor/pagesteps.h"
#include "editor/requestvalues.h"
#include "editor/vxreqcal.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "platform/adminprogram.h"
#include "reqmgr/menubtn.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/addag.h"
#include "shell/msgsvc.h"
#include "shell/prompts.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using model::beginsWith;
using model::sameName;
using namespace linetext;
using rt::Value;
using shell::text::trimRight;
using shell::text::upper;

constexpr size_t kKeyWidth = 28;
constexpr int kHelpExplanation = 10;
constexpr std::string_view kKeepPlainItems = "All non-calculating items must";
constexpr std::string_view kUnqueriedGroup = "Grouping on un-queried Data It";

void addMessages() {
  shell::msgsvcverify(kKeepPlainItems, "OK",
                      "All non-calculating items must be sorted in a %C1% %C2%: this one cannot be removed.");
  shell::msgsvcverify(kUnqueriedGroup, "OK",
                      "Grouping on un-queried Data Items is not possible: add the item to the request first.");
}

rt::Names& names() {
  return rt::current().names();
}

// A run_opt that is missing, is an array or holds something other than text counts as no running
// request. The options and ask controls are hidden while this is true.
bool runningRequest() {
  const rt::Variable* v = names().find("run_opt");
  return v && !v->isArray() && names().value("run_opt").isText();
}

// What the dictionary says of an item, whatever filter the table has: its aggregate flag and sort prefix.
struct ItemFacts {
  bool found = false, aggregate = false;
  std::string prefix;
};
// Walks the table by record number instead of skipping, so rows hidden by a filter are found too.
// Deleted rows are passed over and the first match wins. A blank name or an unopened table gives
// found = false with no aggregate.
ItemFacts factsOf(std::string_view name) {
  ItemFacts f;
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (!items || !items->used() || trimmed(name).empty()) return f;
  const uint32_t record = items->recno();
  const bool atEnd = items->eof();
  for (uint32_t r = 1; r <= items->table().recordCount() && !f.found; ++r) {
    items->goTo(r);
    if (items->deleted() || !sameName(textOf(items->get("rdi_name")), name)) continue;
    f.found = true;
    f.aggregate = isTrue(items->get("rdi_aggreg"));
    f.prefix = trimmed(textOf(items->get("rdi_srtprf")));
  }
  // The scan moved the record pointer of a shared table, so the caller's position is put back,
  // including the case where it stood at the end.
  if (!atEnd && record >= 1 && record <= items->table().recordCount())
    items->goTo(record);
  else
    items->place(0, false);
  return f;
}

// The order of the dictionary's view: the upper-case sort prefix, then the name.
std::string dictionaryOrder(std::string_view prefix, std::string_view name) {
  // Bringing the prefix to 8 characters makes the names start at the same column, so a plain
  // string comparison sorts by prefix first. Prefix "10" with name "City" compares as "10", six
  // blanks, "CITY".
  return upper(fitted(trimmed(prefix), 8)) + upper(trimmed(name));
}

// The first request column of an item has no aggregate.
bool plainColumn(std::string_view key) {
  RequestValues v;
  // The first column with this key decides, even if a later column of the same item has an
  // aggregate. An item with no column at all gives false.
  for (size_t i = 1; i <= countOf(v, "fld_cnt"); ++i)
    if (sameName(textOf(v.element("fld_key", i)), key)) return trimmed(textOf(v.element("fld_agop", i))).empty();
  return false;
}

}  // namespace

// ---- the visit ----

SortOptionsForm::SortOptionsForm() {
  addMessages();
  RequestValues v;
  // Remembered so that srt_options and finish can select this work area again.
  formerArea_ = rt::session().selected();
  const bool fresh = v.flag("ed_new") || trimmed(v.text("rq_name")).empty();
  readOnly_ = model::partLocked(v.flag("rq_locksrt"), v.text("rq_user"), fresh);
  const std::string type = trimmed(v.text("rq_reqtype"));
  summary_ = type == trimmed(shell::textSetting("lb_summary", "Summary"));
  // Five characters are compared, so with the default "Labels" any type starting with "Label"
  // matches.
  labels_ = beginsWith(type, trimmed(shell::textSetting("lb_labels", "Labels")).substr(0, 5));
  title_ = pageTitle(" Sort + Group for ");
  requestItemsCaption_ = editor::requestItemsCaption();
  // The rows must be loaded before srt_show, which highlights row 1 only when rows_ is not empty.
  requery();
  srt_show();
  if (shell::flagSetting("rq_wizard")) {
    WizardPage::Hooks hooks;
    hooks.keep = [this] { ok(); };
    hooks.drop = [this] { cancel(); };
    // Preview and Finish commit as after OK, with the clean-up of the visit's end.
    hooks.commit = [this] {
      // finish takes no argument, so the answer has to be in sr_okcan before it runs. The later
      // finish call in vxreqsrt then just returns the stored result.
      ws_.sr_okcan = "OK";
      finish();
      return true;
    };
    wizard_.emplace(4, std::move(hooks));
  }
}

std::vector<std::string> SortOptionsForm::selectedLines() const {
  std::vector<std::string> out;
  for (const SortEntry& e : ws_.sr_selpop) out.push_back(e.line);
  return out;
}

// Rebuilds rows_ from the request's available items or from the dictionary, then restores the
// table's position. The highlight is pulled back inside the list: 5 with three rows left becomes
// 3, and an empty list gives 0. Pointers from currentRow are invalid afterwards.
void SortOptionsForm::requery() {
  rows_.clear();
  rt::WorkArea* area = rt::session().find(ws_.sr_pckfrm == 1 ? kSortAvailable : "Rpt_Ditem");
  if (area && area->used()) {
    const uint32_t record = area->recno();
    const bool atEnd = area->eof();
    const bool dictionary = ws_.sr_pckfrm != 1;
    for (area->goTop(); !area->eof(); area->skip()) {
      AvailableRow r;
      r.name = std::string(trimRight(textOf(area->get("rdi_name"))));
      r.agop = dictionary ? std::string() : trimmed(textOf(area->get("agop")));
      r.separator = r.name.starts_with('\\');
      // srt_avlprompt is given no row, so it has to be called while the area stands on this
      // record.
      r.shown = std::string(trimRight(ws_.srt_avlprompt()));
      if (dictionary) r.prefix = trimmed(textOf(area->get("rdi_srtprf")));
      rows_.push_back(std::move(r));
    }
    if (!atEnd && record >= 1 && record <= area->table().recordCount())
      area->goTo(record);
    else
      area->goTop();
  }
  if (rows_.empty())
    ws_.sr_avlpos = 0;
  else if (ws_.sr_avlpos > rows_.size())
    ws_.sr_avlpos = rows_.size();
}

const SortOptionsForm::AvailableRow* SortOptionsForm::currentRow() const {
  if (ws_.sr_avlpos < 1 || ws_.sr_avlpos > rows_.size()) return nullptr;
  const AvailableRow& r = rows_[ws_.sr_avlpos - 1];
  return r.separator ? nullptr : &r;
}

void SortOptionsForm::srt_show() {
  // 2
  if (ws_.sr_cnt() == 1) ws_.sr_selpos = 1;
  // Pulls the selection back after a removal; with no lines left it becomes 0 and the line buttons
  // stay disabled.
  ws_.sr_selpos = std::min(ws_.sr_selpos, ws_.sr_cnt());
  // 3
  lineActs_ = false;
  orderCaption_ = "\\<Descending";
  groupCaption_ = "\\<Group";
  if (ws_.sr_selpos > 0) {
    // srt_parse leaves the line's parts in the sr_ fields of ws_, which the next parse overwrites.
    // The captions name the opposite state: an "A" line offers Descending.
    ws_.srt_parse(ws_.sr_selpop[ws_.sr_selpos - 1].line);
    orderCaption_ = ws_.sr_ord == "A" ? "\\<Descending" : "\\<Ascending";
    groupCaption_ = ws_.sr_grp ? "\\<Ungroup" : "\\<Group";
    lineActs_ = !readOnly_;
  }
  // 5
  if (ws_.sr_avlpos == 0 && !rows_.empty()) ws_.sr_avlpos = 1;
}

bool SortOptionsForm::okEnabled() const {
  RequestValues v;
  // A missing ed_locked does not disable OK; it does so only when it exists and is false.
  return !readOnly_ && !(v.exists("ed_locked") && !v.flag("ed_locked"));
}

bool SortOptionsForm::pickFromVisible() const {
  return shell::flagSetting("pf_unselct") || shell::fullAccessLevel();
}

bool SortOptionsForm::optionsVisible() const {
  return (shell::flagSetting("pf_grpopt") || shell::fullAccessLevel()) && !labels_ && !runningRequest();
}

bool SortOptionsForm::askVisible() const {
  return !runningRequest();
}

bool SortOptionsForm::dictionaryVisible() const {
  return (shell::fullAccessLevel() || shell::flagSetting("pf_ditemok")) && plat::adminProgramAvailable();
}

SortOptionsForm::Focus SortOptionsForm::takeFocus() {
  const Focus f = focus_;
  focus_ = Focus::Stay;
  return f;
}

// ---- entering the lists ----

bool SortOptionsForm::avlwhen() {
  if (rows_.empty()) return false;
  // The highlight then moves down past separators but stops at the last row. If that is a
  // separator too, currentRow returns null and adding does nothing.
  if (ws_.sr_avlpos == 0) ws_.sr_avlpos = 1;
  while (ws_.sr_avlpos < rows_.size() && rows_[ws_.sr_avlpos - 1].separator) ++ws_.sr_avlpos;
  return true;
}

bool SortOptionsForm::selwhen() {
  if (ws_.sr_cnt() == 0) return false;
  if (ws_.sr_selpos == 0) ws_.sr_selpos = ws_.sr_cnt();
  srt_show();
  return true;
}

void SortOptionsForm::highlightAvailable(size_t row) {
  if (row >= 1 && row <= rows_.size()) ws_.sr_avlpos = row;
  avlwhen();
}

void SortOptionsForm::setCurrent(size_t pos) {
  if (pos >= 1 && pos <= ws_.sr_cnt()) ws_.sr_selpos = pos;
  srt_show();
}

// ---- the acts ----

bool SortOptionsForm::srt_addone() {
  if (readOnly_) return false;
  const AvailableRow* row = currentRow();
  if (!row) return false;
  // 1, 2, 3, 4
  const std::string agop = ws_.sr_pckfrm == 1 ? row->agop : std::string();
  // A count is stored under the label from lb_count, brought to the key width, and not under the
  // row's name.
  const std::string key = agop == "Count" ? fitted(shell::textSetting("lb_count", "records in group"), kKeyWidth)
                                          : row->name;
  ws_.addLine("A", agop, key, false);
  ws_.sr_selpos = ws_.sr_cnt();
  // 5
  const size_t at = ws_.sr_avlpos;
  requery();
  // Keeps the highlight at the same place so that repeated adds walk down the list. Adding row 5
  // of 5, if that row then leaves the list, highlights row 4.
  ws_.sr_avlpos = rows_.empty() ? 0 : std::min(at, rows_.size());
  if (ws_.sr_avlpos == 0) focus_ = Focus::Selected;
  // 6
  srt_show();
  return true;
}

bool SortOptionsForm::srt_delone() {
  if (readOnly_ || ws_.sr_selpos == 0) return false;
  ws_.srt_parse(ws_.sr_selpop[ws_.sr_selpos - 1].line);
  // Copied because srt_show parses again, and the key is still needed after the line is gone.
  const std::string key = ws_.sr_key, agop = ws_.sr_agop;
  // 1, 2
  if (summary_ && trimmed(agop).empty() && plainColumn(key) && !factsOf(key).aggregate) {
    // Reached in a summary request when the line has no aggregate, the item's first column is
    // plain and the dictionary does not mark the item as an aggregate. The line then stays.
    shell::msgsvc(Value::text(std::string(kKeepPlainItems)),
                  Value::text(shell::textSetting("lb_summary", "Summary") + "~" +
                              shell::textSetting("lb_request", "Request")));
    return false;
  }
  // 3
  ws_.removeLine(ws_.sr_selpos);
  ws_.sr_selpos = std::min(ws_.sr_selpos, ws_.sr_cnt());
  if (ws_.sr_cnt() == 0) focus_ = Focus::Available;
  requery();
  // Puts the highlight on the item just released, matched by name and aggregate. If it is not
  // listed, the highlight stays where requery left it.
  if (ws_.sr_pckfrm == 1)
    for (size_t i = 0; i < rows_.size(); ++i)
      if (sameName(rows_[i].name, key) && rows_[i].agop == trimmed(agop)) ws_.sr_avlpos = i + 1;
  srt_show();
  return true;
}

bool SortOptionsForm::srt_ordgrp(std::string_view what) {
  if (readOnly_ || ws_.sr_selpos == 0) return false;
  ws_.srt_parse(ws_.sr_selpop[ws_.sr_selpos - 1].line);
  std::string ord = ws_.sr_ord;
  bool grp = ws_.sr_grp;
  const std::string act = upper(trimmed(what));
  if (act == "ORDER") {
    ord = ord == "A" ? "D" : "A";
  } else if (act == "GROUP") {
    // Grouping needs the item among the request's own sortable items; a line picked from the full
    // dictionary may fail this and is left unchanged.
    if (!ws_.holds(kSortAvailable, ws_.sr_key, ws_.sr_agop)) {
      shell::msgsvc(Value::text(std::string(kUnqueriedGroup)), Value::text(trimmed(ws_.sr_key)));
      return false;
    }
    // For other output types the user is told, yet the group flag is still set below.
    const std::string type = trimmed(RequestValues().text("out_type"));
    if (!beginsWith(type, "Report-Column") && !beginsWith(type, "Report-Master/Detail"))
      tellGroupsUnsupported(type);
    grp = true;
  } else if (act == "UNGROUP") {
    grp = false;
  } else {
    return false;
  }
  ws_.changeLine(ws_.sr_selpos, ord, grp);
  srt_show();
  return true;
}

bool SortOptionsForm::toggleGroup() {
  if (ws_.sr_selpos == 0) return false;
  // Parsed afresh, since sr_grp may still describe another line.
  ws_.srt_parse(ws_.sr_selpop[ws_.sr_selpos - 1].line);
  return srt_ordgrp(ws_.sr_grp ? "UNGROUP" : "GROUP");
}

bool SortOptionsForm::pckfrmval(int pckfrm) {
  if ((pckfrm != 1 && pckfrm != 2) || pckfrm == ws_.sr_pckfrm || !pickFromVisible()) return false;
  // 1
  const AvailableRow* row = currentRow();
  // Copied before requery, which frees the row it comes from.
  const std::string name = row ? row->name : std::string();
  ws_.sr_pckfrm = pckfrm;
  requery();
  // 2
  ws_.sr_avlpos = rows_.empty() ? 0 : 1;
  if (!trimmed(name).empty() && !rows_.empty()) {
    auto same = std::find_if(rows_.begin(), rows_.end(), [&](const AvailableRow& r) { return sameName(r.name, name); });
    if (same != rows_.end()) {
      ws_.sr_avlpos = static_cast<size_t>(same - rows_.begin()) + 1;
    } else if (pckfrm == 2) {
      // The nearest item after it in the dictionary's order.
      const std::string wanted = dictionaryOrder(factsOf(name).prefix, name);
      // Takes the first row at or after the wanted position, or the last row when none follows.
      // This relies on the rows being in the dictionary's order.
      auto after = std::find_if(rows_.begin(), rows_.end(), [&](const AvailableRow& r) {
        return dictionaryOrder(r.prefix, r.name) >= wanted;
      });
      ws_.sr_avlpos = after == rows_.end() ? rows_.size() : static_cast<size_t>(after - rows_.begin()) + 1;
    }
  }
  // 3
  ws_.sr_change = true;
  focus_ = Focus::Available;
  srt_show();
  return true;
}

bool SortOptionsForm::srt_options() {
  if (readOnly_ || !optionsVisible()) return false;
  // 1
  ws_.Srt_Save(true);
  // 2
  {
    // The guard lives until the end of this block, so it covers vxreqcal and is gone before
    // requery reads the tables again.
    auto entry = ws_.dictionaryAsOnEntry();
    rt::Session& s = rt::session();
    if (s.selected() != formerArea_) s.select(formerArea_);
    vxreqcal();
  }
  // 3
  ws_.sr_avlpos = 1;
  requery();
  focus_ = Focus::Available;
  srt_show();
  return true;
}

void SortOptionsForm::srt_chgask(bool ask) {
  if (!readOnly_) ws_.sr_askruntime = ask;
}

void SortOptionsForm::srt_ditem() {
  // While the dictionary editor runs, the request's sorts read as the page's lines.
  auto frame = names().pushFrame();
  names().declarePrivate("srt_key");
  names().declarePrivate("srt_cnt");
  // The array has at least one element, so with no lines srt_key holds one empty text and srt_cnt
  // is 0.
  rt::Array& keys = names().dimension("srt_key", std::max<size_t>(ws_.sr_cnt(), 1));
  keys.fill(Value::text(""));
  for (size_t i = 0; i < ws_.sr_cnt(); ++i) {
    ws_.srt_parse(ws_.sr_selpop[i].line);
    keys.at(i + 1) = Value::text(ws_.sr_key);
  }
  names().assign("srt_cnt", Value::number(static_cast<double>(ws_.sr_cnt())));
  // The dictionary editor opens on its own list.
  plat::runAdminProgram("EDIT DATA ITEMS");
}

void SortOptionsForm::help() {
  shell::vxexplan(kHelpExplanation);
}

bool SortOptionsForm::moveLine(size_t from, size_t to) {
  if (readOnly_ || from < 1 || to < 1 || from > ws_.sr_cnt() || to > ws_.sr_cnt() || from == to) return false;
  ws_.moveLine(from, to);
  // The selection follows the moved line to its new position.
  ws_.sr_selpos = to;
  srt_show();
  return true;
}

// ---- leaving ----

void SortOptionsForm::ok() {
  if (!okEnabled()) return;
  ws_.sr_okcan = "OK";
  if (shell::flagSetting("rq_reqmgr")) reqmgr::rq_menubtn(1);
}

void SortOptionsForm::cancel() {
  ws_.sr_okcan = "Cancel";
  // Back to the manager without a save, whatever the Options button committed meanwhile.
  if (shell::flagSetting("rq_reqmgr")) {
    // Switched off before the call; unload tests the same setting and so does not call rq_menubtn
    // a second time while it stays off.
    shell::setSetting("rq_reqmgr", Value::logical(false));
    reqmgr::rq_menubtn(1);
  }
}

void SortOptionsForm::unload() {
  if (shell::flagSetting("rq_reqmgr") && !shell::flagSetting("rq_wizard")) reqmgr::rq_menubtn(1);
}

bool SortOptionsForm::finish() {
  // A repeated call returns the first result, so the sorts are not committed twice.
  if (finished_) return written_;
  finished_ = true;
  // With rq_wizfin set, this reports success without saving, closing the working set or
  // reselecting the former area.
  if (shell::flagSetting("rq_wizfin")) return written_ = true;
  // A read-only visit never reaches Srt_Save and reports false.
  written_ = !readOnly_ && ws_.Srt_Save(false);
  ws_.close();
  rt::Session& s = rt::session();
  if (s.selected() != formerArea_) s.select(formerArea_);
  return written_;
}

// ---- the module ----

bool vxreqsrt() {
  auto frame = names().pushFrame();
  shell::setSetting("lnMenuCur", Value::number(4));
  // Shared with the window, so the state outlives it and finish can still read the answer. finish
  // also runs when no form could be made.
  auto logic = std::make_shared<SortOptionsForm>();
  shell::ObjectArgs args{Value::object(logic)};
  if (std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxreqsrt_rdf", "vxformsrdf", args))
    form->showModal();
  shell::setSetting("rq_noclose", Value::logical(false));
  return logic->finish();
}

namespace {

const rt::FunctionRegistrar registerModule{{"VXREQSRT", 0, 0, [](std::vector<rt::CallArg>&) {
                                              return Value::logical(vxreqsrt());
                                            }}};

}  // namespace

}  // namespace editor
