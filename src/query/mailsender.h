#pragma once
// The mail sender every output path calls: the request run (its output file, or "NO RESULTS" with the
// report set's no-results text), the burst output, the output stage and preview toolbar, the results list
// and the request manager's batch export (file, empty recipient, note, subject).
//
// The mail format "M" (rq_mailfmt, else the report set's pf_mailfmt) opens a compose window of the
// desktop's mail program with the file attached, when a person is at the screen and the desktop has such a
// program (plat::composeMail); the recipient is passed as one argument as it is given, and none leaves it to
// the person. Otherwise (and for burst mail), and for every other format, the mail goes by SMTP as below; "M" without a server
// says why nothing was sent.
//
// The message goes by SMTP through plat::sendMail with the request's server, login and password
// (rq_msgsvr, rq_msgusr, rq_msgpwd), or the report set's (pf_msgsvr, pf_msgusr, pf_msgpwd) when the
// request names no server. The sender is the request's display name rq_msgfm and address rq_msgsdr, else
// the report set's address pf_msgfm and name pf_msgsdr. The subject is `subject` or rq_msgsubj, the body
// `note` or rq_msgnote.
//
// The recipient is one address. "PROMPT", "Recipient" and an empty recipient are asked for through the
// Host's input box, and refused in an unattended run. A list, or an address with anything a header could
// carry (CR, LF, brackets), is refused before anything is sent, as is an attachment that is not an
// existing file. A refusal or failure is shown through the message service and written to the problem log
// VXERROR.LOG, never with the password, which stays in memory only for the send.

#include <string>

namespace query {

// Mails `file` (for "NO RESULTS", no file: the note is the message) to `recipient`. True when the mail
// server (or the desktop's mail command) took the message. `serverOnly` (burst mail) never uses the desktop's
// mail program.
bool vxsendemail(const std::string& file, const std::string& recipient, const std::string& note = {},
                 const std::string& subject = {}, bool serverOnly = false);

}  // namespace query
