// The detail band's widget: its labels, headings and lines as the drawing places them, the sub-bands of
// cross-tab, label and form-fill requests, drops from a Data Items list (through the live preview, which
// is redrawn after each), the Page Width Exceeded question a drop asks, the band menu and a new data item,
// and the sample's first row on the labels of the live preview.

#include "workbench/cntdetail.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>

#include "../ui/uitest.h"
#include "editorfixture.h"
#include "nosample.h"
#include "model/lineitems.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/resultset.h"
#include "runtime/session/session.h"
#include "summaryrequests.h"
#include "ui/designerbases.h"
#include "ui/showmodal.h"
#include "ui/vx80listbox.h"
#include "ui/wrapperforms.h"

namespace workbench {
namespace {

using model::testing::text;

using summarytest::Switches;

// Drives the detail band's widget, alone or inside a live preview, and compares its labels,
// headings, lines and sub-bands with the computed drawing and with the request. A test changes the
// request or its columns and then has the band draw again through Requery, while drops change the
// request and redraw by themselves. The fixture's request has four columns with sample texts, and
// its preference object grants the right to data items, which single tests take away. Dialogs and
// messages are answered by steps and answers queued before the call that opens them.
class DetailTest : public summarytest::SummaryFixture {
 protected:
  DetailTest() {
    ui::testing::offscreenApp();
    appendNotesAndWide();
    app->loaditems();
    // Written before loadlabels is called, so that the label type the sub-band test chooses by
    // name is there to be found.
    model::testing::makeTable(dir.file("labels.dbf"), "LABELS",
                              model::testing::fieldsOf(systables::labelTable()),
                              {{{"name", text("Address 30")}, {"columns", text("3")}}});
    app->loadlabels();
    preference = std::make_shared<Switches>();
    preference->addProperty("AccessDataItems", rt::Value::logical(true));
    app->addProperty("Preference", rt::Value::object(preference));
    request = portraitColumns();
    for (const char* c : {"Name", "Price", "Quantity", "Region"})
      EXPECT_TRUE(request->columns()->additem(c)) << c;
    const char* samples[] = {"Smith", "12.50", "7", "North"};
    // Columns are numbered from 1 and the array from 0, hence the shift. These texts are what the
    // labels show as long as no sample has been read.
    for (size_t n = 1; n <= 4; ++n) column(n)->setProperty("Sample", text(samples[n - 1]));
  }

  std::shared_ptr<model::crqstitem> column(size_t n) const { return request->columns()->column(n); }
  std::vector<std::string> captions() const {
    std::vector<std::string> out;
    for (size_t n = 1; n <= request->columns()->Count(); ++n)
      out.emplace_back(rt::chars::trim(column(n)->text("DataItemName")));
    return out;
  }
  // The band made by name as the preview makes it, `width` wide, drawn from the request.
  std::unique_ptr<cntdetail> band(int width = 740, bool shrink = false) {
    auto made = ui::newobjAs<cntdetail>("cntdetail_rdf", "vxui");
    // A function that returns a value cannot use ASSERT, so the failure is noted here and a null
    // pointer goes back to the caller.
    EXPECT_NE(made, nullptr) << "cntdetail_rdf makes the detail band";
    if (!made) return nullptr;
    // The shrink setting and the width come before Requery, because the drawing made there depends
    // on both.
    made->lShrink = shrink;
    made->resize(width, kDetailHeight);
    made->Requery(request);
    return made;
  }
  // A preview that reads no sample, its detail band and a Data Items list of rows (name in the third cell).
  PreviewSample::Engine noSample() { return testing::noSample(); }
  static void fillList(ui::vx80listbox& list, const std::vector<std::string>& names) {
    list.clear();
    list.setMultiSelect(true);
    // The name is put in the first and the third cell, the third being the one a drop reads.
    // Multiple selection is switched on beforehand so that every row can stay selected.
    for (const std::string& n : names) list.item(list.addRow({n, "", n}))->setSelected(true);
  }

