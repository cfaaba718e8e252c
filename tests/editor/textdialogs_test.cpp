// The text windows: the comment window over a request row (OK, Cancel, Esc and its question, read-only
// title, memo-name forms,
// the request value it leaves), the one-line entry and header-lines answers, and the required-value check.

#include "editor/textdialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "../shell/shellfixture.h"
#include "../shell/standins.h"
#include "../shell/systemtables.h"
#include "../shell/tempdir.h"
#include "../ui/uitest.h"
#include "editor/memowindow.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/dialogs.h"
#include "shell/values.h"
#include "ui/qthost.h"

namespace editor {
namespace {

using rt::Value;

// A check's answer as text: "T", "F" or the message it returns.
std::string answer(const Value& v) {
  return v.type() == rt::Type::Logical ? (v.asLogical() ? "T" : "F") : v.asString();
}

rt::FieldDef field(const char* name, char type, int width) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width;
  return f;
}

// A window run with a request table Rpt_Rqst (RQ_NAME, RQ_NOTES) standing on SALES, and another table
// selected.
struct CommentRun {
  CommentRun() {
    ui::testing::offscreenApp();
    t->setHost(std::make_shared<ui::QtHost>());
    rt::Session& s = rt::session();
    rt::WorkArea& r = s.createCursor("Rpt_Rqst", {field("RQ_NAME", 'C', 15), field("RQ_NOTES", 'M', 10)});
    r.appendBlank();
    r.replace("RQ_NAME", Value::text("SALES"));
    r.replace("RQ_NOTES", Value::text("Monthly figures"));
    s.createCursor("OTHER", {field("X", 'C', 1)});
    shell::setSetting("vx_seclvl", Value::text("*"));
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    shell::setSetting("vx_msgfl", Value::text(dir.file("VXMSGSVC.DBF")));
  }
  std::string notes() const { return rt::session().find("Rpt_Rqst")->get("RQ_NOTES").asString(); }
  // Opens the comment window through the registry as the request manager does, and does `act` on it.
  void comments(std::function<void(MemoWindow&)> act) {
    ui::testing::whenModal([act](QWidget* w) {
      auto* memo = dynamic_cast<MemoWindow*>(w);
      ASSERT_NE(memo, nullptr) << "the memo window is up";
      act(*memo);
    });
    const rt::FunctionInfo* f = rt::functions().find("vxcommnt");
    ASSERT_NE(f, nullptr);
    std::vector<rt::CallArg> args{{Value::text("Rpt_Rqst.RQ_NOTES"), nullptr, {}},
                                  {Value::text("Request SALES"), nullptr, {}}};
    f->fn(args);
  }
  shell::testing::TempDir dir;
  rt::TestRuntime t;
};

// Answers the next message box with the button of `caption`, keeping its text in `text`.
void answerBox(const QString& caption, QString& text) {
  QTimer::singleShot(0, [caption, &text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr) << "no question is up";
    text = box->text();
    for (QAbstractButton* b : box->buttons())
      if (b->text().remove('&') == caption) return b->click();
    FAIL() << "no button " << caption.toStdString();
  });
}

TEST(CommentWindow, ClosingWritesTheMemoAndTheRequestValue) {
  CommentRun run;
  run.comments([](MemoWindow& w) {
    EXPECT_EQ(w.windowTitle(), "Comments for Request SALES");
    EXPECT_EQ(w.edit()->toPlainText(), "Monthly figures");
    EXPECT_FALSE(w.edit()->isReadOnly());
    w.edit()->setPlainText("Monthly figures\nby region, checked in March");
    ui::testing::shoot(w, "vxcommnt");
    w.close();
  });
  EXPECT_EQ(run.notes(), "Monthly figures\nby region, checked in March");
  EXPECT_EQ(shell::textSetting("rq_notes"), run.notes()) << "a later save of the request values keeps it";
}

TEST(CommentWindow, OkCancelAndEsc) {
  struct Case {
    const char* how;     // "OK", "Cancel" or "Esc"
    bool typed;          // whether the text was edited first
    const char* answer;  // the answer to the question Esc asks, or nullptr when none may be asked
    bool open;           // the window still up afterwards (then it is closed with OK)
    bool written;
  } cases[] = {
      {"OK", true, nullptr, false, true},
      {"Cancel", true, nullptr, false, false},
      {"Esc", false, nullptr, false, false},  // nothing typed: nothing to lose, so no question
      {"Esc", true, "No", true, true},        // the typed text is kept and can still be saved
      {"Esc", true, "Yes", false, false},
  };
  for (const Case& c : cases) {
    CommentRun run;
    QString question;
    bool open = false;
    run.comments([&](MemoWindow& w) {
      if (c.typed) w.edit()->setPlainText("typed text");
      if (c.answer) answerBox(c.answer, question);
      if (std::string(c.how) == "OK") w.okButton()->click();
      if (std::string(c.how) == "Cancel") w.cancelButton()->click();
      if (std::string(c.how) == "Esc") w.reject();
      open = w.isVisible();
      if (open) w.okButton()->click();
    });
    const std::string label = std::string(c.how) + (c.typed ? " after typing" : "") + (c.answer ? c.answer : "");
    EXPECT_EQ(open, c.open) << label;
    if (c.answer) {
      EXPECT_EQ(question, "Discard the changes in \"Comments for Request SALES\"?") << label;
    }
    EXPECT_EQ(run.notes(), c.written ? "typed text" : "Monthly figures") << label;
    EXPECT_EQ(shell::textSetting("rq_notes"), run.notes()) << label;
  }
}

