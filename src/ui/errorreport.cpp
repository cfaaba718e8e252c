/*
 * Gathers an error's details from the program's settings, writes them to the error log and mails
 * them to support. Init comes first: it fills the public fields the dialog shows and appends the
 * log entry and the variable listing. The user may then change name, email and comments, and
 * subject, note and recipient read those fields at the moment of sending. sendPressed runs the
 * whole send, while each button ends by putting its choice in err_opt. The helpers at the top turn
 * missing objects and properties into empty results, so a report can still be built from
 * incomplete data.
 */
#include "ui/errorreport.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/array.h"
#include "shell/handlers.h"
#include "shell/msgsvc.h"
#include "shell/runlog.h"
#include "shell/text.h"
#include "shell/values.h"

namespace ui {

namespace {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

constexpr const char* kCrLf = "\r\n";
constexpr const char* kDefaultSupport = "support@kelvane.example";

rt::Names& names() { return rt::current().names(); }

std::string setting(std::string_view name) { return shell::textSetting(name); }

// A property of a run-time object; undefined when it has none.
rt::Value property(const rt::ObjectRef& o, std::string_view name) {
  // A null object also gives an undefined value, so look-ups can be chained without a check at
  // each step.
  rt::Value v;
  if (o) o->getProperty(name, v);
  return v;
}

rt::ObjectRef objectOf(const rt::Value& v) {
  return v.type() == rt::Type::Object && !v.isNull() ? v.asObject() : nullptr;
}

std::string textOf(const rt::Value& v) {
  if (v.isText()) return v.asString();
  // Numbers are written without decimals and lose the padding of the 20 character width. Null
  // numbers and other types give empty text.
  if (v.isNumeric() && !v.isNull()) return std::string(trimAll(rt::strNumber(v.asNumber(), 20, 0)));
  return {};
}

// The captions of a collection's entries that are objects.
std::vector<std::string> captions(const rt::ObjectRef& request, std::string_view collectionName) {
  std::vector<std::string> out;
  rt::ObjectRef collection = objectOf(property(request, collectionName));
  if (!collection) return out;
  rt::Value count = property(collection, "Count");
  // A Count that is missing, null or not a number becomes 0, and the loop does not run.
  int n = count.isNumeric() && !count.isNull() ? static_cast<int>(count.asNumber()) : 0;
  // Items is asked with numbers from 1 to Count, not from 0.
  for (int i = 1; i <= n; ++i) {
    rt::Value item;
    if (!collection->callMethod("Items", {rt::Value::number(i)}, item)) continue;
    rt::ObjectRef entry = objectOf(item);
    if (!entry) continue;  // not an object: skipped
    // An entry without a caption still adds an empty string, so it counts in the total that
    // getreqdef writes.
    out.push_back(textOf(property(entry, "Caption")));
  }
  return out;
}

// A heading and its entries; an empty list leaves the heading without its trailing blank.
std::string listLine(std::string heading, const std::vector<std::string>& entries, const char* separator) {
  std::string line = heading;
  // The separator goes between entries only: A and B with "," after "Data Items: " give "Data
  // Items: A,B".
  for (size_t i = 0; i < entries.size(); ++i) line += (i ? separator : "") + entries[i];
  if (entries.empty() && !line.empty() && line.back() == ' ') line.pop_back();
  return line + "\r";
}

// A value as the listing writes it.
std::string listed(const rt::Value& v) {
  // Tested before the type, so that a null of any type is written the same way.
  if (v.isNull()) return ".NULL.";
  switch (v.type()) {
    case rt::Type::Text:
    case rt::Type::Memo: return "\"" + v.asString() + "\"";
    case rt::Type::Logical: return v.asLogical() ? ".T." : ".F.";
    case rt::Type::Object: return "(object)";
    case rt::Type::Undefined: return "(undefined)";
    case rt::Type::Blob: return "(" + std::to_string(v.asString().size()) + " bytes)";
    default: return rt::displayText(v, rt::current().sets());
  }
}

std::string scopeName(rt::Scope s) {
  switch (s) {
    case rt::Scope::Public: return "Pub";
    case rt::Scope::Local: return "Local";
    default: return "Priv";
  }
}

std::string padded(std::string s, size_t width) {
  // Longer text is not cut; the blank added at the end keeps it apart from the next column.
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s + " ";
}

constexpr const char* kMasked = "********";

// The empty name makes the deny list judge the text alone; memoryListing checks names separately.
bool secretText(const rt::Value& v) { return v.isText() && shell::isCredential("", v.asString()); }

void tell(const std::string& text, rt::Icon icon, const std::string& title) {
  rt::MessageRequest box;
  box.text = text;
  box.icon = icon;
  box.title = title;
  rt::current().host().messageBox(box);
}

rt::ObjectRef application() {
  // Null when loVX is missing, an array or not an object. Init and sendPressed then do without the
  // stored e-mail address and the user's rights.
  const rt::Variable* v = names().find("loVX");
  return v && !v->isArray() ? objectOf(v->value) : nullptr;
}

}  // namespace

std::string ErrorReport::machineUser() {
  std::string user;
  passwd entry{};
  passwd* found = nullptr;
  std::vector<char> buffer(4096);
  // getpwuid_r returns 0 even when the user has no entry, so `found` is tested too. The name it
  // points to lies in `buffer` and is copied before that goes away.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) user = found->pw_name;
  if (user.empty())
    if (const char* n = std::getenv("LOGNAME")) user = n;
  return user;
}

std::string ErrorReport::getreqdef(const rt::Value& value) {
  rt::ObjectRef request = objectOf(value);
  if (!request) return {};
  std::string out = textOf(property(request, "RequestType")) + " Request Output to " +
                    textOf(property(request, "SendTo")) + "\r";
  rt::Value hide = property(request, "HideDetail");
  // Only a logical true adds the line; a missing or null HideDetail counts as showing the detail.
  if (hide.type() == rt::Type::Logical && !hide.isNull() && hide.asLogical()) out += "Not showing Detail\r";
  std::vector<std::string> items = captions(request, "DataItems");
  for (std::string& c : items) c = std::string(trimRight(c));
  out += "Total Data Items: " + std::to_string(items.size()) + "\r";
  out += listLine("Data Items: ", items, ",");
  out += listLine("Sort/Group: ", captions(request, "Sorts"), ",");
  out += listLine("Filters : ", captions(request, "Filters"), "\r");
  std::vector<std::string> groups = captions(request, "GroupFilters");
  // Unlike the lists above, which keep their heading when empty, this one is left out altogether.
  if (!groups.empty()) out += listLine("Group Filters : ", groups, "\r");
  return out;
}

std::string ErrorReport::logEntry(const std::string& text, const std::string& program, int line,
                                  const std::string& stamp) {
  // The leading CR LF sets the entry apart from what the log already holds.
  return std::string(kCrLf) + "Timestamp: " + stamp + kCrLf + "Error: " + text + "\r" + "Program: " + program + kCrLf +
         "Line: " + std::to_string(line) + kCrLf;
}

std::string ErrorReport::memoryListing() {
  std::string out;
  rt::Names& n = names();
  size_t count = 0;
  for (const std::string& name : n.visible("*")) {
    const rt::Variable* v = n.find(name);
    // A name that can't be found again is neither listed nor counted in the summary.
    if (!v) continue;
    ++count;
    // A name on the deny list masks every element of an array; otherwise each element is judged by
    // its own text.
    bool secretName = shell::isCredential(name);
    std::string head = padded(name, 20) + padded(scopeName(n.scopeOf(name)), 6);
    if (v->isArray()) {
      const rt::Array& a = *v->array;
      out += head + "A" + kCrLf;
      for (size_t i = 0; i < a.items().size(); ++i) {
        const rt::Value& e = a.items()[i];
        // In an array of 3 columns the element at index 4 is written as "2,2"; with no columns it
        // is written as "5".
        std::string at = a.cols() ? std::to_string(i / a.cols() + 1) + "," + std::to_string(i % a.cols() + 1)
                                  : std::to_string(i + 1);
        // The type letter is written even when the value is masked.
        out += "   ( " + at + " )  " + std::string(1, e.typeLetter()) + "  " +
               (secretName || secretText(e) ? kMasked : listed(e)) + kCrLf;
      }
      continue;
    }
    bool secret = secretName || secretText(v->value);
    out += head + std::string(1, v->value.typeLetter()) + "  " + (secret ? kMasked : listed(v->value)) + kCrLf;
  }
  out += std::to_string(count) + " variables defined" + kCrLf;
  return out;
}

// The order matters: the comments need the error settings read first, the Continue button needs
// the administrator flag, and the log entry must be written before the listing that belongs to it.
void ErrorReport::Init(const ActiveForm& form) {
  errText = setting("err_text");
  errProgram = setting("err_program");
  errStack = setting("err_stack");
  errLine = static_cast<int>(shell::numberSetting("err_lineno"));
  suggestion = upper(trimAll(errProgram)) == "VXER";
  // 1. the request box when a request is current
  showRequestBox = !trimAll(setting("rq_name")).empty();
  // 3. the comments, when a form was active
  comments.clear();
  // Emptied before the form is looked at, so nothing from an earlier Init remains when no form was
  // active.
  requestBlock_.clear();
  if (form.exists) {
    rt::Session& s = rt::session();
    std::string first;
    // The field is read only when the work area is open, stands on a record and has that column.
    // Otherwise the request name stays empty, and below the report set stays "Unknown".
    if (rt::WorkArea* requests = s.find("Rpt_Rqst"); requests && !requests->eof() &&
                                                      requests->table().fieldIndex("rq_name") >= 0)
      first = std::string(trimRight(requests->get("rq_name").asString()));
    std::string set = "Unknown";
    if (rt::WorkArea* prefs = s.find("VXPREFER"); prefs && !prefs->eof() && prefs->table().fieldIndex("pf_name") >= 0)
      set = std::string(trimRight(prefs->get("pf_name").asString()));
    comments = first + " (Report Set: " + set + ")" + kCrLf;
    std::string alias;
    // The selected area may have no table open; the alias is then written empty.
    if (auto it = s.areas().find(s.selected()); it != s.areas().end() && it->second) alias = it->second->alias();
    comments += "Current Alias " + alias + kCrLf;
    comments += "Currently in " + form.caption + " screen" + kCrLf;
    if (form.request) {
      // Kept exactly as it is added to the comments, because note() searches for this same text to
      // take the definition out again.
      requestBlock_ = std::string(kCrLf) + std::string(30, '-') + kCrLf + getreqdef(rt::Value::object(form.request)) + kCrLf;
      comments += requestBlock_;
    }
    comments += errStack;
  }
  // 4, 5. who reports
  name = machineUser();
  // Stays empty unless the application returns a stored address that is more than blanks.
  email.clear();
  if (rt::ObjectRef app = application()) {
    rt::Value mail;
    if (app->callMethod("getusersetting", {rt::Value::text("DefaultUserEmail")}, mail) && mail.isText() &&
        !trimAll(mail.asString()).empty())
      email = mail.asString();
    rt::ObjectRef user = objectOf(property(app, "User"));
    // Without a User object the property is undefined, and the user counts as no administrator.
    rt::Value admin = property(user, "Administrator");
    administrator = admin.type() == rt::Type::Logical && !admin.isNull() && admin.asLogical();
  } else {
    administrator = false;
  }
  // 6. the log entry
  cErrorMsg = logEntry(errText, errProgram, errLine, shell::logStamp());
  std::ofstream log(shell::errorLogFile(), std::ios::binary | std::ios::app);
  log << cErrorMsg;
  // 7. the mode
  if (suggestion) {
    // A suggestion begins with an empty comment field, so the context gathered above is dropped,
    // and Continue is hidden.
    comments.clear();
    requestBlock_.clear();
    continueShown = false;
  } else {
    continueShown = application() && administrator;
  }
  // 8. the time-out
  double timeout = shell::numberSetting("vx_timeout");
  // Zero or a negative setting gives 0; a fraction of a second is cut off.
  timeoutSeconds = timeout > 0 ? static_cast<int>(timeout) : 0;
  // 9. the listing
  log << memoryListing();
  log.flush();
}

void ErrorReport::exitPressed() { shell::setSetting("err_opt", rt::Value::text("CANCEL")); }

// Also the choice when the dialog's timer fires, and after sending when the report is a suggestion
// or the user is an administrator.
void ErrorReport::continuePressed() { shell::setSetting("err_opt", rt::Value::text("IGNORE")); }

std::string ErrorReport::recipient() const {
  std::string to(trimAll(setting("vx_supportemail")));
  // pg_supportemail is asked only when vx_supportemail is blank, with the built-in address as its
  // fallback.
  if (to.empty()) to = shell::textSetting("pg_supportemail", kDefaultSupport);
  return to;
}

std::string ErrorReport::subject() const {
  std::string who(trimAll(name));
  // The name field can be blanked by the time of sending; the login name then stands in.
  if (who.empty()) who = machineUser();
  return who + " - " + (suggestion ? "Kelvane! User Suggestion" : "Kelvane! User Problem");
}

std::string ErrorReport::note() const {
  std::string version = setting("vx_version");
  std::string out = std::string("Error Report: ") + kCrLf + "Version : " + (version.empty() ? "Unknown" : version) +
                    kCrLf + std::string(trimRight(errText)) + kCrLf + std::string(trimRight(name)) + " " +
                    std::string(trimRight(email)) + kCrLf;
  if (!suggestion) out += std::string("<p>") + kCrLf + std::string(trimRight(errProgram)) + " ( " + std::to_string(errLine) + ")";
  // A copy, so that leaving out the definition changes only the mail and note() can be called
  // again with the other choice.
  std::string typed = comments;
  // A cleared "Include request definition" box leaves the definition out of the report.
  if (!includeRequest && !requestBlock_.empty())
    if (size_t at = typed.find(requestBlock_); at != std::string::npos) typed.erase(at, requestBlock_.size());
  out += std::string("<p>") + kCrLf + typed;
  return out + cErrorMsg;
}

bool ErrorReport::sendreport(Sender sender) {
  rt::Host& host = rt::current().host();
  rt::WaitRequest notice;
  notice.text = "Sending error report to support...";
  // The notice must not wait for a key, or the send below would be held up until the user
  // answered.
  notice.wait = false;
  host.waitWindow(notice);
  // The mail settings go to the sender as arguments, never as named values of the run.
  std::string format = setting("pg_mailfmt");
  plat::MailSettings settings{std::string(trimAll(setting("pg_msgsvr"))),
                              shell::textSetting("pg_msgfm", "Kelvane!"), shell::textSetting("pg_msgsdr", "Kelvane!"),
                              setting("pg_msgusr"), setting("pg_msgpwd")};
  (void)format;  // the one way to send here is SMTP
  // The log goes along as a file, with the entry and listing that Init appended; the path is made
  // absolute so it does not depend on the working directory.
  std::string attachment = std::filesystem::absolute(shell::errorLogFile()).string();
  // An empty Sender tests false, and the platform's own mailer is used.
  bool sent = sender ? sender(recipient(), subject(), note(), attachment, settings)
                     : plat::vxSendReport(recipient(), subject(), note(), attachment, settings);
  // The notice is taken down before either message box comes up.
  host.clearWait();
  if (sent) {
    tell("Thank you for submitting your report.", rt::Icon::Information, "");
  } else {
    tell("There was a problem communicating with the server. Please try again later or email " +
             shell::textSetting("pg_reportemail", kDefaultSupport) + " with the details.",
         rt::Icon::Information, "");
  }
  return sent;
}

// The address is stored before the send, so it is handed to the application even when mailing
// fails.
void ErrorReport::sendPressed(Sender sender) {
  if (!trimAll(email).empty())
    if (rt::ObjectRef app = application()) {
      rt::Value ignored;
      app->callMethod("setusersetting", {rt::Value::text("DefaultUserEmail"), rt::Value::text(email)}, ignored);
    }
  // The result is not used here: sendreport has told the user, and the dialog's choice is the same
  // either way.
  sendreport(std::move(sender));
  if (suggestion) {
    continuePressed();
  } else if (!administrator) {
    exitPressed();
  } else {
    continuePressed();  // an administrator goes back to the program
  }
}

}  // namespace ui
