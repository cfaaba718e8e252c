#pragma once
// The label of a labels request in the live preview (class "cntlabdetail" of "vxlivedesign", made
// through "cntlabdetail_rdf"): a rounded outline filling the band, with one item label "lbl" + i per
// shown request column on the label line of the column. The detail band places it as "Label" and
// empty copies of it beside it for the further labels across the page. Values are the preview's sample
// (samples) or the columns' stored samples; what stands where is labeldetail.h's.

#include <QFrame>
#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "ui/designerbases.h"
#include "workbench/cntpreview.h"
#include "workbench/labeldetail.h"

namespace workbench {

// A rounded outline; Curvature as the designer gives it (0 square, 99 round).
class RoundedShape : public QFrame {
  Q_OBJECT
 public:
  explicit RoundedShape(QWidget* parent = nullptr);
  int Curvature = 0;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class cntlabdetail : public ui::cntobjcontainer, public ui::LabelArranger, public LabelClearer {
  Q_OBJECT
 public:
  explicit cntlabdetail(QWidget* parent = nullptr);

  // Places one value per shown column, then arranges them.
  void Requery(rt::ObjectRef request) override;
  // The values in label lines; the band as high as the lines.
  void ArrangeLabels() override;
  // Removes every item label and the object named "lblhidden".
  void ClearLabels() override;

  int nItems = 0;
  RoundedShape* Shape;
  // The preview's texts by column (from 1); empty ones take the stored sample.
  std::vector<std::string> samples;

  // The item label of column i (from 1); nullptr when the column shows none.
  ui::lblvxbase* itemLabel(int i) const;
  const std::vector<LabelValue>& values() const { return values_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<LabelValue> values_;
  std::vector<QPointer<ui::lblvxbase>> labels_;
};

}  // namespace workbench
