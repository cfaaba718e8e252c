#pragma once
// The Group Options dialog (class "frmreqgroupoptions" of the library "vxworkbench") and its Appearance
// page ("cnttabgroupheader"): one group break's header and footer options, its summaries and the grand
// total's, with Previous and Next stepping from group break to group break. Made by class name with the
// request, the group's sort-line number and the page to show first (1 to 3); an opener that is a window
// then hands itself over with setWindow. Every step is GroupOptionsLogic's (groupoptions.h).
// The Appearance page's boxes reach the request through Previous, Next and OK; the summaries pages change
// it at once, and Cancel keeps what was applied.

#include <array>
#include <memory>

#include "ui/frmdialog.h"
#include "workbench/cnttabcontainer.h"
#include "workbench/groupoptions.h"

namespace model {
class orequest;
}

namespace ui {
class vxchkbox;
class vxcmdbtn;
class vxlabel;
class vxpageframe;
class vxtextbox;
}  // namespace ui

namespace workbench {

class cnttabgroupfooter;
class PanelHost;

class cnttabgroupheader : public cnttabcontainer {
  Q_OBJECT
 public:
  explicit cnttabgroupheader(QWidget* parent = nullptr);

  // The page works on the dialog's state from then on.
  void share(GroupHeaderLogic* logic);
  GroupHeaderLogic& logic() { return *logic_; }

  void Requery(rt::ObjectRef request) override;
  void Requery(const std::shared_ptr<model::orequest>& request, int group);
  void ApplyChanges();
  void EnableBoxes();
  // Shows the logic's state.
  void showBoxes();

  ui::vxlabel* Label1;
  std::array<ui::vxchkbox*, 11> boxes;
  // Carried values: shown nowhere.
  ui::vxchkbox *chkHeaderBox, *chkFooterBox, *chkSmartGrouping;
  ui::vxtextbox* txtItems;

 signals:
  // "Show Group Footer" was ticked or cleared.
  void footerShown(bool shown);

 private:
  GroupHeaderLogic own_;
  GroupHeaderLogic* logic_ = &own_;
  bool showing_ = false;
};

class frmreqgroupoptions : public ui::frmdialog {
  Q_OBJECT
 public:
  frmreqgroupoptions(const std::shared_ptr<model::orequest>& request, int group, int page = 1,
                     QWidget* parent = nullptr);
  // The window that opened the dialog: re-queried after each change until Previous or Next, and the
  // dialog placed by its Sort/Group tab.
  void setWindow(PanelHost* window);

  GroupOptionsLogic& logic() { return logic_; }
  // Whether the group number named a sort line (false: nothing to show).
  bool opened() const { return opened_; }
  void Requery();
  // Turns to a page (the nearest shown one when that page is not offered).
  void showPage(int page);
  void ShowNextPrev();
  void ApplyChanges();
  void previous();
  void next();
  // Places the dialog by the opening window's Sort/Group tab, or in the middle of the screen.
  void PositionPage();

  ui::vxpageframe* Pageframe;
  cnttabgroupheader* appearance;
  cnttabgroupfooter *summaries, *grandTotals;
  ui::vxcmdbtn *cmdPrevious, *cmdNext;

 protected:
  void onOK() override;
  void onCancel() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Shows the logic's caption, pages and buttons.
  void showState();
  GroupOptionsLogic logic_;
  QWidget* pages_[4] = {nullptr, nullptr, nullptr, nullptr};
  bool opened_ = false;
};

}  // namespace workbench
