// The template style picker: one style without a window, Cancel and Edit with the shared get_opt, entries
// that may not be chosen, the window made through the form library, and the font dialog form.

#include "layout/vxgetsty.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include "../ui/uitest.h"
#include "genfixture.h"
#include "layout/vxgetstyform.h"
#include "ui/qthost.h"

namespace layout {
namespace {

using namespace layout::testing;

// Exercises vxgetsty, which turns a list of template styles into one chosen name, first through a
// callback that drives the StylePickerForm logic and then through the real window of an offscreen
// application. The fixture gives a fresh runtime a QtHost and a message cursor, and `several`
// supplies four styles, the third of which starts with a backslash and may not be chosen. The
// choice comes back as the returned string, and the way the picker was left as the get_opt
// setting.
class StylePicker : public ::testing::Test {
 protected:
  StylePicker() {
    t->setHost(host);
    rt::session().createCursor("VXMSGSVC", fieldsOf(systables::messageTable()));
  }
  // Members are built in this order, so the application exists before the runtime and the Qt host.
  QApplication& app = ui::testing::offscreenApp();
  rt::TestRuntime t;
  std::shared_ptr<ui::QtHost> host = std::make_shared<ui::QtHost>();
  StyleLister several = [] {
    return std::vector<std::string>{"Default (Presentation)", "Presentation", "\\Character", "Ledger"};
  };
};

TEST_F(StylePicker, OneStyleNeedsNoWindow) {
  bool shown = false;
  EXPECT_EQ(vxgetsty("FRX", [] { return std::vector<std::string>{"Ledger"}; }, [&](StylePickerForm&) { shown = true; }),
            "Ledger");
  EXPECT_FALSE(shown);
}

TEST_F(StylePicker, CancelForgetsTheChoiceAndEditKeepsIt) {
  struct Case {
    const char* kind;
    bool edit;
    const char* result;
    const char* option;
    const char* caption;
  } cases[] = {{"FRX", false, "", "CANCEL", " Edit the Report Template "},
               {"LBX", true, "Ledger", "OK", " Edit the Label Template "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string result = vxgetsty(c.kind, several, [&](StylePickerForm& f) {
      EXPECT_EQ(f.caption(), c.caption);
      EXPECT_EQ(f.chosen(), 1u);
      f.choose(3);  // an entry that may not be chosen is refused
      EXPECT_EQ(f.chosen(), 1u);
      // Entry 4 is Ledger. Both cases leave with the same choice made, so only the closing call
      // decides between "" and "Ledger".
      f.choose(4);
      c.edit ? f.edit() : f.cancel();
    });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(shell::textSetting("get_opt"), c.option);
  }
}

TEST_F(StylePicker, WindowListsTheStylesAndEscCancels) {
  ui::testing::whenModal([](QWidget* up) {
    auto* w = dynamic_cast<vxgetstyform*>(up);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->list()->count(), 4);
    EXPECT_EQ(w->list()->currentRow(), 0);
    // The leading backslash is a mark and is not shown. Rows count from 0 here, while choose() and
    // chosen() count from 1, so row 2 is entry 3.
    EXPECT_EQ(w->list()->item(2)->text(), "Character");
    EXPECT_FALSE(w->list()->item(2)->flags() & Qt::ItemIsEnabled);
    w->list()->setCurrentRow(1);
    ui::testing::shoot(*w, "template-style");
    w->editButton()->click();
  });
  EXPECT_EQ(vxgetsty("FRX", several), "Presentation");

  ui::testing::whenModal([](QWidget* up) {
    auto* w = dynamic_cast<vxgetstyform*>(up);
    ASSERT_NE(w, nullptr);
    // Moves to Ledger first, so the empty result below shows that Esc drops a choice already made.
    w->list()->setCurrentRow(3);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  });
  EXPECT_EQ(vxgetsty("FRX", several), "");
  EXPECT_EQ(shell::textSetting("get_opt"), "CANCEL");
}

TEST_F(StylePicker, FontFormAnswersTheDialogsDescription) {
  ui::testing::whenModal([](QWidget* up) {
    ASSERT_NE(up, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(up, &press);
  });
  // Esc is reported as the word Cancel here, whereas vxgetsty returns an empty string.
  EXPECT_EQ(vxgetfontForm("Arial", 10, "B", 0), "Cancel");
}

}  // namespace
}  // namespace layout
