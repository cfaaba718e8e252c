// The Sort Options window offscreen: made by class name with its page and reached through the editor's
// dispatcher, driven from the keyboard only, the grouping options opened over committed sorts, and its
// picture.

#include "editor/vxreqsrtwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QRadioButton>
#include <filesystem>

#include "../ui/uitest.h"
#include "editor/edtbutton.h"
#include "editor/vxreqcalwindow.h"
#include "sortfixture.h"
#include "ui/shellforms.h"
#include "windowdriving.h"

namespace editor {
namespace {

using namespace editor::testing;
using windows::sprreqsrt;
using windows::vxreqsrt;

// Plays the real dialog without a screen. A modal window blocks its caller, so the steps to play
// are handed over first and run once the window is up; they have to end the window, or the call
// would not return. Afterwards the tests read the editing's values to see what was committed and
// what was dropped.
class SortOptionsWindowTest : public SortFixture {
 protected:
  SortOptionsWindowTest() {
    // Qt needs its application object before the first widget is made, so this comes first.
    ui::testing::offscreenApp();
    editedByOwner();
    set("vx_seclvl", txt("*"));
    set("pf_ditemok", yes(true));
    screen = std::make_shared<MessageRecordingHost>();
    t->setHost(screen);
  }
  void visit(std::function<void(vxreqsrt&)> play) { visitModal<vxreqsrt>([] { editor::vxreqsrt(); }, play); }
  std::shared_ptr<MessageRecordingHost> screen;
};

TEST_F(SortOptionsWindowTest, MadeByClassNameWithItsPageAndReachedByTheDispatcher) {
  auto frame = t->names().pushFrame();
  auto logic = std::make_shared<SortOptionsForm>();
  // The window gets its logic object from outside, so the test can end it through the same pointer
  // without clicking a button.
  shell::ObjectArgs args{rt::Value::object(logic)};
  auto form = std::dynamic_pointer_cast<ui::DialogForm>(shell::makeForm("vxreqsrt_rdf", "vxformsrdf", args));
  ASSERT_TRUE(form);
  auto* w = dynamic_cast<vxreqsrt*>(form->dialog());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle().toStdString(), " Sort + Group for Request CARS ");
  sprreqsrt& p = *w->sprReqSrt;
  EXPECT_EQ(p.objectName().toStdString(), "sprReqSrt");
  EXPECT_TRUE(p.cmdDictionary->isHidden()) << "the dictionary editor is not installed here";
  EXPECT_EQ(windows::sprreqcal::options(p.opgDisplay)[0]->text().toStdString(), "&In Request");
  EXPECT_EQ(p.cmdGroup->shortcut(), QKeySequence(Qt::ALT | Qt::Key_G));
  // item() counts from 0, so this is the second sort. The name is padded to put Grp at column 33,
  // which lines up the marks in the list.
  EXPECT_EQ(p.lstSelected->item(1)->text().toStdString(), "(D) Region                       Grp");
  logic->cancel();
  logic->finish();

  // The SORT verb of the editor opens it.
  bool met = false;
  // Set up before edt_button(), which does not return until the window closes. met stays false if
  // the verb opened nothing.
  ui::testing::whenModalIs<vxreqsrt>([&](vxreqsrt& opened) {
    met = true;
    opened.sprReqSrt->cmdCancel->click();
  });
  set("ed_optbtn", txt("SORT"));
  edt_button();
  EXPECT_TRUE(met);
}

TEST_F(SortOptionsWindowTest, FromTheKeyboardOnlyTwoSortsAreAddedGroupedAndMoved) {
  stored({}, {{"Price", ""}, {"Region", ""}, {"Price", "Sum"}});
  visit([](vxreqsrt& w) {
    sprreqsrt& p = *w.sprReqSrt;
    ASSERT_TRUE(tabTo(w, p.lstAvailable));
    key(w, Qt::Key_Return);  // Price
    key(w, Qt::Key_Return);  // Region, now first
    ASSERT_TRUE(tabTo(w, p.cmdGroup));
    key(w, Qt::Key_Space);  // groups Region, the current line
    ASSERT_TRUE(tabTo(w, p.lstSelected));
    // Moves the current line, Region, above Price. The group mark has to go along, as the checks
    // on elements 1 and 2 show.
    key(w, Qt::Key_Up, Qt::ControlModifier);
    ASSERT_TRUE(tabTo(w, p.cmdOK));
    key(w, Qt::Key_Return);
  });
  EXPECT_EQ(texts("srt_key"), (Strings{"Region", "Price"}));
  EXPECT_TRUE(values.element("srt_grp", 1).asLogical());
  EXPECT_FALSE(values.element("srt_grp", 2).asLogical());
  EXPECT_TRUE(values.flag("ed_change"));
  EXPECT_FALSE(values.flag("rq_noclose"));
}

TEST_F(SortOptionsWindowTest, TheCloseBoxAndEscActAsCancel) {
  for (const char* ending : {"close box", "Esc"}) {
    for (bool fromManager : {false, true}) {
      SCOPED_TRACE(std::string(ending) + (fromManager ? " from the manager" : ""));
      stored({{"Price", "A", false}}, {{"Price", ""}, {"Region", ""}, {"Price", "Sum"}});
      set("rq_reqmgr", yes(fromManager));
      set("ed_change", yes(false));
      set("ed_optbtn", txt("SORT"));
      const std::string before = t->names().saveGroup("srt_*");
      visit([ending](vxreqsrt& w) {
        w.sprReqSrt->lstAvailable->setFocus();
        // Adds a sort, so there is something to lose; an untouched window would pass even if the
        // ending saved.
        key(w, Qt::Key_Return);
        if (std::string(ending) == "Esc")
          key(w, Qt::Key_Escape);
        else
          w.close();
      });
      EXPECT_EQ(t->names().saveGroup("srt_*"), before);
      EXPECT_FALSE(values.flag("ed_change"));
      EXPECT_FALSE(values.flag("rq_reqmgr")) << "the way back to the manager does not save";
      EXPECT_EQ(values.text("ed_optbtn"), fromManager ? "REQMGR" : "SORT");
    }
  }
}

TEST_F(SortOptionsWindowTest, OptionsOpensTheGroupingOptionsOverTheCommittedSortsAndThePicture) {
  stored({{"Price", "A", false}}, {{"Price", ""}, {"Region", ""}, {"Price", "Sum"}});
  visit([this](vxreqsrt& w) {
    sprreqsrt& p = *w.sprReqSrt;
    p.lstAvailable->setFocus();
    // Price is sorted already and not offered, so row 0 is Region.
    p.lstAvailable->setCurrentRow(0);  // Region
    key(w, Qt::Key_Return);
    p.cmdGroup->click();
    std::vector<std::string> seen;
    ui::testing::whenModalIs<windows::vxreqcal>([&](windows::vxreqcal& options) {
      // Read while the grouping options are open, since afterwards it could not tell a commit
      // before the opening from a later one.
      seen = texts("srt_key");
      options.sprReqCal->cmdCancel->click();
    });
    p.cmdOptions->click();
    EXPECT_EQ(seen, (Strings{"Price", "Region"})) << "the sorts are committed first";
    EXPECT_EQ(w.focusWidget(), p.lstAvailable);
    // A change after the commit. The Cancel that follows drops the form's state but does not undo
    // what Options committed, so the Region break is still there.
    p.cmdOrder->click();  // Region descending
    ui::testing::shoot(w, "sort-options");
    p.cmdCancel->click();
  });
  EXPECT_EQ(calcBreaks(), (Strings{"Region", "#Grand Totals#"})) << "as the Options commit left them";
}

}  // namespace
}  // namespace editor

