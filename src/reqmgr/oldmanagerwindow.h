#pragma once
// The older request manager window (class vxreqmgr of vxforms, made through vxreqmgr_rdf): the folder
// tree at the left, the request list at the right, the command bar at the top, a description bar over
// each, the status bar at the bottom and the action panes in the lower third. What it decides lives in
// oldmanager.h and oldcommandbar.h; this class makes the members, applies the layout and hands the keys
// it traps while active to the command bar.

#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "reqmgr/oldactiontree.h"
#include "reqmgr/oldmanager.h"
#include "reqmgr/requestlist.h"
#include "reqmgr/reqmgrwindow.h"
#include "ui/vxform.h"

class QComboBox;
class QLabel;
class QMenu;
class QPoint;
class QPushButton;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class ImageList;
class ListView;
class vxdescbar;
}  // namespace ui

namespace reqmgr::windows {

class cbrReqMgrMenu;
class CommandDispatch;
class DispatchTarget;

class vxreqmgr : public ui::vxform {
  Q_OBJECT
 public:
  explicit vxreqmgr(QWidget* parent = nullptr);
  ~vxreqmgr() override;

  WindowProperties& props() { return props_; }
  const WindowProperties& props() const { return props_; }

  void Init();
  void Resize();
  void Activate();
  void Deactivate();
  void Unload();
  void Destroy();
  void save_state(std::string_view event);
  FrameSettings currentSettings() const;
  void sbrreqmgrsetup();
  void sbrlvwreqmgrsetup();
  void sbrtvwreqmgrsetup();
  void cbrreqmgrsetup();
  void definemovemenu();
  int getmenuid();
  void onkeysetup();
  void onkeycleanup();
  void onkeydown(int code, int shift);
  void pixel2twips();
  // The request properties dialog on the current request; the dialog saves on OK only.
  void showprops();
  // The folder tree: its set-up (images, tools, width), its load from the folder table, and the search
  // for a new folder's parent ("ADD"; the other operations answer false).
  void tvwreqmgrsetup();
  void treeload();
  bool searchtree(std::string_view key, std::string_view operation);
  // The request list: its set-up, its load (a request name or "RESET" to select; the folder key, absent
  // for the root) and the action list's fill.
  void lvwreqmgrsetup();
  void listload(std::string_view name = {}, std::optional<std::string_view> folderKey = std::nullopt);
  void populatelist();
  // The tools for the current request.
  void rq_readwhen();
  bool optbtn_val(std::string_view verb);
  // Moves the list's selected requests into a folder (empty or "Requests" for the root).
  void moverequest(std::string_view key);
  // The folder commands "NEW", "RENAME" and "DELETE" on the tree's current folder.
  void vxmngfdr(std::string_view action);
  void resetdiflt();

  // The action panes: "BATCH", "EXPORT" or "IMPORT" shows that pane (to a user who may use it), "NONE"
  // or an empty text hides them.
  void showactiontree(std::string_view pane);
  // The pane's list filled again, for the pane shown; the three fillers.
  void populatebatchlist();
  void populateexportlist();
  void populateimportlist();
  // "New Import File...": an exchange file loaded, or a report layout made a new request.
  void importfile();
  // A click on a node of the action tree; a drop of the request list's selection on a node (nullptr:
  // none) or on the list; each only from a drag that began in the request list.
  void actionNodeClick(QTreeWidgetItem* node);
  void actionTreeDrop(QTreeWidgetItem* node);
  void actionListDrop();
  // A file node's menu ("Delete"; nullptr for other nodes and files that are gone), and its question.
  QMenu* actionNodeMenu(QTreeWidgetItem* node);
  void popupNodeMenu(QTreeWidgetItem* node, const QPoint& at);
  void deleteFileNode(QTreeWidgetItem* node);
  bool fileNodeThere(QTreeWidgetItem* node) const;
  // The list's right-click menu (nullptr without a chosen row), Del, and the choice of a row.
  QMenu* actionListMenu();
  void removeActionRow();
  void actionRowChosen();
  // The pane buttons, "X" and the pane list.
  void exportClick();
  void importClick();
  void saveBatchClick();
  void runBatchClick();
  void hideTreeClick();
  void paneChosen(int index);
  // Whether a drag came from the request list.
  bool fromRequestList(const QObject* source) const;
  Pane paneShown() const;
  // The steps of the list's rows in the order shown.
  std::vector<uint32_t> actionRowSteps() const;

