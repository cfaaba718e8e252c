/*
 * Exercises QtHost and MainScreen with real Qt widgets on an offscreen application. A modal host
 * call blocks in its own event loop, so a test first queues an action, through whenShown or a zero
 * timer, and then makes the call; the action runs inside that loop, inspects the dialog and closes
 * it, and the answer is checked once the call returns. Time-outs go through a scheduler that
 * Fixture replaces, so no test waits for real seconds. Windows that do not block, such as the
 * progress window, are driven directly.
 */
#include "ui/qthost.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <filesystem>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "ui/mainscreen.h"
#include "uitest.h"

namespace ui {
namespace {

QApplication& app() { return testing::offscreenApp(); }

// A host whose time-outs fire as soon as the dialog runs, and which remembers how long they were.
struct Fixture {
  Fixture() {
    // The lambda keeps `this`, so a Fixture must stay where it was built. Passing the context to
    // the timer means a time-out is dropped if its dialog is destroyed first. With fireTimeouts
    // off the length is still recorded, but nothing fires and the test has to answer the dialog
    // itself.
    host.setScheduler([this](int64_t ms, QObject* context, std::function<void()> fire) {
      requested.push_back(ms);
      if (fireTimeouts) QTimer::singleShot(0, context, std::move(fire));
    });
  }
  // Members are built in the order they are declared: the application has to exist before the
  // host, which may need it for widgets and fonts.
  QApplication& qapp = app();
  QtHost host;
  std::vector<int64_t> requested;
  bool fireTimeouts = true;
};

// Runs `act` on the modal dialog of type T once it is up.
template <class T>
void whenShown(std::function<void(T*)> act) {
  // Must be queued before the call that opens the dialog, since that call does not return until
  // the dialog closes. `act` is copied because whenShown has returned by the time the timer runs;
  // locals the action captures by reference are still alive, as the test is blocked in the host
  // call.
  QTimer::singleShot(0, [act] {
    T* w = qobject_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(w, nullptr) << "no dialog is up";
    act(w);
  });
}

QStringList texts(const QList<QAbstractButton*>& buttons) {
  QStringList out;
  for (QAbstractButton* b : buttons) out << b->text();
  return out;
}

// defaultButton counts from 1 in the order the buttons are shown, so 2 is No here.
rt::MessageRequest ync(int64_t timeoutMs, int defaultButton) {
  rt::MessageRequest r;
  r.text = "Save the changes?";
  r.title = "Kelvane!";
  r.buttons = rt::Buttons::YesNoCancel;
  r.defaultButton = defaultButton;
  r.icon = rt::Icon::Question;
  r.timeoutMs = timeoutMs;
  return r;
}

TEST(QtHost, YesNoCancelWithTimeOutReturnsItsDefaultWhenTheTimerFires) {
  Fixture f;
  rt::MessageAnswer a = f.host.messageBox(ync(2000, 2));
  // The full 2000 ms must reach the scheduler even though the fixture fires at once.
  EXPECT_EQ(f.requested, std::vector<int64_t>{2000});
  EXPECT_TRUE(a.timedOut);
  EXPECT_EQ(a.button, 2);
  EXPECT_EQ(a.caption, "No");
}

TEST(QtHost, MessageBoxShowsItsButtonsInOrderWithTheirDefaultAndEsc) {
  Fixture f;
  f.fireTimeouts = false;
  rt::MessageRequest r = ync(0, 2);
  // The same default of 2 now means Yes, because the order is No, Yes, Cancel. This shows that the
  // default goes by position and not by meaning.
  r.buttons = rt::Buttons::NoYesCancel;
  QStringList shown;
  QString defaultText, escText, title;
  whenShown<QMessageBox>([&](QMessageBox* box) {
    shown = texts(box->buttons());
    defaultText = box->defaultButton()->text();
    escText = box->escapeButton()->text();
    title = box->windowTitle();
    // Qt's list counts from 0 and the answer from 1: at(1) is Yes and comes back as button 2.
    box->buttons().at(1)->click();
  });
  rt::MessageAnswer a = f.host.messageBox(r);
  EXPECT_EQ(shown, (QStringList{"No", "Yes", "Cancel"}));
  EXPECT_EQ(defaultText, "Yes");
  EXPECT_EQ(escText, "Cancel");
  EXPECT_EQ(title, "Kelvane!");
  EXPECT_FALSE(a.timedOut);
  EXPECT_EQ(a.button, 2);
  EXPECT_EQ(a.caption, "Yes");
  EXPECT_TRUE(f.requested.empty()) << "no time-out, no timer";
}

TEST(QtHost, EscPressesCancelAndNothingOnAYesNoBox) {
  Fixture f;
  auto pressEsc = [](QMessageBox* box) {
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(box, &esc);
  };
  rt::MessageRequest r = ync(0, 1);
  r.buttons = rt::Buttons::RetryCancel;
  whenShown<QMessageBox>(pressEsc);
  EXPECT_EQ(f.host.messageBox(r).caption, "Cancel");

  r.buttons = rt::Buttons::YesNo;
  bool stillUp = false;
  whenShown<QMessageBox>([&](QMessageBox* box) {
    pressEsc(box);
    // Gives a close caused by Esc the chance to take effect before visibility is read. The box is
    // then answered with No, or messageBox would never return.
    QCoreApplication::processEvents();
    stillUp = box->isVisible();
    box->buttons().at(1)->click();
  });
  EXPECT_EQ(f.host.messageBox(r).caption, "No");
  EXPECT_TRUE(stillUp) << "Esc does not answer a Yes/No question";
}

TEST(QtHost, CustomCaptionsWithAccessKeysAndTheCheckBox) {
  Fixture f;
  rt::MessageRequest r;
  r.buttons = rt::Buttons::Custom;
  // The "\\<" before a letter marks its access key and becomes Qt's "&"; a caption without the
  // mark, like the last, passes unchanged.
  r.captions = {"\\<Yes", "Yes to \\<All", "\\<No", "No to All"};
  r.checkBox = "Do not prompt again";
  QStringList shown;
  whenShown<QMessageBox>([&](QMessageBox* box) {
    shown = texts(box->buttons());
    box->checkBox()->setChecked(true);
    box->buttons().at(3)->click();
  });
  rt::MessageAnswer a = f.host.messageBox(r);
  EXPECT_EQ(shown, (QStringList{"&Yes", "Yes to &All", "&No", "No to All"}));
  EXPECT_EQ(a.button, 4);
  EXPECT_EQ(a.caption, "No to All");
  EXPECT_TRUE(a.checked);
}

TEST(QtHost, InputBoxTimesOutOrTakesTheEditedText) {
  Fixture f;
  // The last field is the text answered on a time-out. The three outcomes stay distinct: a
  // time-out gives "(none)" with timedOut set, accepting gives the edited text with ok set, and
  // cancelling gives an empty text with neither flag set.
  rt::InputRequest r{"Enter email address", "Export", "", 3000, "(none)"};
  rt::InputAnswer a = f.host.inputBox(r);
  EXPECT_TRUE(a.timedOut);
  EXPECT_EQ(a.text, "(none)");

  f.fireTimeouts = false;
  whenShown<QInputDialog>([](QInputDialog* d) {
    d->setTextValue("sales@example.org");
    d->accept();
  });
  a = f.host.inputBox(r);
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.text, "sales@example.org");
  whenShown<QInputDialog>([](QInputDialog* d) { d->reject(); });
  a = f.host.inputBox(r);
  EXPECT_FALSE(a.ok);
  EXPECT_FALSE(a.timedOut);
  EXPECT_EQ(a.text, "");
}

TEST(QtHost, SaveDialogAddsTheFirstExtension) {
  Fixture f;
  // mkdtemp writes the generated name over the X's, so this has to be a writable array and not a
  // pointer to a literal.
  char dir[] = "/tmp/kv_ui_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  rt::FileRequest r;
  r.title = "Save Batch to:";
  r.folder = dir;
  r.extensions = {"DBF"};
  QString title;
  QStringList filters;
  whenShown<QFileDialog>([&](QFileDialog* d) {
    title = d->windowTitle();
    filters = d->nameFilters();
    // Typed without an extension, so the host has to complete it: "nightly" with the first
    // extension "DBF" becomes nightly.dbf, in lower case.
    d->selectFile("nightly");
    // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(d)->accept();
  });
  auto path = f.host.putFile(r);
  EXPECT_EQ(title, "Save Batch to:");
  EXPECT_EQ(filters, (QStringList{"DBF files (*.dbf *.DBF)", "All files (*)"}));
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, std::string(dir) + "/nightly.dbf");

