/*
 * Opens shared tables, locks and appends records, and locates files, turning engine errors into
 * retries or a false or zero result. An open in vxnetuse hands its errors to vxneterr, which may
 * ask the user through the message service and answers with a level; only NetRetry lets the loop
 * go on. vxnetapn builds on vxnetrlk for its row locks, and vxuserfl runs evalparens, then
 * vxlocfil when the file is not at the given path, then vxnetuse. They work on the session's
 * selected work area and its settings, so several put back what they changed. The registrars at
 * the end expose four of them as functions of the language.
 */
#include "shell/netuse.h"

#include <charconv>
#include <filesystem>
#include <vector>

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/condition.h"
#include "runtime/session/session.h"
#include "shell/environment.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/runlog.h"
#include "shell/shipped.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"

namespace shell {

namespace {

using text::trimAll;
using text::trimRight;
using text::upper;

rt::Names& names() { return rt::current().names(); }

constexpr ShippedMessage kViewRefused{"A view of a database cannot be",
                                      "A view of a database cannot be opened here: %C1% is a view, which this "
                                      "program does not build."};

// Waits until the clock's second changes: at most one second.
void waitForNextSecond() {
  rt::Clock& clock = rt::current().clock();
  // At 250 ms into a second this sleeps 750 ms; exactly on a second it sleeps the full 1000.
  int64_t ms = clock.now() % 1000;
  clock.sleep(1000 - ms);
}

// A message answer that means yes, whatever kind of answer its row gives.
bool isYes(const rt::Value& v) {
  // The answer's type depends on the kind set in the message row, which a site can edit, so
  // logical, text and numeric answers are all understood. Any other type, such as an empty value,
  // counts as no.
  if (v.type() == rt::Type::Logical) return v.asLogical();
  if (v.isText()) return upper(trimAll(v.asString())) == "YES";
  if (v.isNumeric()) return v.asNumber() == 6;  // the message-box code of Yes
  return false;
}

void message(std::string_view key, std::string_view values = {}) {
  msgsvc(rt::Value::text(std::string(key)), values.empty() ? rt::Value() : rt::Value::text(std::string(values)));
}

// The ask rows this file shows, with texts of their own, added when the table does not have them yet.
void verifyQuestions() {
  // With Yes as the first button, a captured message answers "try again" here; the callers'
  // attempt counts are what end such a run.
  msgsvcverify(" %C1%  is in use by another.  ", "YN", "%C1% is in use by another user.|Try again?", "");
  // No is the first (default) button, so that an unattended run does not wait for ever.
  msgsvcverify("Unable to get access to the re", "NY", "Unable to get access to the record.|Try again?", "");
  // A TEXT row is not a question: vxnetrlk takes the text it returns and shows it in its own wait
  // window.
  msgsvcverify(" %C1%  Time:  %C2% ", "TEXT", " %C1%  Time:  %C2% ", "");
}

// The engine's error numbers that mean the file or record is held by someone.
bool inUse(int n) {
  // A denied access is treated like a file held by someone, so it too leads to the retry question.
  return n == rt::err::FileInUse || n == rt::err::FileInUseByOther || n == rt::err::RecordInUseByOther ||
         n == rt::err::AccessDenied;
}

// Parses "3, 7" into {3, 7}. A part that is empty, zero, signed, not a number or too big for 32
// bits raises InvalidArgument, so no partly read list is ever locked; a comma at the very end is
// accepted, and empty text gives an empty list.
std::vector<uint32_t> recordList(std::string_view records) {
  std::vector<uint32_t> out;
  std::string_view rest = records;
  while (!rest.empty()) {
    size_t comma = rest.find(',');
    std::string_view part = trimAll(rest.substr(0, comma));
    uint32_t n = 0;
    auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    if (ec != std::errc() || p != part.data() + part.size() || n == 0) throw rt::Error(rt::err::InvalidArgument);
    out.push_back(n);
    if (comma == std::string_view::npos) break;
    rest = rest.substr(comma + 1);
  }
  return out;
}

}  // namespace

// Sets `level` for the caller's retry loop. NetRetry comes only from a yes to the in-use question;
// each other error gives up, a missing file without any message.
void vxneterr(int& level, int errorNumber, std::string_view errorText, std::string_view shownAlias, bool noretry) {
  level = NetOk;
  if (errorNumber == rt::err::FileNotFound) {
    level = NetGiveUp;
  } else if (inUse(errorNumber)) {
    // Tested before the table check and the question, so a caller that wants no retry sees no box
    // at all.
    if (noretry) {
      level = NetGiveUp;
      return;
    }
    if (!rt::session().find("VXMSGSVC")) {
      // Without the message table the message service cannot ask.
      rt::MessageRequest notice;
      notice.text = "Can't open Messages table.";
      notice.title = "Kelvane!";
      rt::current().host().messageBox(notice);
      level = NetGiveUp;
      return;
    }
    verifyQuestions();
    // The value fills %C1%: for alias CUST a held record reads "Record in CUST is in use by
    // another user.", while a held file gets just the name.
    std::string value = (errorNumber == rt::err::RecordInUseByOther ? "Record in " : " ") + std::string(shownAlias);
    level = isYes(msgsvc(rt::Value::text(" %C1%  is in use by another.  "), rt::Value::text(value))) ? NetRetry
                                                                                                      : NetGiveUp;
  } else if (errorNumber == rt::err::TooManyFiles) {
    message("TOO MANY FILES OPEN");
    level = NetGiveUp;
  } else if (errorNumber == 28) {
    message("TOO MANY INDICES OPEN");
    level = NetGiveUp;
  } else {
    message("%C1% Generic network error", errorText);
    level = NetGiveUp;
  }
}

// Returns true once the table is open and its tag, if one was given, is set. `wait` counts
// attempts, not seconds, and each further attempt needs NetRetry from vxneterr.
bool vxnetuse(std::string_view fileArg, const NetUseOptions& o) {
  std::string file = upper(trimAll(fileArg));
  if (file.empty()) return false;
  if (file.find_first_of("[]") != std::string::npos) {
    if (!o.quiet) message("No Brackets in filenames");
    return false;
  }
  // A table of a database container opens from its file; a view, which holds a statement and no
  // file, is not built here.
  std::string memberFile;
  // When the container gives no member, or a member without a file, memberFile stays empty and the
  // name goes through the ordinary file search below.
  if (file.find('!') != std::string::npos) {
    if (const std::optional<ContainerMember> member = containerMember(trimAll(fileArg), true)) {
      if (member->view) {
        if (!o.quiet) showShipped(kViewRefused, std::string(trimAll(fileArg)));
        return false;
      }
      memberFile = member->file;
    }
  }
  rt::Session& s = rt::session();
  // Frees the alias first, since this session's own open table under that name would stand in the
  // way of an exclusive open.
  if (o.exclusive && !o.alias.empty())
    if (rt::WorkArea* open = s.find(o.alias)) s.close(open->number());

  // The file as this platform spells it: the stored name may differ from the file's in letter case.
  std::string path = !memberFile.empty() ? memberFile
                                         : findFile(file).value_or(findFile(std::string(trimAll(fileArg))).value_or(file));
  // "CUST" becomes the found CUST.DBF; when there is none the bare name is kept and the open
  // itself reports the error.
  if (std::filesystem::path(path).extension().empty())
    if (auto withDbf = findFile(path + ".DBF")) path = *withDbf;

  int attempts = o.wait > 0 ? o.wait : 1;
  std::string shown = o.alias;
  while (attempts-- > 0) {
    int level = NetOk;
    try {
      rt::UseOptions use;
      use.alias = o.alias;
      use.exclusive = o.exclusive;
      use.readOnly = !o.update;
      use.again = o.again;
      rt::WorkArea& area = s.use(path, use);
      // An error from setOrder lands in the same handler as a failed open.
      if (!o.tag.empty()) area.setOrder(o.tag);
      return true;
    } catch (const rt::Error& e) {
      vxneterr(level, e.number(), e.message(), shown, o.noretry);
    }
    if (level != NetRetry) return false;
    // `attempts` is already counted down here: with a wait of 3 it reads 2, 1, 0, so there is a
    // pause after the first two failures and none after the last.
    if (attempts > 0) waitForNextSecond();
  }
  return false;
}

// Tries at once, then once after each wait window of up to two seconds, so the default 30 steps
// last about a minute before the user is asked whether to go on. Returns whether the lock is held.
bool vxnetrlk(int steps, std::string_view records, std::string_view aliasArg, std::string_view waitTextArg) {
  if (steps <= 0) steps = 30;
  std::string waitText = waitTextArg.empty() ? "Waiting for another user to release this record!"
                                             : std::string(waitTextArg);
  rt::Session& s = rt::session();
  rt::WorkArea* area = aliasArg.empty() ? &s.current() : s.find(aliasArg);
  // Empty `records` means the current record, which does not exist at end of file; with an
  // explicit list the position does not matter.
  if (!area || !area->used() || (records.empty() && area->eof())) {
    message("No database to lock a record f");
    return false;
  }
  std::vector<uint32_t> list = records.empty() ? std::vector<uint32_t>{area->recno()} : recordList(records);
  // The position is compared anew on each attempt; the current record alone takes the plain lock,
  // anything else the list form.
  auto attempt = [&] { return list.size() == 1 && list[0] == area->recno() ? area->rlock() : area->rlock(list); };
  if (attempt()) return true;

  verifyQuestions();
  rt::Host& host = rt::current().host();
  bool locked = false;
  for (;;) {
    for (int left = steps; left > 0 && !locked; --left) {
      rt::WaitRequest wait;
      // The "~" separates the two values, the waiting text for %C1% and the steps left for %C2%.
      wait.text = msgsvc(rt::Value::text(" %C1%  Time:  %C2% "), rt::Value::text(waitText + "~" + std::to_string(left)))
                      .asString();
      if (wait.text.empty()) wait.text = " " + waitText + "  Time:  " + std::to_string(left) + " ";
      wait.timeoutMs = 2000;
      rt::WaitAnswer answer = host.waitWindow(wait);
      // Esc ends only this countdown; the question below still follows, and a yes starts again
      // from the full number of steps.
      if (answer.key == rt::key::Esc) break;
      locked = attempt();
    }
    if (locked) break;
    if (!isYes(msgsvc(rt::Value::text("Unable to get access to the re")))) break;
  }
  // Reached with or without the lock, so the last wait window does not stay on screen.
  host.clearWait();
  return locked;
}

// Returns the number of a blank row that this session has locked, or 0. A deleted row is reused
// first if `reuse` allows it, otherwise one is appended; the caller must release the lock.
uint32_t vxnetapn(bool reuse, std::optional<std::string> blankKey) {
  rt::Runtime& run = rt::current();
  rt::Session& s = rt::session();
  rt::WorkArea& area = s.current();
  rt::Table& table = area.table();
  const int wait = waitCount();

  // A row given back is blank in every field (memos emptied) and not deleted.
  auto blankOut = [&](uint32_t recno) {
    area.goTo(recno);
    const auto& fields = table.fields();
    std::vector<std::pair<int, rt::Value>> values;
    for (size_t i = 0; i < fields.size(); ++i) {
      // A nullable field is set to null, any other to the empty value of its type.
      const rt::FieldDef& f = fields[i];
      values.emplace_back(static_cast<int>(i), f.nullable ? rt::Value::null(static_cast<rt::Type>(f.type))
                                                          : rt::Value::emptyOf(static_cast<rt::Type>(f.type)));
    }
    // The values are replaced before the recall, so the row is still marked deleted while its old
    // contents are being overwritten.
    area.replace(values);
    area.recall();
  };
  auto lockIt = [&](uint32_t recno) {
    // Tries quietly first; only a row held by another brings up the wait window and question of
    // vxnetrlk.
    area.goTo(recno);
    return area.rlock() || vxnetrlk(wait, std::to_string(recno));
  };

  if (table.recordCount() == 0) {
    if (!area.flock()) return 0;
    uint32_t recno = 0;
    try {
      area.appendBlank();
      recno = area.recno();
    } catch (const rt::Error&) {
      area.unlock();
      return 0;
    }
    // The unlock must come before lockIt: the other way round it would release the new row's lock
    // as well.
    area.unlock();
    return lockIt(recno) ? recno : 0;
  }

  if (reuse) {
    bool deletedWas = run.sets().deleted;
    // With this setting on, movement would pass over deleted rows, the very ones the search is
    // for.
    run.sets().deleted = false;
    uint32_t found = 0;
    std::string keyExpr;
    if (!area.order().name().empty()) {
      try {
        // An order whose key cannot be read leaves keyExpr empty, and the search then goes through
        // the whole table by position.
        keyExpr = rt::evaluate("KEY()").asString();
      } catch (const rt::Error&) {
        keyExpr.clear();
      }
    }
    if (!keyExpr.empty()) {
      rt::Computed key = rt::Computed::fromText(keyExpr);
      // Without a blankKey the blank is as many spaces as the key has characters at the current
      // row, so a 10-character key gives 10 spaces.
      std::string blank = blankKey.value_or(std::string(key.eval().isText() ? text::charCount(key.eval().asString()) : 0, ' '));
      rt::Order& order = area.order();
      for (uint32_t r = order.first(); r != 0 && !found; r = order.next(r)) {
        area.goTo(r);
        rt::Value k = key.eval();
        std::string kt = k.isText() ? k.asString() : std::string();
        // Both sides are trimmed on the right, so "A  " equals "A". A deleted row that still has a
        // different key is passed over, and a key that is not text compares as blank.
        if (trimRight(kt) != trimRight(blank) || !area.deleted()) continue;
        // A row whose lock is not obtained leaves `found` at 0 and the walk moves on to the next.
        if (lockIt(r)) found = r;
      }
    } else {
      // The skip still runs after a hit, leaving the pointer one row past it; blankOut therefore
      // goes back to `found` by number.
      for (area.goTop(); !area.eof() && !found; area.skip())
        if (area.deleted() && lockIt(area.recno())) found = area.recno();
    }
    run.sets().deleted = deletedWas;
    if (found) {
      blankOut(found);
      return found;
    }
  }

  // A new row, its lock retried a bounded number of times; a row that cannot be had is not left behind.
  int savedReprocess = run.sets().reprocess;
  run.sets().reprocess = 100;
  uint32_t recno = 0;
  // A wait count of 0 still gives one try.
  for (int tries = std::max(1, wait); tries > 0 && recno == 0; --tries) {
    try {
      area.appendBlank();
      recno = area.recno();
    } catch (const rt::Error& e) {
      int level = NetOk;
      vxneterr(level, e.number(), e.message(), area.alias(), false);
      if (level != NetRetry) break;
      rt::current().clock().sleep(1000);
    }
  }
  run.sets().reprocess = savedReprocess;
  if (recno == 0) return 0;
  // Here the lock is only tried, about once a second, with no window or question.
  for (int tries = std::max(1, wait); tries > 0; --tries) {
    area.goTo(recno);
    if (area.rlock()) return recno;
    rt::current().clock().sleep(1000);
  }
  try {
    // The failed row is marked deleted, which also lets a later call with `reuse` pick it up.
    area.deleteRecord();
  } catch (const rt::Error&) {
    logProblem("A row appended to " + area.alias() + " could not be locked or removed: record " + std::to_string(recno));
  }
  return 0;
}

// In a table of 10 rows, record 12 goes to the last row and then past it to end of file, or stays
// on row 10 with "NO EOF". An empty table or a record below 1 leaves the pointer where it was.
void vxgorecn(int64_t record, std::string_view noEof) {
  rt::WorkArea& area = rt::session().current();
  uint32_t count = area.table().recordCount();
  if (count == 0 || record <= 0) return;
  // Compared in 64 bits, so a huge record number cannot wrap; the cast below is then within range.
  if (record <= static_cast<int64_t>(count)) {
    area.goTo(static_cast<uint32_t>(record));
    return;
  }
  area.goBottom();
  if (upper(trimAll(noEof)) != "NO EOF" && !area.eof()) area.skip();
}

// Answers with the full path of the file, the unchanged name of a container view, or empty text
// when the container has no such member or the user picks nothing.
std::string vxlocfil(std::string_view nameArg, std::string_view extensions, std::string_view prompt,
                     bool expected) {
  std::string name(trimAll(nameArg));
  std::string ext(trimAll(extensions));
  // Only a single three-character extension is added: "cust" with "dbf" gives "cust.dbf".
  if (name.find('.') == std::string::npos && text::charCount(ext) == 3) name += "." + ext;
  // A table of a database container (database!table) is its file as the container records it; a view
  // of the container keeps its name.
  if (name.find('!') != std::string::npos) {
    const std::optional<ContainerMember> member = containerMember(name, expected);
    if (!member) return {};
    if (member->view) return name;
    if (!member->file.empty()) name = member->file;
  }
  if (auto found = findAsNamed(name)) return std::filesystem::absolute(*found).lexically_normal().string();
  // The notice appears only if the name without its path is not found either; the "#RESET" call
  // after the dialog is its counterpart.
  bool announced = expected && name.find('.') != std::string::npos && !findAsNamed(Strippath(name));
  if (announced) vxmessag(rt::Value::text("Expected to find " + name));
  rt::FileRequest request;
  request.title = std::string(prompt);
  request.fileName = std::filesystem::path(name).filename().string();
  if (!ext.empty()) request.extensions = {ext};
  auto picked = rt::current().host().getFile(request);
  if (announced) vxmessag(rt::Value::text("#RESET"));
  return picked.value_or(std::string());
}

// ("a"+"b") in parentheses gives ab, while (5+1) is not of character type and comes back
// unchanged, parentheses included. A failing evaluation also returns the text as it was.
std::string evalparens(std::string_view textArg) {
  std::string t(trimAll(textArg));
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    std::string inner = t.substr(1, t.size() - 2);
    if (rt::typeOf(inner) == "C") {
      try {
        return rt::evaluate(inner).asString();
      } catch (const rt::Error&) {
        return t;
      }
    }
  }
  return t;
}

