// The Request Editor window offscreen: made by class name with its customised page, its buttons handing
// verbs to the dispatcher (which opens the Data Items and Sort Options windows), the keyboard, the name
// and description boxes, the report page and the label sheet drawn on the page, and their pictures.

#include "editor/windows/vxreqedtwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QStandardItemModel>
#include <filesystem>

#include "../../ui/uitest.h"
#include "../itemsfixture.h"
#include "../windowdriving.h"
#include "editor/edtbutton.h"
#include "editor/memowindow.h"
#include "editor/vxreqfldwindow.h"
#include "editor/vxreqsrtwindow.h"
#include "editor/windows/vxreqwizwindow.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "shell/dialogs.h"
#include "ui/newobj.h"
#include "ui/shellforms.h"

namespace editor {
namespace {

using namespace editor::testing;
using windows::sprreqedt;
using windows::vxreqedt;

// Types the text into the control as keys.
void typeInto(QWidget& to, const QString& text) {
  // Each character goes out as a press and a release with key code 0 and no modifier, so only the
  // event's text says what was typed. The events are sent straight to the control and handled
  // before the next character follows. The control need not have the focus to receive them, but a
  // test that checks what happens on leaving the box must set the focus first.
  for (QChar ch : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch)), release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(&to, &press);
    QApplication::sendEvent(&to, &release);
  }
}

