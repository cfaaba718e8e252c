#include "shell/filer.h"

#include <gtest/gtest.h>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "tempdir.h"

namespace shell {
namespace {

using testing::TempDir;

TEST(Filer, CompanionsFollowTheExtensionInItsLetterCase) {
  struct Case {
    const char* file;
    std::vector<std::string> companions;
  } cases[] = {
      {"/d/SALES.DBF", {"/d/SALES.FPT", "/d/SALES.CDX"}},
      {"/d/sales.dbf", {"/d/sales.fpt", "/d/sales.cdx"}},
      {"/d/sales.FRX", {"/d/sales.FRT"}},
      {"/d/Cards.lbx", {"/d/Cards.lbt"}},
      {"/d/SHOP.DBC", {"/d/SHOP.DCT", "/d/SHOP.DCX"}},
      {"/d/notes.txt", {}},
      {"/d/data.dbf/notes", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(companionFiles(c.file), c.companions) << c.file;
}

TEST(Filer, CopyOfATableOverAnotherLeavesTheSourcesMemoAndNoStaleIndex) {
  TempDir dir;
  dir.write("new.dbf", "new table");
  dir.write("new.fpt", "new memo");
  dir.write("OLD.DBF", "old table");
  dir.write("OLD.FPT", "old memo");
  dir.write("OLD.CDX", "old index");

  ASSERT_TRUE(vxfiler("copy", dir.file("NEW.DBF"), dir.file("old.dbf")));

  EXPECT_EQ(dir.read("OLD.DBF"), "new table") << "the existing file is written over, whatever its case";
  EXPECT_EQ(dir.read("OLD.FPT"), "new memo");
  EXPECT_FALSE(dir.has("OLD.CDX")) << "an index of the old table must not pair with the new one";
  EXPECT_FALSE(dir.has("old.dbf"));
  EXPECT_FALSE(dir.has("old.fpt"));
  EXPECT_EQ(dir.read("new.dbf"), "new table") << "the source stays";
  EXPECT_EQ(dir.read("new.fpt"), "new memo");
}

TEST(Filer, CopyOfATableWithoutMemoOverOneWithMemoRemovesTheOldMemo) {
  TempDir dir;
  dir.write("plain.dbf", "plain");
  dir.write("target.dbf", "target");
  dir.write("target.fpt", "target memo");
  ASSERT_TRUE(vxfiler("COPY", dir.file("plain.dbf"), dir.file("target.dbf")));
  EXPECT_EQ(dir.read("target.dbf"), "plain");
  EXPECT_FALSE(dir.has("target.fpt"));
}

TEST(Filer, RenameMovesTheFileAndItsCompanions) {
  TempDir dir;
  dir.write("sales.frx", "layout");
  dir.write("sales.frt", "layout memo");
  dir.write("old.frx", "old layout");
  dir.write("old.frt", "old memo");
  ASSERT_TRUE(vxfiler("Rename", dir.file("sales.frx"), dir.file("old.frx")));
  EXPECT_EQ(dir.read("old.frx"), "layout");
  EXPECT_EQ(dir.read("old.frt"), "layout memo");
  EXPECT_FALSE(dir.has("sales.frx"));
  EXPECT_FALSE(dir.has("sales.frt"));
}

TEST(Filer, CopyOfALabelWithoutItsMemoCopiesOnlyTheLayout) {
  TempDir dir;
  dir.write("cards.lbx", "label");
  ASSERT_TRUE(vxfiler("COPY", dir.file("cards.lbx"), dir.file("copy.lbx")));
  EXPECT_EQ(dir.read("copy.lbx"), "label");
  EXPECT_FALSE(dir.has("copy.lbt"));
}

TEST(Filer, DeleteRemovesTheFileAndTheCompanionsThatExist) {
  rt::TestRuntime t;
  TempDir dir;
  dir.write("Sales.FRX", "layout");
  dir.write("Sales.FRT", "memo");
  dir.write("plain.dbf", "table");
  dir.write("other.fpt", "unrelated");
  EXPECT_TRUE(vxfiler("DELETE", dir.file("sales.frx")));
  EXPECT_FALSE(dir.has("Sales.FRX"));
  EXPECT_FALSE(dir.has("Sales.FRT"));
  EXPECT_TRUE(vxfiler("DELETE", dir.file("plain.dbf")));
  EXPECT_FALSE(dir.has("plain.dbf"));
  EXPECT_TRUE(dir.has("other.fpt"));
}

TEST(Filer, DeletingALayoutClosesTheLayoutBeingGenerated) {
  rt::TestRuntime t;
  TempDir dir;
  rt::Session& s = rt::session();
  s.createTable(dir.file("gen.frx"), {testing::fieldDef("PLATFORM", 'C', 8)});
  s.close(s.selected());
  s.use(dir.file("gen.frx"), {.alias = "The_Form", .area = 3});
  s.select(1);
  dir.write("old.dbf", "table");
  EXPECT_TRUE(vxfiler("DELETE", dir.file("old.dbf")));
  EXPECT_NE(s.find("The_Form"), nullptr) << "only a layout's deletion closes it";
  EXPECT_TRUE(vxfiler("DELETE", dir.file("GEN.FRX")));
  EXPECT_EQ(s.find("The_Form"), nullptr);
  EXPECT_FALSE(dir.has("gen.frx"));
  EXPECT_FALSE(dir.has("gen.frt"));
  EXPECT_EQ(s.selected(), 1);
}

TEST(Filer, RefusesAMissingFileOrAnUnknownFunctionAndChangesNothing) {
  TempDir dir;
  dir.write("sales.dbf", "table");
  dir.write("sales.fpt", "memo");
  EXPECT_FALSE(vxfiler("COPY", dir.file("missing.dbf"), dir.file("sales.dbf")));
  EXPECT_FALSE(vxfiler("MOVE", dir.file("sales.dbf"), dir.file("moved.dbf")));
  EXPECT_FALSE(vxfiler("COPY", dir.file("sales.dbf"), ""));
  EXPECT_EQ(dir.read("sales.dbf"), "table");
  EXPECT_EQ(dir.read("sales.fpt"), "memo");
  EXPECT_FALSE(dir.has("moved.dbf"));
}

TEST(Filer, AnUnknownFunctionIsReportedInDebugMode) {
  rt::TestRuntime t;
  auto host = std::make_shared<rt::ScriptedHost>();
  t->setHost(host);
  TempDir dir;
  dir.write("sales.frx", "layout");
  EXPECT_FALSE(vxfiler("MOVE", dir.file("sales.frx"), dir.file("moved.frx")));
  EXPECT_TRUE(host->shown().empty());
  t->names().assign("vx_debug", rt::Value::logical(true));
  EXPECT_FALSE(vxfiler("MOVE", dir.file("sales.frx"), dir.file("moved.frx")));
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message), std::vector<std::string>{"Unsupportted File Function type"});
  EXPECT_TRUE(dir.has("sales.frx"));
}

TEST(Filer, CopyOntoItselfLosesNothing) {
  TempDir dir;
  dir.write("sales.dbf", "table");
  dir.write("sales.fpt", "memo");
  EXPECT_TRUE(vxfiler("COPY", dir.file("sales.dbf"), dir.file("SALES.DBF")));
  EXPECT_EQ(dir.read("sales.dbf"), "table");
  EXPECT_EQ(dir.read("sales.fpt"), "memo");
}

}  // namespace
}  // namespace shell
