// The older request manager window as its command dispatch reaches it: the request list, the folder
// tree, the bars and the window's methods behind DispatchTarget.
#include <QListView>
#include <QStatusBar>
#include <QTreeView>
#include <QTreeWidget>

#include "reqmgr/oldcommandbarwidget.h"
#include "reqmgr/olddispatch.h"
#include "reqmgr/oldmanagerwindow.h"
#include "ui/activex.h"
#include "ui/basecontrols.h"

namespace reqmgr::windows {

class DispatchSide : public DispatchTarget {
 public:
  explicit DispatchSide(vxreqmgr& w) : w_(w) {}

  CommandBarModel& bar() override { return w_.cbrReqMgrMenu_ ? w_.cbrReqMgrMenu_->model() : spare_; }
  void RecalcLayout() override {
    if (!w_.cbrReqMgrMenu_) return;
    const int before = w_.commandBarHeight();
    w_.cbrReqMgrMenu_->RecalcLayout();
    // The bar takes its height from the window: the panes below it move when it grows or shrinks.
    if (w_.commandBarHeight() != before) w_.Resize();
  }

  int itemCount() const override { return static_cast<int>(w_.list_.rows.size()); }
  bool hasSelectedItem() const override {
    return w_.list_.selected >= 0 && w_.list_.selected < static_cast<int>(w_.list_.rows.size());
  }
  std::vector<std::string> selectedKeys() const override { return w_.selectedRequests(); }
  void setListView(int mode) override {
    ui::ListView* list = w_.lvwReqMgr_;
    if (!list) return;
    list->setView(mode == 3   ? ui::ListView::View::Details
                  : mode == 2 ? ui::ListView::View::List
                              : ui::ListView::View::Icon);
    if (mode <= 1) list->listView()->setIconSize(mode == 1 ? QSize(16, 16) : QSize(32, 32));
    w_.showRows();
  }
  void focusList() override {
    if (!w_.lvwReqMgr_ || !w_.isVisible()) return;
    if (w_.lvwReqMgr_->view() == ui::ListView::View::Details)
      w_.lvwReqMgr_->detailsView()->setFocus();
    else
      w_.lvwReqMgr_->listView()->setFocus();
  }
  void placeTree(int, int width, int) override {
    // The layout gives a sliver 2 wide at 3 and the list from 1, or the tree 210 wide and the list from
    // 214 (Resize).
    w_.treeNarrowed_ = width <= 2;
    if (w_.tvwReqMgr_) w_.tvwReqMgr_->setVisible(true);
  }
  void setStatusBarVisible(bool shown) override {
    if (w_.sbrReqMgr_) w_.sbrReqMgr_->setVisible(shown);
  }
  void setDescriptionBarsVisible(bool shown) override {
    w_.sbrLvwReqMgr_->setVisible(shown);
    w_.sbrTvwReqMgr_->setVisible(shown);
  }

  std::string currentKey() const override { return w_.props_.text("ccurrentkey"); }
  bool optbtn_val(std::string_view verb) override { return w_.optbtn_val(verb); }
  void listload(std::string_view name, std::string_view folderKey) override { w_.listload(name, folderKey); }
  void showactiontree(std::string_view pane) override { w_.showactiontree(pane); }
  void Resize() override { w_.Resize(); }
  void showprops() override { w_.showprops(); }
  void save_state(std::string_view event) override { w_.save_state(event); }
  void moverequest(std::string_view folderKey) override { w_.moverequest(folderKey); }
  void vxmngfdr(std::string_view action) override { w_.vxmngfdr(action); }
  void close() override { w_.reject(); }

 private:
  vxreqmgr& w_;
  CommandBarModel spare_;  // the bands of a window whose command bar could not be made
};

std::unique_ptr<DispatchTarget> vxreqmgr::dispatchSide(vxreqmgr& window) { return std::make_unique<DispatchSide>(window); }

}  // namespace reqmgr::windows
