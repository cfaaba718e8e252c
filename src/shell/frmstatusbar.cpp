#include "shell/frmstatusbar.h"

#include <algorithm>
#include <cmath>

#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"

namespace shell {

using rt::Value;

int StatusBarView::filledWidth(int backgroundWidth) const {
  return static_cast<int>(std::ceil((backgroundWidth - 4) * percent / 100.0));
}

StatusBarView statusBarMessage(const Value& text1, const Value& text2, const Value& percent) {
  auto empty = [](const Value& v) {
    return v.type() == rt::Type::Undefined || v.isNull() || (v.isText() && rt::chars::trim(v.asString()).empty()) ||
           (v.type() == rt::Type::Logical && !v.asLogical());
  };
  StatusBarView view;
  if (empty(text1) && empty(text2) && empty(percent)) return view;
  double pct = percent.isNumeric() ? percent.asNumber() : 0;
  auto line = [&](const Value& v, std::string& out) {
    if (v.isText()) {
      out = v.asString();
      while (!out.empty() && out.back() == ' ') out.pop_back();
    } else if (v.isNumeric()) {
      pct = v.asNumber();
    }
  };
  line(text1, view.line1);
  line(text2, view.line2);
  view.percent = static_cast<int>(std::lround(std::clamp(pct, 0.0, 100.0)));
  view.visible = true;
  return view;
}

frmstatusbar::~frmstatusbar() {
  try {
    release();
  } catch (...) {
    // A window going away at the end of a run never throws.
  }
}

void frmstatusbar::message(const Value& text1, const Value& text2, const Value& percent) {
  view_ = statusBarMessage(text1, text2, percent);
  rt::Host& host = rt::current().host();
  if (view_.visible)
    host.progressShow(view_.line1, view_.line2, view_.percent);
  else
    host.progressDestroy();
}

void frmstatusbar::release() {
  if (!view_.visible) return;
  view_.visible = false;
  if (rt::current().hasHost()) rt::current().host().progressDestroy();
}

bool frmstatusbar::getProperty(std::string_view name, Value& out) const {
  if (rt::chars::upper(name) != "VISIBLE") return false;
  out = Value::logical(view_.visible);
  return true;
}

bool frmstatusbar::callMethod(std::string_view name, const std::vector<Value>& args, Value& result) {
  auto arg = [&](size_t i) { return i < args.size() ? args[i] : Value(); };
  std::string m = rt::chars::upper(name);
  result = Value::logical(true);
  if (m == "MESSAGE")
    message(arg(0), arg(1), arg(2));
  else if (m == "RELEASE")
    release();
  else
    return false;
  return true;
}

}  // namespace shell
