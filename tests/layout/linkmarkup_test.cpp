// The link markup of generated layouts: drill-down links on the group values of a totals-only report,
// outline entries with bookmarks on, and linked-request links on a column's values; and the link grammar
// a click target must follow.

#include "layout/linkmarkup.h"

#include <gtest/gtest.h>

#include "genfixture.h"
#include "runtime/expr/expr.h"
#include "shell/text.h"

namespace layout {
namespace {

using namespace layout::testing;

// The application object as far as the markup asks it: the user's personal settings.
class Application : public rt::Object {
 public:
  std::string className() const override { return "vxapplication"; }
  bool getProperty(std::string_view, rt::Value&) const override { return false; }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }
  // Only "getusersetting" with at least one argument is answered. The name is compared in lower
  // case as it stands, and the check for empty arguments has to come before args[0] is read.
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (name != "getusersetting" || args.empty()) return false;
    // A setting other than "Support Bookmarks" comes back as empty text, not as a failure.
    result = rt::Value::text(args[0].asString() == "Support Bookmarks" ? bookmarks : "");
    return true;
  }
  // Tests change this through the shared pointer between runs; the object stored in loVX is the
  // same one, so the next generate() sees the new value.
  std::string bookmarks = "No";
};

class Markup : public GroupRequest {
 protected:
  // The base fixture is constructed first, so the session exists when the setting and the cursor
  // are made. Rpt_Rqst gets a single request, the one that linked columns can find by name.
  Markup() {
    app = std::make_shared<Application>();
    shell::setSetting("loVX", rt::Value::object(app));
    rt::WorkArea& requests = rt::session().createCursor("Rpt_Rqst", {field("RQ_NAME", 30), field("RQ_DESC", 60)});
    requests.appendBlank();
    requests.replace("RQ_NAME", txt("SALES BY REGION"));
    // The double quotes inside the description are deliberate: they force the generated expression
    // to delimit this text with single quotes.
    requests.replace("RQ_DESC", txt("Sales of one \"region\""));
  }
  static rt::FieldDef field(const char* name, int width) {
    rt::FieldDef d;
    d.name = name, d.type = 'C', d.width = width;
    return d;
  }
  // The comment of the value object `expr` (the only field of that expression in these layouts).
  static std::string commentOf(const std::vector<rpt::LayoutRecord>& records, const std::string& expr) {
    // The expression is compared exactly, letter case included, and the first field that matches
    // wins. So "MODEL" finds the group value written in capitals, not a field whose expression is
    // "model".
    for (const rpt::LayoutRecord& r : records)
      if (r.objtype == rpt::obj::Field && r.expr == expr) return r.comment;
    // This differs from an empty comment, so a field that is absent cannot pass for a field
    // without markup.
    return "<none>";
  }
  std::shared_ptr<Application> app;
};

TEST_F(Markup, GroupValuesAndLinkedColumns) {
  struct Case {
    const char* name;
    const char* detsum;
    bool drilldown;
    const char* bookmarks;
    std::vector<std::string> in, out;  // what the level-2 header value's comment holds and does not hold
  };
  // Links need both the drill-down switch and a totals-only report: the "Detail" row has the
  // switch on and still gets no HREF. Outline entries depend on the bookmark setting alone. With
  // both on, the outline line follows the tooltip line after CR LF.
  const Case cases[] = {
      {"totals only", "Summary", true, "No",
       {"#UR A HREF=\"nrtev:\\\\vxdrilldown(2,\"+VXLINKARG(MAKE+MODEL)+\",thisviewer,\"+VXLINKARG(\"MAKE+MODEL\")+",
        "VXLINKARG(\"Make/Model: \")", "#UR A NAME=MODEL", "#UR TOOLTIP=\"Click to drill down to the list\""},
       {"OUTLINE"}},
      {"detail with bookmarks", "Detail", true, "Yes", {"#UR OUTLINE=MODEL"}, {"HREF"}},
      {"drill-down off", "Summary", false, "No", {}, {"HREF", "OUTLINE"}},
      {"both", "Summary", true, "Yes", {"#UR TOOLTIP=\"Click to drill down to the list\"\r\n#UR OUTLINE=MODEL"}, {}},
  };
  // One fixture serves all the rows, so each pass sets every switch again; otherwise a value from
  // the row before would carry over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shell::setSetting("out_detsum", txt(c.detsum));
    shell::setSetting("pg_drilldown", yes(c.drilldown));
    app->bookmarks = c.bookmarks;
    shell::setSetting("pg_frxtext", yes());  // the innermost level gets its description too
    groups({"Make", "Model"});
    ASSERT_TRUE(generate());
    const std::string comment = commentOf(written(), "MODEL");
    ASSERT_NE(comment, "<none>");
    for (const std::string& s : c.in) EXPECT_NE(comment.find(s), std::string::npos) << comment;
    for (const std::string& s : c.out) EXPECT_EQ(comment.find(s), std::string::npos) << comment;
  }
}

// A Master/Detail header holds every level's value; each row links at its own level.
TEST_F(Markup, MasterDetailRowsLinkAtTheirOwnLevel) {
  shell::setSetting("out_detsum", txt("Summary"));
  setColumns({{"Make", "MAKE"}, {"Model", "MODEL"}, {"Region", "region"}});
  groups({"Make", "Model"});
  ASSERT_TRUE(generate("Report-Master/Detail-Page Headings"));
  auto records = written();
  const std::string make = commentOf(records, "MAKE"), model = commentOf(records, "MODEL");
  // The closing parenthesis and the plus sign matter: they tell the level-1 key MAKE from the
  // level-2 key MAKE+MODEL, which starts with the same letters.
  EXPECT_NE(make.find("VXLINKARG(MAKE)+"), std::string::npos) << make;
  EXPECT_NE(make.find("VXLINKARG(\"Make: \")"), std::string::npos) << make;
  EXPECT_NE(model.find("VXLINKARG(MAKE+MODEL)+"), std::string::npos) << model;
  EXPECT_NE(model.find("VXLINKARG(\"Make/Model: \")"), std::string::npos) << model;
}

