// The right-click menus of the request manager window: the request list's menu with its Send To and
// Move Request lists, and the folder tree's menu.
#include <QCursor>
#include <QMenu>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>

#include "reqmgr/folders.h"
#include "reqmgr/movemenu.h"
#include "reqmgr/menubtn.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/rqdelete.h"
#include "reqmgr/state.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/activex.h"
#include "ui/shellforms.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;

// Builds the popup menus of the request list and the folder tree and carries out the moves chosen
// from them. Entries lead either to command, to a verb run through optbtn_val and exec_btn, or to
// the folder and move methods. The move lists are made from the nodes now in the folder tree:
// shownFolders flattens them, moveMenu decides the entries, and fillMoveMenu turns those into
// actions that hand a folder key to moverequest. Moves work on Rpt_Rqst and reload the list of the
// current folder afterwards.
QIcon picture(const char* file) {
  std::optional<std::string> path = shell::findFile(std::string("BMPS\\") + file);
  return path ? QIcon(QString::fromStdString(*path)) : QIcon();
}

}  // namespace

// A new menu is built on each call, so the enabled states are those of the flags at that moment.
// The window is its parent and deletes it at the latest when the window itself goes.
QMenu* rmxreqmgr::requestMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName("shortcut");
  WindowProperties& p = logic_.props();
  // The flag names are put together from the command: "run" reads lmenu_run_enabled and
  // lmenu_run_visible. Both must be set, and an entry that fails is greyed, not left out.
  auto can = [&p](const char* command) {
    return p.flag(std::string("lmenu_") + command + "_enabled") && p.flag(std::string("lmenu_") + command + "_visible");
  };
  auto add = [&](QMenu* into, const char* caption, const char* command, const char* icon, std::function<void()> act) {
    QAction* a = into->addAction(picture(icon), caption);
    // A null command means the entry has no flags of its own and is enabled. The Send To entries
    // use this because their submenu is switched as a whole.
    a->setEnabled(!command || can(command));
    connect(a, &QAction::triggered, this, std::move(act));
    return a;
  };
  auto runVerb = [this](std::string verb) {
    // The verb is captured by value because the action fires after requestMenu has returned. The
    // selection is tested at the click, not when the menu is built.
    return [this, verb] {
      if (!requestSelected()) {
        rt::WaitRequest note;
        note.text = translated("No Request Selected");
        note.wait = false;
        rt::current().host().waitWindow(note);
        return;
      }
      if (logic_.optbtn_val(verb)) exec_btn();
    };
  };
  add(menu, "&Run", "run", "run16.bmp", runVerb("RUN"));
  add(menu, "&Preview", "preview", "print_preview_16.ico", runVerb("PREVIEW"));
  QMenu* sendTo = menu->addMenu("Send To");
  sendTo->setObjectName("sendto");
  // Disabling the submenu's own action keeps it from opening, which puts every target below it out
  // of reach at once.
  sendTo->menuAction()->setEnabled(can("sendto"));
  for (auto [caption, verb] : {std::pair{"Preview", "RUN-PREVIEW"}, std::pair{"Data Browser...", "RUN-BROWSE"},
                               std::pair{"Excel Spreadsheet", "RUN-EXCEL"}, std::pair{"Mail Recipient", "RUN-EMAIL"},
                               std::pair{"PDF", "RUN-PDF"}, std::pair{"DBF Table", "RUN-DBF"},
                               std::pair{"Text File - Comma Delimited", "RUN-CSV"}})
    add(sendTo, caption, nullptr, "", runVerb(verb));
  menu->addSeparator();
  // The editing entries go through command, which does its own checks and reloads; the run, count
  // and SQL entries set their verb directly.
  add(menu, "&Edit", "design", "design16.bmp", [this] { command("editrequest"); });
  add(menu, "&Data Items...", "dataitems", "", [this] { command("editsubmenu", "DataItems"); });
  add(menu, "&Filter...", "filters", "", [this] { command("editsubmenu", "Filters"); });
  add(menu, "Sort/&Group...", "sortgroup", "", [this] { command("editsubmenu", "SortGroup"); });
  add(menu, "&Output...", "output", "", [this] { command("editsubmenu", "Output"); });
  menu->addSeparator();
  add(menu, "&Count", "count", "", runVerb("Count"));
  add(menu, "&Show SQL...", "showsql", "", runVerb("SQL-SHOW"));
  add(menu, "&Comments...", "comments", "", [this] { command("comments"); });
  menu->addSeparator();
  add(menu, "Expor&t...", "viewexportlist", "", [this] { command("export"); });
  add(menu, "Add to Batch...", "viewbatchlist", "batchfile.ico", [this] { command("addtobatch"); });
  menu->addSeparator();
  add(menu, "Save &As...", "saveas", "", [this] { verbAndClose("SAVEAS"); });
  add(menu, "De&lete", "delete", "delete_x_16_h.ico", [this] { command("deleterequest"); });
  QMenu* move = menu->addMenu("&Move Request");
  move->setObjectName("requests");
  // A run-only user cannot open this submenu even when the flags for moving are set. The
  // drag-style move of several rows, moveRequests, makes the same test for itself.
  move->menuAction()->setEnabled(can("moverequest") && !runOnlyUser());
  fillMoveMenu(move, /*fileMenu=*/false);
  menu->addSeparator();
  // This entry and the next share the "properties" flags, so they are enabled or disabled
  // together. They open the same dialog, this one at page 3 and the other at page 1.
  add(menu, "Report Contents...", "properties", "", [this] { command("showcontents"); });
  add(menu, "Properties...", "properties", "", [this] { command("showprops"); });
  return menu;
}

