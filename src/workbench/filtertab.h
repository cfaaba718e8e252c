#pragma once
// The Filters tab without its widgets: the condition list with the in-place line editor laid over it,
// and every user action on them. The editor reaches the tab through FilterLineHost; the tab reaches the
// window that holds it through PanelHost. Rows are list rows, numbered from 1.

#include <memory>
#include <vector>

#include "editor/filters/filterline.h"
#include "workbench/filterlist.h"
#include "workbench/filtertaboptions.h"
#include "workbench/panelhost.h"

namespace workbench {

// The Filters tab's page in the workbench's tab frame.
inline constexpr int kFiltersPage = 3;

class FilterTab : public editor::FilterLineHost {
 public:
  // `editor` is the state of a line editor panel whose host passes its calls on to this tab; without one
  // the tab has an editor of its own and is its host.
  explicit FilterTab(PanelHost* host = nullptr, editor::FilterLineEdit* editor = nullptr);

 private:
  editor::FilterLineEdit ownEditor_;

 public:
  editor::FilterLineEdit& cFilterLine;
  FilterListLogic list;
  // The request-wide options beside the list.
  FilterTabOptions options;
  int nRow = 0;
  bool IsGrouped = false, lAdding = false;
  int selected = 0;  // the selected row; 0 none
  FilterButtons buttonStates;

  bool editorOpen() const { return open_; }
  void setHost(PanelHost* host) {
    host_ = host;
    options.setHost(host);
  }
  PanelHost* host() const { return host_; }

  // Re-reads the request: the rows, the closed editor, the Add caption, the selection, the buttons and
  // the request-wide options.
  void Requery(std::shared_ptr<model::orequest> request);
  // Opens the editor on a row (while adding: on the new line's number).
  void EditFilter(int row);
  // Opens or closes the editor; closing abandons a line still open and sets the buttons. Either way the
  // join check runs.
  void Enable(bool open);
  // Stores the open line as the editor's accept button does; false, with the editor still open and its
  // message shown, when the line does not pass the editor's check.
  bool storeOpenLine();

  bool add();
  void doubleClick(int row);
  // A click on a row; false when the open line could not be stored.
  bool click(int row);
  // A selection change; one by the user also checks the order of the list.
  void selectionChanged(int row, bool byUser);
  // Shows the first problem of the order of Or lines and parentheses; a last Or or "(" is offered for
  // removal.
  void ValidateList();
  // Deletes the given rows, or the line open in the editor.
  void deleteFilter(const std::vector<int>& rows);
  // The Del key: deletes the given rows after the "Delete Filter?" question.
  void deleteKey(const std::vector<int>& rows);
  // A click on the panel outside the list: stores the open line as a click on a row does.
  bool clickOutside() { return storeOpenLine(); }
  // The row menu's entries; the row is the one under the mouse.
  void menuEdit(int row);
  void menuDelete(int row);

  // Whether the user may drag row p to q, and the move itself (a drag, Ctrl+Up or Ctrl+Down); a refused
  // move changes nothing.
  bool canMove(int p, int q) const;
  bool move(int p, int q);
  // Copy Line, Or and "( )" on the selected row (and, for "( )", the other selected rows).
  bool copyLine();
  bool insertOr();
  bool insertParens(const std::vector<int>& rows);

  // The caption of the Add button, and whether "( )" is offered at all.
  std::string addCaption() const { return list.addCaption(); }
  static bool parenthesesAllowed();
  bool locked() const { return list.locked(); }

  // ---- FilterLineHost ----
  void Hide() override {
    if (!quiet_) Requery(list.request());
  }
  void ShowChanges() override;
  void clearInFilter() override;

 private:
  void setButtons();
  void takeRow(int row);
  // Re-queries this tab and the Filters page of both windows, so that they show the same rows.
  void requeryBoth();
  PanelHost* host_;
  bool open_ = false;
  // Set while the tab abandons a line itself, so that the editor's closing call does not re-query.
  bool quiet_ = false;
};

}  // namespace workbench
