#include "shell/memvars.h"

#include <gtest/gtest.h>

#include "runtime/host/host.h"
#include "runtime/runtime.h"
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
