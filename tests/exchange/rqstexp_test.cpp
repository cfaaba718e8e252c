// The request exporter: its export list, and the exchange file it writes from a small report set (three
// requests, a cross-tab among them, data items, a layout, the relationship table and a folder), read back
// with an XML parser and by a separate reader (Python's xml.etree).

#include "exchange/rqstexp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <pugixml.hpp>

#include "../model/fixtures.h"
#include "exchange/exchangefile.h"
#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/value/date.h"
#include "shell/newobj.h"
#include "../support/programs.h"

namespace exchange {
namespace {

using namespace model::testing;
namespace fs = std::filesystem;

// The folder collection of the application object, as the exporter asks it for a folder's name.
class Folder : public PlainObject {
 public:
  // GroupName is the one property offered, so the exporter can depend on nothing else of a folder.
  explicit Folder(std::string name) { addProperty("GroupName", rt::Value::text(std::move(name))); }
};
class Folders : public PlainObject {
 public:
  std::map<std::string, std::string> byKey;  // upper-case key -> name as stored
  // Only items is answered. Any other name returns false, which tells the caller that there is no
  // such method. The key is compared exactly, so it has to arrive as "K1", without padding and in
  // upper case.
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (!model::isName(name, "items")) return false;
    auto hit = byKey.find(args.empty() ? "" : args[0].asString());
    // An unknown key gives a null object and not an error, so the caller has to test for null
    // before it reads GroupName.
    result = hit == byKey.end() ? rt::Value::null(rt::Type::Object) : rt::Value::object(std::make_shared<Folder>(hit->second));
    return true;
  }
};

// The memo text of a value group that `put` assigns.
std::string group(const std::function<void(rt::Names&)>& put) {
  rt::Names& names = rt::current().names();
  // The frame holds the private variables that put declares, so one group's values do not leak
  // into the next one.
  auto frame = names.pushFrame();
  put(names);
  std::string out;
  // The result is the text of the last family that has a visible variable, so a put callback
  // should assign names of one family only.
  for (const char* family : {"fld_*", "flt_*", "srt_*", "cal_*", "join_*", "grp_*"}) {
    std::string g = names.saveGroup(family);
    if (!names.visible(family).empty()) out = g;
  }
  return out;
}
// Declared private before it is dimensioned, so the array belongs to the frame pushed by group.
void list(rt::Names& n, const char* name, std::vector<rt::Value> values) {
  n.declarePrivate(name);
  rt::Array& a = n.dimension(name, values.size());
  // Runtime arrays count from 1 and the vector from 0, hence the shift.
  for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
}
// The scalar counterpart of list, private for the same reason.
void one(rt::Names& n, const char* name, rt::Value v) {
  n.declarePrivate(name);
  n.assign(name, std::move(v));
}

rt::Value jd(int y, int m, int d) {
  return rt::Value::date(rt::julianFromYmd(y, m, d));
}

class ExporterTest : public ::testing::Test {
 protected:
  // The order matters in places: the variables and tables have to exist before the exporter is
  // made on the last line, and the request table is selected once the other tables have been
  // created.
  ExporterTest() : working(dir.path()) {
    run->setHost(host);
    // 14 * 3600000 + 30 * 60000 is 52200000 ms after midnight, so the clock stands at 14:30 on 5
    // January 2006 and date-dependent output is the same on each run.
    run.nowMillis() = int64_t{rt::julianFromYmd(2006, 1, 5)} * rt::kMillisPerDay + 14 * 3600000 + 30 * 60000;
    rt::Names& n = run->names();
    // Declared public so that the exporter's methods can see them. Three of them, lg_outdir,
    // lg_ovrpath and pf_outdir, concern output, and the first two are left without an assignment
    // here.
    for (const char* name : {"pf_frxdir", "pf_joinfl", "vx_tempdir", "pf_outdir", "lg_outdir", "lg_ovrpath", "lb_xtab"})
      n.declarePublic(name);
    n.assign("pf_frxdir", text(dir.path().c_str()));
    n.assign("pf_joinfl", text(dir.file("joins.dbf").c_str()));
    n.assign("vx_tempdir", text((dir.path() + "/").c_str()));
    n.assign("pf_outdir", text(dir.path().c_str()));
    // The same text as the rq_reqtype of CARS, the request whose groups are expected in cross-tab
    // form.
    n.assign("lb_xtab", text("Cross-Tab"));
    auto app = std::make_shared<PlainObject>();
    // The trailing blanks are deliberate: the exported folder name is expected with them, as
    // stored.
    folders->byKey["K1"] = "Sales Reports   ";
    app->addProperty("Groups", rt::Value::object(folders));
    // The exporter reaches the application object, and through it the folders, by the screen's oVX
    // property.
    host->screen().setProperty("oVX", rt::Value::object(app));

    // Several members of the group, fld_hdr2 among them, are left unsaved on purpose, so the
    // export has to supply blank entries for them.
    const std::string sales = group([](rt::Names& g) {
      one(g, "fld_cnt", num(2));
      one(g, "fld_totwid", num(30));
      one(g, "fld_totwd2", num(30));
      list(g, "fld_name", {text("price"), text("region")});
      list(g, "fld_rpt", {flag(true), flag(false)});
      list(g, "fld_key", {text("Price"), text("Order#")});
      list(g, "fld_hdr1", {text("Price"), text("Region")});
      // 10.4 checks the rounding of widths: it is expected in the file as 10.
      list(g, "fld_wid", {num(10.4), num(15)});
    });
    const std::string salesFilters = group([](rt::Names& g) {
      one(g, "flt_cnt", num(1));
      list(g, "flt_not", {text(" ")});
      list(g, "flt_opr", {text("=")});
      list(g, "flt_key", {text("Region")});
      // The ampersand makes the exporter wrap this value in CDATA.
      list(g, "flt_val", {text("A & B")});
      list(g, "flt_mod", {text("")});
      list(g, "flt_rqd", {flag(false)});
      list(g, "flt_ask", {flag(true)});
    });
    const std::string salesJoins = group([](rt::Names& g) {
      one(g, "join_count", num(1));
      // The quotes have to be written as &quot; in the join list and read back as plain quotes.
      list(g, "join_cond", {text("SALES.x = \"A\"")});
      list(g, "join_where", {text("")});
      list(g, "join_level", {num(1)});
      list(g, "join_a1oj", {flag(true)});
      list(g, "join_tlevel", {num(2)});
    });
    // Both counts are 0, yet the export is expected to hold one empty cal_form entry.
    const std::string salesCalcs = group([](rt::Names& g) {
      one(g, "cal_cnt", num(0));
      one(g, "cal_formcn", num(0));
    });
    // Four columns are saved but a cross-tab exports three, so "extra" has to disappear from the
    // file.
    const std::string xtab = group([](rt::Names& g) {
      one(g, "fld_cnt", num(4));
      one(g, "fld_totwid", num(40));
      one(g, "fld_totwd2", num(40));
      list(g, "fld_name", {text("make"), text("model"), text("price"), text("extra")});
      list(g, "fld_key", {text("Make"), text("Model"), text("Price"), text("Extra")});
      list(g, "fld_sampx", {text("a"), text("b"), text("c")});
    });
    // The saved sort on Region must not win: for a cross-tab the first two columns, Make and
    // Model, are the sort levels.
    const std::string xtabSorts = group([](rt::Names& g) {
      one(g, "srt_cnt", num(1));
      list(g, "srt_key", {text("Region")});
      list(g, "srt_avlkey", {text("Make"), text("Model"), text("Region")});
      list(g, "srt_name", {text("region")});
    });
    const std::string pwd = "secret";
    // Later tests go to these rows by number: SALES is record 1 and CARS record 2. CARS has no
    // folder, filters, calculations or joins, which exercises the defaults, and ALONE is never
    // added to an export list.
    makeTable(dir.file("requests.dbf"), "Rpt_Rqst", fieldsOf(systables::requestTable()),
              {{{"rq_name", text("SALES")}, {"rq_desc", text("Sales by region")}, {"rq_date", jd(2005, 12, 1)},
                {"rq_user", text("JSMITH")}, {"rq_group", text("K1")}, {"rq_reqtype", text("Detail")},
                {"rq_fldvars", rt::Value::memo(sales)}, {"rq_fltvars", rt::Value::memo(salesFilters)},
                {"rq_joins", rt::Value::memo(salesJoins)}, {"rq_calvars", rt::Value::memo(salesCalcs)},
                {"out_frx", text("sales.frx")}, {"out_lines", num(2.5)}, {"rq_isfiltr", flag(true)},
                {"rq_msgpwd", text(pwd.c_str())}, {"out_wtag", rt::Value::memo("\x01\x02printer")},
                {"rq_notes", rt::Value::memo("line one\r\nline two")}},
               {{"rq_name", text("CARS")}, {"rq_desc", text("Cars <new>")}, {"rq_reqtype", text("Cross-Tab")},
                {"rq_fldvars", rt::Value::memo(xtab)}, {"rq_srtvars", rt::Value::memo(xtabSorts)},
                {"out_frx", text("sales.frx")}},
               {{"rq_name", text("ALONE")}, {"rq_desc", text("Not exported")}}});
    auto item = [](const char* name, const char* desc) {
      return Row{{"rdi_name", text(name)}, {"rdi_desc", rt::Value::memo(desc)}, {"rdi_fldtyp", text("C")}};
    };
    // Stored out of name order so that sorting shows in the file. Model and Extra are absent
    // although CARS names them, and Unused is named by no request.
    makeTable(dir.file("items.dbf"), "Rpt_Ditem", fieldsOf(systables::dataItemTable()),
              {item("Region", "Sales region"), item("Price", "Price < list"), item("Make", "Make"),
               item("Order#", "Order number"), item("Unused", "Not used")});
    // Neither relationship mentions the request list: the table is exported whole, whichever
    // requests are chosen.
    makeSystemTable(dir.file("joins.dbf"), systables::relationshipTable(),
                    {{{"alias1", text("SALES")}, {"alias2", text("CARS")}, {"join_cond", rt::Value::memo("SALES.car = CARS.id")}},
                     {{"alias1", text("CARS")}, {"alias2", text("MODELS")}, {"weight", num(3)}}});
    // The first row carries printer set-up in tag, which must be blanked, and the second an
    // ordinary tag, which must survive. The positions 0 and 1.25 show how a zero and a value with
    // three decimals are written.
    makeSystemTable(dir.file("sales.frx"), layoutDef(),
                    {{{"platform", text("WINDOWS")}, {"expr", rt::Value::memo("ORIENTATION=0")},
                      {"tag", rt::Value::memo("\x7F" "DEVMODE")}, {"vpos", num(0)}},
                     {{"platform", text("WINDOWS")}, {"expr", rt::Value::memo("price")},
                      {"tag", rt::Value::memo("kept")}, {"vpos", num(1.25)}}});
    rt::session().select("Rpt_Rqst");
    exporter = std::make_shared<cRqstExport>();
  }

