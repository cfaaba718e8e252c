// The cross-tab entry with a form set that records what it is handed, and the cross-tab editor's
// procedures over a small dictionary and sample table: the item check, the name filling, the axis
// samples, the output summary and text fitting.

#include "editor/vxxtbedt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editingfixture.h"
#include "editor/requestvalues.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/session/session.h"
#include "systables/tabledef.h"

namespace editor {
namespace {

using namespace editor::testing;
using model::testing::flag;
using model::testing::num;
using model::testing::text;
using reqmgr::ManagerState;

// The application object under loVX, also recording what loadpreference is given.
class PreferenceProxy : public AppProxy {
 public:
  using AppProxy::AppProxy;
  // Keeps the arguments of the latest loadpreference and still passes the call on, so the
  // application object answers as it would without the recorder.
  bool callMethod(std::string_view name, const std::vector<Value>& args, Value& result) override {
    if (name == "loadpreference") preference = args;
    return AppProxy::callMethod(name, args, result);
  }
  std::vector<Value> preference;
};

// Runs vxxtbedt as a whole: the verb and the page go in through ManagerState, the form set only
// records what it gets in handed, and "DONE" is expected in ManagerState afterwards.
class CrossTabEntry : public EditingFixture {
 protected:
  CrossTabEntry() {
    // The recorder wraps the application object and takes its place both in proxy and in loVX, so
    // that calls made through loVX show up in recorder->calls.
    recorder = std::make_shared<PreferenceProxy>(app);
    proxy = recorder;
    set("loVX", Value::object(recorder));
    set("rq_reqtype", text("Cross-Tab"));
    set("rq_view", text(""));
    set("rq_name", text(""));
  }
  void entry(const char* verb) {
    ManagerState::setOptbtn(verb);
    ManagerState::setEdOptbtn("Data Item");
    vxxtbedt();
  }
  static std::string columns(const rt::ObjectRef& request, const char* name) {
    Value items;
    if (!request || !request->getProperty("DataItems", items) || items.type() != rt::Type::Object) return "<none>";
    return property(items.asObject(), name);
  }
  std::shared_ptr<PreferenceProxy> recorder;
};

// The folder "Requests" gives no group, whereas SALES becomes the group of the new request. The
// name is the prefix as it stands, or blank without one, and the request starts with Count and
// both totals switched on.
TEST_F(CrossTabEntry, ANewRequestIsHandedOverInItsFolder) {
  struct Case {
    const char* folder;
    bool prefix;  // whether pg_newreqprefix holds one (the manager starts with it empty)
    const char* name;
    const char* group;
  } cases[] = {{"Requests", true, "XTNEW", ""}, {"SALES", false, "", "SALES"}};
  stored({{{"rq_name", text("XT ONE")}, {"rq_reqtype", text("Cross-Tab")}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    set("pg_newreqprefix", text(c.prefix ? "XTNEW" : ""));
    set("pf_user", text("ADMIN"));
    ManagerState::setFolder(c.folder);
    recorder->calls.clear();
    formSet([](Handed&) {});
    entry("NEW");
    ASSERT_EQ(handed.size(), 1u);
    const rt::ObjectRef& r = handed[0].request;
    ASSERT_TRUE(r);
    EXPECT_EQ(property(r, "RequestName"), c.name);
    EXPECT_EQ(property(r, "Description"), "");
    EXPECT_EQ(property(r, "RequestGroup"), c.group);
    EXPECT_EQ(property(r, "User"), "ADMIN") << "owned by the preference set's owner";
    EXPECT_EQ(columns(r, "TypeAG"), "Count");
    EXPECT_EQ(columns(r, "XTabTotalRow"), "1");
    EXPECT_EQ(columns(r, "XTabTotalCol"), "1");
    EXPECT_EQ(handed[0].description, "");
    EXPECT_EQ(handed[0].page, "Data Item");
    EXPECT_EQ(ManagerState::edOptbtn(), "DONE");
    EXPECT_EQ(count("loadrequests"), 1u);
    EXPECT_EQ(count("loadpreference"), 1u);
    EXPECT_EQ(window->calls, (std::vector<std::string>{"Hide", "Show"}));
    window->calls.clear();
  }
}

// The set name and the logon already held by the application go to loadpreference in this order,
// and the logon is not altered by the editing.
TEST_F(CrossTabEntry, AStoredRequestKeepsTheSetAndTheUser) {
  stored({{{"rq_name", text("XT ONE")}, {"rq_reqtype", text("Cross-Tab")}}});
  app->setProperty("cVXPref", text("SALESSET"));
  app->setProperty("UserLogon", text("BOB"));
  set("rq_name", text("XT ONE   "));
  entry("EDIT");
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(property(handed[0].request, "RequestName").substr(0, 6), "XT ONE");
  ASSERT_EQ(recorder->preference.size(), 2u);
  EXPECT_EQ(recorder->preference[0].asString(), "SALESSET");
  EXPECT_EQ(recorder->preference[1].asString(), "BOB");
  EXPECT_EQ(property(app, "UserLogon"), "BOB");
  EXPECT_EQ(count("loadrequests"), 1u);
  EXPECT_EQ(ManagerState::edOptbtn(), "DONE");
}

// The two failures differ in how far they get: an unknown name still opens the form set, with a
// null request, while a missing class gives one message and hands over nothing.
TEST_F(CrossTabEntry, WhatIsMissingStillEndsWithDone) {
  // A stored name the collection does not hold: the form set gets no request and says so itself.
  stored({{{"rq_name", text("XT ONE")}, {"rq_reqtype", text("Cross-Tab")}}});
  set("rq_name", text("NO SUCH"));
  entry("EDIT");
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_FALSE(handed[0].request);
  EXPECT_EQ(ManagerState::edOptbtn(), "DONE");
  // No form set class at all.
  shell::classes().remove("vxrepset_rdf");
  host->clearShown();
  entry("NEW");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("The workbench is not available yet"), std::string::npos) << messages()[0];
  EXPECT_NE(messages()[0].find("1999"), std::string::npos) << messages()[0];
  EXPECT_EQ(ManagerState::edOptbtn(), "DONE");
  // One load for each of the two entries, also for the one without a form set.
  EXPECT_EQ(count("loadrequests"), 2u);
}

// Called with no arguments, the function takes its verb from ManagerState alone.
TEST_F(CrossTabEntry, TheEditingEntryReachesItByName) {
  ASSERT_NE(rt::functions().find("VXXTBEDT"), nullptr);
  ManagerState::setOptbtn("NEW");
  std::vector<rt::CallArg> none;
  rt::functions().find("VXXTBEDT")->fn(none);
  EXPECT_EQ(handed.size(), 1u);
}

// ---- the procedures ----

class CrossTabProcedures : public CrossTabEntry {
 protected:
  // Each dictionary item serves one path through fnUpdateSample: Region is sorted by rank,
  // Unranked has no sort expression, Plain is not flagged for samples, Writes and Names hold
  // expressions with a side effect. The positions are used too: record 1 is Region, record 3 is
  // Plain.
  CrossTabProcedures() {
    set("pf_rmdtype", text("Native"));
    set("lb_xtbchval", text("Choose a Value"));
    sample({{"East", 30}, {"West", 10}, {"North", 20}});
    // The data file is named after the table in small letters, so SAMPLE leads to sample.dbf,
    // which sample() writes, and GONE to gone.dbf, which is not made.
    auto item = [this](const char* name, const char* field, const char* type, const char* expr, bool samples,
                       const char* sort = "", const char* table = "SAMPLE") {
      return Row{{"rdi_name", text(name)},       {"rdi_fldnam", text(field)},
                 {"rdi_fldtyp", text(type)},     {"rdi_rptexp", Value::memo(expr)},
                 {"rdi_srtexp", Value::memo(sort)}, {"rdi_alias1", text(table)},
                 {"rdi_file1", Value::memo(dir.file(rt::chars::lower(table) + ".dbf"))}, {"rdi_xtsamp", flag(samples)}};
    };
    // A data table that does not open: its file is missing and the user does not find it.
    const std::string items = dir.file("ditems.dbf");
    model::testing::makeSystemTable(items, systables::dataItemTable(),
                                    {item("Region", "region", "C", "region", true, "rank"),
                                     item("Paid", "paid", "L", "paid", true),
                                     item("Plain", "region", "C", "region", false),
                                     item("Unranked", "region", "C", "region", true),
                                     item("Writes", "region", "C", "region + kvtest_write()", true),
                                     item("Names", "region", "C", "region + STR(ADIR(files, '*'))", true),
                                     item("Missing table", "region", "C", "region", true, "", "GONE")},
                                    true);
    rt::UseOptions o;
    o.alias = "Rpt_Ditem";
    o.area = 0;
    rt::session().use(items, o);
    // Leaves written.txt as a trace, so that AxisSamples can tell whether the expression of Writes
    // was run.
    rt::functions().add({"kvtest_write", 0, 0, [this](std::vector<rt::CallArg>&) {
                           std::ofstream(dir.file("written.txt")) << "x";
                           return text("");
                         }});
  }
  // The sample table SAMPLE: a region and its rank per row; a row "" stands for an empty region.
  void sample(const std::vector<std::pair<const char*, double>>& rows) {
    // The file is written anew, so an open SAMPLE has to be closed first.
    if (rt::WorkArea* a = rt::session().find("SAMPLE")) rt::session().close(a->number());
    std::vector<Row> records;
    for (const auto& [region, rank] : rows) records.push_back({{"region", text(region)}, {"rank", num(rank)}});
    model::testing::makeTable(dir.file("sample.dbf"), "SAMPLE",
                              {shell::testing::fieldDef("region", 'C', 8), shell::testing::fieldDef("rank", 'N', 3)},
                              records);
    // The table is still open after makeTable. It is closed here so that an open SAMPLE later on
    // can only come from the procedures under test.
    rt::session().close(rt::session().byAlias("SAMPLE").number());
  }
  // The slots of fld_key are row, column and value; the default value is the text of lb_xtbchval,
  // which stands for nothing chosen.
  void keys(const char* row, const char* column, const char* value = "Choose a Value") {
    RequestValues().setArray("fld_key", {text(row), text(column), text(value)});
  }
  static std::string list(const char* name) {
    std::string out;
    const rt::Array& a = rt::current().names().array(name);
    for (size_t i = 1; i <= a.size(); ++i) out += (i > 1 ? "|" : "") + model::testing::shown(a.at(i));
    return out;
  }
};

// An item not chosen refuses without a message, and a missing value item matters only when the
// calculation is not Count. The same item in two places refuses with a message, and "Region"
// equals "region " there, as case and trailing blanks do not count.
TEST_F(CrossTabProcedures, TheItemCheck) {
  struct Case {
    const char* row;
    const char* column;
    const char* value;
    const char* aggregate;
    bool ok;
    bool message;
  } cases[] = {
      {"Region", "Paid", "Price", "Sum", true, false},
      {"Region", "Paid", "Choose a Value", "Count", true, false},
      {"Region", "Choose a Value", "Price", "Sum", false, false},
      {"Region", "Paid", "Choose a Value", "Sum", false, false},
      {"Region", "region ", "Price", "Sum", false, true},
      {"Region", "Paid", "Paid", "Sum", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + "/" + c.column + "/" + c.value + "/" + c.aggregate);
    keys(c.row, c.column, c.value);
    set("fld_agtype", text(c.aggregate));
    host->clearShown();
    EXPECT_EQ(fnCheckIt(), c.ok);
    ASSERT_EQ(messages().size(), c.message ? 1u : 0u);
    if (c.message) {
      EXPECT_NE(messages()[0].find("Row and column contents must b"), std::string::npos);
    }
  }
}

// Only row and column matter here: the first call passes with no value chosen. A number in the
// column slot is refused rather than raising an error.
TEST_F(CrossTabProcedures, TheLooseItemCheckRefusesWhatIsNotTextOrTheSame) {
  keys("Region", "Paid");
  EXPECT_TRUE(fnValXtab());
  keys("Region", "Region");
  EXPECT_FALSE(fnValXtab());
  RequestValues().setArray("fld_key", {text("Region"), num(2), text("")});
  EXPECT_FALSE(fnValXtab());
}

// Filling the names must leave no trace of the lookup: the selected area, the order and the record
// are set on purpose beforehand and must be the same afterwards.
TEST_F(CrossTabProcedures, NamesAreFilledAndThePositionKept) {
  RequestValues v;
  for (const char* a : {"fld_name", "srt_name", "srt_key", "srt_avlkey"}) v.fillArray(a, 3, text(""));
  // srt_name gets two elements against three in the other arrays. fnStuffName(3) must therefore
  // stay away from it, and it leaves the third sort keys blank as well.
  v.fillArray("srt_name", 2, text(""));
  keys("Region", "Paid", "Unranked");
  rt::WorkArea& items = rt::session().byAlias("Rpt_Ditem");
  rt::session().select(items.number());
  items.setOrder("rdi_fldnam");
  items.goTo(3);
  for (int n : {1, 2, 3}) EXPECT_TRUE(fnStuffName(n));
  EXPECT_EQ(list("fld_name"), "region|paid|region");
  EXPECT_EQ(list("srt_name"), "region|paid");
  EXPECT_EQ(list("srt_key"), "Region|Paid|");
  EXPECT_EQ(list("srt_avlkey"), "Region|Paid|");
  EXPECT_EQ(rt::session().selected(), items.number());
  EXPECT_EQ(rt::chars::upper(items.order().name()), "RDI_FLDNAM");
  EXPECT_EQ(items.recno(), 3u);
}

// Samples are read from the table only for a flagged item whose expression has no side effect, and
// three different non-empty values are needed. Otherwise the axis gets its defaults, 1 to 3 for X
// and One to Three for Y; the logical item Paid gets Yes and No instead. fnUpdateSample returns
// true whichever way it went.
TEST_F(CrossTabProcedures, AxisSamples) {
  // In the Region case for X, East occurs with rank 30 and later with rank 1. The first one
  // counts, giving West 10, North 20, East 30; the later one would have put East in front. The
  // empty region of rank 5 is left out.
  struct Case {
    const char* item;
    const char* axis;
    std::vector<std::pair<const char*, double>> rows;
    const char* samples;
    const char* message;  // "" for none
  } cases[] = {
      {"Paid", "X", {}, "Yes|No |   ", ""},
      {"Plain", "X", {}, "1|2|3", ""},
      {"Missing", "Y", {}, "One  |Two  |Three", ""},
      // Two distinct non-empty values among blanks and repeats.
      {"Region", "Y", {{"East", 1}, {"", 2}, {"East", 3}, {"West", 4}}, "One  |Two  |Three", "Not enough data to sample..."},
      {"Region", "X", {{"East", 30}, {"West", 10}, {"", 5}, {"East", 1}, {"North", 20}}, "West    |North   |East    ", ""},
      // Without a sort expression the values keep the order they were found in; values are as the table
      // holds them.
      {"Unranked", "X", {{"East", 30}, {"West", 10}, {"North", 20}}, "East    |West    |North   ", ""},
      {"Writes", "X", {{"East", 30}, {"West", 10}, {"North", 20}}, "1|2|3", "Unable to display sample data!"},
      {"Names", "Y", {{"East", 30}, {"West", 10}, {"North", 20}}, "One  |Two  |Three", "Unable to display sample data!"},
      {"Missing table", "X", {}, "1|2|3", "Unable to display sample data!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    if (!c.rows.empty()) sample(c.rows);
    // The item goes into both the row and the column slot, so either axis finds it.
    keys(c.item, c.item);
    host->clearShown();
    EXPECT_TRUE(fnUpdateSample(c.axis));
    EXPECT_EQ(list(std::string(c.axis) == "X" ? "fld_sampx" : "fld_sampy"), c.samples);
    if (*c.message) {
      ASSERT_EQ(messages().size(), 1u) << messages()[0];
      EXPECT_NE(messages()[0].find(c.message), std::string::npos) << messages()[0];
    } else {
      EXPECT_TRUE(messages().empty()) << messages().front();
    }
    // The expressions must be refused without being run: Writes would have made the file, and ADIR
    // in Names would have filled an array called files.
    EXPECT_FALSE(std::filesystem::exists(dir.file("written.txt")));
    EXPECT_FALSE(rt::current().names().exists("files"));
    // fnUpdateSample leaves the table it opened open; in real use the closing falls to vxxtbedt,
    // as a test further down shows.
    if (rt::WorkArea* a = rt::session().find("SAMPLE")) rt::session().close(a->number());
  }
}

// With pf_rmdtype set to SQL SERVER the table is not even opened, and as this is no failure there
// is no message.
TEST_F(CrossTabProcedures, SamplesWithoutNativeDataAreTheDefaults) {
  set("pf_rmdtype", text("SQL SERVER"));
  keys("Region", "Region");
  host->clearShown();
  fnUpdateSample("X");
  EXPECT_EQ(list("fld_sampx"), "1|2|3");
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(rt::session().find("SAMPLE"), nullptr);
}

TEST_F(CrossTabProcedures, TheEntryClosesTheTablesOpenedForSamples) {
  keys("Region", "Unranked");
  // Needed as proof: without it the test would also pass if fnUpdateSample had never opened the
  // table.
  bool openMeanwhile = false;
  formSet([&](Handed&) {
    fnUpdateSample("X");
    openMeanwhile = rt::session().find("SAMPLE") != nullptr;
  });
  entry("NEW");
  EXPECT_TRUE(openMeanwhile);
  EXPECT_EQ(rt::session().find("SAMPLE"), nullptr);
  // Also when the form set ends in an error.
  formSet([&](Handed&) {
    fnUpdateSample("X");
    throw rt::Error::withMessage(rt::err::InvalidArgument, "broken");
  });
  // The tables have to be closed on the way out of the exception too, and the error must still
  // reach the caller.
  EXPECT_THROW(entry("NEW"), rt::Error);
  EXPECT_EQ(rt::session().find("SAMPLE"), nullptr);
}

// Count needs no value item. The other four need one, and without it they carry a leading
// backslash, by which FoxPro lists show an entry as disabled.
TEST_F(CrossTabProcedures, WhileTheEditorIsOpenTheCalculationWordsAreThere) {
  struct Case {
    bool valueItem;
    const char* view;
    const char* words;
  } cases[] = {
      {false, "", "Count|\\Sum|\\Average|\\Minimum|\\Maximum"},
      {true, "", "Count|Sum|Average|Minimum|Maximum"},
      {true, "EAST", "Count|\\Sum|\\Average|\\Minimum|\\Maximum"},  // the only value item is not in the view
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    rt::WorkArea& items = rt::session().byAlias("Rpt_Ditem");
    items.goTo(1);
    items.replace("rdi_xtcalc", flag(c.valueItem));
    // With EAST in rdi_views the item counts while rq_view is blank and drops out when rq_view is
    // EAST.
    items.replace("rdi_views", Value::memo("EAST"));
    set("rq_view", text(c.view));
    std::string shown;
    // Read inside the form set, since the array is gone once the entry returns.
    formSet([&](Handed&) { shown = list("gaAgtypes"); });
    entry("NEW");
    EXPECT_EQ(shown, c.words);
    EXPECT_FALSE(rt::current().names().exists("gaAgtypes")) << "only while the editor is open";
  }
}

// The second line holds the template, then Fit to Page, then the programs after "=>" with their
// trailing blanks removed. A graph has no such line, though the line break stays. "<Default
// Printer>" brings in the name from pf_userprn, whereas a blank out_printr gives "Not Defined".
TEST_F(CrossTabProcedures, TheOutputSummary) {
  struct Case {
    const char* what;
    Row values;
    const char* summary;
  } cases[] = {
      {"a report to the default printer",
       {{"out_type", text("Report-Columns")}, {"out_sendto", text("Printer")}, {"out_printr", text("<Default Printer>")}},
       "Report to Printer Default (P)\nLayout Template: Presentation"},
      {"fit to page, no printer named",
       {{"out_type", text("Report-Columns")}, {"out_sendto", text("Printer")}, {"out_printr", text("")},
        {"out_fit2pg", flag(true)}},
       "Report to Printer Default (Not Defined)\nLayout Template: Presentation, Fit to Page"},
      {"a graph",
       {{"out_type", text("Graph")}, {"out_sendto", text("Screen")}},
       "Graph\n"},
      {"programs",
       {{"out_type", text("Report-Columns")}, {"out_sendto", text("Screen")}, {"out_b4sql", text("BEFORE ")},
        {"out_aftout", text("AFTER")}},
       "Report to Screen\nLayout Template: Presentation => BEFORE, AFTER"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The settings the cases play with are reset first, so that each case lists only what matters
    // to it and takes nothing over from the one before.
    for (const char* name : {"out_frx", "out_printr", "out_b4sql", "out_aftsql", "out_aftout", "out_file"})
      set(name, text(""));
    set("out_fit2pg", flag(false));
    set("out_style", text("Presentation"));
    set("pf_userprn", text("P"));
    for (const auto& [name, v] : c.values) set(name.c_str(), v);
    EXPECT_EQ(xtb_dspout(), c.summary);
  }
}

TEST_F(CrossTabProcedures, TextIsFittedInCourierWidths) {
  // Courier 9 is 7.2 pixels a character, the window's Arial 9 averages 6: ten characters measure 12.
  EXPECT_DOUBLE_EQ(crosstab::ScreenWidth("ABCDEFGHIJ"), 12);
  // 6 units of 6 pixels make 36 pixels, which hold 36 / 7.2 = 5 characters; ABC needs 21.6 pixels
  // and stays whole.
  EXPECT_EQ(Trim2Size("ABCDEFGHIJ", 6), "ABCDE");
  EXPECT_EQ(Trim2Size("ABC", 6), "ABC");
  EXPECT_EQ(Trim2Size("ABC", 0), "");
}

TEST_F(CrossTabProcedures, ThePictureOfAnItemWithoutOne) {
  // A dictionary whose picture field is twelve characters wide.
  rt::session().close(rt::session().byAlias("Rpt_Ditem").number());
  model::testing::makeTable(dir.file("narrow.dbf"), "Rpt_Ditem",
                            {shell::testing::fieldDef("rdi_name", 'C', 28), shell::testing::fieldDef("rdi_otpict", 'C', 12)},
                            {{{"rdi_name", text("Code")}, {"rdi_otpict", text(" @! ")}}, {{"rdi_name", text("Name")}}});
  EXPECT_EQ(sample_pict("Code"), "@!");
  // Without a picture the answer is one X for each character of the field's width; the name is
  // found in spite of small letters and a trailing blank. An unknown item gives an empty text.
  EXPECT_EQ(sample_pict("name "), "XXXXXXXXXXXX");
  EXPECT_EQ(sample_pict("Other"), "");
}

}  // namespace
}  // namespace editor
