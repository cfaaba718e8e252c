/*
 * Builds the nested move menu from the flat list of folder nodes, and writes the chosen folder's
 * key into rq_group of the request rows. A move of several rows goes through moveRequestRow for
 * each, which checks the right and takes the lock itself. The root has two forms: kRootKey in the
 * tree, and an empty text in menu entries and in the table.
 */
#include "reqmgr/movemenu.h"

#include "reqmgr/folders.h"
#include "reqmgr/rqdelete.h"
#include "runtime/session/session.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

bool isRoot(std::string_view key) { return trimAll(key).empty() || trimAll(key) == kRootKey; }

MoveEntry separator() { return {MoveEntry::Act::Separator, "\\-", {}, true, {}}; }

}  // namespace

std::vector<MoveEntry> moveMenu(const std::vector<FolderNode>& nodes, std::string_view shownArg, bool fileMenu,
                                const std::function<std::string(const std::string&)>& translate) {
  const std::string shown = isRoot(shownArg) ? std::string(kRootKey) : std::string(trimAll(shownArg));
  auto fixed = [&](const char* caption, bool always) { return always || fileMenu ? translate(caption) : caption; };
  auto childrenOf = [&](const std::string& parent) {
    std::vector<const FolderNode*> out;
    // The search-results node is left out here, so it is neither offered as a target nor makes its
    // parent look like a folder with sub-folders.
    for (const FolderNode& n : nodes)
      if (n.parent == parent && n.key != kResultsKey) out.push_back(&n);
    return out;
  };
  // Held in a std::function because it calls itself for sub-folders. Numbers restart at each
  // level: a top folder A with a child B gives "\<1 A", whose menu holds "\<0 This Folder", a
  // separator and "\<1 B".
  std::function<void(const std::string&, std::vector<MoveEntry>&)> fill = [&](const std::string& parent,
                                                                              std::vector<MoveEntry>& into) {
    int number = 0;
    for (const FolderNode* n : childrenOf(parent)) {
      MoveEntry e;
      e.caption = "\\<" + std::to_string(++number) + " " + std::string(trimAll(n->text));
      e.key = std::string(trimAll(n->key));
      if (childrenOf(n->key).empty()) {
        e.enabled = e.key != shown;
      } else {
        e.act = MoveEntry::Act::SubMenu;
        e.entries.push_back({MoveEntry::Act::Move, fixed("\\<0 This Folder", false), e.key, e.key != shown, {}});
        e.entries.push_back(separator());
        fill(n->key, e.entries);
      }
      into.push_back(std::move(e));
    }
  };
  std::vector<MoveEntry> menu;
  if (childrenOf(std::string(kRootKey)).empty()) {
    menu.push_back({MoveEntry::Act::NewFolder, fixed("\\<New Folder", true), {}, true, {}});
    return menu;
  }
  menu.push_back({MoveEntry::Act::Move, fixed("\\<0 Requests", false), {}, shown != kRootKey, {}});
  menu.push_back(separator());
  fill(std::string(kRootKey), menu);
  return menu;
}

bool mayMoveRequest(std::string_view owner) {
  // The order decides: a run-only user is refused even with full access, and pf_lockmod refuses
  // the owner but not a user with full access.
  if (runOnlyUser()) return false;
  if (shell::fullAccessLevel()) return true;
  if (shell::flagSetting("pf_lockmod")) return false;
  const std::string user = upper(trimAll(shell::textSetting("pf_user")));
  // Without the test for an empty user, a missing pf_user would match a request that has no owner.
  return !user.empty() && user == upper(trimAll(owner));
}

bool dropTakesRequests(std::string_view key, std::string_view dragSource) {
  // An empty key is refused here, although elsewhere it stands for the root; a drop on the root
  // has to bring kRootKey.
  return upper(trimAll(dragSource)) == "REQUESTS" && !trimAll(key).empty() && trimAll(key) != kResultsKey &&
         !runOnlyUser();
}

MoveResult moveRequestRow(rt::WorkArea& requests, std::string_view key) {
  if (requests.eof() || requests.deleted()) return MoveResult::Refused;
  if (!mayMoveRequest(requests.get("rq_user").isText() ? requests.get("rq_user").asString() : std::string()))
    return MoveResult::Refused;
  rt::Session& s = rt::session();
  const int former = s.selected();
  // vxnetrlk is given no work area, so the one holding the requests is selected first. The former
  // one is selected again whether or not the lock was won.
  s.select(requests.number());
  const uint32_t row = requests.recno();
  // The waiting lock is tried only when the single try fails.
  const bool locked = lockOnce(requests) || shell::vxnetrlk(shell::waitCount());
  if (locked) {
    requests.replace("rq_group", rt::Value::text(isRoot(key) ? std::string() : std::string(trimAll(key))));
    requests.unlock(row);
  }
  s.select(former);
  return locked ? MoveResult::Moved : MoveResult::Locked;
}

}  // namespace reqmgr

namespace reqmgr {

MoveSummary moveRequestRows(rt::WorkArea& requests, const std::vector<uint32_t>& rows, std::string_view key) {
  MoveSummary s;
  for (uint32_t recno : rows) {
    // Record numbers outside the table are passed over and appear in no part of the summary: for
    // {0, 3, 99} in a table of 10 rows, only 3 is tried.
    if (recno == 0 || recno > requests.table().recordCount()) continue;
    // The pointer is not put back, so the table ends on the last row tried.
    requests.goTo(recno);
    const std::string name(trimAll(requests.get("rq_name").isText() ? requests.get("rq_name").asString() : ""));
    switch (moveRequestRow(requests, key)) {
      case MoveResult::Moved: ++s.moved; break;
      // A deleted row is listed here as well, since moveRequestRow refuses it before looking at
      // the owner.
      case MoveResult::Refused: s.refused.push_back(name); break;
      case MoveResult::Locked: s.locked.push_back(name); break;
    }
  }
  return s;
}

}  // namespace reqmgr
