// The help service: one-line texts by message number, rows added for missing numbers, position-only
// requests, the switches that silence it, stamping by help writers, and the help table's file.
#include "ui/vxhelp.h"

#include <gtest/gtest.h>

#include "../shell/otheruser.h"
#include "../shell/systemtables.h"
#include "../shell/tempdir.h"
#include "runtime/expr/format.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/help.h"
#include "shell/newobj.h"
#include "shell/text.h"
#include "ui/basecontrols.h"
#include "ui/controllogic.h"
#include "ui/vxzoomexp.h"
#include "uitest.h"

namespace ui {
namespace {

using rt::Value;

// Starts the help service over a fresh pair of tables in a temporary directory, so rows added or
// stamped by one test are not seen by the next. The help file is not opened here: VX_HELP is
// opened by a test's first request, or by the test itself.
class HelpServiceTest : public ::testing::Test {
 protected:
  HelpServiceTest() {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    // Row order matters: blank-subsystem 187 is record 1, the one the locking test holds. Number
    // 190 appears twice, under EXPLAINER and under the blank subsystem, to show that a row is
    // found by both parts of its key.
    testing::makeHelpTable(dir.file("VXMSGHLP.DBF"), {{"", 187, "Choose the request to run  ", "The full help.", "Run"},
                                                       {"EXPLAINER", 190, "Explained", "How it works"},
                                                       {"", 190, "The plain one"}});
    Value service = testing::startHelpService(dir.file("VXMSGSVC.DBF"), dir.file("VXMSGHLP.DBF"));
    // Gives null if the service is of another class; the first test asserts that it isn't.
    help = std::dynamic_pointer_cast<vxhelp>(service.asObject());
  }
  // Declares the name on first use, so a test can set a switch whether or not it exists yet.
  void set(const char* name, Value v) {
    if (!t->names().exists(name)) t->names().declarePublic(name);
    t->names().assign(name, std::move(v));
  }
  double number(const char* name) { return t->names().value(name).asNumber(); }
  // The arguments are reordered on the way: vxmsghlp takes the help number second, while here it
  // comes last because few cases give one.
  Value ask(double n, Value title = {}, Value subsystem = {}, Value helpNumber = {}) {
    return shell::vxmsghlp(Value::number(n), helpNumber, title, subsystem);
  }
  // Valid only once VX_HELP is open, so a request has to come first.
  rt::WorkArea& table() { return rt::session().byAlias("VX_HELP"); }
  // The row of a subsystem and number, read where it lies ("" fields when there is none).
  std::map<std::string, std::string> row(const std::string& subsystem, int number) {
    // Walks the records by number and leaves the work area on the last one. A check of where a
    // request left the pointer must therefore be made before calling this.
    rt::WorkArea& h = table();
    std::map<std::string, std::string> out;
    for (uint32_t r = 1; r <= h.table().recordCount(); ++r) {
      h.goTo(r);
      // Subsystems are stored padded to 10 characters, so "MAIN" is compared as "MAIN" and six
      // blanks.
      if (h.get("msg_subsys").asString() != shell::text::padRight(subsystem, 10) || h.get("msg_no").asNumber() != number)
        continue;
      // Only trailing blanks are cut, so a leading blank stored in a title stays visible to the
      // checks.
      for (const char* f : {"msg_text", "msg_title", "msg_window", "msg_var", "msg_ltime"})
        out[f] = std::string(shell::text::trimRight(h.get(f).asString()));
      out["msg_ldate"] = rt::plainText(h.get("msg_ldate"));
      out["found"] = "yes";
    }
    return out;
  }

