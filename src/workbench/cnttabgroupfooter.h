#pragma once
// The summaries pages of the Group Options dialog: "cnttabgroupfooter" (a group's automatic summaries,
// which may be hidden for that group, and its additional calculation lines) and "cnttabtotalfooter" (the
// grand total's) of the library "vxworkbench". Every step is SummaryPagesLogic's (summarypages.h); the
// page shows its state and hands it the user's actions. Add and Change open the Summary Calculation
// dialog ("frmeditsummary_rdf"). Members carry their own names as Qt object names.
//
// Keys: Enter on an additional row changes it, Del removes it; double-clicking a row changes it.

#include <memory>

#include "workbench/cnttabcontainer.h"
#include "workbench/summarypages.h"

namespace model {
class orequest;
}

namespace ui {
class vx80label;
class vxcmdbtn;
class vxlistbox;
}  // namespace ui

namespace workbench {

class PanelHost;

class cnttabgroupfooter : public cnttabcontainer {
  Q_OBJECT
 public:
  explicit cnttabgroupfooter(QWidget* parent = nullptr);

  SummaryPagesLogic& logic() { return logic_; }
  // The window told of every change.
  void setHost(PanelHost* host) { logic_.host = host; }

  void Requery(rt::ObjectRef request) override;
  void Requery(const std::shared_ptr<model::orequest>& request, int group);
  void Requery();
  void Destroy() override;

  int nGroup() const { return logic_.nGroup; }
  const std::vector<int>& aAutoItems() const { return logic_.aAutoItems; }

  ui::vx80label *Label1, *Vx80label1, *Vx80label2;
  ui::vxlistbox *lstSummary, *lstCalcs;
  ui::vxcmdbtn *cmdRemove, *cmdAdd, *cmdChange, *cmdDelete;

 protected:
  cnttabgroupfooter(bool grandTotal, QWidget* parent);
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows the logic's rows, current rows and button states.
  void showPage();
  void arrange();
  SummaryPagesLogic logic_;
  bool showing_ = false;
};

class cnttabtotalfooter : public cnttabgroupfooter {
  Q_OBJECT
 public:
  explicit cnttabtotalfooter(QWidget* parent = nullptr);
};

}  // namespace workbench
