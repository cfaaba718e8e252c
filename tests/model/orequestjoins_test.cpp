// A request's data sources and join lines: recomputed through its join-path builder at load, kept when
// the user's lines are protected, cleared when the tables change, the intermediate tables a dialect
// needs, the CHECK.TXT trace and the editor's change flag.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "model/crqstitem.h"
#include "model/crqstjoins.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "requestfixture.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"

namespace model {
namespace {

using namespace model::testing;

// Loads requests whose columns come from one, two or three tables and compares the join lines,
// data sources and change flag that result. Each test writes a request row and then loads it; the
// relationship table must be open before that load, so the fixture's constructor makes it first.
// The outcome is read from the request object, from the session's variables and from CHECK.TXT in
// the test's folder. Saved lines carry the condition MINE, which no relationship has, so a kept
// line can be told from a computed one.
struct Link {
  const char* alias1;
  const char* alias2;
  const char* cond;
};

class RequestJoinsTest : public RequestFixture {
 protected:
  // The links form a chain with no direct link from SALES to MODELS, so a request on the two end
  // tables has to go through CARS. The dialect test depends on that gap.
  RequestJoinsTest() { relationships({{"SALES", "CARS", "SALES.CARID = CARS.ID"}, {"CARS", "MODELS", "CARS.MODEL = MODELS.ID"}}); }

