/*
 * Works on the folder and request tables through work areas, whose current record is the shared
 * state: findFolder stops on the row it finds, and the reads and replaces after it act on that
 * row. Folders form a tree by key, grp_nkey holding the parent's grp_ckey, while grp_name is a
 * copy of the parent's name. Existing folder rows are changed between lockRow and unlock, and
 * deleteFolder takes the requests out before the folder itself.
 */
#include "reqmgr/folders.h"

#include <vector>

#include "reqmgr/rqdelete.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

std::string field(rt::WorkArea& a, std::string_view name) {
  const rt::Value v = a.get(name);
  return v.isText() ? std::string(trimAll(v.asString())) : std::string();
}

bool logon() { return shell::flagSetting("pg_uselogin"); }
bool fullAccess() { return shell::fullAccessLevel(); }
bool userFlag(std::string_view name) {
  // A right that was never declared counts as not given, and so does one that is not logical.
  if (!rt::current().names().exists(name)) return false;
  const rt::Value v = rt::current().names().value(name);
  return v.type() == rt::Type::Logical && v.asLogical();
}

// The folder rows by record number, deleted ones left out.
template <class F>
void eachFolder(rt::WorkArea& folders, F&& fn) {
  const uint32_t count = folders.table().recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    folders.goTo(r);
    // A false from `fn` ends the walk with the record pointer still on that row, which findFolder
    // depends on.
    if (!folders.deleted() && !fn(r)) return;
  }
}

bool findFolder(rt::WorkArea& folders, std::string_view key) {
  bool found = false;
  eachFolder(folders, [&](uint32_t) { return !(found = field(folders, "grp_ckey") == trimAll(key)); });
  return found;
}

// The call with the wait count is made only when lockOnce fails.
bool lockRow(rt::WorkArea& area) { return lockOnce(area) || shell::vxnetrlk(shell::waitCount(), {}, area.alias()); }

}  // namespace

// Without logon both folder rights are granted and runOnlyUser is false; user flags matter only
// with logon.
bool mayManageFolders() { return !logon() || fullAccess() || userFlag("lg_newfdr"); }
bool mayDeleteFolders() { return !logon() || fullAccess() || userFlag("lg_delfdr"); }
bool runOnlyUser() { return logon() && userFlag("lg_runtime"); }

std::string newFolderKey() {
  static int64_t last = 0;
  int64_t stamp = rt::current().clock().now ? rt::current().clock().now() : 0;
  // A clock that stands still or goes back still gives a higher stamp: two calls at 1000 yield
  // 1000 and 1001.
  if (stamp <= last) stamp = last + 1;
  last = stamp;
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string key(8, '0');
  uint64_t v = static_cast<uint64_t>(stamp);
  // Base 36, filled from the right: 1000 is 27 * 36 + 28, digits R and S, so the key is
  // "K000000RS". Digits beyond the eighth are dropped.
  for (int i = 7; i >= 0; --i, v /= 36) key[static_cast<size_t>(i)] = digits[v % 36];
  return "K" + key;
}

bool folderNameTaken(rt::WorkArea& folders, std::string_view parentKey, std::string_view name,
                     std::string_view exceptKey) {
  const std::string wanted = upper(trimAll(name));
  bool taken = false;
  eachFolder(folders, [&](uint32_t) {
    // Leaving out `exceptKey` lets a folder be renamed to its own name in other letter case.
    taken = field(folders, "grp_nkey") == trimAll(parentKey) && upper(field(folders, "grp_child")) == wanted &&
            field(folders, "grp_ckey") != trimAll(exceptKey);
    return !taken;
  });
  return taken;
}

std::string createFolder(rt::WorkArea& folders, const NewFolder& folder, std::string_view user) {
  std::string parentName = "Requests Root";
  int level = 0;
  const std::string parent(trimAll(folder.parentKey));
  // "Requests" stands for the root and is not looked up as a row; its children get level 0. Under
  // a parent of level 2 the new folder gets 3.
  if (parent != "Requests") {
    if (!findFolder(folders, parent)) return {};
    parentName = field(folders, "grp_child");
    const rt::Value l = folders.get("grp_level");
    level = (l.isNumeric() ? static_cast<int>(l.asNumber()) : 0) + 1;
  }
  int siblings = 0;
  eachFolder(folders, [&](uint32_t) {
    if (field(folders, "grp_nkey") == parent) ++siblings;
    return true;
  });
  const std::string key = newFolderKey();
  // This must follow the walks above, which move the record pointer; the replaces below fill the
  // new row.
  folders.appendBlank();
  folders.replace("grp_child", rt::Value::text(std::string(trimAll(folder.name))));
  folders.replace("grp_name", rt::Value::text(parentName));
  folders.replace("grp_nkey", rt::Value::text(parent));
  folders.replace("grp_level", rt::Value::number(level));
  folders.replace("grp_ckey", rt::Value::text(key));
  folders.replace("grp_sibord", rt::Value::number(siblings + 1));
  if (folders.table().fieldIndex("grp_avail") >= 0)
    folders.replace("grp_avail", rt::Value::text(folder.forAll ? "All" : upper(trimAll(user))));
  return key;
}

bool renameFolder(rt::WorkArea& folders, std::string_view key, std::string_view nameArg) {
  const std::string name(trimAll(nameArg));
  if (!findFolder(folders, key)) return false;
  const uint32_t row = folders.recno();
  if (!lockRow(folders)) return false;
  folders.replace("grp_child", rt::Value::text(name));
  folders.unlock(row);
  // The sub-folders keep their parent's name.
  eachFolder(folders, [&](uint32_t r) {
    // Sub-folders are tied by key, so the rename does not detach them. One whose row cannot be
    // locked keeps the old parent name, and the result is still true.
    if (field(folders, "grp_nkey") == trimAll(key) && lockRow(folders)) {
      folders.replace("grp_name", rt::Value::text(name));
      folders.unlock(r);
    }
    return true;
  });
  return true;
}

FolderDelete deleteFolder(rt::WorkArea& requests, rt::WorkArea& folders, std::string_view keyArg) {
  const std::string key(trimAll(keyArg));
  rt::Session& s = rt::session();
  const int former = s.selected();
  std::vector<uint32_t> rows;
  bool allowed = true;
  const uint32_t count = requests.table().recordCount();
  // The first pass only collects rows and checks rights, so a single refusal is known before
  // anything is deleted.
  for (uint32_t r = 1; r <= count; ++r) {
    requests.goTo(r);
    if (requests.deleted() || field(requests, "rq_group") != key) continue;
    rows.push_back(r);
    allowed = allowed && mayDeleteRequest(field(requests, "rq_user"));
  }
  if (!allowed) return FolderDelete::RequestsKept;
  bool kept = false;
  s.select(requests.number());
  for (uint32_t r : rows) {
    requests.goTo(r);
    // The lock tests whether the request is held elsewhere, and is released before rq_delete runs.
    if (!lockRow(requests)) {
      kept = true;
      continue;
    }
    requests.unlock(r);
    rq_delete(/*recurse=*/false, /*ask=*/false);
    // rq_delete is given no area or row, so the request area is selected again before the next
    // round.
    s.select(requests.number());
  }
  s.select(former);
  if (kept) return FolderDelete::RequestsKept;
  // A folder row that is already gone counts as deleted.
  if (!findFolder(folders, key)) return FolderDelete::Deleted;
  const uint32_t row = folders.recno();
  if (!lockRow(folders)) return FolderDelete::FolderLocked;
  folders.deleteRecord();
  folders.unlock(row);
  return FolderDelete::Deleted;
}

}  // namespace reqmgr
