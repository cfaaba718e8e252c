// The manager's small procedures: short paths, the editor page selector and the per-user data-item
// filter.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../shell/shellfixture.h"
#include "reqmgr/itemfilter.h"
#include "reqmgr/menubtn.h"
#include "reqmgr/shortpath.h"
#include "runtime/expr/expr.h"

namespace reqmgr::testing {
namespace {

using rt::Value;
using shell::testing::fieldDef;

class SupportTest : public shell::testing::ShellFixture {};

TEST_F(SupportTest, LongPathsKeepTheirStartAndEnd) {
  // The limit is not simply the length of the result: "/.../2006/sales.rpt" has 19 characters, yet
  // at 20 the folder 2006 is dropped, and at 22 it is kept. The full path has 28 characters and
  // stays whole at exactly 28. The file name is never cut, even when it is longer than the limit.
  struct Case {
    const char* path;
    int longest;
    const char* shown;
  } cases[] = {
      {"C:\\DATA\\REPORTS\\2006\\SALES.RPT", 20, "C:\\...\\SALES.RPT"},
      {"/data/reports/2006/sales.rpt", 20, "/.../sales.rpt"},
      {"/data/reports/2006/sales.rpt", 22, "/.../2006/sales.rpt"},
      {"/data/reports/2006/sales.rpt", 28, "/data/reports/2006/sales.rpt"},  // fits: the path itself
      {"  C:\\DATA\\SALES.RPT  ", 40, "C:\\DATA\\SALES.RPT"},
      {"C:\\DATA\\A_VERY_LONG_LAYOUT_NAME.FRX", 20, "C:\\...\\A_VERY_LONG_LAYOUT_NAME.FRX"},  // the name alone is longer
      {"/a/b/a_very_long_layout_name.frx", 12, "/.../a_very_long_layout_name.frx"},
  };
  for (const Case& c : cases) EXPECT_EQ(fnshortpath(c.path, c.longest), c.shown) << c.path << " in " << c.longest;

  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(fnshortpath("sales.rpt", 500), cwd + "/sales.rpt") << "a name alone is taken in the working folder";
  // The same function must also be reachable by name from an expression, with the same result as
  // the direct call.
  EXPECT_EQ(rt::evaluate("fnshortpath('/data/reports/2006/sales.rpt', 20)").asString(), "/.../sales.rpt");
}

TEST_F(SupportTest, EditorPagesSetTheEditorsVerbAndEditForTheManager) {
  // Pages 1 to 5 choose the editor's verb. The sort page of a cross-tab, in either spelling of the
  // type, and the unknown page 9 leave the verb as it was.
  struct Case {
    int page;
    const char* type;
    const char* verb;
  } cases[] = {
      {1, "Detail", "REQMGR"},   {2, "Detail", "FIELD"},  {3, "Detail", "FILTER"},
      {4, "Detail", "SORT"},     {5, "Detail", "OUTPUT"}, {4, "Cross-Tab", "(kept)"},
      {4, "CROSSTAB", "(kept)"}, {2, "Cross-Tab", "FIELD"}, {9, "Detail", "(kept)"},
  };
  // "(kept)" is put in before each call, so an untouched verb can be told from one that was set.
  // rq_optbtn is emptied for the same reason, as it has to become "EDIT..." also where the verb is
  // kept.
  for (const Case& c : cases) {
    set("rq_reqtype", Value::text(c.type));
    set("ed_optbtn", Value::text("(kept)"));
    set("rq_optbtn", Value::text(""));
    EXPECT_TRUE(rq_menubtn(c.page));
    EXPECT_EQ(t->names().value("ed_optbtn").asString(), c.verb) << c.page << " " << c.type;
    EXPECT_EQ(t->names().value("rq_optbtn").asString(), "EDIT...") << c.page << " " << c.type;
  }
  set("rq_reqtype", Value::text("Summary"));
  rt::evaluate("rq_menubtn(3)");
  EXPECT_EQ(t->names().value("ed_optbtn").asString(), "FILTER");
}

TEST_F(SupportTest, ThePerUserClauseComesOffTheDataItemFilter) {
  rt::Session& s = rt::session();
  s.createCursor("Rpt_Ditem", {fieldDef("rdi_name", 'C', 28), fieldDef("rdi_view", 'C', 10)});
  rt::WorkArea& items = s.current();
  for (const char* view : {"SALES", "HR"}) {
    items.appendBlank();
    items.replace("rdi_view", Value::text(view));
  }
  // Another table is made current, so the procedure has to find the items by their alias and come
  // back to this area afterwards.
  s.createCursor("caller", {fieldDef("x", 'C', 1)});
  const int caller = s.selected();
  // The clause is taken off in the form .AND.((clause)), with all its repeats: the last case holds
  // it twice and ends as "(.T.)". A held clause of ".T." stands for none, so the third filter
  // keeps its text although it has a clause of that form.
  struct Case {
    const char* filter;
    const char* clause;
    const char* after;
  } cases[] = {
      {"rdi_view # 'X'.AND.((rdi_view = 'SALES'))", "rdi_view = 'SALES'", "rdi_view # 'X'"},
      {"rdi_view # 'X'", "rdi_view = 'SALES'", "rdi_view # 'X'"},  // no clause: the filter stays
      {".T..AND.((rdi_view = 'SALES'))", ".T.", ".T..AND.((rdi_view = 'SALES'))"},  // no clause held
      {"(.T.).AND.((rdi_view = 'HR')).AND.((rdi_view = 'HR'))", "rdi_view = 'HR'", "(.T.)"},
  };
  for (const Case& c : cases) {
    s.select(items.number());
    items.setFilter(rt::Condition::fromText(c.filter));
    s.select(caller);
    set("gcusritmfilter", Value::text(c.clause));
    reqmgr::ResetDIFlt();
    EXPECT_EQ(items.filter().text, c.after) << c.filter;
    EXPECT_EQ(t->names().value("gcusritmfilter").asString(), ".T.");
    EXPECT_EQ(s.selected(), caller);
  }
  s.select(items.number());
  items.setFilter(rt::Condition::fromText("rdi_view # 'X'.AND.((rdi_view = 'SALES'))"));
  s.select(caller);
  set("gcusritmfilter", Value::text("rdi_view = 'SALES'"));
  rt::evaluate("ResetDIFlt()");
  s.select(items.number());
  // Both rows pass rdi_view # 'X', but SALES alone would pass the per-user clause. A count of 2
  // therefore shows that the shortened filter is in force on the table and not just changed in its
  // text.
  int visible = 0;
  for (items.goTop(); !items.eof(); items.skip()) ++visible;
  EXPECT_EQ(visible, 2) << "the filter set again shows every item";
}

}  // namespace
}  // namespace reqmgr::testing
