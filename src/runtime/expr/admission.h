#pragma once
// Admitting named functions into pure mode. A caller that knows a registered function to put back
// whatever it moves (a validation routine that looks a value up in a table) admits it by name while a
// PureAdmission lives. Such a function's arguments are still evaluated in pure mode; the function itself
// runs outside it, and pure mode is taken up again when it returns. Every other function with an effect
// stays refused (error 3002), and so do procedures of programs, whatever their name.

#include <initializer_list>
#include <string_view>

namespace rt {

class PureAdmission {
 public:
  explicit PureAdmission(std::initializer_list<std::string_view> functions);
  ~PureAdmission();
  PureAdmission(const PureAdmission&) = delete;
  PureAdmission& operator=(const PureAdmission&) = delete;

 private:
  size_t count_ = 0;
};

// Whether a registered function (its name in upper case) is admitted now.
bool admittedInPure(std::string_view upperName);

// Leaves pure mode while it lives, for an admitted function's own work, and takes it up again after.
class PureSuspension {
 public:
  explicit PureSuspension(bool on);
  ~PureSuspension();
  PureSuspension(const PureSuspension&) = delete;
  PureSuspension& operator=(const PureSuspension&) = delete;

 private:
  int depth_ = 0;
};

}  // namespace rt
