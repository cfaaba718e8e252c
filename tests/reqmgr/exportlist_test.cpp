// The export list: the name of a new export file on an injected clock, the free name beside the saved
// exports, the mail note, the pending list, and the Export button with a fake exporter, dialog and mail.

#include "reqmgr/exportlist.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "reqmgr/importlist.h"
#include "runtime/expr/expr.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/settings.h"
#include "shell/text.h"

namespace reqmgr::testing {
namespace {

namespace fs = std::filesystem;
using rt::Value;
using model::testing::field;

// Right-pads with spaces, the form a fixed-width character field gives back: "SALES" with 15 gets
// ten spaces. Longer text comes back whole, and the size check keeps the unsigned subtraction from
// wrapping round.
std::string pad(const std::string& s, size_t n) { return s + std::string(n > s.size() ? n - s.size() : 0, ' '); }

// An exporter as the window uses it: AddRequest fills RQSTOUT from the request table, RunExport writes
// the listed names into cExpFile and empties the list and the target.
class FakeExporter : public rt::Object {
 public:
  // The keys are in upper case because getProperty and setProperty upper-case the asked name
  // before the lookup. A mixed-case key here would never be found.
  std::map<std::string, Value> props{{"CEXPFILE", Value::text("")},
                                     {"INCLUDEDATAITEMS", Value::logical(true)},
                                     {"INCLUDELAYOUTS", Value::logical(true)},
                                     {"INCLUDEJOINS", Value::logical(true)}};
  int exports = 0;
  std::string className() const override { return "cRqstExport"; }
  bool getProperty(std::string_view name, Value& out) const override {
    auto it = props.find(shell::text::upper(name));
    if (it == props.end()) return false;
    out = it->second;
    return true;
  }
  bool setProperty(std::string_view name, const Value& v) override {
    props[shell::text::upper(name)] = v;
    return true;
  }
  // RQSTOUT must exist before any call, since it is looked up before the method name is even
  // compared; the fixture's constructor creates it. AddRequest reads two arguments without
  // counting them, so a caller must pass both the name and the value for rq_exp.
  bool callMethod(std::string_view name, const std::vector<Value>& args, Value& result) override {
    rt::WorkArea& list = rt::session().byAlias("RQSTOUT");
    if (shell::text::upper(name) == "ADDREQUEST") {
      list.appendBlank();
      list.replace("rq_name", args[0]);
      list.replace("rq_desc", Value::text("Title of " + std::string(shell::text::trimAll(args[0].asString()))));
      list.replace("rq_exp", args[1]);
      result = Value::logical(true);
      return true;
    }
    if (shell::text::upper(name) == "RUNEXPORT") {
      ++exports;
      // The target is read here before it is cleared below. The stream makes no folders, so the
      // file appears only when its folder already exists.
      std::ofstream out(props["CEXPFILE"].asString());
      out << "<export/>";
      list.zap();
      props["CEXPFILE"] = Value::text("");
      result = Value::logical(true);
      return true;
    }
    return false;
  }
};

class ExportListTest : public shell::testing::ShellFixture {
 protected:
  ExportListTest() {
    // 2026-12-21 14:05:30 on the run's clock, and the user ann.
    const int64_t at = rt::dateTimeFrom(rt::julianFromYmd(2026, 12, 21), (14 * 3600 + 5 * 60 + 30) * 1000LL);
    // The lambda keeps its own copy of the moment, so the clock stands still for the whole test
    // and each generated name carries 202612211405. The time part is 50,730 seconds, given as
    // 50,730,000 milliseconds.
    t->clock().now = [at] { return at; };
    // The old name is copied into a string before setenv replaces it, as the pointer from getenv
    // need not stay valid after that.
    if (const char* u = std::getenv("USER")) oldUser_ = u;
    setenv("USER", "ann", 1);
    set("pf_expdr", Value::text(dir.file("Exports")));
    // Blank settings are the common start; a test then sets just the ones whose effect it checks.
    for (const char* n : {"pg_exportname", "pg_exporteval", "pg_exportnote", "pg_exportnotescript"})
      set(n, Value::text(""));
    set("pg_exportsubject", Value::text("Exported Kelvane! Requests"));
    set("pg_exportshowreqs", Value::logical(true));
    // The widths matter to the tests: a name read back from rq_name is padded to 15 characters, so
    // comparisons trim it first.
    rt::session().createCursor("RQSTOUT", {field("rq_name", 'C', 15), field("rq_desc", 'C', 75),
                                           field("rq_date", 'D'), field("rq_user", 'C', 10), field("rq_exp", 'C', 12)});
    exporter = std::make_shared<FakeExporter>();
  }
  ~ExportListTest() override {
    // The environment belongs to the whole process, so it must be put back for later tests, also
    // after a test that removed USER. An empty old name counts as not set.
    if (oldUser_.empty()) unsetenv("USER");
    else setenv("USER", oldUser_.c_str(), 1);
  }
  // A setting's shipped value, as the start-up assigns it.
  static Value shipped(std::string_view name) {
    // A setting's value is kept as expression text and is evaluated at this call, so the clock and
    // USER must be in place first. An unknown name gives a default-made Value.
    for (const shell::Setting& s : shell::programSettings())
      if (s.name == name) return rt::evaluate(s.value);
    return {};
  }
  void touch(const std::string& folder, const std::string& name) {
    // Makes missing parent folders too, so a test can name a nested path at once. The temporary
    // stream closes at the end of its statement, and the file is then on disk for the code under
    // test.
    fs::create_directories(folder);
    std::ofstream(folder + "/" + name) << "x";
  }

