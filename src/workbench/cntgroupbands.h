#pragma once
// The group header and group footer bands of the live preview (class library vxlivedesign, made as
// cntgroupheader_rdf and cntgroupfooter_rdf with the sort line, the request, the row and the position),
// with the footer's summary labels: lblautosum (a column's automatic total, hidden or shown per group
// level) and lblsummary (one of the group's calculations). What they draw, their menus and what the
// entries change come from groupbands.h; the widgets place it, open the menus and the dialogs, and
// redraw. Caption labels, meta lines, totals and calculations take the focus: Enter is their double
// click and the menu key their right-click.

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "workbench/cntpreview.h"
#include "workbench/groupbands.h"

class QFrame;
class QMenu;

namespace model {
class crqstsortline;
}

namespace workbench {

class frmreqgroupoptions;
class frmeditsummary;

// What the preview's band widgets share.
namespace bandparts {
// Places a widget on a drawn rectangle and shows it as the rectangle says.
void setRect(QWidget* w, const DetailRect& r);
// A black rule that lets the mouse through to its band.
QFrame* blackLine(QWidget* parent, const char* name);
void styleLabel(ui::lblvxbase* l, const rt::Font& font, bool bold, bool italic, bool underline, bool light);
// The whole design window again (every tab and the preview), from a band or one of its labels.
void rebuild(QWidget* w);
// The design window's ShowChanges: changes pending, and the preview redrawn unless `noRedraw`.
void showChanges(QWidget* w, bool noRedraw);
// The Summary Calculation dialog on calculation `number` (0: a new one) of the group at `group` (-1: the
// request's grand totals).
void openSummary(QWidget* owner, const std::shared_ptr<model::orequest>& r, int group, int number);
// Shows a text in a label sized to its text, never narrower than it was.
void showText(ui::lblvxbase* label, const std::string& text, const rt::Font& font);
// A value shown in a label of the band's drawing: the label takes the width its text needs (growing to the
// left when it is right-aligned), and so does its place in the drawing, which the band lays out again at
// each change of width.
void showValue(ui::lblvxbase* label, const std::string& text, DetailRect& place, int align);
// The double click of the detail band's label of a column, when there is one.
void openDetailLabel(QWidget* band, int column);
}  // namespace bandparts

// A label of a group band whose double click and right-click the band decides.
class GroupBandLabel : public ui::lblvxbase {
  Q_OBJECT
 public:
  explicit GroupBandLabel(QWidget* parent = nullptr);
  std::function<void()> onDouble, onRight;
  void DblClick() override;
  void RightClick() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};

// Shows a menu table at the mouse (or over `near` from the keyboard) and answers the entry chosen.
GroupEntry chooseGroupEntry(QWidget* near, const std::vector<GroupMenuEntry>& entries, bool* chosen);

class cntgroupheader : public cntpreviewband, public LabelShower {
  Q_OBJECT
 public:
  explicit cntgroupheader(std::shared_ptr<model::crqstsortline> line = nullptr, rt::ObjectRef request = nullptr,
                          int row = 1, int position = 1, QWidget* parent = nullptr);

  void Requery(rt::ObjectRef request) override;
  void Requery(std::shared_ptr<model::crqstsortline> line, int row, int position);
  // Sets the meta line's text from the band's flags.
  void BldCaption();
  void ShowLabels() override;
  std::vector<QWidget*> itemWidgets() const override;

  // The flags; assigning one rebuilds the meta line.
  const GroupFlags& flags() const { return flags_; }
  void setFlags(const GroupFlags& flags);

  // Menu A (the caption) and menu B (the meta line).
  void captionMenu();
  void metaMenu();
  // Group Options on its first page, after the band's own double click.
  void GroupOptions();

  std::shared_ptr<model::crqstsortline> oItem;
  std::shared_ptr<model::orequest> request() const;
  int nItem = 1;
  QPointer<frmreqgroupoptions> oForm;

  GroupBandLabel* Label;
  GroupBandLabel* lblMeta;
  QLabel* Image1;
  QFrame *Line1, *Line2;
  const GroupHeaderDrawing& drawing() const { return drawing_; }