  std::shared_ptr<model::orequest> request;
  std::shared_ptr<Switches> preference;
};

bool underlined(const ui::lblvxbase& l) {
  return l.Label->font().underline();
}
bool italic(const ui::lblvxbase& l) {
  return l.Label->font().italic();
}
QRect rectOf(const DetailRect& r) {
  // Raises a width or height below 1 to 1, so a rectangle 80 wide and 0 high is compared as 80 by
  // 1.
  return QRect(r.x, r.y, std::max(r.w, 1), std::max(r.h, 1));
}

TEST_F(DetailTest, EachColumnHasALabelWhereTheDrawingPlacesIt) {
  column(2)->setProperty("Calculation", text("Distinct Count"));
  column(3)->setProperty("Calculation", text("Sum"));
  column(3)->setProperty("LinkedReport", text("DETAILS"));
  // Set together with the link to show which colour wins: the case for column 3 expects the linked
  // colour.
  column(3)->setProperty("FontColor", text("255"));
  column(4)->setProperty("Hidden", rt::Value::logical(true));
  auto b = band();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->nPage, 2);
  EXPECT_EQ(b->txtTitle->text().toStdString(), "Data Items");
  // Column 2 shows "0" instead of its sample "12.50" because of the distinct count, while the sum
  // in column 3 keeps its "7". The hidden column shows its item's name, and its sample moves into
  // the tooltip in brackets.
  struct Case {
    int position;
    const char* caption;
    const char* tooltip;
    int color;
    bool underline, italic, lines;
  } cases[] = {
      {1, "Smith", "Name", 0, false, false, true},
      {2, "0", "Price", 0, false, false, true},
      {3, "7", "Quantity", kLinkedColor, true, false, true},
      {4, "Region", "Hidden item: Region (North)", kHiddenColor, false, true, false},
  };
  const DetailDrawing& d = b->drawing().drawing;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    ui::lblvxbase* l = b->itemLabel(c.position);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->objectName().toStdString(), "lbl" + std::to_string(c.position));
    EXPECT_EQ(l->Caption(), c.caption);
    EXPECT_EQ(l->ToolTipText(), c.tooltip);
    EXPECT_EQ(l->ForeColor(), c.color);
    EXPECT_EQ(underlined(*l), c.underline);
    EXPECT_EQ(italic(*l), c.italic);
    EXPECT_EQ(l->oRequest.get(), request.get());
    // Positions start at 1 and places at 0, so the label of column 3 is compared with places[2].
    const DetailPlace& p = d.layout.places[static_cast<size_t>(c.position - 1)];
    EXPECT_EQ(l->geometry(), rectOf(p.label));
    // The hidden column has neither a top nor a bottom line, so its line pointers must be null and
    // are not looked into.
    EXPECT_EQ(b->topLine(c.position) != nullptr, c.lines);
    if (c.lines) {
      EXPECT_EQ(b->topLine(c.position)->geometry().left(), p.label.x);
      EXPECT_EQ(b->bottomLine(c.position)->geometry().top(), p.bottomLine.y);
    }
    EXPECT_EQ(b->headingLabel(c.position), nullptr);
  }
  // Three of the four columns count, since the hidden one is left out.
  EXPECT_EQ(b->nItems, 3);
  EXPECT_FALSE(b->Has2Lines);
  EXPECT_EQ(b->height(), d.layout.height);
  const QRect hidden = b->itemLabel(4)->geometry();
  EXPECT_LE(hidden.bottom(), b->height()) << "the hidden label stands inside the band";
  EXPECT_GT(hidden.width(), 10) << "sized to its text";

  // A request without columns: 39 high and no labels.
  while (request->columns()->Count() > 0) ASSERT_TRUE(request->columns()->remove(rt::Value::number(1)));
  b->Requery(request);
  // The same band was full a moment ago, so this also checks that Requery takes away the widgets
  // of the previous drawing.
  EXPECT_TRUE(b->itemWidgets().empty());
  EXPECT_EQ(b->height(), kDetailHeight);
  EXPECT_EQ(b->nItems, 0);
}

