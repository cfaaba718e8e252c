/*
 * Displays the join tree in a dialog and holds the tree widget that drives a join editor's
 * buttons. The dialog's constructor lays out a placeholder shape, has the loaders make the tree
 * and the image list, swaps the tree in and calls Init, which fills the pictures before show_tree
 * turns the builder's nodes into items. Either loaded control may be absent, and the steps that
 * need it are then skipped. tvwJoinTree works separately: it describes its current item to
 * tvwJoinTreeClick and applies the answer. The registrars at the end make the classes available by
 * name.
 */
#include "editor/jointreewindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include "runtime/expr/chars.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/forms.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor {

namespace windows {

namespace {

// A picture that is not found gives an empty icon, so the node shows its text alone.
QIcon picture(const std::string& name) {
  std::optional<std::string> path = shell::findFile(name);
  return path ? QIcon(QString::fromStdString(*path)) : QIcon();
}

}  // namespace

vxojmods::vxojmods(QWidget* parent) : ui::vxform(parent) {
  setObjectName("vxojmods");
  setCaption(JoinTreeBuilder::kCaption);
  auto* body = new QVBoxLayout(this);
  shpTreeView = new ui::vxshape(this);
  shpTreeView->setObjectName("shpTreeView");
  shpTreeView->setMinimumSize(320, 300);
  body->addWidget(shpTreeView, 1);
  cmdClose = new ui::vxcmdbtn("\\<Close", this);
  cmdClose->setObjectName("cmdClose");
  cmdClose->setDefault(true);
  cmdClose->setAutoDefault(true);
  cmdClose->cancel = true;
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdClose);
  body->addLayout(buttons);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

  // The loaders put the controls in; the tree takes the shape's place in the layout.
  tvwModTree =
      qobject_cast<QTreeWidget*>(load("vxtreeview_rdf", "tvwModTree", nullptr, "tvwModTree", "vxmdtree"));
  imgModTree = qobject_cast<ui::ImageList*>(load("vximagelist_rdf", "imgModTree", nullptr));
  // replaceWidget takes the shape out of the layout but does not delete it. Its minimum size is
  // copied first, then it is deleted and the public pointer cleared. Without a tree the shape
  // keeps its place.
  if (tvwModTree) {
    body->replaceWidget(shpTreeView, tvwModTree);
    tvwModTree->setMinimumSize(shpTreeView->minimumSize());
    delete shpTreeView;
    shpTreeView = nullptr;
  }
  // Init comes last because it works on the controls loaded above.
  Init();
}

// Makes one control through a loader object and returns it, or nullptr if the loader cannot be
// made or its init fails. With cls or library null, the loader keeps its own value for that name,
// as for the image list.
QWidget* vxojmods::load(const char* loaderClass, const char* member, const char* placeholder, const char* cls,
                        const char* library) {
  std::unique_ptr<ui::vxactivex> loader = ui::newobjAs<ui::vxactivex>(loaderClass, "vxrdfctrls");
  if (!loader) return nullptr;
  loader->setParent(this);
  loader->cobjectname = placeholder ? placeholder : "";
  loader->cnewobjectname = member;
  if (cls) loader->cclass = cls;
  if (library) loader->clibrary = library;
  // The window is already the loader's parent and owns it from here on. A loader whose init fails
  // is deleted at once, which also takes it off the window.
  ui::vxactivex* kept = loader.release();
  if (!kept->init()) {
    delete kept;
    return nullptr;
  }
  return kept->control();
}

void vxojmods::Init() {
  if (imgModTree) {
    imgModTree->imageSize = QSize(16, 16);
    // The pictures get the keys "1", "2" and "3", the numbers that JoinTreeNode::image uses, so
    // the order of images() must not change by itself.
    int n = 0;
    for (const std::string& image : JoinTreeBuilder::images())
      imgModTree->add(std::to_string(++n), picture(image));
  }
  if (tvwModTree) {
    tvwModTree->setIndentation(5 + 16);  // five pixels beyond the picture
    tvwModTree->setHeaderHidden(true);
    tvwModTree->setIconSize(QSize(16, 16));
    // Shown, not edited: no node can be changed or chosen.
    tvwModTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvwModTree->setSelectionMode(QAbstractItemView::NoSelection);
    tvwModTree->setFocusPolicy(Qt::NoFocus);
  }
  // The icons are fetched while the items are made, so the image list has to be filled by now.
  show_tree();
}

