// FILE() and ADIR() over a folder of the test's own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "runtime/expr/expr.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

TEST(ExprFiles, FileAndAdirSeeTheFilesOfAFolder) {
  char tmpl[] = "/tmp/kv_expr_files_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::filesystem::path dir = tmpl;
  std::ofstream(dir / "b.dbf") << "12345";
  std::ofstream(dir / "A.DBF") << "1";
  std::ofstream(dir / "c.txt") << "";
  std::filesystem::create_directory(dir / "sub.dbf");
  TestRuntime t;
  t->names().assign("dir", Value::text(dir.string() + "/"));
  EXPECT_TRUE(Expr::compile("FILE(dir + 'b.dbf')").test());
  EXPECT_FALSE(Expr::compile("FILE(dir + 'sub.dbf')").test()) << "a folder is no file";
  EXPECT_TRUE(Expr::compile("DIRECTORY(dir + 'sub.dbf')").test());
  EXPECT_EQ(Expr::compile("ADIR(found, dir + '*.dbf')").eval().asNumber(), 2);
  Array& found = t->names().array("found");
  ASSERT_EQ(found.rows(), 2u);
  EXPECT_EQ(found.at(1, 1).asString(), "A.DBF");
  EXPECT_EQ(found.at(2, 2).asNumber(), 5);
  EXPECT_EQ(found.at(2, 3).type(), Type::Date);
  EXPECT_EQ(Expr::compile("ADIR(found, dir + '*.none')").eval().asNumber(), 0);
  EXPECT_EQ(found.rows(), 2u) << "no match leaves the array as it was";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rt
