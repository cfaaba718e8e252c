// The Save As dialog: its logic through a request without a name, another request's name, the list,
// Cancel, the lock boxes and who may change them, the enabling of the option groups, a name stored by
// another process before OK; the window made by its class name and used from the keyboard; and Save As
// through the save: a copy of the layout pair, a shared layout, and an existing pair of the new name.

#include "editor/vxsaveas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include "../ui/uitest.h"
#include "editor/vxreqsav.h"
#include "editor/vxsaveaswindow.h"
#include "savefixture.h"
#include "shell/dialogs.h"
#include "shell/forms.h"
#include "ui/qthost.h"
#include "ui/shellforms.h"

namespace editor {
namespace {

using namespace editor::testing;

// Works the dialog's logic without a window: a test puts a request into editing, builds a
// SaveAsForm, calls the val_ methods that a user's action would call, then reads what finish()
// returns and leaves in the settings.
class SaveAsTest : public SaveFixture {
 protected:
  // The order of the requests counts: edit(1) opens SALES, and the list rows, numbered from 0, are
  // SALES, TARGETS, WEEKLY.
  SaveAsTest() {
    pair("SALES", "SALES");
    stored({request("SALES", {{"out_frx", text("SALES.FRX")}, {"out_file", text("SALES.XLS")},
                              {"out_sendto", text("File")}}),
            request("TARGETS", {{"rq_user", text("BOB")}, {"rq_desc", text("Targets by region")}}),
            request("WEEKLY", {{"rq_desc", text("Weekly sales")}})});
    set("save_as", Value::text("AS"));
    set("pf_sharfrx", Value::logical(true));
  }
  // Another user stores a request of that name meanwhile.
  void storedElsewhere(const char* name, const char* owner) {
    // The table is already open for editing, so it is opened again under an alias of its own. The
    // area selected before is selected again, or the code under test would go on in the wrong one.
    rt::UseOptions o;
    o.alias = "ELSEWHERE";
    o.area = 0;
    o.again = true;
    const int selected = rt::session().selected();
    rt::WorkArea& other = rt::session().use(tablePath, o);
    other.appendBlank();
    other.replace("rq_name", Value::text(name));
    other.replace("rq_user", Value::text(owner));
    rt::session().close(other.number());
    rt::session().select(selected);
  }
  double frx = 1, out = 1;
};

// NO_NAME passes the name check, which enables OK, and only OK itself turns it down; a blank name
// already fails the check.
TEST_F(SaveAsTest, ARequestWithoutANameShowsNoNameWhichOKRefuses) {
  editNew("");
  SaveAsForm form(0, 0);
  EXPECT_EQ(form.name(), "NO_NAME");
  EXPECT_FALSE(form.okEnabled());
  EXPECT_TRUE(form.val_sv_name());
  EXPECT_TRUE(form.okEnabled());
  EXPECT_FALSE(form.val_sv_opt("OK"));
  EXPECT_TRUE(shown("Please enter a Request Name"));
  form.setName("");
  EXPECT_FALSE(form.val_sv_name());
  EXPECT_TRUE(shown("name may not be blank"));
}

// The name check ignores case: "targets" meets TARGETS, so the message shows that request's
// description, the box is emptied and OK stays disabled.
TEST_F(SaveAsTest, AnotherRequestsNameIsRefusedAndTheListFillsTheBoxes) {
  edit(1);
  v().setFlag("rq_lockflt", true);
  SaveAsForm form(frx, out);
  EXPECT_EQ(form.caption(), " Save Request as ");
  ASSERT_EQ(form.listed().size(), 3u);
  EXPECT_EQ(form.currentRow(), 0);
  form.setName("targets");
  EXPECT_FALSE(form.val_sv_name());
  EXPECT_TRUE(shown("Targets by region"));
  EXPECT_EQ(form.name(), "");
  EXPECT_FALSE(form.okEnabled());

  form.val_sv_prompt(1);
  EXPECT_EQ(form.name(), "TARGETS");
  EXPECT_EQ(form.title(), "Targets by region");
  EXPECT_FALSE(form.okEnabled());
  // Clearing a box sets a lock, box 0 for rq_lockfld and box 2 for rq_lockflt. Cancel must drop
  // this change and keep the lock set before the dialog opened.
  form.setAllowed(0, false);
  EXPECT_TRUE(form.val_sv_opt("CANCEL"));
  EXPECT_EQ(form.finish(frx, out), "");
  EXPECT_FALSE(shell::flagSetting("rq_lockfld"));
  EXPECT_TRUE(shell::flagSetting("rq_lockflt"));
  EXPECT_EQ(table().recno(), 1u);

  // A free name moves the list to the nearest following request.
  SaveAsForm again(frx, out);
  // "u" sorts after SALES and TARGETS and before WEEKLY, hence row 2.
  again.setName("u");
  EXPECT_TRUE(again.val_sv_name());
  EXPECT_EQ(again.currentRow(), 2);
  EXPECT_TRUE(again.okEnabled());
}

// Both users may save SALES under a new name, but only ANN, its owner, may change the locks.
TEST_F(SaveAsTest, OnlyTheOwnerOrFullRightsChangeTheLocks) {
  set("vx_seclvl", Value::text(""));
  for (const char* user : {"BOB", "ANN"}) {
    SCOPED_TRACE(user);
    set("pf_user", Value::text(user));
    edit(1);
    SaveAsForm form(frx, out);
    EXPECT_EQ(form.allowEnabled(), std::string(user) == "ANN");
    // Called for BOB too, though his boxes are disabled: the logic itself must ignore it, leaving
    // rq_lockflt and ed_change false.
    form.setAllowed(2, false);  // Filters
    form.setName("FRESH");
    ASSERT_TRUE(form.val_sv_name());
    ASSERT_TRUE(form.val_sv_opt("OK"));
    // The name comes back padded to 15 characters, here with ten blanks.
    EXPECT_EQ(form.finish(frx, out), "FRESH          ");
    EXPECT_EQ(shell::flagSetting("rq_lockflt"), std::string(user) == "ANN");
    EXPECT_EQ(v().flag("ed_change"), std::string(user) == "ANN");
    endEditing();
  }
}

// The layout group needs a Save As, shared layouts and Report-Columns rather than Spreadsheet; the
// output group needs a Save As and a request sent to a file. A group that does not apply is still
// shown, only disabled.
TEST_F(SaveAsTest, TheOptionGroupsAreEnabledOnlyWhereTheyApply) {
  struct Case {
    const char* what;
    const char* saveAs;
    const char* sendto;
    const char* outType;
    bool share;
    bool layout, output;
  };
  const Case cases[] = {
      {"a Save As to a file", "AS", "File", "Report-Columns", true, true, true},
      {"a first save", "", "File", "Report-Columns", true, false, false},
      {"to the screen", "AS", "Screen", "Report-Columns", true, true, false},
      {"to a printer", "AS", "Printer", "Report-Columns", true, true, false},
      {"layouts not shared", "AS", "File", "Report-Columns", false, false, true},
      {"a spreadsheet", "AS", "File", "Spreadsheet", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    edit(1);
    set("save_as", Value::text(c.saveAs));
    set("pf_sharfrx", Value::logical(c.share));
    v().setText("out_sendto", c.sendto);
    v().setText("out_type", c.outType);
    // The start values are the opposite of what is chosen further down, so that a changed number
    // proves the choice was taken: 1 and 2 become 2 and 1 where both groups are enabled, and stay
    // on a first save.
    double frxopt = 1, outopt = 2;
    SaveAsForm form(frxopt, outopt);
    EXPECT_TRUE(form.layoutShown());
    EXPECT_TRUE(form.outputShown());
    EXPECT_EQ(form.layoutEnabled(), c.layout);
    EXPECT_EQ(form.outputEnabled(), c.output);
    EXPECT_NE(form.layoutPath().find("SALES.FRX"), std::string::npos);
    EXPECT_LE(rt::chars::count(form.layoutPath()), 29u);
    form.setLayoutOption(2);
    form.setOutputOption(1);
    // The option numbers are handed back by finish() even after Cancel.
    form.val_sv_opt("CANCEL");
    form.finish(frxopt, outopt);
    EXPECT_EQ(frxopt, c.layout ? 2 : 1);
    EXPECT_EQ(outopt, c.output ? 1 : 2);
    endEditing();
  }
}

// The name is free when val_sv_name checks it and taken when OK is pressed, so OK has to look
// again. The user's own request may be overwritten after a question, button 1 going on and button
// 2 returning to the dialog; another user's is refused without one.
TEST_F(SaveAsTest, ANameStoredElsewhereBeforeOKIsAskedAboutOrRefused) {
  struct Case {
    const char* owner;
    std::vector<rt::Answer> answers;
    bool closes;
    const char* message;
  };
  const Case cases[] = {
      {"ANN", {rt::Answer::button(2)}, false, "Overwrite an existing Request?"},
      {"ANN", {rt::Answer::button(1)}, true, "Overwrite an existing Request?"},
      {"BOB", {}, false, "name already in use"},
  };
  set("vx_seclvl", Value::text(""));
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owner);
    host->clearShown();
    edit(1);
    // A new name for each round: the record stored in one round stays in the table and would make
    // the next name check fail.
    const std::string name = "LATE" + std::to_string(++n);
    SaveAsForm form(frx, out);
    form.setName(name);
    ASSERT_TRUE(form.val_sv_name());
    ASSERT_TRUE(form.okEnabled());
    storedElsewhere(name.c_str(), c.owner);
    for (const rt::Answer& a : c.answers) host->queue(a);
    form.setTitle("Late title");
    EXPECT_EQ(form.val_sv_opt("OK"), c.closes);
    EXPECT_TRUE(shown(c.message));
    EXPECT_EQ(v().text("rq_desc") == "Late title", c.closes);
    endEditing();
  }
}

// The window, offscreen with the Qt host.
class SaveAsWindow : public SaveAsTest {
 protected:
  SaveAsWindow() {
    ui::testing::offscreenApp();
    run->setHost(std::make_shared<ui::QtHost>());
  }
  // A key pressed where the window's focus is.
  static void key(QWidget* window, int k, const QString& text = {}) {
    // The focus is looked up for every key since a Tab moves it, while the release goes to the
    // widget that got the press. sendEvent returns only when the event has been handled.
    QWidget* to = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text), release(QEvent::KeyRelease, k, Qt::NoModifier, text);
    QApplication::sendEvent(to, &press);
    QApplication::sendEvent(to, &release);
  }
  static void typeText(QWidget* window, const QString& text) {
    // Qt's key codes for letters are those of the capitals, so "c" is sent with the code of "C"
    // and the text "c".
    for (QChar c : text) key(window, c.toUpper().unicode(), QString(c));
  }
};