// Holds what a request editor needs before it can be made: the message host, the settings, the
// tables and six data items. Tests reach the window in two ways. visit() makes it by class name
// and shows it modally, for buttons, keys and exits; a test that only looks at the drawn page
// builds a vxreqedt on the stack and never runs it. The constructor runs again for each test, so a
// test changes settings in its own body, before it makes the window.
class RequestEditorWindowTest : public ItemsFixture {
 protected:
  RequestEditorWindowTest() {
    ui::testing::offscreenApp();
    screen = std::make_shared<MessageRecordingHost>();
    t->setHost(screen);
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"vx_seclvl", txt("1")},
                                                                     {"lb_defstyle", txt("Default")},
                                                                     {"pf_lockmod", yes(false)},
                                                                     {"pf_modjoin", yes(true)},
                                                                     {"pf_showSQL", yes(true)},
                                                                     {"rq_noclose", yes(false)},
                                                                     {"ed_optbtn", txt("")},
                                                                     {"rq_viewcnt", num(2)},
                                                                     {"rq_lockflt", yes(false)},
                                                                     {"rq_locksrt", yes(false)},
                                                                     {"rq_lockout", yes(false)},
                                                                     {"pg_sortfltexpr", txt("")},
                                                                     {"top_no", num(0)},
                                                                     {"top_srtkey", txt("")},
                                                                     {"top_srtago", txt("")},
                                                                     {"rq_usetopn", yes(false)},
                                                                     {"ed_hpos", num(0)},
                                                                     {"ed_vpos", num(0)},
                                                                     {"ed_height", num(0)},
                                                                     {"ed_width", num(0)},
                                                                     {"ed_raggedright", yes(false)}})
      set(name, v);
    // The two names go with rq_viewcnt, set to 2 above. The keyboard and wizard tests count on the
    // view list being shown, so the count and the array have to change together.
    values.setArray("rq_views", {txt("East"), txt("West")});
    // The clock stands still at 27 December 2026, so whatever reads the date through it gives the
    // same result on every run.
    t->clock().now = [] { return rt::dateTimeFrom(rt::julianFromYmd(2026, 12, 27), 0); };
    open("requests.dbf", "Rpt_Rqst", systables::requestTable(), "",
         {{{"rq_name", txt("CARS")}, {"rq_desc", txt("Cars sold")}, {"rq_user", txt("ANN")}}});
    // The faces matter to the report page test: it expects Arial, as in phdr_face, on a column
    // heading and Courier New, as in detl_face, on a sample value.
    open("winstyles.dbf", "Rpt_Style", systables::styleTable(), "",
         {{{"style_name", txt("Presentation")},
           {"titl_face", txt("Times New Roman")}, {"titl_size", num(11)}, {"titl_style", txt("B")},
           {"phdr_face", txt("Arial")}, {"phdr_size", num(9)}, {"phdr_style", txt("B")},
           {"detl_face", txt("Courier New")}, {"detl_size", num(9)}, {"detl_style", txt("N")}}});
    sampled();
    rt::Session& s = rt::session();
    // The filters table exists on disk with a single blank record, so it can be found but names no
    // filter.
    rt::WorkArea& f = s.createTable(dir.file("VX_FILTERS.dbf"), {{"name", 'C', 28}});
    f.appendBlank();
    // The label sheet test finds its edge picture in this copy. The copy throws when the source
    // folder is missing, which fails the test before its body runs.
    std::filesystem::copy(std::filesystem::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS", dir.file("BMPS"));
    // Price stands in the list twice, as a Sum and as a Count, so five dictionary rows give six
    // columns. Tests refer to columns by their place here: column 3 is the Sum and column 6 the
    // Count.
    items({{"Make"}, {"Model"}, {"Price", "Sum"}, {"Qty"}, {"Sold On"}, {"Price", "Count"}});
  }

  // The dictionary with headings and samples for the page.
  void sampled() {
    // Builds one dictionary row; the field name serves for two of dictionaryItem's arguments. An
    // item with a one-line heading leaves hdr1 empty and puts its text in hdr2, as Model and Qty
    // do, so hdr2 is filled for each item and is the line the report page test looks up for all
    // six columns.
    auto item = [](const char* name, const char* field, const char* hdr1, const char* hdr2, const char* sample,
                   const char* just, double width) {
      return dictionaryItem(name, field, "SALES", width, "C", field, "",
                            {{"rdi_hdr1", txt(hdr1)},
                             {"rdi_hdr2", txt(hdr2)},
                             {"rdi_sample", Value::memo(sample)},
                             {"rdi_hdjust", txt(just)},
                             {"rdi_fltval", yes(true)}});
    };
    open("winitems.dbf", "Rpt_Ditem", systables::dataItemTable(), "rdi_name",
         {item("Make", "carmake", "Car", "Make", "Toyota", "L", 12),
          item("Model", "model", "", "Model", "Corolla 1.8 GLi", "L", 20),
          item("Price", "price", "Unit", "Price", "12,345.00", "R", 10),
          item("Qty", "qty", "", "Qty", "3", "R", 6),
          item("Sold On", "soldon", "Date", "Sold", "12/27/26", "C", 8)});
  }

  // The counting function answers 42 whatever its two arguments are. That makes the figure
  // recognisable on the page: the sixth column, the Count of Price, has to show "42".
  std::shared_ptr<RequestEditorForm> logic() {
    return std::make_shared<RequestEditorForm>([](int, int) { return 42; });
  }
  // The window made by class name, as a plug-in or a site's program makes it.
  std::shared_ptr<ui::DialogForm> made(std::shared_ptr<RequestEditorForm> l) {
    // The logic object travels as the first constructor argument, wrapped in a Value. The cast
    // gives null when the class makes something other than a dialog form, so callers check the
    // result before using it.
    shell::ObjectArgs args{rt::Value::object(std::move(l))};
    return std::dynamic_pointer_cast<ui::DialogForm>(shell::makeForm("vxreqedt_rdf", shell::kFormsLibrary, args));
  }
  // One showing of the window with `play` acting on it.
  void visit(std::function<void(vxreqedt&)> play) {
    // A failed assertion here leaves only visit(), not the test that called it: `play` never runs
    // and the test goes on to its own checks. The local pointer keeps the form alive until
    // showModal() has returned.
    auto form = made(logic());
    ASSERT_TRUE(form);
    visitModal<vxreqedt>([&] { form->showModal(); }, play);
  }
  // Looks a control up by object name anywhere below the classic page and gives null when the name
  // is missing or the type differs. The page pointer is null when the window was made with
  // rq_wizard on, so this is for the classic editor only. The page replaces controls when it
  // redraws, so look them up again afterwards and don't keep the pointer.
  template <class W = QWidget>
  static W* child(vxreqedt& w, const char* name) {
    return w.sprReqEdt->findChild<W*>(name);
  }

  // Shared with the table of the session under test, so a test can see afterwards whether the
  // window put up a message.
  std::shared_ptr<MessageRecordingHost> screen;
};

