#include "shell/msgsvc.h"

#include <cctype>
#include <charconv>
#include <map>
#include <optional>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/features.h"
#include "shell/filecase.h"
#include "shell/handlers.h"
#include "shell/runlog.h"
#include "shell/shipped.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"
#include "shell/vxbatch.h"

namespace shell {

namespace {

using text::trimAll;
using text::trimRight;
using text::upper;

constexpr std::string_view kAlias = "VXMSGSVC";
constexpr size_t kKeyLength = 30;

rt::Names& names() { return rt::current().names(); }

// The key as rows are found by: its first 30 characters in upper case, without trailing blanks.
std::string lookupKey(std::string_view key) {
  return std::string(trimRight(upper(key.substr(0, text::byteOffsetOf(key, kKeyLength)))));
}

// Why the message table could not be read this run (its file and what is wrong with it), told once, with
// the first message shown without it.
struct WithoutTable {
  std::string fault;
  bool told = false;
};

WithoutTable& withoutTable() { return rt::current().get<WithoutTable>(); }

void tableFault(const std::string& path, const rt::Error& e) {
  WithoutTable& w = withoutTable();
  if (w.fault.empty()) w.fault = "The message table " + path + " cannot be read: " + e.message();
}

// The message table, opened shared when it is not open yet. When the file is not where the setting says,
// the user is asked to locate it. nullptr when it cannot be opened.
rt::WorkArea* messageTable() {
  rt::Session& s = rt::session();
  if (rt::WorkArea* open = s.find(kAlias)) return open;
  std::string setting = textSetting("vx_msgfl", "DBFS\\VXMSGSVC.DBF");
  std::optional<std::string> path = findFile(setting);
  if (!path) path = findFile(setting + ".DBF");
  if (!path) {
    rt::FileRequest request;
    request.title = "Locate " + std::string(kAlias) + ".DBF";
    request.extensions = {"DBF"};
    path = rt::current().host().getFile(request);
    if (!path) {
      WithoutTable& w = withoutTable();
      if (w.fault.empty()) w.fault = "The message table " + setting + " cannot be found.";
      return nullptr;
    }
    names().assign("vx_msgfl", rt::Value::text(*path));
  }
  int former = s.selected();
  try {
    rt::UseOptions options;
    options.alias = std::string(kAlias);
    options.area = 0;
    rt::WorkArea& area = s.use(*path, options);
    s.select(former);
    return &area;
  } catch (const rt::Error& e) {
    tableFault(*path, e);
    s.select(former);
    return nullptr;
  }
}

// Positions the table on the row of a key; false (at the end) when there is none.
bool findRow(rt::WorkArea& table, std::string_view key) {
  const std::string wanted = lookupKey(key);
  int ckey = table.field("ckey");
  for (table.goTop(); !table.eof(); table.skip())
    if (trimRight(upper(table.get(ckey).asString())) == wanted) return true;
  return false;
}

void setIfPresent(rt::WorkArea& table, std::string_view field, rt::Value v) {
  int index = table.table().fieldIndex(field);
  if (index < 0) return;
  if (table.table().fields()[static_cast<size_t>(index)].type == 'M') v = rt::Value::memo(v.asString());
  table.replace(index, v);
}

void appendRow(rt::WorkArea& table, std::initializer_list<std::pair<std::string_view, std::string>> values) {
  table.appendBlank();
  for (const auto& [field, value] : values) setIfPresent(table, field, rt::Value::text(value));
}

std::string field(rt::WorkArea& table, std::string_view name) {
  int index = table.table().fieldIndex(name);
  if (index < 0) return {};
  return std::string(trimRight(table.get(index).asString()));
}

// The row's text in the interface language, when the row has one for it.
std::string rowText(rt::WorkArea& table) {
  std::string language(trimAll(textSetting("_intllang")));
  if (!language.empty() && upper(language) != "ORIGINAL") {
    std::string column = ("c" + language).substr(0, 10);
    std::string translated = field(table, column);
    if (!trimAll(translated).empty()) return translated;
  }
  return table.get("coriginal").asString();
}

// What a message row says: its buttons, the kind of answer, title, picture, time-out and text.
struct MessageRow {
  std::string function, kind, title, visual;
  std::string timeout = "vx_timeout";
  std::string text;
};

MessageRow rowOf(rt::WorkArea& table) {
  MessageRow row;
  row.function = field(table, "cfunction");
  row.kind = field(table, "crettype");
  row.title = field(table, "ctitle");
  row.visual = field(table, "cguivisual");
  row.timeout = field(table, "ctimeout");
  row.text = rowText(table);
  return row;
}

// The rows the program gave that the message table could not take (it is read-only, or cannot be
// opened), by lookup key, for this run: their messages are shown as the program wrote them.
struct UnwrittenRows {
  std::map<std::string, MessageRow> rows;
};
std::map<std::string, MessageRow>& unwrittenRows() { return rt::current().get<UnwrittenRows>().rows; }
const MessageRow* unwrittenRow(std::string_view key) {
  const auto& rows = unwrittenRows();
  auto it = rows.find(lookupKey(key));
  return it == rows.end() ? nullptr : &it->second;
}

// Where a place holder ("%C1%") begins in a text from `from`, in either letter case.
size_t findPlace(const std::string& text, const std::string& place, size_t from = 0) {
  for (size_t at = text.find('%', from); at != std::string::npos; at = text.find('%', at + 1)) {
    if (text.size() - at < place.size()) break;
    bool same = true;
    for (size_t k = 0; k < place.size() && same; ++k)
      same = std::toupper(static_cast<unsigned char>(text[at + k])) == place[k];
    if (same) return at;
  }
  return std::string::npos;
}

// "%C1%" ... "%C9%" (and "%C%" for the first) filled with the parts of `values`; "%c1%" as well.
std::string substitute(std::string text, std::string_view values) {
  size_t start = 0;
  for (int n = 1; n <= 9 && start <= values.size(); ++n) {
    size_t end = values.find('~', start);
    std::string_view part = values.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    std::string place = "%C%";
    size_t at = findPlace(text, place);
    if (at == std::string::npos) {
      place = "%C" + std::to_string(n) + "%";
      at = findPlace(text, place);
    }
    while (at != std::string::npos) {
      text.replace(at, place.size(), part);
      at = findPlace(text, place, at + part.size());
      if (place == "%C%") break;  // "%C%" takes one part at a time
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return text;
}

// The seconds of the row's time-out: a number, or the name of a setting that holds one. Never code.
int64_t timeoutSeconds(const std::string& column) {
  std::string t(trimAll(column));
  if (t.empty()) return 0;
  double seconds = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), seconds);
  if (ec == std::errc() && p == t.data() + t.size()) return seconds > 0 ? static_cast<int64_t>(seconds) : 0;
  std::string name = t;
  if (name.size() > 2 && (name[0] == 'm' || name[0] == 'M') && name[1] == '.') name = name.substr(2);
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return 0;
  const rt::Variable* v = names().find(name);
  if (!v || v->isArray() || !v->value.isNumeric() || v->value.isNull()) return 0;
  return v->value.asNumber() > 0 ? static_cast<int64_t>(v->value.asNumber()) : 0;
}

struct ButtonSet {
  rt::Buttons buttons = rt::Buttons::Ok;
  std::vector<std::string> captions;  // for custom sets
};

ButtonSet buttonsFor(const std::string& function) {
  std::string f = upper(trimAll(function));
  static const std::pair<std::string_view, rt::Buttons> sets[] = {
      {"", rt::Buttons::Ok},          {"OK", rt::Buttons::Ok},           {"OC", rt::Buttons::OkCancel},
      {"YN", rt::Buttons::YesNo},     {"NY", rt::Buttons::NoYes},        {"YNC", rt::Buttons::YesNoCancel},
      {"NYC", rt::Buttons::NoYesCancel}, {"RC", rt::Buttons::RetryCancel}, {"ARI", rt::Buttons::AbortRetryIgnore},
      {"CANCEL", rt::Buttons::Cancel},
  };
  for (const auto& [name, set] : sets)
    if (f == name) return {set, {}};
  ButtonSet custom{rt::Buttons::Custom, {}};
  std::string_view rest = trimAll(function);
  while (!rest.empty()) {
    size_t semi = rest.find(';');
    std::string caption(trimAll(rest.substr(0, semi)));
    if (!caption.empty()) custom.captions.push_back(vxmemloc(caption));
    if (semi == std::string_view::npos) break;
    rest = rest.substr(semi + 1);
  }
  if (custom.captions.empty()) return {rt::Buttons::Ok, {}};
  return custom;
}

rt::Icon iconFor(const std::string& visual) {
  std::string v = upper(visual);
  if (v.find("QMARK") != std::string::npos || v.find("QUEST") != std::string::npos) return rt::Icon::Question;
  if (v.find("STOP") != std::string::npos || v.find("ERROR") != std::string::npos) return rt::Icon::Stop;
  if (v.find("EXCLAM") != std::string::npos || v.find("WARN") != std::string::npos) return rt::Icon::Warning;
  if (v.find("INFO") != std::string::npos) return rt::Icon::Information;
  return rt::Icon::None;
}

// The standard message-box code of a caption.
int boxCode(const std::string& caption) {
  static const std::pair<std::string_view, int> codes[] = {{"OK", 1},    {"CANCEL", 2}, {"ABORT", 3}, {"RETRY", 4},
                                                           {"IGNORE", 5}, {"YES", 6},    {"NO", 7}};
  std::string c = upper(caption);
  for (const auto& [name, code] : codes)
    if (c == name) return code;
  return 0;
}

rt::Value answerOf(const std::string& kind, const rt::MessageAnswer& a, const std::string& untranslated) {
  std::string k = upper(trimAll(kind));
  if (k == "N") return rt::Value::number(a.timedOut ? 0 : a.button);
  if (k == "L") return rt::Value::logical(!a.timedOut && a.button == 1);
  if (k == "M") return rt::Value::number(a.timedOut ? 0 : boxCode(untranslated));
  return rt::Value::text(a.timedOut ? std::string() : untranslated);
}

const rt::Value* firstNumber(std::initializer_list<const rt::Value*> args) {
  for (const rt::Value* v : args)
    if (v->isNumeric() && !v->isNull()) return v;
  return nullptr;
}

std::string firstText(std::initializer_list<const rt::Value*> args) {
  for (const rt::Value* v : args)
    if (v->isText()) return v->asString();
  return {};
}

// The innermost message capture of the run, if any.
struct ActiveCapture {
  MessageCapture* capture = nullptr;
};

MessageCapture* activeCapture() { return rt::current().get<ActiveCapture>().capture; }

}  // namespace

MessageCapture::MessageCapture() : outer_(activeCapture()) { rt::current().get<ActiveCapture>().capture = this; }
MessageCapture::~MessageCapture() { rt::current().get<ActiveCapture>().capture = outer_; }

namespace {

// A message box, or its text kept by the capture in force.
rt::MessageAnswer showBox(rt::Host& host, const rt::MessageRequest& request) {
  if (MessageCapture* capture = activeCapture()) {
    capture->add(request.text);
    rt::MessageAnswer first;
    first.button = 1;
    return first;
  }
  return host.messageBox(request);
}

}  // namespace

rt::Value vxmsgsvc(const rt::Value& key, const rt::Value& values, const rt::Value& amount) {
  rt::Host& host = rt::current().host();

  // A progress-window call.
  bool progress = false;
  if (const rt::Value* number = firstNumber({&key, &values, &amount})) {
    std::string textArg = firstText({&key, &values, &amount});
    if (number->asNumber() > 0 && host.progress().open) {
      std::optional<std::string> line;
      if (upper(textArg) != "THERM") line = textArg;
      host.progressUpdate(static_cast<int>(number->asNumber()), line);
      return rt::Value::text("");
    }
    // A thermometer that is not open yet: a finished one (100 and more) leaves nothing behind; any other
    // amount opens the row's thermometer at that amount. "THERM" is the row's function, never its text.
    if (number->asNumber() >= 100) return rt::Value::text("");
    progress = true;
    std::string rowKey = textArg.empty() ? "Therm Default" : textArg;
    msgsvc(rt::Value::text(rowKey), rt::Value::text("THERM"));
    if (number->asNumber() > 0 && host.progress().open) host.progressUpdate(static_cast<int>(number->asNumber()));
    return rt::Value::text("");
  }

  // No arguments: close an open working window.
  if (key.isUndefined() && values.isUndefined() && amount.isUndefined()) {
    host.clearWait();
    return rt::Value::text("");
  }

  std::string keyText = key.isText() ? key.asString() : std::string();
  bool forProgress = progress || (values.isText() && upper(values.asString()) == "THERM");
  // The key's row: from the table; else as the program gave it when the table could not take it; else
  // the key itself, added for the site to reword (the table may refuse that too: the key is shown still).
  MessageRow row;
  {
    rt::Session& s = rt::session();
    const int former = s.selected();
    rt::WorkArea* table = messageTable();
    bool found = false;
    if (table) {
      try {
        found = findRow(*table, keyText);
        if (found) row = rowOf(*table);
      } catch (const rt::Error& e) {
        // A table that opens but cannot be read through.
        tableFault(table->table().path(), e);
        s.close(table->number());
        table = nullptr;
        found = false;
      }
    }
    if (found) {
      // the table's row
    } else if (const MessageRow* kept = unwrittenRow(keyText)) {
      row = *kept;
    } else {
      row.function = forProgress ? "THERM" : "Ok";
      row.title = "Kelvane!";
      row.text = keyText;
      if (table) {
        try {
          appendRow(*table, {{"ckey", keyText},
                             {"coriginal", keyText},
                             {"cfunction", row.function},
                             {"ctitle", row.title},
                             {"ctimeout", "vx_timeout"}});
        } catch (const rt::Error&) {
          // A table that cannot be written still shows the key itself.
        }
      }
    }
    s.select(former);
  }
  const std::string function = row.function, kind = row.kind, title = row.title, visual = row.visual;
  const int64_t timeout = timeoutSeconds(row.timeout);
  std::string message = row.text;

  if (key.isText() && values.isText())
    message = substitute(message, forProgress && upper(values.asString()) == "THERM" ? std::string() : values.asString());
  for (auto& c : message)
    if (c == '|') c = '\n';
  // The first message shown without a readable table also says why.
  if (WithoutTable& w = withoutTable(); !w.told && !w.fault.empty()) {
    w.told = true;
    message = w.fault + "\n" + message;
  }

  std::string f = upper(trimAll(function));
  if (f == "TEXT") return rt::Value::text(message);
  // "WAIT" a wait message that waits for a key; "WAIT NOWAIT" and "WORKING" one shown while the work
  // goes on, until the next one or until it is cleared.
  if (f == "WORKING" || f == "WAIT" || f == "WAIT NOWAIT") {
    rt::WaitRequest request;
    request.text = message;
    request.wait = f == "WAIT";
    request.timeoutMs = f == "WAIT" ? timeout * 1000 : 0;
    host.waitWindow(request);
    return rt::Value::text("");
  }
  if (f == "THERM" || forProgress) {
    host.progressCreate(message, "");
    return rt::Value::text("");
  }

  ButtonSet set = buttonsFor(function);
  rt::MessageRequest request;
  request.text = message;
  request.title = title;
  request.buttons = set.buttons;
  request.captions = set.captions;
  request.defaultButton = 1;
  request.icon = iconFor(visual);
  request.timeoutMs = timeout * 1000;
  rt::MessageAnswer answer = showBox(host, request);

  // The answer names the button as the row lists it, untranslated.
  std::vector<std::string> listed;
  if (set.buttons == rt::Buttons::Custom) {
    std::string_view rest = trimAll(function);
    while (!rest.empty()) {
      size_t semi = rest.find(';');
      std::string caption(trimAll(rest.substr(0, semi)));
      if (!caption.empty()) listed.push_back(rt::plainCaption(caption));
      if (semi == std::string_view::npos) break;
      rest = rest.substr(semi + 1);
    }
  } else {
    listed = rt::buttonCaptions(set.buttons);
  }
  std::string pressed = answer.button >= 1 && static_cast<size_t>(answer.button) <= listed.size()
                            ? listed[static_cast<size_t>(answer.button - 1)]
                            : answer.caption;
  return answerOf(kind, answer, pressed);
}

rt::Value msgsvc(const rt::Value& key, const rt::Value& values, const rt::Value& amount, const rt::Value& scheme) {
  (void)scheme;  // the scheme is the dialog service's business, not the wrapper's
  return vxmsgsvc(key, values, amount);
}

void msgsvcverify(std::string_view key, std::string_view function, std::string_view text,
                  std::string_view icon) {
  if (!names().exists("vx_msgfl")) {
    names().declarePublic("vx_msgfl");
    names().assign("vx_msgfl", rt::Value::text("DBFS\\VXMSGSVC"));
  }
  std::string image(icon);
  std::string kind;
  std::string f = upper(trimAll(function));
  if (f.rfind("YN", 0) == 0 && f.rfind("YNC", 0) != 0) {
    image = "qmark.bmp";
    kind = "L";
  }
  rt::Session& s = rt::session();
  int former = s.selected();
  rt::WorkArea* table = messageTable();
  bool found = false;
  if (table) {
    try {
      found = findRow(*table, key);
    } catch (const rt::Error& e) {
      tableFault(table->table().path(), e);
      s.close(table->number());
      table = nullptr;
    }
  }
  if (!found) {
    bool written = false;
    if (table) {
      try {
        appendRow(*table, {{"ckey", std::string(key)},
                           {"cfunction", std::string(function)},
                           {"coriginal", std::string(text)},
                           {"ctimeout", "vx_timeout"},
                           {"cscheme", "Dialog"},
                           {"cguivisual", image},
                           {"crettype", kind}});
        written = true;
      } catch (const rt::Error&) {
        // A read-only table: the message is shown from the row kept below.
      }
    }
    if (!written) {
      MessageRow row;
      row.function = std::string(function);
      row.kind = kind;
      row.visual = image;
      row.text = std::string(text);
      unwrittenRows()[lookupKey(key)] = std::move(row);
    }
  }
  s.select(former);
}

std::string messageText(std::string_view key) {
  rt::Session& s = rt::session();
  int former = s.selected();
  std::string text;
  if (rt::WorkArea* table = messageTable(); table && findRow(*table, key)) text = rowText(*table);
  else if (const MessageRow* kept = unwrittenRow(key)) text = kept->text;
  s.select(former);
  return text;
}

std::string composedText(std::string_view key, std::string_view values) {
  std::string text = substitute(messageText(key), values);
  for (char& c : text)
    if (c == '|') c = '\n';
  return text;
}

void NoConfig(std::string_view event) { (void)event; }

void hook(std::string_view event) {
  try {
    rt::callConfig(event);
  } catch (const rt::ScriptStopped&) {
    throw;  // Esc, CANCEL and Exit in the error dialog end the run on their own way
  } catch (const rt::Error& e) {
    // The configuration program could not be called or failed where nothing trapped it: the error
    // handler shows and logs it like any other.
    const auto* where = dynamic_cast<const rt::ScriptError*>(&e);
    std::string routine = where && !where->where().procedure.empty() ? where->where().procedure
                                                                      : upper(rt::configProgram());
    vxerroru(e.number(), e.message() + " (hook \"" + std::string(event) + "\")", routine,
             where ? where->where().line : 0, where ? where->where().lineText : std::string());
  }
  if (resetsFeatures(event)) vxcfgchk();
}

namespace {
struct ConfiguredProgram {
  std::optional<std::string> name;
};
std::optional<std::string>& configured() { return rt::current().get<ConfiguredProgram>().name; }
}  // namespace

void setConfiguredProgram(std::string_view name) { configured() = std::string(trimAll(name)); }

std::string LoadConfig() {
  std::string name;
  rt::Session& s = rt::session();
  if (!configured()) {
    const rt::Variable* pg = rt::current().names().find("pg_config");
    configured() = pg && !pg->isArray() && pg->value.isText() ? std::string(trimAll(pg->value.asString())) : "";
  }
  if (rt::WorkArea* batch = s.find("VX_Batch")) {
    name = batch->eof() ? std::string() : std::string(trimAll(batch->get("config").asString()));
    if (!name.empty() && upper(name) != "NOCONFIG" && upper(name) != upper(*configured())) {
      const std::string refusal = "The row names the configuration program " + name +
                                  ", which is not the one this installation runs (" +
                                  (configured()->empty() ? std::string("none") : *configured()) +
                                  "); the row runs without a configuration program.";
      // The run asks again at each of its steps: the row says it once.
      const rt::Value error = batch->get("error");
      if (!error.isText() || error.asString().find(refusal) == std::string::npos)
        UpdBatch("error", rt::Value::memo(refusal));
      return "NoConfig";
    }
  } else {
    name = std::string(trimAll(textSetting("pg_config")));
  }
  if (name.empty() || upper(name) == "NOCONFIG") return "NoConfig";

  // The existence check: any error on this event means the program cannot be used. The first error says
  // why (a program that does not compile names its file and line).
  bool failed = false;
  std::string why;
  {
    rt::ErrorTrap trap([&](const rt::ErrorInfo& e) {
      failed = true;
      if (!why.empty()) return;
      why = e.message;
      if (!e.procedure.empty()) why += " (" + e.procedure + (e.line > 0 ? ", line " + std::to_string(e.line) : "") + ")";
    });
    try {
      std::vector<rt::CallArg> args(1);
      args[0].value = rt::Value::text("EXISTENCE CHECK");
      rt::callProgram(name, std::move(args));
    } catch (const rt::Error& e) {
      // Not found, or its file does not compile: the file is named with the error (and its line).
      failed = true;
      const std::string file = rt::scriptState().findProgram(name);
      if (why.empty()) why = (file.empty() ? std::string() : file + ": ") + e.message();
    }
  }
  if (failed) {
    for (char& c : why)
      if (c == '~' || c == '\r' || c == '\n') c = ' ';
    constexpr std::string_view kNoConfig = "Can't find configuration file!";
    msgsvcverify(kNoConfig, "OK", "Can't find configuration file!|%C1%: %C2%", "STOP.BMP");
    msgsvc(rt::Value::text(std::string(kNoConfig)), rt::Value::text(name + "~" + why));
    logProblem(std::string(kNoConfig) + " " + name + ": " + why);
    return "NoConfig";
  }
  return name;
}

namespace {
// msgsvc and vxmsgsvc are callable from user expressions and configuration programs.
rt::Value callMsgsvc(std::vector<rt::CallArg>& args) {
  rt::Value a[3];
  for (size_t i = 0; i < args.size() && i < 3; ++i) a[i] = args[i].value;
  return vxmsgsvc(a[0], a[1], a[2]);
}
rt::FunctionRegistrar registrar({
    {"MSGSVC", 0, 4, callMsgsvc},
    {"VXMSGSVC", 0, 3, callMsgsvc},
    // Lets the platform's services (mail) add the rows of their own messages.
    {"MSGSVCVERIFY", 3, 4,
     [](std::vector<rt::CallArg>& a) {
       auto arg = [&a](size_t i) { return i < a.size() && a[i].value.isText() ? a[i].value.asString() : std::string(); };
       msgsvcverify(arg(0), arg(1), arg(2), arg(3));
       return rt::Value::logical(true);
     }},
});
// The stand-in configuration program does nothing.
rt::PureFunctionRegistrar pureRegistrar({
    {"NOCONFIG", 0, 1, [](std::vector<rt::CallArg>&) { return rt::Value::logical(true); }},
});
}  // namespace

}  // namespace shell