  // Both objects are static because the definition is returned by reference and has to outlive the
  // call.
  static const systables::TableDef& layoutDef() {
    static constexpr systables::FieldDef fields[] = {
        {"platform", 'C', 8}, {"expr", 'M', 4}, {"tag", 'M', 4}, {"tag2", 'M', 4}, {"vpos", 'N', 9, 3}};
    static const systables::TableDef def{"layout", "layout", "x.frx", "", "", fields, {}};
    return def;
  }

  // The export of the given requests with the include switches as they are, into `file` in the folder.
  std::string exportTo(const std::string& file, std::initializer_list<const char*> names) {
    // A successful run empties the export list, so the requests are added anew for each call and a
    // test may export several times.
    for (const char* name : names) exporter->AddRequest(name);
    // The name has to be set before every run: success clears it, and without one RunExport asks
    // the user for a file.
    exporter->cExpFile = dir.file(file);
    exporter->RunExport();
    // When no file was written, the text returned is "<missing>" and not an error, so a test that
    // depends on the file should check for it.
    return dir.read(file);
  }

  // The fldvalue of a column of a record element, as the parser reads it.
  // The document as written: values of blanks only and CR LF inside values kept.
  static bool parse(pugi::xml_document& doc, const std::string& bytes) {
    // By default pugixml drops text made of blanks only and turns CR LF into LF. A false logical
    // would then read as empty instead of ten blanks, and the two-line note would lose its
    // carriage return.
    return doc.load_string(bytes.c_str(), (pugi::parse_default | pugi::parse_ws_pcdata_single) & ~pugi::parse_eol);
  }
  static std::string value(pugi::xml_node record, const char* column) {
    for (pugi::xml_node f : record.children("FIELD"))
      if (std::string(f.child("fldname").text().get()) == column) return f.child("fldvalue").text().get();
    return "<none>";
  }
  // A missing column or member gives an empty node, which tests as false; that is how the checks
  // for absent members work.
  static pugi::xml_node member(pugi::xml_node record, const char* column, const char* name) {
    for (pugi::xml_node f : record.children("FIELD"))
      if (std::string(f.child("fldname").text().get()) == column) return f.child("fldvalue").child(name);
    return {};
  }
  // An entry without text counts as "", so the size of the result is the number of entries
  // written. An empty node gives an empty list, the same as a member with no entries.
  static std::vector<std::string> entries(pugi::xml_node list) {
    std::vector<std::string> out;
    for (pugi::xml_node e : list.children()) out.push_back(e.text().get());
    return out;
  }