// The class name leads through makeForm to a DialogForm, whose dialog() is the window. The logic
// is made here and passed in, so the widgets must show this object's state.
TEST_F(SaveAsWindow, MadeByItsClassNameItShowsTheRequest) {
  edit(1);
  auto logic = std::make_shared<SaveAsForm>(frx, out);
  auto made = shell::makeForm("vxsaveas_rdf", shell::kFormsLibrary, logic);
  ASSERT_NE(made, nullptr);
  auto* form = dynamic_cast<ui::DialogForm*>(made.get());
  ASSERT_NE(form, nullptr);
  auto* w = dynamic_cast<windows::vxsaveas*>(form->dialog());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), " Save Request as ");
  EXPECT_EQ(w->nameBox()->text(), "SALES");
  EXPECT_EQ(w->nameBox()->maxLength(), 15);
  EXPECT_EQ(w->titleBox()->maxLength(), 75);
  EXPECT_FALSE(w->okButton()->isEnabled());
  EXPECT_TRUE(w->okButton()->isDefault());
  EXPECT_FALSE(w->list()->showGrid());
  EXPECT_EQ(w->list()->model()->rowCount(), 3);
  EXPECT_EQ(w->list()->model()->data(w->list()->model()->index(2, 1)).toString(), "Weekly sales");
  EXPECT_TRUE(w->layoutGroup()->isVisibleTo(w));
  EXPECT_TRUE(w->outputGroup()->isVisibleTo(w));
  EXPECT_TRUE(w->layoutOption(1)->isChecked());
  EXPECT_TRUE(w->outputOption(1)->isChecked());
  EXPECT_TRUE(w->allowBox(0)->isEnabled());
  EXPECT_TRUE(w->allowBox(0)->isChecked());
  ui::testing::shoot(*w, "save-as-dialog");
}

