// The run verbs and the output settings of command-table rows: what the run is handed for each verb and
// each row's send-to, the default extensions, the working name while another user holds the request, the
// locks, and the row's before-generation text.

#include "reqmgr/runverbs.h"

#include <gtest/gtest.h>

#include <array>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../model/fixtures.h"
#include "../shell/otheruser.h"
#include "../shell/shellfixture.h"
#include "../shell/standins.h"
#include "reqmgr/freename.h"
#include "shell/outputname.h"
#include "shell/paths.h"
#include "shell/dialogs.h"
#include "model/chartoptions.h"
#include "model/filtergroup.h"
#include "model/requestgroups.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/outputsettings.h"
#include "reqmgr/state.h"
#include "reqmgr/workname.h"
#include "run/vxreqrun.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "shell/values.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "shell/vxbatch.h"
#include "systables/tabledef.h"

namespace reqmgr::testing {
namespace {

namespace fs = std::filesystem;
using model::testing::Row;
using rt::Answer;
using rt::Value;

Value text(const std::string& s) { return Value::text(s); }
// Character fields come back padded with blanks to their width, so values read from a table or a
// variable pass through here before they are compared with a literal.
std::string trimmed(const Value& v) { return std::string(shell::text::trimAll(v.asString())); }

// What the run saw each time it was called.
struct Seen {
  // The recorder fills these by position, so a new field has to be added in the same place in its
  // push_back. The filter is the first flt_val element and the layout is out_frx, both as they
  // stood during the call.
  std::string verb, type, sendTo, file, email, filter, name, layout;
};

// Fixture for driving runVerb without a real request run. The constructor sets the user and path
// settings, puts a recorder in place of requestRun, and opens the command table VX_Batch with one
// blank row and the data dictionary Rpt_Ditem. A test then calls requests() to create and open the
// request table, fills the command row with row(), runs a verb, and checks its answer, the
// recorded calls and the row's error field.
class RunVerbTest : public shell::testing::ShellFixture {
 protected:
  RunVerbTest() {
    set("vx_seclvl", text("*"));
    set("pf_user", text("ANN"));
    set("lb_request", text("Request"));
    set("vx_wait", Value::number(1));
    set("pg_config", text("NoConfig"));
    set("pf_outdir", text(dir.file("out") + "/"));
    set("pf_frxdir", text(dir.file("")));
    set("vx_errlog", text(dir.file("VXERROR.LOG")));
    // pf_outdir names this directory with a trailing slash, so the tests build the expected files
    // by plain joining, such as out + "A.PDF". It must exist before a test's run writes into it.
    fs::create_directory(dir.file("out"));
    t->sets().deleted = true;
    state_ = std::make_unique<ManagerState>();
    // Replaces the run by a recorder that copies the settings at the moment of the call. They have
    // to be copied here because a verb may put values back once the run returns, as it does with a
    // working name.
    requestRun() = [this](std::string_view verb) {
      auto v = [](const char* name) { return std::string(shell::text::trimAll(shell::textSetting(name))); };
      // The variable may be missing or may not be an array; either way the filter is recorded as
      // an empty string instead of being read through a null pointer.
      const rt::Variable* flt = t->names().find("flt_val");
      seen.push_back({std::string(verb), v("out_type"), v("out_sendto"), v("out_file"), v("rq_email"),
                      flt && flt->isArray() ? trimmed(flt->array->at(1)) : std::string(), v("rq_name"), v("out_frx")});
      // The call is recorded before the answer is asked for, so runAnswer counts from 1. Clearing
      // seen between cases also starts that count again.
      return runAnswer(seen.size());
    };
    shell::CreateBatch("VX_Batch");
    rt::session().byAlias("VX_Batch").appendBlank();
    // The data dictionary a command row's filter group is checked against.
    const std::string items = dir.file("DITEMS.DBF");
    // The third value is the item's filter permission. The filter group test relies on all three
    // items below: lines on "Make Country" (Y) and "Make" (O) are accepted, a line on "Salary" (N)
    // is refused.
    auto item = [](const char* name, const char* type, const char* filter) {
      return Row{{"rdi_name", text(name)}, {"rdi_fldtyp", text(type)}, {"rdi_filter", text(filter)}};
    };
    model::testing::makeSystemTable(items, systables::dataItemTable(),
                                    {item("Make Country", "C", "Y"), item("Make", "C", "O"), item("Salary", "N", "N")});
    rt::UseOptions o;
    o.alias = "Rpt_Ditem";
    o.area = 0;
    rt::session().use(items, o);
  }
  ~RunVerbTest() override {
    // Both hooks live outside the fixture and may hold lambdas that capture this or a test's local
    // variables. Emptying them keeps a later test from calling into objects that are gone.
    requestRun() = nullptr;
    freeNameDialog() = nullptr;
  }

