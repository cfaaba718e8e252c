#pragma once
// A data dictionary for the filter literal tests: the data-item table Rpt_Ditem as a cursor with the
// table's own fields and name tag, a message table, and a scripted host that records what is shown.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../shell/systemtables.h"
#include "../shell/tempdir.h"
#include "joinfixture.h"
#include "query/ditem.h"
#include "query/literals.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "systables/tabledef.h"

namespace query::testing {

struct Item {
  std::string name;
  char type = 'C';
  int width = 10;
  std::string rptexp = {};  // empty: ALIAS.NAME
  std::string transform = {};
  std::string alias = "CUST";
};

class LiteralTest : public ::testing::Test {
 protected:
  LiteralTest() {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    set("vx_msgfl", rt::Value::text(dir.file("VXMSGSVC.DBF")));
    set("pf_rmdtype", rt::Value::text("Native"));
    set("pf_expbldr", rt::Value::logical(true));
    set("pg_sqlwc_one", rt::Value::text("_"));
    set("pg_sqlwc_many", rt::Value::text("%"));
    set("pg_sqlwc_lit", rt::Value::text("~"));
  }

  void set(const std::string& name, rt::Value v) {
    if (!t->names().exists(name)) t->names().declarePublic(name);
    t->names().assign(name, std::move(v));
  }

  // Rpt_Ditem holding `items`, ordered by name.
  void dictionary(const std::vector<Item>& items) {
    rt::Session& s = rt::session();
    if (rt::WorkArea* open = s.find("Rpt_Ditem")) s.close(open->number());
    const int former = s.selected();
    s.select(0);
    rt::WorkArea& a = s.createCursor("Rpt_Ditem", cursorFields(systables::dataItemTable()));
    for (const Item& i : items) {
      a.appendBlank();
      a.replace("rdi_name", rt::Value::text(i.name));
      a.replace("rdi_fldtyp", rt::Value::text(std::string(1, i.type)));
      a.replace("rdi_datwid", rt::Value::number(i.width));
      a.replace("rdi_rptwid", rt::Value::number(i.width));
      a.replace("rdi_dec", rt::Value::number(i.type == 'N' ? 2 : 0));
      a.replace("rdi_alias1", rt::Value::text(i.alias));
      a.replace("rdi_rptexp", rt::Value::memo(i.rptexp.empty() ? i.alias + "." + i.name : i.rptexp));
      a.replace("rdi_whrexp", rt::Value::memo(i.rptexp.empty() ? i.alias + "." + i.name : i.rptexp));
      a.replace("rdi_transf", rt::Value::memo(i.transform));
    }
    rt::IndexOnOptions o;
    o.tag = "rdi_name";
    rt::indexOn(a, "UPPER(rdi_name)", o);
    s.select(former);
  }

  // Positions the dictionary on an item, as the translation does before it writes a line's value.
  void on(const std::string& name) { ASSERT_TRUE(find_rpt_ditem(name)) << name; }

  std::vector<std::string> messages() const { return host->texts(rt::Shown::Kind::Message); }

  shell::testing::TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
};

}  // namespace query::testing
