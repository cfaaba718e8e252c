// The verb dispatcher: which entry a verb reaches, the chain of verbs with its stack, the end flags,
// the rights checked whoever sends a verb, and the locks of the request row.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../model/fixtures.h"
#include "../shell/otheruser.h"
#include "../shell/shellfixture.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/runverbs.h"
#include "reqmgr/state.h"
#include "run/vxreqrun.h"
#include "runtime/functions.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vxbatch.h"
#include "runtime/index/indexes.h"
#include "systables/tabledef.h"

namespace reqmgr::testing {
namespace {

using model::testing::Row;
using rt::Answer;
using rt::Value;

Value text(const std::string& s) { return Value::text(s); }

// What the fakes of the neighbours were called with, in order, and what each does when called.
std::vector<std::string> calls;
// Keyed by the fake's name, with "run" as the extra key for the verb step. A name without an entry
// just gets recorded and answers true.
std::map<std::string, std::function<void(std::vector<rt::CallArg>&)>> behaviour;

// Registers a function that writes its name and arguments to calls as one line, logicals as T or
// F. A call of VXEDTSQL with the text SELECT 1 and false is recorded as "VXEDTSQL SELECT 1 F".
void fake(const std::string& name) {
  rt::functions().add({name, 0, -1, [name](std::vector<rt::CallArg>& args) {
                         std::string call = name;
                         for (const rt::CallArg& a : args)
                           call += " " + (a.value.type() == rt::Type::Logical ? std::string(a.value.asLogical() ? "T" : "F") : a.value.asString());
                         // Recorded before the behaviour runs, so anything the behaviour itself
                         // causes to be called comes later in the list.
                         calls.push_back(call);
                         // Looked up at each call, so a test can change the behaviour after the
                         // fake is registered. The count check matters: indexing an unknown name
                         // would insert an empty std::function, and calling that throws.
                         if (behaviour.count(name)) behaviour[name](args);
                         return Value::logical(true);
                       }});
}

class DispatcherTest : public shell::testing::ShellFixture {
 protected:
  // calls and behaviour are globals that outlive a test, so each test starts by emptying them. The
  // settings make ANN a user with full access and no locks; tests that need fewer rights overwrite
  // them.
  DispatcherTest() {
    calls.clear();
    behaviour.clear();
    for (const char* name : {"VXREQEDT", "VXREQNEW", "VXEDTSQL", "VXREINDX", "VXUPDATE", "VXREQRUN"}) fake(name);
    // Verbs that go to the run step are recorded with the prefix "run ", which tells them apart
    // from calls of the faked functions.
    runVerbStep() = [](std::string_view verb) {
      calls.push_back("run " + std::string(verb));
      if (behaviour.count("run")) {
        // Behaviours take an argument list because the faked functions have one. The verb step has
        // no arguments to pass on, so it hands over an empty list.
        std::vector<rt::CallArg> none;
        behaviour["run"](none);
      }
      return std::string(kDone);
    };
    set("vx_seclvl", text("*"));
    set("pf_user", text("ANN"));
    set("pf_lockmod", Value::logical(false));
    set("pf_lockdel", Value::logical(false));
    set("lb_request", text("Request"));
    set("vx_wait", Value::number(1));
    set("vx_errlog", text(dir.file("VXERROR.LOG")));
    t->sets().deleted = true;
    // The instance is just held here; the tests read and write the state through the static
    // members of ManagerState.
    state_ = std::make_unique<ManagerState>();
  }
  // The hook is global and a test may have put in a lambda that refers to its own local variables,
  // so it must not stay set after the test.
  ~DispatcherTest() override { runVerbStep() = nullptr; }