  // The members are destroyed in reverse order: the exporter goes first, while the runtime and the
  // folder that hold its list still exist. The folder also has to be built before working, which
  // takes its path.
  TempDir dir;
  WorkingFolder working;
  rt::TestRuntime run;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  std::shared_ptr<Folders> folders = std::make_shared<Folders>();
  std::shared_ptr<cRqstExport> exporter;  // made when the temporary folder is set
};

TEST_F(ExporterTest, ExportListHoldsEachRequestOnceAndReportsWhatItCannotAdd) {
  exporter->AddRequest("SALES          ");
  // The padded name and the lower-case one are the same request, so three calls leave two rows.
  exporter->AddRequest("sales");
  exporter->AddRequest("CARS", "");
  rt::WorkArea& list = rt::session().byAlias("RQSTOUT");
  ASSERT_EQ(list.table().recordCount(), 2u);
  list.goTo(1);
  EXPECT_EQ(list.get("rq_desc").asString().substr(0, 15), "Sales by region");
  EXPECT_EQ(list.get("rq_user").asString(), "JSMITH    ");
  // SALES was added without a second argument, so NEW is the default, padded here to the column's
  // 12 characters.
  EXPECT_EQ(list.get("rq_exp").asString(), "NEW         ");
  // Two levels up from the list file is the temporary folder, which means that the exporter made a
  // folder of its own in between.
  EXPECT_EQ(fs::path(exporter->listFile()).parent_path().parent_path(), fs::path(dir.path()));
  EXPECT_EQ(fs::path(exporter->listFile()).filename().string().substr(0, 1), "X");

  try {
    exporter->AddRequest("MISSING");
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.message(), "Request MISSING not found");
  }
  // Closing the request table separates the two failures: a request that is not there and a table
  // that is not open have different messages.
  rt::session().close(rt::session().byAlias("Rpt_Rqst").number());
  try {
    exporter->AddRequest("SALES");
    FAIL() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.message(), "Request File Not Open");
  }
  // Neither failed call added a row.
  EXPECT_EQ(rt::session().byAlias("RQSTOUT").table().recordCount(), 2u);
}

TEST_F(ExporterTest, AnImportersListUnderTheAliasIsReplacedByANewExportList) {
  // The exporter gives up its own list first, so that the alias is free for the foreign table.
  exporter->Destroy();
  // This table lacks rq_exp, the column that an export list has and that is checked below.
  makeTable(dir.file("imported.dbf"), "RQSTOUT", {field("rq_name", 'C', 15)}, {{{"rq_name", text("CARS")}}});
  exporter->AddRequest("SALES");
  rt::WorkArea& list = rt::session().byAlias("RQSTOUT");
  EXPECT_GE(list.table().fieldIndex("rq_exp"), 0);
  // The importer's CARS row is not carried over: the new list starts with SALES alone.
  ASSERT_EQ(list.table().recordCount(), 1u);
  list.goTo(1);
  EXPECT_EQ(list.get("rq_name").asString(), "SALES          ");
}

