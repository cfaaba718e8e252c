// The service other programs talk to, over a fake bus: its items and their layouts, its topics and the
// switch to another preference set, the conversation rules with their error log, and the runs of
// requests into files, with the run's own rules.

#include "exchange/ddeservice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "model/requestgroups.h"
#include "query/runservices.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/state.h"
#include "run/vxreqrun.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/outputname.h"
#include "shell/values.h"
#include "shell/help.h"
#include "shell/text.h"
#include "shell/vxbatch.h"
#include "systables/tabledef.h"

namespace exchange {
namespace {

namespace fs = std::filesystem;
using plat::DdeCall;
using plat::DdeReply;
using rt::Value;
using model::testing::Row;

Value text(const char* s) { return Value::text(s); }

// Stands for the connection only: open succeeds or fails as the test chose, and fills in the
// reason on failure. No call passes through it, since the tests hand theirs to ddeArrive directly.
class FakeBus : public plat::DdeTransport {
 public:
  explicit FakeBus(bool free) : free_(free) {}
  bool open(std::string& why) override {
    if (!free_) why = "the name is taken";
    return free_;
  }
  void close() override {}

 private:
  bool free_;
};

// What a caller got back; nothing yet while its call waits.
struct Got {
  // Replies are appended, and the accessors below read the last one.
  std::vector<DdeReply> replies;
  bool answered() const { return !replies.empty(); }
  bool refused() const { return answered() && replies.back().kind == DdeReply::Kind::Refused; }
  // Needs at least one reply, so check answered() first where the call may still be waiting.
  const std::string& text() const { return replies.back().text; }
  uint32_t channel() const { return answered() ? replies.back().channel : 0; }
};

// A window object that records what is asked of it.
class FakeWindow : public rt::Object {
 public:
  std::string className() const override { return "rmxreqmgr"; }
  bool getProperty(std::string_view, Value&) const override { return false; }
  bool setProperty(std::string_view, const Value&) override { return false; }
  // Each method succeeds and only its name is kept, so a test can compare the whole sequence of
  // calls, such as a single "Release".
  bool callMethod(std::string_view name, const std::vector<Value>&, Value& result) override {
    calls.emplace_back(name);
    result = Value::logical(true);
    return true;
  }
  std::vector<std::string> calls;
};

// The variables are filled into a Names of their own, so building a row's saved group leaves the
// runtime's variables alone.
std::string group(const std::string& pattern, const std::function<void(rt::Names&)>& fill) {
  rt::Names g;
  fill(g);
  return g.saveGroup(pattern);
}

void array(rt::Names& g, const char* name, const std::vector<Value>& values) {
  // The array has at least one element even for an empty list. Its elements count from 1, so
  // values[0] goes to a.at(1).
  rt::Array& a = g.dimension(name, std::max<size_t>(values.size(), 1));
  for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
}

// The columns and the filter lines of a request row.
Row request(const char* name, const char* desc, const char* type, std::vector<const char*> columns, bool asks,
            const char* folder = "") {
  const std::string fields = group("fld_*", [&](rt::Names& g) {
    g.assign("fld_cnt", Value::number(static_cast<double>(columns.size())));
    std::vector<Value> keys, blank;
    // The key, operation and name arrays run in parallel: each column adds one element to each of
    // them, and fld_cnt must give the same number.
    for (const char* c : columns) keys.push_back(Value::text(c)), blank.push_back(Value::text(""));
    array(g, "fld_key", keys), array(g, "fld_agop", blank), array(g, "fld_name", blank);
  });
  // One filter line, the make being Audi. Whether it asks at run time is the only part that
  // differs between requests, and it decides both the "AAR" answer of INFO and the refusal to run.
  const std::string filters = group("flt_*", [&](rt::Names& g) {
    g.assign("flt_cnt", Value::number(1));
    array(g, "flt_key", {text("Make")}), array(g, "flt_opr", {text("Equal to")}), array(g, "flt_val", {text("Audi")});
    array(g, "flt_not", {text("Is")}), array(g, "flt_ask", {Value::logical(asks)});
    array(g, "flt_agop", {text("")}), array(g, "flt_vop", {text("")});
  });
  return {{"rq_name", text(name)},          {"rq_desc", text(desc)},
          {"rq_type", text(type)},          {"rq_group", text(folder)},
          {"rq_reqtype", text("Detail")},   {"rq_fldvars", Value::memo(fields)},
          {"rq_fltvars", Value::memo(filters)}};
}

class DdeService : public shell::testing::ShellFixture {
 protected:
  DdeService() : here(dir.file("")) {
    // The hooks are shared by the whole program, so they are copied before they are replaced, and
    // the destructor puts the copies back.
    savedFactory = ddeTransportFactory();
    savedUid = ddeOwnUid();
    savedServices = query::runServices();
    // busFree is read when the service asks for a transport, not here, so a test may still change
    // it before fnDDEInstall.
    ddeTransportFactory() = [this] { return std::make_unique<FakeBus>(busFree); };
    // The service's own user is fixed at 1000, the value the uid member starts with, so calls are
    // accepted until a test sets uid to something else.
    ddeOwnUid() = [] { return 1000u; };
    set("vx_ddedisable", Value::logical(false));
    set("vx_ddeexec", Value::logical(false));
    set("vx_ddefailmsg", text(""));
    set("vx_errlog", Value::text(dir.file("VXERROR.LOG")));
    set("vx_seclvl", text("*"));
    set("pf_pkpref", Value::logical(false));
    set("pf_name", text("MAIN"));
    set("pf_user", text("ANN"));
    fs::create_directories(dir.file("out"));
    set("pf_outdir", Value::text(dir.file("out") + "/"));
    // With this set the lists pass over deleted records, which is why OLD appears in none of the
    // expected answers.
    t->sets().deleted = true;
    // Each row serves a case. SALES has a column, Gone, that the data item table lacks; CARS has
    // no output type; ASKER asks at run time; SECRET lies in a folder that the folder table does
    // not have, and FILED in one that it has.
    use("REQS.DBF", "Rpt_Rqst", systables::requestTable(),
        {request("SALES", "Sales by month", "RPT", {"Make", "Price", "Gone"}, false),
         request("CARS", "Cars sold", "", {"Make"}, false), request("ASKER", "Asks for a make", "XLS", {"Make"}, true),
         request("SECRET", "In a folder nobody is shown", "", {"Make"}, false, "HIDDEN"),
         request("FILED", "In a shown folder", "", {"Make"}, false, "F1"), request("OLD", "Deleted", "", {"Make"}, false)},
        "rq_name");
    rt::WorkArea& requests = rt::session().byAlias("Rpt_Rqst");
    // The stored name is padded to the field's width, so it is compared by its beginning.
    for (requests.goTop(); !requests.eof(); requests.skip())
      if (requests.get("rq_name").asString().starts_with("OLD")) requests.deleteRecord();
    requests.goTop();
    use("ITEMS.DBF", "Rpt_Ditem", systables::dataItemTable(),
        {{{"rdi_name", text("Make")}, {"rdi_fldtyp", text("C")}, {"rdi_hdr2", text("Maker")}},
         {{"rdi_name", text("Price")}, {"rdi_fldtyp", text("N")}, {"rdi_hdr2", text("Asked")}}},
        "rdi_name");
    use("PREFS.DBF", "VXPREFER", systables::preferenceTable(), {{{"pf_name", text("MAIN")}}, {{"pf_name", text("OTHER")}}});
    rt::session().byAlias("VXPREFER").goTop();
    use("TREE.DBF", "REQ_TREE", systables::folderTable(),
        {{{"grp_ckey", text("F1")}, {"grp_nkey", text("Requests")}, {"grp_child", text("Filed")}, {"grp_sibord", Value::number(1)}}});
    // The tests start with the request table selected, whichever table was opened last.
    rt::session().select("Rpt_Rqst");
  }
  ~DdeService() override {
    // Uninstalled first, while the hooks and tables it was installed with are still there.
    fnDDEUnInstall();
    ddeTransportFactory() = savedFactory;
    ddeOwnUid() = savedUid;
    // The steps DdeRuns installs hold a pointer to the fixture, so they must not outlive it.
    reqmgr::runVerbStep() = nullptr;
    run::resetRunStages();
    // Other tests in this program rely on the services that registered themselves at load time.
    query::runServices() = savedServices;
  }

