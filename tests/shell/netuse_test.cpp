#include "shell/netuse.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/openfl.h"
#include "shell/vxbatch.h"
#include "otheruser.h"
#include "systemtables.h"
#include "tempdir.h"

namespace shell {
namespace {

using rt::Answer;
using rt::Value;

using shell::testing::field;
using shell::testing::OtherUser;

class NetTest : public ::testing::Test {
 protected:
  NetTest() {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    names().assign("vx_wait", Value::number(30));
    // The message table, with the in-use question as a yes/no row.
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    rt::Session& s = rt::session();
    rt::UseOptions mo;
    mo.area = 0;
    rt::WorkArea& m = s.use(dir.file("VXMSGSVC.DBF"), mo);
    m.appendBlank();
    m.replace("ckey", Value::text(" %C1%  is in use by another.  "));
    m.replace("cfunction", Value::text("YN"));
    m.replace("coriginal", Value::memo("%C1% is in use"));
    m.replace("crettype", Value::text("L"));
    s.close(m.number());
    names().assign("vx_msgfl", Value::text(dir.file("VXMSGSVC.DBF")));
    rt::UseOptions o;
    o.alias = "VXMSGSVC";
    o.area = 0;
    s.use(dir.file("VXMSGSVC.DBF"), o);
    // A data table of three rows.
    rt::WorkArea& a = s.createTable(dir.file("cars.dbf"), {field("MAKE", 'C', 10), field("NOTE", 'M')});
    for (const char* make : {"Audi", "Fiat", "Saab"}) {
      a.appendBlank();
      a.replace("make", Value::text(make));
      a.replace("note", Value::memo(std::string("about ") + make));
    }
    s.close(a.number());
    s.select(0);
  }
  rt::Names& names() { return t->names(); }
  size_t questions() {
    size_t n = 0;
    for (const auto& m : host->texts(rt::Shown::Kind::Message)) n += m.find("is in use") != std::string::npos;
    return n;
  }

  shell::testing::TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
};

TEST_F(NetTest, InUseByAnotherProcessAsksOnEveryAttemptAndOpensOnceItIsFree) {
  OtherUser other(dir.file("cars.dbf"), OtherUser::Exclusive);
  ASSERT_TRUE(other.ready());
  int sleeps = 0;
  t->clock().sleep = [&](int64_t ms) {
    EXPECT_LE(ms, 1000);
    t.nowMillis() += ms;
    if (++sleeps == 2) other.letGo();
  };
  host->queue({Answer::button(1), Answer::button(1)});
  NetUseOptions o;
  o.wait = 30;
  o.alias = "CARS";
  EXPECT_TRUE(vxnetuse(dir.file("cars.dbf"), o));
  EXPECT_EQ(questions(), 2u);
  EXPECT_EQ(rt::session().current().alias(), "CARS");
}

TEST_F(NetTest, AnsweringNoEndsAtOnce) {
  OtherUser other(dir.file("cars.dbf"), OtherUser::Exclusive);
  ASSERT_TRUE(other.ready());
  host->queue(Answer::button(2));
  NetUseOptions o;
  o.wait = 30;
  EXPECT_FALSE(vxnetuse(dir.file("cars.dbf"), o));
  EXPECT_EQ(questions(), 1u);
  o.noretry = true;
  EXPECT_FALSE(vxnetuse(dir.file("cars.dbf"), o));
  EXPECT_EQ(questions(), 1u) << "no question with the no-retry flag";
}

TEST_F(NetTest, OpeningRules) {
  host->queue(Answer::button(1));
  EXPECT_FALSE(vxnetuse(dir.file("car[s].dbf")));
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message).back(), "No Brackets in filenames");
  EXPECT_FALSE(vxnetuse(""));
  EXPECT_FALSE(vxnetuse(dir.file("missing.dbf"))) << "a missing file fails silently";
  EXPECT_EQ(questions(), 0u);