TEST_F(ExporterTest, FileIsTheDefinedTextByteForByte) {
  // The name has mixed case to show that the root element is put in upper case while the file on
  // disk keeps the name as chosen.
  const std::string bytes = exportTo("KelvaneExport200601051430-jsmith.VXX", {"SALES", "CARS"});
  ASSERT_NE(bytes, "<missing>");
  EXPECT_FALSE(dir.has("KELVANEEXPORT200601051430-JSMITH.VXX"));  // the chosen name, found by the caller
  // The file must not begin with the UTF-8 byte order mark.
  EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"windows-1252\" ?>\r\n<KELVANEEXPORT200601051430-JSMITH.VXX>\r\n\t<RequestRecord>\r\n";
  const std::string tail = "\t</JoinRecord>\r\n</KELVANEEXPORT200601051430-JSMITH.VXX>\r\n";
  EXPECT_EQ(bytes.substr(0, head.size()), head);
  // Checked before the subtraction below, which is unsigned and would wrap round if the file were
  // shorter than the tail.
  ASSERT_GT(bytes.size(), tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
  // Every line ends in CR LF and is indented with tabs only; no bare "<" or "&" in a value.
  size_t start = 0, lines = 0;
  while (start < bytes.size()) {
    // A CR LF inside a CDATA value also ends a line here, so the two-line note counts as two
    // lines.
    size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "line without CR LF at " << start;
    std::string line = bytes.substr(start, end - start);
    // Lines that open a CDATA section are left out of the escape check, since an ampersand may
    // stand there as it is.
    if (line.find("<![CDATA[") == std::string::npos) {
      EXPECT_EQ(line.find('\n'), std::string::npos) << line;
      EXPECT_EQ(line.find('&') == std::string::npos || line.find("&quot;") != std::string::npos ||
                    line.find("&amp;") != std::string::npos,
                true)
          << line;
    }
    EXPECT_NE(line.substr(0, line.find_first_not_of('\t')).find(' '), 0u) << line;
    start = end + 2;
    ++lines;
  }
  // Keeps the loop from passing on a file that holds next to nothing.
  EXPECT_GT(lines, 100u);
  // A single value stands directly in its member element, whereas a list, as in the next check,
  // gets one child element per entry.
  EXPECT_NE(bytes.find("\t\t\t<fldvalue>\r\n\t\t\t\t<FLD_CNT>2</FLD_CNT>\r\n"), std::string::npos);
  EXPECT_NE(bytes.find("\t\t\t\t<FLD_HDR1>\r\n\t\t\t\t\t<HDR>Price</HDR>\r\n\t\t\t\t\t<HDR>Region</HDR>\r\n\t\t\t\t</FLD_HDR1>\r\n"),
            std::string::npos);
  // Each field describes its own column by type, width and decimals before the value; a true
  // logical is written as 1.
  EXPECT_NE(bytes.find("\t\t<FIELD>\r\n\t\t\t<fldname>rq_isfiltr</fldname>\r\n\t\t\t<datatype>L</datatype>\r\n"
                       "\t\t\t<datawidth>1</datawidth>\r\n\t\t\t<datadecimals>0</datadecimals>\r\n"
                       "\t\t\t<fldvalue>1</fldvalue>\r\n\t\t</FIELD>\r\n"),
            std::string::npos);
  // Values as written: the CDATA rule, the join list's escape, the "%lt%" columns.
  for (const char* fragment : {"\t\t\t\t\t<KEY><![CDATA[Order#]]></KEY>\r\n", "\t\t\t\t\t<val><![CDATA[A & B]]></val>\r\n",
                               "\t\t\t\t\t<cond>SALES.x = &quot;A&quot;</cond>\r\n",
                               "<fldvalue><![CDATA[line one\r\nline two]]></fldvalue>",
                               "<fldvalue><![CDATA[Cars <new>", "<fldvalue>Price %lt% list</fldvalue>"})
    EXPECT_NE(bytes.find(fragment), std::string::npos) << fragment;
  // ASCII text is the same bytes in UTF-8; only the declaration differs.
  run->names().assign("pg_exportencoding", text("UTF-8"));
  // The first export cleared both the list and the file name, so the same file is built again from
  // nothing.
  const std::string again = exportTo("KelvaneExport200601051430-jsmith.VXX", {"SALES", "CARS"});
  const std::string declaration = declarationLine("UTF-8") + "\r\n";
  EXPECT_EQ(again.substr(0, declaration.size()), declaration);
  // The 2 skips the CR LF that ends the declaration line; from there on the two files must be
  // identical.
  EXPECT_EQ(again.substr(declaration.size()), bytes.substr(declarationLine("windows-1252").size() + 2));
}

TEST_F(ExporterTest, RecordsCarryTheRequestsTheirItemsLayoutsAndRelationships) {
  const std::string bytes = exportTo("export.vxx", {"SALES", "CARS"});
  pugi::xml_document doc;
  ASSERT_TRUE(parse(doc, bytes)) << bytes.substr(0, 400);
  pugi::xml_node root = doc.document_element();
  EXPECT_STREQ(root.name(), "EXPORT.VXX");
  std::vector<std::string> order;
  for (pugi::xml_node r : root.children()) order.push_back(r.name());
  // Requests in name order; the used data items that the dictionary holds, in name order; one layout per
  // request that names it; the whole relationship table.
  EXPECT_EQ(order, (std::vector<std::string>{"RequestRecord", "RequestRecord", "DataItemRecord", "DataItemRecord",
                                             "DataItemRecord", "DataItemRecord", "FRX", "FRX", "JoinRecord",
                                             "JoinRecord"}));
  // CARS comes first although SALES was added first, because the records follow the request name.
  pugi::xml_node cars = root.child("RequestRecord");
  pugi::xml_node sales = cars.next_sibling("RequestRecord");
  EXPECT_EQ(value(cars, "rq_name"), "CARS           ");
  EXPECT_EQ(value(sales, "rq_name"), "SALES          ");
  // The five are fldname, datatype, datawidth, datadecimals and fldvalue.
  for (pugi::xml_node f : sales.children("FIELD")) EXPECT_EQ(std::distance(f.children().begin(), f.children().end()), 5);

  // Text keeps the full column width: "Sales by region" is 15 characters plus 60 blanks, so 75,
  // and "sales.frx" is 9 plus 111, so 120. A false logical and a zero are written as ten blanks,
  // not as 0.
  struct Case {
    const char* column;
    std::string expected;
  } cases[] = {
      {"rq_desc", "Sales by region" + std::string(60, ' ')},
      {"rq_date", "2005-12-01"},
      {"rq_isfiltr", "1"},
      {"rq_issort", "          "},     // false
      {"rq_jnstyle", "          "},     // 0
      {"out_lines", "2.5"},             // N(3,1)
      {"rq_group", "Sales Reports   "},  // the folder's own name, as stored
      {"rq_msgpwd", "          "},      // never the password
      {"out_wtag", " "},
      {"rq_notes", "line one\r\nline two"},
      {"out_frx", "sales.frx" + std::string(111, ' ')},
  };
  for (const Case& c : cases) EXPECT_EQ(value(sales, c.column), c.expected) << c.column;
  // A request without a folder gets ten blanks, which differs from the empty value written when
  // folders are switched off.
  EXPECT_EQ(value(cars, "rq_group"), "          ");  // no folder
  EXPECT_EQ(value(cars, "rq_desc").substr(0, 10), "Cars <new>");
  EXPECT_EQ(bytes.find("password"), std::string::npos);
  // Searched in the raw bytes, since value() looks at one column only and would miss the text
  // anywhere else.
  EXPECT_EQ(bytes.find("secret"), std::string::npos);

  // Value groups.
  EXPECT_EQ(entries(member(sales, "rq_fldvars", "FLD_KEY")), (std::vector<std::string>{"Price", "Order#"}));
  // Within a list a false value is an empty entry, unlike the ten blanks of a logical column.
  EXPECT_EQ(entries(member(sales, "rq_fldvars", "FLD_RPT")), (std::vector<std::string>{"1", ""}));
  EXPECT_EQ(entries(member(sales, "rq_fldvars", "FLD_WID")), (std::vector<std::string>{"10", "15"}));
  // Never saved, so it is filled with blanks to the saved column count: fld_cnt is 2, hence two
  // entries.
  EXPECT_EQ(entries(member(sales, "rq_fldvars", "FLD_HDR2")), (std::vector<std::string>{"", ""}));
  // A missing single value is written as one blank, not left out.
  EXPECT_EQ(member(sales, "rq_fldvars", "FLD_LBLALS").text().get(), std::string(" "));
  // The sample lists belong to cross-tabs, and SALES is a Detail request.
  EXPECT_FALSE(member(sales, "rq_fldvars", "fld_sampx"));
  EXPECT_EQ(entries(member(sales, "rq_fltvars", "flt_val")), (std::vector<std::string>{"A & B"}));
  // Not every unsaved member is filled in: flt_pmt is left out of the file altogether, as join_a2
  // is below.
  EXPECT_FALSE(member(sales, "rq_fltvars", "flt_pmt"));
  EXPECT_EQ(entries(member(sales, "rq_joins", "join_cond")), (std::vector<std::string>{"SALES.x = \"A\""}));
  EXPECT_EQ(entries(member(sales, "rq_joins", "join_a1oj")), (std::vector<std::string>{"1"}));
  EXPECT_FALSE(member(sales, "rq_joins", "join_a2"));
  EXPECT_EQ(entries(member(sales, "rq_calvars", "cal_form")), (std::vector<std::string>{""}));
  // The fixture does not save this member, so the 1 is supplied by the exporter.
  EXPECT_EQ(member(sales, "rq_calvars", "cal_pckfrm").text().get(), std::string("1"));
  // SALES saved no sorts at all and still gets one blank entry.
  EXPECT_EQ(entries(member(sales, "rq_srtvars", "srt_opt")), (std::vector<std::string>{" "}));
  // A group the request never saved: its join list holds only the count 0, and no member whole.
  pugi::xml_node carJoins = member(cars, "rq_joins", "join_count");
  EXPECT_EQ(std::string(carJoins.text().get()), "0");
  // The count is followed by the element named by kGroupMembers, and the two checks below require
  // that it holds no element and that nothing comes after it.
  EXPECT_EQ(std::string(carJoins.next_sibling().name()), kGroupMembers);
  EXPECT_FALSE(carJoins.next_sibling().find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; }));
  EXPECT_FALSE(carJoins.next_sibling().next_sibling());
  // A cross-tab: three column entries (fld_line follows fld_cnt), samples, two sort entries, three options.
  EXPECT_EQ(entries(member(cars, "rq_fldvars", "FLD_NAME")), (std::vector<std::string>{"make", "model", "price"}));
  // Sized by the saved fld_cnt of 4, while the column names above stop at 3.
  EXPECT_EQ(entries(member(cars, "rq_fldvars", "fld_line")).size(), 4u);
  EXPECT_EQ(entries(member(cars, "rq_fldvars", "fld_sampx")), (std::vector<std::string>{"a", "b", "c"}));
  // Only fld_sampx was saved; the matching list is filled with three blanks.
  EXPECT_EQ(entries(member(cars, "rq_fldvars", "fld_sampy")), (std::vector<std::string>{" ", " ", " "}));
  EXPECT_EQ(entries(member(cars, "rq_srtvars", "srt_key")), (std::vector<std::string>{"Make", "Model"}));
  // The names are taken from the first two columns, not from the saved srt_name, which holds
  // "region".
  EXPECT_EQ(entries(member(cars, "rq_srtvars", "srt_name")), (std::vector<std::string>{"make", "model"}));
  // No order was saved, so both levels get A.
  EXPECT_EQ(entries(member(cars, "rq_srtvars", "srt_ord")), (std::vector<std::string>{"A", "A"}));
  // The saved list also held Region as a third entry; it is cut to the two sort levels.
  EXPECT_EQ(entries(member(cars, "rq_srtvars", "srt_avlkey")), (std::vector<std::string>{"Make", "Model"}));
  EXPECT_EQ(entries(member(cars, "rq_srtvars", "srt_opt")).size(), 3u);

  // Data items, each once with the first request in name order that uses it: Make and Price (CARS, before
  // SALES), Order# and Region (SALES: a column and a filter; a cross-tab's sort levels are its first two
  // columns, so CARS' saved sort on Region does not count); "Model" and "Extra" are no data items.
  std::vector<std::pair<std::string, std::string>> items;
  // The first child names the request that the item is recorded under. The item names keep a width
  // of 28, for example "Make" with 24 blanks and "Order#" with 22.
  for (pugi::xml_node d : root.children("DataItemRecord"))
    items.emplace_back(d.first_child().text().get(), value(d, "rdi_name"));
  // The recorded request is named whole, so a request SALESREP2 never takes the items of SALESREP.
  EXPECT_EQ(items, (std::vector<std::pair<std::string, std::string>>{{"CARS", "Make" + std::string(24, ' ')},
                                                                     {"SALES", "Order#" + std::string(22, ' ')},
                                                                     {"CARS", "Price" + std::string(23, ' ')},
                                                                     {"SALES", "Region" + std::string(22, ' ')}}));
  // Price is the third item in name order, after Make and Order#. Its "<" is written as %lt%,
  // which an importer has to turn back.
  EXPECT_EQ(value(root.child("DataItemRecord").next_sibling().next_sibling(), "rdi_desc"), "Price %lt% list");

  // Layouts: one per request that names it, rows in record order, the first row's printer set-up blanked.
  pugi::xml_node frx = root.child("FRX");
  EXPECT_EQ(std::string(frx.child("rq_name").text().get()), "CARS");
  // Here the layout name is 9 characters plus 41 blanks, so 50 wide, not the 120 of the request's
  // own column.
  EXPECT_EQ(std::string(frx.child("out_frx").text().get()), "sales.frx" + std::string(41, ' '));
  pugi::xml_node row1 = frx.child("LayoutRecord");
  EXPECT_EQ(value(row1, "TAG"), " ");
  EXPECT_EQ(value(row1.next_sibling("LayoutRecord"), "TAG"), "kept");
  // The column has three decimals, so 1.25 is written as 1.250.
  EXPECT_EQ(value(row1.next_sibling("LayoutRecord"), "VPOS"), "1.250");
  // Zero is again ten blanks, even in a column with decimals.
  EXPECT_EQ(value(row1, "VPOS"), "          ");
  // Both requests name sales.frx, so the same layout is written a second time under the other
  // request.
  EXPECT_EQ(std::string(frx.next_sibling("FRX").child("rq_name").text().get()), "SALES");

  pugi::xml_node join = root.child("JoinRecord");
  EXPECT_EQ(value(join, "ALIAS1").substr(0, 5), "SALES");
  EXPECT_EQ(value(join, "JOIN_COND"), "SALES.car = CARS.id");
  EXPECT_EQ(value(join.next_sibling(), "WEIGHT"), "3");

  // The list is emptied and the file forgotten.
  EXPECT_EQ(exporter->cExpFile, "");
  rt::WorkArea& list = rt::session().byAlias("RQSTOUT");
  list.goTop();
  // The list counts as empty either when it has no rows or when the rows are only marked as
  // deleted, since goTop may stop on a deleted one.
  EXPECT_TRUE(list.eof() || list.deleted());
}

