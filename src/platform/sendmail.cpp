/*
 * Builds mails from the arguments and named values of a run and hands them to the mail transport.
 * Each entry point fills subject, text and attachment, then sendTo settles the recipients and send
 * picks the way out: the server, or a draft file when none is set. The failures these steps handle
 * end in a message to the user and a false result instead of an exception. Stored passwords are
 * opened just before the send, and the public functions are also registered for calls by name.
 */
#include "platform/sendmail.h"

#include <sodium.h>

#include <ctime>
#include <optional>
#include <filesystem>
#include <fstream>

#include "platform/secretstore.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace plat {
namespace {

constexpr const char* kNotSentKey = "The mail was not sent";
constexpr const char* kNotSentText = "The mail was not sent: %C%";

std::string trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A named value as text, trimmed; empty when there is no such value or it holds no text.
std::string named(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  // A missing value, an array and a value of another type all read as empty, so callers need only
  // one test for "not set".
  if (!v || v->isArray() || !v->value.isText()) return {};
  return trim(v->value.asString());
}

rt::Value call(const rt::FunctionInfo& fn, std::initializer_list<std::string> texts) {
  std::vector<rt::CallArg> args;
  for (const std::string& t : texts) args.push_back({rt::Value::text(t), nullptr, {}});
  return fn.fn(args);
}

// Says why a mail was not sent: through the message service when the program has one, else in a box.
void tell(std::string reason) {
  for (char& c : reason)
    if (c == '~') c = '-';  // "~" would split the message's values
  // Looked up at each call, so the message service is used as soon as the registry holds it.
  const rt::FunctionInfo* msgsvc = rt::functions().find("MSGSVC");
  if (msgsvc) {
    if (const rt::FunctionInfo* verify = rt::functions().find("MSGSVCVERIFY"))
      call(*verify, {kNotSentKey, "OK", kNotSentText, "stop.bmp"});
    call(*msgsvc, {kNotSentKey, reason});
    return;
  }
  rt::MessageRequest box;
  box.title = "Kelvane!";
  box.text = std::string("The mail was not sent: ") + reason;
  box.icon = rt::Icon::Stop;
  rt::current().host().messageBox(box);
}

// The output folder, as output files are placed there.
std::filesystem::path outputFolder() {
  if (const rt::FunctionInfo* add = rt::functions().find("ADDOUTPATH")) {
    // A placeholder name is sent through the path function and only the folder of the answer is
    // kept: "out\x" becomes "out/x" and then "out". Without a folder in the answer the current one
    // serves.
    std::string path = call(*add, {"x"}).asString();
    for (char& c : path)
      if (c == '\\') c = '/';
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) return folder;
  }
  return std::filesystem::current_path();
}

// The run's clock (local time) as a point in time.
std::chrono::system_clock::time_point runTime() {
  int64_t ms = rt::current().clock().now();
  rt::Ymd day = rt::ymdFromJulian(rt::julianOf(ms));
  std::tm tm{};
  tm.tm_year = day.year - 1900;
  tm.tm_mon = day.month - 1;
  tm.tm_mday = day.day;
  // The whole time of day goes into the seconds and mktime spreads it over hours and minutes:
  // 13:05:00 is 47100 seconds. Milliseconds are dropped.
  tm.tm_sec = static_cast<int>(rt::msOfDay(ms) / 1000);
  // A negative value lets mktime find out whether daylight saving time applies on that day.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Who the mail goes to: the addresses given, or those a person types when the text asks for them.
std::optional<std::vector<std::string>> recipients(const std::string& given) {
  std::string text = trim(given);
  std::string u = upper(text);
  // The words are compared in upper case, so "Prompt" and "prompt" ask as well. A cancelled or
  // blank answer gives no list at all, which sendTo reports.
  if (u.empty() || u == "PROMPT" || u == "RECIPIENT") {
    rt::InputRequest ask;
    ask.title = "Kelvane!";
    ask.prompt = "Send the mail to:";
    rt::InputAnswer a = rt::current().host().inputBox(ask);
    if (!a.ok || trim(a.text).empty()) return std::nullopt;
    text = a.text;
  }
  return splitAddresses(text);
}

// Completes the message with sender and date and returns true only when the transport reports it
// as sent. Every other way out tells the user the reason first.
bool send(MailMessage& message, const MailSettings& settings) {
  message.from = {settings.fromName, settings.fromAddress};
  message.date = runTime();
  if (settings.server.empty()) {
    // Kept for a person to send: a sender that is no address is left out of the draft.
    if (!isMailAddress(message.from.address)) message.from.address.clear();
    try {
      tell("no mail server is set up. It was written to " + writeDraft(message, outputFolder().string()) +
           " instead.");
    } catch (const MailError& e) {
      tell(std::string("no mail server is set up, and ") + e.what());
    }
    // A written draft still counts as not sent.
    return false;
  }
  MailServer server;
  try {
    server = MailServer::fromText(settings.server);
  } catch (const MailError& e) {
    tell(e.what());
    return false;
  }
  server.user = settings.user;
  try {
    // Opened only once the server text has been understood, so a draft needs neither the key file
    // nor the stored secret.
    server.password = mailPassword(settings.keptPassword);
  } catch (const SecretError& e) {
    tell("the password for " + server.describe() + " cannot be read: " + e.what());
    return false;
  }
  MailResult r = sendMail(message, server);
  // The clear password is wiped from this object as soon as the send is over, before any message
  // is shown.
  sodium_memzero(server.password.data(), server.password.size());
  if (!r.sent) tell(r.error);
  return r.sent;
}

bool sendTo(MailMessage& message, const std::string& recipient, const MailSettings& settings) {
  std::optional<std::vector<std::string>> to = recipients(recipient);
  // A cancelled question and a text without addresses are treated alike.
  if (!to || to->empty()) {
    tell("no recipient was given.");
    return false;
  }
  for (const std::string& a : *to) message.to.push_back({"", a});
  return send(message, settings);
}

}  // namespace

