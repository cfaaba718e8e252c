// The grouping options window offscreen: made by class name with its page and reached through the
// editor's dispatcher, driven from the keyboard only, the groups warning of the window-placement hook
// while the window runs, and its picture.

#include "editor/vxreqcalwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QRadioButton>

#include "../ui/uitest.h"
#include "calcfixture.h"
#include "windowdriving.h"
#include "editor/edtbutton.h"
#include "runtime/runtime.h"
#include "shell/charwin.h"
#include "shell/windows.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"

namespace editor {
namespace {

using namespace editor::testing;
using windows::sprreqcal;
using windows::vxreqcal;

class CalcOptionsWindowTest : public CalcFixture {
 protected:
  CalcOptionsWindowTest() {
    ui::testing::offscreenApp();
    editedByItsOwner();
    set("rq_desc", txt("Cars sold"));
    set("ed_optbtn", txt(""));
    screen = std::make_shared<MessageRecordingHost>();
    t->setHost(screen);
  }
  // One visit of the window with `play` acting on it once it is up.
  void visit(std::function<void(vxreqcal&)> play) { visitModal<vxreqcal>([] { editor::vxreqcal(); }, play); }
  static std::vector<std::string> shownLines(QListWidget* list) {
    std::vector<std::string> out;
    for (int i = 0; i < list->count(); ++i) out.push_back(list->item(i)->text().toStdString());
    return out;
  }
  std::shared_ptr<MessageRecordingHost> screen;
};

TEST_F(CalcOptionsWindowTest, MadeByClassNameWithItsPageAndReachedByTheDispatcher) {
  auto frame = t->names().pushFrame();
  auto logic = std::make_shared<CalcOptionsForm>();
  shell::ObjectArgs args{rt::Value::object(logic)};
  auto form = std::dynamic_pointer_cast<ui::DialogForm>(shell::makeForm("vxreqcal_rdf", "vxformsrdf", args));
  ASSERT_TRUE(form);
  auto* w = dynamic_cast<vxreqcal*>(form->dialog());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle().toStdString(), " Grouping Options for Request CARS - Cars sold ");
  sprreqcal& p = *w->sprReqCal;
  EXPECT_EQ(p.objectName().toStdString(), "sprReqCal");
  // The break lines' corners and bars are in the list's font, and the hidden fields stay out of view.
  const QFontMetrics metrics(p.lstSelected->font());
  for (char32_t c : {U'\u2554', U'\u2550', U'\u2557'}) EXPECT_TRUE(metrics.inFontUcs4(c));
  EXPECT_TRUE(QFontInfo(p.lstSelected->font()).fixedPitch());
  ASSERT_GT(p.lstSelected->count(), 0);
  EXPECT_EQ(p.lstSelected->item(0)->text().size(), 34);
  EXPECT_EQ(p.lstSelected->item(0)->data(Qt::UserRole).toString().size(), 34 + 80);
  EXPECT_EQ(sprreqcal::options(p.opgAvailable)[0]->text().toStdString(), "&In Request");
  EXPECT_EQ(p.cmdStdDev->shortcut(), QKeySequence(Qt::ALT | Qt::Key_D));
  logic->finish();

  // The SORT OPTIONS verb of the editor opens it.
  bool met = false;
  ui::testing::whenModalIs<vxreqcal>([&](vxreqcal& opened) {
    met = true;
    opened.sprReqCal->cmdCancel->click();
  });
  set("ed_optbtn", txt("SORT OPTIONS"));
  edt_button();
  EXPECT_TRUE(met);
}

TEST_F(CalcOptionsWindowTest, FromTheKeyboardOnlyAFormatIsAddedMovedAndKept) {
  visit([](vxreqcal& w) {
    sprreqcal& p = *w.sprReqCal;
    const std::vector<QRadioButton*> views = sprreqcal::options(p.opgOptionType);
    ASSERT_TRUE(tabTo(w, views[0]));
    key(w, Qt::Key_Down);  // Formatting
    ASSERT_EQ(w.logic().view(), CalcOptionsForm::c_formats);
    ASSERT_TRUE(tabTo(w, p.lstAvailable));
    key(w, Qt::Key_Return);  // "New page" to Make, the highlighted group
    ASSERT_TRUE(tabTo(w, p.lstSelected));
    key(w, Qt::Key_Down, Qt::ControlModifier);  // below Make's New page
    key(w, Qt::Key_Down, Qt::ControlModifier);  // below Region's break line
    ASSERT_TRUE(tabTo(w, p.cmdOK));
    key(w, Qt::Key_Return);
  });
  EXPECT_EQ(formList(), (Strings{"Make|-1", "New page|0", "Region|-1", "New page|0", std::string(kLinesOption) + "|5",
                                 "Repeat hdr if grp continues|0", "#Grand Totals#|-1", "New page|0"}));
  EXPECT_TRUE(values.flag("ed_change"));
}

TEST_F(CalcOptionsWindowTest, TheGroupsWarningAnswersThePlacementHookWhileTheWindowRuns) {
  std::vector<std::string> formerHook;
  rt::current().get<shell::OpenWindows>().onDisplay = [&formerHook](const std::string& w) {
    formerHook.push_back(w);
  };
  set("out_type", txt("XLS-Sheet"));
  visit([this](vxreqcal& w) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_FALSE(screen->messages.empty());
    EXPECT_NE(screen->messages.back().find("Groups may not be supported by the XLS-Sheet output"), std::string::npos);
    w.sprReqCal->cmdCancel->click();
  });
  EXPECT_TRUE(formerHook.empty());
  shell::OnWndDisplay("vxother");
  EXPECT_EQ(formerHook, std::vector<std::string>{"vxother"});

  // A report output has no warning.
  screen->messages.clear();
  set("out_type", txt("Report-Columns"));
  visit([](vxreqcal& w) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    w.close();
  });
  EXPECT_TRUE(screen->messages.empty());
}

TEST_F(CalcOptionsWindowTest, ThePicture) {
  visit([](vxreqcal& w) {
    sprreqcal& p = *w.sprReqCal;
    EXPECT_EQ(shownLines(p.lstSelected).size(), 7u);
    p.lstSelected->setFocus();
    p.lstSelected->setCurrentRow(1);
    ui::testing::shoot(w, "calculation-options");
    p.cmdCancel->click();
  });
}

}  // namespace
}  // namespace editor
