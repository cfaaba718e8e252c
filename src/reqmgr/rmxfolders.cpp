// The request manager window's folder operations: New Folder, Rename Folder and Delete Folder with their
// two dialogs, and the keys of the folder tree that start them.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "reqmgr/folderpane.h"
#include "reqmgr/folders.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/state.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/newobj.h"
#include "ui/showmodal.h"

namespace reqmgr {

namespace {

using shell::text::trimAll;
using shell::text::upper;

// Creates, renames and deletes request folders, from the menu or from the tree's keys. treeKey
// checks rights and the current node, vxmngfdr packs the tree and the window's reload methods into
// a FolderPane, and manageFolder runs the dialog and changes the REQ_TREE table. A dialog closes
// on OK only when its check callback agrees. The tree and the request list are brought up to date
// after the table has been changed, through the callbacks in the pane, each of which may be
// absent.
void say(std::string_view key, std::string_view function = "OK", const rt::Value& values = {}) {
  shell::msgsvcverify(key, function, key);
  shell::msgsvc(rt::Value::text(std::string(key)), values);
}

// A transient note that closes after 2 seconds or at the next key.
void note(const std::string& text) {
  rt::WaitRequest w;
  w.text = text;
  w.timeoutMs = 2000;
  rt::current().host().waitWindow(w);
}

// The two folder dialogs: a name, OK as the default button and Cancel on Esc.
class FolderDialog : public ui::vxform {
 public:
  // One layout serves both dialogs. The parts are public members because manageFolder fills the
  // list for a new folder and hides the list and the check box for a rename.
  FolderDialog(const std::string& caption, const std::string& prompt) {
    setCaption(caption);
    auto* body = new QVBoxLayout(this);
    prompt_ = new QLabel(QString::fromStdString(prompt), this);
    body->addWidget(prompt_);
    list_ = new QListWidget(this);
    body->addWidget(list_);
    body->addWidget(new QLabel(tr("Name:"), this));
    name_ = new QLineEdit(this);
    body->addWidget(name_);
    all_ = new QCheckBox(tr("Available for all users"), this);
    all_->setChecked(true);
    body->addWidget(all_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    body->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
      // check is looked up when OK is pressed, so it can be set after construction. When it
      // returns false the dialog stays open with what the user typed.
      if (!check || check()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  std::function<bool()> check;
  QLabel* prompt_;
  QListWidget* list_;
  QLineEdit* name_;
  QCheckBox* all_;
};

const ui::QtClassRegistrar newFolderClass("vxnewfdr", "vxforms", [](shell::ObjectArgs&) -> QObject* {
  return new FolderDialog("New Folder", "Create as subfolder of:");
});

// Only a text answer of "NO" counts, whatever its case or surrounding blanks. A missing
// application object, a failed call or any other answer gives false.
bool personalNo(std::string_view setting) {
  rt::Value app, answer;
  if (!rt::current().host().screen().getProperty("oVX", app) || app.type() != rt::Type::Object || !app.asObject())
    return false;
  if (!app.asObject()->callMethod("getusersetting", {rt::Value::text(std::string(setting))}, answer)) return false;
  return answer.isText() && upper(trimAll(answer.asString())) == "NO";
}

}  // namespace

// The callbacks capture this window, so the pane must not outlive it; here it lasts only for the
// call.
void rmxreqmgr::vxmngfdr(std::string_view action) {
  FolderPane pane;
  pane.tree = tvwReqMgr_;
  pane.treeload = [this] { treeload(); };
  pane.nodeSelected = [this](QTreeWidgetItem* node) { nodeSelected(node); };
  pane.listload = [this](std::string_view key) { listload("RESET", key); };
  manageFolder(action, pane);
}

void manageFolder(std::string_view actionArg, const FolderPane& pane) {
  const std::string action = upper(actionArg);
  QTreeWidget* tree = pane.tree;
  rt::Session& s = rt::session();
  // The selected work area is remembered because the table work below may select another one; it
  // is put back at the end.
  const int former = s.selected();
  rt::WorkArea* folders = s.find("REQ_TREE");
  if (!folders || !folders->used()) {
    say("The folder table could not be opened.");
    return;
  }
  QTreeWidgetItem* node = tree ? tree->currentItem() : nullptr;
  // With no current node the root key is used. Rename and Delete also test the node itself, so
  // they do nothing in that case.
  const std::string key = node ? node->data(0, Qt::UserRole).toString().toStdString() : std::string(kRootKey);
  if (action == "NEW") {
    std::unique_ptr<QObject> made = ui::newobj("vxnewfdr_rdf", "vxformsrdf");
    // Until the cast is known to have worked, the first pointer stays the owner, so an object of
    // another class is deleted on return. After a successful cast it must let go, or the dialog
    // would be deleted twice.
    std::unique_ptr<FolderDialog> dialog(dynamic_cast<FolderDialog*>(made.get()));
    if (!dialog) return;
    made.release();
    // The folders, indented five blanks a level, with their keys.
    auto* root = new QListWidgetItem("Requests Root", dialog->list_);
    root->setData(Qt::UserRole, QString::fromStdString(std::string(kRootKey)));
    // Row 0 is the root, so it stays chosen when no folder below it is the current node.
    int chosen = 0;
    std::function<void(QTreeWidgetItem*, int)> add = [&](QTreeWidgetItem* item, int depth) {
      for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* c = item->child(i);
        // Children of the root start at depth 1 and get 5 blanks, their own children 10. Names can
        // look alike, so the parent is later read from the key stored with the row, not from its
        // text.
        auto* row = new QListWidgetItem(QString(5 * depth, ' ') + c->text(0), dialog->list_);
        row->setData(Qt::UserRole, c->data(0, Qt::UserRole));
        // Creating the row with the list as its parent appends it, so the last row is the one just
        // added.
        if (c == node) chosen = dialog->list_->count() - 1;
        add(c, depth + 1);
      }
    };
    if (tree && tree->topLevelItemCount()) add(tree->topLevelItem(0), 1);
    dialog->list_->setCurrentRow(chosen);
    // The choice is offered only when the user's ShowAllFolders setting is NO. Otherwise the box
    // is hidden and the folder is made available for all users.
    dialog->all_->setVisible(personalNo("ShowAllFolders"));
    dialog->name_->setFocus();
    dialog->check = [&] {
      const std::string name(trimAll(dialog->name_->text().toStdString()));
      if (name.empty()) {
        say("New Folder name cannot be empty");
        dialog->name_->setFocus();
        return false;
      }
      if (!dialog->list_->currentItem()) {
        note("Selected Folder Does Not Exist");
        return false;
      }
      const std::string parent = dialog->list_->currentItem()->data(Qt::UserRole).toString().toStdString();
      // The name is tested against the chosen parent, so picking another parent in the list can
      // resolve a clash.
      if (folderNameTaken(*folders, parent, name)) {
        say("Folder name already exists");
        dialog->name_->setFocus();
        return false;
      }
      return true;
    };
    if (ui::showModal(*dialog) == QDialog::Accepted) {
      NewFolder f;
      f.name = dialog->name_->text().toStdString();
      f.parentKey = dialog->list_->currentItem()->data(Qt::UserRole).toString().toStdString();
      // isHidden tells whether the box was hidden on purpose. isVisible would not do, since it is
      // false for every part of the dialog once that has closed.
      f.forAll = dialog->all_->isHidden() || dialog->all_->isChecked();
      createFolder(*folders, f, shell::textSetting("pf_user"));
      if (pane.treeload) pane.treeload();
    }
  } else if (action == "RENAME" && node && key != kRootKey && key != kResultsKey) {
    FolderDialog dialog("Rename Folder", "Enter the new name of the Folder:");
    dialog.list_->hide();
    dialog.all_->hide();
    const std::string current = node->text(0).toStdString();
    dialog.name_->setText(QString::fromStdString(current));
    // A node at the top of the tree has no parent item, so its name is checked as though it lay
    // under the root.
    const std::string parent = node->parent() ? node->parent()->data(0, Qt::UserRole).toString().toStdString()
                                              : std::string(kRootKey);
    dialog.check = [&] {
      if (folderNameTaken(*folders, parent, dialog.name_->text().toStdString(), key)) {
        say("Folder Name already exists");
        return false;
      }
      return true;
    };
    if (ui::showModal(dialog) == QDialog::Accepted) {
      const std::string name(trimAll(dialog.name_->text().toStdString()));
      // The check lets an empty name through, so OK with a blank or unchanged name closes the
      // dialog and leaves the folder as it was.
      if (!name.empty() && name != trimAll(current)) {
        if (renameFolder(*folders, key, name)) {
          // The node gets its new text only after the table has taken it, so the tree does not
          // show a name that was not saved. Reloading the whole tree is not needed for one node.
          node->setText(0, QString::fromStdString(name));
          if (pane.nodeSelected) pane.nodeSelected(node);
        } else {
          say("The folder is in use by another user; its name stays as it was.");
        }
      }
    }
  } else if (action == "DELETE" && node && key != kRootKey && key != kResultsKey && node->childCount() == 0) {
    const std::string name = node->text(0).toStdString();
    // The message is set up under a short key with Yes and No before it is asked; the folder name
    // passed to msgsvc fills the %C1% place.
    shell::msgsvcverify("Delete Folder \"%C1%\" and ALL", "YN",
                        "Delete Folder \"%C1%\" and ALL the requests in it?");
    const rt::Value answer = shell::msgsvc(rt::Value::text("Delete Folder \"%C1%\" and ALL"), rt::Value::text(name));
    // The reply may be a logical, a number or a text: true, 1 and "yes" in any case all mean yes,
    // and anything else leaves the folder alone.
    const bool yes = (answer.type() == rt::Type::Logical && answer.asLogical()) ||
                     (answer.isNumeric() && answer.asNumber() == 1) ||
                     (answer.isText() && upper(trimAll(answer.asString())) == "YES");
    rt::WorkArea* requests = s.find("Rpt_Rqst");
    if (yes && requests) {
      switch (deleteFolder(*requests, *folders, key)) {
        case FolderDelete::Deleted: {
          // The neighbour has to be found before the node is deleted, because deleting the item
          // takes it out of the tree. It then becomes the current node.
          QTreeWidgetItem* above = tree->itemAbove(node);
          delete node;
          tree->setCurrentItem(above);
          if (pane.nodeSelected) pane.nodeSelected(above);
          break;
        }
        case FolderDelete::FolderLocked:
          // The requests are gone but the folder record stays, so the node is kept and the list is
          // reloaded for the same folder.
          say("The folder is in use by another user; it stays, without its requests.");
          if (pane.listload) pane.listload(key);
          break;
        case FolderDelete::RequestsKept:
          // Some requests remain, so their folder and its node remain too, and the reload shows
          // which ones are left.
          say("Not all Requests could be deleted");
          if (pane.listload) pane.listload(key);
          break;
      }
    }
  }
  s.select(former);
}

// Returns true when the key has been dealt with, even if nothing was done, and false for other
// keys or when the tree has no current node.
bool rmxreqmgr::treeKey(int key) {
  QTreeWidgetItem* node = tvwReqMgr_ ? tvwReqMgr_->currentItem() : nullptr;
  if (!node) return false;
  const std::string k = node->data(0, Qt::UserRole).toString().toStdString();
  const bool folder = k != kRootKey && k != kResultsKey;
  if (key == Qt::Key_Delete) {
    // Full access gets a run-only user past the first half of the test, but mayDeleteFolders must
    // still agree. Rights come first, so a user without them gets that note whichever node is
    // current.
    if ((runOnlyUser() && !(shell::fullAccessLevel())) || !mayDeleteFolders())
      note("You do not have access to delete folders");
    else if (k == kRootKey) note("The main Requests folder cannot be deleted");
    else if (node->childCount() > 0) note("You cannot delete Folders that contain other Folders");
    else if (k != kResultsKey) vxmngfdr("DELETE");
    return true;
  }
  if (key == Qt::Key_F2) {
    // Unlike Delete, F2 gives no reason when renaming is not allowed or the node is the root or
    // the search results; the key is simply used up.
    if (!runOnlyUser() && mayManageFolders() && folder) vxmngfdr("RENAME");
    return true;
  }
  return false;
}

}  // namespace reqmgr
