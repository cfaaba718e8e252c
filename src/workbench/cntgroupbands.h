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

class cntgroupfooter : public cntpreviewband, public ui::LabelArranger, public LabelClearer {
  Q_OBJECT
 public:
  explicit cntgroupfooter(std::shared_ptr<model::crqstsortline> line = nullptr, rt::ObjectRef request = nullptr,
                          int row = 1, int position = 1, QWidget* parent = nullptr);

  void Requery(rt::ObjectRef request) override;
  void ArrangeLabels() override;
  void ClearLabels() override;
  std::vector<QWidget*> itemWidgets() const override;
  void fillMenu(QMenu& menu) override;

  // The Summary Calculation dialog for a new calculation of this group, then the preview redrawn.
  void AddSummary();
  // Group Options on the summary page.
  void GroupOptions(int page);

  std::shared_ptr<model::crqstsortline> oItem;
  std::shared_ptr<model::orequest> request() const;
  int nItem = 1;
  int nItems = 0;
  QPointer<frmreqgroupoptions> oForm;
  GroupBandLabel* Label;
  QFrame *Line1, *Line2;
  lblautosum* total(int column) const;
  std::vector<lblsummary*> summaries() const;
  const GroupFooterDrawing& drawing() const { return drawing_; }

 protected:
  void drawItems(const PreviewBand& band, const std::vector<std::string>& texts) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void captionMenu();
  void totalMenu(lblautosum* total);
  void calculationMenu(lblsummary* calc);
  void place();
  int row_ = 1;
  GroupFooterDrawing drawing_;
  std::vector<QPointer<QWidget>> made_;
};

}  // namespace workbench
