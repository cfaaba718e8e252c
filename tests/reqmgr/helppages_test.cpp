// The request manager's help pane: the suggestions about a small data dictionary, the page chosen for
// "Guide Me" and its fall-backs, the details page merged without evaluating anything and written only into
// the private folder, and what the pane does with the addresses it is about to follow.
#include "reqmgr/helppages.h"

#include <gtest/gtest.h>

#include <QTextBrowser>
#include <QUrl>
#include <filesystem>

#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "reqmgr/helpcontainer.h"
#include "runtime/session/session.h"

namespace reqmgr {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// Checks the help pages against a temporary folder made the current directory, so that the Help
// folder and its files are the ones a test writes. Small cursors named _VXJOINS and _VXITEMS serve
// as the data dictionary from which the suggestions are counted. Those suggestions feed the page
// choice for "Guide Me", which writes them into a page through a template. The details page is
// merged and written separately, and the last test follows links in a real pane, with the host
// recording what is opened outside.
class HelpPagesTest : public shell::testing::ShellFixture {
 protected:
  // former is initialised before the body runs, so it still gets the directory to go back to.
  HelpPagesTest() : former(fs::current_path()) {
    fs::current_path(dir.path());
    fs::create_directory(dir.file("Help"));
  }
  // This body runs before the base fixture is destroyed, so the process has left the temporary
  // folder by then.
  ~HelpPagesTest() override { fs::current_path(former); }

  // Builds a cursor whose fields are all 30 wide and leaves it on its first row. Values go to
  // fields by position, so a row may be shorter than the field list, which leaves the rest blank,
  // but must not be longer.
  rt::WorkArea& cursor(const char* alias, std::vector<std::string> fields, std::vector<std::vector<std::string>> rows) {
    std::vector<rt::FieldDef> defs;
    for (const std::string& f : fields) {
      rt::FieldDef d;
      d.name = f;
      d.width = 30;
      defs.push_back(d);
    }
    rt::WorkArea& a = rt::session().createCursor(alias, defs);
    for (const auto& r : rows) {
      a.appendBlank();
      for (size_t i = 0; i < r.size(); ++i) a.replace(fields[i], Value::text(r[i]));
    }
    a.goTop();
    return a;
  }
  // An alias that is not open is passed over, so this can be called without checking first.
  void closeIfOpen(const char* alias) {
    if (rt::WorkArea* a = rt::session().find(alias)) rt::session().close(a->number());
  }
  std::string help(const std::string& name) { return dir.file("Help/" + name); }