// vxsaveas() returns only when its window has closed, so the keys are set up before the call and
// sent from within it.
TEST_F(SaveAsWindow, FromTheKeyboardOnly) {
  edit(1);
  // Keys typed into the dialog once it is up; the last one must close it.
  auto typed = [](std::vector<std::pair<int, QString>> keys) {
    ui::testing::whenModal([keys](QWidget* w) {
      ASSERT_NE(w, nullptr);
      // An offscreen window is made the active one, so that the focus moves as on a screen.
      QApplication::setActiveWindow(w);
      for (const auto& [k, text] : keys) k ? key(w, k) : typeText(w, text);
      EXPECT_FALSE(w->isVisible()) << "the last key did not close the window";
      // Without this a failed test would hang, as the modal window would go on waiting.
      if (w->isVisible()) static_cast<QDialog*>(w)->reject();
    });
  };
  // Leaving the name box with Tab has to enable OK, or Return could not press it.
  typed({{0, "copy1"}, {Qt::Key_Tab, {}}, {0, "Copy one"}, {Qt::Key_Return, {}}});
  EXPECT_EQ(vxsaveas(frx, out), "COPY1          ");
  EXPECT_EQ(v().text("rq_desc"), "Copy one");
  EXPECT_TRUE(v().flag("ed_change"));

  typed({{Qt::Key_Escape, {}}});
  EXPECT_EQ(vxsaveas(frx, out), "");
}

