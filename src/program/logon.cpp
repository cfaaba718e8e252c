#include "program/logon.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "model/vxapplication.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/features.h"
#include "shell/forms.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/password.h"
#include "shell/runlog.h"
#include "shell/text.h"
#include "shell/vxbatch.h"
#include "ui/logonchecks.h"

namespace program {

namespace {

using shell::text::upper;

rt::Names& names() {
  return rt::current().names();
}
std::string trimmed(std::string_view s) {
  return std::string(shell::text::trimAll(s));
}
std::string textValue(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v && !v->isArray() && v->value.isText() ? v->value.asString() : std::string();
}
void assign(std::string_view name, rt::Value v) {
  if (!names().exists(name)) names().declarePrivate(name);
  names().assign(name, std::move(v));
}
bool flagOf(const rt::Value& v) {
  return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
}

constexpr const char* kTitle = "User Login";
constexpr const char* kRefused = "invalid userid or password";
constexpr const char* kNoPassword =
    "A logon without windows needs the user's password in the environment variable KV_PASSWORD or in a "
    "file named by --password-file.";
constexpr const char* kNoUserId = "A logon without windows needs the user id: give it with --user.";

// The command table's current row (the first one at start-up).
rt::WorkArea* batchRow() {
  rt::WorkArea* batch = rt::session().find("VX_Batch");
  if (!batch) return nullptr;
  if (batch->eof()) batch->goTop();
  return batch->eof() ? nullptr : batch;
}
std::string rowText(std::string_view field) {
  rt::WorkArea* b = batchRow();
  if (!b || b->table().fieldIndex(field) < 0) return {};
  rt::Value v = b->get(field);
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}

model::vxapplication* application() {
  const rt::Variable* v = names().find("loVX");
  if (!v || v->isArray() || v->value.type() != rt::Type::Object) return nullptr;
  return dynamic_cast<model::vxapplication*>(v->value.asObject().get());
}

// The user table's row of a user id (trimmed, in capitals, matched whole); false when there is none.
bool seekUser(rt::WorkArea& users, const std::string& id) {
  for (users.goTop(); !users.eof(); users.skip())
    if (!users.deleted() && upper(trimmed(users.get("lg_userid").asString())) == id) return true;
  return false;
}

// The logged-on user's row becomes the lg_ values.
void scatterUser(rt::WorkArea& users) {
  for (const rt::FieldDef& f : users.table().fields()) {
    std::string name = f.name;
    if (upper(name).rfind("LG_", 0) == 0) assign(name, users.get(name));
  }
}

void refusalLogged(std::string_view id) {
  shell::logProblem("Logon refused for user id \"" + trimmed(id) + "\" at " + shell::logStamp());
}

// What the login window asks of the logon.
class WindowChecks : public ui::LogonChecks {
 public:
  explicit WindowChecks(LoginLogic& logic) : logic_(logic) {}
  bool check(std::string_view id, std::string_view password) override { return logic_.check(id, password); }
  int64_t pauseMs() const override { return logic_.pauseMs(); }
  bool exhausted() const override { return logic_.exhausted(); }

