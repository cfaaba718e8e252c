#include "runtime/setcommand.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"

namespace rt {

namespace {

struct DateName {
  const char* name;
  DateFormat f;
};

const DateName kDateNames[] = {
    {"AMERICAN", DateFormat::American}, {"ANSI", DateFormat::Ansi},     {"BRITISH", DateFormat::British},
    {"FRENCH", DateFormat::French},     {"GERMAN", DateFormat::German}, {"ITALIAN", DateFormat::Italian},
    {"JAPAN", DateFormat::Japan},       {"TAIWAN", DateFormat::Taiwan}, {"USA", DateFormat::Usa},
    {"MDY", DateFormat::Mdy},           {"DMY", DateFormat::Dmy},       {"YMD", DateFormat::Ymd},
};

// The switches that are ON or OFF.
std::vector<std::pair<const char*, bool Settings::*>> switches() {
  return {{"EXACT", &Settings::exact},           {"ANSI", &Settings::ansi},
          {"NEAR", &Settings::nearMatch},        {"DELETED", &Settings::deleted},
          {"CENTURY", &Settings::century},       {"SECONDS", &Settings::seconds},
          {"FIXED", &Settings::fixed},           {"EXCLUSIVE", &Settings::exclusive},
          {"SAFETY", &Settings::safety},         {"TALK", &Settings::talk},
          {"MULTILOCKS", &Settings::multiLocks}, {"NULL", &Settings::nullDefault}};
}

// The value after TO: an expression, or the words as written when they are none.
Value toValue(std::string_view text) {
  std::string_view t = chars::trim(text);
  try {
    return evaluate(t);
  } catch (const Error&) {
    return Value::text(std::string(t));
  }
}

int toInt(std::string_view text) {
  Value v = toValue(text);
  if (!v.isNumeric() || v.isNull()) throw Error(err::Syntax);
  return static_cast<int>(v.asNumber());
}

std::string toText(std::string_view text) {
  Value v = toValue(text);
  if (!v.isText()) throw Error(err::Syntax);
  return v.asString();
}

// The first character of a setting's text (MARK, POINT, SEPARATOR take one).
std::string firstChar(std::string_view arg, const char* dflt) {
  if (arg.empty()) return dflt;
  std::string t = toText(arg);
  if (t.empty()) return dflt;
  t.resize(1);
  return t;
}

}  // namespace

void applySet(Settings& s, std::string_view command) {
  std::string_view c = chars::trim(command);
  size_t sp = c.find_first_of(" \t");
  std::string name = chars::upper(c.substr(0, sp));
  std::string_view rest = sp == std::string_view::npos ? std::string_view() : chars::trim(c.substr(sp + 1));
  std::string restUp = chars::upper(rest);
  std::string_view arg = rest;  // what follows TO
  bool to = restUp.rfind("TO", 0) == 0 &&
            (restUp.size() == 2 || std::isspace(static_cast<unsigned char>(restUp[2])));
  if (to) arg = chars::trim(rest.substr(2));

  for (auto [sw, member] : switches()) {
    if (name != sw) continue;
    if (name == "CENTURY" && to) {
      // CENTURY TO n [ROLLOVER r]
      std::string up = chars::upper(arg);
      size_t r = up.find("ROLLOVER");
      s.centuryBase = toInt(arg.substr(0, r));
      s.rollover = r == std::string::npos ? 0 : toInt(arg.substr(r + 8));
      return;
    }
    if (restUp == "ON")
      s.*member = true;
    else if (restUp == "OFF")
      s.*member = false;
    else
      throw Error(err::Syntax);
    return;
  }
  if (name == "DATE") {
    std::string f = chars::upper(to ? arg : rest);
    for (const auto& d : kDateNames)
      if (f == d.name) {
        s.date = d.f;
        return;
      }
    throw Error(err::Syntax);
  }
  if (name == "HOURS") {
    int h = toInt(arg);
    if (h != 12 && h != 24) throw Error(err::Syntax);
    s.hours = h;
    return;
  }
  if (name == "DECIMALS") {
    int d = toInt(arg);
    if (d < 0 || d > 18) throw Error(err::Syntax);
    s.decimals = d;
    return;
  }
  if (name == "MARK") {
    s.mark = to ? firstChar(arg, "") : std::string();
    return;
  }
  if (name == "POINT") {
    s.point = to ? firstChar(arg, ".") : std::string(".");
    return;
  }
  if (name == "SEPARATOR") {
    s.separator = to ? firstChar(arg, ",") : std::string(",");
    return;
  }
  if (name == "NULLDISPLAY") {
    s.nullDisplay = to && !arg.empty() ? toText(arg) : ".NULL.";
    return;
  }
  if (name == "CURRENCY") {
    if (restUp == "LEFT")
      s.currencyLeft = true;
    else if (restUp == "RIGHT")
      s.currencyLeft = false;
    else
      s.currencySymbol = to && !arg.empty() ? toText(arg) : "$";
    return;
  }
  if (name == "MEMOWIDTH") {
    s.memoWidth = toInt(arg);
    return;
  }
  if (name == "REPROCESS") {
    s.reprocess = toInt(arg);
    return;
  }
  if (name == "ENGINEBEHAVIOR") {
    s.engineBehavior = toInt(rest);
    return;
  }
  if (name == "COLLATE") {
    s.collate = chars::upper(toText(arg));
    return;
  }
  throw Error(err::Syntax);
}

Value setValue(const Settings& s, std::string_view nameIn) {
  std::string name = chars::upper(chars::trim(nameIn));
  for (auto [sw, member] : switches())
    if (name == sw) return Value::text(s.*member ? "ON" : "OFF");
  if (name == "DATE") {
    for (const auto& d : kDateNames)
      if (d.f == s.date) return Value::text(d.name);
  }
  if (name == "HOURS") return Value::number(s.hours, -1, 0);
  if (name == "DECIMALS") return Value::number(s.decimals, -1, 0);
  if (name == "MEMOWIDTH") return Value::number(s.memoWidth, -1, 0);
  if (name == "REPROCESS") return Value::number(s.reprocess, -1, 0);
  if (name == "ENGINEBEHAVIOR") return Value::number(s.engineBehavior, -1, 0);
  if (name == "MARK") return Value::text(s.mark);
  if (name == "POINT") return Value::text(s.point);
  if (name == "SEPARATOR") return Value::text(s.separator);
  if (name == "NULLDISPLAY") return Value::text(s.nullDisplay);
  if (name == "CURRENCY") return Value::text(s.currencyLeft ? "LEFT" : "RIGHT");
  if (name == "COLLATE") return Value::text(s.collate);
  throw Error(err::InvalidArgument);
}

}  // namespace rt
