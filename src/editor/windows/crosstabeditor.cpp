/*
 * Keeps the settings of a cross-tab request consistent while its editor window changes them. The
 * constructor prepares the values the controls are bound to, the handlers carry a control's new
 * value over to the request values and set ed_change, and xtb_show works the display out afresh
 * from those values. Nothing about the request is cached here except the wizard switch, so what
 * one handler stores is what the next one reads. Leaving the window stores a verb with optbtn_val
 * or press. The wizard's Preview and Finish also run the dispatcher themselves, while the window
 * still exists.
 */
#include "editor/windows/crosstabeditor.h"

#include "editor/edtsummary.h"
#include "editor/requestvalues.h"
#include "editor/vxxtbedt.h"
#include "editor/windows/editorpage.h"
#include "editor/windows/requestboxes.h"
#include "editor/windows/wizard.h"
#include "model/partlock.h"
#include "reqmgr/state.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "shell/dialogs.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace editor {

namespace {

using rt::Value;

constexpr const char* kAggregates[] = {"Count", "Sum", "Average", "Minimum", "Maximum"};

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

// An entry as compared: trimmed, upper case, without the unchoosable mark.
std::string normal(std::string_view s) {
  // Just one leading mark is taken off, and the rest is trimmed again: " \Sum" and "sum" both
  // become "SUM".
  std::string t = trimmed(s);
  if (!t.empty() && t.front() == '\\') t.erase(0, 1);
  return rt::chars::upper(trimmed(t));
}

// Null and non-text values read as empty, so a missing choice and a blank one are treated alike.
std::string textOf(const Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }

// Element i of an array value as text ("" when there is none).
std::string elementText(const RequestValues& v, const char* name, size_t i) { return textOf(v.element(name, i)); }

// Makes an array value at least `n` elements long, the new ones empty texts.
void lengthen(RequestValues& v, const char* name, size_t n) {
  // An array that is already long enough is left alone; it is not cut down to n.
  const size_t had = v.length(name);
  if (had >= n) return;
  if (had == 0) {
    v.fillArray(name, n, Value::text(""));
    return;
  }
  rt::Array& a = v.array(name);
  a.redimension(n, 0);
  // Starts after the old length so that existing entries keep their values: going from 2 to 3
  // elements writes element 3 alone.
  for (size_t i = had + 1; i <= n; ++i) a.at(i) = Value::text("");
}

// Sets element i of an array value, making the array or lengthening it first.
void setElement(RequestValues& v, const char* name, size_t i, const Value& value) {
  lengthen(v, name, i);
  v.array(name).at(i) = value;
}

// Whether the list offers the item: its entries (the first column of a two-column list) compared as
// entries are.
bool offered(RequestValues& v, const char* list, const std::string& item) {
  // A missing or empty list offers nothing. An entry marked unchoosable still counts as offered,
  // because normal() drops the mark on both sides.
  if (v.length(list) == 0) return false;
  const rt::Array& a = v.array(list);
  // In a two-column list the entries are its rows, so the loop must be bounded by the rows and not
  // by the size of the whole array.
  const size_t rows = a.twoDimensional() ? a.rows() : a.size();
  for (size_t r = 1; r <= rows; ++r) {
    const Value& entry = a.twoDimensional() ? a.at(r, 1) : a.at(r);
    if (normal(textOf(entry)) == normal(item)) return true;
  }
  return false;
}

// Reads fld_agtype at the moment of the call, so a handler must store the new aggregate before it
// relies on this answer.
bool isCount() { return normal(RequestValues().text("fld_agtype")) == "COUNT"; }

// An axis ascends unless its order is "D".
bool ascending(size_t axis) { return normal(elementText(RequestValues(), "srt_ord", axis)) != "D"; }

// The three samples of an axis as its labels show them: in the axis's order, dates in the current date
// format, texts fitted to `width`.
std::array<std::string, 3> samplesShown(const char* name, bool up, double width) {
  RequestValues v;
  std::array<std::string, 3> out;
  for (size_t i = 0; i < 3; ++i) {
    // A descending axis is read backwards: i = 0, 1, 2 takes elements 3, 2, 1.
    const Value s = v.element(name, up ? i + 1 : 3 - i);
    // A missing sample leaves its own place blank; the others do not move up.
    if (s.isUndefined() || s.isNull()) continue;
    if (s.isText())
      out[i] = Trim2Size(s.asString(), width);
    else if (s.type() == rt::Type::Date)
      out[i] = rt::dtoc(s.julianDay(), rt::current().sets());
    else
      out[i] = rt::displayText(s, rt::current().sets());
  }
  return out;
}

// A logical axis item has the blank third sample.
bool logicalAxis(const char* samples) { return trimmed(elementText(RequestValues(), samples, 3)).empty(); }

}  // namespace

