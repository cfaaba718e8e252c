/*
 * Compiles a filter expression at construction and tests it at each call, turning an rt::Error
 * into a refused item and at most one message.
 */
#include "editor/itemfilter.h"

#include "editor/edtbutton.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "shell/text.h"

namespace editor {

ItemFilter::ItemFilter(std::string text) : text_(std::string(shell::text::trimAll(text))) {
  if (text_.empty()) return;
  try {
    expr_.emplace(rt::Expr::compilePure(text_));
  } catch (const rt::Error& e) {
    refuse(e);
  }
}

bool ItemFilter::passes() {
  if (text_.empty()) return true;
  if (!expr_) return false;
  try {
    return expr_->test();
  } catch (const rt::Error& e) {
    // Error 3002 discards the expression for good; after another error the next item is tested
    // afresh.
    if (e.number() == 3002)
      refuse(e);
    else
      report(e);
    return false;
  }
}

void ItemFilter::refuse(const rt::Error& e) {
  expr_.reset();
  refused_ = true;
  report(e);
}

void ItemFilter::report(const rt::Error& e) {
  if (reported_) return;
  // Set before the host check, so a fault without a host also counts as reported.
  reported_ = true;
  if (rt::current().hasHost()) tellStop("The data item filter " + text_ + " cannot be used: " + e.message());
}

}  // namespace editor
