#pragma once
// The logic of the SQL error dialog sqlerror: the message, the failing statement and the seconds after
// which the dialog closes itself. The window (src/ui) is made by class name through the class registry.

#include <string>

#include "shell/forms.h"

namespace shell {

class SqlErrorLogic : public FormLogic {
 public:
  static constexpr const char* kTitle = "SQL Error";
  static constexpr const char* kStatementLabel = "SQL Statement:";
  static constexpr const char* kClose = "\\<Close";

  std::string className() const override { return "sqlerrorlogic"; }
  std::string message;
  std::string statement;
  int timeoutSeconds = 0;  // 0: the dialog waits for Close
};

}  // namespace shell