  // Writes the rows as a table in the test's folder and opens it under the alias. Without an order
  // the records stay in the sequence given, so MAIN is the first preference.
  void use(const char* file, const char* alias, const systables::TableDef& def, const std::vector<Row>& rows,
           const char* order = nullptr) {
    model::testing::makeSystemTable(dir.file(file), def, rows, true);
    rt::UseOptions o;
    o.alias = alias;
    o.area = 0;
    rt::WorkArea& a = rt::session().use(dir.file(file), o);
    if (order) rt::setOrder(a, order);
  }

  // The reply function shares ownership of got, so an answer that comes after the helper has
  // returned still reaches the object the test holds. It looks the caller up in gone at the moment
  // of the reply, so a caller can leave the bus between its call and the answer.
  DdeCall make(const char* method, uint32_t channel, std::shared_ptr<Got> got, const std::string& caller) {
    DdeCall c;
    c.caller = caller;
    c.uid = uid;
    c.method = method;
    c.channel = channel;
    c.reply = [got, this, caller](const DdeReply& r) {
      got->replies.push_back(r);
      return !gone.count(caller);
    };
    return c;
  }
  // There is no channel yet, hence 0; the reply brings the one to use in ask and end.
  std::shared_ptr<Got> initiate(const std::string& topic, const std::string& caller = ":1.5") {
    auto got = std::make_shared<Got>();
    DdeCall c = make("Initiate", 0, got, caller);
    c.topic = topic;
    ddeArrive(std::move(c));
    return got;
  }
  std::shared_ptr<Got> ask(uint32_t channel, const std::string& item, const std::string& format = "CF_TEXT",
                           const std::string& caller = ":1.5") {
    auto got = std::make_shared<Got>();
    DdeCall c = make("Request", channel, got, caller);
    c.item = item;
    c.format = format;
    ddeArrive(std::move(c));
    return got;
  }
  std::shared_ptr<Got> end(uint32_t channel, const std::string& caller = ":1.5") {
    auto got = std::make_shared<Got>();
    ddeArrive(make("Terminate", channel, got, caller));
    return got;
  }
  // The answer to one item in a conversation of its own.
  std::string answerOf(const std::string& topic, const std::string& item, const std::string& format = "CF_TEXT") {
    auto opened = initiate(topic);
    EXPECT_FALSE(opened->refused()) << topic << ": " << (opened->answered() ? opened->text() : "no answer");
    auto got = ask(opened->channel(), item, format);
    end(opened->channel());
    return got->refused() ? "refused: " + got->text() : got->answered() ? got->text() : "no answer";
  }

