#pragma once
// A relationship table and the caller's values of a join build, for the query tests.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../shell/systemtables.h"
#include "../shell/tempdir.h"
#include "query/cbuildj.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "systables/tabledef.h"

namespace query::testing {

// One relationship row. An empty condition is "A.ID = B.ID" for the two aliases.
struct Rel {
  std::string alias1, alias2;
  int weight = 1;
  std::string cond = {};
  std::string views = {};
  int level = 1;
};

inline std::string trim(const rt::Value& v) {
  std::string s = v.asString();
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// The fields of a system table, for a cursor that stands in for it.
inline std::vector<rt::FieldDef> cursorFields(const systables::TableDef& def) {
  std::vector<rt::FieldDef> fields;
  for (const systables::FieldDef& f : def.fields) {
    rt::FieldDef d;
    d.name = std::string(f.name);
    for (char& c : d.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    d.type = f.type, d.width = f.width, d.decimals = f.decimals;
    fields.push_back(d);
  }
  return fields;
}

class JoinTest {
 public:
  JoinTest() {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    t->names().assign("vx_msgfl", rt::Value::text(dir.file("VXMSGSVC.DBF")));
    t->names().assign("pf_rmdtype", rt::Value::text("Native"));
  }

  // The relationship table (Rpt_Join unless named otherwise) as a cursor with the table's own fields and tags, holding `rels`.
  rt::WorkArea& relationships(const std::vector<Rel>& rels, const std::string& alias = "Rpt_Join") {
    rt::Session& s = rt::session();
    if (rt::WorkArea* open = s.find(alias)) s.close(open->number());
    const systables::TableDef& def = systables::relationshipTable();
    const std::vector<rt::FieldDef> fields = cursorFields(def);
    int former = s.selected();
    rt::WorkArea& a = s.createCursor(alias, fields);
    for (const Rel& r : rels) {
      a.appendBlank();
      a.replace("alias1", rt::Value::text(r.alias1));
      a.replace("alias2", rt::Value::text(r.alias2));
      a.replace("alias1file", rt::Value::memo(r.alias1 + ".DBF"));
      a.replace("alias2file", rt::Value::memo(r.alias2 + ".DBF"));
      a.replace("join_cond", rt::Value::memo(r.cond.empty() ? r.alias1 + ".ID = " + r.alias2 + ".ID" : r.cond));
      a.replace("alias1key", rt::Value::memo(r.alias1 + ".ID"));
      a.replace("alias2key", rt::Value::memo(r.alias2 + ".ID"));
      a.replace("join_views", rt::Value::memo(r.views));
      a.replace("weight", rt::Value::number(r.weight));
      a.replace("joinlevel", rt::Value::number(r.level));
      a.replace("siblingord", rt::Value::number(a.recno() % 100));
      a.replace("alias1long", rt::Value::memo(r.alias1 + " table"));
      a.replace("alias2desc", rt::Value::memo(r.alias2 + "s"));
    }
    for (const systables::TagDef& tag : def.tags) {
      rt::IndexOnOptions o;
      o.tag = std::string(tag.name);
      rt::indexOn(a, std::string(tag.key), o);
    }
    rt::setOrder(a, "join");
    s.select(former);
    return a;
  }

  // The bundled relationship table, copied from the installation and opened shared as Rpt_Join.
  rt::WorkArea& bundledRelationships() { return bundled("VXRDJOIF", "Rpt_Join", "join"); }

  // A bundled system table (stem of its DBF, FPT and CDX files), copied from the installation and opened
  // shared under `alias` in `order`; the selected work area stays selected.
  rt::WorkArea& bundled(const std::string& stem, const char* alias, const char* order) {
    namespace fs = std::filesystem;
    fs::path from = fs::path(KV_BINARY_DIR) / "install" / "DBFS";
    for (const char* ext : {".DBF", ".FPT", ".cdx"}) fs::copy_file(from / (stem + ext), dir.file(stem + ext));
    rt::UseOptions o;
    o.alias = alias;
    o.area = 0;
    int former = rt::session().selected();
    rt::WorkArea& a = rt::session().use(dir.file(stem + ".DBF"), o);
    rt::setOrder(a, order);
    rt::session().select(former);
    return a;
  }

  // The values a caller declares before a build, with these FROM aliases.
  void request(const std::vector<std::string>& from) {
    rt::Names& n = t->names();
    for (const char* name : {"q_fromcnt", "q_from", "txt_from", "txt_wrap", "txt_wrap_cs", "q_join", "rq_view",
                             "rq_advsql", "pf_fltjoi", "sf_aliascnt"})
      n.declarePrivate(name);
    n.assign("q_fromcnt", rt::Value::number(0));
    for (const char* name : {"q_from", "txt_from", "q_join", "rq_view", "pf_fltjoi"}) n.assign(name, rt::Value::text({}));
    n.assign("txt_wrap", rt::Value::text("\n"));
    n.assign("txt_wrap_cs", rt::Value::text("\n  "));
    n.assign("rq_advsql", rt::Value::logical(false));
    n.assign("sf_aliascnt", rt::Value::number(0));
    rt::Array& q = n.dimension("q_fromary", from.empty() ? 1 : from.size());
    for (size_t i = 0; i < from.size(); ++i) q.at(i + 1) = rt::Value::text(pad48(from[i]));
    subfiles({});
  }

  // The sub-file instance list: alias and number of instances.
  void subfiles(const std::vector<std::pair<std::string, int>>& list) {
    rt::Array& a = t->names().dimension("sf_alias", list.empty() ? 1 : list.size());
    rt::Array& c = t->names().dimension("sf_instcnt", list.empty() ? 1 : list.size());
    a.at(1) = rt::Value::text({});
    c.at(1) = rt::Value::number(0);
    for (size_t i = 0; i < list.size(); ++i) {
      a.at(i + 1) = rt::Value::text(list[i].first);
      c.at(i + 1) = rt::Value::number(list[i].second);
    }
  }

  std::vector<std::string> fromList() {
    std::vector<std::string> out;
    for (const rt::Value& v : t->names().array("q_fromary").items()) out.push_back(trim(v));
    return out;
  }

  // The rows of VXCJOINS: alias1 "-" alias2 " " join_cond.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    rt::WorkArea& a = rt::session().byAlias("VXCJOINS");
    for (a.goTop(); !a.eof(); a.skip())
      out.push_back(trim(a.get("alias1")) + "-" + trim(a.get("alias2")) + " " + a.get("join_cond").asString());
    return out;
  }

  std::vector<std::string> messages() { return host->texts(rt::Shown::Kind::Message); }

  rt::TestRuntime t;
  rt::Names::Frame frame = t->names().pushFrame();
  std::shared_ptr<rt::ScriptedHost> host;
  shell::testing::TempDir dir;
};

}  // namespace query::testing
