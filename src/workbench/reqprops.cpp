/*
 * Answers questions about a request for its properties dialog: a text summary, the sample
 * picture's path, who may do what, and whether a typed name may be stored. Rights and the report
 * set's name are read from the application object the request belongs to, through its User and
 * Preference. A rename passes two gates in validateRequestName: first locks and ownership, then
 * the character rules of requestNameRules. Nothing is kept here between calls, but the ed_new and
 * ed_change settings and the request table's work area are shared with the rest of the program.
 */
#include "workbench/reqprops.h"

#include <filesystem>
#include <vector>

#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "model/opreference.h"
#include "model/partlock.h"
#include "runtime/expr/chars.h"
#include "runtime/filecase.h"
#include "runtime/functions.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"

namespace workbench {

namespace {

constexpr const char* kEol = "\r\n";
constexpr size_t kNameWidth = 15;
constexpr const char* kNotUpdated = "Request Not Updated %C%";

std::string trimmed(std::string_view s) { return std::string(shell::text::trimAll(s)); }
std::string word(const char* w) { return shell::vxmemloc(w); }

// Only the first letter of the whole text is raised: "REQUEST" gives "Request". The cast to
// unsigned char keeps toupper defined for bytes above 127.
std::string proper(std::string s) {
  s = rt::chars::lower(s);
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// Small letters fail this test, and standInNameRules does not raise them first, so it refuses
// "sales".
bool letter(char c) { return c >= 'A' && c <= 'Z'; }
bool nameChar(char c) { return letter(c) || (c >= '0' && c <= '9') || c == '_'; }

}  // namespace

std::string requestOverview(const model::orequest& request) {
  rt::ObjectRef app = request.oKelvane();
  std::string out = word("Report Set") + ": " +
                    trimmed(model::textProperty(model::objectProperty(app, "Preference"), "PreferenceName")) + kEol;
  out += word("Request") + ": " + trimmed(request.text("RequestName")) + " - " + std::string(shell::text::trimRight(request.text("Description"))) + kEol;
  out += std::string(kEol) + word("Data Items") + kEol;
  if (auto columns = request.columns()) {
    for (const rt::ObjectRef& column : columns->lines()) {
      const std::string caption = trimmed(model::textProperty(column, "Caption"));
      out += "     " + caption;
      // The dictionary is searched by caption, and only for a column without a calculation, since
      // a calculated column need not match any data item.
      if (trimmed(model::textProperty(column, "Calculation")).empty() && !model::findItemIn(app, caption))
        out += " " + word("(not found)");
      out += kEol;
    }
  }
  // Without sort lines the whole section is left out. With them the text ends without a line end;
  // the first one written by the filter part closes it.
  if (auto sorts = request.sorts(); sorts && !sorts->lines().empty()) {
    out += std::string(kEol) + word("Sorted by") + ": ";
    bool first = true;
    for (const rt::ObjectRef& line : sorts->lines()) {
      if (!first) out += ", ";
      out += trimmed(model::textProperty(line, "Caption"));
      first = false;
    }
  }
  auto filters = request.filters();
  if (!filters || filters->lines().empty()) {
    out += std::string(kEol) + kEol + word("No Filters") + kEol;
  } else {
    out += std::string(kEol) + kEol + word("Filter Conditions") + kEol;
    for (const rt::ObjectRef& line : filters->lines()) out += "     " + trimmed(model::textProperty(line, "Caption")) + kEol;
  }
  return out;
}

std::string sampleImageFile(const model::orequest& request) {
  std::string path = shell::textSetting("pg_previewpath", "OUT\\") + "\\" + trimmed(request.text("RequestName")) + ".JPG";
  std::string local;
  for (char c : path) {
    if (c == '\\') c = '/';
    // Doubled separators shrink to one. With the default folder and the request SALES, the joined
    // path has two backslashes in the middle and becomes "OUT/SALES.JPG".
    if (c == '/' && !local.empty() && local.back() == '/') continue;
    local += c;
  }
  return rt::resolveFileCase(local);
}

bool requestLocked(const model::orequest& request) {
  for (const char* lock : kLockProperties)
    if (request.flag(lock)) return true;
  return false;
}

bool userRight(const model::orequest& request, const char* right) {
  rt::ObjectRef user = model::objectProperty(request.oKelvane(), "User");
  if (!user) return false;
  rt::Value v;
  // A right the user object does not have counts as not granted.
  return user->getProperty(right, v) && model::isTrue(v);
}

bool rightInForce(const model::orequest& request, const std::string& right) {
  rt::ObjectRef set = model::objectProperty(request.oKelvane(), "Preference");
  rt::Value own;
  // The set's object holds the user's value over its own when the user overrides; the set's own is read.
  const auto* preference = dynamic_cast<const model::opreference*>(set.get());
  const bool found = preference ? preference->ownProperty(right, own) : set && set->getProperty(right, own);
  // The set comes first: a right it lacks or has switched off ends here, so a user's own right can
  // never add to what the set allows.
  if (!found || !model::isTrue(own)) return false;
  return !userRight(request, "OverridePrivileges") || userRight(request, right.c_str());
}

bool standInNameRules(std::string& name) {
  // A blank name is accepted unchanged. This also guarantees that n[0] exists in the letter test
  // below.
  if (trimmed(name).empty()) return true;
  std::string n = trimmed(name);
  for (char& c : n)
    if (c == ' ') c = '_';
  // The caller's name is rewritten before the checks, so "MY REPORT" comes back as a padded
  // "MY_REPORT", and a refused name comes back normalised too.
  name = shell::text::padRight(n, kNameWidth);
  const rt::Value who = rt::Value::text(proper(shell::textSetting("lb_request", "Request")));
  if (!letter(n[0])) {
    shell::msgsvc(rt::Value::text(" %C1%  names must start with a"), who);
    return false;
  }
  // The first character has already passed the stricter letter test. The loop stops at the first
  // bad character, so only one message appears.
  for (size_t i = 1; i < n.size(); ++i) {
    if (!nameChar(n[i])) {
      shell::msgsvc(rt::Value::text(" %C1%  names may only contain "), who);
      return false;
    }
  }
  return true;
}

bool requestNameRules(std::string& name, const std::string& stored) {
  const rt::FunctionInfo* check = rt::functions().find("VXVALNAM");
  if (!check) return standInNameRules(name);
  std::vector<rt::CallArg> args{rt::CallArg{rt::Value::text(name), nullptr, {}},
                                rt::CallArg{rt::Value::text(stored), nullptr, {}}};
  const rt::Value ok = check->fn(args);
  // The registered function may rewrite its first argument, so the name is read back from there,
  // whether or not it was accepted.
  if (args[0].value.isText()) name = args[0].value.asString();
  // Only a logical false refuses the name; a result of another type counts as acceptance.
  return !(ok.type() == rt::Type::Logical && !ok.asLogical());
}

bool mayChangePermissions(const model::orequest& request) {
  if (userRight(request, "Administrator")) return true;
  const std::string user = shell::text::upper(model::loggedOnUser());
  // Without the test for an empty user, a request with a blank owner would belong to anyone who is
  // not logged on.
  return !user.empty() && shell::text::upper(trimmed(request.text("User"))) == user;
}

void reportNotUpdated(const std::string& reason) {
  shell::msgsvcverify(kNotUpdated, "OK",
                      "The request could not be saved because %C%. Please correct the problem and try again.");
  shell::msgsvc(rt::Value::text(kNotUpdated), rt::Value::text(reason));
}

bool reloadRequest(model::orequest& request) {
  rt::WorkArea* area = rt::session().find(model::kRequestAlias);
  // Rows count from 1, so a request without a row of its own, or with one past the table's end, is
  // turned away before the area is moved.
  if (!area || !area->used() || request.nRec() < 1 || request.nRec() > area->table().recordCount()) return false;
  const int selected = rt::session().selected();
  const uint32_t former = area->eof() ? 0 : area->recno();
  // The area must stand on the request's row before loadrequest runs. The former row and selection
  // are put back whether or not the load succeeds.
  area->goTo(request.nRec());
  const bool loaded = request.loadrequest();
  if (former) area->goTo(former);
  rt::session().select(selected);
  return loaded;
}

NameCheck validateRequestName(model::orequest& request, const std::string& typed, bool administrator) {
  NameCheck result;
  std::string name = typed;
  const std::string present = request.text("RequestName");
  const bool isNew = shell::flagSetting("ed_new");
  // The owner is compared with the user who is logged on, never with the report set's user, so that a
  // locked request is renamed only by its owner, an administrator, or while it is new.
  const std::string owner = shell::text::upper(trimmed(request.text("User")));
  const std::string user = shell::text::upper(model::loggedOnUser());
  // Typing the present name again is allowed even on a locked request. Both sides are trimmed, so
  // padding alone does not count as a rename.
  const bool allowed = administrator || isNew || trimmed(name) == trimmed(present) ||
                       (!user.empty() && owner == user) || !requestLocked(request);
  if (!allowed) {
    shell::msgsvc(rt::Value::text("Can't change name"), rt::Value::text(shell::textSetting("lb_request", "Request")));
    // A refusal here leaves `error` false, because the rules were not asked; callers have to test
    // `refused` as well.
    result.refused = true;
    result.restore = present;
    return result;
  }
  // A new request passes an empty stored name, so the rules cannot accept its text merely as the
  // name already stored.
  const bool accepted = requestNameRules(name, isNew ? std::string() : present);
  // The comparison uses the name as the rules left it, and the setting is raised even when they
  // refused it.
  if (!shell::flagSetting("ed_change") && (isNew || trimmed(name) != trimmed(present)))
    shell::setSetting("ed_change", rt::Value::logical(true), false);
  if (accepted) {
    request.set("RequestName", rt::Value::text(name));
    result.applied = true;
  }
  result.error = !accepted;
  return result;
}

}  // namespace workbench
