// The control loaders: finding a control kind, taking the placeholder's place, the library that defines
// the control's class, and a kind that is not registered.
#include "ui/activex.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "shell/libraries.h"
#include "ui/newobj.h"
#include "uitest.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// A base class, because bases are constructed before members: the application must exist before
// LoaderRun creates its QWidget member.
struct App {
  App() { testing::offscreenApp(); }
};

// A window with one placeholder and a runtime of its own. The tests create one for each case, so
// that neither controls nor messages carry over.
struct LoaderRun : App {
  LoaderRun() {
    t->setHost(host);
    // The caption comes back as the title of the message box in the test for kinds that are not
    // registered.
    host->screen().setCaption("Kelvane!");
    window.resize(400, 300);
    // The window is the parent and owns the shape, so a loader may delete it. The pointer is then
    // stale and is compared only where the placeholder must survive.
    placeholder = new vxshape(&window);
    placeholder->setObjectName("shpList");
    placeholder->setGeometry(10, 20, 200, 100);
  }
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  QWidget window;
  QWidget* placeholder;
  // Gives a loader for the window without running it, so that a test can still set the kind and
  // the class before init(). An empty cobjectname means that there is no placeholder.
  template <class L>
  std::unique_ptr<L> loader(const char* cobjectname) {
    auto l = std::make_unique<L>(&window);
    l->cobjectname = cobjectname;
    l->cnewobjectname = "ctlNew";
    return l;
  }
};

// A control class of a window's own, defined in a library of its own: it records what it was made with.
struct RecordingClass {
  RecordingClass() {
    // The registered function keeps a pointer to this object, so the registration must not outlive
    // it; the destructor takes it back.
    shell::classes().add("kvctlclass", "vxdefctl", qtClass("kvctlclass", [this](shell::ObjectArgs& args) -> QObject* {
                           progIds.push_back(args.at(0).asString());
                           // Recorded at the moment the control is made, because a library opened
                           // just for the control is closed again by the time init() returns.
                           libraryOpen.push_back(rt::current().get<shell::LoadedLibraries>().isLoaded("VXDEFCTL"));
                           return makeControl(args.at(0).asString());
                         }));
  }
  ~RecordingClass() { shell::classes().remove("kvctlclass"); }
  std::vector<std::string> progIds;
  std::vector<bool> libraryOpen;
};

TEST(Loader, FindsTheKindAndPutsTheControlInThePlaceholdersPlace) {
  RecordingClass cls;
  struct Case {
    const char* cclassid;
    const char* coleclass;
    const char* progId;  // the identifier the control is made with
    std::function<bool(QWidget*)> kind;
  } cases[] = {
      {"BDD1F04B-858B-11D1-B16A-00C0F0283628", "", "MSComctlLib.ListView.2",
       [](QWidget* w) { return qobject_cast<ListView*>(w) != nullptr; }},
      {"{C74190B6-8589-11D1-B16A-00C0F0283628}", "", "MSComctlLib.TreeCtrl.2",
       [](QWidget* w) { return qobject_cast<QTreeWidget*>(w) != nullptr; }},
      {"", "MSComctllib.sBarCtrl", "MSComctllib.sBarCtrl",
       [](QWidget* w) { return qobject_cast<QStatusBar*>(w) != nullptr; }},
      // Registered only under its versioned name: found under that name and made with it.
      {"", "ActiveBarLibray.ActiveBar", "ActiveBarLibray.ActiveBar.1",
       [](QWidget* w) { return w->findChild<QToolBar*>() != nullptr; }},
  };
  for (const Case& c : cases) {
    LoaderRun run;
    auto l = run.loader<vxactivex>("shpList");
    // A kind is named either by class identifier, with or without braces, or by class name. The
    // unused one stays empty.
    l->cclassid = c.cclassid;
    l->coleclass = c.coleclass;
    l->cclass = "kvctlclass";
    l->clibrary = "vxdefctl.prg";
    ASSERT_TRUE(l->init()) << c.progId;
    // A class identifier leads to the versioned name. A class name is used as it was given if it
    // is known, and gives way to the versioned name only when the kind has no other.
    EXPECT_EQ(cls.progIds.back(), c.progId);
    // Direct children only: the control has to sit in the window itself under the new name, as the
    // placeholder did.
    QWidget* control = run.window.findChild<QWidget*>("ctlNew", Qt::FindDirectChildrenOnly);
    ASSERT_EQ(control, l->control());
    EXPECT_TRUE(c.kind(control)) << c.progId;
    // The rectangle that LoaderRun gave the placeholder.
    EXPECT_EQ(control->geometry(), QRect(10, 20, 200, 100));
    // isHidden() and not isVisible(), since the window is not shown and its children are therefore
    // not visible yet.
    EXPECT_FALSE(control->isHidden());
    EXPECT_EQ(run.window.findChild<QWidget*>("shpList"), nullptr) << "the placeholder is removed";
    EXPECT_TRUE(run.host->shown().empty());
    if (auto* list = qobject_cast<ListView*>(control)) {
      // The model takes ownership of the items.
      for (const char* name : {"SALES", "STOCK", "ORDERS"}) list->model()->appendRow(new QStandardItem(name));
      list->setView(ListView::View::List);
      testing::shoot(run.window, "loader_listview");
    }
  }
}

