#pragma once
// The Filter Lookup Value dialog (lookupval, form frmLookupVal) without its screen: the distinct values of
// one column of a table, local or on the open remote connection, read page by page into the result "c1";
// a click puts a value into the Selected Value box, and OK answers the box's text. The In the List lookup
// (lookuplist) is the program's In the List picker over the same values. The window is lookupvalwindow.h.
//
// The table and column must be ones the table or the connection's catalogue knows, and go into the
// statement in the back end's identifier quotes; the handle must be the connection manager's.

#include <functional>
#include <memory>
#include <string>

#include "shell/valuesource.h"

namespace editor {

// What a lookup form gives its caller.
struct LookupAnswer {
  bool ok = false;
  std::string value;
};

class LookupValForm {
 public:
  ~LookupValForm();

  // Reads the values; false, with its message shown, when the form must not open.
  bool open(const std::string& table, const std::string& column, bool odbc, double handle);

  // The list lstValues: its values (nullptr before open), read further as it scrolls.
  const std::shared_ptr<shell::ValueSource>& values() const noexcept { return source_; }

  std::string txtValue;  // the Selected Value box
  std::string cValue;    // the value last picked

  // A click on a list entry.
  void pick(size_t row);
  // OK: false, with "No value selected", when the box is empty; else the form closes with OK.
  bool ok();
  void cancel();
  // Closing (by OK, Cancel or the close box) closes "c1".
  void close();
  const LookupAnswer& answer() const noexcept { return answer_; }

 private:
  std::shared_ptr<shell::ValueSource> source_;
  LookupAnswer answer_;
};

// A plain message box of the lookup forms.
void showLookupMessage(const std::string& text);

// Opening the form modally; the window installs it at load time. With none (a run without a screen) the
// form answers Cancel. The setter answers the runner it replaced.
using LookupValRunner = std::function<void(LookupValForm&)>;
LookupValRunner setLookupValRunner(LookupValRunner runner);

// The forms as the lookup box opens them.
LookupAnswer lookupval(const std::string& table, const std::string& column, bool odbc, double handle);
LookupAnswer lookuplist(const std::string& current, const std::string& table, const std::string& column,
                        bool odbc, double handle);

}  // namespace editor