  // The request's rows; each has one column and, unless said, one filter line with the value "Germany".
  Row request(const std::string& name, const std::string& type = "Report-Columns", const std::string& sendTo = "Screen",
              const std::string& reqtype = "Detail", int columns = 1) {
    rt::Names& n = t->names();
    // The column variables are made in a frame of their own and saved as text from there, so
    // building a row leaves the test's own fld_ variables alone.
    auto frame = n.pushFrame();
    n.declarePrivate("fld_cnt");
    // The count is stored as given while fld_key keeps one element. A count of 0 therefore makes a
    // request without columns, which the verb must refuse.
    n.assign("fld_cnt", Value::number(columns));
    n.dimension("fld_key", 1).at(1) = text("Make");
    const std::string fields = n.saveGroup("fld_*");
    return {{"rq_name", text(name)}, {"out_type", text(type)}, {"out_sendto", text(sendTo)},
            {"rq_reqtype", text(reqtype)}, {"rq_email", text("boss@example.com")},
            {"rq_fldvars", Value::memo(fields)}, {"rq_fltvars", Value::memo(filterGroup("Germany"))}};
  }
  // A filter group as the program writes it, in a frame of its own so that the current values keep theirs.
  std::string filterGroup(const std::vector<model::FilterLine>& lines) {
    rt::Names& n = t->names();
    auto frame = n.pushFrame();
    // These are declared private before the group is written, so the writing lands on them and not
    // on variables of the same names in an outer frame.
    for (const char* name : {"flt_key", "flt_not", "flt_opr", "flt_val", "flt_dval", "flt_vop", "flt_mod", "flt_rqd",
                             "flt_pmt", "flt_ask", "flt_agop", "flt_cnt", "flt_advmsg", "flt_advspi", "flt_distin",
                             "flt_advadd", "flt_advdel", "flt_advaar"})
      n.declarePrivate(name);
    model::writeFilterLines(lines);
    model::writeFilterSettings({});
    return n.saveGroup("flt_*");
  }
  // Also used for lines that hold no condition: a connective or a parenthesis goes in the operator
  // with key and value blank, as in line("", "OR", "").
  static model::FilterLine line(const std::string& key, const std::string& opr, const std::string& value) {
    model::FilterLine l;
    l.key = key, l.negation = "Is", l.opr = opr, l.value = value, l.modify = "No";
    return l;
  }
  // One line on the country of make.
  std::string filterGroup(const std::string& value) { return filterGroup({line("Make Country", "Like", value)}); }
  // Replaces the whole request table, so a test can call it once for each case. Any lock or record
  // position from the former table is gone afterwards, and table_ points to the new work area.
  void requests(const std::vector<Row>& rows) {
    rt::Session& s = rt::session();
    // The table is closed before its files are deleted. The alias is also needed again for the new
    // table below.
    if (rt::WorkArea* open = s.find("Rpt_Rqst")) s.close(open->number());
    path_ = dir.file("REQS.DBF");
    // The memo and index files go together with the table, so the new one cannot meet leftovers of
    // the old. On the first call there is nothing to remove, which fs::remove reports by returning
    // false without throwing.
    fs::remove(path_);
    fs::remove(dir.file("REQS.FPT"));
    fs::remove(dir.file("REQS.cdx"));
    model::testing::makeSystemTable(path_, systables::requestTable(), rows, true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    table_ = &s.use(path_, o);
    // With this order goTop lands on the first name and skip(1) moves on by name, from A to B or
    // from SALES to SALES1, whatever the order the rows were given in.
    rt::setOrder(*table_, "rq_name");
    table_->goTop();
  }
  void row(const std::string& field, const Value& v) { rt::session().byAlias("VX_Batch").replace(field, v); }
  std::string batchField(const char* field) { return trimmed(rt::session().byAlias("VX_Batch").get(field)); }
  // Searches all messages so far for a part of a text, so a test that needs only the messages of
  // its last step has to clear them first.
  bool shown(const std::string& part) {
    for (const auto& m : messages())
      if (m.find(part) != std::string::npos) return true;
    return false;
  }

  // Gives the run's answer for the call of that number. For an ordinary verb true means success.
  // For a browse true asks for another call and false ends the loop, and the verb still answers
  // "Done".
  std::function<bool(size_t call)> runAnswer = [](size_t) { return true; };
  std::vector<Seen> seen;
  std::unique_ptr<ManagerState> state_;
  std::string path_;
  rt::WorkArea* table_ = nullptr;
};

// Each case stores a request and checks how the verb overrides its output settings. RUN-PDF turns
// a Data-Cursor request for the screen into Report-Columns to PDF with the file out/A.PDF. For a
// Cross-Tab it asks first: Yes runs it as a Browse on the screen, No runs nothing.
TEST_F(RunVerbTest, EachVerbHandsTheRunItsTarget) {
  const std::string out = dir.file("out") + "/";
  struct Case {
    const char* verb;
    const char* type;
    const char* sendTo;
    const char* reqtype;
    std::vector<Answer> answers;
    bool runs;
    std::vector<std::string> seen;  // verb, type, send-to, file, recipient
  } cases[] = {
      {"RUN-PDF", "Data-Cursor", "Screen", "Detail", {}, true, {"RUN-PDF", "Report-Columns", "PDF", out + "A.PDF", ""}},
      {"RUN-PDF", "Report-Columns", "Screen", "Cross-Tab", {Answer::caption("Yes")}, true,
       {"RUN-PDF", "Browse", "Screen", "", ""}},
      {"RUN-PDF", "Report-Columns", "Screen", "Cross-Tab", {Answer::caption("No")}, false, {}},
      {"PREVIEW", "Report-Columns", "Printer", "Detail", {}, true,
       {"PREVIEW", "Report-Columns", "Screen", "", ""}},
      {"RUN-EMAIL", "ASCII-SDF", "File", "Detail", {}, true, {"RUN-EMAIL", "ASCII-SDF", "File", "", "PROMPT"}},
      {"RUN-CSV", "Report-Columns", "Screen", "Detail", {}, true,
       {"RUN-CSV", "ASCII-Std. Delimited", "File...", "A.txt", ""}},
      {"RUN", "Report-Columns", "Screen", "Detail", {}, true,
       {"RUN", "Report-Columns", "Screen", "", "boss@example.com"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.verb) + " " + c.reqtype);
    requests({request("A", c.type, c.sendTo, c.reqtype)});
    // The size is tested first because the case answered with No has an empty list, where reading
    // element 1 would be out of range.
    seen.clear();
    // A browse would run again while the run says so: once is enough here.
    runAnswer = [&c](size_t) { return c.seen.size() < 2 || c.seen[1] != "Browse"; };
    for (const Answer& a : c.answers) host->queue(a);
    EXPECT_EQ(runVerb(c.verb), c.runs ? "Done" : "Unsuccessful");
    ASSERT_EQ(seen.size(), c.runs ? 1u : 0u);
    if (!c.runs) continue;
    EXPECT_EQ((std::vector<std::string>{seen[0].verb, seen[0].type, seen[0].sendTo, seen[0].file, seen[0].email}),
              c.seen);
    // An answer left in the queue means the verb did not ask its question, and the next case would
    // then be given that answer.
    EXPECT_EQ(host->pendingAnswers(), 0u);
  }
  // The CSV file the run wrote opens with the program of its type, with no after-output text to run.
  requests({request("A")});
  // Forgets what the cases above showed, so an Open item found below comes from this run.
  host->clearShown();
  // The recorder wrote no file. This run creates out/A.txt, which is the RUN-CSV default name
  // A.txt placed in the output directory, so that there is something to open.
  runAnswer = [this](size_t) {
    std::ofstream(dir.file("out/A.txt")) << "Make\nFord\n";
    return true;
  };
  EXPECT_EQ(runVerb("RUN-CSV"), "Done");
  EXPECT_EQ(shell::textSetting("out_aftout"), "");
  bool opened = false;
  for (const auto& shownItem : host->shown())
    opened = opened || (shownItem.kind == rt::Shown::Kind::Open && shownItem.text.find("A.txt") != std::string::npos);
  EXPECT_TRUE(opened);
}

TEST_F(RunVerbTest, TheRowsFiltersRecipientAndBrowseLoop) {
  requests({request("A")});
  // A command table with a recipient column, as a caller's own may have.
  rt::Session& s = rt::session();
  // The fixture's cursor holds the alias VX_Batch, so it is closed before one with the additional
  // column is created under the same name.
  s.close(s.byAlias("VX_Batch").number());
  std::vector<rt::FieldDef> fields = shell::batchFields();
  fields.push_back(shell::testing::fieldDef("rq_email", 'C', 100));
  s.select(0);
  s.createCursor("VX_Batch", fields);
  s.byAlias("VX_Batch").appendBlank();
  row("fltarrays", Value::memo(filterGroup("Japan")));
  row("rq_email", text("row@example.com"));
  EXPECT_EQ(runVerb("RUN"), "Done");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].filter, "Japan");
  EXPECT_EQ(seen[0].email, "row@example.com");