  // The list's events: a click on an item, a double click or Enter (run or edit), Del, a click on a
  // column heading, the right-click menu (not shown; nullptr without a selected request).
  void itemClicked(int row);
  void chooseRow();
  void deleteKey();
  void headingClicked(int column);
  QMenu* requestMenu();
  // A folder chosen in the tree (nullptr: the root): the caption, the description bar, the list, the
  // current folder, panel 1, the selection cleared; `caption` false leaves caption, bar and menu alone.
  void folderChosen(QTreeWidgetItem* node, bool caption = true);
  const ListLoad& listed() const { return list_; }
  // The names of the list's selected rows, as stored.
  std::vector<std::string> selectedRequests() const;

  // Shows the window modally over the main screen; returns when it is closed.
  void showAndWait();
  // Closes and releases the window.
  void release();
  bool keysTrapped() const { return keysTrapped_; }

  cbrReqMgrMenu* commandBar() const { return cbrReqMgrMenu_; }
  // The command bar's handlers: what a tool's click, a band's opening or closing and the bar's own menu do.
  CommandDispatch& dispatch() const { return *dispatch_; }
  ui::ListView* list() const { return lvwReqMgr_; }
  QTreeWidget* tree() const { return tvwReqMgr_; }
  QStatusBar* statusBar() const { return sbrReqMgr_; }
  ui::vxdescbar* listBar() const { return sbrLvwReqMgr_; }
  ui::vxdescbar* treeBar() const { return sbrTvwReqMgr_; }
  QTreeWidget* actionTree() const { return ActionTree_; }
  QTreeWidget* actionList() const { return lstBatchReqs_; }
  QComboBox* paneList() const { return cboTree_; }
  QLabel* actionLabel() const { return lblActionList_; }
  QPushButton* paneButton(std::string_view name) const;
  QTreeWidgetItem* actionNode(std::string_view key) const;
  QWidget* member(const char* name) const;
  // The names of the window's members in the order they were made.
  std::vector<std::string> memberNames() const;

 public slots:
  void reject() override;

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void makeMembers();
  QWidget* load(const char* loader, const char* member, const char* placeholder, const char* cclass = nullptr,
                const char* clibrary = nullptr);
  int commandBarHeight() const;
  void showRows();
  void setPanel1();
  void panesetup();
  void placePaneRow(int top);
  void fillPaneRows(Pane pane);
  PaneButtons paneButtons() const;
  void setPaneButtons(const PaneButtons& buttons);
  std::optional<PaneRow> selectedRow() const;
  void addSelection(Drop drop);
  void dropped(Drop drop);
  // The window as the command dispatch reaches it (olddispatchwindow.cpp).
  friend class DispatchSide;
  static std::unique_ptr<DispatchTarget> dispatchSide(vxreqmgr& window);

  WindowProperties props_;
  cbrReqMgrMenu* cbrReqMgrMenu_ = nullptr;
  ui::ImageList* imlTvwIcons_ = nullptr;
  ui::ImageList* imlLvwLargeIcons_ = nullptr;
  ui::ImageList* imlLvwSmallIcons_ = nullptr;
  ui::ListView* lvwReqMgr_ = nullptr;
  QStatusBar* sbrReqMgr_ = nullptr;
  QLabel* statusPanels_[3] = {nullptr, nullptr, nullptr};
  QTreeWidget* tvwReqMgr_ = nullptr;
  ui::vxdescbar* sbrTvwReqMgr_ = nullptr;
  ui::vxdescbar* sbrLvwReqMgr_ = nullptr;
  QWidget* shpAction_ = nullptr;
  QTreeWidget* ActionTree_ = nullptr;
  QTreeWidget* lstBatchReqs_ = nullptr;
  QWidget* cmdHideTree_ = nullptr;
  QLabel* lblActionList_ = nullptr;
  QComboBox* cboTree_ = nullptr;
  std::vector<QWidget*> actionButtons_;
  std::vector<std::string> memberOrder_;
  ListLoad list_;
  SortState sort_;
  bool filling_ = false;
  bool fillingPane_ = false;
  bool keysTrapped_ = false;
  bool destroyed_ = false;
  bool released_ = false;
  bool treeNarrowed_ = false;  // the folder tree is a sliver at the left
  std::unique_ptr<DispatchTarget> dispatchSide_;
  std::unique_ptr<CommandDispatch> dispatch_;
};

}  // namespace reqmgr::windows
