// The application object's run queue, request deletion by name, schedule text and activity log, over a
// small installation whose requests are stand-ins with real filter lines.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "fixtures.h"
#include "model/codes.h"
#include "model/crqstfilter.h"
#include "model/vxapplication.h"
#include "requeststandin.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"

namespace model {
namespace {

using namespace model::testing;
namespace fs = std::filesystem;

// Field text is blank-padded, so trailing blanks are cut before comparing with literals. A value
// that is not text reads as empty.
std::string textOf(const rt::Value& v) {
  return v.isText() ? std::string(rt::chars::trimRight(v.asString())) : std::string();
}

// A stored request as the request object gives it: the row's send-to, mail list, output file,
// description and output type, and record filters on the dictionary's items. "Sales" asks for a month
// (required) and a region (optional) at run time; every other request asks nothing.
class QueuedRequest : public DynamicObject {
 public:
  // The values are copied from the row at construction, so later moves of the work area do not
  // alter this object.
  explicit QueuedRequest(rt::WorkArea& row) {
    const std::pair<const char*, const char*> fields[] = {
        {"RequestName", "rq_name"}, {"SendTo", "out_sendto"},   {"MsgSendTo", "rq_email"},
        {"OutputFile", "out_file"}, {"Description", "rq_desc"}, {"OutputType", "out_type"}};
    for (const auto& [p, f] : fields) addProperty(p, rt::Value::text(textOf(row.get(f))));
    auto dictionary = std::make_shared<StandInOwner>(false);
    dictionary->items->add("Month", "Character");
    dictionary->items->add("Region", "Character");
    filters->Init(dictionary, std::make_shared<StandInOwner>(true));
    // The last additem argument marks a line as asked at run time, which HasRunTimePrompts reads
    // back as Runtime. Sales has two such lines and no preset values, while other requests get one
    // fixed line, Region = West.
    if (textOf(row.get("rq_name")) == "Sales") {
      filters->additem("Month", "is", "=", "", true);
      filters->additem("Region", "is", "=", "", true);
      // Items counts from 1, so this is the Month line added first. Region stays optional.
      filters->Items(rt::Value::number(1))->setProperty("Required", rt::Value::logical(true));
    } else {
      filters->additem("Region", "is", "=", "West", false);
    }
    addProperty("Filters", rt::Value::object(filters));
  }
  std::string className() const override { return "orequest"; }
  // Answers HasRunTimePrompts by scanning the filter lines for one with Runtime set: true for
  // Sales, false for Plain. Other method names go on to DynamicObject.
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (!isName(name, "HasRunTimePrompts")) return DynamicObject::callMethod(name, args, result);
    bool any = false;
    for (size_t i = 1; i <= filters->Count(); ++i) {
      rt::Value v;
      filters->Items(rt::Value::number(static_cast<double>(i)))->getProperty("Runtime", v);
      any = any || v.asLogical();
    }
    result = rt::Value::logical(any);
    return true;
  }
  // Created by the member initializer, so it already exists when the constructor body fills it.
  std::shared_ptr<crqstfilter> filters = std::make_shared<crqstfilter>();
};

// Builds a complete small installation on disk, loads the preference set Main and logs ANN on, so
// that runrequest succeeds unless a test takes something away. Results are read back from the
// table files through separate copies, not from the application object.
class RunQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The registry outlives the test, so the entry replaced here is copied and put back in
    // TearDown.
    if (const auto* e = shell::classes().find("orequest")) former_ = *e;
    // The factory reads the session's current work area, so the request table must be selected, on
    // the wanted row, whenever a request object is created.
    shell::classes().add("orequest", "", [](shell::ObjectArgs&) -> rt::ObjectRef {
      return std::make_shared<QueuedRequest>(rt::session().current());
    });
    fs::create_directories(location);
    for (const char* f : {"KELVANE.APP", "VXCONFIG.PRG"}) std::ofstream(location + "/" + f) << "*\n";
    // The set Main gives the base names of the five tables created below, so the two must stay in
    // step. The names are in lower case although the files are in upper case.
    makeSystemTable(location + "/VXPREFER.DBF", systables::preferenceTable(),
                    {{{"pf_name", text("Main")},
                      {"pf_rqstfl", text("reqs")},
                      {"pf_ditemfl", text("items")},
                      {"pf_joinfl", text("joins")},
                      {"pf_stylfl", text("styles")},
                      {"pf_groupfl", text("groups")}}});
    // "Monthly sales" is only a description, and Plain's description equals the other request's
    // name. A lookup that matched descriptions would therefore find a wrong row.
    makeSystemTable(
        location + "/REQS.DBF", systables::requestTable(),
        {{{"rq_name", text("Sales")},
          {"out_sendto", text("Screen")},
          {"rq_email", text("boss@example.com")},
          {"out_file", text("sales.pdf")},
          {"rq_desc", text("Monthly sales")},
          {"out_type", text("Detail")}},
         {{"rq_name", text("Plain")}, {"out_sendto", text("Printer")}, {"rq_desc", text("Sales")}}});
    makeSystemTable(location + "/ITEMS.DBF", systables::dataItemTable(), {});
    makeSystemTable(location + "/JOINS.DBF", systables::relationshipTable(), {});
    makeSystemTable(location + "/STYLES.DBF", systables::styleTable(), {});
    makeSystemTable(location + "/GROUPS.DBF", systables::folderTable(), {});
    makeSystemTable(location + "/VXUSERTB.DBF", systables::userTable(), {{{"lg_userid", text("ANN")}}});
    makeQueue(true);
    // The order matters: the object is given its folder first, then loads the set, and only then
    // logs the user on. The tables must already be on disk by this point.
    app->Init(location, true);
    ASSERT_EQ(app->loadpreference("Main"), code::Ok);
    ASSERT_TRUE(app->setuserlogon("ANN"));
  }
  // Tables are closed while their folder still exists, since the members, dir among them, are
  // destroyed only after TearDown.
  void TearDown() override {
    rt::session().closeAll();
    if (former_)
      shell::classes().add(former_->className, former_->library, former_->factory);
    else
      shell::classes().remove("orequest");
  }

  // The queue table, with or without the optional columns of schedule, title and output type.
  void makeQueue(bool optional, char outType = 'C') {
    // Starts from the system definition and appends cschedule, rq_desc and out_type on request.
    // Passing 'N' makes out_type numeric, so that the text written to it cannot be stored.
    std::vector<rt::FieldDef> fields = fieldsOf(systables::queueTable());
    if (optional)
      for (const char* f : {"cschedule", "rq_desc"}) fields.push_back(field(f, 'C', 100));
    if (optional) fields.push_back(field("out_type", outType, 10));
    rt::Session& s = rt::session();
    // A copy that is still open would keep referring to the removed file, so it is closed before
    // the table is replaced.
    if (rt::WorkArea* open = s.find("VXQUEUE")) s.close(open->number());  // the object's own copy
    fs::remove(location + "/VXQUEUE.DBF");
    // Creating the fixture table opens a work area. The earlier selection is restored so the
    // application object finds the session as it left it.
    int former = s.selected();
    makeTable(location + "/VXQUEUE.DBF", "_QUEUEFIXTURE", fields);
    s.close(s.find("_QUEUEFIXTURE")->number());
    s.select(former);
  }

  // Every queued row, each field by its name.
  std::vector<std::map<std::string, rt::Value>> queued() { return rowsOf(location + "/VXQUEUE.DBF"); }
  // The rows of a table file, read through a copy of its own.
  static std::vector<std::map<std::string, rt::Value>> rowsOf(const std::string& file) {
    std::vector<std::map<std::string, rt::Value>> rows;
    // A missing file gives no rows instead of an error, so an empty result alone does not prove
    // that the table exists.
    if (!fs::exists(file)) return rows;
    rt::Session& s = rt::session();
    int former = s.selected();
    rt::UseOptions o;
    o.alias = "_ROWSCHECK";
    // The application may have the same table open already, so it is opened a second time under
    // another alias, leaving that copy's position alone.
    o.again = true;
    o.area = 0;
    rt::WorkArea& a = s.use(file, o);
    for (a.goTop(); !a.eof(); a.skip(1)) {
      auto& row = rows.emplace_back();
      // Field numbers start at 0 here. Column names become lower-case keys, and a test that asks
      // at() for a column the table lacks gets an exception.
      for (size_t i = 0; i < a.table().fields().size(); ++i)
        row[rt::chars::lower(a.table().fields()[i].name)] = a.get(static_cast<int>(i));
    }
    s.close(a.number());
    s.select(former);
    return rows;
  }
  // The run-time values of a queued row, as the scheduler tool restores them.
  std::vector<std::string> askvalues(const std::map<std::string, rt::Value>& row) {
    rt::Names& n = run->names();
    // restoreGroup creates names in the current frame. This frame confines askvalues to the
    // helper, so one row's values cannot leak into the next check.
    auto frame = n.pushFrame();
    n.restoreGroup(row.at("askatrun").asString());
    std::vector<std::string> out;
    const rt::Array& a = n.array("askvalues");
    for (size_t i = 1; i <= a.size(); ++i) out.push_back(a.at(i).asString());
    return out;
  }
  // Null when the property does not hold an object. The tests use the result both to see that a
  // set is loaded and to tell one loaded set from another.
  rt::ObjectRef requests() {
    rt::Value v;
    app->getProperty("Requests", v);
    return v.type() == rt::Type::Object ? v.asObject() : nullptr;
  }

  // The runtime comes first so that it is built before, and destroyed after, the members that use
  // it. The working folder and location both need dir, so they follow it.
  rt::TestRuntime run;
  TempDir dir;
  WorkingFolder cwd{dir.path()};
  std::string location = dir.file("site");
  std::shared_ptr<vxapplication> app = std::make_shared<vxapplication>();
  std::optional<shell::ClassRegistry::Entry> former_;
};

