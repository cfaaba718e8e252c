// The application object's entry points for a host program: queueing a run of a stored request for the
// scheduler tool, deleting a request; the schedule block of a batch step in words; the activity log.

#include <fstream>
#include <random>
#include <utility>

#include "model/codes.h"
#include "model/keepselection.h"
#include "model/syscollections.h"
#include "model/textrules.h"
#include "model/vxapplication.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/netuse.h"
#include "shell/runlog.h"

namespace model {

// Draws 15 characters, each one of 36 digits and capital letters; the bounds 0 and 35 are both
// included and must follow the length of kDigits. That gives about 2.2e23 possible ids, so
// uniqueness rests on chance alone: the queue table is not searched for an equal one.
std::string newRunId() {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::random_device source;
  std::uniform_int_distribution<int> pick(0, 35);
  std::string id(15, ' ');
  for (char& c : id) c = kDigits[pick(source)];
  return id;
}

namespace {

using rt::chars::trim;
using rt::chars::upper;

constexpr const char* kQueueFile = "VXQUEUE.DBF";
constexpr const char* kQueueNote = "VXQ.LOG";
constexpr const char* kQueueAlias = "_VXQUEUEADD";

// Null and anything that is not text become empty text, so callers see a missing property and an
// empty one alike.
std::string textOf(const rt::Value& v) {
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}
bool flagOf(const rt::Value& v) {
  return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
}
// A null object or an unknown property gives an empty value. Together with objectOf, this lets
// lookups be chained without a test at each step.
rt::Value propertyOf(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  if (o) o->getProperty(name, v);
  return v;
}
rt::ObjectRef objectOf(const rt::Value& v) {
  return v.type() == rt::Type::Object ? v.asObject() : nullptr;
}

// A line and CR LF appended to a text file, which is opened, written and closed for the one line.
void appendLine(const std::string& file, const std::string& line) {
  // Binary mode keeps the CR LF as written; in text mode Windows would turn the LF into a second
  // CR LF pair. A file that cannot be opened raises no error, and the line is dropped.
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << line << "\r\n";
}

// The k-th value of a "~" list (from 1): the text between the (k-1)-th and the k-th "~"; empty beyond the
// list's values.
std::string valueAt(std::string_view list, size_t k) {
  // In "A~~C" the second value is empty, the third is "C" although no "~" follows it, and the
  // fourth is empty because the third "~" is not found.
  size_t start = 0;
  for (size_t i = 1; i < k; ++i) {
    size_t tilde = list.find('~', start);
    if (tilde == std::string_view::npos) return {};
    start = tilde + 1;
  }
  if (start > list.size()) return {};
  size_t end = list.find('~', start);
  return std::string(
      list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// The values of a list that ends in "~", each the text before its "~".
std::vector<std::string> splitValues(std::string_view list) {
  // Text after the last "~" is not a value: "A~B~" gives A and B, but "A~B" gives only A. The
  // caller therefore adds a closing "~" first.
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t tilde = list.find('~'); tilde != std::string_view::npos; tilde = list.find('~', start)) {
    out.emplace_back(list.substr(start, tilde - start));
    start = tilde + 1;
  }
  return out;
}

// The filter lines of a request that ask at run time, in their order, each with its required flag.
std::vector<bool> askedLines(const rt::ObjectRef& request) {
  std::vector<bool> required;
  rt::Value has;
  if (request->callMethod("HasRunTimePrompts", {}, has) && has.type() == rt::Type::Logical && !flagOf(has))
    return required;
  rt::ObjectRef filters = objectOf(propertyOf(request, "Filters"));
  rt::Value count = propertyOf(filters, "Count");
  // Without a filter collection the count is not numeric and becomes 0, so the loop below never
  // uses a null object.
  size_t n = count.isNumeric() ? static_cast<size_t>(count.asNumber()) : 0;
  for (size_t i = 1; i <= n; ++i) {
    rt::Value item;
    if (!filters->callMethod("Items", {rt::Value::number(static_cast<double>(i))}, item)) break;
    rt::ObjectRef line = objectOf(item);
    if (line && flagOf(propertyOf(line, "Runtime"))) required.push_back(flagOf(propertyOf(line, "Required")));
  }
  return required;
}

// The index is the position of the day's flag in the schedule block, so Sunday must stay first.
const char* const kWeekdays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

}  // namespace

rt::ObjectRef vxapplication::requestNamed(std::string_view name) {
  // By name only: the collection's own search also matches descriptions and types, and a host that
  // names a request must never reach another one.
  auto requests = std::dynamic_pointer_cast<vorequest>(objectOf(property("Requests")));
  if (!requests || trim(name).empty()) return nullptr;
  const std::vector<KeyRow>& rows = requests->Info();
  // The first row whose name matches is taken and also becomes the collection's selected item,
  // which vxdelete relies on. Rows count from 0 here, and SetIndex counts from 1.
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].empty() || !sameName(textOf(rows[r][0]), trim(name))) continue;
    return requests->SetIndex(r + 1) == code::Ok ? requests->SelectedItem() : nullptr;
  }
  return nullptr;
}