// Walks the tree depth first, so a folder is listed before its subfolders, each with its parent's
// key. Top items get an empty parent key.
std::vector<FolderNode> rmxreqmgr::shownFolders() const {
  std::vector<FolderNode> nodes;
  if (!tvwReqMgr_) return nodes;
  std::function<void(QTreeWidgetItem*, const std::string&)> walk = [&](QTreeWidgetItem* item, const std::string& parent) {
    const std::string key = item->data(0, Qt::UserRole).toString().toStdString();
    // Returning here leaves out the search results node together with anything under it, since its
    // children are never walked.
    if (key == kResultsKey) return;
    nodes.push_back({key, item->text(0).toStdString(), parent});
    for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), key);
  };
  for (int i = 0; i < tvwReqMgr_->topLevelItemCount(); ++i) walk(tvwReqMgr_->topLevelItem(i), {});
  return nodes;
}

void rmxreqmgr::fillMoveMenu(QMenu* menu, bool fileMenu) {
  const std::vector<MoveEntry> entries =
      moveMenu(shownFolders(), logic_.props().text("cCurrentKey"), fileMenu, [](const std::string& c) { return translated(c); });
  // Held in a std::function so that it can call itself: a folder entry opens a submenu, which is
  // filled from its own entries in the same way.
  std::function<void(QMenu*, const std::vector<MoveEntry>&)> fill = [&](QMenu* into, const std::vector<MoveEntry>& list) {
    for (const MoveEntry& e : list) {
      switch (e.act) {
        case MoveEntry::Act::Separator: into->addSeparator(); break;
        case MoveEntry::Act::SubMenu: {
          QMenu* sub = into->addMenu(ui::uiText(e.caption));
          sub->setObjectName(QString::fromStdString(e.key));
          fill(sub, e.entries);
          break;
        }
        case MoveEntry::Act::NewFolder:
          connect(into->addAction(ui::uiText(e.caption)), &QAction::triggered, this, [this] { vxmngfdr("NEW"); });
          break;
        case MoveEntry::Act::Move: {
          QAction* a = into->addAction(ui::uiText(e.caption));
          a->setEnabled(e.enabled);
          // The key is copied into the handler because the entries are local to this method and
          // are gone by the time the user clicks.
          connect(a, &QAction::triggered, this, [this, key = e.key] { moverequest(key); });
          break;
        }
      }
    }
  };
  fill(menu, entries);
}

void rmxreqmgr::buildmovemenu() {
  // The selected work area is remembered and put back before the popup, so building the menu
  // cannot leave another table selected.
  const int area = rt::session().selected();
  auto* menu = new QMenu(this);
  menu->setObjectName("requests");
  // popup returns at once while the menu is still open, so the menu has to delete itself when it
  // closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  fillMoveMenu(menu, /*fileMenu=*/true);
  rt::session().select(area);
  menu->popup(QCursor::pos());
}