  whenShown<QFileDialog>([](QFileDialog* d) { d->reject(); });
  EXPECT_FALSE(f.host.getFolder(rt::FolderRequest{"Dir for output", dir}).has_value());
  std::filesystem::remove_all(dir);
}

TEST(QtHost, ProgressWindowIsOnTopWithoutTitleBarAndClosesAtAFullBar) {
  Fixture f;
  f.host.progressCreate("Loading View Sales", "");
  // The pointer is read again after the bar fills and after progressDestroy, so this test relies
  // on the window being hidden and not deleted.
  QWidget* w = f.host.progressWindow();
  ASSERT_TRUE(w->isVisible());
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  f.host.progressUpdate(33, std::string("Processing"));
  QStringList lines;
  for (QLabel* l : w->findChildren<QLabel*>()) lines << l->text();
  EXPECT_EQ(lines, (QStringList{"Loading View Sales", "Processing"}));
  EXPECT_EQ(w->findChild<QProgressBar*>()->value(), 33);
  // No text is passed this time; reaching 100 is enough to close the window, without
  // progressDestroy.
  f.host.progressUpdate(100);
  EXPECT_FALSE(w->isVisible());
  f.host.progressCreate("Again", "");
  f.host.progressDestroy();
  EXPECT_FALSE(w->isVisible());
}