// Values are separated by "~" and matched in order to Month, which is required, and Region, which
// is optional. "~West" leaves Month empty and is refused, "Jan~" and "Jan" both queue *IGNORE* for
// Region, and North in "Jan~West~North" is dropped because no third line asks for it.
TEST_F(RunQueueTest, RunTimeValuesAreMatchedToTheAskedLines) {
  struct Case {
    const char *request, *values;
    int result;
    std::vector<std::string> queued;
  } cases[] = {
      {"Sales", "~West", code::RunValuesMissing, {}},
      {"Sales", "", code::RunValuesMissing, {}},
      {"Sales", "Jan~", code::Ok, {"Jan", "*IGNORE*"}},
      {"Sales", "Jan", code::Ok, {"Jan", "*IGNORE*"}},
      {"Sales", "Jan~West~North", code::Ok, {"Jan", "West"}},  // one value per asked line
      {"Plain", "a~~b", code::Ok, {"a", "", "b"}},             // nothing asked: the list as given
  };
  // Carried across the cases: a refusal must leave the count as it is, and a success must raise it
  // by exactly one.
  size_t rows = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(app->runrequest(c.request, "", "", c.values), c.result) << c.request << " " << c.values;
    auto q = queued();
    if (c.result != code::Ok) {
      EXPECT_EQ(q.size(), rows) << c.values << ": nothing queued";
      continue;
    }
    ASSERT_EQ(q.size(), ++rows);
    EXPECT_EQ(askvalues(q.back()), c.queued) << c.values;
  }
  EXPECT_EQ(app->runrequest("Plain"), code::Ok);
  EXPECT_EQ(queued().back().at("askatrun").asString(), "") << "no values, no group";
}

