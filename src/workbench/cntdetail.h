#pragma once
// The detail band of the live preview (class library vxlivedesign, made as cntdetail_rdf): one item label
// per request column showing the column's sample in the column's font, laid out as the output type prints
// it (columns with an optional second line, a form, or master/detail), with hidden columns as grey labels
// along the bottom; for cross-tab, label and form-fill requests a sub-band instead. It takes data items
// dropped from a list of the Data Items tab, and its menu creates a new data item. What it draws comes
// from detaillayout.h, what it does from detailband.h.

#include <QPointer>
#include <optional>
#include <string>
#include <vector>

#include "workbench/cntpreview.h"
#include "workbench/detaillayout.h"

class QFrame;

namespace ui {
class lblvxbase;
class vx80listbox;
}  // namespace ui

namespace workbench {

// An item label of the live design made by its class, or a plain one while that class is not registered,
// as a child of the band named `name`.
ui::lblvxbase* makeItemLabel(QWidget* band, const char* className, const std::string& name);

class cntdetail : public cntpreviewband, public ui::LabelArranger, public LabelClearer {
  Q_OBJECT
 public:
  explicit cntdetail(QWidget* parent = nullptr);
  ~cntdetail() override;

  // Rebuilds the band from the request: its labels, or the sub-band of the request's type.
  void Requery(rt::ObjectRef request) override;
  // Applies the layout of the output type (or places the sub-band) for the band's width.
  void ArrangeLabels() override;
  // Removes every item label, heading and column line.
  void ClearLabels() override;
  void ColumnLayout();
  void FormLayout();
  void MasterDetailLayout();
  void QueryCrossTab();
  void QueryLabel();
  void QueryFormFill();
  // Creates a data item: the custom layout's warning (once per request), then the data item dialog.
  void NewItem();

  void fillMenu(QMenu& menu) override;
  std::vector<QWidget*> itemWidgets() const override;

  // Whether a drag from `source` is taken: a list, while the request's data items may be changed.
  bool acceptsDrag(QObject* source) const;
  // Adds the selected rows of a dropped list at a point of the band (in the list's order; at the front
  // on the left half) and redraws; the number of columns added.
  int dropList(QObject* source, QPoint at);

  // The base line of the first row of labels: half the band's height when it was made.
  const int lnTop;
  // The columns the layout spreads across the width; unset until the first Requery.
  std::optional<int> nItems;
  bool Has2Lines = false;

  // The widgets of the column at position i (from 1); nullptr when it has none.
  ui::lblvxbase* itemLabel(int i) const;
  ui::lblvxbase* headingLabel(int i) const;
  QFrame* topLine(int i) const;
  QFrame* bottomLine(int i) const;
  // A sub-band by name ("XTab", "Label", "Label1", ..., "FormFill").
  QWidget* subBand(const std::string& name) const;
  const DetailBandDrawing& drawing() const { return drawing_; }

 protected:
  void drawItems(const PreviewBand& band, const std::vector<std::string>& texts) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ColumnWidgets {
    int position = 0;
    bool secondLine = false;  // drawn on the second line or as a form row: it takes no drops
    QPointer<ui::lblvxbase> label, heading;
    QPointer<QFrame> top, bottom;
  };
  std::shared_ptr<model::orequest> request() const;
  void buildColumnLabels(const model::orequest& request);
  void place(const DetailDrawing& drawing);
  void layOut(DetailKind kind);
  const ColumnWidgets* columnAt(int i) const;
  // A sub-band, made when missing: through the layer (class + "_rdf") or by its own class name; an empty
  // band stands in for a class that is not registered.
  QWidget* makeSubBand(const std::string& className, const std::string& name, bool throughLayer);
  void requerySubBand(QWidget* band);
  // The texts of the last drawing by column (from 1).
  std::vector<std::string> sampleTexts() const;
  void hideSubBandsBut(DetailSubBand kind);
  bool refusesDropAt(QPoint at) const;
  void redrawAll();

  std::vector<ColumnWidgets> columns_;
  DetailBandDrawing drawing_;
  rt::ObjectRef drawnFor_;  // the request the labels were made for
  DetailSubBand subBand_ = DetailSubBand::None;
};

}  // namespace workbench
