#include "shell/vxbatch.h"

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "tempdir.h"

namespace shell {
namespace {

using rt::Value;

struct Row {
  std::string request, action, userId, config, error;
};

class BatchTest : public ::testing::Test {
 protected:
  BatchTest() {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    names().assign("vx_tempdir", Value::text(dir.path()));
  }
  rt::Names& names() { return rt::current().names(); }

  // The entry parameters as the entry call records them; unset ones stay as a left-out parameter.
  void call(Value func, Value user = Value::logical(false), Value config = Value::logical(false),
            Value parm3 = Value::logical(false)) {
    names().assign("vx_func", func);
    names().assign("vx_parm1", user);
    names().assign("vx_parm2", Value::text("SALES"));
    names().assign("pg_config", config);
    names().assign("vx_parm3", parm3);
  }

  std::vector<Row> rows() {
    std::vector<Row> out;
    rt::WorkArea& b = rt::session().byAlias("VX_Batch");
    for (b.goTop(); !b.eof(); b.skip()) {
      if (b.deleted()) continue;
      auto s = [&](const char* f) {
        std::string v = b.get(f).asString();
        return v.substr(0, v.find_last_not_of(' ') + 1);
      };
      out.push_back({s("request"), s("action"), s("user_id"), s("config"), s("error")});
    }
    return out;
  }

  std::string lastWait() {
    auto waits = host->texts(rt::Shown::Kind::Wait);
    return waits.empty() ? std::string() : waits.back();
  }

  // A caller's own command table: the full structure with one field changed or left out.
  void callersTable(std::function<void(std::vector<rt::FieldDef>&)> change, std::vector<std::string> actions,
                    std::vector<std::string> systems = {}) {
    auto fields = batchFields();
    change(fields);
    rt::Session& s = rt::session();
    s.createTable(dir.file("mybatch.dbf"), fields);
    s.close(s.selected());
    rt::UseOptions o;
    o.alias = "VX_Batch";
    o.area = 0;
    rt::WorkArea& b = s.use(dir.file("mybatch.dbf"), o);
    for (size_t i = 0; i < actions.size(); ++i) {
      b.appendBlank();
      b.replace("action", Value::text(actions[i]));
      if (i < systems.size()) b.replace("system", Value::memo(systems[i]));
    }
  }

  shell::testing::TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
};

TEST_F(BatchTest, RowsBuiltFromTheEntryCall) {
  struct Case {
    const char* name;
    Value func, user, config, parm3;
    std::vector<Row> want;
  };
  std::vector<Case> cases = {
      {"lower-case request, no third parameter", Value::text("request"), Value::text("jo"), Value::text(""),
       Value::logical(false), {{"", "REQUEST MANAGER", "jo", "", ""}}},
      {"request name in lower case", Value::text("REQUEST"), Value::text("jo"), Value::text("VXCONFIG"),
       Value::text("sales by make"), {{"SALES BY MAKE", "RUN", "jo", "VXCONFIG", ""}}},
      {"utilities names the utility", Value::text("UTILITIES"), Value::text("reindex"), Value::text(""),
       Value::logical(false), {{"", "UTILITIES:REINDEX", "reindex", "", ""}}},
      {"data item becomes the data-item editor", Value::text("Data Item"), Value::text(""), Value::text(""),
       Value::logical(false), {{"", "EDIT DATA ITEMS", "", "", ""}}},
      {"update with a configuration program", Value::text("UPDATE"), Value::text(""), Value::text("VXCONFIG"),
       Value::logical(false), {{"", "UPDATE", "", "VXCONFIG", ""}}},
  };
  for (const auto& c : cases) {
    rt::TestRuntime fresh;
    fresh->setHost(host);
    names().assign("vx_tempdir", Value::text(dir.path()));
    call(c.func, c.user, c.config, c.parm3);
    ASSERT_TRUE(vxlbatch()) << c.name << ": " << lastWait();
    auto got = rows();
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].request, c.want[i].request) << c.name;
      EXPECT_EQ(got[i].action, c.want[i].action) << c.name;
      EXPECT_EQ(got[i].userId, c.want[i].userId) << c.name;
      EXPECT_EQ(got[i].config, c.want[i].config) << c.name;
    }
  }
}

