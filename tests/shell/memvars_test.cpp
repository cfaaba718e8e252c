#include "shell/memvars.h"

#include <gtest/gtest.h>

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "tempdir.h"
#include "shell/startaids.h"
#include "shell/types.h"

namespace shell {
namespace {

void keys(rt::Names& n, size_t count) {
  rt::Array& a = n.dimension("flt_key", count);
  for (size_t i = 1; i <= count; ++i) a.at(i) = rt::Value::text("key" + std::to_string(i));
}

TEST(AdjFltVars, SecondValuesGetOneTextPerFilterLine) {
  rt::TestRuntime t;
  rt::Names& n = t->names();
  keys(n, 3);
  n.dimension("flt_dval", 1);  // never filled: its first element is .F.
  Adj_FltVars();
  ASSERT_EQ(n.array("flt_dval").size(), 3u);
  for (const auto& v : n.array("flt_dval").items()) EXPECT_EQ(v.type(), rt::Type::Text);

  n.array("flt_dval").at(2) = rt::Value::text("2024-12-31");
  keys(n, 4);
  Adj_FltVars();
  rt::Array& dval = n.array("flt_dval");
  ASSERT_EQ(dval.size(), 4u);
  EXPECT_EQ(dval.at(2).asString(), "2024-12-31") << "values already there are kept";
  EXPECT_EQ(dval.at(4).type(), rt::Type::Text);

  dval.at(4) = rt::Value::number(5);
  keys(n, 2);
  Adj_FltVars();
  EXPECT_EQ(n.array("flt_dval").size(), 4u) << "a longer, filled array is left as it is";
  EXPECT_EQ(n.array("flt_dval").at(4).asNumber(), 5);
}

rt::FieldDef textField(const char* name, int width) { return testing::fieldDef(name, 'C', width); }

TEST(FieldValues, SavedToAndRestoredFromAnArrayByFieldName) {
  rt::TestRuntime t;
  testing::TempDir dir;
  rt::session().createTable(dir.file("vxprefer.dbf"),
                            {textField("PF_NAME", 20), testing::fieldDef("PF_AMOUNT", 'N', 10, 2)});
  rt::Names& n = t->names();
  n.assign("pf_name", rt::Value::text("Sales"));
  n.assign("pf_amount", rt::Value::number(12.5));
  rt::Array saved(2, 0);
  vx_savmvar(saved);
  EXPECT_EQ(saved.at(1).asString(), "Sales");
  EXPECT_EQ(saved.at(2).asNumber(), 12.5);

  saved.at(1) = rt::Value::text("Finance");
  vx_rstmvar(saved);
  EXPECT_EQ(n.value("pf_name").asString(), "Finance");
  EXPECT_EQ(n.value("pf_amount").asNumber(), 12.5);
}

TEST(FieldValues, DescriptionOfAnAliasFromTheRelationshipTable) {
  rt::TestRuntime t;
  testing::TempDir dir;
  rt::Session& s = rt::session();
  rt::WorkArea& joins = s.createTable(dir.file("rpt_join.dbf"), {textField("ALIAS1", 20), textField("ALIAS1DESC", 40)});
  int joinArea = joins.number();
  const std::pair<const char*, const char*> rows[] = {
      {"CUSTOMERS", "All customers"}, {"CUST", "  Short customers  "}, {"SALES", "Sales"}};
  for (const auto& [a, d] : rows) {
    joins.appendBlank();
    joins.replace("ALIAS1", rt::Value::text(a));
    joins.replace("ALIAS1DESC", rt::Value::text(d));
  }
  s.close(joinArea);
  s.use(dir.file("rpt_join.dbf"), {.alias = "Rpt_Join", .area = 2});
  s.byAlias("Rpt_Join").goTo(3);
  s.select(1);

  EXPECT_EQ(GetDescription("cust"), "Short customers") << "the alias itself, not one that begins with it";
  EXPECT_EQ(GetDescription("Sales"), "Sales");
  EXPECT_EQ(GetDescription("Buyers"), "Buyers");
  EXPECT_EQ(s.selected(), 1);
  EXPECT_EQ(s.byAlias("Rpt_Join").recno(), 3u);
  s.byAlias("Rpt_Join").goBottom();
  s.byAlias("Rpt_Join").skip(1);
  GetDescription("cust");
  EXPECT_TRUE(s.byAlias("Rpt_Join").eof());
  s.close(2);
  EXPECT_EQ(GetDescription("cust"), "cust") << "without the relationship table";
}

TEST(TypeNames, LettersAndNamesOfTheSevenTypes) {
  const std::pair<const char*, const char*> types[] = {
      {"C", "Character"}, {"N", "Numeric"}, {"T", "DateTime"}, {"D", "Date"},
      {"L", "Logical"},   {"M", "Memo"},    {"G", "General"},
  };
  for (const auto& [letter, name] : types) {
    EXPECT_EQ(ExpandType(letter), name);
    std::string result = "unchanged";
    CvtDType(name, result);
    EXPECT_EQ(result, name);
  }
  EXPECT_EQ(ExpandType("Y"), "");
  EXPECT_EQ(ExpandType(""), "");
  std::string result;
  CvtDType("Currency", result);
  EXPECT_EQ(result, "*UNKNOWN*");
  CvtDType("Char", result);
  EXPECT_EQ(result, "*UNKNOWN*");
}

TEST(TypeNames, ExpressionTypesWithoutEscapingErrors) {
  rt::TestRuntime t;
  rt::Names& n = t->names();
  n.assign("pf_frxdir", rt::Value::text("/srv/frx/"));
  n.assign("lnCount", rt::Value::number(3));
  struct Case {
    const char* expression;
    const char* type;
  } cases[] = {
      {"pf_frxdir", "C"},
      {"lnCount", "N"},
      {"lnCount + ", "U"},
      {"no_such_name", "U"},
      {"UPPER(pf_frxdir)", "C"},
      {"LEN(pf_frxdir)", "N"},
      {"UPPER(lnCount)", "U"},  // an error inside the call
      {"no_such_function(1)", "U"},
      {"DATE()", "D"},
  };
  for (const auto& c : cases) EXPECT_EQ(macro_type(c.expression), c.type) << c.expression;

  EXPECT_EQ(evalmacro("&pf_frxdir"), "/srv/frx/");
  EXPECT_EQ(evalmacro("& UPPER(pf_frxdir) "), "/SRV/FRX/");
  EXPECT_EQ(evalmacro("&lnCount"), "&lnCount") << "a value that is not text leaves the text alone";
  EXPECT_EQ(evalmacro("&no_such_name"), "&no_such_name");
  EXPECT_EQ(evalmacro("pf_frxdir"), "pf_frxdir");
}

TEST(StartAids, RecycleFlipsItsFlag) {
  rt::TestRuntime t;
  EXPECT_TRUE(fnRecycle());
  EXPECT_TRUE(t->names().value("glrecycle").asLogical());
  EXPECT_TRUE(fnRecycle());
  EXPECT_FALSE(t->names().value("glrecycle").asLogical());
  EXPECT_EQ(t->host().inkey(), rt::key::Esc);
  EXPECT_EQ(t->host().inkey(), rt::key::Esc);
  EXPECT_EQ(t->host().inkey(), 0) << "one Esc per call";
  t->names().assign("vxsplash", rt::Value::logical(true));
  AbortLoad();
  EXPECT_FALSE(t->names().exists("vxsplash"));
  EXPECT_TRUE(ChkPlatfrm());
}

}  // namespace
}  // namespace shell
