// The text windows: the comment window over a request row (OK, Cancel, Esc and its question, read-only
// title, memo-name forms,
// the request value it leaves), the one-line entry and header-lines answers, and the required-value check.

#include "editor/textdialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "../shell/otheruser.h"
#include "../shell/shellfixture.h"
#include "../shell/standins.h"
#include "../shell/systemtables.h"
#include "../shell/tempdir.h"
#include "../ui/uitest.h"
#include "editor/memowindow.h"
#include "editor/vxreqsav.h"
#include "savefixture.h"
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
  // Only a Logical becomes T or F. Text goes through unchanged, so an empty message stays "" and
  // cannot be mistaken for a verdict.
  return v.type() == rt::Type::Logical ? (v.asLogical() ? "T" : "F") : v.asString();
}

rt::FieldDef field(const char* name, char type, int width) {
  rt::FieldDef f;
  f.name = name, f.type = type, f.width = width;
  return f;
}

// A window run with a request table Rpt_Rqst (RQ_NAME, RQ_NOTES) standing on SALES, and another table
// selected. The table is a cursor, or a shared file (`path`) that another process can lock.
struct CommentRun {
  // Members are built before this body and destroyed in reverse order, so the runtime goes away
  // before the directory that holds its tables.
  explicit CommentRun(bool onFile = false) {
    ui::testing::offscreenApp();
    t->setHost(std::make_shared<ui::QtHost>());
    rt::Session& s = rt::session();
    const std::vector<rt::FieldDef> fields{field("RQ_NAME", 'C', 15), field("RQ_NOTES", 'M', 10)};
    if (onFile) {
      path = dir.file("REQUESTS.DBF");
      // The new table is closed at once and opened again by path, because the window looks it up
      // under the alias Rpt_Rqst.
      s.close(s.createTable(path, fields).number());
      rt::UseOptions o;
      o.alias = "Rpt_Rqst";
      o.area = 0;
      s.use(path, o);
    }
    rt::WorkArea& r = onFile ? s.byAlias("Rpt_Rqst") : s.createCursor("Rpt_Rqst", fields);
    r.appendBlank();
    r.replace("RQ_NAME", Value::text("SALES"));
    r.replace("RQ_NOTES", Value::text("Monthly figures"));
    // Created last so that it is the selected table: the comment window must find the memo through
    // its alias, not through the current work area.
    s.createCursor("OTHER", {field("X", 'C', 1)});
    // Level "*" gives the right to edit comments. The read-only test replaces it after this
    // constructor has run.
    shell::setSetting("vx_seclvl", Value::text("*"));
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    shell::setSetting("vx_msgfl", Value::text(dir.file("VXMSGSVC.DBF")));
  }
  std::string notes() const { return rt::session().find("Rpt_Rqst")->get("RQ_NOTES").asString(); }
  // Opens the comment window through the registry as the request manager does, and does `act` on it.
  void comments(std::function<void(MemoWindow&)> act) {
    // Registered before the call below, because the window is modal and the call returns only when
    // it has closed. The action is captured by value, and a window of another type fails here
    // instead of being used through a null pointer.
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
  std::string path;
};

// Answers the next message box with the button of `caption`, keeping its text in `text`.
void answerBox(const QString& caption, QString& text) {
  // The zero timer fires once an event loop runs, which is the one of the question box itself. It
  // must therefore be queued before the step that opens the question, and `text` must outlive it.
  QTimer::singleShot(0, [caption, &text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr) << "no question is up";
    text = box->text();
    // The ampersand that marks a button's shortcut key is removed first, so a button labelled
    // "&Yes" matches "Yes".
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
    ui::testing::shoot(w, "comment-window");
    // Closing the window counts as confirming: the text is written although OK was not clicked.
    // Only reject(), tried in the next test, treats edited text as something to discard.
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
  // A new run for each case, so a text written by one case is not the starting text of the next.
  for (const Case& c : cases) {
    CommentRun run;
    QString question;
    bool open = false;
    run.comments([&](MemoWindow& w) {
      if (c.typed) w.edit()->setPlainText("typed text");
      // Queued before reject() below, which does not return until the question has been answered.
      if (c.answer) answerBox(c.answer, question);
      if (std::string(c.how) == "OK") w.okButton()->click();
      if (std::string(c.how) == "Cancel") w.cancelButton()->click();
      if (std::string(c.how) == "Esc") w.reject();
      // After "No" the window is still visible, and OK then closes it so that comments() can
      // return. That is why this case ends with "typed text" stored although it began with Esc.
      open = w.isVisible();
      if (open) w.okButton()->click();
    });
    const std::string label = std::string(c.how) + (c.typed ? " after typing" : "") + (c.answer ? c.answer : "");
    EXPECT_EQ(open, c.open) << label;
    if (c.answer) {
      EXPECT_EQ(question, "Discard the changes in \"Comments for Request SALES\"?") << label;
    }
    EXPECT_EQ(run.notes(), c.written ? "typed text" : "Monthly figures") << label;
    // The request value follows the row in both directions: after Cancel or a confirmed Esc it
    // holds the stored "Monthly figures", not what was typed.
    EXPECT_EQ(shell::textSetting("rq_notes"), run.notes()) << label;
  }
}

// Answers the message box that comes up next, once it is up, with its only button, keeping its text.
void acknowledgeBox(QString& text, int turns = 1000) {
  // The box may not be up when the timer first fires. The active modal widget is then the comment
  // window or nothing, the cast gives null, and the function queues itself again with one turn
  // fewer. After the last turn it gives up and leaves `text` empty, which the caller's comparison
  // reports.
  QTimer::singleShot(0, [&text, turns] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      if (turns > 0) acknowledgeBox(text, turns - 1);
      return;
    }
    text = box->text();
    box->buttons().front()->click();
  });
}