// Follows a verb through both halves of its way. The click closes the window and leaves the verb
// in ed_optbtn; edt_button() takes no argument and finds it there. For cmdDataItems that means
// "FIELD" is stored, the editor closes, and the dispatcher then opens a vxreqfld, which the test
// cancels.
TEST_F(RequestEditorWindowTest, MadeByClassNameItsButtonsHandTheirVerbsToTheDispatcher) {
  auto form = made(logic());
  ASSERT_TRUE(form);
  auto* w = dynamic_cast<vxreqedt*>(form->dialog());
  ASSERT_TRUE(w);
  EXPECT_EQ(w->windowTitle().toStdString(), "Request Editor");
  EXPECT_TRUE(w->sprReqEdt->cboViews->ldisableinrequest) << "the page is the customised sprreqedt_rdf";
  EXPECT_EQ(w->sprReqEdt->cmdSortGroup->text().toStdString(), "Sort + &Group...");

  // Data Items... opens the Data Items window, Sort + Group... the Sort Options window.
  struct Case {
    const char* button;
    const char* verb;
    // Arranges for the expected window to be cancelled once it is up. It has to be called before
    // the dispatcher, which does not return while that window is open.
    std::function<void()> expectWindow;
  } cases[] = {
      {"cmdDataItems", "FIELD",
       [] {
         ui::testing::whenModalIs<windows::vxreqfld>(
             [](windows::vxreqfld& opened) { opened.sprReqFld->cmdCancel->click(); });
       }},
      {"cmdSortGroup", "SORT",
       [] {
         ui::testing::whenModalIs<windows::vxreqsrt>(
             [](windows::vxreqsrt& opened) { opened.sprReqSrt->cmdCancel->click(); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    set("rq_noclose", yes(false));
    visit([&](vxreqedt& w) { child<QPushButton>(w, c.button)->click(); });
    EXPECT_EQ(values.text("ed_optbtn"), c.verb);
    EXPECT_TRUE(values.flag("rq_noclose"));
    // Both watchers are set before edt_button() because it blocks in the modal window. The first
    // only notes that some modal window appeared; the second closes it, provided it has the
    // expected type.
    bool shown = false;
    ui::testing::whenModal([&](QWidget* w) { shown = w != nullptr; });
    c.expectWindow();
    set("rq_noclose", yes(false));
    edt_button();
    // Lets events still queued run while `shown` is in scope, since the watcher holds a reference
    // to it.
    QApplication::processEvents();
    EXPECT_TRUE(shown) << "the dispatcher opened the page's window";
  }
}

// The way out does not decide the verb; unsaved changes do. With ed_change on, both the button and
// the close box leave "CANCEL"; with it off, they and Esc leave "DONE".
TEST_F(RequestEditorWindowTest, CloseTheCloseBoxEscAndComments) {
  struct Case {
    const char* how;
    bool changed;
    const char* verb;
  } cases[] = {{"Close", true, "CANCEL"},    {"Close", false, "DONE"}, {"close box", true, "CANCEL"},
               {"close box", false, "DONE"}, {"Esc", false, "DONE"}};
  // All three settings are written anew in each round and before the window is made, so a verb
  // left by the previous case cannot satisfy the check and the button gets its caption from the
  // right state.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + (c.changed ? " with changes" : ""));
    set("ed_change", yes(c.changed)), set("ed_optbtn", txt("")), set("rq_noclose", yes(false));
    visit([&](vxreqedt& w) {
      EXPECT_EQ(w.sprReqEdt->cmdClose->text().toStdString(), c.changed ? "Cancel" : "Close");
      const std::string how = c.how;
      if (how == "Close")
        w.sprReqEdt->cmdClose->click();
      else if (how == "Esc")
        key(w, Qt::Key_Escape);
      else
        w.close();
    });
    EXPECT_EQ(values.text("ed_optbtn"), c.verb);
    // This is what sets an exit apart from a handed-over verb: Data Items and Sort + Group leave
    // the flag on, while closing leaves it off.
    EXPECT_FALSE(values.flag("rq_noclose"));
  }

  // Comments opens the comment window on the request's notes and the editor stays open.
  std::string comments;
  visit([&](vxreqedt& w) {
    // The comment window is modal, so the click on Comments returns only after this callback has
    // rejected it. The title is copied out because the window is gone by the time it is checked.
    ui::testing::whenModalIs<MemoWindow>([&](MemoWindow& memo) {
      comments = memo.windowTitle().toStdString();
      memo.reject();
    });
    w.sprReqEdt->cmdComments->click();
    EXPECT_TRUE(w.isVisible());
    // Comments does not end the editor's own modal loop, so the visit needs this click to finish.
    w.sprReqEdt->cmdClose->click();
  });
  EXPECT_NE(comments.find("Comments for Request CARS"), std::string::npos) << comments;
}

TEST_F(RequestEditorWindowTest, FromTheKeyboard) {
  items({});  // the view can still be chosen
  visit([](vxreqedt& w) {
    sprreqedt& p = *w.sprReqEdt;
    // Tab goes through the name, the description, the view and the buttons.
    ASSERT_TRUE(tabTo(w, p.txtName));
    key(w, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), p.txtDescription);
    key(w, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), p.cboViews) << "the view list is shown with views";
    key(w, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), p.cmdDataItems);
    // Every button by its access key; Space presses the one with the focus.
    const std::pair<ui::vxcmdbtn*, Qt::Key> keys[] = {
        {p.cmdDataItems, Qt::Key_D}, {p.cmdFilters, Qt::Key_F}, {p.cmdSortGroup, Qt::Key_G}, {p.cmdOutput, Qt::Key_O},
        {p.cmdJoins, Qt::Key_J},     {p.cmdComments, Qt::Key_C}, {p.cmdRun, Qt::Key_R},       {p.cmdPreview, Qt::Key_I},
        {p.cmdSave, Qt::Key_E},      {p.cmdSaveas, Qt::Key_A}};
    for (const auto& [b, k] : keys) EXPECT_EQ(b->shortcut(), QKeySequence(Qt::ALT | k)) << b->objectName().toStdString();
    // Comparing shortcuts moves no focus, so it is still on Data Items after the Tab above. Space
    // therefore presses that button, which ends the visit and leaves "FIELD".
    key(w, Qt::Key_Space);
  });
  EXPECT_EQ(values.text("ed_optbtn"), "FIELD");
}

