// Previews in a session the start-up has set up, on a copy of the bundled installation: the "Report
// Preview" host form docks the output toolbar made from its own class library (which the start-up does not
// open), and one request previewed again and again shows the same pages as the first time, and as its PDF.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../platform/privatecups.h"
#include "../shell/tempdir.h"
#include "../support/programs.h"
#include "../ui/uitest.h"
#include "output/reppreviewform.h"
#include "program/vxkelvane.h"
#include "reports/preview.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "shell/vxbatch.h"

namespace program {
namespace {

using rt::Value;

// What one preview showed.
struct Shown {
  std::string request;
  std::string toolbar;              // the output toolbar's class, empty when none was docked
  bool requestInfoBar = false;      // a request-information toolbar was docked
  std::string firstSendTo;          // the first entry of its Send To list
  bool toolbarLibraryLeftOpen = false;
  bool landscape = false;
  double pageWidth = 0, pageHeight = 0;
  std::vector<std::string> pages;   // per page: its texts with their fonts
  std::vector<std::string> overEdge;  // texts that reach past the page's right edge
};

std::string pageText(const rpt::Page& page) {
  std::string out;
  for (const rpt::Item& it : page.items)
    if (it.kind == rpt::Item::Kind::Text) out += it.text + "[" + it.font.face + "]|";
  return out;
}

// The money amounts of a text ("15,140.00").
std::multiset<std::string> amounts(const std::string& text) {
  static const std::regex money(R"(\b\d{1,3}(,\d{3})*\.\d\d\b)");
  std::multiset<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), money); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

// The command table a caller passes: one row per action on a request.
void callersBatch(const shell::testing::TempDir& dir, const std::vector<std::pair<const char*, const char*>>& rows) {
  rt::Session& s = rt::session();
  rt::WorkArea& b = s.createTable(dir.file("callers.dbf"), shell::batchFields());
  for (const auto& [action, request] : rows) {
    b.appendBlank();
    b.replace("action", Value::text(action));
    b.replace("request", Value::text(request));
    b.replace("user_id", Value::text("ADMIN"));
  }
  s.close(b.number());
  rt::UseOptions o;
  o.alias = "VX_Batch";
  o.area = 0;
  s.use(dir.file("callers.dbf"), o);
}

class SessionPreviews : public ::testing::Test {
 protected:
  // Report and label layouts are laid out on the default printer's paper: a printer of the test's own.
  static void SetUpTestSuite() { cups_ = new plat::testing::PrivateCups; }
  static void TearDownTestSuite() {
    delete cups_;
    cups_ = nullptr;
  }

  SessionPreviews() : home(dir) {
    ui::testing::offscreenApp();
    dir.write("KELVANE.CFG", "TrustedLogon=ON\n");  // the command row's user logs on by id
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
  }

  // Runs the rows through the program's entry call, taking a picture of every preview and closing it.
  // `printFrom`: the preview (counted from 1) whose own Print button is pressed before it is closed.
  std::vector<Shown> run(const std::vector<std::pair<const char*, const char*>>& rows, size_t printFrom = 0) {
    callersBatch(dir, rows);
    std::vector<Shown> shown;
    size_t row = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto* form = dynamic_cast<output::ReportPreviewForm*>(QApplication::activeModalWidget());
      if (!form || form->startup() || !form->preview()) return;
      Shown s;
      while (row < rows.size() && std::string(rows[row].first) != "PREVIEW") ++row;
      s.request = row < rows.size() ? rows[row++].second : "?";
      if (QWidget* bar = form->outputBar()) {
        s.toolbar = bar->objectName().toStdString();
        if (auto* list = bar->findChild<QComboBox*>("sendTo"); list && list->count())
          s.firstSendTo = list->itemText(0).toStdString();
      }
      s.requestInfoBar = form->requestInfoBar() != nullptr;
      s.toolbarLibraryLeftOpen = rt::current().get<shell::LoadedLibraries>().isLoaded("vxgenforms");
      const rpt::Document& doc = form->preview()->document();
      s.landscape = doc.landscape, s.pageWidth = doc.pageWidth, s.pageHeight = doc.pageHeight;
      for (const rpt::Page& p : doc.pages) {
        s.pages.push_back(pageText(p));
        for (const rpt::Item& it : p.items)
          if (it.kind == rpt::Item::Kind::Text && !it.text.empty() && it.x + it.w > doc.pageWidth + 1)
            s.overEdge.push_back(it.text + " " + std::to_string(it.x) + "+" + std::to_string(it.w) + ">" +
                                 std::to_string(doc.pageWidth));
      }
      shown.push_back(std::move(s));
      if (shown.size() == printFrom) form->preview()->print();
      form->preview()->close();
    });
    watch.start(0);
    EntryParameters p;
    p.userId = Value::text("admin");
    p.function = Value::text("REQUEST");
    EXPECT_TRUE(vxkelvane(p)) << shownText();
    watch.stop();
    return shown;
  }

  std::string shownText() {
    std::string out;
    for (const auto& s : host->shown()) out += rt::describe(s) + "\n";
    return out;
  }

  static plat::testing::PrivateCups* cups_;
  shell::testing::TempDir dir;
  shell::testing::InstallationHome home;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
};