  // A browse runs again while the result list asks for it.
  seen.clear();
  // Calls 1 and 2 answer true and ask for another run, call 3 answers false and ends the loop,
  // which makes three recorded calls.
  runAnswer = [](size_t call) { return call < 3; };
  EXPECT_EQ(runVerb("RUN-BROWSE"), "Done");
  EXPECT_EQ(seen.size(), 3u);

  // A request without columns does not run.
  seen.clear();
  requests({request("B", "Report-Columns", "Screen", "Detail", 0)});
  EXPECT_EQ(runVerb("RUN"), "Unsuccessful");
  EXPECT_TRUE(seen.empty());
}

// The mail settings of the e-mail options are memo columns of the row: a run from the list mails by the
// request's own server, and a request without one does not keep the server of the one loaded before it.
TEST_F(RunVerbTest, TheRowsMailSettingsReachTheRun) {
  Row own = request("A");
  own.push_back({"rq_msgsvr", Value::memo("smtp://mail.site.example:2525")});
  own.push_back({"rq_msgfm", Value::memo("Sales Desk")});
  own.push_back({"rq_msgusr", Value::memo("sales")});
  requests({own, request("B")});
  std::vector<std::array<std::string, 3>> mail;
  requestRun() = [&](std::string_view) {
    mail.push_back({shell::textSetting("rq_msgsvr"), shell::textSetting("rq_msgfm"), shell::textSetting("rq_msgusr")});
    return true;
  };
  EXPECT_EQ(runVerb("RUN"), "Done");
  // Moves from A to B by name. This also relies on the first run leaving the record pointer on A.
  // B has no mail columns filled, so three empty strings show that A's settings were cleared and
  // not carried over.
  table_->skip(1);
  EXPECT_EQ(runVerb("RUN"), "Done");
  using Mail = std::array<std::string, 3>;
  EXPECT_EQ(mail, (std::vector<Mail>{{"smtp://mail.site.example:2525", "Sales Desk", "sales"}, {"", "", ""}}));
}

// The after-output code reaches the run from the row, as it does from the editor: a Form Filler request
// fills its forms by it. The next request's run does not see the former one's.
TEST_F(RunVerbTest, TheRowsAfterOutputCodeReachesTheRun) {
  Row form = request("A", "Form-PDF", "PDF", "Form Fill");
  form.push_back({"out_aftout", Value::memo("DO vxmergepdf WITH 'BUYERFORM.PDF'")});
  requests({form, request("B")});
  std::vector<std::string> code;
  requestRun() = [&](std::string_view) {
    // The code is read inside the run, since that is where it has to be available. The second
    // entry must be empty because request B stores none.
    code.push_back(shell::textSetting("out_aftout"));
    return true;
  };
  EXPECT_EQ(runVerb("RUN"), "Done");
  table_->skip(1);
  EXPECT_EQ(runVerb("RUN"), "Done");
  EXPECT_EQ(code, (std::vector<std::string>{"DO vxmergepdf WITH 'BUYERFORM.PDF'", ""}));
}

// A filled sendto in the command row overrides the stored one, and a blank one leaves it, so
// Printer stays Printer. EMAIL is run as a PDF. A Data-Cursor request sent to PDF also changes its
// type to Report-Columns, while ASCII-SDF sent to a file keeps its own.
TEST_F(RunVerbTest, TheRowsSendToDecidesTheOutput) {
  const std::string out = dir.file("out") + "/";
  struct Case {
    const char* rowSendTo;
    const char* type;
    const char* sendTo;
    bool ok;
    const char* wantSendTo;
    const char* wantType;
    // A PDF gets its full path in the output directory, whereas the default name of a File output
    // reaches the run without a directory, as A.SDF.
    std::string wantFile;
  } cases[] = {
      {"pdf", "Data-Cursor", "Screen", true, "PDF", "Report-Columns", out + "A.PDF"},
      {"FILE", "ASCII-SDF", "Screen", true, "File", "ASCII-SDF", "A.SDF"},
      {"FAX", "Report-Columns", "Screen", false, "", "", ""},
      {"PDF", "Report-Columns", "Printer", true, "PDF", "Report-Columns", out + "A.PDF"},
      {"", "Report-Columns", "Printer", true, "Printer", "Report-Columns", ""},
      {"EMAIL", "Report-Columns", "Screen", true, "PDF", "Report-Columns", out + "A.PDF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rowSendTo);
    requests({request("A", c.type, c.sendTo)});
    row("sendto", text(c.rowSendTo));
    // The same command row serves all cases, so the error text of an earlier one is blanked before
    // the next verb.
    row("error", text(""));
    seen.clear();
    EXPECT_EQ(runVerb("RUN"), c.ok ? "Done" : "Unsuccessful");
    // The verb writes the send-to back in capitals: a row that said "pdf" reads "PDF" afterwards.
    EXPECT_EQ(batchField("sendto"), shell::text::upper(c.rowSendTo));
    if (!c.ok) {
      EXPECT_TRUE(seen.empty());
      // An unknown send-to is reported twice, in a message that names the value and in the row's
      // error field.
      EXPECT_TRUE(shown("FAX")) << lastMessage();
      EXPECT_NE(batchField("error").find("Unknown Sendto"), std::string::npos);
      continue;
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].sendTo, c.wantSendTo);
    EXPECT_EQ(seen[0].type, c.wantType);
    EXPECT_EQ(seen[0].file, c.wantFile);
  }
}

// A command row's filter group comes from outside the program: the run sees it only when every name,
// line and rule is one the program writes; otherwise the row says why, the run is never reached and the
// current values stay as they were.
TEST_F(RunVerbTest, TheRowsFilterGroupIsCheckedBeforeItIsTaken) {
  requests({request("A")});
  set("vx_seclvl", text("5"));
  set("pf_expbldr", Value::logical(false));
  const std::string good = filterGroup("Japan");
  // The good group with one change made to its names.
  auto changed = [&](const std::function<void(rt::Names&)>& change) {
    rt::Names scratch;
    scratch.restoreGroup(good);
    change(scratch);
    return scratch.saveGroup("*");
  };
  // Adds a name or overwrites one the group already has. vx_seclvl and fld_cnt are new to the
  // group, while flt_cnt is there and has its number replaced by the text "1".
  auto added = [&](const char* name, Value v) {
    return changed([=](rt::Names& n) {
      if (!n.exists(name)) n.declarePublic(name);
      n.assign(name, v);
    });
  };
  // Changes the first element and leaves the array's size alone, so the group is refused for that
  // value and not for arrays that do not match.
  auto element = [&](const char* name, const char* v) {
    return changed([=](rt::Names& n) { n.find(name)->array->at(1) = text(v); });
  };
  std::string damaged = good;
  // Flips the lowest bit of the middle byte. The text keeps its length, so the damage has to be
  // noticed from its content.
  damaged[damaged.size() / 2] ^= 0x01;
  struct Case {
    const char* name;
    std::string group;
    const char* reason;  // a part of the row's error
  } cases[] = {
      {"the security level", added("vx_seclvl", text("*")), "VX_SECLVL"},
      {"a name outside the filter group", added("fld_cnt", Value::number(1)), "FLD_CNT"},
      {"a key the dictionary lacks", element("flt_key", "Engine Code"), "Engine Code"},
      {"an item that may not be filtered on", element("flt_key", "Salary"), "Salary"},
      {"an unknown operator", element("flt_opr", "DROP"), "DROP"},
      {"an unknown value kind", element("flt_vop", "Shell"), "Shell"},
      {"an expression without the right", element("flt_vop", "Expr"), "expressions"},
      {"a text count", added("flt_cnt", text("1")), "FLT_CNT"},
      {"an open parenthesis", filterGroup({line("", "(", ""), line("Make Country", "Like", "Japan")}), "open"},
      {"a damaged text", damaged, "cannot be read"},
  };
  rt::Names& n = t->names();
  model::readGroup(filterGroup("Current"));
  // The saved text covers the whole flt_ group, so one comparison after each case shows whether
  // any filter variable was changed by a refused group.
  const std::string before = n.saveGroup("flt_*");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    row("fltarrays", Value::memo(c.group));
    row("error", text(""));
    seen.clear();
    EXPECT_EQ(runVerb("RUN"), "Unsuccessful");
    EXPECT_TRUE(seen.empty());
    EXPECT_NE(batchField("error").find(c.reason), std::string::npos) << batchField("error");
    EXPECT_EQ(n.saveGroup("flt_*"), before);
    // The first case's group carries "*" for this name and the test has set it to "5". Still
    // reading "5" shows that the group was not restored over the live setting.
    EXPECT_EQ(trimmed(n.value("vx_seclvl")), "5");
  }

