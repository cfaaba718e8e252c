/*
 * Parses an input mask and a format into function codes, a template and a list of choices, then
 * uses these parts to filter typed characters and to show values. The constructor does all the
 * parsing and nothing later changes its result, so the other methods are const: the caller passes
 * in the text and cursor place and gets the new ones back. A value is shown through the picture
 * string put together again from the parsed parts.
 */
#include "ui/pictureentry.h"

#include <cctype>

#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"

namespace ui {

namespace {

bool editable(char place) {
  switch (place) {
    case '9': case '#': case 'A': case 'a': case 'N': case 'n': case 'X': case 'x': case '!': return true;
    default: return false;
  }
}

bool fits(char place, char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  switch (place) {
    case '9': return std::isdigit(u) || c == '-' || c == '+';
    case '#': return std::isdigit(u) || c == ' ' || c == '-' || c == '+';
    case 'A': case 'a': return std::isalpha(u) != 0;
    case 'N': case 'n': return std::isalnum(u) != 0;
    default: return true;
  }
}

char upperOf(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

PictureEntry::PictureEntry(std::string_view inputMask, std::string_view format) {
  std::string_view mask = inputMask;
  // Function codes at the head of the mask, up to the first blank.
  std::string codes(rt::chars::trim(format));
  if (!codes.empty() && codes.front() == '@') codes.erase(0, 1);
  if (!mask.empty() && mask.front() == '@') {
    const size_t blank = mask.find(' ');
    // Codes from the mask follow those of the format: "K" with "@! 999" gives the codes "K!" and
    // the template "999". A mask with no blank is codes only and leaves no template.
    codes += std::string(mask.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1));
    mask = blank == std::string_view::npos ? std::string_view() : mask.substr(blank + 1);
  }
  // A multiple-choice function takes the rest as its comma-separated choices.
  std::string upper = rt::chars::upper(codes);
  if (const size_t m = upper.find('M'); m != std::string::npos) {
    std::string list = std::string(rt::chars::trim(codes.substr(m + 1)));
    // The choices stand right after the M or, if nothing does, in the mask; either way no template
    // is left.
    if (list.empty()) list = std::string(rt::chars::trim(mask));
    mask = {};
    upper = upper.substr(0, m + 1);
    size_t from = 0;
    // The end position is included, so an empty list still yields one empty choice and "Yes,"
    // yields "Yes" and an empty one.
    while (from <= list.size()) {
      const size_t comma = list.find(',', from);
      choices_.push_back(std::string(rt::chars::trim(list.substr(from, comma - from))));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  for (char c : upper)
    if (c != ' ') functions_ += c;
  template_ = std::string(mask);
}

bool PictureEntry::has(char function) const { return functions_.find(function) != std::string::npos; }

std::string PictureEntry::picture() const {
  std::string p;
  if (!functions_.empty()) {
    p = "@" + functions_;
    if (!choices_.empty()) {
      p += " ";
      for (size_t i = 0; i < choices_.size(); ++i) p += (i ? "," : "") + choices_[i];
    }
  }
  if (!template_.empty()) p += (p.empty() ? "" : " ") + template_;
  return p;
}

std::string PictureEntry::shown(const rt::Value& value) const {
  return rt::transform(value, picture(), rt::current().sets());
}

std::optional<PictureEntry::Typed> PictureEntry::type(std::string_view text, size_t at, char c) const {
  if (!choices_.empty()) return std::nullopt;  // chosen, not typed
  if (has('A') && !std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
  std::string out(text);
  if (template_.empty()) {
    if (has('!')) c = upperOf(c);
    if (at >= out.size()) out.append(at - out.size(), ' ') += c;
    else out[at] = c;
    return Typed{out, at + 1};
  }
  // Literal places are passed over.
  while (at < template_.size() && !editable(template_[at])) {
    if (out.size() <= at) out.append(at + 1 - out.size(), ' ');
    out[at] = template_[at];
    ++at;
  }
  if (at >= template_.size()) return std::nullopt;  // the template is full
  const char place = template_[at];
  if (!fits(place, c)) return std::nullopt;
  if (place == '!' || has('!')) c = upperOf(c);
  if (out.size() <= at) out.append(at + 1 - out.size(), ' ');
  out[at] = c;
  // The literals behind the character are filled in too: with the template "999-9999", a 3 typed
  // at place 2 of "12" gives "123-" and the cursor at 4.
  size_t next = at + 1;
  while (next < template_.size() && !editable(template_[next])) {
    if (out.size() <= next) out.append(next + 1 - out.size(), ' ');
    out[next] = template_[next];
    ++next;
  }
  return Typed{out, next};
}

std::optional<std::string> PictureEntry::nextChoice(std::string_view current) const {
  if (choices_.empty()) return std::nullopt;
  const std::string now(rt::chars::trim(current));
  // The comparison ignores case and the remainder wraps: with Yes and No, "no" is at 1, and (1 +
  // 1) % 2 leads back to "Yes".
  for (size_t i = 0; i < choices_.size(); ++i)
    if (rt::chars::upper(choices_[i]) == rt::chars::upper(now)) return choices_[(i + 1) % choices_.size()];
  return choices_.front();
}

}  // namespace ui
