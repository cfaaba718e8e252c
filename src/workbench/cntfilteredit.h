#pragma once
// The Filters tab (class "cntfilteredit" of the library "vxworkbench"): the condition list, the
// in-place line editor laid over a row of it, the column captions above, the buttons below with the
// request-wide options at their right, and the run-time prompt's two texts under them. Every step is
// FilterTab's (filtertab.h) and FilterTabOptions' (filtertaboptions.h); the panel shows their state and
// hands them the user's actions. Its members carry their own names as Qt object names.

#include <vector>

#include "editor/filters/filterline.h"
#include "workbench/cnttabcontainer.h"
#include "workbench/filtertab.h"

class QMenu;

namespace editor {
class cfilterlineedit;
}

namespace ui {
class vx80label;
class vx80listbox;
class vx80textbox;
class vxchkbox;
class vxcmdbtn;
}  // namespace ui

namespace workbench {

inline constexpr const char* kFilterListTip = "Double-click a condition to change it";
inline constexpr const char* kFiltersLockedTip = "The request's owner has locked its filters";

class cntfilteredit : public cnttabcontainer, private editor::FilterLineHost {
  Q_OBJECT
 public:
  explicit cntfilteredit(QWidget* parent = nullptr);
  ~cntfilteredit() override;

  // The window that holds the panel.
  void setHost(PanelHost* host) { tab_.setHost(host); }
  FilterTab& tab() { return tab_; }

  void Requery(rt::ObjectRef request) override;
  void Enable(bool open) override;
  int nLastSelected() const override { return tab_.selected; }
  editor::FilterLineEdit* cFilterLine() override;
  bool storeOpenLine() override;
  void Destroy() override;
  void EditFilter(int row);
  void DeleteFilter();
  void ValidateList();
  void Resize();
  // The page became the active one: the join check and Top N look at the request again.
  void pageActivated() override;

  // The row menu for a list row (from 1), as a right-click shows it.
  QMenu* rowMenu(int row);

  const int HighlightColor = 191 + 256 * 223 + 65536 * 255;

  ui::vx80listbox* List1;
  editor::cfilterlineedit* lineEditor;  // the tab's cFilterLine
  ui::vxcmdbtn *cmdAdd, *cmdDelete, *cmdOR, *cmdParens, *cmdCopy;
  ui::vx80label *lblItem, *lblIs, *lblRelation, *lblValues, *lblRuntime, *lblOptions;
  // The request-wide options.
  ui::vxcmdbtn *cmdUnion, *cmdTopN, *cmdJoins, *cmdHelpEdit;
  ui::vxchkbox* chkDistinct;
  ui::vx80label *Label5, *Label7;
  ui::vx80textbox *txtRunPrompt, *txtHelp;
  // The caption line that says the request's owner has locked its filters.
  ui::vx80label* lblLocked;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The line editor's calls, passed on to the tab.
  void Hide() override;
  void ShowChanges() override;
  void clearInFilter() override;
  bool hasValueHeading() const override { return true; }
  void setValueHeading(const std::string& caption) override;

  // Shows the tab's rows, selection, buttons and editor.
  void showTab();
  bool rowsShown() const;
  void placeEditor();
  void showRowMenu(const QPoint& at);
  // The option controls: their state, and where they stand for the panel's width.
  void showOptions();
  void placeOptions();
  void editHelp();
  // The selected list rows, from 1.
  std::vector<int> selectedRows() const;

  FilterTab tab_;
  bool showing_ = false;
  bool swallowRelease_ = false;  // the release of a press that stored the open line
  // The option buttons the last layout found room for.
  bool unionRoom_ = true, topNRoom_ = true, joinsRoom_ = true;
};

}  // namespace workbench
