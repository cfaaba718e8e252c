// Fuzzing the request importer: any bytes as an exchange file load or are refused with a reason, and a
// loaded file merges into a small report set (every question answered Yes to All) or is refused, never a
// crash or another exception than the run time's errors. The report set is made afresh for every input
// in a temporary folder.
// Links: kv_exchange

#include <QDialog>
#include <QPushButton>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../model/fixtures.h"
#include "../ui/uitest.h"
#include "exchange/rqstimp.h"
#include "model/groups.h"
#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "shell/structure.h"
#include "split_input.h"
#include "ui/showmodal.h"

namespace {

using namespace model::testing;
namespace fs = std::filesystem;

void set(rt::Names& n, const char* name, const rt::Value& v) {
  if (!n.exists(name)) n.declarePublic(name);
  n.assign(name, v);
}

rt::Value text(const char* s) { return rt::Value::text(s); }

// The report set: one request and one data item that the fixture file replaces, a relationship row, a
// folder, and the stored structures of the request and data-item tables.
void reportSet(const std::string& dir, rt::Names& n) {
  for (const char* d : {"tmp", "frx"}) fs::create_directories(fs::path(dir) / d);
  auto file = [&](const char* f) { return (fs::path(dir) / f).string(); };
  set(n, "vx_tempdir", text(file("tmp").c_str()));
  set(n, "pf_frxdir", text((file("frx") + "/").c_str()));
  set(n, "pf_joinfl", text(file("JOINS.DBF").c_str()));
  set(n, "pg_sysobj", text(file("VXSYSOBJ.DBF").c_str()));
  set(n, "pg_fltsys", text(""));
  set(n, "pg_config", text("NoConfig"));
  set(n, "vx_seclvl", text("*"));
  makeSystemTable(file("REQS.DBF"), systables::requestTable(), {{{"rq_name", text("CARS SOLD")}}}, true);
  makeSystemTable(file("ITEMS.DBF"), systables::dataItemTable(), {{{"rdi_name", text("Make")}}}, true);
  makeSystemTable(file("JOINS.DBF"), systables::relationshipTable(), {{{"alias1", text("OLD1")}}});
  auto structureOf = [&](const systables::TableDef& def, const char* name) {
    rt::WorkArea& a = makeTable(file((std::string(name) + ".DBF").c_str()), name, fieldsOf(def));
    shell::StructureExtended(file((std::string(name) + "X.DBF").c_str()));
    rt::session().close(a.number());
    std::ifstream in(file((std::string(name) + "X.DBF").c_str()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string requests = structureOf(systables::requestTable(), "SREQ");
  const std::string items = structureOf(systables::dataItemTable(), "SITEM");
  makeSystemTable(file("VXSYSOBJ.DBF"), systables::systemObjectTable(),
                  {{{"obj_class", text("REQUEST STRUCTURE")}, {"obj_type", text("STRUCTURE EXTENDED")},
                    {"obj_memo", rt::Value::blob(requests)}},
                   {{"obj_class", text("DATAITEM STRUCTURE")}, {"obj_type", text("STRUCTURE EXTENDED")},
                    {"obj_memo", rt::Value::blob(items)}}},
                  true);
  for (auto [f, alias] : {std::pair{"REQS.DBF", "Rpt_Rqst"}, std::pair{"ITEMS.DBF", "_VXITEMS"}}) {
    rt::UseOptions o;
    o.alias = alias;
    o.area = 0;
    rt::session().use(file(f), o);
  }
  makeTable(file("GROUPS.DBF"), "_VXGRPS", fieldsOf(systables::folderTable()),
            {{{"grp_name", text("Requests Root")}, {"grp_nkey", text("Requests")}, {"grp_child", text("Sales")},
              {"grp_level", rt::Value::number(0)}, {"grp_ckey", text("K00000002")}}});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ui::testing::offscreenApp();
  const std::string dir = (fs::path(kvfuzz::folder()) / "set").string();
  std::error_code ec;
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  {
    rt::TestRuntime run;
    run->setHost(std::make_shared<rt::ScriptedHost>());
    rt::Names& n = run->names();
    try {
      reportSet(dir, n);
      auto groups = std::make_shared<model::vogroups>();
      groups->Init("_VXGRPS", nullptr);
      groups->loadgroups();
      auto application = std::make_shared<PlainObject>();
      application->addProperty("Groups", rt::Value::object(groups));
      set(n, "loVX", rt::Value::object(application));
      const std::string file = (fs::path(dir) / "FUZZ.VXX").string();
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
      exchange::cImpRqst importer;
      if (importer.ImpFile(file)) {
        // The first question is answered Yes to All, which answers the others; a step no question took
        // stays for the next input, which answers the same.
        if (ui::pendingFormSteps() == 0)
          ui::queueFormStep([](QDialog& d) {
            for (QPushButton* b : d.findChildren<QPushButton*>())
              if (b->text().remove('&') == "Yes to All") b->click();
          });
        importer.Import();
      }
    } catch (const rt::Error&) {
    }
  }
  fs::remove_all(dir, ec);
  return 0;
}
