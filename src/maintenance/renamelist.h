#pragma once
// frmvxrename: the results list window with every grid column editable and cells selectable. A changed
// cell of the first five columns marks the window dirty (IsDirty); moving to another cell then calls the
// site's routine RENAMEVAL (a registered function, called without arguments) and clears the mark. Every
// key goes to the grid; Ctrl+Enter closes the window as Close does. The list's own keys (the type-ahead
// seek, Enter closing) do not apply here. No window of the program opens it.

#include "output/vxlistwindow.h"

namespace maintenance {

class frmvxrename : public output::frmvxlist {
 public:
  explicit frmvxrename(const output::ListArguments& args, QWidget* parent = nullptr);
  bool IsDirty = false;
  // Whether RENAMEVAL was found and called (for the window's owner and its tests).
  int renamevalCalls = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void callRenameval();
};

}  // namespace maintenance
