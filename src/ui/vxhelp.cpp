#include "ui/vxhelp.h"

#include <cstdio>
#include <filesystem>

#include "runtime/error.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/condition.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "shell/help.h"
#include "shell/values.h"
#include "ui/controllogic.h"

namespace ui {

namespace {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

constexpr std::string_view kAlias = "VX_HELP";
constexpr std::string_view kTrue = "*>True<*";
constexpr std::string_view kFalse = "*>False<*";
constexpr std::string_view kMissingFile = "Can't find Message/Help file: ";
// The MSG_NO key of a blank row (no subsystem, number 0): a deleted row with it may be used again.
const std::string kBlankKey = std::string(10, ' ') + "   0";

rt::Names& names() { return rt::current().names(); }
rt::WorkArea* helpArea() { return rt::session().find(kAlias); }

std::string textOf(const rt::Value& v) { return v.isText() ? v.asString() : std::string(); }
double numberOf(const rt::Value& v) { return v.isNumeric() && !v.isNull() ? v.asNumber() : 0; }

bool startsWith(std::string_view s, std::string_view prefix) { return upper(s).rfind(prefix, 0) == 0; }

// The subsystem as the MSG_NO key holds it: upper case, blank-padded or cut to 10 characters.
std::string subsystemKey(const rt::Value& subsystem) {
  std::string s = upper(trimAll(textOf(subsystem)));
  s = s.substr(0, shell::text::byteOffsetOf(s, 10));
  return shell::text::padRight(std::move(s), 10);
}

// STR(n, 4): the message number right-aligned in four characters.
std::string number4(double n) { return rt::strNumber(n, 4, 0); }

std::string fullPath(std::string_view file) {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(std::string(trimRight(file))), ec);
  return ec ? std::string(trimRight(file)) : p.lexically_normal().string();
}

// The name of the active form, as the help table records where a message was asked for.
std::string windowName() { return focusState().formName; }

void setRunValue(std::string_view name, rt::Value v) { shell::setSetting(name, std::move(v)); }

// Writes fields of the current row by name; a help table of an older structure lacks some of them,
// and what it has is still written.
void write(rt::WorkArea& help, std::initializer_list<std::pair<const char*, rt::Value>> values) {
  const rt::Table& t = help.table();
  std::vector<std::pair<int, rt::Value>> present;
  for (const auto& [name, value] : values)
    if (int f = t.fieldIndex(name); f >= 0) present.emplace_back(f, value);
  if (!present.empty()) help.replace(present);
}

// A field of the current row as text without trailing blanks; empty when the table has no such field.
std::string fieldText(rt::WorkArea& help, const char* name) {
  if (help.table().fieldIndex(name) < 0) return {};
  return std::string(trimRight(help.get(name).asString()));
}

bool hasNumberTag(const rt::WorkArea& help) {
  for (const rt::CdxTagInfo& tag : rt::tagInfos(help.table()))
    if (tag.name == "MSG_NO") return true;
  return false;
}

// Puts the help table on the row of a subsystem and number: one seek in the tag MSG_NO; a table that was
// written without its index is searched row by row, with the same key.
bool findRow(rt::WorkArea& help, const std::string& subsystem, double number) {
  if (hasNumberTag(help)) return rt::seek(help, rt::Value::text(subsystem + number4(number)), "msg_no");
  int subField = help.field("msg_subsys"), noField = help.field("msg_no");
  rt::Condition same{"msg_subsys + STR(msg_no, 4)", [&help, &subsystem, number, subField, noField] {
                       return shell::text::padRight(help.get(subField).asString(), 10) == subsystem &&
                              numberOf(help.get(noField)) == number;
                     }};
  return help.locate(same);
}

}  // namespace

vxhelp::vxhelp() { Init(); }

void vxhelp::Init() {
  help_file = shell::textSetting("help_file");
  vx_nomsg = shell::flagSetting("vx_nomsg");
}

std::string vxhelp::dropsubscript(std::string_view name) {
  size_t open = name.find('(');
  if (open == std::string_view::npos) return std::string(name);
  return std::string(name.substr(0, open + 1)) + ")";
}

