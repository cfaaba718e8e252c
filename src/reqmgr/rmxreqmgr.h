#pragma once
// rmxreqmgr: the request manager window (class library rmxlib). A base form of the customisation layer
// with the folder tree at the left, the request list at the right, the command bars at the top, a
// description bar above each pane and the status bar at the bottom; the action area and the help pane
// are laid out when they are shown. What the window decides lives in reqmgr::ReqMgrWindow; this class
// makes the controls, lays them out and hands their events to it.
//
// The driver makes it by name (vxnewobj "rmxreqmgr" of "rmxlib") with the request to select and the
// folder to show, keeps the object in wndreqmanager and shows it with Show(1), which returns when the
// window has been closed or hidden. The window stands on the program's main screen, which stays open to
// a shut-down request; without a screen (the scripted host) the window is recorded and closed at once.

#include <QPointer>
#include <memory>
#include <string>

#include "reqmgr/actionarea.h"
#include "reqmgr/reqmgrwindow.h"
#include "ui/vxform.h"

class QEventLoop;
class QMimeData;
class QPoint;
class QToolBar;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace ui {
class ImageList;
class ListView;
}  // namespace ui

namespace reqmgr {

class CommandBars;

class rmxreqmgr : public ui::vxform, public ReqMgrView {
  Q_OBJECT
 public:
  rmxreqmgr(std::string_view tcLast, std::string_view tcGroup);
  ~rmxreqmgr() override;

  ReqMgrWindow& logic() { return logic_; }

  // Creation's work, in order (called by the constructor).
  void Init(std::string_view tcLast, std::string_view tcGroup);
  // The layout rule applied to the controls; then the configuration program's "MANAGER RESIZE".
  void Resize();
  void save_state(std::string_view event);
  SavedSettings currentSettings() const;
  void onkeypress(int code, int shift);
  void showrequesttree();
  void loadimages();
  void pixel2twips();
  void changetoolbarappearance() {}
  // The set-ups, in the order Init calls them.
  void menusetup();
  void sbrlvwreqmgrsetup();
  void sbrtvwreqmgrsetup();
  void tvwreqmgrsetup();
  // Requests dragged from the list onto a folder of the tree move there.
  void setupRequestDrag();
  // The folder tree loaded again from the folder table, the selected folder kept.
  void treeload();
  // A folder chosen in the tree (nullptr: the root): the list, the caption and the folder flags follow.
  void nodeSelected(QTreeWidgetItem* node);
  // New, Rename and Delete Folder as the rights allow them for this folder node (nullptr: the root).
  void folderCommands(QTreeWidgetItem* node);
  // The folder operations "NEW", "RENAME" and "DELETE" on the selected folder.
  void vxmngfdr(std::string_view action);
  // Del and F2 in the tree; true when the key was the tree's.
  bool treeKey(int key);
  // The right-click menus: the request list's (with Send To and Move Request) and the folder tree's.
  QMenu* requestMenu();
  QMenu* folderMenu();
  // Moves the current request into a folder ("Requests" or empty for the root): the move menus' action.
  void moverequest(const std::string& key);
  // Moves the list's selected requests into a folder: a drop on the tree.
  void moveRequests(const std::string& key);
  // The move menu alone at the pointer (the File menu's Move), and the menu's entries put into a menu.
  void buildmovemenu();
  void fillMoveMenu(QMenu* menu, bool fileMenu);
  // The folders as the tree shows them, "Search Results" left out.
  std::vector<FolderNode> shownFolders() const;
  // The find dialog; a search lists its matches under "Search Results".
  void findrequests();
  void lvwreqmgrsetup();
  void sbrreqmgrsetup();
  // The command-state refresh.
  void rq_readwhen();
  void listload(std::string_view name = {}, std::optional<std::string_view> folderKey = std::nullopt);
  bool optbtn_val(std::string_view verb) { return logic_.optbtn_val(verb); }
  // Refills the action panel's list: the export list while Export is shown, else the import list while
  // Import is shown, else the batch list while Run is shown.
  void populatelist();

