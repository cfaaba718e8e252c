// Editing a layout in the designer, with a scripted designer that reads and saves the layout through the
// layout-file API: the name rule, the data environment during and after the edit, the sample and preview
// values, the label designer, character and older-format layouts, and the change test.

#include "output/vxmodrpt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include "../shell/shellfixture.h"
#include "reports/layout.h"
#include "runtime/error.h"
#include "runtime/session/session.h"
#include "shell/values.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using rt::Answer;
using rt::Value;

const char* kProperties = "Top = 0\r\nLeft = 0\r\nAutoOpenTables = .T.\r\nAutoCloseTables = .T.\r\nName = \"DE\"\r\n";

// What the scripted designer saw while it was open.
struct Seen {
  int opened = 0;
  DesignRequest request;
  std::string properties;  // the data environment as the designer found it
  bool environ = true;
  std::map<std::string, std::optional<Value>> values;  // asked-for names: their values, if they existed
  std::string selectedAlias;
  std::string firepop;
};

class ModifyLayout : public shell::testing::ShellFixture {
 protected:
  ModifyLayout() {
    set("vx_wait", Value::number(1));
    set("pg_loadlibs", Value::logical(false));
    set("pg_firepop", Value::text("ALL"));
    set("pg_fltlbl", Value::text("Filter:"));
    set("rq_optbtn", Value::text("RUN"));
    previous = setLayoutDesigner([this](const DesignRequest& r) { design(r); });
  }
  ~ModifyLayout() override {
    setLayoutDesigner(previous);
    fs::current_path(home);
  }

  void design(const DesignRequest& r) {
    ++seen.opened;
    seen.request = r;
    rpt::Layout l = rpt::Layout::open(r.file);
    for (const auto& rec : l.records()) {
      if (rec.objtype == rpt::obj::DataEnvironment) seen.properties = rec.expr;
      if (rec.objtype == rpt::obj::Header) seen.environ = rec.environ;
    }
    for (auto& [name, v] : seen.values) {
      const rt::Variable* var = t->names().find(name);
      v = var ? std::optional<Value>(var->value) : std::nullopt;
    }
    rt::Session& s = rt::session();
    seen.selectedAlias = s.current().used() ? s.current().alias() : "";
    seen.firepop = shell::textSetting("pg_firepop");
    if (edit) edit(l, r.file);
  }

  // A report layout as the generator leaves it: a header that restores its environment and a data
  // environment record.
  std::string sampleLayout(const std::string& name, const std::string& properties = kProperties, bool older = false,
                           rpt::Layout::Kind kind = rpt::Layout::Kind::Report) {
    rpt::Layout l = rpt::Layout::create(kind);
    l.records().front().environ = true;
    rpt::LayoutRecord de;
    de.objtype = rpt::obj::DataEnvironment;
    de.expr = properties;
    l.records().push_back(de);
    std::string path = dir.file(name);
    l.save(path, older);
    return path;
  }

  static const rpt::LayoutRecord& dataEnvironment(const rpt::Layout& l) {
    for (const auto& r : l.records())
      if (r.objtype == rpt::obj::DataEnvironment) return r;
    throw std::runtime_error("no data environment");
  }

  // The items of a request being edited and their data items.
  void requestItems() {
    set("rq_optbtn", Value::text("EDIT"));
    set("rq_name", Value::text("SALES"));
    set("rq_desc", Value::text("Sales by region"));
    struct Item {
      const char *key, *name, *agop, *type;
      int rptwid, datwid, dec;
      const char* sample;
    };
    const Item items[] = {
        {"ORDER DATE", "ORDDATE", "", "D", 8, 8, 0, ""},  {"PAID", "PAID", "", "L", 1, 1, 0, ""},
        {"CUSTOMER", "CUSTNAME", "", "C", 5, 9, 0, ""},   {"AMOUNT", "AMOUNT", "", "N", 8, 8, 2, ""},
        {"REGION", "REGION", "", "C", 10, 10, 0, "North"}, {"UNITS", "UNITS", "", "N", 9, 9, 0, "1,250"},
        {"ORDERS", "ORDERS", "Count", "N", 6, 6, 0, ""},  {"\"Literal\"", "LIT", "", "C", 3, 3, 0, ""},
    };
    rt::WorkArea& d = rt::session().createCursor(
        "Rpt_Ditem", {{"RDI_NAME", 'C', 28, 0}, {"RDI_FLDTYP", 'C', 1, 0}, {"RDI_RPTWID", 'N', 3, 0},
                      {"RDI_DATWID", 'N', 3, 0}, {"RDI_DEC", 'N', 2, 0}, {"RDI_SAMPLE", 'M', 4, 0}});
    rt::Names& n = t->names();
    n.declarePublic("fld_key"), n.declarePublic("fld_name"), n.declarePublic("fld_agop");
    n.dimension("fld_key", std::size(items)), n.dimension("fld_name", std::size(items)),
        n.dimension("fld_agop", std::size(items));
    size_t i = 1;
    for (const Item& it : items) {
      d.appendBlank();
      d.replace("rdi_name", Value::text(it.key));
      d.replace("rdi_fldtyp", Value::text(it.type));
      d.replace("rdi_rptwid", Value::number(it.rptwid));
      d.replace("rdi_datwid", Value::number(it.datwid));
      d.replace("rdi_dec", Value::number(it.dec));
      d.replace("rdi_sample", Value::memo(it.sample));
      n.array("fld_key").at(i) = Value::text(it.key);
      n.array("fld_name").at(i) = Value::text(it.name);
      n.array("fld_agop").at(i) = Value::text(it.agop);
      ++i;
    }
    set("fld_cnt", Value::number(static_cast<double>(std::size(items))));
    // The result cursor of the run is what is selected before the edit.
    rt::session().createCursor("RESULT", {{"X", 'C', 1, 0}});
    for (const char* name : {"ORDDATE", "PAID", "CUSTNAME", "AMOUNT", "REGION", "UNITS", "ORDERS", "LIT"})
      seen.values[name] = std::nullopt;
  }

