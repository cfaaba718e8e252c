/*
 * Links a dashboard step's row in TMP_BATCH with the list a user edits. findRequest gives the
 * request object, stepAnswers merges its filters with the saved group into rows, saveStepAnswers
 * turns edited rows back into group text, and storeDashStep writes that text with the time-out and
 * chart options. The row lookups share the work area's record pointer: they move it and do not put
 * it back.
 */
#include "exchange/dashsteps.h"

#include "model/askanswers.h"
#include "model/chartoptions.h"
#include "model/codes.h"
#include "model/vkelinfo.h"
#include "model/vxapplication.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace exchange {

namespace {

constexpr std::string_view kBatch = "TMP_BATCH";

std::string trim(std::string_view s) { return std::string(rt::chars::trim(s)); }

std::string upper(std::string s) {
  // The cast to unsigned char matters: std::toupper is undefined for a negative char, which bytes
  // above 127 can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

rt::ObjectRef objectOf(const rt::ObjectRef& o, std::string_view property) {
  rt::Value v;
  if (!o || !o->getProperty(property, v) || v.type() != rt::Type::Object || v.isNull()) return nullptr;
  return v.asObject();
}

rt::WorkArea* batch() {
  rt::WorkArea* a = rt::session().find(kBatch);
  return a && a->used() ? a : nullptr;
}

// Leaves the area positioned on `row`, which findStepRow relies on when it then asks deleted().
// Names match without regard to case or outer blanks.
bool rowOf(rt::WorkArea& a, uint32_t row, const std::string& request) {
  a.goTo(row);
  return !a.eof() && upper(trim(a.get("request").asString())) == upper(trim(request));
}

}  // namespace

rt::ObjectRef findRequest(const std::string& name) {
  const rt::Variable* lo = rt::current().names().find("loVX");
  if (!lo || lo->isArray() || lo->value.type() != rt::Type::Object || lo->value.isNull()) return nullptr;
  auto* app = dynamic_cast<model::vxapplication*>(lo->value.asObject().get());
  if (!app || trim(name).empty()) return nullptr;
  rt::Value list = app->getrequests();
  auto* requests = list.type() == rt::Type::Object && !list.isNull()
                       ? dynamic_cast<model::vkelinfo*>(list.asObject().get())
                       : nullptr;
  if (!requests) return nullptr;
  // By name only: the collection's own search also matches descriptions.
  const std::string wanted = upper(trim(name));
  const std::vector<model::KeyRow>& rows = requests->Info();
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].empty() || !rows[r][0].isText() || upper(trim(rows[r][0].asString())) != wanted) continue;
    // Rows count from 0 but SetIndex from 1, so a match at r = 0 selects item 1. The first match
    // decides: if it can't be selected the result is null, and later rows are not tried.
    return requests->SetIndex(r + 1) == model::code::Ok ? requests->SelectedItem() : nullptr;
  }
  return nullptr;
}

StepAnswers stepAnswers(const rt::ObjectRef& request, std::string_view askatrun) {
  StepAnswers out;
  const model::AskAnswers stored = model::readAskGroup(askatrun);
  out.promptForValues = stored.defaults;
  out.keys = model::askedLinesOf(request);
  std::vector<std::optional<std::string>> answers = model::answersFor(stored, out.keys);
  // Without saved answers the first asked line starts with one empty answer.
  if (stored.values.empty() && !answers.empty()) answers.front() = std::string();
  rt::ObjectRef filters = objectOf(request, "Filters");
  rt::Value count;
  const size_t n = filters && filters->getProperty("Count", count) && count.isNumeric()
                       ? static_cast<size_t>(count.asNumber())
                       : 0;
  // Index into the answers, advanced by asked rows only. With filters A (not asked), B and C (both
  // asked), B takes answers[0] and C answers[1].
  size_t asked = 0;
  for (size_t i = 1; i <= n; ++i) {
    rt::Value item;
    // Items counts from 1. A failed call ends the list, while an item that is no object is merely
    // skipped.
    if (!filters->callMethod("Items", {rt::Value::number(static_cast<double>(i))}, item)) break;
    if (item.type() != rt::Type::Object || item.isNull()) continue;
    const rt::ObjectRef line = item.asObject();
    rt::Value caption, runtime;
    line->getProperty("Caption", caption);
    line->getProperty("Runtime", runtime);
    FilterRow row;
    row.shown = caption.isText() ? caption.asString() : std::string();
    row.asked = runtime.type() == rt::Type::Logical && runtime.asLogical();
    if (row.asked && asked < answers.size()) {
      // An empty answer still counts as one: "Region" becomes "Region - ", and with "East" it
      // becomes "Region - East". Without an element the caption stays bare.
      if (answers[asked]) {
        row.answer = *answers[asked];
        row.shown += " - " + row.answer;
      }
      ++asked;
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

std::string saveStepAnswers(const StepAnswers& answers) {
  std::vector<std::string> values;
  // Values pair with answers.keys by position, so the rows must keep the order stepAnswers gave
  // them.
  for (const FilterRow& r : answers.rows)
    if (r.asked) values.push_back(r.answer);
  return model::askGroupText(answers.keys, values, answers.promptForValues);
}

uint32_t findStepRow(const std::string& request, uint32_t preferred) {
  rt::WorkArea* a = batch();
  if (!a) return 0;
  const uint32_t count = a->table().recordCount();
  // The default 0 fails the range test and goes straight to the search. Deleted rows are passed
  // over only in that search.
  if (preferred >= 1 && preferred <= count && rowOf(*a, preferred, request)) return preferred;
  for (uint32_t row = 1; row <= count; ++row)
    if (rowOf(*a, row, request) && !a->deleted()) return row;
  return 0;
}

void storeDashStep(const std::string& request, uint32_t preferred, const DashStep& step) {
  const uint32_t row = findStepRow(request, preferred);
  // Thrown before any replace, so a missing row leaves the batch unchanged. A nonzero row also
  // proves batch() is not null for the dereference below.
  if (!row) throw rt::Error::withMessage(1098, "Could not find batch request " + request);
  rt::WorkArea& a = *batch();
  a.goTo(row);
  const std::string code = a.get("out_b4gen").asString();
  a.replace("timeout", rt::Value::number(step.timeout));
  a.replace("out_b4gen", rt::Value::memo(model::withVxdashBlock(code, step.options)));
  a.replace("askatrun", rt::Value::memo(step.askatrun));
}

}  // namespace exchange