  // Through the expression function: five arguments open writable and again; six without the seventh do not.
  auto call = [](std::vector<Value> values) {
    std::vector<rt::CallArg> args;
    for (auto& v : values) args.push_back(rt::CallArg{v, nullptr, ""});
    return rt::functions().find("VXNETUSE")->fn(args).asLogical();
  };
  rt::Session& s = rt::session();
  s.select(0);
  ASSERT_TRUE(call({Value::text(dir.file("cars.dbf")), Value::logical(false), Value::number(1), Value::text("c1"),
                    Value::text("")}));
  EXPECT_FALSE(s.current().table().readOnly());
  s.select(0);
  ASSERT_TRUE(call({Value::text(dir.file("cars.dbf")), Value::logical(false), Value::number(1), Value::text("c2"),
                    Value::text("")}))
      << "again: the same table in a second area";
  s.select(0);
  host->queue(Answer::button(2));
  EXPECT_FALSE(call({Value::text(dir.file("cars.dbf")), Value::logical(false), Value::number(1), Value::text("c3"),
                     Value::text(""), Value::logical(true)}))
      << "six arguments: not again";
}

TEST_F(NetTest, RecordLockCountdownEscAndRestart) {
  OtherUser other(dir.file("cars.dbf"), OtherUser::Record1);
  ASSERT_TRUE(other.ready());
  ASSERT_TRUE(vxnetuse(dir.file("cars.dbf"), NetUseOptions{}));
  rt::WorkArea& a = rt::session().current();
  a.goTo(1);
  EXPECT_FALSE(a.rlock());
  // Two steps wait out, Esc ends the countdown, the user asks to try again, and the record comes free.
  host->queue({Answer::timeOut(), Answer::keyPress(rt::key::Esc), Answer::caption("Yes"), Answer::timeOut()});
  host->setLog([&](const std::string& line) {
    if (line.find("Unable to get access") != std::string::npos) other.letGo();
  });
  EXPECT_TRUE(vxnetrlk(5));
  auto waits = host->texts(rt::Shown::Kind::Wait);
  std::vector<std::string> want = {" Waiting for another user to release this record!  Time:  5 ",
                                   " Waiting for another user to release this record!  Time:  4 ",
                                   " Waiting for another user to release this record!  Time:  5 "};
  EXPECT_EQ(waits, want);
  EXPECT_TRUE(a.isRLocked(1));
}

TEST_F(NetTest, RecordLockGivesUpWhenTheUserSaysNo) {
  OtherUser other(dir.file("cars.dbf"), OtherUser::Record1);
  ASSERT_TRUE(other.ready());
  ASSERT_TRUE(vxnetuse(dir.file("cars.dbf"), NetUseOptions{}));
  rt::session().current().goTo(1);
  // Nobody answers: every step times out and the question's default is No.
  EXPECT_FALSE(vxnetrlk(3));
  EXPECT_EQ(host->texts(rt::Shown::Kind::Wait).size(), 3u);
  rt::session().current().goBottom();
  rt::session().current().skip();
  EXPECT_FALSE(vxnetrlk());
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message).back(), "No database to lock a record f");
}

TEST_F(NetTest, AppendReusesTheFirstDeletedRowBlankedWithoutAnIndex) {
  ASSERT_TRUE(vxnetuse(dir.file("cars.dbf"), NetUseOptions{}));
  rt::WorkArea& a = rt::session().current();
  a.goTo(2);
  a.deleteRecord();
  a.unlock();
  uint32_t r = vxnetapn();
  ASSERT_EQ(r, 2u);
  EXPECT_EQ(a.recno(), 2u);
  EXPECT_FALSE(a.deleted());
  EXPECT_TRUE(a.isRLocked(2));
  EXPECT_EQ(a.get("make").asString(), std::string(10, ' '));
  EXPECT_EQ(a.get("note").asString(), "") << "a reused row keeps nothing of the old one";
  a.unlock();
  EXPECT_EQ(vxnetapn(), 4u) << "no deleted row left: a new one";
  EXPECT_EQ(a.table().recordCount(), 4u);
  a.unlock();
  EXPECT_EQ(vxnetapn(false), 5u);
}

TEST_F(NetTest, AppendUnderAnIndexReusesADeletedRowWithABlankKey) {
  NetUseOptions exclusive;
  exclusive.exclusive = true;
  ASSERT_TRUE(vxnetuse(dir.file("cars.dbf"), exclusive));
  rt::WorkArea& a = rt::session().current();
  rt::IndexOnOptions tag;
  tag.tag = "make";
  rt::indexOn(a, "make", tag);
  // Row 1 is deleted but keeps its key; row 3 is deleted with a blank key: only row 3 may be reused.
  a.goTo(1);
  a.deleteRecord();
  a.goTo(3);
  a.replace("make", Value::text(""));
  a.deleteRecord();
  uint32_t r = vxnetapn();
  EXPECT_EQ(r, 3u);
  EXPECT_FALSE(a.deleted());
  EXPECT_EQ(a.get("note").asString(), "");
  EXPECT_EQ(vxnetapn(), 4u) << "the deleted row with a key is not reused";
}