plat::testing::PrivateCups* SessionPreviews::cups_ = nullptr;

TEST_F(SessionPreviews, EveryPreviewShowsTheLayoutsOwnPagesWithTheOutputToolbar) {
  ASSERT_TRUE(cups_->problem().empty()) << cups_->problem();
  const std::vector<Shown> shown = run({{"PREVIEW", "SALES BY MAKE"},
                                        {"PREVIEW", "SALES BY MAKE"},
                                        {"PREVIEW", "BUYER LABELS"},
                                        {"PREVIEW", "SALES BY MAKE"},
                                        {"RUN", "SALES BY MAKE"}},
                                       4);
  ASSERT_EQ(shown.size(), 4u) << shownText();
  for (const Shown& s : shown) {
    SCOPED_TRACE(s.request);
    // The toolbars come from their class libraries, which are open only while they are made: the output
    // toolbar and the request-information toolbar above it.
    EXPECT_EQ(s.toolbar, "vxtlbar");
    EXPECT_TRUE(s.requestInfoBar);
    EXPECT_FALSE(s.toolbarLibraryLeftOpen);
    // The start-up's setting of the site's own Send To list holds no entry: the default list.
    EXPECT_EQ(s.firstSendTo, "Printer");
    EXPECT_FALSE(s.pages.empty());
    EXPECT_TRUE(s.overEdge.empty()) << s.overEdge.front();
  }
  EXPECT_EQ(shownText().find("Class definition"), std::string::npos) << shownText();
  EXPECT_EQ(shownText().find("Cancelled"), std::string::npos) << shownText();

  // The same request, three times: the same pages, in the same fonts, on the same paper.
  const Shown& first = shown[0];
  for (size_t i : {1u, 3u}) {
    EXPECT_EQ(shown[i].landscape, first.landscape) << "preview " << i;
    EXPECT_EQ(shown[i].pageWidth, first.pageWidth) << "preview " << i;
    EXPECT_EQ(shown[i].pages.size(), first.pages.size()) << "preview " << i;
    EXPECT_TRUE(shown[i].pages == first.pages) << "preview " << i << " page 1: " << shown[i].pages.front()
                                               << "\nfirst: " << first.pages.front();
  }
  // Every column of the layout is on the page, money included.
  EXPECT_NE(first.pages.front().find("Amount"), std::string::npos) << first.pages.front();

  // And as the request's own PDF has them.
  const std::string pdf = dir.path() + "/OUTPUT/SALESMAKE.PDF";
  const std::string info = kvtest::programOutput("pdfinfo", {pdf});
  EXPECT_NE(info.find("Pages:           " + std::to_string(first.pages.size()) + "\n"), std::string::npos) << info;
  const size_t size = info.find("Page size:");
  ASSERT_NE(size, std::string::npos) << info;
  double w = 0, h = 0;
  ASSERT_EQ(std::sscanf(info.c_str() + size, "Page size: %lf x %lf", &w, &h), 2) << info;
  EXPECT_EQ(w > h, first.landscape) << info;

  // Printed from the last preview: every amount of the request's PDF is on paper, whole.
  const std::string printed = cups_->printed("PDF-job");  // the job of a print without a title
  const std::multiset<std::string> onPaper = amounts(printed), inFile = amounts(kvtest::programOutput("pdftotext", {pdf, "-"}));
  EXPECT_GT(inFile.size(), 1000u);
  EXPECT_TRUE(onPaper == inFile) << onPaper.size() << " amounts printed, " << inFile.size() << " in the file\n"
                                 << printed.substr(0, 2000);
}

}  // namespace
}  // namespace program