TEST(QtHost, AMessageBoxDuringARunComesAboveTheProgressWindow) {
  Fixture f;
  f.fireTimeouts = false;
  f.host.progressCreate("Generating the layout", "");
  QWidget* progress = f.host.progressWindow();
  ASSERT_EQ(f.host.topWindow(), progress);
  // Starts as true so that the test fails if the action on the box never runs.
  bool progressShown = true;
  QWidget* top = nullptr;
  whenShown<QMessageBox>([&](QMessageBox* box) {
    progressShown = progress->isVisible();
    top = f.host.topWindow();
    f.host.progressUpdate(40, std::string("Bands"));  // the run goes on behind the box
    // An update arriving while the box is up must be kept without bringing the progress window
    // back, hence the second look at its visibility. The label "Bands" is checked after the box
    // has closed.
    progressShown = progressShown || progress->isVisible();
    box->buttons().at(0)->click();
  });
  rt::MessageRequest r;
  r.text = "There Are no printers installed.";
  f.host.messageBox(r);
  EXPECT_FALSE(progressShown) << "the progress window gives way to the box";
  EXPECT_NE(top, progress);
  EXPECT_TRUE(progress->isVisible()) << "and comes back when the box closes";
  EXPECT_EQ(f.host.topWindow(), progress);
  QStringList lines;
  for (QLabel* l : progress->findChildren<QLabel*>()) lines << l->text();
  EXPECT_EQ(lines, (QStringList{"Generating the layout", "Bands"})) << "with what the run said meanwhile";
  f.host.progressDestroy();
}

TEST(QtHost, DialogsBelongToTheWindowThatOpensThemWhichIsActiveAgainAfterwards) {
  Fixture f;
  f.fireTimeouts = false;
  // Declared before `form`, which execOver makes a child of this window. Locals are destroyed in
  // reverse order, so the form leaves its parent first; the other way round the parent would
  // delete an object that lives on the stack.
  QMainWindow screen;
  f.host.setMainWindow(&screen);
  screen.show();
  QDialog manager;  // a window of the program over the main screen, as the request manager is
  manager.setWindowTitle("Request Manager");
  manager.show();
  manager.activateWindow();
  // Activation arrives as an event, so the queue is run before the active window is read, here and
  // after each dialog below.
  QCoreApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), &manager);

  QWindow* transientFor = nullptr;
  whenShown<QMessageBox>([&](QMessageBox* box) {
    // Read while the box is up, when its native window exists. Stacking and ownership are separate
    // matters: the box is transient for the manager that asked, while the form below has the main
    // screen as its parent.
    transientFor = box->windowHandle()->transientParent();
    box->buttons().at(0)->click();
  });
  rt::MessageRequest question;
  question.text = "Delete the request?";
  question.buttons = rt::Buttons::YesNo;
  f.host.messageBox(question);
  QCoreApplication::processEvents();
  EXPECT_EQ(transientFor, manager.windowHandle()) << "stacked over the window that asked";
  EXPECT_EQ(QApplication::activeWindow(), &manager) << "not the empty main screen";

  // A form of the program (Find, Properties) likewise.
  QDialog form;
  form.setWindowTitle("Find Requests");
  QTimer::singleShot(0, &form, [&form] { form.accept(); });
  EXPECT_EQ(f.host.execOver(form), QDialog::Accepted);
  QCoreApplication::processEvents();
  EXPECT_EQ(form.parentWidget(), &screen) << "owned by the main screen, which outlives every window";
  EXPECT_EQ(QApplication::activeWindow(), &manager);
  // The host outlives `screen`, since `f` was declared first, so it is told to let go of the
  // window before that is destroyed.
  f.host.setMainWindow(nullptr);
}