// Opens a file read-only under an alias, unless that alias is already in use. `wasOpen` is false
// only when an open was tried, even one that failed, so callers need the result as well before
// they close anything.
bool vxuserfl(std::string_view fileArg, std::string_view aliasArg, bool& wasOpen, bool collect,
              std::string& messages, const UserFileOptions& uo) {
  if (trimAll(fileArg).empty() || trimAll(aliasArg).empty()) {
    wasOpen = true;
    return true;
  }
  std::string file = evalparens(fileArg);
  std::string alias = evalparens(aliasArg);
  if (file.find('.') == std::string::npos) {
    std::string remote;
    // A remoteType that is set wins even when blank; the variable pf_rmdtype is looked at only
    // without it, and counts only if it holds plain text.
    if (uo.remoteType)
      remote = upper(trimAll(*uo.remoteType));
    else if (const rt::Variable* v = names().find("pf_rmdtype"); v && !v->isArray() && v->value.isText())
      remote = upper(trimAll(v->value.asString()));
    file += (remote == "SQL SERVER" || remote == "SYBASE ASE") ? ".~~~" : ".dbf";
  }
  std::string ext = upper(file.substr(file.find('.') + 1));
  rt::Session& s = rt::session();
  if (s.find(alias)) {
    wasOpen = true;
    return true;
  }
  const int former = s.selected();
  if (uo.translate) {
    msgsvcverify("Please find %C1%", "TEXT", "Please find %C1%");
    msgsvcverify("Could not open the %C1% file", "TEXT", "Could not open the %C1% file");
  }
  // A message's text: through the message service, or as written.
  auto says = [&](const char* key, const std::string& value, const std::string& written) {
    if (!uo.translate) return written;
    std::string text = msgsvc(rt::Value::text(key), rt::Value::text(value)).asString();
    // An empty answer from the message service falls back to the wording built here.
    return text.empty() ? written : text;
  };
  std::string failure;
  std::string path = file;
  // These counts become vxnetuse's number of attempts; a file that had to be located has its own
  // setting.
  int wait = uo.foundWait > 0 ? uo.foundWait : waitCount();
  if (!fileExists(file)) {
    path = vxlocfil(file, ext, says("Please find %C1%", file, "Please find " + file), uo.expected);
    wait = uo.locatedWait > 0 ? uo.locatedWait : waitCount();
  }
  auto couldNotOpen = [&] {
    return says("Could not open the %C1% file", alias, "Could not open the " + alias + " file");
  };
  if (path.empty()) {
    wasOpen = true;
    failure = couldNotOpen();
  } else {
    wasOpen = false;
    // Moves off the caller's work area so that the open does not replace the table there; the
    // former area is selected again on success and failure alike.
    s.select(0);
    NetUseOptions o;
    o.alias = alias;
    o.wait = wait;
    o.quiet = !uo.show;
    o.update = false;
    o.again = true;
    if (!vxnetuse(path, o)) failure = couldNotOpen();
  }
  if (!failure.empty()) {
    // Collecting takes precedence over showing; with neither, the failure is known only from the
    // result.
    if (collect)
      messages += failure + uo.separator;
    else if (uo.show)
      msgsvc(rt::Value::text(" %C1%   "), rt::Value::text(failure));
  }
  s.select(former);
  return failure.empty();
}

