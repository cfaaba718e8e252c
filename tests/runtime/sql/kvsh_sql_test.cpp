// kvsh sql prints a result in the fixed CSV form scripts read.

#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "../table/tempdir.h"
#include "../../support/programs.h"

namespace rt {
namespace {

struct Output {
  std::string out;
  int code = -1;
};

Output kvshSql(const std::string& statement, const std::string& dir) {
  kvtest::ProgramRun run = kvtest::runBuilt(KV_BINARY_DIR "/bin/kvsh", {"sql", statement, "--dir", dir});
  return {run.output, run.status};
}

FieldDef fd(const char* name, char type, int width = 0, int dec = 0) {
  FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = dec, f.nullable = true;
  return f;
}

TEST(KvshSql, PrintsCsvWithAHeaderLine) {
  testing::TempDir dir;
  {
    TestRuntime t;
    WorkArea& a = session().createTable(
        dir.file("items.dbf"), {fd("ID", 'N', 4), fd("NAME", 'C', 12), fd("PRICE", 'N', 8, 2), fd("DAY", 'D'),
                                fd("OK", 'L'), fd("QTY", 'I')});
    auto row = [&](std::vector<Value> v) {
      a.appendBlank();
      std::vector<std::pair<int, Value>> values;
      for (size_t i = 0; i < v.size(); ++i) values.emplace_back(static_cast<int>(i), v[i]);
      a.replace(values);
    };
    row({Value::number(1), Value::text("pen"), Value::number(1.5, 8, 2), Value::date(julianFromYmd(2024, 3, 9)),
         Value::logical(true), Value::integer(7)});
    row({Value::number(2), Value::text("ink, \"blue\""), Value::null(Type::Number), Value::null(Type::Date),
         Value::logical(false), Value::integer(-2)});
    session().closeAll();
  }
  Output r = kvshSql("SELECT id, name, price, day, ok, qty, price * 2 AS twice FROM items ORDER BY id", dir.path());
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "ID,NAME,PRICE,DAY,OK,QTY,TWICE\n"
            "1,pen,1.50,2024-03-09,T,7,3.00\n"
            "2,\"ink, \"\"blue\"\"\",,,F,-2,\n");
  r = kvshSql("SELECT COUNT(*) AS n, SUM(qty) FROM items.dbf WHERE ok", dir.path());
  EXPECT_EQ(r.out, "N,EXP_2\n1,7\n");
  r = kvshSql("SELECT nosuch FROM items", dir.path());
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out, "Error 1806: SQL: Column 'NOSUCH' is not found.\n");
}

}  // namespace
}  // namespace rt