TEST_F(BatchTest, AnArrayOfNamesGivesOneRunRowEach) {
  call(Value::text("REQUEST"), Value::text("jo"), Value::text("VXCONFIG"));
  rt::Array& a = names().dimension("vx_parm3", 3);
  a.at(1) = Value::text("alpha");
  a.at(2) = Value::text("Beta");
  a.at(3) = Value::text("GAMMA");
  ASSERT_TRUE(vxlbatch()) << lastWait();
  rt::WorkArea& b = rt::session().byAlias("VX_Batch");
  EXPECT_EQ(b.recno(), 1u) << "left on its first row";
  EXPECT_EQ(b.get("user_dept").asString().substr(0, 5), "SALES");
  EXPECT_TRUE(b.get("use_login").asLogical());
  auto got = rows();
  ASSERT_EQ(got.size(), 3u);
  std::vector<std::string> requests;
  for (const auto& r : got) {
    requests.push_back(r.request);
    EXPECT_EQ(r.action, "RUN");
    EXPECT_EQ(r.userId, "jo");
    EXPECT_EQ(r.config, "VXCONFIG");
  }
  EXPECT_EQ(requests, (std::vector<std::string>{"ALPHA", "BETA", "GAMMA"}));
}

TEST_F(BatchTest, RefusalsShowTheirTextAndLeaveNoTable) {
  struct Case {
    const char* name;
    Value func, config;
    std::string text;
  } cases[] = {
      {"not a function word", Value::text("REPORT"), Value::text(""),
       "Application must be started using \"DO VERARUD\"..."},
      {"no function at all", Value::logical(false), Value::text(""),
       "Application must be started using \"DO VERARUD\"..."},
      {"update without configuration program", Value::text("UPDATE"), Value::text(""),
       "Update requires a valid Kelvane! configuration file.\nExample:  DO KELVANE WITH \"UPDATE\", \"\", \"\", "
       "\"VXCONFIG\""},
  };
  for (const auto& c : cases) {
    call(c.func, Value::text(""), c.config);
    EXPECT_FALSE(vxlbatch()) << c.name;
    EXPECT_EQ(lastWait(), c.text) << c.name;
    EXPECT_EQ(rt::session().find("VX_Batch"), nullptr) << c.name << ": a table it made itself is closed";
  }
}

TEST_F(BatchTest, UpdateInDebugModeUsesTheDefaultConfigurationProgram) {
  call(Value::text("UPDATE"), Value::text(""), Value::text(""));
  names().assign("vx_debug", Value::logical(true));
  ASSERT_TRUE(vxlbatch()) << lastWait();
  EXPECT_EQ(rows().at(0).config, "VXCONFIG");
}

TEST_F(BatchTest, TheTemporaryFolderMustBeWritable) {
  call(Value::text("REQUEST"));
  names().assign("vx_tempdir", Value::text(dir.file("no/such/folder")));
  EXPECT_FALSE(vxlbatch());
  EXPECT_EQ(lastWait(), "Can't write to the Temporary Files directory: " + dir.file("no/such/folder"));
}

