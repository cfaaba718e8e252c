/*
 * Decides where the two forms of the filter-line editor go, which value control a line gets, and
 * what a user's action does to the line. The line is held in named settings such as fl_key, fl_opr
 * and fl_val, which planValueControl reads, so the line must be loaded before a plan is made.
 * Handlers that change the item, operator or kind of value go through ClassicLineEdit and then
 * call RefreshControls, which reloads the line, replaces the value control and shows the result
 * through LineFormsView.
 */
#include "editor/filters/vxfltline.h"

#include <algorithm>
#include <tuple>

#include "editor/filters/filterlistvalues.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/dataitem.h"
#include "shell/values.h"

namespace editor {

namespace {

namespace chars = rt::chars;
using L = FilterListValues;
using rt::Value;

// Measured in character cells: the first two are rows, the others columns.
constexpr double kHalfRow = 0.5, kTitleRows = 1.5, kLineIndent = 5, kNarrower = 9.75;
constexpr double kWidest = 38, kBetweenHalf = 18.65;

std::string trimmed(std::string_view s) {
  return std::string(chars::trim(s));
}
std::string text(std::string_view name) {
  return trimmed(shell::textSetting(name));
}
Value named(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  return v && !v->isArray() ? v->value : Value::text("");
}
bool listOperator(std::string_view o) {
  return o == "In the List:" || o == "Between";
}

// The preference set's control class and adder for an item type; a memo has none.
std::pair<std::string, std::string> preferencePair(char type) {
  switch (type) {
    case 'C':
      return {text("pf_chrctl"), text("pf_chradr")};
    case 'L':
      return {text("pf_logctl"), text("pf_logadr")};
    case 'N':
    case 'Y':
    case 'I':
    case 'B':
    case 'F':
      return {text("pf_numctl"), text("pf_numadr")};
    case 'T':
      return {text("pf_dtictl"), text("pf_dtiadr")};
    case 'D':
      return {text("pf_datctl"), text("pf_datadr")};
    default:
      return {};
  }
}

// The non-blank lines of the item's custom properties, trimmed, in order.
std::vector<std::string> customLines() {
  std::vector<std::string> out;
  const Value v = shell::dataItemField("rdi_cprops");
  if (!v.isText()) return out;
  const std::string& all = v.asString();
  size_t from = 0;
  // The position may equal the size for one last, empty piece; end + 1 then passes it and ends the
  // loop. A CR LF pair leaves an empty piece between its two characters, which is dropped, so
  // "a\r\nb" gives a and b.
  while (from <= all.size()) {
    size_t end = all.find_first_of("\r\n", from);
    if (end == std::string::npos) end = all.size();
    const std::string line = trimmed(std::string_view(all).substr(from, end - from));
    if (!line.empty()) out.push_back(line);
    from = end + 1;
  }
  return out;
}

std::vector<std::string> texts(std::string_view arrayName) {
  std::vector<std::string> out;
  const rt::Variable* v = rt::current().names().find(arrayName);
  if (!v || !v->isArray()) return out;
  for (size_t i = 1; i <= v->array->size(); ++i) {
    const Value& e = v->array->at(i);
    // An element that is not text still takes its place as an empty string, so row numbers keep
    // matching the array's.
    out.push_back(e.isText() ? e.asString() : std::string());
  }
  return out;
}

}  // namespace

LineFormsPlacement placeLineForms(const RequestFiltersGeometry& g, bool adding) {
  const size_t row = adding ? g.rowCount : g.currentRow;
  // Subtracted as doubles, because an unsigned difference would wrap for a row scrolled off above
  // the list. Row 7 with topRow 5 gives 3; the line's top is then list.top + 3.5 below form.top,
  // that is 1.5 for the title bar plus the two list rows above it.
  const double shown = static_cast<double>(row) - static_cast<double>(g.topRow > 0 ? g.topRow - 1 : 0);
  LineFormsPlacement p;
  p.line.top = g.form.top + g.list.top + shown + kHalfRow;
  p.line.left = g.form.left + g.list.left + kLineIndent;
  p.line.width = g.form.width - kNarrower;
  p.line.height = LineFormLayout::height;
  p.buttons.top = g.form.top + g.list.bottom() + kTitleRows;
  // The title rows cancel out, leaving form.height - list.bottom(); a list that reaches past the
  // form's bottom gives 0 instead of a negative height.
  p.buttons.height = std::max(0.0, g.form.top + g.form.height + kTitleRows - p.buttons.top);
  p.buttons.left = p.line.left - kLineIndent;
  p.buttons.width = p.line.width + kNarrower;
  return p;
}

double valueControlWidth() {
  // A size of 10 gives 18.5 columns; from about 21.8 upward the limit of 38 applies.
  return std::min(kWidest, Flt_ValSiz() * 1.65 + 2);
}

ValueControlPlan planValueControl() {
  ValueControlPlan plan;
  const std::string key = text("fl_key");
  if (key.empty() || shell::flagSetting("fl_subqry")) return plan;
  const std::string opr = text("fl_opr");
  const std::string type = chars::upper(text("fl_fldtyp"));
  // A blank type is treated as character.
  const char t = type.empty() ? 'C' : type[0];
  const bool countLine = text("fl_agop").starts_with("Count");
  const std::string format = shell::dataItemText("rdi_inform");
  const double width = valueControlWidth();

  std::string control, adder;
  // A Count line passes over the item's own control, so the preference pair for its type is tried
  // instead.
  if (!countLine) {
    control = shell::dataItemText("rdi_contrl");
    adder = shell::dataItemText("rdi_ctladr");
  }
  plan.itemsOwn = !control.empty() && !adder.empty();
  // A control without an adder, or the reverse, is overwritten here. The preference pair may be
  // empty too, and then the plain box is chosen.
  if (!plan.itemsOwn) std::tie(control, adder) = preferencePair(t);
  if (!control.empty() && !adder.empty()) {
    plan.kind = ValueControlPlan::Kind::Adder;
    AdderRequest& a = plan.adder;
    a.adderClass = adder;
    a.controlClass = control;
    a.form = "_fltval";
    a.controlName = "AAROBJ1";
    a.dataType = type;
    a.top = LineFormLayout::valueTop;
    a.left = LineFormLayout::valueLeft;
    a.opr = opr;
    a.valueName = "fl_val";
    a.displayName = "fl_dval";
    a.value = named("fl_val");
    a.displayValue = named("fl_dval");
    a.formType = "DESIGNTIME";
    a.helpMessage = opr == "Between" ? "vxmsghlp(38)" : "vxmsghlp(39)";
    a.width = opr == "Between" ? kBetweenHalf : width;
    a.tabIndex = 1;
    a.format = format;
    a.itemName = key;
    if (plan.itemsOwn) a.customLines = customLines();
  } else {
    plan.kind = ValueControlPlan::Kind::PlainBox;
    plan.itemsOwn = false;
  }
  // The plain box, also where the adder cannot be made.
  plan.inputMask = flt_valpict(shell::textSetting("fl_pict"));
  plan.format = format;
  // These operators take several values in one plain box, so it gets the full 38 columns whatever
  // the item's size.
  plan.width = listOperator(opr) ? kWidest : width;
  return plan;
}

// ---- the events -------------------------------------------------------------------------------------

LineFormSet::LineFormSet(std::shared_ptr<ClassicLineEdit> edit, LineFormsView& view)
    : edit_(std::move(edit)), view_(view) {}

// The operator array and the current operator are read after flt_loadopr has run, and the list is
// filled before a row in it is selected.
void LineFormSet::offerOperators() {
  flt_loadopr();
  view_.setOperators(texts("i_oprarry"));
  view_.showOperator(shell::textSetting("i_opr"));
}

void LineFormSet::open() {
  // 1. The item list on the line's row, the change rule once for that row, the operators.
  view_.setItems(L::keyref());
  view_.showItem(L::keyno());
  edit_->changeItem(view_.item());
  view_.setOperators(texts("i_oprarry"));
  // 2. The line as it stands.
  view_.showNot(text("fl_not") == "Is Not" ? "Is Not" : "Is");
  view_.showAsk(shell::flagSetting("fl_ask"));
  view_.showOperator(shell::textSetting("i_opr"));
  RefreshControls();
}

void LineFormSet::RefreshControls() {
  // 1. and 2.
  edit_->load();
  // The line is loaded first because planValueControl reads its settings. The old control goes
  // before the new one is made, as both carry the name AAROBJ1.
  view_.removeValueControl();
  edit_->rebuildValue = false;
  // 3. A value control for a line with a data item that is not a subquery item.
  const ValueControlPlan plan = planValueControl();
  if (plan.kind != ValueControlPlan::Kind::None) {
    Flt_valpos(0.133, 0.333);
    view_.buildValueControl(plan);
  }
  // 4. What the line now reads.
  view_.showItem(text("fl_key").empty() ? view_.item() : L::keyno());
  view_.setOperators(texts("i_oprarry"));
  view_.showOperator(shell::textSetting("i_opr"));
  view_.showNot(text("fl_not") == "Is Not" ? "Is Not" : "Is");
  view_.showAsk(shell::flagSetting("fl_ask"));
  view_.showValues();
  // The list of values is placed by the value control, so it is offered only while there is one.
  view_.enableShowList(view_.hasValueControl());
}

void LineFormSet::itemsGotFocus() {
  offerOperators();
  PreviousItem = view_.item();
}

void LineFormSet::itemsChanged(size_t row) {
  edit_->changeItem(row);
  offerOperators();
  RefreshControls();
}

void LineFormSet::itemsLeft() {
  const size_t row = view_.item();
  // Nothing to do if the list never had the focus, still shows the same row, or sav_key is blank.
  if (!PreviousItem || row == *PreviousItem || text("sav_key").empty()) return;
  const bool taken = edit_->changeItem(row, true);
  offerOperators();
  RefreshControls();
  // After a refusal the old row is kept, so leaving the list on a different row tries the change
  // again.
  if (taken) PreviousItem = row;
}

bool LineFormSet::isButtonTakesFocus() const {
  return !edit_->notEditable();
}

void LineFormSet::isClicked() {
  edit_->toggleNot();
  view_.showNot(text("fl_not") == "Is Not" ? "Is Not" : "Is");
}

void LineFormSet::relationshipGotFocus() {
  shell::setSetting("sav_opr", Value::text(shell::textSetting("fl_opr")), false);
}

void LineFormSet::relationshipChanged(const std::string& display) {
  edit_->changeOperator(display);
  RefreshControls();
}

void LineFormSet::relationshipLeft() {
  if (view_.hasValueControl()) view_.focus("AAROBJ1");
}

void LineFormSet::askChanged(bool ticked) {
  edit_->setAsk(ticked);
  view_.showValues();
  if (ticked) view_.focus("cmdOK");
  // Cleared after the focus has moved, so that a later visit to the value control does not jump to
  // OK.
  edit_->focusOk = false;
}

void LineFormSet::optionClicked(int option) {
  edit_->chooseValueKind(option);
  RefreshControls();
}

void LineFormSet::okClicked() {
  if (edit_->ok()) {
    view_.close();
    return;
  }
  // Refused: the message has been shown and both forms stay.
  view_.showValues();
}

void LineFormSet::cancelClicked() {
  // The edit is ended before the forms close, since the window's close() reads fl_modopt to choose
  // between accept and reject.
  edit_->cancel();
  view_.close();
}

void LineFormSet::showListClicked() {
  if (!view_.hasValueControl()) return;
  flt_ShowValues();
  // The focus leaves the value control before RefreshControls removes it and builds another.
  view_.focus("cboRelationship");
  RefreshControls();
}

}  // namespace editor
