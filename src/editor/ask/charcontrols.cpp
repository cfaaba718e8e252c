/*
 * Runs the entry and value checks of filter value boxes, the lookup behind a right-click, and the
 * joining of two Between halves into one value, all without any widget. The prompt records the
 * place of each control by upper-case name in the current runtime; CharBox turns that place into a
 * filter line through ask_objs, and both its checks then work on that line. Outside the prompt the
 * line comes from the control's name instead. Settings such as ask_rowstr, ask_colval and fl_opr
 * are shared through the shell, so the checks depend on what their host has put there beforehand.
 */
#include "editor/ask/charcontrols.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "editor/ask/lookupval.h"
#include "editor/ask/vxaskrun.h"
#include "editor/filters/vxfltval.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "shell/help.h"
#include "shell/tochar.h"
#include "shell/values.h"
#include "ui/controllogic.h"

namespace editor {

namespace chars = rt::chars;

namespace {

constexpr int kEscape = 27;

// The places the prompt recorded in this run, by upper-case control name.
struct AskPlaces {
  std::map<std::string, size_t> places;
};

std::string upperName(std::string_view name) {
  return chars::upper(chars::trim(name));
}

// The prompt's row position, kept as a number or as the text of one.
double askRow() {
  // A numeric answer of zero counts as missing, so the text form is tried next; text that holds no
  // number gives 0 through atof.
  const double n = shell::numberSetting("ask_rowstr");
  return n ? n : std::atof(shell::textSetting("ask_rowstr").c_str());
}

bool escaped() {
  rt::Runtime& run = rt::current();
  return run.hasHost() && run.host().lastKey() == kEscape;
}

}  // namespace

size_t lineOfControlName(std::string_view name) {
  const std::string n = upperName(name);
  // The prefix alone, six characters long, carries no line number and is refused like a foreign
  // name.
  if (!n.starts_with("AAROBJ") || n.size() == 6) return 0;
  size_t line = 0;
  for (size_t i = 6; i < n.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(n[i]))) return 0;
    // Builds the number digit by digit: for AAROBJ12 line goes 0, 1, 12. A single non-digit after
    // the prefix makes the whole name count as no line.
    line = line * 10 + static_cast<size_t>(n[i] - '0');
  }
  return line;
}

void recordAskPlace(std::string_view controlName, size_t place) {
  rt::current().get<AskPlaces>().places[upperName(controlName)] = place;
}

void clearAskPlaces() {
  rt::current().get<AskPlaces>().places.clear();
}

size_t askPlaceOf(std::string_view controlName) {
  const auto& places = rt::current().get<AskPlaces>().places;
  const auto at = places.find(upperName(controlName));
  return at == places.end() ? 0 : at->second;
}

std::string filterValueStatusText() {
  const rt::Value help =
      shell::vxmsghlp(rt::Value::number(142), rt::Value::number(0), rt::Value::text("Ask at Runtime - Filter value"));
  return help.isText() ? help.asString() : std::string();
}

bool CharBox::runtime() const {
  return upperName(cFormType) == "RUNTIME";
}

size_t CharBox::line() const {
  if (runtime()) {
    // A place is trusted only while ask_objs exists, is long enough and holds a number of at least
    // 1 there; otherwise the control's name decides.
    const size_t place = askPlaceOf(name);
    rt::Names& names = rt::current().names();
    if (place > 0 && names.exists("ask_objs")) {
      const rt::Array& objs = names.array("ask_objs");
      if (place <= objs.size() && objs.at(place).isNumeric() && objs.at(place).asNumber() >= 1)
        return static_cast<size_t>(objs.at(place).asNumber());
    }
  }
  const size_t named = lineOfControlName(name);
  return named ? named : 1;
}

bool CharBox::when(bool* f2Armed) const {
  if (runtime())
    return ask_val_when(askRow(), shell::numberSetting("ask_colval") + shell::numberSetting("dos_offset"), line(),
                        f2Armed);
  return designTimeWhen() ? designTimeWhen()(line()) : true;
}

void CharBox::valid(bool mouse, bool lookup) const {
  // After Esc the user is leaving, so the value is not judged and no check can hold them back.
  if (escaped()) return;
  FilterValueCheck check;
  check.mouse = mouse;
  if (runtime()) {
    check.mode = "GET_ASK";
    check.line = line();
    check.row = askRow();
    check.col = shell::numberSetting("ask_colval");
  } else {
    check.mode = "GET_FILTER";
  }
  // Each half of a Between line is judged as a single value.
  const bool between = lookup && chars::upper(chars::trimLeft(cOperator)).starts_with("BETWEEN");
  // The check reads the operator from the shared fl_opr setting, so it is switched to LIKE for one
  // half and must be put back to Between afterwards, or later code would see the wrong operator.
  if (between) shell::setSetting("fl_opr", rt::Value::text("LIKE"), false);
  vxfltval(check);
  if (between) shell::setSetting("fl_opr", rt::Value::text("Between"), false);
}

bool lookupRightClick(const CharBox& box, const LookupBoxSettings& s, const std::function<void()>& hide,
                      const std::function<void()>& show) {
  const std::string bound(chars::trim(box.ControlSource));
  const rt::Value current = bound.empty() ? rt::Value::text("") : ui::boundValue(bound);
  const std::string currentText = current.isText() ? current.asString() : std::string();
  // The host is hidden before either dialog opens and shown again before the answer is looked at,
  // so a cancelled lookup also brings it back.
  if (hide) hide();
  const bool inList = chars::upper(chars::trimLeft(box.cOperator)).starts_with("IN THE LIST:");
  const LookupAnswer answer = inList ? lookuplist(currentText, s.cTable, s.cRowSource, s.lOdbc, s.nConnection)
                                     : lookupval(s.cTable, s.cRowSource, s.lOdbc, s.nConnection);
  if (show) show();
  // With no bound name there is nowhere to store the answer, so an accepted pick still reports
  // false.
  if (!answer.ok || bound.empty()) return false;
  return ui::setBoundValue(bound, rt::Value::text(answer.value));
}

std::string betweenHalfText(const rt::Value& half) {
  if (half.type() == rt::Type::Date) return rt::dtoc(half.julianDay(), rt::current().sets());
  if (half.isText()) return half.asString();
  // An undefined or null half becomes empty text, so the joined pair still has two places.
  if (half.isUndefined() || half.isNull()) return {};
  if (half.isNumeric()) return std::string(chars::trim(rt::numberText(half, rt::current().sets())));
  return half.asString();
}

std::string storeBetween(const std::string& fltvar, const std::string& first, const std::string& second) {
  // A pair the codec cannot write (each half holding every kind of quote) is stored as typed.
  const std::string value = shell::joinFilterList({first, second}).value_or(first + "," + second);
  // A blank name skips the store, but the joined text is still returned to the caller.
  if (!chars::trim(fltvar).empty()) ui::setBoundValue(std::string(chars::trim(fltvar)), rt::Value::text(value));
  return value;
}

}  // namespace editor
