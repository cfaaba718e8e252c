#include "runtime/expr/admission.h"

#include <string>
#include <vector>

#include "runtime/expr/chars.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

// The names admitted by the PureAdmissions alive now, newest last.
struct Admitted {
  std::vector<std::string> names;
};

}  // namespace

PureAdmission::PureAdmission(std::initializer_list<std::string_view> functions) {
  Admitted& a = current().get<Admitted>();
  for (std::string_view f : functions) {
    a.names.push_back(chars::upper(f));
    ++count_;
  }
}

PureAdmission::~PureAdmission() {
  Admitted& a = current().get<Admitted>();
  for (; count_ > 0 && !a.names.empty(); --count_) a.names.pop_back();
}

bool admittedInPure(std::string_view upperName) {
  for (const std::string& n : current().get<Admitted>().names)
    if (n == upperName) return true;
  return false;
}

PureSuspension::PureSuspension(bool on) {
  if (!on) return;
  Runtime& run = current();
  for (; run.pureMode(); ++depth_) run.leavePure();
}

PureSuspension::~PureSuspension() {
  Runtime& run = current();
  for (; depth_ > 0; --depth_) run.enterPure();
}

}  // namespace rt
