#include "shell/lists.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/netuse.h"
#include "shell/openfl.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/tochar.h"
#include "shell/values.h"

namespace shell {

namespace {

using text::trimAll;
using text::upper;

// Appends the views of one list field of a dictionary table, opening the table when it is not open and
// leaving it as it was found. False when it cannot be opened.
bool collectViews(std::vector<std::string>& views, std::string_view name, std::string_view alias,
                  const std::string& file, const OpenFlOptions& options, std::string_view field) {
  rt::Session& s = rt::session();
  rt::WorkArea* area = s.find(alias);
  const bool wasOpen = area != nullptr;
  const uint32_t row = wasOpen ? area->recno() : 0;
  if (!wasOpen) {
    int former = s.selected();
    bool opened = vxopenfl(name, alias, file, options);
    s.select(former);
    if (!opened) return false;
    area = s.find(alias);
  }
  const int column = area->field(field);
  for (area->goTop(); !area->eof(); area->skip()) {
    std::string list = area->get(column).asString();
    while (!list.empty()) {
      std::string view(trimAll(vxparser(list, ",")));
      if (view.empty() || std::find(views.begin(), views.end(), view) != views.end()) continue;
      if (views.empty()) vxmessag(rt::Value::text("Loading views..."));
      views.push_back(view);
    }
  }
  if (wasOpen) {
    int former = s.selected();
    s.select(area->number());
    vxgorecn(row);
    s.select(former);
  } else {
    s.close(area->number());
  }
  return true;
}

}  // namespace

int vxvuload(rt::Array& array, bool menu) {
  (void)menu;  // there is no menu of views to build
  array = rt::Array(1, 0);
  array.at(1) = rt::Value::text("");
  rt::Session& s = rt::session();
  const int former = s.selected();
  std::vector<std::string> views;

  OpenFlOptions items;
  std::string itemFilter = textSetting("pf_fltitm");
  items.filter = itemFilter;
  items.order = "rdi_name";
  items.firstField = "RDI_NAME";
  items.newField = "RDI_SYSTEM";
  if (collectViews(views, "Data Item", "Rpt_Ditem", textSetting("pf_ditemfl"), items, "rdi_views")) {
    OpenFlOptions joins;
    std::string joinFilter = textSetting("pf_fltjoi");
    joins.filter = joinFilter;
    collectViews(views, "Relationship", "Rpt_Join", textSetting("pf_joinfl"), joins, "join_views");
  } else {
    s.select(former);
    return 0;
  }

  std::sort(views.begin(), views.end());
  if (!views.empty()) {
    array = rt::Array(views.size(), 0);
    for (size_t i = 0; i < views.size(); ++i) array.at(i + 1) = rt::Value::text(views[i]);
  }
  s.select(former);
  if (!views.empty()) vxmessag(rt::Value::text("#RESET"));
  return static_cast<int>(views.size());
}

rt::Value vxpltfrm(std::string_view fileArg, std::string_view wantedArg) {
  std::string file(trimAll(fileArg));
  if (file.empty()) return rt::Value::text("WINDOWS");
  std::optional<std::string> path = findFile(file);
  if (!path) return rt::Value::text("");

  rt::Session& s = rt::session();
  const int former = s.selected();
  s.select(0);
  NetUseOptions o;
  o.alias = "VXPLTFRM" + std::to_string(s.selected());
  o.update = false;
  o.again = true;
  o.wait = waitCount();
  if (!vxnetuse(*path, o)) {
    s.select(former);
    return rt::Value::text("");
  }
  rt::WorkArea& layout = s.current();
  std::set<std::string> present;
  const auto& fields = layout.table().fields();
  const bool multi = !fields.empty() && upper(fields.front().name) == "PLATFORM";
  if (multi) {
    for (layout.goTop(); !layout.eof(); layout.skip())
      if (!layout.deleted()) present.insert(upper(trimAll(layout.get(0).asString())));
  } else {
    present.insert("DOS");  // a layout of the oldest kind is for one platform only
  }
  s.close(layout.number());
  s.select(former);

  std::string wanted = upper(trimAll(wantedArg));
  if (!wanted.empty()) return rt::Value::logical(present.count(wanted) > 0);
  std::string listed;
  for (const char* platform : {"DOS", "WINDOWS", "MAC"})
    if (present.count(platform)) listed += (listed.empty() ? "" : ",") + std::string(platform);
  return rt::Value::text(listed);
}

int vxlodsty(rt::Array& styles, bool noCharacterStyles) {
  if (flagSetting("pg_guionly")) noCharacterStyles = true;
  rt::Session& s = rt::session();
  rt::WorkArea* area = s.find("Rpt_Style");
  if (!area) return 0;
  const int former = s.selected();
  s.select(area->number());
  const uint32_t row = area->recno();
  const std::string tag = area->order().name();
  const rt::Condition filter = area->filter();

  int count = 0;
  try {
    if (noCharacterStyles) {
      std::string f(trimAll(filter.text));
      area->setFilter(rt::Condition::fromText(f.empty() ? "!character" : "(" + f + ") AND !character"));
    }
    rt::setOrder(*area, "displayord");
    std::vector<std::string> names;
    const bool charStylesOffered = flagSetting("fen_guichar");
    const int nameField = area->field("style_name");
    const int charField = area->field("character");
    for (area->goTop(); !area->eof(); area->skip()) {
      std::string name(trimAll(area->get(nameField).asString()));
      if (area->get(charField).asLogical() && !charStylesOffered) name = "\\" + name;
      names.push_back(std::move(name));
    }
    count = static_cast<int>(names.size());
    size_t first = 1;
    if (count > 1) {
      styles.redimension(names.size() + 1, 0);
      std::string defaultStyle(trimAll(textSetting("pf_style")));
      std::string entry = textSetting("lb_defstyle") + " (" + (defaultStyle.empty() ? "Not Defined" : defaultStyle) + ")";
      styles.at(1) = rt::Value::text(defaultStyle.empty() ? "\\" + entry : entry);
      first = 2;
    }
    for (size_t i = 0; i < names.size() && first + i <= styles.size(); ++i)
      styles.at(first + i) = rt::Value::text(names[i]);
  } catch (...) {
    area->setFilter(filter);
    s.select(former);
    throw;
  }
  area->setFilter(filter);
  rt::setOrder(*area, tag);
  vxgorecn(row);
  s.select(former);
  return count;
}

}  // namespace shell
