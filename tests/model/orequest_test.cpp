// The request object: loading a row and its groups, new requests, the push into the current request
// values, the computed properties, custom content, the page budget, the activity log and run statistics.

#include "model/orequest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "model/crqstfilter.h"
#include "model/crqstcalcs.h"
#include "model/crqstitem.h"
#include "model/crqstjoins.h"
#include "model/requestgroups.h"
#include "model/crqstsorts.h"
#include "model/syscollections.h"
#include "query/vxinstrument.h"
#include "requestfixture.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"

namespace model {
namespace {

using namespace model::testing;

// Opened in binary mode so that carriage returns survive on every platform; the activity log test
// checks for them. A file that cannot be opened gives an empty string.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RequestTest : public RequestFixture {};

TEST_F(RequestTest, LoadCases) {
  // Fields to lay over a basic request row, and the properties expected after the load, written as
  // text: logical values appear as .T. and .F.
  struct Case {
    const char* what;
    Row row;
    std::vector<std::pair<const char*, const char*>> expected;
  };
  // The two column groups differ only in the chart values. The case with the plain group follows
  // the charted one, so a plot type of 3 left over from that load would show up where the default
  // of 1 is expected.
  const std::string plotted = columnGroup({{"Price", "price", t("")}}, [] {
    putSingle("fld_grfPlot", n(3));
    putSingle("fld_grfCTitle", t("Makes"));
    putSingle("fld_grfLegend", f(false));
  });
  const std::string plain = columnGroup({{"Price", "price", t("")}});
  // Several cases show one field feeding two properties or two fields competing for one. HEADER-1
  // splits into the place HEADER and the first-page flag, while FOOTER has no suffix and leaves
  // the flag false. With out_wpaper 9 and out_pgsize 2, a character style gives the paper size 2
  // and a printer style gives 9.
  const Case cases[] = {
      {"a cross-tab hides its detail",
       {{"out_detsum", text("NO ZERO")}},
       {{"HideDetail", ".T."}, {"DetailSummary", "NO ZERO"}}},
      {"a summary hides its detail", {{"out_detsum", text("Summary")}}, {{"HideDetail", ".T."}}},
      {"comments on the first page only",
       {{"rq_snotes", text("HEADER-1")}},
       {{"ShowComments", "HEADER"}, {"ShowCommentsOnFirstPage", ".T."}}},
      {"comments on every page",
       {{"rq_snotes", text("FOOTER")}},
       {{"ShowComments", "FOOTER"}, {"ShowCommentsOnFirstPage", ".F."}}},
      {"a form fill writes PDF",
       {{"rq_reqtype", text("form fill")}, {"rq_type", text("Rpt")}},
       {{"RequestType", "Form Fill"}, {"Type", "PDF"}}},
      {"an old cross-tab name", {{"rq_reqtype", text("X-Tab")}}, {{"RequestType", "Cross-Tab"}}},
      {"a chart's settings",
       {{"rq_fldvars", text(plotted.c_str())}},
       {{"ChartPlot", "3"}, {"ChartCategoryTitle", "Makes"}, {"ChartLegend", ".F."}}},
      {"no chart",
       {{"rq_fldvars", text(plain.c_str())}},
       {{"ChartPlot", "1"}, {"ChartCategoryTitle", ""}, {"ChartValueTitle", ""}, {"ChartLegend", ".T."}}},
      {"asked filters read in full", {{"out_fltdsp", text("Ask")}}, {{"ShowFilters", "Ask at runtime"}}},
      {"an unknown style takes the first", {{"out_gstyle", text("Gone")}}, {{"Style", "Presentation"}}},
      {"comments aligned", {{"rq_cmtalgn", text("R")}}, {{"CommentsAlign", "Right"}}},
      {"a character style takes its page size",
       {{"out_gstyle", text("Character Draft")}, {"out_wpaper", num(9)}, {"out_pgsize", num(2)}},
       {{"PaperSize", "2"}}},
      {"a printer page size", {{"out_wpaper", num(9)}, {"out_pgsize", num(2)}}, {{"PaperSize", "9"}}},
      {"landscape and field names",
       {{"out_lndscp", num(3)}, {"out_fldhdr", flag(true)}, {"rq_view", text("EAST   ")}},
       {{"AutoLandscape", ".T."}, {"ExportFieldNames", "Yes"}, {"View", "EAST"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Row row = {{"rq_name", text("R1")}, {"out_gstyle", text("Presentation")}};
    // The case's fields follow the defaults, so a case with its own out_gstyle gives that field
    // twice and relies on the later entry winning. Were the order reversed, the Character Draft
    // case would load as Presentation and give the paper size 9.
    row.insert(row.end(), c.row.begin(), c.row.end());
    requests({row});
    auto r = load();
    for (const auto& [property, want] : c.expected) EXPECT_EQ(trimmedRight(str(r, property)), want) << property;
    // The load must correct the current value as well as the property, because the row itself
    // still says Rpt.
    if (std::string(c.what) == "a form fill writes PDF") {
      EXPECT_EQ(single("rq_type"), "PDF");
    }
  }
}

TEST_F(RequestTest, AnOlderTableWithoutCommentColumnsLoadsWithTheDefaults) {
  std::vector<rt::FieldDef> fields;
  // Takes the current layout and drops just the two comment columns, so the older table stays in
  // step with any other change to the layout. The load must then fall back to Left and NONE
  // instead of failing on the absent fields.
  for (const rt::FieldDef& fd : fieldsOf(systables::requestTable()))
    if (fd.name != "rq_cmtalgn" && fd.name != "rq_snotes") fields.push_back(fd);
  requests({{{"rq_name", text("OLD")}, {"rq_desc", text("An old one")}}}, 1, fields);
  auto r = load();
  EXPECT_EQ(str(r, "CommentsAlign"), "Left");
  EXPECT_EQ(str(r, "ShowComments"), "NONE");
  EXPECT_EQ(trimmedRight(str(r, "Description")), "An old one");
}

// A damaged group or a row that cannot be read ends the load with false and a reason, and the object is
// not taken for a loaded one.
TEST_F(RequestTest, ADamagedGroupFailsTheLoad) {
  // The same row holds an intact column group, so the failure can only come from the filter group.
  std::string good = columnGroup({{"Price", "price", t("")}});
  std::string damaged = groupText("flt_*", [] { putSingle("flt_cnt", n(0)); });
  // Flipping one bit changes the byte whatever its value and keeps the length of the text. The
  // load therefore has to notice altered content, not a shortened memo.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x10);
  requests({{{"rq_name", text("BAD")}, {"rq_fldvars", text(good.c_str())}, {"rq_fltvars", text(damaged.c_str())}}});
  auto r = std::make_shared<orequest>();
  r->setKelvane(app);
  EXPECT_FALSE(r->loadrequest(app));
  EXPECT_NE(r->cErrorMsg, "");

  requests({{{"rq_name", text("A")}}}, 1);
  rt::session().current().goBottom();
  rt::session().current().skip();  // past the last row
  EXPECT_FALSE(r->loadrequest(app));
  EXPECT_NE(r->cErrorMsg, "");

  // With the request table closed there is no row to read at all. After these failures refresh
  // answers .F., where a loaded request answers 0, so nothing from a failed load is pushed into
  // the current values.
  rt::session().close(rt::session().find(kRequestAlias)->number());
  EXPECT_FALSE(r->loadrequest(app));
  EXPECT_EQ(shown(r->refresh()), ".F.");
}

TEST_F(RequestTest, CollectionsAndDisplayListsComeFromTheGroups) {
  // Element 3 of fld_rpt belongs to the third column, Region, and false there makes the display
  // list show it as "region (Hidden)". The column still counts among the three.
  std::string columns = columnGroup({{"Price", "price", t("")}, {"Make", "make", n(14)}, {"Region", "region", t("")}},
                                    [] { rt::current().names().array("fld_rpt").at(3) = f(false); });
  std::string filters = groupText("flt_*", [] {
    // The arrays run in parallel: element i of each one describes filter line i. The second line
    // is a bare connector, with OR as its operator and no key or value, and only the third is
    // asked at run time.
    putRows({{"flt_key", {t(key("Make")), t(""), t(key("Price"))}},
             {"flt_not", {t("Is"), t(""), t("Is Not")}},
             {"flt_opr", {t("Like"), t("OR"), t("More Than")}},
             {"flt_val", {t("F"), t(""), t("5")}},
             {"flt_ask", {f(false), f(false), f(true)}},
             {"flt_pmt", {f(false), f(false), f(true)}},
             {"flt_mod", {t("No"), t("No"), t("Val")}},
             {"flt_rqd", {f(true), f(true), f(false)}},
             {"flt_vop", {t(""), t(""), t("")}},
             {"flt_dval", {t(""), t(""), t("")}},
             {"flt_agop", {t(""), t(""), t("")}},
             {"flt_dynamic", {f(false), f(false), f(false)}}});
    putSingle("flt_cnt", n(3));
  });
  std::string sorts = groupText("srt_*", [] {
    // Only Make is marked as a group, which makes GroupCount 1 for two sort lines. The third
    // element of srt_opt is one more than srt_cnt and must not become a sort line.
    putRows({{"srt_key", {t(key("Make")), t(key("Price"))}},
             {"srt_name", {t("make"), t("price")}},
             {"srt_grp", {f(true), f(false)}},
             {"srt_ord", {t("A"), t("D")}},
             {"srt_agop", {t("     "), t("     ")}},
             {"srt_opt", {t(""), t(""), t("")}}});
    putSingle("srt_cnt", n(2));
  });
  std::string calcs = groupText("cal_*", [] {
    // Three calculation rows: the break on Make, the grand totals and a sum of Price. The last has
    // both a key and a name, which is the pair checked in aGroupCalculations.
    putRows({{"cal_key", {t(key("Make")), t("#Grand Totals#"), t(key("Price"))}},
             {"cal_name", {t(""), t(""), t("sum_price")}},
             {"cal_cagop", {t("Group Break"), t("Group Break"), t("Sum")}},
             {"cal_fagop", {t("     "), t(""), t("")}},
             {"cal_weight", {t(""), t(""), t("")}},
             {"cal_desc", {t(""), f(false), t("")}}});
    putSingle("cal_caption", t("ALL CARS"));
  });
  requests({{{"rq_name", text("Cars")},
             {"rq_fldvars", text(columns.c_str())},
             {"rq_fltvars", text(filters.c_str())},
             {"rq_srtvars", text(sorts.c_str())},
             {"rq_calvars", text(calcs.c_str())}}});
  auto r = load();
  ASSERT_EQ(r->columns()->Count(), 3u);
  EXPECT_EQ(r->filters()->Count(), 3u);
  EXPECT_EQ(r->sorts()->Count(), 2u);
  EXPECT_EQ(str(r, "TotalCaption"), "ALL CARS");
  EXPECT_EQ(str(r, "GroupCount"), "1");
  EXPECT_EQ(r->aDataItems, (DisplayList{{"price", "Price", ""}, {"make", "Make", ""}, {"region (Hidden)", "Region", ""}}));
  EXPECT_EQ(r->aSorts, (DisplayList{{"Make", "make"}, {"Price (Descending)", "price"}}));
  // Each row holds the text shown, the field's heading and a mark for lines asked at run time. The
  // first column joins the parts: "Price", "Is Not", "More Than" and "5" become "Price Is Not More
  // Than 5", followed by the note in brackets. A connector fills the first column only.
  EXPECT_EQ(r->aFilters, (DisplayList{{"Make Is Like F", "Make", ""},
                                      {"OR", "", ""},
                                      {"Price Is Not More Than 5 (ask at runtime)", "Price", "ask at runtime"}}));
  EXPECT_TRUE(r->hasruntimeprompts());
  EXPECT_EQ(r->aGroupCalculations.size(), 3u);
  EXPECT_EQ(r->aGroupCalculations[2], (std::vector<std::string>{key("Price"), "sum_price"}));
  // Two tables: SALES (Price, Region) and CARS (Make).
  EXPECT_EQ(r->DataSourceCount, 2);
  EXPECT_EQ(r->aDataSources, (std::vector<std::string>{"SALES", "CARS"}));

  // The list follows the lines as they change: the collections list them as the load did.
  const DisplayList loaded = r->aFilters;
  // Listing again from the collection must give what the load listed, or the display would change
  // without any edit.
  r->listFilters();
  EXPECT_EQ(r->aFilters, loaded);
  // Positions count from 1, so this removes the asked Price line and leaves Make and OR. The
  // prompt flag has to be worked out again from the lines that remain.
  ASSERT_TRUE(r->filters()->remove(n(3)));
  EXPECT_FALSE(r->hasruntimeprompts()) << "the last asked line went";
  // The last argument makes the new line an asked one. It becomes the third line, which is the
  // position that moveitem then takes to the front.
  ASSERT_TRUE(r->filters()->additem("Make", "Is", "Like", "G", true));
  EXPECT_TRUE(r->hasruntimeprompts()) << "a new asked line";
  EXPECT_EQ(r->aFilters.back(), (std::vector<std::string>{"Make Is Like G (ask at runtime)", "Make", "ask at runtime"}));
  ASSERT_TRUE(r->filters()->moveitem(n(3), n(1)));
  EXPECT_EQ(r->aFilters.front()[2], "ask at runtime");
  // An empty collection is shown as one placeholder row, not as an empty list.
  r->filters()->ClearItems();
  EXPECT_EQ(r->aFilters, (DisplayList{{"No Filters Defined", "No Filters Defined", "No Filters Defined"}}));
}

// Writes what the collections hold back into the current values: every group but the columns', which
// the load leaves as it read them.
std::map<std::string, std::string> writtenGroups(orequest& r) {
  rt::Names& names = rt::current().names();
  // The collections write into the shared current values first, and the groups are saved from
  // there by their name prefix. Saving before writing would only return what the last load had put
  // there. Sorts and calculations are both written by the sort collection, with the calculation
  // collection passed in.
  r.filters()->writefilters(r.groupFilters().get());
  r.sorts()->writesorts(r.calculations().get());
  r.sorts()->writecalcs(r.calculations().get());
  r.joins()->writejoins();
  std::map<std::string, std::string> out;
  for (const RequestGroup& g : requestGroups()) out[g.field] = names.saveGroup(std::string(g.family) + "*");
  return out;
}

TEST_F(RequestTest, GroupsRoundTrip) {
  std::string columns = columnGroup({{"Price", "price", t("")}, {"Make", "make", n(12)}});
  auto line = [](const char* k, const char* opr, const char* val) { return std::tuple{k, opr, val}; };
  // The lines spell out ( Region Like W OR Make Like F ), so the trip covers brackets and a
  // connector as well as real conditions.
  std::vector<std::tuple<const char*, const char*, const char*>> lines = {
      line("", "(", ""), line("Region", "Like", "W"), line("", "OR", ""), line("Make", "Like", "F"), line("", ")", "")};
  std::string filters = groupText("flt_*", [&] {
    Values keys, nots, oprs, vals, blanks, no, yes, mods;
    for (const auto& [k, opr, val] : lines) {
      // Brackets and connectors have no field, so their key and their Is are left blank; a key
      // built from an empty name would look like a reference to a field.
      keys.push_back(t(*k ? key(k) : std::string()));
      nots.push_back(t(*k ? "Is" : ""));
      oprs.push_back(t(opr));
      vals.push_back(t(val));
      blanks.push_back(t(""));
      no.push_back(f(false));
      yes.push_back(f(true));
      mods.push_back(t("No"));
    }
    putRows({{"flt_key", keys}, {"flt_not", nots}, {"flt_opr", oprs}, {"flt_val", vals}, {"flt_dval", blanks},
             {"flt_vop", blanks}, {"flt_agop", blanks}, {"flt_mod", mods}, {"flt_rqd", yes}, {"flt_ask", no},
             {"flt_pmt", no}, {"flt_dynamic", no}});
    putSingle("flt_cnt", n(5));
  });
  std::string sorts = groupText("srt_*", [] {
    putRows({{"srt_key", {t(key("Make")), t(key("Region"))}},
             {"srt_name", {t("make"), t("region")}},
             {"srt_grp", {f(true), f(true)}},
             {"srt_ord", {t("A"), t("D")}},
             {"srt_agop", {t("     "), t("     ")}},
             {"srt_opt", {t("FORM,"), t("FORM,"), t("")}}});
    putSingle("srt_cnt", n(2));
  });
  requests({{{"rq_name", text("TRIP")},
             {"rq_fldvars", text(columns.c_str())},
             {"rq_fltvars", text(filters.c_str())},
             {"rq_srtvars", text(sorts.c_str())}}});
  auto first = load();
  ASSERT_EQ(first->filters()->Count(), 5u);
  ASSERT_EQ(first->sorts()->Count(), 2u);
  // The current values are shared by all requests, so the first one has to be written out before
  // the second load replaces them.
  auto written = writtenGroups(*first);
  // checkGroup returns a list of complaints, and an empty one means that the saved text is well
  // formed.
  for (const auto& [field, memo] : written) EXPECT_EQ(checkGroup(memo), std::vector<std::string>{}) << field;

  // Apart from its name, the second request is built only from the memos just written, so anything
  // lost in writing is lost here too.
  Row row = {{"rq_name", text("TRIP")}};
  for (const auto& [field, memo] : written) row.emplace_back(field, rt::Value::memo(memo));
  requests({row});
  auto second = load();
  EXPECT_EQ(elements("fld_wid"), (std::vector<std::string>{"", "12"}));
  EXPECT_EQ(elements("flt_opr"), (std::vector<std::string>{"(", "Like", "OR", "Like", ")"}));
  // Writing the reloaded request must give the same text for every group. A value that changed
  // form on the way, even if it still loaded, would make the two maps differ.
  EXPECT_EQ(writtenGroups(*second), written);
}

TEST_F(RequestTest, ARequestWithoutFilterLinesReadsAsAnEmptyList) {
  std::string filters = groupText("flt_*", [] {
    // The arrays have one blank element although flt_cnt is 0, and that element must not be taken
    // for a filter line.
    for (const char* a : {"flt_key", "flt_not", "flt_opr", "flt_val", "flt_dval", "flt_vop", "flt_mod", "flt_agop"})
      putRows({{a, {t("")}}});
    for (const char* a : {"flt_rqd", "flt_ask", "flt_pmt", "flt_dynamic"}) putRows({{a, {f(false)}}});
    putSingle("flt_cnt", n(0));
  });
  requests({{{"rq_name", text("None")}, {"rq_fltvars", text(filters.c_str())}}});
  auto r = load();
  EXPECT_EQ(r->filters()->Count(), 0u);
  EXPECT_EQ(r->aFilters, (DisplayList{{"No Filters Defined", "No Filters Defined", "No Filters Defined"}}));
  EXPECT_FALSE(r->hasruntimeprompts());
}

TEST_F(RequestTest, AssignedPropertiesFollowTheirRules) {
  requests({{{"rq_name", text("R")}, {"out_gstyle", text("Presentation")}}});
  auto r = load();
  r->setProperty("ShowFilters", text("Ask at runtime"));
  EXPECT_EQ(str(r, "ShowFilters"), "Ask at runtime");
  r->setProperty("ShowFilters", text("All"));
  EXPECT_EQ(str(r, "ShowFilters"), "All");
  // LineSpacing and NumberDetailLines show the same setting, so a value assigned under one name is
  // read under the other.
  r->setProperty("LineSpacing", num(2));
  EXPECT_EQ(str(r, "NumberDetailLines"), "2");
  r->setProperty("Style", text("character draft"));
  EXPECT_EQ(trimmedRight(str(r->oStyle(), "StyleName")), "Character Draft");
  // An unknown name does not keep the style chosen before: it falls back to Presentation, as it
  // does in the load.
  r->setProperty("Style", text("Nothing like it"));
  EXPECT_EQ(trimmedRight(str(r->oStyle(), "StyleName")), "Presentation");
  // Destroy lets go of both the application object and the style; str gives "?" for the former
  // once it is gone.
  r->Destroy();
  EXPECT_EQ(str(r, "oKelvane"), "?");
  EXPECT_FALSE(r->oStyle());
}

TEST_F(RequestTest, ANewRequestTakesTheSetsDefaults) {
  auto pref = std::make_shared<PlainObject>();
  // The new request draws on the preference set here: pf_outline becomes NumberDetailLines and
  // pf_worien becomes Orientation, both 2, while the style, user and department are taken as they
  // stand.
  pref->addProperty("pf_gstyle", text("Character Draft"));
  pref->addProperty("pf_user", text("ALICE"));
  pref->addProperty("pf_dept", text("SALES"));
  pref->addProperty("pf_outline", num(2));
  pref->addProperty("pf_worien", num(2));
  app->addProperty("Preference", rt::Value::object(pref));
  // The output type comes from the current value and not from the preference set, which has none
  // in this test.
  putSingle("out_type", t("Spreadsheet-Excel (XLS)"));
  // The table already holds a row, and none of it may show in the new request: the name is
  // expected to be blank, not OTHER.
  requests({{{"rq_name", text("OTHER")}}});
  auto r = std::make_shared<orequest>();
  r->Init(true, app);
  EXPECT_TRUE(r->lAdding());
  for (const auto& [property, want] : std::vector<std::pair<const char*, const char*>>{
           {"RequestName", ""}, {"Description", ""}, {"SendTo", "Screen"}, {"User", "ALICE"}, {"Department", "SALES"},
           {"Style", "Character Draft"}, {"NumberDetailLines", "2"}, {"Orientation", "2"}, {"ShowFilters", "Ask at runtime"},
           {"OutputType", "Spreadsheet-Excel (XLS)"}, {"PageEject", "2"}, {"ShowComments", "HEADER"}})
    EXPECT_EQ(str(r, property), want) << property;
  // The expected day is fixed, so the test depends on the fixture holding the runtime's clock
  // still.
  EXPECT_EQ(shown(r->value("Date")), shown(rt::Value::date(rt::julianFromYmd(2026, 12, 26))));
  // A request being added lists "Not Available", unlike a loaded one without filters, which lists
  // "No Filters Defined".
  EXPECT_EQ(r->aFilters, (DisplayList{{"Not Available", "", ""}}));
  EXPECT_EQ(r->columns()->Count(), 0u);
  // The current value takes the short form Ask, while the property reads "Ask at runtime".
  EXPECT_EQ(shown(run->names().value("pg_fltdsp")), "Ask");
}

TEST_F(RequestTest, RefreshPushesThePropertiesIntoTheCurrentValues) {
  for (const char* style : {"Presentation", "Character Draft"}) {
    SCOPED_TRACE(style);
    // Without this, an out_ value left by the previous style could decide the check on whether
    // out_lndscp exists.
    run->names().releaseLike("out_*");
    requests({{{"rq_name", text("lower")},
               {"out_gstyle", text(style)},
               {"out_detsum", text("Summary")},
               {"rq_snotes", text("HEADER-1")},
               {"out_lndscp", num(3)},
               {"out_wpaper", num(9)},
               {"out_pgsize", num(4)}}});
    auto r = load();
    // The result 0 means success. The push also changes values on the way: the name is put into
    // upper case, and HEADER-1 loses its suffix because the first-page flag is kept as a property
    // of its own.
    EXPECT_EQ(shown(r->refresh()), "0");
    EXPECT_EQ(trimmedRight(single("rq_name")), "LOWER");
    EXPECT_EQ(single("out_detsum"), "Summary");
    EXPECT_EQ(single("rq_snotes"), "HEADER");
    EXPECT_EQ(single("grp_count"), "0");
    const bool character = std::string(style) != "Presentation";
    // Landscape is pushed only for a character style. The page size goes to a different value for
    // each kind: out_pgsize 4 for a character style, out_wpaper 9 for the other.
    EXPECT_EQ(run->names().exists("out_lndscp"), character);
    if (character) {
      EXPECT_EQ(single("out_lndscp"), "3");
      EXPECT_EQ(single("out_pgsize"), "4");
    } else {
      EXPECT_EQ(single("out_wpaper"), "9");
    }
  }
}

TEST_F(RequestTest, CustomContent) {
  requests({{{"rq_name", text("C")}}});
  auto r = load();
  // A name that was never set reads as an empty string, even before there is any list to search.
  EXPECT_EQ(r->getcustomcontent("FileName"), "");
  r->setcustomcontent("FileName", "report.pdf");
  EXPECT_EQ(r->getcustomcontent("FileName"), "report.pdf");
  EXPECT_EQ(r->getcustomcontent("MergeClass"), "");
  r->setcustomcontent("MergeClass", "letters");
  // Setting a name a second time replaces its value, and the other entry, MergeClass, has to
  // survive the rewrite.
  r->setcustomcontent("FileName", "other.pdf");
  const std::string xml = r->text("CustomContent");
  EXPECT_NE(xml.find("xsd:schema"), std::string::npos) << xml;
  // A fresh object reads the written list.
  auto again = std::make_shared<orequest>();
  // The list is assigned to an object that was never loaded, so reading custom content needs
  // nothing but the text. The lookup ignores blanks around the name.
  again->set("CustomContent", t(xml));
  EXPECT_EQ(again->getcustomcontent(" FileName "), "other.pdf");
  EXPECT_EQ(again->getcustomcontent("MergeClass"), "letters");
  // A list that does not parse reads as empty and is replaced on the next set.
  auto damaged = std::make_shared<orequest>();
  damaged->set("CustomContent", t("<not xml"));
  EXPECT_EQ(damaged->getcustomcontent("FileName"), "");
  damaged->setcustomcontent("FileName", "x.pdf");
  EXPECT_EQ(damaged->getcustomcontent("FileName"), "x.pdf");
  // The unreadable text must be gone altogether; if the new entry were added to it, the list would
  // still fail to parse.
  EXPECT_EQ(damaged->text("CustomContent").find("<not"), std::string::npos);
}

TEST_F(RequestTest, PageBudget) {
  std::string columns = columnGroup({{"Price", "price", t("")}, {"Make", "make", t("")}});
  requests({{{"rq_name", text("P")},
             {"out_gstyle", text("Presentation")},
             {"out_colspc", num(1)},
             {"rq_fldvars", text(columns.c_str())}}});
  auto r = load();
  rt::Font font;
  font.face = "Arial";
  font.size = 10;
  font.style = "N";
  // The expected space is measured with the runtime's own average width for this font, so the test
  // holds whatever that width is.
  const double average = rt::fixedTableAverageCharWidth(font);
  struct Case {
    double orientation, paper, total;
  } cases[] = {{2, 1, 585}, {2, 9, 525}, {1, 1, 440}, {0, 9, 440}};
  // Only orientation 2 makes the total depend on the paper: 585 for paper 1 and 525 for paper 9.
  // Orientations 1 and 0 both give 440. The same object goes through all the cases, so
  // getpapersize has to work out the figures afresh and not add to the earlier ones.
  for (const Case& c : cases) {
    r->set("Orientation", n(c.orientation));
    r->set("PaperSize", n(c.paper));
    r->getpapersize();
    EXPECT_EQ(r->number("PageTotalSpace"), c.total);
    // Neither column sets a width, so 10 and 12 are the widths that the request finds for them.
    // Each column also takes one character of spacing from out_colspc, which makes 24 average
    // characters in all.
    EXPECT_EQ(r->number("PageUsedSpace"), (10 + 12 + 2 * 1) * average);
    EXPECT_EQ(r->number("PageFreeSpace"), c.total - (10 + 12 + 2) * average);
  }
}

TEST_F(RequestTest, TheActivityLogIsWrittenOnlyWhileItExists) {
  requests({{{"rq_name", text("LOGGED")}}});
  load();
  EXPECT_FALSE(std::filesystem::exists(dir.file("VXLOG.LOG")));
  // The log file acts as its own switch: a load does not create it, but once an empty one exists
  // the next load writes to it.
  std::ofstream(dir.file("VXLOG.LOG")).close();
  load();
  std::string log = fileText(dir.file("VXLOG.LOG"));
  std::vector<std::string> messages;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    ASSERT_EQ(line.back(), '\r');
    // Cuts out the text between the first " - " and the closing carriage return; getline has
    // already removed the line feed. In "X - Done" with its carriage return, the size is 9 and the
    // separator is at 1, so 4 characters are taken from position 4. Because the first separator is
    // used, "Loading request - LOGGED" stays whole.
    messages.push_back(line.substr(line.find(" - ") + 3, line.size() - line.find(" - ") - 4));
  }
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "Loading Request Started");
  EXPECT_EQ(messages[1], "Loading request - LOGGED");
  EXPECT_EQ(messages.back(), "Loading Request Completed");
}

TEST_F(RequestTest, RunStatisticsComeFromTheQueryLog) {
  auto when = [](int day, int hour) {
    // The day number is widened to 64 bits before it is multiplied, since a Julian day counted in
    // milliseconds is far too large for 32 bits.
    return rt::Value::dateTime(int64_t{rt::julianFromYmd(2026, 12, day)} * rt::kMillisPerDay + hour * 3600000);
  };
  auto row = [](const char* name, double seconds, rt::Value run) {
    return Row{{"rq_name", text(name)}, {"nseconds", num(seconds)}, {"drun", run}};
  };
  // The three SALES rows average (2 + 6 + 4) / 3 = 4 seconds. The latest of them is in the middle
  // of the table, so the last run must be found by its time and not by its position. OTHER ran
  // later still and took 50 seconds, so counting it would spoil every figure.
  makeTable(dir.file("qlog.dbf"), "QUERYLOG", query::queryLogFields(),
            {row("SALES", 2, when(20, 9)), row("OTHER", 50, when(25, 9)), row("SALES", 6, when(24, 9)),
             row("SALES", 4, when(22, 9))});
  // The request is named Sales and the log says SALES, so the match has to ignore case.
  requests({{{"rq_name", text("Sales")}}, {{"rq_name", text("Unrun")}}});
  auto r = load();
  EXPECT_EQ(r->number("RunCount"), 3);
  EXPECT_EQ(r->number("RunTimes"), 4);
  EXPECT_EQ(shown(r->value("LastRunTime")), "6");
  EXPECT_EQ(r->value("LastRun").millis(), when(24, 9).millis());
  // The load reads the current record, so moving to the second one loads Unrun. With no log rows
  // it must report a count of 0 and an empty time, and nothing of the figures for Sales.
  rt::session().byAlias(kRequestAlias).goTo(2);
  auto unrun = load();
  EXPECT_EQ(unrun->number("RunCount"), 0);
  EXPECT_EQ(unrun->value("LastRun").millis(), 0);
}

TEST_F(RequestTest, TheRequestCollectionMakesRequestObjectsByName) {
  requests({{{"rq_name", text("FIRST")}}, {{"rq_name", text("SECOND")}, {"rq_reqtype", text("Summary")}}});
  auto collection = std::make_shared<vorequest>();
  collection->Init(kRequestAlias, app);
  collection->load();
  // SECOND is not the first record, so Items has to find the row by name before it builds the
  // object; Summary as the request type shows that the right row was read.
  rt::ObjectRef second = collection->Items(t("SECOND"));
  ASSERT_TRUE(second);
  EXPECT_EQ(second->className(), "orequest");
  EXPECT_EQ(str(second, "RequestType"), "Summary");
  // AddItem gives back an object in adding mode with a blank name, not a copy of the request
  // fetched just before.
  rt::Value made = collection->AddItem("Cross-Tab");
  ASSERT_EQ(made.type(), rt::Type::Object);
  EXPECT_EQ(str(made.asObject(), "RequestName"), "");
  EXPECT_EQ(str(made.asObject(), "lAdding"), ".T.");
}

}  // namespace
}  // namespace model