TEST(CommentWindow, ARowAnotherProcessHoldsKeepsItsStoredText) {
  // The table has to be a file on disk here, since another process cannot lock a cursor of this
  // one.
  CommentRun run(true);
  // The lock is taken after the constructor has filled the row, so only the window's own write
  // meets it.
  shell::testing::OtherUser other(run.path, shell::testing::OtherUser::Record1);
  ASSERT_TRUE(other.ready());
  QString told;
  run.comments([&told](MemoWindow& w) {
    w.edit()->setPlainText("typed while another user holds the row");
    // Queued before OK, because the click does not return while the message is up.
    acknowledgeBox(told);
    w.okButton()->click();
  });
  EXPECT_EQ(told, "Someone else is using this Request. Please try again later.");
  EXPECT_EQ(run.notes(), "Monthly figures");
  EXPECT_EQ(shell::textSetting("rq_notes"), "Monthly figures") << "the caller goes on with the stored text";
}

TEST(CommentWindow, WithoutRightsItIsReadOnly) {
  CommentRun run;
  shell::setSetting("vx_seclvl", Value::text("user"));  // and no preference allows comment editing
  run.comments([](MemoWindow& w) {
    EXPECT_EQ(w.windowTitle(), "Comments for Request SALES (Read Only)");
    EXPECT_TRUE(w.edit()->isReadOnly());
    EXPECT_EQ(w.cancelButton(), nullptr) << "nothing to drop: OK alone";
    // Qt's read-only flag stops typing but not setPlainText, so the text really changes here. The
    // test thus shows that closing does not write in this mode, not merely that the box refuses
    // input.
    w.edit()->setPlainText("not allowed");
    w.close();
  });
  EXPECT_EQ(run.notes(), "Monthly figures");
}

TEST(MemoWindow, EditFlagAndMemoNameForms) {
  // An explicit flag decides first: "Y" allows editing and "n" forbids it, in lower case too. An
  // empty flag leaves the decision to the user's rights.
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
    // A name without an alias is looked up in the selected table, so RQ_NOTES is written when
    // Rpt_Rqst is selected and not when OTHER is.
    s.select(std::string_view(c.selected));
    // A plain check instead of an assertion: for the name that fits no column, the test judges
    // only the stored text and does not demand that a window opens.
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
  // Blanks around the dot and at both ends are dropped, so " a . b " gives "a" and "b". Without a
  // dot the alias is empty and the whole name is the column, its letter case kept.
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

TEST(OneLineEntry, TakesAtMostItsLength) {
  CommentRun run;
  // A length of 0 counts as not given: both fall back to 79 characters, while 249 is taken as it
  // is.
  struct Case {
    std::vector<Value> length;  // the third argument, when given
    size_t most;
  } cases[] = {{{}, 79}, {{Value::number(249)}, 249}, {{Value::number(0)}, 79}};
  for (const Case& c : cases) {
    ui::testing::whenModal([](QWidget* w) {
      ASSERT_NE(w, nullptr);
      auto* box = w->findChild<QLineEdit*>();
      ASSERT_NE(box, nullptr);
      // 300 keystrokes exceed the largest limit tried, 249, so the length of the result is the
      // limit itself and not the amount typed.
      for (int i = 0; i < 300; ++i) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
        QApplication::sendEvent(box, &key);
      }
      for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text().remove('&') == "OK") return b->click();
      FAIL() << "no OK button";
    });
    std::vector<rt::CallArg> args{{Value::text(""), nullptr, {}}, {Value::text("Heading"), nullptr, {}}};
    // The first case adds nothing here, so the function is really called with two arguments and
    // not with an empty third one.
    for (const Value& v : c.length) args.push_back({v, nullptr, {}});
    const Value typed = rt::functions().find("VXEDTMSG")->fn(args);
    EXPECT_EQ(typed.asString(), std::string(c.most, 'x')) << c.most;
  }
}

