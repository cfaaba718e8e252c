// The current request values of an editing: the defaults of each request type, the load of stored rows
// over them, and the line operations that move a line of every per-line array at once.

#include "editor/requestvalues.h"

#include <gtest/gtest.h>

#include "editingfixture.h"
#include "editor/requestdefaults.h"
#include "model/requestgroups.h"
#include "model/textrules.h"
#include "runtime/error.h"

namespace editor {
namespace {

using namespace editor::testing;
using model::testing::columnGroup;
using model::testing::elements;
using model::testing::groupText;
using model::testing::text;

// Gives the tests a way to start an editing as the editor does and look at its values before they
// vanish. Tests set names in the caller's frame first, and editing() then declares, fills and
// checks in a frame of its own.
class ValuesTest : public EditingFixture {
 protected:
  // The values an editing of this kind starts with, in a frame of its own while `check` runs.
  void editing(const EditingKind& kind, const std::function<void()>& check) {
    // Runs before the new frame is pushed, so what it keeps belongs to the caller and outlasts the
    // editing.
    keepRowValuesWithCaller(rt::session().find("Rpt_Rqst"));
    // The families declared next live in this frame and go with it, so repeated calls in a loop do
    // not see each other's values.
    auto frame = rt::current().names().pushFrame();
    RequestValues().declareFamilies();
    // The defaults go in first, and the stored row or the new-request values are then laid over
    // them.
    prepareRequestValues(kind, rt::session().find("Rpt_Rqst"));
    if (kind.stored)
      loadStoredRequest(table());
    else
      applyNewRequestValues(kind);
    // Comes last because out_style follows out_gstyle, which loading a row may have changed.
    setOutStyle();
    check();
  }
  std::string txt(const char* name) { return RequestValues().text(name); }
  // Gives each element as text, so a number reads "3" and a logical ".F." in the expected lists.
  std::vector<std::string> list(const char* name) { return elements(name); }
};

TEST_F(ValuesTest, TheValuesOfEveryRequestType) {
  stored({{{"rq_name", text("CARS")}}});  // the request table gives the outer-join column's width
  // The settings are applied before the editing starts, and each expected entry lists the whole
  // array, so its length is checked too.
  struct Case {
    const char* type;
    std::vector<std::pair<const char*, Value>> settings;
    std::vector<std::pair<const char*, std::vector<std::string>>> expected;
  } cases[] = {
      {"Cross-Tab",
       {},
       {{"fld_key", {"Choose a Value", "Choose a Value", "Choose a Value"}},
        {"fld_agtype", {"Count"}},
        {"fld_cnt", {"3"}},
        {"srt_ord", {"A", "A"}},
        {"srt_opt", {"", "", ""}},
        {"cal_cnt", {"0"}},
        {"cal_key", {".F."}},
        {"cal_caption", {"GRAND TOTALS"}},
        {"out_detsum", {"NO ZERO"}},
        {"join_master", {".F."}},
        {"out_type", {"Report-Columns"}}}},
      {"Detail",
       {{"out_detsum", Value::text("Detail")}},
       {{"fld_key", {".F."}},
        {"cal_key", {"#Grand Totals#"}},
        {"cal_cagop", {"Group Break"}},
        {"cal_cnt", {"1"}},
        {"cal_caption", {"GRAND TOTAL"}},
        {"srt_cnt", {"0"}},
        {"srt_pckfrm", {"1"}},
        {"out_detsum", {"Detail"}},
        {"flt_advmsg", {"Enter filter criteria for this run"}},
        {"oj_leftout", {std::string(48, ' ')}},
        {"out_printr", {"Not Defined"}},
        {"out_tmargn", {"-1"}},
        {"rq_type", {"Rpt"}},
        {"ed_new", {".T."}},
        {"out_style", {"Presentation"}}}},
      {"Summary",
       {{"pf_userprn", Value::text("Office")}, {"out_gstyle", Value::text("Presentation")}},
       {{"out_printr", {"<Default Printer>"}},
        {"rq_reqtype", {"Summary"}},
        {"out_type", {"Report-Columns"}}}},
      {"Form Fill", {}, {{"out_type", {"Form"}}, {"rq_reqtype", {"Form Fill"}}}},
      // Without summaries and cross-tabs, a user below "*" makes detail requests only.
      {"Labels",
       {{"vx_seclvl", Value::text("A")},
        {"pf_calcsum", Value::logical(false)},
        {"pf_xtab", Value::logical(false)}},
       {{"rq_reqtype", {"Detail"}},
        {"out_type", {"Report-Columns"}},
        {"rq_type", {"Lab"}},
        {"fld_lblals", {"*NONE*"}}}},
      {"Labels",
       {{"vx_seclvl", Value::text("A")}, {"pf_calcsum", Value::logical(true)}},
       {{"rq_reqtype", {"Labels"}}, {"out_type", {"Labels-No Open"}}}},
  };
  // Three settings are reset for each case; others carry over. The last case therefore still runs
  // with pf_xtab false, and pf_calcsum true is enough to give it Labels.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    set("vx_seclvl", Value::text("*"));
    set("pf_userprn", Value::text(""));
    set("out_gstyle", Value::text("Presentation"));
    for (const auto& [name, v] : c.settings) set(name, v);
    // The false marks a request that is not stored, so the values come from applyNewRequestValues
    // and no row is loaded.
    editing({c.type, false}, [&] {
      for (const auto& [name, want] : c.expected) EXPECT_EQ(list(name), want) << name;
    });
  }
}

TEST_F(ValuesTest, TheViewIsCompleteOnlyWithSeveralViews) {
  // The limit lies between 1 and 2: with no view or a single one the name stays empty, from 2 on
  // it is "Complete".
  for (double views : {0.0, 1.0, 2.0, 3.0}) {
    rt::current().names().assign("rq_viewcnt", Value::number(views));
    rt::current().names().assign("rq_view", Value::text(""));
    editing({"Detail", false}, [&] { EXPECT_EQ(txt("rq_view"), views > 1 ? "Complete" : "") << views; });
  }
}

// Stores three requests whose record order the tests rely on: 1 has outdated and incomplete
// values, 2 has values to be kept as they are, and 3 has a group that cannot be read.
class LoadTest : public ValuesTest {
 protected:
  LoadTest() {
    // This group carries no fld_lbltot, so loading it must leave the default label standing.
    const std::string three = columnGroup({{"Price", "price", Value::text("")},
                                           {"Make", "make", Value::text("")},
                                           {"Model", "model", Value::text("")}});
    // Here fld_lbltot is present but empty, which must be told apart from a group that lacks it.
    const std::string lineTotals = columnGroup({{"Price", "price", Value::text("")}}, [] {
      model::testing::putSingle("fld_lbltot", Value::text(""));
    });
    // flt_dval has one element for two keys, and a logical where text is expected, so loading has
    // to lengthen and convert it.
    const std::string filters = groupText("flt_*", [] {
      model::testing::putRows(
          {{"flt_key", {Value::text("A"), Value::text("B")}}, {"flt_dval", {Value::logical(false)}}});
      model::testing::putSingle("flt_cnt", Value::number(2));
    });
    stored({{{"rq_name", text("THREE")},
             {"rq_reqtype", text("Detail")},
             {"out_gstyle", text("Default (OLD)")},
             {"out_printr", text("Gone Printer")},
             {"out_file", text("  cars.txt  ")},
             {"rq_fldvars", Value::memo(three)},
             {"rq_fltvars", Value::memo(filters)}},
            {{"rq_name", text("ONE")},
             {"rq_reqtype", text("Detail")},
             {"out_gstyle", text("Presentation")},
             {"out_printr", text("Office")},
             {"rq_fldvars", Value::memo(lineTotals)}},
            {{"rq_name", text("DAMAGED")},
             {"rq_desc", text("Damaged")},
             {"rq_srtvars", Value::memo("KVG1 damaged")}}});
    // The list of known printers holds Office but not "Gone Printer", which decides whether a
    // row's out_printr survives the load.
    rt::Names& n = rt::current().names();
    n.dimension("rq_ptrarry", 2);
    n.array("rq_ptrarry").at(1) = Value::text("Default (Office)");
    n.array("rq_ptrarry").at(2) = Value::text("Office");
  }
};

TEST_F(LoadTest, StoredRowsOverTheDefaults) {
  set("pf_userprn", Value::text("Office"));
  // Taken before loading so that the comparison after it can show that no byte of the table was
  // written.
  const std::string before = model::testing::fileBytes(tablePath);
  editing({"Detail", true}, [&] {
    EXPECT_EQ(RequestValues().number("fld_cnt"), 3);
    EXPECT_EQ(RequestValues().length("fld_key"), 3u);
    EXPECT_EQ(txt("fld_lbltot"), "Total");  // an older group without it
    EXPECT_EQ(txt("fld_lblcnt"), "Count");
    // The single stored false becomes two empty texts, one for each key, so code that walks the
    // filter lines can index both arrays alike.
    EXPECT_EQ(RequestValues().length("flt_dval"), RequestValues().length("flt_key"));
    EXPECT_EQ(list("flt_dval"), (std::vector<std::string>{"", ""}));
    // The name in brackets is not taken from the row: "OLD" gives way to the current one, and
    // out_style follows.
    EXPECT_EQ(txt("out_gstyle"), "Default (Presentation)");
    EXPECT_EQ(txt("out_style"), "Default (Presentation)");
    EXPECT_EQ(txt("out_file"), "cars.txt");
    // The row's printer is not in rq_ptrarry, so a replacement is chosen. With pf_userprn filled
    // it is the default printer; the next editing empties that setting and gets "Not Defined".
    EXPECT_EQ(txt("out_printr"), "<Default Printer>");
    EXPECT_FALSE(RequestValues().flag("ed_new"));
    // Once unpacked, the packed group fields must not stay behind as values beside the arrays they
    // were read into.
    for (const model::RequestGroup& g : model::requestGroups())
      EXPECT_FALSE(RequestValues().exists(g.field)) << g.field;
  });
  // The printer is put right in the values only: the row stays as it is until the user saves.
  EXPECT_EQ(model::testing::fileBytes(tablePath), before);

  set("pf_userprn", Value::text(""));
  editing({"Detail", true}, [&] { EXPECT_EQ(txt("out_printr"), "Not Defined"); });

  table().goTo(2);
  editing({"Detail", true}, [&] {
    EXPECT_EQ(txt("fld_lbltot"), "");  // a stored empty text stays
    // Compared without trailing blanks, since a value taken over from the row may still be padded
    // to its field's width.
    EXPECT_EQ(model::trimmedRight(txt("out_printr")), "Office");
    EXPECT_EQ(model::trimmedRight(txt("out_gstyle")), "Presentation");
    EXPECT_EQ(RequestValues().number("fld_cnt"), 1);
  });
}

TEST_F(LoadTest, ADamagedGroupReadsNothing) {
  table().goTo(3);
  // The steps of editing() are written out here because the load throws, and the values must be
  // looked at afterwards while their frame still exists.
  keepRowValuesWithCaller(&table());
  // Assigned after the row values were kept, so "before" can be replaced only by the load, which
  // would bring "Damaged".
  rt::current().names().assign("rq_desc", Value::text("before"));
  auto frame = rt::current().names().pushFrame();
  RequestValues().declareFamilies();
  prepareRequestValues({"Detail", true}, &table());
  try {
    loadStoredRequest(table());
    FAIL() << "a damaged group loads";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::GroupDamaged);
  }
  // The damage is in the sort group, yet the plain field and the columns are untouched too: the
  // error comes before anything is copied, and fld_key still has its one default line.
  EXPECT_EQ(txt("rq_desc"), "before");
  EXPECT_EQ(RequestValues().length("fld_key"), 1u);
}

