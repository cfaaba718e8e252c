#include "editor/filters/valuetexts.h"

#include <algorithm>
#include <cstdio>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"
#include "shell/addag.h"
#include "shell/dataitem.h"
#include "shell/fonts.h"
#include "shell/types.h"
#include "shell/values.h"

namespace editor {

namespace {

namespace chars = rt::chars;

// The first occurrence of a token, found without regard to case.
size_t findToken(const std::string& text, std::string_view token) {
  return chars::upper(text).find(token);
}

void replaceFirst(std::string& text, std::string_view token, const std::string& by) {
  if (size_t at = findToken(text, token); at != std::string::npos) text.replace(at, token.size(), by);
}

// A number as STR(n, width, 4) writes it, surrounding blanks removed.
std::string fourDecimals(double v, int width) {
  return std::string(chars::trim(rt::strNumber(v, width, 4)));
}

// The ratio of a window font's metric to that of the fixed font at 9 points; 1 without a Host.
double scale(const rt::Font& font, bool rows) {
  rt::Runtime& run = rt::current();
  if (!run.hasHost()) return 1;
  rt::Host& host = run.host();
  rt::Font fixed;
  fixed.face = shell::kFixedScreenFont;
  fixed.size = 9;
  const int base = rows ? host.lineHeight(fixed) : host.averageCharWidth(fixed);
  const int own = rows ? host.lineHeight(font) : host.averageCharWidth(font);
  return base > 0 && own > 0 ? static_cast<double>(own) / base : 1;
}

// The picture, an "&" picture read from the value it names; evaluated in pure mode, so a picture cannot
// act. A picture that cannot be read is none.
std::string pictureOf(std::string_view picture) {
  try {
    rt::PureScope pure;
    std::string p = shell::evalmacro(picture);
    return p.starts_with('&') ? std::string() : p;  // names nothing that holds a text
  } catch (const rt::Error&) {
    return {};
  }
}

int textLength(const std::string& s) {
  return static_cast<int>(chars::count(s));
}

// A heading entry: a backslash (disabled), the corners and the key centred in single-line characters.
std::string heading(std::string_view key, int width) {
  const std::string bar = shell::textSetting("gf_snglbar", "─");
  const std::string title = " " + std::string(chars::trim(key)) + " ";
  const int fill = std::max(0, width - textLength(title));
  auto bars = [&](int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += bar;
    return out;
  };
  return "\\" + shell::textSetting("gf_lcorner", "┌") + bars(fill / 2) + title + bars(fill - fill / 2) +
         shell::textSetting("gf_rcorner", "┐");
}

}  // namespace

std::string vxflttkn(std::string_view expression, double row, double col, const ValueBoxWindow& window,
                     std::string_view variable) {
  std::string out(chars::trim(expression));
  if (out.empty()) return out;
  // A title bar counts one row of the fixed font.
  const double top = window.top + (window.titleBar ? 1 : 0);
  replaceFirst(out, "*ROW*", fourDecimals(top + row * scale(window.font, true), 8));
  replaceFirst(out, "*COL*", fourDecimals(window.left + col * scale(window.font, false), 9));
  replaceFirst(out, "*VALUE*", std::string(variable));
  return out;
}

int vxgetsiz(int maximum) {
  rt::Runtime& run = rt::current();
  const std::string type = chars::upper(chars::trim(shell::textSetting("fl_fldtyp"))).substr(0, 1);
  const std::string picture = pictureOf(shell::textSetting("fl_inpict"));
  int width = 0;
  if (type == "D") {
    // An empty date shows as blanks in the mask of a date.
    width = textLength(rt::dtoc(rt::julianFromYmd(2000, 1, 1), run.sets()));
  } else if (type == "T") {
    width = textLength(rt::ttoc(run.clock().now(), run.sets()));
  } else if (type == "L") {
    width = shell::flagSetting("fl_rqd") ? 3 : 6;
  } else if (type == "M") {
    width = maximum;
  } else if (type == "C") {
    const std::string p = chars::trim(picture).empty() ? std::string() : chars::upper(chars::trim(picture));
    if (p.empty() || p == "@!" || p == "@A" || p == "@!A" || p == "@A!")
      width = shell::dataItemNumber("rdi_datwid", 0);
    else
      width = textLength(rt::transform(
          rt::Value::text(std::string(static_cast<size_t>(std::max(0, maximum)), ' ')), picture, run.sets()));
  } else {
    // Numbers, and the other number types the same way.
    width = chars::trim(picture).empty()
                ? shell::dataItemNumber("rdi_rptwid", 0)
                : textLength(rt::transform(rt::Value::number(0), picture, run.sets()));
  }
  return std::max(1, width);
}

std::string vxfltpop(std::string_view key, bool optimised, std::string_view aggregate,
                     std::string_view sortPrefix) {
  const std::string prefix(chars::trim(sortPrefix));
  const int keyLength = static_cast<int>(shell::numberSetting("rq_keylen", 28));
  if (prefix == "A")
    return heading(key, keyLength + static_cast<int>(shell::numberSetting("vx_agoplen", 7)) - 3);
  if (prefix == "C") return heading(key, keyLength - 1);
  if (chars::trim(aggregate).empty())
    return std::string(key) + (optimised ? shell::textSetting("lb_optimize", " (R)") : std::string());
  return shell::Add_ag(key, aggregate);
}

bool flt_valempty(const rt::Value& value) {
  return value.type() != rt::Type::Logical && value.isEmptyValue();
}

}  // namespace editor
