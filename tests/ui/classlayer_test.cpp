// Making classes by name: the open order of the class libraries, the customisation layer and a site's
// plug-in in the program's plugins folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QLineEdit>
#include <QVBoxLayout>
#include <filesystem>

#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "shell/libraries.h"
#include "ui/activex.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"
#include "ui/rdflayer.h"
#include "ui/vxform.h"
#include "uitest.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

struct LayerRun {
  LayerRun() {
    testing::offscreenApp();
    t->setHost(host);
  }
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  shell::LoadedLibraries& libs = rt::current().get<shell::LoadedLibraries>();
};

QtFactory named(const char* name) {
  return [name](shell::ObjectArgs&) -> QObject* {
    auto* o = new QObject;
    o->setObjectName(name);
    return o;
  };
}

int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::Error& e) {
    return e.number();
  }
  return 0;
}

TEST(ClassLayer, AClassByNameComesFromTheFirstOpenLibraryThatHoldsIt) {
  shell::classes().add("kvtwice", "libone", qtClass("kvtwice", named("one")));
  shell::classes().add("kvtwice", "libtwo", qtClass("kvtwice", named("two")));
  struct Case {
    std::vector<const char*> open;
    const char* library;
    const char* from;  // nullptr: error 1733
  } cases[] = {
      {{"libone", "libtwo"}, "", "one"},
      {{"libtwo", "libone"}, "", "two"},
      {{"libone", "libtwo"}, "libtwo", "two"},  // the named library's own class
      {{}, "libtwo", "two"},                      // a named library is opened for the creation
      {{"vxforms"}, "", nullptr},
      {{"libone"}, "libnone", "one"},
  };
  for (const Case& c : cases) {
    LayerRun run;
    for (const char* lib : c.open) run.libs.load(lib);
    std::vector<std::string> before = run.libs.list();
    if (!c.from) {
      EXPECT_EQ(errorOf([&] { newobj("kvtwice", c.library); }), rt::err::ClassNotFound);
      continue;
    }
    std::unique_ptr<QObject> made = newobj("kvtwice", c.library);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->objectName().toStdString(), c.from) << c.open.size() << " " << c.library;
    EXPECT_EQ(run.libs.list(), before) << "a library opened for the creation is released again";
  }
  shell::classes().remove("kvtwice");
}

TEST(ClassLayer, ACustomisationClassMakesItsBaseAsRegisteredWhenItIsMade) {
  LayerRun run;
  for (const LayerLibrary& l : layerLibraries()) run.libs.load(l.library);
  auto box = newobjAs<vxtextbox>("vxtextbox_rdf", "vxrdfctrls");
  ASSERT_NE(box, nullptr) << "the base control of vxbasectrls";
  EXPECT_NE(newobjAs<vxform>("vxform_rdf"), nullptr) << "by name alone, from the open layer library";

  // A dialog whose base class is not built yet, then once it is registered.
  EXPECT_EQ(errorOf([] { newobj("vxtopten_rdf", "vxformsrdf"); }), rt::err::ClassNotFound);
  shell::classes().add("vxtopten", "vxforms", qtClass("vxtopten", named("topten")));
  std::unique_ptr<QObject> topten = newobj("vxtopten_rdf", "vxformsrdf");
  ASSERT_NE(topten, nullptr);
  EXPECT_EQ(topten->objectName(), "topten");
  shell::classes().remove("vxtopten");

  size_t count = 0;
  for (const LayerLibrary& l : layerLibraries()) count += l.classes.size();
  EXPECT_EQ(count, 26u + 45u + 24u + 59u);
}

// A folder of this test process under the temporary folder: test programs run side by side do not share it.
fs::path ownTemp(const char* name) {
  return fs::path(::testing::TempDir()) / ("kv_classlayer_" + std::to_string(::getpid())) / name;
}

// A plugins folder of the test's own holding the site's plug-in.
fs::path pluginsFolder(const char* name, fs::perms perms) {
  fs::path folder = ownTemp(name);
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(fs::path(KV_TEST_PLUGINS) / "vxrdfctrls.so", folder / "vxrdfctrls.so");
  fs::permissions(folder / "vxrdfctrls.so", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  fs::permissions(folder, perms);
  return folder;
}

TEST(ClassLayer, ASitePluginReplacesALayerClassOnlyFromATrustedPluginsFolder) {
  LayerRun run;
  const shell::ClassRegistry::Entry* own = shell::classes().findIn("vxtextbox_rdf", "vxrdfctrls");
  ASSERT_NE(own, nullptr);
  shell::ClassRegistry::Entry saved = *own;
  auto siteBox = [] {
    auto box = newobjAs<vxtextbox>("vxtextbox_rdf", "vxrdfctrls");
    return box && box->placeholderText() == "site text box";
  };

  // A folder that other users can write: nothing is loaded from it, and the user is told.
  auto& folder = rt::current().get<shell::PluginFolder>().path;
  folder = pluginsFolder("kv_open_plugins", fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all).string();
  EXPECT_TRUE(shell::vxsetcls("ADD", "vxrdfctrls")) << "the program's own library is there all the same";
  EXPECT_FALSE(siteBox());
  ASSERT_FALSE(run.host->shown().empty());
  EXPECT_NE(run.host->shown().back().text.find("other users can change it"), std::string::npos)
      << rt::describe(run.host->shown().back());

  // A library named by its path elsewhere is looked for in the plugins folder only.
  fs::path elsewhere = pluginsFolder("kv_elsewhere", fs::perms::owner_all);
  folder = ownTemp("kv_no_plugins").string();
  EXPECT_FALSE(shell::vxsetcls("ADD", (elsewhere / "vxsitectl.so").string()));
  EXPECT_TRUE(shell::vxsetcls("ADD", (elsewhere / "vxrdfctrls.so").string()));
  EXPECT_FALSE(siteBox());

  // The installation's own folder: the plug-in's class replaces the program's in that library.
  run.libs.release("vxrdfctrls");
  folder = pluginsFolder("kv_plugins", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec).string();
  ASSERT_TRUE(shell::vxsetcls("ADD", "vxrdfctrls"));
  EXPECT_TRUE(siteBox());

  // A form built from the customisation names shows the site's text box.
  run.libs.load("vxformsrdf");
  auto form = newobjAs<vxform>("vxform_rdf");
  ASSERT_NE(form, nullptr);
  form->setCaption("Site Form");
  auto* layout = new QVBoxLayout(form.get());
  auto label = newobjAs<vxlabel>("vxlabel_rdf");
  label->setText("Customer:");
  auto box = newobjAs<vxtextbox>("vxtextbox_rdf");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->placeholderText(), "site text box");
  layout->addWidget(label.release());
  layout->addWidget(box.release());
  testing::shoot(*form, "site_form");

  shell::classes().add(saved.className, "vxrdfctrls", saved.factory);
  EXPECT_FALSE(siteBox());

  // The plug-in's control kind is registered while its file is there.
  QWidget window;
  auto dial = [&] {
    vxactivex loader(&window);
    loader.coleclass = "SiteCtl.Dial";
    loader.cnewobjectname = "dial";
    return loader.init();
  };
  EXPECT_TRUE(dial());
  fs::remove(fs::path(folder) / "vxrdfctrls.so");
  run.host->clearShown();
  EXPECT_FALSE(dial());
  ASSERT_EQ(run.host->shown().size(), 1u);
  EXPECT_EQ(run.host->shown()[0].text, "SiteCtl.Dial is not properly registered on this computer.");
  std::error_code ignored;
  fs::remove_all(ownTemp("kv_plugins").parent_path(), ignored);
}

}  // namespace
}  // namespace ui
