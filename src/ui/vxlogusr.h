#pragma once
// vxlogusr: the "User Login" window (class library vxforms, made through vxlogusr_rdf of vxformsrdf). It
// only shows and asks: whether a pair of user id and password logs on, how long the next try must wait and
// when the tries are used up are the logon's rules, which the program hands the window as a LogonChecks
// object (logonchecks.h) when it makes it.
//
// The typed password is never kept: the password box and vx_password are emptied after every check,
// whatever its answer. While the logon makes the next try wait, the window counts the seconds down with
// OK disabled; Cancel always works. The answer is lcOkCan: "OK", "Cancel", or empty for the close box.

#include <cstdint>
#include <memory>
#include <string_view>

#include "shell/forms.h"
#include "ui/logonchecks.h"
#include "ui/vxform.h"

class QLabel;

namespace ui {

class vxcmdbtn;
class vxlabel;
class vxtextbox;
class vxtimer;

class vxlogusr : public vxform {
  Q_OBJECT
 public:
  static constexpr const char* kRefused = "invalid userid or password";

  vxlogusr(std::shared_ptr<LogonChecks> logic, shell::ObjectArgs& args);

  // Puts the focus into the user id box.
  void Init();
  // Checks what was typed; the password is emptied afterwards.
  bool chkid();
  // The seconds the countdown still shows (0: none runs).
  int secondsLeft() const { return secondsLeft_; }

  vxlabel* lblUserid;
  vxlabel* lblPassword;
  vxtextbox* txtUserid;
  vxtextbox* txtPassword;
  QLabel* lblWait;
  vxcmdbtn* cmdOk;
  vxcmdbtn* cmdCancel;

 protected:
  void showEvent(QShowEvent* event) override;
  // However the dialog ends, the typed password goes.
  void done(int result) override;

 private:
  void ok();
  void cancel();
  void countdown();
  std::shared_ptr<LogonChecks> logic_;
  vxtimer* timer_;
  int secondsLeft_ = 0;
};

}  // namespace ui
