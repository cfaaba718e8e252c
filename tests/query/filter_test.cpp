// The filter translation: the structure of connectors and OR groups, the bands, the operators per back
// end, sub-file instances and the failures.

#include "query/filter.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "literalfixture.h"
#include "runtime/sql/sql.h"

namespace query {
namespace {

// One filter line as a test writes it. vop set to "Expr" makes val an expression to evaluate, agop
// names the aggregate for the having band, and ask marks a line that the "Ask" display shows.
struct L {
  std::string key;
  std::string opr;
  std::string val = {};
  std::string vop = {};
  std::string agop = {};
  bool ask = false;
  std::string isnot = "Is";
};

class Filter : public testing::LiteralTest {
 protected:
  // The dictionary gives each item its type, expression and table. G and N share one expression,
  // so a test can use it under two names; ORDNO is marked as a sub-file item and WHOLE as a
  // concatenation, which changes how their comparisons are written.
  Filter() {
    dictionary({{"A", 'C', 10, "T.A", {}, "T"},
                {"B", 'C', 10, "T.B", {}, "T"},
                {"C", 'C', 10, "T.C", {}, "T"},
                {"D", 'C', 10, "T.D", {}, "T"},
                {"G", 'N', 10, "T.N", {}, "T"},
                {"N", 'N', 10, "T.N", {}, "T"},
                {"FLAG", 'L', 1, "T.FLAG", {}, "T"},
                {"NOTES", 'M', 10, "T.NOTES", {}, "T"},
                {"ORDNO", 'C', 10, "ORDERS.ORDNO", {}, "ORDERS"},
                {"WHOLE", 'C', 10, "T.FIRST+T.LAST", {}, "T"}});
    field("ORDNO", "rdi_subfil", rt::Value::logical(true));
    field("WHOLE", "rdi_concat", rt::Value::logical(true));
    set("out_fltdsp", rt::Value::text("All"));
    set("lb_count", rt::Value::text("records in group"));
  }

  // on() has to come first: it moves to the item's record, and replace() then writes to the
  // current record of Rpt_Ditem.
  void field(const std::string& item, const std::string& f, rt::Value v) {
    on(item);
    rt::session().find("Rpt_Ditem")->replace(f, std::move(v));
  }

  // Fills the parallel flt_ arrays the translator reads. All of them are written for each call, so
  // a property that a line leaves out goes back to its default and keeps nothing from an earlier
  // run.
  void lines(const std::vector<L>& ls) {
    set("flt_cnt", rt::Value::number(static_cast<double>(ls.size())));
    auto arr = [&](const char* name, auto get) {
      if (!t->names().exists(name)) t->names().declarePublic(name);
      // Keeps one element even for an empty list, where flt_cnt of 0 tells the translator to read
      // none.
      rt::Array& a = t->names().dimension(name, std::max<size_t>(ls.size(), 1));
      for (size_t i = 0; i < ls.size(); ++i) a.at(i + 1) = get(ls[i]);
    };
    arr("flt_key", [](const L& l) { return rt::Value::text(l.key); });
    arr("flt_opr", [](const L& l) { return rt::Value::text(l.opr); });
    arr("flt_val", [](const L& l) { return rt::Value::text(l.val); });
    arr("flt_vop", [](const L& l) { return rt::Value::text(l.vop); });
    arr("flt_agop", [](const L& l) { return rt::Value::text(l.agop); });
    arr("flt_not", [](const L& l) { return rt::Value::text(l.isnot); });
    arr("flt_ask", [](const L& l) { return rt::Value::logical(l.ask); });
  }