  fs::path former;
};

const char* kRename =
    "Data Item Groups should be renamed to be something other their table name to make it easier to understand: ";
const char* kNoJoins1 = "There are ";
const char* kNoJoins2 =
    " Data Item Groups where the tables aren't involved in any joins. These should likely be sorted near the bottom "
    "or possibly even removed unless they provide vital data.";
const char* kOneItem2 = " Data Item Groups that only have one data item. Consider combining these into a single group.";

TEST_F(HelpPagesTest, SuggestionsAboutTheDictionaryComeInTheirOrderAsParagraphs) {
  using Rows = std::vector<std::vector<std::string>>;
  // An empty want means no text at all, not even the heading. The counts are of groups, not of
  // items: CUSTOMER and ORDERS with two items apiece give 2.
  struct Case {
    const char* what;
    Rows items;  // group, name, table
    std::string want;
  } cases[] = {
      {"groups named after their tables",
       {{"CUSTOMER", "Name", "CUSTOMER"}, {"customer ", "City", "CUSTOMER"}, {"ORDERS", "No", "ORDERS"}, {"ORDERS", "Date", "ORDERS"}},
       std::string("<h2>Suggestions</h2>") + kRename + "2</p><p>"},
      {"a group whose table is in no join",
       {{"Buyers", "Name", "CUSTOMER"}, {"Buyers", "City", "CUSTOMER"}, {"Parts", "Part", "STOCK"}, {"Parts", "Bin", "STOCK"}},
       std::string("<h2>Suggestions</h2>") + kNoJoins1 + "1" + kNoJoins2 + "</p><p>"},
      {"one-item groups",
       {{"Buyers", "Name", "CUSTOMER"}, {"Sales", "No", "ORDERS"}, {"Sales", "Date", "ORDERS"}},
       std::string("<h2>Suggestions</h2>") + kNoJoins1 + "1" + kOneItem2 + "</p><p>"},
      {"a group over two tables counts once per table",
       {{"Sales", "Order", "ORDERS"}, {"Sales", "Part", "STOCK"}},
       std::string("<h2>Suggestions</h2>") + kNoJoins1 + "1" + kNoJoins2 + "</p><p>"},
      {"all three, in order",
       {{"STOCK", "Part", "STOCK"}, {"Sales", "No", "ORDERS"}, {"Sales", "Date", "ORDERS"}},
       std::string("<h2>Suggestions</h2>") + kRename + "1</p><p>" + kNoJoins1 + "1" + kNoJoins2 + "</p><p>" +
           kNoJoins1 + "1" + kOneItem2 + "</p><p>"},
      {"nothing to suggest",
       {{"Buyers", "Name", "CUSTOMER"}, {"Buyers", "City", "CUSTOMER"}, {"Sales", "No", "ORDERS"}, {"Sales", "Date", "ORDERS"}},
       ""},
  };
  // This single join makes CUSTOMER and ORDERS joined tables and leaves STOCK as the one in no
  // join, which the counts below rest on.
  cursor("_VXJOINS", {"ALIAS1", "ALIAS2"}, {{"CUSTOMER", "ORDERS"}});
  for (const Case& c : cases) {
    // The cursor is made anew for each case and closed at the end of the loop, so no items carry
    // over into the next count.
    cursor("_VXITEMS", {"RDI_GROUP", "RDI_NAME", "RDI_ALIAS1"}, c.items);
    // In the "all three" case the group STOCK has its table's name, lies on a table in no join and
    // has one item, so it is counted once under each suggestion. The group "customer " shows that
    // case and trailing blanks are ignored when the names are compared.
    EXPECT_EQ(analyzedataitems(), c.want) << c.what;
    closeIfOpen("_VXITEMS");
  }
}

TEST_F(HelpPagesTest, PagesAreChosenByReportSetAndRequestsWithTheirFallBacksInAnyCase) {
  // This has to come before the first page is written, since any fall-back page would give an
  // answer.
  EXPECT_EQ(chooseHelpPage("Intro", "Sales", false), std::nullopt) << "no page at all";
  dir.write("Help/SAMPLE.HTM", "sample");
  dir.write("Help/newset.htm", "new");
  struct Case {
    const char* type;
    const char* set;
    bool requests;
    const char* want;
  } cases[] = {
      {"Intro", "Sales", false, "newset.htm"}, {"intro", "Sales   ", true, "SAMPLE.HTM"},
      {"Batch", "Sales", true, "SAMPLE.HTM"},  {"NoItems", "", false, "SAMPLE.HTM"},
  };
  // With no page for Sales, "Intro" falls back to newset.htm when there are no requests and to
  // SAMPLE.HTM when there are. The path returned carries the file's own spelling, not that of the
  // type or set asked for.
  for (const Case& c : cases)
    EXPECT_EQ(chooseHelpPage(c.type, c.set, c.requests), help(c.want)) << c.type << "/" << c.set;
  dir.write("Help/sales.htm", "sales");
  dir.write("Help/Batch.htm", "batch");
  // Once sales.htm exists, the report set's own page comes before the fall-back newset.htm.
  EXPECT_EQ(chooseHelpPage("Intro", "Sales", false), help("sales.htm"));
  EXPECT_EQ(chooseHelpPage("BATCH", "Sales", false), help("Batch.htm"));
}

TEST_F(HelpPagesTest, GuideMeShowsSuggestionsOnlyForAnEmptyRequestTable) {
  // With no joins at all, STOCK is an unjoined table, and its group Parts has two items, so
  // exactly one suggestion results: the "There are 1" looked for below.
  cursor("_VXJOINS", {"ALIAS1", "ALIAS2"}, {});
  cursor("_VXITEMS", {"RDI_GROUP", "RDI_NAME", "RDI_ALIAS1"}, {{"Parts", "Part", "STOCK"}, {"Parts", "Bin", "STOCK"}});
  // The tests are made in order: the first argument wins over everything, then the sample set's
  // name, then the presence of requests. The suggestions are reached when none of these applies.
  EXPECT_EQ(guideMePage(true, "Sales", false), "Batch");
  EXPECT_EQ(guideMePage(false, "Sample Data Set 2", false), "Sample");
  EXPECT_EQ(guideMePage(false, "Sales", true), "Intro") << "requests present";
  EXPECT_EQ(guideMePage(false, "Sales", false), "SuggestChanges");
  // The template was missing: the program's own was written, and the page from it.
  EXPECT_EQ(dir.read("Help/_suggestchanges.htm"), defaultSuggestionsTemplate());
  const std::string page = dir.read("Help/SuggestChanges.htm");
  EXPECT_NE(page.find("<h2>Suggestions</h2>There are 1"), std::string::npos) << page;
  EXPECT_EQ(page.find("*CHANGES*"), std::string::npos);
  // A site's own template is used as it is.
  dir.write("Help/_suggestchanges.htm", "<p>*CHANGES*</p>");
  // The text given takes the place of *CHANGES* in whatever template is found, so "x" in
  // "<p>*CHANGES*</p>" gives "<p>x</p>".
  EXPECT_TRUE(writeSuggestionsPage("x"));
  EXPECT_EQ(dir.read("Help/SuggestChanges.htm"), "<p>x</p>");
  closeIfOpen("_VXITEMS");
  // Without the items cursor there is nothing to suggest, and the choice falls back to the
  // introduction.
  EXPECT_EQ(guideMePage(false, "Sales", false), "Intro") << "no suggestions";
}

TEST_F(HelpPagesTest, TheDetailsMergeFillsOnlyItsPlaceholdersEscapedAndWritesOnlyIntoThePrivateFolder) {
  RequestDetails d;
  d.name = "CUSTLIST       ";
  d.title = "<script>alert(1)</script> & co";
  d.type = "Detail";
  d.dataItems = {"Name", "City <b>"};
  // Placeholders are found in any case and with blanks inside the marks, as in << Title >>. Those
  // that are not known fields, such as <<date()>>, stay in the page as text, and the values put in
  // are escaped for HTML.
  const std::string merged =
      mergeDetails("<h1><<name>></h1><p><< Title >></p><ul><<DATAITEMS>></ul><<date()>><<loRequest.Notes>>>", d);
  EXPECT_EQ(merged,
            "<h1>CUSTLIST</h1><p>&lt;script&gt;alert(1)&lt;/script&gt; &amp; co</p><ul><li>Name</li>\n"
            "<li>City &lt;b&gt;</li>\n</ul><<date()>><<loRequest.Notes>>>");

  EXPECT_EQ(writeDetailsPage(d), std::nullopt) << "no template";
  dir.write("Help/reqdet.htm", "<<NAME>>: <<TYPE>>");
  // The name becomes part of a file name, so its two dots and the slash turn into three
  // underscores: "../x" gives ___x.htm, which cannot lead out of the folder.
  d.name = "../x";
  std::optional<std::string> page = writeDetailsPage(d);
  ASSERT_TRUE(page);
  EXPECT_EQ(fs::path(*page).parent_path(), fs::path(privatePageFolder()));
  EXPECT_EQ(fs::path(*page).filename(), "___x.htm");
  EXPECT_FALSE(fs::exists(fs::path(privatePageFolder()).parent_path() / "x.htm"));
  // The mask drops the special bits and compares the rest: the owner has all rights, group and
  // others none.
  EXPECT_EQ((fs::status(privatePageFolder()).permissions() & fs::perms::all), fs::perms::owner_all);
  fs::remove(*page);
}

TEST_F(HelpPagesTest, ThePaneFollowsHelpPagesOpensTheWebOutsideAndRunsTasksOnlyFromItsOwnPages) {
  ui::testing::offscreenApp();
  dir.write("Help/Sample.htm", "<a href=\"Batch.htm\">b</a>");
  dir.write("Help/Batch.htm", "batch");
  fs::create_directory(dir.file("elsewhere"));
  dir.write("elsewhere/page.htm", "<a href=\"RUN\">run</a>");
  helpcontainer pane("cntHelp");
  std::vector<std::string> tasks;
  pane.onTask = [&](const std::string& t) { tasks.push_back(t); };
  EXPECT_TRUE(pane.isHidden());
  ASSERT_TRUE(pane.loadhelp("Sample"));
  const std::string sample = help("Sample.htm");
  EXPECT_EQ(pane.page(), sample);

  struct Case {
    const char* from;  // the page the link is on: "help" or "elsewhere"
    QUrl address;
    std::string page;  // the page shown afterwards
    std::vector<std::string> tasks;
    // True when the address is handed to the host to open outside the pane, in which case the pane
    // keeps its page.
    bool opened;
  } cases[] = {
      {"help", QUrl("Batch.htm"), help("Batch.htm"), {}, false},
      {"help", QUrl("CLOSEWINDOW"), sample, {"CLOSEWINDOW"}, false},
      {"help", QUrl::fromLocalFile(QString::fromStdString(help("**/run"))), sample, {"RUN"}, false},
      {"help", QUrl("FORMATDISK"), sample, {}, false},
      {"help", QUrl("http://x/y.htm"), sample, {}, true},
      {"help", QUrl("javascript:run()"), sample, {}, false},
      {"help", QUrl::fromLocalFile(QString::fromStdString(dir.file("elsewhere/page.htm"))), sample, {}, false},
      {"help", QUrl("../elsewhere/page.htm"), sample, {}, false},
      {"elsewhere", QUrl("RUN"), dir.file("elsewhere/page.htm"), {}, false},
      {"elsewhere", QUrl::fromLocalFile(QString::fromStdString(help("RUN"))), dir.file("elsewhere/page.htm"), {}, false},
  };
  for (const Case& c : cases) {
    // navigate puts the pane straight on the page that holds the link, even one outside Help,
    // which BeforeNavigate2 would not follow. Every case therefore starts from a known page,
    // whatever the one before it did.
    pane.navigate(std::string(c.from) == "help" ? sample : dir.file("elsewhere/page.htm"));
    tasks.clear();
    // The host's record grows through the whole loop, so a case compares with the count taken just
    // before its own navigation.
    const size_t opened = host->texts(rt::Shown::Kind::Open).size();
    pane.BeforeNavigate2(c.address);
    const std::string what = c.address.toString().toStdString() + " from " + c.from;
    EXPECT_EQ(pane.page(), c.page) << what;
    EXPECT_EQ(tasks, c.tasks) << what;
    EXPECT_EQ(host->texts(rt::Shown::Kind::Open).size(), opened + (c.opened ? 1 : 0)) << what;
  }
  EXPECT_EQ(host->texts(rt::Shown::Kind::Open).back(), "http://x/y.htm");
  // The browser fills the pane but for a 1-pixel margin.
  pane.show();
  pane.resize(200, 120);
  // The new size reaches the layout through events, so they are run before the geometry is read.
  QApplication::processEvents();
  // One pixel is lost on either side: 200 - 2 = 198 and 120 - 2 = 118.
  EXPECT_EQ(pane.Browser->geometry(), QRect(1, 1, 198, 118));
  pane.resize(320, 420);
  pane.navigate(KV_SOURCE_DIR "/data/files/Help/Sample.htm");
  ui::testing::shoot(pane, "helppane");
}

}  // namespace
}  // namespace reqmgr