TEST_F(BatchTest, CallersOwnTableIsCheckedFieldByField) {
  auto retype = [](const char* field, char type, int width) {
    return [=](std::vector<rt::FieldDef>& fields) {
      for (auto& f : fields)
        if (f.name == field) f.type = type, f.width = width, f.decimals = 0;
    };
  };
  auto without = [](std::vector<std::string> drop) {
    return [=](std::vector<rt::FieldDef>& fields) {
      std::erase_if(fields, [&](const rt::FieldDef& f) {
        return std::find(drop.begin(), drop.end(), f.name) != drop.end();
      });
    };
  };
  struct Case {
    const char* name;
    std::function<void(std::vector<rt::FieldDef>&)> change;
    std::vector<std::string> actions;
    bool ok;
    std::string text;
  };
  std::vector<Case> cases = {
      {"action in mixed case", [](auto&) {}, {"Run"}, true, ""},
      {"config as a text field", retype("CONFIG", 'C', 40), {"RUN"}, true, ""},
      {"optional fields missing", without({"CXMLFILE", "NORDER", "OUT_B4GEN"}), {"RUN"}, true, ""},
      {"fields not tested outside server mode", retype("PREFSET", 'D', 8), {"RUN"}, true, ""},
      {"empty action", [](auto&) {}, {""}, true, ""},
      {"invalid action", [](auto&) {}, {"PRINT"}, false, "Invalid VX_BATCH Action:PRINT"},
      {"timeout as text", retype("TIMEOUT", 'C', 4), {"RUN"}, false,
       "VX_Batch field TIMEOUT is the wrong type (should be N)\rInvalid Batch Structure - Kelvane! can not "
       "continue!"},
      {"heading missing", without({"HEADING"}), {"RUN"}, false,
       "VX_Batch field HEADING does not exist.\rInvalid Batch Structure - Kelvane! can not continue!"},
  };
  for (const auto& c : cases) {
    rt::session().closeAll();
    std::filesystem::remove(dir.file("mybatch.dbf"));
    std::filesystem::remove(dir.file("mybatch.fpt"));
    callersTable(c.change, c.actions);
    call(Value::text("REQUEST"));
    EXPECT_EQ(vxlbatch(), c.ok) << c.name;
    if (!c.ok) {
      EXPECT_EQ(lastWait(), c.text) << c.name;
    } else {
      std::string want = c.actions[0] == "Run" ? "RUN" : c.actions[0].empty() ? "REQUEST MANAGER" : c.actions[0];
      EXPECT_EQ(rows().at(0).action, want) << c.name;
      EXPECT_NE(rt::session().find("VX_Batch"), nullptr) << c.name << ": a caller's table stays open";
    }
  }
}

TEST_F(BatchTest, RowsLeftFromAnInterruptedBatchAreRemoved) {
  callersTable([](auto&) {}, {"RUN", "RUN", "PREVIEW"}, {"", "TEMP", "TEMP"});
  call(Value::text("REQUEST"));
  ASSERT_TRUE(vxlbatch()) << lastWait();
  auto got = rows();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].action, "RUN");
}

TEST_F(BatchTest, UpdBatchAppendsErrorsAndReplacesOtherResults) {
  call(Value::text("REQUEST"), Value::text("jo"), Value::text(""), Value::text("x"));
  ASSERT_TRUE(vxlbatch());
  EXPECT_TRUE(UpdBatch("error", Value::text("Could not find request")));
  EXPECT_TRUE(UpdBatch("error", Value::text("Did not run")));
  EXPECT_TRUE(UpdBatch("vx_sql", Value::text("SELECT 1")));
  EXPECT_TRUE(UpdBatch("vx_sql", Value::text("SELECT 2")));
  EXPECT_TRUE(UpdBatch("sendto", Value::text("PDF")));
  EXPECT_TRUE(UpdBatch("sendto", Value::text("XLS")));
  rt::WorkArea& b = rt::session().byAlias("VX_Batch");
  EXPECT_EQ(b.get("error").asString(), "Could not find request\rDid not run");
  EXPECT_EQ(b.get("vx_sql").asString(), "SELECT 2");
  EXPECT_EQ(b.get("sendto").asString(), "PDF\rXLS   ");
}

TEST_F(BatchTest, UpdBatchWithoutACommandRowIsReportedNotLost) {
  names().assign("vx_errlog", Value::text(dir.file("VXERROR.LOG")));
  EXPECT_FALSE(UpdBatch("error", Value::text("Did not run")));
  EXPECT_NE(dir.read("VXERROR.LOG").find("error could not be written back"), std::string::npos);
}

}  // namespace
}  // namespace shell
