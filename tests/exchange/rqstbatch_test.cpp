// The batch builder: steps added to the working set with their numbers and print-prompt flags, the
// configuration program's veto, and the working set living with the builder.

#include "exchange/rqstbatch.h"

#include <gtest/gtest.h>

#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/batchfile.h"
#include "shell/newobj.h"

namespace exchange {
namespace {

// Only name, type and width are set; the other members keep their defaults, which is enough for
// the C and L columns of this cursor.
rt::FieldDef fd(const char* name, char type, int width) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width;
  return f;
}

// A character column reads back padded to its width, so a COSTS row would not equal "COSTS"
// without this.
std::string trimmed(const rt::Value& v) { return std::string(rt::chars::trimRight(v.asString())); }

// Three requests, two of which ask for the print dialog, and a table of the caller's selected.
class BatchBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    rt::WorkArea& rq = rt::session().createCursor("Rpt_Rqst", {fd("RQ_NAME", 'C', 15), fd("OUT_PRNDLG", 'L', 1)});
    for (auto [name, dialog] : {std::pair{"SALES", true}, std::pair{"STOCK", false}, std::pair{"COSTS", true}}) {
      rq.appendBlank();
      rq.replace("rq_name", rt::Value::text(name));
      rq.replace("out_prndlg", rt::Value::logical(dialog));
    }
    // The pointer is left on STOCK, neither the first nor the last row, so a builder that searched
    // the table without restoring its place would be noticed.
    rq.goTo(2);
    // The builder finds its configuration program through this variable, and the same name is
    // expected in the config column of each step.
    run->names().assign("pg_config", rt::Value::text("kvtest_batchcfg"));
    events.clear();
    rt::functions().add({"kvtest_batchcfg", 1, 1, [](std::vector<rt::CallArg>& args) {
                           // The hook reads lnbatchrec and llbatchadd as variables visible from
                           // its caller, so the builder has to set both before it calls.
                           rt::Names& n = rt::current().names();
                           rt::WorkArea& current = rt::session().current();
                           events.push_back(args[0].value.asString() + ":" + current.alias() + ":" +
                                            std::to_string(current.recno()) + "=" +
                                            std::to_string(static_cast<int>(n.value("lnbatchrec").asNumber())) +
                                            (n.value("llbatchadd").asLogical() ? ":T" : ":F"));
                           // The veto is given through the variable alone: the function returns
                           // true for COSTS as for the others.
                           if (trimmed(current.get("request")) == "COSTS") n.assign("llbatchadd", rt::Value::logical(false));
                           current.replace("timeout", rt::Value::number(7, 4, 0));  // a site may change the row
                           return rt::Value::logical(true);
                         }});
  }

  rt::WorkArea& set() { return *rt::session().find("TMP_BATCH"); }
  // Walking the set moves its record pointer, so a test that reads a single row afterwards has to
  // call goTo first.
  std::vector<std::string> steps() {
    std::vector<std::string> out;
    rt::WorkArea& s = set();
    for (uint32_t r = 1; r <= s.table().recordCount(); ++r) {
      s.goTo(r);
      // A vetoed row is still counted by recordCount. After COSTS is refused in row 3 the next
      // step lands in row 4, and this test keeps row 3 out of the result.
      if (s.deleted()) continue;
      out.push_back(trimmed(s.get("request")) + " " + std::to_string(static_cast<int>(s.get("norder").asNumber())) +
                    (s.get("noprtprmpt").asLogical() ? " noprompt" : " prompt") + " " + trimmed(s.get("action")) +
                    " " + s.get("config").asString());
    }
    return out;
  }

  rt::TestRuntime run;
  // Static, because the hook captures nothing and can reach only static members; it therefore
  // outlives one test and SetUp has to clear it.
  static inline std::vector<std::string> events;
};