TEST_F(RequestEditorWindowTest, TheNameAndDescriptionBoxes) {
  set("vx_seclvl", txt("*"));
  visit([this](vxreqedt& w) {
    sprreqedt& p = *w.sprReqEdt;
    // The text is kept, not the label, because the label may be replaced when the page is redrawn.
    // It is compared below with a freshly found one.
    const QString count = child<QLabel>(w, "lblgui_mock6")->text();
    EXPECT_EQ(count.toStdString(), "42");
    // A name that breaks the rules keeps the focus, with its message.
    p.txtName->setFocus();
    p.txtName->selectAll();
    typeInto(*p.txtName, "9LIVES");
    key(w, Qt::Key_Tab);
    // Queued events are handled first, so the check sees where the focus has settled after the
    // name was refused.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), p.txtName);
    EXPECT_FALSE(screen->messages.empty());
    EXPECT_TRUE(p.cmdSave->isEnabled()) << "the request counts as changed";
    EXPECT_EQ(p.cmdClose->text().toStdString(), "Cancel");

    // The description redraws the title line; the columns stay as drawn.
    p.txtName->setText("TRUCKS");
    set("rq_name", txt("TRUCKS"));
    // The box and rq_name hold an accepted name before the focus moves on. With 9LIVES still in
    // the box, leaving it would bring the focus back and the description could not be typed.
    p.txtDescription->setFocus();
    p.txtDescription->selectAll();
    typeInto(*p.txtDescription, "Trucks sold");
    key(w, Qt::Key_Tab);
    EXPECT_EQ(child<QLabel>(w, "lblDesc")->text().toStdString(), "Trucks sold");
    EXPECT_EQ(child<QLabel>(w, "lblgui_mock6")->text(), count);
    // findChild would return one label even if an old one lay beneath it, so the labels are
    // counted.
    EXPECT_EQ(w.sprReqEdt->findChildren<QLabel*>("lblDesc").size(), 1) << "each control replaces its namesake";
    p.cmdClose->click();
  });
}

