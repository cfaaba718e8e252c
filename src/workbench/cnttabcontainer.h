#pragma once
// The base of the workbench tab panels: a borderless container over the request being edited, which it
// releases when the panel goes. The members the windows may call on any panel have neutral answers here;
// a panel that has one overrides it.

#include "ui/designerbases.h"

class QWidget;

namespace editor {
class FilterLineEdit;
}

namespace workbench {

class cnttabcontainer : public ui::cntobjcontainer {
  Q_OBJECT
 public:
  explicit cnttabcontainer(QWidget* parent = nullptr);
  ~cnttabcontainer() override;

  // Whether the panel holds a value that may not be saved.
  virtual bool lError() const { return false; }
  // Writes the panel's pending values into the request.
  virtual void Update() {}
  virtual void Enable(bool) {}
  // The row last selected in the panel's list; 0 without a list.
  virtual int nLastSelected() const { return 0; }
  // Forgets the remembered selection, so that the next Requery fills the lists whole.
  virtual void resetLastSelected() {}
  // The panel's filter-line editor; nullptr when it has none.
  virtual editor::FilterLineEdit* cFilterLine() { return nullptr; }
  // Stores a line open in the panel's line editor as its accept button does; false, with the editor
  // still open and its message shown, when the line does not pass the editor's check.
  virtual bool storeOpenLine() { return true; }
  // The tab frame made the panel's page the active one.
  virtual void pageActivated() {}
  // Lets go of the request.
  virtual void Destroy() { oRequest.reset(); }
};

}  // namespace workbench
