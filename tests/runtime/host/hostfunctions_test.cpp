// The expression functions that ask the host: keys, font metrics, file dialogs and message boxes, answered
// by a scripted host on a fixed clock.

#include <gtest/gtest.h>

#include <memory>

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

// A scripted host that keeps the last box and file dialog it was asked for.
class RecordingHost : public ScriptedHost {
 public:
  MessageAnswer messageBox(const MessageRequest& r) override {
    box = r;
    return ScriptedHost::messageBox(r);
  }
  std::optional<std::string> getFile(const FileRequest& r) override {
    file = r;
    return ScriptedHost::getFile(r);
  }
  std::optional<std::string> putFile(const FileRequest& r) override {
    file = r;
    return ScriptedHost::putFile(r);
  }
  MessageRequest box;
  FileRequest file;
};

struct HostFunctions : ::testing::Test {
  HostFunctions() { t->setHost(host); }
  Value eval(const std::string& expr) { return Expr::compile(expr).eval(); }
  int errorOf(const std::string& expr) {
    try {
      eval(expr);
    } catch (const Error& e) {
      return e.number();
    }
    return 0;
  }
  TestRuntime t;
  std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
};

TEST_F(HostFunctions, InkeyTakesKeysFromTheBufferAndLastkeyRemembersThem) {
  int64_t start = t.nowMillis();
  EXPECT_EQ(eval("INKEY()").asNumber(), 0) << "an empty buffer";
  EXPECT_EQ(t.nowMillis(), start) << "without an argument INKEY does not wait";
  host->pushKey(key::Enter);
  host->pushKey(key::Esc);
  EXPECT_EQ(eval("INKEY()").asNumber(), key::Enter);
  EXPECT_EQ(eval("LASTKEY()").asNumber(), key::Enter);
  EXPECT_EQ(eval("INKEY()").asNumber(), key::Esc);
  EXPECT_EQ(eval("LASTKEY()").asNumber(), key::Esc);
}

TEST_F(HostFunctions, InkeyWithSecondsWaitsOnTheRunsClock) {
  int64_t start = t.nowMillis();
  EXPECT_EQ(eval("INKEY(0.5)").asNumber(), 0) << "nobody presses a key";
  EXPECT_GE(t.nowMillis() - start, 500);
  EXPECT_LT(t.nowMillis() - start, 600) << "it gives up once the time has passed";

  start = t.nowMillis();
  host->pressKey(key::Tab, 3);
  EXPECT_EQ(eval("INKEY(10)").asNumber(), key::Tab) << "a key that comes while it waits";
  EXPECT_LT(t.nowMillis() - start, 1000) << "it returns as soon as the key comes";

  host->pressKey(key::F1, 40);
  EXPECT_EQ(eval("INKEY(0)").asNumber(), key::F1) << "0 waits until a key comes";
  start = t.nowMillis();
  EXPECT_EQ(eval("INKEY(0)").asNumber(), 0) << "an unattended run has no key to wait for";
  EXPECT_EQ(t.nowMillis(), start) << "and it does not wait for one";
  EXPECT_EQ(errorOf("INKEY(-1)"), err::InvalidArgument);
}

TEST_F(HostFunctions, FontMetricsComeFromTheHostsFont) {
  Font arial{"Arial", 10, ""};
  Font courierBold{"Courier New", 12, "B"};
  EXPECT_EQ(eval("FONTMETRIC(1, 'Arial', 10)").asNumber(), fixedTableLineHeight(arial));
  EXPECT_EQ(eval("FONTMETRIC(6, 'Courier New', 12, 'b')").asNumber(), fixedTableAverageCharWidth(courierBold));
  EXPECT_EQ(eval("FONTMETRIC(6)").asNumber(), fixedTableAverageCharWidth(Font{})) << "the default font";
  EXPECT_EQ(eval("FONTMETRIC(7, 'Arial', 10)").asNumber(), fixedTableTextWidth("W", arial));
  EXPECT_EQ(eval("FONTMETRIC(8, 'Arial', 10, 'BI')").asNumber(), 700);
  EXPECT_EQ(eval("FONTMETRIC(9, 'Arial', 10, 'BI')").asNumber(), 1);
  EXPECT_EQ(eval("FONTMETRIC(8, 'Arial', 10)").asNumber(), 400);
  // In a fixed-pitch face every character is one average character wide.
  EXPECT_DOUBLE_EQ(eval("TXTWIDTH('abcdWWWW', 'Courier New', 10)").asNumber(), 8);
  double wide = eval("TXTWIDTH('WWWW', 'Arial', 10)").asNumber();
  double narrow = eval("TXTWIDTH('iiii', 'Arial', 10)").asNumber();
  EXPECT_GT(wide, narrow) << "a proportional face";
  EXPECT_DOUBLE_EQ(eval("TXTWIDTH('')").asNumber(), 0);
  for (const char* bad : {"FONTMETRIC(2)", "FONTMETRIC(1, 'Arial')", "FONTMETRIC(1, 'Arial', 0)",
                          "TXTWIDTH(5)", "FONTMETRIC('1')"})
    EXPECT_EQ(errorOf(bad), err::InvalidArgument) << bad;
}

