/*
 * Runs the join builder on small relationship tables and compares what it answers with what it
 * leaves behind. A test writes relationship rows, names the request's tables, calls vxcjoins and
 * then builds. The condition text comes back from GetJoinString, while the rows of VXCJOINS, the
 * FROM list, q_from and q_fromcnt, and the messages are read afterwards from the shared session
 * and names. Settings such as the dialect, the view and the site's filter are names too, so they
 * must be assigned before the build. One test checks the chosen paths against a brute-force
 * search, and another replaces the source of tables and relationships.
 */
#include "query/cbuildj.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "joinfixture.h"
#include "query/joinlines.h"
#include "runtime/expr/chars.h"

namespace query {
namespace {

using testing::Rel;
using testing::trim;

class BuildJoinsTest : public ::testing::Test, public testing::JoinTest {
 protected:
  // Makes a new builder for each call, so two builds share only the session and the names. The
  // table count is taken from the FROM list at the moment of the call, which is why request() has
  // to come first.
  std::string build(bool lines = true, bool silent = false) {
    cbuildj b;
    std::string s = b.GetJoinString(lines, static_cast<int>(fromList().size()), false, silent);
    start = b.cStartTable;
    return s;
  }
  // Start table of the last build, padded to 48 characters as the builder keeps it; compare it
  // with pad48() or trim it first.
  std::string start;
};

// SALES and MAKES have no direct relationship, so the build must go MAKES, MODELS, CARS, SALES.
// The conditions appear in that order, from the far end back to the start table.
TEST_F(BuildJoinsTest, BundledRelationshipsJoinSalesToMakesThroughCarsAndModels) {
  rt::WorkArea& joins = bundledRelationships();
  struct Case {
    const char* dialect;
    bool lines;
    bool extended;   // the intermediate tables reach the FROM list
    const char* from;  // q_from afterwards
  };
  // Native with lines is the one case here that leaves the FROM list alone. The table names in
  // q_from follow the dialect: double quotes natively, square brackets for ACCESS, bare for the
  // other three. Each entry ends in a comma and a space, so that more tables can follow.
  const Case cases[] = {
      {"Native", true, false, ""},
      {"Native", false, true, "\"MODELS.DBF\" MODELS, \"CARS.DBF\" CARS, "},
      {"ORACLE", true, true, "MODELS.DBF MODELS, CARS.DBF CARS, "},
      {"Sybase ASE", true, true, "MODELS.DBF MODELS, CARS.DBF CARS, "},
      {"ACCESS", false, true, "[MODELS.DBF] MODELS, [CARS.DBF] CARS, "},
      {"SQL Server", false, true, "MODELS.DBF MODELS, CARS.DBF CARS, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dialect) + (c.lines ? " with lines" : " without lines"));
    auto frame = t->names().pushFrame();
    request({"SALES", "MAKES"});
    t->names().assign("pf_rmdtype", rt::Value::text(c.dialect));
    vxcjoins();
    std::string joined = build(c.lines);
    // The native text is put in upper case, while the other dialects keep the case of the stored
    // condition.
    if (std::string(c.dialect) == "Native")
      EXPECT_EQ(joined, "MODELS.MAKE_ID = MAKES.MAKE_ID AND CARS.MODEL_ID = MODELS.MODEL_ID AND SALES.CAR_ID = CARS.CAR_ID");
    else
      EXPECT_EQ(joined, "MODELS.make_id = MAKES.make_id AND CARS.model_id = MODELS.model_id AND SALES.car_id = CARS.car_id");
    // Intermediate tables go behind the requested ones in path order, giving 2 + 2 = 4. When
    // nothing is added q_fromcnt stays 0 and not 2, so it can't be read as the length of the list.
    if (c.extended) {
      EXPECT_EQ(fromList(), (std::vector<std::string>{"SALES", "MAKES", "MODELS", "CARS"}));
      EXPECT_EQ(t->names().value("q_fromcnt").asNumber(), 4);
    } else {
      EXPECT_EQ(fromList(), (std::vector<std::string>{"SALES", "MAKES"}));
      EXPECT_EQ(t->names().value("q_fromcnt").asNumber(), 0);
    }
    EXPECT_EQ(t->names().value("q_from").asString(), c.from);
    if (c.lines) {
      rt::WorkArea& a = rt::session().byAlias("VXCJOINS");
      ASSERT_EQ(a.table().recordCount(), 3u);
      // The third row is the last join of the path, SALES to CARS. Its condition keeps the stored
      // lower case even for Native, where the returned text is in upper case.
      a.goTo(3);
      EXPECT_EQ(trim(a.get("alias1")), "SALES");
      EXPECT_EQ(trim(a.get("alias2")), "CARS");
      EXPECT_EQ(a.get("alias1file").asString(), "SALES.DBF");
      EXPECT_EQ(a.get("alias2file").asString(), "CARS.DBF");
      EXPECT_EQ(a.get("join_cond").asString(), "SALES.car_id = CARS.car_id");
      EXPECT_EQ(a.get("alias1key").asString(), "SALES.car_id");
      EXPECT_EQ(a.get("alias2key").asString(), "CARS.car_id");
      EXPECT_EQ(a.get("siblingord").asNumber(), 1);
      EXPECT_EQ(a.get("joinlevel").asNumber(), 1);
      EXPECT_EQ(a.get("treelevel").asNumber(), 0);
      EXPECT_EQ(trim(a.get("alias1long")), "Sales");
      EXPECT_EQ(trim(a.get("alias2desc")), "Cars");
      EXPECT_FALSE(a.get("leftjoin").asLogical());
    }
  }
  EXPECT_TRUE(messages().empty());
  // The builds must also leave the relationship table on the order it had, as other code may read
  // it by that order.
  EXPECT_EQ(rt::chars::upper(joins.order().name()), "JOIN");
}

// A build that fails or succeeds leaves the relationship table's filter and record as they were.
TEST_F(BuildJoinsTest, EdgeCasesOfTheDirectJoinsAndTheirFailures) {
  struct Case {
    const char* what;
    std::vector<Rel> rels;
    std::vector<std::string> from;
    bool silent;
    std::string joined;
    // Each entry is alias1-alias2, a space and the stored condition, in the order the rows were
    // written.
    std::vector<std::string> rows;
    std::vector<std::string> shown;  // start of each message
  };
  // A relationship given without a condition gets "X.ID = Y.ID", and a single blank stands for one
  // that has none. In the case that records joins again, A-B is joined directly, then D is reached
  // over C, B and A: the text names A-B twice, but the row is written once. Silent holds back only
  // the message about a table that no relationship uses; the one about a table no path reaches is
  // shown even then.
  const Case cases[] = {
      {"weight 2 joins in the first pass, before a path of two lighter ones",
       {{"A", "B", 2}, {"A", "C", 1}, {"C", "B", 1}}, {"A", "B"}, false, "A.ID = B.ID", {"A-B A.ID = B.ID"}, {}},
      {"every weight 0 still joins",
       {{"A", "B", 0}, {"B", "C", 0}}, {"A", "C"}, false, "B.ID = C.ID AND A.ID = B.ID",
       {"B-C B.ID = C.ID", "A-B A.ID = B.ID"}, {}},
      {"a single table that a relationship uses", {{"A", "B", 1}}, {"A"}, false, "", {}, {}},
      {"a single table joined only by weight 0", {{"A", "B", 0}}, {"A"}, false, "", {}, {}},
      {"a table no relationship uses", {{"A", "B", 1}}, {"A", "Z"}, false, "", {},
       {"There are no relationships that use the Z table."}},
      {"the same, silent", {{"A", "B", 1}}, {"A", "Z"}, true, "", {}, {}},
      {"a table no path reaches keeps the rows written",
       {{"A", "B", 1}, {"C", "D", 1}}, {"A", "B", "C"}, true, "", {"A-B A.ID = B.ID"},
       {"There are no related joins that use the C table."}},
      {"a path through joined tables records them again, with one row each",
       {{"A", "B", 1}, {"B", "C", 1}, {"C", "D", 1}}, {"A", "B", "D"}, false,
       "A.ID = B.ID AND C.ID = D.ID AND B.ID = C.ID AND A.ID = B.ID",
       {"A-B A.ID = B.ID", "C-D C.ID = D.ID", "B-C B.ID = C.ID"}, {}},
      {"a relationship without a condition adds no empty AND",
       {{"A", "B", 1}, {"B", "C", 1, " "}}, {"A", "B", "C"}, false, "A.ID = B.ID", {"A-B A.ID = B.ID", "B-C  "}, {}},
      {"text constants keep their case natively",
       {{"A", "B", 1, "a.id = b.id AND b.kind = 'Retail' AND b.x = \"Mixed\""}}, {"A", "B"}, false,
       "A.ID = B.ID AND B.KIND = 'Retail' AND B.X = \"Mixed\"",
       {"A-B a.id = b.id AND b.kind = 'Retail' AND b.x = \"Mixed\""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto frame = t->names().pushFrame();
    rt::WorkArea& joins = relationships(c.rels);
    joins.setFilter(rt::Condition::fromText("weight < 50"));
    // Stands on the second record where there is one, so that a build which merely went back to
    // the top would be noticed.
    joins.goTo(2 <= joins.table().recordCount() ? 2 : 1);
    const uint32_t record = joins.recno();
    request(c.from);
    vxcjoins();
    // Messages pile up over the cases, so only those added after this point belong to the current
    // one.
    size_t before = messages().size();
    EXPECT_EQ(build(true, c.silent), c.joined);
    EXPECT_EQ(lines(), c.rows);
    std::vector<std::string> all = messages();
    std::vector<std::string> shown(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    ASSERT_EQ(shown.size(), c.shown.size());
    // rfind with position 0 can match only at the beginning, which makes this a test that the
    // message starts with the expected words.
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].rfind(c.shown[i], 0), 0u) << shown[i];
    EXPECT_EQ(joins.filter().text, "weight < 50");
    EXPECT_EQ(joins.recno(), record);
    // Going from A to C over B doesn't put B into the list here.
    EXPECT_EQ(fromList(), c.from);
  }
}

TEST_F(BuildJoinsTest, SubFileInstancesJoinEachInstance) {
  // CUSTORDERS ends in ORDERS, so replacing the alias by plain text search would damage the name
  // of the other table.
  const std::vector<Rel> rels = {{"CUST", "ORDERS", 1, "CUST.id = ORDERS.cust_id AND ORDERS.kind = 'Web'"},
                                 {"CUSTORDERS", "ORDERS", 1, "CUSTORDERS.id = ORDERS.id"}};
  struct Case {
    const char* what;
    bool advanced;
    std::vector<std::string> from;
    std::string joined;
    std::vector<std::string> rows;
  };
  // What an instance's condition must look like: each reference to ORDERS carries the instance's
  // alias and the text is in upper case, but the constant 'Web' is untouched.
  const std::string a = "CUST.ID = ORDERS_A.CUST_ID AND ORDERS_A.KIND = 'Web'";
  const std::string b = "CUST.ID = ORDERS_B.CUST_ID AND ORDERS_B.KIND = 'Web'";
  // The rows of the instances come before the row of the table itself, though in the text its
  // condition comes first. With rq_advsql on, the text holds just the stored condition in its own
  // case, and the instances are found only in the rows.
  const Case cases[] = {
      {"instances", false, {"CUST", "ORDERS"},
       "CUST.ID = ORDERS.CUST_ID AND ORDERS.KIND = 'Web' AND " + a + " AND " + b,
       {"CUST-ORDERS_A " + a, "CUST-ORDERS_B " + b, "CUST-ORDERS CUST.id = ORDERS.cust_id AND ORDERS.kind = 'Web'"}},
      {"JOIN clause: conditions as stored", true, {"CUST", "ORDERS"},
       "CUST.id = ORDERS.cust_id AND ORDERS.kind = 'Web'",
       {"CUST-ORDERS_A " + a, "CUST-ORDERS_B " + b, "CUST-ORDERS CUST.id = ORDERS.cust_id AND ORDERS.kind = 'Web'"}},
      {"a name that only ends in the alias is no reference", false, {"CUSTORDERS", "ORDERS"},
       "CUSTORDERS.ID = ORDERS.ID AND CUSTORDERS.ID = ORDERS_A.ID AND CUSTORDERS.ID = ORDERS_B.ID",
       {"CUSTORDERS-ORDERS_A CUSTORDERS.ID = ORDERS_A.ID", "CUSTORDERS-ORDERS_B CUSTORDERS.ID = ORDERS_B.ID",
        "CUSTORDERS-ORDERS CUSTORDERS.id = ORDERS.id"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto frame = t->names().pushFrame();
    relationships(rels);
    request(c.from);
    subfiles({{"ORDERS", 2}});
    t->names().assign("rq_advsql", rt::Value::logical(c.advanced));
    vxcjoins();
    EXPECT_EQ(build(), c.joined);
    EXPECT_EQ(lines(), c.rows);
  }
}

TEST_F(BuildJoinsTest, InstanceNamesRunFromAToZAndATwentySeventhIsRefused) {
  relationships({{"CUSTOMERS", "ORDERLINES", 1}});
  request({"CUSTOMERS", "ORDERLINES"});
  // An instance alias is the table's name cut to eight characters plus an underscore and a letter,
  // so ORDERLINES gives ORDERLIN_A and stays within ten characters.
  subfiles({{"ORDERLINES", 3}});
  vxcjoins();
  EXPECT_EQ(build(),
            "CUSTOMERS.ID = ORDERLINES.ID AND CUSTOMERS.ID = ORDERLIN_A.ID AND CUSTOMERS.ID = ORDERLIN_B.ID AND "
            "CUSTOMERS.ID = ORDERLIN_C.ID");

  // The letters end at Z, the 26th. One more instance must refuse the whole build, with no text,
  // no rows and a message that names the table and the limit.
  subfiles({{"ORDERLINES", 27}});
  vxcjoins();
  EXPECT_EQ(build(), "");
  EXPECT_TRUE(lines().empty());
  ASSERT_FALSE(messages().empty());
  EXPECT_NE(messages().back().find("ORDERLINES"), std::string::npos);
  EXPECT_NE(messages().back().find("26"), std::string::npos);
}

TEST_F(BuildJoinsTest, ARelationshipOfTheRequestsViewIsNeverUsed) {
  struct Case {
    const char* what;
    std::string view;
    std::string abViews, acViews;
    std::string joined;
  };
  // A relationship's views are a comma-separated list, and the request's view must equal a whole
  // entry to exclude it. "Archive, Sales" excludes the direct join for Sales, so the path over C
  // is taken; "Sale" excludes nothing. The last view contains a comma itself, and its two halves
  // match entries of different relationships without excluding either.
  const Case cases[] = {
      {"no view", "", "Sales", "", "A.ID = B.ID"},
      {"the view excludes the direct join", "Sales", "Archive, Sales", "", "C.ID = B.ID AND A.ID = C.ID"},
      {"and the path", "Sales", "Sales", "Sales", ""},
      {"part of a listed name excludes nothing", "Sale", "Sales", "Sales", "A.ID = B.ID"},
      {"a listed name holding quotes", "x'y\"z", "x'y\"z", "", "C.ID = B.ID AND A.ID = C.ID"},
      {"a view holding quotes and a comma", "a'b\",c", "a'b\"", "c", "A.ID = B.ID"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto frame = t->names().pushFrame();
    // C-B carries no view list and stays usable, so excluding A-C as well is enough to leave no
    // way from A to B.
    relationships({{"A", "B", 1, "", c.abViews}, {"A", "C", 1, "", c.acViews}, {"C", "B", 1}});
    request({"A", "B"});
    t->names().assign("rq_view", rt::Value::text(c.view));
    vxcjoins();
    EXPECT_EQ(build(), c.joined);
  }
}

TEST_F(BuildJoinsTest, TheSitesJoinFilterHidesRelationships) {
  relationships({{"A", "B", 1}, {"A", "C", 1}, {"C", "B", 1}});
  request({"A", "B"});
  // False only for the row A-B: C-B passes by its alias1 and A-C by its alias2. The direct join is
  // hidden and the path over C remains.
  t->names().assign("pf_fltjoi", rt::Value::text("alias2 <> 'B' OR alias1 <> 'A'"));
  vxcjoins();
  EXPECT_EQ(build(), "C.ID = B.ID AND A.ID = C.ID");
  // The site's filter must not stay behind on the relationship table after the build.
  EXPECT_TRUE(rt::session().byAlias("Rpt_Join").filter().text.empty());
}

// The paths the search chooses are those of the rules: the lowest sum of weights, then the fewest joins,
// then the tables that come first in alias order, within the first pass's weight where any path exists.
TEST_F(BuildJoinsTest, ChosenPathsMatchAnEnumerationOfAllPaths) {
  // A fixed seed, used with % and not with a distribution, gives the same graphs on every
  // platform, so a failing round can be repeated by its number.
  std::mt19937 random(20240115);
  int compared = 0;
  for (int round = 0; round < 150; ++round) {
    const int n = 3 + static_cast<int>(random() % 6);
    std::vector<std::string> tables;
    for (int i = 0; i < n; ++i) tables.push_back(std::string(1, static_cast<char>('A' + i)));
    // S = A and U = B are never related directly.
    std::vector<Rel> rels;
    // Symmetric table of weights, with -1 for no relationship because 0 is a real weight.
    std::vector<std::vector<int>> weight(static_cast<size_t>(n), std::vector<int>(static_cast<size_t>(n), -1));
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        if ((i == 0 && j == 1) || random() % 100 >= 45) continue;
        int w = static_cast<int>(random() % 4);
        weight[static_cast<size_t>(i)][static_cast<size_t>(j)] = weight[static_cast<size_t>(j)][static_cast<size_t>(i)] = w;
        // Either table may be stored as alias1, since the search must follow a relationship both
        // ways while the condition keeps the stored order.
        if (random() % 2) rels.push_back({tables[static_cast<size_t>(i)], tables[static_cast<size_t>(j)], w, "", "", 1});
        else rels.push_back({tables[static_cast<size_t>(j)], tables[static_cast<size_t>(i)], w, "", "", 1});
      }
    // Both ends need at least one relationship, or the build would stop before it searches for a
    // path.
    if (std::none_of(rels.begin(), rels.end(), [](const Rel& r) { return r.alias1 == "B" || r.alias2 == "B"; }) ||
        std::none_of(rels.begin(), rels.end(), [](const Rel& r) { return r.alias1 == "A" || r.alias2 == "A"; }))
      continue;
    int most = 0;
    for (const Rel& r : rels) most = std::max(most, r.weight);

    auto frame = t->names().pushFrame();
    relationships(rels);
    request({"A", "B"});
    vxcjoins();
    std::string joined = build();
    // The builder chooses which end it starts from. The paths here run from the other end, u, to
    // that start, s, to match the order of its text.
    const int s = start == pad48("A") ? 0 : 1, u = 1 - s;

    // Every simple path from U to S, within each pass's weight in turn.
    std::vector<int> best;
    int bestSum = 0;
    // A pass admits relationships up to weight w, and the first pass with any path decides. Five
    // joins of weight 1 therefore beat two of weight 2, though their sum is higher. Weight 0
    // belongs to the first pass, which max() keeps even when no weight is above 0.
    for (int w = 1; w <= std::max(most, 1) && best.empty(); ++w) {
      std::vector<int> path = {u};
      std::vector<bool> on(static_cast<size_t>(n), false);
      on[static_cast<size_t>(u)] = true;
      std::function<void(int)> walk = [&](int sum) {
        int last = path.back();
        if (last == s) {
          // Comparing the index vectors settles the last tie by alias order, because the tables
          // are named A, B, C and so on by index.
          bool better = best.empty() || sum < bestSum ||
                        (sum == bestSum && (path.size() < best.size() || (path.size() == best.size() && path < best)));
          if (better) best = path, bestSum = sum;
          return;
        }
        if (path.size() > 15) return;
        for (int next = 0; next < n; ++next) {
          int wt = weight[static_cast<size_t>(last)][static_cast<size_t>(next)];
          if (wt < 0 || wt > w || on[static_cast<size_t>(next)]) continue;
          on[static_cast<size_t>(next)] = true;
          path.push_back(next);
          // The step is undone after the recursion, so that the next neighbour starts from the
          // same path and the same set of visited tables.
          walk(sum + wt);
          path.pop_back();
          on[static_cast<size_t>(next)] = false;
        }
      };
      walk(0);
    }
    std::string expected;
    for (size_t k = 1; k < best.size(); ++k) {
      const std::string& from = tables[static_cast<size_t>(best[k - 1])];
      const std::string& to = tables[static_cast<size_t>(best[k])];
      for (const Rel& r : rels)
        if ((r.alias1 == from && r.alias2 == to) || (r.alias1 == to && r.alias2 == from))
          expected += (expected.empty() ? "" : " AND ") + r.alias1 + ".ID = " + r.alias2 + ".ID";
    }
    EXPECT_EQ(joined, expected) << "round " << round;
    ++compared;
  }
  // Rounds may be skipped above, so this makes sure that enough graphs were really compared.
  EXPECT_GT(compared, 50);
}

TEST_F(BuildJoinsTest, ADenseGraphWithAnUnreachableStartEndsAtOnce) {
  // Sixty tables all related to each other, and a start table related only to a table outside them.
  std::vector<Rel> rels = {{"S", "V", 1, "", "", 0}};
  std::mt19937 random(7);
  // Gives 60 * 59 / 2 = 1770 relationships. Trying every simple path among them would never end in
  // practice, so the build must give up by noticing that S can't be reached.
  for (int i = 0; i < 60; ++i)
    for (int j = i + 1; j < 60; ++j)
      rels.push_back({"T" + std::to_string(i), "T" + std::to_string(j), 1 + static_cast<int>(random() % 3)});
  relationships(rels);
  request({"S", "T0"});
  vxcjoins();
  EXPECT_EQ(build(), "");
  EXPECT_EQ(trim(rt::Value::text(start)), "S");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].rfind("There are no related joins that use the T0 table.", 0), 0u);
}

// A source of the request object's kind: its own list of tables and its own relationship work area.
class OwnSource : public JoinDataSource {
 public:
  std::vector<std::string> tables;
  std::vector<std::string> trace;
  std::vector<std::string> fromAliases(int count) override {
    return {tables.begin(), tables.begin() + std::min<ptrdiff_t>(count, static_cast<ptrdiff_t>(tables.size()))};
  }
  bool isFromAlias(std::string_view alias48) override {
    // The alias arrives padded to 48 characters, so the plain names kept here are padded before
    // they are compared.
    return std::any_of(tables.begin(), tables.end(), [&](const std::string& t) { return pad48(t) == alias48; });
  }
  std::string joinAlias() override { return "_VXJOINS"; }
  void addFromAlias(const std::string& alias, int fromCount, int appended) override {
    // appended counts from 1. With two requested tables and the first addition the list is cut to
    // 2 + 1 - 1 = 2 entries and the alias becomes the third; a repeated call with the same number
    // replaces that entry.
    tables.resize(static_cast<size_t>(fromCount + appended - 1));
    tables.push_back(alias);
  }
  void traceExtension(std::string_view alias) override { trace.emplace_back(alias); }
};

TEST_F(BuildJoinsTest, AnotherSourceGivesTheTablesAndTakesTheIntermediateOnes) {
  relationships({{"A", "B", 1}, {"B", "C", 1}, {"C", "D", 2}}, "_VXJOINS");
  // The request's own list is empty, so A and C can come only from the source given to the
  // builder.
  request({});
  t->names().assign("pf_rmdtype", rt::Value::text("ORACLE"));
  t->names().assign("slDebug", rt::Value::logical(true));
  vxcjoins();
  OwnSource source;
  source.tables = {"A", "C"};
  cbuildj b(source);
  // C is reached from A over B, and under ORACLE the intermediate B is added even with lines. It
  // must arrive in the source's list, while q_from and q_fromcnt are still set as usual.
  EXPECT_EQ(b.GetJoinString(true, 2, false, true), "B.ID = C.ID AND A.ID = B.ID");
  EXPECT_EQ(source.tables, (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(t->names().value("q_fromcnt").asNumber(), 3);
  EXPECT_EQ(t->names().value("q_from").asString(), "B.DBF B, ");
  EXPECT_FALSE(source.trace.empty());
  EXPECT_EQ(host->texts(rt::Shown::Kind::Wait), (std::vector<std::string>{"Indirect Join Added: C->B->A"}));
  EXPECT_TRUE(messages().empty());
}

TEST_F(BuildJoinsTest, NoTablesGivesTheEmptyTextAndClearsTheJoin) {
  relationships({{"A", "B", 1}});
  request({});
  // A text left by an earlier request must not survive a build without tables.
  t->names().assign("q_join", rt::Value::text("old"));
  cbuildj b;
  EXPECT_EQ(b.GetJoinString(false, 0), "");
  EXPECT_EQ(t->names().value("q_join").asString(), "");
}

}  // namespace
}  // namespace query