class CommentSave : public testing::SaveFixture {};

TEST_F(CommentSave, AnEditedCommentSurvivesTheNextSave) {
  shell::testing::KeepClass keep("vxedttxt", "vxeditor");
  using S = shell::testing::StandIn<MemoEditor>;
  S::install("vxedttxt", "vxeditor");
  S::act = [](MemoEditor& m) {
    m.setText("Checked in March");
    m.close();
  };
  stored({request("MONTHLY", {{"rq_notes", Value::memo("Monthly figures")}})});
  edit(1);
  // This stores the comment in the row and also in the request value rq_notes. The save further
  // down writes the request values back, so a value still holding "Monthly figures" would
  // overwrite the new comment.
  vxcommnt("Rpt_Rqst.RQ_NOTES", "Request MONTHLY");
  EXPECT_EQ(shell::textSetting("rq_notes"), "Checked in March");
  // An unrelated change, flagged as an edit, gives the save something to write that does not come
  // from the comment window.
  v().setText("rq_desc", "changed");
  v().setFlag("ed_change", true);
  ASSERT_TRUE(vxreqsav());
  EXPECT_EQ(column("MONTHLY", "rq_notes"), "Checked in March");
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
  // 66 is the upper limit, so 67 confirmed with OK comes back as 66.
  S::act = [](shell::HeaderLinesDialog& d) {
    d.setLines(67);
    d.ok();
  };
  EXPECT_EQ(vxhdrlin(), 66);
  // Cancel gives 0 whatever was entered, so the 30 does not come back.
  S::act = [](shell::HeaderLinesDialog& d) {
    d.setLines(30);
    d.cancel();
  };
  EXPECT_EQ(vxhdrlin(), 0);
}

TEST_F(TextEntryTest, OneLineEntryTrimsOnOkAndCancel) {
  shell::testing::KeepClass keep("vxedtmsg_rdf", shell::kFormsLibrary);
  using S = shell::testing::StandIn<shell::EditMessageDialog>;
  S::install("vxedtmsg_rdf", shell::kFormsLibrary);
  S::act = [](shell::EditMessageDialog& d) { d.ok(); };
  EXPECT_EQ(vxedtmsg("", "Text to add to label"), "") << "80 blanks confirmed untouched";
  S::act = [](shell::EditMessageDialog& d) {
    d.setText("Typed over");
    d.cancel();
  };
  // Cancel returns the text that was passed in, not "Typed over", and still trims it: the three
  // trailing blanks are gone.
  EXPECT_EQ(vxedtmsg("Sales by Region   ", "Heading", 249), "Sales by Region");
}

TEST_F(TextEntryTest, RequiredValuesReportedFocusOnTheFirst) {
  set("m_title", Value::text("   "));
  set("m_name", Value::text(""));
  set("m_owner", Value::text("JONES"));
  // The flag is shared by a series of checks. Title is empty while it is "Y", so the focus moves
  // to txtTitle and the flag becomes "N". Name is empty too and is reported, but the "N" keeps the
  // focus where it is. Owner is filled and returns true without setting the flag back.
  std::string flag = "Y";
  std::vector<std::string> focused;
  auto focus = [&](const std::string& c) { focused.push_back(c); };
  EXPECT_EQ(answer(vxemptyv("m_title", "Title", flag, "", "txtTitle", focus)), "F");
  EXPECT_EQ(answer(vxemptyv("m_name", "Name", flag, "", "txtName", focus)), "F");
  EXPECT_EQ(answer(vxemptyv("m_owner", "Owner", flag, "", "txtOwner", focus)), "T");
  EXPECT_EQ(flag, "N");
  EXPECT_EQ(focused, std::vector<std::string>{"txtTitle"});
  // Two messages but one focus move: each empty value is reported, and only the first one takes
  // the focus.
  ASSERT_EQ(messages().size(), 2u);
  EXPECT_NE(messages()[0].find("Title"), std::string::npos);
  EXPECT_NE(messages()[1].find("Name"), std::string::npos);

  // With "msg", in either letter case, the check returns its message instead of showing it. A
  // filled value then gives an empty text rather than true, so a caller can tell the two apart by
  // length. The count of shown messages stays at the two from above.
  flag = "";
  EXPECT_EQ(answer(vxemptyv("m_name", "Name", flag, "msg")), "Please enter a Name.\r\r");
  EXPECT_EQ(answer(vxemptyv("m_owner", "Owner", flag, "MSG")), "");
  EXPECT_EQ(messages().size(), 2u) << "MSG mode shows nothing";
}

}  // namespace
}  // namespace editor
