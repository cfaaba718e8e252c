/*
 * Keeps the choices of an export and works out what its dialog shows: captions, visible parts and
 * height. Init() takes starting values from the caller's runtime variables; later changes are
 * collected in edits_, which textValue() consults before the caller's own variables. OK() checks
 * the file name, asks for a recipient when mailing, and only then assigns the edits to the caller.
 * ShowDetails() derives the layout from the mail choices, so it has to run after they change.
 */
#include "exchange/vxexp.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "exchange/exchangefile.h"
#include "platform/mailclient.h"
#include "platform/secrets.h"
#include "runtime/expr/chars.h"
#include "platform/sendmail.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/recipients.h"

namespace exchange {

namespace {

namespace fs = std::filesystem;

std::string trimAll(std::string_view s) {
  return std::string(rt::chars::trim(s));
}
using rt::chars::upper;

rt::Names& names() {
  return rt::current().names();
}
// A variable that is missing, an array or not text reads as empty, so callers need no check of
// their own.
std::string callerText(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v && !v->isArray() && v->value.isText() ? v->value.asString() : std::string();
}

// One mail address by the recipient check of the output options: a local part, "@" and a domain with a
// dot, nothing else (no list, no name part, no line break).
bool oneMailAddress(std::string_view a) {
  const std::optional<std::vector<std::string>> list = shell::recipientAddresses(a);
  // The parsed address must equal the whole input, which rejects a name part or surrounding text
  // that the parser would have dropped.
  if (!list || list->size() != 1 || list->front() != a) return false;
  return a.substr(a.rfind('@') + 1).find('.') != std::string_view::npos;
}

// The application object: the screen's oVX, else loVX.
rt::ObjectRef application() {
  rt::Runtime& run = rt::current();
  rt::Value v;
  // A screen property that is missing, not an object or null falls through to the variable.
  if (run.hasHost() && run.host().screen().getProperty("oVX", v) && v.type() == rt::Type::Object && v.asObject())
    return v.asObject();
  const rt::Variable* lo = run.names().find("loVX");
  if (lo && !lo->isArray() && lo->value.type() == rt::Type::Object) return lo->value.asObject();
  return nullptr;
}

// The mail server stored in the loaded preference set.
std::string preferenceServer() {
  rt::ObjectRef app = application();
  rt::Value pref, server;
  if (!app || !app->getProperty("Preference", pref) || pref.type() != rt::Type::Object || !pref.asObject())
    return {};
  if (!pref.asObject()->getProperty("pf_msgsvr", server) || !server.isText()) return {};
  return server.asString();
}

bool containsOutlook(std::string_view entry) {
  return upper(entry).find("OUTLOOK") != std::string::npos;
}

}  // namespace

bool desktopMailClientInstalled() { return plat::desktopMailClientInstalled(); }

// A pending edit hides the caller's variable even when the edit is not text; it then reads as
// empty.
std::string ExportDialog::textValue(std::string_view name) const {
  if (auto hit = edits_.find(std::string(name)); hit != edits_.end())
    return hit->second.isText() ? hit->second.asString() : std::string();
  return callerText(name);
}

void ExportDialog::put(std::string_view name, rt::Value v) { edits_[std::string(name)] = std::move(v); }

ExportDialog::ExportDialog() : mailClientInstalled(desktopMailClientInstalled) {
  browseFile = [](const std::string& proposed) -> std::optional<std::string> {
    rt::Runtime& run = rt::current();
    if (!run.hasHost()) return std::nullopt;
    // The proposed path is split so that the file box opens in its folder with the name filled in.
    // Without a host the answer is the same as a cancelled box.
    rt::FileRequest r;
    r.title = "Export";
    r.extensions = {std::string(kExtension)};
    const fs::path p(proposed);
    r.folder = p.has_parent_path() ? p.parent_path().string() : std::string();
    r.fileName = p.filename().string();
    return run.host().putFile(r);
  };
}

void ExportDialog::Init(const std::string& proposedPath) {
  auto flag = [](const char* name, bool fallback) {
    const rt::Variable* v = names().find(name);
    return v && !v->isArray() && v->value.type() == rt::Type::Logical ? v->value.asLogical() : fallback;
  };
  // These go straight into the fields, not through the setters, so starting values are not
  // recorded as edits. A variable that is missing or not logical gives the fallback: only the
  // folder choice starts on.
  exportDefs = flag("plDefs", false);
  folder = flag("plFolder", true);
  email = flag("plEmail", false);
  if (!trimAll(proposedPath).empty()) {
    std::error_code ec;
    fs::path full = fs::absolute(fs::path(trimAll(proposedPath)), ec);
    // If no absolute path can be formed, the trimmed text is kept as given. A blank proposal
    // leaves filePath unchanged.
    filePath = ec ? trimAll(proposedPath) : full.lexically_normal().string();
  }
  // The box comes first because ShowDetails() reads useDefault.
  setDefaultBox();
  ShowDetails();
}

// The default-settings box: ticked, with the format's ending, when the current server is the preference
// set's and a mail format is set; otherwise cleared, and without a format it cannot be ticked.
void ExportDialog::setDefaultBox() {
  const std::string format = trimAll(textValue("pf_mailfmt"));
  defaultCaption = "Use default email settings";
  defaultEnabled = true;
  // Two blank servers also count as equal, so a set with a format but no server still gets the
  // tick.
  if (trimAll(textValue("pf_msgsvr")) == trimAll(preferenceServer()) && !format.empty()) {
    useDefault = true;
    defaultCaption += upper(format) == "M" ? " (Outlook)" : " (SMTP)";
    return;
  }
  useDefault = false;
  if (format.empty()) {
    defaultCaption = kNoDefaults;
    defaultEnabled = false;
  }
}

void ExportDialog::AddServerOptions() {
  // The list is built once, which keeps an index in chosenServer valid when mail is switched off
  // and on.
  if (!servers.empty()) return;
  const std::string program = upper(trimAll(textValue("pg_mailfmt")));
  const std::string set = upper(trimAll(textValue("pf_mailfmt")));
  // The mail client is left out only when both formats are set to something other than "M"; "S"
  // with a blank still offers it.
  const bool clientWanted = program == "M" || program.empty() || set == "M" || set.empty();
  if (clientWanted && mailClientInstalled && mailClientInstalled()) servers.emplace_back(kClientEntry);
  // Added last in every case. SetupMail(), ShowDetails() and OK() identify this entry by its
  // position.
  servers.emplace_back(kServerEntry);
}

void ExportDialog::ShowServerDefault() {
  const std::string program = upper(trimAll(textValue("pg_mailfmt")));
  const std::string set = upper(trimAll(textValue("pf_mailfmt")));
  // "M" in either setting wins, so program "S" with set "M" shows Outlook.
  if (program == "M" || set == "M") serverDefault = "(Outlook)";
  else if (program == "S" || set == "S") serverDefault = "(SMTP)";
  else serverDefault = "(Unknown)";
}

void ExportDialog::SetupMail() {
  AddServerOptions();
  ShowServerDefault();
  chosenServer = 0;
  // A stored server selects the last entry: index 1 of two, or 0 when it stands alone. The list
  // must therefore be filled first.
  if (!trimAll(textValue("pf_msgsvr")).empty()) chosenServer = static_cast<int>(servers.size()) - 1;
  // Sets useDefault anew, so switching mail on again drops a tick the user had changed by hand.
  setDefaultBox();
}

void ExportDialog::ShowDetails() {
  const bool mailOn = email;
  const std::string chosen = chosenServer >= 0 && chosenServer < static_cast<int>(servers.size())
                                 ? servers[static_cast<size_t>(chosenServer)]
                                 : std::string();
  const bool serverShown = !useDefault && !containsOutlook(chosen);
  // Three sizes: smallest without mail, largest when the server fields show, and the
  // default-settings height when mail is on but those fields are hidden.
  height = !mailOn ? MinHeight : serverShown ? MaxHeight : nUseDefaultHeight;
  formatVisible = mailOn;
  serverDefaultVisible = mailOn && serverShown;
  serverFieldsVisible = mailOn && serverShown;
  // The other-server entry is the second of two, or the only one.
  serverFieldsEnabled = !servers.empty() && chosenServer == static_cast<int>(servers.size()) - 1 &&
                        servers.back() == kServerEntry;
}

void ExportDialog::setExportDefs(bool on) {
  exportDefs = on;
  put("plDefs", rt::Value::logical(on));
}

void ExportDialog::setFolder(bool on) {
  folder = on;
  put("plFolder", rt::Value::logical(on));
}

void ExportDialog::setEmail(bool on) {
  email = on;
  put("plEmail", rt::Value::logical(on));
  // The server list and its choice must exist before ShowDetails() looks at them. Switching mail
  // off keeps them and only hides the details.
  if (on) SetupMail();
  ShowDetails();
}

void ExportDialog::setUseDefault(bool on) {
  if (!defaultEnabled) return;
  useDefault = on;
  ShowDetails();
}

void ExportDialog::chooseServer(int index) {
  // An index outside the list is ignored, so the current choice stands.
  if (index < 0 || index >= static_cast<int>(servers.size())) return;
  chosenServer = index;
  ShowDetails();
}

std::string ExportDialog::mailSetting(const char* name) const {
  return textValue(name);
}

void ExportDialog::setMailSetting(const char* name, const std::string& value) {
  put(name, rt::Value::text(value));
}

void ExportDialog::setPassword(const std::string& clear) {
  // Stored sealed, like every mail password the program keeps; the clear text stays in this call only.
  try {
    // If sealing throws, put() is not reached and the password held before stays.
    put("pf_msgpwd", rt::Value::text(plat::keepMailPassword(clear, textValue("pf_msgpwd"))));
  } catch (const plat::SecretError& e) {
    rt::Runtime& run = rt::current();
    if (!run.hasHost()) return;
    rt::MessageRequest m;
    m.text = std::string("The password could not be kept: ") + e.what();
    m.title = "Export";
    m.icon = rt::Icon::Stop;
    run.host().messageBox(m);
  }
}

bool ExportDialog::hasPassword() const {
  // Tells only whether a value is kept; nothing is unsealed here.
  return !trimAll(textValue("pf_msgpwd")).empty();
}

void ExportDialog::Browse() {
  if (!browseFile) return;
  std::optional<std::string> chosen = browseFile(filePath);
  // A cancelled box or a blank answer leaves the path as it was.
  if (!chosen || trimAll(*chosen).empty()) return;
  std::error_code ec;
  fs::path full = fs::absolute(fs::path(*chosen), ec);
  filePath = ec ? *chosen : full.lexically_normal().string();
}

bool ExportDialog::OK() {
  // The file's name becomes the root element of the file, which cannot begin with a digit.
  const std::string path = trimAll(filePath);
  if (!path.empty()) {
    // Either slash ends the folder part: C:\out\3sales.xml gives 3sales.xml, which is refused. An
    // empty path skips this check.
    const size_t cut = path.find_last_of("\\/");
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
      shell::msgsvcverify(kDigitKey, "OK", "Export files must start with a character, not a number.");
      shell::msgsvc(rt::Value::text(kDigitKey));
      // Returns before any assignment, so the edits stay pending and the dialog can be corrected.
      return false;
    }
  }
  rt::Runtime& run = rt::current();
  if (email) {
    // The mail format of the chosen entry, and the user's own when none is stored: only for a mailing.
    const std::string format = servers.size() >= 2 && chosenServer == 0 ? "M" : "S";
    // "M" needs both entries in the list and the first one chosen; in a list of one, index 0 is
    // the server entry and gives "S".
    put("pf_mailfmt", rt::Value::text(format));
    if (rt::ObjectRef app = application()) {
      rt::Value stored;
      // Only a blank or non-text user setting is filled in; a format the user already has is kept.
      if (app->callMethod("getusersetting", {rt::Value::text("EMAIL FORMAT")}, stored) &&
          (!stored.isText() || trimAll(stored.asString()).empty())) {
        rt::Value done;
        app->callMethod("setusersetting", {rt::Value::text("EMAIL FORMAT"), rt::Value::text(format)}, done);
      }
    }
    // The recipient: one mail address, asked again until it is one; a cancelled box gives none.
    std::string to;
    // Without a host the loop does not run, and the recipient stays empty as after a cancel; OK
    // still completes in both cases.
    while (run.hasHost()) {
      rt::InputRequest r;
      r.prompt = "Enter email address";
      r.title = "Export";
      rt::InputAnswer a = run.host().inputBox(r);
      if (!a.ok) break;
      const std::string typed = trimAll(a.text);
      if (oneMailAddress(typed)) {
        to = typed;
        break;
      }
      rt::MessageRequest m;
      m.text = "\"" + typed + "\" is not one mail address. Type one address, such as name@example.org.";
      m.title = "Export";
      m.buttons = rt::Buttons::Ok;
      run.host().messageBox(m);
    }
    put("pcMailTo", rt::Value::text(to));
  }
  // What the boxes changed reaches the caller only now.
  for (auto& [name, value] : edits_) names().assign(name, value);
  // Cleared after the assignment, so later reads come from the caller's variables and a second OK
  // does not assign old values again.
  edits_.clear();
  cRetVal = path;
  return true;
}

}  // namespace exchange