  // ---- the action area (rmxaction.cpp, rmxactionimport.cpp) ----
  // "IMPORT", "EXPORT", "BATCH" or "DASHBOARD" shows the area in that mode; "NONE" or "" hides it.
  void showactiontree(std::string_view type);
  void showactionoptions();
  void hideactionoptions();
  void setactionlabel(const std::string& caption);
  // The View menu's entries: the mode shown hides the area, another one switches to it.
  void viewlists(std::string_view type);
  // The File menu's Import and Export.
  void importMode();
  void exportMode();
  bool haspendingimports();
  // The mode builders.
  void showimportlist();
  void showexportlist();
  void showbatchlist();
  void showdashboard();
  // The mode ("BATCH" or "DASHBOARD") whose folder the named working batch was read from or saved to.
  void setBatchFileMode(std::string mode) { batchFileMode_ = std::move(mode); }
  // A click on an action-tree node (also by Enter), a drop on one, its file actions (right button with
  // the menu at `at`, or the Delete key).
  void actionNodeClick(QTreeWidgetItem* node);
  void actionTreeDrop(QTreeWidgetItem* node, const QMimeData* data);
  void removefilenode(bool prompt, QTreeWidgetItem* node, const QPoint& at);
  // The action list's drop, its menu at `at`, Remove / Delete key, double click.
  void actionListDrop(const QMimeData* data);
  void actionListMenu(const QPoint& at);
  void removeActionRows();
  void actionListDoubleClick();
  // The menus of a tree node (nullptr when its key reaches no folder or file; the Delete key's menu of a
  // file holds the one "Delete" that asks first) and of the action list, not yet shown.
  QMenu* actionNodeMenu(QTreeWidgetItem* node, bool prompt);
  QMenu* actionListMenuFor();
  // The import side.
  void importfile();
  void populateimportlist();
  void importrequests();
  // Files dropped for import (a file manager's or a mail client's); no files: no mail client here.
  void importDroppedFiles(const std::vector<std::string>& paths);
  // The window's commands and object methods that belong to the action area; false when not one.
  bool actionCommand(std::string_view method, std::string_view argument);
  bool actionMethod(std::string_view method, const std::vector<rt::Value>& args, rt::Value& result);
  // What the sides of the area (actionsides.h) work with.
  QTreeWidget* actionTree() const;
  QTreeWidget* actionList() const;
  QWidget* actionButton(std::string_view name) const;
  void setButton(std::string_view name, std::optional<bool> visible, std::optional<bool> enabled = std::nullopt);
  bool buttonVisible(std::string_view name) const;
  // Fills the action list (`columns` columns; 0 leaves one column for a note); a row whose first column
  // begins "\" shows disabled, without the mark. Each row may carry a record number of its cursor.
  void setActionRows(const std::vector<action::ActionRow>& rows, int columns, const std::vector<uint32_t>& records = {});
  // The record numbers of the action list's rows in their order on the screen, and its selected rows'
  // first columns.
  std::vector<uint32_t> actionRowRecords() const;
  std::vector<std::string> selectedActionNames() const;
  // The request list's selected rows, their names as stored, in list order.
  std::vector<std::string> selectedRequests() const;
  // The action tree's node of a key; nullptr when there is none.
  QTreeWidgetItem* actionNode(std::string_view key) const;

  // Shows the window and waits until it is closed, released or hidden.
  void showAndWait();
  // The dispatcher hides the window while it works on a verb; closing it then does not end the manager.
  void hideForVerb();
  // Releases the window: its closing (when it is on show), its destruction, and it goes.
  void release();

  // ReqMgrView
  void showRows(const ListLoad& load) override;
  void setStatusText(int panel, const std::string& text) override;
  void setCaption(const std::string& caption) override;
  void setDescription(const std::string& text) override;
  void selectFolderNode(const std::string& key) override;