TEST_F(NetTest, AppendToAnEmptyTable) {
  rt::Session& s = rt::session();
  s.createTable(dir.file("empty.dbf"), {field("NAME", 'C', 10)});
  s.close(s.selected());
  s.select(0);
  ASSERT_TRUE(vxnetuse(dir.file("empty.dbf"), NetUseOptions{}));
  EXPECT_EQ(vxnetapn(), 1u);
  EXPECT_TRUE(s.current().isRLocked(1));
  EXPECT_FALSE(s.current().table().lockedRecords().empty());
}

TEST_F(NetTest, SafePositioning) {
  ASSERT_TRUE(vxnetuse(dir.file("cars.dbf"), NetUseOptions{}));
  rt::WorkArea& a = rt::session().current();
  struct Case {
    int64_t record;
    const char* noEof;
    uint32_t want;
    bool eof;
  } cases[] = {{2, "", 2, false}, {0, "", 2, false}, {-3, "", 2, false}, {4, "", 4, true}, {4, "NO EOF", 3, false}};
  a.goTo(2);
  for (const auto& c : cases) {
    vxgorecn(c.record, c.noEof);
    EXPECT_EQ(a.recno(), c.want) << c.record << " " << c.noEof;
    EXPECT_EQ(a.eof(), c.eof) << c.record << " " << c.noEof;
  }
}

TEST_F(NetTest, FindingFilesAndSiteTables) {
  EXPECT_EQ(vxlocfil(dir.file("CARS"), "DBF"), dir.file("cars.dbf")) << "dot and extension added, any case";
  host->queue(Answer::cancel());
  EXPECT_EQ(vxlocfil(dir.file("cars"), "DBFX", "Find it"), "") << "a four-letter extension adds nothing";
  EXPECT_EQ(host->shown().back().title, "Find it");

  bool wasOpen = false;
  std::string messages;
  host->queue(Answer::cancel());
  EXPECT_FALSE(vxuserfl(dir.file("nosuch"), "NOSUCH", wasOpen, true, messages));
  EXPECT_TRUE(wasOpen);
  EXPECT_NE(messages.find("NOSUCH"), std::string::npos);
  EXPECT_EQ(messages.substr(messages.size() - 2), "\n\n");

  names().assign("carsfile", Value::text(dir.file("cars")));
  EXPECT_TRUE(vxuserfl("(carsfile)", "autos", wasOpen, true, messages));
  EXPECT_FALSE(wasOpen);
  EXPECT_TRUE(rt::session().find("autos")->table().readOnly());
  EXPECT_TRUE(vxuserfl("(carsfile)", "autos", wasOpen, true, messages));
  EXPECT_TRUE(wasOpen) << "open already: the caller must not close it";
}

OpenFlOptions opts(std::string_view filter, std::string_view first = {}, std::string_view newest = {}) {
  OpenFlOptions o;
  o.filter = filter;
  o.firstField = first;
  o.newField = newest;
  return o;
}

class OpenFlTest : public NetTest {
 protected:
  void table(const std::string& file, std::vector<rt::FieldDef> fields, std::vector<std::vector<Value>> rows = {}) {
    rt::Session& s = rt::session();
    rt::WorkArea& a = s.createTable(dir.file(file), fields);
    for (const auto& row : rows) {
      a.appendBlank();
      for (size_t i = 0; i < row.size(); ++i) a.replace(static_cast<int>(i), row[i]);
    }
    s.close(a.number());
  }
  std::string lastMessage() { return host->texts(rt::Shown::Kind::Message).empty() ? "" : host->texts(rt::Shown::Kind::Message).back(); }
};

