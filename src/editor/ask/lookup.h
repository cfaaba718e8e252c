#pragma once
// The lookup combos of a filter value: aarcombo lists the distinct values of a table column (a local
// table, or over the remote connection), aarlistcombo the entries of a fixed comma-separated list. This is
// their logic without a screen: the lookup settings, the value protocol that adders, custom property lines
// and the run-time prompt use, and the building of the list. The widgets (aarcombo.h) only show it.
//
// The statement of a list is built only from checked parts: the names must be names by the alias rule
// (a remote column may be written in square brackets), the file must lie in the working folder or on the
// search path, an expression must be one expression of the back end (natively a pure one over the
// table's fields), and remote names go in the back end's identifier quotes. A build that fails shows one
// message, "Runtime Filter Error: %C%" with the reason, and leaves a combo the user types the value into.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"
#include "shell/valuesource.h"

namespace editor {

// The lookup settings: what a list is built from.
struct LookupSettings {
  std::string cAlias;                      // the table whose values are listed
  std::string cFile;                       // its file, opened under cAlias when the alias is not open
  std::string cField;                      // the listed column, also the result's column name
  std::string cFieldDef;                   // an expression listed in place of the column, named cField
  std::string cFilterDef;                  // the condition of the listed rows
  std::string cTmpAlias;                   // the name of the result
  std::string cList;                       // aarlistcombo: the entries, separated by commas
  bool lEnforce = false;                   // only listed values: the combo becomes a drop-down list
  rt::Value cValue = rt::Value::text("");  // the value last assigned

  // A setting by its name (any letter case); false when there is no such setting.
  bool set(std::string_view name, const rt::Value& value);
  bool get(std::string_view name, rt::Value& out) const;
};

// Why a list cannot be built; the text is the message's %C%.
struct LookupRefused {
  std::string reason;
};

// The statement of an aarcombo list, from checked settings.
struct LookupStatement {
  std::string statement;
  std::string cursor;  // cTmpAlias
  std::string column;  // the row source's column: cField, remotely without its square brackets
};

// "WHERE " in front of a condition that does not begin with the word WHERE (in any case).
std::string withWhere(std::string_view condition);
// A result name for the alias: cAlias + "lookup", or, when a table, cursor or list of that name is open,
// cAlias + a name no other one has.
std::string lookupCursorName(std::string_view alias);
// The statement for the settings, natively (`serverType` unused) or for the back end of that type. The
// table of a native statement must be open under cAlias already (its fields are checked). Throws
// LookupRefused.
LookupStatement lookupStatement(const LookupSettings& s, bool remote, std::string_view serverType);

// The value shown in the list's box: text padded with blanks to `width`; other values unchanged.
rt::Value padToWidth(const rt::Value& value, size_t width);
// Shows the failure message of a list build with its reason.
void showLookupFailure(const std::string& reason);

// The values the settings list, as the combos read them: natively from cAlias (opened from cFile or its own
// file when it is not open) into cTmpAlias, or on the connection `handle` (above 0) under that name. With
// `ordered` the values come in the order of the listed column. The run's error state is kept. Nothing, with
// the reason in `reason`, when the list cannot be read; `column` receives the listed column's name.
std::shared_ptr<shell::ValueSource> openLookupValues(const LookupSettings& s, int handle, bool ordered,
                                                     std::string& reason, std::string* column = nullptr);

// One lookup combo without its screen.
class LookupCombo {
 public:
  enum class Kind { Table, List };  // aarcombo, aarlistcombo
  explicit LookupCombo(Kind kind) : kind_(kind) {}
  ~LookupCombo();
  LookupCombo(const LookupCombo&) = delete;
  LookupCombo& operator=(const LookupCombo&) = delete;

  LookupSettings settings;
  std::string ControlSource;  // the named value that receives the value

  // The value protocol.
  // The first column of the selected row without trailing blanks; when no row is selected, the typed
  // text without them.
  rt::Value Value() const;
  // Sets the value (and cValue): a listed value selects its row.
  void setValue(const rt::Value& value);
  const std::string& DisplayValue() const noexcept { return display_; }
  void setDisplayValue(const std::string& text);
  // true builds the list; false does nothing. Answers whether a list was built.
  bool setSetup(bool setup);
  bool Setup() const noexcept { return setup_; }

  // The list: its values (nullptr before a build or after a failed one), the row source text, the
  // selected row (-1 none), and whether only listed values can be chosen.
  const std::shared_ptr<shell::ValueSource>& source() const noexcept { return source_; }
  const std::string& RowSource() const noexcept { return rowSource_; }
  long selected() const noexcept { return selected_; }
  bool dropDownList() const noexcept { return dropDownList_; }
  // Why the last build failed (empty when it did not).
  const std::string& failure() const noexcept { return failure_; }

  // The user picks a row, or types a text; leaving the control. Picking and leaving store Value() into
  // ControlSource.
  void pick(long row);
  void type(const std::string& text);
  void leave();
  // Closes the list's result (the control or its form goes).
  void release();

 private:
  bool buildTable();
  bool buildList();
  void fail(const std::string& reason);
  void store() const;
  // The value to show after a build: the current value, or cValue when that is empty.
  rt::Value valueToShow() const;
  Kind kind_;
  bool setup_ = false;
  rt::Value value_ = rt::Value::text("");
  std::string display_;
  std::shared_ptr<shell::ValueSource> source_;
  std::string rowSource_;
  long selected_ = -1;
  bool dropDownList_ = false;
  std::string failure_;
};

}  // namespace editor
