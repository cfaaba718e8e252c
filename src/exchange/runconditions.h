#pragma once
// What the "Run If" dialog decides, without a screen: the choices of one step's run conditions, which
// controls are enabled, the conditions read from a step's before-generation text and the conditions
// text that OK returns (a schedule element and a run-conditions element).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace exchange {

struct RunIfStep {
  std::string request;  // the step's request name (empty for the information row)
  bool enabled = true;  // steps after the edited one cannot be chosen
};

struct RunIfEnabled {
  bool timeGroup = false, weekdays = false, dayList = false, monthList = false;
  bool successGroup = false, stepList = false, resultGroup = false, customText = false;
};

class RunIfLogic {
 public:
  // Weekday boxes are kept Sunday first, as the schedule string orders them.
  enum Weekday { Sunday, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

  // Opening: the steps of the working set in stored order (those after the edited step disabled: the row
  // `editedStep` of the list when given, else the first whose request is `requestName`), then the
  // conditions read from the text.
  void open(std::string_view requestName, std::string_view b4gen, std::vector<std::string> stepRequests,
            std::optional<size_t> editedStep = std::nullopt);

  // The choices, as the controls hold them.
  bool timeConditions = true;
  bool specificDays = false;  // false: "Always"
  std::array<bool, 7> weekdays{};
  int day = -1;    // list entry: 0 "Every day", 1..31; -1 none chosen
  int month = -1;  // list entry: 0 "Every month", 1..12; -1 none chosen
  bool successConditions = false;
  bool stepChosen = false;  // false: "All prior steps successful"
  int step = -1;            // entry of the step list; -1 none chosen
  int result = 0;           // "Failed", "Did not fail", "Ran with results", "Ran without results"
  bool customConditions = false;
  std::string customText;

  const std::vector<RunIfStep>& steps() const noexcept { return steps_; }
  const std::string& requestName() const noexcept { return request_; }

  // The enabling rule: run after every change of a condition box or option group; it may choose entries.
  RunIfEnabled enable();
  // OK's result: the schedule element, a carriage return after it, the run-conditions element.
  std::string conditionsText() const;

  // The schedule string of the choices: seven weekday flags, day, month and "09:00".
  std::string scheduleString() const;

 private:
  void read(std::string_view text);
  std::string request_;
  std::vector<RunIfStep> steps_;
};

}  // namespace exchange