// Checks the application, the configuration and the request first, then the run-time values, and
// returns a code at the first failure while nothing has been closed or written. After that it
// settles where the output goes and which action to run, gathers the queue row as name and value
// pairs, and appends it to the queue table. The run itself does not happen here; the row waits as
// PENDING.
int vxapplication::runrequest(std::string_view requestArg, std::string_view previewArg,
                              std::string_view actionArg, std::string_view valuesArg,
                              std::string_view sendToArg, std::string_view notify, std::string_view schedule,
                              std::string_view title) {
  // The fallback matters only for a request that is sent to the screen; any other request keeps
  // its own destination.
  std::string sendTo = trim(sendToArg).empty() ? std::string("PDF") : std::string(sendToArg);
  std::string preview = previewArg.empty() ? std::string(" ") : std::string(previewArg);
  if (trim(text("cVXAppName")).empty()) return code::NoApplication;
  if (trim(text("cVXConfigFile")).empty()) return code::NoConfiguration;
  rt::ObjectRef request = requestNamed(requestArg);
  if (!request) return code::RequestNotFound;

  // The run-time values, matched to the lines that ask for them.
  std::string values(valuesArg);
  std::vector<bool> asked = askedLines(request);
  if (!asked.empty()) {
    bool missing = false;
    std::string matched;
    // Values are matched by position. With a required, an optional and a required line, "A~~C"
    // becomes "A~*IGNORE*~C~": the marker holds the place so that C still belongs to the third
    // line. "A~~" leaves the third line without a value, and the call is refused. Values beyond
    // the asking lines are dropped.
    for (size_t k = 1; k <= asked.size(); ++k) {
      std::string v = valueAt(valuesArg, k);
      if (v.empty()) {
        missing = missing || asked[k - 1];
        v = "*IGNORE*";
      }
      matched += v + "~";
    }
    if (missing) return code::RunValuesMissing;
    values = matched;
  }
  // A request that shows on the screen goes where the caller says; the stored request is not changed.
  if (upper(trim(textOf(propertyOf(request, "SendTo")))) == "SCREEN")
    request->setProperty("SendTo", rt::Value::text(sendTo));
  // Read after the possible change above, so the queue row carries the destination that really
  // applies.
  std::string runSendTo = textOf(propertyOf(request, "SendTo"));
  std::string description =
      trim(title).empty() ? textOf(propertyOf(request, "Description")) : std::string(title);
  std::string outputFile(trim(textOf(propertyOf(request, "OutputFile"))));

  // No return stands between here and loadvxpreference at the end, so that call follows whether or
  // not the run was queued. A new early exit would skip it.
  closevxfile("PREFERENCES");
  closevxfile("REQUESTS");

  // An action given by the caller wins and is passed on in upper case without being compared with
  // a list. Otherwise the preview argument decides: " count" gives COUNT, and anything but PREVIEW
  // or COUNT gives RUN.
  std::string action = "RUN";
  if (trim(actionArg).empty()) {
    if (upper(trim(preview)) == "PREVIEW")
      action = "PREVIEW";
    else if (upper(trim(preview)) == "COUNT")
      action = "COUNT";
  } else {
    action = upper(trim(actionArg));
  }

  std::string location = getvxlocation();
  std::string user = userlogon_access();
  if (trim(user).empty()) {
    std::string note = shell::targetPath(location + kQueueNote);
    appendLine(note, "No user logon");
    appendLine(note, "User iD says " + textOf(propertyOf(objectOf(property("User")), "UserID")));
  }

  int result = code::Ok;
  if (trim(user).empty()) {
    // Nobody to run it as: such a row could never run.
    result = code::NobodyLoggedOn;
  } else {
    // The names are matched with the queue table's columns later on, so the order here is free.
    std::vector<std::pair<const char*, rt::Value>> row = {
        {"reqid", rt::Value::text(newRunId())},
        {"request", rt::Value::text(std::string(requestArg))},
        {"action", rt::Value::text(action)},
        {"user_id", rt::Value::text(user)},
        {"user_dept", rt::Value::text("")},
        {"config", rt::Value::text(text("cVXConfigFile"))},
        {"timeout", rt::Value::number(5)},
        {"sendto", rt::Value::text(runSendTo)},
        {"prefset", rt::Value::text(text("cVXPref"))},
        {"use_login", rt::Value::logical(true)},
        {"tposted", rt::Value::dateTime(rt::current().clock().now())},
        {"cstatus", rt::Value::text("PENDING")},
        {"rq_email", rt::Value::text(textOf(propertyOf(request, "MsgSendTo")))},
        {"not_email", rt::Value::text(std::string(notify))},
        {"cschedule", rt::Value::text(std::string(schedule))},
        {"rq_desc", rt::Value::text(description)},
        {"out_type", rt::Value::text(textOf(propertyOf(request, "OutputType")))},
    };
    if (!outputFile.empty()) row.emplace_back("outputfile", rt::Value::text(outputFile));
    if (!values.empty()) {
      // splitValues drops text without a closing "~", so "A~B" becomes "A~B~" first and keeps its
      // B.
      if (values.back() != '~') values += '~';
      std::vector<std::string> list = splitValues(values);
      rt::Names& names = rt::current().names();
      // The array is made in a frame that lasts until the end of this block, so saveGroup has to
      // run inside it.
      auto frame = names.pushFrame();
      rt::Array& askvalues = names.dimension("askvalues", list.size());
      for (size_t i = 0; i < list.size(); ++i) askvalues.at(i + 1) = rt::Value::text(list[i]);
      row.emplace_back("askatrun", rt::Value::text(names.saveGroup("askvalues")));
    }

    // Failure is assumed until the row is written. A missing queue file, a failed open, a failed
    // append and refused values all leave this code in place.
    result = code::FileNotOpened;
    KeepSelection keep;
    rt::Session& s = rt::session();
    if (std::optional<std::string> queue = shell::findFile(location + kQueueFile)) {
      s.select(0);
      shell::NetUseOptions o;
      o.alias = kQueueAlias;
      o.wait = timeoutSeconds();
      if (shell::vxnetuse(*queue, o)) {
        rt::WorkArea& area = s.current();
        try {
          if (shell::vxnetapn(false) != 0) {
            // Columns the queue table lacks are left out; memo columns take the text as a memo. The row
            // is written at once, and a row that cannot take the values does not stay as a blank run.
            std::vector<std::pair<int, rt::Value>> values;
            for (auto& [name, v] : row) {
              int field = area.table().fieldIndex(name);
              if (field < 0) continue;
              // Only text survives the way into a memo column, because textOf turns a number, a
              // logical or a date-time into empty text.
              bool memo = area.table().fields()[static_cast<size_t>(field)].type == 'M';
              values.emplace_back(field, memo ? rt::Value::memo(textOf(v)) : v);
            }
            try {
              area.replace(values);
              result = code::Ok;
            } catch (const rt::Error&) {
              // The row already exists at this point, so it is deleted before the error goes on to
              // the outer handler, which unlocks and logs.
              area.deleteRecord();
              throw;
            }
            area.unlock();
          }
        } catch (const rt::Error& e) {
          // The error ends here: the host gets the result code and the reason goes to the problem
          // log.
          area.unlock();
          shell::logProblem("A run of " + std::string(requestArg) + " could not be queued: " + e.what());
        }
        s.close(area.number());
      }
    }
  }
  loadvxpreference();
  return result;
}