// The word comes from a setting, so code that tests for an unset item compares with this result
// and not with a fixed text.
std::string ClassicCrossTabLogic::unsetWord() { return trimmed(shell::textSetting("lb_xtbchval", "Choose a Value")); }

// The order matters: the aggregate needs its default before isCount() is asked, and fld_key needs
// its three elements before the value item is read from it.
ClassicCrossTabLogic::ClassicCrossTabLogic() {
  RequestValues v;
  wizard_ = v.flag("rq_wizard");
  // Only missing values are created; a change flag that is already set survives the making of the
  // window.
  for (const char* flag : {"ed_change", "rq_noclose"})
    if (!v.exists(flag)) v.setFlag(flag, false);
  for (const char* box : {"fld_totrow", "fld_totcol"})
    if (!v.exists(box)) v.setNumber(box, 0);
  // Element 1 is the row item, 2 the column item and 3 the value item.
  for (const char* name : {"fld_key", "fld_name"}) lengthen(v, name, 3);

  // The aggregates; only Count can be chosen while there is no value item to choose.
  const bool noValueItems = v.length("gaCalcFld") <= 1;
  // Both lists are filled in the same order, because cbocalctypevalid finds the stored word by the
  // position of the shown one.
  std::vector<Value> words, shown;
  for (const char* w : kAggregates) {
    const std::string word = std::string(noValueItems && std::string_view(w) != "Count" ? "\\" : "") + w;
    words.push_back(Value::text(word));
    shown.push_back(Value::text(shell::vxmemloc(word)));
  }
  v.setArray("gaagtypes", words);
  v.setArray("i_aagtypes", shown);
  if (trimmed(v.text("fld_agtype")).empty()) v.setText("fld_agtype", "Count");
  v.setText("i_agtype", shell::vxmemloc(trimmed(v.text("fld_agtype"))));

  const bool count = isCount();
  const std::string value = trimmed(elementText(v, "fld_key", 3));
  // Count shows no value item. Any other aggregate shows the stored one, or the unset word when
  // element 3 is blank.
  v.setText("gcCalcFld", count ? std::string() : value.empty() ? unsetWord() : value);
  // Count uses the row and column items alone, so two items; the other aggregates add the value
  // item as the third.
  v.setNumber("fld_cnt", count ? 2 : 3);
  v.setNumber("x_sort", ascending(1) ? 1 : 2);
  v.setNumber("y_sort", ascending(2) ? 1 : 2);
  // Clears what is remembered, so that a value item from an earlier window is not brought back
  // when Count is left.
  v.setText("wascalcfld", "");
  v.setText("wascalckey", "");

  // Made outside the editing, the window reads its samples itself.
  if (v.length("fld_sampx") < 3) fnUpdateSample("X");
  if (v.length("fld_sampy") < 3) fnUpdateSample("Y");
}

bool ClassicCrossTabLogic::fullRights() const {
  return shell::fullAccessLevel() || normal(RequestValues().text("rq_user")) == normal(model::loggedOnUser());
}

bool ClassicCrossTabLogic::locked(Part part) const {
  RequestValues v;
  // Indexed by the numeric value of Part, so the order here must match the enumerators DataItems,
  // Filters, Sorts, Output.
  static constexpr const char* kFlags[] = {"rq_lockfld", "rq_lockflt", "rq_locksrt", "rq_lockout"};
  return model::partLocked(v.flag(kFlags[static_cast<int>(part)]), v.text("rq_user"), v.flag("ed_new"));
}

bool ClassicCrossTabLogic::dataItemsOpen() const { return !locked(Part::DataItems); }