TEST(RequestValuesLines, EveryPerLineArrayMovesTogether) {
  // The test uses no fixture, so this runtime has to exist before RequestValues is used.
  rt::TestRuntime run;
  RequestValues v;
  auto fill = [&] {
    v.setArray("fld_key", {Value::text("A"), Value::text("B"), Value::text("C")});
    v.setArray("fld_hdr1", {Value::text("a"), Value::text("b"), Value::text("c")});
    // With two elements for three lines, this array shows that an operation on a line it lacks
    // leaves it unchanged.
    v.setArray("fld_wid", {Value::number(1), Value::number(2)});  // one line short
    v.setNumber("fld_cnt", 3);
    v.setArray("srt_key", {Value::text("A")});  // another family
  };
  // Joins an array into one string: texts as they are, numbers as digits, anything else as F. A
  // blank line put in by an insert therefore shows as F.
  auto texts = [&](const char* name) {
    std::string out;
    for (const Value& e : v.array(name).items())
      out += e.isText() ? e.asString() : e.isNumeric() ? std::to_string(static_cast<int>(e.asNumber())) : "F";
    return out;
  };
  struct Case {
    const char* what;
    std::function<void()> op;
    const char *keys, *headers, *widths;
  } cases[] = {
      {"remove 2", [&] { v.removeLine("fld_", 2); }, "AC", "ac", "1"},
      {"insert at 1", [&] { v.insertLine("fld_", 1); }, "FABC", "Fabc", "F12"},
      {"insert after the end", [&] { v.insertLine("fld_", 4); }, "ABCF", "abcF", "12"},
      {"move 1 to 3", [&] { v.moveLine("fld_", 1, 3); }, "BCA", "bca", "12"},
      {"move 3 to 1", [&] { v.moveLine("fld_", 3, 1); }, "CAB", "cab", "12"},
      {"reorder",
       [&] {
         v.reorderLines("fld_", {3, 1});
       },
       "CAB", "cab", "12"},
      {"remove the only line",
       [&] { v.removeLine("fld_", 1), v.removeLine("fld_", 1), v.removeLine("fld_", 1); }, "F", "F", "F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Refilled for each case, so every operation starts from the same ABC and the cases do not
    // depend on their order.
    fill();
    c.op();
    EXPECT_EQ(texts("fld_key"), c.keys);
    EXPECT_EQ(texts("fld_hdr1"), c.headers);
    EXPECT_EQ(texts("fld_wid"), c.widths);
    EXPECT_EQ(texts("srt_key"), "A");
    // The operations move lines but leave the count alone, even after a removal, so keeping
    // fld_cnt right is up to their caller.
    EXPECT_EQ(v.number("fld_cnt"), 3);
  }
}

}  // namespace
}  // namespace editor