int vxapplication::vxdelete(std::string_view request) {
  // This call does more than test the name: it selects the request in the collection, and Delete,
  // which takes no argument, relies on that selection. The two must stay in this order.
  if (!requestNamed(request)) return code::RequestNotFound;
  auto requests = std::dynamic_pointer_cast<vorequest>(objectOf(property("Requests")));
  return requests->Delete();
}

// The block holds seven day flags from Sunday on, then two characters for the day of the month and
// two for the month. "01000000503" reads as Monday, day 05 and month 03, and gives "Monday 5 in
// March". Missing tags or an empty block give empty text.
std::string vxapplication::readvxschedule(std::string_view textArg) {
  size_t open = textArg.find("<Schedule>");
  if (open == std::string_view::npos) return {};
  // 10 is the length of "<Schedule>"; the two must change together.
  size_t start = open + 10;
  size_t close = textArg.find("</Schedule>", start);
  if (close == std::string_view::npos || close == start) return {};
  std::string_view block = textArg.substr(start, close - start);
  // substr throws when it starts beyond the end, so a short block gives an empty part instead.
  // Seven flags alone give just the weekdays.
  auto part = [&](size_t from, size_t length) {
    return from < block.size() ? std::string(block.substr(from, length)) : std::string();
  };

  std::string out;
  for (size_t d = 0; d < 7 && d < block.size(); ++d)
    if (block[d] == '1') out += (out.empty() ? "" : ", ") + std::string(kWeekdays[d]);
  std::string day = part(7, 2), month = part(9, 2);
  if (!day.empty() && day != "00") out += " " + (day.size() == 2 && day[0] == '0' ? day.substr(1) : day);
  if (!month.empty() && month != "00") {
    out += " in ";
    // Two characters that are not both digits count as month 0, which the range test below keeps
    // away from the name list. "12" gives 12 and reads index 11, December.
    int m = month.size() == 2 && month[0] >= '0' && month[0] <= '9' && month[1] >= '0' && month[1] <= '9'
                ? (month[0] - '0') * 10 + (month[1] - '0')
                : 0;
    if (m >= 1 && m <= 12) out += kMonths[m - 1];
  }
  return out;
}

