#pragma once
// sqlerror: the SQL error dialog of the connection manager. The message in a read-only line, the failing
// statement in a read-only box under "SQL Statement:", and Close. It has no control box; with a time-out
// its timer presses Close by itself.

#include <QDialog>
#include <memory>

#include "shell/newobj.h"
#include "shell/sqlerror.h"

namespace ui {

class vxcmdbtn;
class vxeditbox;
class vxlabel;
class vxtextbox;
class vxtimer;

class sqlerror : public QDialog {
  Q_OBJECT

 public:
  sqlerror(std::shared_ptr<shell::SqlErrorLogic> logic, shell::ObjectArgs& args);

  vxtextbox* messageBox() const { return message_; }
  vxeditbox* statementBox() const { return statement_; }
  vxcmdbtn* closeButton() const { return close_; }
  // The timer that presses Close; nullptr when the dialog waits for the user.
  vxtimer* timer() const { return timer_; }

 public slots:
  // Esc and the window system's close leave it open: only Close closes it.
  void reject() override {}

 private:
  std::shared_ptr<shell::SqlErrorLogic> logic_;
  vxtextbox* message_;
  vxeditbox* statement_;
  vxcmdbtn* close_;
  vxtimer* timer_ = nullptr;
};

}  // namespace ui
