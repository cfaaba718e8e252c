#include "query/mailsender.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "platform/mail.h"
#include "platform/mailclient.h"
#include "platform/secretstore.h"
#include "platform/sendmail.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/protect.h"
#include "shell/runlog.h"
#include "shell/values.h"

namespace query {
namespace {

namespace chars = rt::chars;

constexpr std::string_view kNotSent = "The mail was not sent";
constexpr std::string_view kNotSentText = "The mail was not sent: %C%";
constexpr std::string_view kNoClient = "Mail client not available";
constexpr std::string_view kNoClientText =
    "The mail was not sent: the desktop's mail program can only be used by a person at the screen on a "
    "desktop that has one, and no mail server is set up. Name a mail server in the request or the report set "
    "to mail by SMTP.";

std::string setting(std::string_view name) { return std::string(chars::trim(shell::textSetting(name))); }

// A text fit for one line of a message or the log: line breaks and "~" (which splits message values)
// become blanks.
std::string oneLine(std::string s) {
  std::replace_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == '~'; }, ' ');
  return s;
}

// Says why the mail was not sent, and writes it to the problem log.
void refuse(const std::string& reason) {
  const std::string text = oneLine(reason);
  shell::msgsvcverify(kNotSent, "OK", kNotSentText, "stop.bmp");
  shell::msgsvc(rt::Value::text(std::string(kNotSent)), rt::Value::text(text));
  shell::logProblem("vxsendemail: " + std::string(kNotSent) + ": " + text);
}

// The clear password of what a column keeps: a reference into the installation's secret store, else a
// protected value or an older row's clear text.
std::string clearPassword(const std::string& kept) {
  if (plat::SecretStore::isReference(kept)) return plat::mailPassword(kept);
  return shell::decrypt(rt::Value::text(kept));
}

void wipe(std::string& s) {
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

// The one address the mail goes to; empty (after saying why) when there is none.
std::optional<std::string> recipientOf(const std::string& given) {
  std::string text(chars::trim(given));
  const std::string word = chars::upper(text);
  if (text.empty() || word == "PROMPT" || word == "RECIPIENT") {
    rt::Host& host = rt::current().host();
    if (!host.keysCanArrive()) {
      refuse("the recipient must be typed in, and no one can type it in an unattended run.");
      return std::nullopt;
    }
    rt::InputRequest ask;
    ask.title = "Kelvane!";
    ask.prompt = "Send the mail to:";
    rt::InputAnswer a = host.inputBox(ask);
    text = std::string(chars::trim(a.text));
    if (!a.ok || text.empty()) {
      refuse("no recipient was given.");
      return std::nullopt;
    }
  }
  if (!plat::isMailAddress(text)) {
    refuse("\"" + text + "\" is not one mail address.");
    return std::nullopt;
  }
  return text;
}

// The mail format "M": the request's, else the report set's.
bool mailClientFormat() {
  const std::string own = setting("rq_mailfmt");
  return chars::upper(own.empty() ? setting("pf_mailfmt") : own).starts_with("M");
}

// The message in a compose window of the desktop's mail program, for the person at the screen to send.
// The recipient is passed as it is, as one argument; none (or "PROMPT") leaves the address to the person.
bool composeWithClient(const std::string& file, const std::string& recipient, const std::string& note,
                       const std::string& subject) {
  plat::ComposeRequest r;
  const std::string to(chars::trim(recipient));
  const std::string word = chars::upper(to);
  if (!to.empty() && word != "PROMPT" && word != "RECIPIENT") r.to.push_back(to);
  const std::string name(chars::trim(file));
  const bool noResults = chars::upper(name) == "NO RESULTS";
  r.subject = !chars::trim(subject).empty() ? std::string(chars::trim(subject)) : setting("rq_msgsubj");
  r.body = !note.empty() ? note : shell::textSetting("rq_msgnote");
  if (noResults) {
    if (r.subject.empty()) r.subject = "No results";
  } else {
    std::error_code ec;
    if (name.empty() || !std::filesystem::is_regular_file(name, ec)) {
      refuse("the file \"" + name + "\" does not exist.");
      return false;
    }
    r.attachment = std::filesystem::absolute(name, ec).string();
    if (r.subject.empty()) r.subject = std::filesystem::path(name).filename().string();
  }
  std::string why;
  if (!plat::composeMail(r, why)) {
    refuse(why + ".");
    return false;
  }
  return true;
}

}  // namespace

bool vxsendemail(const std::string& file, const std::string& recipient, const std::string& note,
                 const std::string& subject, bool serverOnly) {
  // The mail format "M" goes through the desktop's mail program while a person is there to send it.
  const bool clientFormat = mailClientFormat();
  if (clientFormat && !serverOnly && rt::current().host().keysCanArrive() && plat::desktopMailClientInstalled())
    return composeWithClient(file, recipient, note, subject);
  const bool fromRequest = !setting("rq_msgsvr").empty();
  const std::string prefix = fromRequest ? "rq_" : "pf_";
  const std::string serverText = setting(prefix + "msgsvr");
  if (serverText.empty()) {
    if (clientFormat) {
      shell::msgsvcverify(kNoClient, "OK", kNoClientText, "stop.bmp");
      shell::msgsvc(rt::Value::text(std::string(kNoClient)));
      shell::logProblem("vxsendemail: " + std::string(kNoClientText));
    } else {
      refuse("no mail server is set up in the request or the report set.");
    }
    return false;
  }

  std::optional<std::string> to = recipientOf(recipient);
  if (!to) return false;

  plat::MailMessage m;
  m.to.push_back({"", *to});
  m.from = {setting("rq_msgfm"), setting("rq_msgsdr")};
  if (m.from.address.empty()) m.from = {setting("pf_msgsdr"), setting("pf_msgfm")};
  if (!plat::isMailAddress(m.from.address)) {
    refuse("the sender's address \"" + m.from.address + "\" is not a mail address.");
    return false;
  }
  const std::string name(chars::trim(file));
  const bool noResults = chars::upper(name) == "NO RESULTS";
  m.subject = !chars::trim(subject).empty() ? std::string(chars::trim(subject)) : setting("rq_msgsubj");
  m.text = !note.empty() ? note : shell::textSetting("rq_msgnote");
  if (noResults) {
    if (m.subject.empty()) m.subject = "No results";
  } else {
    std::error_code ec;
    if (name.empty() || !std::filesystem::is_regular_file(name, ec)) {
      refuse("the file \"" + name + "\" does not exist.");
      return false;
    }
    try {
      m.attachFile(name);
    } catch (const plat::MailError& e) {
      refuse(e.what());
      return false;
    }
    if (m.subject.empty()) m.subject = std::filesystem::path(name).filename().string();
  }

  plat::MailServer server;
  try {
    server = plat::MailServer::fromText(serverText);
  } catch (const plat::MailError& e) {
    refuse(e.what());
    return false;
  }
  server.user = setting(prefix + "msgusr");
  try {
    server.password = clearPassword(setting(prefix + "msgpwd"));
  } catch (const std::exception&) {
    refuse("the mail password for " + server.describe() + " cannot be read.");
    return false;
  }
  plat::MailResult r = plat::sendMail(m, server);
  std::string reason = r.error;
  if (!server.password.empty())
    for (size_t at = reason.find(server.password); at != std::string::npos; at = reason.find(server.password))
      reason.replace(at, server.password.size(), "****");
  wipe(server.password);
  if (!r.sent) refuse(reason);
  return r.sent;
}

}  // namespace query
