/*
 * Turns one step's run conditions into plain state and back into text. open() lists the steps,
 * read() takes the choices from a stored schedule, and enable() both reports which controls apply
 * and corrects choices that no longer do. conditionsText() writes the state out again, with
 * scheduleString() producing the fixed positions that read() relies on.
 */
#include "exchange/runconditions.h"

#include <algorithm>
#include <cctype>

#include "runtime/expr/chars.h"
#include "shell/batchfile.h"

namespace exchange {

namespace {

// A two-digit field of the schedule string as a number; 0 for anything that is not two digits.
int twoDigits(std::string_view s, size_t at) {
  if (s.size() < at + 2 || !std::isdigit(static_cast<unsigned char>(s[at])) ||
      !std::isdigit(static_cast<unsigned char>(s[at + 1])))
    return 0;
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

// 0 to 99 as two digits.
std::string twoDigitText(int n) {
  n = std::clamp(n, 0, 99);
  return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

}  // namespace

void RunIfLogic::open(std::string_view requestName, std::string_view b4gen, std::vector<std::string> stepRequests,
                      std::optional<size_t> editedStep) {
  request_ = std::string(requestName);
  steps_.clear();
  const std::string wanted = rt::chars::upper(rt::chars::trimRight(requestName));
  bool past = false;
  const size_t none = stepRequests.size();
  // An index outside the list counts as none given, and the request name then decides.
  const size_t edited = editedStep.value_or(none) < none ? editedStep.value_or(none) : none;
  for (size_t i = 0; i < stepRequests.size(); ++i) {
    RunIfStep s;
    s.request = std::string(rt::chars::trimRight(stepRequests[i]));
    s.enabled = !past;
    // Tested after enabled is set, so the edited step itself can still be chosen. Among repeated
    // names the first match counts; without a match no step is disabled.
    if (!past && (edited != none ? i == edited : rt::chars::upper(s.request) == wanted)) past = true;
    steps_.push_back(std::move(s));
  }
  enable();
  read(b4gen);
  // read() sets specificDays whatever timeConditions holds, so the rule has to run again on what
  // was read.
  enable();
}

void RunIfLogic::read(std::string_view text) {
  const std::string schedule = shell::batchElement(text, "Schedule");
  if (schedule.empty()) return;
  specificDays = true;
  for (size_t i = 0; i < 7; ++i) weekdays[i] = i < schedule.size() && schedule[i] == '1';
  // Day and month follow the seven flags: "0100000150309:00" gives Monday, day 15, month 3. A day
  // over 31 or a month over 12 becomes 0, the "every" entry.
  const int d = twoDigits(schedule, 7), m = twoDigits(schedule, 9);
  day = d <= 31 ? d : 0;
  month = m <= 12 ? m : 0;
}

RunIfEnabled RunIfLogic::enable() {
  RunIfEnabled e;
  if (timeConditions) {
    e.timeGroup = true;
    if (specificDays) {
      e.weekdays = e.dayList = e.monthList = true;
      if (day < 0) day = 0;
      if (month < 0) month = 0;
    }
  } else {
    specificDays = false;
  }
  if (successConditions) {
    e.successGroup = !steps_.empty();
    if (!stepChosen || steps_.empty()) stepChosen = false;
    if (stepChosen) {
      e.stepList = e.resultGroup = true;
      if (step < 0) step = 0;
    }
  } else {
    stepChosen = false;
  }
  e.customText = customConditions;
  return e;
}

std::string RunIfLogic::scheduleString() const {
  std::string s;
  for (bool w : weekdays) s += w ? '1' : '0';
  s += twoDigitText(day > 0 ? day : 0);
  s += twoDigitText(month > 0 ? month : 0);
  s += "09:00";
  return s;
}

std::string RunIfLogic::conditionsText() const {
  std::string t;
  // "Always" writes no schedule element, and read() changes nothing when it finds none.
  if (timeConditions && specificDays) t = "<Schedule>" + scheduleString() + "</Schedule>\r";
  if (successConditions) t += "<RunConditions></RunConditions>";
  return t;
}

}  // namespace exchange