TEST_F(ExporterTest, SwitchesLeaveOutItemsLayoutsRelationshipsAndFolders) {
  // The switches are properties of the exporter and stay as set, so they are given before the
  // requests are added and the file is written.
  exporter->IncludeDataitems = false;
  exporter->IncludeLayouts = false;
  exporter->IncludeJoins = false;
  exporter->IncludeFolder = false;
  const std::string bytes = exportTo("plain.vxx", {"SALES"});
  pugi::xml_document doc;
  ASSERT_TRUE(parse(doc, bytes));
  std::vector<std::string> order;
  for (pugi::xml_node r : doc.document_element().children()) order.push_back(r.name());
  EXPECT_EQ(order, std::vector<std::string>{"RequestRecord"});
  // The field itself is still written, with an empty value, so the record keeps its full set of
  // columns.
  EXPECT_EQ(value(doc.document_element().child("RequestRecord"), "rq_group"), "");
}

TEST_F(ExporterTest, WhatIsLeftOutIsNamedInOneWarningAndTheExportSucceeds) {
  // A deleted layout, a layout name with a folder part, and data-item keys the dictionary lacks.
  fs::remove(dir.file("sales.frx"));
  rt::WorkArea& rq = rt::session().byAlias("Rpt_Rqst");
  // Record 2 is CARS. Its layout name now points outside the layout folder, while SALES still
  // names the removed sales.frx, which gives two different reasons for a missing layout.
  rq.goTo(2);
  rq.replace("out_frx", text("../x.frx"));
  // Every saved request's calculations hold the grand-total row, whose key names no data item: it is no
  // item left out.
  rq.goTo(1);
  // The row's key takes the place of a data item name, so a plain dictionary lookup would report
  // it as missing.
  rq.replace("rq_calvars", rt::Value::memo(group([](rt::Names& g) {
               one(g, "cal_cnt", num(1));
               one(g, "cal_formcn", num(1));
               list(g, "cal_key", {text("#Grand Totals#")});
               list(g, "cal_cagop", {text("Group Break")});
             })));
  const std::string bytes = exportTo("nolayout.vxx", {"SALES", "CARS"});
  EXPECT_EQ(bytes.find("<FRX>"), std::string::npos);
  EXPECT_NE(bytes.find("<RequestRecord>"), std::string::npos);
  const std::vector<std::string> said = host->texts(rt::Shown::Kind::Message);
  // All omissions are gathered into a single message rather than one for each item.
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(host->shown().back().title, "Warning");
  for (const char* named : {"layout sales.frx (not found)", "layout ../x.frx (not a plain file name)",
                            "data item Model (not in the dictionary)"})
    EXPECT_NE(said[0].find(named), std::string::npos) << named << " in: " << said[0];
  EXPECT_EQ(said[0].find("Grand Totals"), std::string::npos) << said[0];
  EXPECT_EQ(exporter->cExpFile, "") << "the export itself succeeded";
}

