// An exported request read back by the importer: its catalogue columns, its saved value groups, its
// folder, its data item, its layout and the relationships come back as they were.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "exchange/exchangefile.h"
#include "exchange/rqstexp.h"
#include "exchange/rqstimp.h"
#include "importfixture.h"
#include "runtime/value/date.h"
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
    app->addProperty("Groups", rt::Value::object(groups));
    shell::setSetting("loVX", rt::Value::object(app));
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
        // A cross-tab's groups have fixed entry counts of their own; the fixture tests read them.
        if (isValueGroupColumn(name)) shown = crossTab(a) ? std::string() : travelling(v.asString());
        line += name + "=" + shown + "|";
      }
      out.push_back(line);
    });
    std::sort(out.begin(), out.end());
    return out;
  }

  static bool crossTab(rt::WorkArea& a) {
    return a.table().fieldIndex("rq_reqtype") >= 0 && rt::chars::trim(a.get("rq_reqtype").asString()).rfind("Cross", 0) == 0;
  }
  // The members of a saved group that the exchange file carries, entry by entry, by value.
  static std::string travelling(const std::string& memo) {
    static const char* const members[] = {
        "fld_cnt", "fld_key", "fld_name", "fld_rpt", "fld_agop", "fld_hdr1", "fld_hdr2", "fld_line",
        "flt_cnt", "flt_key", "flt_not", "flt_opr", "flt_val", "flt_ask", "flt_rqd", "srt_cnt", "srt_key",
        "srt_ord", "srt_grp", "cal_cnt", "cal_key", "cal_cagop", "cal_form", "cal_lines", "join_count",
        "join_cond", "join_where", "join_a1oj", "join_a2oj", "join_level", "grp_count", "grp_key"};
    if (rt::chars::trim(memo).empty()) return {};
    rt::Names g;
    g.restoreGroup(memo);
    std::string out;
    // An entry nothing supplied (false) and an empty one read alike.
    auto shownValue = [](const rt::Value& v) {
      if (v.type() == rt::Type::Logical) return std::string(v.asLogical() ? ".T." : "");
      if (v.isNumeric()) return std::to_string(v.asNumber());
      return std::string(rt::chars::trimRight(v.asString()));
    };
    for (const char* m : members) {
      const rt::Variable* v = g.find(m);
      if (!v) continue;
      out += std::string(m) + ":";
      if (v->isArray()) {
        rt::Array& a = g.array(m);
        for (size_t i = 1; i <= a.size(); ++i) out += shownValue(a.at(i)) + ",";
      } else {
        out += shownValue(v->value);
      }
      out += ";";
    }
    return out;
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
  std::vector<std::string> names;
  rt::WorkArea& reqs = rt::session().byAlias("Rpt_Rqst");
  for (uint32_t r = 1; r <= reqs.table().recordCount(); ++r) {
    reqs.goTo(r);
    if (!reqs.deleted()) names.push_back(std::string(rt::chars::trimRight(reqs.get("rq_name").asString())));
  }
  auto exporter = std::make_shared<cRqstExport>();
  for (const std::string& n : names) exporter->AddRequest(n);
  exporter->cExpFile = home + "/SAMPLES.VXX";
  ASSERT_TRUE(exporter->RunExport());
  exporter.reset();

  for (uint32_t r = 1; r <= reqs.table().recordCount(); ++r) {
    reqs.goTo(r);
    if (!reqs.deleted()) reqs.deleteRecord();
  }
  auto importer = std::make_shared<cImpRqst>();
  ASSERT_TRUE(importer->ImpFile(home + "/SAMPLES.VXX")) << importer->cMsg;
  EXPECT_EQ(importer->nReqs, static_cast<double>(names.size()));
  ASSERT_TRUE(importer->Import()) << importer->cMsg;
  EXPECT_EQ(rowsOf("Rpt_Rqst", untravelled), requestsBefore);
  EXPECT_EQ(rowsOf("_VXITEMS", {}), itemsBefore);
  EXPECT_EQ(rowsOf("Rpt_Join", {}), joinsBefore);
}

}  // namespace
}  // namespace exchange
