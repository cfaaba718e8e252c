#pragma once
// The logic of the ODBC error list window frmsrerrors: the error rows of the connection manager (message,
// SQL state, native error number, connection handle) under the operation that raised them. Double-clicking
// a row shows its whole message in place of the list; double-clicking the message brings the list back.

#include <array>
#include <string>
#include <vector>

#include "runtime/value/array.h"
#include "shell/forms.h"

namespace shell {

class SrErrorsLogic : public FormLogic {
 public:
  static constexpr const char* kCaptionBeforeOpening = "ODBC Error List";
  static constexpr size_t kMessageWidth = 250;
  static constexpr std::array<const char*, 4> kHeadings = {"Error (dbl-click to view full text)", "SQL State",
                                                          "Error #", "Conn. #"};
  struct Row {
    std::array<std::string, 4> cells;  // the message shortened or filled to 250 characters first
    std::string message;               // the whole message
  };

  // `rows` in the row format of aODBCErrors; the first `count` rows are listed.
  SrErrorsLogic(const rt::Array& rows, int count, const std::string& operation);
  std::string className() const override { return "frmsrerrorslogic"; }

  // "ODBC Errors [operation]", the caption once the window is open.
  std::string caption() const;
  const std::vector<Row>& rows() const noexcept { return rows_; }

  // Whether the whole message of one row is shown in place of the list, and which text.
  bool showingText() const noexcept { return showing_; }
  const std::string& text() const noexcept { return text_; }
  void doubleClickRow(size_t row);
  void doubleClickText();

 private:
  std::string operation_;
  std::vector<Row> rows_;
  bool showing_ = false;
  std::string text_;
};

// Opens the window over these error rows and returns when it is closed; nothing when the run shows no
// windows.
void showOdbcErrors(const rt::Array& rows, int count, const std::string& operation);

}  // namespace shell
