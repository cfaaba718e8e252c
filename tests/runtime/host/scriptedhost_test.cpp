#include "runtime/host/scriptedhost.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "runtime/error.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

MessageRequest ync(int64_t timeoutMs, int defaultButton = 1) {
  MessageRequest r;
  r.text = "Save the changes?";
  r.title = "Kelvane!";
  r.buttons = Buttons::YesNoCancel;
  r.defaultButton = defaultButton;
  r.timeoutMs = timeoutMs;
  return r;
}

TEST(ScriptedHost, YesNoCancelWithTimeOutReturnsItsDefaultWhenNobodyAnswers) {
  ScriptedHost h;
  h.queue(Answer::timeOut());
  MessageAnswer a = h.messageBox(ync(2000, 2));
  EXPECT_TRUE(a.timedOut);
  EXPECT_EQ(a.button, 2);
  EXPECT_EQ(a.caption, "No");

  // With an empty queue a box that closes by itself does so; one without a time-out takes its default.
  a = h.messageBox(ync(2000, 3));
  EXPECT_TRUE(a.timedOut);
  EXPECT_EQ(a.caption, "Cancel");
  a = h.messageBox(ync(0, 3));
  EXPECT_FALSE(a.timedOut);
  EXPECT_EQ(a.caption, "Cancel");
}

TEST(ScriptedHost, AnswersComeInQueueOrderAndEveryTextIsRecorded) {
  ScriptedHost h;
  std::vector<std::string> log;
  h.setLog([&](const std::string& line) { log.push_back(line); });
  h.queue({Answer::caption("no"), Answer::input("ACME"), Answer::button(1), Answer::path("/tmp/out.pdf")});

  EXPECT_EQ(h.messageBox(ync(0)).caption, "No");
  InputRequest in{"Company name:", "Site", "", 0, ""};
  EXPECT_EQ(h.inputBox(in).text, "ACME");
  MessageRequest ok{"Done.\nBye", "Kelvane!", Buttons::Ok, {}, 1, Icon::Information, 0, {}};
  EXPECT_EQ(h.messageBox(ok).caption, "OK");
  FileRequest f;
  f.title = "Save PDF as";
  f.extensions = {"PDF"};
  EXPECT_EQ(h.putFile(f).value(), "/tmp/out.pdf");
  EXPECT_FALSE(h.getFile(FileRequest{}).has_value()) << "an empty queue cancels a file dialog";
  EXPECT_EQ(h.pendingAnswers(), 0u);

  EXPECT_EQ(h.texts(Shown::Kind::Message), (std::vector<std::string>{"Save the changes?", "Done.\nBye"}));
  EXPECT_EQ(log, (std::vector<std::string>{
                     "message [Kelvane!] Save the changes? -> No",
                     "input [Site] Company name: -> \"ACME\"",
                     "message [Kelvane!] Done.|Bye -> OK",
                     "put file [Save PDF as] -> /tmp/out.pdf",
                     "get file -> (cancelled)",
                 }));
}

TEST(ScriptedHost, AnAnswerThatDoesNotFitTheDialogIsAFaultOfTheScript) {
  ScriptedHost h;
  h.queue({Answer::input("x"), Answer::caption("Maybe"), Answer::button(4), Answer::caption("Yes")});
  EXPECT_THROW(h.messageBox(ync(0)), std::logic_error);
  EXPECT_THROW(h.messageBox(ync(0)), std::logic_error);
  EXPECT_THROW(h.messageBox(ync(0)), std::logic_error);
  EXPECT_THROW(h.getFolder(FolderRequest{}), std::logic_error);
}

TEST(ScriptedHost, CustomCaptionsAndTheCheckBox) {
  ScriptedHost h;
  MessageRequest r;
  r.buttons = Buttons::Custom;
  r.captions = {"\\<Calculation", "&Text", "Cancel"};
  r.checkBox = "Do not prompt again";
  h.queue({Answer::caption("Text", true), Answer::button(1)});
  MessageAnswer a = h.messageBox(r);
  EXPECT_EQ(a.button, 2);
  EXPECT_EQ(a.caption, "Text");
  EXPECT_TRUE(a.checked);
  a = h.messageBox(r);
  EXPECT_EQ(a.caption, "Calculation");
  EXPECT_FALSE(a.checked);
}

TEST(ScriptedHost, InputBoxCancelTimeOutAndDefault) {
  ScriptedHost h;
  InputRequest r{"Enter email address", "Export", "me@example.org", 5000, "(none)"};
  h.queue({Answer::cancel(), Answer::timeOut()});
  InputAnswer a = h.inputBox(r);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.text, "");
  a = h.inputBox(r);
  EXPECT_TRUE(a.timedOut);
  EXPECT_EQ(a.text, "(none)");
  r.timeoutMs = 0;
  a = h.inputBox(r);
  EXPECT_TRUE(a.ok) << "nobody there keeps the starting text";
  EXPECT_EQ(a.text, "me@example.org");
}

