#pragma once
// Small system tables for the shell's tests.

#include <string>
#include <vector>

#include "runtime/session/session.h"
#include "runtime/table/dbf.h"

namespace shell::testing {

inline rt::FieldDef field(const char* name, char type, int width = 0) {
  rt::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  return f;
}

// An empty message table at `path` with the columns the message service reads (and `extra` ones, such as
// a translation column), closed again.
inline void makeMessageTable(const std::string& path, std::vector<rt::FieldDef> extra = {}) {
  std::vector<rt::FieldDef> fields = {field("CKEY", 'C', 30),     field("CFUNCTION", 'C', 60), field("CORIGINAL", 'M'),
                                      field("CTITLE", 'C', 60),   field("CTIMEOUT", 'C', 30),  field("CRETTYPE", 'C', 1),
                                      field("CGUIVISUAL", 'C', 30), field("CSCHEME", 'C', 20)};
  fields.insert(fields.end(), extra.begin(), extra.end());
  rt::Session& s = rt::session();
  int former = s.selected();
  s.createTable(path, fields);
  s.close(s.selected());
  s.select(former);
}

}  // namespace shell::testing
