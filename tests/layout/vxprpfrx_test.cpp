// The layout preparation of a run: which runs prepare a layout, the generators of a request without a
// custom one, the platform of a custom layout and its conversion, and the print settings it completes.

#include <gtest/gtest.h>

#include <memory>

#include "../shell/tempdir.h"
#include "genfixture.h"
#include "layout/vxprpfrx.h"
#include "query/runservices.h"
#include "reports/layout.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {
namespace {

using rt::Value;

// Runs vxprpfrx over a table of requests and checks which generator it calls, whether it converts
// a custom layout and which settings it leaves behind. Each Case holds the inputs and the expected
// values, writeCustom puts a layout of the wanted platforms on disk, and the PrepareSteps
// callbacks take the place of the generators and the transporter and record their calls. Two
// further tests cover the style row a generator sees and the entry in the query engine's table.
enum class Custom { None, DosAndWindows, MacOnly, DosOnly, NoPlatformColumn, WindowsOnly };

// The defaults describe a columns report to the screen without a custom layout, so a row names
// only what differs. Designated initializers must follow the order of declaration, so moving a
// field here can break the rows.
struct Case {
  const char* name;
  const char* type = "Report-Columns";
  const char* option = "";
  const char* sendto = "Screen";
  Custom custom = Custom::None;
  bool crossTab = false;
  double width = 0;        // gapsettings[2] before
  bool generatorOk = true;
  // 1 lets the run go on; 0 makes vxprpfrx return false, as in "mac only, conversion fails".
  int transported = 1;     // the transporter's result
  // Expected:
  bool result = true;
  const char* generated = "";  // "report", "label" or ""
  // Rows whose custom layout has only DOS records, or no PLATFORM column, expect 1 instead of 2.
  int platform = 2;            // gnrptpform, -1 untouched
  bool converted = false;
  // gapsettings[2] afterwards. The DOS header of a custom report fills it only when it was 0: 0
  // becomes 80, but 120 stays 120. Labels and cross-tabs keep their 0 even with a DOS header.
  double widthAfter = 0;
  // gapsettings[5] afterwards: 1 when a layout was prepared, 0 when the preparation was skipped or
  // failed.
  double paperAfter = 1;
};

// Writes a custom layout of the given platforms; a DOS header is 80 wide and 66 high.
void writeCustom(const std::string& path, Custom kind) {
  auto dos = [] {
    rpt::Layout l = rpt::Layout::create(rpt::Layout::Kind::Report, "DOS");
    for (rpt::LayoutRecord& r : l.records())
      if (r.objtype == rpt::obj::Header) r.width = 80, r.height = 66;
    return l;
  };
  rpt::Layout l;
  switch (kind) {
    case Custom::DosAndWindows: {
      l = rpt::Layout::create(rpt::Layout::Kind::Report, "WINDOWS");
      // Held in a named value because before C++23 a range-for directly over dos().records() would
      // refer into a temporary that is already destroyed.
      const rpt::Layout character = dos();
      for (const rpt::LayoutRecord& r : character.records()) l.records().push_back(r);
      break;
    }
    case Custom::MacOnly: l = rpt::Layout::create(rpt::Layout::Kind::Report, "MAC"); break;
    case Custom::WindowsOnly: l = rpt::Layout::create(rpt::Layout::Kind::Report, "WINDOWS"); break;
    case Custom::DosOnly: l = dos(); break;
    case Custom::NoPlatformColumn: {
      rt::session().createTable(path, {rt::FieldDef{.name = "OBJTYPE", .type = 'N', .width = 2}, rt::FieldDef{.name = "WIDTH", .type = 'N', .width = 9, .decimals = 3}});
      rt::session().close(rt::session().selected());
      // Returns instead of breaking, since the save below would write the empty layout `l` over
      // the table just made.
      return;
    }
    case Custom::None: return;
  }
  l.save(path);
}

TEST(Vxprpfrx, PreparesTheLayoutOfARun) {
  const Case cases[] = {
      {.name = "count run", .option = "COUNT", .platform = -1, .paperAfter = 0},
      {.name = "sql run", .option = "SQL-SHOW", .platform = -1, .paperAfter = 0},
      {.name = "filter string run", .option = "FILTER STRING", .platform = -1, .paperAfter = 0},
      {.name = "count run to Vantoris", .option = "COUNT", .sendto = "VANTORIS", .generated = "report"},
      {.name = "data output", .type = "Data-Array", .platform = -1, .paperAfter = 0},
      {.name = "report", .generated = "report"},
      {.name = "label", .type = "Labels-Address", .generated = "label"},
      {.name = "failed generator", .generatorOk = false, .result = false, .generated = "report", .paperAfter = 0},
      {.name = "cross-tab", .crossTab = true, .width = 0},
      {.name = "dos and windows", .custom = Custom::DosAndWindows, .widthAfter = 80},
      {.name = "dos and windows, width set", .custom = Custom::DosAndWindows, .width = 120, .widthAfter = 120},
      {.name = "windows only", .custom = Custom::WindowsOnly},
      {.name = "mac only", .custom = Custom::MacOnly, .converted = true},
      {.name = "mac only, conversion fails", .custom = Custom::MacOnly, .transported = 0, .result = false,
       .converted = true, .paperAfter = 0},
      {.name = "dos only", .custom = Custom::DosOnly, .platform = 1, .widthAfter = 80},
      {.name = "no platform column", .custom = Custom::NoPlatformColumn, .platform = 1},
      {.name = "label with dos header", .type = "Labels-Address", .custom = Custom::DosAndWindows},
      {.name = "cross-tab with dos header", .custom = Custom::DosAndWindows, .crossTab = true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Runtime, host and directory are new for each case, so no setting or file of one row reaches
    // the next.
    rt::TestRuntime t;
    auto host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    rt::session().createCursor("VXMSGSVC", testing::fieldsOf(systables::messageTable()));
    shell::testing::TempDir dir;
    const std::string file = dir.file("RUN.FRX");
    writeCustom(file, c.custom);
    // out_frx says whether the request has a custom layout, while ed_frxname is the file worked
    // on. gnrptpform starts at -1, a value no preparing row expects, so a run that skips the
    // preparation can be told from one that sets the platform.
    for (auto [name, value] : std::initializer_list<std::pair<const char*, Value>>{
             {"out_type", Value::text(c.type)}, {"run_opt", Value::text(c.option)},
             {"out_sendto", Value::text(c.sendto)},
             {"out_frx", Value::text(c.custom == Custom::None ? "" : "CUSTOM.FRX")},
             {"out_style", Value::text("Presentation")}, {"glxtab", Value::logical(c.crossTab)},
             {"ed_frxname", Value::text(file)}, {"lccurpform", Value::text("")}, {"gnrptpform", Value::number(-1)},
             {"pg_tranopt", Value::logical(false)}})
      shell::setSetting(name, value);
    rt::Array& settings = rt::current().names().dimension("gapsettings", 6);
    // Element 5 starts at 0, so a 1 found there after the call was set by the run itself.
    settings.fill(Value::number(0));
    settings.at(2) = Value::number(c.width);

    std::string generated;
    bool converted = false;
    PrepareSteps steps;
    // Returns the outcome the row asks for; a false from here has to come back as the result of
    // vxprpfrx.
    steps.report = [&](const std::string& f, const std::string&) {
      generated = "report";
      EXPECT_EQ(f, file);
      return c.generatorOk;
    };
    steps.label = [&](const std::string&, const std::string&) {
      generated = "label";
      return c.generatorOk;
    };
    steps.transport = [&](const std::string& f) {
      converted = true;
      EXPECT_EQ(f, file);
      return c.transported;
    };
    EXPECT_EQ(vxprpfrx(steps), c.result);
    EXPECT_EQ(generated, c.generated);
    EXPECT_EQ(converted, c.converted);
    if (c.platform >= 0) EXPECT_EQ(shell::numberSetting("gnrptpform"), c.platform);
    else EXPECT_EQ(shell::numberSetting("gnrptpform"), -1);
    EXPECT_EQ(settings.at(2).asNumber(), c.widthAfter);
    EXPECT_EQ(settings.at(5).asNumber(), c.paperAfter);
    // Only a failed conversion is checked for a message, which must name the file. The assertion
    // comes first because back() on an empty list is undefined.
    if (!c.result && c.converted) {
      auto shown = host->texts(rt::Shown::Kind::Message);
      ASSERT_FALSE(shown.empty());
      EXPECT_NE(shown.back().find(file), std::string::npos) << shown.back();
    }
  }
}

// The generators take their fonts from the style table's current row, which the first run of a session
// has not moved yet: the preparation puts it on the request's style (the report set's for "Default").
TEST(Vxprpfrx, TheGeneratorFindsTheRequestsStyle) {
  rt::TestRuntime t;
  t->setHost(std::make_shared<rt::ScriptedHost>());
  rt::Session& s = rt::session();
  rt::WorkArea& styles = s.createCursor("Rpt_Style", {rt::FieldDef{.name = "STYLE_NAME", .type = 'C', .width = 40},
                                                      rt::FieldDef{.name = "CHARACTER", .type = 'L', .width = 1}});
  for (const char* name : {"Character", "Ledger", "Presentation"}) {
    styles.appendBlank();
    styles.replace("STYLE_NAME", Value::text(name));
    styles.replace("CHARACTER", Value::logical(std::string(name) == "Character"));
  }
  // Leaves the table on Character, the first row, so Presentation can be seen below only if the
  // preparation moves the pointer.
  styles.goTop();
  rt::WorkArea& result = s.createCursor("RESULT", {rt::FieldDef{.name = "X", .type = 'C', .width = 1}});
  // out_style and lb_defstyle are both "Default", so the style has to come from pf_style, which is
  // Presentation.
  for (auto [name, value] : std::initializer_list<std::pair<const char*, Value>>{
           {"out_type", Value::text("Report-Columns")}, {"run_opt", Value::text("")},
           {"out_sendto", Value::text("Screen")}, {"out_frx", Value::text("")}, {"out_style", Value::text("Default")},
           {"lb_defstyle", Value::text("Default")}, {"pf_style", Value::text("Presentation")},
           {"glxtab", Value::logical(false)}, {"ed_frxname", Value::text("RUN.FRX")}})
    shell::setSetting(name, value);
  rt::current().names().dimension("gapsettings", 6).fill(Value::number(0));
  std::string seen;
  int selected = 0;
  PrepareSteps steps;
  // Looks at the row and the selected work area while the generator is being called, since that is
  // when it depends on them.
  steps.report = [&](const std::string&, const std::string&) {
    seen = s.find("Rpt_Style")->get("STYLE_NAME").asString();
    selected = s.selected();
    return true;
  };
  EXPECT_TRUE(vxprpfrx(steps));
  // STYLE_NAME is 40 wide, so the value is trimmed of its padding before the comparison.
  EXPECT_EQ(shell::text::trimRight(seen), "Presentation");
  EXPECT_EQ(selected, result.number()) << "the result stays selected for the generator";
}

// The query engine reaches the preparation through its table, and its result stops a run.
TEST(Vxprpfrx, FillsTheQueryEnginesTable) {
  ASSERT_TRUE(query::runServices().vxprpfrx);
  rt::TestRuntime t;
  t->setHost(std::make_shared<rt::ScriptedHost>());
  // Data output needs no layout, so the call succeeds with no gapsettings or style table set up
  // here.
  shell::setSetting("out_type", Value::text("Data-Array"));
  EXPECT_TRUE(query::vxprpfrx());
}

}  // namespace
}  // namespace layout