TEST(ScriptedHost, WaitWindowsTakeAnswersOnlyWhenTheyWait) {
  ScriptedHost h;
  h.queue({Answer::keyPress(key::Enter)});
  WaitRequest nowait{"Loading View...", false, 0, {}};
  EXPECT_EQ(h.waitWindow(nowait).key, key::None);
  EXPECT_EQ(h.pendingAnswers(), 1u) << "a window that does not wait asks nobody";
  WaitRequest wait{"Press a key", true, 0, ScreenPosition{2, 10}};
  EXPECT_EQ(h.waitWindow(wait).key, key::Enter);
  EXPECT_EQ(h.lastKey(), key::Enter);
  WaitRequest timed{"Saved.", true, 2000, {}};
  EXPECT_TRUE(h.waitWindow(timed).timedOut);
  h.queue(Answer::keyPress('x'));
  WaitRequest transient{"Saved.", false, 2000, {}};
  EXPECT_FALSE(h.waitWindow(transient).timedOut) << "it goes on at once";
  EXPECT_EQ(h.pendingAnswers(), 1u);
}

TEST(ScriptedHost, EscCanArriveInTheMiddleOfACountdown) {
  TestRuntime t;
  auto host = std::make_shared<ScriptedHost>();
  t->setHost(host);
  host->pushKey('a');
  host->pressKey(key::Esc, 3);
  int rounds = 0;
  while (rounds < 30 && !current().host().escapePressed()) ++rounds;
  EXPECT_EQ(rounds, 2) << "the third poll sees the Esc";
  EXPECT_EQ(host->lastKey(), key::Esc);
  EXPECT_EQ(host->inkey(), key::None) << "Esc throws away the keys typed ahead of it";
  EXPECT_FALSE(host->escapePressed());
}

TEST(ScriptedHost, KeyboardBufferIsFirstInFirstOut) {
  ScriptedHost h;
  h.pushKey(key::CtrlW);
  h.pushKey(key::Down);
  EXPECT_EQ(h.inkey(), key::CtrlW);
  EXPECT_EQ(h.lastKey(), key::CtrlW);
  EXPECT_EQ(h.inkey(), key::Down);
  EXPECT_EQ(h.inkey(), key::None);
  EXPECT_EQ(h.lastKey(), key::Down) << "an empty buffer leaves the last key alone";
}

TEST(ScriptedHost, ProgressWindowClosesAtAFullBar) {
  ScriptedHost h;
  h.progressUpdate(50);  // not open: nothing happens
  EXPECT_TRUE(h.shown().empty());
  h.progressCreate("Generating Graphical Report Layout", "for Request SALES");
  EXPECT_TRUE(h.progress().open);
  h.progressUpdate(33, std::string("Processing"));
  EXPECT_EQ(h.progress().percent, 33);
  EXPECT_EQ(h.progress().secondLine, "Processing");
  EXPECT_EQ(h.progress().firstLine, "Generating Graphical Report Layout");
  h.progressUpdate(-5);
  EXPECT_EQ(h.progress().percent, 0);
  h.progressUpdate(140);
  EXPECT_FALSE(h.progress().open);
  EXPECT_EQ(h.progress().percent, 100);
  h.progressDestroy();  // already closed by the full bar
  std::vector<std::string> log;
  for (const Shown& s : h.shown()) log.push_back(describe(s));
  EXPECT_EQ(log, (std::vector<std::string>{"progress Generating Graphical Report Layout|for Request SALES",
                                           "progress update Processing -> 33%", "progress update Processing -> 0%",
                                           "progress update Processing -> 100%"}));
}

TEST(ScriptedHost, FixedFontTable) {
  ScriptedHost h;
  Font arial{"Arial", 9, ""};
  Font courier{"Courier New", 9, "N"};
  Font arialBold{"Arial", 9, "B"};
  // 9 points are 12 pixels; "iiii" is 4 * 0.222 em, "WWWW" 4 * 0.944 em.
  EXPECT_EQ(h.textWidth("iiii", arial), 11);
  EXPECT_EQ(h.textWidth("WWWW", arial), 45);
  EXPECT_EQ(h.textWidth("iiii", courier), h.textWidth("WWWW", courier)) << "fixed pitch";
  EXPECT_EQ(h.textWidth("iiii", courier), 29);
  EXPECT_GT(h.textWidth("WWWW", arialBold), h.textWidth("WWWW", arial));
  EXPECT_EQ(h.textWidth("\xC3\xA9t\xC3\xA9", arial), 17) << "two-byte letters count once each";
  EXPECT_EQ(h.textWidth("", arial), 0);
  EXPECT_EQ(h.averageCharWidth(courier), 7);
  EXPECT_EQ(h.lineHeight(Font{"Arial", 18, ""}), 28);
  EXPECT_EQ(h.lineHeight(arial), 14);
}

