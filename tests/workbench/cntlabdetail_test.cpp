// The label of a labels request in the live preview: its values on label lines as the columns' Line
// gives them, the blank of a "*SPACE*" column, italic values on a request that prints no detail, the
// empty copies across the page, the preview's sample on the label, and drops refused under the lock.

#include "workbench/cntlabdetail.h"

#include <gtest/gtest.h>


#include "../ui/uitest.h"
#include "runtime/resultset.h"
#include "runtime/session/session.h"
#include "summaryrequests.h"
#include "ui/newobj.h"
#include "ui/vx80listbox.h"
#include "workbench/cntdetail.h"

namespace workbench {
namespace {

using model::testing::text;

// Each test starts from a request of three columns, Name, Region and Price, with a stored sample
// on each. A label reads the request in Requery, not when it is made, so a later change to a
// column shows only after another Requery or a new label().
class LabelBandTest : public summarytest::SummaryFixture {
 protected:
  LabelBandTest() {
    ui::testing::offscreenApp();
    // The label type must be in place before loadlabels(), under the same name that LabelType gets
    // below. Its 3 columns are why the detail band test expects two empty copies beside the filled
    // label.
    model::testing::makeTable(dir.file("labels.dbf"), "LABELS", model::testing::fieldsOf(systables::labelTable()),
                              {{{"name", text("Address 30")}, {"columns", text("3")}}});
    app->loadlabels();
    request = portraitColumns();
    request->set("RequestType", text("Labels"));
    request->set("OutputType", text("Labels"));
    request->set("LabelType", text("Address 30"));
    for (const char* c : {"Name", "Region", "Price"}) EXPECT_TRUE(request->columns()->additem(c)) << c;
    const char* samples[] = {"Smith", "North", "12.50"};
    for (size_t n = 1; n <= 3; ++n) column(n)->setProperty("Sample", text(samples[n - 1]));
  }
  std::shared_ptr<model::crqstitem> column(size_t n) const { return request->columns()->column(n); }
  void lines(const std::vector<int>& of) {
    for (size_t n = 1; n <= of.size(); ++n) column(n)->setProperty("Line", rt::Value::number(of[n - 1]));
  }
  std::unique_ptr<cntlabdetail> label() {
    auto made = ui::newobjAs<cntlabdetail>("cntlabdetail_rdf", "vxui");
    EXPECT_NE(made, nullptr) << "cntlabdetail_rdf makes the label";
    if (made) made->Requery(request);
    return made;
  }

  std::shared_ptr<model::orequest> request;
};

TEST_F(LabelBandTest, ValuesStandOnTheirLabelLines) {
  struct Case {
    std::vector<int> lines;
    std::vector<bool> startsRow;  // whether each value begins a new row below the one before
  } cases[] = {
      {{1, 1, 2}, {false, false, true}},
      {{1, 2, 1}, {false, true, true}},  // every change of Line starts a row, also back to line 1
      {{2, 2, 2}, {true, false, false}},  // a first value on line 2 already stands one row down
  };
  request->set("ColumnSpacing", rt::Value::number(3));  // a gap of (3 - 1) * 2
  request->columns()->Indent = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.lines));
    lines(c.lines);
    auto b = label();
    ASSERT_EQ(b->nItems, 3);
    // The expected position is worked out alongside the label: 5 is the margin at the left and the
    // top, 4 the Indent set above.
    int x = 5 + 4, y = 5;
    for (int i = 1; i <= 3; ++i) {
      ui::lblvxbase* l = b->itemLabel(i);
      ASSERT_NE(l, nullptr) << i;
      // With lines {1, 2, 1} the second value drops below the first and the third drops again, so
      // it stands on a third row although its Line is 1. With {2, 2, 2} the first value drops by
      // its height plus 2 and the others follow on that row.
      if (c.startsRow[static_cast<size_t>(i - 1)]) {
        x = 5 + 4;  // back at the indent
        y += l->height() + 2;
      }
      EXPECT_EQ(l->pos(), QPoint(x, y)) << i;
      EXPECT_FALSE(l->isHidden()) << i;
      x += l->width() + 1 + 4;
    }
    // QRect::bottom() is y + height - 1, so the + 1 reaches the first pixel below the value and
    // the + 2 is the space under it. The third value serves because it is on the lowest row in all
    // three cases.
    EXPECT_EQ(b->height(), b->itemLabel(3)->geometry().bottom() + 1 + 2) << "the label as high as its lines";
    EXPECT_EQ(b->Shape->geometry(), b->rect()) << "the outline fills the label";
    EXPECT_EQ(b->Shape->Curvature, 30);
  }
}

TEST_F(LabelBandTest, ASpaceColumnIsAGapAndHiddenColumnsShowNothing) {
  request->set("ColumnSpacing", rt::Value::number(1));
  column(2)->setProperty("Sample", text("*SPACE*"));
  auto b = label();
  ui::lblvxbase* blank = b->itemLabel(2);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->width(), 20);
  EXPECT_EQ(std::string(rt::chars::trim(blank->Caption())), "");
  // right() + 1 is the first pixel after the blank, the next 1 is the fixed distance between
  // values, and the 0 is the gap (1 - 1) * 2.
  EXPECT_EQ(b->itemLabel(3)->x(), blank->geometry().right() + 1 + 1 + 0) << "ColumnSpacing 1: no gap";

  column(2)->setProperty("Hidden", rt::Value::logical(true));
  b->Requery(request);
  // Labels keep their column's number: Price is still found at 3 although nItems has dropped to 2,
  // so nItems is no upper bound for itemLabel().
  EXPECT_EQ(b->itemLabel(2), nullptr);
  EXPECT_EQ(b->nItems, 2);
  EXPECT_EQ(b->itemLabel(3)->x(), b->itemLabel(1)->geometry().right() + 1 + 1);
}

