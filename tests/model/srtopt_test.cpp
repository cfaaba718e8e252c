// The option flags that a request's calculations decide in srt_opt.

#include "model/srtopt.h"

#include <gtest/gtest.h>

#include "runtime/runtime.h"

namespace model {
namespace {

using rt::Value;

void array(const char* name, std::vector<Value> values) {
  rt::Array& a = rt::current().names().dimension(name, values.size());
  for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
}
Value txt(const char* s) { return Value::text(s); }
Value num(double n) { return Value::number(n); }

TEST(SetCalFlag, GroupsAndTheGrandTotalFollowTheirCalculationAndLayoutLines) {
  rt::TestRuntime t;
  rt::Names& n = rt::current().names();
  // Two grouped sorts and one that is not: REGION has a calculation after its break and a layout line,
  // CITY only its break (a stale "CAL," goes) and no layout marker (its "FORM," stays).
  n.assign("srt_cnt", num(3));
  array("srt_key", {txt("REGION"), txt("CITY"), txt("NAME")});
  array("srt_grp", {Value::logical(true), Value::logical(true), Value::logical(false)});
  array("srt_opt", {txt(""), txt("CAL,FORM,"), txt("CAL,"), txt("")});
  n.assign("cal_cnt", num(4));
  array("cal_key", {txt("CITY"), txt("REGION"), txt("AMOUNT"), txt("#Grand Totals#")});
  array("cal_cagop", {txt("Group Break"), txt("Group Break"), txt("Subtotal"), txt("Group Break")});
  n.assign("cal_formcn", num(3));
  array("cal_form", {txt("REGION"), txt("Line one"), txt("#Grand Totals#")});
  array("cal_lines", {num(-1), num(1), num(-1)});
  vxsrtopt("SET CAL FLAG");
  const rt::Array& opt = n.array("srt_opt");
  EXPECT_EQ(opt.at(1).asString(), "CAL,FORM,");
  EXPECT_EQ(opt.at(2).asString(), "FORM,");
  EXPECT_EQ(opt.at(3).asString(), "CAL,");  // not grouped: untouched
  EXPECT_EQ(opt.at(4).asString(), "");      // the grand total ends with a break and a marker

  // A grand total with calculation and layout lines after it gets both.
  array("cal_key", {txt("#Grand Totals#"), txt("AMOUNT")});
  array("cal_cagop", {txt("Group Break"), txt("Subtotal")});
  n.assign("cal_cnt", num(2));
  array("cal_form", {txt("#Grand Totals#"), txt("Total line")});
  array("cal_lines", {num(-1), num(1)});
  n.assign("cal_formcn", num(2));
  vxsrtopt("SET CAL FLAG");
  EXPECT_EQ(n.array("srt_opt").at(4).asString(), "CAL,FORM,");
  vxsrtopt("SOMETHING ELSE");
  EXPECT_EQ(n.array("srt_opt").at(4).asString(), "CAL,FORM,");
}

TEST(SetCalFlag, TwoGroupsOnOneItemFollowTheirOwnLines) {
  rt::TestRuntime t;
  rt::Names& n = rt::current().names();
  // AMOUNT grouped by its Sum (outer) and by its Avg (inner): only the Sum group has calculations, only
  // the Avg group has layout lines.
  n.assign("srt_cnt", num(2));
  array("srt_key", {txt("AMOUNT"), txt("AMOUNT")});
  array("srt_agop", {txt("Sum"), txt("Avg")});
  array("srt_grp", {Value::logical(true), Value::logical(true)});
  array("srt_opt", {txt(""), txt(""), txt("")});
  n.assign("cal_cnt", num(4));
  array("cal_key", {txt("AMOUNT"), txt("AMOUNT"), txt("QTY"), txt("#Grand Totals#")});
  array("cal_cagop", {txt("Group Break"), txt("Group Break"), txt("Subtotal"), txt("Group Break")});
  array("cal_fagop", {txt("Avg"), txt("Sum"), txt(""), txt("")});
  n.assign("cal_formcn", num(4));
  array("cal_form", {txt("AMOUNT"), txt("New Page"), txt("AMOUNT"), txt("#Grand Totals#")});
  array("cal_lines", {num(-1), num(1), num(-1), num(-1)});
  vxsrtopt("SET CAL FLAG");
  const rt::Array& opt = n.array("srt_opt");
  EXPECT_EQ(opt.at(1).asString(), "CAL,");
  EXPECT_EQ(opt.at(2).asString(), "FORM,");
  EXPECT_EQ(opt.at(3).asString(), "");
}

}  // namespace
}  // namespace model