TEST_F(ExporterTest, TheFileIsInTheEncodingItsDeclarationNames) {
  rt::WorkArea& rq = rt::session().byAlias("Rpt_Rqst");
  rq.goTo(1);
  rq.replace("rq_desc", text("Caf\xC3\xA9 \xE2\x82\xAC"));  // "Café €": windows-1252 holds both, KOI8-R neither
  // Each case gives the encoding setting, the declaration expected, the bytes of the description
  // and, where the run is refused, part of the message. In windows-1252 the accented letter is the
  // byte E9 and the euro sign 80; in UTF-8 they take two and three bytes.
  struct Case {
    const char* setting;
    const char* declared;  // nullptr: refused
    const char* desc;      // the description's bytes in the file
    const char* said;
  } cases[] = {{"", "windows-1252", "Caf\xE9 \x80", ""},
               {"UTF-8", "UTF-8", "Caf\xC3\xA9 \xE2\x82\xAC", ""},
               {"KOI8-R", nullptr, "", "The encoding KOI8-R cannot hold a character of request SALES, column rq_desc."},
               {"NO-SUCH", nullptr, "", "the encoding NO-SUCH is not known."}};
  for (const Case& c : cases) {
    run->names().assign("pg_exportencoding", text(c.setting));
    host->clearShown();
    exporter->AddRequest("SALES");
    exporter->cExpFile = dir.file("enc.vxx");
    // Removed so that a file left by an earlier case cannot pass for the output of this one.
    fs::remove(dir.file("enc.vxx"));
    const bool written = exporter->RunExport();
    if (!c.declared) {
      EXPECT_FALSE(written) << c.setting;
      EXPECT_FALSE(dir.has("enc.vxx")) << c.setting;
      ASSERT_FALSE(host->texts(rt::Shown::Kind::Message).empty()) << c.setting;
      EXPECT_NE(host->texts(rt::Shown::Kind::Message).back().find(c.said), std::string::npos)
          << host->texts(rt::Shown::Kind::Message).back();
      EXPECT_EQ(exporter->cExpFile, dir.file("enc.vxx")) << "kept for another try";
      rt::WorkArea& list = rt::session().byAlias("RQSTOUT");
      // Earlier successful cases may have left deleted rows in the list, so the request just added
      // is looked for in the last row.
      list.goTo(list.table().recordCount());
      EXPECT_FALSE(list.deleted()) << "the list is kept";
      // A refused export keeps its list, so the request is taken out by hand before the next case
      // adds it again.
      exporter->RemRequest("SALES");
      continue;
    }
    EXPECT_TRUE(written) << c.setting;
    const std::string bytes = dir.read("enc.vxx");
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), declarationLine(c.declared));
    // The two blanks after the text are part of the column's padding; they show that the
    // description ends where expected.
    EXPECT_NE(bytes.find(std::string("<fldvalue><![CDATA[") + c.desc + "  "), std::string::npos) << c.setting;
  }
}

