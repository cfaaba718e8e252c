/*
 * Decides what the filter form offers and carries out its commands on a list of text rows, drawing
 * nothing itself. start fixes which controls show and copies the request's lines and settings.
 * Add, Delete, Or and the parentheses then change rows and current position and end in flt_show,
 * which repairs both through fl_pos_whn, sets the enabled flags and reports through onChange.
 * Positions count from 1, with 0 for no current row. OK and the wizard's steps must pass
 * fl_okcan_val, and unload puts the copied lines back if they were overwritten and the form did
 * not end with OK.
 */
#include "editor/filters/requestfilters.h"

#include <algorithm>

#include "editor/edtsummary.h"
#include "editor/filters/filterchecks.h"
#include "editor/filters/filterlistvalues.h"
#include "editor/filters/vxfltaar.h"
#include "editor/filters/vxfltopt.h"
#include "platform/adminprogram.h"
#include "reqmgr/menubtn.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/dialogs.h"
#include "shell/prompts.h"
#include "shell/shipped.h"
#include "shell/status.h"
#include "shell/values.h"

namespace editor {

namespace {

namespace chars = rt::chars;
using L = FilterListValues;
using Focus = FilterPageState::Focus;
using rt::Value;

// %C1% takes the row position that fl_okcan_val passes as text.
const shell::ShippedMessage kRequiredAskMessage{
    FilterPageLogic::kRequiredAsk, "Required Ask at Runtime: line %C1% still needs its value.", "OK",
    "EXCLAM.BMP"};

std::string trimmed(std::string_view s) { return std::string(chars::trim(s)); }
std::string upperTrim(std::string_view s) { return chars::upper(chars::trim(s)); }
bool flag(const char* name) { return shell::flagSetting(name); }
std::string text(const char* name) { return shell::textSetting(name); }

// Gives an empty string when the work area is not open, stands at its end, has no action field or
// holds something other than text there. start then sees no command that would hide the Heading
// button.
std::string commandAction() {
  rt::WorkArea* batch = rt::session().find("VX_Batch");
  if (!batch || batch->eof() || batch->table().fieldIndex("action") < 0) return {};
  const Value v = batch->get("action");
  return v.isText() ? upperTrim(v.asString()) : std::string();
}

}  // namespace

// True says that the editor ran, not that it changed or added a line; flt_add compares the row
// count to find that out.
bool runLineEditor() {
  const rt::FunctionInfo* editor = rt::functions().find("VXFLTEDT");
  if (!editor) return false;
  std::vector<rt::CallArg> none;
  editor->fn(none);
  return true;
}

// The wizard setting is read once, so the form keeps its kind even if the setting changes while it
// is open.
FilterPageLogic::FilterPageLogic(std::shared_ptr<FilterListLogic> list) : list_(std::move(list)) {
  wizard_ = flag("rq_wizard");
}

// Seconds since midnight with a fraction. A time taken before midnight is larger than one taken
// after it, so a difference can be negative.
double FilterPageLogic::now() {
  return static_cast<double>(rt::msOfDay(rt::current().clock().now())) / 1000.0;
}

void FilterPageLogic::beep() const {
  if (rt::current().hasHost()) rt::current().host().beep();
}

bool FilterPageLogic::crossTab() const {
  return upperTrim(text("rq_reqtype")) == upperTrim(shell::textSetting("lb_xtab", "Cross-Tab"));
}

void FilterPageLogic::changed() {
  if (onChange) onChange();
}

// shown_ has to be filled before flt_show, because lineButtons reads shown_.parens to choose its
// rules.
void FilterPageLogic::start() {
  const bool full = shell::fullAccessLevel(), atRunTime = runtime(), xtab = crossTab();
  // Full access stands in for the single pf_ permissions here and below, but it does not lift the
  // run-time, wizard, cross-tab or Oracle exclusions.
  shown_.parens = flag("pf_parens") || full;
  shown_.distinct = !atRunTime;
  shown_.aarOptions = !atRunTime && (flag("pf_advaar") || full || upperTrim(text("vx_func")) == "FILTER");
  shown_.unionButton = !wizard_ && !atRunTime && !xtab && (full || flag("pf_union"));
  // Top N changes the stored request, which a run does not: it is not offered at run time.
  shown_.topN = !atRunTime && (flag("pf_topten") || full) &&
                chars::upper(text("pf_rmdtype")).find("ORACLE") == std::string::npos && !xtab;
  shown_.dictionary = !wizard_ && !atRunTime && (full || flag("pf_ditemok")) && plat::adminProgramAvailable();
  shown_.heading = !wizard_ && atRunTime && upperTrim(text("out_type")).starts_with("REPORT") &&
                   !commandAction().starts_with("FILTER STRING");
  shown_.runHelp = !wizard_ && atRunTime && !trimmed(model::filterSettings().runtimeHelp).empty();
  // Copied before Top N or Union can write the list back, so that restoreIfWrittenBack has the
  // lines as they were on opening.
  openedLines_ = model::filterLines();
  openedSettings_ = model::filterSettings();
  shell::vxhilite();
  flt_show();
}

// Works in layers: fl_pos_whn sets the buttons for the current row, then the read-only, empty-list
// and run-time cases below override some of them. Flags that a branch leaves alone keep their
// earlier values, so the order matters.
void FilterPageLogic::flt_show(bool listFocused) {
  FilterPageState& s = state_;
  if (wizard_) {
    s.next = s.finish = true;
    s.preview = false;
    s.cancel = !flag("rq_wizsav");
  } else {
    s.ok = s.cancel = true;
  }
  // select and moveRow have just run the entry check themselves and pass true, which saves a
  // second pass.
  if (!listFocused) fl_pos_whn();
  const bool mayAdd = model::filterSettings().allowAdd;
  const bool readOnly = locked();
  // runEditor switches these four off, and this line brings them back after the edit.
  s.distinct = s.aarOptions = s.topN = s.unionButton = !readOnly;
  if (readOnly) {
    s.add = s.del = s.edit = s.orLine = s.open = s.close = false;
    s.focus = Focus::Ok;
  } else if (rows().count() == 0) {
    if (runtime() && !mayAdd)
      s.add = s.orLine = s.open = s.close = false;
    else
      s.add = true;
    s.del = false;
    // With no rows left the working line would still carry the texts of the last one. They are
    // blanked while the slot number stays the same.
    model::FilterLine empty = L::line();
    empty.key = empty.negation = empty.opr = empty.value = empty.valueKind = "";
    empty.asked = false;
    L::setLine(empty, L::slot());
    s.focus = Focus::Add;
  } else if (runtime()) {
    if (!mayAdd)
      s.add = s.orLine = s.open = s.close = false;
    else
      s.add = true;
    s.list = true;
  } else {
    // Delete keeps the entry check's answer, so that the group bar is never deleted on its own.
    s.add = s.list = true;
    s.focus = Focus::List;
  }
  changed();
}

// Without a bar or without group lines there is nothing to sort, and only the stored count and bar
// position are set.
void FilterPageLogic::keepGroupBar() {
  fl_pop& r = rows();
  size_t bar = groupBarPosition(r);
  if (bar == 0 || groupLineCount(r) == 0) {
    L::setGrpCnt(0);
    L::setGrpPos(bar);
    return;
  }
  // After a move p stays, because another row may have slid into its place. With rows record,
  // group G, bar, group H, the pass at p = 2 moves G to 3, giving record, bar, G, H; p = 2 is then
  // the bar and the walk goes on. A moved line is on its right side, so the loop ends.
  for (size_t p = 1; p <= r.count();) {
    // Looked up again on every pass, since a move across the bar shifts it by one.
    bar = groupBarPosition(r);
    const model::FilterLine l = readRow(r.text(p)).line;
    if (rowKind(l) == RowKind::Condition) {
      const bool group = isGroupLine(l);
      // A group line above the bar goes directly after it; a record line below it directly before it.
      if ((group && p < bar) || (!group && p > bar)) {
        r.move(p, bar);
        // The moved line now stands where the bar was, and it becomes the current line.
        L::setPos(bar);
        continue;
      }
    }
    ++p;
  }
  L::setGrpCnt(groupLineCount(r));
  L::setGrpPos(groupBarPosition(r));
}

// A position that is 0 or past the end goes to the last row: 5 in a list of 3 becomes 3, and an
// empty list gives 0. A locked list outside the wizard returns at once; in the wizard the position
// is still repaired, and lineButtons keeps the buttons off.
bool FilterPageLogic::fl_pos_whn() {
  FilterPageState& s = state_;
  const bool readOnly = locked();
  if (readOnly && !wizard_) {
    s.edit = s.add = s.orLine = s.open = s.close = s.del = false;
    s.focus = Focus::Ok;
    return false;
  }
  fl_pop& r = rows();
  const size_t n = r.count();
  if (n == 0 || L::pos() == 0 || L::pos() > n) {
    L::setPos(n);
    if (n > 0) s.focus = Focus::List;
  }
  // Must come before lineButtons, as it can move rows and change the current position.
  keepGroupBar();
  lineButtons();
  return L::pos() > 0;
}

void FilterPageLogic::lineButtons() {
  FilterPageState& s = state_;
  const model::FilterSettings settings = model::filterSettings();
  const bool readOnly = locked(), atRunTime = runtime();
  const bool noAdding = atRunTime && !settings.allowAdd;
  const size_t p = L::pos();
  // With no current row, an opening parenthesis is the one thing still possible here; flt_parens
  // puts it at the end of the list.
  if (p == 0) {
    s.orLine = s.edit = false;
    if (shown_.parens) {
      s.open = !readOnly && !noAdding;
      s.close = false;
    }
    s.del = false;
    return;
  }
  flt_parse(rows().text(p));
  const ListRow row = readRow(rows().text(p));
  const model::FilterLine& l = row.line;
  const RowKind kind = rowKind(l);
  const std::string modify = trimmed(l.modify);
  // During a run a condition marked "No" cannot be edited, while the same line stays editable when
  // the request is being designed.
  s.edit = kind == RowKind::Condition && !(atRunTime && modify == "No") && !readOnly;
  if (shown_.parens) {
    // A closing parenthesis or an Or needs something complete before it, so both are off on an
    // opening parenthesis, an Or and the group bar. An opening one is off on a closing parenthesis
    // and the bar.
    s.close = s.orLine = !(kind == RowKind::Open || kind == RowKind::Or || kind == RowKind::GroupBar || noAdding ||
                           readOnly);
    s.open = !(kind == RowKind::Close || kind == RowKind::GroupBar || noAdding || readOnly);
  } else {
    s.orLine = !(kind == RowKind::Or || kind == RowKind::GroupBar || noAdding || readOnly);
    s.open = s.close = false;
  }
  // During a run a required line can be deleted if deleting is allowed in general or the line is
  // marked "Yes". flt_add gives a line that mark at run time, so users can take out what they
  // added.
  s.del = kind != RowKind::GroupBar && !readOnly &&
          (!atRunTime || settings.allowDelete || !l.required || modify == "Yes");
}

// The position is stored unchecked; fl_pos_whn corrects it if it lies outside the list.
void FilterPageLogic::select(size_t position) {
  L::setPos(position);
  fl_pos_whn();
  flt_show(true);
}

void FilterPageLogic::moveRow(size_t from, size_t to) {
  fl_pop& r = rows();
  // An impossible move is dropped without a beep, so a drag or key press at the edge of the list
  // does nothing.
  if (locked() || from < 1 || from > r.count() || to < 1 || to > r.count() || from == to) return;
  r.move(from, to);
  L::setPos(to);
  fl_pos_whn();
  flt_show(true);
}

void FilterPageLogic::moveCurrent(int by) {
  // Computed as a signed number: up from row 1 gives 0 and is dropped instead of wrapping to a
  // huge position. moveRow checks the upper end.
  const auto to = static_cast<long>(L::pos()) + by;
  if (to >= 1) moveRow(L::pos(), static_cast<size_t>(to));
}

// Each command checks its enabled flag again, because a double click on a row arrives here as
// MODIFY even while the Edit button is disabled. An unknown option is stored in fl_opt and
// otherwise ignored.
void FilterPageLogic::fl_opt_val(std::string_view option) {
  const std::string opt = chars::upper(option);
  shell::setSetting("fl_opt", Value::text(opt), false);
  if (opt == "MODIFY") {
    if (!state_.edit) return beep();
    flt_parse(rows().text(L::pos()));
    if (!runEditor()) beep();
    L::setStartsec(now());
    flt_show();
  } else if (opt == "ADD") {
    if (!state_.add) return beep();
    flt_add();
    L::setStartsec(now());
  } else if (opt == "OR") {
    if (!state_.orLine) return beep();
    flt_or();
  } else if (opt == "DELETE") {
    // A Delete right after the list opened or a line was edited or added is taken as a double click
    // that went astray: nothing happens within that second.
    const double since = now() - L::startsec();
    if (since >= 0 && since < 1) return;
    if (!state_.del) return beep();
    flt_del();
  }
}

// Without an editor it returns before any button is disabled. Otherwise the buttons stay off on
// return, so a caller must go on to flt_show.
bool FilterPageLogic::runEditor() {
  if (!editLine) return false;
  // While the line is edited nothing else on the form can be pressed; flt_show sets the buttons again.
  FilterPageState& s = state_;
  s.edit = s.add = s.orLine = s.del = s.ok = s.cancel = s.open = s.close = false;
  s.distinct = s.aarOptions = s.topN = s.unionButton = false;
  changed();
  return editLine();
}

// This method prepares an empty working line and leaves inserting the row to the editor. Meanwhile
// the position is one past the last row, so no existing row counts as current.
void FilterPageLogic::flt_add() {
  fl_pop& r = rows();
  adding_ = true;
  changed();
  const size_t before = r.count(), previous = L::pos();
  L::setCnt(before + 1);
  L::setPos(before + 1);
  model::FilterLine l;
  l.negation = "Is";
  l.opr = "Like";
  l.modify = runtime() ? "Yes" : "No";
  l.required = true;
  l.aggregate = L::line().aggregate;  // tells the editor whether the line goes among the group lines
  // A value slot no other line uses.
  const size_t slot = L::slotCount() + 1;
  // Both texts of the new slot are emptied so that the editor starts with no value.
  L::setSlotValue(slot, "");
  L::setSlotDisplay(slot, "");
  L::setLine(l, slot);
  L::setKeyno(1);
  if (!runEditor()) beep();
  // No new row means the editor was cancelled or could not run; count and selection go back to
  // what they were.
  if (r.count() <= before) {
    L::setCnt(r.count());
    L::setPos(previous);
  }
  // Cleared before flt_show, so that the repaint it triggers shows the selection again.
  adding_ = false;
  flt_show();
}

// A row can hold several parentheses, and Delete takes one at a time: "(((" becomes "((" and the
// row stays. A single parenthesis goes with its row.
void FilterPageLogic::flt_del() {
  fl_pop& r = rows();
  const size_t p = L::pos();
  if (p == 0 || p > r.count()) return;
  model::FilterLine l = readRow(r.text(p)).line;
  const RowKind kind = rowKind(l);
  const std::string opr = trimmed(l.opr);
  if ((kind == RowKind::Open || kind == RowKind::Close) && chars::count(opr) > 1) {
    l.opr = opr.substr(1);
    r.rewrite(p, flt_prompt(l, 0));
  } else {
    // Asked before the row is removed. When the last group line goes, the bar goes too, since it
    // would have nothing below it.
    const bool wasGroup = isGroupLine(l);
    r.remove(p);
    if (wasGroup && groupLineCount(r) == 0)
      if (const size_t bar = groupBarPosition(r)) r.remove(bar);
    // The next row moves up and becomes current; after the last row, the new last one does. With
    // record, bar, group, deleting row 3 also removes the bar, and min(3, 1) selects row 1.
    L::setPos(std::min(p, r.count()));
  }
  L::setChange(true);
  flt_show();
}

void FilterPageLogic::flt_or() {
  fl_pop& r = rows();
  const size_t p = L::pos(), n = r.count();
  if (p == 0 || p > n) return;
  model::FilterLine orLine;
  orLine.opr = "OR";
  // On the last row the Or is appended, ready for a line to follow; elsewhere it goes before the
  // current row. With three rows, position 3 gives a new row 4, while position 2 puts the Or at 2
  // and pushes the old row to 3.
  if (p == n) {
    r.insert(n + 1, flt_prompt(orLine, 0));
    L::setPos(n + 1);
  } else {
    r.insert(p, flt_prompt(orLine, 0));
    L::setPos(p);
  }
  L::setChange(true);
  flt_show();
}

// On a row of the same parenthesis the row is deepened, "(" to "((", instead of adding another.
// Otherwise ")" goes after the current row and "(" before it: from a condition at 2 they land at 3
// and 2. On an Or, "(" goes after it, to open the next part.
void FilterPageLogic::flt_parens(std::string_view kind) {
  if (locked() || (runtime() && !model::filterSettings().allowAdd)) return beep();
  fl_pop& r = rows();
  const bool opening = kind.starts_with('(');
  const size_t p = L::pos();
  const RowKind wanted = opening ? RowKind::Open : RowKind::Close;
  model::FilterLine paren;
  paren.opr = opening ? "(" : ")";
  if (p >= 1 && p <= r.count()) {
    model::FilterLine l = readRow(r.text(p)).line;
    if (rowKind(l) == wanted) {
      l.opr = trimmed(l.opr) + paren.opr;
      r.rewrite(p, flt_prompt(l, 0));
      L::setChange(true);
      return flt_show();
    }
    const bool afterCurrent = !opening || rowKind(l) == RowKind::Or;
    const size_t at = afterCurrent ? p + 1 : p;
    r.insert(at, flt_prompt(paren, 0));
    L::setPos(at);
  } else {
    r.insert(r.count() + 1, flt_prompt(paren, 0));
    L::setPos(r.count());
  }
  L::setChange(true);
  flt_show();
}

bool FilterPageLogic::fl_okcan_val() {
  // The chain stops at the first check that fails. The Or and parenthesis checks run a second time
  // after the others have passed.
  bool passed = flt_chk_or() && flt_chk_sf() && flt_chkparen() && flt_chk_or() && flt_chkparen();
  if (passed && runtime()) {
    const std::string unanswered = shell::textSetting("lb_rasktxt", "(Enter Filter Value)");
    fl_pop& r = rows();
    for (size_t p = 1; p <= r.count() && passed; ++p) {
      const ListRow row = readRow(r.text(p));
      if (rowKind(row.line) != RowKind::Condition) continue;
      // A row with a slot keeps its value there; slot 0 means the value stands in the line itself.
      // A value equal to the prompt text counts as unanswered.
      const std::string value = trimmed(row.slot ? L::slotValue(row.slot) : row.line.value);
      if (value != unanswered) continue;
      shell::showShipped(kRequiredAskMessage, std::to_string(p));
      L::setPos(p);
      passed = false;
    }
  }
  if (!passed) {
    // A refused form leads the user back to the list, where the current row is the unanswered one
    // if that was the reason.
    state_.focus = Focus::List;
    fl_pos_whn();
    changed();
  }
  return passed;
}

bool FilterPageLogic::okPressed() {
  // Only lines that passed the checks count as confirmed; a refused OK leaves the form as it was.
  if (!fl_okcan_val()) return false;
  list_->ok();
  backToManager(true);
  return true;
}

void FilterPageLogic::cancelPressed() {
  list_->cancel();
  backToManager(true);
}

void FilterPageLogic::backToManager(bool fromWizard) {
  // At run time the form belongs to the run, which its OK lets go on and its Cancel ends.
  if (flag("rq_reqmgr") && (fromWizard || !wizard_) && !runtime()) reqmgr::rq_menubtn(1);
}

// The condition setting is rewritten too, so that it agrees with the lines put back: it is false
// when the request opened without filters.
void FilterPageLogic::restoreIfWrittenBack() {
  if (!wroteBack_ || list_->ended() == "OK") return;
  model::writeFilterLines(openedLines_);
  model::writeFilterSettings(openedSettings_);
  shell::setSetting("rq_isfiltr", Value::logical(!openedLines_.empty()));
}

void FilterPageLogic::unload() {
  // Anything but OK (Cancel, the close box) keeps none of the lines, also not those that Top N or
  // Union wrote back into the request before their dialog.
  restoreIfWrittenBack();
  backToManager(false);
}

void FilterPageLogic::setDistinct(bool on) {
  if (locked()) return;
  model::FilterSettings s = L::settings();
  s.distinct = on;
  L::setSettings(s);
  L::setChange(true);
}

void FilterPageLogic::aarOptions() {
  if (locked()) return beep();
  vxfltaar();
  flt_show();
}

void FilterPageLogic::flt_topten() {
  if (locked()) return beep();
  // The save stands first in the expression so that it runs on every call; with the flag first, a
  // second Top N would skip it and work on old lines. Once set, the flag stays set.
  wroteBack_ = flt_save() || wroteBack_;
  vxtopten();
  state_.focus = Focus::List;
  flt_show();
}

void FilterPageLogic::flt_union() {
  if (locked()) return beep();
  // The same order as in flt_topten, for the same reason.
  wroteBack_ = flt_save() || wroteBack_;
  vxunion();
  state_.focus = Focus::List;
  flt_show();
}

void FilterPageLogic::flt_ditemedit() {
  // The data items of the rows, visible to the program called, in list order.
  rt::Names& names = rt::current().names();
  // The frame lives until the method returns, so the two private names exist while the program
  // below runs.
  auto frame = names.pushFrame();
  names.declarePrivate("flt_key");
  names.declarePrivate("flt_cnt");
  const fl_pop& r = rows();
  // The array has at least one element even for an empty list; flt_cnt then says 0. Or and
  // parenthesis rows get an empty text, which keeps element numbers equal to row numbers.
  rt::Array& keys = names.dimension("flt_key", std::max<size_t>(1, r.count()));
  for (size_t p = 1; p <= r.count(); ++p) {
    const model::FilterLine l = readRow(r.text(p)).line;
    const RowKind kind = rowKind(l);
    keys.at(p) = Value::text(kind == RowKind::GroupBar  ? FilterListValues::kGroupToken
                             : kind == RowKind::Condition ? l.key
                                                          : std::string());
  }
  names.assign("flt_cnt", Value::number(static_cast<double>(r.count())));
  plat::runAdminProgram("EDIT DATA ITEMS");
}

void FilterPageLogic::heading() { flt_Heading(); }

void FilterPageLogic::runHelp() {
  shell::vxmsgtxt(" Special Instructions for " + shell::textSetting("lb_request", "Request") + " " +
                      trimmed(text("rq_name")),
                  model::filterSettings().runtimeHelp);
}

void FilterPageLogic::help() { shell::vxexplan(kExplanation); }

// ---- the wizard -----------------------------------------------------------------------------------------

std::vector<std::string> FilterPageLogic::steps() const {
  if (crossTab())
    return {"Step 1: Specify the Request Name", "Step 2: Filter Request Results (Optional)",
            "Step 3: Select Output Type"};
  return {"Step 1: Specify the Request Name", "Step 2: Select Data Items",
          "Step 3: Filter Request Results (Optional)", "Step 4: Sort and Group Request Results (Optional)",
          "Step 5: Select Output Type"};
}

// Counted from 1 and bound to the order of steps(): inserting a step there means changing this
// number and the verb tables in wizstep.
int FilterPageLogic::step() const { return crossTab() ? 2 : 3; }

// A cross-tab is steered by a verb and other requests by a page number, so a caller gives both and
// one is used.
bool FilterPageLogic::leavePage(std::string_view crossTabVerb, int page) {
  if (!fl_okcan_val()) return false;
  // The lines are kept: the driver saves them as after OK.
  list_->ok();
  shell::setSetting("rq_wizfin", Value::logical(false));
  if (crossTab())
    optbtn_val(crossTabVerb);
  else
    reqmgr::rq_menubtn(page);
  return true;
}

// Next: the output step of a cross-tab, else the sort step; Back: a cross-tab's verb cleared, else the
// data-item step.
bool FilterPageLogic::wiznext() { return leavePage("OUTPUT", 4); }
bool FilterPageLogic::wizback() { return leavePage("", 2); }

bool FilterPageLogic::wizfinish() {
  // Preset to preview before the finish dialog. The filter checks run after that dialog is
  // accepted, and a failure in either leaves the step open.
  shell::setSetting("fin_preview", Value::number(1));
  shell::vxreqfin();
  if (upperTrim(text("fin_ok")) != "OK" || !fl_okcan_val()) return false;
  shell::setSetting("rq_wizfin", Value::logical(true));
  list_->ok();
  // The dispatcher below acts on the request while this form is still open, so the lines must be
  // written into it first.
  flt_save();
  dropFilterLists();
  const std::string verb = shell::numberSetting("fin_preview", 1) == 1 ? "PREVIEW" : "SAVE";
  optbtn_val(verb);
  for (const char* page : {"ed_optfld", "ed_optflt", "ed_optsrt", "ed_optout"})
    shell::setSetting(page, Value::number(0));
  rt::Names& names = rt::current().names();
  if (upperTrim(text("rq_reqtype")) == upperTrim(shell::textSetting("lb_labels", "Labels")))
    if (rt::Variable* sample = names.find("lbl_sample"); sample && sample->isArray()) edt_lblsmpl(*sample->array);
  if (dispatch) dispatch();
  // A verb still standing after the dispatcher ran is cleared.
  if (upperTrim(text("ed_optbtn")) == verb) optbtn_val("");
  // A save that did not happen leaves the changes: the step stays open with the save's message, where the
  // wizard's CANCEL would throw the request away without a word.
  if (flag("ed_change")) return false;
  optbtn_val("DONE");
  return true;
}

bool FilterPageLogic::wizstep(int position) {
  const std::vector<std::string> all = steps();
  if (position < 1 || position > static_cast<int>(all.size()) || position == step()) return false;
  if (!fl_okcan_val()) return false;
  list_->ok();
  shell::setSetting("rq_wizfin", Value::logical(false));
  // The first step follows when the verb is left as it is; the others by their verbs.
  static constexpr const char* kOrdinary[] = {"", "FIELD", "FILTER", "SORT", "OUTPUT"};
  static constexpr const char* kCrossTab[] = {"", "FILTER", "OUTPUT"};
  // The tables start at 0 and positions at 1: position 4 of an ordinary request gives "SORT",
  // position 3 of a cross-tab "OUTPUT".
  if (position > 1) optbtn_val(crossTab() ? kCrossTab[position - 1] : kOrdinary[position - 1]);
  return true;
}

void FilterPageLogic::wizcancel() {
  list_->cancel();
  // "CANCEL" is used when the request has changes, "DONE" when there are none.
  optbtn_val(flag("ed_change") ? "CANCEL" : "DONE");
}

}  // namespace editor
