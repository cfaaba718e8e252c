/*
 * Builds the tables that the dictionary tests work on, inside the test folder. The item table is
 * created, filled, closed and then opened again under the alias Rpt_Ditem, and it stays selected.
 * Other data tables are filled, indexed and closed, with the former work area selected again, so
 * they can be made at any point of a test.
 */
#pragma once
// A data item table and small data tables with index tags, for the dictionary tools' tests.

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "../shell/shellfixture.h"
#include "runtime/script/script.h"
#include "runtime/session/session.h"

namespace maintenance {
using rt::Value;
using shell::testing::fieldDef;
}  // namespace maintenance

namespace maintenance::testing {

class DictionaryFixture : public shell::testing::ShellFixture {
 protected:
  using Row = std::map<std::string, Value>;

  // The data item table, open as Rpt_Ditem and named by pf_ditemfl, with one row per entry.
  rt::WorkArea& items(std::initializer_list<Row> rows) {
    rt::Session& s = rt::session();
    // A second call in one test replaces the table, so the area that still holds the alias and the
    // file has to be closed first.
    if (rt::WorkArea* open = s.find("Rpt_Ditem")) s.close(open->number());
    s.select(0);
    const std::string path = dir.file("DITEMS.DBF");
    rt::WorkArea& a = s.createTable(
        path,
        {fieldDef("RDI_NAME", 'C', 30),   fieldDef("RDI_DESC", 'C', 40),   fieldDef("RDI_TAG", 'C', 10),
         fieldDef("RDI_ALIAS1", 'C', 48), fieldDef("RDI_FILE1", 'C', 80),  fieldDef("RDI_ALIAS2", 'C', 48),
         fieldDef("RDI_FILE2", 'C', 80),  fieldDef("RDI_WHREXP", 'M', 0),  fieldDef("RDI_FILTER", 'C', 1),
         fieldDef("RDI_OPTIMZ", 'L', 1),  fieldDef("RDI_FLDTYP", 'C', 1),  fieldDef("RDI_RPTEXP", 'M', 0),
         fieldDef("RDI_AGGREG", 'L', 1),  fieldDef("RDI_RPTWID", 'N', 3),  fieldDef("RDI_DATWID", 'N', 3),
         fieldDef("RDI_DEC", 'N', 2),     fieldDef("RDI_OTPICT", 'C', 30), fieldDef("RDI_SAMPLE", 'M', 0),
         fieldDef("RDI_VIEWS", 'M', 0),   fieldDef("RDI_SYSTEM", 'L', 1)});
    for (const Row& row : rows) {
      a.appendBlank();
      for (const auto& [f, v] : row) a.replace(f, v);
    }
    // The setting gets the path once the new file is closed; the table is then opened from that
    // path under the alias the tests use.
    s.close(a.number());
    set("pf_ditemfl", Value::text(path));
    s.select(0);
    s.use(path, {.alias = "Rpt_Ditem"});
    return s.current();
  }

  // A data table in the test folder, closed again, with its tags ("TAG" -> key expression).
  std::string table(const std::string& name, std::vector<rt::FieldDef> fields,
                    std::initializer_list<Row> rows,
                    std::initializer_list<std::pair<std::string, std::string>> tags = {}) {
    rt::Session& s = rt::session();
    const int former = s.selected();
    s.select(0);
    const std::string path = dir.file(name);
    rt::WorkArea& a = s.createTable(path, std::move(fields));
    for (const Row& row : rows) {
      a.appendBlank();
      for (const auto& [f, v] : row) a.replace(f, v);
    }
    // INDEX ON works on the selected table, so this has to run before the area is closed and the
    // former one selected. The rows are already in place and enter each tag as it is built.
    for (const auto& [tag, key] : tags) rt::Script::compile("INDEX ON " + key + " TAG " + tag).runHere();
    s.close(a.number());
    s.select(former);
    return path;
  }

  static Value text(const char* s) { return Value::text(s); }
  static Value memo(const char* s) { return Value::memo(s); }
  static Value num(double n) { return Value::number(n); }
};

}  // namespace maintenance::testing