TEST_F(DetailTest, SecondLineColumnsAndFormRowsHaveHeadings) {
  // Joined to the first part of the heading, which here is the item's name, so column 2 is headed
  // "Price each" while the others show their names alone.
  column(2)->setProperty("Header2", text("each"));
  struct Case {
    const char* what;
    const char* outputType;
    bool line2;
    std::vector<int> headings;  // the columns with a heading
    bool underlined, has2Lines;
  } cases[] = {
      {"a second-line column", "Report-Columns", true, {2}, true, true},
      {"moved back to the main line", "Report-Columns", false, {}, false, false},
      {"a form", "Report-Form", false, {1, 2, 3, 4}, false, true},
  };
  // One band serves all three cases, so the second case proves that a heading made for the first
  // is taken away again.
  auto b = band();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    request->set("OutputType", text(c.outputType));
    // The form case has this flag off and still expects headings on all four columns, so there
    // they come from the output type and not from the column.
    column(2)->setProperty("Line2", rt::Value::logical(c.line2));
    b->Requery(request);
    EXPECT_EQ(b->Has2Lines, c.has2Lines);
    const DetailDrawing& d = b->drawing().drawing;
    EXPECT_EQ(b->height(), d.layout.height);
    for (int i = 1; i <= 4; ++i) {
      SCOPED_TRACE(i);
      ui::lblvxbase* h = b->headingLabel(i);
      const bool wanted = std::find(c.headings.begin(), c.headings.end(), i) != c.headings.end();
      ASSERT_EQ(h != nullptr, wanted);
      if (!h) continue;
      EXPECT_EQ(h->Caption(), i == 2 ? "Price each" : captions()[static_cast<size_t>(i - 1)]);
      EXPECT_EQ(underlined(*h), c.underlined);
      EXPECT_EQ(h->cObj, "Parent.lbl" + std::to_string(i)) << "its clicks are the item label's";
      EXPECT_EQ(h->geometry(), rectOf(d.layout.places[static_cast<size_t>(i - 1)].heading));
    }
    // In a form every column is a row of its own: headings start at 5, values at 100, and column 1
    // stands above column 2.
    if (std::string(c.outputType) == "Report-Form") {
      for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(b->headingLabel(i)->x(), 5);
        EXPECT_EQ(b->itemLabel(i)->x(), 100);
      }
      EXPECT_LT(b->itemLabel(1)->y(), b->itemLabel(2)->y());
    }
  }
}

TEST_F(DetailTest, ANewWidthLaysTheLabelsOutAgain) {
  auto b = band(740, true);
  // Qt holds back the resize event of a hidden widget until it is shown, so without this the
  // resize below would not reach the band before the checks.
  b->show();
  EXPECT_GT(b->itemLabel(4)->geometry().right(), 700) << "shrunk columns fill the width";
  b->resize(400, b->height());
  EXPECT_LT(b->itemLabel(4)->geometry().right(), 400) << "inside the narrower band";
  EXPECT_GT(b->itemLabel(4)->geometry().right(), 350);
  // Laid out from the band's own drawing at the new width, which gives the exact place to expect
  // for each label, beyond the rough limits checked above.
  const DetailDrawing again = relayoutDetail(b->drawing(), 400);
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(b->itemLabel(i)->geometry(), rectOf(again.layout.places[static_cast<size_t>(i - 1)].label))
        << i;
}

