/*
 * Works out what the folder tree, its tools and the request list may show, and puts the tool
 * states into the command bar's model. olderTreeNodes reads the folder table, userSwitch the
 * runtime's named values, and readWhen and tickView change the model; the other functions decide
 * from their arguments alone. Nothing is kept between calls and nothing here redraws the bar, so a
 * caller that changes tools has to do that itself.
 */
#include "reqmgr/oldpanes.h"

#include <initializer_list>

#include "reqmgr/oldcommandbar.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"

namespace reqmgr::windows {

namespace {

using shell::text::trimAll;
using shell::text::upper;

std::string sameUser(std::string_view s) { return upper(trimAll(s)); }

// Minus one leaves that half of the tool as it is, which lets enable() and show() share this
// without undoing each other. A tool the bar does not have is skipped.
void setTool(CommandBarModel& bar, const char* band, const char* name, int enabled, int visible = -1) {
  CommandTool* t = bar.tool(band, name);
  if (!t) return;
  if (enabled >= 0) t->enabled = enabled != 0;
  if (visible >= 0) t->visible = visible != 0;
}

struct ToolRef {
  const char* band;
  const char* name;
};

void enable(CommandBarModel& bar, std::initializer_list<ToolRef> tools, bool on) {
  for (const ToolRef& t : tools) setTool(bar, t.band, t.name, on ? 1 : 0);
}
void show(CommandBarModel& bar, std::initializer_list<ToolRef> tools, bool on) {
  for (const ToolRef& t : tools) setTool(bar, t.band, t.name, -1, on ? 1 : 0);
}

}  // namespace

// Looking at the first row moves the record pointer, so the record number is kept and gone back to
// before the folders are read; 0 means the table was at its end and there is no record to return
// to. A blank name in the first row counts as an empty table, even if later rows have names.
std::vector<FolderNode> olderTreeNodes(rt::WorkArea& folders, bool onlyMarked, std::string_view user) {
  std::vector<FolderNode> nodes{{std::string(kRootKey), "Requests Root", {}}};
  const uint32_t at = folders.eof() ? 0 : folders.recno();
  folders.goTop();
  const bool rows = !folders.eof();
  const bool named = rows && folders.get("grp_name").isText() && !trimAll(folders.get("grp_name").asString()).empty();
  if (at) folders.goTo(at);
  if (!named) return nodes;
  // The root already stands first in the list, so a node with its key is dropped here to keep it
  // from appearing twice.
  for (FolderNode& n : folderNodes(folders, onlyMarked, user))
    if (n.key != kRootKey && n.key != kResultsKey) nodes.push_back(std::move(n));
  return nodes;
}

// With two folders directly under the parent, children is 2 and sibling 3. An unknown parent
// leaves sibling at 0, so found has to be read first.
TreeSearch searchTreeAdd(const std::vector<FolderNode>& nodes, std::string_view parentKey) {
  TreeSearch r;
  const std::string key(trimAll(parentKey));
  // The nodes are in tree order, every folder after its parent: the first node of the key is the one a
  // depth-first walk from the root meets first.
  for (const FolderNode& n : nodes)
    if (n.key == key) {
      r.found = true;
      break;
    }
  if (!r.found) return r;
  int children = 0;
  for (const FolderNode& n : nodes)
    if (n.parent == key) ++children;
  r.sibling = children + 1;
  return r;
}

FolderTools folderTools(bool mayCreate, bool mayDelete) {
  FolderTools t;
  t.newVisible = mayCreate;
  t.deleteVisible = mayDelete;
  // Delete starts the group only when it stands without the New tool: rights (false, true) give
  // true, (true, true) give false.
  t.deleteBeginsGroup = t.deleteVisible && !t.newVisible;
  return t;
}

PaneWidths paneWidths(bool useLogin, bool mayShowTree, bool wantsTree) {
  PaneWidths w;
  // Without a login the tree is shown whatever the other two flags say; with one, both the right
  // and the wish are needed.
  w.treeShown = !useLogin || (mayShowTree && wantsTree);
  if (!w.treeShown) {
    w.treeLeft = 3;
    w.treeWidth = 2;
    w.listLeft = 1;
  }
  return w;
}

// Text counts as on only for the four spellings tested, after trimming and upper-casing: " y " is
// true, "1" is false. Blank text, a null, an array or another type gives the fallback.
bool userSwitch(std::string_view name, bool fallback) {
  const rt::Variable* v = rt::current().names().find(name);
  if (!v || v->isArray() || v->value.isNull()) return fallback;
  const rt::Value& value = v->value;
  if (value.type() == rt::Type::Logical) return value.asLogical();
  if (value.isNumeric()) return value.asNumber() != 0;
  if (!value.isText()) return fallback;
  const std::string t = upper(trimAll(value.asString()));
  return t.empty() ? fallback : t == ".T." || t == "T" || t == "Y" || t == "YES";
}

// Any stored view outside 0 to 2 ends as 3 and keeps the detail tools the struct starts with, so a
// stored 7 cannot leave the menus without a tick.
ViewTools viewTools(bool useLogin, int storedView) {
  ViewTools t;
  t.view = useLogin ? storedView : 3;
  switch (t.view) {
    case 0: t.viewsMenuTool = "VMLargeIcons"; t.viewMenuTool = "LargeIcons"; break;
    case 1: t.viewsMenuTool = "VMSmallIcons"; t.viewMenuTool = "SmallIcons"; break;
    case 2: t.viewsMenuTool = "VMListIcons"; t.viewMenuTool = "ListIcons"; break;
    default: t.view = 3; break;
  }
  return t;
}

// The names are compared as string_view, since comparing the char pointers would compare addresses
// and not text.
void tickView(CommandBarModel& bar, const ViewTools& tools) {
  for (const char* name : {"VMLargeIcons", "VMSmallIcons", "VMListIcons", "VMDetailList"})
    if (CommandTool* t = bar.tool("ViewsMenu", name)) t->checked = std::string_view(name) == tools.viewsMenuTool;
  for (const char* name : {"LargeIcons", "SmallIcons", "ListIcons", "DetailList"})
    if (CommandTool* t = bar.tool("ViewMenu", name)) t->checked = std::string_view(name) == tools.viewMenuTool;
}

// The order of the steps counts: the last ones hide tools that earlier ones may have shown, such
// as the data item page shown again for a request that is no cross-tab.
bool readWhen(CommandBarModel& bar, const CommandInput& in) {
  constexpr const char* TB = "cbrReqMgrToolBar";
  constexpr const char* FM = "FileMenu";
  constexpr const char* SC = "ShortCut";
  constexpr const char* DM = "DesignMenu";
  // Without a usable request the remaining tools keep their last state, and the answer is false
  // even for a user who may only run.
  if (in.atEnd || in.noDataItems || in.listCount == 0 || !in.listSelected) {
    enable(bar, {{TB, "Run"}, {TB, "Design"}, {TB, "Preview"}, {FM, "RunRequest"}, {FM, "DesignRequest"},
                 {FM, "PreviewRequest"}},
           false);
    // Delete stays as it was when rows exist but none is selected.
    if (in.atEnd || in.listCount == 0) enable(bar, {{TB, "Delete"}, {FM, "DeleteRequest"}}, false);
    if (in.noDataItems) enable(bar, {{TB, "New"}, {FM, "NewRequest"}}, false);
    return false;
  }
  // 1, 2
  const bool previews = in.outType.starts_with("Report") || in.outType.starts_with("Label");
  enable(bar, {{TB, "Preview"}, {FM, "PreviewRequest"}, {SC, "ScPreview"}}, previews);
  enable(bar, {{TB, "Run"}, {FM, "RunRequest"}, {FM, "MoveRequest"}}, true);
  // 3, 4
  show(bar, {{"ViewMenu", "ShowSql"}, {SC, "ScShowSQL"}}, in.showSql);
  enable(bar, {{"ToolsMenu", "Count"}}, true);
  // 5: a cross-tab has no data-item or sort pages of its own
  const bool crossTab = trimAll(in.reqType) == trimAll(in.crossTabWord);
  show(bar, {{SC, "ScDataItems"}, {SC, "ScSortGroup"}, {DM, "DataItems"}, {DM, "SortGroup"}}, !crossTab);
  // 6
  const bool own = sameUser(in.owner) == sameUser(in.user);
  // Without full access both conditions must hold: no delete lock, and the user is the owner.
  // Owner "user1 " and user "USER1" count as the same.
  const bool deletes = in.fullAccess || !(in.lockDel || !own);
  enable(bar, {{TB, "Delete"}, {FM, "DeleteRequest"}, {SC, "ScDelete"}}, deletes);
  // 7
  const bool runOnly = (in.lockMod && !in.fullAccess) || (in.useLogin && !in.lgDesign);
  // Only the Design tools are hidden here. Save As goes in step 9, and only when the login lacks
  // the design right, not for a modify lock.
  if (runOnly) {
    show(bar, {{TB, "Design"}, {FM, "DesignRequest"}, {SC, "ScDesign"}}, false);
  } else {
    const std::initializer_list<ToolRef> design = {
        {TB, "Design"}, {FM, "DesignRequest"}, {SC, "ScDesign"}, {FM, "SaveAsRequest"}, {SC, "ScSaveAs"}};
    // Both calls are needed: an earlier request may have hidden these tools through the run-only
    // branch or disabled them through the early return.
    show(bar, design, true);
    enable(bar, design, true);
  }
  // 8: a page is open unless its lock holds for this user (the part lock rule: the owner and an
  // administrator are not held by it)
  auto page = [&](bool locked, const char* tool, const char* shortcut) {
    enable(bar, {{DM, tool}, {SC, shortcut}}, (in.fullAccess || !locked) && !in.atEnd);
  };
  page(in.fldLocked, "DataItems", "ScDataItems");
  page(in.fltLocked, "Filters", "ScFilters");
  page(in.srtLocked, "SortGroup", "ScSortGroup");
  page(in.outLocked, "Output", "ScOutput");
  // 9
  if (in.useLogin && !in.lgDesign)
    show(bar, {{DM, "Output"}, {DM, "SortGroup"}, {DM, "Filters"}, {DM, "DataItems"}, {SC, "ScOutput"},
               {SC, "ScSortGroup"}, {SC, "ScFilters"}, {SC, "ScDataItems"}, {SC, "ScDelete"}, {TB, "Delete"},
               {FM, "DeleteRequest"}, {FM, "SaveAsRequest"}},
         false);
  // 10
  if (!in.adminProgram || !in.lgAdmin)
    show(bar, {{"ToolsMenu", "EditDataItems"}, {"ToolsMenu", "Upgrade"}, {"ViewMenu", "BatchBuilder"}}, false);
  return runOnly;
}

// The first refusal that fits is the one reported: a user without the right who stands on the root
// gets NoAccess, not Root. Without a login, or with full access, the rights are not looked at.
TreeDelete treeDeleteCase(bool useLogin, bool fullAccess, bool runOnly, bool mayDelete, bool root, bool hasChildren) {
  if (useLogin && !fullAccess && (runOnly || !mayDelete)) return TreeDelete::NoAccess;
  if (root) return TreeDelete::Root;
  if (hasChildren) return TreeDelete::HasFolders;
  return TreeDelete::Delete;
}

KeyUpTools keyUpTools(bool root, bool mayManage, bool mayDelete) {
  if (root) return {};
  return {mayManage, mayDelete};
}

}  // namespace reqmgr::windows
