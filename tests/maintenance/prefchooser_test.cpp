// The "Choose Report Set" window: which buttons a user meets, making a set the start-up set, the rights
// checked when a button acts, and the window itself opened by the chooser.

#include "maintenance/prefchooser.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "maintenance/prefchooserform.h"
#include "runtime/expr/chars.h"
#include "shell/text.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "ui/basecontrols.h"
#include "ui/qthost.h"

namespace maintenance {
namespace {

namespace fs = std::filesystem;
using model::testing::flag;
using model::testing::Row;
using model::testing::text;
using rt::Answer;
using rt::Value;

// Fixture for the chooser tests. It sets up a plain user who holds both rights, with Alpha as the
// start-up set and the test folder as the home folder. A test that needs another case overrides
// these settings before it builds its window or calls the chooser.
class PrefChooserTest : public shell::testing::ShellFixture {
 protected:
  PrefChooserTest() : cwd(dir.path()) {
    set("vx_seclvl", text("user"));
    set("pf_startup", flag(true));
    set("pf_utility", flag(true));
    set("vx_startup", text("Alpha"));
    set("vx_startnew", flag(false));
    set("vx_homedir", text(dir.path().c_str()));
    set("pg_prfhdr1", text(""));
    set("pg_prfhdr2", text((" " + shell::text::padRight("Report Set", 26) + shell::text::padRight("User", 15) +
                            " Department").c_str()));
  }
  // Records follow the order of the names, so with {"Alpha", "Beta"} window row 1 is Alpha and row
  // 2 is Beta. The table is built on disk first and then opened as VXPREFER, the alias that
  // onPrefs and nameWidth look up, so call this before either of them.
  void makeSets(std::vector<std::string> names) {
    std::vector<Row> rows;
    for (const std::string& n : names)
      rows.push_back({{"pf_name", text(n.c_str())}, {"pf_user", text("ann")}, {"pf_dept", text("Sales")},
                      {"pf_rqstfl", text("REQ.DBF")}, {"pf_joinfl", text("JOIN.DBF")}, {"pf_ditemfl", text("ITEM.DBF")}});
    model::testing::makeSystemTable(dir.file("VXPREFER.DBF"), systables::preferenceTable(), rows, true);
    rt::UseOptions o;
    o.alias = "VXPREFER";
    o.area = 0;
    rt::session().use(dir.file("VXPREFER.DBF"), o);
  }
  std::shared_ptr<model::PrefChooser> chooser(bool fromManager = true) {
    return std::make_shared<model::PrefChooser>(model::load_pfpop(), fromManager, 1);
  }
  // Reads the current record, so the result shows where the table's pointer stands, not which row
  // the list highlights. It is trimmed because character fields are padded to their width.
  std::string onPrefs() { return std::string(rt::chars::trim(rt::session().byAlias("VXPREFER").get("pf_name").asString())); }
  // Binary mode keeps the CR and LF as written, so line endings are compared too. A file that does
  // not exist reads as an empty string.
  std::string startupFile() {
    std::ifstream in(dir.file("KELVANE.INI"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Takes the width from the open table rather than from a constant, so the expected start-up line
  // stays right if the field is resized. It gives 0 when the field is absent.
  int nameWidth() {
    for (const rt::FieldDef& f : rt::session().byAlias("VXPREFER").table().fields())
      if (shell::text::upper(f.name) == "PF_NAME") return f.width;
    return 0;
  }
  model::testing::WorkingFolder cwd;
};

TEST_F(PrefChooserTest, TheButtonsFollowTheSetsTheRightsAndTheCaller) {
  // The first case meets every condition for the start-up button: two sets, opened from the
  // manager, right held. The next three each break one condition and lose the button. The last has
  // no right but level "*", which is enough to show it again.
  struct Case {
    int sets;
    bool fromManager;
    const char* level;
    bool startupRight;
    bool startupShown;
  } cases[] = {
      {2, true, "user", true, true},   {1, true, "user", true, false},  {2, false, "user", true, false},
      {2, true, "user", false, false}, {2, true, "*", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sets) + " sets, level " + c.level);
    // The previous case left VXPREFER open. It is closed before makeSets creates the same file and
    // alias again.
    if (rt::WorkArea* p = rt::session().find("VXPREFER")) rt::session().close(p->number());
    makeSets(c.sets == 1 ? std::vector<std::string>{"Alpha"} : std::vector<std::string>{"Alpha", "Beta"});
    set("vx_seclvl", text(c.level));
    set("pf_startup", flag(c.startupRight));
    PrefChooserWindow w(chooser(c.fromManager));
    EXPECT_EQ(w.startupShown(), c.startupShown);
    EXPECT_FALSE(w.editShown()) << "the administrator program is not on this platform";
  }
}

TEST_F(PrefChooserTest, TheHeadingsAreCutFromTheHeadingLine) {
  makeSets({"Alpha"});
  PrefChooserWindow w(chooser());
  // The heading line has one space, 26 characters for the set, 15 for the user, then a space and
  // the department. The headings therefore start at offsets 1, 27 and 43, and come back without
  // their padding.
  EXPECT_EQ(w.columnHeadings(), (std::vector<std::string>{"Report Set", "User", "Department"}));
}

// The window's methods count rows from 1, while rows() is a vector counted from 0: useAtStartup(2)
// changes the mark in rows()[1].
TEST_F(PrefChooserTest, UseAtStartupWritesTheOneLineFileAndMarksTheNewSet) {
  makeSets({"Alpha", "Beta"});
  { std::ofstream(dir.file("KELVANE.INI")) << "Old start-up set\r\nsecond line\r\n"; }
  PrefChooserWindow w(chooser());
  EXPECT_FALSE(w.startupEnabled(1)) << "Alpha is the start-up set";
  EXPECT_TRUE(w.startupEnabled(2));
  EXPECT_FALSE(w.useAtStartup(1)) << "nothing to do on the start-up row";

  // Refusing the question must leave the setting alone, so the accepted run below still starts
  // from Alpha.
  host->queue(Answer::caption("No"));
  EXPECT_FALSE(w.useAtStartup(2));
  EXPECT_EQ(shell::textSetting("vx_startup"), "Alpha");

  // Clears what the refused attempt showed, so the count of two messages below covers the accepted
  // run alone: the question, which mentions Alpha, then the confirmation, which mentions Beta.
  host->clearShown();
  host->queue({Answer::caption("Yes"), Answer::caption("OK")});
  EXPECT_TRUE(w.useAtStartup(2));
  // The old two-line file is replaced, not appended to or patched. The name is padded to the full
  // field width: with a width of 20, Beta is followed by 16 spaces and then CR LF.
  EXPECT_EQ(startupFile(), shell::text::padRight("Beta", static_cast<size_t>(nameWidth())) + "\r\n");
  EXPECT_EQ(shell::textSetting("vx_startup"), "Beta");
  EXPECT_TRUE(shell::flagSetting("vx_startnew"));
  EXPECT_EQ(w.rows()[0][3], "");
  EXPECT_EQ(w.rows()[1][3], "Use at startup");
  EXPECT_FALSE(w.startupEnabled(2));
  EXPECT_TRUE(w.startupEnabled(1));
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_NE(messages()[0].find("Alpha"), std::string::npos);
  EXPECT_NE(messages()[1].find("Beta"), std::string::npos);
}

TEST_F(PrefChooserTest, AFileThatCannotBeWrittenChangesNothing) {
  makeSets({"Alpha", "Beta"});
  set("vx_homedir", text(dir.file("no such folder").c_str()));
  PrefChooserWindow w(chooser());
  // The user agrees here, so the refusal can only come from the failed write into a missing
  // folder. The setting, the flag and the mark in the list must then all be as before.
  host->queue({Answer::caption("Yes"), Answer::caption("OK")});
  EXPECT_FALSE(w.useAtStartup(2));
  EXPECT_EQ(lastMessage(), "Could NOT establish this Report Set as the startup set.");
  EXPECT_EQ(shell::textSetting("vx_startup"), "Alpha");
  EXPECT_FALSE(shell::flagSetting("vx_startnew"));
  EXPECT_EQ(w.rows()[0][3], "Use at startup");
}

TEST_F(PrefChooserTest, ActionsCheckTheirRightWhenTheyAct) {
  makeSets({"Alpha", "Beta"});
  set("pf_startup", flag(false));
  set("pf_utility", flag(false));
  // The methods are called directly rather than through the buttons, so hiding a button cannot be
  // the sole guard. The right has to be tested before the question is put, hence the check that
  // nothing was shown.
  PrefChooserWindow w(chooser());
  EXPECT_FALSE(w.useAtStartup(2));
  EXPECT_FALSE(w.edit());
  EXPECT_TRUE(host->shown().empty()) << "not even the question";
  EXPECT_FALSE(fs::exists(dir.file("KELVANE.INI")));
  EXPECT_EQ(shell::textSetting("pk_prefmnt"), "");
}

class PrefChooserWindowTest : public PrefChooserTest {
 protected:
  // The base constructor has already filled the settings. This one swaps in the Qt host, so that
  // real widgets are built, and names Beta as the loaded set.
  PrefChooserWindowTest() {
    t->setHost(qtHost);
    set("pf_pkpref", flag(true));
    set("pf_name", text("Beta"));
  }
  // Declared before qtHost because members are built in declaration order and the Qt application
  // has to exist first.
  QApplication& app = ui::testing::offscreenApp();
  std::shared_ptr<ui::QtHost> qtHost = std::make_shared<ui::QtHost>();
};

TEST_F(PrefChooserWindowTest, TheChooserOpensTheWindowOnTheLoadedSet) {
  makeSets({"Alpha", "Beta", "Gamma"});
  struct Case {
    const char* action;
    bool chosen;
    const char* on;
  } cases[] = {{"cancel", false, "Beta"}, {"ok", true, "Gamma"}, {"double", true, "Alpha"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    // The handler is registered before vxpkpref is called, since that call returns its answer only
    // after the window has been closed.
    ui::testing::whenModal([&](QWidget* top) {
      auto* w = dynamic_cast<vxpkpref*>(top);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->windowTitle().trimmed(), "Choose Report Set");
      QTreeWidget* list = w->lstPreferences();
      ASSERT_EQ(list->topLevelItemCount(), 3);
      // Items count from 0, so 1 is Beta. The third pass starts with the table on Gamma, left
      // there by OK, and still expects Beta: the opening selection follows pf_name, not the record
      // pointer.
      EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), 1) << "the loaded set is selected";
      EXPECT_EQ(list->headerItem()->text(1), "User");
      EXPECT_EQ(list->topLevelItem(0)->text(3), "Use at startup");
      EXPECT_TRUE(w->cmdStartup()->isVisibleTo(w));
      EXPECT_FALSE(w->cmdEdit()->isVisibleTo(w));
      EXPECT_TRUE(w->cmdStartup()->isEnabled());
      list->setCurrentItem(list->topLevelItem(0));
      EXPECT_FALSE(w->cmdStartup()->isEnabled()) << "on the start-up row";
      EXPECT_EQ(onPrefs(), "Alpha") << "the table follows the list";
      // The list and the table are on Alpha by now. Cancel must take the table back to Beta,
      // whereas OK keeps the row picked last, Gamma.
      if (std::string(c.action) == "cancel") {
        ui::testing::shoot(*w, "choose-report-set");
        w->cmdCancel()->click();
      } else if (std::string(c.action) == "ok") {
        list->setCurrentItem(list->topLevelItem(2));
        w->cmdOK()->click();
      } else {
        // A double click chooses by itself, without OK. Alpha is already the current item from the
        // step above.
        emit list->itemDoubleClicked(list->topLevelItem(0), 0);
      }
    });
    bool chosen = model::vxpkpref({}, false, true);
    EXPECT_EQ(chosen, c.chosen);
    EXPECT_EQ(onPrefs(), c.on);
  }
}

}  // namespace
}  // namespace maintenance
