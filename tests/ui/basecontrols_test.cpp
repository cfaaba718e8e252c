// The base controls and the base form: in-request rules, help numbers and tooltips, bound values, zoom
// and paste, activation, keys, and the setting keeper.
#include "ui/basecontrols.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>

#include "../shell/tempdir.h"
#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/setcommand.h"
#include "runtime/expr/format.h"
#include "ui/controllogic.h"
#include "ui/qthost.h"
#include "ui/vxform.h"
#include "ui/vxsaveset.h"
#include "ui/vxzoomexp.h"
#include "uitest.h"

namespace ui {
namespace {

using rt::Value;

// Gives each test a runtime, a scripted host that records messages, and a directory with a small
// help table that pg_helpfl points to.
class BaseControlsTest : public ::testing::Test {
 protected:
  BaseControlsTest() {
    testing::offscreenApp();
    host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    // The text of 187 ends in blanks, which the tooltips must not show. Number 190 is there twice,
    // once with a name in front and once without.
    testing::makeHelpTable(dir.file("VXMSGHLP.DBF"), {{"", 187, "Choose the request to run  "},
                                                       {"EXPLAINER", 190, "Explained"},
                                                       {"", 190, "The plain one"}});
    t->names().declarePublic("pg_helpfl");
    t->names().assign("pg_helpfl", Value::text(dir.file("VXMSGHLP.DBF")));
  }
  ~BaseControlsTest() override {
    // Both hooks are static and would otherwise stay in force for the tests that follow, with
    // captured variables that are gone by then.
    vxzoomexp::setBuilder({});
    vxform::setTranslator({});
  }
  rt::Names& names() { return t->names(); }
  // Declares the variable on first use, so a test may set the same name repeatedly.
  void set(const char* name, Value v) {
    if (!names().exists(name)) names().declarePublic(name);
    names().assign(name, std::move(v));
  }

