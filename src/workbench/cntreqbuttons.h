#pragma once
// cntreqbuttons: the bar across the top of the design window (class "cntreqbuttons" of "vxlivedesign",
// made through "cntreqbuttons_rdf"): the request verbs, the Template combo, Close, Help and Page Setup,
// the pin that docks and undocks the Workbench and the button that rolls the docked tabs. The verbs'
// work is the design window's (designlogic.h); the rules are in workbenchrules.h.

#include <QFrame>
#include <map>
#include <set>
#include <vector>

#include "workbench/editorviews.h"
#include "workbench/workbenchrules.h"

class QAbstractButton;
class QLabel;
class QMenu;
class QToolButton;

namespace ui {
class vx80combo;
}

namespace workbench {

class frmvxreport;

class cntreqbuttons : public QFrame, public ButtonBar {
  Q_OBJECT
 public:
  explicit cntreqbuttons(QWidget* parent = nullptr);

  void ShowCaptions();
  void HideCaptions();
  void ShowWB();
  // The right-click menu, as the bar shows it at the mouse.
  QMenu* barMenu();
  // Fills the Template list once, at the first layout with a request.
  void fillStyles();
  // The user picked a Template entry.
  void styleChosen(int index);
  // Page Setup: the dialog, then the form set's requery, whatever the answer.
  void pageSetup();
  QAbstractButton* member(std::string_view name) const;
  ui::vx80combo* cboStyle;
  QLabel* lblStyle;

  // ButtonBar
  bool pinPressed() const override;
  void setPinPressed(bool pressed) override;
  void showPin() override;
  void pressRollup() override;
  bool saveEnabled() const override;
  void setSaveEnabled(bool enabled) override;
  std::string closeCaption() const override { return closeCaption_; }
  void setCloseCaption(const std::string& caption) override;
  bool verbEnabled(std::string_view member) const override;
  void setVerbEnabled(std::string_view member, bool enabled) override;
  bool click(std::string_view member) override;
  // Refreshes the pin for the floating window's visibility and the Template combo for the locks.
  void refresh();

  // The bar keeps every member at its own size: where one row is too narrow it takes more rows.
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void pinChanged(bool docked);
  // Places the members for the bar's width; relayout() also tells the window when the bar's height
  // changed (captions shown or hidden, a member shown).
  BarLayout layoutFor(int width) const;
  void arrange();
  void relayout();
  bool counted(QWidget* w) const;
  void rolled();
  std::shared_ptr<model::orequest> request() const;
  vxrepset* formSet() const;

  // The design window the bar is on; its verbs and roll-up are the window's.
  frmvxreport* window() const;
  std::map<std::string, QAbstractButton*, std::less<>> members_;
  QToolButton* pin_;
  QToolButton* hide_;
  std::string closeCaption_ = "\\<Close";
  bool captionsShown_ = true;
  bool stylesFilled_ = false;
  bool filling_ = false;
  std::vector<std::vector<QWidget*>> runs_;
  std::set<QWidget*> leftOut_;  // separators left out at the head of a row
  int laidOutHeight_ = 0;
};

}  // namespace workbench
