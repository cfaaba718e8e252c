/*
 * Lets the user set how each line of the filter list may be edited at run time, along with
 * settings for the whole filter. The driver near the end copies the list and the settings into a
 * logic object, shows the dialog on it, and rebuilds the list from the copies when the user
 * pressed OK and something changed. In the logic a row's mode is not stored as such: it is worked
 * out from three fields of the line, and a change of mode writes them together. The logic sends no
 * signals, so the window has to read its state again after a change.
 */
#include "editor/filters/vxfltaar.h"

#include <algorithm>
#include <memory>

#include "editor/edtsummary.h"
#include "editor/filters/filterlistvalues.h"
#include "editor/filters/filterrows.h"
#include "editor/textdialogs.h"
#include "model/keepselection.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/shipped.h"
#include "shell/values.h"

namespace editor {

namespace {

namespace chars = rt::chars;
using L = FilterListValues;
using model::AskMode;

constexpr const char* kMemoCursor = "MemoEdit";

const shell::ShippedMessage kRequiresAdvancedMessage{
    AskOptionsLogic::kRequiresAdvanced,
    "Requires Advanced Runtime Options: a line may have any part of its condition edited at run time only "
    "while the entire filter is edited.",
    "OK", "EXCLAM.BMP"};

std::string trimmed(std::string_view s) { return std::string(chars::trim(s)); }

// Cutting to the width first keeps the subtraction from wrapping, as size_t is unsigned. With
// width 5, abc gets two blanks and abcdefg becomes abcde.
std::string padRight(std::string_view s, size_t width) {
  std::string out(chars::slice(s, 0, width));
  return out + std::string(width - chars::count(out), ' ');
}
std::string padLeft(std::string_view s, size_t width) {
  std::string out(chars::slice(s, 0, width));
  return std::string(width - chars::count(out), ' ') + out;
}

std::string askText() { return shell::textSetting("lb_asktxt", "(ask at runtime)"); }
std::string optionalText() { return shell::textSetting("lb_askigtxt", "(ask [optional])"); }

// The mode texts the list shows, in the order of the modes.
const char* listText(AskMode mode) {
  switch (mode) {
    case AskMode::EntryRequired: return "Data Value - Entry Required";
    case AskMode::IgnoreIfBlank: return "Data Value - Ignore If Blank";
    case AskMode::PromptIfEmpty: return "Data Value - Ignore (Prompt)";
    case AskMode::AnyPart: return "Any part of this condition";
    case AskMode::Nothing: break;
  }
  return "Nothing";
}

AskMode modeOf(const model::FilterLine& l) { return model::askMode(l.modify, l.required, l.promptIfEmpty); }

// The display texts of the filter summary for these lines, read from line arrays of a frame of their
// own, so that the request's arrays are neither read nor changed.
std::vector<std::string> displayTexts(const std::vector<model::FilterLine>& lines) {
  // The frame must be open before the names are declared, so that writeFilterLines fills private
  // arrays that hide the request's own. edt_dspflt then reads line i from them, counting from 1.
  rt::Names& names = rt::current().names();
  auto frame = names.pushFrame();
  for (const char* n : {"flt_key", "flt_not", "flt_opr", "flt_val", "flt_dval", "flt_vop", "flt_mod", "flt_rqd",
                        "flt_pmt", "flt_ask", "flt_agop", "flt_dynamic", "flt_cnt"})
    names.declarePrivate(n);
  model::writeFilterLines(lines);
  std::vector<std::string> out;
  for (size_t i = 1; i <= lines.size(); ++i) out.push_back(edt_dspflt(static_cast<int>(i), true));
  return out;
}

}  // namespace

// The header declares start_ before settings_, so start is copied first and moved second. With the
// members declared the other way round, start_ would be copied from a moved-from object and
// changed() would compare with that.
AskOptionsLogic::AskOptionsLogic(std::vector<AskOptionRow> rows, size_t current, model::FilterSettings start)
    : rows_(std::move(rows)), start_(start), settings_(std::move(start)) {
  option_ = settings_.advancedRuntime ? kEntireFilter : kValuesOnly;
  setCurrent(current);
}

void AskOptionsLogic::setCurrent(size_t row) {
  // An empty list is handled apart because clamp needs its lower bound, 1, not to exceed the upper
  // one.
  current_ = rows_.empty() ? 0 : std::clamp<size_t>(row, 1, rows_.size());
}

std::string AskOptionsLogic::List_dsp(size_t row) const {
  if (row < 1 || row > rows_.size()) return {};
  const AskOptionRow& r = rows_[row - 1];
  const std::string text(chars::trimRight(r.display));
  // A text that begins with a closing bracket goes to the right edge of the 44 columns and any
  // other starts at the left; the mode texts line up either way.
  std::string out = text.starts_with(')') ? padLeft(text, kDisplayWidth) : padRight(text, kDisplayWidth);
  out += "  ";
  if (rowKind(r.line) == RowKind::Condition) out += listText(modeOf(r.line));
  return out;
}

// Refuses rows that are not conditions, subqueries, and lines compared with a data item or an
// expression. A subquery is known by its marker in the display text, so lb_subquery must still
// hold the text the display was built with.
bool AskOptionsLogic::aar_linewhen() const {
  if (current_ == 0) return false;
  const AskOptionRow& r = rows_[current_ - 1];
  if (rowKind(r.line) != RowKind::Condition) return false;
  if (r.display.find(shell::textSetting("lb_subquery", "(Subquery)")) != std::string::npos) return false;
  const std::string kind = trimmed(r.line.valueKind);
  return !kind.starts_with("Data_Item") && !kind.starts_with("Expr");
}

AskOptionsLogic::State AskOptionsLogic::aar_readshow() const {
  State s;
  s.change = !rows_.empty() && aar_linewhen();
  s.addDelete = s.texts = settings_.advancedRuntime;
  return s;
}

AskMode AskOptionsLogic::currentMode() const {
  return current_ == 0 ? AskMode::Nothing : modeOf(rows_[current_ - 1].line);
}

// Entries 0 and 1 are the title and the separator, so a mode of value 3 is entry 5. aar_change
// takes the same 2 off again, so choices() must list the modes in the order of their enum values.
int AskOptionsLogic::choiceOf(AskMode mode) { return 2 + static_cast<int>(mode); }

std::vector<AskOptionsLogic::Choice> AskOptionsLogic::choices() const {
  const std::string title = "(At Runtime, User May Edit)";
  // Centres the title: 27 characters in 29 columns leave (29 - 27) / 2 = 1 blank on the left and 1
  // on the right.
  const size_t left = (kTitleWidth - std::min(kTitleWidth, title.size())) / 2;
  std::vector<Choice> out = {{std::string(left, ' ') + title + std::string(kTitleWidth - left - title.size(), ' ')},
                             {"", true, true}};
  const std::string value = current_ ? trimmed(rows_[current_ - 1].line.value) : std::string();
  const bool askedValue = value == askText() || value == optionalText();
  for (AskMode m : {AskMode::EntryRequired, AskMode::IgnoreIfBlank, AskMode::PromptIfEmpty, AskMode::AnyPart,
                    AskMode::Nothing}) {
    Choice c{model::askModeCaption(m)};
    if (m == AskMode::AnyPart) c.enabled = settings_.advancedRuntime;
    // A line whose value is just an ask text has no value to compare with once it is no longer
    // asked, so Nothing is disabled for it.
    if (m == AskMode::Nothing) c.enabled = !askedValue;
    out.push_back(c);
  }
  return out;
}

void AskOptionsLogic::beep() const {
  if (rt::current().hasHost()) rt::current().host().beep();
}

void AskOptionsLogic::aar_change(const Chooser& choose) {
  if (!aar_linewhen()) return beep();
  const AskMode now = currentMode();
  for (;;) {
    const std::vector<Choice> entries = choices();
    const int chosen = choose(entries, choiceOf(now));
    if (chosen == kEscape || chosen == choiceOf(now)) return;
    // The title is marked enabled, so it is this index test that turns it down. kClosed, being -2,
    // fails here as well, and the list opens again after the beep.
    const bool mode = chosen >= 2 && chosen < static_cast<int>(entries.size());
    if (!mode || !entries[static_cast<size_t>(chosen)].enabled) {
      beep();
      continue;
    }
    const auto m = static_cast<AskMode>(chosen - 2);
    model::FilterLine& l = rows_[current_ - 1].line;
    // The fields go in as one set, because modeOf reads the mode back from modify, required and
    // promptIfEmpty; a partial write could read back as another mode.
    const model::AskFields f = model::askFields(m);
    l.modify = f.modify;
    l.asked = f.asked;
    l.required = f.required;
    l.promptIfEmpty = f.promptIfEmpty;
    const std::string value = trimmed(l.value);
    // Entry Required goes with the ask text and the two Ignore modes with the optional one:
    // picking Ignore If Blank turns (ask at runtime) into (ask [optional]). A typed value matches
    // neither text and stays.
    if (m == AskMode::EntryRequired && value == optionalText()) l.value = askText();
    if ((m == AskMode::IgnoreIfBlank || m == AskMode::PromptIfEmpty) && value == askText()) l.value = optionalText();
    // The row's text shows the ask text it has now.
    std::string& shown = rows_[current_ - 1].display;
    if (trimmed(l.value) != value)
      if (const size_t at = shown.find(value); at != std::string::npos) shown.replace(at, value.size(), trimmed(l.value));
    changed_ = true;
    return;
  }
}

void AskOptionsLogic::adv_val(int option) {
  if (option == kValuesOnly) {
    // A line whose whole condition is edited at run time needs the entire filter edited: the switch is
    // refused and nothing changes.
    const bool anyPart = std::any_of(rows_.begin(), rows_.end(), [](const AskOptionRow& r) {
      return rowKind(r.line) == RowKind::Condition && modeOf(r.line) == AskMode::AnyPart;
    });
    // The radio button has already moved on the screen when this runs. Keeping option_ at the
    // entire filter lets the window's next showState() move it back.
    if (anyPart) {
      shell::showShipped(kRequiresAdvancedMessage);
      option_ = kEntireFilter;
      settings_.advancedRuntime = true;
      return;
    }
    // Values only: no condition may be added or deleted at run time.
    settings_.allowAdd = settings_.allowDelete = false;
  }
  option_ = option == kEntireFilter ? kEntireFilter : kValuesOnly;
  settings_.advancedRuntime = option_ == kEntireFilter;
}

void AskOptionsLogic::add_val(bool on) { settings_.allowAdd = settings_.allowDelete = on; }

void AskOptionsLogic::edithelpval() {
  model::KeepSelection keep;
  rt::Session& s = rt::session();
  // A cursor left open under this name is closed first, so that the name is free for the
  // one-record cursor that carries the text to the editor and back.
  if (rt::WorkArea* open = s.find(kMemoCursor)) s.close(open->number());
  rt::WorkArea& memo = s.open(rt::Table::cursor(chars::upper(kMemoCursor), {{"MEMO", 'M', 4}}), kMemoCursor);
  memo.appendBlank();
  memo.replace("memo", rt::Value::memo(settings_.runtimeHelp));
  vxedttxt(std::string(kMemoCursor) + ".memo", kHelpTitle, shell::flagSetting("pf_ctrwind"), "Y");
  memo.goTop();
  const rt::Value edited = memo.get("memo");
  if (edited.isText()) settings_.runtimeHelp = edited.asString();
  s.close(memo.number());
}

// changed_ stays set once a mode was altered, even if the user puts the old mode back; the
// settings are compared with their starting values, so undoing one of those counts as no change.
bool AskOptionsLogic::changed() const {
  const model::FilterSettings& a = settings_;
  const model::FilterSettings& b = start_;
  return changed_ || a.advancedRuntime != b.advancedRuntime || a.allowAdd != b.allowAdd ||
         a.allowDelete != b.allowDelete || a.prompt != b.prompt || a.runtimeHelp != b.runtimeHelp;
}

void vxfltaar() {
  model::KeepSelection keep;
  const auto list = L::rows();
  if (!list) return;
  // The rows, each line with its whole value and display value from its slot.
  std::vector<AskOptionRow> rows;
  std::vector<model::FilterLine> lines;
  for (const fl_pop::Row& row : list->rows()) {
    ListRow r = readRow(row.text);
    if (r.slot > 0) {
      r.line.value = L::slotValue(r.slot);
      r.line.displayValue = L::slotDisplay(r.slot);
    }
    lines.push_back(r.line);
    rows.push_back({r.line, r.slot, {}});
  }
  // The lines are written together and result i belongs to row i, which holds because lines and
  // rows were filled in step above.
  const std::vector<std::string> shown = displayTexts(lines);
  for (size_t i = 0; i < rows.size(); ++i) rows[i].display = shown[i];

  auto logic = std::make_shared<AskOptionsLogic>(std::move(rows), L::pos(), L::settings());
  if (auto form = shell::makeForm("vxfltaar_rdf", "vxformsrdf", logic)) form->showModal();
  // The close box leaves okcan() empty, so testing for OK covers it together with Cancel.
  if (logic->okcan() != "OK" || !logic->changed()) return;
  // The list again from the dialog's rows, in their order; each line keeps its value slot.
  L::setChange(true);
  L::setSettings(logic->settings());
  // Read before the list is emptied, then capped at the new row count when it is set again.
  const size_t at = L::pos();
  list->clear();
  for (const AskOptionRow& r : logic->rows()) list->add(flt_prompt(r.line, r.slot));
  L::setPos(std::min(at, list->count()));
}

namespace {

// VXFLTAAR() for the filter pages and scripts.
const rt::FunctionRegistrar registerFunctions{{"VXFLTAAR", 0, 0, [](std::vector<rt::CallArg>&) {
                                                 // A script gets true whatever the user did in the
                                                 // dialog, so the result does not tell OK from
                                                 // Cancel.
                                                 vxfltaar();
                                                 return rt::Value::logical(true);
                                               }}};

}  // namespace

}  // namespace editor