namespace editor {
namespace {

using namespace editor::testing;
using windows::sprsrtwiz;
using windows::vxreqsrt;

// With rq_wizard on, the same window comes up with the wizard's page, so these tests reuse visit()
// and the sort fixture.
class SortWizardTest : public SortOptionsWindowTest {
 protected:
  SortWizardTest() {
    set("rq_wizard", yes(true));
    set("rq_wizsav", yes(false));
    set("rq_wizfin", yes(false));
    set("out_type", txt("Report-Columns"));
    set("rq_reqtype", txt("Detail"));
    // The wizard page takes its step picture from BMPS in the test's folder; without the copy the
    // check on imgStep would fail.
    std::filesystem::copy(std::filesystem::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS", dir.file("BMPS"));
  }
};

TEST_F(SortWizardTest, TheWizardPageCommitsTheSortsOnNextAndBackAndShowsOneHelp) {
  for (auto [press, verb] : {std::pair{"Next", "OUTPUT"}, {"Back", "FILTER"}}) {
    SCOPED_TRACE(press);
    stored({}, {{"Price", ""}, {"Region", ""}, {"Price", "Sum"}});
    set("ed_optbtn", txt("SORT"));
    set("ed_change", yes(false));
    // press is copied into a string for the lambda, so the comparisons inside compare text and not
    // pointers.
    visit([press = std::string(press)](vxreqsrt& w) {
      auto* page = qobject_cast<sprsrtwiz*>(w.sprReqSrt);
      ASSERT_TRUE(page) << "the page is sprsrtwiz_rdf";
      EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
      EXPECT_TRUE(page->cmdOK->isHidden() && page->cmdDictionary->isHidden());
      // The wizard page derives from the ordinary one, which has Help and Cancel too; a count of 1
      // shows that the two sets of buttons do not pile up.
      EXPECT_EQ(page->findChildren<QPushButton*>("cmdHelp").size(), 1);
      EXPECT_EQ(page->findChildren<QPushButton*>("cmdCancel").size(), 1);
      EXPECT_EQ(page->frame->lblStepDesc->text().toStdString(), "Specify the Sort Order and Output Grouping");
      EXPECT_EQ(page->frame->cboSelector->currentIndex(), 3);
      EXPECT_FALSE(page->frame->imgStep->pixmap().isNull()) << "wizsort.bmp is shipped";
      EXPECT_TRUE(page->frame->cmdNext->isEnabled() && page->frame->cmdFinish->isEnabled());
      EXPECT_FALSE(page->frame->cmdPreview->isEnabled());
      w.sprReqSrt->lstAvailable->setFocus();
      key(w, Qt::Key_Return);  // Price
      if (press == "Next") ui::testing::shoot(w, "wizard-sort");
      (press == "Next" ? page->frame->cmdNext : page->frame->cmdBack)->click();
    });
    EXPECT_EQ(values.text("ed_optbtn"), verb);
    // Back commits just as Next does; in the wizard neither direction loses the added sort.
    EXPECT_EQ(texts("srt_key"), Strings{"Price"});
  }

  // After a save in the wizard Cancel is disabled, and Esc does nothing.
  set("rq_wizsav", yes(true));
  set("ed_optbtn", txt("SORT"));
  visit([](vxreqsrt& w) {
    auto* page = qobject_cast<sprsrtwiz*>(w.sprReqSrt);
    EXPECT_FALSE(page->frame->cmdCancel->isEnabled());
    // Esc must leave the window open here. Back then ends it, which the test needs in order to get
    // out of the modal call.
    key(w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    page->frame->cmdBack->click();
  });
}

}  // namespace
}  // namespace editor
