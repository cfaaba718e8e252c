// The "Page Width Exceeded" dialog opened as the openers open it, through ui::vxoversized.
#include "workbench/vxoversized.h"

#include <gtest/gtest.h>

#include <functional>

#include "../model/requestfixture.h"
#include "../ui/uitest.h"
#include "ui/basecontrols.h"
#include "ui/showmodal.h"

namespace workbench {
namespace {

using model::testing::RequestFixture;

// Runs the dialog through its modal opener and compares the returned string with the boxes that
// were ticked. The fixture makes the offscreen application before any widget is built, then stores
// a request and loads it for the test. Each case sets the request, queues a step that works the
// dialog while the opener blocks, and reads the answer when the opener returns.
class OversizedTest : public RequestFixture {
 protected:
  OversizedTest() {
    ui::testing::offscreenApp();
    requests({{{"rq_name", model::testing::text("WIDE")}}});
    request = load();
  }
  std::shared_ptr<model::orequest> request;
};

TEST_F(OversizedTest, TheAnswerJoinsTheTickedBoxes) {
  struct Case {
    const char* what;
    double orientation;
    bool fitToPage;
    std::function<void(vxoversized&)> step;  // empty: closed with the close box
    const char* answer;
  } cases[] = {
      {"OK unchanged", 0, false, [](vxoversized& d) { d.cmdOK->click(); }, "LANDSCAPE"},
      {"all three", 0, false,
       [](vxoversized& d) {
         // The parts are joined without a separator in a fixed order. LANDSCAPE appears although
         // this step never ticks it, because that box starts ticked at Orientation 0.
         d.chkAutoSize->setChecked(true);
         d.chkSecondLine->setChecked(true);
         d.cmdOK->click();
       },
       "AUTOSIZELANDSCAPELINE2"},
      {"none", 0, false,
       [](vxoversized& d) {
         d.chkLandscape->setChecked(false);
         d.cmdOK->click();
       },
       ""},
      {"close box", 0, false, {}, "Cancel"},
      {"Cancel after ticking", 0, false,
       [](vxoversized& d) {
         d.chkAutoSize->setChecked(true);
         d.cmdCancel->click();
       },
       "Cancel"},
      {"fit to page: autosize fixed and counted", 0, true,
       [](vxoversized& d) {
         EXPECT_FALSE(d.chkAutoSize->isEnabled());
         EXPECT_TRUE(d.chkAutoSize->isChecked());
         EXPECT_TRUE(d.chkLandscape->isEnabled());
         d.chkLandscape->setChecked(false);
         d.cmdOK->click();
       },
       "AUTOSIZE"},
      {"already landscape", 2, false,
       [](vxoversized& d) {
         EXPECT_FALSE(d.chkLandscape->isEnabled());
         EXPECT_TRUE(d.chkAutoSize->isEnabled());
         EXPECT_FALSE(d.chkAutoSize->isChecked());
         d.cmdOK->click();
       },
       "LANDSCAPE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one request, so both values are set on every pass; a value left over would
    // change which boxes open ticked or disabled.
    request->set("Orientation", rt::Value::number(c.orientation));
    request->set("FitToPage", rt::Value::logical(c.fitToPage));
    std::string response;
    if (c.step)
      ui::queueFormStep([&](QDialog& form) {
        auto& d = dynamic_cast<vxoversized&>(form);
        c.step(d);
        // Copied while the dialog is open, because the opener hands back only its answer and not
        // the dialog.
        response = d.cResponse;
      });
    EXPECT_EQ(ui::vxoversized(request), c.answer);
    if (c.step) {
      EXPECT_EQ(response, c.answer) << "cResponse";
    }
    EXPECT_EQ(ui::pendingFormSteps(), 0u);
  }
  EXPECT_EQ(request->number("Orientation"), 2) << "the dialog changes nothing itself";
}

TEST_F(OversizedTest, LooksRight) {
  // Built without the opener, so cResponse shows its value before any button is pressed.
  vxoversized d(request);
  EXPECT_EQ(d.windowTitle().toStdString(), "Page Width Exceeded");
  EXPECT_EQ(d.vxhelpno.asNumber(), 275);
  EXPECT_EQ(d.cResponse, "Cancel");
  ui::testing::shoot(d, "page-width-exceeded");
}

}  // namespace
}  // namespace workbench
