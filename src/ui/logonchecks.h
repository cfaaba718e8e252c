#pragma once
// What the "User Login" window (vxlogusr.h) asks of the logon: the program's logon logic lies above the
// window layer and hands the window one of these when it makes it.

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/forms.h"

namespace ui {

class LogonChecks : public shell::FormLogic {
 public:
  std::string className() const override { return "LogonChecks"; }
  // Whether the pair logs the user on (the logon positions the user tables and logs the user on).
  virtual bool check(std::string_view id, std::string_view password) = 0;
  // How long the next check still has to wait, in milliseconds on the run's clock (0: none).
  virtual int64_t pauseMs() const = 0;
  // The failed tries are used up: the logon ends.
  virtual bool exhausted() const = 0;
};

}  // namespace ui
