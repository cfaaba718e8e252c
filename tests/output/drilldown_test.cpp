// Drill-down pages and linked requests: a click through the report engine reaches vxdrilldown with the
// value whole, tampered targets are refused, pages are found again by their key, a page holds exactly
// its group's rows, and vxlink runs the linked request for the value and puts every request value back.

#include "output/drilldown.h"

#include <fstream>
#include <set>
#include <sstream>

#include "layout/linkmarkup.h"
#include "outputstage.h"
#include "query/filter.h"
#include "reports/command.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "runtime/sql/sql.h"
#include "shell/text.h"
#include "systables/tabledef.h"


namespace output {
namespace {

using rt::Value;
using testing::OutputStage;

// The viewer as the procedures use it, recording its pages.
class FakeViewer : public DrillDownViewer {
 public:
  // What one addPage call handed over, kept whole so that a test can look at the caption, the
  // rendered rows and the command behind them.
  struct Page {
    std::string caption;
    rpt::Document doc;
    rpt::ReportCommand command;
  };
  std::vector<Page> pages;
  // The active page counts from 1 and is 0 while there are no pages; modal counts the calls of
  // showModal.
  int active = 0, modal = 0;
  bool shown = false;
  int pageCount() const override { return static_cast<int>(pages.size()); }
  // Page numbers start at 1 and the vector at 0, so page 1 is pages[0]. A number outside 1 to
  // pageCount() is not allowed.
  std::string pageCaption(int p) const override { return pages[static_cast<size_t>(p - 1)].caption; }
  int activePage() const override { return active; }
  void setActivePage(int p) override { active = p; }
  void addPage(rpt::Document doc, const rpt::ReportCommand& c, const std::string& caption) override {
    pages.push_back({caption, std::move(doc), c});
    active = pageCount();
  }
  bool visible() const override { return shown; }
  // Returns at once instead of waiting for the window to close, so the calling test goes on. The
  // viewer counts as open from then on.
  void showModal() override { ++modal, shown = true; }
};

// The sales lines of a page: "item|amount".
std::multiset<std::string> rowsOf(const rpt::Document& doc) {
  // A multiset, so the order of the rows does not matter but a row printed twice does. An item
  // such as "anna: pen|1.50" is kept as "pen|1.50"; texts lacking the bar or the colon, such as
  // headings, are passed over.
  std::multiset<std::string> rows;
  for (const auto& p : doc.pages)
    for (const auto& it : p.items)
      if (size_t colon = it.text.find(": "); it.text.find('|') != std::string::npos && colon != std::string::npos)
        rows.insert(it.text.substr(colon + 2));
  return rows;
}

// Gives every test five sales, a recording viewer and a function that counts its own calls. The
// expected rows come from a separate Python reader of the same table, so the drill-down filter is
// not checked against itself.
class DrillDown : public OutputStage {
 protected:
  DrillDown() {
    // One buyer's name holds an apostrophe, double quotes and brackets, the usual string
    // delimiters, and another has two spaces inside. Both must survive the way through a link and
    // a filter unchanged.
    sales({{"anna", "a@x.test", "pen", 1.5},
           {"O'B \"J\" []", "o@x.test", "ink", 2.25},
           {"anna", "a@x.test", "pad", 3},
           {"de  Vries", "d@x.test", "lamp", 9},
           {"O'B \"J\" []", "o@x.test", "glue", 0.75}});
    set("tmp_frxname", dir.file("sales.frx"));
    set("rq_desc", "Sales by buyer");
    // Static, so the function is registered once for the process, while the count is set back to
    // zero for each test.
    static const rt::FunctionRegistrar effect{{"KVTEST_EFFECT", 0, 0, [](std::vector<rt::CallArg>&) {
      ++effects();
      return Value::text("x");
    }}};
    effects() = 0;
  }
  // Kept in a function rather than a fixture member, because the registered lambda captures
  // nothing and outlives any single fixture.
  static int& effects() {
    static int n = 0;
    return n;
  }
  // What dbfread reads for a buyer: "item|amount" per sale.
  std::multiset<std::string> expected(const std::string& buyer) {
    // The name travels in a file, not on the command line, where its quotes would have to be
    // escaped for the shell.
    std::ofstream(dir.file("buyer.txt")) << buyer;
    std::ofstream(dir.file("rows.py")) << "import sys\nfrom dbfread import DBF\n"
                                          "buyer = open(sys.argv[2]).read()\n"
                                          "for r in DBF(sys.argv[1]):\n"
                                          "    if r['BUYER'].strip() == buyer:\n"
                                          "        print('%s|%.2f' % (r['ITEM'].strip(), r['AMOUNT']))\n";
    std::multiset<std::string> rows;
    std::istringstream lines(rpt::testing::capture("python3", "'" + dir.file("rows.py") + "' '" +
                                                   dir.file("sales.dbf") + "' '" + dir.file("buyer.txt") + "'"));
    for (std::string line; std::getline(lines, line);) rows.insert(line);
    return rows;
  }
  std::shared_ptr<FakeViewer> viewer = std::make_shared<FakeViewer>();
};

TEST_F(DrillDown, AClickThroughTheEngineReachesTheDrillDownWhole) {
  // The group value of a totals-only report carries the generated markup.
  set("out_detsum", "Summary");
  rt::Names& n = t->names();
  n.declarePublic("srt_key"), n.dimension("srt_key", 1).at(1) = Value::text("Buyer");
  n.declarePublic("srt_name"), n.dimension("srt_name", 1).at(1) = Value::text("BUYER");
  rpt::testing::Builder b;
  b.band(rpt::band::Detail, 2500);
  // The markup sits in the field's comment; rendering turns it into the link target and tooltip of
  // the printed item.
  b.field(0, "BUYER", 0, 0, 20000).comment = layout::groupValueMarkup(true, false, 1, "BUYER");
  b.layout().save(dir.file("links.frx"));
  rpt::ReportCommand c;
  c.layout = dir.file("links.frx");
  rpt::Document doc = rpt::render(c);
  // The buyer has two sales, so two items match and the target of the last one is kept; either
  // would lead to the same page.
  std::string href;
  for (const auto& it : doc.pages.at(0).items)
    if (it.text.find("O'B") != std::string::npos) {
      href = it.href;
      EXPECT_EQ(it.tooltip, "Click to drill down to the list");
    }
  ASSERT_FALSE(href.empty());
  ASSERT_TRUE(followLink(href, viewer)) << href;
  ASSERT_EQ(viewer->pages.size(), 1u);
  EXPECT_EQ(viewer->pages[0].caption, "O'B \"J\" []");
  EXPECT_EQ(rowsOf(viewer->pages[0].doc), expected("O'B \"J\" []"));
  EXPECT_EQ(rowsOf(viewer->pages[0].doc).size(), 2u);
  EXPECT_FALSE(viewer->pages[0].command.summary) << "a drill-down page shows the rows";

  // Tampered targets: refused, logged, and nothing of theirs runs.
  set("vx_errlog", dir.file("VXERROR.LOG"));
  // Each target departs from the accepted form in one way: another function name, a sixth
  // argument, a call where the value literal belongs, and more text after the closing parenthesis.
  for (const char* bad : {"nrtev:\\\\kvtest_effect(2,\"a\",thisviewer,\"b\",\"c\")",
                          "nrtev:\\\\vxdrilldown(2,\"a\",thisviewer,\"b\",\"c\",\"d\")",
                          "nrtev:\\\\vxdrilldown(2,KVTEST_EFFECT(),thisviewer,\"BUYER\",\"c\")",
                          "nrtev:\\\\vxdrilldown(2,\"anna\",thisviewer,\"BUYER\",\"t\")+KVTEST_EFFECT()"})
    EXPECT_FALSE(followLink(bad, viewer)) << bad;
  // A literal where the field expression stands is compiled pure: the function is refused, not called.
  EXPECT_TRUE(followLink("nrtev:\\\\vxdrilldown(2,\"x\",thisviewer,\"KVTEST_EFFECT()\",\"t\")", viewer));
  // The count covers the refused targets and the link accepted just above; that link added no page
  // either, as the next check shows.
  EXPECT_EQ(effects(), 0);
  EXPECT_EQ(viewer->pages.size(), 1u);
  std::ifstream log(dir.file("VXERROR.LOG"));
  std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(logged.find("kvtest_effect(2,"), std::string::npos) << logged;
}

// Opens two pages, asks for them again in other spellings, and then switches to a linked run,
// where the value no longer filters.
TEST_F(DrillDown, PagesAreFoundAgainByTheirKey) {
  vxdrilldown(Value::number(2), "anna", viewer, "BUYER", "Buyer: ");
  vxdrilldown(Value::number(2), "de  Vries", viewer, "BUYER", "Buyer: ");
  ASSERT_EQ(viewer->pages.size(), 2u);
  // The caption closes up the double space, but the rows are still found by the value with both
  // spaces, as the next check proves.
  EXPECT_EQ(viewer->pages[1].caption, "de Vries");
  EXPECT_EQ(rowsOf(viewer->pages[1].doc), expected("de  Vries"));
  EXPECT_EQ(viewer->modal, 1) << "shown once, then pages are added to the open viewer";
  struct Click {
    const char* value;
    int active;
  };
  // Case and outer spaces do not count when a page is looked up: "  Anna " goes back to page 1 and
  // "DE  VRIES" to page 2.
  for (const Click& c : {Click{"anna", 1}, Click{"DE  VRIES", 2}, Click{"  Anna ", 1}}) {
    vxdrilldown(Value::number(2), c.value, viewer, "BUYER", "Buyer: ");
    EXPECT_EQ(viewer->pages.size(), 2u) << c.value;
    EXPECT_EQ(viewer->active, c.active) << c.value;
  }
  // The list keeps one entry per page opened, so the three repeated clicks have added none.
  EXPECT_EQ(aDrillDown().size(), 2u);

  // Inside a linked run the whole layout shows.
  t->names().declarePublic("rq_linked");
  t->names().assign("rq_linked", Value::logical(true));
  vxdrilldown(Value::number(2), "pen", viewer, "ITEM", "Item: ");
  ASSERT_EQ(viewer->pages.size(), 3u);
  // Filtered on ITEM, "pen" would leave one row; five is every sale of the fixture.
  EXPECT_EQ(rowsOf(viewer->pages[2].doc).size(), 5u);
}

TEST_F(DrillDown, TheMainPageStartsTheListInTheRequestsSummaryOption) {
  auto made = std::make_shared<FakeViewer>();
  // The lambda shares the viewer with the test, which can then read the pages added to it. The
  // former factory is put back after the call so that later tests do not get this viewer.
  ViewerFactory former = setViewerFactory([made] { return made; });
  set("rq_detsum", "Summary");
  // An entry left from an earlier preview. Starting a main page must drop it, so that the list
  // ends with the single key "Main".
  aDrillDown() = {{"old", 4}};
  rpt::ReportCommand c = previewCommand();
  EXPECT_TRUE(previewInViewer(c));
  setViewerFactory(former);
  ASSERT_EQ(made->pages.size(), 1u);
  EXPECT_EQ(made->pages[0].caption, "Sales by buyer");
  EXPECT_TRUE(made->pages[0].command.summary);
  EXPECT_EQ(made->modal, 1);
  ASSERT_EQ(aDrillDown().size(), 1u);
  EXPECT_EQ(aDrillDown()[0].key, "Main");

  // The preview of a linked run goes to the viewer it was clicked in, captioned for the link.
  rt::Names& n = t->names();
  n.declarePublic("rq_linked"), n.assign("rq_linked", Value::logical(true));
  // The factory has been put back by now, so the open viewer is handed over through the public
  // variable thisviewer, as during a click.
  n.declarePublic("thisviewer"), n.assign("thisviewer", Value::object(made));
  set("pclinkcaption", "Sales of an item : pen");
  EXPECT_TRUE(previewInViewer(c));
  ASSERT_EQ(made->pages.size(), 2u);
  EXPECT_EQ(made->pages[1].caption, "Sales of an item : pen");
  EXPECT_EQ(made->modal, 1) << "added to the open viewer";
}

// vxlink over a request table holding the linked request.
class LinkedRequest : public DrillDown {
 protected:
  // Sets up both sides of a link: the stored request to be run, and the values of the current
  // request that must come back afterwards. VXREQRUN is registered as a function that records what
  // it finds instead of running a report.
  LinkedRequest() {
    auto f = [](const char* name, char type, int width) {
      rt::FieldDef d;
      d.name = name, d.type = type, d.width = width;
      return d;
    };
    rt::Session& s = rt::session();
    // Creating a cursor selects its work area, so the area selected before is remembered and
    // selected again once the tables are filled.
    const int former = s.selected();
    rt::WorkArea& rq = s.createCursor("Rpt_Rqst", {f("RQ_NAME", 'C', 30), f("RQ_DESC", 'C', 60), f("OUT_FILE", 'C', 60),
                                                    f("RQ_FLDVARS", 'M', 4), f("RQ_FLTVARS", 'M', 4), f("RQ_SRTVARS", 'M', 4),
                                                    f("RQ_CALVARS", 'M', 4), f("RQ_JOINS", 'M', 4), f("RQ_GRPVARS", 'M', 4)});
    // The linked request: three filter lines, the second and third asked at run time.
    std::string filters;
    {
      rt::Names& n = t->names();
      // The filter arrays are private to this frame and vanish at the end of the block, once
      // saveGroup has turned them into text. Left behind, flt_ask would spoil the later check that
      // it does not exist.
      auto frame = n.pushFrame();
      n.declarePrivate("flt_cnt"), n.assign("flt_cnt", Value::number(3));
      auto arr = [&](const char* name, std::vector<Value> values) {
        n.declarePrivate(name);
        rt::Array& a = n.dimension(name, values.size());
        for (size_t i = 0; i < values.size(); ++i) a.at(i + 1) = values[i];
      };
      // The arrays run in parallel, one element per filter line: Amount more than 0, Item equal to
      // a value asked for, and Amount more than a value asked for.
      arr("flt_key", {Value::text("Amount"), Value::text("Item"), Value::text("Amount")});
      arr("flt_opr", {Value::text("More Than"), Value::text("Equal to"), Value::text("More Than")});
      arr("flt_val", {Value::text("0"), Value::text(""), Value::text("")});
      arr("flt_vop", {Value::text(""), Value::text(""), Value::text("")});
      arr("flt_agop", {Value::text(""), Value::text(""), Value::text("")});
      arr("flt_not", {Value::text("Is"), Value::text("Is"), Value::text("Is")});
      arr("flt_ask", {Value::logical(false), Value::logical(true), Value::logical(true)});
      filters = n.saveGroup("flt_*");
    }
    rq.appendBlank();
    rq.replace("RQ_NAME", Value::text("ITEM SALES"));
    rq.replace("RQ_DESC", Value::text(" Sales of an item "));
    // The spaces around the name are there to be trimmed: the run must see "items.frx".
    rq.replace("OUT_FILE", Value::text("  items.frx  "));
    rq.replace("RQ_FLTVARS", Value::memo(filters));
    s.select(former);
    // The current request's own values.
    set("rq_name", "SALES");
    set("tmp_frxname", "CURRENT.FRX");
    set("opm_frx", "CURRENT.FRX");
    set("fld_cnt", "7");
    t->names().declarePublic("flt_val");
    // One element against the three of the linked request, so putting the array back has to
    // restore its size as well as its content.
    t->names().dimension("flt_val", 1).at(1) = Value::text("old");
    // The data item the linked filter compares, for the filter translator.
    set("pf_rmdtype", "Native");
    set("out_fltdsp", "All");
    rt::WorkArea& items = dataItems();
    for (auto [name, type, exp] : {std::tuple{"Item", "C", "SALES.ITEM"}, std::tuple{"Amount", "N", "SALES.AMOUNT"}}) {
      items.appendBlank();
      items.replace("rdi_name", Value::text(name)), items.replace("rdi_fldtyp", Value::text(type));
      items.replace("rdi_datwid", Value::number(10)), items.replace("rdi_rptwid", Value::number(10));
      items.replace("rdi_alias1", Value::text("SALES"));
      items.replace("rdi_rptexp", Value::memo(exp)), items.replace("rdi_whrexp", Value::memo(exp));
    }
    rt::IndexOnOptions o;
    o.tag = "rdi_name";
    // The key is the name in upper case, so a seek on this tag must pass the name in upper case
    // too.
    rt::indexOn(items, "UPPER(rdi_name)", o);
    s.select(former);
    // The request run: what it saw, and the items its statement selects.
    static const rt::FunctionRegistrar run{{"VXREQRUN", 1, 1, [](std::vector<rt::CallArg>& a) {
      // The function is registered once and captures nothing, so it reaches the fixture of the
      // running test through current().
      LinkedRequest* me = current();
      rt::Names& n = rt::current().names();
      me->runs.push_back(a[0].value.asString());
      me->seen["rq_name"] = shell::textSetting("rq_name");
      me->seen["out_file"] = shell::textSetting("out_file");
      me->seen["tmp_frxname"] = shell::textSetting("tmp_frxname");
      me->seen["pclinkcaption"] = shell::textSetting("pclinkcaption");
      me->seen["flt_val2"] = n.array("flt_val").at(2).asString();
      me->seen["flt_ask2"] = n.array("flt_ask").at(2).asLogical() ? "T" : "F";
      me->seen["flt_ask3"] = n.array("flt_ask").at(3).asLogical() ? "T" : "F";
      me->seen["linked"] = shell::flagSetting("rq_linked") ? "T" : "F";
      me->seen["viewer"] = n.value("thisviewer").type() == rt::Type::Object ? "object" : "none";
      // The lines as a query over the sales table (the third still asks; it is answered 1).
      n.array("flt_val").at(3) = Value::text("1");
      query::FilterTexts f = query::buildFilter();
      me->seen["where"] = f.where + (f.ok ? "" : " (refused)");
      if (f.ok && !f.where.empty())
        for (const auto& row : rt::Sql::query("SELECT item FROM sales WHERE " + f.where).rows)
          me->selected.insert(std::string(shell::text::trimAll(row[0].asString())));
      return Value::logical(true);
    }}};
    current() = this;
  }
  // Set anew by each fixture's constructor, since the registered function stays the same from test
  // to test.
  static LinkedRequest*& current() {
    static LinkedRequest* c = nullptr;
    return c;
  }
  // The argument of each VXREQRUN call, in order; an empty list means that no request was run.
  std::vector<std::string> runs;
  std::map<std::string, std::string> seen;
  std::multiset<std::string> selected;
};

TEST_F(LinkedRequest, RunsTheLinkedRequestForTheValueAndPutsEverythingBack) {
  // An item whose name holds an apostrophe and a percent sign.
  rt::WorkArea& a = rt::session().byAlias("sales");
  a.appendBlank();
  a.replace("BUYER", Value::text("eve")), a.replace("ITEM", Value::text("50% d'or")), a.replace("AMOUNT", Value::number(5, 8, 2));
  a.appendBlank();
  // Shares its beginning with the first item and also passes both amount lines, 6 being more than
  // 0 and 1. The item line alone must keep it out, so a match on part of the name would show up in
  // the selection.
  a.replace("BUYER", Value::text("eve")), a.replace("ITEM", Value::text("50")), a.replace("AMOUNT", Value::number(6, 8, 2));
  // The request is stored as "ITEM SALES"; asking in small letters shows that case does not matter
  // in the lookup.
  vxlink(Value::number(2), "Sales of an item", viewer, "item sales", "50% d'or");
  ASSERT_EQ(runs, (std::vector<std::string>{"PREVIEW"}));
  EXPECT_EQ(std::string(shell::text::trimAll(seen["rq_name"])), "ITEM SALES");
  EXPECT_EQ(seen["out_file"], "items.frx");
  // The layout name of the current request must not leak into the linked run, so it is empty there
  // and "CURRENT.FRX" again afterwards.
  EXPECT_EQ(seen["tmp_frxname"], "");
  EXPECT_EQ(seen["pclinkcaption"], "Sales of an item : 50% d'or");
  EXPECT_EQ(seen["flt_val2"], "50% d'or");
  EXPECT_EQ(seen["flt_ask2"], "F") << "the first line that asks takes the value";
  EXPECT_EQ(seen["flt_ask3"], "T") << "the others still ask";
  EXPECT_EQ(seen["linked"], "T");
  EXPECT_EQ(seen["viewer"], "object");
  EXPECT_EQ(selected, (std::multiset<std::string>{"50% d'or"})) << seen["where"] << rt::describe(host->shown().empty() ? rt::Shown{} : host->shown().back());

  EXPECT_EQ(shell::textSetting("rq_name"), "SALES");
  EXPECT_EQ(t->names().array("flt_val").size(), 1u);
  EXPECT_EQ(t->names().array("flt_val").at(1).asString(), "old");
  // The current request never had this array, so putting things back means removing it, not
  // leaving it empty.
  EXPECT_FALSE(t->names().exists("flt_ask"));
  EXPECT_EQ(shell::textSetting("fld_cnt"), "7");
  EXPECT_EQ(shell::textSetting("tmp_frxname"), "CURRENT.FRX");
  EXPECT_EQ(shell::textSetting("opm_frx"), "CURRENT.FRX");
  EXPECT_FALSE(shell::flagSetting("rq_linked"));
  EXPECT_FALSE(t->names().exists("thisviewer"));

  // A request that is gone does nothing.
  runs.clear();
  // The lookup finds no row, so neither the run nor the linked flag may be started.
  vxlink(Value::number(2), "Linked Report", viewer, "NO SUCH REQUEST", "pen");
  EXPECT_TRUE(runs.empty());
  EXPECT_FALSE(shell::flagSetting("rq_linked"));
}

}  // namespace
}  // namespace output