TEST_F(ExporterTest, AFailedWriteKeepsTheListTheNameAndTheOldFile) {
  exporter->AddRequest("SALES");
  // The folder does not exist, so the file cannot be created.
  exporter->cExpFile = dir.file("missing-folder/out.vxx");
  EXPECT_FALSE(exporter->RunExport());
  EXPECT_EQ(exporter->cExpFile, dir.file("missing-folder/out.vxx"));
  // Because the row is still there, the second run below needs no new AddRequest.
  EXPECT_EQ(rt::session().byAlias("RQSTOUT").table().recordCount(), 1u);
  EXPECT_EQ(host->shown().back().title, "Export");

  // The temporary stream is closed at the end of this statement, so the old text is on disk before
  // the export replaces it.
  std::ofstream(dir.file("old.vxx")) << "the old export";
  exporter->cExpFile = dir.file("old.vxx");
  rt::Value result;
  ASSERT_TRUE(exporter->callMethod("RunExport", {}, result));
  EXPECT_TRUE(result.asLogical()) << "true only once the file is written";
  EXPECT_NE(dir.read("old.vxx"), "the old export");
  EXPECT_EQ(exporter->cExpFile, "");
  // Taken before the reset below, since the path can only be asked of a living exporter.
  const std::string folder = fs::path(exporter->listFile()).parent_path().string();
  // Compared for equality, so permission bits for the group or for others make the test fail just
  // as missing owner bits do.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all) << "a folder of its own";
  // The fixture holds the only reference, so this destroys the exporter.
  exporter.reset();
  EXPECT_FALSE(fs::exists(folder)) << "the list's folder goes with the exporter";
}

TEST_F(ExporterTest, MemoBytesDatesNamesAndTheRootTravelSoAnyParserReadsThem) {
  rt::WorkArea& rq = rt::session().byAlias("Rpt_Rqst");
  rq.goTo(1);
  // The length is given because a plain C string would end at the NUL, after 3 of the 15 bytes.
  // Control characters like these cannot stand in XML, so the memo is expected as base64 with an
  // encoding attribute.
  rq.replace("rq_notes", rt::Value::memo(std::string("NUL\0 and \x01 stay", 15)));
  // The sequence "]]>" ends a CDATA section, so it must be split or escaped for the text to come
  // back whole.
  rq.replace("rq_desc", text("ends ]]> here"));
  exportTo("my export 2006.vxx", {"SALES"});
  // The script prints the requests' fields in the order of the file, which is why rq_desc and
  // rq_date are expected ahead of rq_notes.
  const std::string script = dir.write("hard.py", R"(import sys, base64, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
print(root.tag)
for rec in root:
    if rec.tag == 'RequestRecord':
        for f in rec.findall('FIELD'):
            name, value = f.find('fldname').text, f.find('fldvalue')
            if name == 'rq_notes':
                print(value.get('encoding'), base64.b64decode(value.text))
            elif name in ('rq_desc', 'rq_date'):
                print(name, (value.text or '').strip())
    elif rec.tag == 'DataItemRecord':
        print(rec[0].text)
)");
  kvtest::ProgramRun r = kvtest::runPython(script, {dir.file("my export 2006.vxx")});
  EXPECT_EQ(r.status, 0) << r.output;
  // The three SALES lines are its data items Order#, Price and Region. Price is recorded under
  // SALES here because CARS is not part of this export.
  EXPECT_EQ(r.output,
            "MY_EXPORT_2006.VXX\n"
            "rq_desc ends ]]> here\n"
            "rq_date 2005-12-01\n"
            "base64 b'NUL\\x00 and \\x01 stay'\n"
            "SALES\nSALES\nSALES\n");
  // An XML name cannot begin with a digit, so an X is put in front; in the export above the blanks
  // of the file name became underscores.
  EXPECT_EQ(rootElementName("2006.vxx"), "X2006.VXX");
}

