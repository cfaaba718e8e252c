#pragma once
// Small tables for the object model's tests: a temporary folder, tables made from the system tables'
// descriptions or from a field list, and rows appended by field name.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../shell/tempdir.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "model/object.h"
#include "systables/tabledef.h"

namespace model::testing {

using shell::testing::TempDir;

inline rt::FieldDef field(const char* name, char type, int width = 0, int decimals = 0) {
  return shell::testing::fieldDef(name, type, width, decimals);
}

// The fields of a system table as its description gives them.
inline std::vector<rt::FieldDef> fieldsOf(const systables::TableDef& def) {
  std::vector<rt::FieldDef> out;
  for (const systables::FieldDef& f : def.fields) {
    rt::FieldDef d = field("", f.type, f.width, f.decimals);
    d.name = std::string(f.name);
    d.nullable = f.nullable;
    d.binary = f.binary;
    out.push_back(d);
  }
  return out;
}

using Row = std::vector<std::pair<std::string, rt::Value>>;

// Creates a table and opens it shared under `alias`, with the rows given; the area is left selected.
inline rt::WorkArea& makeTable(const std::string& path, const std::string& alias,
                               std::vector<rt::FieldDef> fields, const std::vector<Row>& rows = {}) {
  rt::Session& s = rt::session();
  s.createTable(path, std::move(fields));
  s.close(s.selected());
  rt::UseOptions o;
  o.alias = alias;
  o.area = 0;
  rt::WorkArea& area = s.use(path, o);
  s.select(area.number());
  for (const Row& row : rows) {
    area.appendBlank();
    for (const auto& [name, v] : row) area.replace(name, v);
  }
  area.goTop();
  return area;
}

// Opens a table file shared under `alias` in a free area, in the order of `tag` when one is given.
inline rt::WorkArea& useTable(const std::string& path, const std::string& alias, const char* tag = nullptr) {
  rt::UseOptions o;
  o.alias = alias;
  o.area = 0;
  rt::WorkArea& area = rt::session().use(path, o);
  if (tag) rt::setOrder(area, tag);
  return area;
}

// Builds the structural index of a closed table file from a description's tags.
inline void writeTags(const std::string& path, const systables::TableDef& def) {
  rt::Session& s = rt::session();
  int former = s.selected();
  rt::UseOptions o;
  o.exclusive = true;
  o.area = 0;
  rt::WorkArea& area = s.use(path, o);
  for (const systables::TagDef& tag : def.tags) {
    rt::IndexOnOptions io;
    io.tag = std::string(tag.name);
    io.forExpr = std::string(tag.forExpr);
    rt::indexOn(area, std::string(tag.key), io);
  }
  s.close(area.number());
  s.select(former);
}

// A closed system table file of a description's structure, with rows, and its index when `indexed`.
inline void makeSystemTable(const std::string& path, const systables::TableDef& def,
                            const std::vector<Row>& rows, bool indexed = false) {
  rt::Session& s = rt::session();
  int former = s.selected();
  rt::WorkArea& area = makeTable(path, "_FIXTURE", fieldsOf(def), rows);
  s.close(area.number());
  s.select(former);
  if (indexed) writeTags(path, def);
}

// Makes a folder the working folder while it lives.
class WorkingFolder {
 public:
  explicit WorkingFolder(const std::string& folder) : former_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() {
    std::error_code ec;
    std::filesystem::current_path(former_, ec);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path former_;
};

// A plain object with properties only, for the owners and settings a test stands in for.
class PlainObject : public DynamicObject {
 public:
  std::string className() const override { return "plainobject"; }
};

// A file's bytes as they stand ("" for a missing file).
inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
// A table's file and its memo file, as they stand.
inline std::string tableBytes(const std::string& dbf) {
  return fileBytes(dbf) + fileBytes(dbf.substr(0, dbf.size() - 3) + "fpt");
}

inline rt::Value text(const char* s) {
  return rt::Value::text(s);
}
inline rt::Value flag(bool b) {
  return rt::Value::logical(b);
}
inline rt::Value num(double d) {
  return rt::Value::number(d);
}

}  // namespace model::testing
