#pragma once
// The cross-tab band of the live preview (class library vxlivedesign, made as cntxtabdetail_rdf), which the
// detail band shows for a cross-tab request: a mock-up of the result with the row item's samples down the
// side, the column item's across the top, the cells and the optional sums, drawn in the style's detail
// font. Data items dropped from the cross-tab items list on the row and column boxes set the axes; the
// lists, the sort buttons and the summary boxes set the rest. Every rule is CrossTabBandLogic's
// (crosstabband.h); the band shows its state and hands it the user's actions.

#include <QFont>
#include <QFrame>
#include <QRect>
#include <array>
#include <memory>

#include "ui/designerbases.h"
#include "workbench/crosstabband.h"

namespace ui {
class vxchkbox;
class vxcmdbtn;
class vxcombobox;
class vx80label;
}  // namespace ui

namespace workbench {

class CrossTabSlot;

class cntxtabdetail : public ui::cntrepband {
  Q_OBJECT
 public:
  explicit cntxtabdetail(QWidget* parent = nullptr);
  ~cntxtabdetail() override;

  void Requery(rt::ObjectRef request) override;
  CrossTabBandLogic& logic() { return logic_; }

  CrossTabSlot *txtRows, *txtColumns;
  // The sort buttons of each axis, ascending and descending, in a frame captioned "Sort".
  QFrame *opg_X_sort, *opg_Y_sort;
  ui::vxcmdbtn *optXAscending, *optXDescending, *optYAscending, *optYDescending;
  ui::vxcombobox *cboCalcType, *cboCalcFld;
  ui::vx80label *lblOf, *lblXSort, *lblYSort, *lblTitle;
  std::array<ui::vx80label*, 3> lblRowValue, lblColumnValue, lblRowSum, lblColumnSum;
  ui::vxchkbox *chkRowSums, *chkColSums;

  // Where the grid of the mock-up stands, and the rectangle of the cell at row r and column c (from 0).
  QRect gridRect() const;
  QRect cellRect(int r, int c) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showState();
  void placeControls();
  void fillCalculations();
  void fillValues();

  CrossTabBandLogic logic_;
  std::unique_ptr<AxisSampleSource> querySource_;
  QFont detailFont_;
};

}  // namespace workbench