TEST_F(ExporterTest, NothingToExportWarnsAndKeepsTheFile) {
  exporter->cExpFile = dir.file("none.vxx");
  exporter->RunExport();
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message), std::vector<std::string>{"You must select at least one Request to Export"});
  EXPECT_EQ(host->shown().back().title, "Warning");
  // The name is kept, as after a failed write, so the user can choose requests and run again.
  EXPECT_EQ(exporter->cExpFile, dir.file("none.vxx"));
  EXPECT_FALSE(dir.has("none.vxx"));
}

TEST_F(ExporterTest, WithoutAFileItAsksInTheOutputFolderWithTodaysName) {
  exporter->AddRequest("SALES");
  // The answer has to be queued before the run, because RunExport asks for the file while it is
  // running.
  host->queue(rt::Answer::cancel());
  exporter->RunExport();
  ASSERT_FALSE(host->shown().empty());
  EXPECT_EQ(host->shown().back().kind, rt::Shown::Kind::PutFile);
  EXPECT_EQ(host->shown().back().title, "Req. File");
  EXPECT_EQ(rt::session().byAlias("RQSTOUT").table().recordCount(), 1u);  // cancelled: nothing changes

  host->queue(rt::Answer::path(dir.file("rq060105.vxx")));
  // SALES is still on the list after the cancel, so it is exported now without being added again.
  exporter->RunExport();
  EXPECT_TRUE(dir.has("rq060105.vxx"));
}

TEST_F(ExporterTest, AnotherReaderParsesTheFile) {
  // The file as a different XML reader sees it: Python's xml.etree.
  exportTo("check.vxx", {"SALES", "CARS"});
  // CARS saved no filters, yet its filter lists have to exist as empty elements: find gives None
  // for a missing one, and looping over that would stop the script. The names are also spelled as
  // in the file, flt_val in lower case and FLT_KEY in upper case.
  const std::string script = dir.write("check.py", R"(import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()  # decoded by the encoding the declaration names
print(root.tag)
for rec in root:
    fields = rec.findall('FIELD')
    assert all(len(list(f)) == 5 for f in fields), rec.tag
    byname = {f.find('fldname').text: (f.find('fldvalue').text or '') for f in fields}
    if rec.tag == 'RequestRecord':
        fv = [f for f in fields if f.find('fldname').text == 'rq_fltvars'][0].find('fldvalue')
        print(rec.tag, byname['rq_name'].strip(), [e.text for e in fv.find('flt_val')], [e.text for e in fv.find('FLT_KEY')])
    elif rec.tag == 'DataItemRecord':
        print(rec.tag, rec[0].text.strip(), byname['rdi_name'].strip(), byname['rdi_desc'].replace('%lt%', '<'))
    else:
        print(rec.tag)
)");
  // A failed assert in the script ends Python with a nonzero status, which the check below reports
  // together with the output.
  kvtest::ProgramRun r = kvtest::runPython(script, {dir.file("check.vxx")});
  const std::string& output = r.output;
  EXPECT_EQ(r.status, 0) << output;
  EXPECT_EQ(output,
            "CHECK.VXX\n"
            "RequestRecord CARS [] []\n"
            "RequestRecord SALES ['A & B'] ['Region']\n"
            "DataItemRecord CARS Make Make\n"
            "DataItemRecord SALES Order# Order number\n"
            "DataItemRecord CARS Price Price < list\n"
            "DataItemRecord SALES Region Sales region\n"
            "FRX\nFRX\nJoinRecord\nJoinRecord\n");
}

// The checked-in exports: a change of the written bytes shows here first. KV_WRITE_GOLDEN=1 rewrites them.
void matchesGolden(const std::string& bytes, const char* name) {
  const std::string file = std::string(KV_TEST_DIR) + "/fixtures/" + name;
  // The rewrite happens before the file is read, so a run with the variable set compares the bytes
  // with themselves and passes; the changed files then have to be looked at by hand.
  if (std::getenv("KV_WRITE_GOLDEN")) std::ofstream(file, std::ios::binary) << bytes;
  // Opened as binary so that CR LF is compared as it stands. A file that cannot be opened reads as
  // empty, which makes the comparison fail.
  std::ifstream in(file, std::ios::binary);
  const std::string golden((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, golden) << name;
}

TEST_F(ExporterTest, TheFilesMatchTheCheckedInExports) {
  matchesGolden(exportTo("export-golden.vxx", {"SALES", "CARS"}), "export-golden.vxx");
  rt::WorkArea& rq = rt::session().byAlias("Rpt_Rqst");
  rq.goTo(1);
  rq.replace("rq_notes", rt::Value::memo(std::string("NUL\0 and \x01 stay", 15)));
  rq.replace("rq_desc", text("ends ]]> here"));
  // The export keeps its own name because the root element is made from it; only the checked-in
  // copy is called export-hard.vxx.
  matchesGolden(exportTo("my export 2006.vxx", {"SALES"}), "export-hard.vxx");
}

TEST_F(ExporterTest, MadeByClassNameWithItsPropertiesAndMethods) {
  shell::ObjectArgs none;
  rt::Value made = shell::vxnewobj("cRqstExport", rt::Value::text("vxrqstexp"), none);
  ASSERT_EQ(made.type(), rt::Type::Object);
  rt::ObjectRef o = made.asObject();
  rt::Value v;
  // The switch is on without being set, so an exporter made by name includes folders by default.
  ASSERT_TRUE(o->getProperty("IncludeFolder", v));
  EXPECT_TRUE(v.asLogical());
  ASSERT_TRUE(o->setProperty("cExpFile", text(dir.file("byname.vxx").c_str())));
  rt::Value r;
  // The name is padded to 15 characters, as it would come straight from the rq_name column.
  ASSERT_TRUE(o->callMethod("AddRequest", {text("CARS           "), text("NEW")}, r));
  ASSERT_TRUE(o->callMethod("RunExport", {}, r));
  EXPECT_TRUE(dir.has("byname.vxx"));
  // The clearing of the name after a successful run is visible through the property as well.
  ASSERT_TRUE(o->getProperty("cExpFile", v));
  EXPECT_EQ(v.asString(), "");
}

}  // namespace
}  // namespace exchange
