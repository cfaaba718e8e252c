#include "shell/msgsvc.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/sendmail.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/vxbatch.h"
#include "systemtables.h"
#include "tempdir.h"

namespace shell {
namespace {

using rt::Answer;
using rt::Value;

struct MessageRow {
  std::string key, function, text, kind, timeout, german;
};

class MsgsvcTest : public ::testing::Test {
 protected:
  MsgsvcTest() {
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
  }

  // A message table with these rows, named by vx_msgfl and closed again (msgsvc opens it itself).
  void messages(std::vector<MessageRow> rows) {
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"), {shell::testing::field("CGERMAN", 'M')});
    rt::Session& s = rt::session();
    rt::UseOptions o;
    o.area = 0;
    rt::WorkArea& a = s.use(dir.file("VXMSGSVC.DBF"), o);
    for (const auto& r : rows) {
      a.appendBlank();
      a.replace("ckey", Value::text(r.key));
      a.replace("cfunction", Value::text(r.function));
      a.replace("coriginal", Value::memo(r.text));
      a.replace("ctitle", Value::text("Title"));
      a.replace("crettype", Value::text(r.kind));
      a.replace("ctimeout", Value::text(r.timeout));
      a.replace("cgerman", Value::memo(r.german));
    }
    s.close(a.number());
    t->names().assign("vx_msgfl", Value::text(dir.file("VXMSGSVC.DBF")));
  }

  std::vector<std::string> keys() {
    std::vector<std::string> out;
    rt::WorkArea& a = rt::session().byAlias("VXMSGSVC");
    for (a.goTop(); !a.eof(); a.skip()) {
      std::string k = a.get("ckey").asString();
      out.push_back(k.substr(0, k.find_last_not_of(' ') + 1));
    }
    return out;
  }

  std::string lastMessage() {
    auto m = host->texts(rt::Shown::Kind::Message);
    return m.empty() ? "" : m.back();
  }

  shell::testing::TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
};

TEST_F(MsgsvcTest, AnswerKindsAndTimeOuts) {
  messages({{"Save changes?", "YNC", "Save changes?", "C", "", ""},
            {"Delete it?", "YN", "Delete it?", "L", "", ""},
            {"Which one?", "Calculation;Text;Cancel", "Which one?", "N", "", ""},
            {"Try again?", "RC", "Try again?", "M", "", ""},
            {"Timed by setting", "YN", "Timed", "L", "vx_timeout", ""},
            {"Timed by number", "YNC", "Timed", "C", "5", ""},
            {"Code is not run", "YN", "Timed", "L", "1+MSGSVC('x')", ""}});
  t->names().assign("vx_timeout", Value::number(2));
  struct Case {
    const char* key;
    std::vector<Answer> answers;  // empty: nobody answers
    Value want;
  } cases[] = {
      {"Save changes?", {Answer::button(2)}, Value::text("No")},
      {"Save changes?", {Answer::button(3)}, Value::text("Cancel")},
      {"Delete it?", {Answer::button(1)}, Value::logical(true)},
      {"Delete it?", {Answer::button(2)}, Value::logical(false)},
      {"Delete it?", {Answer::timeOut()}, Value::logical(false)},
      {"Which one?", {Answer::button(2)}, Value::number(2)},
      {"Try again?", {Answer::button(1)}, Value::number(4)},
      {"Try again?", {Answer::button(2)}, Value::number(2)},
      {"Timed by setting", {}, Value::logical(false)},
      {"Timed by number", {}, Value::text("")},
      // No time-out: the default (first) button answers an unattended box.
      {"Code is not run", {}, Value::logical(true)},
  };
  for (const auto& c : cases) {
    for (const auto& a : c.answers) host->queue(a);
    Value got = msgsvc(Value::text(c.key));
    EXPECT_TRUE(got.identical(c.want) || (got.isNumeric() && c.want.isNumeric() && got.asNumber() == c.want.asNumber()))
        << c.key << " answered " << got.typeLetter() << " " << got.asString() << got.asNumber();
  }
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message).size(), std::size(cases));
}

TEST_F(MsgsvcTest, KeysValuesLineBreaksAndLanguages) {
  messages({{"Unable to update preference re", "OK", "Unable to update %C1% for %C2%|Try again.", "", "", ""},
            {"Re-loading the %C1%", "TEXT", "Re-loading the %C%", "", "", "Lade %C% neu"},
            {"Hello", "OK", "Hello", "", "", "Hallo"}});
  host->queue(Answer::button(1));
  msgsvc(Value::text("Unable to update preference record now, sorry"), Value::text("set~jo"));
  EXPECT_EQ(lastMessage(), "Unable to update set for jo\nTry again.") << "key cut to 30, any case";
  EXPECT_EQ(msgsvc(Value::text("re-loading the %c1%"), Value::text("requests")).asString(), "Re-loading the requests");
  EXPECT_EQ(host->texts(rt::Shown::Kind::Message).size(), 1u) << "a TEXT row shows no window";
  t->names().assign("_intllang", Value::text("German"));
  EXPECT_EQ(msgsvc(Value::text("Re-loading the %C1%"), Value::text("Berichte")).asString(), "Lade Berichte neu");
}

