// The manager's state: its values hide the caller's of the same families while it lives, start from
// their initial values, and are seen and changed by name in any letter case.

#include <gtest/gtest.h>

#include <string>

#include "../shell/shellfixture.h"
#include "reqmgr/state.h"
#include "runtime/script/script.h"

namespace reqmgr::testing {
namespace {

using rt::Value;

class StateTest : public shell::testing::ShellFixture {
 protected:
  // Reads through the same name table that scripts use, so a check made with it sees what a called
  // program would see.
  std::string textOf(const std::string& name) { return t->names().value(name).asString(); }
};

TEST_F(StateTest, HidesTheCallersFamiliesWhileItLivesAndGivesThemBackAfter) {
  set("rq_optbtn", Value::text("CALLER"));
  set("RQ_SOMETHING", Value::text("caller's"));
  set("tmp_x", Value::number(7));
  set("top_no", Value::number(3));
  set("rqx", Value::text("not a family"));  // no underscore: not of the rq_ family
  set("pf_user", Value::text("ANN"));
  {
    // The block sets the state's lifetime: the constructor hides the caller's values, and the
    // checks after the closing brace rely on the destructor having run.
    ManagerState state;
    EXPECT_EQ(ManagerState::optbtn(), "");
    for (const char* hidden : {"rq_something", "TMP_X", "top_no"}) EXPECT_FALSE(t->names().exists(hidden)) << hidden;
    EXPECT_EQ(textOf("rqx"), "not a family");
    // A value the manager run creates under a family goes when it ends.
    t->names().assign("ed_new", Value::logical(true));
    // This changes the manager's own rq_optbtn. "CALLER" coming back after the block shows that
    // the write did not reach the hidden value.
    ManagerState::setOptbtn("RUN");
    EXPECT_EQ(textOf("pf_user"), "ANN") << "a named user is kept";
  }
  EXPECT_EQ(textOf("rq_optbtn"), "CALLER");
  EXPECT_EQ(textOf("rq_something"), "caller's");
  EXPECT_EQ(t->names().value("tmp_x").asNumber(), 7);
  EXPECT_EQ(t->names().value("top_no").asNumber(), 3);
  EXPECT_FALSE(t->names().exists("ed_new"));
}

TEST_F(StateTest, StartsFromTheInitialValues) {
  set("lb_xtbchval", Value::text("Choose a field"));
  set("pf_user", Value::text("   "));
  // The state must be made after the two values above are set, because it takes the prompt of the
  // lists from lb_xtbchval and fills the blank pf_user while it is constructed.
  ManagerState state;
  EXPECT_FALSE(ManagerState::done());
  EXPECT_FALSE(ManagerState::restart());
  EXPECT_EQ(ManagerState::keyLength(), 28);
  EXPECT_EQ(ManagerState::pntab(), 1);
  EXPECT_EQ(textOf("gcusritmfilter"), ".T.");
  EXPECT_TRUE(t->names().value("rm_showprompt").asLogical());
  EXPECT_TRUE(t->names().value("rq_reqmgr").asLogical());
  // Each list starts with one element, the prompt with a single backslash in front; the second
  // backslash below is C++ escaping.
  for (const char* list : {"x_axis", "y_axis", "gacalcfld"}) {
    const rt::Array& a = t->names().array(list);
    EXPECT_EQ(a.size(), 1u) << list;
    EXPECT_EQ(a.at(1).asString(), "\\Choose a field") << list;
  }
  EXPECT_EQ(t->names().array("rq_keyref").at(1).asString(), "");
  EXPECT_EQ(textOf("pf_user"), std::string(15, '?')) << "an empty user is filled to the width of the user field";
  EXPECT_TRUE(ManagerState::window().isNull());
}

TEST_F(StateTest, ACalledProgramSeesAndChangesTheValuesByNameInAnyCase) {
  ManagerState state;
  ManagerState::setCurrentRequest("SALES");
  // The script writes three values that the accessors read back, and reads the request name that
  // setCurrentRequest stored. It also turns rq_keylen from the number 28 into the text "SALES!",
  // which is why that one is checked by name and not through keyLength().
  rt::Script::compile("RQ_DONE = .T.\nrq_OptBtn = 'EDIT...'\npcfolder = 'K1234567'\nRQ_KEYLEN = CCURRRQST + '!'\n")
      .run();
  EXPECT_TRUE(ManagerState::done());
  EXPECT_EQ(ManagerState::optbtn(), "EDIT...");
  EXPECT_EQ(ManagerState::folder(), "K1234567");
  EXPECT_EQ(textOf("rq_keylen"), "SALES!");
}

// No fixture is needed, since the answer depends on the name alone. A family prefix is enough by
// itself, as "tmp_" shows, but "top_" is no family: top_srtago is private and top_other is not.
TEST(StateNames, TheFamiliesAndTheRequestValuesArePrivate) {
  struct Case {
    const char* name;
    bool isPrivate;
  } cases[] = {{"rq_optbtn", true}, {"ED_X", true}, {"Was_Lock", true}, {"tmp_", true}, {"OJ_LEFTOUT", true},
               {"top_srtago", true}, {"top_other", false}, {"pf_user", false}, {"rqx", false}, {"cCurrRqst", false}};
  for (const Case& c : cases) EXPECT_EQ(ManagerState::isPrivateName(c.name), c.isPrivate) << c.name;
}

}  // namespace
}  // namespace reqmgr::testing
