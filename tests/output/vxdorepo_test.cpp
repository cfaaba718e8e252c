// The report command of the output stage: bursting into one mailed PDF per address, the engine choice,
// the hooks, and the "Report Preview" host form over the report engine's preview.

#include "output/vxdorepo.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <fstream>
#include <map>
#include <sstream>

#include "output/previewtoolbarwidgets.h"
#include "output/reppreviewform.h"
#include "output/vxreppreview.h"
#include "outputapp.h"
#include "outputstage.h"
#include "platform/secrets.h"
#include "query/mailsender.h"
#include "platform/sendmail.h"
#include "reports/preview.h"
#include "runtime/error.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "ui/newobj.h"

// The mail sink and the message reader of the platform tests, with their fixtures.
#undef KV_TEST_DIR
// The redefinition stands ahead of the include so that code in the included headers that expands
// KV_TEST_DIR gets the platform tests' folder, not this test's own.
#define KV_TEST_DIR KV_SOURCE_DIR "/tests/platform"
#include "../platform/smtpsink.h"
#include "../ui/uitest.h"

namespace output {
namespace {

using plat::testing::SmtpSink;
using testing::OutputStage;

using Rows = std::map<std::string, std::multiset<std::string>>;  // recipient -> "item|amount" lines

// The sales lines of a PDF: the detail lines "buyer: item|amount", without the buyer.
std::multiset<std::string> pdfRows(const std::string& pdf) {
  // A multiset, so that a sale printed twice differs from a sale printed once.
  std::multiset<std::string> rows;
  // With -layout the text keeps its arrangement on the page, so a detail line comes out as one
  // line; the final "-" sends it to standard output.
  std::istringstream lines(kvtest::commandStdout("pdftotext", "-layout '" + pdf + "' -"));
  std::string line;
  while (std::getline(lines, line)) {
    // Lines without both separators, such as headings, are passed over. In "anna: pen|1.50" the
    // colon is at 4, so substr(6) leaves "pen|1.50"; the padding at the end goes too, or the row
    // would not equal the expected one.
    size_t bar = line.find('|'), colon = line.find(": ");
    if (bar == std::string::npos || colon == std::string::npos) continue;
    std::string row = line.substr(colon + 2);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.insert(row);
  }
  return rows;
}

class BurstTest : public OutputStage {
 protected:
  BurstTest() {
    plat::Secrets::createKeyFile(plat::Secrets::kKeyFileName);
    set("rq_email", "BURST-EMAIL");
    set("pf_output", "X");
    set("rq_msgsdr", "sales@kelvane.test");
    set("rq_msgfm", "Sales");
    set("rq_msgsubj", "Your sales");
    // The export program: the PDF of the rows the filter shows, except for one recipient, whose export fails.
    reportServices().exportReport = [this] {
      // The filter in force decides whose rows these are: the first visible row names the
      // recipient, and no visible row gives an empty address, which is recorded like the others.
      rt::WorkArea& a = rt::session().current();
      a.goTop();
      std::string to = a.eof() ? std::string() : a.get("EMAIL").asString();
      exported.push_back(std::string(shell::text::trimAll(to)));
      if (to.starts_with("dave@")) {
        // A failed export is signalled twice, by the emptied file name and by the false result.
        shell::setSetting("lctmpoutfile", rt::Value::text(""));
        return false;
      }
      // The other recipients get a real PDF from the report engine, written to the path the caller
      // left in lctmpoutfile, so the test can read back what was mailed.
      rpt::ReportCommand c;
      c.layout = shell::textSetting("opm_frx");
      c.target = rpt::ReportCommand::Target::File;
      c.file = shell::textSetting("lctmpoutfile");
      return rpt::run(c);
    };
  }
};

TEST_F(BurstTest, EachAddressGetsAMailWithOnlyItsOwnSales) {
  SmtpSink sink("plain");
  set("rq_msgsvr", "smtp://127.0.0.1:" + std::to_string(sink.port()));
  // The mail goes through the real sending code to the local sink, so envelope and attachment are
  // checked as they arrive.
  reportServices().sendMail = [](const std::string& file, const std::string& to, bool burst) {
    EXPECT_TRUE(burst) << "burst mail goes by the mail server";
    return query::vxsendemail(file, to);
  };
  // The rows of one address are deliberately apart, so grouping cannot lean on neighbouring
  // records. Two rows have an empty or blank address, one address carries a line break, and dave's
  // export fails.
  rt::WorkArea& a = sales({{"anna", "anna@buyers.test", "pen", 1.5},
                           {"bjorn", "bjorn@buyers.test", "ink", 2.25},
                           {"nobody", "", "lamp", 9},
                           {"anna", "anna@buyers.test", "pad", 3},
                           {"eve", "eve@buyers.test\r\nBcc: mallory@evil.test", "cable", 4},
                           {"dave", "dave@buyers.test", "desk", 120},
                           {"carla", "carla@buyers.test", "chair", 45.9},
                           {"bjorn", "bjorn@buyers.test", "glue", 0.75},
                           {"nobody2", " ", "tape", 1},
                           {"anna", "anna@buyers.test", "ink", 2.25}});
  // This filter lets every row through; its text is what matters, since the check after the burst
  // uses it to see that the caller's filter is back.
  rt::Condition former;
  former.text = "AMOUNT >= 0";
  former.test = [] { return true; };
  a.setFilter(former);

  // What the table says each address should get.
  Rows expected;
  // The expected rows are read from the table file by a separate script, so they do not depend on
  // the code under test. Each line has the form address|item|amount.
  std::istringstream lines(plat::testing::python("../../output/fixtures/burstrows.py", "'" + dir.file("sales.dbf") + "'"));
  for (std::string line; std::getline(lines, line);) {
    size_t bar = line.find('|');
    std::string to = line.substr(0, bar);
    // The script's output shows a carriage return as a backslash and an r, hence the doubled
    // backslash in the search.
    if (to.find("\\r") != std::string::npos || to.starts_with("dave@")) continue;  // skipped, failed
    std::string rest = line.substr(bar + 1);
    size_t bar2 = rest.find('|');
    std::string amount = rest.substr(bar2 + 1);
    expected[to].insert(rest.substr(0, bar2) + "|" + amount);
  }
  // Anna, bjorn and carla remain. Without this check a script that printed nothing would let an
  // empty result compare equal further down.
  ASSERT_EQ(expected.size(), 3u);

  EXPECT_FALSE(vxdorepo(previewCommand())) << "a recipient got nothing";

  // The table holds five different non-blank addresses but only four IN BURST events are expected,
  // so one address drops out before that hook. A failing recipient does not keep POST BURST from
  // running.
  EXPECT_EQ(events, (std::vector<std::string>{"BEFORE REPORT", "PRE BURST", "IN BURST", "IN BURST", "IN BURST",
                                              "IN BURST", "POST BURST"}));
  EXPECT_TRUE(previewed.empty());
  EXPECT_TRUE(ran.empty());
  Rows got;
  std::vector<std::string> order;
  // Messages are numbered from 1, and the first number that does not arrive ends the loop.
  for (int n = 1; sink.received(n); ++n) {
    std::string env = sink.envelope(n);
    // The recipients follow the first line of the envelope, and pop_back drops the closing
    // newline. A mail to two people would give a key with a line break in it and fail the
    // comparisons below.
    std::string to = env.substr(env.find('\n') + 1);
    to.pop_back();
    order.push_back(to);
    for (const auto& part : plat::testing::readParts(sink.messageFile(n)))
      if (part.kind == "attachment") {
        std::string pdf = dir.file("got" + std::to_string(n) + ".pdf");
        // The stream is a temporary, closed at the end of this statement, so the whole PDF is on
        // disk before pdftotext opens it.
        std::ofstream(pdf, std::ios::binary) << part.data;
        got[to] = pdfRows(pdf);
      }
  }
  // One mail for each address, although anna has three rows and bjorn two. Alphabetical order and
  // order of first appearance agree for these three, so the check holds for either.
  EXPECT_EQ(order, (std::vector<std::string>{"anna@buyers.test", "bjorn@buyers.test", "carla@buyers.test"}));
  EXPECT_EQ(got, expected);

  EXPECT_EQ(a.filter().text, "AMOUNT >= 0");
  EXPECT_EQ(shell::textSetting("out_sendto"), "Screen");
  std::string shown;
  // Each message is closed with a newline so that the last search below can ask whether a shown
  // line ends in the address from the second line of eve's field.
  for (const auto& s : host->shown()) shown += rt::describe(s) + "\n";
  EXPECT_NE(shown.find("dave@buyers.test"), std::string::npos) << shown;
  EXPECT_NE(shown.find("eve@buyers.test"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("mallory@evil.test\n"), std::string::npos);
}

// The text after "BURST-" in rq_email names the address column. The table has EMAIL but no MAILTO,
// and the error has to come before the first export or mail.
TEST_F(BurstTest, AColumnTheResultDoesNotHaveIsARunErrorAndWritesNothing) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  set("rq_email", "BURST-MAILTO");
  EXPECT_THROW(vxdorepo(previewCommand()), rt::Error);
  EXPECT_TRUE(exported.empty());
  EXPECT_TRUE(mails.empty());
}

TEST_F(BurstTest, NoAddressAtAllStillEndsTheOutputAfterItsHooks) {
  sales({{"anna", "", "pen", 1.5}});
  rt::current().names().declarePrivate("opb_done");
  // Starting from an empty value shows that the "Close" checked below was set by the call. Having
  // nobody to mail counts as success, with no IN BURST between the other hooks.
  rt::current().names().assign("opb_done", rt::Value::text(""));
  EXPECT_TRUE(vxdorepo(previewCommand()));
  EXPECT_EQ(events, (std::vector<std::string>{"BEFORE REPORT", "PRE BURST", "POST BURST"}));
  EXPECT_TRUE(exported.empty());
  EXPECT_EQ(shell::textSetting("opb_done"), "Close");
}

// The refused samples cover a missing name or domain, a domain without a dot or with an empty
// part, a second @, a comma, a display name and line breaks, including a single one at the very
// end.
TEST(BurstAddresses, OnlyPlainAddressesAreMailed) {
  for (const char* good : {"anna@buyers.test", "a.b+c@mail.example.org"}) EXPECT_TRUE(validBurstAddress(good)) << good;
  for (const char* bad : {"anna", "anna@", "@buyers.test", "anna@buyers", "a@b@c.test", "anna@buyers.test\r\nBcc: x@y.test",
                          "anna@buyers.test\n", "Anna <anna@buyers.test>", "a,b@c.test", "anna@buyers..test"})
    EXPECT_FALSE(validBurstAddress(bad)) << bad;
}

TEST_F(OutputStage, TheEngineAndTheHooksDecideWhereACommandGoes) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  struct Case {
    const char* name;
    const char* pfOutput;
    bool vsreDefined, vsre;
    rpt::ReportCommand::Target target;
    const char* sendto;
    const char* suppress;
    int exports, runs, previews;
    const char* done;
  };
  using T = rpt::ReportCommand::Target;
  // In these cases the export program runs only when pf_output is "X", out_vsre is true or
  // undefined, the target is Preview and out_sendto is "Screen". Otherwise a Preview command goes
  // to the preview and a Printer or File command to runCommand, unless the hook suppresses it.
  const Case cases[] = {
      {"export engine previews", "X", false, false, T::Preview, "Screen", "", 1, 0, 0, "Close"},
      {"export engine, printer command", "X", true, true, T::Printer, "Screen", "", 0, 1, 0, ""},
      {"export engine, request sends to the printer", "X", true, true, T::Preview, "Printer", "", 0, 0, 1, ""},
      {"request not on the export engine", "X", true, false, T::Preview, "Screen", "", 0, 0, 1, ""},
      {"built-in engine", "R", true, true, T::Preview, "Screen", "", 0, 0, 1, ""},
      {"no engine chosen", "", true, true, T::File, "File", "", 0, 1, 0, ""},
      {"hook suppresses", "R", true, true, T::Preview, "Screen", "BEFORE REPORT", 0, 0, 0, "Close"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exported.clear(), ran.clear(), previewed.clear(), events.clear();
    rt::Names& n = rt::current().names();
    auto frame = n.pushFrame();
    n.declarePrivate("opb_done");
    n.assign("opb_done", rt::Value::text(""));
    // Clears what an earlier case left, so that the undefined case really starts without out_vsre.
    n.release("out_vsre");
    if (c.vsreDefined) shell::setSetting("out_vsre", rt::Value::logical(c.vsre));
    set("pf_output", c.pfOutput);
    set("out_sendto", c.sendto);
    suppressAt = c.suppress;
    rpt::ReportCommand cmd = previewCommand();
    cmd.target = c.target;
    EXPECT_TRUE(vxdorepo(cmd));
    EXPECT_EQ(static_cast<int>(exported.size()), c.exports);
    EXPECT_EQ(static_cast<int>(ran.size()), c.runs);
    // An ASSERT, because the next check indexes the first entry.
    ASSERT_EQ(static_cast<int>(previewed.size()), c.previews);
    if (c.previews) {
      EXPECT_EQ(previewed[0].previewWindow, "frmPreview");
    }
    EXPECT_EQ(shell::textSetting("opb_done"), c.done);
    EXPECT_EQ(events.front(), "BEFORE REPORT");
    // An undefined out_vsre is not just read as true: the call leaves it set to true.
    if (!c.vsreDefined) {
      EXPECT_TRUE(shell::flagSetting("out_vsre"));
    }
  }
}

TEST_F(OutputStage, APrintListPlaysInOrderAndComesBackToItsFolder) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  CommandList list(3, previewCommand());
  list[0].target = rpt::ReportCommand::Target::Printer;
  list[1].target = rpt::ReportCommand::Target::File, list[1].file = "one.txt";
  list[2].target = rpt::ReportCommand::Target::Printer, list[2].layout = "b.frx", list[2].layoutVariable.clear();
  const auto here = std::filesystem::current_path();
  std::filesystem::create_directory(dir.file("elsewhere"));
  // The first command already moves the process to another folder. Unless the folder is put back,
  // a relative name such as "one.txt" would lead somewhere else, and so would paths in later
  // tests.
  reportServices().runCommand = [this](const rpt::ReportCommand& c, rpt::PrintJob*) {
    ran.push_back(c);
    std::filesystem::current_path(dir.file("elsewhere"));  // a command that changes the folder
    return true;
  };
  EXPECT_TRUE(playCommands(list));
  ASSERT_EQ(ran.size(), 3u);
  EXPECT_EQ(ran[1].file, "one.txt");
  EXPECT_EQ(ran[2].layout, "b.frx");
  EXPECT_EQ(std::filesystem::current_path(), here);
}

// The host form over the real report engine, offscreen.
class PreviewHostTest : public OutputStage {
 protected:
  PreviewHostTest() {
    // Qt needs its application object before the first widget is made. The reset then replaces the
    // stage's recording services, so the preview here is a real one.
    testing::app();
    resetReportServices();
    // The output toolbar's stand-in, registered by name as its library would; the request toolbar is the
    // real one.
    shell::classes().add("vxtlbar", "", ui::qtClass("vxtlbar", [](shell::ObjectArgs&) -> QObject* {
      auto* bar = new QLabel("vxtlbar: Output Options");
      bar->setObjectName("vxtlbar");
      bar->setMinimumHeight(28);
      return bar;
    }));
  }
  ~PreviewHostTest() override { shell::classes().remove("vxtlbar"); }
};

TEST_F(PreviewHostTest, ClosingThePreviewClosesTheHostFormAndTheLoopIsDone) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}, {"bjorn", "bjorn@buyers.test", "ink", 2.25}});
  rt::Names& n = rt::current().names();
  n.declarePrivate("opb_done");
  n.assign("opb_done", rt::Value::text(""));
  // The current request values the request toolbar reads.
  for (const auto& [name, value] : {std::pair{"rq_name", "SALES   "}, {"rq_desc", " Sales by buyer "},
                                    {"rq_notes", "Every buyer's pens and ink"}, {"sql_tallytxt", "2 records selected"}}) {
    n.declarePrivate(name);
    n.assign(name, rt::Value::text(value));
  }
  bool checked = false;
  // vxdorepo blocks in the form's modal loop, so the checks must be queued before the call. The
  // outer timer fires once events are processed, and the inner one leaves the form 50 ms to show.
  QTimer::singleShot(0, [&] {
    // The form has run its command once it shows: look at it, then close the preview by its own means.
    QTimer::singleShot(50, [&] {
      auto* form = dynamic_cast<ReportPreviewForm*>(QApplication::activeModalWidget());
      // A failed ASSERT leaves only this lambda, not the test; the checked flag tells the test
      // body whether the lambda got past this point.
      ASSERT_NE(form, nullptr);
      checked = true;
      EXPECT_EQ(form->windowTitle(), "Report Preview");
      EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
      EXPECT_TRUE(form->isModal());
      EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
      EXPECT_FALSE(form->startup());
      ASSERT_NE(form->preview(), nullptr);
      ASSERT_NE(form->requestInfoBar(), nullptr);
      ASSERT_NE(form->outputBar(), nullptr);
      EXPECT_LT(form->requestInfoBar()->geometry().top(), form->preview()->geometry().top());
      auto* info = dynamic_cast<vxreqinfotlbar*>(form->requestInfoBar());
      ASSERT_NE(info, nullptr) << "the request toolbar is made by its name";
      // The padded name and description are trimmed and joined by one space, with the tally text
      // on a second line.
      EXPECT_EQ(info->txtDesc->toPlainText(), "SALES Sales by buyer\n2 records selected");
      EXPECT_EQ(info->txtDesc->toolTip(), "Every buyer's pens and ink");
      EXPECT_TRUE(info->isVisible());
      ui::testing::shoot(*form, "preview-request-toolbar");
      EXPECT_LT(form->outputBar()->geometry().top(), form->preview()->geometry().top());
      EXPECT_EQ(form->preview()->parentWidget(), form);
      EXPECT_TRUE(rpt::PreviewWindow::anyOpen());
      if (qEnvironmentVariableIsSet("KV_SCREENSHOTS"))
        form->grab().save(QString(KV_SOURCE_DIR) + "/docs/screenshots/report-preview.png");
      // Closing only the preview has to close its host too, or the modal loop would not end and
      // vxdorepo would not return.
      form->preview()->close();
    });
  });
  set("pf_output", "R");
  EXPECT_TRUE(vxdorepo(previewCommand()));
  EXPECT_TRUE(checked);
  EXPECT_EQ(shell::textSetting("opb_done"), "Done");
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(PreviewHostTest, AToolbarThatClosesTheFormKeepsItsOwnChoice) {
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  rt::Names& n = rt::current().names();
  n.declarePrivate("opb_done");
  n.assign("opb_done", rt::Value::text(""));
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(50, [&] {
      auto* form = dynamic_cast<ReportPreviewForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      n.assign("opb_export", rt::Value::text("PDF"));
      // Here the form itself is closed, not the preview, so opb_done stays empty where the test
      // above gets "Done".
      form->close();
    });
  });
  // Declared after the timer is queued but before the loop runs, so the assignment in the lambda
  // finds this variable.
  n.declarePrivate("opb_export");
  vxreppreview(previewCommand());
  EXPECT_EQ(shell::textSetting("opb_done"), "");
  EXPECT_EQ(shell::textSetting("opb_export"), "PDF");
}

TEST_F(PreviewHostTest, APreviewThatFailsClosesTheFormAndReportsItsError) {
  set("ed_frxname", dir.file("missing.frx"));
  sales({{"anna", "anna@buyers.test", "pen", 1.5}});
  EXPECT_THROW(vxreppreview(previewCommand()), rt::Error);
  // The error must not leave the modal form open behind it, where it would go on blocking the
  // other windows.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace output
