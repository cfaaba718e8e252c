#pragma once
// The fixed bands of the live preview around the columns (class library vxlivedesign, made once each by
// the preview through their _rdf classes): cntrepfilter ("Filters": the filter text), cntrepsorts
// ("Sorts": the sort order), cntrepsummary ("Summary": the grand totals, the request's calculations and
// the record-count caption), cntreptitle ("Title": name, report title, rule, page, comments, logo and
// the custom-layout warning) and cntpagefooter ("PageFooter": the rule, the footer comments and the
// printed-on line). What they show and their menus come from reportbands.h; the widgets place it, open
// the menus and redraw the design window. The filter and sort texts take the focus from the keyboard:
// Enter opens their tab and the menu key their menu.

#include <QPointer>
#include <vector>

#include "workbench/cntgroupbands.h"
#include "workbench/reportbands.h"

class QFrame;
class QLabel;
class QPlainTextEdit;

namespace workbench {

class cntrepfilter : public cntpreviewband {
  Q_OBJECT
 public:
  explicit cntrepfilter(QWidget* parent = nullptr);
  void Requery(rt::ObjectRef request) override;
  // The fonts and colours: the style's title font, or light grey italic when no filters print.
  void UpdFont();
  // The filter text's menu at the mouse (or under the text from the keyboard).
  void filterMenu();
  std::vector<QWidget*> itemWidgets() const override;

  ui::lblvxbase* lblFiltLabel;
  QPlainTextEdit* lblFilt;
  const FilterBandDrawing& drawing() const { return drawing_; }

 protected:
  void drawItems(const PreviewBand&, const std::vector<std::string>&) override {}
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  FilterBandDrawing drawing_;
};

class cntrepsorts : public cntpreviewband {
  Q_OBJECT
 public:
  explicit cntrepsorts(QWidget* parent = nullptr);
  void Requery(rt::ObjectRef request) override;
  void sortMenu();
  // A double click on "Sorted By:": the Sort/Group tab on the docked tabs while they are open, and on the
  // floating Workbench.
  void sortedByDouble();
  std::vector<QWidget*> itemWidgets() const override;

  GroupBandLabel* lblSortLabel;
  GroupBandLabel* lblSort;
  const SortBandDrawing& drawing() const { return drawing_; }

 protected:
  void drawItems(const PreviewBand&, const std::vector<std::string>&) override {}

 private:
  SortBandDrawing drawing_;
};

class cntrepsummary : public TotalsBand {
  Q_OBJECT
 public:
  explicit cntrepsummary(QWidget* parent = nullptr);
  void Requery(rt::ObjectRef request) override;
  std::vector<QWidget*> itemWidgets() const override;
  void fillMenu(QMenu& menu) override;
  // The Summary Calculation dialog for a new calculation of the request, then the preview redrawn.
  void AddSummary();

  ui::lblvxbase* lblTotal;
  ui::lblvxbase* lblTally;
  QFrame* Line1;
  const SummaryBandDrawing& drawing() const { return drawing_; }

 protected:
  // Takes over the engine's grand totals and calculation values over the sample.
  void drawItems(const PreviewBand& band, const std::vector<std::string>& texts) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  std::vector<FooterTotal>& totalsDrawn() override { return drawing_.totals; }
  const std::vector<FooterCalculation>& calculationsDrawn() const override { return drawing_.calculations; }
  DetailInput& columnsDrawn() override { return drawing_.columns; }
  void calculationMenu(lblsummary* calc) override;
  void place() override;

 private:
  void totalMenu(lblautosum* total);
  SummaryBandDrawing drawing_;
};

class cntreptitle : public cntpreviewband {
  Q_OBJECT
 public:
  explicit cntreptitle(QWidget* parent = nullptr);
  void Requery(rt::ObjectRef request) override;
  void SetFonts();
  std::vector<QWidget*> itemWidgets() const override;

  char LogoAlignment = 'C';
  ui::lblvxbase *lblName, *lblDesc, *lblHeader, *lblPage;
  QFrame* Line1;
  QPlainTextEdit* lblComments;
  QLabel* Logo;
  QLabel* lblCustom;
  const TitleBandDrawing& drawing() const { return drawing_; }

 protected:
  void drawItems(const PreviewBand&, const std::vector<std::string>&) override {}
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void layOut();
  TitleBandDrawing drawing_;
};

class cntpagefooter : public cntpreviewband {
  Q_OBJECT
 public:
  explicit cntpagefooter(QWidget* parent = nullptr);
  void Requery(rt::ObjectRef request) override;
  std::vector<QWidget*> itemWidgets() const override;

  QFrame* Line1;
  QPlainTextEdit* lblComments;
  ui::lblvxbase* lblPrinted;
  const PageFooterDrawing& drawing() const { return drawing_; }

 protected:
  void drawItems(const PreviewBand&, const std::vector<std::string>&) override {}
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layOut();
  PageFooterDrawing drawing_;
};

}  // namespace workbench
