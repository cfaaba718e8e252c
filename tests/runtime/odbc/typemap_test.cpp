#include "runtime/odbc/typemap.h"

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

namespace {

TEST(TypeMap, ColumnsBecomeFieldsByTypeSizeAndScale) {
  struct Case {
    int sqlType;
    long long size;
    int scale;
    const char* typeName;
    char type;
    int width, decimals;
  };
  const Case cases[] = {
      {SQL_VARCHAR, 254, 0, "varchar", 'C', 254, 0},  // the widest text field
      {SQL_WVARCHAR, 255, 0, "nvarchar", 'M', 4, 0},  // one more: a memo
      {SQL_VARCHAR, 0, 0, "text", 'M', 4, 0},         // no known limit
      {SQL_NUMERIC, 10, 2, "numeric", 'N', 12, 2},    // sign and point added
      {SQL_DECIMAL, 18, 0, "decimal", 'N', 19, 0},    // no point without decimals
      {SQL_NUMERIC, 19, 2, "numeric", 'B', 8, 2},     // too wide for N
      {SQL_DECIMAL, 19, 4, "money", 'Y', 8, 4},       // money by its type name
      {SQL_DOUBLE, 15, 0, "money", 'Y', 8, 4},        // also when the driver calls it approximate
      {SQL_DOUBLE, 15, 0, "float8", 'B', 8, 0},
      {SQL_SMALLINT, 5, 0, "int2", 'I', 4, 0},
      {SQL_BIT, 1, 0, "bool", 'L', 1, 0},
      {SQL_TYPE_TIMESTAMP, 23, 3, "timestamp", 'T', 8, 0},
      {SQL_LONGVARBINARY, 0, 0, "bytea", 'G', 4, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typeName) + " " + std::to_string(c.size));
    rt::ResultColumn m = rt::mapColumn("x", c.sqlType, c.size, c.scale, true, c.typeName);
    EXPECT_EQ(c.type, m.type);
    EXPECT_EQ(c.width, m.width);
    EXPECT_EQ(c.decimals, m.decimals);
  }
}

}  // namespace