  LayoutDesigner previous;
  fs::path home = fs::current_path();
  Seen seen;
  std::function<void(rpt::Layout&, const std::string&)> edit;
};

TEST_F(ModifyLayout, NameRuleAndTheDataEnvironmentDuringAndAfterTheEdit) {
  EXPECT_EQ(designerFileName(" sales "), "SALES.Frx");
  EXPECT_EQ(designerFileName("sales.lbx"), "SALES.LBX");

  const std::string path = sampleLayout("SALES.FRX");
  const rpt::Layout before = rpt::Layout::open(path);
  // The designer changes the data environment and the environment flag, and saves.
  edit = [](rpt::Layout& l, const std::string& file) {
    for (auto& r : l.records()) {
      if (r.objtype == rpt::obj::DataEnvironment) r.expr = "Name = \"Changed\"\r\n";
      if (r.objtype == rpt::obj::Header) r.environ = false;
    }
    l.save(file);
  };
  fs::current_path(dir.path());
  EXPECT_TRUE(vxmodrpt("sales", false, true));
  ASSERT_EQ(seen.opened, 1);
  EXPECT_EQ(fs::path(seen.request.file).filename(), "SALES.FRX");
  EXPECT_FALSE(seen.request.label);
  EXPECT_TRUE(seen.request.protectedMode);
  EXPECT_EQ(seen.request.disabled, std::vector<std::string>{"Save As..."});
  EXPECT_EQ(seen.request.caption, "") << "without a request the file names the layout";
  EXPECT_NE(seen.properties.find("AutoOpenTables = .F."), std::string::npos) << seen.properties;
  EXPECT_NE(seen.properties.find("AutoCloseTables = .F."), std::string::npos);
  EXPECT_NE(seen.properties.find("DataSource=.NULL."), std::string::npos);
  EXPECT_FALSE(seen.environ);
  EXPECT_EQ(seen.firepop, "NONE");

  const rpt::Layout after = rpt::Layout::open(path);
  EXPECT_EQ(dataEnvironment(after).expr, dataEnvironment(before).expr);
  EXPECT_TRUE(after.records().front().environ);
  EXPECT_EQ(shell::textSetting("pg_firepop"), "ALL");
  EXPECT_EQ(shell::textSetting("rpt_head"), "(Preview)");
  EXPECT_EQ(shell::textSetting("rpt_desc"), "(report template)");
}

