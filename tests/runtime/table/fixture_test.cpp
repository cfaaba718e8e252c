// The fixture tables were written by another xBase implementation: every value must come through intact.

#include <gtest/gtest.h>

#include "runtime/runtime.h"
#include "runtime/table/dbf.h"

namespace rt {
namespace {

const std::string kPeople = std::string(KV_TEST_DIR) + "/table/fixtures/xbase/people.dbf";

TEST(Fixture, PeopleTableOpensWithEveryValue) {
  TestRuntime t;
  auto tab = Table::open(kPeople, {.exclusive = false, .readOnly = true});
  ASSERT_EQ(tab->recordCount(), 600u);
  int deleted = 0;
  for (uint32_t r = 1; r <= 600; ++r) {
    const char* rec = tab->record(r);
    if (Table::deleted(rec)) ++deleted;
  }
  EXPECT_EQ(deleted, 12);
  const char* rec = tab->record(1);
  EXPECT_EQ(tab->get(rec, 0).asNumber(), 1);
  EXPECT_EQ(tab->get(rec, 1).asString(), "Name00007           ");
  EXPECT_EQ(tab->get(rec, 2).asString(), "Paris          ");
  EXPECT_DOUBLE_EQ(tab->get(rec, 3).asNumber(), -99.56);
  EXPECT_EQ(tab->get(rec, 4).julianDay(), julianFromYmd(2020, 1, 21));
  EXPECT_FALSE(tab->get(rec, 5).asLogical());
  rec = tab->record(4);
  EXPECT_EQ(tab->get(rec, 6).type(), Type::Memo);
  EXPECT_FALSE(tab->get(rec, 6).asString().empty());
}

}  // namespace
}  // namespace rt