TEST_F(MsgsvcTest, AMissingKeyIsShownAsItselfAndAdded) {
  messages({});
  host->queue(Answer::button(1));
  msgsvc(Value::text("Could not load Kelvane! requir"));
  EXPECT_EQ(lastMessage(), "Could not load Kelvane! requir");
  rt::WorkArea& a = rt::session().byAlias("VXMSGSVC");
  ASSERT_EQ(keys(), std::vector<std::string>{"Could not load Kelvane! requir"});
  a.goTop();
  EXPECT_EQ(a.get("cfunction").asString().substr(0, 2), "Ok");
  EXPECT_EQ(a.get("ctitle").asString().substr(0, 8), "Kelvane!");
  host->queue(Answer::button(1));
  msgsvc(Value::text("COULD NOT LOAD KELVANE! REQUIR"));
  EXPECT_EQ(keys().size(), 1u) << "found again in another letter case";
}

TEST_F(MsgsvcTest, MsgsvcverifyAddsOnlyMissingRows) {
  messages({{"Existing", "OK", "Edited by the site", "", "", ""}});
  msgsvcverify("Replace this request?", "YNC", "Replace it?", "info.bmp");
  msgsvcverify("Delete this request?", "YN", "Delete it?", "info.bmp");
  msgsvcverify("EXISTING", "YN", "Not this text", "");
  ASSERT_EQ(keys(), (std::vector<std::string>{"Existing", "Replace this request?", "Delete this request?"}));
  rt::WorkArea& a = rt::session().byAlias("VXMSGSVC");
  auto col = [&](const char* f) {
    std::string v = a.get(f).asString();
    return v.substr(0, v.find_last_not_of(' ') + 1);
  };
  a.goTo(1);
  EXPECT_EQ(a.get("coriginal").asString(), "Edited by the site");
  a.goTo(2);
  EXPECT_EQ(col("cguivisual"), "info.bmp");
  EXPECT_EQ(col("crettype"), "");
  EXPECT_EQ(col("ctimeout"), "vx_timeout");
  EXPECT_EQ(col("cscheme"), "Dialog");
  a.goTo(3);
  EXPECT_EQ(col("cguivisual"), "qmark.bmp");
  EXPECT_EQ(col("crettype"), "L");
}

TEST_F(MsgsvcTest, ThePlatformsMailSaysWhyThroughTheMessageTable) {
  messages({});
  EXPECT_FALSE(plat::vxsendemail(dir.file("none.pdf"), "anna@example.test"));
  EXPECT_EQ(keys(), (std::vector<std::string>{"The mail was not sent"}));
  EXPECT_EQ(lastMessage(), "The mail was not sent: The file " + dir.file("none.pdf") + " cannot be read to attach it");
  // A site that rewords the row sees its own text.
  rt::session().close(rt::session().byAlias("VXMSGSVC").number());
  messages({{"The mail was not sent", "OK", "Mail failed (%C%)", "", "", ""}});
  plat::vxsendemail(dir.file("none.pdf"), "anna@example.test");
  EXPECT_EQ(lastMessage(), "Mail failed (The file " + dir.file("none.pdf") + " cannot be read to attach it)");
}

TEST_F(MsgsvcTest, ProgressCallsAndWorkingWindows) {
  messages({{"Therm Default", "THERM", "Working on it", "", "", ""},
            {"Please wait", "WORKING", "Please wait", "", "", ""}});
  msgsvc(Value::number(0));
  EXPECT_TRUE(host->progress().open);
  EXPECT_EQ(host->progress().firstLine, "Working on it");
  msgsvc(Value::text("Half way"), Value::text(""), Value::number(50));
  EXPECT_EQ(host->progress().percent, 50);
  msgsvc(Value::text("Please wait"));
  EXPECT_EQ(host->texts(rt::Shown::Kind::Wait).back(), "Please wait");
  msgsvc();
  EXPECT_EQ(host->texts(rt::Shown::Kind::ClearWait).size(), 1u);
}