TEST(HostRules, ButtonSetsAndTheEscButton) {
  struct Case {
    Buttons set;
    std::vector<std::string> captions;
    int esc;
  } cases[] = {
      {Buttons::Ok, {"OK"}, 1},
      {Buttons::OkCancel, {"OK", "Cancel"}, 2},
      {Buttons::YesNo, {"Yes", "No"}, 0},
      {Buttons::NoYes, {"No", "Yes"}, 0},
      {Buttons::YesNoCancel, {"Yes", "No", "Cancel"}, 3},
      {Buttons::NoYesCancel, {"No", "Yes", "Cancel"}, 3},
      {Buttons::RetryCancel, {"Retry", "Cancel"}, 2},
      {Buttons::AbortRetryIgnore, {"Abort", "Retry", "Ignore"}, 0},
      {Buttons::Cancel, {"Cancel"}, 1},
  };
  for (const Case& c : cases) {
    auto captions = buttonCaptions(c.set);
    EXPECT_EQ(captions, c.captions);
    EXPECT_EQ(escapeButton(captions), c.esc) << captions.front();
  }
  EXPECT_EQ(escapeButton({"Yes", "Yes to All", "\\<Cancel"}), 3);
  EXPECT_EQ(escapeButton({"Close"}), 0);
}

TEST(HostRules, DefaultButtonOutOfRangeFallsBackToTheFirst) {
  MessageRequest r = ync(1000, 7);
  EXPECT_EQ(timeoutAnswer(r).caption, "Yes");
  r.defaultButton = 3;
  EXPECT_EQ(answerFor(r, 0).caption, "Cancel");
  EXPECT_EQ(answerFor(r, 2).caption, "No");
}

TEST(HostRules, FileFiltersAndTheSaveExtension) {
  EXPECT_EQ(fileFilters({"DBF", ".txt", "*.Pdf", " "}),
            (std::vector<std::string>{"DBF files (*.dbf *.DBF)", "TXT files (*.txt *.TXT)",
                                      "PDF files (*.pdf *.PDF)", "All files (*)"}));
  EXPECT_EQ(fileFilters({}), (std::vector<std::string>{"All files (*)"}));
  EXPECT_EQ(fileFilters({"TXT", "*"}), (std::vector<std::string>{"TXT files (*.txt *.TXT)", "All files (*)"}));
  struct Case {
    const char* in;
    std::vector<std::string> exts;
    const char* out;
  } cases[] = {
      {"/tmp/report", {"PDF"}, "/tmp/report.pdf"},
      {"/tmp/report.PDF", {"pdf"}, "/tmp/report.PDF"},
      {"/tmp/report.v1", {"VXX"}, "/tmp/report.v1.vxx"},
      {"/tmp/v1.0/report", {"DBF", "TXT"}, "/tmp/v1.0/report.dbf"},
      {"/tmp/a.txt", {"DBF", "TXT"}, "/tmp/a.txt"},
      // "*" on the list keeps any extension typed; a name without one still takes the first.
      {"/tmp/WALK_SALES.CSV", {"TXT", "*"}, "/tmp/WALK_SALES.CSV"},
      {"/tmp/WALK_SALES", {"TXT", "*"}, "/tmp/WALK_SALES.txt"},
      {"/tmp/report", {}, "/tmp/report"},
  };
  for (const Case& c : cases) EXPECT_EQ(withExtension(c.in, c.exts), c.out) << c.in;
}

TEST(HostRules, ScreenHoldsCaptionAndTheApplicationObject) {
  TestRuntime t;
  Screen& s = t->host().screen();
  std::string retitled;
  s.onCaption = [&](const std::string& c) { retitled = c; };
  EXPECT_TRUE(s.setProperty("caption", Value::text("Kelvane! 0.1")));
  EXPECT_EQ(retitled, "Kelvane! 0.1");
  EXPECT_THROW(s.setProperty("Caption", Value::number(1)), Error);
  s.setProperty("oVX", Value::text("app"));
  Value v;
  ASSERT_TRUE(s.getProperty("OVX", v));
  EXPECT_EQ(v.asString(), "app");
  EXPECT_FALSE(s.getProperty("oINTL", v));
}

TEST(HostRules, RuntimeMakesAScriptedHostWhenNoneWasSet) {
  TestRuntime t;
  EXPECT_FALSE(t->hasHost());
  EXPECT_NE(dynamic_cast<ScriptedHost*>(&t->host()), nullptr);
  EXPECT_TRUE(t->hasHost());
  auto mine = std::make_shared<ScriptedHost>();
  t->setHost(mine);
  EXPECT_EQ(&t->host(), mine.get());
}

}  // namespace
}  // namespace rt
