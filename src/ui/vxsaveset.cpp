#include "ui/vxsaveset.h"

#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "runtime/setcommand.h"
#include "shell/text.h"

namespace ui {

namespace {

bool isWord(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalpha(static_cast<unsigned char>(c))) return false;
  return true;
}

// A text as a literal the SET command reads back: in quotes that it does not hold.
std::string quoted(const std::string& s) {
  for (char q : {'\'', '"'})
    if (s.find(q) == std::string::npos) return q + s + q;
  return "[" + s + "]";
}

}  // namespace

std::string setCommandFor(std::string_view setting, const rt::Value& value) {
  std::string name = shell::text::upper(shell::text::trimAll(setting));
  if (value.isNumeric()) return name + " TO " + rt::plainText(value);
  std::string text = value.isText() ? value.asString() : rt::plainText(value);
  // Switches (ON, OFF), date formats and LEFT/RIGHT follow the name; other texts are values after TO.
  bool word = isWord(text) && name != "MARK" && name != "POINT" && name != "SEPARATOR" && name != "NULLDISPLAY" &&
              name != "COLLATE";
  return word ? name + " " + text : name + " TO " + quoted(text);
}

vxsaveset::vxsaveset(std::string_view setting, const rt::Value& value) {
  rt::Settings& sets = rt::current().sets();
  rt::Value former = rt::setValue(sets, setting);
  rt::applySet(sets, setCommandFor(setting, value));
  csetting = std::string(setting);
  cvalue = std::move(former);
}

vxsaveset::~vxsaveset() {
  if (csetting.empty()) return;
  try {
    rt::applySet(rt::current().sets(), setCommandFor(csetting, cvalue));
  } catch (...) {
    // A value SET() gave is always one SET takes back; nothing can be reported from here.
  }
}

}  // namespace ui
