#pragma once
// Selects the caller's work area again when it ends: the object model's searches and queries move
// through their own tables and leave the caller's current table current.

#include "runtime/session/session.h"

namespace model {

class KeepSelection {
 public:
  KeepSelection() : area_(rt::session().selected()) {}
  ~KeepSelection() { rt::session().select(area_); }
  KeepSelection(const KeepSelection&) = delete;
  KeepSelection& operator=(const KeepSelection&) = delete;

 private:
  int area_;
};

}  // namespace model