  // The relationship table under _VXJOINS, with its tags.
  void relationships(const std::vector<Link>& links) {
    rt::Session& s = rt::session();
    // A second call in one test finds the alias still open from the first, so it is closed before
    // the alias is used again.
    if (rt::WorkArea* open = s.find("_VXJOINS")) s.close(open->number());
    std::vector<Row> rows;
    for (const Link& l : links)
      rows.push_back({{"alias1", text(l.alias1)},
                      {"alias2", text(l.alias2)},
                      {"alias1file", rt::Value::memo(std::string(l.alias1) + ".DBF")},
                      {"alias2file", rt::Value::memo(std::string(l.alias2) + ".DBF")},
                      {"join_cond", rt::Value::memo(l.cond)},
                      {"weight", num(1)},
                      {"joinlevel", num(1)}});
    // The counter gives every call its own file: the constructor writes joins1.dbf, a later call
    // in the same test joins2.dbf.
    const std::string file = dir.file("joins" + std::to_string(++joinTables_) + ".dbf");
    makeSystemTable(file, systables::relationshipTable(), rows, true);
    const int former = s.selected();
    rt::UseOptions o;
    o.alias = "_VXJOINS";
    o.area = 0;
    // The order named here is one of the table's tags, which is why the table is made with its
    // indexes.
    rt::setOrder(s.use(file, o), "join");
    s.select(former);
  }
  // The report set's row, with its remote data type.
  void reportSet(const char* dataType) {
    if (rt::WorkArea* open = rt::session().find("_VXPREFS")) rt::session().close(open->number());
    // The data type is part of the file name, so each dialect in a loop gets a table of its own.
    makeTable(dir.file(std::string("prefs") + dataType + ".dbf"), "_VXPREFS", fieldsOf(systables::preferenceTable()),
              {{{"pf_name", text("SET")}, {"pf_rmdtype", text(dataType)}}});
  }
  // A request row over columns of these items, with saved join lines when `joins` is not empty.
  void request(const char* name, std::vector<std::tuple<const char*, const char*, rt::Value>> columns,
               bool modifiedJoins = false, const std::string& joins = {}) {
    Row row = {{"rq_name", text(name)},
               {"rq_fldvars", rt::Value::memo(columnGroup(columns))},
               {"rq_modjoin", flag(modifiedJoins)}};
    // Without saved lines the field is left out of the row instead of being written as an empty
    // memo.
    if (!joins.empty()) row.emplace_back("rq_joins", rt::Value::memo(joins));
    requests({row});
  }
  // Builds the text of a saved join_* group with one line from SALES to CARS, as a request row
  // keeps it in rq_joins. The count must agree with the single row put before it.
  static std::string storedLine(const char* cond) {
    return groupText("join_*", [&] {
      putRows({{"join_cond", {t(cond)}}, {"join_a1", {t("SALES")}}, {"join_a2", {t("CARS")}},
               {"join_level", {n(1)}}, {"join_tlevel", {n(1)}}});
      putSingle("join_count", n(1));
    });
  }
  // Binary mode keeps the carriage returns that the tests count and search for. When the trace
  // does not exist the result is an empty string.
  std::string check() {
    std::ifstream in(dir.file("CHECK.TXT"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int joinTables_ = 0;
  static std::vector<std::string> conditions(const orequest& r) {
    std::vector<std::string> out;
    for (const rt::ObjectRef& line : r.joins()->lines()) out.push_back(trimmedRight(str(line, "Condition")));
    return out;
  }
};

TEST_F(RequestJoinsTest, ALoadComputesTheLinesUnlessTheyAreKept) {
  request("TWO", {{"Price", "price", t("")}, {"Make", "make", t("")}});
  auto computed = load();
  EXPECT_EQ(conditions(*computed), std::vector<std::string>{"SALES.CARID = CARS.ID"});
  EXPECT_EQ(str(computed->joins()->line(1), "Alias1"), "SALES");
  const std::string log = check();
  EXPECT_EQ(log.rfind("Updating joins for TWO on ", 0), 0u) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\r'), 1);

  // With the first trace gone, its absence further down proves that neither the kept request nor
  // the one-table request ran the builder.
  std::filesystem::remove(dir.file("CHECK.TXT"));
  request("KEPT", {{"Price", "price", t("")}, {"Make", "make", t("")}}, true, storedLine("MINE"));
  auto kept = load();
  EXPECT_EQ(conditions(*kept), std::vector<std::string>{"MINE"});
  EXPECT_FALSE(std::filesystem::exists(dir.file("CHECK.TXT")));

  // Price and Region come from the same table, so there is one source and nothing to join.
  request("ONE", {{"Price", "price", t("")}, {"Region", "region", t("")}});
  auto single = load();
  EXPECT_EQ(single->joins()->Count(), 0u);
  EXPECT_EQ(single->DataSourceCount, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.file("CHECK.TXT")));
}

TEST_F(RequestJoinsTest, AThirdTableClearsKeptLinesAndTheNextCountRecomputes) {
  request("KEPT", {{"Price", "price", t("")}, {"Make", "make", t("")}}, true, storedLine("MINE"));
  auto r = load();
  ASSERT_EQ(r->DataSourceCount, 2);
  ASSERT_TRUE(r->columns()->additem("Model"));
  // The first recount sees three tables against the two the kept line was made for: it drops the
  // line and the flag that protected it but computes nothing yet. The second recount, with the
  // flag now off, builds both lines of the chain.
  r->updatedatasourcecount();
  EXPECT_EQ(r->DataSourceCount, 3);
  EXPECT_EQ(r->joins()->Count(), 0u);
  EXPECT_EQ(str(r, "ModifiedJoins"), ".F.");
  EXPECT_EQ(single("join_count"), "0");
  r->updatedatasourcecount();
  EXPECT_EQ(conditions(*r), (std::vector<std::string>{"SALES.CARID = CARS.ID", "CARS.MODEL = MODELS.ID"}));

  r->resetjoins();
  EXPECT_EQ(r->joins()->Count(), 0u);
  EXPECT_EQ(str(r, "ModifiedJoins"), ".F.");
}

TEST_F(RequestJoinsTest, SomeDialectsAddTheIntermediateTable) {
  for (const char* dataType : {"ORACLE", "SYBASE ASE", "Native"}) {
    SCOPED_TRACE(dataType);
    reportSet(dataType);
    // The checks below expect the trace to begin with this dialect's line, so the one from the
    // previous round has to go.
    std::filesystem::remove(dir.file("CHECK.TXT"));
    request("FAR", {{"Price", "price", t("")}, {"Model", "model", t("")}});
    auto r = load();
    // Both lines are needed in each dialect; what differs is whether CARS, used by no column, is
    // also listed as a source.
    EXPECT_EQ(r->joins()->Count(), 2u);
    if (std::string(dataType) == "Native") {
      EXPECT_EQ(r->aDataSources, (std::vector<std::string>{"SALES", "MODELS"}));
      EXPECT_EQ(r->DataSourceCount, 2);
    } else {
      EXPECT_EQ(r->aDataSources, (std::vector<std::string>{"SALES", "MODELS", "CARS"}));
      EXPECT_EQ(r->DataSourceCount, 3);
    }
    // One dated line, then one alias-and-plus entry per extended candidate.
    const std::string log = check();
    const size_t end = log.find('\r');
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(log.rfind("Updating joins for FAR on ", 0), 0u);
    // The pattern accepts text such as CARS+MODELS+ and fails on an empty remainder or a second
    // dated line.
    EXPECT_TRUE(std::regex_match(log.substr(end + 1), std::regex("([A-Z]+\\+)+"))) << log;
  }
}

// Opening a request whose recomputed lines are the ones it held does not mark it changed.
TEST_F(RequestJoinsTest, TheChangeFlagOnlyForChangedLines) {
  request("TWO", {{"Price", "price", t("")}, {"Make", "make", t("")}});
  std::string lines;
  {
    // The block ends the first object and the pushed frame before the reload, so just the text in
    // lines is carried over.
    auto first = load();
    auto frame = run->names().pushFrame();
    first->savejoins();
    lines = run->names().saveGroup("join_*");
  }
  // Starting from false means that a true value afterwards can only have been set by a load.
  putSingle("ed_change", f(false));
  request("TWO", {{"Price", "price", t("")}, {"Make", "make", t("")}}, false, lines);
  load();
  EXPECT_EQ(single("ed_change"), ".F.");

  // The request row still holds the line on CARID, so computing from the altered relationship
  // gives a different line and the load marks the request changed.
  relationships({{"SALES", "CARS", "SALES.CAR = CARS.ID"}, {"CARS", "MODELS", "CARS.MODEL = MODELS.ID"}});
  auto changed = load();
  EXPECT_EQ(conditions(*changed), std::vector<std::string>{"SALES.CAR = CARS.ID"});
  EXPECT_EQ(single("ed_change"), ".T.");
}

}  // namespace
}  // namespace model