TEST(Loader, ThePresetLoadersWithoutPlaceholderTakeTheDefaultPlace) {
  LoaderRun run;
  auto images = run.loader<vximagelist>("");
  ASSERT_TRUE(images->init());
  auto* list = qobject_cast<ImageList*>(images->control());
  ASSERT_NE(list, nullptr);
  list->add("folder", QIcon());
  EXPECT_EQ(list->count(), 1);
  auto bar = run.loader<vxstatusbar>("");
  bar->cnewobjectname = "sbrMain";
  ASSERT_TRUE(bar->init());
  // Without a placeholder there is no rectangle to take over, so the control goes to the top left
  // corner in its preferred size.
  EXPECT_EQ(bar->control()->pos(), QPoint(0, 0));
  EXPECT_EQ(bar->control()->size(), bar->control()->sizeHint());
  // A shape that no loader names stays where it is.
  EXPECT_NE(run.window.findChild<QWidget*>("shpList"), nullptr);
  // Here loadactivex() is called directly, without init() and with no names set: the preset kind
  // alone must be enough.
  for (auto* l : std::initializer_list<vxactivex*>{new vxtoolbar(&run.window), new vxtreeview(&run.window),
                                                   new vxlistview(&run.window), new vxcoolbar(&run.window)})
    EXPECT_TRUE(l->loadactivex()) << l->cclassid;
}

TEST(Loader, ALibraryOpenBeforeStaysOpenAndOneOpenedForTheControlIsReleased) {
  RecordingClass cls;
  for (bool before : {true, false}) {
    LoaderRun run;
    auto& libs = rt::current().get<shell::LoadedLibraries>();
    // Only the first pass has the library open beforehand. Its state after init() must be the one
    // from before: still open in the first pass, closed in the second.
    if (before) libs.load("VXDEFCTL");
    auto l = run.loader<vxlistview>("shpList");
    l->cclass = "kvctlclass";
    l->clibrary = "vxdefctl.prg";
    ASSERT_TRUE(l->init());
    EXPECT_TRUE(cls.libraryOpen.back()) << "open while the control is made";
    // Asked for in lower case although it was loaded in upper case; the name is matched regardless
    // of case.
    EXPECT_EQ(libs.isLoaded("vxdefctl"), before);
  }
}

