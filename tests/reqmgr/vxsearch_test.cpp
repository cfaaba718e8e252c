// The "Find Requests" dialog made by class name: its answers for the text and the days, days typed past
// the spin range held to it, Cancel, and the window's frame classes made by name.

#include "reqmgr/vxsearch.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include "../ui/uitest.h"
#include "reqmgr/sunkenbox.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"

namespace reqmgr {
namespace {

TEST(FindDialog, AnswersTheTextOrTheDaysHeldToTheirRange) {
  ui::testing::offscreenApp();
  struct Case {
    bool days;
    const char* typed;  // the text, or the days as typed into the spinner
    const char* result;
  } cases[] = {{false, "Sales", "Sales"}, {false, "", ""},          {true, "30", "{DATE}30"},
               {true, "0", "{DATE}1"},    {true, "400", "{DATE}365"}, {true, "7", "{DATE}7"}};
  for (const Case& c : cases) {
    std::unique_ptr<vxsearch> d = ui::newobjAs<vxsearch>("vxsearch", "rmxlib");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Find Requests");
    EXPECT_FALSE(d->txtDays->isEnabled()) << "the text option is chosen at first";
    if (c.days) {
      d->optDays->setChecked(true);
      EXPECT_TRUE(d->txtDays->isEnabled());
      EXPECT_FALSE(d->txtSearch->isEnabled());
      d->txtDays->findChild<QLineEdit*>()->setText(c.typed);  // as typed, past the validator
    } else {
      d->txtSearch->setText(c.typed);
    }
    d->cmdOK->click();
    EXPECT_EQ(d->cresult, c.result) << c.typed;
  }
  std::unique_ptr<vxsearch> d = ui::newobjAs<vxsearch>("vxsearch", "rmxlib");
  d->txtSearch->setText("Sales");
  d->cmdCancel->click();
  EXPECT_EQ(d->cresult, "");
  ui::testing::shoot(*d, "find-requests");

  for (const char* frame : {"sunkenbox", "cntlayout2x2", "cntlayout1x2"})
    EXPECT_NE(ui::newobjAs<QFrame>(frame, "rmxlib"), nullptr) << frame;
}

}  // namespace
}  // namespace reqmgr
