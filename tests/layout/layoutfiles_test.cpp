// The newer-format test of table files and the property-line setter.

#include "layout/layoutfiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../shell/tempdir.h"
#include "reports/layout.h"
#include "runtime/runtime.h"

namespace layout {
namespace {

using shell::testing::TempDir;

// A name list is searched for a table whose first byte marks the newer format: 0x30 answers true,
// 0x03 answers false.
TEST(LayoutFiles, NewerFormatTest) {
  rt::TestRuntime t;
  TempDir dir;
  // The folder name itself holds a dot, so a check for an extension that looks at the whole path
  // sees one in "v1.0/NEW". The 0x30 file in that folder would turn the answer true if ".DBF" were
  // added after all.
  std::filesystem::create_directories(dir.file("v1.0"));
  // The length is given because the marker byte plus "rest" makes 5 bytes. The hex escape ends at
  // "r", which is no hex digit.
  dir.write("NEW.DBF", std::string("\x30rest", 5));
  dir.write("OLD.DBF", std::string("\x03rest", 5));
  // One byte is the whole file, so the answer may not depend on a complete table header.
  dir.write("v1.0/NEW.DBF", std::string("\x30", 1));
  dir.write("LAYOUT.FRX", std::string("\x30", 1));
  // There is no first byte to read here, and such a file counts as not newer.
  dir.write("EMPTY.DBF", "");
  struct Case {
    std::vector<std::string> names;
    bool want;
  } cases[] = {
      {{dir.file("NEW")}, true},                      // ".DBF" added
      {{dir.file("new.dbf")}, true},                  // any letter case
      {{dir.file("OLD")}, false},                     // 0x03
      {{dir.file("v1.0/NEW")}, false},                // a dot in the folder name: v1.0/NEW.DBF is not tried
      {{dir.file("LAYOUT.FRX")}, true},               // any table file
      {{dir.file("MISSING"), dir.file("EMPTY")}, false},
      {{dir.file("MISSING"), dir.file("OLD"), dir.file("NEW")}, true},  // missing skipped, any match
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vxnrtdbf(c.names), c.want) << c.names.back();
    // Cases with one name also go through the call that takes a single string, which must agree
    // with the list call.
    if (c.names.size() == 1) {
      EXPECT_EQ(vxnrtdbf(c.names[0]), c.want) << c.names[0];
    }
  }
}

TEST(LayoutFiles, ALayoutSavedInTheOlderFormatIsNotNewer) {
  rt::TestRuntime t;
  TempDir dir;
  rpt::Layout l = rpt::Layout::create(rpt::Layout::Kind::Report);
  l.records()[1].expr = "memo text";
  l.save(dir.file("NEW.FRX"));
  l.save(dir.file("OLD.FRX"), /*older=*/true);
  EXPECT_TRUE(vxnrtdbf(dir.file("NEW.FRX")));
  EXPECT_FALSE(vxnrtdbf(dir.file("OLD.FRX")));
  rpt::Layout back = rpt::Layout::open(dir.file("OLD.FRX"));
  // The count is asserted first because the next line indexes record 1, which must exist.
  ASSERT_EQ(back.records().size(), l.records().size());
  EXPECT_EQ(back.records()[1].expr, "memo text");
}

TEST(LayoutFiles, PropertyLines) {
  const std::string list = "Top = 0\rAutoOpenTables = .T.\rName = \"Dataenvironment\"\r";
  struct Case {
    std::string list, name, value, want;
  } cases[] = {
      {list, "AutoOpenTables", ".F.", "Top = 0\rAutoOpenTables = .F.\rName = \"Dataenvironment\"\r"},
      {"Top = 0\rAutoOpenTables = .F.\rName = \"Dataenvironment\"\r", "AutoOpenTables", ".F.",
       "Top = 0\rAutoOpenTables = .F.\rName = \"Dataenvironment\"\r"},  // unchanged the second time
      {list, "autoopentables", ".F.", "Top = 0\rautoopentables = .F.\rName = \"Dataenvironment\"\r"},
      {list, "InitialSelectedAlias", "\"sales\"", list + "\rInitialSelectedAlias = \"sales\"\r\n"},  // appended
      {"Top = 0\rLeft = 5", "Left", "7", "Top = 0\rLeft = 7"},  // the last line has no carriage return
      {"", "Top", "0", "\rTop = 0\r\n"},
  };
  // The name is matched in any letter case, and the rewritten line takes the caller's spelling, as
  // "autoopentables" shows. A property that is not found is appended with a carriage return before
  // it and CR LF after it; since the list already ends in a carriage return, an empty line comes
  // between.
  for (const auto& c : cases) EXPECT_EQ(vxsetprp(c.list, c.name, c.value), c.want) << c.name << " = " << c.value;
}

}  // namespace
}  // namespace layout
