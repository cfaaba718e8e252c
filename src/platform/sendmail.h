#pragma once
// The program's mail senders: `vxsendemail` mails a file to a recipient with the mail settings of the
// current request, else of the preference set, else of the program; `vxSendReport` mails a problem report
// with the settings of its call (pcMServer ...). Both go through plat::sendMail. Stored passwords are read
// through the installation's secret store. What goes wrong is said through the message service (reached
// through the function registry, which the shell fills), with the server and the login, never the
// password; where no mail server is set up, the message is written as an .eml file to the output folder,
// so nothing is lost.

#include <string>
#include <string_view>

#include "platform/mail.h"

namespace plat {

// The settings one send uses; the password as a column or setting keeps it (sealed, a reference, or an
// older clear text).
struct MailSettings {
  std::string server, fromName, fromAddress, user, keptPassword;
};

// The settings of the current request when its mail format is "S" with a server of its own (rq_ values),
// else of the preference set when it names a server (pf_ values), else of the program (pg_ values).
MailSettings currentMailSettings();

// Mails `file` (or, for "NO RESULTS", only the note) to `recipient`: addresses separated by ";" or ",";
// "PROMPT", "Recipient" or nothing asks for them. The subject and the note default to the request's
// (rq_msgsubj, rq_msgnote). True when the server took the message.
bool vxsendemail(const std::string& file, const std::string& recipient, const std::string& note = {},
                 const std::string& subject = {});
// Mails a problem report with the settings of its call; true when the server took it.
bool vxSendReport(const std::string& recipient, const std::string& subject, const std::string& note,
                  const std::string& attachment);
// The same with the settings as an argument, so that no named value of the run holds them.
bool vxSendReport(const std::string& recipient, const std::string& subject, const std::string& note,
                  const std::string& attachment, const MailSettings& settings);

// The mail password of a request or preference set as its 50-character column keeps it (rq_msgpwd,
// pf_msgpwd): sealed in the secret store of the installation, the program's folder. `previous` is what the
// column held, whose sealed value goes. Throws SecretError.
std::string keepMailPassword(std::string_view clear, std::string_view previous = {});
// The clear password of what a column or setting keeps (also an older clear text). Throws SecretError.
std::string mailPassword(std::string_view kept);

// The message as the send would compose it, written as an .eml file into a folder under a new name;
// returns its path. Throws MailError.
std::string writeDraft(const MailMessage& message, const std::string& folder);

}  // namespace plat
