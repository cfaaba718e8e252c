// The small routines of the filter value rules: the tokens of a Valid expression, the display width, the
// pick-list entries and a validation run that puts back whatever it moves.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../model/fixtures.h"
#include "../../shell/shellfixture.h"
#include "editor/filters/dovalid.h"
#include "editor/filters/valuetexts.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/session/condition.h"
#include "shell/environment.h"
#include "shell/fonts.h"
#include "shell/settings.h"
#include "shell/values.h"
#include "systables/tabledef.h"

namespace editor {
namespace {

using model::testing::Row;
using rt::Value;

class ValueRulesTest : public shell::testing::ShellFixture {
 protected:
  // The data item table, standing on one item of the given type and widths.
  void item(const char* type, int dataWidth, int reportWidth) {
    rt::Session& s = rt::session();
    if (rt::WorkArea* open = s.find("Rpt_Ditem")) s.close(open->number());
    model::testing::makeTable(dir.file("ITEMS.DBF"), "Rpt_Ditem",
                              model::testing::fieldsOf(systables::dataItemTable()),
                              {Row{{"rdi_name", Value::text("Price")},
                                   {"rdi_fldtyp", Value::text(type)},
                                   {"rdi_datwid", Value::number(dataWidth)},
                                   {"rdi_rptwid", Value::number(reportWidth)}}});
  }
};

TEST_F(ValueRulesTest, TokensFillTheFirstOfEachAndNameTheVariable) {
  ValueBoxWindow fixed;
  fixed.top = 2, fixed.left = 3;
  fixed.font.face = shell::kFixedScreenFont;
  fixed.font.size = 9;
  struct Case {
    const char* expression;
    bool titleBar;
    const char* want;
  } cases[] = {
      {"  ", false, ""},
      {"inrow(*row*, *ROW*)", false, "inrow(7.5000, *ROW*)"},
      {"at(*Col*) AND *value* > 0", true, "at(4.2500) AND flt_val[3] > 0"},
      {"*ROW* + 0", true, "8.5000 + 0"},  // the title bar counts one row
  };
  for (const Case& c : cases) {
    fixed.titleBar = c.titleBar;
    EXPECT_EQ(vxflttkn(c.expression, 5.5, 1.25, fixed, "flt_val[3]"), c.want) << c.expression;
  }
  // Another window font scales by its metrics against the fixed font at 9 points.
  ValueBoxWindow large = fixed;
  large.font.size = 18;
  large.titleBar = false;
  const double rows = static_cast<double>(host->lineHeight(large.font)) / host->lineHeight(fixed.font);
  ASSERT_GT(rows, 1.5);
  EXPECT_DOUBLE_EQ(std::stod(vxflttkn("*ROW*", 4, 0, large, "fl_val")), 2 + 4 * rows);
}

TEST_F(ValueRulesTest, WidthsByTypeAndPicture) {
  t->sets().century = true;
  struct Case {
    const char* type;
    const char* picture;
    bool required;
    int dataWidth, reportWidth;
    int want;
  } cases[] = {
      {"D", "", true, 8, 8, 10},                                    // "  /  /    " in the default date format
      {"L", "", true, 1, 1, 3},         {"L", "", false, 1, 1, 6},  // room for "Ignore"
      {"M", "", true, 10, 10, 30},      {"C", "", true, 12, 20, 12}, {"C", "@!", true, 12, 20, 12},
      {"C", "XXX-XX", true, 12, 20, 6}, {"N", "", true, 8, 11, 11},  {"N", "999.99", true, 8, 11, 6},
      {"Y", "", true, 8, 9, 9},  // the other number types follow the number rule
      {"N", "", true, 0, 0, 1},  // never below 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.picture);
    item(c.type, c.dataWidth, c.reportWidth);
    set("fl_fldtyp", Value::text(c.type));
    set("fl_inpict", Value::text(c.picture));
    set("fl_rqd", Value::logical(c.required));
    EXPECT_EQ(vxgetsiz(30), c.want);
  }
  // An "&" picture is the text its value holds, read without effects.
  item("C", 12, 20);
  set("fl_fldtyp", Value::text("C"));
  set("lcpict", Value::text("XXXX"));
  set("fl_inpict", Value::text("&lcpict"));
  EXPECT_EQ(vxgetsiz(30), 4);
  set("fl_inpict", Value::text("&MESSAGEBOX('x')"));
  EXPECT_EQ(vxgetsiz(30), 12);
  EXPECT_TRUE(host->shown().empty());
}

TEST_F(ValueRulesTest, PickListEntries) {
  set("lb_count", Value::text("records in group"));
  // The box-drawing characters are the same whatever the code page.
  for (int codePage : {1252, 437}) {
    t->sets().codePage = codePage;
    for (const shell::Setting& setting : shell::programSettings())
      for (auto [name, want] : {std::pair{"gf_lcorner", "┌"}, {"gf_snglbar", "─"}, {"gf_rcorner", "┐"}})
        if (setting.name == name) {
          EXPECT_EQ(rt::evaluate(setting.value).asString(), want) << name << " " << codePage;
        }
  }
  const std::string group = vxfltpop("Group filters", false, "", "A");
  EXPECT_EQ(group.rfind("\\┌", 0), 0u) << group;
  EXPECT_EQ(group.substr(group.size() - std::string("┐").size()), "┐");
  // The key with a blank each side, centred in 32 single-line characters.
  std::string bars;
  for (int i = 0; i < 8; ++i) bars += "─";
  EXPECT_EQ(group, "\\┌" + bars + " Group filters " + bars + "─┐");
  EXPECT_EQ(rt::chars::count(group), 35u);
  EXPECT_EQ(rt::chars::count(vxfltpop("Detail filters", false, "", "C")), 30u);  // 27 between the corners
  EXPECT_EQ(vxfltpop("Make", true, "", "zA"), "Make (R)");
  EXPECT_EQ(vxfltpop("Make", false, "", "zA"), "Make");
  EXPECT_EQ(vxfltpop("Price", false, "Sum", "zA").rfind("Sum of Price", 0), 0u);
}

TEST_F(ValueRulesTest, EmptyValuesButFalseIsOne) {
  EXPECT_TRUE(flt_valempty(Value::text("  ")));
  EXPECT_TRUE(flt_valempty(Value::number(0)));
  EXPECT_FALSE(flt_valempty(Value::logical(false)));
  EXPECT_FALSE(flt_valempty(Value::text("a")));
}

// A validation run puts back the work area, its filter and record, the deleted setting and the variable,
// also when the expression raises; a function with an effect is refused before it runs.
TEST_F(ValueRulesTest, AValidationRunLeavesEverythingAsItFoundIt) {
  item("C", 12, 20);
  rt::Session& s = rt::session();
  rt::WorkArea& other = model::testing::makeTable(
      dir.file("OTHER.DBF"), "Other", {shell::testing::fieldDef("n", 'N', 3)},
      {Row{{"n", Value::number(1)}}, Row{{"n", Value::number(2)}}, Row{{"n", Value::number(3)}}});
  other.goTo(2);
  const int selected = s.selected();
  rt::current().get<shell::HostSnapshot>().taken = true;
  rt::current().get<shell::HostSnapshot>().sets.deleted = false;
  t->sets().deleted = true;
  set("fl_val", Value::text("before"));
  int effects = 0;
  rt::functions().add({"TESTEFFECT", 0, 1, [&](std::vector<rt::CallArg>&) {
                         ++effects;
                         return Value::logical(true);
                       }});
  bool deletedInside = true;
  rt::PureFunctionRegistrar probe{{"TESTDELETED", 0, 0, [&](std::vector<rt::CallArg>&) {
                                     deletedInside = rt::current().sets().deleted;
                                     return Value::logical(true);
                                   }}};
  struct Case {
    const char* expression;
    bool verdict;
    const char* message;  // a part of the message shown, or empty
  } cases[] = {
      {"fl_val = 'ab' AND TESTDELETED()", true, ""},
      {"fl_val = 'zz'", false, "Invalid Filter value."},
      {"fl_val = 'ab' AND nosuch", false, "not found"},
      {"TESTEFFECT()", false, "TESTEFFECT"},
      // The lookup check runs (a table it cannot open leaves the value as typed).
      {"VXVALTBL('db!nosuch', .T., '', '', '', '', '', 0, '', .F., 'fl_val')", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    host->clearShown();
    Value value = Value::text("ab");
    ValidationCall call;
    call.expression = c.expression;
    call.variable = "fl_val";
    EXPECT_EQ(flt_dovalid(value, call), c.verdict);
    if (*c.message) {
      EXPECT_NE(lastMessage().find(c.message), std::string::npos) << lastMessage();
    }
    EXPECT_EQ(s.selected(), selected);
    EXPECT_EQ(other.recno(), 2u);
    EXPECT_TRUE(t->sets().deleted);
    EXPECT_EQ(t->names().value("fl_val").asString(), "before");
  }
  EXPECT_FALSE(deletedInside) << "the expression runs with the deleted setting of the start";
  EXPECT_EQ(effects, 0);

  // What the expression leaves in the variable is the value; fl_btnok is "OK" again after an OK-time run.
  Value value = Value::text("ab");
  ValidationCall call;
  call.expression = "fl_btnok = 'ab'";
  call.variable = "fl_btnok";
  call.okTime = true;
  EXPECT_TRUE(flt_dovalid(value, call));
  EXPECT_EQ(value.asString(), "ab");
  EXPECT_EQ(t->names().value("fl_btnok").asString(), "OK");
}

}  // namespace
}  // namespace editor