  // Writes the table anew and opens it. A test that calls this again closes the former table
  // first; path_ is kept so that open() can reopen the same file without rewriting it.
  void requests(const std::vector<Row>& rows) {
    path_ = dir.file("REQS.DBF");
    model::testing::makeSystemTable(path_, systables::requestTable(), rows, true);
    open();
  }
  void open() {
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    table_ = &rt::session().use(path_, o);
    // The order is set before goTop, so the table stands on the first request by name and not on
    // the first one written.
    rt::setOrder(*table_, "rq_name");
    table_->goTop();
  }
  bool shown(const std::string& part) {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<ManagerState> state_;
  std::string path_;
  rt::WorkArea* table_ = nullptr;
};

// The default owner is the fixture's pf_user, so a request counts as the user's own unless a test
// names another owner.
Row request(const char* name, const char* owner = "ANN", const char* sql = "", const char* type = "") {
  return {{"rq_name", text(name)}, {"rq_user", text(owner)}, {"out_sql", text(sql)}, {"rq_reqtype", text(type)}};
}

TEST_F(DispatcherTest, EachVerbReachesTheFirstEntryItBeginsWith) {
  // sql goes into the request's out_sql and decides what SQL-SHOW does: with "SELECT 1" the SQL
  // editor opens, with an empty text the verb goes to the run step. The two rows that begin with
  // "edit" show that the longer entry must be tried first: "edit data items" ends without a call
  // of VXREQEDT, while "EDIT..." reaches it.
  struct Case {
    const char* verb;
    const char* sql;
    std::vector<std::string> calls;
    std::string result;
  } cases[] = {
      {"edit data items", "", {}, "Unsuccessful"},  // the administrator program is not here
      {"EDIT...", "", {"VXREQEDT"}, "Done"},
      {"NEWDETAIL", "", {"VXREQNEW DETAIL", "VXREQEDT"}, "Done"},
      {"NEW...", "", {"VXREQNEW", "VXREQEDT"}, "Done"},
      {"RUN-PDF", "", {"run RUN-PDF"}, "Done"},
      {"JOB FETCH:RUN", "", {"run JOB FETCH:RUN"}, "Done"},
      {"SQL-SHOW", "SELECT 1", {"VXEDTSQL SELECT 1 F"}, "Done"},
      {"SQL-SHOW", "", {"run SQL-SHOW"}, "Done"},
      {"REINDEX", "", {"VXREINDX"}, "Done"},
      {"INFO", "", {}, "Done"},
      {"xyz", "", {}, "Unsuccessful"},
  };
  for (const Case& c : cases) {
    requests({request("A", "ANN", c.sql)});
    calls.clear();
    // A new request is made and its editor asks for nothing; the way back then opens the editor again
    // (the rewrite of "NEW" into "EDIT").
    behaviour["VXREQNEW"] = [](std::vector<rt::CallArg>&) { ManagerState::setOptbtn("PREVIEW"); };
    behaviour.erase("run");
    if (std::string(c.verb).starts_with("NEW")) {
      EXPECT_EQ(rq_buttons(c.verb), c.result) << c.verb;
      // Of the calls in the table just the first is used for these verbs. For "NEWDETAIL" the
      // chain is: VXREQNEW stores PREVIEW, PREVIEW runs, and the return to the first verb opens
      // VXREQEDT, which stores nothing and so ends the chain.
      std::vector<std::string> expect{c.calls[0], "run PREVIEW", "VXREQEDT"};
      EXPECT_EQ(calls, expect) << c.verb;
    } else {
      EXPECT_EQ(rq_buttons(c.verb), c.result) << c.verb;
      EXPECT_EQ(calls, c.calls) << c.verb;
    }
    // A verb left over here would mean that the chain stopped before it had used up what was asked
    // for.
    EXPECT_EQ(ManagerState::optbtn(), "") << c.verb;
    rt::session().closeAll();
  }
}

// Covers the way back through the stack of verbs and its growth. The editor is the first verb, so
// it is also the one returned to when the run it asked for has finished.
TEST_F(DispatcherTest, TheEditorsRunComesBackToTheEditorAndADeepChainRunsEveryVerb) {
  requests({request("A")});
  ManagerState::setEdOptbtn("FILTER");
  int edits = 0;
  behaviour["VXREQEDT"] = [&edits](std::vector<rt::CallArg>&) {
    // Just the first opening asks for a run. The second stores no verb, and that is what lets the
    // chain end.
    if (++edits == 1) ManagerState::setOptbtn("RUN");
  };
  EXPECT_EQ(rq_buttons("Edit..."), "Done");
  EXPECT_EQ(calls, (std::vector<std::string>{"VXREQEDT", "run RUN", "VXREQEDT"}));
  EXPECT_EQ(ManagerState::optbtn(), "");
  EXPECT_EQ(ManagerState::edOptbtn(), "");

  // 25 distinct verbs, each asked for by the one before: the stack grows past its first 20.
  calls.clear();
  behaviour.clear();
  int next = 0;
  // RUN0 raises next to 1 and asks for RUN1, and so on; RUN24 raises it to 25 and asks for
  // nothing. That makes 25 calls, the last of them RUN24.
  runVerbStep() = [&next](std::string_view verb) {
    calls.emplace_back(verb);
    if (++next < 25) ManagerState::setOptbtn("RUN" + std::to_string(next));
    return std::string(kDone);
  };
  EXPECT_EQ(rq_buttons("RUN0"), "Done");
  ASSERT_EQ(calls.size(), 25u);
  EXPECT_EQ(calls.back(), "RUN24");
}

TEST_F(DispatcherTest, ARequestWithoutDataItemsEndsTheChainUnrun) {
  // The editor asked for a run; the request has no columns: nothing runs and the editor does not reopen.
  requests({request("A")});
  // Without the hook the verb takes the program's own way to a run, where the check for data items
  // is made. The engine is replaced below by a flag that shows whether the run got that far.
  runVerbStep() = nullptr;
  behaviour["VXREQEDT"] = [](std::vector<rt::CallArg>&) { ManagerState::setOptbtn("RUN"); };
  bool ran = false;
  run::runStages().engine = [&ran](std::string_view, Value&, Value&, Value&, Value&) { return ran = true; };
  EXPECT_EQ(rq_buttons("EDIT..."), "Unsuccessful");
  EXPECT_FALSE(ran);
  EXPECT_EQ(calls, (std::vector<std::string>{"VXREQEDT"}));
  // The engine lambda refers to the local variable ran, so it has to be taken out before the test
  // returns.
  run::resetRunStages();
}

TEST_F(DispatcherTest, AFilterStringRowWithoutARequestBuildsTheFilterOnTheFirstRequest) {
  shell::CreateBatch("VX_Batch");
  rt::WorkArea& batch = rt::session().byAlias("VX_Batch");
  batch.appendBlank();
  batch.replace("action", text("FILTER STRING"));
  std::vector<std::string> seen;
  // Each call becomes one text: the option, the request name in brackets, flt_cnt, fld_cnt and the
  // size of flt_dval. The default of -1 and the word "none" tell a variable that does not exist
  // from one that is zero or empty.
  requestRun() = [&seen](std::string_view option) {
    const rt::Variable* dval = rt::current().names().find("flt_dval");
    seen.push_back(std::string(option) + " [" + std::string(shell::text::trimAll(shell::textSetting("rq_name"))) + "]|" +
                   std::to_string(static_cast<int>(shell::numberSetting("flt_cnt", -1))) + "|" +
                   std::to_string(static_cast<int>(shell::numberSetting("fld_cnt", -1))) + "|" +
                   (dval && dval->isArray() ? std::to_string(dval->array->size()) : std::string("none")));
    return true;
  };
  requests({});
  rt::session().select("Rpt_Rqst");
  EXPECT_EQ(rq_buttons("FILTER STRING"), "Unsuccessful");
  EXPECT_TRUE(shown("Need a Request for Filter String")) << lastMessage();
  EXPECT_TRUE(seen.empty());

  // The first request in name order, its values blank, its filter group read and its counts at 0.
  rt::session().close(rt::session().byAlias("Rpt_Rqst").number());
  {
    // The flt_ variables live in this frame, so the group has to be saved inside it. They are gone
    // when the verb is sent, and what the run then sees must come from the request's memo.
    auto frame = t->names().pushFrame();
    t->names().declarePrivate("flt_cnt");
    t->names().assign("flt_cnt", Value::number(2));
    t->names().dimension("flt_key", 2).at(1) = text("Make");
    // ZED is written first, but ALPHA comes first by name and is the one with a saved filter
    // group.
    requests({request("ZED"), {{"rq_name", text("ALPHA")}, {"rq_fltvars", Value::memo(t->names().saveGroup("flt_*"))}}});
  }
  rt::session().select("Rpt_Rqst");
  EXPECT_EQ(rq_buttons("FILTER STRING"), "Done");
  // The blank name and flt_cnt 0 matter here: the group was saved with flt_cnt 2, so the count was
  // reset after the group was read.
  EXPECT_EQ(seen, (std::vector<std::string>{"RUN []|0|0|2"}));
  requestRun() = nullptr;
}

TEST_F(DispatcherTest, ExitAndTheEndFlag) {
  ManagerState::setDone(true);
  EXPECT_EQ(rq_buttons("EDIT..."), "Done");
  EXPECT_TRUE(calls.empty());

  // Leaving without Esc, or with Esc while pg_exitok is true, ends at once. Esc with pg_exitok
  // false asks first, and the answer decides whether the end flag and vx_exit are set.
  struct Case {
    bool esc, exitOk;
    const char* answer;  // empty: no question
    bool ends;
  } cases[] = {{false, false, "", true}, {true, true, "", true}, {true, false, "Yes", true}, {true, false, "No", false}};
  for (const Case& c : cases) {
    ManagerState::setDone(false);
    set("vx_exit", text(""));
    set("pg_exitok", Value::logical(c.exitOk));
    host->setLastKey(c.esc ? rt::key::Esc : rt::key::None);
    const size_t before = messages().size();
    // An answer is queued just where a question is expected; the check of pendingAnswers below
    // shows that it was used.
    if (*c.answer) host->queue({Answer::caption(c.answer)});
    EXPECT_EQ(rq_buttons("EXIT"), "Done");
    EXPECT_EQ(ManagerState::done(), c.ends) << c.esc << c.exitOk << c.answer;
    EXPECT_EQ(t->names().value("vx_exit").asString(), c.ends ? "EXIT" : "") << c.answer;
    EXPECT_EQ(messages().size() > before, *c.answer != 0) << c.answer;
    EXPECT_EQ(host->pendingAnswers(), 0u);
  }
}

TEST_F(DispatcherTest, RightsAreCheckedWhoeverSendsTheVerb) {
  // Each verb is sent twice: to optbtn_val, which stores it or refuses with a beep, and straight
  // to rq_buttons. UTILITIES, REINDEX, UPDATE and DELETE are stored by the first and still refused
  // by the second, so the dispatcher must keep its own check.
  struct Case {
    const char* level;
    bool lockMod, lockDel;
    const char* owner;
    const char* verb;
    bool storedByOptbtn;
    std::string result;
    std::vector<std::string> calls;
  } cases[] = {
      {"user", true, false, "ANN", "EDIT...", false, "Unsuccessful", {}},
      {"user", true, false, "ANN", "Edit Data Items", false, "Unsuccessful", {}},
      {"*", true, false, "ANN", "EDIT...", true, "Done", {"VXREQEDT"}},
      {"user", false, false, "ANN", "EDIT...", true, "Done", {"VXREQEDT"}},
      {"user", true, false, "ANN", "RUN", true, "Done", {"run RUN"}},
      {"user", false, false, "ANN", "UTILITIES", true, "Unsuccessful", {}},
      {"user", false, false, "ANN", "REINDEX", true, "Unsuccessful", {}},
      {"user", false, false, "ANN", "UPDATE", true, "Unsuccessful", {}},
      {"user", false, false, "BOB", "DELETE", true, "Unsuccessful", {}},
      {"user", false, true, "ANN", "DELETE", true, "Unsuccessful", {}},
  };
  for (const Case& c : cases) {
    requests({request("A", c.owner)});
    set("vx_seclvl", text(c.level));
    set("pf_lockmod", Value::logical(c.lockMod));
    set("pf_lockdel", Value::logical(c.lockDel));
    ManagerState::setOptbtn("");
    // The host's count runs on from pass to pass, so the difference is compared.
    const int beeps = host->beeps();
    EXPECT_EQ(optbtn_val(c.verb), c.storedByOptbtn) << c.verb << " " << c.level;
    EXPECT_EQ(ManagerState::optbtn(), c.storedByOptbtn ? c.verb : "") << c.verb;
    EXPECT_EQ(host->beeps() - beeps, c.storedByOptbtn ? 0 : 1) << c.verb;
    calls.clear();
    EXPECT_EQ(rq_buttons(c.verb), c.result) << c.verb << " " << c.level;
    EXPECT_EQ(calls, c.calls) << c.verb << " " << c.level;
    EXPECT_FALSE(ManagerState::restart()) << c.verb;
    rt::session().closeAll();
  }
}

TEST_F(DispatcherTest, ARowAnotherProcessHoldsOpensItsSqlReadOnlyAndIsNotDeleted) {
  requests({request("A", "ANN", "SELECT 1")});
  // The table is closed so that the other process can take the lock on record 1, and then opened
  // again without being rewritten.
  rt::session().closeAll();
  shell::testing::OtherUser other(path_, shell::testing::OtherUser::Record1);
  ASSERT_TRUE(other.ready());
  open();
  EXPECT_EQ(rq_buttons("SQL-SHOW"), "Done");
  // The last argument is T here, against F for a row nobody holds: the editor opens, but
  // read-only.
  EXPECT_EQ(calls, (std::vector<std::string>{"VXEDTSQL SELECT 1 T"}));
  EXPECT_EQ(rq_buttons("DELETE"), "Unsuccessful");
  EXPECT_TRUE(shown("Someone else is using this Request")) << lastMessage();
  EXPECT_EQ(std::string(table_->get("rq_name").asString()).substr(0, 1), "A");
  EXPECT_FALSE(table_->deleted());
}

}  // namespace
}  // namespace reqmgr::testing