rt::Value vxhelp::do_(const rt::Value& action, const rt::Value& helpNumber, const rt::Value& title,
                      const rt::Value& subsystem) {
  rt::Runtime& run = rt::current();
  // After the shut-down the program's settings are gone: only the general help is left.
  if (!names().exists("pg_helpfl")) {
    if (run.hasHost()) shell::openHelp();
    return rt::Value::text("");
  }
  nParm1 = numberOf(action);
  nParm2 = numberOf(helpNumber);
  cParm3 = textOf(title);
  cMsgSub = subsystemKey(subsystem);
  lPosOnly = startsWith(cParm3, "POSITION ONLY");
  cReturn.clear();

  if (vx_nomsg && nParm1 > 0 && !startsWith(cParm3, "POSITION")) {
    setLookupValues();
    return rt::Value::text("");
  }

  if (rt::WorkArea* help = helpArea()) rt::session().select(help->number());
  std::string file = shell::textSetting("pg_helpfl");
  if (nParm1 != -1 && help_file != file) {
    help_file = file;
    // An empty setting names no table (the shut-down empties it): nothing to open or to complain of.
    if (!trimAll(file).empty()) pminus1();
  }

  rt::WorkArea* help = helpArea();
  if (trimAll(file).empty() || (nParm1 != -1 && !help)) {
    cReturn = shell::textSetting("pg_nohelpmsg");
  } else if (shell::flagSetting("pg_nomessage") && nParm1 > 0) {
    cReturn = "Press F1 for Help";
  } else if (nParm1 > 0 || lPosOnly) {
    pzero();
  } else if (nParm1 == -1) {
    cReturn = pminus1();
  } else if (nParm1 == -3 && !help->eof()) {
    rt::InputRequest edit;
    edit.prompt = "One-line help text";
    edit.title = "Edit One Line Message";
    edit.text = std::string(trimRight(help->get("msg_text").asString()));
    rt::InputAnswer answer = run.host().inputBox(edit);
    if (answer.ok && (help->rlock() || shell::vxnetrlk(30, std::to_string(help->recno()), kAlias))) {
      help->replace("msg_text", rt::Value::text(answer.text));
      help->unlock(help->recno());
    }
  } else if (nParm1 == -4 && !help->eof()) {
    rt::MessageRequest explain;
    explain.title = "Explain";
    explain.text = help->get("msg_help").asString();
    run.host().messageBox(explain);
  }

  if (cReturn == kTrue) return rt::Value::logical(true);
  if (cReturn == kFalse) return rt::Value::logical(false);
  return rt::Value::text(cReturn);
}

void vxhelp::setLookupValues() {
  setRunValue("help_var", rt::Value::text(dropsubscript(focusState().boundName)));
  setRunValue("help_msgno", rt::Value::number(nParm1));
  setRunValue("Help_TextNo", rt::Value::number(nParm2 != 0 ? nParm2 : nParm1));
}

void vxhelp::pzero() {
  setLookupValues();
  defaultTitle_ = lPosOnly ? std::string() : cParm3;
  rt::WorkArea* help = helpArea();
  if (!help) {
    cReturn = shell::textSetting("pg_nohelpmsg");
    return;
  }
  if (findRow(*help, cMsgSub, nParm1)) {
    stamp();
    if (!lPosOnly) {
      cReturn = fieldText(*help, "msg_text");
      if (cReturn.empty() && shell::flagSetting("vx_debug")) cReturn = "*** No Message Defined! ***";
    }
  } else {
    cReturn = add2file();
  }
  if (lPosOnly) cReturn = std::string(kTrue);
}

// A help writer's request records where the message was asked for, when that differs from the row.
void vxhelp::stamp() {
  if (!shell::flagSetting("pf_helpwrt")) return;
  rt::WorkArea& help = *helpArea();
  std::string var = shell::textSetting("help_var");
  std::string window = windowName();
  if (fieldText(help, "msg_window") == trimRight(window) && fieldText(help, "msg_var") == trimRight(var)) return;
  uint32_t recno = help.recno();
  // The wait for a lock shows its own window; a lock still refused leaves the row as it was.
  if (!help.rlock() && !shell::vxnetrlk(30, std::to_string(recno), kAlias)) return;
  int64_t now = rt::current().clock().now();
  int64_t ms = rt::msOfDay(now);
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                static_cast<int>(ms / 1000 % 60));
  help.goTo(recno);
  write(help, {{"msg_window", rt::Value::text(window)},
               {"msg_var", rt::Value::text(var)},
               {"msg_ldate", rt::Value::date(rt::julianOf(now))},
               {"msg_ltime", rt::Value::text(time)}});
  help.unlock(recno);
}

