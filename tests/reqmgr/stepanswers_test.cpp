// A batch step's stored answers reach its run: the run verb of a command row gives the asked filter lines
// the step's answers before the real run builds its statement over the sample sales, raises no prompt when
// every asked line is answered and the step does not ask for one, and leaves the request table alone.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../model/fixtures.h"
#include "../run/samplerun.h"
#include "model/askanswers.h"
#include "model/filtergroup.h"
#include "query/runservices.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/runverbs.h"
#include "reqmgr/state.h"
#include "runtime/sql/sql.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace reqmgr {
namespace {

using rt::Value;

// The request SCOTS: the sale numbers of buyers of a region in a year, both lines asked at run time and
// saved with the values "Yorkshire" and 2021.
class StepAnswers : public run::testing::SampleRun {
 protected:
  // The base set-up comes first because it opens the sample tables and the request table that is
  // replaced here. The manager's state is made before the settings and the runs, so the values of
  // its families that the runs use are its own.
  void SetUp() override {
    SampleRun::SetUp();
    state_ = std::make_unique<ManagerState>();
    set("vx_seclvl", Value::text("*"));
    set("pf_user", Value::text("ANN"));
    set("vx_wait", Value::number(1));
    rt::Session& s = rt::session();
    // The sample's request table is closed so that the alias Rpt_Rqst is free for the table with
    // the one request SCOTS, opened below under the same alias.
    s.close(s.byAlias("Rpt_Rqst").number());
    model::testing::makeSystemTable(
        dir.file("REQS.DBF"), systables::requestTable(),
        {{{"rq_name", Value::text("SCOTS")},
          {"out_type", Value::text("Data-Cursor")},
          {"out_sendto", Value::text("Screen")},
          {"rq_reqtype", Value::text("Detail")},
          {"rq_fldvars", Value::memo(group("fld_*",
                                           [] {
                                             set1("fld_cnt", Value::number(1));
                                             arr("fld_key", Value::text("Sale Number")),
                                                 arr("fld_agop", Value::text("")),
                                                 arr("fld_name", Value::text(""));
                                           }))},
          {"rq_srtvars", Value::memo(group("srt_*", [] { set1("srt_cnt", Value::number(0)); }))},
          {"rq_joins", Value::memo(group("join_*", [] { set1("join_count", Value::number(0)); }))},
          {"rq_fltvars",
           Value::memo(group(
               "flt_*",
               [] {
                 // Both lines are saved as asked with a value of their own, so a run without
                 // answers would look for Yorkshire and 2021. Answers of Scotland and 2024 can
                 // therefore be told from the saved values.
                 model::writeFilterLines({line("Buyer Region", "Yorkshire"), line("Sale Year", "2021")});
                 model::writeFilterSettings({});
               }))}}},
        true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    rt::WorkArea& rq = s.use(dir.file("REQS.DBF"), o);
    rq.goTop();
    // The filter text is kept as it reads before any run, for the later check that answers are not
    // written back to the table.
    storedFilters_ = rq.get("rq_fltvars").asString();
    // The output step is replaced by one that keeps the row count and the SQL text of the run.
    // Returning true lets the run end as done without producing any output.
    run::runStages().output = [this] {
      tally = t->names().value("sql_tally").asNumber();
      statement = t->names().value("sql_string").asString();
      return true;
    };
    // This plays the user at the prompt: it notes the values the filter lines hold at that moment,
    // changes none of them and presses OK. The list prompts thus has one element for each time the
    // prompt was raised.
    query::runServices().vxaskrun = [this] {
      std::vector<std::string> values;
      for (const model::FilterLine& l : model::filterLines()) values.push_back(l.value);
      prompts.push_back(values);
      shell::setSetting("fl_btnok", Value::text("OK"), false);
    };
  }

  static void set1(const char* name, Value v) { rt::current().names().assign(name, std::move(v)); }
  static void arr(const char* name, Value v) {
    rt::current().names().dimension(name, 1).at(1) = std::move(v);
  }
  // A value group written in a frame of its own.
  static std::string group(const char* pattern, const std::function<void()>& fill) {
    // The pattern's visible names are made private in the new frame before fill() runs, so the
    // values written for the table do not overwrite those outside. The text must be saved while
    // the frame still stands, because its values go with it.
    rt::Names& n = rt::current().names();
    auto frame = n.pushFrame();
    for (const std::string& name : n.visible(pattern)) n.declarePrivate(name);
    fill();
    return n.saveGroup(pattern);
  }
  static model::FilterLine line(const std::string& key, const std::string& value) {
    model::FilterLine l;
    l.key = key, l.negation = "Is", l.opr = "Equal to", l.value = value, l.modify = "Val", l.asked = true;
    l.promptIfEmpty = true;
    return l;
  }
  // The step's answers as the step options write them.
  static std::string answers(const std::vector<std::string>& values, bool prompt) {
    // The answers belong to the asked lines by position: the first value is for Buyer Region, the
    // second for Sale Year.
    return model::askGroupText(model::askedLines({{"Buyer Region", true}, {"Sale Year", true}}), values,
                               prompt);
  }
  // Stores the answers in the batch row as the step's askatrun, then runs the verb with the
  // request table current. The recorders are cleared first, so what they hold afterwards comes
  // from this run alone. A tally still at -1 means that the output step was not reached, which 0
  // would not tell.
  std::string run(const std::string& askatrun) {
    rt::WorkArea& row = rt::session().byAlias("VX_Batch");
    row.replace("action", Value::text("RUN"));
    row.replace("askatrun", Value::memo(askatrun));
    rt::session().select("Rpt_Rqst");
    prompts.clear();
    tally = -1;
    statement.clear();
    return runVerb("RUN");
  }
  // Counts the expected rows with a statement written here by hand, so the check does not depend
  // on the statement builder.
  static double count(const std::string& region, int year) {
    const rt::ResultSet r = rt::Sql::query(
        "SELECT COUNT(*) FROM SALES, BUYERS WHERE SALES.buyer_id = BUYERS.buyer_id AND BUYERS.region = '" +
        region + "' AND YEAR(SALES.sale_date) = " + std::to_string(year));
    return r.rows.at(0).at(0).asNumber();
  }

  std::unique_ptr<ManagerState> state_;
  std::string storedFilters_, statement;
  double tally = -1;
  std::vector<std::vector<std::string>> prompts;
};

TEST_F(StepAnswers, AnsweredLinesRunWithoutThePrompt) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;
    std::string region;
    // The region and year are what the run should filter on after the answers are merged. In the
    // second case *DEFAULT* leaves the saved 2021 in place, while Scotland still replaces
    // Yorkshire.
    int year;
  } cases[] = {
      {"both answered", {"Scotland", "2024"}, "Scotland", 2024},
      {"*DEFAULT* keeps the saved value", {"Scotland", "*DEFAULT*"}, "Scotland", 2021},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(run(answers(c.answers, false)), kDone) << (messages().empty() ? "" : messages().back());
    EXPECT_TRUE(prompts.empty()) << "no prompt for a step whose asked lines all have answers";
    EXPECT_NE(statement.find(c.region), std::string::npos) << statement;
    EXPECT_NE(statement.find(std::to_string(c.year)), std::string::npos) << statement;
    // Without this check a filter that finds nothing would pass, since both counts would be 0.
    EXPECT_GT(tally, 0);
    EXPECT_EQ(tally, count(c.region, c.year));
  }
  rt::WorkArea& rq = rt::session().byAlias("Rpt_Rqst");
  rq.goTop();
  EXPECT_EQ(rq.get("rq_fltvars").asString(), storedFilters_) << "nothing is written to the request table";
}