  // Declared before the runtime and so destroyed after it: the runtime may still have files in
  // this directory open.
  shell::testing::TempDir dir;
  rt::TestRuntime t;
  std::shared_ptr<rt::ScriptedHost> host;
};

// Delivers the key at once and returns when it has been handled. If the key opens a modal dialog,
// that is after the dialog has closed, so whatever is to operate the dialog must be arranged
// first.
void press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
  QKeyEvent down(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &down);
}

// ---- in-request rules

TEST_F(BaseControlsTest, InRequestRulesFollowInRequestAndTheControlsSettings) {
  // Number stands for a variable that exists but is not logical. It has the same effect as no
  // variable at all.
  enum In { Undefined, True, False, Number };
  // Visibility after the rule; each control starts visible unless said otherwise.
  struct Case {
    // A setting of 1 hides a control while in_request is true, and 2 hides it while in_request is
    // false; 0 and 3 change nothing. Without a logical in_request only the label reacts, and only
    // to 2.
    In in;
    int ninrequest;
    bool label, textbox, optiongrp;
  } cases[] = {
      {Undefined, 0, true, true, true},  {Undefined, 1, true, true, true},  {Undefined, 2, false, true, true},
      {Undefined, 3, true, true, true},  {True, 0, true, true, true},       {True, 1, false, false, false},
      {True, 2, true, true, true},       {True, 3, true, true, true},       {False, 0, true, true, true},
      {False, 1, true, true, true},      {False, 2, false, false, false},   {False, 3, true, true, true},
      {Number, 0, true, true, true},     {Number, 1, true, true, true},     {Number, 2, false, true, true},
      {Number, 3, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "in_request " << c.in << ", ninrequest " << c.ninrequest);
    // The variable survives from the case before, so it has to go first or Undefined would not be
    // undefined.
    names().release("in_request");
    if (c.in == True || c.in == False) set("in_request", Value::logical(c.in == True));
    if (c.in == Number) set("in_request", Value::number(1));

    vxform form;
    auto* label = new vxlabel("Name", &form);
    auto* hiddenLabel = new vxlabel("Hidden", &form);
    hiddenLabel->hide();
    auto* text = new vxtextbox(&form);
    auto* group = new vxoptiongrp(&form);
    // Set before show(), because showing the form applies the rule.
    for (auto* l : {label, hiddenLabel}) l->ninrequest = c.ninrequest;
    text->ninrequest = c.ninrequest;
    group->ninrequest = c.ninrequest;
    form.show();
    EXPECT_EQ(!label->isHidden(), c.label);
    EXPECT_TRUE(hiddenLabel->isHidden()) << "a label hidden at creation is left alone";
    EXPECT_EQ(!text->isHidden(), c.textbox);
    EXPECT_EQ(!group->isHidden(), c.optiongrp);
    // A text box hidden by its window is shown again only by a rule that shows it.
    text->hide();
    form.refresh();
    // Only two combinations show the box again: true with 2 and false with 1. The settings 0 and 3
    // leave it hidden, and so does an in_request that is missing or not logical.
    EXPECT_EQ(!text->isHidden(), c.in == True ? c.ninrequest == 2 : c.in == False ? c.ninrequest == 1 : false);
  }
}

TEST_F(BaseControlsTest, ControlsThatDisableInARequestHideWhileItIsTrue) {
  vxform form;
  auto* check = new vxchkbox("Totals", &form);
  auto* plain = new vxchkbox("Plain", &form);
  auto* list = new vxlistbox(&form);
  check->ldisableinrequest = true;
  list->ldisableinrequest = true;
  list->hide();  // its window hid it
  form.show();
  EXPECT_FALSE(check->isHidden()) << "in_request undefined: left alone";
  EXPECT_TRUE(list->isHidden()) << "in_request undefined: a list box its window hid stays hidden";

  // The steps build on each other. The number 0 comes while the box is shown and the text ".T."
  // while it is hidden, and neither changes what is there.
  struct Step {
    Value in;
    bool checkShown;
  } steps[] = {{Value::logical(true), false}, {Value::logical(false), true}, {Value::number(0), true},
               {Value::logical(true), false}, {Value::text(".T."), false}};
  for (const Step& s : steps) {
    set("in_request", s.in);
    form.refresh();
    EXPECT_EQ(!check->isHidden(), s.checkShown) << rt::plainText(s.in);
    EXPECT_FALSE(plain->isHidden()) << "ldisableinrequest false never hides";
  }
}

// ---- help numbers and tooltips

TEST_F(BaseControlsTest, TooltipsComeFromTheHelpTableAndFocusSetsTheHelpNumber) {
  rt::Session& s = rt::session();
  // The same file open under another alias, in the selected area.
  rt::UseOptions o;
  o.alias = "OTHERHELP";
  // Area 0 asks for a free work area; its actual number is read back from the opened area.
  o.area = 0;
  int other = s.use(dir.file("VXMSGHLP.DBF"), o).number();
  // Selected on purpose, so that a help lookup that leaves another area selected is noticed below.
  s.select(other);

  vxform form;
  auto* run = new vxcmdbtn("\\<Run", &form);
  run->vxhelpno = Value::number(187);
  auto* digits = new vxtextbox(&form);
  // A help number may also be text with a blank in front; it finds the same entry as the number
  // 187.
  digits->vxhelpno = Value::text(" 187");
  auto* missing = new vxcombobox(&form);
  missing->vxhelpno = Value::number(999);
  auto* own = new vxchkbox("Own", &form);
  own->vxhelpno = Value::number(187);
  // A tooltip already set is kept, although the control's help number has an entry in the table.
  own->setToolTip("Set in the design");
  auto* spinner = new vxspinner(&form);
  auto* none = new vxtextbox(&form);
  // Showing the form looks up the tooltips, so the help numbers must be set before.
  form.show();

  EXPECT_EQ(run->toolTip().toStdString(), "Choose the request to run");
  EXPECT_EQ(digits->toolTip().toStdString(), "Choose the request to run");
  EXPECT_EQ(missing->toolTip().toStdString(), "");
  EXPECT_EQ(own->toolTip().toStdString(), "Set in the design");
  EXPECT_EQ(s.selected(), other) << "the selected work area does not change";
  rt::WorkArea* help = s.find("VX_HELP");
  ASSERT_NE(help, nullptr) << "opened again under VX_HELP in a new area";
  EXPECT_NE(help->number(), other);

  set("Help_TextNo", Value::number(0));
  run->setFocus();
  // Lets the focus change take effect before the next one follows.
  QApplication::processEvents();
  digits->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(names().value("Help_TextNo").asNumber(), 187);
  set("Help_TextNo", Value::number(5));
  spinner->setFocus();
  none->setFocus();
  QApplication::processEvents();
  // The 5 set just before must still be there after both controls had the focus.
  EXPECT_EQ(names().value("Help_TextNo").asNumber(), 5) << "spinners and controls without a number leave it";
}

TEST_F(BaseControlsTest, AMissingHelpFileGivesEmptyTooltipsAndNoMessage) {
  set("pg_helpfl", Value::text(dir.file("NOHELP.DBF")));
  vxform form;
  auto* run = new vxcmdbtn("\\<Run", &form);
  run->vxhelpno = Value::number(187);
  form.show();
  EXPECT_EQ(run->toolTip().toStdString(), "");
  // The failed open leaves no work area behind under the help alias.
  EXPECT_EQ(rt::session().find("VX_HELP"), nullptr);
  EXPECT_TRUE(host->shown().empty());
}

// ---- bound values

TEST_F(BaseControlsTest, ControlsShowAndChangeTheValueTheyAreBoundTo) {
  set("lcName", Value::text("Sales"));
  // The reference stays in use to the end of the test, to read what the bound box writes into the
  // array.
  rt::Array& a = names().dimension("aX", 3);
  // The value carries its own width and decimals, which is why 12.5 is shown as 12.50.
  a.at(2) = Value::number(12.5, 8, 2);
  set("llTotals", Value::logical(true));

  vxform form;
  auto* name = new vxtextbox(&form);
  name->controlsource = "lcName";
  auto* element = new vxtextbox(&form);
  element->controlsource = "aX(2)";
  auto* totals = new vxchkbox("Totals", &form);
  // The m. prefix names a memory variable, so this is the same llTotals that was set above.
  totals->controlsource = "m.llTotals";
  form.show();
  EXPECT_EQ(name->text().toStdString(), "Sales");
  EXPECT_EQ(element->text().toStdString(), "12.50");
  EXPECT_TRUE(totals->isChecked());

  name->setFocus();
  // With the whole text selected, the first typed letter replaces Sales instead of adding to it.
  name->selectAll();
  for (QChar ch : QString("North")) press(name, ch.unicode(), Qt::NoModifier, QString(ch));
  // Read while the box still has the focus: each keystroke is written to the variable at once.
  EXPECT_EQ(names().value("lcName").asString(), "North");
  element->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(focusState().boundName, "aX(2)") << "what the help service records";
  element->selectAll();
  press(element, Qt::Key_7, Qt::NoModifier, "7");
  // The box edits text, but what it writes back keeps the type of the bound value.
  EXPECT_EQ(a.at(2).typeLetter(), 'N') << "a number stays a number";
  EXPECT_EQ(a.at(2).asNumber(), 7);
  totals->click();
  EXPECT_FALSE(names().value("llTotals").asLogical());
}

// A box with a picture takes what its places take, as it is typed, and writes it to its value.
TEST_F(BaseControlsTest, ABoxWithAPictureTakesWhatItsPlacesTake) {
  set("lcCode", Value::text(""));
  set("lcPaid", Value::text("Yes"));
  vxform form;
  auto* code = new vxtextbox(&form);
  // A 9 takes a digit and an A takes a letter; the dash is a fixed part of the picture.
  code->InputMask = "99-AA";
  // The ! turns letters into capitals, which is why the typed ab arrives as AB.
  code->Format = "!K";
  code->controlsource = "lcCode";
  auto* paid = new vxtextbox(&form);
  // @M makes the box a choice between the listed values instead of a text to type in.
  paid->InputMask = "@M Yes,No";
  paid->controlsource = "lcPaid";
  form.show();
  // A widget gets the keyboard focus only while its window is the active one.
  QApplication::setActiveWindow(&form);
  code->setFocus();
  QApplication::processEvents();
  // The 1 fills the first place, x is refused by the second, 2 fills it, the dash is passed over,
  // and a and b go into the letter places.
  for (QChar ch : QString("1x2ab")) press(code, ch.unicode(), Qt::NoModifier, QString(ch));
  EXPECT_EQ(names().value("lcCode").asString(), "12-AB") << "the letter in a digit place is refused";
  paid->setFocus();
  QApplication::processEvents();
  // The space bar moves on to the next choice, from Yes to No.
  press(paid, Qt::Key_Space, Qt::NoModifier, " ");
  EXPECT_EQ(names().value("lcPaid").asString(), "No");
  press(paid, Qt::Key_N, Qt::NoModifier, "N");
  EXPECT_EQ(names().value("lcPaid").asString(), "No") << "choices are not typed";
}

// ---- zoom and paste

TEST_F(BaseControlsTest, F2ZoomsOnTextOnlyAndCancelKeepsTheText) {
  set("pf_expbldr", Value::logical(true));
  vxform form;
  auto* box = new vxtextbox(&form);
  form.show();

  // One number and one date: for both F2 must not open the editor.
  for (Value v : {Value::number(42), Value::date(2460325)}) {
    box->setValue(v);
    bool opened = false;
    // Arranged before the key press, since an opened dialog would hold up press(). A dialog that
    // does appear is closed so that the test can go on, and the pointer is null when there is
    // none.
    testing::whenModal([&](QWidget* w) {
      opened = qobject_cast<vxzoomexp*>(w) != nullptr;
      if (w) static_cast<QDialog*>(w)->reject();
    });
    press(box, Qt::Key_F2);
    // Gives the waiting handler its turn while the variable it refers to still exists.
    QApplication::processEvents();
    EXPECT_FALSE(opened) << rt::plainText(v);
  }

  box->setValue(Value::text("Region = 'North'"));
  std::string caption;
  bool builderShown = false;
  testing::whenModal([&](QWidget* w) {
    auto* z = qobject_cast<vxzoomexp*>(w);
    ASSERT_NE(z, nullptr);
    caption = z->windowTitle().toStdString();
    // With pf_expbldr true the expression builder is offered. isVisibleTo() asks whether the
    // button shows inside the dialog, whatever the state of the dialog itself.
    builderShown = z->cmdExpressionBuilder->isVisibleTo(z);
    // The edited text must not reach the box, because the dialog is left with Cancel.
    z->edtEditExp->setPlainText("typed over");
    z->cmdCancel->click();
  });
  press(box, Qt::Key_F2);
  EXPECT_EQ(caption, "Edit Window");
  EXPECT_TRUE(builderShown);
  EXPECT_EQ(box->value().asString(), "Region = 'North'");

  // Shift+F2 is not the zoom key; with allowzoom false F2 does nothing either.
  bool opened = false;
  testing::whenModal([&](QWidget* w) {
    opened = w != nullptr;
    if (w) static_cast<QDialog*>(w)->reject();
  });
  press(box, Qt::Key_F2, Qt::ShiftModifier);
  box->allowzoom = false;
  press(box, Qt::Key_F2);
  QApplication::processEvents();
  EXPECT_FALSE(opened);
}

TEST_F(BaseControlsTest, TheEditBoxZoomsWithItsOwnCaptionCaseAndBuilder) {
  set("pf_expbldr", Value::logical(true));
  vxform form;
  auto* box = new vxeditbox(&form);
  box->ccaption = "Custom Processing";
  box->forceupper = true;
  // Takes the builder button away even though pf_expbldr is true.
  box->nobuilder = true;
  box->setValue("do it");
  form.show();
  std::string caption;
  // Starts as true, so that the check below fails if the handler does not run.
  bool builderShown = true;
  testing::whenModal([&](QWidget* w) {
    auto* z = qobject_cast<vxzoomexp*>(w);
    ASSERT_NE(z, nullptr);
    caption = z->windowTitle().toStdString();
    builderShown = z->cmdExpressionBuilder->isVisibleTo(z);
    // The dialog starts with the text of the box, and the addition goes after it.
    z->edtEditExp->moveCursor(QTextCursor::End);
    z->edtEditExp->insertPlainText(" now");
    z->cmdOK->click();
  });
  press(box, Qt::Key_F2);
  EXPECT_EQ(caption, "Custom Processing");
  EXPECT_FALSE(builderShown);
  // The text from before and the addition both come back in capitals: do it plus now gives DO IT
  // NOW.
  EXPECT_EQ(box->value(), "DO IT NOW");
}

TEST_F(BaseControlsTest, TheTextBoxRightClickMenuZooms) {
  vxform form;
  auto* box = new vxtextbox(&form);
  box->setValue(Value::text("abc"));
  form.show();
  QStringList entries;
  bool zoomed = false;
  // The menu is up first; choosing its entry opens the editor, which is closed with OK after an edit.
  QTimer::singleShot(0, [&] {
    // An open menu holds up the event that brought it up, so it can be operated only from this
    // timer, which was started before the event was sent.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) entries << a->text();
    // Must be in place before Return chooses the entry, because the editor then opens while that
    // key is still being handled.
    testing::whenModal([&](QWidget* w) {
      auto* z = qobject_cast<vxzoomexp*>(w);
      ASSERT_NE(z, nullptr);
      zoomed = true;
      z->edtEditExp->setPlainText("abcdef");
      z->cmdOK->click();
    });
    // Return chooses the active entry, so the entry has to be made active first.
    menu->setActiveAction(menu->actions().first());
    press(menu, Qt::Key_Return);
  });
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(box, &click);
  EXPECT_EQ(entries, QStringList{"&Zoom"});
  EXPECT_TRUE(zoomed);
  EXPECT_EQ(box->value().asString(), "abcdef");

  box->allowzoom = false;
  bool menuShown = false;
  // If a menu does come up, this closes it again; otherwise the test would wait for it without
  // end.
  QTimer::singleShot(0, [&] {
    if (QWidget* p = QApplication::activePopupWidget()) {
      menuShown = true;
      p->close();
    }
  });
  QApplication::sendEvent(box, &click);
  QApplication::processEvents();
  EXPECT_FALSE(menuShown);
}

TEST_F(BaseControlsTest, TheEditBoxAppendsWhatIsPasted) {
  vxform form;
  auto* box = new vxeditbox(&form);
  set("lcNote", Value::text("First line"));
  box->controlsource = "lcNote";
  form.show();
  QApplication::clipboard()->setText(" and more");
  QTextCursor c = box->textCursor();
  // At the start, where an ordinary paste would put the text in front. The box must append it at
  // the end all the same.
  c.movePosition(QTextCursor::Start);
  box->setTextCursor(c);
  press(box, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(box->value(), "First line and more");
  // The pasted text goes to the bound variable as well, not just into the box.
  EXPECT_EQ(names().value("lcNote").asString(), "First line and more");

  // With nothing to paste, right-click shows no menu.
  QApplication::clipboard()->clear();
  bool menuShown = false;
  QTimer::singleShot(0, [&] {
    if (QWidget* p = QApplication::activePopupWidget()) {
      menuShown = true;
      p->close();
    }
  });
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
  // A right-click on an edit box can arrive at its viewport or at the box itself, so both are
  // tried.
  QApplication::sendEvent(box->viewport(), &click);
  QApplication::sendEvent(box, &click);
  QApplication::processEvents();
  EXPECT_FALSE(menuShown);
}

// ---- the base form

TEST_F(BaseControlsTest, EveryActivationTranslatesSetsTheHelpNumberAndAppliesTheInterfaceFont) {
  // Taken from the system, because the form applies a font only if it is installed.
  QString face = QFontDatabase::families().value(0);
  ASSERT_FALSE(face.isEmpty()) << "the tests need one installed font";
  int translations = 0;
  vxform::setTranslator([&](const std::string& text) {
    // Counts the form's caption alone, so the count equals the number of activations that
    // translated.
    if (text == "Report Options") ++translations;
    return text == "\\<Cancel" ? std::string("\\<Abbrechen") : text == "Report Options" ? "Berichtsoptionen" : text;
  });
  set("_intllang", Value::text("German"));
  set("vx_FontName", Value::text(face.toStdString()));
  set("Help_TextNo", Value::number(0));

  vxform form;
  form.setCaption("Report Options");
  form.vxhelpno = Value::text("296");
  auto* panel = new vxcontainer(&form);
  // Placed inside a container, to show that texts and fonts are handled below the first level too.
  auto* cancel = new vxcmdbtn("\\<Cancel", panel);
  cancel->setFont(QFont("NoSuchFace", 14));
  form.activate();
  EXPECT_EQ(form.windowTitle().toStdString(), "Berichtsoptionen");
  // The \< mark for the access key is turned into Qt's & after the translation.
  EXPECT_EQ(cancel->text().toStdString(), "&Abbrechen");
  EXPECT_EQ(cancel->font().family(), face) << "a font the control chose is replaced, at any depth";
  EXPECT_EQ(names().value("Help_TextNo").asNumber(), 296);
  EXPECT_EQ(focusState().formName, "vxform") << "the window the help service records";

  // The font is set back, and so is the help number, so that the second activation has to do its
  // work again to pass.
  cancel->setFont(QFont("NoSuchFace", 14));
  set("Help_TextNo", Value::number(0));
  form.activate();
  // A translation that started from the text on display would pass Berichtsoptionen the second
  // time, and the count would stay at 1.
  EXPECT_EQ(translations, 2) << "translated from the original texts at every activation";
  EXPECT_EQ(form.windowTitle().toStdString(), "Berichtsoptionen");
  EXPECT_EQ(cancel->font().family(), face);
  EXPECT_EQ(names().value("Help_TextNo").asNumber(), 296);

  // "Original" (and no language at all) translates nothing; a face that is not installed is not applied.
  set("_intllang", Value::text("Original"));
  set("vx_FontName", Value::text("NoSuchFace"));
  // Already the installed face, so a form that applied NoSuchFace would change it.
  cancel->setFont(QFont(face, 14));
  form.activate();
  EXPECT_EQ(translations, 2);
  EXPECT_EQ(cancel->font().family(), face);
}

TEST_F(BaseControlsTest, TheFormIsAModalDialogWithoutMinimiseOrMaximise) {
  vxform form;
  form.vxhelpno = Value::number(77);
  set("Help_TextNo", Value::number(0));
  form.show();
  // Here activate() is not called by the test; the window event alone has to set the help number.
  form.activateWindow();
  QApplication::processEvents();
  EXPECT_EQ(names().value("Help_TextNo").asNumber(), 77) << "the window system's activation does the work";
  EXPECT_TRUE(form.isModal());
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST_F(BaseControlsTest, KeysWorkWithoutAMouse) {
  vxform form;
  auto* label = new vxlabel("\\<Name", &form);
  auto* first = new vxtextbox(&form);
  auto* second = new vxtextbox(&form);
  auto* ok = new vxcmdbtn("\\<OK", &form);
  auto* cancel = new vxcmdbtn("\\<Cancel", &form);
  // Return in a text box presses this button, while Escape presses the one whose cancel is true.
  ok->setDefault(true);
  cancel->cancel = true;
  int okPressed = 0, cancelPressed = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++okPressed; });
  QObject::connect(cancel, &QPushButton::clicked, [&] { ++cancelPressed; });
  form.show();
  EXPECT_EQ(first->nextInFocusChain(), second) << "the tab order is the order of creation";
  EXPECT_EQ(second->nextInFocusChain(), ok);
  EXPECT_EQ(ok->text(), "&OK");
  // The label was created just before the first text box, and that order links the two.
  EXPECT_EQ(label->buddy(), first) << "a label's access key reaches the control after it";
  // Sent to the form itself: the Cancel button does not need the focus.
  press(&form, Qt::Key_Escape);
  EXPECT_EQ(cancelPressed, 1);
  first->setFocus();
  press(first, Qt::Key_Return);
  EXPECT_EQ(okPressed, 1);
}

// ---- timer

TEST_F(BaseControlsTest, TheTimerRunsOnTheHostsScheduler) {
  auto qt = std::make_shared<QtHost>();
  // The callbacks are kept here instead of being run after a delay, so the test decides when time
  // is up.
  std::vector<std::function<void()>> due;
  std::vector<int64_t> intervals;
  qt->setScheduler([&](int64_t ms, QObject*, std::function<void()> fire) {
    intervals.push_back(ms);
    due.push_back(std::move(fire));
  });
  // The timer takes its scheduler from the current host, so the host must be in place before the
  // timer is started.
  t->setHost(qt);
  vxtimer timer;
  int ticks = 0;
  QObject::connect(&timer, &vxtimer::timer, [&] { ++ticks; });
  timer.setInterval(500);
  ASSERT_EQ(due.size(), 1u);
  due.back()();
  due.back()();  // the re-armed one
  EXPECT_EQ(ticks, 2);
  timer.setEnabled(false);
  due.back()();
  EXPECT_EQ(ticks, 2) << "a disabled timer does not fire";
  // One request comes from setInterval() and one from each of the two ticks. The call after the
  // timer was disabled neither ticks nor asks for another.
  EXPECT_EQ(intervals, (std::vector<int64_t>{500, 500, 500}));
}

// ---- the setting keeper

TEST_F(BaseControlsTest, TheSettingKeeperRestoresTheSettingOnEveryWayOut) {
  // Changes the setting for the length of one call and leaves either normally or by an exception.
  auto exactInside = [](bool fail) {
    vxsaveset keep("EXACT", Value::text("ON"));
    EXPECT_TRUE(rt::current().sets().exact);
    EXPECT_EQ(keep.csetting, "EXACT");
    // The keeper holds the value it found, which it needs for the way back, and not the one it was
    // given.
    EXPECT_EQ(keep.cvalue.asString(), "OFF");
    // Thrown while the keeper is alive, so restoring has to happen in its destructor as the stack
    // unwinds.
    if (fail) throw rt::Error(rt::err::InvalidArgument);
  };
  exactInside(false);
  EXPECT_FALSE(t->sets().exact) << "after a return";
  EXPECT_THROW(exactInside(true), rt::Error);
  EXPECT_FALSE(t->sets().exact) << "after an error";

  // Now the value found is ON, so a keeper that just switched the setting off at the end would
  // fail. The name is given in lower case this time.
  t->sets().exact = true;
  { vxsaveset keep("exact", Value::text("OFF")); }
  EXPECT_TRUE(t->sets().exact) << "the value in force, not a default";

  struct Case {
    const char* setting;
    Value value;
  } cases[] = {{"DECIMALS", Value::number(6)}, {"DATE", Value::text("BRITISH")}, {"MARK", Value::text(".")},
               {"NULLDISPLAY", Value::text("n/a")}, {"CURRENCY", Value::text("RIGHT")}};
  // A date mark chosen here, so that the case for MARK has a definite value to come back to.
  t->sets().mark = "-";
  for (const Case& c : cases) {
    // A full copy of the settings, taken before the keeper changes one of them.
    rt::Settings before = t->sets();
    { vxsaveset keep(c.setting, c.value); }
    // Both sides are read by the setting's name and compared as text, so one check serves numbers,
    // words and logical settings.
    EXPECT_EQ(rt::plainText(rt::setValue(t->sets(), c.setting)), rt::plainText(rt::setValue(before, c.setting))) << c.setting;
    EXPECT_EQ(t->sets().decimals, before.decimals) << c.setting;
  }
  // An unknown name already fails in the constructor, so there is no keeper and nothing to
  // restore.
  EXPECT_THROW(vxsaveset("NOSUCHSET", Value::text("ON")), rt::Error);
}

}  // namespace
}  // namespace ui
