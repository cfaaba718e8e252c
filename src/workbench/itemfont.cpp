/*
 * Turns a font between the forms the item dialogs need. The answer text of the font dialog is cut
 * into a WorkingFont, a WorkingFont is turned back into letters or a caption, and a request's
 * layout style is looked up to describe the font that applies without one of its own. The
 * functions keep no state between calls, and an absent request or style falls back to Arial 8.
 */
#include "workbench/itemfont.h"

#include <charconv>
#include <cmath>

#include "model/keepselection.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/vkelinfo.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"

namespace workbench {

namespace {

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

// A number at the start of a text (blanks before it allowed); nothing when there is none.
std::optional<double> leadingNumber(std::string_view s) {
  // from_chars skips no blanks itself, so they go first. It stops at the first character that is
  // not part of a number, and it accepts "inf" and "nan", which the isfinite test turns away.
  s = rt::chars::trimLeft(s);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end == s.data() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The style of that name in the application's style collection; nullptr when it has none.
rt::ObjectRef styleNamed(const model::orequest& request, const std::string& name) {
  auto styles = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(request.oKelvane(), "Styles"));
  if (!styles) return nullptr;
  model::KeepSelection keep;
  const auto& info = styles->Info();
  // Info() rows count from 0 and Items() from 1, so a match in row 0 fetches item 1.
  for (size_t i = 0; i < info.size(); ++i)
    if (!info[i].empty() && model::sameName(model::textValue(info[i][0]), name))
      return styles->Items(rt::Value::number(static_cast<double>(i + 1)));
  return nullptr;
}

}  // namespace

std::string WorkingFont::letters() const {
  std::string out;
  if (bold) out += 'B';
  if (italic) out += 'I';
  if (underline) out += 'U';
  if (strikeout) out += '-';
  return out;
}

// All four flags are replaced, so a letter that is absent switches its style off. Order and case
// do not matter: "-b" gives bold and strike-through.
void WorkingFont::setLetters(std::string_view s) {
  const std::string up = rt::chars::upper(s);
  bold = up.find('B') != std::string::npos;
  italic = up.find('I') != std::string::npos;
  underline = up.find('U') != std::string::npos;
  strikeout = up.find('-') != std::string::npos;
}

// The answer starts as Cancel, so each early return below rejects the text as a whole and no
// half-read font gets out.
FontAnswer parseFontAnswer(std::string_view answer) {
  FontAnswer out;
  const std::string whole = trimmed(answer);
  if (whole == "Default") {
    out.kind = FontAnswer::Kind::Default;
    return out;
  }
  // Four parts: name, size " pt", letters, colour.
  const size_t first = whole.find(',');
  const size_t last = whole.rfind(',');
  if (first == std::string::npos || first == 0) return out;
  // In "Arial,10 pt,BI,255" the commas stand at 5, 11 and 14. With only two commas the second is
  // also the last, and the text is refused.
  const size_t second = whole.find(',', first + 1);
  if (second == std::string::npos || second == last) return out;
  const std::string sizePart = trimmed(std::string_view(whole).substr(first + 1, second - first - 1));
  // Four characters are the least that hold one digit and " pt".
  if (sizePart.size() < 4 || sizePart.compare(sizePart.size() - 3, 3, " pt") != 0) return out;
  const std::optional<double> size = leadingNumber(sizePart.substr(0, sizePart.size() - 3));
  const std::optional<double> color = leadingNumber(std::string_view(whole).substr(last + 1));
  // The colour must be a whole number from 0 to 0xFFFFFF, which makes the later cast to int exact.
  if (!size || *size <= 0 || !color || *color < 0 || *color > 0xFFFFFF || std::floor(*color) != *color) return out;
  out.kind = FontAnswer::Kind::Font;
  out.text = whole;
  out.font.name = trimmed(std::string_view(whole).substr(0, first));
  out.font.size = *size;
  out.font.setLetters(std::string_view(whole).substr(second + 1, last - second - 1));
  out.font.color = static_cast<int>(*color);
  return out;
}

std::string sizeText(double size) {
  if (std::floor(size) == size) return std::to_string(static_cast<long long>(size));
  // to_string writes six decimals, so 8.5 comes as "8.500000" and loses its zeros. A fraction too
  // small for six decimals leaves "8.", hence the check for the point.
  std::string s = std::to_string(size);
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string BuildFontCaption(const WorkingFont& font) {
  return font.name + " " + sizeText(font.size) + " pt" + (font.bold ? " (Bold)" : "");
}

std::string defaultFontDescription(const model::orequest* request) {
  std::string face = "Arial", style;
  double size = 8;
  if (request) {
    // "Default (Name)" stands for the style named inside; no name, or one the styles lack, for Presentation.
    std::string name = trimmed(request->text("Style"));
    if (model::beginsWith(name, "Default")) {
      // For "Default (Modern)" the name starts 9 characters after the match, and the length 16 - 0
      // - 10 = 6 drops the closing bracket.
      const size_t open = name.find("Default (");
      name = open == std::string::npos ? std::string() : trimmed(name.substr(open + 9, name.size() - open - 10));
    }
    if (name.empty() || model::beginsWith(name, "Default")) name = "Presentation";
    rt::ObjectRef chosen = styleNamed(*request, name);
    if (!chosen) chosen = styleNamed(*request, "Presentation");
    if (chosen) {
      // Each property replaces its fallback only when it is present with the expected kind, so a
      // style without a usable size still shows 8.
      rt::Value v;
      if (chosen->getProperty("DetailFont", v) && v.isText()) face = trimmed(v.asString());
      if (chosen->getProperty("DetailSize", v) && v.isNumeric()) size = v.asNumber();
      if (chosen->getProperty("DetailStyle", v) && v.isText()) style = trimmed(v.asString());
    }
  }
  return face + ", " + sizeText(size) + " " + style + " (Default)";
}

bool colourChoiceOffered(const model::orequest* request) {
  return !request || !model::beginsWith(model::trimmedRight(request->text("OutputType")), "Label");
}

}  // namespace workbench