TEST_F(Markup, LinkedColumnsFollowTheFieldComment) {
  // This item brings a comment of its own, so the test can see where the markup goes when the
  // field's comment is not empty.
  addItem({{"rdi_name", txt("Amount")}, {"rdi_fldtyp", txt("N")}, {"rdi_rptwid", num(10)}, {"rdi_hdr1", txt("Amount")},
           {"rdi_fldnam", txt("amount")}, {"rdi_frxexp", txt("amount")}, {"rdi_subtot", txt("N")},
           {"rdi_cmtfld", txt("the sale's amount")}});
  setColumns({{"Region", "region"}, {"Amount", "amount"}});
  // Both arrays run parallel to the columns set above: Region links to the request in Rpt_Rqst,
  // and Amount names one that is not there.
  columnArray("fld_link", {txt("SALES BY REGION"), txt("NO SUCH REQUEST")});
  columnArray("fld_linktip", {txt("Open the region"), txt("")});
  ASSERT_TRUE(generate());
  auto records = written();
  const std::string region = commentOf(records, "region"), amount = commentOf(records, "amount");
  // Position 0 is required, so nothing may stand before the line break. Region has no comment text
  // in front of its markup.
  EXPECT_EQ(region.find("\r\n#UR A HREF="), 0u) << "a line break before the markup: " << region;
  EXPECT_NE(region.find("VXLINKARG('Sales of one \"region\"')"), std::string::npos) << region;
  EXPECT_NE(region.find("VXLINKARG(\"SALES BY REGION\")"), std::string::npos) << region;
  EXPECT_NE(region.find("VXLINKARG(region)"), std::string::npos) << region;
  EXPECT_NE(region.find("#UR TOOLTIP=\"Open the region\""), std::string::npos) << region;
  // The item's own comment comes first and is kept whole, then CR LF, then the markup.
  EXPECT_EQ(amount.find("the sale's amount\r\n#UR A HREF="), 0u) << amount;
  // A request name that is not found still gives a link; its caption and bookmark name fall back
  // to "Linked Report".
  EXPECT_NE(amount.find("VXLINKARG(\"Linked Report\")"), std::string::npos) << amount;
  EXPECT_NE(amount.find("#UR A NAME=\"Linked Report\""), std::string::npos) << amount;
  // An empty tip is written as an empty tooltip, with no default text in its place.
  EXPECT_NE(amount.find("#UR TOOLTIP=\"\""), std::string::npos) << amount;
}

// The HREF expression, evaluated for a record, gives a target the grammar reads back whole.
TEST(LinkGrammar, TargetsRoundTripAndTamperedOnesAreRefused) {
  rt::TestRuntime t;
  // The values try the grammar's own delimiters: both kinds of quotes with a bracket, text that
  // looks like the next arguments, an empty string, and outer blanks.
  for (const std::string value : {"O'Brien \"Jr\" [x]", "a,thisviewer,\"b\"", "", "  padded  "}) {
    // The runtime outlives the loop, so the variable is declared on the first pass only and
    // reassigned after that.
    if (!t->names().exists("v")) t->names().declarePublic("v");
    t->names().assign("v", rt::Value::text(value));
    rt::Value built =
        rt::Expr::compile("\"nrtev:\\\\vxlink(2,\"+VXLINKARG(\"cap\")+\",thisviewer,\"+VXLINKARG(\"REQ\")+\",\"+VXLINKARG(m.v)+\")\"").eval();
    auto link = parseLinkTarget(built.asString());
    // The link must be present before its members are read below.
    ASSERT_TRUE(link) << built.asString();
    EXPECT_EQ(link->procedure, "vxlink");
    EXPECT_EQ(link->first, "cap");
    // Outer blanks are lost on the way: "  padded  " comes back as "padded", while blanks inside a
    // value stay.
    EXPECT_EQ(link->third, std::string(shell::text::trimAll(value)));
  }
  // Each target breaks one rule: a procedure that is not known, one argument too many, a call
  // where a quoted text belongs, text after the closing parenthesis, a first number of 1, a word
  // other than thisviewer, a quote left open, and another scheme.
  for (const char* bad : {"nrtev:\\\\kvtest_effect(2,\"a\",thisviewer,\"b\",\"c\")",
                          "nrtev:\\\\vxdrilldown(2,\"a\",thisviewer,\"b\",\"c\",\"d\")",
                          "nrtev:\\\\vxdrilldown(2,KVTEST_EFFECT(),thisviewer,\"b\",\"c\")",
                          "nrtev:\\\\vxdrilldown(2,\"a\",thisviewer,\"b\",\"c\")+KVTEST_EFFECT()",
                          "nrtev:\\\\vxdrilldown(1,\"a\",thisviewer,\"b\",\"c\")",
                          "nrtev:\\\\vxdrilldown(2,\"a\",other,\"b\",\"c\")", "nrtev:\\\\vxdrilldown(2,\"a\",thisviewer,\"b\",\"c",
                          "http://example.test/"})
    EXPECT_FALSE(parseLinkTarget(bad)) << bad;
}

}  // namespace
}  // namespace layout
