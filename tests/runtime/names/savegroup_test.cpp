#include <gtest/gtest.h>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace rt {
namespace {

// One value of every type, nulls, empty dates and a mixed-type array, in the family "fam_".
void fillFamily(Names& n) {
  std::string bytes("a\r\nb\0c]]>\x01\xff", 12);
  n.assign("fam_c", Value::text("Smith & Co"));
  n.assign("fam_m", Value::memo(bytes));
  n.assign("fam_n", Value::number(1234.5678, 12, 4));
  n.assign("fam_f", Value::floatNumber(-0.1, 20, 3));
  n.assign("fam_i", Value::integer(-2147483647));
  n.assign("fam_y", Value::currency(123456789));
  n.assign("fam_b", Value::doubleNumber(1.0 / 3.0, 6));
  n.assign("fam_d", Value::date(julianFromYmd(2024, 2, 29)));
  n.assign("fam_de", Value::date(0));
  n.assign("fam_t", Value::dateTime(dateTimeFrom(julianFromYmd(1999, 12, 31), 86399999)));
  n.assign("fam_te", Value::dateTime(0));
  n.assign("fam_l", Value::logical(true));
  n.assign("fam_g", Value::blob(std::string("\0\0\x10", 3)));
  n.assign("fam_nul", Value::null(Type::Date));
  n.assign("fam_nuc", Value::null(Type::Text));
  n.assign("fam_u", Value());
  Array& a = n.dimension("fam_arr", 2, 3);
  a.at(1) = Value::text("x");
  a.at(2) = Value::number(2);
  a.at(3) = Value::null(Type::Logical);
  a.at(4) = Value::memo("line1\nline2");
  a.at(6) = Value::date(julianFromYmd(2000, 1, 1));
  n.dimension("fam_one", 2);
  n.assign("other", Value::text("not in the family"));
}

TEST(SaveGroup, EveryTypeRoundTripsByteIdentical) {
  std::string first;
  {
    TestRuntime t;
    fillFamily(t->names());
    first = t->names().saveGroup("fam_*");
  }
  TestRuntime fresh;
  fresh->names().restoreGroup(first);
  EXPECT_EQ(fresh->names().saveGroup("fam_*"), first);
  EXPECT_FALSE(fresh->names().exists("other"));

  Names& n = fresh->names();
  EXPECT_EQ(n.value("fam_m").asString(), std::string("a\r\nb\0c]]>\x01\xff", 12));
  EXPECT_EQ(n.value("fam_y").currencyScaled(), 123456789);
  EXPECT_EQ(n.value("fam_n").width(), 12);
  EXPECT_EQ(n.value("fam_n").decimals(), 4);
  EXPECT_TRUE(n.value("fam_nul").isNull());
  EXPECT_EQ(n.value("fam_nul").type(), Type::Date);
  EXPECT_EQ(n.value("fam_de").julianDay(), 0);
  EXPECT_EQ(n.array("fam_arr").cols(), 3u);
  EXPECT_TRUE(n.array("fam_arr").at(1, 3).isNull());
  EXPECT_EQ(n.array("fam_arr").at(2, 1).asString(), "line1\nline2");
  EXPECT_FALSE(n.array("fam_arr").at(2, 2).asLogical());
  EXPECT_EQ(n.array("fam_one").size(), 2u);
}

TEST(SaveGroup, RestoreIsAdditive) {
  TestRuntime t;
  Names& n = t->names();
  n.assign("fam_a", Value::text("old"));
  n.assign("fam_keep", Value::text("kept"));
  std::string text;
  {
    auto frame = n.pushFrame();
    n.declarePrivate("fam_a");
    n.assign("fam_a", Value::text("new"));
    n.declarePrivate("fam_keep");
    text = n.saveGroup("fam_a");
  }
  n.restoreGroup(text);
  EXPECT_EQ(n.value("fam_a").asString(), "new");
  EXPECT_EQ(n.value("fam_keep").asString(), "kept");
}

TEST(SaveGroup, DamagedTextRestoresNothing) {
  std::string good;
  {
    TestRuntime t;
    fillFamily(t->names());
    good = t->names().saveGroup("fam_*");
  }
  std::string flipped = good;
  flipped[good.size() / 2] ^= 0x20;
  std::vector<std::string> bad = {
      "", "garbage", good.substr(0, good.size() / 2), good.substr(0, good.size() - 1), flipped,
      good.substr(0, good.find("END")) + "END 0000000000000000\n",
  };
  for (const auto& text : bad) {
    TestRuntime t;
    t->names().assign("fam_c", Value::text("untouched"));
    try {
      t->names().restoreGroup(text);
      FAIL() << "accepted a damaged text of " << text.size() << " bytes";
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), err::GroupDamaged);
    }
    EXPECT_EQ(t->names().visible(), std::vector<std::string>{"FAM_C"});
    EXPECT_EQ(t->names().value("fam_c").asString(), "untouched");
  }
}

TEST(Runtime, TestRuntimesDoNotShareState) {
  {
    TestRuntime t;
    current().names().assign("leak", Value::logical(true));
    current().sets().exact = true;
  }
  TestRuntime t;
  EXPECT_FALSE(current().names().exists("leak"));
  EXPECT_FALSE(current().sets().exact);
  int64_t before = current().clock().now();
  current().clock().sleep(1500);
  EXPECT_EQ(current().clock().now() - before, 1500);
}

}  // namespace
}  // namespace rt