TEST_F(OpenFlTest, IdentityAndLayoutChecks) {
  table("items.dbf", {field("RDI_NAME", 'C', 28), field("RDI_SYSTEM", 'C', 10)});
  table("wrong.dbf", {field("OTHER", 'C', 28)});
  table("joins.dbf", {field("ALIAS1", 'C', 10)});
  OpenFlOptions items = opts("", "RDI_NAME", "RDI_SYSTEM");
  EXPECT_TRUE(vxopenfl("Data Item", "Rpt_Ditem", dir.file("items.dbf"), items));
  EXPECT_FALSE(vxopenfl("Data Item", "Rpt_Ditem", dir.file("wrong.dbf"), items));
  EXPECT_EQ(rt::session().find("Rpt_Ditem"), nullptr) << "a refused table is closed";
  EXPECT_EQ(lastMessage().find("The file  " + dir.file("wrong.dbf")), 0u) << lastMessage();

  OpenFlOptions joins = opts("", "ALIAS1", "ALIAS2KEY");
  EXPECT_FALSE(vxopenfl("Relationship", "Rpt_Join", dir.file("joins.dbf"), joins));
  EXPECT_EQ(lastMessage().find("The  Relationship  file"), 0u) << lastMessage();
  CreateBatch();
  rt::WorkArea& batch = rt::session().byAlias("VX_Batch");
  batch.appendBlank();
  batch.replace("action", Value::text("UPDATE"));
  EXPECT_TRUE(vxopenfl("Relationship", "Rpt_Join", dir.file("joins.dbf"), joins)) << "accepted by the upgrade";

  size_t shown = host->texts(rt::Shown::Kind::Message).size();
  EXPECT_FALSE(vxopenfl("Message file", "VXMSGSVC", dir.file("nomsg.dbf"), {}));
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message).size(), shown) << "the message table's failure is not shown";
  EXPECT_FALSE(vxopenfl("Request", "Rpt_Rqst", dir.file("nothere.dbf"), {}));
  EXPECT_EQ(lastMessage(), "Cannot open  Request  file!");
}

TEST_F(OpenFlTest, PlatformRowsAndTheRequestTablesMailColumns) {
  table("sysobj.dbf", {field("OBJ_NAME", 'C', 10), field("OBJ_WIN", 'L'), field("OBJ_6X", 'L')},
        {{Value::text("old"), Value::logical(true), Value::logical(false)},
         {Value::text("dos"), Value::logical(false), Value::logical(true)},
         {Value::text("skip"), Value::logical(true), Value::logical(true)},
         {Value::text("keep"), Value::logical(true), Value::logical(true)}});
  ASSERT_TRUE(vxopenfl("System Object", "VXSYSOBJ", dir.file("sysobj.dbf"), opts("obj_name <> 'skip'")));
  rt::WorkArea& sys = rt::session().byAlias("VXSYSOBJ");
  EXPECT_EQ(sys.filter().text, "(obj_name <> 'skip') AND obj_Win AND obj_6x");
  EXPECT_EQ(sys.recno(), 4u) << "on its first visible row";

  table("styles.dbf", {field("STYLE_NAME", 'C', 10), field("WINDOWS", 'L'), field("VER3X", 'L'), field("DOS", 'L'),
                       field("CHARACTER", 'L')},
        {{Value::text("char"), Value::logical(true), Value::logical(true), Value::logical(false), Value::logical(true)},
         {Value::text("plain"), Value::logical(true), Value::logical(true), Value::logical(false), Value::logical(false)}});
  names().assign("pg_guionly", Value::logical(true));
  ASSERT_TRUE(vxopenfl("Rpt Style", "Rpt_Style", dir.file("styles.dbf"), {}));
  rt::WorkArea& st = rt::session().byAlias("Rpt_Style");
  std::vector<std::string> seen;
  for (st.goTop(); !st.eof(); st.skip()) seen.push_back(st.get("style_name").asString().substr(0, 5));
  EXPECT_EQ(seen, std::vector<std::string>{"plain"});

  table("rqst.dbf", {field("RQ_NAME", 'C', 15), field("OUT_GSTYLE", 'C', 10)},
        {{Value::text("a"), Value::text("")}, {Value::text("b"), Value::text("")}});
  ASSERT_TRUE(vxopenfl("Request", "Rpt_Rqst", dir.file("rqst.dbf"),
                       opts("rq_name = 'b'", "RQ_NAME", "OUT_GSTYLE")));
  rt::WorkArea& rq = rt::session().byAlias("Rpt_Rqst");
  for (const char* f : {"RQ_EMAIL", "RQ_MSGSUBJ", "RQ_MSGNOTE"}) EXPECT_GE(rq.table().fieldIndex(f), 0) << f;
  EXPECT_FALSE(rq.table().exclusive());
  EXPECT_EQ(rq.filter().text, "rq_name = 'b'");
  rq.goTop();
  EXPECT_EQ(rq.recno(), 2u);
}

}  // namespace
}  // namespace shell
