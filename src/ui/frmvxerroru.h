#pragma once
// frmvxerroru: "Problem/Suggestion Reporting", the dialog every unhandled error reaches (class library
// vxgenforms; the error handler makes it by name through the class registry and reads err_opt after it has
// closed). What it decides is ErrorReport's (errorreport.h); the window shows it and hands it the buttons.
//
// There is no debugger here, so Suspend is never shown; "View" opens VXERROR.LOG in the desktop's text
// editor without waiting. Any error inside the dialog says so and ends the run (err_opt "QUIT").

#include <memory>

#include "shell/newobj.h"
#include "ui/errorreport.h"
#include "ui/vxform.h"

class QLabel;
class QVBoxLayout;

namespace ui {

class vxchkbox;
class vxcmdbtn;
class vxeditbox;
class vxpageframe;
class vxtextbox;
class vxtimer;

class frmvxerroru : public vxform {
  Q_OBJECT
 public:
  static constexpr const char* kFailed = "An error occurred when reporting the error. Please restart.";

  // Opens on the error the handler left in the err_ values; `expand` is taken and not used.
  explicit frmvxerroru(bool expand = false, ErrorReport::Sender sender = {});
  ErrorReport& report() { return report_; }
  // An error inside the dialog has ended it.
  bool failed() const { return failed_; }
  const std::string& cErrorMsg() const { return report_.cErrorMsg; }

  void Init(bool expand);
  void sendreport();
  // Any error inside the dialog: the user is told and the run ends.
  void Error(const std::string& where);

  vxeditbox* txtSource;
  vxcmdbtn* cmdSend;
  vxcmdbtn* cmdCancel;
  vxcmdbtn* cmdSuspend;
  vxcmdbtn* cmdContinue;
  vxcmdbtn* cmdView;
  vxpageframe* PageFrame;
  vxeditbox* txtComments;
  vxtextbox* txtName;
  vxtextbox* txtEmail;
  vxtextbox* txtProg;
  vxtextbox* txtLine;
  vxeditbox* edtStack;
  vxchkbox* chkSend;
  vxtimer* Timer;

 protected:
  // Nobody at the screen (the scripted host) closing an armed dialog: its time-out would have run out.
  void done(int result) override;

 private:
  // Runs a step of the dialog; an error in it goes to Error().
  void guarded(const char* where, const std::function<void()>& step);
  void takeTyped();
  ErrorReport report_;
  ErrorReport::Sender sender_;
  QVBoxLayout* buttons_;
  bool failed_ = false;
};

// The window that was active before the dialog: its caption and the request object of its panels.
ActiveForm activeForm();

}  // namespace ui