  // A sound group of several lines is what the run sees, line for line, with the display values of an
  // older group (logical elements) made texts.
  const std::vector<model::FilterLine> lines = {line("Make Country", "Like", "Japan"), line("", "OR", ""),
                                                line("Make", "Exactly Like", "Ford")};
  // The group is rebuilt in its own set of names, where the display values can be turned into
  // logicals without touching the current ones.
  rt::Names older;
  older.restoreGroup(filterGroup(lines));
  for (rt::Value& v : older.find("flt_dval")->array->items()) v = Value::logical(false);
  std::vector<model::FilterLine> ran;
  bool textDisplayValues = false;
  requestRun() = [&](std::string_view) {
    ran = model::filterLines();
    const rt::Variable* dval = n.find("flt_dval");
    // All three lines need a display value, so the size is compared before the elements are looked
    // at.
    textDisplayValues = dval && dval->isArray() && dval->array->size() == lines.size();
    // Elements count from 1. The flag is part of the loop condition, so a wrong size keeps the
    // loop from starting and the first element that is not a text ends it.
    for (size_t i = 1; textDisplayValues && i <= lines.size(); ++i) textDisplayValues = dval->array->at(i).isText();
    return true;
  };
  row("fltarrays", Value::memo(older.saveGroup("*")));
  row("error", text(""));
  EXPECT_EQ(runVerb("RUN"), "Done");
  EXPECT_EQ(batchField("error"), "");
  EXPECT_EQ(ran, lines);
  EXPECT_TRUE(textDisplayValues);
}