// The function of a row says how it shows; the function itself is never shown as a text or a button.
TEST_F(MsgsvcTest, WaitRowsShowWhileTheWorkGoesOnAndThermRowsAsAThermometer) {
  messages({{"Generating forms window", "WAIT NOWAIT", "Generating forms: %C% ...", "", "", ""},
            {"Generating forms Therm", "THERM", "Generating forms: %C% ...", "", "", ""}});
  for (const char* done : {"45", "90"}) msgsvc(Value::text("Generating forms window"), Value::text(done));
  EXPECT_EQ(host->texts(rt::Shown::Kind::Wait),
            (std::vector<std::string>{"Generating forms: 45 ...", "Generating forms: 90 ..."}));
  EXPECT_TRUE(host->texts(rt::Shown::Kind::Message).empty()) << "no button to press per call";
  // A thermometer finished before it was opened leaves no panel behind ...
  msgsvc(Value::text("Generating forms Therm"), Value::number(100));
  EXPECT_FALSE(host->progress().open);
  // ... and one opened at an amount shows the row's text at that amount, without its function.
  msgsvc(Value::text("Generating forms Therm"), Value::number(30));
  ASSERT_TRUE(host->progress().open);
  EXPECT_EQ(host->progress().percent, 30);
  EXPECT_EQ(host->progress().firstLine.find("THERM"), std::string::npos) << host->progress().firstLine;
}

// A message table that cannot take the program's rows (opened read-only, or not there at all): the message
// is shown as the program gave it, and nothing fails.
TEST_F(MsgsvcTest, AMessageWhoseRowCannotBeWrittenIsStillShown) {
  messages({{"Existing", "OK", "Edited by the site", "", "", ""}});
  rt::UseOptions o;
  o.alias = "VXMSGSVC", o.area = 0, o.readOnly = true;
  rt::session().use(dir.file("VXMSGSVC.DBF"), o);
  msgsvcverify("Nothing selected", "YN", "Nothing is selected in %C1%.|Go on?");
  host->queue(Answer::button(2));
  const Value answer = msgsvc(Value::text("Nothing selected"), Value::text("the list"));
  EXPECT_EQ(lastMessage(), "Nothing is selected in the list.\nGo on?");
  EXPECT_TRUE(answer.type() == rt::Type::Logical && !answer.asLogical()) << "answered as the row's kind says";
  EXPECT_EQ(messageText("Nothing selected"), "Nothing is selected in %C1%.|Go on?");
  host->queue(Answer::button(1));
  msgsvc(Value::text("A key of its own"));
  EXPECT_EQ(lastMessage(), "A key of its own");
  host->queue(Answer::button(1));
  msgsvc(Value::text("Existing"));
  EXPECT_EQ(lastMessage(), "Edited by the site");
  EXPECT_EQ(keys(), std::vector<std::string>{"Existing"});

  rt::session().close(rt::session().byAlias("VXMSGSVC").number());
  t->names().assign("vx_msgfl", Value::text(dir.file("missing/VXMSGSVC.DBF")));
  host->queue({Answer::cancel(), Answer::cancel(), Answer::button(1)});  // the user does not locate the file
  msgsvcverify("Could not save", "OK", "The file %C1% could not be saved.");
  msgsvc(Value::text("Could not save"), Value::text("a.txt"));
  // (the first message without its table also says why the table is not there)
  EXPECT_TRUE(lastMessage().ends_with("The file a.txt could not be saved.")) << lastMessage();
}

