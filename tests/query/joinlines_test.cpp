/*
 * Checks the VXCJOINS cursor that a join build writes its lines to: its fields and tags, a version
 * with fewer fields, and one made by the caller. The build tests set up relationship rows and
 * request values first, then the cursor, and only then run GetJoinString, which is handed no
 * cursor and fills the open one.
 */
#include "query/joinlines.h"

#include <gtest/gtest.h>

#include "joinfixture.h"
#include "runtime/error.h"
#include "runtime/index/indexes.h"

namespace query {
namespace {

using testing::trim;

class JoinLinesTest : public ::testing::Test, public testing::JoinTest {};

std::vector<std::string> fieldNames(rt::WorkArea& a) {
  std::vector<std::string> out;
  for (const rt::FieldDef& f : a.table().fields()) out.push_back(f.name);
  return out;
}

std::vector<std::string> tagNames(rt::WorkArea& a) {
  std::vector<std::string> out;
  for (const rt::CdxTagInfo& t : rt::tagInfos(a.table())) out.push_back(t.name);
  return out;
}

TEST_F(JoinLinesTest, TheCursorHasItsFieldsInOrderAndItsTags) {
  const int selected = rt::session().selected();
  rt::WorkArea& a = vxcjoins();
  EXPECT_EQ(fieldNames(a), (std::vector<std::string>{
                               "ALIAS1", "ALIAS2", "ALIAS1FILE", "ALIAS2FILE", "JOIN_COND", "JOIN_WHERE",
                               "ALIAS1KEY", "ALIAS2KEY", "LEFTJOIN", "RIGHTJOIN", "TREELEVEL", "JOINCONCAT",
                               "JOINOPRND", "JOINDIODE", "SIBLINGORD", "JOINLEVEL", "JOINDESC", "ALIAS1LONG",
                               "ALIAS2LONG", "ALIAS1DESC", "ALIAS2DESC", "G_IMG"}));
  // Index 17 counts from zero and is ALIAS1LONG.
  EXPECT_EQ(a.table().fields()[17].width, 125);
  EXPECT_EQ(tagNames(a), (std::vector<std::string>{"JOIN", "JOINALIAS1", "ALIAS1SIB", "TREELEVEL"}));
  EXPECT_EQ(rt::session().selected(), selected);

  // The level tag orders by the level's text: 10 before 2.
  for (int level : {2, 10}) {
    a.appendBlank();
    a.replace("joinlevel", rt::Value::number(level));
    a.replace("alias1", rt::Value::text("A"));
  }
  // The row with level 2 was appended first, so landing on 10 shows that the tag decides the order
  // and not the record number.
  rt::setOrder(a, "joinalias1");
  a.goTop();
  EXPECT_EQ(a.get("joinlevel").asNumber(), 10);

  // Made again, the cursor starts empty.
  EXPECT_EQ(vxcjoins().table().recordCount(), 0u);
}

TEST_F(JoinLinesTest, ACursorWithFewerFieldsGetsOnlyThose) {
  relationships({{"A", "B", 1}});
  request({"A", "B"});
  // The names are passed out of order, yet the fields come out in the cursor's standard order. Two
  // of the four tags remain, and the build still works with these three fields.
  rt::WorkArea& a = vxcjoins({"alias2", "join_cond", "alias1"});
  EXPECT_EQ(fieldNames(a), (std::vector<std::string>{"ALIAS1", "ALIAS2", "JOIN_COND"}));
  EXPECT_EQ(tagNames(a), (std::vector<std::string>{"JOIN", "ALIAS1SIB"}));
  cbuildj b;
  EXPECT_EQ(b.GetJoinString(true, 2), "A.ID = B.ID");
  EXPECT_EQ(lines(), (std::vector<std::string>{"A-B A.ID = B.ID"}));

  EXPECT_THROW(vxcjoins({"alias1", "nosuch"}), rt::Error);
}

TEST_F(JoinLinesTest, LongNamesGoOnlyIntoCharacterFields) {
  relationships({{"A", "B", 1}});
  request({"A", "B"});
  // A cursor of a caller's own, with the long names as memo fields.
  std::vector<rt::FieldDef> fields;
  for (rt::FieldDef f : joinLineFields()) {
    // f is a copy, so the change to a memo affects only this cursor's field list.
    if (f.name == "ALIAS1LONG") f.type = 'M', f.width = 4;
    fields.push_back(f);
  }
  rt::WorkArea& own = rt::session().createCursor("VXCJOINS", fields);
  rt::IndexOnOptions o;
  o.tag = "join";
  rt::indexOn(own, "alias1+alias2", o);
  cbuildj b;
  b.GetJoinString(true, 2);
  own.goTop();
  // The relationship row holds "A table" as its long name, but the memo field stays empty, while
  // the description "Bs" is copied as usual.
  EXPECT_EQ(own.get("alias1long").asString(), "");
  EXPECT_EQ(trim(own.get("alias2desc")), "Bs");
}

}  // namespace
}  // namespace query