TEST_F(StepAnswers, PromptForValuesShowsTheAnswersAndOtherStepsPromptAsUsual) {
  ASSERT_EQ(run(answers({"Scotland", "2024"}, true)), kDone);
  ASSERT_EQ(prompts.size(), 1u) << "the prompt is called once";
  EXPECT_EQ(prompts[0], (std::vector<std::string>{"Scotland", "2024"}))
      << "its starting values are the answers";
  // The prompt gave OK without a change, so the run goes on with the answers it was shown.
  EXPECT_EQ(tally, count("Scotland", 2024));

  // No answers, damaged answers, and answers for one of the two lines: the prompt as usual.
  const std::string good = answers({"Scotland", "2024"}, false);
  const std::string oneLine =
      model::askGroupText(model::askedLines({{"Buyer Region", true}}), {"Scotland"}, false);
  // The empty text has no answers, the half text breaks off inside the group, and the last answers
  // Buyer Region only. Each still has to run to its end, with one prompt.
  for (const std::string& stored : {std::string(), good.substr(0, good.size() / 2), oneLine}) {
    ASSERT_EQ(run(stored), kDone);
    EXPECT_EQ(prompts.size(), 1u) << stored;
  }
  // run() empties the list, so this is the prompt of the last text, the one with a single answer:
  // Scotland comes from the step and 2021 from the saved line.
  EXPECT_EQ(prompts.back(), (std::vector<std::string>{"Scotland", "2021"}))
      << "the answered line still has its answer";
}

}  // namespace
}  // namespace reqmgr
