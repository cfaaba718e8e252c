// The small procedures that every output and editing step calls by name: the display text of an
// aggregated item, the time of day of report headings, the output error report, the graphical-layout
// test and the saved SQL text of a request.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/expr/expr.h"
#include "runtime/index/indexes.h"
#include "shell/addag.h"
#include "shell/clocktext.h"
#include "shell/graphical.h"
#include "shell/outerror.h"
#include "shell/savedsql.h"
#include "shell/text.h"
#include "shell/vocabulary.h"
#include "shell/windows.h"
#include "shellfixture.h"

namespace shell::testing {
namespace {

using rt::Value;

// Adds nothing to the shell fixture; it gives these tests their own suite name and a base for the
// graphical tests.
class ReqProcsTest : public ShellFixture {};

// The default width is 28: "Summe of CUSTOMER" has 17 characters and so gets 11 blanks. An empty
// aggregate or *Dict shows the key alone, and Count shows the text of lb_count in place of the
// key. Text longer than the width is returned whole.
TEST_F(ReqProcsTest, AggregatedItemsReadAsTheTranslatedWordOfTheKeyPaddedToTheKeyWidth) {
  t->get<Vocabulary>().translate("German", "Sum", "Summe");
  t->get<Vocabulary>().translate("German", "Count", "Anzahl");
  set("_intllang", Value::text("German"));
  set("lb_count", Value::text("records in group"));
  const std::string thirty(30, 'K');
  struct Case {
    std::string key, aggregate, shown;
  } cases[] = {
      {"CUSTOMER", "Sum", "Summe of CUSTOMER"},
      {"CUSTOMER", "Sum  ", "Summe of CUSTOMER"},         // the stored aggregate is blank-padded
      {"CUSTOMER                    ", "Sum", "Summe of CUSTOMER"},  // so is the stored key
      {"CUSTOMER", "", "CUSTOMER"},
      {"CUSTOMER", "*Dict", "CUSTOMER"},
      {"CUSTOMER", "Count", "Anzahl of records in group"},
      {thirty, "", thirty},                                  // longer than the width: never cut
      {"A_VERY_LONG_DATA_ITEM_NAME", "Sum", "Summe of A_VERY_LONG_DATA_ITEM_NAME"},
  };
  for (const Case& c : cases) {
    std::string shown = Add_ag(c.key, c.aggregate);
    std::string expected = c.shown.size() < 28 ? c.shown + std::string(28 - c.shown.size(), ' ') : c.shown;
    EXPECT_EQ(shown, expected) << c.key << " / " << c.aggregate;
  }
  set("rq_keylen", Value::number(10));
  // With the width at 10, CUST gets six blanks. "Summe of CUST" already has 13 characters and
  // stays as it is.
  EXPECT_EQ(Add_ag("CUST", ""), "CUST      ") << "the manager's key width rq_keylen";
  EXPECT_EQ(rt::evaluate("Add_ag('CUST', 'Sum')").asString(), "Summe of CUST") << "callable by name";
}

// Midnight and Noon stand only for the exact hour; one second past noon reads 12:00:01 pm. The
// hour after midnight is shown as 12. A morning hour below ten has a leading zero, an afternoon
// one a leading blank, so the column keeps its width.
TEST_F(ReqProcsTest, TimeOfDayForReportHeadings) {
  struct Case {
    int h, m, s;
    bool seconds;
    const char* shown;
  } cases[] = {
      {0, 0, 0, false, "Midnight"},     {12, 0, 0, false, "Noon"},        {9, 5, 0, false, "09:05 am"},
      {12, 30, 0, false, "12:30 pm"},   {13, 5, 0, false, " 1:05 pm"},    {23, 59, 30, true, "11:59:30 pm"},
      {0, 20, 0, false, "12:20 am"},    {0, 20, 7, true, "12:20:07 am"}, {11, 59, 59, true, "11:59:59 am"},
      {12, 0, 1, true, "12:00:01 pm"},  {22, 10, 0, false, "10:10 pm"},
  };
  // The remainder by the milliseconds of a day is the time since midnight, so taking it off leaves
  // the start of the clock's day. The case 13:05 then adds 47,100 seconds to it.
  const int64_t midnight = t.nowMillis() - t.nowMillis() % 86400000;
  for (const Case& c : cases) {
    t.nowMillis() = midnight + ((c.h * 60 + c.m) * 60 + c.s) * 1000LL + 250;  // a part second never counts
    EXPECT_EQ(rq_ampm(c.seconds), c.shown) << c.h << ":" << c.m << ":" << c.s;
  }
  t.nowMillis() = midnight + 13 * 3600 * 1000LL;
  EXPECT_EQ(rt::evaluate("rq_ampm()").asString(), " 1:00 pm");
}

// Two frames stand for the interrupted routine and the handler called inside it. The handler must
// change the outer frame's ret_val; a variable of its own would vanish with the inner frame, and
// the routine would still report success.
TEST_F(ReqProcsTest, AnOutputErrorIsShownWithItsLinesAndTheRoutineFails) {
  auto frame = t->names().pushFrame();
  t->names().declarePrivate("ret_val");
  t->names().assign("ret_val", Value::logical(true));
  {
    auto inner = t->names().pushFrame();  // the handler runs inside the interrupted routine's calls
    rq_error("Variable 'X' is not found.", "was encountered during the report.", "Report Cancelled!");
  }
  EXPECT_FALSE(t->names().value("ret_val").asLogical());
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(lastMessage().find("Variable 'X' is not found."), std::string::npos) << lastMessage();
  EXPECT_NE(lastMessage().find("was encountered during the report."), std::string::npos);
  EXPECT_NE(lastMessage().find("Report Cancelled!"), std::string::npos);
}

// Sets up both things that decide whether output is graphical: a style table that marks character
// styles, and layout files whose rows name the platforms they were drawn for.
class GraphicalTest : public ReqProcsTest {
 protected:
  GraphicalTest() {
    rt::Session& s = rt::session();
    s.createCursor("Rpt_Style", {fieldDef("style_name", 'C', 40), fieldDef("character", 'L', 1)});
    style_ = &s.current();
    for (auto [name, character] : {std::pair{"Modern", false}, {"Modern Char", true}, {"Line Printer", true}}) {
      style_->appendBlank();
      style_->replace("style_name", Value::text(name));
      style_->replace("character", Value::logical(character));
    }
    // The tag's keys are in upper case, which lets MODERN CHAR find the row stored as Modern Char.
    rt::IndexOnOptions o;
    o.tag = "style_name";
    rt::indexOn(*style_, "UPPER(style_name)", o);
    // Made after the style table, so the tests start with another area selected and can see
    // whether it is restored.
    s.createCursor("caller", {fieldDef("x", 'C', 1)});
    set("lb_defstyle", Value::text("Default"));
    set("pf_style", Value::text("Line Printer"));
    set("pf_frxdir", Value::text(dir.path() + "/"));
    layout("DOSONLY.FRX", {"DOS", "DOS"});
    layout("BOTH.FRX", {"DOS", "WINDOWS"});
    layout("NOROWS.FRX", {});
  }
  // Writes a layout table with one row per platform; an empty list leaves a table without rows.
  // The table is closed and the former area selected again, so that building a layout leaves no
  // trace in the session.
  void layout(const std::string& file, std::vector<std::string> platforms) {
    rt::Session& s = rt::session();
    int former = s.selected();
    rt::WorkArea& a = s.createTable(dir.file(file), {fieldDef("platform", 'C', 8), fieldDef("objtype", 'N', 2)});
    for (const auto& p : platforms) {
      a.appendBlank();
      a.replace("platform", Value::text(p));
    }
    s.close(a.number());
    s.select(former);
  }
  rt::WorkArea* style_ = nullptr;
};

// A character style is never graphical in these cases. For another style, a layout with platform
// rows must hold the platform asked for: DOSONLY fails for WINDOWS, BOTH passes for DOS and fails
// for MAC. With no platform given, DOS rows alone are not enough. A missing layout leaves the
// decision to the style, and a style that is not found counts as graphical.
TEST_F(GraphicalTest, TheStyleOrTheLayoutsPlatformsDecide) {
  struct Case {
    const char* style;
    const char* layout;
    const char* platform;
    bool graphical;
  } cases[] = {
      {"Modern", "", "", true},
      {"MODERN CHAR", "", "", false},      // a character style, found in any letter case
      {"Modern C", "", "", true},          // a shorter name never finds a longer style
      {"Default", "", "", false},          // the default style is the preference set's
      {"Modern", "DOSONLY.FRX", "", false},
      {"Modern", "BOTH.FRX", "", true},
      {"Modern", "BOTH.FRX", "DOS", true},
      {"Modern", "DOSONLY.FRX", "WINDOWS", false},
      {"Modern", "BOTH.FRX", "MAC", false},
      {"Modern Char", "NOROWS.FRX", "", false},  // no platform rows: the style decides
      {"Modern", "MISSING.FRX", "", true},
  };
  const int caller = rt::session().selected();
  for (const Case& c : cases)
    EXPECT_EQ(fngui(c.style, c.layout, c.platform), c.graphical) << c.style << " / " << c.layout << " / " << c.platform;
  // The calls open and search tables, yet the caller's work area must still be the selected one.
  EXPECT_EQ(rt::session().selected(), caller);

  // Default is not a row of the table; it is replaced by the style in pf_style, and that row is
  // the one the table ends on.
  fngui("Default");
  EXPECT_EQ(std::string(shell::text::trimAll(style_->get("style_name").asString())), "Line Printer")
      << "the style table is left on the style's row";
  EXPECT_FALSE(rt::evaluate("fngui('Modern', 'DOSONLY.FRX')").asLogical());
}

// The name is put in upper case and its trailing blanks are dropped. One X is always added: in
// front of a name that starts with a digit or an underscore, behind the others here. Slashes
// become underscores, so ../ETC/X gives .._ETC_X and then the X.
TEST_F(ReqProcsTest, TheSavedSqlFileIsNamedFromTheWholeRequestName) {
  struct Case {
    const char* request;
    const char* file;
  } cases[] = {
      {"2007SALES", "X2007SALES.SQL"},
      {"SALESBYREGION  ", "SALESBYREGIONX.SQL"},
      {"SALESBYCOUNTRY", "SALESBYCOUNTRYX.SQL"},  // no longer the file of SALESBYREGION
      {"_TEMP", "X_TEMP.SQL"},
      {"sales", "SALESX.SQL"},
      {"../ETC/X", ".._ETC_XX.SQL"},            // a name never leads out of the output folder
  };
  for (const Case& c : cases) EXPECT_EQ(savedSqlFileName(c.request), c.file) << c.request;
}

// The result tells whether a file was deleted, so the second call for the same request returns
// false. The neighbouring request's file must survive the first call, and its lower-case name on
// disk is then matched although the built name is in upper case.
TEST_F(ReqProcsTest, KillingTheSavedSqlClosesItsWindowAndDeletesOnlyThatRequestsFile) {
  std::filesystem::create_directory(dir.file("out"));
  set("pf_outdir", Value::text(dir.file("out") + "/"));
  set("lg_ovrpath", Value::logical(false));
  dir.write("out/SALESBYREGIONX.SQL", "SELECT 1");
  dir.write("out/salesbycountryx.sql", "SELECT 2");
  EXPECT_EQ(savedSqlPath("SALESBYREGION"), dir.file("out") + "/SALESBYREGIONX.SQL");
  // The window is known by the file name alone, without the output folder.
  t->get<OpenWindows>().open({"SALESBYREGIONX.SQL"});

  EXPECT_TRUE(rq_killsql("SALESBYREGION"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out/SALESBYREGIONX.SQL")));
  EXPECT_FALSE(windowExists("SALESBYREGIONX.SQL"));
  EXPECT_TRUE(std::filesystem::exists(dir.file("out/salesbycountryx.sql")));
  EXPECT_FALSE(rq_killsql("SALESBYREGION")) << "nothing left to delete";
  EXPECT_TRUE(rt::evaluate("rq_killsql('salesbycountry')").asLogical()) << "found in any letter case";
}

}  // namespace
}  // namespace shell::testing