// Tests run from cheap to specific, and texts are compared through normal(), so items that differ
// only in case or outer blanks count as the same item.
bool ClassicCrossTabLogic::ready() const {
  RequestValues v;
  if (trimmed(v.text("rq_name")).empty()) return false;
  const std::string unset = normal(unsetWord());
  const std::string row = normal(elementText(v, "fld_key", 1)), column = normal(elementText(v, "fld_key", 2));
  const std::string value = normal(elementText(v, "fld_key", 3));
  auto chosen = [&](const std::string& item) { return !item.empty() && item != unset; };
  if (!chosen(row) || !chosen(column) || row == column) return false;
  // An item the dictionary no longer offers is shown, but cannot be used.
  if (!offered(v, "x_axis", row) || !offered(v, "y_axis", column)) return false;
  // Count needs no value item, so element 3 and gcCalcFld are not looked at.
  if (isCount()) return true;
  // Both the shown item and the stored key must be chosen; the unset word in either one keeps the
  // request from being ready.
  const std::string shown = normal(v.text("gcCalcFld"));
  if (!chosen(shown) || !chosen(value) || value == row || value == column) return false;
  return offered(v, "gaCalcFld", value);
}

// Begins with the defaults of CrossTabShown and narrows them by the locks, then by whether the
// request is ready. Fields that no branch touches keep their defaults.
CrossTabShown ClassicCrossTabLogic::xtb_show() const {
  RequestValues v;
  CrossTabShown s;
  s.rowSamples = samplesShown("fld_sampx", ascending(1), 27);
  s.columnSamples = samplesShown("fld_sampy", ascending(2), 12);

  const bool isReady = ready();
  const bool views = v.number("rq_viewcnt") > 0;
  const bool items = !locked(Part::DataItems), sorts = !locked(Part::Sorts);
  const bool allLocked = !items && !sorts && locked(Part::Filters) && locked(Part::Output);
  s.viewVisible = views;
  s.rowItem = s.columnItem = s.calcType = s.rowTotals = s.columnTotals = items;
  if (allLocked) s.name = s.description = s.view = false;
  // The sort choice needs an open sort part and an axis whose third sample is not blank.
  const bool rowSortable = sorts && !logicalAxis("fld_sampx"), columnSortable = sorts && !logicalAxis("fld_sampy");

  if (wizard_) {
    if (!isReady) {
      s.rowSort = s.columnSort = false;
      // The view can be chosen only until the request is ready; after that it stays closed, as the
      // items depend on it.
      s.view = views && !allLocked;
    } else {
      s.rowSort = rowSortable;
      s.columnSort = columnSortable;
      s.view = false;
    }
    // The later steps need a ready request.
    for (const WizardStep& step : wizardSteps())
      s.steps.push_back((s.steps.empty() || isReady ? "" : "\\") + step.text);
    s.next = s.finish = s.wizardPreview = isReady;
    s.cancel = !v.flag("rq_wizsav");
  } else {
    s.output = xtb_dspout();
    for (int i = 1; i <= 3; ++i) {
      // The first line is kept as it comes; the other two are trimmed, so a blank one becomes an
      // empty text.
      const std::string line = edt_dspflt(i, false);
      s.filters[static_cast<size_t>(i - 1)] = i == 1 ? line : trimmed(line);
    }
    if (allLocked) {
      s.filter = s.rowSort = s.columnSort = s.outputButton = false;
    } else if (!isReady) {
      s.filter = s.rowSort = s.columnSort = s.outputButton = false;
      s.view = views;
    } else {
      // Besides the lock, the filter button needs at least one row in the filterable-items list.
      s.filter = !locked(Part::Filters) && filterableItems();
      s.rowSort = rowSortable;
      s.columnSort = columnSortable;
      s.outputButton = !locked(Part::Output);
      s.view = false;
    }
    const bool changed = v.flag("ed_change");
    // These need a ready request but no change, whereas Save needs both.
    s.count = s.run = s.preview = s.saveAs = isReady;
    s.save = changed && isReady;
    s.closeAnswersEsc = changed;
    s.closeCaption = changed && shell::flagSetting("rq_menus", true) ? "\\<Cancel" : "\\<Close";
  }
  // Set after both branches because the rule is the same on either page: no value item while Count
  // is chosen.
  s.calcField = items && !isCount();
  return s;
}