std::string vxhelp::add2file() {
  rt::WorkArea* help = helpArea();
  if (!help) return shell::textSetting("pg_nohelpmsg");
  rt::Session& s = rt::session();
  int former = s.selected();
  s.select(help->number());
  uint32_t recno = shell::vxnetapn(true, kBlankKey);
  s.select(former);
  // A row that could not be had is not claimed as added.
  if (recno == 0) return shell::textSetting("pg_nohelpmsg");
  write(*help, {{"msg_no", rt::Value::number(numberOf(names().value("help_msgno")))},
                {"msg_window", rt::Value::text(windowName())},
                {"msg_var", rt::Value::text(dropsubscript(focusState().boundName))},
                {"msg_title", rt::Value::text(defaultTitle_)},
                {"msg_subsys", rt::Value::text(cMsgSub)}});
  help->unlock(recno);
  return "*** JUST ADDED! *** - (Title:" + std::string(trimAll(defaultTitle_)) + ")";
}

std::string vxhelp::pminus1() {
  rt::Session& s = rt::session();
  std::string file = shell::textSetting("pg_helpfl");
  std::string wanted = fullPath(shell::findFile(trimRight(file)).value_or(std::string(trimRight(file))));
  rt::WorkArea* help = helpArea();
  bool open = help && fullPath(help->table().path()) == wanted;
  if (!open) {
    // The help table's own area is used again for another file: a changed setting takes effect even
    // while the old table is open.
    int former = s.selected();
    s.select(help ? help->number() : 0);
    shell::NetUseOptions o;
    o.alias = std::string(kAlias);
    o.wait = shell::waitCount();
    o.again = true;
    auto path = shell::findFile(trimRight(file));
    open = path && shell::vxnetuse(*path, o);
    s.select(former);
  }
  help = helpArea();
  if (!open || !help) {
    // The table of the former setting is not answered from any more.
    if (help) s.close(help->number());
    shell::msgsvcverify(kMissingFile, "OK", std::string(kMissingFile) + "%C1%");
    shell::msgsvc(rt::Value::text(std::string(kMissingFile)), rt::Value::text(wanted));
    return std::string(kFalse);
  }
  std::string filter = std::string(trimAll(shell::textSetting("pg_flthlp")));
  help->setFilter(filter.empty() ? rt::Condition() : rt::Condition::fromText(filter));
  if (hasNumberTag(*help)) rt::setOrder(*help, "msg_no");
  return std::string(kTrue);
}

bool vxhelp::getProperty(std::string_view name, rt::Value& out) const {
  std::string n = rt::upperName(name);
  if (n == "HELP_FILE") out = rt::Value::text(help_file);
  else if (n == "VX_NOMSG") out = rt::Value::logical(vx_nomsg);
  else if (n == "NPARM1") out = rt::Value::number(nParm1);
  else if (n == "NPARM2") out = rt::Value::number(nParm2);
  else if (n == "CPARM3") out = rt::Value::text(cParm3);
  else if (n == "CMSGSUB") out = rt::Value::text(cMsgSub);
  else if (n == "LPOSONLY") out = rt::Value::logical(lPosOnly);
  else if (n == "CRETURN") out = rt::Value::text(cReturn);
  else return false;
  return true;
}

bool vxhelp::setProperty(std::string_view name, const rt::Value& v) {
  std::string n = rt::upperName(name);
  if (n == "HELP_FILE") help_file = textOf(v);
  else if (n == "VX_NOMSG") vx_nomsg = v.type() == rt::Type::Logical && v.asLogical();
  else if (n == "NPARM1") nParm1 = numberOf(v);
  else if (n == "NPARM2") nParm2 = numberOf(v);
  else if (n == "CPARM3") cParm3 = textOf(v);
  else if (n == "CMSGSUB") cMsgSub = subsystemKey(v);
  else if (n == "LPOSONLY") lPosOnly = v.type() == rt::Type::Logical && v.asLogical();
  else if (n == "CRETURN") cReturn = textOf(v);
  else return false;
  return true;
}

bool vxhelp::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  std::string n = rt::upperName(name);
  auto arg = [&](size_t i) { return i < args.size() ? args[i] : rt::Value(); };
  if (n == "DO") result = do_(arg(0), arg(1), arg(2), arg(3));
  else if (n == "PZERO") pzero(), result = rt::Value::logical(true);
  else if (n == "PMINUS1") result = rt::Value::text(pminus1());
  else if (n == "ADD2FILE") result = rt::Value::text(add2file());
  else if (n == "DROPSUBSCRIPT") result = rt::Value::text(dropsubscript(textOf(arg(0))));
  else if (n == "INIT") Init(), result = rt::Value::logical(true);
  else return false;
  return true;
}

namespace {
const shell::ClassRegistrar kHelpClass("vxhelp", "vxhelp", [](shell::ObjectArgs&) -> rt::ObjectRef {
  return std::make_shared<vxhelp>();
});
}  // namespace

}  // namespace ui