TEST(QtHost, WaitWindowWaitsForAKeyOrItsTimeOut) {
  Fixture f;
  // The fields are the text, whether to wait for a key, the time-out in milliseconds (0 for none)
  // and an optional position.
  rt::WaitAnswer a = f.host.waitWindow(rt::WaitRequest{"Saved.", true, 2000, {}});
  EXPECT_TRUE(a.timedOut);
  EXPECT_EQ(f.requested, std::vector<int64_t>{2000});

  f.fireTimeouts = false;
  QString shown;
  // With no time-out only a key ends this wait, so the key press has to be queued before the call.
  QTimer::singleShot(0, [&] {
    QWidget* w = f.host.waitWindowWidget();
    ASSERT_NE(w, nullptr);
    shown = static_cast<QLabel*>(w)->text();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(w, &press);
  });
  a = f.host.waitWindow(rt::WaitRequest{"Press a key to go on", true, 0, rt::ScreenPosition{2, 10}});
  EXPECT_EQ(shown, "Press a key to go on");
  EXPECT_EQ(a.key, rt::key::Enter);
  EXPECT_EQ(f.host.lastKey(), rt::key::Enter);
  EXPECT_EQ(f.host.waitWindowWidget(), nullptr) << "a waiting window closes when it is answered";

  f.host.waitWindow(rt::WaitRequest{"Loading View...", false, 0, {}});
  // A QPointer turns null if the widget is deleted, so the checks below hold whether the host
  // reuses the label for the next note or replaces it.
  QPointer<QWidget> note = f.host.waitWindowWidget();
  ASSERT_NE(note, nullptr) << "a window that does not wait stays";
  f.host.waitWindow(rt::WaitRequest{"Loading Sales...", false, 0, {}});
  QWidget* now = f.host.waitWindowWidget();
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(static_cast<QLabel*>(now)->text(), "Loading Sales...") << "the next note takes its place at once";
  EXPECT_TRUE(note == now || !(note && note->isVisible())) << "one note on the screen, the latest";
  note = now;
  f.host.clearWait();
  EXPECT_EQ(f.host.waitWindowWidget(), nullptr);
  EXPECT_FALSE(note && note->isVisible()) << "off the screen before any event loop runs";

  // One that does not wait but has a time-out goes on at once and closes when its timer fires.
  f.fireTimeouts = true;
  a = f.host.waitWindow(rt::WaitRequest{"Report saved.", false, 2000, {}});
  // The call returned before its timer fired, so the answer cannot report a time-out. The note is
  // still up until processEvents lets the timer run.
  EXPECT_FALSE(a.timedOut);
  ASSERT_NE(f.host.waitWindowWidget(), nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(f.host.waitWindowWidget(), nullptr);
}

TEST(QtHost, KeysPressedOnTheMainScreenReachTheRun) {
  Fixture f;
  MainScreen screen(f.host);
  // Ctrl+W goes in first so that the typeahead holds something for Esc to discard; otherwise the
  // empty inkey() below would prove nothing.
  QKeyEvent ctrlW(QEvent::KeyPress, Qt::Key_W, Qt::ControlModifier, "\x17");
  QApplication::sendEvent(&screen, &ctrlW);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&screen, &esc);
  EXPECT_TRUE(f.host.escapePressed());
  EXPECT_EQ(f.host.lastKey(), rt::key::Esc);
  EXPECT_FALSE(f.host.escapePressed()) << "one press counts once";
  EXPECT_EQ(f.host.inkey(), rt::key::None) << "Esc took the typeahead with it";

  // A key typed into another window of the program (the request manager, shown without being modal)
  // belongs to it: the next run does not read it back as an interruption.
  QDialog manager;
  manager.show();
  for (int key : {Qt::Key_Escape, Qt::Key_R}) {
    QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_R ? Qt::ControlModifier : Qt::NoModifier);
    QApplication::sendEvent(&manager, &press);
  }
  // The earlier reads used up the Esc flag and found the typeahead empty, so anything seen here
  // could only have come from the manager's keys.
  EXPECT_FALSE(f.host.escapePressed());
  EXPECT_EQ(f.host.inkey(), rt::key::None);
}

