// Editing a filter expression as free text: the SQL text window's rules and what vxedtmem makes of the
// text afterwards, over the scripted host's answers.

#include "query/vxedtmem.h"

#include <gtest/gtest.h>

#include "../shell/shellfixture.h"
#include "runtime/host/scriptedhost.h"
#include "shell/values.h"

namespace query {
namespace {

using rt::Answer;
using rt::Value;

class VxEdtMem : public shell::testing::ShellFixture {
 protected:
  VxEdtMem() {
    set("pf_sql", Value::logical(true));
    set("vx_seclvl", Value::text("user"));
    set("rq_reqtype", Value::text("Report"));
    set("lb_xtab", Value::text("Cross-Tab"));
    set("pg_firepop", Value::text("Right Click"));
  }
  // The window as a person uses it: the rules over the caller's values, and the keys pressed.
  SqlTextWindow person(std::vector<std::string> steps) {
    // Captures the steps by copy, since the parameter is gone when the window runs, and the
    // fixture by pointer, so the function must not outlive the test.
    return [this, steps](const std::string& caption) {
      this->caption = caption;
      firepop = shell::textSetting("pg_firepop");
      // Made while vxedtmem is running, so the rules see the values it has prepared. Which buttons
      // are offered is noted before a step can change the text.
      SqlTextRules w;
      editShown = w.editShown();
      clearShown = w.clearShown();
      for (const std::string& s : steps) {
        if (s == "F6") w.edit();
        else if (s == "F7") w.clear();
        else if (s == "Esc") w.escape();
        else if (s == "Close") w.close();
        else w.type(s);
      }
      // Steps that leave the window open count as closing it. The return value tells vxedtmem
      // whether Esc was used, in which case the starting text comes back without a question.
      if (!w.closed()) w.close();
      return w.escaped();
    };
  }
  std::string caption, firepop;
  bool editShown = false, clearShown = false;
};

// One question is asked when the text was changed and the window then closed. For "a = 1" edited
// to "b = 2", Save gives "b = 2", Revert gives "a = 1" and Clear gives an empty text. An unchanged
// text, Esc and F7 ask nothing, and a question that times out keeps the old text.
TEST_F(VxEdtMem, TheOutcomeTable) {
  struct Case {
    const char* start;
    std::vector<std::string> steps;
    std::vector<Answer> answers;
    const char* result;
    size_t questions;
  } cases[] = {
      {"", {"F6", "a = 1"}, {Answer::caption("Save")}, "a = 1", 1},
      {"", {"F6", "a = 1"}, {Answer::caption("Cancel")}, "", 1},
      {"a = 1", {"F6", "F6"}, {}, "a = 1", 0},
      {"a = 1", {"F6", "b = 2"}, {Answer::caption("Save")}, "b = 2", 1},
      {"a = 1", {"F6", "b = 2"}, {Answer::caption("Revert")}, "a = 1", 1},
      {"a = 1", {"F6", "b = 2"}, {Answer::caption("Clear")}, "", 1},
      {"a = 1", {"F6", ""}, {Answer::caption("Clear")}, "", 1},
      {"a = 1", {"F6", ""}, {Answer::caption("Revert")}, "a = 1", 1},
      {"", {"F6", "Close"}, {}, "", 0},
      {"a = 1", {"F6", "b = 2", "Esc"}, {}, "a = 1", 0},
      {"a = 1", {"F6", "b = 2", "F7"}, {}, "", 0},
      {"", {"F7"}, {}, "", 0},
      {"a = 1", {"F6", "b = 2"}, {Answer::timeOut()}, "a = 1", 1},
  };
  for (const Case& c : cases) {
    std::string trail = std::string("start '") + c.start + "':";
    for (const std::string& s : c.steps) trail += " " + s;
    SCOPED_TRACE(trail);
    // Messages are counted for each case, so those of the case before must go first.
    host->clearShown();
    for (const Answer& a : c.answers) host->queue(a);
    EXPECT_EQ(vxedtmem(c.start, "Edit Expression", person(c.steps)), c.result);
    EXPECT_EQ(messages().size(), c.questions);
  }
  // These fields hold what the last case saw. The pop-up setting was "None" inside the window and
  // has its former value again after the call.
  EXPECT_EQ(caption, "Edit Expression");
  EXPECT_EQ(firepop, "None") << "no pop-up menu while the window is open";
  EXPECT_EQ(shell::textSetting("pg_firepop"), "Right Click");
}

// Editing takes pf_sql or the level "*", and a request of the cross-tab type rules it out even
// with both, as the fourth case shows.
TEST_F(VxEdtMem, EditingNeedsTheRightAndIsNeverOfferedForACrossTab) {
  struct Case {
    bool sql;
    const char* level;
    const char* type;
    bool edit;
  } cases[] = {
      {true, "user", "Report", true},    {false, "user", "Report", false}, {false, "*", "Report", true},
      {true, "*", "Cross-Tab", false},   {true, "user", "Cross-Tab", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.level) + " " + c.type);
    set("pf_sql", Value::logical(c.sql));
    set("vx_seclvl", Value::text(c.level));
    set("rq_reqtype", Value::text(c.type));
    host->clearShown();
    // An answer is queued just where a question is due: without the right the text stays unchanged
    // and nothing is asked.
    if (c.edit) host->queue(Answer::caption("Save"));
    EXPECT_EQ(vxedtmem("a = 1", "Edit Expression", person({"F6", "b = 2", "Close"})), c.edit ? "b = 2" : "a = 1")
        << "F6 does nothing without the right";
    EXPECT_EQ(editShown, c.edit);
    EXPECT_EQ(messages().size(), c.edit ? 1u : 0u);
    // Typing reached without the right is not kept either.
    if (!c.edit) {
      // Goes round the rules by writing `sql` directly and reporting no Esc. The old text must
      // still come back, so vxedtmem has to check the right itself and not rely on the window.
      SqlTextWindow sneaky = [](const std::string&) {
        rt::current().names().assign("sql", Value::text("DROP"));
        return false;
      };
      EXPECT_EQ(vxedtmem("a = 1", "Edit Expression", sneaky), "a = 1");
    }
  }
}

// An empty start hides Clear and a filled one shows it. Called without a window function on the
// scripted host, vxedtmem returns the text as it was and says that no window is available.
TEST_F(VxEdtMem, ClearIsHiddenForAnEmptyTextAndWithoutAWindowNothingChanges) {
  vxedtmem("", "x", person({}));
  EXPECT_FALSE(clearShown);
  vxedtmem("a = 1", "x", person({}));
  EXPECT_TRUE(clearShown);
  host->clearShown();
  EXPECT_EQ(vxedtmem("a = 1", "x"), "a = 1");
  EXPECT_EQ(lastMessage(), "The SQL text window is not available.");
}

}  // namespace
}  // namespace query
