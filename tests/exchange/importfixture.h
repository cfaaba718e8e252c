#pragma once
// A small report set for the import tests: the request, data-item, relationship and folder tables open
// as the program opens them, a system-object table that holds the stored structures, the folder
// collection reached through loVX, and the hand-written exchange file fixtures/import.vxx (three
// requests, two data items, three layouts, one relationship row).

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../model/fixtures.h"
#include "../ui/uitest.h"
#include "model/groups.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/names/names.h"
#include "runtime/xml/cursorxml.h"
#include "shell/structure.h"
#include "runtime/expr/chars.h"
#include "ui/showmodal.h"

namespace exchange::testing {

using namespace model::testing;

inline std::string fixture(const char* name) {
  return std::string(KV_TEST_DIR) + "/fixtures/" + name;
}

// Calls `fn` on each row of the area that is not deleted, with the pointer there.
template <class F>
void eachLiveRow(rt::WorkArea& a, F&& fn) {
  for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
    a.goTo(r);
    if (!a.deleted()) fn();
  }
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A value as the tests compare it: text without trailing blanks, ".T."/".F.", numbers in their shortest form.
inline std::string trimmed(const rt::Value& v) {
  if (v.type() == rt::Type::Logical) return v.asLogical() ? ".T." : ".F.";
  if (v.isNumeric()) {
    std::ostringstream s;
    s << v.asNumber();
    return s.str();
  }
  return std::string(rt::chars::trimRight(v.asString()));
}

class ImportTest : public ::testing::Test {
 protected:
  ImportTest() : working(dir.path()) {
    ui::testing::offscreenApp();
    run->setHost(host);
    for (const char* d : {"tmp", "frx"}) std::filesystem::create_directories(dir.file(d));
    set("vx_tempdir", dir.file("tmp"));
    set("pf_frxdir", dir.file("frx") + "/");
    set("pf_joinfl", dir.file("JOINS.DBF"));
    set("pf_rqstfl", dir.file("REQS.DBF"));
    set("pf_ditemfl", dir.file("ITEMS.DBF"));
    set("pg_sysobj", dir.file("VXSYSOBJ.DBF"));
    set("pg_fltsys", "");
    set("pg_config", "NoConfig");
    set("lb_xtab", "Cross-Tab");
    set("lb_labels", "Labels");
    set("vx_seclvl", "*");  // full access, as without logons; the rights tests lower it
    run->sets().deleted = true;

    makeSystemTable(dir.file("REQS.DBF"), systables::requestTable(),
                    {request("CARS SOLD", "Stored here"), request("NEWREQ", "Stored here"), request("KEPT", "Stored here")},
                    true);
    makeSystemTable(dir.file("ITEMS.DBF"), systables::dataItemTable(),
                    {{{"rdi_name", text("Make")}, {"rdi_desc", rt::Value::memo("Stored here")}},
                     {{"rdi_name", text("Region")}, {"rdi_desc", rt::Value::memo("Stored here")}}},
                    true);
    makeSystemTable(dir.file("JOINS.DBF"), systables::relationshipTable(),
                    {{{"alias1", text("OLD1")}, {"alias2", text("OLD2")}}, {{"alias1", text("OLD3")}, {"alias2", text("OLD4")}}});
    systemObjects();
    openAs("REQS.DBF", "Rpt_Rqst");
    openAs("ITEMS.DBF", "_VXITEMS");
    makeTable(dir.file("GROUPS.DBF"), "_VXGRPS", fieldsOf(systables::folderTable()),
              {{{"grp_name", text("Requests Root")}, {"grp_nkey", text("Requests")}, {"grp_child", text("Sales")},
                {"grp_level", num(0)}, {"grp_ckey", text("K00000002")}, {"grp_sibord", num(1)}}});
    groups->Init("_VXGRPS", nullptr);
    groups->loadgroups();
    app->addProperty("Groups", rt::Value::object(groups));
    run->names().declarePublic("loVX");
    run->names().assign("loVX", rt::Value::object(app));
  }

  void set(const char* name, const std::string& value) {
    rt::Names& n = run->names();
    if (!n.exists(name)) n.declarePublic(name);
    n.assign(name, rt::Value::text(value));
  }

  static Row request(const char* name, const char* desc) {
    return {{"rq_name", text(name)}, {"rq_desc", text(desc)}};
  }

  // The request table again, with these rows.
  void resetRequests(const std::vector<Row>& rows) {
    if (rt::WorkArea* a = rt::session().find("Rpt_Rqst")) rt::session().close(a->number());
    makeSystemTable(dir.file("REQS.DBF"), systables::requestTable(), rows, true);
    openAs("REQS.DBF", "Rpt_Rqst");
  }

