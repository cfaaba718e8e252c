// The new-name check over a small request table, and the font fitting over the scripted host's fonts.

#include "editor/edtchecks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "editingfixture.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "shell/savedsql.h"

namespace editor {
namespace {

using namespace editor::testing;
using model::testing::text;

class NameCheckTest : public EditingFixture {
 protected:
  NameCheckTest() {
    stored({{{"rq_name", text("CARS")}, {"rq_user", text("ANN")}},
            {{"rq_name", text("SALES")}, {"rq_user", text("BOB")}},
            {{"rq_name", text("TRUCKS")}, {"rq_user", text("ANN")}}},
           3);
  }
};

TEST_F(NameCheckTest, NewNames) {
  struct Case {
    const char* name;
    const char* level;
    std::vector<int> answers;
    bool accepted;
    const char* said;  // part of the one message shown, or "" for none
    uint32_t row;      // where the request table stands afterwards
  };
  const std::vector<Case> cases = {
      {" vans ", "", {}, true, "", 3},
      {"9LIVES", "", {}, false, "start with a letter", 3},
      {"rpt_rqst", "*", {}, false, "open table", 3},
      {"cars", "", {1}, true, "already exists", 1},
      {"CARS", "", {2}, false, "already exists", 1},
      {"SALES", "", {}, false, "being used", 3},
      {"SALES", "*", {1}, true, "already exists", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host->clearShown();
    table().goTo(3);
    set("vx_seclvl", text(c.level));
    for (int a : c.answers) host->queue(rt::Answer::button(a));
    EXPECT_EQ(edt_valnam(c.name), c.accepted);
    EXPECT_EQ(messages().size(), std::string(c.said).empty() ? 0u : 1u);
    if (*c.said) {
      EXPECT_TRUE(shown(c.said)) << (messages().empty() ? "" : messages()[0]);
    }
    EXPECT_EQ(table().recno(), c.row);
  }
}

TEST_F(NameCheckTest, AFreeNameTakesAwayALeftOverSavedSql) {
  const std::string path = shell::savedSqlPath("VANS");
  std::ofstream(path) << "SELECT 1";
  ASSERT_TRUE(std::ifstream(path).good());
  EXPECT_TRUE(edt_valnam("vans"));
  EXPECT_FALSE(std::ifstream(path).good());
}

TEST(FontFitTest, FitsTheFaceOrFallsBackToTheTextFont) {
  rt::TestRuntime run;
  run->setHost(std::make_shared<rt::ScriptedHost>());
  run->names().declarePublic("vx_txtfont");
  rt::Array& text = run->names().dimension("vx_txtfont", 3);
  text.at(1) = rt::Value::text("Courier New");
  text.at(2) = rt::Value::number(8);
  text.at(3) = rt::Value::text("N");
  struct Case {
    const char* face;
    double size;
    const char* wantFace;
    double wantSize;
    const char* wantStyle;
  };
  const std::vector<Case> cases = {
      {" Arial ", 10, "Arial", 10, "B"},            // fits as it is
      {"Arial", 14, "Arial", 10, "B"},              // lowered until its characters are 15 pixels at most
      {"MS Sans Serif", 14, "MS Sans Serif", 10, "B"},  // only some sizes are offered
      {"No Such Face", 12, "Courier New", 8, "N"},  // nothing fits: the text font
      {"OVREN Mono", 12, "OVREN Mono", 7, "B"},     // the program's own screen family
      {"No Such Face", 3, "No Such Face", 3, "B"},  // below the smallest size it stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face + std::to_string(c.size));
    std::string face = c.face, style = " B ";
    double size = c.size;
    verify_font(face, size, style);
    EXPECT_EQ(face, c.wantFace);
    EXPECT_EQ(size, c.wantSize);
    EXPECT_EQ(style, c.wantStyle);
  }
}

}  // namespace
}  // namespace editor
