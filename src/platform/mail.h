#pragma once
// Mail over SMTP (libcurl): a message with its sender, recipients, subject, plain and HTML bodies and
// attachments, composed as one MIME message and sent to a mail server with its port, TLS mode, login and
// time-outs. A failure says what went wrong with the server's own answer, and names the server and the
// login, never the password.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A message that cannot be composed (an address that is not one, a file that cannot be read).
class MailError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class MailTls {
  None,      // plain SMTP
  StartTls,  // plain SMTP upgraded with STARTTLS before anything else is said; refused when not offered
  Tls,       // TLS from the first byte (SMTPS)
};

struct MailServer {
  std::string host;
  int port = 0;  // 0: the mode's usual port (25, 587, 465)
  MailTls tls = MailTls::StartTls;
  std::string user;      // empty: no login
  std::string password;  // in clear, in memory only
  long connectTimeoutSeconds = 30;
  long idleTimeoutSeconds = 60;  // a server that sends or takes nothing for this long ends the send
  std::filesystem::path caFile;  // certificates to trust in place of the system's; empty: the system's

  // The server of a setting's text (the "SMTP server URL"): "smtps://host[:port]" is TLS,
  // "smtp://host[:port]" plain SMTP, and a bare "host[:port]" SMTP with STARTTLS. Throws MailError.
  static MailServer fromText(std::string_view text);
  int effectivePort() const;
  // "smtp://host:port", with " as user" when there is a login: for messages, never with the password.
  std::string describe() const;
};

struct MailAddress {
  std::string name;     // display name, UTF-8; may be empty
  std::string address;  // local@domain
};

struct MailAttachment {
  std::string fileName;     // as the recipient sees it, UTF-8, no folder
  std::string contentType;  // empty: from the file name's extension
  std::string data;         // the bytes
};

struct MailMessage {
  MailAddress from;
  std::vector<MailAddress> to, cc, bcc;
  std::string subject;  // UTF-8
  std::string text;     // plain body, UTF-8
  std::string html;     // HTML body, UTF-8; with a plain body, the two are alternatives
  std::vector<MailAttachment> attachments;
  std::chrono::system_clock::time_point date{};  // the Date header; the epoch: the time of composing

  // Adds a file as an attachment under its own name. Throws MailError when it cannot be read.
  void attachFile(const std::filesystem::path& file);
};

// Whether a text is one plain address (local@domain), with nothing a header or command could carry.
bool isMailAddress(std::string_view address);
// The addresses of a list separated by ";" or ",", trimmed; empty entries are skipped.
std::vector<std::string> splitAddresses(std::string_view list);

// The message in MIME form with CR LF line ends, as it is sent and as an .eml file holds it. Bcc
// recipients are not in it. Throws MailError for an address that is not one, and, for sending, for a
// message without sender or recipient; a draft (kept as a file for a person to send) may lack them.
enum class MimeFor { Sending, Draft };
std::string composeMime(const MailMessage& message, MimeFor purpose = MimeFor::Sending);

struct MailResult {
  bool sent = false;
  std::string error;     // what went wrong, for a person: the server, the login and the server's answer
  long serverCode = 0;   // the server's last reply code, 0 when it never answered
  std::string answer;    // the server's last reply, as it gave it
};

// Sends the message. Never throws for what the server or the network does; the result says it.
MailResult sendMail(const MailMessage& message, const MailServer& server);

}  // namespace plat