TEST_F(DetailTest, CrossTabLabelAndFormFillRequestsShowASubBand) {
  request->set("LabelType", text("Address 30"));
  struct Case {
    const char* requestType;
    const char* subBand;
    // The label type was stored with 3 columns, so the first label is the sub-band itself and 2
    // copies follow it. Requests of the other types have none.
    int copies;
  } cases[] = {
      {"Cross-Tab", "XTab", 0}, {"Labels", "Label", 2}, {"Form Fill", "FormFill", 0}, {"Detail", "", 0}};
  // Kept for all cases, with Detail last, so the ordinary labels have to come back after three
  // kinds of sub-band.
  auto b = band();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requestType);
    request->set("RequestType", text(c.requestType));
    b->Requery(request);
    // The sub-bands that are not wanted may be absent, or still exist from an earlier case as long
    // as they are hidden.
    for (const char* other : {"XTab", "Label", "FormFill"})
      if (QWidget* w = b->subBand(other); w && std::string(other) != c.subBand) {
        EXPECT_TRUE(w->isHidden()) << other;
      }
    if (!*c.subBand) {
      EXPECT_NE(b->itemLabel(1), nullptr) << "an ordinary request has its labels again";
      continue;
    }
    EXPECT_EQ(b->itemLabel(1), nullptr) << "no column labels";
    QWidget* sub = b->subBand(c.subBand);
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->isHidden());
    EXPECT_EQ(b->height(), sub->height());
    // The label sub-band is left out of the width check because its copies have to fit beside it.
    if (std::string(c.requestType) != "Labels") {
      EXPECT_EQ(sub->width(), b->width());
    }
    for (int k = 1; k <= 3; ++k) {
      QWidget* copy = b->subBand("Label" + std::to_string(k));
      // A copy that was never made and one that is hidden both count as not there.
      ASSERT_EQ(copy != nullptr && !copy->isHidden(), k <= c.copies) << k;
      if (k > c.copies) continue;
      QWidget* before = k == 1 ? sub : b->subBand("Label" + std::to_string(k - 1));
      // QRect's right() is the last pixel inside, so 1 is added to step out of the label: one at x
      // 0 and 200 wide ends at 199, and the next starts at 205.
      EXPECT_EQ(copy->x(), before->geometry().right() + 1 + 5) << "5 right of the one before";
      EXPECT_EQ(copy->size(), sub->size());
    }
  }
}