void vxapplication::logactivity(std::string_view message) {
  // An installation turns the log on by creating the file; it is written in the working folder.
  if (!shell::findAsNamed("VXLOG.LOG")) return;
  // The century switch is set on a copy, so the date format of the rest of the program stays as it
  // is.
  rt::Settings sets = rt::current().sets();
  sets.century = true;
  appendLine(shell::targetPath("VXLOG.LOG"),
             rt::ttoc(rt::current().clock().now(), sets) + " - " + std::string(message));
}

// Finds the method by name and passes the arguments on by position, counted from 0. For an unknown
// name it returns false and leaves the result untouched, so the caller can look elsewhere.
bool vxapplication::queueMethod(std::string_view name, const std::vector<rt::Value>& args,
                                rt::Value& result) {
  if (isName(name, "runrequest"))
    result = numberValue(runrequest(textArg(args, 0), textArg(args, 1), textArg(args, 2), textArg(args, 3),
                                    textArg(args, 4), textArg(args, 5), textArg(args, 6), textArg(args, 7)));
  else if (isName(name, "vxdelete"))
    result = numberValue(vxdelete(textArg(args, 0)));
  else if (isName(name, "readvxschedule"))
    result = rt::Value::text(readvxschedule(textArg(args, 0)));
  else if (isName(name, "openfile")) {
    // These two locals only serve the call: the host gets openfile's logical answer, not what is
    // left in them.
    bool used = false;
    std::string messages = textArg(args, 4);
    const rt::Value& collect = argAt(args, 3);
    result =
        rt::Value::logical(openfile(textArg(args, 0), textArg(args, 1), used,
                                    collect.type() == rt::Type::Logical && collect.asLogical(), messages));
  } else if (isName(name, "evalparens"))
    result = rt::Value::text(evalparens(textArg(args, 0)));
  else if (isName(name, "locatefile"))
    result = rt::Value::text(locatefile(textArg(args, 0), textArg(args, 1), textArg(args, 2)));
  else if (isName(name, "usefile")) {
    auto logical = [&](size_t i) { return flagOf(argAt(args, i)); };
    // With fewer than six arguments, the ones at positions 5 and 6 count as true; from six on they
    // are taken from the list. A missing third argument counts as 1.
    bool six = args.size() >= 6;
    result = rt::Value::logical(usefile(textArg(args, 0), logical(1), numberArg(args, 2, 1), textArg(args, 3),
                                        textArg(args, 4), !six || logical(5), !six || logical(6), logical(7),
                                        textArg(args, 8)));
  } else if (isName(name, "strippath"))
    result = rt::Value::text(strippath(textArg(args, 0)));
  else
    return false;
  return true;
}

}  // namespace model
