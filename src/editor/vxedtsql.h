#pragma once
// The SQL window: vxedtsql shows a request's SQL (the statement the query engine generates for it, or its
// stored SQL) in the window "frmeditsql" of "vxgenforms", and lets a user with the SQL right write the
// request's stored SQL, the statement the request then runs instead of the generated one. Closing an
// editable window decides through the close table below whether the text is stored, reverted or
// cleared; a stored result goes at once into the request row (out_sql), the selected request object's
// SQL and the request value out_sql.
//
// What may be stored is checked when it is stored, whatever the window offered: the user holds the SQL
// right (pf_sql or security level "*"), the text is one SELECT statement (for native data one statement
// of the native dialect, a SELECT that writes no table and holds no macro; for remote data the output
// stage's rule changedSqlAllowed), and this process holds the lock on the request row. Anything else is
// refused with a message and nothing is stored anywhere.
//
// Registered as VXEDTSQL(sql [, readonly [, ask]]) (an sql passed by reference takes the result) and as
// the request run's SQL window.

#include <functional>
#include <string>

#include "runtime/value/value.h"

namespace editor {

// How the window was left, and what it started from.
struct SqlClose {
  std::string entry;     // the text at entry: empty in read-only use
  std::string text;      // the window's text at the close
  bool readOnly = false;  // read-only use
  bool edited = false;    // Edit was pressed (the no-edit marker was emptied)
  bool cleared = false;   // Clear (F7) was pressed
};

// What the close leaves: the resulting text, and whether it is to be stored.
struct SqlOutcome {
  std::string sql;
  bool store = false;
};

// The close table, asking through the message service where it says so ("SQL: Save Stored SQL, Cancel",
// "SQL:Save, Revert, Clear", "SQL: Clear, Revert"); a question left without an answer keeps the entry text.
SqlOutcome sqlOutcome(const SqlClose& closed);

// Whether `sql` may become a request's stored SQL: one SELECT statement, checked for the data the
// preference set reads (native, or remote with pf_rmon).
bool storableSql(const std::string& sql);

// Shows the window titled `title` over the cursor VXeditsql and the values tmp_noedit and llClear, and
// returns when it is closed; false when no window could be made (a run without a screen), in which case
// the SQL is shown as a message under the title and nothing is stored.
using SqlWindow = std::function<bool(const std::string& title)>;

// The SQL window over `sql` (a value that is not text counts as empty); `readOnly` shows it without
// storing unless Edit is pressed, `ask` asks before the generated SQL is fetched for an empty one. The
// result is the resulting text: "" in read-only use closed without Edit, the text at entry when storing
// was refused. `window` stands in for the registered window (tests).
std::string vxedtsql(const rt::Value& sql, bool readOnly = false, bool ask = false, const SqlWindow& window = {});

}  // namespace editor
