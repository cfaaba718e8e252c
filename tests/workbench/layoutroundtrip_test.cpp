// Editing a layout from the Output tab end to end on a copy of the bundled installation: the real
// generator, designer preparation and layout saver, with a scripted designer that saves a change.
#include <gtest/gtest.h>

#include <filesystem>

#include "../shell/tempdir.h"
#include "../ui/uitest.h"
#include "editor/requestdefaults.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "model/vxapplication.h"
#include "output/vxmodrpt.h"
#include "platform/printers.h"
#include "reports/layout.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/labels.h"
#include "shell/openfl.h"
#include "shell/paths.h"
#include "shell/settings.h"
#include "shell/values.h"
#include "workbench/layoutediting.h"

namespace workbench {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// Test fixture that builds a temporary installation, assigns the settings, opens the data item and
// style tables, initialises the application and installs a scripted designer. The test then picks
// a request row, loads it into a request object, runs the layout edit, and follows the resulting
// name from the object to the file on disk and finally to the table row. The designer callback and
// the test body share the path in opened.
class LayoutRoundTrip : public ::testing::Test {
 protected:
  LayoutRoundTrip() {
    ui::testing::offscreenApp();
    run->setHost(host);
    shell::SettingInputs in;
    in.curDir = dir.path() + "/";
    in.tempDir = dir.path() + "/";
    in.unique = "KVLAYOUT";
    shell::vxsetlbl();
    using G = shell::SettingGroup;
    for (G g : {G::Early, G::RunState, G::Flags, G::FirstRun, G::SecondRun, G::Defaults, G::Last})
      shell::assignSettings(g, in);
    // The bundled report set's files and folders.
    for (auto [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"vx_msgfl", "DBFS/VXMSGSVC.DBF"}, {"pf_stylfl", "DBFS/VXSTYLEF.DBF"}, {"pf_ditemfl", "DBFS/VXRDITMF.DBF"},
             {"pf_rqstfl", "DBFS/VXREQMAS.DBF"}, {"pf_joinfl", "DBFS/VXRDJOIF.DBF"}, {"pf_frxdir", "REPORTS/"},
             {"pf_outdir", "OUTPUT/"}, {"pf_style", "Presentation"}, {"pf_userprn", "Office"},
             {"pg_sysobj", "DBFS/VXSYSOBJ.DBF"}, {"pg_config", "NoConfig"}})
      shell::setSetting(name, Value::text(value));
    use = std::make_unique<plat::UsePrinters>(printers);
    for (auto [display, alias, file, order, first, newest] :
         std::initializer_list<std::array<const char*, 6>>{
             {"Data Item", "Rpt_Ditem", "DBFS/VXRDITMF.DBF", "rdi_name", "RDI_NAME", "RDI_SYSTEM"},
             {"Rpt Style", "Rpt_Style", "DBFS/VXSTYLEF.DBF", "style_name", "STYLE_NAME", "VER3X"}}) {
      shell::OpenFlOptions o;
      o.order = order;
      o.firstField = first;
      o.newField = newest;
      // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
      // does not allow. A failed open is therefore reported while setup carries on.
      EXPECT_TRUE(shell::vxopenfl(display, alias, file, o)) << alias;
    }
    app->Init(dir.path());
    // The callback captures this and writes to opened, so it must not stay installed after the
    // fixture is destroyed. The designer it replaces is kept for the destructor to put back.
    previous = output::setLayoutDesigner([this](const output::DesignRequest& r) {
      opened = r.file;
      rpt::Layout l = rpt::Layout::open(r.file);
      // Repeating the last record makes the saved file differ from the generated one, standing in
      // for a user's edit. It needs at least one record in the layout.
      l.records().push_back(l.records().back());
      l.save(r.file);
    });
  }
  ~LayoutRoundTrip() override { output::setLayoutDesigner(previous); }

  // Declaration order matters: home is built from dir, and use is created from printers, so each
  // is destroyed before what it was built from.
  shell::testing::TempDir dir;
  shell::testing::InstallationHome home{dir};
  rt::TestRuntime run;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  // The printer name matches the pf_userprn setting assigned in the constructor.
  std::shared_ptr<plat::FakePrinters> printers = std::make_shared<plat::FakePrinters>(
      std::vector<plat::PrinterInfo>{plat::fakePrinter("Office", {1, 9})}, "Office");
  std::unique_ptr<plat::UsePrinters> use;
  std::shared_ptr<model::vxapplication> app = std::make_shared<model::vxapplication>();
  output::LayoutDesigner previous;
  std::string opened;
};

TEST_F(LayoutRoundTrip, SalesByMakeGetsACustomLayoutInItsReportFolder) {
  rt::WorkArea* requests = rt::session().find(model::kRequestAlias);
  ASSERT_NE(requests, nullptr);
  // Record numbers start at 1, so 0 means not found. A match at record 7 sets at to 7 and ends the
  // loop before another goTo, leaving the cursor on that row for the loading calls below.
  uint32_t at = 0;
  for (uint32_t n = 1; n <= requests->table().recordCount() && !at; ++n) {
    requests->goTo(n);
    if (model::trimmedRight(requests->get("rq_name").asString()) == "SALES BY MAKE") at = n;
  }
  ASSERT_NE(at, 0u);
  // The current request values as the editing entry loads them.
  editor::prepareRequestValues({"Detail", true}, requests);
  editor::loadStoredRequest(*requests);
  auto request = std::make_shared<model::orequest>();
  request->Init(false, app);
  // Starting without a layout name proves that a name found later came from the edit.
  ASSERT_EQ(model::trimmedRight(request->text("Layout")), "");

  LayoutEditing editing;  // the real generator, designer preparation and layout saver
  editing.ModifyLayout(request);
  // Only the scripted designer sets opened, so an empty value means it never ran; the host's
  // messages are printed to help show why.
  ASSERT_FALSE(opened.empty()) << ::testing::PrintToString(host->texts(rt::Shown::Kind::Message));
  EXPECT_FALSE(fs::exists(opened)) << "the generated file is gone";
  const std::string layout = model::trimmedRight(request->text("Layout"));
  ASSERT_FALSE(layout.empty());
  const std::string file = shell::Addfrxpath(layout);
  EXPECT_EQ(fs::absolute(file).parent_path(), fs::path(dir.file("REPORTS")));
  rpt::Layout kept = rpt::Layout::open(file);
  EXPECT_FALSE(kept.records().empty());

  // The user's Save writes it into the request's row.
  ASSERT_EQ(request->update(), 0) << request->cErrorMsg;
  // Going back by the saved record number keeps the check independent of where the update left the
  // cursor.
  requests->goTo(at);
  EXPECT_EQ(model::trimmedRight(requests->get("out_frx").asString()), layout);
}

}  // namespace
}  // namespace workbench
