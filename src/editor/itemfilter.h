#pragma once
// A site's filter over the data items (pf_fltitm, pg_ditmfltexpr, pg_sortfltexpr): an expression that
// comes from a setting and is tested once for each item while the data-item table stands on it. It is
// compiled once as a pure expression, so it can read the item but never change anything. An expression
// that cannot be compiled, or that is refused for an effect, passes no item; its fault is reported once.

#include <optional>
#include <string>

#include "runtime/expr/expr.h"

namespace rt {
class Error;
}

namespace editor {

class ItemFilter {
 public:
  // `text` blank: every item passes.
  explicit ItemFilter(std::string text);

  // Whether the item the data-item table stands on passes.
  bool passes();
  // The expression was refused for an effect: no item passes.
  bool refused() const noexcept { return refused_; }

 private:
  void refuse(const rt::Error& e);
  void report(const rt::Error& e);

  std::string text_;
  std::optional<rt::Expr> expr_;
  bool refused_ = false, reported_ = false;
};

}  // namespace editor