 private:
  LoginLogic& logic_;
};

}  // namespace

std::optional<std::string> readPasswordFile(const std::string& path, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "the password file " + path + " cannot be read";
    return std::nullopt;
  }
  if (st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    error = "the password file " + path + " may be read by others; it must be readable by its owner only";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line)) {
    error = "the password file " + path + " holds no password";
    return std::nullopt;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

bool fnOldVersion() {
  if (!shell::fileExists("VXQUEUE.DBF")) return true;
  if (rt::session().find("VXPREFER")) return false;  // a table the host passed open
  std::optional<std::string> file = shell::findFile("VXPREFER.DBF");
  if (!file) return false;
  try {
    rt::UseOptions o;
    o.alias = "VXPREFER";
    o.area = 0;
    rt::WorkArea& prefs = rt::session().use(*file, o);
    for (const rt::FieldDef& f : prefs.table().fields())
      if (upper(f.name) == "PF_DIDESC") return false;
    return true;
  } catch (const rt::Error&) {
    return false;
  }
}

bool trustedLogon() {
  return shell::vxfpsrch("TrustedLogon", rt::Value::text("OFF")) == "ON";
}

int64_t LoginLogic::pauseMs() const {
  if (failures_ < 2) return 0;
  int64_t pause = int64_t{1000} << (failures_ - 2);
  int64_t passed = rt::current().clock().steady() - lastFailure_;
  return passed >= pause || passed < 0 ? 0 : pause - passed;
}

bool LoginLogic::check(std::string_view idArg, std::string_view password) {
  // The third, fourth and fifth try come 1, 2 and 4 seconds after the failure before them.
  if (int64_t wait = pauseMs(); wait > 0) rt::current().clock().sleep(wait);
  std::string id = upper(trimmed(idArg));
  bool accepted = false;
  rt::Session& s = rt::session();
  int former = s.selected();
  rt::WorkArea* users = s.find("VX_USER");
  model::vxapplication* app = application();
  if (!id.empty() && !password.empty()) {
    // An unknown user id, or one without a password, costs the same verification as a wrong password,
    // so that neither the answer nor the time tells which user ids exist.
    std::string stored = users && seekUser(*users, id) ? trimmed(users->get("lg_passwrd").asString()) : std::string();
    // The application object's user table stands on the same row, then logs the user on.
    accepted = stored.empty() ? shell::verifyAgainstNothing(password)
                              : shell::verifyPassword(stored, password) && app && app->logonuser(id, password);
  }
  if (!accepted && app) app->logonuser(id, "");  // a refusal leaves nobody logged on
  s.select(former);
  if (accepted) {
    rt::current().get<shell::LogonSecret>().typed = std::string(password);
    return true;
  }
  ++failures_;
  lastFailure_ = rt::current().clock().steady();
  refusalLogged(idArg);
  return false;
}

bool vxlogusr() {
  auto frame = names().pushFrame();
  names().declarePrivate("lcokcan");
  names().assign("lcokcan", rt::Value::text(""));
  rt::Host& host = rt::current().host();
  LogonSource& source = rt::current().get<LogonSource>();
  LoginLogic logic;
  auto answer = [&](const char* a) { names().assign("lcokcan", rt::Value::text(a)); };
  auto clearPassword = [] {
    if (names().exists("vx_password")) names().assign("vx_password", rt::Value::text(""));
  };

  if (source.password || source.unattended) {
    // Nobody answers: one check with the user id and password the run was given, or a clear refusal.
    const bool noId = trimmed(textValue("vx_userid")).empty();
    if (noId || !source.password) {
      rt::MessageRequest box;
      box.title = kTitle;
      box.text = noId ? kNoUserId : kNoPassword;
      host.messageBox(box);
      clearPassword();
      answer("Cancel");
      return false;
    }
    bool ok = logic.check(textValue("vx_userid"), *source.password);
    clearPassword();
    if (!ok) {
      rt::WaitRequest w;
      w.text = kRefused;
      w.wait = false;
      host.waitWindow(w);
    }
    answer(ok ? "OK" : "Cancel");
    return ok;
  }

  // The window, where the run can show one; it answers lcokcan itself.
  auto checks = std::make_shared<WindowChecks>(logic);
  shell::ObjectArgs args{rt::Value::object(checks)};
  if (std::shared_ptr<shell::ShellForm> form = shell::makeForm("vxlogusr_rdf", "vxformsrdf", args)) {
    form->showModal();
    clearPassword();
    host.clearWait();  // a refusal note goes with the dialog
    return textValue("lcokcan") == "OK";
  }

  while (true) {
    rt::InputRequest idBox;
    idBox.title = kTitle;
    idBox.prompt = "User Id:";
    idBox.text = textValue("vx_userid");
    rt::InputAnswer id = host.inputBox(idBox);
    if (!id.ok) break;
    assign("vx_userid", rt::Value::text(id.text));
    rt::InputRequest passwordBox;
    passwordBox.title = kTitle;
    passwordBox.prompt = "Password:";
    passwordBox.masked = true;
    rt::InputAnswer typed = host.inputBox(passwordBox);
    if (!typed.ok) break;
    bool ok = logic.check(id.text, typed.text);
    std::fill(typed.text.begin(), typed.text.end(), '\0');
    clearPassword();
    if (ok) {
      host.clearWait();  // a refusal note of an earlier try
      answer("OK");
      return true;
    }
    rt::WaitRequest w;
    w.text = kRefused;
    w.wait = false;
    host.waitWindow(w);
    if (logic.exhausted()) break;
  }
  clearPassword();
  answer("Cancel");
  return false;
}

int fnLogIn(bool prompt) {
  if (prompt && !vxlogusr()) return -4;
  rt::WorkArea* users = rt::session().find("VX_USER");
  if (!users || users->eof()) return -4;
  bool admin = flagOf(users->get("lg_admin"));
  bool designer = flagOf(users->get("lg_design"));
  bool runtime = flagOf(users->get("lg_runtime"));
  if (admin && !designer && !runtime) {
    if (rt::WorkArea* b = batchRow()) b->replace("action", rt::Value::text("UTILITIES"));
    return 0;
  }
  // The user the logon verified: never another one named by the preference set.
  std::string verified = trimmed(users->get("lg_userid").asString());
  if (model::vxapplication* app = application()) {
    int former = rt::session().selected();
    app->setuserlogon(verified);
    rt::session().select(former);
  }
  return 0;
}

bool startupLogon() {
  rt::WorkArea* users = rt::session().find("VX_USER");
  std::string user = upper(shell::commandRowUser(rowText("user_id")));
  if (user.empty()) {
    if (fnLogIn(true) < 0) return false;
  } else {
    bool trusted = trustedLogon();
    bool known = users && seekUser(*users, user);
    // Only a trusted caller, who names users without their passwords, hears that a user id is unknown; a
    // logon with a password refuses an unknown id with the same answer as a wrong password.
    if (!known && trusted) {
      shell::vxmsgsvc(rt::Value::text("Cannot find User Id: %C1%"), rt::Value::text(user));
      return false;
    }
    if (known) scatterUser(*users);
    if (!trusted) assign("vx_userid", rt::Value::text(user));
    if (trusted) rt::current().get<shell::LogonSecret>().typed.clear();
    if (fnLogIn(!trusted) < 0) return false;
  }
  users = rt::session().find("VX_USER");
  if (users && !users->eof()) scatterUser(*users);
  assign("pg_loggedin", rt::Value::logical(true));
  shell::hook("AFTER USER LOGIN");
  // The user's report set chooses the set the main loop starts with.
  std::string misc = textValue("lg_misc");
  size_t at = misc.find("UserReportSet");
  if (at != std::string::npos) {
    size_t begin = misc.find_last_of("\r\n", at);
    begin = begin == std::string::npos ? 0 : begin + 1;
    size_t end = misc.find_first_of("\r\n", at);
    std::string line = misc.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    for (size_t p; (p = line.find("UserReportSet:")) != std::string::npos;) line.erase(p, 14);
    line = std::string(shell::text::trimRight(line));
    assign("vx_startup", rt::Value::text(line));
    if (rt::WorkArea* b = batchRow(); b && b->table().fieldIndex("prefset") >= 0) b->replace("prefset", rt::Value::text(line));
  }
  return true;
}

}  // namespace program