 protected:
  void drawItems(const PreviewBand& band, const std::vector<std::string>& texts) override;
  // The labels repaint when the band comes into view and when it moves.
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void afterMenu(GroupEntry entry, bool chosen, bool metaLine);
  int row_ = 1;
  GroupFlags flags_;
  GroupHeaderDrawing drawing_;
};

class cntgroupfooter;

class lblautosum : public GroupBandLabel {
  Q_OBJECT
 public:
  explicit lblautosum(QWidget* parent = nullptr);
  int nItem = 1;
  int nGroupLevel = 1;
  bool Hidden = false;
  // Greys the total and its heading, hides its short line and records the level in the column's
  // SubtotalHideOnGroups; Show undoes each step. Both mark the request changed.
  void Hide();
  void Show();
  QPointer<GroupBandLabel> heading;
  QPointer<QFrame> line;
};

class lblsummary : public GroupBandLabel {
  Q_OBJECT
 public:
  explicit lblsummary(QWidget* parent = nullptr);
  int nItem = 0;      // the calculation's number in its group
  int nGroup = 0;     // the band's position (-1: the grand totals)
  // The Summary Calculation dialog on this calculation, then the preview redrawn.
  void Modify();
};

// A band of automatic totals and summary calculations: the group footers and the grand totals band. It
// keeps the summary labels it made (lblasum<i> with lblhasum<i> and lnhasum<i>, lblsum<k>), places them
// from its drawing and places the totals again under their columns at a new width.
class TotalsBand : public cntpreviewband, public ui::LabelArranger, public LabelClearer {
  Q_OBJECT
 public:
  explicit TotalsBand(QWidget* parent = nullptr);
  void ArrangeLabels() override;
  void ClearLabels() override;

  int nItem = 1;  // the sort line's position; -1 in the grand totals band
  int nItems = 0;
  lblautosum* total(int column) const;
  std::vector<lblsummary*> summaries() const;

 protected:
  // The parts of the band's drawing the base places.
  virtual std::vector<FooterTotal>& totalsDrawn() = 0;
  virtual const std::vector<FooterCalculation>& calculationsDrawn() const = 0;
  virtual DetailInput& columnsDrawn() = 0;
  virtual void calculationMenu(lblsummary* calc) = 0;
  // A double click on a calculation: Modify.
  virtual void calculationDouble(lblsummary* calc);

  // Makes the label of a calculation showing `text`, its menu and double click the band's.
  lblsummary* addCalculation(const FooterCalculation& c, const std::string& text, const rt::Font& font, bool bold,
                             bool italic, bool underline);
  // Keeps a label the band made, to be cleared with the others.
  void keep(QWidget* w) { made_.emplace_back(w); }
  std::vector<QWidget*> madeWidgets() const;
  // Places the totals with their headings and short lines, and the calculations, as drawn.
  void placeSummaryLabels();
  // Places every part of the band as drawn.
  virtual void place() = 0;

 private:
  std::vector<QPointer<QWidget>> made_;
};

class cntgroupfooter : public TotalsBand {
  Q_OBJECT
 public:
  explicit cntgroupfooter(std::shared_ptr<model::crqstsortline> line = nullptr, rt::ObjectRef request = nullptr,
                          int row = 1, int position = 1, QWidget* parent = nullptr);

  void Requery(rt::ObjectRef request) override;
  std::vector<QWidget*> itemWidgets() const override;
  void fillMenu(QMenu& menu) override;

  // The Summary Calculation dialog for a new calculation of this group, then the preview redrawn.
  void AddSummary();
  // Group Options on the summary page.
  void GroupOptions(int page);

  std::shared_ptr<model::crqstsortline> oItem;
  std::shared_ptr<model::orequest> request() const;
  QPointer<frmreqgroupoptions> oForm;
  GroupBandLabel* Label;
  QFrame *Line1, *Line2;
  const GroupFooterDrawing& drawing() const { return drawing_; }

 protected:
  void drawItems(const PreviewBand& band, const std::vector<std::string>& texts) override;
  void resizeEvent(QResizeEvent* event) override;
  std::vector<FooterTotal>& totalsDrawn() override { return drawing_.totals; }
  const std::vector<FooterCalculation>& calculationsDrawn() const override { return drawing_.calculations; }
  DetailInput& columnsDrawn() override { return drawing_.columns; }
  void calculationMenu(lblsummary* calc) override;
  void calculationDouble(lblsummary* calc) override;
  void place() override;

 private:
  void captionMenu();
  void totalMenu(lblautosum* total);
  int row_ = 1;
  GroupFooterDrawing drawing_;
};

}  // namespace workbench