bool ClassicCrossTabLogic::rq_name_val() { return checkRequestName().valid; }

void ClassicCrossTabLogic::rq_desc_val() { checkRequestDescription(); }

void ClassicCrossTabLogic::rq_view_val() { checkRequestView(); }

// ---- the wizard ----

void ClassicCrossTabLogic::wiznext() {
  optbtn_val("FILTER");
  shell::setSetting("rq_wizfin", Value::logical(false));
}

void ClassicCrossTabLogic::wizback() { optbtn_val("WIZARD WELCOME"); }

void ClassicCrossTabLogic::wizcancel() { close(); }

void ClassicCrossTabLogic::wizpreview() {
  optbtn_val("PREVIEW");
  // An empty std::function would throw when called, so a missing dispatcher is skipped.
  if (dispatch) dispatch();
  // The verb has been carried out at this point, so it is cleared and not left pending when the
  // window closes.
  optbtn_val("");
  shell::setSetting("rq_wizfin", Value::logical(true));
}

bool ClassicCrossTabLogic::wizfinish() {
  // Preselects the preview; vxreqfin can then change fin_preview, and fin_ok tells whether the
  // user went on.
  shell::setSetting("fin_preview", Value::number(1));
  shell::vxreqfin();
  if (normal(shell::textSetting("fin_ok")) != "OK") return false;
  const std::string verb = shell::numberSetting("fin_preview", 1) == 1 ? "PREVIEW" : "SAVE";
  optbtn_val(verb);
  if (dispatch) dispatch();
  // Cleared only if it is still the verb just run; a different one stored during the dispatch is
  // kept at this point.
  if (normal(reqmgr::ManagerState::edOptbtn()) == verb) optbtn_val("");
  // A save that failed leaves the request changed: the wizard's CANCEL would drop it without a word, so
  // the window stays open with the save's message.
  if (shell::flagSetting("ed_change")) return false;
  close();
  return true;
}

bool ClassicCrossTabLogic::chooseStep(int position) {
  const std::vector<WizardStep> steps = wizardSteps();
  // Positions count from 1 while the vector counts from 0, so the bounds are tested before the
  // subtraction.
  if (position < 1 || position > static_cast<int>(steps.size())) return false;
  const int page = steps[static_cast<size_t>(position) - 1].page;
  // The first step is this window.
  if (page == 1) return false;
  // The verb follows the step's page number and not its position in the list.
  optbtn_val(wizardVerb(page));
  shell::setSetting("rq_wizfin", Value::logical(false));
  return true;
}

// ---- the pages' controls ----

void ClassicCrossTabLogic::changed() { RequestValues().setFlag("ed_change", true); }

// Finds the chosen word in the shown list, stores the aggregate at the same position, and then
// brings the value item and fld_cnt into line with it.
void ClassicCrossTabLogic::cbocalctypevalid() {
  if (!dataItemsOpen()) return;
  RequestValues v;
  const std::string chosen = normal(v.text("i_agtype"));
  size_t at = 0;
  for (size_t i = 1; i <= v.length("i_aagtypes") && !at; ++i)
    if (normal(elementText(v, "i_aagtypes", i)) == chosen) at = i;
  // A word that is not in the list changes nothing and does not mark the request as changed.
  if (!at) return;
  std::string word = elementText(v, "gaagtypes", at);
  if (!word.empty() && word.front() == '\\') word.erase(0, 1);
  v.setText("fld_agtype", word);
  if (normal(word) == "COUNT") {
    // The value item is remembered while Count is chosen.
    if (!trimmed(v.text("gcCalcFld")).empty()) {
      // Saved before the clearing below, which would otherwise lose both the shown item and its
      // key.
      v.setText("wascalcfld", v.text("gcCalcFld"));
      v.setText("wascalckey", elementText(v, "fld_key", 3));
    }
    v.setText("gcCalcFld", "");
    setElement(v, "fld_key", 3, Value::text(""));
    setElement(v, "fld_name", 3, Value::text(""));
    v.setNumber("fld_cnt", 2);
  } else {
    v.setNumber("fld_cnt", 3);
    // Filled only when blank, so going from Sum to Average keeps the value item; coming from Count
    // restores the remembered one or shows the unset word.
    if (trimmed(v.text("gcCalcFld")).empty()) {
      const std::string remembered = trimmed(v.text("wascalcfld"));
      if (!remembered.empty() && normal(remembered) != normal(unsetWord())) {
        v.setText("gcCalcFld", remembered);
        setElement(v, "fld_key", 3, Value::text(v.text("wascalckey")));
        fnStuffName(3);
      } else {
        v.setText("gcCalcFld", unsetWord());
        // The unset word goes into the key as well, so ready() refuses the request until an item
        // is picked.
        setElement(v, "fld_key", 3, Value::text(unsetWord()));
        setElement(v, "fld_name", 3, Value::text(""));
      }
    }
  }
  changed();
}

