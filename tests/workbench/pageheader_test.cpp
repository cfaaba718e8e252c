// The page header band of the live preview: the headings of the first-line columns over the rule, exactly
// over the detail band's labels whether the columns are fitted or not; the thin bands of cross-tab,
// label and form-fill requests; the rule without headings for a form or a request that hides its detail.

#include "workbench/cntpageheader.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "../ui/uitest.h"
#include "model/textrules.h"
#include "nosample.h"
#include "summaryrequests.h"
#include "workbench/cntdetail.h"
#include "workbench/lblitem.h"

namespace workbench {
namespace {

using model::testing::text;

// Each test alters the shared request first and then calls preview(), because Requery(request)
// inside it is what draws the bands. The band pointers that header() and detail() return belong to
// that preview and end with it.
class PageHeaderTest : public summarytest::SummaryFixture {
 protected:
  PageHeaderTest() {
    ui::testing::offscreenApp();
    request = portraitColumns();
    for (const char* c : {"Name", "Price", "Quantity", "Region"})
      EXPECT_TRUE(request->columns()->additem(c)) << c;
    // Column 2 gets a Header2 of its own, so the first test can read a known caption back from
    // headingB(2).
    column(2)->setProperty("Header2", text("each"));
  }
  // Columns count from 1, as the headings and item labels do: column(1) is Name and column(4) is
  // Region.
  std::shared_ptr<model::crqstitem> column(size_t n) const { return request->columns()->column(n); }
  // A preview that reads no sample, drawn from the request.
  std::unique_ptr<cntpreview> preview(bool shrink = false) {
    auto p = std::make_unique<cntpreview>(nullptr, testing::noSample());
    // Size, fitting and showing come before Requery, so the request is laid out in bands that
    // already have their final width.
    p->resize(750, 400);
    p->setShrink(shrink);
    p->show();  // the bands take their widths
    p->Requery(request);
    return p;
  }
  // The cast gives null both when the band is absent and when it is of another class, hence the
  // ASSERT_NE in the tests before the band is used.
  static cntpageheader* header(cntpreview& p) { return dynamic_cast<cntpageheader*>(p.band("PageHeader")); }
  static cntdetail* detail(cntpreview& p) { return dynamic_cast<cntdetail*>(p.band("Detail")); }

  std::shared_ptr<model::orequest> request;
};

// Three columns differ in justification and the fourth moves to the second line, so one preview
// shows the right, centered and default alignments together with a column that gets no heading.
TEST_F(PageHeaderTest, EachFirstLineColumnHasItsTwoHeadingsOverTheRule) {
  column(1)->setProperty("HeaderJustification", text("Right"));
  column(2)->setProperty("HeaderJustification", text("Center"));
  // An empty justification has to come out as left, the third entry of aligned below.
  column(3)->setProperty("HeaderJustification", text(""));
  column(4)->setProperty("Line2", rt::Value::logical(true));
  auto p = preview();
  cntpageheader* b = header(*p);
  ASSERT_NE(b, nullptr) << "cntpageheader_rdf makes the page header band";
  EXPECT_EQ(b->nPage, 2);
  EXPECT_EQ(b->txtTitle->text().toStdString(), "Page Header");
  EXPECT_EQ(b->nItems, 3) << "a second-line column has no heading";
  EXPECT_EQ(b->headingA(4), nullptr);
  EXPECT_EQ(b->height(), kPageHeaderHeight);
  // The rule keeps 5 pixels free on either side: in a band 700 wide it starts at 5 and is 690
  // wide.
  EXPECT_EQ(b->Line1->geometry(), QRect(5, kRuleTop, b->width() - 10, kRuleHeight));
  EXPECT_TRUE(b->Line1->isVisibleTo(b));
  const Qt::Alignment aligned[] = {Qt::AlignRight, Qt::AlignHCenter, Qt::AlignLeft};
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    lblitemheader* a = b->headingA(i);
    lblitemheader* h2 = b->headingB(i);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(h2, nullptr);
    EXPECT_EQ(a->objectName().toStdString(), "lbla" + std::to_string(i));
    EXPECT_EQ(h2->objectName().toStdString(), "lblb" + std::to_string(i));
    EXPECT_EQ(a->SourceField, "Header1");
    EXPECT_EQ(h2->SourceField, "Header2");
    EXPECT_EQ(a->nItem, i);
    EXPECT_EQ(a->cObj, ".Parent.Parent.Detail.lbl" + std::to_string(i));
    // Comparing pointers proves that the textual path in cObj resolves to the very label widget in
    // this preview's detail band, not merely to one of the same name.
    EXPECT_EQ(a->item(), detail(*p)->itemLabel(i)) << "the path names the column's item label";
    // QRect::bottom() is the last row inside the rectangle, so the first 1 steps below the heading
    // and the second leaves one empty row. With kRuleTop at 40, the heading would end at row 38.
    EXPECT_EQ(h2->geometry().bottom() + 1 + 1, kRuleTop) << "Header2 stands just over the rule";
    EXPECT_EQ(a->geometry().bottom() + 1, h2->y()) << "Header1 over Header2";
    EXPECT_TRUE(h2->Label->font().underline()) << "Header2 is always underlined";
    EXPECT_FALSE(a->Label->font().underline());
    EXPECT_TRUE(a->Label->font().bold());
    // The mask drops the vertical alignment bits, which would otherwise make the comparison fail.
    EXPECT_EQ(a->Label->alignment() & Qt::AlignHorizontal_Mask, aligned[i - 1]);
  }
  EXPECT_EQ(b->headingB(2)->Caption(), "each");
  EXPECT_EQ(headingAlignment("left"), 0);