  shell::testing::TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
  std::shared_ptr<vxhelp> help;
};

// The cases form one sequence over the same table and switches: the row the first adds is the one
// the second reads, and a switch set by one case stays set until a later one resets it. Reordering
// them changes the expected answers.
TEST_F(HelpServiceTest, RequestsByMessageNumber) {
  ASSERT_NE(help, nullptr);
  int selected = rt::session().selected();
  EXPECT_EQ(ask(187).asString(), "Choose the request to run") << "the first request opens the table";
  EXPECT_EQ(rt::session().selected(), selected) << "the selected work area is kept";
  EXPECT_EQ(table().order().name(), "MSG_NO");
  EXPECT_EQ(number("help_msgno"), 187);
  EXPECT_EQ(number("Help_TextNo"), 187);

  struct Case {
    // Also selects the extra checks after the request, by comparing the text; rewording a name
    // here without the branch below silently drops its checks.
    const char* what;
    // Run just before the request, to change a switch for this case and those after it.
    std::function<void()> before;
    double number;
    Value title, subsystem, helpNumber;
    Value want;
  } cases[] = {
      {"a missing number is added", {}, 501, Value::text(" New help "), Value::text("main"), {},
       Value::text("*** JUST ADDED! *** - (Title:New help)")},
      {"then it has no text", {}, 501, {}, Value::text("MAIN"), {}, Value::text("")},
      {"in debug mode it says so", [this] { set("vx_debug", Value::logical(true)); }, 501, {}, Value::text("MAIN"), {},
       Value::text("*** No Message Defined! ***")},
      {"position only adds a row too", {}, 502, Value::text("POSITION ONLY"), {}, {}, Value::logical(true)},
      {"Explainer is its own subsystem", {}, 190, Value::text("POSITION ONLY"), Value::text("Explainer"), {},
       Value::logical(true)},
      {"the blank subsystem is another row", {}, 190, {}, {}, {}, Value::text("The plain one")},
      {"a help number of its own", {}, 187, {}, {}, Value::number(300), Value::text("Choose the request to run")},
      {"pg_nomessage", [this] { set("pg_nomessage", Value::logical(true)); }, 187, {}, {}, {},
       Value::text("Press F1 for Help")},
      {"pg_nomessage, position only", {}, 190, Value::text("POSITION ONLY"), Value::text("Explainer"), {},
       Value::text("Press F1 for Help")},
      {"vx_nomsg",
       [this] {
         set("pg_nomessage", Value::logical(false));
         help->vx_nomsg = true;
       },
       187, {}, {}, {}, Value::text("")},
      {"vx_nomsg, position only", {}, 190, Value::text("POSITION ONLY"), Value::text("Explainer"), {},
       Value::logical(true)},
      {"no help file",
       [this] {
         help->vx_nomsg = false;
         set("pg_helpfl", Value::text(""));
       }, 187, {}, {}, {}, Value::text("No help available")},
  };
  for (const Case& c : cases) {
    if (c.before) c.before();
    Value got = ask(c.number, c.title, c.subsystem, c.helpNumber);
    // The type is compared as well as the text, so a logical answer can't pass for a text that
    // prints the same.
    EXPECT_EQ(got.typeLetter(), c.want.typeLetter()) << c.what;
    EXPECT_EQ(rt::plainText(got), rt::plainText(c.want)) << c.what;
    std::string what = c.what;
    if (what == "a missing number is added") {
      // Asked for as "main" but stored as "MAIN", which is also how the next case finds it.
      auto added = row("MAIN", 501);
      EXPECT_EQ(added["found"], "yes");
      // The stored title keeps its leading blank, while the answer quoted it trimmed on both sides
      // as "New help".
      EXPECT_EQ(added["msg_title"], " New help");
      EXPECT_EQ(added["msg_text"], "");
    } else if (what == "position only adds a row too") {
      // Read before row() is called, since that moves the pointer.
      EXPECT_EQ(table().get("msg_no").asNumber(), 502) << "left on the added row";
      // "POSITION ONLY" is an instruction, not a title, and must not end up in the new row.
      EXPECT_EQ(row("", 502)["msg_title"], "");
    } else if (what == "Explainer is its own subsystem") {
      EXPECT_EQ(table().get("msg_help").asString(), "How it works");
    } else if (what == "a help number of its own") {
      // The help number is kept apart from the message number: the text still comes from 187 while
      // Help_TextNo becomes 300.
      EXPECT_EQ(number("Help_TextNo"), 300);
      EXPECT_EQ(number("help_msgno"), 187);
    } else if (what == "pg_nomessage, position only") {
      // The pointer is still on the blank-subsystem row that the 187 requests found; had the
      // request been carried out, this would read EXPLAINER.
      EXPECT_EQ(table().get("msg_subsys").asString(), std::string(10, ' ')) << "not positioned";
    } else if (what == "vx_nomsg, position only") {
      // Unlike pg_nomessage, vx_nomsg only suppresses the text: the request still moves to the
      // Explainer row.
      EXPECT_EQ(table().get("msg_help").asString(), "How it works");
    }
  }
  // None of these requests, not even the one without a help file, may put up a message box.
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty());
}

// The name is cut at its first bracket and closed with "()", so the nested "a(b(1))" becomes "a()"
// and a name without brackets is unchanged.
TEST_F(HelpServiceTest, ValueNamesWithoutSubscripts) {
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {{"aX(3)", "aX()"}, {"aX(3, 2)", "aX()"}, {"lcName", "lcName"}, {"", ""}, {"a(b(1))", "a()"}};
  for (const Case& c : cases) EXPECT_EQ(vxhelp::dropsubscript(c.name), c.want) << c.name;

  // A control bound to an array element records the array.
  focusState().boundName = "aFlt(3)";
  focusState().formName = "frmfilter";
  ask(610, Value::text("Filter value"));
  EXPECT_EQ(t->names().value("help_var").asString(), "aFlt()");
  // Number 610 had no row, so it was added with its value and window filled in, although
  // pf_helpwrt is not set. That switch matters for rows that already exist, as the next test
  // shows.
  EXPECT_EQ(row("", 610)["msg_var"], "aFlt()");
  EXPECT_EQ(row("", 610)["msg_window"], "frmfilter");
}

TEST_F(HelpServiceTest, OnlyHelpWritersStampTheRows) {
  focusState().formName = "rmxreqmgr";
  focusState().boundName = "lcRequest";
  ask(187);
  auto untouched = row("", 187);
  EXPECT_EQ(untouched["msg_window"], "");
  EXPECT_EQ(untouched["msg_var"], "");
  EXPECT_EQ(untouched["msg_ltime"], "");

  set("pf_helpwrt", Value::logical(true));
  // Milliseconds since midnight: 14 * 60 + 7 is 847 minutes, times 60 plus 9 is 50829 seconds,
  // which is stamped as 14:07:09.
  t.nowMillis() = rt::dateTimeFrom(rt::julianFromYmd(2024, 3, 5), ((14 * 60 + 7) * 60 + 9) * 1000);
  EXPECT_EQ(ask(187).asString(), "Choose the request to run");
  auto stamped = row("", 187);
  EXPECT_EQ(stamped["msg_window"], "rmxreqmgr");
  EXPECT_EQ(stamped["msg_var"], "lcRequest");
  EXPECT_EQ(stamped["msg_ldate"], "2024-03-05");
  EXPECT_EQ(stamped["msg_ltime"], "14:07:09");
  // Asked again from the same window and value: nothing to write.
  t.nowMillis() += 60000;
  ask(187);
  EXPECT_EQ(row("", 187)["msg_ltime"], "14:07:09");
  // A different bound value, even an empty one, counts as a change and brings the new stamp.
  focusState().boundName = "";
  ask(187);
  EXPECT_EQ(row("", 187)["msg_ltime"], "14:08:09");
}

// Stamping is a side effect of asking: when the row can't be locked the stamp is given up, but the
// user still gets the text.
TEST_F(HelpServiceTest, ARowAnotherUserHoldsIsNotStampedButStillAnswered) {
  set("pf_helpwrt", Value::logical(true));
  focusState().formName = "rmxreqmgr";
  int64_t before = t.nowMillis();
  {
    // Holds record 1, the row of 187, until the end of this block, where the object's destruction
    // frees it for the request that follows.
    shell::testing::OtherUser other(dir.file("VXMSGHLP.DBF"), shell::testing::OtherUser::Record1);
    ASSERT_TRUE(other.ready());
    EXPECT_EQ(ask(187).asString(), "Choose the request to run");
    EXPECT_EQ(row("", 187)["msg_window"], "");
    EXPECT_FALSE(host->texts(rt::Shown::Kind::Wait).empty()) << "the wait for the lock was shown";
  }
  EXPECT_EQ(t.nowMillis(), before) << "the waits ran on the host, not on the clock";
  EXPECT_EQ(ask(187).asString(), "Choose the request to run");
  EXPECT_EQ(row("", 187)["msg_window"], "rmxreqmgr") << "stamped once the row is free";
}

TEST_F(HelpServiceTest, TheHelpTablesFile) {
  EXPECT_EQ(ask(187).asString(), "Choose the request to run");
  // Another file while VX_HELP is still open on the first: the new file is taken.
  testing::makeHelpTable(dir.file("OTHERHLP.DBF"), {{"", 187, "From the other file"}});
  set("pg_helpfl", Value::text(dir.file("OTHERHLP.DBF")));
  // A changed pg_helpfl is noticed by the next request, without the service being restarted.
  EXPECT_EQ(ask(187).asString(), "From the other file");
  EXPECT_EQ(rt::session().byAlias("VX_HELP").table().path(), dir.file("OTHERHLP.DBF"));
  // A file that is not there: said once, and every request answers the no-help text until it changes.
  set("pg_helpfl", Value::text(dir.file("NOHELP.DBF")));
  EXPECT_EQ(ask(187).asString(), "No help available");
  EXPECT_EQ(ask(190).asString(), "No help available");
  auto messages = host->texts(rt::Shown::Kind::Message);
  // Two requests but a single message: the failure is remembered for that file name, so the user
  // is not told again at every field.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Can't find Message/Help file: "), std::string::npos);
  EXPECT_NE(messages[0].find("NOHELP.DBF"), std::string::npos);
  // -1 opens the table again.
  set("pg_helpfl", Value::text(dir.file("VXMSGHLP.DBF")));
  EXPECT_TRUE(shell::vxmsghlp(Value::number(-1)).asLogical());
  EXPECT_EQ(ask(187).asString(), "Choose the request to run");
}

TEST_F(HelpServiceTest, AFailedAppendDoesNotClaimTheRowWasAdded) {
  // The help table open read-only, as on a share the user may not write to.
  rt::UseOptions o;
  o.alias = "VX_HELP";
  o.area = 0;
  o.readOnly = true;
  rt::session().use(dir.file("VXMSGHLP.DBF"), o);
  // Makes the service take the table opened above as its own; otherwise the request could open the
  // file afresh and lose the read-only state under test.
  help->help_file = dir.file("VXMSGHLP.DBF");
  EXPECT_EQ(ask(187).asString(), "Choose the request to run");
  // The text for a missing number is "JUST ADDED" only if the append worked; here it falls back to
  // the no-help answer.
  EXPECT_EQ(ask(777, Value::text("Missing")).asString(), "No help available");
  EXPECT_EQ(row("", 777)["found"], "");
}

TEST_F(HelpServiceTest, TheZoomEditorsButtonsShowTheirHelpLinesOnTheStatusLine) {
  testing::offscreenApp();
  // The comma runs the request first, which opens VX_HELP, and only then fetches the work area.
  rt::WorkArea& h = (ask(187), table());
  for (auto [number, text] : {std::pair{48, "Keep the changes"}, std::pair{362, "Leave the text as it was"}}) {
    h.appendBlank();
    h.replace("msg_no", Value::number(number));
    h.replace("msg_text", Value::text(text));
    h.unlock();
  }
  set("lcText", Value::text("abc"));
  // Takes the name of the variable to edit, not its text. The help rows have to be in place by
  // now, because the buttons already carry their lines when create returns.
  auto z = vxzoomexp::create("lcText");
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->cmdOK->statusbartext, "Keep the changes");
  EXPECT_EQ(z->cmdCancel->statusbartext, "Leave the text as it was");
  host->showStatusBar(true);
  z->show();
  z->cmdCancel->setFocus();
  // Lets the focus change reach the button, which is what puts its line on the status bar.
  QApplication::processEvents();
  EXPECT_EQ(host->status(), "Leave the text as it was");
}