// The window is built but not run, so everything checked here comes from the constructor and the
// activation event. The request, its filters and its sorts must all be in place before that.
TEST_F(RequestEditorWindowTest, TheReportPageOnASampleRequestAndItsPicture) {
  set("rq_desc", txt("Cars sold by make and model"));
  set("ed_change", yes(true));
  set("out_sendto", txt("Screen"));
  filters({{"Make", "Equal To", "Toyota"}, {"", "OR"}, {"Price", "Greater Than", "10000"}});
  set("gf_uparrow", txt("\xE2\x86\x91"));
  sorts({{"Make", "Make", true}, {"Model", "Model"}});
  shell::ObjectArgs none;
  vxreqedt w(logic(), none);
  sprreqedt& p = *w.sprReqEdt;
  // isVisible() is false for any control of a window that has not been shown. isVisibleTo() tells
  // instead whether the control would appear along with the window.
  EXPECT_TRUE(p.shpPage->isVisibleTo(&w));
  EXPECT_FALSE(p.shplblBack->isVisibleTo(&w));
  // Every column inside the page.
  const QRect page = p.shpPage->geometry();
  // The names are made from the heading line and the column number, lblgui_hdr21 to lblgui_hdr26.
  // Only the top left corner of each heading is tested, so a last column may run over the right
  // edge of the page.
  for (int n = 1; n <= 6; ++n) {
    auto* heading = child<QLabel>(w, ("lblgui_hdr2" + std::to_string(n)).c_str());
    ASSERT_TRUE(heading) << n;
    EXPECT_TRUE(page.contains(heading->geometry().topLeft())) << n;
  }
  EXPECT_EQ(child<QLabel>(w, "lblgui_hdr13")->text().toStdString(), "Sum of");
  EXPECT_EQ(p.lblOutputDesc->text().toStdString(), "Request Type is Detail");
  ui::testing::shoot(w, "classic-request-editor");

  // The form gives its controls the interface font when it is activated; the miniature keeps the faces
  // its placement measured.
  QString face;
  // Takes the last installed family that is not Arial. If it were Arial, the heading check below
  // could not tell a kept font from a replaced one. With no other family installed the name stays
  // empty and the test stops at the assertion.
  for (const QString& f : QFontDatabase::families())
    if (f.compare("Arial", Qt::CaseInsensitive) != 0) face = f;
  ASSERT_FALSE(face.isEmpty());
  set("vx_FontName", txt(face.toStdString()));
  // The event is sent by hand because the test needs the activation handling at this exact point,
  // after vx_FontName has changed.
  QEvent activated(QEvent::WindowActivate);
  QApplication::sendEvent(&w, &activated);
  EXPECT_EQ(p.cmdRun->font().family(), face);
  EXPECT_EQ(child<QLabel>(w, "lblgui_hdr21")->font().family().toStdString(), "Arial");
  EXPECT_EQ(child<QLabel>(w, "lblgui_mock1")->font().family().toStdString(), "Courier New");
}

TEST_F(RequestEditorWindowTest, ALabelRequestShowsTheLabelSheetAndItsPicture) {
  set("rq_reqtype", txt("Labels"));
  set("out_type", txt("Labels-Three across"));
  set("out_label", txt("Three across"));
  set("fld_indent", num(0));
  // The format is found by its name, so the row must carry the same "Three across" as out_label,
  // and the table must be open before the window is made.
  open("winlabels.dbf", "VX_LABELS", systables::labelTable(), "name",
       {{{"type", txt("WINDOWS")}, {"name", txt("Three across")}, {"columns", txt("3")}, {"gheight", num(10000)},
         {"gwidth", num(26250)}}});
  values.setArray("lbl_sample", {txt("Ann Smith"), txt("1 High Street"), txt("Leeds LS1 4AB")});
  shell::ObjectArgs none;
  vxreqedt w(logic(), none);
  sprreqedt& p = *w.sprReqEdt;
  EXPECT_FALSE(p.shpPage->isVisibleTo(&w));
  EXPECT_TRUE(p.shplblBack->isVisibleTo(&w));
  // Asked for as a plain QWidget, so null means that no control of that name exists, whatever its
  // type.
  EXPECT_FALSE(child(w, "lblgui_hdr11")) << "no report page";
  EXPECT_TRUE(child(w, "shpShadow"));
  EXPECT_TRUE(child(w, "shplabel1"));
  EXPECT_EQ(child<QLabel>(w, "lblsampleline1")->text().toStdString(), "Ann Smith");
  auto* edge = child<QLabel>(w, "imgRightEdge");
  ASSERT_TRUE(edge) << "found in the installation's BMPS folder";
  // The label alone proves little, as it could exist without a picture; a pixmap that is not null
  // shows that the file was read.
  EXPECT_FALSE(edge->pixmap().isNull());
  EXPECT_TRUE(screen->messages.empty());
  ui::testing::shoot(w, "classic-request-editor-labels");

  // A missing format shows the notice in place of the sample.
  set("out_label", txt("Gone"));
  // The sheet is drawn while the window is being made, so the changed format needs a second
  // window. The notice takes up two sample lines, where the first window began with "Ann Smith".
  vxreqedt notice(logic(), none);
  EXPECT_EQ(child<QLabel>(notice, "lblsampleline1")->text().toStdString(), "Label format");
  EXPECT_EQ(child<QLabel>(notice, "lblsampleline2")->text().toStdString(), "not found.");
}

