/*
 * Keeps one request's command texts, join and filter options and stored SQL in step with what the
 * controls show. Requery copies the request's properties into public fields; the user's actions
 * then change field and request together and tell the host. Command texts must first pass
 * ValidateExpression, which compiles them without running them. EditSQL and Clear hand the
 * statement to outside windows and read the request again afterwards. The layout function at the
 * end shares none of this state and works from its arguments alone.
 */
#include "workbench/customprocessing.h"

#include <algorithm>

#include "model/orequest.h"
#include "model/partlock.h"
#include "query/runservices.h"
#include "query/vxedtmem.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/script/check.h"
#include "runtime/script/script.h"
#include "shell/status.h"

namespace workbench {

namespace {

namespace chars = rt::chars;
using rt::Value;

constexpr const char* kClearKey = "Clear SQL?";
constexpr const char* kClearText = "Clear SQL?|The request's stored SQL statement is removed.";

}  // namespace

// Refusals come by two routes: a text that does not compile throws rt::Error, while one that
// compiles may still hold a doomed statement. Both end as false with a reason. The reason is
// emptied first, so an accepted text never leaves an earlier one behind.
bool ValidateExpression(const std::string& text, std::string& reason) {
  reason.clear();
  // A text of blanks alone counts as empty too and is never compiled.
  if (chars::trim(text).empty()) return true;
  try {
    const rt::Script program = rt::Script::compileRestricted(text, "CUSTOM");
    if (const auto doomed = rt::firstDoomedStatement(program)) {
      reason = "Line " + std::to_string(doomed->line) + " (" + std::string(chars::trim(doomed->statement)) +
               "): " + doomed->reason;
      return false;
    }
  } catch (const rt::Error& e) {
    reason = e.message();
    return false;
  }
  return true;
}

void CustomProcessingLogic::Requery(rt::ObjectRef request) {
  // 1.
  auto r = std::dynamic_pointer_cast<model::orequest>(request);
  // The cast gives null for a null reference as well as for another kind of object, so both keep
  // the former request and its state.
  if (!r) return;
  // 2.
  request_ = std::move(r);
  const model::orequest& q = *request_;
  // The property is stored the other way round from the box: AdvancedSQL off means inner joins
  // only. setInnerOnly turns it again when writing, so the two must change together.
  innerOnly = !q.flag("AdvancedSQL");
  // Only 1 reads as nested; setNested writes 2 for the unticked box.
  nested = q.number("JoinStyle") == 1;
  for (size_t i = 0; i < kCommandBoxes.size(); ++i) commands[i] = q.text(kCommandBoxes[i].property);
  hasSql = !chars::trim(q.text("SQL")).empty();
  filterFirst = q.flag("SQLFilterPlacement");
}

bool CustomProcessingLogic::sqlShown() const {
  return !request_ || !chars::upper(chars::trim(request_->text("RequestType"))).starts_with("CROSS");
}

// Without a request this answers false, so the actions test request_ separately before they use
// it.
bool CustomProcessingLogic::locked() const { return request_ && model::partLocked(*request_, "LockOutput"); }

void CustomProcessingLogic::showChanges() {
  if (host_) host_->ShowChanges(true);
}

bool CustomProcessingLogic::leaveCommand(size_t box, const std::string& text) {
  if (!request_ || box >= kCommandBoxes.size() || locked()) return false;
  std::string reason;
  if (!ValidateExpression(text, reason)) {
    // The box keeps the text for the user to mend; the request keeps its stored one.
    status_ = reason;
    shell::vxmessag(Value::text("The command text was not stored: " + reason));
    return false;
  }
  status_.clear();
  commands[box] = text;
  // Leaving a box without editing it must not report a change, so the host is told only when the
  // text differs. The answer is true either way.
  if (request_->text(kCommandBoxes[box].property) != text) {
    request_->set(kCommandBoxes[box].property, Value::text(text));
    showChanges();
  }
  return true;
}

void CustomProcessingLogic::SaveFilter(bool ticked) {
  if (!request_ || locked()) return;
  filterFirst = ticked;
  request_->set("SQLFilterPlacement", Value::logical(ticked));
  showChanges();
}

void CustomProcessingLogic::setNested(bool ticked) {
  if (!request_ || locked()) return;
  nested = ticked;
  request_->set("JoinStyle", Value::number(ticked ? 1 : 2));
  showChanges();
}

void CustomProcessingLogic::setInnerOnly(bool ticked) {
  if (!request_ || locked()) return;
  innerOnly = ticked;
  request_->set("AdvancedSQL", Value::logical(!ticked));
  showChanges();
}

void CustomProcessingLogic::sqlBoxChanged(bool ticked) {
  if (!request_ || locked()) return;
  if (ticked)
    EditSQL();
  else
    Clear();
  // Whatever the window or the question left decides the box.
  hasSql = !chars::trim(request_->text("SQL")).empty();
  showChanges();
}

void CustomProcessingLogic::EditSQL() {
  if (!request_) return;
  const rt::FunctionInfo* window = rt::functions().find("VXEDTSQL");
  if (!window) {
    query::notAvailable("The SQL window");
    return;
  }
  // A locked request still shows its statement, read-only.
  const bool readOnly = locked();
  std::vector<rt::CallArg> args(3);
  args[0].value = Value::memo(request_->text("SQL"));
  args[1].value = Value::logical(readOnly);
  args[2].value = Value::logical(true);
  const Value result = window->fn(args);
  // In read-only mode the window's result is dropped, so a locked request keeps its statement.
  if (readOnly) return;
  const std::string sql = result.isText() ? result.asString() : std::string();
  request_->set("SQL", Value::memo(sql));
  hasSql = !chars::trim(sql).empty();
  showChanges();
  Requery(request_);
}

void CustomProcessingLogic::Clear() {
  if (!request_ || locked()) return;
  // Answers are counted from 1 in the order of the list, so 1 is "Yes"; anything else leaves the
  // statement alone.
  if (query::answerPosition(kClearKey, {"Yes", "No"}, kClearText) != 1) return;
  request_->set("SQL", Value::memo(""));
  hasSql = false;
  Requery(request_);
  showChanges();
}

// With the tab's measures the events frame ends at 27 + 190 = 217, so stacking needs a height of
// 217 + 10 + 118 = 345. Below that the frames stand side by side and need 450 + 440 = 890 in
// width.
CustomLayout customProcessingLayout(const CustomLayoutDesign& d, int panelWidth, int panelHeight) {
  CustomLayout l;
  l.eventsWidth = d.eventsWidth;
  l.boxWidth = d.boxWidth;
  const int eventsBottom = d.eventsTop + d.eventsHeight;
  if (panelHeight >= eventsBottom + 10 + d.optionsHeight) {
    // Both frames one above the other, at their design widths.
    l.optionsLeft = d.eventsLeft;
    l.optionsTop = eventsBottom + 10;
    l.optionsWidth = d.eventsWidth;
    return l;
  }
  // Side by side, tops level.
  l.stacked = false;
  l.optionsTop = d.eventsTop;
  l.optionsLeft = d.eventsLeft + l.eventsWidth + 5;
  l.optionsWidth = d.optionsWidth;
  if (panelWidth < l.optionsLeft + l.optionsWidth) {
    // Frame and boxes shrink by the same 20 pixels, which keeps the boxes' margin inside the
    // frame. At a panel width of 800 the options frame starts at 430 and gets 800 - 10 - 430 =
    // 360.
    l.eventsWidth = d.eventsWidth - 20;
    l.boxWidth = d.boxWidth - 20;
    l.optionsLeft = d.eventsLeft + l.eventsWidth + 5;
    l.optionsWidth = panelWidth - 10 - l.optionsLeft;
    // An options frame too narrow for its buttons still ends 10 pixels past Clear.
    l.optionsWidth = std::max(l.optionsWidth, d.clearRight + 10);
  }
  return l;
}

}  // namespace workbench
