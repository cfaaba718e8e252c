// The label panel of the Output tab: the template, orientation and paper a labels request opens with,
// what a change stores (only lists with a selection, paper as the paper table's code), the template
// list filled once, and the output lock.

#include "workbench/cntoptlabels.h"

#include <gtest/gtest.h>

#include "../ui/uitest.h"
#include "model/styles.h"
#include "summaryrequests.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"

namespace workbench {
namespace {

using model::testing::text;

// Holds a labels request with the template Presentation. The lists store in three ways: the
// template by its name, the orientation by its row number and the paper by a code of its own.
class LabelOptionsPanelTest : public summarytest::SummaryFixture {
 protected:
  LabelOptionsPanelTest() {
    ui::testing::offscreenApp();
    request = portraitColumns();
    request->set("RequestType", text("Labels"));
    request->set("OutputType", text("Labels"));
    request->setStyle(text("Presentation"));
  }
  std::unique_ptr<cntoptlabels> panel() {
    auto made = ui::newobjAs<cntoptlabels>("cntoptlabels_rdf", "vxui");
    EXPECT_NE(made, nullptr) << "cntoptlabels_rdf makes the panel";
    if (!made) return nullptr;
    // Hooked up ahead of Requery, so that loading counts too if it reports a change.
    made->windowChanged = [this] { ++changes; };
    made->Requery(request);
    return made;
  }
  // The user picks a row of a list.
  static void pick(ui::vxcombobox* box, int row) {
    // Moving the index does not send activated, so the helper sends it as a user's choice would.
    box->setCurrentIndex(row);
    emit box->activated(row);
  }
  static std::string shown(const ui::vxcombobox* box) { return box->currentText().toStdString(); }

  std::shared_ptr<model::orequest> request;
  int changes = 0;
};

TEST_F(LabelOptionsPanelTest, TheListsShowAndStoreTheRequestsValues) {
  request->set("PaperSize", rt::Value::number(5));
  request->set("Orientation", rt::Value::number(0));
  auto p = panel();
  EXPECT_EQ(shown(p->cboStyle), "Presentation");
  EXPECT_EQ(shown(p->cboOrientation), "Automatic");
  EXPECT_EQ(shown(p->cboPaper), "Legal") << "paper code 5 of the paper table";
  EXPECT_EQ(p->GetOutputType("Labels"), "Labels");

  // Only the template changes here. The paper must keep its code 5 and must not be replaced by the
  // row it has in the list.
  pick(p->cboStyle, 1);
  EXPECT_EQ(request->text("Style"), "Character Draft");
  EXPECT_EQ(request->number("PaperSize"), 5) << "the paper stays";
  // For the orientation, row and stored number are the same: 0 is "Automatic" and 2 is
  // "Landscape".
  pick(p->cboOrientation, 2);
  EXPECT_EQ(request->number("Orientation"), 2) << "Landscape";
  // The paper is stored by code, so row 0 gives 1.
  pick(p->cboPaper, 0);
  EXPECT_EQ(request->number("PaperSize"), 1) << "Letter";
  EXPECT_EQ(changes, 3) << "each change redraws";

  // A second panel over the same request shows that the changes were stored and not just
  // displayed.
  auto again = panel();
  EXPECT_EQ(shown(again->cboStyle), "Character Draft");
  EXPECT_EQ(shown(again->cboOrientation), "Landscape");
  EXPECT_EQ(shown(again->cboPaper), "Letter");
}

TEST_F(LabelOptionsPanelTest, AValueTheListsLackShowsNoSelectionAndIsKept) {
  // Three of the rows have one value that its list lacks, and the other two lists must still show
  // theirs. Paper 0 is different: it counts as not chosen yet and opens on Letter.
  struct Case {
    const char* what;
    const char* style;
    double orientation, paper;
    bool styleShown, orientationShown, paperShown;
  } cases[] = {
      {"a style not in the list", "Gone Style", 1, 1, false, true, true},
      {"another paper (A4)", "Presentation", 1, 9, true, true, false},
      {"no paper yet shows Letter", "Presentation", 1, 0, true, true, true},
      {"an orientation out of range", "Presentation", 7, 1, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    request->set("Style", text(c.style));
    request->set("Orientation", rt::Value::number(c.orientation));
    request->set("PaperSize", rt::Value::number(c.paper));
    auto p = panel();
    EXPECT_EQ(p->cboStyle->currentIndex() >= 0, c.styleShown);
    EXPECT_EQ(p->cboOrientation->currentIndex() >= 0, c.orientationShown);
    EXPECT_EQ(p->cboPaper->currentIndex() >= 0, c.paperShown);
    // A change in another list writes no empty style, orientation -1 or paper 0.
    p->ApplyChanges();
    EXPECT_EQ(request->text("Style"), c.style);
    EXPECT_EQ(request->number("Orientation"), c.orientation);
    // Letter has code 1, so the row that started with 0 ends with 1. The A4 code 9 has no
    // selection to store and stays 9.
    if (c.paperShown) {
      EXPECT_EQ(request->number("PaperSize"), 1);
    } else {
      EXPECT_EQ(request->number("PaperSize"), c.paper);
    }
  }
}

TEST_F(LabelOptionsPanelTest, TheTemplateListIsFilledOncePerPanel) {
  auto p = panel();
  ASSERT_EQ(p->cboStyle->count(), 2);
  // A style added to the collection later is not listed by this panel.
  rt::WorkArea& styles = *rt::session().find("_VXSTYLES");
  styles.appendBlank();
  styles.replace("style_name", text("Later"));
  styles.replace("windows", rt::Value::logical(true));
  app->loadstyles();
  // The list had two rows before the new style came in, so a refill on this second load would show
  // in the count.
  p->Requery(request);
  EXPECT_EQ(p->cboStyle->count(), 2);
  EXPECT_EQ(shown(p->cboStyle), "Presentation");
}

TEST_F(LabelOptionsPanelTest, KeysAndTheOutputLock) {
  auto p = panel();
  // Only the first entry names std::pair. The element type is deduced from it, and the two braced
  // entries after it are converted to that type.
  for (auto [caption, box] : {std::pair{p->lblStyle, p->cboStyle}, {p->lblOrientation, p->cboOrientation},
                              {p->lblPaper, p->cboPaper}}) {
    EXPECT_EQ(caption->buddy(), box) << "the access key reaches the list";
    EXPECT_TRUE(caption->text().contains('&'));
    EXPECT_EQ(box->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
  }
  // Walks the widgets between the two lists in the focus chain. None of them may take Tab, or the
  // user would stop there on the way.
  for (QWidget* w = p->cboStyle->nextInFocusChain(); w != p->cboOrientation; w = w->nextInFocusChain())
    EXPECT_FALSE(w->focusPolicy() & Qt::TabFocus) << "Tab goes from the template to the orientation";
  // Another user under the owner's output lock changes nothing.
  request->set("LockOutput", rt::Value::logical(true));
  set("pf_user", text("BOB"));
  // The panel was opened before the lock was set, so it loads the request again under the new
  // user.
  p->Requery(request);
  // A signal sent by code arrives even if the box is disabled, so the pick reaches the panel's
  // logic, which has to leave the stored 1 in place.
  pick(p->cboOrientation, 2);
  EXPECT_EQ(request->number("Orientation"), 1);
}

}  // namespace
}  // namespace workbench
