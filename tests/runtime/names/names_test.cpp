#include "runtime/names/names.h"

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

TEST(Names, PrivateInInnerFrameHidesOuterUntilFrameEnds) {
  TestRuntime t;
  Names& n = t->names();
  n.assign("pg_title", Value::text("outer"));
  {
    auto frame = n.pushFrame();
    n.declarePrivate("PG_TITLE");
    EXPECT_FALSE(n.exists("pg_title")) << "a declared private holds nothing until assigned";
    n.assign("Pg_Title", Value::text("inner"));
    EXPECT_EQ(n.value("pg_title").asString(), "inner");
    {
      auto deeper = n.pushFrame();
      EXPECT_EQ(n.value("PG_TITLE").asString(), "inner") << "privates are seen by called routines";
    }
  }
  EXPECT_EQ(n.value("pg_title").asString(), "outer");
}

TEST(Names, LocalsAreSeenOnlyInTheirOwnFrame) {
  TestRuntime t;
  Names& n = t->names();
  n.declarePublic("x");
  n.assign("x", Value::integer(1));
  auto frame = n.pushFrame();
  n.declareLocal("x");
  EXPECT_EQ(n.value("x").type(), Type::Logical);
  {
    auto called = n.pushFrame();
    EXPECT_EQ(n.value("x").asInteger(), 1) << "the public shows through in a called routine";
  }
}

TEST(Names, UndeclaredAssignmentIsPrivateToItsFrame) {
  TestRuntime t;
  Names& n = t->names();
  {
    auto frame = n.pushFrame();
    n.assign("tmp", Value::text("a"));
    EXPECT_EQ(n.scopeOf("tmp"), Scope::Private);
  }
  EXPECT_FALSE(n.exists("tmp"));
  try {
    n.value("tmp");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 12);
    EXPECT_EQ(e.message(), "Variable 'TMP' is not found.");
  }
}

TEST(Names, ReleaseLikeLeavesOtherFamiliesAlone) {
  TestRuntime t;
  Names& n = t->names();
  for (const char* name : {"srt_field", "srt_order", "SRT_X", "sr_keep", "flt_one", "srtx"})
    n.assign(name, Value::logical(true));
  n.dimension("srt_arr", 2, 2);
  n.releaseLike("srt_*");
  EXPECT_EQ(n.visible(), (std::vector<std::string>{"FLT_ONE", "SRTX", "SR_KEEP"}));
  n.releaseLike("flt_*", /*except=*/true);
  EXPECT_EQ(n.visible(), (std::vector<std::string>{"FLT_ONE"}));
}

TEST(Names, EmptyLikeKeepsARoutinesPrivatesInItsFrame) {
  TestRuntime t;
  Names& n = t->names();
  n.dimension("fld_key", 1).at(1) = Value::text("CALLER");
  n.assign("fld_cnt", Value::number(1));
  {
    auto routine = n.pushFrame();
    n.declarePrivate("fld_key");
    n.dimension("fld_key", 2).at(1) = Value::text("MINE");
    n.emptyLike("fld_*");
    // The routine's own name stays declared and empty; the caller's stays hidden. A value of the family
    // that the routine never declared is released as RELEASE ALL LIKE does.
    EXPECT_FALSE(n.exists("fld_key"));
    EXPECT_FALSE(n.exists("fld_cnt"));
    n.assign("fld_key", Value::text("RELOADED"));
    EXPECT_EQ(n.value("fld_key").asString(), "RELOADED");
  }
  EXPECT_EQ(n.array("fld_key").at(1).asString(), "CALLER");
  EXPECT_FALSE(n.exists("fld_cnt"));
}

TEST(Names, WildcardMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "ANY", true},       {"srt_*", "SRT_", true},   {"srt_*", "SRT", false}, {"a?c", "ABC", true},
      {"a?c", "AC", false},     {"*_pwd", "PF_RMPWD", false}, {"*pwd", "PF_RMPWD", true},
      {"a*b*c", "AXXBYYC", true}, {"a*b*c", "AXXBYY", false}, {"", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Names::like(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
}

TEST(Array, RedimensionKeepsElementsRowMajorAndNewOnesFalse) {
  Array a(2, 3);
  for (size_t i = 1; i <= 6; ++i) a.at(i) = Value::integer(static_cast<int64_t>(i));
  EXPECT_EQ(a.at(2, 1).asInteger(), 4);
  a.redimension(3, 2);
  EXPECT_EQ(a.at(2, 1).asInteger(), 3);
  a.redimension(4, 2);
  EXPECT_EQ(a.at(7).type(), Type::Logical);
  EXPECT_FALSE(a.at(7).asLogical());
  a.redimension(3, 0);
  EXPECT_EQ(a.size(), 3u);
  EXPECT_THROW(a.at(4), Error);
  EXPECT_THROW(a.at(0), Error);
  EXPECT_THROW(Array(0, 1), Error);
}

TEST(Names, AssigningToAnArrayNameFillsEveryElement) {
  TestRuntime t;
  Names& n = t->names();
  n.dimension("arr", 3);
  n.assign("arr", Value::text("z"));
  for (const auto& v : n.array("arr").items()) EXPECT_EQ(v.asString(), "z");
  n.assign("plain", Value::integer(1));
  EXPECT_THROW(n.array("plain"), Error);
}

}  // namespace
}  // namespace rt
