// The help pane and the site's entries inside the request manager window: "Guide Me" opening and closing
// the pane, a page's "CLOSEWINDOW" ending the manager, the empty-report-set page over the list, and the
// custom menu file filling the Help menu's site entry while the toolbar's stays hidden with its picture.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTreeWidget>
#include <filesystem>

#include "../model/fixtures.h"
#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "reqmgr/commandbars.h"
#include "reqmgr/helpcontainer.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/state.h"
#include "runtime/session/session.h"
#include "shell/newobj.h"
#include "systables/tabledef.h"
#include "ui/activex.h"
#include "ui/newobj.h"

namespace reqmgr {
namespace {

using model::testing::Row;
using rt::Value;

// Builds the real request manager window over a temporary request table and drives its help pane,
// blank page and site menu entry. A test first writes its rows with requests(), then calls make(),
// and afterwards sends commands or calls rq_readwhen to have the window look again at the table,
// the designer right and the menu file. Closing is observed through ManagerState, which is shared
// with the window. The fixture holds the window's object for as long as the test runs.
Value text(const std::string& s) { return Value::text(s); }

class HelpWindowTest : public shell::testing::ShellFixture {
 protected:
  HelpWindowTest() {
    ui::testing::offscreenApp();
    std::filesystem::current_path(dir.path());
    std::filesystem::create_directory(dir.file("Help"));
    dir.write("Help/Sample.htm", "<p>sample <a href=\"CLOSEWINDOW\">close</a></p>");
    dir.write("Help/NoItems.htm", "<p>no items</p>");
    // These names are set empty and the following ones get values, all before a window is made.
    // The report set's name is what leads "Guide Me" to Sample.htm.
    for (const char* n : {"pf_fltreq", "pf_user", "vx_title"}) set(n, text(""));
    set("vx_seclvl", text("*"));
    set("pf_name", text("Sample Data Set"));
    set("pg_exitok", Value::logical(false));
    set("pg_config", text("NoConfig"));
    set("pg_plugins", text("plugins.config"));
    state_ = std::make_unique<ManagerState>();
  }
  // Objects released with deleteLater go when their DeferredDelete event is delivered. Sending
  // those events here destroys them while the fixture's state still exists.
  ~HelpWindowTest() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::filesystem::current_path(former_);
  }
  // Writes the rows into a new table and opens it under the alias Rpt_Rqst, on its first row. An
  // empty list gives an open table without records, as the empty-report-set test needs.
  void requests(std::vector<Row> rows) {
    model::testing::makeSystemTable(dir.file("REQS.DBF"), systables::requestTable(), rows, true);
    rt::UseOptions o;
    o.alias = "Rpt_Rqst";
    o.area = 0;
    rt::session().use(dir.file("REQS.DBF"), o).goTop();
  }
  // Returns a pointer the caller does not own: object_ keeps the created object, and a second call
  // replaces it. The result is null when the object is not a window of this class, so tests check
  // it before use.
  rmxreqmgr* make() {
    shell::ObjectArgs args{text(""), text("")};
    object_ = shell::vxnewobj("rmxreqmgr", text("rmxlib"), args);
    auto* ui = dynamic_cast<ui::UiObject*>(object_.asObject().get());
    return ui ? qobject_cast<rmxreqmgr*>(ui->object()) : nullptr;
  }

  // Member initialisers run before the constructor's body, so this is the directory from before
  // the change.
  std::filesystem::path former_ = std::filesystem::current_path();
  std::unique_ptr<ManagerState> state_;
  Value object_;
};

Row request(const char* name) {
  return {{"rq_name", text(name)}, {"rq_desc", text("A list")}, {"rq_reqtype", text("Detail")},
          {"out_type", text("Report-Columns")}, {"rq_user", text("ADMIN")}, {"rq_type", text("Rpt")}};
}

TEST_F(HelpWindowTest, GuideMeOpensAndClosesThePaneAndItsCloseLinkEndsTheManager) {
  requests({request("CUSTLIST")});
  rmxreqmgr* w = make();
  ASSERT_NE(w, nullptr);
  auto* help = w->findChild<helpcontainer*>("cntHelp");
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isHidden());
  EXPECT_TRUE(w->findChild<helpcontainer*>("cntBlankPage")->isHidden());
  // The same command opens the pane and, given again, closes it.
  w->command("showhelp");
  EXPECT_FALSE(help->isHidden());
  EXPECT_EQ(help->page(), dir.file("Help/Sample.htm")) << "the sample report set's page";
  EXPECT_TRUE(w->bars()->button("_help")->action->isChecked());
  w->command("showhelp");
  EXPECT_TRUE(help->isHidden());

  // The flag is cleared first, so that done() below can come only from the link.
  ManagerState::setDone(false);
  help->BeforeNavigate2(QUrl("CLOSEWINDOW"));
  EXPECT_TRUE(ManagerState::done());
}

TEST_F(HelpWindowTest, ADesignerWithAnEmptyReportSetSeesThePageInPlaceOfTheList) {
  requests({});
  set("lg_design", Value::logical(true));
  rmxreqmgr* w = make();
  ASSERT_NE(w, nullptr);
  // The swap between list and page is made by this call, not by the change of the setting, so it
  // is repeated after lg_design changes.
  w->rq_readwhen();
  auto* blank = w->findChild<helpcontainer*>("cntBlankPage");
  EXPECT_FALSE(blank->isHidden());
  EXPECT_TRUE(w->list()->isHidden());
  EXPECT_EQ(blank->page(), dir.file("Help/NoItems.htm"));
  set("lg_design", Value::logical(false));
  w->rq_readwhen();
  EXPECT_TRUE(blank->isHidden()) << "without the designer right, the plain list";
  EXPECT_FALSE(w->list()->isHidden());
}

TEST_F(HelpWindowTest, TheCustomMenuFileFillsTheSiteEntriesAtTheRefresh) {
  requests({request("CUSTLIST")});
  rmxreqmgr* w = make();
  ASSERT_NE(w, nullptr);
  // Two things share the key _custom: this is the toolbar's button, and the next line fetches the
  // Help menu's entry.
  auto button = w->bars()->button("_custom");
  auto helpEntry = w->bars()->entry("helpbar", "_custom");
  ASSERT_TRUE(button && helpEntry);
  w->rq_readwhen();
  // pg_plugins is a bare file name, and the temporary folder is the current directory, so nothing
  // is found until the test writes the file there.
  EXPECT_FALSE(helpEntry->action->isVisible()) << "no file";
  dir.write("plugins.config",
            "<data><row><cobj>HELPCUSTOM</cobj><lvisible>true</lvisible><cmethod>CLOSEWINDOW</cmethod>"
            "<ccaption>Site &amp;Help</ccaption><cmessage>The site</cmessage><cimage></cimage></row></data>");
  w->rq_readwhen();
  EXPECT_TRUE(helpEntry->action->isVisible());
  // The file's &amp; is XML for a single &, which in a Qt caption marks the next letter as the
  // access key.
  EXPECT_EQ(helpEntry->action->text().toStdString(), "Site &Help");
  EXPECT_EQ(helpEntry->action->statusTip().toStdString(), "The site");
  EXPECT_FALSE(button->action->isVisible());
  EXPECT_EQ(button->def.icon, "tools.bmp");
  ManagerState::setDone(false);
  // The row's cmethod is CLOSEWINDOW, so triggering the entry has to set the flag cleared just
  // above.
  helpEntry->action->trigger();
  EXPECT_TRUE(ManagerState::done()) << "the entry runs its command";
}

}  // namespace
}  // namespace reqmgr
