#pragma once
// The summary column buttons (class "cntsumbuttons" of vxworkbench), the strip `SumButtons` of a summary
// request's Data Items tab: each button adds a counted or aggregated column of the tab's selected item.
// The rules are sumbuttons.h's; the tab reaches the strip through Refresh and Update.

#include <array>

#include "ui/designerbases.h"
#include "workbench/panelhost.h"
#include "workbench/sumbuttons.h"

namespace ui {
class vxcmdbtn;
}

namespace workbench {

class cntsumbuttons : public ui::cntobjcontainer {
  Q_OBJECT
 public:
  explicit cntsumbuttons(QWidget* parent = nullptr);

  // The Data Items tab that holds the strip and the window that holds the tab.
  void setTab(SumButtonsTab* tab) { tab_ = tab; }
  void setHost(PanelHost* host) { host_ = host; }

  // Enables the buttons for the tab's selected item.
  void Refresh();
  // After an addition: the tab's list of columns and the preview are redrawn.
  void Update();

  ui::vxcmdbtn *cmdCount, *cmdSum, *cmdAvg, *cmdMin, *cmdMax, *cmdDistCount;
  std::array<ui::vxcmdbtn*, kSumButtons> buttons() const { return {cmdCount, cmdSum, cmdAvg, cmdMin, cmdMax, cmdDistCount}; }

 private:
  void press(int button);
  SumButtonsTab* tab_ = nullptr;
  PanelHost* host_ = nullptr;
};

}  // namespace workbench