TEST_F(LabelBandTest, ValuesAreItalicExactlyWhenTheRequestPrintsNoDetail) {
  column(1)->setProperty("FontStyle", text("BI"));
  column(3)->setProperty("FontName", text("Courier New"));
  column(3)->setProperty("FontSize", rt::Value::number(14));
  for (bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    request->set("HideDetail", rt::Value::logical(hide));
    auto b = label();
    // Column 1 asks for italic itself with "BI", yet its label is upright while detail prints:
    // HideDetail alone decides the slant.
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(b->itemLabel(i)->Label->font().italic(), hide) << i;
    EXPECT_TRUE(b->itemLabel(1)->Label->font().bold()) << "the column's bold stays";
    EXPECT_EQ(b->itemLabel(3)->Label->font().family(), "Courier New");
    EXPECT_EQ(b->itemLabel(3)->Label->font().pointSize(), 14);
    EXPECT_EQ(b->itemLabel(2)->Label->font().family(), "Arial") << "the style's detail font";
  }
}

TEST_F(LabelBandTest, TheDetailBandShowsTheLabelWithEmptyCopiesAndTheSample) {
  PreviewSample::Engine e;
  e.statement = [] { return std::string("SELECT"); };
  // Stands in for running a query: it delivers one row under kSampleAlias and reports success. The
  // values differ from the stored samples, so a label still showing Smith or 12.50 fails the test.
  e.read = [] {
    rt::ResultSet rs;
    rs.columns = {{"NAME", 'C', 10, 0, false}, {"REGION", 'C', 10, 0, false}, {"PRICE", 'N', 10, 2, false}};
    rs.rows.push_back({rt::Value::text("Jones"), rt::Value::text("South"), rt::Value::number(99.5, 10, 2)});
    rt::session().select(0);
    rt::deliverCursor(query::kSampleAlias, std::move(rs));
    query::Sample s;
    s.ok = true;
    s.rows = 1;
    return s;
  };
  lines({1, 1, 2});
  cntpreview preview(nullptr, e);
  preview.resize(750, 400);
  preview.Requery(request);
  auto* detail = dynamic_cast<cntdetail*>(preview.band("Detail"));
  ASSERT_NE(detail, nullptr);
  auto* shown = dynamic_cast<cntlabdetail*>(detail->subBand("Label"));
  ASSERT_NE(shown, nullptr) << "the label is a cntlabdetail";
  std::vector<std::string> texts;
  for (int i = 1; i <= 3; ++i) texts.emplace_back(rt::chars::trim(shown->itemLabel(i)->Caption()));
  EXPECT_EQ(texts, (std::vector<std::string>{"Jones", "South", "99.50"})) << "the sample's first row at once";
  EXPECT_EQ(detail->height(), shown->height());
  for (int k = 1; k <= 2; ++k) {
    auto* copy = dynamic_cast<cntlabdetail*>(detail->subBand("Label" + std::to_string(k)));
    ASSERT_NE(copy, nullptr) << k;
    EXPECT_EQ(copy->nItems, 0) << "an empty outline";
    EXPECT_EQ(copy->size(), shown->size());
    QWidget* before = k == 1 ? shown : detail->subBand("Label" + std::to_string(k - 1));
    EXPECT_EQ(copy->x(), before->geometry().right() + 1 + 5);
  }
  EXPECT_EQ(detail->subBand("Label3"), nullptr) << "three across: two copies";
}

TEST_F(LabelBandTest, DropsOnTheLabelAreRefusedWhileTheDataItemsAreLocked) {
  cntdetail detail;
  detail.resize(750, 39);
  detail.Requery(request);
  QWidget* shown = detail.subBand("Label");
  ASSERT_NE(shown, nullptr);
  // The label takes no drops of its own: they reach the detail band, which decides.
  EXPECT_FALSE(shown->acceptDrops());
  ui::vx80listbox list;
  list.setMultiSelect(true);
  list.item(list.addRow({"Quantity", "", "Quantity"}))->setSelected(true);
  const QPoint onLabel = shown->geometry().center();
  request->set("LockDataItems", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  // The answer follows pf_user at the moment of the call. dropList() is called despite the
  // refusal, to show that it keeps the lock by itself: it returns 0 and adds nothing, while the
  // same list and point give 1 for ANN.
  EXPECT_FALSE(detail.acceptsDrag(&list)) << "another user's lock";
  EXPECT_EQ(detail.dropList(&list, onLabel), 0);
  EXPECT_EQ(request->columns()->Count(), 3u);
  set("pf_user", text("ANN"));
  EXPECT_TRUE(detail.acceptsDrag(&list)) << "the owner";
  EXPECT_EQ(detail.dropList(&list, onLabel), 1);
  // The label is asked for again by name, so the check does not depend on the earlier pointer
  // surviving the drop.
  auto* label = dynamic_cast<cntlabdetail*>(detail.subBand("Label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->nItems, 4) << "the new column is on the label";
}

}  // namespace
}  // namespace workbench
