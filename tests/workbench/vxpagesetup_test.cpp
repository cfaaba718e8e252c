// The Page Setup dialog over the design window: what it opens with, what OK stores in the request and the
// design window, Cancel, a typed spacing out of range, stored codes the lists have not, and the output
// lock; opened from the button bar, after which the form set is re-queried whatever the answer.
#include "workbench/vxpagesetup.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "editorfixture.h"
#include "outputrequests.h"
#include "ui/showmodal.h"
#include "workbench/additem.h"

namespace workbench {
namespace {

using namespace workbench::testing;

// Opens Page Setup over a form set and checks what reaches the request and the design window. A
// test calls opened first, which opens the editor and so provides set, and then dialog, which
// builds Page Setup by name with that set as its argument. Widgets are driven from code, with the
// user-action signals emitted by hand; the last test goes through the button bar and a queued step
// instead.
class PageSetupTest : public EditorTest {
 protected:
  std::shared_ptr<model::orequest> opened(const std::function<void(Row&)>& more = {}) {
    auto r = sales(more);
    // EXPECT rather than ASSERT, since a fatal assertion returns void and cannot stand in a
    // function that returns a value.
    EXPECT_NE(open(r), nullptr);
    return r;
  }
  std::unique_ptr<vxpagesetup> dialog() {
    shell::ObjectArgs args{Value::object(set)};
    return ui::newobjAs<vxpagesetup>("vxpagesetup_rdf", "vxui", args);
  }
};

TEST_F(PageSetupTest, WhatItOpensWithAndWhatOkStores) {
  const struct Case {
    double orientation, spacing;
    // A list row is the stored code less one, so spacing 10 is row 9 and orientation 2 is row 1. A
    // code without a row, such as orientation 0 or 7 or spacing 12, shows as -1.
    int shownOrientation, shownSpacing;
  } cases[] = {{0, 1, -1, 0}, {1, 10, 0, 9}, {2, 4, 1, 3}, {7, 12, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    auto r = opened();
    r->set("Orientation", Value::number(c.orientation));
    r->set("ColumnSpacing", Value::number(c.spacing));
    auto d = dialog();
    ASSERT_NE(d, nullptr) << "vxpagesetup_rdf makes the dialog";
    EXPECT_EQ(d->windowTitle(), "Page Setup");
    EXPECT_EQ(d->oRequest, r);
    EXPECT_EQ(d->cboOrientation->currentIndex(), c.shownOrientation);
    EXPECT_EQ(d->cboColSpacing->currentIndex(), c.shownSpacing);
    d->cmdOK->click();
    EXPECT_EQ(d->oForm, nullptr) << "the form set is let go";
    // Storing row plus one without regard to -1 would turn orientation 7 into 0 here.
    EXPECT_EQ(r->number("Orientation"), c.orientation) << "untouched lists keep their values";
    EXPECT_EQ(r->number("ColumnSpacing"), c.spacing);
    set->Release();
  }

  auto r = opened();
  auto d = dialog();
  d->cboOrientation->setCurrentIndex(1);
  // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test raises it
  // itself.
  emit d->cboOrientation->activated(1);
  d->chkNoIndent->setChecked(false);
  d->chkAutoSize->setChecked(true);
  d->chkAutoLine2->setChecked(true);
  d->cboColSpacing->lineEdit()->setText("25");
  // setText does not emit editingFinished either; on this signal the typed 25 drops to 10, the top
  // of the range.
  emit d->cboColSpacing->lineEdit()->editingFinished();
  EXPECT_EQ(d->cboColSpacing->currentText(), "10") << "the nearest allowed spacing";
  d->cmdOK->click();
  EXPECT_EQ(r->number("Orientation"), 2);
  EXPECT_EQ(r->number("ColumnSpacing"), 10);
  EXPECT_FALSE(r->flag("IndentGroups"));
  EXPECT_TRUE(r->flag("FitToPage"));
  EXPECT_TRUE(set->Form1()->AutoSecondLine());
  EXPECT_TRUE(set->AutoSecondLine);
  // The Data Items tab then puts an overflowing item on the second line without asking.
  r->set("Orientation", Value::number(1));
  // OK has just set FitToPage, so it is cleared to make the item overflow again. The question
  // would answer CANCEL, so Line2 can come only from the second-line setting.
  r->set("FitToPage", Value::logical(false));
  bool asked = false;
  const OversizedQuestion ask = [&](const rt::ObjectRef&) {
    asked = true;
    return Value::text("CANCEL");
  };
  bool second = set->AutoSecondLine;
  EXPECT_EQ(placeOverflow(*r, second, ask), Placement::Line2);
  EXPECT_FALSE(asked);
  ui::testing::shoot(*d, "page-setup");
}

TEST_F(PageSetupTest, CancelAndTheLockChangeNothing) {
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    if (locked) {
      // The locked pass runs last, so these settings do not reach the unlocked one.
      app->addProperty("UserLogon", text("BOB"));
      shell::setSetting("pf_user", text("BOB"), false);
    }
    auto r = opened([&](Row& row) { put(row, "rq_lockout", flag(locked)); });
    r->set("Orientation", Value::number(1));
    const double spacing = r->number("ColumnSpacing");
    const bool indent = r->flag("IndentGroups");
    auto d = dialog();
    EXPECT_EQ(d->cmdOK->isEnabled(), !locked);
    d->cboOrientation->setCurrentIndex(1);
    emit d->cboOrientation->activated(1);
    d->cboColSpacing->setCurrentIndex(5);
    // Flipped rather than set, so that the box differs from whatever state it opened with.
    d->chkNoIndent->setChecked(!d->chkNoIndent->isChecked());
    d->chkAutoSize->setChecked(true);
    d->chkAutoLine2->setChecked(true);
    // Clicking a disabled button does nothing in Qt, so the locked pass calls ApplyChanges
    // directly to reach the code behind OK.
    if (locked) d->ApplyChanges();  // even a forced OK writes nothing under the lock
    else d->cmdCancel->click();
    EXPECT_EQ(r->number("Orientation"), 1);
    EXPECT_EQ(r->number("ColumnSpacing"), spacing);
    EXPECT_EQ(r->flag("IndentGroups"), indent);
    EXPECT_FALSE(r->flag("FitToPage"));
    EXPECT_FALSE(set->Form1()->AutoSecondLine());
    set->Release();
  }
}

TEST_F(PageSetupTest, TheButtonBarOpensIt) {
  auto r = opened();
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok);
    ui::queueFormStep([ok](QDialog& form) {
      auto& d = dynamic_cast<vxpagesetup&>(form);
      d.cboOrientation->setCurrentIndex(1);
      emit d.cboOrientation->activated(1);
      (ok ? d.cmdOK : d.cmdCancel)->click();
    });
    // The OK pass leaves 2 in the same request, so without this reset the Cancel pass could not
    // show that 0 is kept.
    r->set("Orientation", Value::number(0));
    ASSERT_TRUE(bar().click("cmdSetup"));
    EXPECT_EQ(ui::pendingFormSteps(), 0u);
    EXPECT_EQ(r->number("Orientation"), ok ? 2 : 0);
    EXPECT_FALSE(said("not available"));
  }
}

}  // namespace
}  // namespace workbench