  // The dialect stays set after the call, which is why a test that calls buildFilter() itself has
  // to set it again.
  FilterTexts run(const std::vector<L>& ls, const std::string& dialect = "Native") {
    set("pf_rmdtype", rt::Value::text(dialect));
    lines(ls);
    return buildFilter();
  }
};

const L kSep{"*Group Filter Bar*", ""};
L eq(const std::string& k, const std::string& v = "x") { return {k, "Equal to", v}; }
const L kOr{"", "OR"};
// A line with this operator gives no text and no connector of its own.
const L kIgnore{"A", "Ignore", "y"};

TEST_F(Filter, ConnectorsOrGroupsLaidOutCopyAndDisplay) {
  struct Case {
    std::vector<L> lines;
    std::string where, laidOut, all, ask;
  };
  const L askA{"A", "Equal to", "x", {}, {}, true};
  // OR opens a bracket that takes in the lines after it until the next OR, a closing bracket or
  // the end. A, B, OR, C, D thus becomes A AND B OR (C AND D), and in the third case the ")" line
  // first closes the OR group and then its own bracket, giving "))". If only ignored lines stand
  // before an OR, the OR is dropped too, so the text never begins with a connector.
  const Case cases[] = {
      {{eq("A"), eq("B"), kOr, eq("C"), eq("D")},
       "T.A=\"x\" AND T.B=\"x\" OR (T.C=\"x\" AND T.D=\"x\")",
       "T.A=\"x\";\r     AND T.B=\"x\";\r      OR (T.C=\"x\";\r          AND T.D=\"x\")",
       "A Is Equal to x AND\rB Is Equal to x\rOR (C Is Equal to x AND\rD Is Equal to x)", ""},
      {{askA, kOr, eq("B"), kOr, eq("C")},
       "T.A=\"x\" OR (T.B=\"x\") OR (T.C=\"x\")",
       "T.A=\"x\";\r      OR (T.B=\"x\");\r      OR (T.C=\"x\")",
       "A Is Equal to x\rOR (B Is Equal to x)\rOR (C Is Equal to x)", "A Is Equal to x"},
      {{{"", "("}, eq("A"), kOr, askA, {"", ")"}, eq("C")},
       "(T.A=\"x\" OR (T.A=\"x\")) AND T.C=\"x\"",
       "(T.A=\"x\";\r      OR (T.A=\"x\"));\r     AND T.C=\"x\"",
       "(A Is Equal to x\rOR (A Is Equal to x)) AND\rC Is Equal to x", "A Is Equal to x"},
      {{eq("A"), kIgnore, kOr, eq("B")}, "T.A=\"x\" OR (T.B=\"x\")", "T.A=\"x\";\r      OR (T.B=\"x\")",
       "A Is Equal to x\rOR (B Is Equal to x)", ""},
      {{kIgnore, kOr, eq("B")}, "T.B=\"x\"", "T.B=\"x\"", "B Is Equal to x", ""},
      {{}, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    set("out_fltdsp", rt::Value::text("All"));
    FilterTexts f = run(c.lines);
    EXPECT_TRUE(f.ok);
    EXPECT_EQ(f.where, c.where);
    EXPECT_EQ(f.whereLaidOut, c.laidOut);
    EXPECT_EQ(f.display, c.all);
    EXPECT_EQ(f.having, "");
    set("out_fltdsp", rt::Value::text("Ask"));
    // The display setting changes only the text for the reader: "Ask" keeps the lines marked ask
    // and leaves out the connectors around them.
    EXPECT_EQ(run(c.lines).display, c.ask);
    // ODBC: the same structure, no ";" in the laid-out copy, a clause row per piece.
    set("out_fltdsp", rt::Value::text("All"));
    FilterTexts o = run(c.lines, "SQL SERVER");
    std::string expect = c.where;
    // In these cases the two dialects differ only in the quote, so the expected text comes from
    // the native one by replacing each double quote.
    for (size_t at; (at = expect.find('"')) != std::string::npos;) expect[at] = '\'';
    EXPECT_EQ(o.where, expect);
    std::string joined;
    // The rows carry their connectors and brackets with them, so joining them without a separator
    // must give the where text again.
    for (const ClauseRow& r : o.whereRows) joined += r.text;
    EXPECT_EQ(joined, expect);
  }
}

TEST_F(Filter, BandsHavingGroupByAndCountLines) {
  // The separator ends the where band and its open OR group. The aggregate line after it goes to
  // HAVING, and the GROUP BY keyword appears even though no column follows it.
  FilterTexts f = run({eq("A"), kOr, eq("B"), kSep, {"G", "More Than", "5", {}, "Sum"}});
  EXPECT_EQ(f.where, "T.A=\"x\" OR (T.B=\"x\")");
  EXPECT_EQ(f.having, "HAVING\tSum(T.N)>5");
  EXPECT_EQ(f.group, "GROUP BY\t");
  EXPECT_EQ(f.display, "A Is Equal to x\rOR (B Is Equal to x)\rSum of G Is More Than 5");
  // In a single value the comma groups thousands, so "1,000" is 1000. In Between and In the List
  // below it separates values, so "5,10" is the range from 5 to 10.
  f = run({kSep, {"records in group", "More Than", "1,000", {}, "Count"}});
  EXPECT_EQ(f.where, "");
  EXPECT_EQ(f.having, "HAVING\tCOUNT(*)>1000");
  // The count item has no expression in the dictionary and becomes COUNT(*). Keywords are followed
  // by two spaces here and by a tab natively.
  f = run({kSep, {"records in group", "Between", "5,10", {}, "Count"}}, "ORACLE");
  EXPECT_EQ(f.having, "HAVING  COUNT(*) BETWEEN 5 AND 10");
  EXPECT_EQ(f.group, "GROUP BY  ");
  ASSERT_EQ(f.havingRows.size(), 1u);
  EXPECT_EQ(f.havingRows[0].op, "Between");
  EXPECT_EQ(f.havingRows[0].type, "N");
  // An open OR group closes at the separator.
  f = run({eq("A"), kOr, eq("B"), kSep, {"records in group", "In the List", "1,2", {}, "Count"}});
  EXPECT_EQ(f.where, "T.A=\"x\" OR (T.B=\"x\")");
  EXPECT_EQ(f.having, "HAVING\tCOUNT(*) IN (1,2)");
}

TEST_F(Filter, OperatorsPerBackEnd) {
  struct Case {
    L line;
    // Expected where text for each back end; a null pointer means that the line must be refused
    // there.
    const char* native;
    const char* sqlServer;
    const char* oracle;
  };
  // Like is open at the end: "Sm_th" gets a "%" added, "Sm%" has one already, and "Sm~_th" has no
  // live wildcard, so it becomes an equality without the tilde. An escaped underscore beside a
  // live wildcard is written [_] for SQL Server and with a backslash and ESCAPE elsewhere. Is Not
  // turns a comparison round, More Than 5 into <=5, and wraps the other forms in a negation. A
  // memo is cut to the length of the value, 3 for "abc", before it is compared. An operator the
  // translator doesn't know gives no text but is no failure.
  const Case cases[] = {
      {{"A", "Like", "Sm_th"}, "T.A LIKE \"Sm_th%\"", "T.A LIKE 'Sm_th%'", "T.A LIKE 'Sm_th%'"},
      {{"A", "Like", "Sm%"}, "T.A LIKE \"Sm%\"", "T.A LIKE 'Sm%'", "T.A LIKE 'Sm%'"},
      {{"A", "Like", "Sm~_th"}, "T.A=\"Sm_th\"", "T.A='Sm_th'", "T.A='Sm_th'"},
      {{"A", "Like", "a~_b%"}, "T.A LIKE \"a\\_b%\" ESCAPE '\\'", "T.A LIKE 'a[_]b%'", "T.A LIKE 'a\\_b%' ESCAPE '\\'"},
      {{"A", "Like", "Smith"}, "T.A=\"Smith\"", "T.A='Smith'", "T.A='Smith'"},
      {{"A", "Like", "Sm_th", {}, {}, false, "Is Not"}, "!(T.A LIKE \"Sm_th%\")", "NOT (T.A LIKE 'Sm_th%')",
       "NOT (T.A LIKE 'Sm_th%')"},
      {{"A", "Exactly Like", "Smith"}, "T.A == \"Smith\"", "T.A = 'Smith'", "T.A = 'Smith'"},
      {{"A", "Exactly Like", "Smith", {}, {}, false, "Is Not"}, "!(T.A == \"Smith\")", "NOT (T.A = 'Smith')",
       "NOT (T.A = 'Smith')"},
      {{"WHOLE", "Exactly Like", "Smith"}, "T.FIRST+T.LAST=\"Smith\"", "T.FIRST+T.LAST LIKE 'Smith'",
       "T.FIRST+T.LAST LIKE 'Smith'"},
      {{"A", "Null", ""}, "ISNULL(T.A)=.T.", "T.A IS NULL ", "T.A IS NULL "},
      {{"A", "Null", "", {}, {}, false, "Is Not"}, "ISNULL(T.A)=.F.", "T.A IS NOT NULL ", "T.A IS NOT NULL "},
      {{"FLAG", "Equal to", "Yes"}, "T.FLAG", "T.FLAG = 1", "T.FLAG = 1"},
      {{"FLAG", "Equal to", "No"}, "!T.FLAG", "T.FLAG = 0", "T.FLAG = 0"},
      {{"A", "Contains", "mit"}, "\"mit\" $ T.A", "T.A LIKE '%mit%'", "T.A LIKE '%mit%'"},
      {{"A", "Contains", "5_%", {}, {}, false, "Is Not"}, "NOT \"5_%\" $ T.A", "NOT T.A LIKE '%5[_][%]%'",
       "NOT T.A LIKE '%5\\_\\%%' ESCAPE '\\'"},
      {{"NOTES", "Equal to", "abc"}, "PADR(T.NOTES,3)=\"abc\"", "CONVERT(varchar(3),T.NOTES)='abc'", nullptr},
      {{"NOTES", "Blank", "", {}, {}, false, "Is Not"}, "!EMPTY(T.NOTES)", "(DATALENGTH(RTRIM(T.NOTES)) IS NOT NULL)",
       nullptr},
      {{"N", "More Than", "5", {}, {}, false, "Is Not"}, "T.N<=5", "T.N<=5", "T.N<=5"},
      {{"N", "Less Than", "5", {}, {}, false, "Is Not"}, "T.N>=5", "T.N>=5", "T.N>=5"},
      {{"N", "More or = to", "5", {}, {}, false, "Is Not"}, "T.N<5", "T.N<5", "T.N<5"},
      {{"N", "Less or = to", "5", {}, {}, false, "Is Not"}, "T.N>5", "T.N>5", "T.N>5"},
      {{"N", "Before or =", "5"}, "T.N<=5", "T.N<=5", "T.N<=5"},
      {{"N", "Equal to", "5", {}, {}, false, "Is Not"}, "T.N<>5", "T.N<>5", "T.N<>5"},
      {{"N", "In the List", "1,2", {}, {}, false, "Is Not"}, "T.N NOT IN (1,2)", "T.N NOT IN (1,2)",
       "T.N NOT IN (1,2)"},
      {{"N", "Between", "1,2", {}, {}, false, "Is Not"}, "T.N NOT BETWEEN 1 AND 2", "T.N NOT BETWEEN 1 AND 2",
       "T.N NOT BETWEEN 1 AND 2"},
      {{"A", "Sounds Like", "x"}, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.opr + " " + c.line.val + " " + c.line.isnot);
    // ACCESS and Sybase must give the same texts as SQL Server in all these cases.
    const std::pair<const char*, const char*> dialects[] = {
        {"Native", c.native}, {"SQL SERVER", c.sqlServer}, {"ACCESS", c.sqlServer}, {"SYBASE ASE", c.sqlServer},
        {"ORACLE", c.oracle}};
    for (auto [dialect, expect] : dialects) {
      SCOPED_TRACE(dialect);
      // Clears what earlier runs showed, so that the count below is that of this run alone.
      host->clearShown();
      FilterTexts f = run({c.line}, dialect);
      if (expect) {
        EXPECT_TRUE(f.ok);
        EXPECT_EQ(f.where, expect);
      } else {
        // A refusal has three signs that belong together: ok is false, the where text is empty and
        // exactly one message was shown.
        EXPECT_FALSE(f.ok);
        EXPECT_EQ(f.where, "");
        EXPECT_EQ(messages().size(), 1u);
      }
    }
  }
}

TEST_F(Filter, ShellHelpersInItemsTransformsAndExpressionValuesRunNatively) {
  // In a transform *VALUE* marks the place of the filter's value. The helpers are functions of the
  // shell, so these texts can run only where the native engine can call them.
  dictionary({{"CLEAN", 'C', 10, "Stripquotes(T.A)", {}, "T"},
              {"UPPED", 'C', 10, "T.A", "UPPER(Stripquotes(*VALUE*))", "T"},
              {"BAD", 'C', 10, "T.A", "VXMESSAG(*VALUE*)", "T"},
              {"A", 'C', 10, "T.A", {}, "T"}});
  rt::Session& s = rt::session();
  const int former = s.selected();
  s.select(0);
  rt::WorkArea& tbl = s.createTable(dir.file("T.DBF"), {shell::testing::fieldDef("id", 'N', 2),
                                                        shell::testing::fieldDef("a", 'C', 10)});
  int id = 0;
  // Row 1 holds the quotes as part of its text. CLEAN strips them from the column and finds rows 1
  // and 2, but not FORD. UPPED works on the value instead: 'ford' loses its quotes, becomes FORD
  // and matches row 3 alone.
  for (const char* a : {"\"Ford\"", "Ford", "FORD", "Audi"}) {
    tbl.appendBlank();
    tbl.replace("id", rt::Value::number(++id));
    tbl.replace("a", rt::Value::text(a));
  }
  s.select(former);
  const struct {
    L line;
    std::vector<int> ids;  // empty: the line is refused
  } cases[] = {
      {{"CLEAN", "Equal to", "Ford"}, {1, 2}},                                 // the item's own expression
      {{"UPPED", "Exactly Like", "'ford'"}, {3}},                              // its transform
      {{"A", "Exactly Like", "Stripquotes('\"Audi\"')", "Expr"}, {4}},          // an expression value
      {{"A", "Exactly Like", "VXMESSAG('Audi')", "Expr"}, {}},                  // writes the status line
      {{"BAD", "Equal to", "Audi"}, {}},                                       // so does this transform
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.key + " " + c.line.val);
    host->clearShown();
    const FilterTexts f = run({c.line});
    // A refused line is only translated and never queried, since it has no usable text.
    if (c.ids.empty()) {
      EXPECT_FALSE(f.ok) << f.where;
      EXPECT_EQ(messages().size(), 1u);
      continue;
    }
    ASSERT_TRUE(f.ok) << (messages().empty() ? std::string() : messages().back());
    std::vector<int> found;
    for (const auto& row : rt::Sql::query("SELECT id FROM t WHERE " + f.where).rows)
      found.push_back(static_cast<int>(row.at(0).asNumber()));
    // A query without ORDER BY promises no order, so the ids are sorted before they are compared.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, c.ids) << f.where;
  }
  // VXMESSAG writes the status line, so an empty one shows that the refusal came before the
  // expression was evaluated and not after.
  EXPECT_EQ(host->status(), "") << "the refused expression did not run";
}

TEST_F(Filter, LogicalItemsWithValidatedValuesAndTokens) {
  // With this flag on, the item is compared with the value; with it off, further down, the item is
  // itself the condition and "No" just negates it.
  field("FLAG", "rdi_fltval", rt::Value::logical(true));
  EXPECT_EQ(run({{"FLAG", "Equal to", "No"}}).where, "(T.FLAG)=.F.");
  EXPECT_EQ(run({{"FLAG", "Equal to", "Yes"}}).where, "(T.FLAG)=.T.");
  // An item marked as taking no filter value (rdi_fltval false) is the test itself: true, or its negation.
  field("FLAG", "rdi_fltval", rt::Value::logical(false));
  EXPECT_EQ(run({{"FLAG", "Equal to", "No"}}).where, "!T.FLAG");
  EXPECT_EQ(run({{"FLAG", "Equal to", "Yes"}}).where, "T.FLAG");
  field("FLAG", "rdi_fltval", rt::Value::logical(true));
  // *TOKEN* marks where the value goes, and the expression then stands for the whole comparison:
  // the operator and Is Not add nothing to it. A list arrives in brackets of its own, as (1,2).
  field("N", "rdi_whrexp", rt::Value::memo("SEEK(*TOKEN*, 'idx')"));
  EXPECT_EQ(run({{"N", "Equal to", "5", {}, {}, false, "Is Not"}}).where, "SEEK(5, 'idx')");
  EXPECT_EQ(run({{"N", "In the List", "1,2"}}).where, "SEEK((1,2), 'idx')");
  // Other ODBC back ends: memo comparisons are plain, Blank tests NULL and blanks.
  EXPECT_EQ(run({{"NOTES", "Equal to", "abc"}}, "SQLITE").where, "T.NOTES='abc'");
  EXPECT_EQ(run({{"NOTES", "Blank", ""}}, "POSTGRESQL").where, "(T.NOTES IS NULL OR TRIM(T.NOTES) = '')");
}

TEST_F(Filter, SubFileInstancesRestartInEveryOrBranch) {
  set("sf_aliascnt", rt::Value::number(0));
  // The translator records the instances in these public arrays, so they must exist with at least
  // one element before it runs.
  for (const char* a : {"sf_alias", "sf_file", "sf_instcnt"}) {
    t->names().declarePublic(a);
    t->names().dimension(a, 1);
  }
  // Each further line on a sub-file item within a branch needs another instance, so that two
  // different child records can satisfy them: ORDERS_A and ORDERS_B. The branch after OR is an
  // alternative and starts at A again.
  FilterTexts f = run({eq("ORDNO", "1"), eq("ORDNO", "2"), kOr, eq("ORDNO", "3")});
  EXPECT_EQ(f.where, "ORDERS_A.ORDNO=\"1\" AND ORDERS_B.ORDNO=\"2\" OR (ORDERS_A.ORDNO=\"3\")");
  EXPECT_EQ(t->names().value("sf_aliascnt").asNumber(), 1);
  EXPECT_EQ(t->names().array("sf_alias").at(1).asString(), "ORDERS");
  EXPECT_EQ(t->names().array("sf_instcnt").at(1).asNumber(), 1);
  // CUSTOMERS is cut to eight characters to make room for the suffix. Past Z there is no name, and
  // the empty text tells the caller so.
  EXPECT_EQ(gen_instname("CUSTOMERS", 1), "CUSTOMER_A");
  EXPECT_EQ(gen_instname("CUSTOMERS", 27), "");
  // A 27th instance in one branch refuses the translation.
  std::vector<L> many(27, eq("ORDNO", "1"));
  host->clearShown();
  f = run(many);
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(messages().size(), 1u);
}

TEST_F(Filter, MissingItemStopsButCompletesTheTexts) {
  // The OR has already opened its bracket when NOPE isn't found. The translator still closes it,
  // which leaves "OR ()", and completes the GROUP BY text.
  FilterTexts f = run({eq("A"), kOr, eq("B"), kSep, {"G", "More Than", "5", {}, "Sum"}, kOr, eq("NOPE")});
  EXPECT_FALSE(f.ok);  // the statement is not built, so the OR left open by the line before does no harm
  EXPECT_EQ(f.having, "HAVING\tSum(T.N)>5 OR ()");
  EXPECT_EQ(f.group, "GROUP BY\t");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("NOPE"), std::string::npos);
  // Translation ends at the first missing item, so the valid line for B after it no longer
  // appears.
  f = run({eq("A"), kOr, eq("NOPE"), eq("B")});
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(f.where, "T.A=\"x\" OR ()");
  // An embedded piece that cannot be evaluated refuses; nothing stops with an error.
  field("B", "rdi_whrexp", rt::Value::memo("T.B + '<%NOSUCHFN()%>'"));
  host->clearShown();
  f = run({eq("B")}, "SQL SERVER");
  EXPECT_FALSE(f.ok);
  EXPECT_EQ(messages().size(), 1u);
  // A piece with a quote and blank lines inside the markers is refused in the same way.
  field("B", "rdi_whrexp", rt::Value::memo("T.B + '<%\"it's\"\r\n\r\n%>'"));
  f = run({eq("B")}, "SQL SERVER");
  EXPECT_FALSE(f.ok);
}

TEST_F(Filter, FilterStringActionOneTableNoWildcards) {
  rt::Session& s = rt::session();
  const int former = s.selected();
  s.select(0);
  // The translator learns of the batch action from the current record of this cursor, so the
  // record must be written before the run.
  rt::WorkArea& b = s.createCursor("VX_Batch", {shell::testing::fieldDef("action", 'C', 40)});
  b.appendBlank();
  b.replace("action", rt::Value::text("FILTER STRING NODIALOG"));
  s.select(former);
  set("fltstrals", rt::Value::text("T"));
  // Only lines of the table named in fltstrals stay, so ORDNO drops out. The line for B goes
  // because it is marked ask, and Like loses its wildcard meaning and becomes a plain equality.
  FilterTexts f = run({{"A", "Like", "Sm_th"}, eq("ORDNO"), {"B", "Equal to", "y", {}, {}, true}, eq("C")});
  EXPECT_EQ(f.where, "T.A=\"Sm_th\" AND T.C=\"x\"");
}

TEST_F(Filter, FilterOnlyItemsReachTheSelectList) {
  std::vector<std::string> calls;
  // The engine's own procedures come back afterwards: later translations in this program need them.
  ScopedSelectFieldHook standIn([&](std::string_view p, std::string_view n, std::string_view a, std::string_view f,
                                    std::string_view u) {
    // Records q_filter along with the arguments, which shows that the line's condition was already
    // complete when the field was asked for.
    calls.push_back(std::string(p) + "|" + std::string(n) + "|" + std::string(a) + "|" + std::string(f) + "|" +
                    std::string(u) + "|" + t->names().value("q_filter").asString());
    // Sets the grouping column while the translation is still running; it must turn up in the
    // GROUP BY text below.
    t->names().assign("q_igroup", rt::Value::text("T.A"));
  });
  field("B", "rdi_add2wh", rt::Value::memo("T.X = 1"));
  field("B", "rdi_fldnam", rt::Value::text("B"));
  set("fld_key", rt::Value::text("A"));
  FilterTexts f = run({eq("B"), kSep, {"G", "More Than", "5", {}, "Sum"}});
  // Only B, the item with an added condition, is asked for; G in the having band causes no call.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "select_field|B||B|FLT|T.B=\"x\"");
  EXPECT_EQ(f.group, "GROUP BY\tT.A");
  EXPECT_FALSE(t->names().exists("q_filter"));  // the working values ended with the call
}

}  // namespace
}  // namespace query