  void openAs(const char* file, const char* alias) {
    rt::UseOptions o;
    o.alias = alias;
    o.again = true;
    o.area = 0;
    rt::session().use(dir.file(file), o);
  }

  // The system-object table, with the stored structures of the request and data-item tables.
  void systemObjects() {
    auto structureOf = [&](const systables::TableDef& def, const char* name) {
      makeTable(dir.file(std::string(name) + ".DBF"), name, fieldsOf(def));
      shell::StructureExtended(dir.file(std::string(name) + "X.DBF"));
      return dir.read(std::string(name) + "X.DBF");
    };
    const std::string requests = structureOf(systables::requestTable(), "sreq");
    const std::string items = structureOf(systables::dataItemTable(), "sitem");
    makeSystemTable(dir.file("VXSYSOBJ.DBF"), systables::systemObjectTable(),
                    {{{"obj_class", text("REQUEST STRUCTURE")}, {"obj_type", text("STRUCTURE EXTENDED")},
                      {"obj_memo", rt::Value::blob(requests)}},
                     {{"obj_class", text("DATAITEM STRUCTURE")}, {"obj_type", text("STRUCTURE EXTENDED")},
                      {"obj_memo", rt::Value::blob(items)}}},
                    true);
  }

  // The rows of a table file (or open alias) as "field=value" texts of the named fields.
  std::vector<std::string> rows(const char* alias, const std::vector<const char*>& fields) {
    rt::WorkArea& a = rt::session().byAlias(alias);
    std::vector<std::string> out;
    eachLiveRow(a, [&] {
      std::string line;
      for (const char* f : fields) line += (line.empty() ? "" : "|") + trimmed(a.get(f));
      out.push_back(line);
    });
    return out;
  }
  std::vector<std::string> fileRows(const std::string& file, const std::vector<const char*>& fields) {
    rt::Session& s = rt::session();
    const int former = s.selected();
    rt::UseOptions o;
    o.alias = "PEEK";
    o.again = true;
    o.area = 0;
    rt::WorkArea& a = s.use(file, o);
    std::vector<std::string> out = rows("PEEK", fields);
    s.close(a.number());
    s.select(former);
    return out;
  }

  // The named values of a saved group.
  static rt::Names group(const std::string& memo) {
    rt::Names n;
    n.restoreGroup(memo);
    return n;
  }
  static std::vector<std::string> list(rt::Names& n, const char* name) {
    std::vector<std::string> out;
    rt::Array& a = n.array(name);
    for (size_t i = 1; i <= a.size(); ++i) {
      const rt::Value& v = a.at(i);
      if (v.isText()) out.push_back(v.asString());
      else if (v.type() == rt::Type::Logical) out.push_back(v.asLogical() ? ".T." : ".F.");
      else {
        std::ostringstream s;
        s << v.asNumber();
        out.push_back(s.str());
      }
    }
    return out;
  }

  // The fixture with a FIELD added at the end of the first record of that kind (a later FIELD of a column
  // overrides an earlier one), its value in a CDATA section or in base64.
  static std::string withField(const std::string& text, const std::string& record, const std::string& column,
                               const std::string& type, const std::string& value, bool base64 = false) {
    const size_t end = text.find("</" + record + ">");
    const std::string field = "\t\t<FIELD>\r\n\t\t\t<fldname>" + column + "</fldname>\r\n\t\t\t<datatype>" + type +
                              "</datatype>\r\n\t\t\t<datawidth>10</datawidth>\r\n\t\t\t<datadecimals>0</datadecimals>\r\n\t\t\t" +
                              (base64 ? "<fldvalue encoding=\"base64\">" + rt::base64(value)
                                      : "<fldvalue><![CDATA[" + value + "]]>") +
                              "</fldvalue>\r\n\t\t</FIELD>\r\n\t";
    std::string out = text;
    out.insert(end, field);
    return out;
  }
  static std::set<std::string> folderListing(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
  }
  // Answers the next overwrite questions by pressing these buttons, counting the questions.
  void answer(const std::vector<std::string>& captions) {
    for (const std::string& c : captions)
      ui::queueFormStep([this, c](QDialog& d) {
        ++asked;
        asks.push_back(d.findChild<QLabel*>("lblWarning")->text().toStdString());
        for (QPushButton* b : d.findChildren<QPushButton*>())
          if (b->text().remove('&').toStdString() == c) b->click();
      });
  }

  TempDir dir;
  WorkingFolder working;
  rt::TestRuntime run;
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
  std::shared_ptr<model::vogroups> groups = std::make_shared<model::vogroups>();
  std::shared_ptr<PlainObject> app = std::make_shared<PlainObject>();
  int asked = 0;
  std::vector<std::string> asks;
};

}  // namespace exchange::testing