namespace {

// The arguments of VXNETUSE() as a caller writes them: with fewer than six, update and again are true;
// with six or more each takes the value passed, a missing one false.
rt::Value callNetuse(std::vector<rt::CallArg>& args) {
  // An argument that is missing or of the wrong type reads as false, 0 or empty text instead of
  // raising an error.
  auto arg = [&](size_t i) { return i < args.size() ? args[i].value : rt::Value(); };
  auto logical = [&](size_t i) { return arg(i).type() == rt::Type::Logical && arg(i).asLogical(); };
  auto textOf = [&](size_t i) { return arg(i).isText() ? arg(i).asString() : std::string(); };
  NetUseOptions o;
  o.exclusive = logical(1);
  o.wait = arg(2).isNumeric() ? static_cast<int>(arg(2).asNumber()) : 0;
  o.alias = textOf(3);
  o.indexes = textOf(4);
  o.update = args.size() < 6 || logical(5);
  o.again = args.size() < 6 || logical(6);
  o.noretry = logical(7);
  o.tag = textOf(8);
  return rt::Value::logical(vxnetuse(textOf(0), o));
}

rt::FunctionRegistrar registrar({
    {"VXNETUSE", 1, 9, callNetuse},
    {"VXNETRLK", 0, 4,
     [](std::vector<rt::CallArg>& args) {
       auto textOf = [&](size_t i) {
         return i < args.size() && args[i].value.isText() ? args[i].value.asString() : std::string();
       };
       // Zero stands for "not given", which vxnetrlk turns into 30 steps.
       int steps = !args.empty() && args[0].value.isNumeric() ? static_cast<int>(args[0].value.asNumber()) : 0;
       std::string records = textOf(1);
       // A numeric record is turned into list text, 12 into "12"; a 0 becomes "0", which
       // recordList rejects.
       if (args.size() > 1 && args[1].value.isNumeric())
         records = std::to_string(static_cast<long long>(args[1].value.asNumber()));
       return rt::Value::logical(vxnetrlk(steps, records, textOf(2), textOf(3)));
     }},
    {"VXNETAPN", 0, 2,
     [](std::vector<rt::CallArg>& args) {
       // Called without arguments it reuses deleted rows; a first argument that is not logical
       // counts as false.
       bool reuse = args.empty() || (args[0].value.type() == rt::Type::Logical && args[0].value.asLogical());
       std::optional<std::string> blank;
       if (args.size() > 1 && args[1].value.isText()) blank = args[1].value.asString();
       return rt::Value::number(vxnetapn(reuse, blank));
     }},
});
// The text in parentheses is evaluated in whatever mode the caller is in.
rt::PureFunctionRegistrar pureRegistrar({
    {"EVALPARENS", 1, 1, [](std::vector<rt::CallArg>& args) {
       return rt::Value::text(evalparens(args[0].value.isText() ? args[0].value.asString() : std::string()));
     }},
});

}  // namespace

}  // namespace shell