  // The band grows and shrinks with the preview: the rule follows.
  p->resize(600, 400);
  // The preview is visible, so Qt delivers the resize event within resize() itself. No Requery
  // runs in between: the band must move the rule on its own.
  EXPECT_EQ(b->Line1->width(), b->width() - 10);
}

// The rule and the height are separate decisions: a cross-tab is thin and still shows the rule,
// while labels and form fills are thin without it.
TEST_F(PageHeaderTest, OtherKindsOfRequestShowTheRuleOrAThinBandWithoutHeadings) {
  struct Case {
    const char* what;
    const char* requestType;
    const char* outputType;
    bool hideDetail;
    bool rule, thin;
  } cases[] = {
      {"hidden detail", "Detail", "Report-Columns", true, true, false},
      {"a form", "Detail", "Report-Form", false, true, false},
      {"a cross-tab", "Cross-Tab", "Report-Columns", false, true, true},
      {"labels", "Labels", "Labels", false, false, true},
      {"a form fill", "Form Fill", "Form Fill", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All three properties are set in every pass because the request is shared, so nothing of the
    // previous case carries over.
    request->set("RequestType", text(c.requestType));
    request->set("OutputType", text(c.outputType));
    request->set("HideDetail", rt::Value::logical(c.hideDetail));
    auto p = preview();
    cntpageheader* b = header(*p);
    ASSERT_NE(b, nullptr);
    // isVisibleTo(b) asks whether the widget would show if the band did, so the result does not
    // hang on the band's own state on screen.
    for (QWidget* w : b->itemWidgets()) EXPECT_FALSE(w->isVisibleTo(b)) << "no heading shows";
    EXPECT_EQ(b->Line1->isVisibleTo(b), c.rule);
    EXPECT_EQ(b->height(), c.thin ? b->txtTitle->sizeHint().height() : kPageHeaderHeight);
    EXPECT_EQ(p->model().band("PageHeader")->items.size(), c.rule ? 1u : 0u)
        << "the model holds the rule only";
  }
}

// Five column setups run unfitted and fitted, ten previews in all. Each compares the headings with
// the detail labels themselves instead of fixed pixel values, so the layout may change as long as
// both bands change alike.
TEST_F(PageHeaderTest, HeadingsStandExactlyOverTheirLabelsFittedOrNot) {
  struct Case {
    const char* what;
    // Kept as a function because it must run after the columns are rebuilt in the loop; run
    // earlier, it would change columns that are then removed.
    std::function<void()> setUp;
  } cases[] = {
      {"four columns", [] {}},
      {"a hidden one", [&] { column(2)->setProperty("Hidden", rt::Value::logical(true)); }},
      {"one on the second line", [&] { column(3)->setProperty("Line2", rt::Value::logical(true)); }},
      {"indented groups and wider gaps",
       [&] {
         request->set("IndentGroups", rt::Value::logical(true));
         request->set("GroupCount", rt::Value::number(3));
         request->set("ColumnSpacing", rt::Value::number(3));
       }},
      {"empty headings",
       [&] {
         // Column 1 loses only its upper heading and column 2 both, so a heading can be missing
         // alone or as a pair while its position is still compared.
         column(1)->setProperty("Header1", text(""));
         column(2)->setProperty("Header1", text(""));
         column(2)->setProperty("Header2", text(""));
       }},
  };
  for (bool shrink : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (shrink ? ", fitted" : ", not fitted"));
      while (request->columns()->Count() > 0) request->columns()->remove(rt::Value::number(1));
      // New columns drop the Hidden, Line2 and emptied headings that the previous case set on the
      // old ones.
      for (const char* n : {"Name", "Price", "Quantity", "Region"}) request->columns()->additem(n);
      // Request properties outlive the columns and are reset by hand; a new case that sets another
      // one needs its reset here too.
      for (const char* v : {"IndentGroups"}) request->set(v, rt::Value::logical(false));
      request->set("GroupCount", rt::Value::number(0));
      request->set("ColumnSpacing", rt::Value::number(1));
      c.setUp();
      auto p = preview(shrink);
      cntpageheader* b = header(*p);
      cntdetail* d = detail(*p);
      ASSERT_NE(b, nullptr);
      // Positions are relative to each widget's own band, so comparing x below means something
      // only when both bands start at the same place.
      ASSERT_EQ(b->x(), d->x());
      int headed = 0;
      for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        auto col = column(static_cast<size_t>(i));
        lblitemheader* a = b->headingA(i);
        lblitemheader* h2 = b->headingB(i);
        if (col->flag("Hidden") || col->flag("Line2")) {
          EXPECT_EQ(a, nullptr);
          continue;
        }
        ++headed;
        ASSERT_NE(h2, nullptr);
        const QRect label = d->itemLabel(i)->geometry();
        for (lblitemheader* h : {a, h2}) {
          EXPECT_EQ(h->x(), label.x());
          EXPECT_EQ(h->width(), label.width());
        }
        // Trailing blanks are trimmed first, so a heading made of blanks counts as empty and is
        // hidden. Its geometry was still checked above.
        EXPECT_EQ(a->isVisibleTo(b), !model::trimmedRight(col->text("Header1")).empty());
        EXPECT_EQ(h2->isVisibleTo(b), !model::trimmedRight(col->text("Header2")).empty());
      }
      // With column 2 hidden, for example, headed ends at 3, and the band must count the same.
      EXPECT_EQ(b->nItems, headed);
      // The model's headings stand where the band's do.
      for (const PreviewItem& it : p->model().band("PageHeader")->items)
        if (it.column) {
          // Items with column number 0 belong to no column and are skipped. Comparing with
          // headingB is enough, since both headings were just shown to share the label's x.
          EXPECT_EQ(it.x, b->headingB(it.column)->x()) << it.column;
        }
    }
  }
}

}  // namespace
}  // namespace workbench