TEST_F(HelpServiceTest, TheCurrentRowsTextsAreEditedAndExplained) {
  // Numbers -3 and -4 act on the current row, so it has to be positioned first.
  EXPECT_TRUE(ask(187, Value::text("POSITION ONLY")).asLogical());
  // Queued ahead, because -3 asks for the new text through the host's input box.
  host->queue(rt::Answer::input("Pick the request to run"));
  EXPECT_EQ(shell::vxmsghlp(Value::number(-3)).asString(), "");
  EXPECT_EQ(ask(187).asString(), "Pick the request to run");
  EXPECT_EQ(shell::vxmsghlp(Value::number(-4)).asString(), "");
  auto shown = host->texts(rt::Shown::Kind::Message);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), "The full help.");
}

// Methods and properties are reached by name whatever the case: "DropSubscript" finds
// dropsubscript. The return value says whether the name was found, and the result comes back
// through the last argument.
TEST_F(HelpServiceTest, ScriptsReachTheServiceByName) {
  Value result;
  ASSERT_TRUE(help->callMethod("do", {Value::number(187)}, result));
  EXPECT_EQ(result.asString(), "Choose the request to run");
  ASSERT_TRUE(help->getProperty("nParm1", result));
  EXPECT_EQ(result.asNumber(), 187);
  // No subsystem was given, so the key part is ten blanks, the padded form used in the table.
  ASSERT_TRUE(help->getProperty("cMsgSub", result));
  EXPECT_EQ(result.asString(), std::string(10, ' '));
  ASSERT_TRUE(help->callMethod("DropSubscript", {Value::text("aX(1)")}, result));
  EXPECT_EQ(result.asString(), "aX()");
}

}  // namespace
}  // namespace ui