  std::shared_ptr<FakeExporter> exporter;

 private:
  std::string oldUser_;
};

TEST_F(ExportListTest, TheNewFileIsNamedFromTheSettingOrTheLowerCasedDefault) {
  set("pg_exportname", shipped("pg_exportname"));
  EXPECT_EQ(exportFileName(), "KelvaneExport202612211405-ann.VXX");
  set("pg_exportname", Value::text(""));
  // With a blank setting the built-in default applies, in lower case down to the extension.
  EXPECT_EQ(exportFileName(), "kelvaneexport202612211405-ann.vxx");
  set("pg_exportname", Value::text("\"Nightly\" + \".VXX\""));
  // The setting is evaluated, not used as plain text: two quoted strings joined by a plus give
  // Nightly.VXX.
  EXPECT_EQ(exportFileName(), "Nightly.VXX");
  // Without a user name the name ends at the time, not in "-.VXX".
  unsetenv("USER");
  set("pg_exportname", shipped("pg_exportname"));
  EXPECT_EQ(exportFileName(), "KelvaneExport202612211405.VXX");
}

TEST_F(ExportListTest, RenamedExportsCountLettersPastZ) {
  // The letters count without a zero digit, so Z is followed by AA. 52 is 1*26+26, hence AZ; 53 is
  // 2*26+1, hence BA; 703 is 1*676+1*26+1, hence AAA.
  const std::vector<std::pair<int, std::string>> cases = {{1, "A"},   {2, "B"},   {26, "Z"},   {27, "AA"},
                                                          {28, "AB"}, {52, "AZ"}, {53, "BA"}, {703, "AAA"}};
  for (const auto& [n, letters] : cases) EXPECT_EQ(exportLetters(n), letters) << n;
}

TEST_F(ExportListTest, AFileNameTakenInExportedGetsTheNextFreeLetter) {
  const std::string base = "KelvaneExport202612211405-ann";
  struct Case {
    const char* name;
    std::vector<std::string> saved;
    std::string want;
  };
  // The plain name and the 25 names from B to Z make 26 saved files, so the next one is number 27,
  // which is AA.
  std::vector<std::string> bToZ = {base + ".VXX"};
  for (char c = 'B'; c <= 'Z'; ++c) bToZ.push_back(base + "-" + c + ".VXX");
  // The plain name counts as the first, so the first suffix is B. Two files that share the base
  // name under different extensions move the start to C, although no B is saved. A saved B alone
  // does not block the plain name.
  const std::vector<Case> cases = {
      {"nothing saved", {}, base + ".VXX"},
      {"other names only", {base + "-B.VXX", "KelvaneExport202612211405-annie.VXX"}, base + ".VXX"},
      {"the name saved", {base + ".VXX"}, base + "-B.VXX"},
      {"in another letter case", {shell::text::upper(base) + ".vxx"}, base + "-B.VXX"},
      {"the base name with two extensions", {base + ".VXX", base + ".XML"}, base + "-C.VXX"},
      {"names that only begin with the base are not counted", {base + ".VXX", base + "-old.VXX", base + "x.VXX"},
       base + "-B.VXX"},
      {"B taken as well", {base + ".VXX", base + "-B.VXX"}, base + "-C.VXX"},
      {"B to Z taken", bToZ, base + "-AA.VXX"},
  };
  int i = 0;
  for (const Case& c : cases) {
    // Each case gets its own folder, so files saved for one case cannot take names in the next.
    const std::string folder = dir.file("saved" + std::to_string(i++));
    // Needed for the case with no saved files, where touch never runs and the folder would not
    // exist.
    fs::create_directories(folder);
    for (const std::string& f : c.saved) touch(folder, f);
    EXPECT_EQ(freeExportName(base + ".VXX", folder), c.want) << c.name;
  }
}

TEST_F(ExportListTest, TheNoteComesFromTheScriptTheExpressionOrTheFixedText) {
  // The rows carry the padding that table fields have, while the expected block shows names and
  // titles trimmed.
  const std::vector<ExportRow> rows = {{pad("CUSTLIST", 15), pad("Customer list", 75)},
                                       {pad("SALES", 15), pad("Sales by region", 75)}};
  const std::string block = "\r\nName - Title\r\nCUSTLIST-Customer list\r\nSALES-Sales by region\r\n";
  set("pg_exporteval", shipped("pg_exporteval"));
  set("pg_exportnote", Value::text("fixed"));
  // The fixed note is set as well, so this shows that a filled expression wins over it.
  EXPECT_EQ(exportNote(rows),
            "The attached file contains the following requests and was prepared on 12/21/26 by ann:\r\n" + block);
  set("pg_exportnotescript", Value::text("x = 'from'\nRETURN x + ' script'"));
  // The expression is still set here, so a filled script wins over both other sources. The request
  // block follows whichever text was chosen.
  EXPECT_EQ(exportNote(rows), "from script" + block);
  set("pg_exportnotescript", Value::text(""));
  set("pg_exporteval", Value::text(""));
  set("pg_exportshowreqs", Value::logical(false));
  // With script and expression blank the fixed text is left, and switching off pg_exportshowreqs
  // drops the whole block, heading included.
  EXPECT_EQ(exportNote(rows), "fixed");
  EXPECT_EQ(exportSubject(), "Exported Kelvane! Requests");
}

TEST_F(ExportListTest, ANameIsListedOnceAndRemovedByItsWholeName) {
  // Four names give two rows: the second SALES repeats the first, and "sales2" matches the padded
  // SALES2 despite its letter case and missing spaces.
  addToExport(exporter, {pad("SALES", 15), pad("SALES2", 15), pad("SALES", 15), "sales2"});
  ASSERT_EQ(pendingRows().size(), 2u);
  // SALES is also the beginning of SALES2, so a match on the beginning would wrongly remove both.
  importlist::removePending({pad("SALES", 15)});
  const std::vector<ExportRow> left = pendingRows();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(shell::text::trimAll(left[0].name), "SALES2");
  clearPending();
  EXPECT_TRUE(pendingRows().empty());
}

TEST_F(ExportListTest, ExportWritesMailsWithoutARecipientAndKeepsASavedCopy) {
  addToExport(exporter, {pad("CUSTLIST", 15), pad("SALES", 15)});
  std::string proposed;
  ExportServices s;
  // Plays the user who accepts the proposed path, ticks mailing and unticks the definitions. Its
  // answers travel back through the named values, the path through the return value.
  s.dialog = [&](const std::string& p) {
    proposed = p;
    t->names().assign("plEmail", Value::logical(true));
    t->names().assign("plDefs", Value::logical(false));
    return p;
  };
  std::vector<std::string> mailed;
  // Answers false, as a mail that was not sent; the export must still return its path and leave
  // both files in place.
  s.mail = [&](const std::string& file, const std::string& to, const std::string& note, const std::string& subject) {
    mailed = {file, to, note, subject};
    return false;
  };
  // A second export by ann within the minute.
  touch(dir.file("Exports/Exported"), "kelvaneexport202612211405-ann.vxx");
  const std::string written = exportRequests(exporter, s);
  // The blank name setting gives the lower-cased default. The file already in Exported has that
  // name, so -B is added, and the extension is expected in upper case.
  const std::string want = dir.file("Exports") + "/kelvaneexport202612211405-ann-B.VXX";
  EXPECT_EQ(proposed, want);
  EXPECT_EQ(written, want);
  EXPECT_TRUE(fs::exists(want));
  EXPECT_TRUE(fs::exists(dir.file("Exports/Exported/kelvaneexport202612211405-ann-B.VXX")));
  ASSERT_EQ(mailed.size(), 4u);
  EXPECT_EQ(mailed[0], want);
  EXPECT_EQ(mailed[1], "");
  // The "Title of" texts exist only in RQSTOUT rows, which RunExport empties, so the note's rows
  // have to be read before the export runs.
  EXPECT_NE(mailed[2].find("Name - Title\r\nCUSTLIST-Title of CUSTLIST\r\nSALES-Title of SALES\r\n"), std::string::npos);
  EXPECT_EQ(mailed[3], "Exported Kelvane! Requests");
  // Unticking the definitions switches off data items and joins; the layouts stay on, as this
  // window does not set layoutsFollowDefinitions.
  EXPECT_FALSE(exporter->props["INCLUDEDATAITEMS"].asLogical());
  EXPECT_FALSE(exporter->props["INCLUDEJOINS"].asLogical());
  EXPECT_TRUE(exporter->props["INCLUDELAYOUTS"].asLogical());
  // The dialog's values were the export's own.
  EXPECT_FALSE(t->names().exists("plEmail"));
  EXPECT_TRUE(pendingRows().empty());
}

// "Include folder structure" starts ticked in both windows, and the box decides whether the folder names
// are written.
TEST_F(ExportListTest, TheFolderBoxStartsTickedAndDecidesTheFolderNames) {
  for (const bool older : {false, true}) {
    for (const bool ticked : {true, false}) {
      SCOPED_TRACE(std::string(older ? "the older window" : "the live window") + (ticked ? ", ticked" : ", unticked"));
      // Each successful export empties the list, so every round must add a request again or the
      // dialog would not open.
      addToExport(exporter, {pad("CUSTLIST", 15)});
      ExportServices s;
      if (older) s.definitions = s.layoutsFollowDefinitions = true;
      bool startedTicked = false;
      s.dialog = [&](const std::string& p) {
        // The starting value has to be read before the next line overwrites it with this round's
        // answer.
        startedTicked = t->names().value("plFolder").asLogical();
        t->names().assign("plFolder", Value::logical(ticked));
        return p;
      };
      // Preset to the opposite of the answer, so the final check passes only if the export itself
      // wrote the property.
      exporter->props["INCLUDEFOLDER"] = Value::logical(!ticked);
      ASSERT_FALSE(exportRequests(exporter, s).empty());
      EXPECT_TRUE(startedTicked);
      EXPECT_EQ(exporter->props["INCLUDEFOLDER"].asLogical(), ticked);
    }
  }
}

TEST_F(ExportListTest, ACancelledDialogWritesAndMailsNothingAndAnEmptyListDoesNotExport) {
  ExportServices s;
  int dialogs = 0;
  // Counts the call, then returns the empty path that means cancel.
  s.dialog = [&](const std::string&) { return ++dialogs, std::string(); };
  bool mailed = false;
  s.mail = [&](auto&&...) { return mailed = true; };
  // The list is still empty here, so the call ends before the dialog is asked, as the zero count
  // shows.
  EXPECT_EQ(exportRequests(exporter, s), "");
  EXPECT_EQ(dialogs, 0);
  addToExport(exporter, {pad("CUSTLIST", 15)});
  EXPECT_EQ(exportRequests(exporter, s), "");
  EXPECT_EQ(dialogs, 1);
  EXPECT_FALSE(mailed);
  EXPECT_EQ(exporter->exports, 0);
  // Cancelling keeps the pending request, so the user can try again without choosing it anew.
  EXPECT_EQ(pendingRows().size(), 1u);
  // The folder for saved copies exists although nothing was exported, so it is made before the
  // dialog's answer is known.
  EXPECT_TRUE(fs::is_directory(dir.file("Exports/Exported")));
}

}  // namespace
}  // namespace reqmgr::testing