TEST_F(RunVerbTest, ARowsOutputFileMustBeAPlainFile) {
  requests({request("A")});
  row("sendto", text("FILE"));
  // In turn: an existing directory, the request master table, its memo file in small letters, and
  // a name with a tab in it. Each must be refused before the run is reached and leave a reason in
  // the row.
  for (const std::string& bad :
       {dir.file("out"), dir.file("VXREQMAS.DBF"), dir.file("vxreqmas.fpt"), dir.file("sales\tcopy.txt")}) {
    SCOPED_TRACE(bad);
    row("outputfile", Value::memo(bad));
    row("error", text(""));
    seen.clear();
    EXPECT_EQ(runVerb("RUN"), "Unsuccessful");
    EXPECT_TRUE(seen.empty());
    EXPECT_NE(batchField("error"), "");
  }
  row("outputfile", Value::memo("sales.txt"));
  EXPECT_EQ(runVerb("RUN"), "Done");
  ASSERT_EQ(seen.size(), 1u);
  // A name without a directory is placed in the output directory. The expected path is resolved
  // the same way, because the test directory may be reached through a symbolic link;
  // weakly_canonical also works for a file that does not exist, and the recorder writes none.
  EXPECT_EQ(seen[0].file, fs::weakly_canonical(dir.file("out/sales.txt")).string());
}

// The editor's dictionary check, as a fake: its answer, and a change it makes to the request values.
std::string dictionaryAnswer;
// The registration happens while the program's static objects are set up, so the function is there
// before the first test and stays for the other tests in this program.
const bool dictionaryCheckRegistered = [] {
  rt::functions().add({"VXCHKFLD", 0, 0, [](std::vector<rt::CallArg>&) {
                         // The description is changed for each answer that is not empty, ABORT and
                         // DELETE REQUEST included. That lets the test show that the change is
                         // stored for UPDATE REQUEST and not for the other two.
                         if (!dictionaryAnswer.empty()) shell::setSetting("rq_desc", rt::Value::text("Checked"), false);
                         return rt::Value::text(dictionaryAnswer);
                       }});
  return true;
}();

