#pragma once
// What the problem-report dialog (frmvxerroru) decides, without a screen: what it shows when it opens,
// the entry it appends to the error log, the request definition, and the report it mails to support.
//
// The error handler leaves the error in err_text, err_program ("VXER" for a suggestion), err_lineno and
// err_stack, and reads the choice from err_opt ("CANCEL", "IGNORE"; empty when the dialog was closed
// without one). The log entry is five lines (CR LF, "Timestamp: ", "Error: " ended by a CR alone,
// "Program: ", "Line: ") followed by a listing of the program's named values. A value that the error
// log's deny list (shell::isCredential) catches, by its name or by its text, is written as asterisks,
// arrays element by element; the same rule keeps passwords out of the mail, whose settings travel as
// arguments of the send and never as named values.

#include <functional>
#include <string>

#include "platform/sendmail.h"
#include "runtime/value/value.h"

namespace ui {

// The window that was active when the error occurred.
struct ActiveForm {
  bool exists = false;
  std::string caption;
  rt::ObjectRef request;  // the request object it holds, if any
};

class ErrorReport {
 public:
  // The sender of a report; plat::vxSendReport unless replaced.
  using Sender = std::function<bool(const std::string& recipient, const std::string& subject,
                                    const std::string& note, const std::string& attachment,
                                    const plat::MailSettings& settings)>;

  // Fills what the dialog shows, appends the log entry and the listing to the error log.
  void Init(const ActiveForm& form);

  // The request definition of a request object; empty for anything else. Lines end with a CR alone.
  static std::string getreqdef(const rt::Value& request);
  // The five lines of the log entry.
  static std::string logEntry(const std::string& text, const std::string& program, int line, const std::string& stamp);
  // Every visible named value with its scope, type and value, and a summary.
  static std::string memoryListing();
  // The user part of this machine's identification: the login name.
  static std::string machineUser();

  // The buttons: each leaves the choice in err_opt; true when the dialog closes.
  void exitPressed();
  void continuePressed();
  void timerFired() { continuePressed(); }
  // Send: stores the e-mail setting, mails the report, then chooses as the mode and the user's rights say.
  void sendPressed(Sender sender = {});
  // Mails the report; true when the server took it. Tells the user either way.
  bool sendreport(Sender sender = {});

  std::string subject() const;
  std::string note() const;
  std::string recipient() const;

  // The window's state.
  bool suggestion = false;
  bool showRequestBox = false;  // chkSend
  bool includeRequest = true;   // chkSend's value
  bool continueShown = false;
  bool administrator = false;
  int timeoutSeconds = 0;
  std::string errText, errProgram, errStack;
  int errLine = 0;
  std::string comments, name, email;
  std::string cErrorMsg;

 private:
  std::string requestBlock_;  // the request definition as it entered the comments
};

}  // namespace ui