void ClassicCrossTabLogic::cbocalcfldvalid() {
  // Under Count the value item must stay empty, so a late event from its box is ignored.
  if (!dataItemsOpen() || isCount()) return;
  RequestValues v;
  setElement(v, "fld_key", 3, Value::text(trimmed(v.text("gcCalcFld"))));
  fnStuffName(3);
  fnCheckIt();
  changed();
}

bool ClassicCrossTabLogic::cbocalcfldwhen() {
  // The status bar call is made even when the answer below refuses entry.
  fnStatbar("ON");
  return dataItemsOpen() && !isCount();
}

void ClassicCrossTabLogic::cboxaxisvalid() {
  if (!dataItemsOpen()) return;
  // The control has already written the item, so what remains is to refresh what depends on it:
  // samples, checks and the stored name.
  fnUpdateSample("X");
  fnCheckIt();
  fnStuffName(1);
  changed();
}

bool ClassicCrossTabLogic::cboxaxiswhen() {
  fnStatbar("ON");
  return dataItemsOpen();
}

void ClassicCrossTabLogic::cboyaxisvalid() {
  if (!dataItemsOpen()) return;
  fnUpdateSample("Y");
  fnCheckIt();
  fnStuffName(2);
  changed();
}

bool ClassicCrossTabLogic::cboyaxiswhen() {
  fnStatbar("ON");
  return dataItemsOpen();
}

void ClassicCrossTabLogic::opgxsortclick() {
  if (locked(Part::Sorts)) return;
  RequestValues v;
  // The choice 2 is stored as "D" and anything else as "A", the letters by which ascending()
  // decides.
  setElement(v, "srt_ord", 1, Value::text(v.number("x_sort") == 2 ? "D" : "A"));
  changed();
}

void ClassicCrossTabLogic::opgysortclick() {
  if (locked(Part::Sorts)) return;
  RequestValues v;
  setElement(v, "srt_ord", 2, Value::text(v.number("y_sort") == 2 ? "D" : "A"));
  changed();
}

void ClassicCrossTabLogic::chkrowsumsvalid() { changed(); }

bool ClassicCrossTabLogic::chkrowsumswhen() {
  fnStatbar("ON");
  return dataItemsOpen();
}

bool ClassicCrossTabLogic::chkcolsumswhen() {
  fnStatbar("ON");
  return dataItemsOpen();
}

void ClassicCrossTabLogic::chkcolsumsvalid() { changed(); }

// ---- closing ----

void ClassicCrossTabLogic::press(const std::string& verb) {
  if (verb == "FILTER" || verb == "OUTPUT")
    reqmgr::ManagerState::setEdOptbtn(verb);
  else
    optbtn_val(verb);
  // Unload tests this flag; without it, the unloading would replace the chosen verb with CANCEL or
  // DONE.
  RequestValues().setFlag("rq_noclose", true);
}

void ClassicCrossTabLogic::close() { optbtn_val(RequestValues().flag("ed_change") ? "CANCEL" : "DONE"); }

void ClassicCrossTabLogic::Unload() {
  // In wizard mode the step and button methods have stored the verb themselves, so unloading must
  // not overwrite it.
  if (wizard_ || RequestValues().flag("rq_noclose")) return;
  close();
}

}  // namespace editor