// UPDATE REQUEST stores the changed description and runs; ABORT stores nothing and does not run;
// DELETE REQUEST does not run and leaves the row with a blank name; an empty answer runs the
// request as it is.
TEST_F(RunVerbTest, TheDictionaryCheckDecides) {
  (void)dictionaryCheckRegistered;
  struct Case {
    const char* answer;
    bool runs;
    const char* storedDesc;  // the row's description afterwards
    const char* storedName;
  } cases[] = {
      {"UPDATE REQUEST", true, "Checked", "A"},
      {"ABORT", false, "", "A"},
      {"DELETE REQUEST", false, "", ""},
      {"", true, "", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    requests({request("A")});
    dictionaryAnswer = c.answer;
    seen.clear();
    EXPECT_EQ(runVerb("RUN"), c.runs ? "Done" : "Unsuccessful");
    EXPECT_EQ(seen.size(), c.runs ? 1u : 0u);
    table_->goTop();
    rt::WorkArea& rows = *table_;
    // The row is fetched by record number because the delete case blanks its name, so its place in
    // the name order cannot be relied on.
    rows.goTo(1);
    EXPECT_EQ(trimmed(rows.get("rq_desc")), c.storedDesc);
    EXPECT_EQ(trimmed(rows.get("rq_name")), c.storedName);
    // The record must be free after each outcome, also where the verb stopped before the run.
    EXPECT_FALSE(rows.isRLocked(1));
  }
  dictionaryAnswer.clear();
}

TEST_F(RunVerbTest, EachStepOfASeriesSaysItStarts) {
  requests({request("A")});
  EXPECT_EQ(runVerb("RUN"), "Done");
  EXPECT_FALSE(shown("no description"));
  // With llinbatch set, the verb announces the request before running it. The request's
  // description is blank, and the announcement then says "no description", which the first run
  // must not have shown.
  t->names().assign("llinbatch", Value::logical(true));
  EXPECT_EQ(runVerb("RUN"), "Done");
  std::string all;
  // Collects all that the host was given, not just messages, since the announcement may be another
  // kind of item.
  for (const auto& item : host->shown()) all += rt::describe(item) + "\n";
  EXPECT_NE(all.find("Running A: no description"), std::string::npos) << all;
}

// Another run holds the request, so this one writes under a working name: CARS_IN1.CSV in place of
// CARS_IN.CSV. It still succeeds, and says which file it wrote in a message, the problem log and the row.
TEST_F(RunVerbTest, ARunUnderAWorkingNameSaysWhichFileItWrote) {
  requests({request("CARS_IN", "ASCII-Std. Delimited", "File")});
  table_->replace("out_file", text("CARS_IN.CSV"));
  // Holds the lock on record 1 until the end of the test, so the verb cannot lock the request and
  // has to look for a working name.
  shell::testing::OtherUser other(path_, shell::testing::OtherUser::Record1);
  // Accepts the proposed name unchanged, which makes CARS_IN into CARS_IN1.
  freeNameDialog() = [](const std::string&, std::string&, size_t) { return true; };
  // Writes the file named by the out_file setting at that moment and records its path in
  // vx_lastfile. The file found afterwards therefore shows which name the verb had set for the
  // run.
  requestRun() = [this](std::string_view) {
    const std::string file = shell::AddOutPath(shell::text::trimAll(shell::textSetting("out_file")));
    std::ofstream(file) << "\"CARS\",1\r\n";
    shell::setSetting("vx_lastfile", text(file));
    seen.push_back({});
    return true;
  };
  EXPECT_EQ(runVerb("RUN"), "Done");
  ASSERT_EQ(seen.size(), 1u);
  const std::string held = dir.file("out/CARS_IN.CSV"), written = dir.file("out/CARS_IN1.CSV");
  EXPECT_TRUE(fs::exists(written));
  const std::string note = "The output file " + held + " is in use by another run. The output was written to " + written + ".";
  EXPECT_TRUE(shown(note)) << "the message";
  // The row's error field carries the note although the verb answered "Done", so a filled error
  // field does not by itself mean that the step failed.
  EXPECT_EQ(batchField("error"), note);
  std::ifstream log(dir.file("VXERROR.LOG"));
  const std::string logged{std::istreambuf_iterator<char>(log), {}};
  EXPECT_NE(logged.find(note), std::string::npos) << logged;
}

// Every output type the output dialog offers, with the request code it is stored under and the default
// name of its file: a workbook (the Excel spreadsheets and charts) is written as XLSX and named so.
TEST(DefaultExtension, EveryOutputTypeAndItsDefaultName) {
  struct Case {
    const char* type;
    const char* code;
    const char* name;  // the default file of the request SALES; "" none
  } cases[] = {
      {"Report-Columns", "Rpt", "SALES.RPT"},
      {"Report-Form", "Rpt", "SALES.RPT"},
      {"Report-Master/Detail-Group Headings", "Rpt", "SALES.RPT"},
      {"Report-Master/Detail-Page Headings", "Rpt", "SALES.RPT"},
      {"Labels", "Lab", "SALES.LAB"},
      {"Browse", "Brw", "SALES.BRW"},
      {"BrowseData", "Brw", "SALES.BRW"},
      {"Graph-Generic (GENGRAPH)", "Grf", "SALES.DBF"},
      {"Graph-Excel Chart -- 3D Pie", "XLS", "SALES.xlsx"},
      {"Graph-Excel Chart -- 3D Column", "XLS", "SALES.xlsx"},
      {"Graph-Excel Chart -- 3D Bar", "XLS", "SALES.xlsx"},
      {"Graph-Excel Chart -- 3D Line", "XLS", "SALES.xlsx"},
      {"Graph-Excel Chart -- Pie", "XLS", "SALES.xlsx"},
      {"Graph-Excel Chart -- Column", "XLS", "SALES.xlsx"},
      {"Graph-Excel Chart -- Bar", "XLS", "SALES.xlsx"},
      {"Graph-Excel Chart -- Line", "XLS", "SALES.xlsx"},
      {"Spreadsheet-Excel (XLS) -- File Only", "XLS", "SALES.xlsx"},
      {"Spreadsheet-Excel (XLS) -- Launch", "XLS", "SALES.xlsx"},
      {"Spreadsheet-Excel (XLS) -- Launch Pivot Table", "XLS", "SALES.xlsx"},
      {"Spreadsheet-Lotus (WKS)", "WKS", "SALES.WKS"},
      {"Spreadsheet-Lotus (WK1)", "WK1", "SALES.WK1"},
      {"Mail Merge-Microsoft Word", "DOC", "SALES.DOC"},
      {"Mail Merge-WordPerfect 5.x", "MMW", "SALES.MMW"},
      {"Mail Merge-Generic Wordprocessor", "MMG", "SALES.MMG"},
      {"Mail Merge-Custom Wordprocessor", "MMC", "SALES.MMC"},
      {"ASCII-SDF (fixed length)", "SDF", "SALES.SDF"},
      {"ASCII-DELIMITED (Standard)", "ASC", "SALES.ASC"},
      {"ASCII-Std. Delimited", "ASC", "SALES.ASC"},
      {"ASCII-DELIMITED (Custom)", "CDL", "SALES.CDL"},
      {"Data-DBF/Current", "DBF", "SALES.DBF"},
      {"Data-DBF/Older", "DBF", "SALES.DBF"},
      {"Data-DBF/dBase III", "DBF", "SALES.DBF"},
      {"Data-Cursor", "Cur", "SALES.DBF"},
      {"Data-Array", "Ary", ""},
      {"XML", "XML", "SALES.XML"},
      {"Nothing known", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(rq_DftExt(c.type, true), c.code);
    const std::string ext = rq_DftExt(c.type);
    // The extension brings its own dot, so "SALES" and ".RPT" join directly. Without an extension
    // there is no default file, and the empty name is compared.
    EXPECT_EQ(ext.empty() ? std::string() : "SALES" + ext, c.name);
    // The default name already says the format written: the writers keep it as it is.
    if (!ext.empty()) {
      EXPECT_EQ(shell::outputFileName(c.name, ext), c.name);
    }
  }
}

// The proposal is the request's name with the first free digit: with SALES1 and SALES2 stored,
// SALES becomes SALES3. The Cross-Tab QUARTERLY is cut to six letters first and becomes QUARTE1.
// With SALES1 to SALES9 all taken, any name that is not blank will do.
TEST_F(RunVerbTest, AHeldRequestRunsUnderAWorkingNameThatIsUndoneAfterwards) {
  struct Case {
    const char* name;
    const char* reqtype;
    std::vector<const char*> others;
    std::string proposal;  // empty: any non-blank name
  } cases[] = {
      {"SALES", "Detail", {"SALES1", "SALES2"}, "SALES3"},
      {"QUARTERLY", "Cross-Tab", {}, "QUARTE1"},
      {"SALES", "Detail", {"SALES1", "SALES2", "SALES3", "SALES4", "SALES5", "SALES6", "SALES7", "SALES8", "SALES9"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.others.size()));
    // The request to be run is put first, so it is record 1, the one the other user locks. It also
    // sorts before SALES1 and its like, so goTop finds the same row.
    std::vector<Row> rows{request(c.name, "Report-Columns", "Screen", c.reqtype)};
    rows[0].emplace_back("out_frx", text("MINE.FRX"));
    for (const char* other : c.others) rows.push_back(request(other));
    requests(rows);
    std::ofstream(dir.file("MINE.FRX")) << "layout";
    // A layout consists of the FRX table and its FRT memo file, so both are there for the verb to
    // copy.
    std::ofstream(dir.file("MINE.FRT")) << "memo";
    table_->goTop();  // the held request is the first row
    ASSERT_EQ(trimmed(table_->get("rq_name")), c.name);
    // Declared inside the loop so that the lock is released at the end of each pass, before
    // requests() deletes and rebuilds the table.
    shell::testing::OtherUser other(path_, shell::testing::OtherUser::Record1);
    std::string offered;
    freeNameDialog() = [&offered](const std::string&, std::string& proposal, size_t) {
      offered = proposal;
      return true;  // the time-out presses OK
    };
    seen.clear();
    EXPECT_EQ(runVerb("RUN"), "Done");
    if (c.proposal.empty())
      EXPECT_FALSE(shell::text::trimAll(offered).empty());
    else
      EXPECT_EQ(offered, c.proposal);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].name, c.name);             // the run wrote under the working name
    EXPECT_NE(seen[0].layout, "MINE.FRX");       // from a copy of the layout
    // The working name and the copied layout hold for the run alone; afterwards the variables must
    // have the request's own name and layout again.
    EXPECT_EQ(trimmed(t->names().value("rq_name")), c.name);
    EXPECT_EQ(trimmed(t->names().value("out_frx")), "MINE.FRX");
    size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir.file("out"))) files += e.is_regular_file();
    EXPECT_EQ(files, 0u);  // no placeholder left
    size_t layouts = 0;
    // The one layout expected is MINE.FRX itself; a second would be the working copy.
    for (const auto& e : fs::directory_iterator(dir.file(""))) layouts += e.path().extension() == ".FRX";
    EXPECT_EQ(layouts, 1u);  // no copy left
  }

  // A count asks for no name.
  requests({request("SALES")});
  shell::testing::OtherUser other(path_, shell::testing::OtherUser::Record1);
  bool asked = false;
  // Notes that the dialog was called and accepts in the same expression. Although the record is
  // locked, COUNT must answer "Done" without getting here.
  freeNameDialog() = [&asked](const std::string&, std::string&, size_t) { return asked = true; };
  EXPECT_EQ(runVerb("COUNT"), "Done");
  EXPECT_FALSE(asked);
}