// Save As through the save, with a stand-in window that answers for the user.
class SaveAsThroughTheSave : public SaveAsTest {
 protected:
  SaveAsThroughTheSave() {
    if (const auto* entry = shell::classes().findIn("vxsaveas", "vxforms")) real = entry->factory;
    shell::classes().add("vxsaveas", "vxforms", [this](shell::ObjectArgs& args) -> rt::ObjectRef {
      // Runs when the save opens the dialog, on the logic passed in the arguments, so a test has
      // to fill answer before it calls vxreqsav.
      auto logic = shell::formLogic<SaveAsForm>(args);
      return std::make_shared<Answering>(logic, answer);
    });
  }
  ~SaveAsThroughTheSave() override {
    if (real) shell::classes().add("vxsaveas", "vxforms", real);
  }
  struct Choice {
    std::string name;
    double layout = 0;
  };
  class Answering : public shell::ShellForm {
   public:
    Answering(std::shared_ptr<SaveAsForm> logic, const Choice& choice) : logic_(std::move(logic)), choice_(choice) {}
    // A refused name or a refused OK ends in Cancel, as nobody is there to correct the entry and
    // the save has to get control back.
    void showModal() override {
      logic_->setName(choice_.name);
      if (!logic_->val_sv_name()) return (void)logic_->val_sv_opt("CANCEL");
      if (choice_.layout) logic_->setLayoutOption(choice_.layout);
      if (!logic_->val_sv_opt("OK")) logic_->val_sv_opt("CANCEL");
    }

   private:
    std::shared_ptr<SaveAsForm> logic_;
    Choice choice_;
  };
  shell::ClassFactory real;
  Choice answer;
};

