// An exported request read back by the importer: its catalogue columns, its saved value groups, its
// folder, its data item, its layout and the relationships come back as they were.

#include <gmock/gmock.h>
#include <sched.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <map>
#include <set>

#include <pugixml.hpp>

#include "../support/programs.h"
#include "exchange/exchangefile.h"
#include "exchange/rqstexp.h"
#include "exchange/rqstimp.h"
#include "importfixture.h"
#include "runtime/table/dbf.h"
#include "runtime/value/date.h"
#include "shell/vxbatch.h"
#include "shell/values.h"

namespace exchange {
namespace {

using namespace exchange::testing;
namespace fs = std::filesystem;

class RoundTripTest : public ImportTest {
 protected:
  static std::string saved(const char* family, const std::function<void(rt::Names&)>& put) {
    rt::Names n;
    put(n);
    return n.saveGroup(std::string(family) + "*");
  }
  static void list(rt::Names& n, const char* name, const std::vector<rt::Value>& values) {
    rt::Array& a = n.dimension(name, values.size());
    for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
  }
};

TEST_F(RoundTripTest, AnExportedRequestImportsAsItWas) {
  const std::string columns = saved("fld_", [](rt::Names& n) {
    n.assign("fld_cnt", num(2));
    n.assign("fld_totwid", num(27));
    n.assign("fld_totwd2", num(27));
    list(n, "fld_name", {text("make"), text("price")});
    list(n, "fld_rpt", {flag(true), flag(false)});
    list(n, "fld_key", {text("Make"), text("Region")});
    list(n, "fld_agop", {text(""), text("SUM")});
    list(n, "fld_line", {num(1), num(2)});
    list(n, "fld_hdr1", {text("Make"), text("Price")});
  });
  const std::string filters = saved("flt_", [](rt::Names& n) {
    n.assign("flt_cnt", num(1));
    list(n, "flt_not", {text(" ")});
    list(n, "flt_opr", {text("Equals")});
    list(n, "flt_key", {text("Make")});
    list(n, "flt_val", {text("Smith & <Sons>")});
    list(n, "flt_mod", {text("Value")});
    list(n, "flt_rqd", {flag(false)});
    list(n, "flt_ask", {flag(true)});
  });
  const std::string joins = saved("join_", [](rt::Names& n) {
    n.assign("join_count", num(1));
    list(n, "join_cond", {text("sales.make = \"FORD\"")});
    list(n, "join_where", {text("")});
    list(n, "join_level", {num(1)});
    list(n, "join_tlevel", {num(2)});
  });
  const std::string calcs = saved("cal_", [](rt::Names& n) {
    n.assign("cal_cnt", num(1));
    n.assign("cal_formcn", num(1));
    list(n, "cal_key", {text("Region")});
    list(n, "cal_cagop", {text("SUM")});
    list(n, "cal_weight", {text("")});
    list(n, "cal_form", {text("IIF(price < 10, 1, 2)")});
  });
  resetRequests({{{"rq_name", text("ROUND")}, {"rq_desc", text("Round trip")}, {"rq_reqtype", text("Detail")},
                  {"rq_group", text("K00000002")}, {"rq_fldvars", rt::Value::memo(columns)},
                  {"rq_fltvars", rt::Value::memo(filters)}, {"rq_joins", rt::Value::memo(joins)},
                  {"rq_calvars", rt::Value::memo(calcs)}, {"out_frx", text("ROUND.FRX")}, {"top_no", num(25)},
                  {"rq_isfiltr", flag(true)}}});
  openAs("ITEMS.DBF", "Rpt_Ditem");
  rt::WorkArea& item = rt::session().byAlias("Rpt_Ditem");
  item.goTo(1);
  item.replace("rdi_desc", rt::Value::memo("Makes < 2000"));
  rt::WorkArea& frx = makeTable(dir.file("frx/ROUND.FRX"), "ROUNDFRX",
                                {field("PLATFORM", 'C', 8), field("OBJTYPE", 'N', 2), field("EXPR", 'M')},
                                {{{"platform", text("WINDOWS")}, {"objtype", num(1)}},
                                 {{"platform", text("WINDOWS")}, {"objtype", num(8)}, {"expr", rt::Value::memo("make")}}});
  rt::session().close(frx.number());

  auto exporter = std::make_shared<cRqstExport>();
  exporter->AddRequest("ROUND");
  exporter->cExpFile = dir.file("ROUNDTRIP.VXX");
  exporter->RunExport();
  ASSERT_TRUE(fs::exists(dir.file("ROUNDTRIP.VXX")));
  exporter.reset();

  // The report set loses what was exported, then imports it again.
  resetRequests({{{"rq_name", text("KEPT")}}});
  fs::remove(dir.file("frx/ROUND.FRX"));
  fs::remove(dir.file("frx/ROUND.FRT"));
  item.goTo(1);
  item.replace("rdi_desc", rt::Value::memo("Changed"));
  auto importer = std::make_shared<cImpRqst>();
  ASSERT_TRUE(importer->ImpFile(dir.file("ROUNDTRIP.VXX"))) << importer->cMsg;
  EXPECT_EQ(importer->nReqs, 1);
  importer->Import();

  EXPECT_EQ(fileRows(dir.file("REQS.DBF"), {"rq_name", "rq_desc", "rq_reqtype", "rq_group", "top_no", "rq_isfiltr", "out_frx"}),
            (std::vector<std::string>{"KEPT||||0|.F.|", "ROUND|Round trip|Detail|K00000002|25|.T.|ROUND.FRX"}));
  rt::WorkArea& reqs = rt::session().byAlias("Rpt_Rqst");
  reqs.goTo(2);
  rt::Names fld = group(reqs.get("rq_fldvars").asString());
  EXPECT_EQ(ImportTest::list(fld, "fld_key"), (std::vector<std::string>{"Make", "Region"}));
  EXPECT_EQ(ImportTest::list(fld, "fld_rpt"), (std::vector<std::string>{".T.", ".F."}));
  EXPECT_EQ(ImportTest::list(fld, "fld_line"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(ImportTest::list(fld, "fld_hdr1"), (std::vector<std::string>{"Make", "Price"}));
  rt::Names flt = group(reqs.get("rq_fltvars").asString());
  EXPECT_EQ(ImportTest::list(flt, "flt_val"), (std::vector<std::string>{"Smith & <Sons>"}));
  EXPECT_EQ(ImportTest::list(flt, "flt_ask"), (std::vector<std::string>{".T."}));
  rt::Names jn = group(reqs.get("rq_joins").asString());
  EXPECT_EQ(ImportTest::list(jn, "join_cond"), (std::vector<std::string>{"sales.make = \"FORD\""}));
  rt::Names cal = group(reqs.get("rq_calvars").asString());
  EXPECT_EQ(ImportTest::list(cal, "cal_form"), (std::vector<std::string>{"IIF(price < 10, 1, 2)"}));
  // Both items the request uses travel with it and replace those of the dictionary.
  EXPECT_EQ(fileRows(dir.file("ITEMS.DBF"), {"rdi_name", "rdi_desc"}),
            (std::vector<std::string>{"Make|Makes < 2000", "Region|Stored here"}));
  EXPECT_EQ(fileRows(dir.file("frx/ROUND.FRX"), {"platform", "objtype", "expr"}),
            (std::vector<std::string>{"WINDOWS|1|", "WINDOWS|8|make"}));
  EXPECT_EQ(fileRows(dir.file("JOINS.DBF"), {"alias1", "alias2"}), (std::vector<std::string>{"OLD1|OLD2", "OLD3|OLD4"}));
}

TEST_F(RoundTripTest, MemoBytesDatesAndWholeRequestNamesComeBack) {
  const std::string columns = saved("fld_", [](rt::Names& n) {
    n.assign("fld_cnt", num(1));
    list(n, "fld_name", {text("make")});
    list(n, "fld_key", {text("Make")});
  });
  const std::string notes("NUL\0 and \x01 stay", 15);
  resetRequests({{{"rq_name", text("SALESREP")}, {"rq_notes", rt::Value::memo(notes)},
                  {"rq_date", rt::Value::date(rt::julianFromYmd(2006, 1, 5))}, {"rq_fldvars", rt::Value::memo(columns)}},
                 {{"rq_name", text("SALESREP2")}}});
  openAs("ITEMS.DBF", "Rpt_Ditem");
  rt::WorkArea& item = rt::session().byAlias("Rpt_Ditem");
  item.goTo(1);
  item.replace("rdi_desc", rt::Value::memo("Exported"));
  auto exporter = std::make_shared<cRqstExport>();
  exporter->AddRequest("SALESREP");
  exporter->AddRequest("SALESREP2");
  exporter->cExpFile = dir.file("WHOLE.VXX");
  ASSERT_TRUE(exporter->RunExport());
  exporter.reset();

  resetRequests({});
  item.goTo(1);
  item.replace("rdi_desc", rt::Value::memo("Changed"));
  auto importer = std::make_shared<cImpRqst>();
  ASSERT_TRUE(importer->ImpFile(dir.file("WHOLE.VXX"))) << importer->cMsg;
  EXPECT_FALSE(importer->oXML->olderForm);
  std::set<std::string> second{"SALESREP2"};
  mergeLoaded(*importer->oXML, {&second, false});
  auto items = [&] { return fileRows(dir.file("ITEMS.DBF"), {"rdi_name", "rdi_desc"}); };
  EXPECT_THAT(items(), ::testing::Contains("Make|Changed")) << "the items recorded for SALESREP stay with it";
  std::set<std::string> first{"SALESREP"};
  mergeLoaded(*importer->oXML, {&first, false});
  EXPECT_THAT(items(), ::testing::Contains("Make|Exported"));
  rt::WorkArea& reqs = rt::session().byAlias("Rpt_Rqst");
  bool found = false;
  for (uint32_t r = 1; r <= reqs.table().recordCount(); ++r) {
    reqs.goTo(r);
    if (reqs.deleted() || reqs.get("rq_name").asString().rfind("SALESREP ", 0) != 0) continue;
    found = true;
    EXPECT_EQ(reqs.get("rq_notes").asString(), notes) << "the memo's bytes, NUL and all";
    EXPECT_EQ(reqs.get("rq_date").julianDay(), rt::julianFromYmd(2006, 1, 5));
  }
  EXPECT_TRUE(found);
}


// The bundled sample requests, exported with everything and imported into a copy of the installation from
// which they were deleted, come back as they were: their rows (apart from what never travels), their
// groups, data items, layouts and relationships.
class SampleRoundTrip : public ::testing::Test {
 protected:
  SampleRoundTrip() {
    char tmpl[] = "/tmp/kv_rt_XXXXXX";
    home = mkdtemp(tmpl);
    fs::copy(KV_INSTALL_DIR, home, fs::copy_options::recursive);
    working = std::make_unique<WorkingFolder>(home);
    run->setHost(host);
    fs::create_directories(home + "/tmp");
    for (auto [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
             {"vx_tempdir", home + "/tmp"}, {"pf_frxdir", home + "/REPORTS/"}, {"pf_joinfl", home + "/DBFS/VXRDJOIF.DBF"},
             {"pg_sysobj", home + "/DBFS/VXSYSOBJ.DBF"}, {"pg_fltsys", ""}, {"pg_config", "NoConfig"},
             {"lb_xtab", "Cross-Tab"}, {"lb_labels", "Labels"}, {"vx_seclvl", "*"}})
      shell::setSetting(name, rt::Value::text(value));
    shell::setSetting("pf_execute", rt::Value::logical(true));
    run->sets().deleted = true;
    openTables();
    app->addProperty("Groups", rt::Value::object(groups));
    shell::setSetting("loVX", rt::Value::object(app));
  }
  // The installation's tables opened as the program opens them, and its folders loaded.
  void openTables() {
    for (auto [file, alias] : {std::pair{"VXREQMAS.DBF", "Rpt_Rqst"}, std::pair{"VXRDITMF.DBF", "Rpt_Ditem"},
                               std::pair{"VXRDITMF.DBF", "_VXITEMS"}, std::pair{"VXREQGRP.DBF", "_VXGRPS"},
                               std::pair{"VXRDJOIF.DBF", "Rpt_Join"}}) {
      rt::UseOptions o;
      o.alias = alias;
      o.again = true;
      o.area = 0;
      rt::session().use(home + "/DBFS/" + file, o);
    }
    groups->Init("_VXGRPS", nullptr);
    groups->loadgroups();
  }
  ~SampleRoundTrip() override {
    working.reset();
    std::error_code ec;
    fs::remove_all(home, ec);
  }
  // The live rows of an alias, every column but the ones named, as texts.
  std::vector<std::string> rowsOf(const char* alias, const std::set<std::string>& skipped) {
    rt::WorkArea& a = rt::session().byAlias(alias);
    std::vector<std::string> out;
    eachLiveRow(a, [&] {
      std::string line;
      for (size_t f = 0; f < a.table().fields().size(); ++f) {
        const std::string name = rt::chars::lower(a.table().fields()[f].name);
        if (skipped.count(name)) continue;
        const rt::Value v = a.get(static_cast<int>(f));
        std::string shown = trimmed(v);
        if (isValueGroupColumn(name)) shown = wholeGroup(v.asString());
        line += name + "=" + shown + "|";
      }
      out.push_back(line);
    });
    std::sort(out.begin(), out.end());
    return out;
  }

  // A saved group whole: every name with its type, width and value, in the group text's own form (an
  // empty group and no group read alike).
  static std::string wholeGroup(const std::string& memo) {
    if (rt::chars::trim(memo).empty()) return {};
    rt::Names g;
    g.restoreGroup(memo);
    if (g.visible("*").empty()) return {};
    return g.saveGroup("*");
  }

  // A command table `name` in the installation, of one row per entry of `rows` (column -> value), each
  // logged on by the trusted logon as ADMIN.
  std::string commandTable(const std::string& name, const std::vector<std::map<std::string, std::string>>& rows,
                           const std::string& installation = {}) {
    const std::string& home = installation.empty() ? this->home : installation;
    std::ofstream(home + "/KELVANE.CFG") << "TrustedLogon=ON\n";
    const std::string table = home + "/" + name + ".dbf";
    fs::remove(table);
    fs::remove(home + "/" + name + ".fpt");
    rt::Table::create(table, shell::batchFields());
    rt::UseOptions o;
    o.alias = "COMMANDROWS";
    o.area = 0;
    rt::WorkArea& a = rt::session().use(table, o);
    for (const auto& row : rows) {
      a.appendBlank();
      a.replace("user_id", rt::Value::text("ADMIN"));
      a.replace("use_login", rt::Value::logical(true));
      for (const auto& [column, value] : row)
        a.replace(column, a.table().fields()[static_cast<size_t>(a.table().fieldIndex(column))].type == 'M'
                              ? rt::Value::memo(value)
                              : rt::Value::text(value));
    }
    rt::session().close(a.number());
    return table;
  }
  static std::vector<std::string> programArgs(const std::string& home, const std::string& table, const std::string& log) {
    return {"--headless", "--home", home, "--log", log, "--batch", table, "REQUEST"};
  }
  static kvtest::RunOptions headless() {
    kvtest::RunOptions options;
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    return options;
  }
  // Runs the program headless on a command table of these rows; its exit status, and in `log` what it
  // printed and its log.
  int runRows(const std::vector<std::map<std::string, std::string>>& rows, std::string& log,
              const std::string& installation = {}) {
    const std::string& home = installation.empty() ? this->home : installation;
    const std::string table = commandTable("commands", rows, home), logFile = home + "/run.log";
    fs::remove(logFile);
    kvtest::ProgramRun r = kvtest::runBuilt(KV_KELVANE, programArgs(home, table, logFile), headless());
    log = r.output + readFile(logFile);
    return r.status;
  }

  // The names of the live requests.
  std::vector<std::string> requestNames() {
    std::vector<std::string> names;
    rt::WorkArea& reqs = rt::session().byAlias("Rpt_Rqst");
    eachLiveRow(reqs, [&] { names.push_back(std::string(rt::chars::trimRight(reqs.get("rq_name").asString()))); });
    return names;
  }
  // Exports one request into `file` and deletes it from the request table.
  void exportAndDelete(const std::string& name, const std::string& file) {
    auto exporter = std::make_shared<cRqstExport>();
    exporter->AddRequest(name);
    exporter->cExpFile = file;
    ASSERT_TRUE(exporter->RunExport());
    exporter.reset();
    rt::WorkArea& reqs = rt::session().byAlias("Rpt_Rqst");
    eachLiveRow(reqs, [&] {
      if (rt::chars::trimRight(reqs.get("rq_name").asString()) == name) reqs.deleteRecord();
    });
  }
  // Exports every request into `file`, deletes them all and imports the file again.
  void exportDeleteImport(const std::string& file) {
    const std::vector<std::string> names = requestNames();
    auto exporter = std::make_shared<cRqstExport>();
    for (const std::string& n : names) exporter->AddRequest(n);
    exporter->cExpFile = file;
    ASSERT_TRUE(exporter->RunExport());
    exporter.reset();
    rt::WorkArea& reqs = rt::session().byAlias("Rpt_Rqst");
    eachLiveRow(reqs, [&] { reqs.deleteRecord(); });
    auto importer = std::make_shared<cImpRqst>();
    ASSERT_TRUE(importer->ImpFile(file)) << importer->cMsg;
    EXPECT_EQ(importer->nReqs, static_cast<double>(names.size()));
    ASSERT_TRUE(importer->Import()) << importer->cMsg;
  }

  std::string home;
  std::unique_ptr<WorkingFolder> working;
  rt::TestRuntime run;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  std::shared_ptr<model::vogroups> groups = std::make_shared<model::vogroups>();
  std::shared_ptr<PlainObject> app = std::make_shared<PlainObject>();
};

TEST_F(SampleRoundTrip, TheBundledRequestsComeBackAsTheyWere) {
  const std::set<std::string> untravelled{"rq_msgpwd", "out_wtag", "out_wtag2"};
  const std::vector<std::string> requestsBefore = rowsOf("Rpt_Rqst", untravelled);
  const std::vector<std::string> itemsBefore = rowsOf("_VXITEMS", {});
  const std::vector<std::string> joinsBefore = rowsOf("Rpt_Join", {});
  ASSERT_FALSE(joinsBefore.empty());
  ASSERT_GT(requestsBefore.size(), 3u);
  exportDeleteImport(home + "/SAMPLES.VXX");
  EXPECT_EQ(rowsOf("Rpt_Rqst", untravelled), requestsBefore);
  EXPECT_EQ(rowsOf("_VXITEMS", {}), itemsBefore);
  EXPECT_EQ(rowsOf("Rpt_Join", {}), joinsBefore);
}

// Every bundled request, run into a PDF file before its round trip and after it, prints the same text (or
// fails the same way both times).
TEST_F(SampleRoundTrip, EveryBundledRequestPrintsTheSameAfterItsRoundTrip) {
  kvtest::requireProgram("pdftotext");
  const std::vector<std::string> names = requestNames();
  ASSERT_GT(names.size(), 3u);
  auto runAll = [&](const std::string& folder) {
    fs::create_directories(home + "/" + folder);
    std::vector<std::map<std::string, std::string>> rows;
    for (size_t i = 0; i < names.size(); ++i)
      rows.push_back({{"request", names[i]}, {"action", "RUN"}, {"sendto", "PDF"},
                      {"outputfile", home + "/" + folder + "/R" + std::to_string(i) + ".PDF"}});
    std::string log;
    rt::session().closeAll();
    runRows(rows, log);
    std::vector<std::string> texts;
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string pdf = home + "/" + folder + "/R" + std::to_string(i) + ".PDF";
      texts.push_back(names[i] + ": " + (fs::exists(pdf) ? kvtest::programOutput("pdftotext", {"-layout", pdf, "-"}) : "no file"));
    }
    return std::make_pair(texts, log);
  };
  const auto [before, beforeLog] = runAll("before");
  size_t printed = 0;
  for (const std::string& t : before) printed += t.find(": no file") == std::string::npos;
  EXPECT_GT(printed, names.size() / 2) << beforeLog;
  openTables();
  exportDeleteImport(home + "/SAMPLES.VXX");
  const auto [after, afterLog] = runAll("after");
  EXPECT_EQ(after, before) << afterLog;
}

// Each exchange file of the tests imported headless into a fresh installation. One whose requests name a
// data item that neither the file nor the dictionary holds is refused with that reason and changes
// nothing. One that imports replaces a data item of a name the dictionary holds (never a second row of one
// name) and the relationship table with the file's relationships, and its log names what it replaced;
// every bundled request then runs or says why it cannot.
TEST_F(SampleRoundTrip, AnImportReplacesTheDictionarysRowsAndEveryRequestRunsOrSaysWhy) {
  const std::vector<std::string> names = requestNames();
  auto exporter = std::make_shared<cRqstExport>();
  exporter->AddRequest("SALES BY MAKE");
  exporter->cExpFile = home + "/OWN.VXX";
  ASSERT_TRUE(exporter->RunExport());
  exporter.reset();
  rt::session().closeAll();
  auto liveValues = [](const std::string& table, const char* column) {
    std::shared_ptr<rt::Table> t = rt::Table::open(table);
    std::vector<std::string> out;
    const int at = t->fieldIndex(column);
    for (uint32_t r = 1; r <= t->recordCount(); ++r)
      if (t->record(r)[0] != '*') out.push_back(rt::chars::upper(rt::chars::trim(t->get(t->record(r), at).asString())));
    return out;
  };
  struct Case {
    std::string file;
    const char* refusal;  // empty: it imports
    bool replacesItems;   // it holds data items of names the dictionary holds
  } cases[] = {
      {home + "/OWN.VXX", "", true},  // exported from an installation like it
      {fixture("export-hard.vxx"), "", false},
      {fixture("export-golden.vxx"), "the request CARS names the data item Extra, which neither the file nor the dictionary holds",
       false},
      {fixture("import.vxx"), "the request CARS SOLD names the data item Region, which neither the file nor the dictionary holds",
       false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string fresh = home + "/fresh" + std::to_string(++n);
    fs::copy(KV_INSTALL_DIR, fresh, fs::copy_options::recursive);
    const std::string& exchange = c.file;
    if (c.replacesItems) {  // the request itself is not there, its data items are
      std::shared_ptr<rt::Table> t = rt::Table::open(fresh + "/DBFS/VXREQMAS.DBF");
      for (uint32_t r = 1; r <= t->recordCount(); ++r)
        if (rt::chars::trimRight(t->get(t->record(r), t->fieldIndex("rq_name")).asString()) == "SALES BY MAKE") {
          std::string row(t->record(r), static_cast<size_t>(t->recordLength()));
          row[0] = '*';
          t->writeRecord(r, row);
        }
    }
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(exchange.c_str()));
    size_t joinRows = 0;
    for (pugi::xml_node e : doc.document_element().children()) joinRows += std::string(e.name()) == "JoinRecord";
    const std::vector<std::string> joinsBefore = liveValues(fresh + "/DBFS/VXRDJOIF.DBF", "alias1");
    std::string log;
    const int status = runRows({{{"request", ""}, {"action", "IMPORT"}, {"cxmlfile", exchange}}}, log, fresh);
    std::vector<std::string> items = liveValues(fresh + "/DBFS/VXRDITMF.DBF", "rdi_name");
    std::sort(items.begin(), items.end());
    EXPECT_EQ(std::adjacent_find(items.begin(), items.end()), items.end()) << "a data item name stored twice";
    if (*c.refusal) {
      EXPECT_EQ(status, 1);
      EXPECT_NE(log.find("could not import the file " + exchange + " because " + c.refusal + "."), std::string::npos) << log;
      EXPECT_EQ(liveValues(fresh + "/DBFS/VXRDJOIF.DBF", "alias1"), joinsBefore);
      continue;
    }
    EXPECT_EQ(status, 0) << log;
    EXPECT_NE(log.find("From the file " + exchange + ": Imported"), std::string::npos) << log;
    if (c.replacesItems) {
      EXPECT_NE(log.find("Replaced: data item "), std::string::npos) << log;
    }
    ASSERT_GT(joinRows, 0u);
    EXPECT_EQ(liveValues(fresh + "/DBFS/VXRDJOIF.DBF", "alias1").size(), joinRows) << "the relationships are replaced";
    EXPECT_NE(log.find("the relationships (" + std::to_string(joinsBefore.size()) + " rows, now the file's " +
                       std::to_string(joinRows) + ")"),
              std::string::npos)
        << log;
    for (const std::string& name : names) {
      const std::string pdf = fresh + "/OUTPUT/R.PDF";
      fs::remove(pdf);
      if (runRows({{{"request", name}, {"action", "RUN"}, {"sendto", "PDF"}, {"outputfile", pdf}}}, log, fresh) == 0)
        EXPECT_TRUE(fs::exists(pdf)) << name << "\n" << log;
      else
        EXPECT_NE(log.find("\nmessage "), std::string::npos) << name << " failed without a word:\n" << log;
    }
  }
}

// Whether the process's main thread sleeps in a timed wait (the pause between two tries of a lock it
// cannot have), asked until it does; false when the process has ended.
bool sleepsInATimedWait(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  for (;;) {
    std::ifstream stat(proc + "/stat");
    std::string pidText, name, state;
    if (!(stat >> pidText >> name >> state) || state == "Z" || state == "X") return false;
    std::ifstream call(proc + "/syscall");
    std::string number;
    if (call >> number && (number == "230" || number == "35")) return true;  // clock_nanosleep, nanosleep
    sched_yield();
  }
}

// Twelve copies of the program import the same file into one installation at once. The request table is
// locked by another user until every copy waits for it, so that each has loaded the file and come as far
// as its merge goes without the table: the request is then stored once, the first import takes it and
// every other says that it exists already; none fails on a file in use.
TEST_F(SampleRoundTrip, ImportsAtOnceStoreTheRequestOnce) {
  exportAndDelete("SALES BY MAKE", home + "/SALES.VXX");
  constexpr size_t kCopies = 12;
  std::vector<std::string> tables, logs;
  for (size_t i = 0; i < kCopies; ++i) {
    tables.push_back(commandTable("import" + std::to_string(i),
                                  {{{"request", "SALES BY MAKE"}, {"action", "IMPORT"}, {"cxmlfile", home + "/SALES.VXX"}}}));
    logs.push_back(home + "/import" + std::to_string(i) + ".log");
  }
  rt::session().closeAll();
  std::vector<pid_t> started;
  {
    std::shared_ptr<rt::Table> held = rt::Table::open(home + "/DBFS/VXREQMAS.DBF");
    ASSERT_TRUE(held->lockFile());
    for (size_t i = 0; i < kCopies; ++i) {
      kvtest::RunOptions options = headless();
      options.log = logs[i] + ".out";
      started.push_back(kvtest::startBuilt(KV_KELVANE, programArgs(home, tables[i], logs[i]), options));
    }
    for (size_t i = 0; i < kCopies; ++i) EXPECT_TRUE(sleepsInATimedWait(started[i])) << readFile(logs[i] + ".out") + readFile(logs[i]);
    held->unlockAll();
  }
  int imported = 0;
  for (size_t i = 0; i < kCopies; ++i) {
    const int status = kvtest::waitBuilt(started[i]);
    const std::string log = readFile(logs[i] + ".out") + readFile(logs[i]);
    SCOPED_TRACE(log);
    EXPECT_EQ(log.find("in use"), std::string::npos);
    if (status == 0) {
      ++imported;
      EXPECT_NE(log.find("Imported the request SALES BY MAKE"), std::string::npos);
    } else {
      EXPECT_NE(log.find("SALES BY MAKE (it exists already and was not overwritten)"), std::string::npos);
    }
  }
  EXPECT_EQ(imported, 1);
  std::shared_ptr<rt::Table> t = rt::Table::open(home + "/DBFS/VXREQMAS.DBF");
  int stored = 0;
  const int name = t->fieldIndex("rq_name");
  for (uint32_t r = 1; r <= t->recordCount(); ++r)
    stored += t->record(r)[0] != '*' && rt::chars::trimRight(t->get(t->record(r), name).asString()) == "SALES BY MAKE";
  EXPECT_EQ(stored, 1);
}

// The program itself, headless, on a command table with one "IMPORT" row: a good file merges and the run
// exits 0; a damaged file, a file whose data item calls a function with an effect and a request name the file
// lacks each end the run non-zero with the reason in its log and the report set's tables as they were; an
// existing request is kept and the overwrite question is in the log.
TEST_F(SampleRoundTrip, AHeadlessImportRowMergesOrRefusesWithTheReasonInTheLog) {
  exportAndDelete("SALES BY MAKE", home + "/SALES.VXX");
  rt::session().closeAll();

  auto read = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string good = read(home + "/SALES.VXX");
  std::ofstream(home + "/DAMAGED.VXX", std::ios::binary) << good.substr(0, good.size() / 2);
  // A data item's report expression that would show a message box when evaluated.
  std::string hostile = good;
  const size_t at = hostile.find("<fldname>rdi_rptexp</fldname>");
  ASSERT_NE(at, std::string::npos) << "the file carries its data items";
  const size_t from = hostile.find("<fldvalue>", at) + std::string("<fldvalue>").size();
  hostile.replace(from, hostile.find("</fldvalue>", from) - from, "MESSAGEBOX(&quot;owned&quot;)");
  std::ofstream(home + "/HOSTILE.VXX", std::ios::binary) << hostile;
  std::ofstream(home + "/KELVANE.CFG") << "TrustedLogon=ON\n";

  auto tables = [&] {
    std::string all;
    for (const char* f : {"VXREQMAS.DBF", "VXREQMAS.FPT", "VXRDITMF.DBF", "VXRDITMF.FPT", "VXRDJOIF.DBF", "VXREQGRP.DBF"})
      all += std::string(f) + ":" + read(home + "/DBFS/" + f) + "\n";
    return all;
  };
  auto runImport = [&](const std::string& request, const std::string& file, std::string& log) {
    const std::string table = home + "/import.dbf";
    std::filesystem::remove(table);
    std::filesystem::remove(home + "/import.fpt");
    rt::Table::create(table, shell::batchFields());
    {
      rt::UseOptions o;
      o.alias = "IMPORTROWS";
      o.area = 0;
      rt::WorkArea& rows = rt::session().use(table, o);
      rows.appendBlank();
      rows.replace("request", rt::Value::text(request));
      rows.replace("action", rt::Value::text("IMPORT"));
      rows.replace("user_id", rt::Value::text("ADMIN"));
      rows.replace("use_login", rt::Value::logical(true));
      rows.replace("cxmlfile", rt::Value::memo(home + "/" + file));
      rt::session().close(rows.number());
    }
    const std::string logFile = home + "/run.log";
    std::filesystem::remove(logFile);
    kvtest::RunOptions options;
    options.unset = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    kvtest::ProgramRun r = kvtest::runBuiltCommandLine(
        KV_KELVANE, "--headless --home " + home + " --log " + logFile + " --batch " + table + " REQUEST", options);
    log = r.output + read(logFile);
    return r.status;
  };
  std::string log;
  struct Refusal {
    const char *what, *request, *file, *reason;
  } refusals[] = {
      {"damaged", "SALES BY MAKE", "DAMAGED.VXX", "DAMAGED.VXX"},
      {"hostile", "SALES BY MAKE", "HOSTILE.VXX", "rdi_rptexp"},
      {"a name the file lacks", "NO SUCH REQUEST", "SALES.VXX", "NO SUCH REQUEST"},
  };
  for (const Refusal& c : refusals) {
    const std::string before = tables();
    EXPECT_NE(runImport(c.request, c.file, log), 0) << c.what << "\n" << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << c.what << "\n" << log;
    EXPECT_TRUE(tables() == before) << c.what << ": the report set's tables are as they were";
  }

  EXPECT_EQ(runImport("SALES BY MAKE", "SALES.VXX", log), 0) << log;
  auto present = [&] {
    rt::UseOptions o;
    o.alias = "REQS";
    o.area = 0;
    rt::WorkArea& a = rt::session().use(home + "/DBFS/VXREQMAS.DBF", o);
    int found = 0;
    for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
      a.goTo(r);
      if (!a.deleted() && rt::chars::trimRight(a.get("rq_name").asString()) == "SALES BY MAKE") ++found;
    }
    rt::session().close(a.number());
    return found;
  };
  EXPECT_EQ(present(), 1) << "the request was imported";

  // Again: the request exists, the question is asked and answered No in the log, and the request is kept.
  runImport("SALES BY MAKE", "SALES.VXX", log);
  EXPECT_NE(log.find("overwrite"), std::string::npos) << log;
  EXPECT_EQ(present(), 1);
}

}  // namespace
}  // namespace exchange
