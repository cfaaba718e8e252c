// A generated label layout on paper: the buyers of one region from a copy of the installation, laid out by
// the run's layout preparation on the 3-across address format under the Qt host, printed to PDF by the
// report engine and read back with pdftotext, against a dbfread listing of the same table.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "../ui/uitest.h"
#include "genfixture.h"
#include "layout/genlabel.h"
#include "layout/vxprpfrx.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "runtime/sql/sql.h"
#include "ui/qthost.h"

namespace layout {
namespace {

namespace fs = std::filesystem;
using namespace layout::testing;

// Gives a run its own copies of the sample tables, the two dictionary tables and the label
// template in temporary folders, so nothing it writes reaches the installation.
class LabelPaper : public RequestFixture {
 protected:
  LabelPaper() {
    ui::testing::offscreenApp();
    // Callbacks handed to this scheduler are dropped, so nothing queued through it runs during or
    // after the test.
    qt->setScheduler([](int64_t, QObject*, std::function<void()>) {});
    t->setHost(qt);
    const fs::path install = fs::path(KV_BINARY_DIR) / "install";
    fs::create_directories(copy.file("SAMPLE"));
    for (const auto& e : fs::directory_iterator(install / "SAMPLE"))
      fs::copy_file(e.path(), copy.file("SAMPLE/" + e.path().filename().string()));
    for (const char* f : {"VXRDITMF.DBF", "VXRDITMF.FPT", "VXRDITMF.cdx", "VXLABELS.DBF", "VXLABELS.cdx"})
      fs::copy_file(install / "DBFS" / f, copy.file(f));
    for (const char* f : {"VXLBLFM3.LBX", "VXLBLFM3.LBT"}) fs::copy_file(install / "REPORTS" / f, templates.file(f));
    gen.templatePath = templates.file("VXLBLFM3.LBX");
    rt::Session& s = rt::session();
    // The base fixture already has a table open as Rpt_Ditem. It must be closed first, because the
    // copied table takes over the same alias in the loop below.
    s.close(s.find("Rpt_Ditem")->number());
    for (auto [file, alias] : {std::pair{"VXRDITMF.DBF", "Rpt_Ditem"}, std::pair{"VXLABELS.DBF", "VX_Labels"}}) {
      rt::UseOptions o;
      o.alias = alias;
      // Area 0 asks for a free work area, so the second table doesn't push out the first.
      o.area = 0;
      s.use(copy.file(file), o);
    }
  }
  shell::testing::TempDir copy;
  std::shared_ptr<ui::QtHost> qt = std::make_shared<ui::QtHost>();
  LabelTemplateGen gen;
};

TEST_F(LabelPaper, BuyersOfARegionPrintThirtyToAPage) {
  const std::string region = "Yorkshire";
  // The folder is quoted but the region isn't, so the region has to stay a single word.
  const std::string listing = run("python3", "'" KV_TEST_DIR "/scripts/buyers.py' '" + copy.file("SAMPLE") + "' " + region);
  std::vector<std::pair<std::string, std::string>> expected;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    // A line is name, tab, city. Without a tab, find gives npos, tab + 1 wraps round to 0, and
    // both halves become the whole line.
    size_t tab = line.find('\t');
    expected.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  // 31 buyers are the fewest that reach a second page.
  ASSERT_GT(expected.size(), 30u) << "the dbfread script gave too few buyers for two pages";

  setColumns({{"Buyer Name", "buyer_name"}, {"Buyer City", "buyer_city"}, {"Buyer Region", "region"}});
  columnArray("fld_line", {num(1), num(2), num(2)});
  const std::string file = out.file("BUYERS.LBX");
  for (auto [name, value] : std::initializer_list<std::pair<const char*, rt::Value>>{
           {"rq_reqtype", txt("Labels")}, {"out_label", txt("Address 3 across 2 5/8 in")},
           {"out_type", txt("Labels-Address 3 across")}, {"run_opt", txt("")}, {"out_sendto", txt("Screen")},
           {"out_frx", txt("")}, {"glxtab", yes(false)}, {"ed_frxname", txt(file)}, {"fld_indent", num(0)},
           {"pg_noblank", yes(false)}, {"pg_lblindent", num(2562)}})
    shell::setSetting(name, value);
  PrepareSteps steps;
  // The label step goes straight to the generator and passes the fixture's own gen, which carries
  // the path of the copied template.
  steps.label = [&](const std::string& f, const std::string& type) { return vxlbxgen(f, type, "", &gen); };
  ASSERT_TRUE(vxprpfrx(steps));

  rt::Session& s = rt::session();
  rt::UseOptions o;
  o.alias = "BUYERS";
  o.area = 0;
  s.use(copy.file("SAMPLE/BUYERS.DBF"), o);
  // The output names must match the columns set above. The order matters too: the check at the end
  // walks forward through the text, so the rows have to come in the order of the listing.
  rt::Sql::execute("SELECT RTRIM(BUYERS.first_name)+' '+BUYERS.last_name AS buyer_name, BUYERS.city AS buyer_city, "
                   "BUYERS.region AS region FROM BUYERS WHERE BUYERS.region = '" + region +
                   "' ORDER BY BUYERS.buyer_id INTO CURSOR Buyers_Of");
  // runLayout gets no cursor as an argument, so the result has to be the selected work area before
  // the call.
  s.select(s.find("Buyers_Of")->number());
  rpt::Document doc = rpt::runLayout(rpt::Layout::open(file));
  const std::string pdf = out.file("BUYERS.PDF");
  rpt::writePdf(doc, pdf);
  if (const char* keep = std::getenv("KV_SHOTS"))
    fs::copy_file(pdf, fs::path(keep) / "buyer-labels.pdf", fs::copy_options::overwrite_existing);

  // Rounds up to whole pages: 31 buyers give 60 / 30 = 2, 60 give 89 / 30 = 2, and 61 give 90 / 30
  // = 3.
  const size_t pages = (expected.size() + 29) / 30;
  EXPECT_EQ(doc.pages.size(), pages);
  // Page by page: the labels run across and then down, so the names of one row of labels share a line.
  const std::string text = run("pdftotext", "-raw '" + pdf + "' -");
  // The search resumes behind the name just found, so a name out of order fails and two buyers of
  // the same name need two labels.
  size_t at = 0;
  for (const auto& [name, city] : expected) {
    size_t found = text.find(name, at);
    ASSERT_NE(found, std::string::npos) << name << " missing or out of order";
    EXPECT_NE(text.find(city, found), std::string::npos) << city;
    at = found + name.size();
  }
}

}  // namespace
}  // namespace layout
