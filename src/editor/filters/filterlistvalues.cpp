/*
 * Keeps the filter list's shared state in runtime names instead of C++ members; the object itself
 * holds nothing but the frame those names live in. The constructor opens the frame, hides the
 * caller's fl_ and prmt_ names and gives the list's own names their starting values. The static
 * accessors look a name up at each call, so a change made by another routine shows at the next
 * read. Small helpers convert between names and C++ types, counting array positions from 1 and
 * reading elements that are not text as empty.
 */
#include "editor/filters/filterlistvalues.h"

#include <algorithm>

#include "editor/filters/filterrows.h"
#include "runtime/runtime.h"
#include "shell/values.h"

namespace editor {

namespace {

using rt::Value;

rt::Names& names() { return rt::current().names(); }

// Declares before assigning, so that the value lands in a name of the current frame; an assignment
// alone would change a name of the same spelling that a caller holds.
void own(std::string_view name, Value v) {
  names().declarePrivate(name);
  names().assign(name, std::move(v));
}
// Works as own does, for an array. A length of 0 still makes one element, so the name is an array
// from the start.
void ownList(std::string_view name, size_t length, const Value& each) {
  names().declarePrivate(name);
  names().dimension(name, std::max<size_t>(1, length)).fill(each);
}

// Assigns without declaring, so that a routine deeper in the call chain changes the list's own
// name and does not make a new one that would vanish with its frame.
void put(std::string_view name, Value v) { names().assign(name, std::move(v)); }
void putText(std::string_view name, std::string_view v) { put(name, Value::text(std::string(v))); }
void putNumber(std::string_view name, double v) { put(name, Value::number(v)); }
void putFlag(std::string_view name, bool v) { put(name, Value::logical(v)); }

// Anything not above 0 gives 0 and a fraction is cut: -1 gives 0, 2.7 gives 2. The test must come
// before the cast, since converting a negative double to size_t is undefined.
size_t count(std::string_view name) {
  const double n = shell::numberSetting(name);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

// The array a name holds, or nullptr.
rt::Array* arrayOf(std::string_view name) {
  // A plain value under this name counts as no array. The pointer is borrowed from the variable,
  // so use it at once and do not keep it.
  rt::Variable* v = names().find(name);
  return v && v->isArray() ? v->array.get() : nullptr;
}

// Position 0, a position past the end, a missing array and an element that is not text all read as
// empty, so callers cannot tell these cases from a slot that holds "".
std::string elementText(std::string_view name, size_t i) {
  const rt::Array* a = arrayOf(name);
  if (!a || i == 0 || i > a->size()) return {};
  const Value& v = a->at(i);
  return v.isText() ? v.asString() : std::string();
}

// Position 0 means no slot and is ignored. A missing array is made just long enough for the
// position.
void putElement(std::string_view name, size_t i, std::string_view text) {
  if (i == 0) return;
  rt::Array* a = arrayOf(name);
  if (!a) a = &names().dimension(name, i);
  if (i > a->size()) {
    const size_t old = a->size();
    // The new elements are set to empty text before the value goes in: with 3 elements and
    // position 5, elements 4 and 5 become "" and then 5 takes the text. The old size has to be
    // read before the array grows.
    a->redimension(i, 0);
    for (size_t k = old + 1; k <= i; ++k) a->at(k) = Value::text("");
  }
  a->at(i) = Value::text(std::string(text));
}

// An element that is not text still adds an empty string, so element i of the array stays entry i
// - 1 of the result.
std::vector<std::string> texts(std::string_view name) {
  std::vector<std::string> out;
  if (const rt::Array* a = arrayOf(name))
    for (const Value& v : a->items()) out.push_back(v.isText() ? v.asString() : std::string());
  return out;
}

// Replaces the whole array. An empty list leaves one empty element; otherwise entry 0 goes to
// element 1, entry 1 to element 2 and so on.
void putTexts(std::string_view name, const std::vector<std::string>& values) {
  rt::Array& a = names().dimension(name, std::max<size_t>(1, values.size()));
  a.fill(Value::text(""));
  for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = Value::text(values[i]);
}

}  // namespace

// The frame is pushed in the initializer, before the body runs, so that the declarations below
// belong to it and not to the caller's frame.
FilterListValues::FilterListValues(bool runtime) : frame_(names().pushFrame()) {
  // Also hides names of the two families that are not set up below, such as ones a site's script
  // made; without this they would show through from an outer list.
  for (const char* family : {"fl_*", "prmt_*"})
    for (const std::string& name : names().visible(family)) names().declarePrivate(name);
  own("fl_runtime", Value::logical(runtime));
  own("fl_okcan", Value::text(""));
  own("fl_opt", Value::text(""));
  for (const char* n : {"fl_cnt", "fl_pos", "fl_barcnt", "fl_grp_cnt", "fl_grp_pos", "fl_startsec", "fl_keyno",
                        "fl_voprad", "fl_prmptpos"})
    own(n, Value::number(0));
  // The loop above starts each number at 0, but positions count from 1.
  putNumber("fl_pos", 1);
  own("fl_change", Value::logical(false));
  own("fl_title", Value::text(""));
  for (const char* n : {"fl_distinct", "fl_advaar", "fl_advadd", "fl_advdel"}) own(n, Value::logical(false));
  for (const char* n : {"fl_advmsg", "fl_advspi"}) own(n, Value::text(""));
  for (const char* n : {"fl_key", "fl_not", "fl_opr", "fl_val", "fl_vop", "fl_mod", "fl_agop", "fl_dval"})
    own(n, Value::text(""));
  for (const char* n : {"fl_rqd", "fl_pmt", "fl_ask"}) own(n, Value::logical(false));
  ownList("fl_oprarry", 10, Value::text(""));
  own("fl_grp_tkn", Value::text(kGroupToken));
  // The value-kind constants the line editor compares fl_voprad with.
  own("fb_empty", Value::number(kEmptyValue));
  own("fb_dataitem", Value::number(kOtherItem));
  own("fb_expr", Value::number(kExpression));
  own("fl_val_len", Value::number(kValueWidth));
  own("fl_grp_bar", Value::text(groupBarText()));
  own("fl_or_bar", Value::text(orRowText()));
  // The slot arrays start with one empty element, and slotCount therefore gives 1, not 0, for a
  // new list.
  ownList("prmt_val", 1, Value::text(""));
  ownList("prmt_dval", 1, Value::text(""));
  ownList("fl_keyref", 1, Value::text(""));
  // Once this object is in place, rows() finds it and open() answers true.
  own("fl_pop", Value::object(std::make_shared<fl_pop>()));
}

bool FilterListValues::open() { return rows() != nullptr; }

bool FilterListValues::runtime() { return shell::flagSetting("fl_runtime"); }
size_t FilterListValues::cnt() { return count("fl_cnt"); }
void FilterListValues::setCnt(size_t n) { putNumber("fl_cnt", static_cast<double>(n)); }
size_t FilterListValues::pos() { return count("fl_pos"); }
void FilterListValues::setPos(size_t n) { putNumber("fl_pos", static_cast<double>(n)); }
int FilterListValues::barcnt() { return static_cast<int>(shell::numberSetting("fl_barcnt")); }
void FilterListValues::setBarcnt(int n) { putNumber("fl_barcnt", n); }
size_t FilterListValues::grpCnt() { return count("fl_grp_cnt"); }
void FilterListValues::setGrpCnt(size_t n) { putNumber("fl_grp_cnt", static_cast<double>(n)); }
size_t FilterListValues::grpPos() { return count("fl_grp_pos"); }
void FilterListValues::setGrpPos(size_t n) { putNumber("fl_grp_pos", static_cast<double>(n)); }
bool FilterListValues::change() { return shell::flagSetting("fl_change"); }
void FilterListValues::setChange(bool on) { putFlag("fl_change", on); }
std::string FilterListValues::okcan() { return shell::textSetting("fl_okcan"); }
void FilterListValues::setOkcan(std::string_view how) { putText("fl_okcan", how); }
double FilterListValues::startsec() { return shell::numberSetting("fl_startsec"); }
void FilterListValues::setStartsec(double seconds) { putNumber("fl_startsec", seconds); }
std::string FilterListValues::title() { return shell::textSetting("fl_title"); }
void FilterListValues::setTitle(std::string_view title) { putText("fl_title", title); }

model::FilterSettings FilterListValues::settings() {
  model::FilterSettings s;
  s.distinct = shell::flagSetting("fl_distinct");
  s.advancedRuntime = shell::flagSetting("fl_advaar");
  s.allowAdd = shell::flagSetting("fl_advadd");
  s.allowDelete = shell::flagSetting("fl_advdel");
  s.prompt = shell::textSetting("fl_advmsg");
  s.runtimeHelp = shell::textSetting("fl_advspi");
  return s;
}

void FilterListValues::setSettings(const model::FilterSettings& s) {
  putFlag("fl_distinct", s.distinct);
  putFlag("fl_advaar", s.advancedRuntime);
  putFlag("fl_advadd", s.allowAdd);
  putFlag("fl_advdel", s.allowDelete);
  putText("fl_advmsg", s.prompt);
  putText("fl_advspi", s.runtimeHelp);
}

// Reads the line's fields without its slot number; slot() gives that separately.
model::FilterLine FilterListValues::line() {
  model::FilterLine l;
  l.key = shell::textSetting("fl_key");
  l.negation = shell::textSetting("fl_not");
  l.opr = shell::textSetting("fl_opr");
  l.value = shell::textSetting("fl_val");
  l.valueKind = shell::textSetting("fl_vop");
  l.modify = shell::textSetting("fl_mod");
  l.aggregate = shell::textSetting("fl_agop");
  l.displayValue = shell::textSetting("fl_dval");
  l.required = shell::flagSetting("fl_rqd");
  l.promptIfEmpty = shell::flagSetting("fl_pmt");
  l.asked = shell::flagSetting("fl_ask");
  return l;
}

size_t FilterListValues::slot() { return count("fl_prmptpos"); }

// Writes the slot number together with the fields, so that line() and slot() keep speaking of the
// same row.
void FilterListValues::setLine(const model::FilterLine& l, size_t slot) {
  putText("fl_key", l.key);
  putText("fl_not", l.negation);
  putText("fl_opr", l.opr);
  putText("fl_val", l.value);
  putText("fl_vop", l.valueKind);
  putText("fl_mod", l.modify);
  putText("fl_agop", l.aggregate);
  putText("fl_dval", l.displayValue);
  putFlag("fl_rqd", l.required);
  putFlag("fl_pmt", l.promptIfEmpty);
  putFlag("fl_ask", l.asked);
  putNumber("fl_prmptpos", static_cast<double>(slot));
}

int FilterListValues::voprad() { return static_cast<int>(shell::numberSetting("fl_voprad")); }
void FilterListValues::setVoprad(int choice) { putNumber("fl_voprad", choice); }
size_t FilterListValues::keyno() { return count("fl_keyno"); }
void FilterListValues::setKeyno(size_t row) { putNumber("fl_keyno", static_cast<double>(row)); }

std::string FilterListValues::groupBar() { return shell::textSetting("fl_grp_bar"); }
std::string FilterListValues::orBar() { return shell::textSetting("fl_or_bar"); }

// Measures prmt_val alone; prmt_dval may have another length after setSlots with lists of
// different sizes.
size_t FilterListValues::slotCount() {
  const rt::Array* a = arrayOf("prmt_val");
  return a ? a->size() : 0;
}
std::string FilterListValues::slotValue(size_t slot) { return elementText("prmt_val", slot); }
std::string FilterListValues::slotDisplay(size_t slot) { return elementText("prmt_dval", slot); }

// Writing "" to an empty display slot changes no text but makes prmt_dval long enough: with 3
// elements in each array, a value for slot 4 brings both to 4. A display value already there is
// kept.
void FilterListValues::setSlotValue(size_t slot, std::string_view value) {
  putElement("prmt_val", slot, value);
  if (elementText("prmt_dval", slot).empty()) putElement("prmt_dval", slot, "");
}

void FilterListValues::setSlotDisplay(size_t slot, std::string_view value) {
  putElement("prmt_dval", slot, value);
  if (elementText("prmt_val", slot).empty()) putElement("prmt_val", slot, "");
}

void FilterListValues::setSlots(const std::vector<std::string>& values, const std::vector<std::string>& displays) {
  putTexts("prmt_val", values);
  putTexts("prmt_dval", displays);
}

std::vector<std::string> FilterListValues::keyref() { return texts("fl_keyref"); }
void FilterListValues::setKeyref(const std::vector<std::string>& prompts) { putTexts("fl_keyref", prompts); }

std::shared_ptr<fl_pop> FilterListValues::rows() {
  const rt::Variable* v = names().find("fl_pop");
  // Each test guards the next step, as a script can put anything under this name. An object of
  // another class ends as nullptr through the cast.
  if (!v || v->isArray() || v->value.type() != rt::Type::Object || v->value.isNull()) return nullptr;
  return std::dynamic_pointer_cast<fl_pop>(v->value.asObject());
}

}  // namespace editor