// Makes each class by name alone, without a window around it. The selector is a single control and
// is only checked for being made; the four pages must also hold the frame's controls under these
// exact names.
TEST_F(RequestEditorWindowTest, TheWizardsPagesAndWelcomeAreMadeByTheirClassNames) {
  set("rq_wizard", yes(true));
  for (const char* name : {"sprreqwiz_rdf", "sprfldwiz_rdf", "sprsrtwiz_rdf", "sproutwiz_rdf", "cbowizardselector_rdf"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<QWidget> made = ui::newobjAs<QWidget>(name, "vxrdfcustctrls");
    ASSERT_TRUE(made);
    if (std::string_view(name).starts_with("cbo")) continue;
    // Every page carries the frame.
    for (const char* control : {"lblStepDesc", "imgStep", "cboSelector", "cmdNext", "cmdBack", "cmdFinish",
                                "cmdCancel", "cmdPreview", "cmdHelp"})
      EXPECT_TRUE(made->findChild<QWidget*>(control)) << control;
    EXPECT_EQ(made->findChild<QPushButton*>("cmdNext")->text().toStdString(), "&Next  >");
    EXPECT_EQ(made->findChild<QPushButton*>("cmdBack")->text().toStdString(), "<  &Back");
    EXPECT_EQ(made->findChild<QPushButton*>("cmdPreview")->text().toStdString(), "Pre&view...");
  }
  // The welcome window, made without a logic object, makes its own.
  shell::ObjectArgs none;
  EXPECT_TRUE(shell::makeForm("vxreqwiz_rdf", shell::kFormsLibrary, none));
}

// Two checks act on the name at different times. While it is typed, any text at all enables Next;
// on leaving the box the rules are applied and may disable it again. So "9lives" enables Next and
// loses it on Tab, while "trucks" keeps it and also opens step 2.
TEST_F(RequestEditorWindowTest, TheWizardsFirstStep) {
  set("rq_wizard", yes(true));
  set("rq_wizsav", yes(false));
  set("vx_seclvl", txt("*"));
  set("ed_new", yes(true));
  set("rq_name", txt(""));
  set("fld_cnt", num(0));
  set("out_type", txt("Report-Columns"));
  items({});
  // With rq_wizard on, the window carries the wizard page in place of the classic one, so exactly
  // one of the two page pointers is set.
  visit([this](vxreqedt& w) {
    ASSERT_TRUE(w.sprReqWiz);
    EXPECT_FALSE(w.sprReqEdt);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowCloseButtonHint);
    windows::sprreqwiz& p = *w.sprReqWiz;
    const windows::WizardFrame& f = *p.frame;
    EXPECT_EQ(f.lblStepDesc->text().toStdString(), "Specify a Name and Description for the Request");
    EXPECT_EQ(p.lblReqType->text().toStdString(), "Request Type is Detail");
    EXPECT_FALSE(p.lbldspout->text().isEmpty());
    // Fifteen places that each turn letters into capitals, which is why "9lives" is read back as
    // "9LIVES" below.
    EXPECT_EQ(p.txtName->InputMask, std::string(15, '!'));
    EXPECT_TRUE(p.cboViews->isVisibleTo(&w)) << "two views";
    // No name: nothing further.
    EXPECT_FALSE(f.cmdNext->isEnabled() || f.cmdFinish->isEnabled() || f.cmdPreview->isEnabled());
    // Rows count from zero: item(1) is step 2 and item(2) is step 3.
    auto* steps = qobject_cast<QStandardItemModel*>(f.cboSelector->model());
    ASSERT_TRUE(steps);
    EXPECT_FALSE(steps->item(1)->isEnabled());
    // A name that breaks the rules keeps Next disabled once checked.
    p.txtName->setFocus();
    typeInto(*p.txtName, "9lives");
    EXPECT_EQ(p.txtName->text().trimmed().toStdString(), "9LIVES");
    EXPECT_TRUE(f.cmdNext->isEnabled()) << "a name is there";
    key(w, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_FALSE(f.cmdNext->isEnabled());
    EXPECT_FALSE(steps->item(1)->isEnabled());
    // A good one opens the way to step 2; Finish waits for data items.
    p.txtName->setFocus();
    p.txtName->selectAll();
    typeInto(*p.txtName, "trucks");
    key(w, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(f.cmdNext->isEnabled());
    EXPECT_TRUE(steps->item(1)->isEnabled());
    EXPECT_FALSE(steps->item(2)->isEnabled());
    EXPECT_FALSE(f.cmdFinish->isEnabled());
    // The window cannot be closed by the window system, nor moved.
    const QPoint at = w.pos();
    w.close();
    EXPECT_TRUE(w.isVisible());
    w.move(at + QPoint(40, 40));
    QApplication::processEvents();
    EXPECT_EQ(w.pos(), at);
    ui::testing::shoot(w, "wizard-step1");
    f.cmdNext->click();
  });
  // The stored name can carry trailing blanks, so it is trimmed before it is compared.
  EXPECT_EQ(std::string(rt::chars::trim(values.text("rq_name"))), "TRUCKS");
  EXPECT_EQ(values.text("ed_optbtn"), "FIELD");

  // Back goes to the welcome window; without views the list is not shown.
  set("rq_viewcnt", num(0));
  visit([](vxreqedt& w) {
    EXPECT_FALSE(w.sprReqWiz->cboViews->isVisibleTo(&w));
    EXPECT_FALSE(w.sprReqWiz->lblView->isVisibleTo(&w));
    w.sprReqWiz->frame->cmdBack->click();
  });
  EXPECT_EQ(values.text("ed_optbtn"), "WIZARD WELCOME");
}

// Each round starts with "WIZARD WELCOME", the verb that Back on step 1 leaves, and no way out may
// let it stand. Next clears it to an empty text; Cancel, Esc and the close box all turn it into
// "CANCEL".
TEST_F(RequestEditorWindowTest, TheWelcomeWindowAlwaysLeavesANewVerb) {
  set("rq_wizard", yes(true));
  struct Case {
    const char* how;
    const char* verb;
  } cases[] = {{"Next", ""}, {"Cancel", "CANCEL"}, {"Esc", "CANCEL"}, {"close box", "CANCEL"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    set("ed_optbtn", txt("WIZARD WELCOME"));
    shell::ObjectArgs none;
    auto form = shell::makeForm("vxreqwiz_rdf", shell::kFormsLibrary, none);
    ASSERT_TRUE(form);
    // The form is made anew for each case and runs modally here, so each branch has to end in
    // something that closes it, or the call would not return.
    visitModal<windows::vxreqwiz>([&] { form->showModal(); }, [&](windows::vxreqwiz& w) {
      EXPECT_EQ(w.windowTitle().toStdString(), "Request Wizard");
      EXPECT_NE(w.lblWelcome->text().toStdString().find("Detail Request in 5 steps"), std::string::npos);
      if (std::string(c.how) == "Next") {
        ui::testing::shoot(w, "wizard-welcome");
        w.cmdNext->click();
      } else if (std::string(c.how) == "Cancel") {
        w.cmdCancel->click();
      } else if (std::string(c.how) == "Esc") {
        key(w, Qt::Key_Escape);
      } else {
        w.close();
      }
    });
    EXPECT_EQ(values.text("ed_optbtn"), c.verb);
  }
}

}  // namespace
}  // namespace editor
