#include "shell/graphical.h"

#include <string>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "shell/lists.h"
#include "shell/paths.h"
#include "shell/registry.h"
#include "shell/text.h"
#include "shell/values.h"

namespace shell {

namespace {

using text::trimAll;
using text::upper;

// The style's row, sought by its upper-case name padded to the field's width so that a shorter name
// never finds a longer one.
bool styleIsGraphical(std::string_view styleArg) {
  std::string style = upper(trimAll(styleArg));
  if (style == upper(trimAll(textSetting("lb_defstyle", "Default")))) style = upper(trimAll(textSetting("pf_style")));
  rt::Session& s = rt::session();
  rt::WorkArea* area = s.find("Rpt_Style");
  if (!area) return true;
  const int former = s.selected();
  s.select(area->number());
  bool graphical = true;
  try {
    const rt::FieldDef& name = area->table().fields()[static_cast<size_t>(area->field("style_name"))];
    std::string key = text::padRight(style, static_cast<size_t>(name.width));
    bool found = false;
    try {
      found = rt::seek(*area, rt::Value::text(key), "style_name");
    } catch (const rt::Error&) {  // a style table without its name tag: looked through instead
      for (area->goTop(); !area->eof(); area->skip())
        if (upper(trimAll(area->get("style_name").asString())) == style) {
          found = true;
          break;
        }
    }
    graphical = !found || !area->get("character").asLogical();
  } catch (...) {
    s.select(former);
    throw;
  }
  s.select(former);
  return graphical;
}

}  // namespace

bool fngui(std::string_view style, std::string_view layoutFile, std::string_view platformArg, std::string_view) {
  if (trimAll(layoutFile).empty()) return styleIsGraphical(style);
  const std::string platforms = vxpltfrm(Addfrxpath(layoutFile)).asString();
  if (platforms.empty()) return styleIsGraphical(style);
  const std::string list = "," + platforms + ",";
  const std::string platform = upper(trimAll(platformArg));
  if (platform.empty())
    return list.find(",WINDOWS,") != std::string::npos || list.find(",MAC,") != std::string::npos;
  return list.find("," + platform + ",") != std::string::npos;
}

namespace {
const rt::FunctionRegistrar registrar{
    {"fngui", 1, 4,
     [](std::vector<rt::CallArg>& a) {
       return rt::Value::logical(fngui(optionalText(a, 0), optionalText(a, 1), optionalText(a, 2), optionalText(a, 3)));
     }},
};
}  // namespace

}  // namespace shell
