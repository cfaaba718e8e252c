// The request editor on an offscreen screen: the form set made by name with its two windows, the tab it
// opens on, a missing request, a site's own design window, Save and its failures, the verbs that leave
// the editor, the close box's question, Save As with the layout copy, the redraw, the stored sizes, the
// rights, the activation hook and the designer menu bar.
#include "workbench/vxreqedit.h"
#include "workbench/vxrepset.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "editorfixture.h"
#include "reqmgr/dispatcher.h"

namespace workbench {
namespace {

using namespace workbench::testing;

// Drives the whole request editor, a form set with a design window and a Workbench, and checks its
// effects on the manager state, the captions, the button bar, the stored request and the hook log.
// A test makes a request with sales, opens it into set, acts through the windows or the design
// logic, and releases set before the next case. Parts made by name are swapped through a Replaced
// object declared before the editor opens. The manager state and the settings outlive a form set,
// so loops set again what they depend on.
TEST_F(EditorTest, MadeByNameWithBothWindowsOnTheTabThePageAsksFor) {
  // This is the fallback tab: a page name without a tab of its own, here the empty one and REQMGR,
  // opens on 4, while FILTERS still opens on 3.
  reqmgr::ManagerState::setPntab(4);
  struct Case {
    const char* page;
    int tab;
  } cases[] = {{"FILTERS", 3}, {"DATA ITEMS", 2}, {"", 4}, {"REQMGR", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    ASSERT_NE(open(sales(), c.page), nullptr);
    EXPECT_NE(dynamic_cast<frmvxreport*>(set->Form1()), nullptr);
    ASSERT_NE(set->Form2(), nullptr);
    EXPECT_EQ(set->Form1()->Tabs().ActivePage(), c.tab);
    EXPECT_EQ(set->Form2()->Tabs().ActivePage(), c.tab);
    EXPECT_EQ(set->Form1()->editorCaption(), "Design Preview for SALES: Monthly");
    EXPECT_EQ(set->Form2()->editorCaption(), "Workbench for SALES: Monthly");
    // Without a stored state the Workbench opens floating, with no changes pending.
    EXPECT_TRUE(set->Form2()->isShown());
    EXPECT_FALSE(bar().pinPressed());
    EXPECT_FALSE(bar().saveEnabled());
    EXPECT_EQ(bar().closeCaption(), "\\<Close");
    // Requery rewrites the caption in another form, with the description first and the name in
    // brackets.
    set->Requery(0);
    EXPECT_EQ(set->Form1()->editorCaption(), "Design Preview for Monthly (SALES)");
    set->Release();
  }
  // Opening on tab 3 or 2 did not overwrite the remembered tab.
  EXPECT_EQ(reqmgr::ManagerState::pntab(), 4);
}

TEST_F(EditorTest, AMissingRequestShowsTheStopBoxAndOpensNothing) {
  // A value other than the empty one, so that the check at the end would notice the failed opening
  // clearing it.
  reqmgr::ManagerState::setOptbtn("EDIT");
  // A form set comes back even without a request. The failure shows in the message, and after Show
  // the set is released.
  ASSERT_NE(open(nullptr), nullptr);
  EXPECT_TRUE(said("Error Loading Request. Please restart Kelvane!"));
  set->Show();
  EXPECT_TRUE(set->released());
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Form).empty()) << "no window was shown";
  EXPECT_EQ(hooked("DESIGNER UNLOAD"), 0u);
  EXPECT_EQ(reqmgr::ManagerState::optbtn(), "EDIT");
}

// Adds nothing to the base window; its own type is what lets the dynamic_cast tell the replacement
// from the original.
class SiteReport : public frmvxreport {};

TEST_F(EditorTest, ASitesOwnDesignWindowReplacesTheBaseOne) {
  Replaced site("frmvxreport_rdf", "vxui", makes<SiteReport>("frmvxreport_rdf"));
  ASSERT_NE(open(sales()), nullptr);
  EXPECT_NE(dynamic_cast<SiteReport*>(set->Form1()), nullptr);
}

TEST_F(EditorTest, SaveRefusesABlankNameAndReportsAFailedWrite) {
  struct Case {
    const char* what;
    bool named, columns;
    const char* message;
  } cases[] = {
      {"a blank name", false, true, "Request name may not be blank."},
      {"no columns", true, false, "The request could not be saved because No Data Items in Request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the messages of the previous case, so that said can match only what this Save shows.
    host->clearShown();
    auto r = sales({}, c.columns);
    ASSERT_NE(open(r, "SORT"), nullptr);
    // Blanked after opening, so the editor starts on a named request and only Save meets the empty
    // name.
    if (!c.named) r->setProperty("RequestName", text(""));
    // Marks changes as pending, which enables Save and turns the close caption to Cancel; a failed
    // Save must leave both that way.
    set->Form1()->ShowChanges();
    EXPECT_FALSE(design().logic().Save());
    EXPECT_TRUE(said(c.message)) << c.message;
    EXPECT_TRUE(bar().saveEnabled()) << "the changes are still pending";
    EXPECT_EQ(bar().closeCaption(), "\\<Cancel");
    if (!c.named) {
      EXPECT_EQ(set->Form2()->Tabs().ActivePage(), 1) << "a blank name shows tab 1";
    }
    set->Release();
  }
}

TEST_F(EditorTest, SaveCommitsThePanelsFirstAndKeepsTheAdvancedRuntimeOption) {
  // Both recording panels have to be in place before open, because the editor makes its panels by
  // name while it opens.
  Replaced items("cntdataitemsfull", "vxworkbench", makes<RecordingItems>("cntdataitemsfull"));
  Replaced filters("cntfilteredit", "vxworkbench", makes<RecordingFilters>("cntfilteredit"));
  auto r = sales();
  r->filters()->AdvancedRuntime = true;
  ASSERT_NE(open(r), nullptr);
  set->Form1()->ShowChanges();
  set->Form2()->setInFilter(true);  // a filter line is open on the floating Filters tab
  // Set on the Workbench and read on the design window: both windows see the same open-line state.
  EXPECT_TRUE(set->Form1()->InFilter());
  ASSERT_TRUE(design().logic().Save());
  // The order of the added words is the order of the commits: "items" comes from the data items
  // panel and "line" from the open filter line.
  EXPECT_EQ(stored("Description"), "Monthly items line") << "the panel's edits, then the open line, were saved";
  EXPECT_FALSE(bar().saveEnabled());
  EXPECT_EQ(bar().closeCaption(), "\\<Close");
  EXPECT_EQ(host->texts(rt::Shown::Kind::Status).back(), "No changes pending");
  EXPECT_TRUE(r->filters()->AdvancedRuntime);
  // Loaded afresh, so the option is shown to be in storage and not just in the object held by the
  // test.
  EXPECT_TRUE(load()->filters()->AdvancedRuntime);

  // An open line that its editor refuses stops the Save.
  RecordingFilters::refuse = true;
  set->Form1()->ShowChanges();
  EXPECT_FALSE(design().logic().Save());
  // The flag is static and outlives this test, so it is lowered before anything else is checked.
  RecordingFilters::refuse = false;
  EXPECT_TRUE(bar().saveEnabled());
}

TEST_F(EditorTest, TheVerbsSaveLeaveAVerbAndReleaseTheEditor) {
  struct Case {
    const char* what;
    void (DesignLogic::*verb)();
    bool floating, columns;
    const char* optbtn;
    int pntab;
  } cases[] = {
      {"Run floating on tab 4", &DesignLogic::Run, true, true, "RUN", 4},
      {"Run docked on tab 5", &DesignLogic::Run, false, true, "RUN", 5},
      {"Preview", &DesignLogic::Preview, true, true, "PREVIEW", 2},
      {"View Data", &DesignLogic::ViewData, false, true, "RUN-BROWSEDATA", 2},
      {"Run with a Save that fails", &DesignLogic::Run, true, false, "", 2},
      {"Preview with a Save that fails", &DesignLogic::Preview, true, false, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hooks().clear();
    // These three values are what a failed Save must leave behind: an empty verb, done still true
    // and tab 2.
    reqmgr::ManagerState::setOptbtn("");
    reqmgr::ManagerState::setDone(true);
    reqmgr::ManagerState::setPntab(2);
    // With Hide stored before the opening, the Workbench is docked in the design window instead of
    // floating.
    if (!c.floating) setting("RequestWorkBenchState", "Hide");
    ASSERT_NE(open(sales({}, c.columns)), nullptr);
    EXPECT_EQ(set->Form2()->isShown(), c.floating);
    set->SetTab(c.floating ? 4 : 5);
    set->Form1()->ShowChanges();
    (design().logic().*c.verb)();
    const bool saved = c.columns;
    EXPECT_EQ(reqmgr::ManagerState::optbtn(), c.optbtn);
    EXPECT_EQ(reqmgr::ManagerState::done(), !saved);
    // Run remembers the tab the user was on, 4 or 5. Preview and View Data leave the 2 set above,
    // although the editor stood on 4 or 5 there too.
    EXPECT_EQ(reqmgr::ManagerState::pntab(), c.pntab);
    // A verb that succeeds releases the editor itself, so the Release at the end of the pass is
    // then a second call; after a failed Save it is the first.
    EXPECT_EQ(set->released(), saved);
    EXPECT_EQ(hooked("DESIGNER UNLOAD"), saved ? 1u : 0u);
    if (!saved) {
      EXPECT_EQ(set->Form2()->isShown(), c.floating) << "the floating Workbench is back";
    }
    set->Release();
    // Puts the floating state back, since the setting would otherwise make the next rows open
    // docked.
    setting("RequestWorkBenchState", "Show");
  }
}

TEST_F(EditorTest, TheCloseBoxAsksAboutPendingChanges) {
  struct Case {
    const char* what;
    const char* answer;
    bool columns;
    bool closes, saved;
  } cases[] = {
      {"Yes with a Save that fails stays open", "Yes", false, false, false},
      {"Yes saves and closes", "Yes", true, true, true},
      {"No closes without saving", "No", true, true, false},
      {"Cancel stays open", "Cancel", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hooks().clear();
    auto r = sales({}, c.columns);
    ASSERT_NE(open(r), nullptr);
    r->set("Description", text("Changed"));
    set->Form1()->ShowChanges();
    // Queued before reject, because the question is asked inside that call.
    host->queue(rt::Answer::caption(c.answer));
    // The window has to be visible first, or isVisible would report a closed window in every case.
    design().show();
    design().reject();
    EXPECT_EQ(design().isVisible(), !c.closes);
    // The request in memory holds "Changed" whatever the answer, so only the stored value tells
    // whether a save took place.
    EXPECT_EQ(stored("Description"), c.saved ? "Changed" : "Monthly");
    EXPECT_EQ(hooked("DESIGNER UNLOAD"), c.closes ? 1u : 0u);
    // Answering No closes the window with Save still enabled: the pending state is cleared by a
    // successful save, not by closing.
    EXPECT_EQ(bar().saveEnabled(), !c.saved);
    set->Release();
  }
}

// The Save As dialog, answering with a name and the copy options.
class AnsweringSaveAs : public shell::ShellForm {
 public:
  AnsweringSaveAs(std::shared_ptr<editor::SaveAsForm> logic, std::string name)
      : logic_(std::move(logic)), name_(std::move(name)) {}
  // Does not block: it plays the user's part at once and returns. The name is checked before the
  // options, and a refusal at either step ends in CANCEL, so the logic is never left without a
  // final answer.
  void showModal() override {
    logic_->setName(name_);
    if (!logic_->val_sv_name()) return (void)logic_->val_sv_opt("CANCEL");
    logic_->setLayoutOption(1);
    logic_->setOutputOption(1);
    if (!logic_->val_sv_opt("OK")) logic_->val_sv_opt("CANCEL");
  }

 private:
  std::shared_ptr<editor::SaveAsForm> logic_;
  std::string name_;
};

TEST_F(EditorTest, SaveAsCopiesTheLayoutUnderTheNewNameAndAsksBeforeReplacingAFile) {
  // The factory runs each time the editor asks for the dialog, so each case gets a new form around
  // the logic passed in its arguments.
  Replaced dialog("vxsaveas", "vxforms", [](shell::ObjectArgs& args) -> rt::ObjectRef {
    return std::make_shared<AnsweringSaveAs>(shell::formLogic<editor::SaveAsForm>(args), "SALES2");
  });
  const std::string reports = dir.path() + "/reports/";
  std::filesystem::create_directories(reports);
  shell::setSetting("pf_frxdir", text(reports.c_str()), false);
  shell::setSetting("pf_sharfrx", Value::logical(true), false);
  auto write = [](const std::string& file, const char* content) { std::ofstream(file) << content; };
  auto read = [](const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Case {
    const char* what;
    bool existing;
    const char* answer;
    const char* layout, *copy;
  } cases[] = {
      {"no file of the new name", false, nullptr, "SALES2.FRX", "sales layout"},
      {"an existing file, replaced", true, "Yes", "SALES2.FRX", "sales layout"},
      {"an existing file, kept", true, "No", "SALES.FRX", "kept layout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one folder, so the copies made by the previous case go first; removing a
    // file that is not there is no error.
    for (const char* f : {"SALES2.FRX", "SALES2.FRT"}) std::filesystem::remove(reports + f);
    write(reports + "SALES.FRX", "sales layout");
    write(reports + "SALES.FRT", "sales memo");
    // Only the .FRX is laid down for the new name, which is why the .FRT copy is checked just in
    // the case without an existing file.
    if (c.existing) write(reports + "SALES2.FRX", "kept layout");
    // A null answer means that no question is expected, so nothing is queued.
    if (c.answer) host->queue(rt::Answer::caption(c.answer));
    auto r = sales([](Row& row) {
      row.push_back({"out_frx", text("SALES.FRX")});
      row.push_back({"out_file", text("out/SALES/SALES.PDF")});
      row.push_back({"out_sendto", text("File")});
      row.push_back({"rq_lockfld", Value::logical(true)});
    });
    ASSERT_NE(open(r), nullptr);
    design().logic().SaveAs();
    EXPECT_EQ(model::trimmedRight(r->text("RequestName")), "SALES2");
    EXPECT_EQ(model::trimmedRight(r->text("OutputFile")), "out/SALES/SALES2.PDF") << "the folder keeps its name";
    // Refusing the replacement does not stop the Save As: the request is still renamed to SALES2
    // but goes on using SALES.FRX.
    EXPECT_EQ(model::trimmedRight(r->text("Layout")), c.layout);
    EXPECT_TRUE(r->flag("LockDataItems")) << "the copy keeps the locks";
    EXPECT_EQ(read(reports + "SALES2.FRX"), c.copy);
    if (!c.existing) {
      EXPECT_EQ(read(reports + "SALES2.FRT"), "sales memo");
    }
    EXPECT_EQ(read(reports + "SALES.FRX"), "sales layout");
    set->Release();
  }
}

TEST_F(EditorTest, ARedrawEnablesTheVerbsAndRedrawsThePreview) {
  Replaced preview("cntpreview", "vxlivedesign", makes<RecordingPreview>("cntpreview"));
  struct Case {
    const char* what;
    bool columns;
    const char* outputType;
    int orientation;
    bool noRefresh;
    bool run, previewVerb;
    int width;  // 0: the window's width
    const char* redraw;
  } cases[] = {
      {"no data items", false, "Report-Columns", 1, false, false, false, 750, "preview"},
      {"a spreadsheet", true, "Spreadsheet-Excel (XLS) -- Launch", 1, false, true, false, 0, "preview"},
      {"landscape", true, "Report-Columns", 2, false, true, true, 1000, "preview"},
      {"automatic, title only", true, "Report-Columns", 0, true, true, true, 750, "title"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = sales([&](Row& row) { row.push_back({"out_worien", num(c.orientation)}); }, c.columns);
    r->set("OutputType", text(c.outputType));
    ASSERT_NE(open(r), nullptr);
    // Cleared after opening, so that only the redraw caused by ShowChanges is counted.
    calls().clear();
    set->Form1()->ShowChanges(c.noRefresh);
    // Without data items every verb is off. A spreadsheet keeps Run and SQL but has no preview.
    EXPECT_EQ(bar().verbEnabled("cmdRun"), c.run);
    EXPECT_EQ(bar().verbEnabled("cmdSQL"), c.run);
    EXPECT_EQ(bar().verbEnabled("cmdPreview"), c.previewVerb);
    // For the report types the width follows the orientation: 1000 for 2, and 750 for 0 or 1.
    EXPECT_EQ(design().logic().nRealWidth, c.width ? c.width : set->Form1()->windowRect().width);
    // Both kinds are counted, so a title-only redraw fails if it also draws the full preview. The
    // std::string makes this a comparison of text and not of pointers.
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "preview"), c.redraw == std::string("preview") ? 1 : 0);
    EXPECT_EQ(std::count(calls().begin(), calls().end(), "title"), c.redraw == std::string("title") ? 1 : 0);
    EXPECT_TRUE(bar().saveEnabled());
    set->Release();
  }
  // Setting the tab highlights its band.
  ASSERT_NE(open(sales()), nullptr);
  calls().clear();
  set->setNTabPage(5);
  // The whole list is compared, so a redraw alongside the highlight would fail as well.
  EXPECT_EQ(calls(), std::vector<std::string>{"highlight 5"});
}

// The editor opened, released and opened again, as Run does each time, while an outer event loop runs (the
// request manager's): each released form set takes its two windows with it, so no "Workbench for"
// window is left over however often the user runs.
TEST_F(EditorTest, AReleasedEditorLeavesNoWindowsBehind) {
  auto leftOver = [] {
    int n = 0;
    // topLevelWidgets includes hidden windows, so a window that was merely hidden and not
    // destroyed is still counted.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowTitle().startsWith("Workbench for") || w->windowTitle().startsWith("Design Preview for")) ++n;
    return n;
  };
  ASSERT_EQ(leftOver(), 0);
  std::vector<int> counts;
  QEventLoop outer;
  // Running inside the outer loop matters: Qt holds back a deleteLater made at this loop level
  // until control returns to that loop, so processEvents below would not remove such a window and
  // it would be counted.
  QTimer::singleShot(0, &outer, [&] {
    for (int run = 0; run < 3; ++run) {
      // A break rather than a fatal assertion, which would leave the lambda before quit and keep
      // the outer loop running. The short list of counts then fails the comparison at the end.
      if (!open(sales())) break;
      set->Release();
      set.reset();
      QCoreApplication::processEvents();
      counts.push_back(leftOver());
    }
    outer.quit();
  });
  outer.exec();
  EXPECT_EQ(counts, (std::vector<int>{0, 0, 0}));
}

TEST_F(EditorTest, TheWindowsOpenWhereTheSettingsSayInsideTheMainWindow) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  const WindowRect main{0, 0, screen.width(), screen.height()};
  // Deliberately 400 taller than the main window, to be cut to its height less 20. The top of -30
  // is likewise raised to 1, while the width of 600 and the left of 12 fit and are taken as they
  // are.
  setting("RequestEditorHeight", std::to_string(main.height + 400));
  setting("RequestEditorWidth", "600");
  setting("RequestEditorTop", "-30");
  setting("RequestEditorLeft", "12");
  // Far beyond the right and bottom edges, so the Workbench has to be moved back inside. Its size
  // is not set here, so the checks use the edges of the main window and not exact positions.
  setting("RequestWorkBenchLeft", "5000");
  setting("RequestWorkBenchTop", "5000");
  ASSERT_NE(open(sales()), nullptr);
  const WindowRect design = set->Form1()->windowRect();
  EXPECT_FALSE(set->Form1()->maximised());
  EXPECT_EQ(design.height, main.height - 20);
  EXPECT_EQ(design.width, 600);
  EXPECT_EQ(design.top, 1);
  EXPECT_EQ(design.left, 12);
  const WindowRect floating = set->Form2()->windowRect();
  EXPECT_GE(floating.left, 0);
  EXPECT_LE(floating.left + floating.width, main.width);
  EXPECT_LE(floating.top + floating.height, main.height);
  set->Release();

  // Without settings the design window opens maximised.
  requests({});
  // An empty height stands for no stored size, and the window then opens maximised.
  setting("RequestEditorHeight", "");
  ASSERT_NE(open(sales()), nullptr);
  EXPECT_TRUE(set->Form1()->maximised());
}

TEST_F(EditorTest, RightsInForceAndLockedParts) {
  auto preference = std::make_shared<model::opreference>();
  app->addProperty("Preference", Value::object(preference));
  auto user = std::make_shared<model::vxuser>();
  app->addProperty("User", Value::object(user));
  auto r = sales();
  struct Case {
    // The set's right is required, and an overriding user can only take it away: true, true, false
    // gives false, but false, true, true stays false. Without the override the user's own value
    // has no effect, so true, false, false gives true.
    bool setRight, overrides, userRight, inForce;
  } cases[] = {
      {true, false, false, true}, {true, false, true, true}, {true, true, true, true},
      {true, true, false, false}, {false, false, true, false}, {false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.setRight) + std::to_string(c.overrides) + std::to_string(c.userRight));
    preference->setProperty("ShowSQL", Value::logical(c.setRight));
    user->addProperty("OverridePrivileges", Value::logical(c.overrides));
    user->addProperty("ShowSQL", Value::logical(c.userRight));
    // The user's own value laid over the set, as the logon does for an overriding user.
    if (c.overrides) preference->applyOverride("ShowSQL", Value::logical(c.userRight));
    // In the last case the overlay has put true over the set's false and the right is still
    // refused, so the overlaid value alone cannot decide it.
    EXPECT_EQ(rightInForce(*r, "ShowSQL"), c.inForce);
  }
}

TEST_F(EditorTest, TheActivationHookRunsOnceAndTheMenuBarComesOnce) {
  auto qtHost = std::make_shared<ui::QtHost>();
  std::vector<std::function<void()>> timers;
  // Collects the timers instead of starting them, so the test fires them by hand and need not wait
  // a second.
  qtHost->setScheduler([&](int64_t ms, QObject*, std::function<void()> fire) {
    if (ms == 500) return;  // the live preview's refresh timer
    EXPECT_EQ(ms, 1000);
    timers.push_back(std::move(fire));
  });
  run->setHost(qtHost);
  ui::MainScreen screen(*qtHost);
  auto* ownBar = new QMenuBar;
  ownBar->setObjectName("own");
  screen.setMenuBar(ownBar);
  setting("RequestEditorHeight", "500");
  ASSERT_NE(open(sales()), nullptr);
  design().show();
  // Three activations in a row must run the hook once.
  for (int i = 0; i < 3; ++i) {
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&design(), &activate);
  }
  EXPECT_EQ(hooked("DESIGNER ACTIVATE"), 1u);
  ASSERT_FALSE(timers.empty());
  // Indexed, with the size read again each time, because a fired callback may schedule another
  // timer and push_back would invalidate the iterators of a range loop.
  for (size_t i = 0; i < timers.size(); ++i) timers[i]();
  EXPECT_EQ(screen.menuWidget()->objectName(), "vxreqedit");
  EXPECT_NE(qobject_cast<vxreqedit*>(screen.menuWidget()), nullptr) << "the designer's own menus";
  EXPECT_FALSE(design().logic().ShowMenu);
  QWidget* designer = screen.menuWidget();
  QEvent again(QEvent::WindowActivate);
  QApplication::sendEvent(&design(), &again);
  // Fires the timers that have already run as well, so even a repeated one must leave the
  // installed bar alone.
  for (size_t i = 0; i < timers.size(); ++i) timers[i]();
  EXPECT_EQ(screen.menuWidget(), designer) << "installed once";
  set->Release();
  // Release gives the main screen back the very bar it had before the editor came.
  EXPECT_EQ(screen.menuWidget(), ownBar);
  // The form set belongs to the fixture and would outlive the local screen, so it is dropped while
  // the screen and its host still exist.
  set.reset();
  run->setHost(host);
}

// An editor closed within a second of its activation, or activated by a late event of the window system
// after it closed: its menu timer puts no designer bar on the main screen over the window that follows.
TEST_F(EditorTest, AClosedEditorPutsUpNoMenuBar) {
  for (bool lateActivation : {false, true}) {
    SCOPED_TRACE(lateActivation ? "activated after it closed" : "closed before the timer fired");
    auto qtHost = std::make_shared<ui::QtHost>();
    std::vector<std::function<void()>> timers;
    qtHost->setScheduler([&](int64_t ms, QObject*, std::function<void()> fire) {
      // Keeps just the menu timer; timers with other delays are dropped and never fire.
      if (ms == 1000) timers.push_back(std::move(fire));
    });
    run->setHost(qtHost);
    ui::MainScreen screen(*qtHost);
    auto* ownBar = new QMenuBar;
    screen.setMenuBar(ownBar);
    ASSERT_NE(open(sales()), nullptr);
    design().show();
    design().reject();
    ASSERT_FALSE(design().isVisible());
    if (lateActivation) {
      QEvent activate(QEvent::WindowActivate);
      QApplication::sendEvent(&design(), &activate);
    }
    // Fired after the window has closed, so the callback itself has to notice that the editor is
    // gone.
    for (size_t i = 0; i < timers.size(); ++i) timers[i]();
    // Checked before Release, which could put the old bar back and hide that a timer had replaced
    // it.
    EXPECT_EQ(screen.menuWidget(), ownBar);
    set->Release();
    set.reset();
    run->setHost(host);
  }
}

TEST_F(EditorTest, ShowSqlKeepsAnEditedStatementOnlyForAnAdministrator) {
  // A reference to the shared step, so assigning to it changes what every caller runs; the copy in
  // former is what restores it.
  auto& step = reqmgr::runVerbStep();
  const auto former = step;
  // Takes the place of running the verb: for one that starts with SQL it leaves an edited
  // statement in out_sql, as if the user had changed it, and reports the verb done.
  step = [](std::string_view verb) {
    if (verb.substr(0, 3) == "SQL") shell::setSetting("out_sql", text("SELECT * FROM CARS"));
    return std::string(reqmgr::kDone);
  };
  for (bool administrator : {false, true}) {
    SCOPED_TRACE(administrator);
    auto user = std::make_shared<model::vxuser>();
    user->addProperty("Administrator", Value::logical(administrator));
    app->addProperty("User", Value::object(user));
    reqmgr::ManagerState::setDone(false);
    auto r = sales();
    ASSERT_NE(open(r), nullptr);
    design().logic().ShowSQL();
    // The same edit is offered in both passes; without the administrator right it is dropped and
    // the request's SQL stays empty.
    EXPECT_EQ(model::trimmedRight(r->text("SQL")), administrator ? "SELECT * FROM CARS" : "");
    EXPECT_EQ(bar().saveEnabled(), administrator) << "an edit kept is a change pending";
    set->Release();
  }
  // Restored because the step outlives this test and later ones would otherwise run the
  // substitute.
  step = former;
}

}  // namespace
}  // namespace workbench
