#pragma once
// The page header band of the live preview (class library vxlivedesign, made as cntpageheader_rdf): the
// column headings, Header1 above Header2, over a thick rule, each pair standing exactly over its
// column's label on the detail band. A heading passes its right-click and double click on to that label
// and takes dropped item labels. Cross-tab, label and form-fill requests get a thin band without
// headings, and so does a form (its rows carry their own headings). What it draws comes from
// pageheader.h.

#include <QPointer>
#include <vector>

#include "workbench/cntpreview.h"
#include "workbench/pageheader.h"

class QFrame;

namespace workbench {

class lblitemheader;

class cntpageheader : public cntpreviewband, public ui::LabelArranger, public LabelClearer {
  Q_OBJECT
 public:
  explicit cntpageheader(QWidget* parent = nullptr);

  void Requery(rt::ObjectRef request) override;
  // Places the headings for the band's width.
  void ArrangeLabels() override;
  // Removes every heading, puts the rule back at its top and makes the band just high enough for it.
  void ClearLabels() override;

  std::vector<QWidget*> itemWidgets() const override;

  int nItems = 0;
  QFrame* Line1;
  // The headings of the column at position i (from 1): lbla (Header1) and lblb (Header2).
  lblitemheader* headingA(int i) const;
  lblitemheader* headingB(int i) const;
  const PageHeaderDrawing& drawing() const { return drawing_; }

 protected:
  void drawItems(const PreviewBand& band, const std::vector<std::string>& texts) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  struct Headings {
    int position = 0;
    QPointer<lblitemheader> a, b;
  };
  void place();

  PageHeaderDrawing drawing_;
  std::vector<Headings> headings_;
};

}  // namespace workbench