TEST_F(RunQueueTest, TheQueuedRow) {
  // Holding this reference keeps the old object alive, so a newly loaded one cannot get the same
  // address and the inequality below means something.
  rt::ObjectRef before = requests();
  // The name is given in lower case with a trailing blank and still finds Sales. The queued row
  // keeps the caller's spelling, hence "sales" below.
  ASSERT_EQ(app->runrequest("sales ", "", "", "Jan", "", "ops@example.com", "<Schedule>0100000</Schedule>"),
            code::Ok);
  // The fifth argument, "Email", does not replace the request's own send-to, while the eighth
  // replaces its description as the title.
  ASSERT_EQ(app->runrequest("Plain", "", "", "", "Email", "", "", "My title"), code::Ok);
  auto q = queued();
  ASSERT_EQ(q.size(), 2u);
  const auto& sales = q[0];
  EXPECT_EQ(textOf(sales.at("reqid")).size(), 15u);
  EXPECT_NE(textOf(sales.at("reqid")), textOf(q[1].at("reqid")));
  const std::pair<const char*, const char*> texts[] = {
      {"request", "sales"},
      {"action", "RUN"},
      {"user_id", "ANN"},
      {"user_dept", ""},
      {"config", "VXCONFIG.PRG"},
      {"sendto", "PDF"},  // a request shown on the screen goes as PDF
      {"outputfile", "sales.pdf"},
      {"prefset", "Main"},
      {"cstatus", "PENDING"},
      {"rq_email", "boss@example.com"},
      {"not_email", "ops@example.com"},
      {"cschedule", "<Schedule>0100000</Schedule>"},
      {"rq_desc", "Monthly sales"},
      {"out_type", "Detail"},
      {"share_with", ""},
      {"error", ""},
  };
  for (const auto& [f, v] : texts) EXPECT_EQ(textOf(sales.at(f)), v) << f;
  EXPECT_EQ(sales.at("timeout").asNumber(), 5);
  EXPECT_TRUE(sales.at("use_login").asLogical());
  // The test clock stands still unless a test moves it, so the posting time can be compared
  // exactly.
  EXPECT_EQ(sales.at("tposted").millis(), run.nowMillis());
  EXPECT_TRUE(sales.at("tupdated").isEmptyValue());

  EXPECT_EQ(textOf(q[1].at("sendto")), "Printer") << "a request with its own send-to keeps it";
  EXPECT_EQ(textOf(q[1].at("rq_desc")), "My title");
  // The stored request is not changed, and the set was loaded again.
  EXPECT_NE(requests(), before);
  rt::Value name;
  // Find selects the request, which is then read through SelectedItem. Its SendTo must still be
  // Screen although the queued row says PDF.
  ASSERT_TRUE(requests()->callMethod("Find", {text("Sales")}, name));
  rt::Value sendTo;
  rt::Value selected;
  requests()->getProperty("SelectedItem", selected);
  selected.asObject()->getProperty("SendTo", sendTo);
  EXPECT_EQ(textOf(sendTo), "Screen");
}