TEST(Loader, AKindNotRegisteredIsToldOnceAndLeavesThePlaceholder) {
  // A kind that a plug-in added, whose file is gone since.
  fs::path file = fs::path(::testing::TempDir()) / "kv_gauge.so";
  { std::ofstream(file) << "stand-in"; }
  // The versioned name, the other names, the class identifier, the file that must exist, and the
  // function that makes the control.
  controlKinds().add({"SiteCtl.Gauge.1", {"SiteCtl.Gauge"}, "{5A17E000-0000-4000-8000-000000000001}", file.string(),
                      [] { return new QWidget; }});
  struct Case {
    const char* cclassid;
    const char* coleclass;
    bool fileThere;
    // The expected message, or null where the control is made.
    const char* told;
  } cases[] = {
      {"", "SiteCtl.Gauge", true, nullptr},
      {"", "SiteCtl.Gauge", false, "SiteCtl.Gauge is not properly registered on this computer."},
      {"5A17E000-0000-4000-8000-000000000001", "", false,
       "5A17E000-0000-4000-8000-000000000001 is not properly registered on this computer."},
      {"00000000-0000-0000-0000-000000000000", "", true,
       "00000000-0000-0000-0000-000000000000 is not properly registered on this computer."},
      {"", "Nobody.Control", true, "Nobody.Control is not properly registered on this computer."},
  };
  for (const Case& c : cases) {
    // The order of the cases matters: the file is removed in the second one and not written again.
    // The later cases marked true name kinds that are not in the table, so the file plays no part
    // in them.
    if (!c.fileThere) fs::remove(file);
    LoaderRun run;
    auto l = run.loader<vxactivex>("shpList");
    l->cclassid = c.cclassid;
    l->coleclass = c.coleclass;
    bool made = l->init();
    EXPECT_EQ(made, c.told == nullptr) << c.coleclass << c.cclassid;
    if (made) continue;
    // A second attempt fails as well but adds no second message, which the count below shows.
    EXPECT_FALSE(l->loadactivex());
    ASSERT_EQ(run.host->shown().size(), 1u) << "told once";
    const rt::Shown& box = run.host->shown()[0];
    // The message repeats the identifier just as the loader was given it, here without braces.
    EXPECT_EQ(box.text, c.told);
    EXPECT_EQ(box.title, "Kelvane!");
    EXPECT_EQ(run.window.findChild<QWidget*>("shpList"), run.placeholder);
    EXPECT_EQ(run.window.findChild<QWidget*>("ctlNew"), nullptr);
  }
  // The table of kinds is shared with the other tests in this program, so the added kind is taken
  // out again.
  controlKinds().remove("{5A17E000-0000-4000-8000-000000000001}");
}

TEST(Loader, TheRegistryReaderAnswersFromTheTableOfKinds) {
  LoaderRun run;
  rt::Value reader = shell::vxnewobj("vxregactivex", rt::Value::text("Utility"));
  ASSERT_EQ(reader.type(), rt::Type::Object);
  auto key = [&](const std::string& path) {
    rt::Value out;
    // The call succeeds for an unknown key too; such a key shows only in the empty answer.
    EXPECT_TRUE(reader.asObject()->callMethod("GetKey", {rt::Value::text(path)}, out));
    return out.asString();
  };
  EXPECT_EQ(key("CLSID\\{8E3867A3-8586-11D1-B16A-00C0F0283628}\\ProgID"), "MSComctlLib.SBarCtrl.2");
  // The name without a version, and in another case, leads to the class identifier in braces.
  EXPECT_EQ(key("mscomctllib.treectrl\\CLSID"), "{C74190B6-8589-11D1-B16A-00C0F0283628}");
  // The answer has to be the path of a file that is really there.
  EXPECT_TRUE(fs::exists(key("CLSID\\{C74190B6-8589-11D1-B16A-00C0F0283628}\\InProcServer32")));
  EXPECT_EQ(key("CLSID\\{C74190B6-8589-11D1-B16A-00C0F0283628}"), "");
  EXPECT_EQ(key("Nobody.Control\\CLSID"), "");
}

}  // namespace
}  // namespace ui