// Option 1 copies the layout pair to the new name, option 2 leaves the new request on SALES.FRX.
// If a NEWNAME pair exists, button 1 replaces it, and button 2 keeps it and puts the copy under
// KV000001.
TEST_F(SaveAsThroughTheSave, ACopyOrASharedLayout) {
  struct Case {
    double option;
    const char* existing;  // a pair of the new name before the save ("" for none)
    std::vector<rt::Answer> answers;
    const char* frxAfter;
    const char* newLayout;  // what NEWNAME.FRX holds afterwards
  };
  const Case cases[] = {
      {1, "", {}, "NEWNAME.FRX", "SALES layout"},
      {2, "", {}, "SALES.FRX", "<none>"},
      {1, "older", {rt::Answer::button(2)}, "KV000001.FRX", "older layout"},
      {1, "older", {rt::Answer::button(1)}, "NEWNAME.FRX", "SALES layout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.option) + c.existing);
    // A NEWNAME pair left from the round before would bring up the question where none is
    // expected.
    std::filesystem::remove(dir.file("NEWNAME.FRX"));
    std::filesystem::remove(dir.file("NEWNAME.FRT"));
    std::filesystem::remove(dir.file("KV000001.FRX"));
    std::filesystem::remove(dir.file("KV000001.FRT"));
    if (*c.existing) pair("NEWNAME", c.existing);
    stored({request("SALES", {{"out_frx", text("SALES.FRX")}})});
    edit(1);
    answer = {"NEWNAME", c.option};
    for (const rt::Answer& a : c.answers) host->queue(a);
    ASSERT_TRUE(vxreqsav("AS"));
    EXPECT_EQ(column("NEWNAME", "out_frx"), c.frxAfter);
    EXPECT_EQ(column("NEWNAME", "rq_user"), "ANN");
    EXPECT_EQ(column("SALES", "out_frx"), "SALES.FRX");
    EXPECT_EQ(read("SALES.FRX"), "SALES layout");
    EXPECT_EQ(read("NEWNAME.FRX"), c.newLayout);
    if (std::string(c.frxAfter) == "KV000001.FRX") {
      EXPECT_EQ(read("KV000001.FRT"), "SALES memo");
    }
    EXPECT_EQ(rt::chars::trim(table().get("rq_name").asString()), "NEWNAME");
    EXPECT_TRUE(table().isRLocked(table().recno()));
    endEditing();
  }
  // Cancel writes nothing.
  stored({request("SALES", {{"out_frx", text("SALES.FRX")}})});
  const std::string before = bytes();
  edit(1);
  answer = {"1BAD", 1};
  EXPECT_FALSE(vxreqsav("AS"));
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(table().recno(), 1u);
}

// The name is free at the dialog's check, the other record arrives during the question about the
// layout pair, and the save meets it only afterwards. The NEWNAME pair must then hold its older
// content although replacing it was agreed to, no KV000001 may remain, and the settings and the
// table must be back on SALES.
TEST_F(SaveAsThroughTheSave, ANameTakenWhileSavingIsRefusedAndNothingIsLeftHalfDone) {
  pair("NEWNAME", "older");
  stored({request("SALES", {{"out_frx", text("SALES.FRX")}})});
  edit(1);
  answer = {"NEWNAME", 1};
  host->queue(rt::Answer::button(1));  // replace the layout of the new name: yes
  // Another user stores a request of the name while the layout question is up.
  bool once = false;
  host->setLog([&](const std::string& shownText) {
    // The refusal at the end also contains "already exists"; without once it would store another
    // record, and liveRows() would give 3.
    if (once || shownText.find("already exists") == std::string::npos) return;
    once = true;
    storedElsewhere("NEWNAME", "ANN");
  });
  EXPECT_FALSE(vxreqsav("AS"));
  // The callback refers to locals of this test, so it is taken off before they go.
  host->setLog(nullptr);
  EXPECT_TRUE(shown("A request named NEWNAME already exists"));
  EXPECT_EQ(liveRows(), 2u);  // SALES and the other user's; no second NEWNAME of ours
  EXPECT_EQ(read("NEWNAME.FRX"), "older layout");
  EXPECT_EQ(read("NEWNAME.FRT"), "older memo");
  EXPECT_EQ(read("KV000001.FRX"), "<none>");
  EXPECT_EQ(rt::chars::trim(v().text("rq_name")), "SALES");
  EXPECT_EQ(rt::chars::trim(v().text("out_frx")), "SALES.FRX");
  EXPECT_EQ(table().recno(), 1u);
}

}  // namespace
}  // namespace editor