// A given action wins over the preview argument and is trimmed and upper-cased, so " Preview "
// gives PREVIEW and "sql" beats COUNT. Without one, COUNT and PREVIEW pass through, and an empty
// or unknown preview becomes RUN.
TEST_F(RunQueueTest, TheAction) {
  struct Case {
    const char *preview, *action, *queued;
  } cases[] = {
      {"COUNT", "", "COUNT"}, {"PREVIEW", "", "PREVIEW"}, {"", "", "RUN"},
      {"Other", "", "RUN"},   {"COUNT", "sql", "SQL"},    {"", " Preview ", "PREVIEW"},
  };
  makeQueue(false);  // the optional columns are left out where the table lacks them
  for (const Case& c : cases) {
    ASSERT_EQ(app->runrequest("Plain", c.preview, c.action), code::Ok) << c.preview << "/" << c.action;
    EXPECT_EQ(textOf(queued().back().at("action")), c.queued) << c.preview << "/" << c.action;
  }
}

// The last two cases would run if their setting were filled: the month is supplied in each call,
// so only the blanked property can cause the refusal.
TEST_F(RunQueueTest, RefusedRuns) {
  struct Case {
    const char *request, *setting;
    int result;
  } cases[] = {
      {"Nosuch", nullptr, code::RequestNotFound},
      {"Monthly sales", nullptr, code::RequestNotFound},  // a description is not a name
      {"Sales", "cVXConfigFile", code::NoConfiguration},
      {"Sales", "cVXAppName", code::NoApplication},
  };
  for (const Case& c : cases) {
    std::string former;
    if (c.setting) {
      rt::Value v;
      app->getProperty(c.setting, v);
      former = v.asString();
      app->setProperty(c.setting, text(""));
    }
    EXPECT_EQ(app->runrequest(c.request, "", "", "Jan"), c.result) << c.request;
    // Put back at once, so that the next case fails for its own reason.
    if (c.setting) app->setProperty(c.setting, rt::Value::text(former));
  }
  EXPECT_TRUE(queued().empty());
  EXPECT_FALSE(fs::exists(location + "/VXQ.LOG"));
}

TEST_F(RunQueueTest, NoQueueTableAndNobodyLoggedOn) {
  // Removing the file is not enough while a work area holds it open, so all tables are closed too.
  // That also closes the preference and user tables, which is why the set is loaded and ANN logged
  // on again.
  fs::remove(location + "/VXQUEUE.DBF");
  rt::session().closeAll();
  ASSERT_EQ(app->loadpreference("Main"), code::Ok);
  ASSERT_TRUE(app->setuserlogon("ANN"));
  EXPECT_EQ(app->runrequest("Plain"), code::FileNotOpened);
  EXPECT_STREQ(vxapplication::errorinfo(code::FileNotOpened).c_str(), "File could not be opened");
  EXPECT_FALSE(fs::exists(location + "/VXQ.LOG"));

  // A queue whose column cannot take its value keeps no blank row.
  makeQueue(true, 'N');
  EXPECT_EQ(app->runrequest("Plain"), code::FileNotOpened);
  EXPECT_TRUE(queued().empty());

  // A usable queue is restored first, so that the missing user is the only obstacle left. The
  // failed logon also ends ANN's.
  makeQueue(true);
  ASSERT_FALSE(app->setuserlogon("NOBODY"));
  EXPECT_EQ(app->runrequest("Plain"), code::NobodyLoggedOn);
  EXPECT_EQ(vxapplication::errorinfo(code::NobodyLoggedOn), "Unspecified Error");
  EXPECT_TRUE(queued().empty());
  // Read in binary so that the carriage returns are compared too. The second line ends after "says
  // " because there is no user id to report.
  std::ifstream note(location + "/VXQ.LOG", std::ios::binary);
  std::stringstream lines;
  lines << note.rdbuf();
  EXPECT_EQ(lines.str(), "No user logon\r\nUser iD says \r\n");
  // The set was loaded again all the same.
  EXPECT_TRUE(requests());
}