TEST_F(DetailTest, DroppedRowsAddInListOrderAndTheBandIsRedrawn) {
  cntpreview preview(nullptr, noSample());
  preview.resize(750, 400);
  preview.Requery(request);
  auto* b = dynamic_cast<cntdetail*>(preview.band("Detail"));
  ASSERT_NE(b, nullptr) << "the preview's detail band is the widget";
  ui::vx80listbox list;
  struct Case {
    const char* what;
    std::vector<std::string> rows;
    // The preview is 750 wide, so 10 falls in the left half of the band and 600 in the right half.
    int x;
    const char* requestType;
    int added;
    std::vector<std::string> columns;
    bool memoMessage;
  } cases[] = {
      {"left half: first row first",
       {"Quantity", "Region"},
       10,
       "Detail",
       2,
       {"Quantity", "Region", "Name", "Price"},
       false},
      {"right half: at the end",
       {"Quantity", "Region"},
       600,
       "Detail",
       2,
       {"Name", "Price", "Quantity", "Region"},
       false},
      {"already a column", {"Price"}, 10, "Detail", 0, {"Name", "Price"}, false},
      {"a memo item on a summary", {"Notes", "Region"}, 10, "Summary", 0, {"Name", "Price"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The request is turned back into a detail one before its columns are set up, as the last case
    // makes it a summary.
    request->set("RequestType", text("Detail"));
    while (request->columns()->Count() > 0) ASSERT_TRUE(request->columns()->remove(rt::Value::number(1)));
    for (const char* name : {"Name", "Price"}) ASSERT_TRUE(request->columns()->additem(name));
    request->set("RequestType", text(c.requestType));
    // A change the band has not drawn yet: the redraw after the drop shows it.
    column(1)->setProperty("Sample", text(c.what));
    host->clearShown();
    fillList(list, c.rows);
    // The list is named here by its viewport and further down by the widget itself, and the band
    // has to recognise both as the source of a drag.
    EXPECT_TRUE(b->acceptsDrag(list.viewport()));
    EXPECT_EQ(b->dropList(list.viewport(), QPoint(c.x, 10)), c.added);
    EXPECT_EQ(captions(), c.columns);
    EXPECT_EQ(!messages().empty(), c.memoMessage);
    // Name is in the expected columns of every case, so the search finds it. After the first drop
    // it has index 2, which makes its label number 3.
    const size_t name =
        static_cast<size_t>(std::find(c.columns.begin(), c.columns.end(), "Name") - c.columns.begin());
    ASSERT_NE(b->itemLabel(static_cast<int>(name + 1)), nullptr);
    EXPECT_EQ(b->itemLabel(static_cast<int>(name + 1))->Caption(), c.what) << "redrawn";
    // No column here is hidden or on the second line, so each has three widgets and no heading:
    // four columns give 12.
    EXPECT_EQ(b->itemWidgets().size() / 3, c.columns.size()) << "a label and two lines per column";
  }
  // Anything but a list is refused.
  QLabel notAList;
  EXPECT_FALSE(b->acceptsDrag(&notAList));
  EXPECT_EQ(b->dropList(&notAList, QPoint(10, 10)), 0);

  // Data items locked by their owner: another user drops nothing and is offered no new item.
  request->set("RequestType", text("Detail"));
  request->set("LockDataItems", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  // The request holds Name and Price at this point, so Region is new, and its refusal for BOB can
  // come only from the lock.
  fillList(list, {"Region"});
  EXPECT_FALSE(b->acceptsDrag(&list));
  EXPECT_EQ(b->dropList(&list, QPoint(10, 10)), 0);
  QMenu menu;
  b->fillMenu(menu);
  for (QAction* a : menu.actions()) EXPECT_NE(a->text().toStdString(), "Create New Data Item");
  set("pf_user", text("ANN"));
  EXPECT_TRUE(b->acceptsDrag(&list));
  // The same list that gave 0 for BOB now adds its row, and as the drop is in the right half the
  // column goes to the end.
  EXPECT_EQ(b->dropList(&list, QPoint(600, 10)), 1);
  EXPECT_EQ(captions().back(), "Region");
}

// The Page Width Exceeded dialog, scripted: the boxes it has ticked and whether it was closed with OK.
class ScriptedOversized : public QDialog, public ui::OversizedChoices {
 public:
  bool autosizeChecked() const override { return autosize; }
  bool landscapeChecked() const override { return landscape; }
  bool line2Checked() const override { return line2; }
  // Static because the dialog is created and closed inside the drop, where the test has no pointer
  // to it. The test sets the boxes beforehand, and they keep their values until set again.
  static inline bool autosize = false, landscape = false, line2 = false;
  static inline int shown = 0;
};

TEST_F(DetailTest, AnOverflowingDropAsksThePageWidthExceededQuestion) {
  testing::Replaced scripted("vxoversized_rdf", "vxui",
                             ui::qtClass("vxoversized_rdf", [](shell::ObjectArgs&) -> QObject* {
                               // Counted in the factory, so the test can tell that a drop makes
                               // the dialog exactly once.
                               ++ScriptedOversized::shown;
                               return new ScriptedOversized;
                             }));
  cntpreview preview(nullptr, noSample());
  preview.resize(750, 400);
  preview.Requery(request);
  auto* b = dynamic_cast<cntdetail*>(preview.band("Detail"));
  ASSERT_NE(b, nullptr);
  ui::vx80listbox list;
  struct Case {
    const char* what;
    // The last case has all three boxes ticked but is not closed with OK, so none of them may have
    // an effect.
    bool ok, autosize, landscape, line2;
    bool added, onLine2, fitToPage;
    double orientation;
  } cases[] = {
      {"on the second line", true, false, false, true, true, true, false, 1},
      {"fitted and landscape", true, true, true, false, true, false, true, 2},
      {"closed", false, true, true, true, false, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    while (request->columns()->Count() > 4) ASSERT_TRUE(request->columns()->remove(rt::Value::number(5)));
    // The second case leaves the request in landscape and fitted to the page, where no question
    // comes up, so both are reset along with the removal of the fifth column.
    request->set("Orientation", rt::Value::number(1));
    request->set("FitToPage", rt::Value::logical(false));
    ScriptedOversized::autosize = c.autosize, ScriptedOversized::landscape = c.landscape,
    ScriptedOversized::line2 = c.line2;
    ScriptedOversized::shown = 0;
    const bool ok = c.ok;
    // The dialog runs inside dropList, so the step that closes it has to be waiting before the
    // drop.
    ui::queueFormStep([ok](QDialog& d) { ok ? d.accept() : d.reject(); });
    fillList(list, {"Wide"});
    EXPECT_EQ(b->dropList(&list, QPoint(600, 10)), c.added ? 1 : 0);
    EXPECT_EQ(ScriptedOversized::shown, 1);
    EXPECT_EQ(ui::pendingFormSteps(), 0u);
    EXPECT_EQ(request->columns()->Count(), c.added ? 5u : 4u);
    if (c.added) {
      EXPECT_EQ(column(5)->flag("Line2"), c.onLine2);
    }
    EXPECT_EQ(b->Has2Lines, c.onLine2) << "the band shows the second line";
    EXPECT_EQ(request->flag("FitToPage"), c.fitToPage);
    EXPECT_EQ(request->number("Orientation"), c.orientation);
  }
}

TEST_F(DetailTest, TheMenuCreatesADataItemAfterTheCustomLayoutQuestion) {
  auto b = band();
  // Fills a new menu on each call, so a changed right shows at once and entries from an earlier
  // call do not pile up.
  auto entries = [&] {
    QMenu menu;
    b->fillMenu(menu);
    std::vector<std::string> out;
    for (QAction* a : menu.actions()) out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    return out;
  };
  EXPECT_EQ(entries(), (std::vector<std::string>{"Show Workbench", "-", "Create New Data Item"}));
  preference->setProperty("AccessDataItems", rt::Value::logical(false));
  // Without the right only the last entry goes; the separator above it stays.
  EXPECT_EQ(entries(), (std::vector<std::string>{"Show Workbench", "-"}));
  preference->setProperty("AccessDataItems", rt::Value::logical(true));

  // With a custom layout the question comes once; its Cancel stops only that first new item; then the
  // data item dialog opens in its creating mode.
  request->set("Layout", text("SALES.FRX"));
  auto dataItems = std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(app, "DataItems"));
  ASSERT_NE(dataItems, nullptr);
  host->queue(rt::Answer::caption("Cancel"));
  // The queued Cancel ends this call at the warning, which is the one message shown.
  b->NewItem();
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("foreign (custom) layout"), std::string::npos);
  // Forgets the first warning, so the messages and forms found below belong to the second call
  // alone.
  host->clearShown();
  b->NewItem();
  EXPECT_TRUE(messages().empty());
  // The host records messages and forms in one list, so the titles are picked out by kind. No step
  // is queued for the data item dialog, so it is recorded and closed.
  std::vector<std::string> forms;
  for (const rt::Shown& s : host->shown())
    if (s.kind == rt::Shown::Kind::Form) forms.push_back(s.title);
  EXPECT_EQ(forms, std::vector<std::string>{"Create New Data Item"});
}

TEST_F(DetailTest, ThePreviewsLabelsShowTheSamplesFirstRowUnderTheirHeadings) {
  PreviewSample::Engine e;
  e.statement = [] { return std::string("SELECT"); };
  e.read = [] {
    rt::ResultSet rs;
    rs.columns = {{"NAME", 'C', 10, 0, false},
                  {"PRICE", 'N', 10, 2, false},
                  {"QUANTITY", 'N', 5, 0, false},
                  {"REGION", 'C', 10, 0, false}};
    rs.rows.push_back({rt::Value::text("Jones"), rt::Value::number(99.5, 10, 2), rt::Value::number(3, 5, 0),
                       rt::Value::text("South")});
    // A second row with other values, so that a label showing anything but the first row would be
    // noticed.
    rs.rows.push_back({rt::Value::text("Brown"), rt::Value::number(5, 10, 2), rt::Value::number(1, 5, 0),
                       rt::Value::text("East")});
    rt::session().select(0);
    rt::deliverCursor(query::kSampleAlias, std::move(rs));
    query::Sample s;
    s.ok = true;
    // Has to agree with the two rows put into the result above.
    s.rows = 2;
    return s;
  };
  // The sample does hold "South" for this column, but a hidden column's label is expected to show
  // the item's name, "Region".
  column(4)->setProperty("Hidden", rt::Value::logical(true));
  cntpreview preview(nullptr, e);
  preview.resize(750, 400);
  preview.Requery(request);
  // Stands for the refresh timer running out, so the test need not wait for it before the sample's
  // rows are there.
  emit preview.tmrRefresh->timer();
  auto* b = dynamic_cast<cntdetail*>(preview.band("Detail"));
  ASSERT_NE(b, nullptr);
  ASSERT_NE(preview.sample().rows(), nullptr);
  std::vector<std::string> shown;
  // Trimmed because numbers can be padded to their column's width. The value 99.5 comes out as
  // "99.50", with the two decimals its column declares.
  for (int i = 1; i <= 4; ++i) shown.push_back(std::string(rt::chars::trim(b->itemLabel(i)->Caption())));
  EXPECT_EQ(shown, (std::vector<std::string>{"Jones", "99.50", "3", "Region"}))
      << "a hidden column names its item";
  EXPECT_EQ(b->itemLabel(1)->ToolTipText(), "Name");
  // Labels made again for a change that the model does not see (a second-line heading) keep the
  // sample's texts.
  column(2)->setProperty("Line2", rt::Value::logical(true));
  // A null request makes the preview draw the one it already has again, which brings in the
  // changed column.
  preview.Requery(nullptr);
  // A QPointer turns null when its object is deleted, which tells a label that was made again from
  // one that was only given a new text.
  QPointer<ui::lblvxbase> before = b->itemLabel(2);
  column(2)->setProperty("Header1", text("Cost"));
  preview.Requery(nullptr);
  // The labels of the last drawing go once the redraw's event is handled.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(before.isNull()) << "made again";
  EXPECT_EQ(b->headingLabel(2)->Caption(), "Cost");
  EXPECT_EQ(std::string(rt::chars::trim(b->itemLabel(2)->Caption())), "99.50");
  column(2)->setProperty("Line2", rt::Value::logical(false));

  // The page header's headings stand over the first-line labels; the bands below follow the band's
  // height, which a second line makes taller.
  const PreviewBand* header = preview.model().band("PageHeader");
  ASSERT_NE(header, nullptr);
  // Column positions count from 1, so items with a lower number belong to no column and have no
  // label to stand over.
  for (const PreviewItem& it : header->items)
    if (it.column >= 1) {
      EXPECT_EQ(it.x, b->itemLabel(it.column)->x()) << it.column;
    }
  column(3)->setProperty("Line2", rt::Value::logical(true));
  preview.Requery(nullptr);
  EXPECT_GT(b->height(), kDetailHeight);
  // The bottom of a QRect is its last pixel, so 1 leads out of the band and 15 is the gap: a band
  // at y 100 and 60 high ends at 159, and Summary starts at 175.
  EXPECT_EQ(preview.band("Summary")->y(), b->geometry().bottom() + 1 + 15);
  for (const PreviewItem& it : preview.model().band("PageHeader")->items)
    EXPECT_NE(it.column, 3) << "a second-line column has no page-header heading";
}

}  // namespace
}  // namespace workbench
