// Fuzzing SQL statements: any text parses, plans and runs to a result or an rt::Error, never a crash, a
// hang or another exception. Statements run over two small cursors; those that join more than three
// tables or combine many blocks are only parsed, so that a cross product cannot run for ever.

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/ast.h"
#include "runtime/sql/sql.h"

namespace {

rt::FieldDef fd(const char* name, char type, int width, int dec = 0) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec, f.nullable = true;
  return f;
}

// Small enough to run: few tables per block and few blocks.
bool runnable(const rt::sql::Select& s, int& blocks) {
  if (++blocks > 6 || s.from.size() > 3) return false;
  for (const auto& [all, u] : s.unions)
    if (!runnable(*u, blocks)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  rt::TestRuntime t;
  t->sets().ansi = data[0] & 1;
  t->sets().engineBehavior = (data[0] & 2) ? 70 : 90;
  t->names().assign("n", rt::Value::number(5, 10, 2));
  rt::Session& s = rt::session();
  rt::WorkArea& a = s.createCursor("a", {fd("ID", 'N', 4), fd("NAME", 'C', 6), fd("D", 'D', 8)});
  rt::WorkArea& b = s.createCursor("b", {fd("ID", 'N', 4), fd("AID", 'N', 4), fd("X", 'N', 6, 2)});
  for (int i = 1; i <= 3; ++i) {
    a.appendBlank();
    a.replace(std::vector<std::pair<int, rt::Value>>{{0, rt::Value::number(i)}, {1, rt::Value::text("n" + std::to_string(i))}});
    b.appendBlank();
    b.replace(std::vector<std::pair<int, rt::Value>>{{0, rt::Value::number(i)}, {1, rt::Value::number(4 - i)}});
  }
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    rt::sql::Statement st = rt::sql::parseStatement(text);
    int blocks = 0;
    // Sub-queries are not counted: text short enough to fuzz nests few of them.
    if (st.kind != rt::sql::Statement::SelectStmt || runnable(*st.select, blocks)) {
      if (st.kind == rt::sql::Statement::Insert && st.select && !runnable(*st.select, blocks)) return 0;
      rt::Sql::execute(text);
    }
  } catch (const rt::Error&) {
  }
  return 0;
}
