#include "app/commandline.h"

#include <charconv>

namespace app {

namespace {

struct Option {
  const char* longName;
  char shortName;
  const char* argument;  // nullptr: a switch
  const char* help;
};

constexpr Option kOptions[] = {
    {"function", 'f', "WORD", "what to do: REQUEST, IMPORT, DATA ITEM, UTILITIES, UPDATE"},
    {"user", 'u', "ID", "the user to log on"},
    {"dept", 'd', "DEPARTMENT", "the user's department"},
    {"config", 'c', "PROGRAM", "the site's configuration program"},
    {"request", 'r', "NAME", "a request to run (may be given more than once)"},
    {"timeout", 't', "SECONDS", "close prompts and messages by themselves after this long (0: never)"},
    {"macros", 'm', nullptr, "keep the keyboard macros in force"},
    {"headless", 0, nullptr, "show no windows; write what would be shown to the log"},
    {"log", 'l', "FILE", "the log of a headless run (default: standard error)"},
    {"password-file", 0, "FILE", "the logon password, in a file only its owner can read (or KV_PASSWORD)"},
    {"home", 0, "FOLDER", "the installation to run on (default: the working folder)"},
    {"batch", 'b', "FILE",
     "a command table of the caller's own (a DBF table with the VX_Batch fields), such as a saved batch; its "
     "rows that name no user run as --user, and without --user the logon asks who logs on"},
    {"dump-batch", 0, nullptr, "print the command table's rows after the start (a diagnostic)"},
    {"help", 'h', nullptr, "show this text"},
    {"version", 'V', nullptr, "show the version"},
};

const Option* find(const std::string& arg, std::string& inlineValue) {
  inlineValue.clear();
  if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
    std::string name = arg.substr(2);
    if (size_t eq = name.find('='); eq != std::string::npos) {
      inlineValue = name.substr(eq + 1);
      name.resize(eq);
    }
    for (const Option& o : kOptions)
      if (name == o.longName) return &o;
    return nullptr;
  }
  if (arg.size() == 2 && arg[0] == '-')
    for (const Option& o : kOptions)
      if (o.shortName && arg[1] == o.shortName) return &o;
  return nullptr;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  std::vector<std::string> requests;
  std::vector<std::string> positional;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string value;
    const Option* o = find(arg, value);
    if (!o) {
      cl.error = "unknown option " + arg;
      return cl;
    }
    bool hasInline = arg.find('=') != std::string::npos;
    if (o->argument && !hasInline) {
      if (i + 1 >= args.size()) {
        cl.error = "option " + arg + " needs a value: " + o->argument;
        return cl;
      }
      value = args[++i];
    } else if (!o->argument && hasInline) {
      cl.error = "option --" + std::string(o->longName) + " takes no value";
      return cl;
    }
    std::string name = o->longName;
    if (name == "function") cl.entry.function = rt::Value::text(value);
    else if (name == "user") cl.entry.userId = rt::Value::text(value);
    else if (name == "dept") cl.entry.department = rt::Value::text(value);
    else if (name == "config") cl.entry.config = rt::Value::text(value);
    else if (name == "request") requests.push_back(value);
    else if (name == "timeout") {
      int seconds = -1;
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
      // The command table keeps the time-out in four digits.
      if (ec != std::errc() || end != value.data() + value.size() || seconds < 0 || seconds > 9999) {
        cl.error = "the time-out must be a whole number of seconds from 0 to 9999, not \"" + value + "\"";
        return cl;
      }
      cl.entry.timeout = rt::Value::number(seconds, 4, 0);
    } else if (name == "macros") cl.entry.macroOk = rt::Value::logical(true);
    else if (name == "headless") cl.headless = true;
    else if (name == "log") cl.logFile = value;
    else if (name == "batch") cl.batchFile = value;
    else if (name == "password-file") cl.passwordFile = value;
    else if (name == "home") cl.home = value;
    else if (name == "dump-batch") cl.dumpBatch = true;
    else if (name == "help") cl.help = true;
    else if (name == "version") cl.version = true;
  }

  // The first word without an option is the function, unless --function named it; the rest are requests.
  size_t p = 0;
  if (cl.entry.function.type() == rt::Type::Logical && p < positional.size())
    cl.entry.function = rt::Value::text(positional[p++]);
  for (; p < positional.size(); ++p) requests.push_back(positional[p]);

  // Without a function word the entry call has nothing to do; a caller's command table holds its own.
  if (!cl.help && !cl.version && cl.batchFile.empty() &&
      (!cl.entry.function.isText() || cl.entry.function.asString().find_first_not_of(' ') == std::string::npos)) {
    cl.error = "no function word: say what to do (REQUEST, IMPORT, DATA ITEM, UTILITIES or UPDATE)";
    return cl;
  }

  if (requests.size() == 1) {
    cl.entry.request = rt::Value::text(requests.front());
  } else if (requests.size() > 1) {
    cl.entry.requests = std::make_shared<rt::Array>(requests.size(), 0);
    for (size_t i = 0; i < requests.size(); ++i) cl.entry.requests->at(i + 1) = rt::Value::text(requests[i]);
  }
  return cl;
}

std::string usageText() {
  std::string text =
      "usage: kelvane [options] [FUNCTION [REQUEST ...]]\n"
      "\n"
      "Runs one entry call of Kelvane!. FUNCTION is the function word (REQUEST, IMPORT, DATA ITEM,\n"
      "UTILITIES, UPDATE); with REQUEST, each REQUEST named is run, and without one the request manager\n"
      "opens.\n"
      "\n"
      "options:\n";
  for (const Option& o : kOptions) {
    std::string left = "  ";
    left += o.shortName ? std::string("-") + o.shortName + ", " : std::string("    ");
    left += std::string("--") + o.longName;
    if (o.argument) left += std::string(" ") + o.argument;
    if (left.size() < 26) left.resize(26, ' ');
    else left += "  ";
    text += left + o.help + "\n";
  }
  return text;
}

bool useOffscreen(bool headless, const char* display, const char* waylandDisplay) {
  auto set = [](const char* v) { return v && *v; };
  return headless || (!set(display) && !set(waylandDisplay));
}

}  // namespace app