TEST_F(BatchBuilder, StepsAreNumberedInOrderAndAVetoLeavesNothing) {
  cBatchrequest builder;
  builder.Init();
  // Selected again after Init, so that the alias and row checks below measure what addRequest
  // alone does.
  rt::session().select("Rpt_Rqst");
  EXPECT_TRUE(builder.addRequest("SALES"));
  EXPECT_TRUE(builder.addRequest("stock"));
  // The veto takes the step number back as well: COSTS was offered as 3, the count returns to 2,
  // and the next SALES becomes step 3 although it sits in row 4.
  EXPECT_FALSE(builder.addRequest("COSTS"));
  EXPECT_EQ(rt::session().current().alias(), "RPT_RQST") << "the caller's table stays selected";
  EXPECT_EQ(rt::session().current().recno(), 2u) << "and on its row";
  EXPECT_EQ(builder.requestcount(), 2);
  EXPECT_TRUE(builder.addRequest("SALES")) << "a request already in the batch is a step again";
  // "stock" keeps the caller's spelling but gets its noprompt from the STOCK row, so the lookup
  // ignores case. The flag is the inverse of out_prndlg.
  EXPECT_EQ(steps(), (std::vector<std::string>{"SALES 1 prompt RUN kvtest_batchcfg", "stock 2 noprompt RUN kvtest_batchcfg",
                                               "SALES 3 prompt RUN kvtest_batchcfg"}));
  // The hook ran on the working set, positioned on the new row, with the veto flag set.
  EXPECT_EQ(events, (std::vector<std::string>{"BATCH BUILDER ADD:TMP_BATCH:1=1:T", "BATCH BUILDER ADD:TMP_BATCH:2=2:T",
                                              "BATCH BUILDER ADD:TMP_BATCH:3=3:T", "BATCH BUILDER ADD:TMP_BATCH:4=4:T"}));
  set().goTo(1);
  // The hook wrote 7 into the row while it was being added, so the builder must not overwrite the
  // row after the call.
  EXPECT_EQ(set().get("timeout").asNumber(), 7);
  EXPECT_FALSE(run->names().exists("llbatchadd")) << "the hook's values end with the call";
}

TEST_F(BatchBuilder, CountNeverResetsAndNoInsertOnlyCounts) {
  cBatchrequest builder;
  // With noInsert the counter goes to 1 but no row is written. Init was not called either, so
  // addRequest itself has to create the set.
  EXPECT_TRUE(builder.addRequest("SALES", /*noInsert=*/true));
  EXPECT_EQ(builder.requestcount(), 1);
  ASSERT_NE(rt::session().find("TMP_BATCH"), nullptr) << "a missing working set is made before a step is added";
  EXPECT_TRUE(steps().empty());
  set().zap();  // a new batch
  EXPECT_TRUE(builder.addRequest("STOCK"));
  // The numbering belongs to the builder and not to the table: the set is empty after the zap, yet
  // STOCK is step 2.
  EXPECT_EQ(steps(), (std::vector<std::string>{"STOCK 2 noprompt RUN kvtest_batchcfg"}));
  // A name longer than the column is cut to it.
  EXPECT_TRUE(builder.addRequest("A-VERY-LONG-REQUEST-NAME"));
  set().goTo(2);
  // The column holds 15 characters, and "A-VERY-LONG-REQ" is exactly the first 15 of the name.
  EXPECT_EQ(set().get("request").asString(), "A-VERY-LONG-REQ");
  EXPECT_FALSE(set().get("noprtprmpt").asLogical()) << "an unknown request asks for the print dialog";
}

TEST_F(BatchBuilder, MadeByClassNameWithItsWorkingSetWhichEndsWithIt) {
  rt::Value made = shell::vxnewobj("cBatchrequest", rt::Value::text("vxrqstbatch"));
  ASSERT_EQ(made.type(), rt::Type::Object);
  rt::WorkArea* area = rt::session().find("TMP_BATCH");
  ASSERT_NE(area, nullptr);
  EXPECT_EQ(area->table().fields().size(), 35u);
  EXPECT_EQ(rt::session().current().alias(), "RPT_RQST");
  rt::Value result;
  // callMethod itself returns whether the object knows the method; what the method returned comes
  // back in result.
  ASSERT_TRUE(made.asObject()->callMethod("addRequest", {rt::Value::text("SALES")}, result));
  EXPECT_TRUE(result.asLogical());
  rt::Value count;
  // The upper-case spelling shows that properties are found without regard to case.
  ASSERT_TRUE(made.asObject()->getProperty("REQUESTCOUNT", count));
  EXPECT_EQ(count.asNumber(), 1);
  ASSERT_TRUE(made.asObject()->callMethod("CreateBatch", {rt::Value::text("")}, result));
  EXPECT_EQ(rt::session().current().alias(), "VX_BATCH");
  // This drops the only reference the test holds, which destroys the builder and closes its
  // working set.
  made = rt::Value();
  EXPECT_EQ(rt::session().find("TMP_BATCH"), nullptr);
}

}  // namespace
}  // namespace exchange
