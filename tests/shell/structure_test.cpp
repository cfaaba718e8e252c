#include "shell/structure.h"

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "tempdir.h"

namespace shell {
namespace {

using testing::fieldDef;

TEST(StructureFiles, WrittenFromATableAndTablesCreatedFromThem) {
  rt::TestRuntime t;
  testing::TempDir dir;
  rt::Session& s = rt::session();
  std::vector<rt::FieldDef> fields = {fieldDef("RQ_NAME", 'C', 40), fieldDef("RQ_COUNT", 'N', 12, 2),
                                      fieldDef("RQ_DATE", 'D', 8), fieldDef("RQ_OK", 'L', 1), fieldDef("RQ_NOTE", 'M', 10)};
  s.createTable(dir.file("rpt_rqst.dbf"), fields);
  int area = s.selected();

  StructureExtended(dir.file("RQSTRUCT.DBF"));
  EXPECT_FALSE(s.area(area).used()) << "the work area is left with no table open";

  auto st = rt::Table::open(dir.file("RQSTRUCT.DBF"), {.exclusive = false, .readOnly = true});
  EXPECT_EQ(st->version(), rt::DbfVersion::Older) << "a structure file is in the older format";
  ASSERT_EQ(st->recordCount(), fields.size());
  std::vector<std::string> names;
  for (const auto& f : st->fields()) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"FIELD_NAME", "FIELD_TYPE", "FIELD_LEN", "FIELD_DEC"}));
  const char* rec = st->record(2);
  EXPECT_EQ(st->get(rec, 0).asString(), "RQ_COUNT  ");
  EXPECT_EQ(st->get(rec, 1).asString(), "N");
  EXPECT_EQ(st->get(rec, 2).asNumber(), 12);
  EXPECT_EQ(st->get(rec, 3).asNumber(), 2);
  st.reset();

  CreateFrom(dir.file("newrqst.dbf"), dir.file("rqstruct.dbf"));  // the structure file in another case
  rt::WorkArea& made = s.current();
  ASSERT_TRUE(made.used());
  EXPECT_TRUE(made.table().exclusive());
  EXPECT_TRUE(made.table().backlink().empty()) << "a free table";
  EXPECT_EQ(made.table().version(), rt::DbfVersion::OlderMemo);
  ASSERT_EQ(made.table().fields().size(), fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    EXPECT_EQ(made.table().fields()[i].name, fields[i].name);
    EXPECT_EQ(made.table().fields()[i].type, fields[i].type);
    EXPECT_EQ(made.table().fields()[i].width, fields[i].width);
    EXPECT_EQ(made.table().fields()[i].decimals, fields[i].decimals);
  }
  made.appendBlank();
  made.replace("RQ_NOTE", rt::Value::memo("a memo survives"));
  EXPECT_EQ(made.get("RQ_NOTE").asString(), "a memo survives");
}

TEST(StructureFiles, NeedATableAndAStructureFile) {
  rt::TestRuntime t;
  testing::TempDir dir;
  EXPECT_THROW(StructureExtended(dir.file("x.dbf")), rt::Error);
  try {
    CreateFrom(dir.file("new.dbf"), dir.file("missing.dbf"));
    FAIL();
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::FileNotFound);
  }
}

}  // namespace
}  // namespace shell