TEST_F(HostFunctions, FileDialogsTakeExtensionsCaptionAndName) {
  host->queue(Answer::path("/data/a.dbf"));
  EXPECT_EQ(eval("GETFILE('DBF;.txt| csv', 'Pick a table', 'Open')").asString(), "/data/a.dbf");
  EXPECT_EQ(host->file.extensions, (std::vector<std::string>{"DBF", "txt", "csv"}));
  EXPECT_EQ(host->file.title, "Pick a table");
  EXPECT_EQ(host->file.buttonCaption, "Open");

  host->queue(Answer::cancel());
  EXPECT_EQ(eval("GETFILE()").asString(), "") << "cancelled";
  EXPECT_TRUE(host->file.extensions.empty());

  host->queue(Answer::path("/data/out"));
  EXPECT_EQ(eval("PUTFILE('Save as', 'out', 'csv')").asString(), "/data/out.csv");
  EXPECT_EQ(host->file.title, "Save as");
  EXPECT_EQ(host->file.fileName, "out");
  EXPECT_EQ(eval("PUTFILE()").asString(), "") << "nobody there cancels the dialog";
}

TEST_F(HostFunctions, MessageboxTypesAndAnswers) {
  struct Case {
    const char* expr;
    std::optional<Answer> answer;
    int code;
    Buttons buttons;
    Icon icon;
    int defaultButton;
  };
  const Case cases[] = {
      {"MESSAGEBOX('Hi')", std::nullopt, 1, Buttons::Ok, Icon::None, 1},
      {"MESSAGEBOX('Go?', 1)", Answer::caption("Cancel"), 2, Buttons::OkCancel, Icon::None, 1},
      {"MESSAGEBOX('Go?', 1)", Answer::button(1), 1, Buttons::OkCancel, Icon::None, 1},
      {"MESSAGEBOX('Disk', 2 + 16)", Answer::button(1), 3, Buttons::AbortRetryIgnore, Icon::Stop, 1},
      {"MESSAGEBOX('Disk', 2 + 512)", std::nullopt, 5, Buttons::AbortRetryIgnore, Icon::None, 3},
      {"MESSAGEBOX('Save?', 3 + 32 + 256)", std::nullopt, 7, Buttons::YesNoCancel, Icon::Question, 2},
      {"MESSAGEBOX('Save?', 3 + 512)", std::nullopt, 2, Buttons::YesNoCancel, Icon::None, 3},
      {"MESSAGEBOX('Sure?', 4 + 48)", Answer::caption("Yes"), 6, Buttons::YesNo, Icon::Warning, 1},
      {"MESSAGEBOX('Again?', 5 + 64)", Answer::button(1), 4, Buttons::RetryCancel, Icon::Information, 1},
      {"MESSAGEBOX('Sure?', 4, 'Ask', 2000)", Answer::timeOut(), -1, Buttons::YesNo, Icon::None, 1},
      {"MESSAGEBOX('Sure?', 4, 'Ask', 2000)", std::nullopt, -1, Buttons::YesNo, Icon::None, 1},
  };
  for (const Case& c : cases) {
    if (c.answer) host->queue(*c.answer);
    EXPECT_EQ(eval(c.expr).asNumber(), c.code) << c.expr;
    EXPECT_EQ(host->box.buttons, c.buttons) << c.expr;
    EXPECT_EQ(host->box.icon, c.icon) << c.expr;
    EXPECT_EQ(host->box.defaultButton, c.defaultButton) << c.expr;
  }
  EXPECT_EQ(host->box.title, "Ask");
  EXPECT_EQ(host->box.timeoutMs, 2000);
  eval("MESSAGEBOX('Hi')");
  EXPECT_EQ(host->box.title, "Kelvane!") << "the program's name is the default title";
  for (const char* bad : {"MESSAGEBOX(1)", "MESSAGEBOX('x', -1)", "MESSAGEBOX('x', 0, 'T', -5)"})
    EXPECT_EQ(errorOf(bad), err::InvalidArgument) << bad;
}

}  // namespace
}  // namespace rt