TEST_F(ModifyLayout, DataEnvironmentEdits) {
  struct Case {
    std::string given;
    std::vector<std::string> holds;
    std::string notHeld;
    size_t dataSources;
  };
  const Case cases[] = {
      // 25 characters first become the Name line.
      {"Top = 0\r\nLeft = 0\r\nWidth=", {"Name = \"Dataenvironment\"", "AutoOpenTables = .F."}, "Width=", 1},
      // A data source in any case is not added again.
      {"datasource = \"sales\"\r\nAutoOpenTables = .T.\r\n", {"AutoOpenTables = .F.", "AutoCloseTables = .F."}, "", 1},
      // Unbalanced line ends: every line feed gets its carriage return.
      {"Top = 0\nAutoOpenTables = .F.\rAutoCloseTables = .F.\rDataSource = x",
       {"Top = 0\r\nAutoOpenTables = .F.\r"}, "", 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(c.given.size() == 25, &c == &cases[0]);
    std::string p = designerDataEnvironment(c.given);
    for (const auto& h : c.holds) EXPECT_NE(p.find(h), std::string::npos) << h << " in " << testing::PrintToString(p);
    if (!c.notHeld.empty()) {
      EXPECT_EQ(p.find(c.notHeld), std::string::npos) << p;
    }
    std::string up = p;
    for (char& ch : up) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    size_t n = 0;
    for (size_t at = up.find("DATASOURCE"); at != std::string::npos; at = up.find("DATASOURCE", at + 1)) ++n;
    EXPECT_EQ(n, c.dataSources) << p;
  }
}

TEST_F(ModifyLayout, SampleValuesOnlyWhileARequestIsEdited) {
  requestItems();
  const std::string path = sampleLayout("SALES.FRX");
  EXPECT_FALSE(vxmodrpt(path, false, true));
  ASSERT_EQ(seen.opened, 1);
  const int32_t today = static_cast<int32_t>(t.nowMillis() / 86400000);
  auto v = [&](const char* n) { return seen.values.at(n); };
  ASSERT_TRUE(v("ORDDATE") && v("PAID") && v("CUSTNAME") && v("AMOUNT") && v("REGION") && v("UNITS"));
  EXPECT_EQ(v("ORDDATE")->julianDay(), today);
  EXPECT_TRUE(v("PAID")->asLogical());
  EXPECT_EQ(v("CUSTNAME")->asString(), "AAAAAAAAA");  // the wider of the two widths
  EXPECT_DOUBLE_EQ(v("AMOUNT")->asNumber(), 999.99);
  EXPECT_EQ(v("REGION")->asString(), "North");       // the data item's own sample first
  EXPECT_DOUBLE_EQ(v("UNITS")->asNumber(), 1250);
  EXPECT_FALSE(v("ORDERS"));  // a count
  EXPECT_FALSE(v("LIT"));     // a quoted literal
  EXPECT_EQ(seen.selectedAlias, "VXTEMP01");
  EXPECT_EQ(shell::textSetting("rpt_name"), "Request: SALES");
  EXPECT_EQ(shell::textSetting("rpt_desc"), "Sales by region");
  EXPECT_EQ(seen.request.caption, "Request: SALES") << "the title names the request, not the working copy";
  // Afterwards the values and the cursor are gone, and the result cursor is selected again.
  for (const char* n : {"ORDDATE", "PAID", "CUSTNAME", "AMOUNT", "REGION", "UNITS"}) EXPECT_FALSE(t->names().exists(n)) << n;
  EXPECT_EQ(rt::session().find("VXTEMP01"), nullptr);
  EXPECT_EQ(rt::session().current().alias(), "RESULT");

  // During a run the designer shows the run's result and no sample values.
  set("rq_optbtn", Value::text("RUN"));
  EXPECT_FALSE(vxmodrpt(path, false, true));
  EXPECT_FALSE(v("AMOUNT"));
  EXPECT_EQ(seen.selectedAlias, "RESULT");
}

TEST_F(ModifyLayout, LabelsCharacterAndOlderLayouts) {
  // A label layout: the label designer, no preview values.
  const std::string label = sampleLayout("ADDR.LBX", kProperties, false, rpt::Layout::Kind::Label);
  EXPECT_FALSE(vxmodrpt(label, false, true));
  EXPECT_TRUE(seen.request.label);
  EXPECT_FALSE(seen.request.protectedMode);
  EXPECT_FALSE(t->names().exists("rpt_head"));

  // A character layout has no designer: the run-time error, and the designer is not opened.
  const std::string report = sampleLayout("SALES.FRX");
  try {
    vxmodrpt(report, true, true);
    ADD_FAILURE() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), kInvalidDosShell);
    EXPECT_EQ(e.message(), "Invalid Call to DOS Shell");
  }
  EXPECT_EQ(seen.opened, 1);

  // An older-format layout is opened only when the user agrees.
  const std::string older = sampleLayout("OLD.FRX", kProperties, true);
  host->queue(Answer::button(2));  // No
  EXPECT_FALSE(vxmodrpt(older, false, true));
  EXPECT_EQ(seen.opened, 1);
  host->queue(Answer::button(1));  // Yes
  vxmodrpt(older, false, true);
  EXPECT_EQ(seen.opened, 2);
}

TEST_F(ModifyLayout, ASaveWithinTheSameSecondAndSizeIsAChange) {
  const std::string path = sampleLayout("SALES.FRX");
  // Nothing saved: no change.
  EXPECT_FALSE(vxmodrpt(path, false, true));
  // A save that keeps the size and the time stamp to the second still changes the file.
  edit = [](rpt::Layout& l, const std::string& file) {
    const auto stamp = fs::last_write_time(file);
    const auto size = fs::file_size(file);
    l.records().back().hpos += 1;
    l.save(file);
    ASSERT_EQ(fs::file_size(file), size);
    fs::last_write_time(file, stamp);
  };
  EXPECT_TRUE(vxmodrpt(path, false, true));

  // The snapshot sees the same-second rewrite directly.
  const LayoutSnapshot first = snapshot(path);
  EXPECT_FALSE(changed(first));
  rpt::Layout l = rpt::Layout::open(path);
  l.records().back().vpos += 1;
  const auto stamp = fs::last_write_time(path);
  l.save(path);
  fs::last_write_time(path, stamp);
  EXPECT_TRUE(changed(first));
}

}  // namespace
}  // namespace output
