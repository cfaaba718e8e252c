/*
 * Drives the prompt, the explanation window, the about box and the sample walk without a real
 * window. The code under test makes its forms by class name, so each test registers a substitute
 * under that name in classes(), and the substitute's act function plays the user while its shown
 * counter tells how often the form came up. Where no form is registered, the fallback is tested:
 * the host's own box, a message or a quiet end. The fixture supplies a small help table and a
 * caller's work area, so the tests can also check which areas are open and selected afterwards.
 */
#include "shell/prompts.h"

#include <gtest/gtest.h>

#include "shell/dialogs.h"
#include "shell/help.h"
#include "shellfixture.h"
#include "standins.h"

namespace shell {
namespace {

using rt::Answer;
using rt::Value;
using shell::testing::fieldDef;
using shell::testing::StandIn;

class PromptsTest : public shell::testing::ShellFixture {
 protected:
  // The order matters: the help table is filled and closed before pg_helpfl names it, and the
  // caller cursor is made last so that it is the selected area whose number is kept.
  PromptsTest() {
    rt::Session& s = rt::session();
    rt::WorkArea& help = s.createTable(dir.file("VXMSGHLP.DBF"), {fieldDef("msg_subsys", 'C', 10), fieldDef("msg_no", 'N', 5),
                                                               fieldDef("msg_text", 'C', 79), fieldDef("msg_help", 'M', 0),
                                                               fieldDef("msg_title", 'C', 40)});
    // Number 8 is stored under a blank subsystem on purpose: a lookup by number alone would find
    // it, a lookup for EXPLAINER must not.
    for (auto [sub, no, full] : {std::tuple{"EXPLAINER", 5, "Why filters matter"}, {"", 8, "Not the explainer's"},
                                 {"", 351, "About text"}, {"", 352, "Customizing"}, {"", 357, "Views explained"}}) {
      help.appendBlank();
      help.replace("msg_subsys", Value::text(sub));
      help.replace("msg_no", Value::number(no));
      help.replace("msg_help", Value::memo(full));
    }
    // Closed again so that the calls under test start without an open help table and have to open
    // it themselves.
    s.close(help.number());
    set("pg_helpfl", Value::text(dir.file("VXMSGHLP.DBF")));
    // The help service, as the start-up makes it.
    ObjectArgs none;
    set("gohelp", vxnewobj("vxhelp", Value::text("vxhelp"), none));
    s.createCursor("caller", {fieldDef("x", 'C', 1)});
    caller = s.selected();
  }
  int caller = 0;
};

// The results are 0 for No, 1 for Yes, and 2 for Yes with no further asking.
TEST_F(PromptsTest, PromptAsksUntilTheUserSaysNotAgain) {
  // Without a registered class the prompt falls back to the host's box, which takes its answers
  // from the queue below: button 1 is Yes, button 2 is No.
  classes().remove("vxprompt");
  set("rm_showprompt", Value::logical(true));
  host->queue({Answer::button(1), Answer::button(2)});
  EXPECT_EQ(vxprompt("Are you sure you want to delete request SALES?", "Kelvane!"), 1);
  EXPECT_EQ(vxprompt("Are you sure you want to delete request EAST?", "Kelvane!"), 0);
  EXPECT_EQ(messages().size(), 2u) << "without the prompt window, the host's Yes/No box";

  using S = StandIn<PromptForm>;
  S::install("vxprompt", "vxgenforms");
  S::act = [](PromptForm& p) {
    EXPECT_EQ(p.checkCaption(), "Do not prompt again");
    EXPECT_EQ(p.picture(), "info.bmp") << "a picture that does not exist";
    p.yes(true);
  };
  // Answering yes(true) returns 2 and clears rm_showprompt. The next call sees the cleared flag
  // and returns 2 at once, so the window count stays at 1.
  EXPECT_EQ(vxprompt("Delete SALES?", "Kelvane!", "nosuch.bmp"), 2);
  EXPECT_FALSE(t->names().value("rm_showprompt").asLogical());
  EXPECT_EQ(vxprompt("Delete EAST, a different request?"), 2) << "answered without a window";
  EXPECT_EQ(S::shown, 1);
  set("rm_showprompt", Value::logical(true));  // the request manager starts again
  S::act = [](PromptForm& p) { p.no(); };
  EXPECT_EQ(vxprompt("Delete EAST?"), 0);
  EXPECT_EQ(S::shown, 2);
  classes().remove("vxprompt");
}

TEST_F(PromptsTest, ExplanationShowsTheExplainersRowAndPutsEverythingBack) {
  std::vector<std::string> shown;
  // The factory records the text it is handed as its first argument, and its window returns from
  // showModal at once, so the call under test runs through.
  classes().add("vxexplan_rdf", "", [&](ObjectArgs& args) -> rt::ObjectRef {
    shown.push_back(args.at(0).asString());
    struct Window : ShellForm {
      void showModal() override {}
    };
    return std::make_shared<Window>();
  });
  vxexplan(5);
  vxexplan(8);
  EXPECT_EQ(shown, (std::vector<std::string>{"Why filters matter", ""})) << "number 8 of the explainer is a new row";
  rt::Session& s = rt::session();
  EXPECT_EQ(s.find("VX_HELP"), nullptr) << "closed, as this call opened it";
  EXPECT_EQ(s.selected(), caller);

  // Opens the help table beforehand, so that the next explanation finds it open and has to leave
  // it open. The caller's area is selected again because this call may change the selection.
  vxmsghlp(Value::number(-1));
  s.select(caller);
  vxexplan(8);
  rt::WorkArea* help = s.find("VX_HELP");
  ASSERT_NE(help, nullptr) << "left open, as it was open before";
  EXPECT_EQ(help->get("msg_no").asNumber(), 8);
  // The column is ten wide, so the nine letters come back with one blank.
  EXPECT_EQ(help->get("msg_subsys").asString(), "EXPLAINER ");
  // Each comparison adds 1 when true. Two rows carry number 8, the blank subsystem's and the
  // explainer's; a third would mean that the second call added the row again.
  int rows = 0;
  for (help->goTop(); !help->eof(); help->skip()) rows += help->get("msg_no").asNumber() == 8;
  EXPECT_EQ(rows, 2) << "the row was added once";
  classes().remove("vxexplan_rdf");
}

// A screen is looked up as its name with _rdf behind it, in any letter case. A name that is not
// registered opens nothing and gives a message, while an empty name opens the plain window.
TEST_F(PromptsTest, AnExplanationScreenIsOpenedOnlyByItsName) {
  int plain = 0, screens = 0;
  std::string row;
  struct Window : ShellForm {
    void showModal() override {}
  };
  classes().add("vxexplan_rdf", "", [&](ObjectArgs&) -> rt::ObjectRef { return ++plain, std::make_shared<Window>(); });
  classes().add("vxmastdt_rdf", "", [&](ObjectArgs&) -> rt::ObjectRef {
    ++screens;
    // The screen reads the help table's row that the call positioned.
    if (rt::WorkArea* help = rt::session().find("VX_HELP")) row = help->get("msg_help").asString();
    return std::make_shared<Window>();
  });
  struct Case {
    const char* screen;
    int screens, plain;
    const char* refusal;  // part of the message shown, "" for none
  } cases[] = {{"VXMastDt", 1, 0, ""}, {"vxmastdt", 1, 0, ""}, {"NOTEPAD", 0, 0, "screen named NOTEPAD"}, {"", 0, 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    plain = screens = 0;
    row.clear();
    // Messages from an earlier case would otherwise break the check that a successful call shows
    // none.
    host->clearShown();
    vxexplan(5, c.screen);
    EXPECT_EQ(screens, c.screens);
    EXPECT_EQ(plain, c.plain);
    if (c.screens) {
      EXPECT_EQ(row, "Why filters matter");
    }
    if (*c.refusal) {
      EXPECT_NE(lastMessage().find(c.refusal), std::string::npos) << lastMessage();
    } else {
      EXPECT_TRUE(messages().empty()) << lastMessage();
    }
  }
  classes().remove("vxexplan_rdf");
  classes().remove("vxmastdt_rdf");
}

TEST_F(PromptsTest, AboutBoxUntilCloseAndTheSampleWalk) {
  using A = StandIn<AboutBox>;
  A::install("vxabouts_rdf");
  std::vector<std::string> texts;
  // Runs once per showing. Activating the box shows the text of row 351 and choosing panel 1 that
  // of row 352; the first two showings return without closing, so vxabouts has to show the box
  // again.
  A::act = [&](AboutBox& box) {
    box.activate();
    texts.push_back(box.text());
    box.choosePanel(1);
    texts.push_back(box.text());
    if (A::shown == 3) box.close();
  };
  vxabouts();
  EXPECT_EQ(A::shown, 3) << "shown again until Close";
  EXPECT_EQ(texts.front(), "About text");
  EXPECT_EQ(texts[1], "Customizing");
  EXPECT_EQ(rt::session().find("VX_HELP"), nullptr);
  classes().remove("vxabouts_rdf");
  vxabouts();  // a form that cannot be made ends the box

  using D = StandIn<DemoScreen>;
  D::install("vxdemoer_rdf");
  // All three screens share one factory, so D::act and D::shown serve them together. The factory
  // is looked up by name, so vxdemoer_rdf must be installed before these lines.
  classes().add("vxdemov2_rdf", "", classes().find("vxdemoer_rdf")->factory);
  classes().add("vxdemov3_rdf", "", classes().find("vxdemoer_rdf")->factory);
  // The view diagrams: the expense diagram goes on to the inventory one, that one back to the sample data.
  using V = StandIn<ViewSupportDialog>;
  V::install("vxdemov1_rdf", kFormsLibrary);
  V::act = [](ViewSupportDialog& d) {
    EXPECT_EQ(d.text(), "Views explained");
    d.ok();
  };
  std::vector<std::string> next = {"Inventory", "Sample"};
  // Showing 1 is the sample data, which chooses Demo. The Demo step is the other dialog and does
  // not count here, so Expense is showing 2 and picks next[0], Inventory is showing 3 and picks
  // next[1], and showing 4 is the sample data again, which closes the walk.
  D::act = [&](DemoScreen& d) {
    if (D::shown == 1) return d.choose("Demo");
    if (D::shown == 2 || D::shown == 3) return d.choose(next[static_cast<size_t>(D::shown - 2)]);
    d.close();
  };
  EXPECT_EQ(vxdemoer(), (std::vector<std::string>{"Sample", "Demo", "Expense", "Inventory", "Sample"}));
  for (const char* name : {"vxdemoer_rdf", "vxdemov2_rdf", "vxdemov3_rdf"}) classes().remove(name);
}

}  // namespace
}  // namespace shell
