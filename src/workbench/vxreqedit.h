#pragma once
// vxreqedit: the request editor's menu bar (class "vxreqedit" of "vxlivedesign"), which the design window
// puts in place of the main screen's bar while a request is designed. Its menus and commands are
// designmenu.h's; they act on the running editor (the named value loReqForm). The Edit menu's entries
// are Qt's own editing commands on the text control that has the focus.

#include <QMenuBar>
#include <memory>

#include "workbench/designmenu.h"

class QAction;

namespace workbench {

class vxrepset;

class vxreqedit : public QMenuBar {
  Q_OBJECT
 public:
  explicit vxreqedit(QWidget* parent = nullptr);

  // The entry of a menu by its caption without the access key ("Docked"); nullptr for none.
  QAction* entry(const std::string& caption) const;
  QMenu* menu(const std::string& name) const;
  // Runs an entry as choosing it does.
  void choose(MenuCommand command, int tab = 0);

 private:
  std::shared_ptr<vxrepset> editor() const;
  void refresh();
};

}  // namespace workbench
