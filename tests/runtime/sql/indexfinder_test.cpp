// Queries over a table with tags: the tag on a field names the records of a range on it, the result is
// the one a whole read gives, and tags that do not hold every record by the bare field are not used.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/indexuse.h"
#include "runtime/sql/sql.h"

namespace rt {
namespace {

FieldDef fd(const char* name, char type, int width = 0) {
  FieldDef f;
  f.name = name, f.type = type, f.width = width;
  return f;
}

IndexOnOptions tag(const char* name, bool descending, const char* cond = "", bool unique = false) {
  IndexOnOptions o;
  o.tag = name, o.descending = descending, o.forExpr = cond, o.unique = unique;
  return o;
}

class IndexFinderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installed_ = indexFinder();
    ASSERT_TRUE(installed_) << "the index layer installs a finder when it loads";
    WorkArea& a = session().createCursor(
        "items", {fd("NAME", 'C', 8), fd("QTY", 'N', 5), fd("CODE", 'C', 3), fd("KIND", 'C', 2)});
    struct Row {
      const char* name;
      int qty;
    } rows[] = {{"Al", 5},   {"Alice", 10}, {"Bob", 10},  {"Carl", 3},
                {"Dora", 7}, {"Eve", 0},    {"alan", -2}, {"Bob", 12}};
    for (const Row& r : rows) {
      a.appendBlank();
      a.replace(std::vector<std::pair<int, Value>>{
          {0, Value::text(r.name)}, {1, Value::number(r.qty)}, {2, Value::text("x")}, {3, Value::text("k")}});
    }
    watch();
  }

  // The engine's requests and the finder's answers, seen on the way.
  void watch() {
    setIndexFinder([this](Table& t, const std::string& field, const KeyRange& r) {
      auto got = installed_(t, field, r);
      asked_.push_back(field);
      if (got) {
        std::vector<uint32_t> sorted = *got;
        std::sort(sorted.begin(), sorted.end());
        answers_.push_back(sorted);
      }
      return got;
    });
  }
  void TearDown() override { setIndexFinder(installed_); }

  void index(bool descending) {
    WorkArea& a = *session().find("items");
    indexOn(a, "NAME", tag("NAME", descending));
    indexOn(a, " qty ", tag("QTY", descending));
    indexOn(a, "CODE", tag("CODE", descending, "QTY > 0"));
    indexOn(a, "KIND", tag("KIND", descending, "", true));
    indexOn(a, "UPPER(name)", tag("UNAME", descending));
    indexOn(a, " lower( NAME ) ", tag("LNAME", descending));
    indexOn(a, "UPPER(kind)", tag("UKIND", descending, "QTY > 0"));
  }

  // The rows of a query as "name/qty", in the order they came.
  static std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    for (const auto& r : Sql::query(sql).rows) {
      std::string s = r[0].asString();
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out.push_back(s + "/" + std::to_string(static_cast<long>(r[1].asNumber())));
    }
    return out;
  }

  IndexFinder installed_;
  std::vector<std::string> asked_;
  std::vector<std::vector<uint32_t>> answers_;
  TestRuntime t_;
};

TEST_F(IndexFinderTest, TagsNameTheRecordsOfARangeAndTheResultIsTheWholeReadsOne) {
  using Recnos = std::vector<uint32_t>;
  struct Case {
    const char* where;
    bool ansi;
    std::optional<Recnos> answer;  // the records the tag names; nothing: the table is read whole
  } cases[] = {
      {"qty = 10", false, Recnos{2, 3}},
      {"qty < 5", false, Recnos{4, 6, 7}},
      {"qty <= 5", false, Recnos{1, 4, 6, 7}},
      {"qty > 7", false, Recnos{2, 3, 8}},
      {"qty >= 7", false, Recnos{2, 3, 5, 8}},
      {"qty BETWEEN 3 AND 7", false, Recnos{1, 4, 5}},
      {"5 > qty", false, Recnos{4, 6, 7}},
      {"qty > 99", false, Recnos{}},
      {"name = 'Al'", false, Recnos{1, 2}},  // every name that begins so; case counts
      {"name = 'Al'", true, Recnos{1}},
      {"name = 'Bob '", true, Recnos{3, 8}},
      {"name = 'Zed'", false, Recnos{}},
      // Text ranges compare on the bound's length, so a name that begins with the bound comes too.
      {"name < 'Bob'", false, Recnos{1, 2, 3, 8}},
      {"name >= 'Carl'", false, Recnos{4, 5, 6, 7}},
      {"name BETWEEN 'B' AND 'D'", false, Recnos{3, 4, 5, 8}},
      {"name > 'É'", false, std::nullopt},  // outside ASCII the code page's order is not the text's
      {"code = 'x'", false, std::nullopt},  // the tag leaves records out by its FOR condition
      {"kind = 'k'", false, std::nullopt},  // a UNIQUE tag keeps one record per key
      // Tags on UPPER(field) and LOWER(field) serve the same conditions on that expression.
      {"UPPER(name) = 'AL'", false, Recnos{1, 2, 7}},
      {"UPPER(name) = 'AL'", true, Recnos{1}},
      {"UPPER(name) == 'ALAN'", false, Recnos{7}},
      {"UPPER(name) = 'al'", false, Recnos{}},  // no upper-case text is lower case
      {"LOWER(name) = 'al'", false, Recnos{1, 2, 7}},
      {"UPPER(name) < 'BOB'", false, Recnos{1, 2, 3, 7, 8}},
      {"'CARL' <= UPPER(name)", false, Recnos{4, 5, 6}},
      {"UPPER(name) BETWEEN 'B' AND 'D'", false, Recnos{3, 4, 5, 8}},
      {"LOWER(name) > 'd'", false, Recnos{5, 6}},
      {"UPPER(name) > 'É'", false, std::nullopt},
      {"UPPER(code) = 'X'", false, std::nullopt},  // no tag on UPPER(code)
      {"UPPER(kind) = 'K'", false, std::nullopt},  // its tag has a FOR condition
  };
  for (bool descending : {false, true}) {
    index(descending);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.where) + (c.ansi ? " ANSI" : "") + (descending ? " descending" : ""));
      t_->sets().ansi = c.ansi;
      std::string sql = std::string("SELECT name, qty FROM items WHERE ") + c.where;
      setIndexFinder(nullptr);
      std::vector<std::string> whole = rows(sql);
      watch();
      asked_.clear(), answers_.clear();
      EXPECT_EQ(rows(sql), whole);
      EXPECT_EQ(asked_.size(), 1u) << "the range was offered to the index";
      if (c.answer) {
        ASSERT_EQ(answers_.size(), 1u);
        EXPECT_EQ(answers_[0], *c.answer);
      } else {
        EXPECT_TRUE(answers_.empty());
      }
    }
  }
}

TEST_F(IndexFinderTest, OtherCollationsAndTablesWithoutTagsAreReadWhole) {
  EXPECT_EQ(rows("SELECT name, qty FROM items WHERE qty = 10"), (std::vector<std::string>{"Alice/10", "Bob/10"}));
  EXPECT_TRUE(answers_.empty()) << "no tag yet";
  index(false);
  t_->sets().collate = "GENERAL";
  rows("SELECT name, qty FROM items WHERE name = 'al'");
  EXPECT_TRUE(answers_.empty());
  EXPECT_EQ(rows("SELECT name, qty FROM items WHERE qty = 10").size(), 2u) << "number keys have no collation";
  EXPECT_EQ(answers_.size(), 1u);
}

}  // namespace
}  // namespace rt