// One prefix supplies all five values and the sets are never mixed: a preference set with a server
// but no user does not borrow the program's user. The program's set is returned even when its
// server is empty, and send then writes a draft.
MailSettings currentMailSettings() {
  auto of = [](const char* prefix) {
    std::string p(prefix);
    // The order must follow the members of MailSettings: server, sender's name, sender's address,
    // user, password.
    return MailSettings{named(p + "msgsvr"), named(p + "msgfm"), named(p + "msgsdr"), named(p + "msgusr"),
                        named(p + "msgpwd")};
  };
  if (upper(named("rq_mailfmt")) == "S" && !named("rq_msgsvr").empty()) return of("rq_");
  if (!named("pf_msgsvr").empty()) return of("pf_");
  return of("pg_");
}

bool vxsendemail(const std::string& file, const std::string& recipient, const std::string& note,
                 const std::string& subject) {
  MailMessage m;
  std::string name = trim(file);
  bool noResults = upper(name) == "NO RESULTS";
  // The subject is the first that is not blank: the argument, the request's, then the file's name,
  // or "No results" without a file. For "out/sales.pdf" that last choice is "sales.pdf".
  m.subject = !trim(subject).empty() ? trim(subject) : named("rq_msgsubj");
  // Unlike the subject, the note is not trimmed, so a note of spaces replaces the request's.
  m.text = !note.empty() ? note : named("rq_msgnote");
  if (!noResults) {
    try {
      // Attached before the recipients are settled, so nobody is asked for an address when the
      // file cannot be attached.
      m.attachFile(name);
    } catch (const MailError& e) {
      tell(e.what());
      return false;
    }
    if (m.subject.empty()) m.subject = std::filesystem::path(name).filename().string();
  } else if (m.subject.empty()) {
    m.subject = "No results";
  }
  return sendTo(m, recipient, currentMailSettings());
}

bool vxSendReport(const std::string& recipient, const std::string& subject, const std::string& note,
                  const std::string& attachment) {
  // The values are given in the order of the members, so pcMFrom is the sender's name and
  // pcMSender the address.
  MailSettings s{named("pcMServer"), named("pcMFrom"), named("pcMSender"), named("pcMUser"), named("pcMPwd")};
  return vxSendReport(recipient, subject, note, attachment, s);
}

bool vxSendReport(const std::string& recipient, const std::string& subject, const std::string& note,
                  const std::string& attachment, const MailSettings& settings) {
  MailMessage m;
  m.subject = trim(subject);
  m.text = note;
  // A blank attachment is no error; the report then goes out as text alone.
  if (!trim(attachment).empty()) {
    try {
      m.attachFile(trim(attachment));
    } catch (const MailError& e) {
      tell(e.what());
      return false;
    }
  }
  return sendTo(m, recipient, settings);
}

// The working folder of the process is taken as the installation, here and in mailPassword. Both
// calls therefore need the same working folder, or the reference leads to a file that is not
// there.
std::string keepMailPassword(std::string_view clear, std::string_view previous) {
  return SecretStore(std::filesystem::current_path()).put(clear, previous);
}

std::string mailPassword(std::string_view kept) { return SecretStore(std::filesystem::current_path()).get(kept); }

std::string writeDraft(const MailMessage& message, const std::string& folder) {
  std::string mime = composeMime(message, MimeFor::Draft);
  // The draft is named after the first attachment: "sales.pdf" gives "sales.eml", and if that
  // exists "sales-2.eml", then "sales-3.eml". Without attachments the name starts as "Mail.eml".
  std::string stem = message.attachments.empty() ? "Mail" : std::filesystem::path(message.attachments[0].fileName).stem().string();
  std::filesystem::path path = std::filesystem::path(folder) / (stem + ".eml");
  for (int n = 2; std::filesystem::exists(path); ++n)
    path = std::filesystem::path(folder) / (stem + "-" + std::to_string(n) + ".eml");
  std::ofstream out(path, std::ios::binary);
  out << mime;
  // The flush pushes out what the stream still buffers, so a failed open or a full disk shows
  // here, before the path is returned as written.
  if (!out.flush()) throw MailError("the message cannot be written to " + path.string());
  return path.string();
}

namespace {
// A missing argument and one that is no text both become empty, which the senders read as not
// given.
std::string textArg(const std::vector<rt::CallArg>& a, size_t i) {
  return i < a.size() && a[i].value.isText() ? a[i].value.asString() : std::string();
}
// Constructing this object registers both functions. Their argument orders differ: the first takes
// file, recipient, note, subject; the second recipient, subject, note, attachment.
rt::FunctionRegistrar registrar({
    {"VXSENDEMAIL", 1, 4,
     [](std::vector<rt::CallArg>& a) {
       return rt::Value::logical(vxsendemail(textArg(a, 0), textArg(a, 1), textArg(a, 2), textArg(a, 3)));
     }},
    {"VXSENDREPORT", 4, 4,
     [](std::vector<rt::CallArg>& a) {
       return rt::Value::logical(vxSendReport(textArg(a, 0), textArg(a, 1), textArg(a, 2), textArg(a, 3)));
     }},
});
}  // namespace

}  // namespace plat
