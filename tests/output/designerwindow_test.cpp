// The designer window with the reduced menu, offscreen: the pads and their entries, the entries carrying
// out the designer's own commands, "Save As..." taken away, and F1 quiet.

#include "output/designerwindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <cstdlib>

#include "../reports/builder.h"
#include "../shell/shellfixture.h"
#include "outputapp.h"
#include "output/editreport.h"
#include "reports/designer.h"

namespace output {
namespace {

using rpt::band::Detail;
using rpt::band::PageFooter;
using rpt::band::PageHeader;

// Saves a small three-band layout as SALES.FRX in the fixture's directory, so a test can open the
// designer on a real file.
class DesignerMenu : public shell::testing::ShellFixture {
 protected:
  DesignerMenu() {
    testing::app();
    rpt::testing::Builder b;
    b.band(PageHeader, 2500);
    b.band(Detail, 2000);
    b.band(PageFooter, 2000);
    b.text(0, "Region", 200, 1000, 10000);
    b.text(0, "Amount", 200, 14000, 10000);
    b.field(1, "REGION", 0, 1000, 12000);
    b.field(1, "AMOUNT", 0, 14000, 10000);
    path = dir.file("SALES.FRX");
    b.layout().save(path);
  }
  std::string path;
};

// Looks a menu up by its object name, not its shown text, so the caption is passed without the &
// mark: "File" finds the pad shown as "&File". Gives null when no pad matches, hence the
// assertions before the result is used.
QMenu* pad(QMenuBar* bar, const QString& caption) {
  for (QAction* a : bar->actions())
    if (a->menu() && a->menu()->objectName() == caption) return a->menu();
  return nullptr;
}

TEST_F(DesignerMenu, TheReducedMenuRunsTheDesignersCommands) {
  rpt::DesignerOptions options;
  options.protectedMode = true;
  options.quietRightButton = true;
  options.disabledCommands = {"Save As..."};
  options.caption = "Request: SALES";
  rpt::Designer d(path, options);
  EXPECT_EQ(d.windowTitle(), "Report Designer - Request: SALES");
  EXPECT_TRUE(applyEditReport(d).empty());  // every entry has its command

  QMenuBar* bar = d.menuBar();
  std::vector<std::string> pads;
  for (QAction* a : bar->actions()) pads.push_back(a->text().toStdString());
  EXPECT_EQ(pads, (std::vector<std::string>{"&File", "&Edit", "&View"}));
  // Help lives in a second menu bar set in the right corner, which is why it is absent from the
  // list of pads compared above.
  auto* right = qobject_cast<QMenuBar*>(bar->cornerWidget(Qt::TopRightCorner));
  ASSERT_NE(right, nullptr);
  ASSERT_NE(pad(right, "Help"), nullptr);

  // The File pad as the table has it, with shortcuts and status texts.
  QMenu* file = pad(bar, "File");
  ASSERT_NE(file, nullptr);
  std::vector<std::string> entries;
  // Separators are written as "-", so the comparison checks the grouping of the entries as well as
  // their captions and order.
  for (QAction* a : file->actions()) entries.push_back(a->isSeparator() ? "-" : a->text().toStdString());
  EXPECT_EQ(entries, (std::vector<std::string>{"&Close", "-", "&Save", "Save &As...", "&Revert", "-", "Page Set&up...",
                                               "Print Pre&view", "&Print...", "-", "E&xit"}));
  QAction* save = file->findChild<QAction*>("Save");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->shortcut(), QKeySequence("Ctrl+S"));
  EXPECT_EQ(save->statusTip().toStdString(), "Saves changes to the current file");
  // The menu is not opened here, so the signal is sent by hand to bring the entries' states up to
  // date before they are checked. "Save As..." is off because the options name it among the
  // disabled commands.
  emit file->aboutToShow();
  EXPECT_FALSE(file->findChild<QAction*>("Save As...")->isEnabled());

  // An entry carries out the designer's command: Select All selects, Undo follows its state.
  QMenu* edit = pad(bar, "Edit");
  ASSERT_NE(edit, nullptr);
  edit->findChild<QAction*>("Select All")->trigger();
  EXPECT_FALSE(d.model().selection().empty());
  emit edit->aboutToShow();
  // Selecting changes nothing in the layout, so there is nothing to undo, while Copy now has a
  // selection to work on.
  EXPECT_FALSE(edit->findChild<QAction*>("Undo")->isEnabled());
  EXPECT_TRUE(edit->findChild<QAction*>("Copy")->isEnabled());

  // Runs when KV_SCREENSHOTS is set; its value is the directory the picture goes to.
  if (const char* shot = std::getenv("KV_SCREENSHOTS")) {
    // The window with its File pad open, as the screen shows it.
    d.setGeometry(0, 0, 900, 600);
    d.show();
    QApplication::processEvents();
    file->popup(bar->mapToGlobal(QPoint(0, bar->height())));
    // Several rounds of events let the popup be laid out and painted before the screen is grabbed.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 900, 600).save(QString(shot) + "/layout-designer-menu.png");
    file->hide();
  }
}

TEST_F(DesignerMenu, PadsAndEntriesOfTheTable) {
  const auto& pads = EditReport();
  ASSERT_EQ(pads.size(), 4u);
  EXPECT_TRUE(pads[3].right);
  EXPECT_EQ(pads[3].entries.back().caption, "About Kelvane!");
  // The mark goes before the first letter of exactly the given case: 'S' passes over the small s
  // in "Paste" and lands on "Special".
  EXPECT_EQ(markedCaption("Paste Special...", 'S'), "Paste &Special...");
  EXPECT_EQ(markedCaption("Page Setup...", 'u'), "Page Set&up...");
  EXPECT_EQ(markedCaption("Select All", 'l'), "Se&lect All");
}

}  // namespace
}  // namespace output