  // The view toggles and the icon views 1 to 4.
  void toggleToolbar();
  void toggleStatusBar();
  void toggleDescriptionBars();
  void setIconView(int n);
  // A verb recorded for the positioned request, then dispatched at once or left for the driver.
  void verbNow(std::string_view verb);
  void verbAndClose(std::string_view verb);
  // Runs the pending verb; the window's commands supply what it does beyond the dispatcher.
  void exec_btn();
  // A command of the window by its method name ("run", "preview", ...).
  void command(std::string_view method, std::string_view argument = {});
  // A request is selected: the list has a selected row with a caption.
  bool requestSelected() const;
  // The list loaded again for the current request in the current folder, the table back on its row.
  void reloadList();
  // A double click or Enter in the list: runs the request, or edits it unless the set's double-click
  // action is "RUN".
  void chooseRow();
  // Del in the list: the access note, or the Delete command's question for every selected row.
  void deleteKey();
  // The list got the focus: the request table selected, help number 1 on the status line.
  void listGotFocus();
  // The request-properties dialog on the current request at a page (1 General, 3 Summary); the list is
  // loaded again afterwards.
  void showRequestProperties(int page);
  // The comment window on the current request's comments.
  void editComments();

  CommandBars* bars() const { return bars_; }
  ui::ListView* list() const { return lvwReqMgr_; }
  QTreeWidget* tree() const { return tvwReqMgr_; }
  QStatusBar* statusBar() const { return sbrReqMgr_; }
  QLabel* listBar() const { return sbrLvwReqMgr_; }
  QLabel* treeBar() const { return sbrTvwReqMgr_; }
  ui::ImageList* treeIcons() const { return imlTvwIcons_; }
  QWidget* helpPane() const { return cntHelp_; }

 public slots:
  void reject() override;  // the close box

 protected:
  bool event(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void makeMembers();
  void declareBars();
  QWidget* load(const char* loaderClass, const char* member, const char* placeholder);
  void applySelection();
  void Activate();
  void Destroy();
  void Unload();
  void endShow();

  ReqMgrWindow logic_;
  ui::ImageList* imlTvwIcons_ = nullptr;
  ui::ImageList* imlLvwLargeIcons_ = nullptr;
  ui::ImageList* imlLvwSmallIcons_ = nullptr;
  ui::ListView* lvwReqMgr_ = nullptr;
  QTreeWidget* tvwReqMgr_ = nullptr;
  QStatusBar* sbrReqMgr_ = nullptr;
  QLabel* statusPanels_[3] = {nullptr, nullptr, nullptr};
  QWidget* CBM_ = nullptr;
  CommandBars* bars_ = nullptr;
  QLabel* sbrTvwReqMgr_ = nullptr;
  QLabel* sbrLvwReqMgr_ = nullptr;
  QFrame* ActionBorder_ = nullptr;
  QFrame* shpAction_ = nullptr;
  QFrame* boxAction_ = nullptr;
  QFrame* boxRequests_ = nullptr;
  QWidget* ActionTree_ = nullptr;
  QWidget* lstBatchReqs_ = nullptr;
  QWidget* cntDash_ = nullptr;
  QWidget* cntBatch_ = nullptr;
  QLabel* lblHeader_ = nullptr;
  QLabel* lblActionList_ = nullptr;
  QWidget* cmdHideTree_ = nullptr;
  QWidget* cntHelp_ = nullptr;
  QWidget* cntBlankPage_ = nullptr;
  std::vector<QWidget*> actionButtons_;
  void actionareasetup();
  void buildMode(const action::ModeBuild& build);
  void leaveOtherModesFile(const char* mode);
  std::string batchFileMode_;
  void notAvailable();
  bool filling_ = false;          // the list is being filled: its selection signals are the reload's own
  bool hiddenForVerb_ = false;    // hidden by the dispatcher
  bool released_ = false;
  bool destroyed_ = false;
  QEventLoop* loop_ = nullptr;
  QPointer<QWidget> screen_;      // the main screen it stands on
};

// The exporter, importer and batch builder on the screen object (_vxExp, _vxImp, _vxBatch): those that
// are missing are made; they stay for the whole run of the manager, whichever window made them.
void ensureExchangeObjects();

// The request object of that name from the application object's request collection; nullptr when
// there is none.
rt::ObjectRef collectionRequest(const std::string& name);

// The configuration program's and the driver's view of the window: its properties by name, and its
// methods (Show, Hide, Release, listload, optbtn_val, Resize, save_state, ...).
rt::ObjectRef makeRequestManagerObject(std::string_view tcLast, std::string_view tcGroup);

}  // namespace reqmgr