// Moves the one request the table stands on, not the list's selection; moveRequests does that.
// Without the table, or with its pointer past the end, nothing happens.
void rmxreqmgr::moverequest(const std::string& key) {
  rt::WorkArea* requests = rt::session().find("Rpt_Rqst");
  if (!requests || requests->eof()) return;
  const MoveResult result = moveRequestRow(*requests, key);
  // A refused or locked move changes nothing in the list, so both cases return before the reload.
  // The first note stays up to 2 seconds, the second does not hold up the user.
  if (result == MoveResult::Refused) {
    rt::WaitRequest note;
    note.text = translated("You do not have access to move this Request");
    note.timeoutMs = 2000;
    rt::current().host().waitWindow(note);
    return;
  }
  if (result == MoveResult::Locked) {
    rt::WaitRequest note;
    note.text = translated("cannot get lock on selected Request");
    note.wait = false;
    rt::current().host().waitWindow(note);
    return;
  }
  listload("RESET", logic_.props().text("cCurrentKey"));
}

void rmxreqmgr::moveRequests(const std::string& key) {
  if (runOnlyUser() || !lvwReqMgr_) return;
  rt::WorkArea* requests = rt::session().find("Rpt_Rqst");
  if (!requests) return;
  QItemSelectionModel* chosen = lvwReqMgr_->detailsView()->selectionModel();
  // Record numbers are gathered before anything is moved. The view's row is used as the index into
  // logic_'s rows, so the two must stay in the same order.
  std::vector<uint32_t> rows;
  for (int row = 0; row < static_cast<int>(logic_.list().rows.size()); ++row)
    if (chosen->isRowSelected(row, QModelIndex())) rows.push_back(logic_.list().rows[static_cast<size_t>(row)].recno);
  const MoveSummary moved = moveRequestRows(*requests, rows, key);
  std::string refused;
  // Refused names come first, then locked ones, joined by commas: refused A and B with locked C
  // gives "A, B, C".
  for (const auto* names : {&moved.refused, &moved.locked})
    for (const std::string& name : *names) refused += (refused.empty() ? "" : ", ") + name;
  // What could not be moved is said once; the others stay moved.
  if (!refused.empty()) {
    rt::WaitRequest note;
    note.text = translated("Not moved") + ": " + refused;
    note.timeoutMs = 2000;
    rt::current().host().waitWindow(note);
  }
  listload({}, logic_.props().text("cCurrentKey"));
}

QMenu* rmxreqmgr::folderMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName("tvrightmenu");
  QTreeWidgetItem* node = tvwReqMgr_ ? tvwReqMgr_->currentItem() : nullptr;
  const std::string key = node ? node->data(0, Qt::UserRole).toString().toStdString() : std::string();
  // True only for a real folder: not without a current node, not on the root and not on the search
  // results. Rename and Delete depend on it.
  const bool folder = !key.empty() && key != kRootKey && key != kResultsKey;
  const bool allowed = !runOnlyUser();
  QAction* fresh = menu->addAction("&New Request");
  fresh->setEnabled(allowed);
  connect(fresh, &QAction::triggered, this, [this] { command("newthings", "NEW..."); });
  QAction* create = menu->addAction(picture("newfolder.ico"), "New &Folder");
  create->setEnabled(allowed && mayManageFolders());
  connect(create, &QAction::triggered, this, [this] { vxmngfdr("NEW"); });
  QAction* rename = menu->addAction("Rena&me Folder");
  rename->setEnabled(allowed && mayManageFolders() && folder);
  connect(rename, &QAction::triggered, this, [this] { vxmngfdr("RENAME"); });
  QAction* remove = menu->addAction("&Delete Folder");
  // Deleting needs its own right, apart from the one for creating and renaming, and a folder
  // without subfolders. manageFolder tests the node again before it deletes.
  remove->setEnabled(allowed && mayDeleteFolders() && folder && node && node->childCount() == 0);
  connect(remove, &QAction::triggered, this, [this] { vxmngfdr("DELETE"); });
  return menu;
}

}  // namespace reqmgr
