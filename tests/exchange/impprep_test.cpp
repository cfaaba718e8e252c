// The start-up import: the target files it checks, the request it picks from the file, the question it
// asks, the hooks it calls and the working files it leaves behind (none).

#include "exchange/impprep.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "../shell/systemtables.h"
#include "importfixture.h"
#include "runtime/functions.h"

namespace exchange {
namespace {

using namespace exchange::testing;
namespace fs = std::filesystem;

// The list is a function-local static, so it is built on first use and shared by the hook function
// and the tests. It outlives each fixture, so a test that compares calls has to start from a
// cleared list.
std::vector<std::string>& hooks() {
  static std::vector<std::string> heard;
  return heard;
}

// Being a namespace-scope object, the registrar is built before any test body runs, so the name
// placed in pg_config can already be called. A call without an argument is recorded as an empty
// string, so it would still show in a comparison of the calls heard.
const rt::FunctionRegistrar registerHook{{"IMPTESTCFG", 0, 1, [](std::vector<rt::CallArg>& args) {
                                            hooks().push_back(args.empty() ? "" : args[0].value.asString());
                                            return rt::Value::logical(true);
                                          }}};

class StartupImportTest : public ImportTest {
 protected:
  StartupImportTest() {
    // Calls heard by an earlier test in the same process would otherwise still be in the static
    // list.
    hooks().clear();
    set("pg_config", "IMPTESTCFG");
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    set("vx_msgfl", dir.file("VXMSGSVC.DBF"));
  }
  // Gives one text per row with the columns joined by a bar, such as "KEPT|Stored here".
  std::vector<std::string> requests() { return fileRows(dir.file("REQS.DBF"), {"rq_name", "rq_desc"}); }
  // Files the run leaves in the working and temporary folders, besides the fixture's own.
  std::vector<std::string> leftOver() {
    std::vector<std::string> out;
    // The empty name stands for the fixture's folder itself. The walk does not go into subfolders,
    // so "tmp" has to be named and files in "frx" are not looked at.
    for (const char* folder : {"", "tmp"})
      for (const auto& e : fs::directory_iterator(dir.file(folder))) {
        const std::string n = e.path().filename().string();
        // The whole name must match: one of A, B, C, D or X followed by seven or eight digits or
        // capitals, or VXJNTEMP, then an extension of three capitals. "VXJNTEMP.DBF" counts as
        // left over, while "REQS.DBF", "VXMSGSVC.DBF" and "broken.vxx" do not.
        if (e.is_regular_file() && std::regex_match(n, std::regex("([ABCDX][0-9A-Z]{7,8}|VXJNTEMP)\\.[A-Z]{3}")))
          out.push_back(n);
      }
    return out;
  }
};

TEST_F(StartupImportTest, ANamedRequestIsTheOnlyOneTakenOrAskedAbout) {
  answer({"Yes"});
  // The name is passed in small letters while the question and the stored row show NEWREQ, so the
  // test also covers matching without regard to case.
  EXPECT_TRUE(vximpprep(fixture("import.vxx"), "newreq"));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(asks.front(), "Request NEWREQ already exists in the current request file.\nDo you want to overwrite?");
  // The overwritten request comes back as the last row, after KEPT, with the file's description.
  // CARS SOLD keeps its stored one although the file holds a request of that name too.
  EXPECT_EQ(requests(), (std::vector<std::string>{"CARS SOLD|Stored here", "KEPT|Stored here", "NEWREQ|Cross tab from the file"}))
      << "the import list's row";
  // Its data items come, those of other requests do not; nor do their layouts.
  EXPECT_EQ(fileRows(dir.file("ITEMS.DBF"), {"rdi_name", "rdi_desc"}),
            (std::vector<std::string>{"Make|Stored here", "Region|Stored here", "Price|Price of the car"}));
  EXPECT_FALSE(fs::exists(dir.file("frx/CARS.FRX")));
  EXPECT_EQ(hooks(), (std::vector<std::string>{"BEFORE XML IMPORT", "AFTER XML IMPORT SUCCESS"}));
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(leftOver().empty()) << leftOver().front();
  EXPECT_EQ(rt::session().find("RQSTOUT"), nullptr);
  EXPECT_NE(rt::session().find("rqstcur"), nullptr) << "the target tables stay open";
}

TEST_F(StartupImportTest, ABlankNameTakesEveryRequestAskingForEachThatExists) {
  // Answers are used in the order of the questions: "Yes" goes to CARS SOLD, which takes the
  // file's description, and "No" to NEWREQ, which keeps its own. ROOTREQ is not stored yet, so it
  // comes in without a third question.
  answer({"Yes", "No"});
  EXPECT_TRUE(vximpprep(fixture("import.vxx"), ""));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(requests(), (std::vector<std::string>{"NEWREQ|Stored here", "KEPT|Stored here", "CARS SOLD|From the file",
                                                  "ROOTREQ|At the root"}));
  // The importer's own reading: headings, widths, custom-calculation flags and line numbers of every
  // request, join texts as the parser gives them.
  rt::WorkArea& reqs = rt::session().byAlias("rqstcur");
  // Without this flag the test would pass when no row is named CARS SOLD, because the expectations
  // inside the loop would not run.
  bool seen = false;
  // Record numbers start at 1, and the count includes rows marked deleted, so the loop has to skip
  // those itself.
  for (uint32_t r = 1; r <= reqs.table().recordCount(); ++r) {
    reqs.goTo(r);
    if (reqs.deleted() || trimmed(reqs.get("rq_name")) != "CARS SOLD") continue;
    seen = true;
    rt::Names fld = group(reqs.get("rq_fldvars").asString());
    // The list helper gives array elements as texts, so numeric widths and line numbers are
    // compared as "12" or "1".
    EXPECT_EQ(list(fld, "fld_hdr1"), (std::vector<std::string>{"Make", "Price"}));
    EXPECT_EQ(list(fld, "fld_wid"), (std::vector<std::string>{"12", "10"}));
    EXPECT_EQ(list(fld, "fld_cuscal"), (std::vector<std::string>{"0", "0"}));
    EXPECT_EQ(list(fld, "fld_line"), (std::vector<std::string>{"1", "2"}));
    rt::Names joins = group(reqs.get("rq_joins").asString());
    EXPECT_EQ(list(joins, "join_cond"), (std::vector<std::string>{"sales.make = \"FORD\""}));
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(hooks(), (std::vector<std::string>{"BEFORE XML IMPORT", "AFTER XML IMPORT SUCCESS"}));
  EXPECT_TRUE(leftOver().empty());
}

// What imports nothing says why through the host, hears no after-hook and leaves the report set as it was.
TEST_F(StartupImportTest, WhatImportsNothingSaysWhyAndHearsNoAfterHook) {
  const std::string base = readFile(fixture("import.vxx"));
  struct Case {
    const char* name;
    std::string file, request;
    std::function<void()> setUp;
    std::vector<std::string> answers;
    bool result;
    std::string message;  // empty: none
  };
  // Only this one field differs from the good file, so a refusal can come only from the expression
  // put into it.
  const std::string hostile = dir.write("hostile.vxx", withField(base, "DataItemRecord", "rdi_rptexp", "M", "MESSAGEBOX('hi')"));
  const std::string plain = dir.write("plain.vxx", base);
  // The files written inside this table come into being while the array is built, before the first
  // case runs. The setUp functions run later, each just before its own import.
  const Case cases[] = {
      {"a name the file lacks", plain, "NOSUCH", [] {}, {}, false,
       "The file " + plain + " holds no request NOSUCH; nothing was imported."},
      {"a hostile file", hostile, "", [] {}, {}, false,
       "Kelvane! could not import the file " + hostile + " because data item record 1 (Make), column rdi_rptexp: the expression"},
      {"no import right", plain, "", [&] { set("vx_seclvl", "U"); }, {}, false,
       "Kelvane! could not import the file " + plain + " because you do not have the right to import requests."},
      {"every request answered No", plain, "newreq", [] {}, {"No"}, false,
       "Kelvane! imported nothing from the file " + plain +
           ". Nothing was imported. Not imported: NEWREQ (it exists already and was not overwritten)."},
      {"a file without records", dir.write("empty.vxx", "<a/>"), "", [] {}, {}, false,
       "Kelvane! imported nothing from the file " + dir.file("empty.vxx") + ". Nothing was imported. The file holds no request."},
      {"a stray element before the root", dir.write("stray.vxx", base.substr(0, base.find('\n') + 1) + "<stray/>\r\n" + base.substr(base.find('\n') + 1)), "", [] {}, {}, false,
       "Kelvane! could not import the file " + dir.file("stray.vxx") +
           " because the file holds more than one top-level element (<stray>, <KELVANEEXPORT202612261200-ANN.VXX>) where an exchange file has one."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hooks().clear();
    host->clearShown();
    // The third case lowers vx_seclvl to "U" here. The end of the loop body puts "*" back, or each
    // later case would be refused for the missing right.
    c.setUp();
    answer(c.answers);
    // Taken after setUp, so a difference can come only from the import. Comparing bytes also
    // catches a row that was added and then marked deleted, which a list of live rows would hide.
    const std::string before = fileBytes(dir.file("REQS.DBF")) + fileBytes(dir.file("ITEMS.DBF")) + fileBytes(dir.file("JOINS.DBF"));
    EXPECT_EQ(vximpprep(c.file, c.request), c.result);
    EXPECT_EQ(fileBytes(dir.file("REQS.DBF")) + fileBytes(dir.file("ITEMS.DBF")) + fileBytes(dir.file("JOINS.DBF")), before);
    EXPECT_EQ(hooks(), (std::vector<std::string>{"BEFORE XML IMPORT"}));
    const std::vector<std::string> shown = host->texts(rt::Shown::Kind::Message);
    if (c.message.empty()) {
      EXPECT_TRUE(shown.empty()) << shown.front();
    } else {
      // An assertion rather than an expectation, because the next lines call back(), which needs
      // at least one message.
      ASSERT_FALSE(shown.empty());
      // The expected text is only the start of the message, so it may stop in mid-sentence, as the
      // one ending in "the expression" does.
      EXPECT_EQ(shown.back().substr(0, c.message.size()), c.message);
      EXPECT_NE(shown.back().substr(shown.back().size() - 2), "..") << "one full stop: " << shown.back();
    }
    EXPECT_TRUE(leftOver().empty());
    set("vx_seclvl", "*");
  }
}

TEST_F(StartupImportTest, TargetFilesThatCannotBeUsedAreReportedAndNothingHappens) {
  struct Case {
    std::string requests, items, message;
  };
  // This table exists and opens but has the columns of a data item table, so it gets past the
  // check for a missing file and reaches the one on the kind of table.
  makeSystemTable(dir.file("NOTREQ.DBF"), systables::dataItemTable(), {});
  // The messages show the path in capitals with one .DBF, whether the setting had no extension
  // ("none") or a small one ("gone.dbf").
  const Case cases[] = {
      {"", dir.file("ITEMS.DBF"), "You must include a valid Request DBF file name for the Request Importer."},
      {dir.file("none"), dir.file("ITEMS.DBF"),
       "Request file [" + rt::chars::upper(dir.file("none")) + ".DBF] doesn't exist. Unable to open Importer."},
      {dir.file("REQS.DBF"), dir.file("gone.dbf"),
       "Data Item file [" + rt::chars::upper(dir.file("gone")) + ".DBF] doesn't exist. Unable to open Importer."},
      {dir.file("NOTREQ.DBF"), dir.file("ITEMS.DBF"),
       "Table [" + rt::chars::upper(dir.file("NOTREQ")) + ".DBF] is not a valid Kelvane request file. Unable to open Importer."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    host->clearShown();
    set("pf_rqstfl", c.requests);
    set("pf_ditemfl", c.items);
    EXPECT_FALSE(vximpprep(fixture("import.vxx"), ""));
    ASSERT_EQ(host->texts(rt::Shown::Kind::Message), (std::vector<std::string>{c.message}));
    EXPECT_EQ(host->shown().back().title, "Request Importer Error");
    // The target files are checked before the first hook is called, so not even BEFORE XML IMPORT
    // is heard here.
    EXPECT_TRUE(hooks().empty());
  }
}

TEST_F(StartupImportTest, AFileThatDoesNotParseEndsTheImportAfterTheFirstHook) {
  const std::string broken = dir.write("broken.vxx", "<?xml version=\"1.0\" ?>\r\n<ROOT><RequestRecord></ROOT>\r\n");
  // The second file is not created, so a file that cannot be opened is held to the same result as
  // one whose RequestRecord is not closed.
  for (const std::string& file : {broken, dir.file("missing.vxx")}) {
    hooks().clear();
    host->clearShown();
    EXPECT_FALSE(vximpprep(file, ""));
    EXPECT_EQ(hooks(), (std::vector<std::string>{"BEFORE XML IMPORT"}));
    ASSERT_FALSE(host->texts(rt::Shown::Kind::Message).empty()) << "the reason is told";
    EXPECT_NE(host->texts(rt::Shown::Kind::Message).back().find("could not import the file " + file + " because"),
              std::string::npos);
  }
  EXPECT_EQ(requests().size(), 3u);
  EXPECT_TRUE(leftOver().empty());
}

}  // namespace
}  // namespace exchange