  // The error log's rows: channel, message, word, topic, item, date, time.
  std::vector<std::vector<std::string>> logRows() {
    // The log is opened afresh on each call, so rows written since the last call are seen; a log
    // that does not exist yet counts as no rows.
    std::vector<std::vector<std::string>> rows;
    if (!fs::exists(dir.file(kDdeErrorLog))) return rows;
    auto table = rt::Table::open(dir.file(kDdeErrorLog));
    for (uint32_t r = 1; r <= table->recordCount(); ++r) {
      const char* rec = table->record(r);
      std::vector<std::string> row;
      for (int f = 0; f < table->fieldCount(); ++f) {
        const Value v = table->get(rec, f);
        // Text is trimmed and numbers are cut to whole ones; what is neither is taken as a date
        // and given as its julian day.
        row.push_back(v.isText() ? std::string(shell::text::trimAll(v.asString()))
                      : v.isNumeric() ? std::to_string(static_cast<int>(v.asNumber()))
                                      : std::to_string(v.julianDay()));
      }
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string> loggedMessages() {
    std::vector<std::string> out;
    // The word comes first, then the message, as in "Server Invalid Topic".
    for (const auto& r : logRows()) out.push_back(r[2] + " " + r[1]);
    return out;
  }
  bool boxShown() const {
    for (const auto& s : host->shown())
      if (s.kind == rt::Shown::Kind::Message) return true;
    return false;
  }

  model::testing::WorkingFolder here;
  std::function<std::unique_ptr<plat::DdeTransport>()> savedFactory;
  std::function<uint32_t()> savedUid;
  query::RunServices savedServices;
  bool busFree = true;
  uint32_t uid = 1000;
  // Callers that have left the bus: a reply to one of them is still recorded but reports failure
  // to the service.
  std::set<std::string> gone;
};

TEST_F(DdeService, ItemsAnswerInTheirLayouts) {
  ASSERT_TRUE(fnDDEInstall());
  // The manager's current request, which reading a request's columns leaves alone.
  set("fld_cnt", Value::number(7));
  // The record the manager stands on, compared at the end because the lists walk through this same
  // table.
  const uint32_t current = rt::session().byAlias("Rpt_Rqst").recno();
  auto& active = t->get<shell::ActiveWindow>();
  active.exists = true;
  active.name = "rmxreqmgr";
  // Item names and headings are answered at a fixed width of 40: "Make" takes 36 blanks and
  // "Price" 35. The column Gone, which has no data item, keeps its place as 40 blanks and a blank
  // type.
  const std::string pad40 = std::string(40 - 4, ' ');
  // CF_CSV puts commas where the other formats have tabs, except in the INFO answers, which keep
  // their tab. Requests come in the order of their names, with the deleted one and the one in the
  // unknown folder left out.
  struct Case {
    const char* topic;
    const char* item;
    const char* format;
    std::string answer;
  } cases[] = {
      {"#LISTS", "#REQUESTS", "CF_TEXT", "ASKER          \tCARS           \tFILED          \tSALES          \r\n"},
      {"#LISTS", "#REQUESTS", "CF_CSV", "ASKER          ,CARS           ,FILED          ,SALES          \r\n"},
      {"#LISTS", "REQ2", "", "ASKER            -  Asks for a make\tCARS             -  Cars sold\t"
                             "FILED            -  In a shown folder\tSALES            -  Sales by month\t#"},
      {"#LISTS", "#DITM,sales", "CF_TEXT", "Make" + pad40 + "\tC\tPrice" + std::string(35, ' ') + "\tN\t" +
                                               std::string(40, ' ') + "\t \t#"},
      {"#LISTS", "HDRS,Sales by month", "CF_CSV", "Maker" + std::string(35, ' ') + ",Asked" + std::string(35, ' ') + "," +
                                                      std::string(40, ' ') + ",#"},
      {"#LISTS", "INFO,ASKER", "CF_CSV", "AAR\tnotMGR"},
      {"#LISTS", "INFO,cars", "", "notAAR\tnotMGR"},
      {"#LISTS", "WIND", "", "rmxreqmgr"},
      {"#LISTS", "#PREFERENCES", "CF_CSV", "MAIN,OTHER\r\n"},
      {"#LISTS", "#OUTPUTS", "", "DBF\tDBX\tRPT\tRPF\tRPM\tLAB\tWK1\tWKS\tXLS\tMMW\tDOC\tMMG\tMMC\tSDF\tASC\tCDL\r\n"},
      {"MAIN#LISTS", "#ITEMS", "CF_CSV", "ASKER          ,CARS           ,FILED          ,SALES          ,#PREFERENCES,"
                                         "#REQUESTS,#DESCRIPTIONS,#OUTPUTS,#OUTDESCRIP,#ITEMS\r\n"},
      {"#SERVER", "#OUTDESCRIP", "", ""},  // checked below by its first entries
      {"SYSTEM", "SYSITEMS", "", "SYSITEMS\tTOPICS\tFORMATS\r\n"},
      {"SYSTEM", "topics", "CF_CSV", "MAIN,OTHER,#LISTS,#SERVER\r\n"},
      {"SYSTEM", "OTHER", "", "refused: Invalid Item"},
      {"#LISTS", "#NOTHING", "", "refused: Invalid Item!"},
      {"#LISTS", "DITM,SAL", "", "refused: Invalid Request Name"},
      {"#LISTS", "DITM,", "", "refused: Invalid Request Name"},
      {"#LISTS", "INFO,SECRET", "", "refused: Invalid Request Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.topic) + " " + c.item + " " + c.format);
    const std::string got = answerOf(c.topic, c.item, c.format);
    // An empty expected answer marks the long list of output descriptions, of which only the
    // beginning is compared.
    if (c.answer.empty())
      EXPECT_TRUE(got.starts_with("DBF  -  Data-DBF/Current\tDBX  -  ")) << got;
    else
      EXPECT_EQ(c.answer, got);
  }
  // Without an active window "WIND" answers empty text (its one NUL reaches the caller as nothing) and
  // "INFO" "notMGR".
  active = {};
  // Built by count, because the literal "\0" would convert to an empty string.
  EXPECT_EQ(std::string(1, '\0'), answerOf("#LISTS", "WIND"));
  EXPECT_EQ("notAAR\tnotMGR", answerOf("#LISTS", "INFO,CARS"));
  // The value 7 set above survives and no fld_key is left behind, so the columns of the requests
  // asked about were not loaded over the manager's own.
  EXPECT_EQ(7, t->names().value("fld_cnt").asNumber());
  EXPECT_FALSE(t->names().exists("fld_key"));
  EXPECT_EQ(current, rt::session().byAlias("Rpt_Rqst").recno()) << "the lists leave the request table where it was";
  EXPECT_FALSE(boxShown());
}

TEST_F(DdeService, TopicsGiveTheirKindsAndSwitchOnlyToASetThatExistsWithTheRight) {
  ASSERT_TRUE(fnDDEInstall());
  auto window = std::make_shared<FakeWindow>();
  // The third topic is given with its length, 12, so that its closing NUL is part of the string.
  // With the blank in front and the small letters it must still be understood as MAIN#LISTS.
  struct Case {
    std::string topic;
    bool fullAccess;
    bool accepted;
    const char* kind;
    const char* set;
    bool restart;
    const char* logged;  // the first row the check logs, "" for none
  } cases[] = {
      {"SYSTEM", false, true, "SYSTEM", "", false, ""},
      {"#LISTS", false, true, "LIST", "", false, ""},
      {std::string(" main#lists\0", 12), false, true, "LIST", "MAIN", false, ""},
      {"#SERVER", false, true, "SERVER", "MAIN", false, ""},
      {"OTHER", true, true, "SERVER", "OTHER", true, ""},
      {"OTHER#LISTS", false, false, "", "", false, "Server Not allowed to switch to preference: OTHER"},
      {"NOWHERE", true, false, "", "", false, "Server Cannot find preference: NOWHERE in file VXPREFER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    // A new state for each case, so that the restart asked for by the switch to OTHER is not seen
    // by the cases after it.
    reqmgr::ManagerState manager;
    reqmgr::ManagerState::setWindow(Value::object(window));
    window->calls.clear();
    set("vx_seclvl", text(c.fullAccess ? "*" : "1"));
    // Back to MAIN, since an accepted switch leaves the table standing on OTHER.
    rt::session().byAlias("VXPREFER").goTop();
    const size_t logged = logRows().size();
    auto got = initiate(c.topic);
    EXPECT_EQ(c.accepted, !got->refused());
    if (c.accepted) {
      EXPECT_EQ(c.kind, t->names().value("gcddetopic").asString());
      EXPECT_EQ(c.set, t->names().value("gcddepref").asString());
      end(got->channel());
    } else {
      EXPECT_FALSE(t->names().exists("gnddechannel"));
      const auto messages = loggedMessages();
      // A refused topic logs two rows, first the exact reason and then the general one. The caller
      // is told only the general one, compared here without the seven characters of "Server ".
      ASSERT_EQ(logged + 2, messages.size());
      EXPECT_EQ(c.logged, messages[logged]);
      EXPECT_EQ("Server Invalid Topic", messages[logged + 1]);
      EXPECT_EQ(messages[logged + 1].substr(7), got->text());
    }
    // A switch is carried out by asking the manager to end and start again: both flags are set,
    // its window is released and the preference table stands on the new set. For every other topic
    // none of this may happen.
    EXPECT_EQ(c.restart, reqmgr::ManagerState::restart());
    EXPECT_EQ(c.restart, reqmgr::ManagerState::done());
    EXPECT_EQ(c.restart ? std::vector<std::string>{"Release"} : std::vector<std::string>{}, window->calls);
    EXPECT_EQ(c.restart ? "OTHER" : "MAIN",
              shell::text::trimAll(rt::session().byAlias("VXPREFER").get("pf_name").asString()));
  }
  EXPECT_FALSE(boxShown());
}

TEST_F(DdeService, OneConversationAtATimeAndEveryRefusalLogged) {
  ASSERT_TRUE(fnDDEInstall());
  // An action before any conversation: logged, and the caller's channel goes.
  auto early = ask(5, "#REQUESTS");
  ASSERT_TRUE(early->refused());
  EXPECT_EQ("No DDE Services have been initiated", early->text());
  auto rows = logRows();
  ASSERT_EQ(1u, rows.size());
  // Channel, message, word, topic, item, date, time (the run's clock: 2024-01-15 10:30:00).
  EXPECT_EQ((std::vector<std::string>{"5", "No DDE Services have been initiated", "Server", "", "#REQUESTS",
                                      std::to_string(rt::julianOf(t->clock().now())), "10:30:00"}),
            rows[0]);

  auto first = initiate("#LISTS", ":1.5");
  ASSERT_FALSE(first->refused());
  // A second caller: its conversation, and the first caller's channel, are refused to it.
  auto second = initiate("SYSTEM", ":1.9");
  EXPECT_TRUE(second->refused());
  // The channel number is the right one but the caller is not: a channel serves only the caller
  // that opened it.
  auto borrowed = ask(first->channel(), "#REQUESTS", "", ":1.9");
  EXPECT_TRUE(borrowed->refused());
  // A caller of another user is refused whatever it asks.
  uid = 1001;
  auto stranger = ask(first->channel(), "#REQUESTS", "", ":1.5");
  EXPECT_TRUE(stranger->refused());
  uid = 1000;
  // The first caller is still served.
  auto still = ask(first->channel(), "#PREF");
  EXPECT_EQ("MAIN\tOTHER\r\n", still->text());
  // One row for each refusal so far, in the order of the calls; the request served in between adds
  // none.
  EXPECT_EQ((std::vector<std::string>{"Server No DDE Services have been initiated", "Warning Kelvane! can only service 1 channel",
                                      "Server 1 channel allowed at a time", "Server Refused a caller of another user"}),
            loggedMessages());
  EXPECT_EQ("LIST", logRows()[2][3]) << "the row names the open conversation's topic";

  // While the manager does not run, everything is refused and nothing changes.
  set("vx_ddedisable", Value::logical(true));
  EXPECT_TRUE(ask(first->channel(), "#PREF")->refused());
  EXPECT_TRUE(end(first->channel())->refused());
  EXPECT_TRUE(initiate("SYSTEM", ":1.9")->refused());
  // Still the four rows from before: refusals in this state are not logged, and the refused
  // Terminate left the conversation open.
  EXPECT_EQ(4u, logRows().size());
  EXPECT_EQ(first->channel(), t->names().value("gnddechannel").asNumber());
  set("vx_ddedisable", Value::logical(false));

  // The first caller leaves the bus: its conversation ends, and another caller may begin one.
  auto left = std::make_shared<Got>();
  ddeArrive(make("Gone", 0, left, ":1.5"));
  EXPECT_FALSE(t->names().exists("gnddechannel"));
  auto next = initiate("SYSTEM", ":1.9");
  EXPECT_FALSE(next->refused());
  // An answer that cannot reach its caller any more is logged.
  gone.insert(":1.9");
  EXPECT_TRUE(ask(next->channel(), "FORMATS", "", ":1.9")->answered());
  EXPECT_EQ("Server Unable to POKE data to request!", loggedMessages().back());
  EXPECT_FALSE(boxShown());
}

TEST_F(DdeService, TheNameOfAnotherProgramLeavesTheServiceUninstalled) {
  busFree = false;
  EXPECT_FALSE(fnDDEInstall());
  EXPECT_FALSE(ddeInstalled());
  // This goes into the general error log named by vx_errlog, not into the table of refused calls
  // that logRows reads.
  std::ifstream log(dir.file("VXERROR.LOG"));
  std::string line;
  std::getline(log, line);
  EXPECT_NE(std::string::npos, line.find("not installed: the name is taken")) << line;
}

// The runs go through the dispatcher's RUN verb into the request run, whose engine and output are fakes.
class DdeRuns : public DdeService {
 protected:
  // The base constructor has already opened the tables; this adds the settings, the batch row and
  // the replaced steps that a run needs.
  DdeRuns() {
    set("lb_count", text("records in group"));
    set("rq_advsql", Value::logical(false));
    set("join_count", Value::number(0));
    set("rq_modjoin", Value::logical(false));
    set("srt_cnt", Value::number(0));
    set("out_type", text("Data-Cursor"));
    set("out_sendto", text("Screen"));
    set("out_file", text(""));
    set("out_cstyle", text("Plain"));
    set("pg_config", text(""));
    rt::session().select(0);
    shell::CreateBatch("VX_Batch");
    rt::session().byAlias("VX_Batch").appendBlank();
    rt::session().select("Rpt_Rqst");
    // Cleared first, so that only the steps set below differ from the defaults.
    run::resetRunStages();
    run::runStages().configHook = [](std::string_view) {};
    // Reports three records whatever is asked. With engineWorks false the run ends before the
    // output step, so outputType stays empty.
    run::runStages().engine = [this](std::string_view, Value&, Value& n, Value&, Value&) {
      n = Value::number(3);
      return engineWorks;
    };
    run::runStages().output = [this] {
      // Noted before anything is written, so the type is known even for a run that leaves no file.
      outputType = t->names().value("out_type").asString();
      // As the output step writes: a workbook under ".xlsx", and the file named for the status line.
      std::string file = t->names().value("out_file").asString();
      if (outputType.starts_with("Spreadsheet-XLS")) file = shell::outputFileName(file, "xlsx");
      // With writesFile false the step still reports success but there is no file, which the
      // service has to notice by itself.
      if (writesFile) {
        std::ofstream(file) << "rows";
        shell::setSetting("vx_lastfile", Value::text(fs::absolute(file).lexically_normal().string()));
      }
      // A question of the output nobody is there to answer.
      rt::MessageRequest box;
      box.text = "Overwrite the file?";
      rt::current().host().messageBox(box);
      return true;
    };
    // The verb loads the row's name and groups, as the manager's run verb does, and runs it.
    reqmgr::runVerbStep() = [this](std::string_view verb) {
      rt::WorkArea& rq = rt::session().byAlias("Rpt_Rqst");
      set("rq_name", Value::text(std::string(shell::text::trimAll(rq.get("rq_name").asString()))));
      set("rq_reqtype", text("Detail"));
      model::readGroup(rq.get("rq_fldvars").asString());
      model::readGroup(rq.get("rq_fltvars").asString());
      return std::string(run::vxreqrun(verb) ? reqmgr::kDone : reqmgr::kUnsuccessful);
    };
  }
  std::string out(const std::string& name) { return dir.file("out") + "/" + name; }

  bool engineWorks = true;
  bool writesFile = true;
  std::string outputType;
};

TEST_F(DdeRuns, ARunAnswersTheFileItWroteInTheOutputFolder) {
  ASSERT_TRUE(fnDDEInstall());
  // The item is a request, then optionally a type and a file name. SALES brings its own type, RPT,
  // while CARS has none and becomes a DBF. An unknown type such as QQQ produces DBF data under
  // that extension, and "x." gets its extension from the type: x.xlsx. A request may be named by
  // its description, but not by the beginning of its name, as SAL shows.
  struct Case {
    const char* item;
    bool engine, writes;
    std::string answer;  // the file, or "refused: " and the reason
    const char* type;    // the output type the run produced
  } cases[] = {
      {"SALES", true, true, out("SALES.RPT"), "Report-Columns"},
      {"cars", true, true, out("CARS.DBF"), "Data-DBF/Current"},
      {"Cars sold", true, true, out("CARS.DBF"), "Data-DBF/Current"},
      {"SALES,XLS", true, true, out("SALES.xlsx"), "Spreadsheet-XLS"},
      {"SALES,XLS,x.", true, true, out("x.xlsx"), "Spreadsheet-XLS"},
      {"SALES,QQQ", true, true, out("SALES.QQQ"), "Data-DBF/Current"},
      {"FILED,WK1,mine.wk", true, true, out("mine.wk"), "Spreadsheet-WK1"},
      {"SAL", true, true, "refused: Invalid Request Name", ""},
      {"SECRET", true, true, "refused: Invalid Request Name", ""},
      {"ASKER", true, true, "refused: Cannot run Ask At Runtime requests!", ""},
      {"SALES,DBF,../x.dbf", true, true, "refused: The DDE file must be a plain file name!", ""},
      {"SALES,DBF,/tmp/x.dbf", true, true, "refused: The DDE file must be a plain file name!", ""},
      {"CARS,SDF,fails.txt", false, true, "refused: The request did not run: CARS", ""},
      {"CARS,SDF,none.txt", true, false, "refused: The run left no file none.txt", "ASCII-SDF"},
  };
  size_t rows = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // The type is cleared for each case, so a refusal before the output step cannot pass with the
    // type of the previous run.
    engineWorks = c.engine, writesFile = c.writes, outputType.clear();
    EXPECT_EQ(c.answer, answerOf("#SERVER", c.item));
    EXPECT_EQ(c.type, outputType);
    // The flag is down again after every call, whether it ran, failed or was refused.
    EXPECT_FALSE(t->names().value("vx_ddeexec").asLogical());
    const auto messages = loggedMessages();
    if (c.answer.starts_with("refused")) {
      ASSERT_EQ(rows + 1, messages.size());
      // Refusals of an invalid name are logged under "Server", the others under the program's
      // name. The nine characters cut off are those of "refused: ".
      EXPECT_EQ(std::string(c.answer.find("Invalid") != std::string::npos ? "Server " : "Kelvane ") + c.answer.substr(9),
                messages.back());
      ++rows;
    } else {
      EXPECT_EQ(rows, messages.size()) << messages.back();
      EXPECT_TRUE(fs::exists(c.answer));
    }
  }
  // Taken from the output folder, "../x.dbf" would have been this file in the test's folder.
  EXPECT_FALSE(fs::exists(dir.file("x.dbf")));
  // The run's questions went into the problem log, not onto the screen.
  EXPECT_FALSE(boxShown());
  std::ifstream log(dir.file("VXERROR.LOG"));
  std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, all.find("Overwrite the file?")) << all;
}

TEST_F(DdeRuns, ACallDuringARunWaitsForTheRunToEnd) {
  ASSERT_TRUE(fnDDEInstall());
  auto opened = initiate("#SERVER");
  std::shared_ptr<Got> during;
  // Starts as true, so the test fails too if the output step is never reached.
  bool answeredDuringRun = true;
  // Replaces the fixture's output step with one that holds references to this test's variables, so
  // it must not be called once the test body has ended.
  run::runStages().output = [&] {
    std::ofstream(t->names().value("out_file").asString()) << "rows";
    // Another call comes in while the run turns the event loop.
    during = ask(opened->channel(), "#OUTPUTS");
    answeredDuringRun = during->answered();
    return true;
  };
  // Returns when the run is over. The call made in the meantime has its answer by then too,
  // without anything further from the test.
  auto run = ask(opened->channel(), "CARS");
  EXPECT_FALSE(answeredDuringRun);
  EXPECT_EQ(out("CARS.DBF"), run->text());
  ASSERT_TRUE(during->answered());
  EXPECT_TRUE(during->text().starts_with("DBF\tDBX\t")) << during->text();
}

}  // namespace
}  // namespace exchange