// Navigation and function keys have no text and are coded from the key itself, while a printable
// key takes the code of its text: Shift+A gives 'A'. A modifier pressed alone gives None, so it
// does not count as a key press.
TEST(QtHost, KeyCodes) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    const char* text;
    int code;
  } cases[] = {
      {Qt::Key_Escape, Qt::NoModifier, "", rt::key::Esc},   {Qt::Key_Return, Qt::NoModifier, "\r", rt::key::Enter},
      {Qt::Key_Down, Qt::NoModifier, "", rt::key::Down},    {Qt::Key_PageDown, Qt::NoModifier, "", rt::key::PageDown},
      {Qt::Key_Insert, Qt::NoModifier, "", rt::key::Ins},   {Qt::Key_Delete, Qt::NoModifier, "", rt::key::Del},
      {Qt::Key_F1, Qt::NoModifier, "", rt::key::F1},        {Qt::Key_W, Qt::ControlModifier, "\x17", rt::key::CtrlW},
      {Qt::Key_A, Qt::ShiftModifier, "A", 'A'},             {Qt::Key_Shift, Qt::ShiftModifier, "", rt::key::None},
  };
  for (const Case& c : cases) EXPECT_EQ(keyCode(c.key, c.mods, QString::fromUtf8(c.text)), c.code) << c.key;
}

TEST(QtHost, MainScreenCarriesCaptionStatusAndTheApplicationObject) {
  Fixture f;
  rt::TestRuntime t;
  // The runtime and the screen share this host, so what goes in through rt::current() must show on
  // the widget. The fixture's own host is not used; the fixture supplies the application.
  auto host = std::make_shared<QtHost>();
  t->setHost(host);
  MainScreen screen(*host);
  EXPECT_TRUE(host->hasStatusBar());
  host->showStatusBar(false);
  EXPECT_FALSE(host->hasStatusBar());
  host->showStatusBar(true);
  rt::current().host().screen().setCaption("Kelvane! Report Writer");
  EXPECT_EQ(screen.windowTitle(), "Kelvane! Report Writer");
  rt::current().host().setStatus("Ready");
  EXPECT_EQ(screen.statusBar()->currentMessage(), "Ready");
  rt::current().host().setStatus("");
  EXPECT_EQ(screen.statusBar()->currentMessage(), "");
  // Set on the window's side and read back through the runtime, which shows that both reach the
  // same screen object.
  screen.screenObject().setProperty("oVX", rt::Value::text("the application"));
  rt::Value v;
  ASSERT_TRUE(rt::current().host().screen().getProperty("oVX", v));
  EXPECT_EQ(v.asString(), "the application");
}

// Only comparisons are made, because actual widths and heights depend on the fonts installed on
// the machine.
TEST(QtHost, FontMetricsFollowTheFont) {
  Fixture f;
  rt::Font normal{"Arial", 9, ""};
  rt::Font big{"Arial", 18, "B"};
  EXPECT_GT(f.host.averageCharWidth(normal), 0);
  EXPECT_GT(f.host.lineHeight(big), f.host.lineHeight(normal));
  EXPECT_GT(f.host.textWidth("Sales by Region", big), f.host.textWidth("Sales by Region", normal));
  EXPECT_EQ(f.host.textWidth("", normal), 0);
}

TEST(QtHost, OpeningSomethingThatIsNeitherAFileNorAnAddressFails) {
  Fixture f;
  EXPECT_FALSE(f.host.openDocument(""));
  EXPECT_FALSE(f.host.openDocument("no-such-report.pdf"));
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST(MainScreen, ClosingItIsAShutdownRequest) {
  Fixture f;
  rt::TestRuntime t;
  t->setHost(std::make_shared<rt::ScriptedHost>());
  MainScreen screen(f.host);
  screen.show();
  // close() answers false when the window refuses its close event. vx_reqmgr decides: false keeps
  // the screen open, true lets it close and leaves "QUIT" in vx_exit as the shutdown request.
  t->names().assign("vx_reqmgr", rt::Value::logical(false));
  EXPECT_FALSE(screen.close()) << "refused while the request manager is not running";
  t->names().assign("vx_reqmgr", rt::Value::logical(true));
  EXPECT_TRUE(screen.close());
  EXPECT_EQ(t->names().value("vx_exit").asString(), "QUIT");
}

}  // namespace
}  // namespace ui
