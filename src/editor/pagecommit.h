#pragma once
// What the classic pages share when they write the current request values: the item filters they
// compile once, and the two questions after a write (whether to drop a custom layout that no longer fits,
// whether to edit the stored SQL).

#include <optional>
#include <string>

#include "runtime/expr/expr.h"

namespace rt {
class Error;
}

namespace editor {

class RequestValues;

// An item filter (the preference set's pf_fltitm, the program's pg_ditmfltexpr) compiled once as a pure
// expression: it may read the table, never change anything. One refused for an effect, or that cannot
// be read, passes nothing and is reported once; an empty one passes everything.
class ItemFilter {
 public:
  explicit ItemFilter(std::string text);
  bool passes();
  bool refused() const { return refused_; }

 private:
  void refuse(const rt::Error& e);
  void report(const rt::Error& e);

  std::string text_;
  std::optional<rt::Expr> expr_;
  bool refused_ = false, reported_ = false;
};

// The custom-layout question for a report or label output with a layout of its own: 1 drops the layout
// (out_frx blank; its files go on the editing's list of files to delete, so they stay until the request
// is saved), 2 keeps it, 3 explains and asks again. An answer no one gives keeps it.
void askAboutLayout(RequestValues& v);

// With stored SQL, asks whether to edit it and opens the SQL window on a yes.
void askAboutStoredSql(RequestValues& v);

}  // namespace editor