// Without its table a message still shows: the program's own text for the key (or the key), the first
// one with the reason the table is not there.
TEST_F(MsgsvcTest, WithoutTheMessageTableAMessageShowsItsBuiltInTextAndWhy) {
  t->names().assign("vx_msgfl", Value::text(dir.file("missing/VXMSGSVC.DBF")));
  host->queue(Answer::cancel());  // the user does not locate the file
  msgsvc(Value::text("Anything"));
  msgsvcverify("Disk full", "OK", "The disk %C1% is full.");
  msgsvc(Value::text("Disk full"), Value::text("D:"));
  const std::vector<std::string> shown = host->texts(rt::Shown::Kind::Message);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("The message table"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("VXMSGSVC"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("Anything"), std::string::npos) << shown[0];
  EXPECT_EQ(shown[1], "The disk D: is full.");
}

// The configuration program: chosen per command row, tested with "EXISTENCE CHECK", then told the events.
class ConfigTest : public MsgsvcTest {
 protected:
  ConfigTest() {
    rt::scriptState().programPath = {std::string(KV_TEST_DIR) + "/fixtures/config"};
    t->names().assign("vx_tempdir", Value::text(dir.path()));
    t->names().assign("vx_errlog", Value::text(dir.file("VXERROR.LOG")));
    messages({});
  }
  std::string trace() {
    const rt::Variable* v = t->names().find("cfg_trace");
    return v ? v->value.asString() : "<none>";
  }
};

TEST_F(ConfigTest, ChoiceFollowsTheCommandRow) {
  struct Case {
    const char* name;
    Value pgConfig;
    bool batch;
    std::string rowConfig;
    std::string want;
    bool complaint;
    std::string why = {};  // what the complaint says after the program's name
  } cases[] = {
      {"no command table, a program named", Value::text("VXCONFIG"), false, "", "VXCONFIG", false},
      {"no command table, none named", Value::text(""), false, "", "NoConfig", false},
      {"command row without one", Value::text("VXCONFIG"), true, "", "NoConfig", false},
      {"command row naming the configured one", Value::text("VXCONFIG"), true, "  vxconfig ", "vxconfig", false},
      {"command row naming NoConfig", Value::text("VXCONFIG"), true, "noconfig", "NoConfig", false},
      {"missing program", Value::text("NOSUCH"), false, "", "NoConfig", true, "NOSUCH: File 'NOSUCH.prg' does not exist."},
      {"fails on the existence check", Value::text("STRICT"), false, "", "NoConfig", true, "STRICT: Unrecognized command verb. (STRICT, line 7)"},
      {"does not compile", Value::text("BROKEN"), false, "", "NoConfig", true,
       "BROKEN: " + std::string(KV_TEST_DIR) + "/fixtures/config/broken.prg: a block that is not closed (line 3)"},
  };
  for (const auto& c : cases) {
    rt::session().closeAll();
    host->clearShown();
    t->names().assign("pg_config", c.pgConfig);
    setConfiguredProgram(c.pgConfig.asString());
    if (c.batch) {
      CreateBatch();
      rt::WorkArea& b = rt::session().byAlias("VX_Batch");
      b.appendBlank();
      b.replace("config", Value::memo(c.rowConfig));
    }
    host->queue(Answer::button(1));
    EXPECT_EQ(LoadConfig(), c.want) << c.name;
    // The message and the problem log say why the program cannot be used.
    std::string complaint;
    for (const auto& m : host->texts(rt::Shown::Kind::Message))
      if (m.starts_with("Can't find configuration file!")) complaint = m;
    EXPECT_EQ(!complaint.empty(), c.complaint) << c.name;
    if (c.complaint) {
      EXPECT_EQ(complaint, "Can't find configuration file!\n" + c.why);
      std::ifstream log(dir.file("VXERROR.LOG"));
      const std::string logged{std::istreambuf_iterator<char>(log), {}};
      EXPECT_NE(logged.find("Can't find configuration file! " + c.why), std::string::npos) << logged;
    }
    if (c.batch) {
      EXPECT_EQ(rt::session().byAlias("VX_Batch").get("error").asString(), "") << c.name;
    }
  }
}

// A command row cannot choose which program a run calls: one that names another program than the
// configured one runs without any and says why; the start-up's program and "NoConfig" rows run as before.
TEST_F(ConfigTest, ARowNamingAnotherProgramRunsWithoutOne) {
  struct Case {
    const char* configured;
    const char* row;
    const char* want;
    bool refused;
  } cases[] = {
      {"STRICT", "vxconfig", "NoConfig", true},
      {"", "vxconfig", "NoConfig", true},
      {"VXCONFIG", "VXCONFIG", "VXCONFIG", false},
      {"STRICT", "NoConfig", "NoConfig", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.configured) + " / " + c.row);
    rt::session().closeAll();
    t->names().releaseLike("cfg_trace");
    setConfiguredProgram(c.configured);
    CreateBatch();
    rt::WorkArea& b = rt::session().byAlias("VX_Batch");
    b.appendBlank();
    b.replace("config", Value::memo(c.row));
    const std::string chosen = LoadConfig();
    EXPECT_EQ(chosen, c.want);
    if (c.refused) {
      EXPECT_EQ(LoadConfig(), c.want) << "asked again, at the next step of the run";
    }
    t->names().assign("pg_config", Value::text(chosen));
    hook("BEFORE RUN");
    const std::string error = b.get("error").asString();
    if (c.refused) {
      EXPECT_EQ(trace(), "<none>") << "the row's program is not called";
      EXPECT_NE(error.find(std::string("configuration program ") + c.row), std::string::npos) << error;
      EXPECT_EQ(error.find("The row names", error.find("The row names") + 1), std::string::npos) << "said once: " << error;
    } else {
      EXPECT_EQ(error, "");
      if (std::string(c.row) == "VXCONFIG") {
        EXPECT_EQ(trace(), "EXISTENCE CHECK;BEFORE RUN;");
      }
    }
  }
}

}  // namespace
}  // namespace shell