TEST_F(RunQueueTest, RunsQueuedByTwoProcessesAtOneMomentGetTheirOwnNames) {
  // The child inherits the same clock and application state. The runs follow one another, so what
  // is tested is that equal posting times still give different reqid values.
  pid_t pid = fork();
  // _exit skips destructors and the test framework's shutdown, so the child cannot clean up the
  // folder the parent still uses. Its exit status carries the result.
  if (pid == 0) _exit(app->runrequest("Plain") == code::Ok ? 0 : 1);
  int status = -1;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(app->runrequest("Plain"), code::Ok);
  auto q = queued();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0].at("tposted").millis(), q[1].at("tposted").millis()) << "the same clock";
  EXPECT_NE(textOf(q[0].at("reqid")), textOf(q[1].at("reqid")));
}

TEST_F(RunQueueTest, DeletingARequestByName) {
  EXPECT_EQ(app->vxdelete("Monthly sales"), code::RequestNotFound) << "a description is not a name";
  // Names match without regard to case. The repeated call must then report the request as not
  // found.
  EXPECT_EQ(app->vxdelete("plain"), code::Ok);
  EXPECT_EQ(app->vxdelete("Plain"), code::RequestNotFound);
  std::vector<std::string> left;
  for (const auto& row : rowsOf(location + "/REQS.DBF")) left.push_back(textOf(row.at("rq_name")));
  EXPECT_EQ(left, std::vector<std::string>{"Sales"});
}

// The text between the tags starts with seven day flags from Sunday to Saturday, then two digits
// for the day and two for the month. "0100010" "05" "03" gives "Monday, Friday 5 in March". With
// no flags set the leading blank remains, as in " 1 in April", and day and month 00 add nothing. A
// missing closing tag gives an empty result.
TEST(Schedule, InWords) {
  struct Case {
    const char *text, *words;
  } cases[] = {
      {"<Schedule>01000100000009:00</Schedule>", "Monday, Friday"},
      {"<Schedule>01000100503009:00</Schedule>", "Monday, Friday 5 in March"},
      {"<Schedule>00000000104009:00</Schedule>", " 1 in April"},
      {"<Schedule>10000011012009:00</Schedule>\r<RunConditions>", "Sunday, Saturday 10 in December"},
      {"<Schedule>00000000013009:00</Schedule>", " in "},  // a month beyond December has no name
      {"step <Schedule></Schedule>", ""},
      {"<schedule>0100000000009:00</schedule>", ""},  // the tags with their case
      {"", ""},
      {"<Schedule>0100", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(vxapplication::readvxschedule(c.text), c.words) << c.text;
}

TEST(ActivityLog, WrittenOnlyWhileTheFileExists) {
  rt::TestRuntime run;
  TempDir dir;
  WorkingFolder cwd{dir.path()};
  vxapplication::logactivity("Loading report set Main");
  EXPECT_TRUE(fs::is_empty(dir.path())) << "no log file is made";
  // An empty file is enough to turn logging on. It is looked for in the working folder, which is
  // why the test moves there first.
  std::ofstream(dir.file("VXLOG.LOG"));
  vxapplication::logactivity("one");
  // 61 seconds carries into the minutes, so 10:30:00 becomes 10:31:01 and both fields of the stamp
  // are checked.
  run.nowMillis() += 61 * 1000;
  vxapplication::logactivity("two");
  std::ifstream in(dir.file("VXLOG.LOG"), std::ios::binary);
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_EQ(log.str(), "01/15/2024 10:30:00 AM - one\r\n01/15/2024 10:31:01 AM - two\r\n");
}

}  // namespace
}  // namespace model