void vxojmods::show_tree() {
  if (!tvwModTree) return;
  tvwModTree->clear();
  const std::vector<JoinTreeNode> nodes = JoinTreeBuilder(JoinTreeBuilder::currentTable()).show_tree();
  // One pass is enough because each parent comes before its children in the list. The root's empty
  // parent key is never in the map, so the root becomes the top-level item.
  std::map<std::string, QTreeWidgetItem*> byKey;
  auto icon = [this](int image) { return imgModTree ? imgModTree->icon(std::to_string(image)) : QIcon(); };
  for (const JoinTreeNode& n : nodes) {
    auto parent = byKey.find(n.parentKey);
    QTreeWidgetItem* item =
        parent == byKey.end() ? new QTreeWidgetItem(tvwModTree) : new QTreeWidgetItem(parent->second);
    item->setText(0, QString::fromStdString(n.text));
    // The key travels with the item as user data, apart from the text it shows.
    item->setData(0, Qt::UserRole, QString::fromStdString(n.key));
    item->setIcon(0, icon(n.image));
    byKey[n.key] = item;
  }
  // Each node's children in the order of their texts; every node visible.
  for (const JoinTreeNode& n : nodes)
    if (n.sorted) byKey[n.key]->sortChildren(0, Qt::AscendingOrder);
  tvwModTree->expandAll();
}

// ---- the older pieces

tvwJoinTree::tvwJoinTree(QWidget* parent) : QTreeWidget(parent) {
  connect(this, &QTreeWidget::itemClicked, this, [this] { nodeChosen(); });
}

// The base class handles the key first, so nodeChosen sees the item that is current afterwards. It
// runs for any released key, not only the arrows.
void tvwJoinTree::keyReleaseEvent(QKeyEvent* e) {
  QTreeWidget::keyReleaseEvent(e);
  nodeChosen();
}

void tvwJoinTree::nodeChosen() {
  QTreeWidgetItem* item = currentItem();
  // Without a current item, or while the tree is disabled, the state and the buttons stay as they
  // were.
  if (!isEnabled() || !item) return;
  auto key = [](const QTreeWidgetItem* i) {
    return i ? i->data(0, Qt::UserRole).toString().toStdString() : std::string();
  };
  JoinEditNode node;
  node.key = key(item);
  node.isRoot = node.key == JoinTreeBuilder::kRootKey;
  QTreeWidgetItem* parent = item->parent();
  node.parentKey = key(parent);
  node.underRoot = node.parentKey == JoinTreeBuilder::kRootKey;
  // The place among the siblings decides up and down: the first of three has a next but no
  // previous, the last at index 2 has a previous but no next.
  const int at = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
  const int siblings = parent ? parent->childCount() : topLevelItemCount();
  node.hasPrevious = at > 0;
  node.hasNext = at + 1 < siblings;
  node.hasChildren = item->childCount() > 0;
  // An item without children gives a null child here, which key turns into an empty alias.
  node.firstChildKey = key(item->child(0));
  // The search moves the current area's record: on a match it stays on the joining row, otherwise
  // it ends past the last one. The aliases are compared trimmed but with their case.
  state = tvwJoinTreeClick(node, [](const std::string& a1, const std::string& a2) {
    rt::WorkArea& area = rt::session().current();
    if (!area.used() || area.table().fieldIndex("alias1") < 0 || area.table().fieldIndex("alias2") < 0)
      return false;
    for (area.goTop(); !area.eof(); area.skip())
      if (rt::chars::trim(area.get("alias1").asString()) == a1 &&
          rt::chars::trim(area.get("alias2").asString()) == a2)
        return true;
    return false;
  });
  // The buttons are set from outside and may be missing or already destroyed, so each is tested.
  // On the root the delete button keeps its former state.
  if (upButton) upButton->setEnabled(state.up);
  if (downButton) downButton->setEnabled(state.down);
  if (deleteButton && !node.isRoot) deleteButton->setEnabled(state.remove);
}

imgJoinTree::imgJoinTree(QWidget* parent) : ui::ImageList(parent) {
  imageSize = QSize(16, 16);
}

namespace {

// Without windows no form is made, and the caller gets nullptr. Otherwise the DialogForm takes
// over the new window.
const shell::ClassRegistrar joinTreeClass("vxojmods", "vxforms", [](shell::ObjectArgs&) -> rt::ObjectRef {
  if (!ui::showsWindows()) return nullptr;
  return std::make_shared<ui::DialogForm>(std::make_unique<vxojmods>());
});
// The window's tree-view class: the tree kind's own control.
const ui::QtClassRegistrar modTreeClass("tvwModTree", "vxmdtree",
                                        [](shell::ObjectArgs&) -> QObject* { return new QTreeWidget; });
const ui::QtClassRegistrar joinTreeClass2("tvwJoinTree", "vxjntree",
                                          [](shell::ObjectArgs&) -> QObject* { return new tvwJoinTree; });
const ui::QtClassRegistrar joinImagesClass("imgJoinTree", "vxjnimgl",
                                           [](shell::ObjectArgs&) -> QObject* { return new imgJoinTree; });

}  // namespace

}  // namespace windows

// True comes back even if the form could not be made, so the result does not tell whether a window
// was shown.
bool vxojmods() {
  shell::ObjectArgs none;
  if (std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxojmods_rdf", "vxformsrdf", none))
    form->showModal();
  return true;
}

}  // namespace editor