// No freeNameDialog hook is set here, so the verb opens the form class itself. The test registers
// its own version of that class, which plays the user.
TEST_F(RunVerbTest, AHeldRequestAsksForItsWorkingNameInTheFreeNameForm) {
  using Form = shell::testing::StandIn<FreeNameForm>;
  const shell::ClassRegistry::Entry* layer = shell::classes().findIn("vxreqofl_rdf", shell::kFormsLibrary);
  // The factory is copied before install() replaces the registration, so that it can be registered
  // again at the end. It is empty if the class was not registered, and then nothing is put back.
  const shell::ClassFactory window = layer ? layer->factory : nullptr;
  struct Case {
    const char* typed;  // nullptr: Cancel
    bool runs;
  } cases[] = {{"mine", true}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "Cancel");
    Form::install("vxreqofl_rdf", shell::kFormsLibrary);
    std::string prompt;
    // Runs when the form is shown. It keeps the prompt for the check below, then either cancels,
    // which must prevent the run, or types a name and presses OK.
    Form::act = [&](FreeNameForm& f) {
      prompt = f.prompt();
      if (!c.typed) return f.cancel();
      f.edit(c.typed);
      EXPECT_TRUE(f.ok());
    };
    requests({request("SALES")});
    table_->goTop();
    shell::testing::OtherUser other(path_, shell::testing::OtherUser::Record1);
    seen.clear();
    runVerb("RUN");
    EXPECT_EQ(Form::shown, 1);
    EXPECT_NE(prompt.find("in use"), std::string::npos) << prompt;
    ASSERT_EQ(seen.size(), c.runs ? 1u : 0u);
    if (c.runs) {
      // The name was typed as "mine", and the run must receive it in capitals.
      EXPECT_NE(seen[0].name.find("MINE"), std::string::npos) << seen[0].name;
    }
  }
  if (window) shell::classes().add("vxreqofl_rdf", shell::kFormsLibrary, window);
}

TEST_F(RunVerbTest, TheLockTheEditorHeldIsTakenAgain) {
  requests({request("A")});
  // Takes the lock as an editor would before starting the verb. The verb must end with this lock
  // in place and wasLocked() true.
  ASSERT_TRUE(table_->rlock());
  EXPECT_EQ(runVerb("RUN"), "Done");
  EXPECT_TRUE(table_->isRLocked(table_->recno()));
  EXPECT_TRUE(ManagerState::wasLocked());
  // Released so that the next run starts without a lock. Any lock left after it would be the
  // verb's own.
  table_->unlock();

  // The verb's own lock goes with it.
  EXPECT_EQ(runVerb("RUN"), "Done");
  EXPECT_FALSE(table_->isRLocked(table_->recno()));
}

