#pragma once
// The Filters tab without its widgets: the condition list with the in-place line editor laid over it,
// and every user action on them. The editor reaches the tab through FilterLineHost; the tab reaches the
// window that holds it through PanelHost. Rows are list rows, numbered from 1.

#include <memory>
#include <vector>

#include "editor/filters/filterline.h"
#include "workbench/filterlist.h"
#include "workbench/panelhost.h"

namespace workbench {

class FilterTab : public editor::FilterLineHost {
 public:
  explicit FilterTab(PanelHost* host = nullptr);

  editor::FilterLineEdit cFilterLine;
  FilterListLogic list;
  int nRow = 0;
  bool IsGrouped = false, lAdding = false;
  int selected = 0;  // the selected row; 0 none
  FilterButtons buttonStates;

  bool editorOpen() const { return open_; }

  // Re-reads the request: the rows, the closed editor, the Add caption, the selection and the buttons.
  void Requery(std::shared_ptr<model::orequest> request);
  // Opens the editor on a row (while adding: on the new line's number).
  void EditFilter(int row);
  // Opens or closes the editor; closing abandons a line still open and sets the buttons.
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
  // Deletes the given rows, or the line open in the editor.
  void deleteFilter(const std::vector<int>& rows);

  // ---- FilterLineHost ----
  void Hide() override { Requery(list.request()); }
  void ShowChanges() override;
  void clearInFilter() override;

 private:
  void setButtons();
  PanelHost* host_;
  bool open_ = false;
};

}  // namespace workbench