namespace query {
namespace {

TEST_F(Filter, ExpressionWildcardsLaidOutWhereExpressionsAndOuterJoins) {
  // An expression value that is a wildcard search becomes a typed value of the request.
  FilterTexts f = run({{"A", "Like", "\"Sm\" + \"_th\"", "Expr"}});
  EXPECT_EQ(f.where, "T.A LIKE \"Sm_th%\"");
  // The expression is evaluated once and its result stored as a typed value, so the line now reads
  // as if the user had entered Sm_th. The display shows that result too.
  EXPECT_EQ(t->names().array("flt_vop").at(1).asString(), "");
  EXPECT_EQ(t->names().array("flt_val").at(1).asString(), "Sm_th");
  EXPECT_EQ(f.display, "A Is Like Sm_th");

  // A where-expression of several lines: one line in the query, its lines kept apart in the laid-out copy;
  // its embedded pieces are evaluated in pure mode and their quotes doubled.
  set("kv_name", rt::Value::text("it's"));
  field("B", "rdi_whrexp", rt::Value::memo("T.B\r\n\r\n  + '<%kv_name%>'"));
  f = run({eq("B"), eq("A")}, "SQL SERVER");
  // Line breaks and the blank line are folded into single spaces for the query, while the laid-out
  // copy keeps a break before each line that has text. The quote in "it's" is doubled because the
  // piece stands inside a text constant.
  EXPECT_EQ(f.where, "T.B + 'it''s'='x' AND T.A='x'");
  EXPECT_EQ(f.whereLaidOut, "T.B\r\t\t+ 'it''s'='x'\r     AND T.A='x'");
  field("B", "rdi_whrexp", rt::Value::memo("T.B + '<%FCREATE(\"x.txt\")%>'"));  // has an effect: refused
  EXPECT_FALSE(run({eq("B")}, "SQL SERVER").ok);

  // Outer-join texts: the kept table's lines, the others as true.
  set("pf_rmdtype", rt::Value::text("Native"));
  // Written directly and not through run(), since buildFilter() is called here with the list of
  // kept tables.
  lines({eq("A"), eq("ORDNO"), kOr, eq("C")});
  f = buildFilter({"T"});
  ASSERT_EQ(f.outerJoinTexts.size(), 1u);
  // The line on ORDERS becomes .t. and isn't removed, so the connectors and the OR group keep
  // their places around it.
  EXPECT_EQ(f.outerJoinTexts[0], "T.A=\"x\" AND .t. OR (T.C=\"x\")");
}

}  // namespace
}  // namespace query
