// The one-line output and layout descriptions over the request values, as a table of requests, and
// the description reached by name as the batch status message reaches it.

#include "editor/descriptions.h"

#include <gtest/gtest.h>

#include "../model/fixtures.h"
#include "../shell/tempdir.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "shell/values.h"

namespace editor {
namespace {

using rt::Value;

// Gives each test a fresh runtime, a style table and a known set of request settings. The
// descriptions take no arguments: they read the settings by name and look at the open Rpt_Style
// table, so a test writes settings, calls the function and compares the text.
class Descriptions : public ::testing::Test {
 protected:
  Descriptions() {
    // One style of each sort, since the output description treats them differently: with the
    // graphical "Presentation" the printer is not named, with the character style "Plain" it is.
    model::testing::makeTable(dir.file("styles.dbf"), "Rpt_Style", model::testing::fieldsOf(systables::styleTable()),
                              {{{"style_name", Value::text("Presentation")}, {"character", Value::logical(false)}},
                               {{"style_name", Value::text("Plain")}, {"character", Value::logical(true)}}});
    reset();
  }
  // A request with every output value empty.
  void reset() {
    for (const char* name : {"out_type", "out_frx", "out_detsum", "out_sendto", "out_printr", "out_style", "out_file",
                             "out_b4gen", "out_b4sql", "out_aftsql", "out_aftout"})
      shell::setSetting(name, Value::text(""));
    shell::setSetting("out_fit2pg", Value::logical(false));
    shell::setSetting("pg_lbxpdrv", Value::logical(true));
    // The trailing blanks are deliberate: the default printer case expects "LaserJet 4" without
    // them.
    shell::setSetting("pf_userprn", Value::text("LaserJet 4   "));
    shell::setSetting("pf_frxdir", Value::text(dir.path() + "/"));
    shell::setSetting("pf_outdir", Value::text(dir.path() + "/"));
  }
  // The constructor body needs both members: the runtime for the table and the settings, the
  // folder for the paths.
  rt::TestRuntime t;
  shell::testing::TempDir dir;
};

struct OutputCase {
  const char* what;
  // Pairs of setting name and value, written as text on top of reset(). A logical setting such as
  // out_fit2pg cannot be given here.
  std::vector<std::pair<const char*, const char*>> values;
  const char* expected;
};

// The text is put together from the kind of output, the layout, "Totals Only", the destination and
// the programs. "Summary" and "NO ZERO" both give "Totals Only", while "Detail" adds nothing. With
// a character style, "<Default Printer>" stands for the one in pf_userprn, and an empty name or
// "Not Defined" gives "Default (Not Defined)". Programs follow " => ", trimmed and parted by
// commas, so " PREP" and "MAIL" end as "PREP, MAIL". The path limit is 33 characters: at 34 the
// folders OUT and REPORTS shrink to "...", while the drive, the last folder and the file name
// stay.
TEST_F(Descriptions, OutputDescriptionOfEachKindOfRequest) {
  const std::vector<OutputCase> cases = {
      {"detail columns to the screen",
       {{"out_type", "Report-Columns"}, {"out_detsum", "Detail"}, {"out_sendto", "Screen"}},
       "Columnar Report To Screen"},
      {"graphical summary master/detail to the printer",
       {{"out_type", "Report-Master/Detail-Page Headings"},
        {"out_detsum", "Summary"},
        {"out_sendto", "Printer"},
        {"out_style", "Presentation"},
        {"out_printr", "HP"}},
       "Master/Detail Report w/Page Headings Totals Only To Printer"},
      {"spreadsheet to a file with an after-output program",
       {{"out_type", "Spreadsheet-Excel (XLS) -- File Only"},
        {"out_sendto", "File..."},
        {"out_file", "C:\\OUT\\SALES.XLS"},
        {"out_aftout", "NOTIFY "}},
       "Spreadsheet-Excel (XLS) -- File Only To File C:\\OUT\\SALES.XLS => NOTIFY"},
      {"cursor", {{"out_type", "Data-Cursor"}, {"out_sendto", "None"}}, "Data-Cursor"},
      {"group headings, custom layout, cross-tab totals",
       {{"out_type", "Report-Master/Detail"}, {"out_detsum", "NO ZERO"}, {"out_frx", "C:\\L\\SALES.FRX"}, {"out_sendto", "Screen"}},
       "Master/Detail Report w/Group Headings C:\\L\\SALES.FRX Totals Only To Screen"},
      {"labels without a custom layout to a named printer",
       {{"out_type", "Labels-Avery 5160"}, {"out_sendto", "Printer"}, {"out_style", "Plain"}, {"out_printr", "Zebra"}},
       "System Generated Labels-Avery 5160 To Printer Zebra"},
      {"character layout to the default printer",
       {{"out_type", "Report-Columns"}, {"out_detsum", "Detail"}, {"out_sendto", "Printer"}, {"out_style", "Plain"},
        {"out_printr", "<Default Printer>"}},
       "Columnar Report To Printer LaserJet 4"},
      {"character layout and no printer",
       {{"out_type", "Report-Columns"}, {"out_detsum", "Detail"}, {"out_sendto", "Printer"}, {"out_style", "Plain"}},
       "Columnar Report To Printer Default (Not Defined)"},
      {"character layout and the printer not defined",
       {{"out_type", "Report-Columns"}, {"out_detsum", "Detail"}, {"out_sendto", "Printer"}, {"out_style", "Plain"},
        {"out_printr", "Not Defined"}},
       "Columnar Report To Printer Default (Not Defined)"},
      {"graph to a file: no destination, but the path",
       {{"out_type", "Graph-Bar"}, {"out_sendto", "File..."}, {"out_file", "C:\\G\\CHART.PNG"}},
       "Graph-Bar C:\\G\\CHART.PNG"},
      {"before-query and after-output programs",
       {{"out_type", "Data-Cursor"}, {"out_sendto", "None"}, {"out_b4sql", " PREP"}, {"out_aftout", "MAIL"}},
       "Data-Cursor => PREP, MAIL"},
      {"a path of 33 characters stays whole",
       {{"out_type", "Text"}, {"out_sendto", "File..."}, {"out_file", "C:\\OUT\\REPORTS\\Q1\\SALESBY1234.TXT"}},
       "Text To File C:\\OUT\\REPORTS\\Q1\\SALESBY1234.TXT"},
      {"a path of 34 characters is shortened",
       {{"out_type", "Text"}, {"out_sendto", "File..."}, {"out_file", "C:\\OUT\\REPORTS\\Q1\\SALESBY12345.TXT"}},
       "Text To File C:\\...\\Q1\\SALESBY12345.TXT"},
  };
  for (const OutputCase& c : cases) {
    // A case names just the settings it needs, so what the previous one left must go first.
    // Without this the cursor case would still carry the NOTIFY program of the spreadsheet before
    // it and end in "=> NOTIFY".
    reset();
    for (const auto& [name, v] : c.values) shell::setSetting(name, Value::text(v));
    // The check does not stop the loop, so one run reports each failing case by its description.
    EXPECT_EQ(vxdspout(), c.expected) << c.what;
  }
}

TEST_F(Descriptions, LayoutDescription) {
  // The style name comes from the table's current record and not from out_style, which reset()
  // left empty. Moving the record pointer would change the expected text.
  rt::WorkArea& styles = rt::session().byAlias("Rpt_Style");
  styles.goTop();  // the request's style, as the caller positions it
  shell::setSetting("out_type", Value::text("Report-Columns"));
  EXPECT_EQ(vxdsptyp(), "Layout Template: Presentation");
  // This stays on for the rest of the test, so the two checks after the next one also show that a
  // custom layout and a spreadsheet do not mention fitting to the page.
  shell::setSetting("out_fit2pg", Value::logical(true));
  EXPECT_EQ(vxdsptyp(), "Layout Template: Presentation, Fit to Page");
  shell::setSetting("out_type", Value::text("Labels-Avery 5160"));
  shell::setSetting("out_frx", Value::text("ADDR.LBX"));
  EXPECT_EQ(vxdsptyp(), "Layout Template: Custom Layout");
  // A spreadsheet has no layout to describe, and the answer is empty even though out_frx still
  // names ADDR.LBX.
  shell::setSetting("out_type", Value::text("Spreadsheet-Excel (XLS)"));
  EXPECT_EQ(vxdsptyp(), "");
}

TEST_F(Descriptions, ReachedByName) {
  shell::setSetting("out_type", Value::text("Data-Cursor"));
  // Both routines are called with no arguments, but the call takes a list by reference, so an
  // empty one has to exist.
  std::vector<rt::CallArg> none;
  const rt::FunctionInfo* out = rt::functions().find("VXDSPOUT");
  const rt::FunctionInfo* typ = rt::functions().find("VXDSPTYP");
  // Stops here if either name is not registered, because the pointers are followed next.
  ASSERT_TRUE(out && typ);
  EXPECT_EQ(out->fn(none).asString(), "Data-Cursor");
  // Empty because a cursor has no layout, not because the call failed.
  EXPECT_EQ(typ->fn(none).asString(), "");
}

}  // namespace
}  // namespace editor