TEST(CommentWindow, WithoutRightsItIsReadOnly) {
  CommentRun run;
  shell::setSetting("vx_seclvl", Value::text("user"));  // and no preference allows comment editing
  run.comments([](MemoWindow& w) {
    EXPECT_EQ(w.windowTitle(), "Comments for Request SALES (Read Only)");
    EXPECT_TRUE(w.edit()->isReadOnly());
    EXPECT_EQ(w.cancelButton(), nullptr) << "nothing to drop: OK alone";
    w.edit()->setPlainText("not allowed");
    w.close();
  });
  EXPECT_EQ(run.notes(), "Monthly figures");
}

TEST(MemoWindow, EditFlagAndMemoNameForms) {
  struct Case {
    const char* name;
    const char* selected;  // the table selected when the window opens
    const char* flag;
    bool written;
  } cases[] = {
      {"Rpt_Rqst.RQ_NOTES", "OTHER", "Y", true},
      {" rpt_rqst . rq_notes ", "OTHER", "", true},  // rights decide: level "*"
      {"RQ_NOTES", "Rpt_Rqst", "", true},            // a column of the current table
      {"RQ_NOTES", "OTHER", "Y", false},             // the current table has no such column
      {"Rpt_Rqst.RQ_NOTES", "OTHER", "n", false},    // read-only
  };
  for (const Case& c : cases) {
    CommentRun run;
    rt::Session& s = rt::session();
    s.select(std::string_view(c.selected));
    ui::testing::whenModal([](QWidget* w) {
      if (auto* memo = dynamic_cast<MemoWindow*>(w)) {
        memo->edit()->setPlainText("edited");
        memo->close();
      }
    });
    vxedttxt(c.name, "Notes", true, c.flag);
    EXPECT_EQ(run.notes(), c.written ? "edited" : "Monthly figures") << c.name << " from " << c.selected;
  }
}

TEST(MemoNames, AliasAndColumn) {
  struct Case {
    const char* name;
    const char* alias;
    const char* column;
  } cases[] = {{"Rpt_Rqst.RQ_NOTES", "Rpt_Rqst", "RQ_NOTES"}, {" a . b ", "a", "b"}, {"rq_notes", "", "rq_notes"}};
  for (const Case& c : cases) {
    MemoName m = parseMemoName(c.name);
    EXPECT_EQ(m.alias, c.alias) << c.name;
    EXPECT_EQ(m.column, c.column) << c.name;
  }
}

class TextEntryTest : public shell::testing::ShellFixture {};

TEST_F(TextEntryTest, HeaderLinesNumberOrZero) {
  EXPECT_EQ(vxhdrlin(), 0) << "no window: as if cancelled";
  using S = shell::testing::StandIn<shell::HeaderLinesDialog>;
  S::install("vxhdrlin_rdf", shell::kFormsLibrary);
  S::act = [](shell::HeaderLinesDialog& d) {
    d.setLines(12);
    d.ok();
  };
  const rt::FunctionInfo* f = rt::functions().find("vxhdrlin");
  ASSERT_NE(f, nullptr);
  std::vector<rt::CallArg> none;
  EXPECT_EQ(f->fn(none).asNumber(), 12);
  S::act = [](shell::HeaderLinesDialog& d) {
    d.setLines(67);
    d.ok();
  };
  EXPECT_EQ(vxhdrlin(), 66);
  S::act = [](shell::HeaderLinesDialog& d) {
    d.setLines(30);
    d.cancel();
  };
  EXPECT_EQ(vxhdrlin(), 0);
}

TEST_F(TextEntryTest, OneLineEntryTrimsOnOkAndCancel) {
  using S = shell::testing::StandIn<shell::EditMessageDialog>;
  S::install("vxedtmsg_rdf", shell::kFormsLibrary);
  S::act = [](shell::EditMessageDialog& d) { d.ok(); };
  EXPECT_EQ(vxedtmsg("", "Text to add to label"), "") << "80 blanks confirmed untouched";
  S::act = [](shell::EditMessageDialog& d) {
    d.setText("Typed over");
    d.cancel();
  };
  EXPECT_EQ(vxedtmsg("Sales by Region   ", "Heading", 249), "Sales by Region");
}

TEST_F(TextEntryTest, RequiredValuesReportedFocusOnTheFirst) {
  set("m_title", Value::text("   "));
  set("m_name", Value::text(""));
  set("m_owner", Value::text("JONES"));
  std::string flag = "Y";
  std::vector<std::string> focused;
  auto focus = [&](const std::string& c) { focused.push_back(c); };
  EXPECT_EQ(answer(vxemptyv("m_title", "Title", flag, "", "txtTitle", focus)), "F");
  EXPECT_EQ(answer(vxemptyv("m_name", "Name", flag, "", "txtName", focus)), "F");
  EXPECT_EQ(answer(vxemptyv("m_owner", "Owner", flag, "", "txtOwner", focus)), "T");
  EXPECT_EQ(flag, "N");
  EXPECT_EQ(focused, std::vector<std::string>{"txtTitle"});
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_NE(messages()[0].find("Title"), std::string::npos);
  EXPECT_NE(messages()[1].find("Name"), std::string::npos);

  flag = "";
  EXPECT_EQ(answer(vxemptyv("m_name", "Name", flag, "msg")), "Please enter a Name.\r\r");
  EXPECT_EQ(answer(vxemptyv("m_owner", "Owner", flag, "MSG")), "");
  EXPECT_EQ(messages().size(), 2u) << "MSG mode shows nothing";
}

}  // namespace
}  // namespace editor
