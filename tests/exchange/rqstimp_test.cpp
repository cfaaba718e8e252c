// The request importer: loading an exchange file into the working tables, the failures it reports, the
// overwrite question, and the merge of requests, folders, data items, layouts and relationships.

#include "exchange/rqstimp.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "exchange/overwrite.h"
#include "importfixture.h"
#include "runtime/xml/cursorxml.h"
#include "shell/newobj.h"

namespace exchange {
namespace {

using namespace exchange::testing;
namespace fs = std::filesystem;

class ImporterTest : public ImportTest {
 protected:
  std::shared_ptr<cImpRqst> importer = std::make_shared<cImpRqst>();

  std::string memo(const char* alias, const char* name, const char* field) {
    rt::WorkArea& a = rt::session().byAlias(alias);
    for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
      a.goTo(r);
      if (!a.deleted() && trimmed(a.get("rq_name")) == name) return a.get(field).asString();
    }
    return "<none>";
  }
  std::string folderOf(const char* name) {
    for (const std::string& r : fileRows(dir.file("REQS.DBF"), {"rq_name", "rq_group"}))
      if (r.rfind(std::string(name) + "|", 0) == 0) return r.substr(std::strlen(name) + 1);
    return "<none>";
  }
  std::string descOf(const char* name) {
    for (const std::string& r : fileRows(dir.file("REQS.DBF"), {"rq_name", "rq_desc"}))
      if (r.rfind(std::string(name) + "|", 0) == 0) return r.substr(std::strlen(name) + 1);
    return "<none>";
  }
};

TEST_F(ImporterTest, IsMadeByClassNameFromItsLibrary) {
  rt::Value made = shell::vxnewobj("cImpRqst", rt::Value::text("vxrqstimp"));
  ASSERT_EQ(made.type(), rt::Type::Object);
  rt::Value v;
  ASSERT_TRUE(made.asObject()->getProperty("lRemove", v));
  EXPECT_FALSE(v.asLogical());
}

TEST_F(ImporterTest, LoadsRequestsDataItemsAndRelationshipsIntoTheWorkingTables) {
  ASSERT_TRUE(importer->ImpFile(fixture("import.vxx"))) << importer->cMsg;
  EXPECT_EQ(importer->cImportFile, fixture("import.vxx"));
  EXPECT_EQ(importer->nReqs, 3);
  EXPECT_EQ(importer->nJoins, 1);
  EXPECT_EQ(importer->nDataItems, 2);
  EXPECT_EQ(rows("RQSTOUT", {"rq_name", "rq_desc", "rq_reqtype", "rq_group", "rq_msgpwd", "top_no", "rq_isfiltr"}),
            (std::vector<std::string>{"CARS SOLD|From the file|Detail|sales||25|.T.",
                                      "NEWREQ|Cross tab from the file|Cross-Tab|Imports||25|.T.",
                                      "ROOTREQ|At the root|Detail|Requests||25|.T."}));
  EXPECT_EQ(rows("includeditems", {"rq_name", "rdi_name"}), (std::vector<std::string>{"CARS SOL|Make", "NEWREQ|Price"}));
  // "%lt%" stands for "<" in the data-item texts.
  EXPECT_EQ(rows("rqstoutitems", {"rdi_name", "rdi_desc", "rdi_fldnam", "rdi_rptwid"}),
            (std::vector<std::string>{"Make|Makes < 2000|make|12", "Price|Price of the car|price|12"}));
  EXPECT_EQ(rows("VXJNTEMP", {"alias1", "alias2"}), (std::vector<std::string>{"SALES|CARS"}));
  // Nothing reaches the report set before Import.
  EXPECT_EQ(descOf("CARS SOLD"), "Stored here");
}

TEST_F(ImporterTest, RebuildsTheSavedValueGroupsOfARequest) {
  ASSERT_TRUE(importer->ImpFile(fixture("import.vxx"))) << importer->cMsg;
  rt::Names fld = group(memo("RQSTOUT", "CARS SOLD", "rq_fldvars"));
  EXPECT_EQ(fld.value("fld_cnt").asNumber(), 2);
  EXPECT_EQ(fld.value("fld_totwid").asNumber(), 27);
  EXPECT_EQ(list(fld, "fld_key"), (std::vector<std::string>{"Make", "Region"}));
  EXPECT_EQ(list(fld, "fld_rpt"), (std::vector<std::string>{".T.", ".F."}));
  EXPECT_EQ(list(fld, "fld_line"), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(list(fld, "fld_wid"), (std::vector<std::string>{"12", "10"}));
  EXPECT_EQ(list(fld, "fld_sampx"), (std::vector<std::string>{"", ".F."})) << "no samples outside a cross-tab";

  rt::Names flt = group(memo("RQSTOUT", "CARS SOLD", "rq_fltvars"));
  EXPECT_TRUE(flt.value("flt_distin").asLogical());
  EXPECT_EQ(list(flt, "flt_val"), (std::vector<std::string>{"Smith & Sons"}));
  EXPECT_EQ(list(flt, "flt_ask"), (std::vector<std::string>{".T."}));
  EXPECT_EQ(list(flt, "flt_pmt"), (std::vector<std::string>{".F."})) << "a group without flt_pmt";
  EXPECT_EQ(list(flt, "flt_dval"), (std::vector<std::string>{"Ford"})) << "flt_dval read by its name, not at 17";

  rt::Names srt = group(memo("RQSTOUT", "CARS SOLD", "rq_srtvars"));
  EXPECT_EQ(list(srt, "srt_avlkey"), (std::vector<std::string>{"Make", "Price"}));
  EXPECT_EQ(list(srt, "srt_opt"), (std::vector<std::string>{"", "Totals"}));
  EXPECT_EQ(list(srt, "srt_grp"), (std::vector<std::string>{".T."}));

  rt::Names cal = group(memo("RQSTOUT", "CARS SOLD", "rq_calvars"));
  EXPECT_EQ(list(cal, "cal_form"), (std::vector<std::string>{"IIF(price %lt% 10, 1, 2)"})) << "as the file has it";
  EXPECT_EQ(list(cal, "cal_lines"), (std::vector<std::string>{"3"}));

  rt::Names joins = group(memo("RQSTOUT", "CARS SOLD", "rq_joins"));
  EXPECT_EQ(list(joins, "join_cond"), (std::vector<std::string>{"sales.make = \"FORD\""}));
  EXPECT_EQ(list(joins, "join_a1"), (std::vector<std::string>{std::string("SALES").append(43, ' ')}));
  EXPECT_EQ(list(joins, "join_a1oj"), (std::vector<std::string>{".T."}));
  EXPECT_EQ(list(joins, "join_tlevel"), (std::vector<std::string>{"2"}));

  rt::Names grp = group(memo("RQSTOUT", "CARS SOLD", "rq_grpvars"));
  EXPECT_EQ(grp.value("grp_count").asNumber(), 2) << "the group options travel with the request";
  EXPECT_EQ(list(grp, "grp_key"), (std::vector<std::string>{"A", "B"}));

  // A cross-tab reads three columns, two sorts, two available sorts and three options whatever its counts.
  rt::Names xfld = group(memo("RQSTOUT", "NEWREQ", "rq_fldvars"));
  EXPECT_EQ(list(xfld, "fld_name"), (std::vector<std::string>{"region", "make", "price"}));
  EXPECT_EQ(list(xfld, "fld_sampx"), (std::vector<std::string>{"North", "", ""}));
  EXPECT_EQ(list(xfld, "fld_line"), (std::vector<std::string>{"1", "1", "1"}));
  rt::Names xsrt = group(memo("RQSTOUT", "NEWREQ", "rq_srtvars"));
  EXPECT_EQ(list(xsrt, "srt_key"), (std::vector<std::string>{"Region", "Make"}));
  EXPECT_EQ(list(xsrt, "srt_opt").size(), 3u);
  // Empty groups keep one entry: a calculation list starts with -1, a join group without joins holds 0.
  rt::Names xcal = group(memo("RQSTOUT", "NEWREQ", "rq_calvars"));
  EXPECT_EQ(list(xcal, "cal_lines"), (std::vector<std::string>{"-1"}));
  rt::Names xjoins = group(memo("RQSTOUT", "NEWREQ", "rq_joins"));
  EXPECT_EQ(xjoins.value("join_count").asNumber(), 0);
  EXPECT_EQ(list(xjoins, "join_level"), (std::vector<std::string>{"0"}));
}

TEST_F(ImporterTest, ReportsWhyAFileCannotBeLoaded) {
  const std::string broken = dir.write("broken.vxx",
                                       "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\r\n<ROOT>\r\n\t<RequestRecord>\r\n"
                                       "\t\t<FIELD><fldname>rq_name</fldname></FELD>\r\n\t</RequestRecord>\r\n</ROOT>\r\n");
  struct Case {
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {"", "no file was specified"},
      {dir.file("missing.vxx"), "no file was specified"},
      {broken,
       "the file was not a valid Kelvane! import file - the XML Engine returned the following message "
       "Start-end tags mismatch on line 4. You may need to edit this file before importing"},
  };
  ASSERT_TRUE(importer->ImpFile(fixture("import.vxx")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_FALSE(importer->ImpFile(c.file));
    EXPECT_EQ(importer->cMsg, c.message);
    EXPECT_EQ(importer->nReqs, 3) << "a failed load keeps the previous counts";
  }
  EXPECT_EQ(rt::session().find("RQSTOUT"), nullptr) << "a load that fails after the file is found leaves no list";
}

// A file is read as its encoding says and as the parser gives it, never mended by replacing text across
// the whole document: a text that does not parse is refused with the parser's reason and line.
TEST_F(ImporterTest, AFileIsReadAsItIsOrRefused) {
  const std::string fixtureText = readFile(fixture("import.vxx"));
  std::string text = fixtureText;
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>";
  text.replace(0, declaration.size(), "<?xml version=\"1.0\" encoding=\"UTF-16\" ?");  // unterminated
  EXPECT_FALSE(importer->ImpFile(dir.write("declaration.vxx", text)));
  EXPECT_NE(importer->cMsg.find("message Error parsing document declaration"), std::string::npos) << importer->cMsg;

  // A memo that begins with the three marker bytes is text like any other.
  ASSERT_TRUE(importer->ImpFile(
      dir.write("marker.vxx", withField(fixtureText, "RequestRecord", "rq_notes", "M", "\xFE\xF2\xFFSmith & Sons]"))))
      << importer->cMsg;
  EXPECT_EQ(memo("RQSTOUT", "CARS SOLD", "rq_notes"), "\xC3\xBE\xC3\xB2\xC3\xBFSmith & Sons]") << "the code page's characters";
  rt::Names flt = group(memo("RQSTOUT", "CARS SOLD", "rq_fltvars"));
  EXPECT_EQ(list(flt, "flt_val"), (std::vector<std::string>{"Smith & Sons"})) << "the same text elsewhere stays";

  // Join texts as the parser gives them (a literal "&lt;" stays), and "%lt%" in a format row stays.
  text = replaceAll(fixtureText, "sales.make = &quot;FORD&quot;", "sales.make = &quot;&amp;lt;&quot;");
  text = replaceAll(text, "IIF(price %lt% 10, 1, 2)", "New pg if %lt% # lines");
  ASSERT_TRUE(importer->ImpFile(dir.write("texts.vxx", text))) << importer->cMsg;
  rt::Names joins = group(memo("RQSTOUT", "CARS SOLD", "rq_joins"));
  EXPECT_EQ(list(joins, "join_cond"), (std::vector<std::string>{"sales.make = \"&lt;\""}));
  rt::Names cal = group(memo("RQSTOUT", "CARS SOLD", "rq_calvars"));
  EXPECT_EQ(list(cal, "cal_form"), (std::vector<std::string>{"New pg if %lt% # lines"}));
}

// A big file is read a record at a time: in a process that may take only 64 MB more address space than
// it has, a file of 160 MB whose bulk is layouts loads. Read whole, it needed several times its size.
TEST_F(ImporterTest, ABigFileLoadsInMemoryOfItsLargestRecord) {
  const std::string text = readFile(fixture("import.vxx"));
  const size_t rootEnd = text.rfind("</");
  const std::string layout = "\t<FRX>\r\n\t\t<rq_name>NOT THERE</rq_name>\r\n\t\t<out_frx>BIG.FRX</out_frx>\r\n\t\t<pad>" +
                             std::string(100000, 'x') + "</pad>\r\n\t</FRX>\r\n";
  const std::string big = dir.file("big.vxx");
  {
    std::ofstream out(big, std::ios::binary);
    out << text.substr(0, rootEnd);
    for (int i = 0; i < 1600; ++i) out << layout;
    out << text.substr(rootEnd);
  }
  const pid_t child = fork();
  if (child == 0) {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    const rlimit limit{now + (64u << 20), now + (64u << 20)};
    setrlimit(RLIMIT_AS, &limit);
    bool loaded = false;
    try {
      loaded = importer->ImpFile(big) && importer->nReqs == 3 && importer->oXML->layouts.size() == 1603;  // and the file's own three
    } catch (...) {
    }
    _exit(loaded ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  fs::remove(big);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the load did not fit: status " << status;
}

TEST_F(ImporterTest, WithoutTheSystemObjectTableTheLoadFailsAndTheProgramGoesOn) {
  if (rt::WorkArea* a = rt::session().find("VXSYSOBJ")) rt::session().close(a->number());
  fs::remove(dir.file("VXSYSOBJ.DBF"));
  fs::remove(dir.file("VXSYSOBJ.FPT"));
  fs::remove(dir.file("VXSYSOBJ.CDX"));
  host->queue({rt::Answer::cancel()});  // the question where the table is
  EXPECT_FALSE(importer->ImpFile(fixture("import.vxx")));
  EXPECT_EQ(importer->cMsg, " the system object table could not be opened");
  for (const char* done : {"vx_done", "rq_done"}) {
    const rt::Variable* v = run->names().find(done);
    EXPECT_TRUE(!v || v->value.type() != rt::Type::Logical || !v->value.asLogical()) << done;
  }
}

// The file with the first request's columns carried whole as `members` (the members block of exchangefile.h).
std::string withMembers(const std::string& text, const std::string& members) {
  const size_t column = text.find("<fldname>rq_fldvars</fldname>");
  const size_t end = text.find("</fldvalue>", column);
  std::string out = text;
  out.insert(end, "<members>" + members + "</members>");
  return out;
}

// Each damaged or hostile file is refused whole: the reason names the record and the column, and no
// working table or working file is left.
TEST_F(ImporterTest, ADamagedOrHostileFileIsRefusedWhole) {
  const std::string base = readFile(fixture("import.vxx"));
  struct Case {
    const char* name;
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"truncated", base.substr(0, base.size() / 2), "the XML Engine returned the following message"},
      {"item expression with an effect",
       withField(base, "DataItemRecord", "rdi_rptexp", "M", "SQLEXEC(1, 'DELETE FROM t')"),
       "data item record 1 (Make), column rdi_rptexp: the expression"},
      {"join condition that does not compile", replaceAll(base, "sales.make = &quot;FORD&quot;", "sales.make = = ("),
       "request record 1 (CARS SOLD), column rq_joins: the expression"},
      {"relationship condition with an effect", withField(base, "JoinRecord", "join_cond", "M", "MESSAGEBOX('hi')"),
       "relationship record 1, column join_cond: the expression"},
      {"two statements", withField(base, "RequestRecord", "out_sql", "M", "SELECT * FROM sales; SELECT * FROM cars"),
       "column out_sql: only a single SELECT"},
      {"a statement that writes a table",
       withField(base, "RequestRecord", "out_sql", "M", "SELECT * FROM sales INTO TABLE x"), "column out_sql: only a single SELECT"},
      {"hook that does not compile", withField(base, "RequestRecord", "out_b4gen", "M", "IF (\r\n"),
       "request record 1 (CARS SOLD), column out_b4gen: the program is refused"},
      {"hook that runs a command", withField(base, "RequestRecord", "out_aftout", "M", "x = 1\r\nRUN ls\r\n"),
       "column out_aftout: the program is refused: Line 2 (RUN ls)"},
      {"number too wide", withField(base, "RequestRecord", "top_no", "N", "1234567"),
       "request record 1 (CARS SOLD), column top_no: "},
      {"text too wide", withField(base, "RequestRecord", "rq_desc", "C", std::string(80, 'x')),
       "column rq_desc: the value is wider than the column's 75 characters"},
      {"request name", withField(base, "RequestRecord", "rq_name", "C", "1BAD"),
       "column rq_name: the request name rules refuse \"1BAD\""},
      {"control character in an item name", withField(base, "DataItemRecord", "rdi_name", "C", "Ma\x01ke", true),
       "column rdi_name: the name holds a control character"},
      {"alias", withField(base, "DataItemRecord", "rdi_alias1", "C", "1SALES"),
       "column rdi_alias1: the alias \"1SALES\" is refused"},
      {"file name", withField(base, "DataItemRecord", "rdi_file1", "M", "sales[1].dbf"), "column rdi_file1: the file name"},
      {"field name", withField(base, "DataItemRecord", "rdi_fldnam", "C", "make-up"),
       "column rdi_fldnam: the field name rules refuse"},
      {"filter value piece", replaceAll(base, "Smith & Sons", "<%MESSAGEBOX('hi')%>"), "column rq_fltvars: the expression"},
      {"a member the groups do not hold", withMembers(base, "<fld_bogus t=\"C\">x</fld_bogus>"),
       "request record 1 (CARS SOLD), column rq_fldvars: \"fld_bogus\" is no member of the group"},
      {"a member of another group", withMembers(base, "<flt_key rows=\"1\" cols=\"0\"><e t=\"C\">x</e></flt_key>"),
       "column rq_fldvars: \"flt_key\" is no member of the group"},
      {"a value of a type the group does not keep", withMembers(base, "<fld_cnt t=\"C\">three</fld_cnt>"),
       "column rq_fldvars: FLD_CNT: type C where N"},
      {"a number that is none", withMembers(base, "<fld_cnt t=\"N\">three</fld_cnt>"),
       "column rq_fldvars, member fld_cnt: \"three\" is no number"},
      {"entries that do not fit the rows", withMembers(base, "<fld_key rows=\"3\" cols=\"0\"><e t=\"C\">x</e></fld_key>"),
       "column rq_fldvars, member fld_key: its rows, columns and entries do not agree"},
      {"a column condition with an effect",
       withMembers(base, "<fld_condExp rows=\"1\" cols=\"0\"><e t=\"C\">MESSAGEBOX('hi')</e></fld_condExp>"),
       "column rq_fldvars: the expression"},
      {"an output file outside the output folder", withField(base, "RequestRecord", "out_file", "C", "../../x.csv"),
       "column out_file: the output file name \"../../x.csv\" is refused"},
      {"an output file by its full path", withField(base, "RequestRecord", "out_file", "C", "/tmp/x.csv"),
       "column out_file: the output file name \"/tmp/x.csv\" is refused"},
  };
  dir.write("hostile.vxx", "");
  const std::set<std::string> before = folderListing(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(importer->ImpFile(dir.write("hostile.vxx", c.text)));
    EXPECT_NE(importer->cMsg.find(c.reason), std::string::npos) << importer->cMsg;
    EXPECT_EQ(rt::session().find("RQSTOUT"), nullptr);
    EXPECT_EQ(rt::session().find("VXJNTEMP"), nullptr);
    EXPECT_TRUE(fs::is_empty(dir.file("tmp"))) << "the private folder goes with the refused load";
    EXPECT_EQ(folderListing(dir.path()), before);
  }
}

// The working tables lie in a private folder of the load, never in the current folder; another process
// loading at the same time has its own; the folder goes when the importer ends.
TEST_F(ImporterTest, TheWorkingTablesLieInAPrivateFolder) {
  const std::set<std::string> before = folderListing(dir.path());
  ASSERT_TRUE(importer->ImpFile(fixture("import.vxx"))) << importer->cMsg;
  EXPECT_EQ(folderListing(dir.path()), before);
  const fs::path mine = fs::path(rt::session().byAlias("VXJNTEMP").table().path()).parent_path();
  EXPECT_EQ(fs::path(rt::session().byAlias("RQSTOUT").table().path()).parent_path(), mine);
  EXPECT_EQ(fs::weakly_canonical(mine.parent_path()), fs::weakly_canonical(dir.file("tmp")));
  EXPECT_EQ(fs::status(mine).permissions() & fs::perms::all, fs::perms::owner_all);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    {
      cImpRqst other;
      const std::string path =
          other.ImpFile(fixture("import.vxx")) ? rt::session().byAlias("VXJNTEMP").table().path() : "-";
      (void)!write(ends[1], path.data(), path.size());
    }
    _exit(0);
  }
  close(ends[1]);
  std::string theirs;
  char buffer[512];
  for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) theirs.append(buffer, static_cast<size_t>(n));
  close(ends[0]);
  waitpid(child, nullptr, 0);
  ASSERT_NE(theirs, "-");
  EXPECT_NE(fs::path(theirs).parent_path(), mine) << "each load has a folder of its own";
  EXPECT_EQ(rows("VXJNTEMP", {"alias1", "alias2"}), (std::vector<std::string>{"SALES|CARS"}));

  importer.reset();
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_EQ(rt::session().find("RQSTOUT"), nullptr);
}

// The overwrite answers for the two requests of the file that exist already (CARS SOLD, NEWREQ); ROOTREQ
// is new and always imported.
TEST_F(ImporterTest, OverwriteAnswersDecideWhichExistingRequestsAreReplaced) {
  struct Case {
    std::vector<std::string> buttons;
    int questions;
    std::string carsSold, newReq;
  };
  const Case cases[] = {
      {{"Yes", "No"}, 2, "From the file", "Stored here"},
      {{"Yes to All"}, 1, "From the file", "Cross tab from the file"},
      {{"No", "Yes"}, 2, "Stored here", "Cross tab from the file"},
      {{"No to All"}, 1, "Stored here", "Stored here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buttons.front());
    resetRequests({request("CARS SOLD", "Stored here"), request("NEWREQ", "Stored here"), request("KEPT", "Stored here")});
    asked = 0;
    asks.clear();
    ASSERT_TRUE(importer->ImpFile(fixture("import.vxx"))) << importer->cMsg;
    answer(c.buttons);
    importer->Import();
    EXPECT_EQ(asked, c.questions);
    EXPECT_EQ(ui::pendingFormSteps(), 0u);
    EXPECT_EQ(asks.front(), "Request CARS SOLD already exists in the current request file.\nDo you want to overwrite?");
    EXPECT_EQ(descOf("CARS SOLD"), c.carsSold);
    EXPECT_EQ(descOf("NEWREQ"), c.newReq);
    EXPECT_EQ(descOf("ROOTREQ"), "At the root");
    EXPECT_EQ(descOf("KEPT"), "Stored here");
    EXPECT_EQ(fileRows(dir.file("REQS.DBF"), {"rq_name"}).size(), 4u) << "one row per request";
    EXPECT_EQ(importer->nReqs + importer->nJoins + importer->nDataItems, 0);
  }
}

TEST_F(ImporterTest, MergesFoldersDataItemsLayoutsAndRelationships) {
  ASSERT_TRUE(importer->ImpFile(fixture("import.vxx"))) << importer->cMsg;
  answer({"Yes to All"});
  importer->Import();
  // Folders: an existing name in another case, the root by its key, and a new top-level folder.
  EXPECT_EQ(folderOf("CARS SOLD"), "K00000002");
  EXPECT_EQ(folderOf("ROOTREQ"), "Requests");
  const std::string made = folderOf("NEWREQ");
  ASSERT_EQ(made.size(), 9u) << "the width of the folder key";
  EXPECT_EQ(made[0], '_');
  EXPECT_EQ(fileRows(dir.file("GROUPS.DBF"), {"grp_child", "grp_ckey", "grp_nkey"}),
            (std::vector<std::string>{"Sales|K00000002|Requests", "Imports|" + made + "|Requests"}));
  // Data items recorded with an imported request replace those of the same name; others stay.
  EXPECT_EQ(fileRows(dir.file("ITEMS.DBF"), {"rdi_name", "rdi_desc"}),
            (std::vector<std::string>{"Region|Stored here", "Make|Makes < 2000", "Price|Price of the car"}));
  // The layout of an imported request is written; one that names a parent folder, and one of a request
  // not in the file's imported set, are not.
  ASSERT_TRUE(fs::exists(dir.file("frx/CARS.FRX")));
  EXPECT_EQ(fileRows(dir.file("frx/CARS.FRX"), {"platform", "objtype", "expr", "vpos", "isbold"}),
            (std::vector<std::string>{"WINDOWS|1||0|.F.", "WINDOWS|8|make|1.5|.T."}));
  EXPECT_FALSE(fs::exists(dir.file("evil.frx")));
  EXPECT_FALSE(fs::exists(dir.file("../evil.frx")));
  EXPECT_FALSE(fs::exists(dir.file("frx/OTHER.FRX")));
  // The file's relationships replace the relationship table.
  EXPECT_EQ(fileRows(dir.file("JOINS.DBF"), {"alias1", "alias2"}), (std::vector<std::string>{"SALES|CARS"}));
  EXPECT_FALSE(fs::exists(dir.file("VXJNTEMP.DBF")));
  EXPECT_EQ(rt::session().find("rqstcur"), nullptr);
}

// One new folder name that two requests use (in two letter cases) makes one new top-level folder.
TEST_F(ImporterTest, ANewFolderNameMakesOneFolderForEveryRequestThatUsesIt) {
  const std::string text = replaceAll(readFile(fixture("import.vxx")), "<fldvalue>Requests</fldvalue>", "<fldvalue>imports</fldvalue>");
  ASSERT_TRUE(importer->ImpFile(dir.write("folders.vxx", text))) << importer->cMsg;
  answer({"Yes to All"});
  ASSERT_TRUE(importer->Import()) << importer->cMsg;
  const std::string made = folderOf("NEWREQ");
  EXPECT_EQ(made[0], '_');
  EXPECT_EQ(folderOf("ROOTREQ"), made);
  EXPECT_EQ(fileRows(dir.file("GROUPS.DBF"), {"grp_child", "grp_nkey"}),
            (std::vector<std::string>{"Sales|Requests", "Imports|Requests"}));
}

TEST_F(ImporterTest, ARequestAnsweredNoLeavesOutItsLayoutAndDataItems) {
  ASSERT_TRUE(importer->ImpFile(fixture("import.vxx"))) << importer->cMsg;
  answer({"No", "Yes"});
  importer->Import();
  EXPECT_FALSE(fs::exists(dir.file("frx/CARS.FRX")));
  EXPECT_EQ(fileRows(dir.file("ITEMS.DBF"), {"rdi_name", "rdi_desc"}),
            (std::vector<std::string>{"Make|Stored here", "Region|Stored here", "Price|Price of the car"}));
  EXPECT_EQ(rows("RQSTOUT", {"rq_name"}), (std::vector<std::string>{"NEWREQ", "ROOTREQ"})) << "the list drops it";
}

TEST_F(ImporterTest, GetNodeValueReadsAChildOrOneOfItsEntries) {
  pugi::xml_document d;
  ASSERT_TRUE(d.load_string("<r><FLD_KEY><KEY>Make</KEY><KEY>Price</KEY></FLD_KEY><fld_cnt>2</fld_cnt></r>"));
  pugi::xml_node r = d.document_element();
  EXPECT_EQ(GetNodeValue(r, "fld_cnt"), "2");
  EXPECT_EQ(GetNodeValue(r, "fld_key", 2), "Price") << "the upper-cased name when the name is missing";
  EXPECT_EQ(GetNodeValue(r, "fld_key", 3), "");
  EXPECT_EQ(GetNodeValue(r, "fld_agop"), "");
}

TEST(LayoutNames, OnlyAPlainFileNameIsWritten) {
  for (const char* good : {"CARS.FRX", "my report.frx"}) EXPECT_TRUE(safeLayoutName(good)) << good;
  for (const char* bad : {"", "..", "../CARS.FRX", "sub/CARS.FRX", "sub\\CARS.FRX", "C:CARS.FRX", "/etc/CARS.FRX", "\\CARS.FRX"})
    EXPECT_FALSE(safeLayoutName(bad)) << bad;
}

TEST_F(ImporterTest, TheOverwriteDialog) {
  struct Case {
    const char* button;
    int answer;
  };
  const Case cases[] = {{"Yes", 1}, {"Yes to All", 2}, {"No", 0}, {"No to All", -1}};
  for (const Case& c : cases) {
    overwrite form("  Request CARS already exists.  ");
    EXPECT_EQ(form.windowTitle().toStdString(), "Overwrite Warning");
    EXPECT_EQ(form.lblWarning->text().toStdString(), "Request CARS already exists.\nDo you want to overwrite?");
    for (QPushButton* b : form.findChildren<QPushButton*>())
      if (b->text().remove('&').toStdString() == c.button) b->click();
    EXPECT_EQ(form.nRetVal, c.answer) << c.button;
  }
  overwrite empty("");
  EXPECT_EQ(empty.lblWarning->text().toStdString(), "Item already exists.\nDo you want to overwrite?");
  EXPECT_TRUE(empty.cmdYes->isDefault());
  EXPECT_EQ(empty.cmdYes->text().toStdString(), "&Yes");
  EXPECT_EQ(empty.cmdYesAll->text().toStdString(), "Yes to &All");
  EXPECT_FALSE(empty.windowFlags() & Qt::WindowCloseButtonHint);
  // Esc answers No; a form nobody answers (an unattended run) answers No as well.
  empty.nRetVal = 5;
  empty.show();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&empty, &esc);
  EXPECT_EQ(empty.nRetVal, 0);
  EXPECT_EQ(showOverwrite("Request X already exists."), 0);
  ui::queueFormStep([](QDialog& d) { dynamic_cast<overwrite&>(d).cmdNoAll->click(); });
  EXPECT_EQ(showOverwrite("Request X already exists."), -1);
  QByteArray shots = qgetenv("KV_SHOTS");
  if (!shots.isEmpty()) {
    overwrite shown("Request CARS SOLD already exists in the current request file.");
    shown.show();
    shown.grab().save(QString::fromUtf8(shots) + "/overwrite.png");
  }
}

}  // namespace
}  // namespace exchange