TEST_F(RunVerbTest, TheRowsBeforeGenerationTextRunsOnlyAsBuiltInSteps) {
  std::vector<std::string> calls;
  const rt::FunctionInfo* shells = rt::functions().find("StartVXPDF");
  ASSERT_NE(shells, nullptr);
  // Copied by value, because the add() below replaces the registered function and the pointer may
  // then show the replacement.
  const rt::FunctionInfo own = *shells;
  rt::functions().add({"StartVXPDF", 0, 0, [&calls](std::vector<rt::CallArg>&) {
                         calls.push_back("StartVXPDF");
                         return Value::logical(true);
                       }});
  struct PutBack {
    rt::FunctionInfo f;
    // Restoring in a destructor also covers an assertion that leaves the test early, so other
    // tests keep the program's own StartVXPDF.
    ~PutBack() { rt::functions().add(f); }
  } putBack{own};
  requests({request("A")});
  // Two accepted steps: a call of a registered function, and a TEXT block that puts its lines into
  // a variable. The block's line keeps its line end, which is why vxschedule is "Monday\r\n".
  row("out_b4gen", Value::memo("=StartVXPDF()\r\nTEXT TO VXSCHEDULE NOSHOW\r\nMonday\r\nENDTEXT\r\n"));
  EXPECT_EQ(runVerb("RUN"), "Done");
  EXPECT_EQ(calls, (std::vector<std::string>{"StartVXPDF"}));
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(shell::textSetting("vxschedule"), "Monday\r\n");

  // The second text starts with a step that is accepted by itself, yet calls must stay empty. The
  // whole text is therefore checked before its first step runs. The third is refused because its
  // TEXT block has no ENDTEXT.
  for (const char* other : {"ERASE *.*", "=StartVXPDF()\r\nDO evil", "TEXT TO VXDASH NOSHOW\r\nno end"}) {
    SCOPED_TRACE(other);
    calls.clear();
    seen.clear();
    row("error", text(""));
    row("out_b4gen", Value::memo(other));
    EXPECT_EQ(runVerb("RUN"), "Unsuccessful");
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(seen.empty());
    EXPECT_NE(batchField("error"), "");
    EXPECT_FALSE(table_->isRLocked(table_->recno()));
  }
}

}  // namespace
}  // namespace reqmgr::testing

namespace reqmgr::testing {
namespace {

// The dashboard form as a dashboard step meets it: it records what it is asked.
class RecordingDashboard : public rt::Object {
 public:
  std::string className() const override { return "dashboard"; }
  bool getProperty(std::string_view, rt::Value&) const override { return false; }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<rt::Value>&, rt::Value& result) override {
    // Records the output type along with the method name, so the test can also check what the
    // step's output was when the form was called.
    calls.push_back(std::string(name) + " after " + shell::textSetting("out_type"));
    result = rt::Value::logical(true);
    return true;
  }
  std::vector<std::string> calls;
};

TEST_F(RunVerbTest, ADashboardStepHandsItsResultToTheFormWhereItsOutputEnds) {
  shell::classes().add("dashboard", "", [](shell::ObjectArgs&) { return std::make_shared<RecordingDashboard>(); });
  struct Cleanup {
    ~Cleanup() {
      // Takes back the class and the run stages even if the test ends early, since both are shared
      // by the whole program.
      shell::classes().remove("dashboard");
      run::resetRunStages();
    }
  } cleanup;
  auto form = std::make_shared<RecordingDashboard>();
  t->names().declarePublic("frmdash");
  // The form is found through the variable frmdash. The test keeps its own pointer to the same
  // object and reads the recorded calls from it.
  t->names().assign("frmdash", Value::object(form));
  std::vector<std::string> events;
  // Plays the configuration program's hook. A dashboard step adds its own work at this point, and
  // the events show that the existing hook is still called.
  run::runStages().configHook = [&](std::string_view e) { events.push_back(std::string(e)); };
  // The run makes its output and then reaches the hook, as the request run does.
  requestRun() = [](std::string_view) {
    run::runStages().configHook("AFTER OUTPUT");
    return true;
  };
  for (const char* sendTo : {"Dashboard", "File"}) {
    SCOPED_TRACE(sendTo);
    requests({request("A", "Report-Columns", "Screen")});
    row("sendto", text(sendTo));
    EXPECT_EQ(runVerb("RUN"), "Done");
  }
  // Two requests ran, but the File step must not call the form. The single call came when the
  // output type was already Data-Cursor, although the request is stored as Report-Columns.
  EXPECT_EQ(form->calls, (std::vector<std::string>{"addstepresult after Data-Cursor"}));
  EXPECT_EQ(events, (std::vector<std::string>{"AFTER OUTPUT", "AFTER OUTPUT"}));
  // The hook is the configuration program's alone again.
  run::runStages().configHook("AFTER OUTPUT");
  // The hook was called directly, after the verb had ended. A count still at 1 shows that the
  // dashboard step's addition was removed with the step.
  EXPECT_EQ(form->calls.size(), 1u);
}

}  // namespace
}  // namespace reqmgr::testing

namespace reqmgr::testing {
namespace {

// The chart options are wrapped in a VXDASH block and run as before-generation text. This needs no
// request or command row, so a bare runtime is enough.
TEST(VxdashBlock, TheStepsRunKeepsItAsDataInVxdash) {
  rt::TestRuntime run;
  model::ChartOptions o;
  // The subtitle looks like a call. Inside the block it must remain plain text, since a call line
  // in that position outside a block would be treated as a step.
  o.chartType = 12, o.subTitle = "=MESSAGEBOX('x')";
  const std::string text = model::chartOptionsText(o);
  std::string why;
  ASSERT_TRUE(runRowBeforeGeneration(model::withVxdashBlock("", text), why)) << why;
  // The variable holds the options text unchanged, plus the line end that closes the block's last
  // line.
  EXPECT_EQ(shell::textSetting("vxdash"), text + "\r\n");
}

}  // namespace
}  // namespace reqmgr::testing
