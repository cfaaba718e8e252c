// The character viewer's window offscreen: the text in the output font, read-only for a user who may
// not edit it, the six buttons with their help numbers, the focus on Close, and Ctrl+W closing the
// viewer. With KV_SCREENSHOTS a picture of it over a character report of the sample models.

#include "output/vxoutmgrwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "../reports/builder.h"
#include "../runtime/table/tempdir.h"
#include "outputapp.h"
#include "reports/command.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/values.h"

namespace output {
namespace {

using rt::Value;

// A character report of the sample models (make, model, body, fuel, price) written as text.
std::string modelsReport(const std::string& folder) {
  // Short form of a field definition; the decimals are 0 unless given.
  auto f = [](const char* name, char type, int width, int dec = 0) {
    rt::FieldDef d;
    d.name = name, d.type = type, d.width = width, d.decimals = dec;
    return d;
  };
  rt::WorkArea& a = rt::session().createCursor(
      "models", {f("MAKE", 'C', 6), f("MODEL", 'C', 20), f("BODY", 'C', 12), f("FUEL", 'C', 10), f("PRICE", 'N', 8)});
  std::ifstream in(std::string(KV_SOURCE_DIR) + "/data/sample/models.csv");
  std::string line;
  // The first line holds the column names and is skipped.
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream s(line);
    // A plain split at commas, which is enough as long as the sample has no quoted fields.
    for (std::string c; std::getline(s, c, ',');) cols.push_back(c);
    // The price is the sixth column, so a shorter line, such as an empty one, is left out. The
    // first column is not used.
    if (cols.size() < 6) continue;
    a.appendBlank();
    a.replace("MAKE", Value::text(cols[1])), a.replace("MODEL", Value::text(cols[2]));
    a.replace("BODY", Value::text(cols[3])), a.replace("FUEL", Value::text(cols[4]));
    a.replace("PRICE", Value::number(std::stod(cols[5]), 8, 0));
  }
  // Appending leaves the last row current. The report has to begin at the first one.
  a.goTop();
  rpt::testing::Builder b(rpt::Layout::Kind::Report, "DOS");
  b.band(rpt::band::PageHeader, 3);
  b.band(rpt::band::Detail, 1);
  b.text(0, "Models and list prices", 0, 0, 30);
  // The headings line up with the fields below by character position: Model at 7, Body at 28, Fuel
  // at 41 and Price at 54. The last field is 8 wide, which gives the 62 of the whole line.
  b.text(0, "Make   Model                Body         Fuel         Price", 2, 0, 62);
  b.field(1, "MAKE", 0, 0, 6);
  b.field(1, "MODEL", 0, 7, 20);
  b.field(1, "BODY", 0, 28, 12);
  b.field(1, "FUEL", 0, 41, 10);
  // STR pads the number to 8 characters, so the prices are aligned on the right.
  b.field(1, "STR(PRICE, 8)", 0, 54, 8);
  const std::string layout = folder + "/models.frx";
  // The report command takes a layout by its file, so the built one is saved before the run.
  b.layout().save(layout);
  rpt::ReportCommand c;
  c.layout = layout;
  c.target = rpt::ReportCommand::Target::File;
  c.file = folder + "/MODELS.TXT";
  rpt::run(c);
  return c.file;
}

TEST(CharacterViewerWindow, ShowsTheTextOverItsButtonsAndClosesOnCtrlW) {
  // Qt needs its application object before the first widget is made.
  testing::app();
  rt::TestRuntime t;
  t->setHost(std::make_shared<rt::ScriptedHost>());
  rt::testing::TempDir dir;
  const std::string file = modelsReport(dir.path());
  shell::setSetting("opm_file", Value::text(file));
  shell::setSetting("opm_edit", Value::logical(false));
  shell::setSetting("opm_dflt", Value::text("D"));
  shell::setSetting("opm_frx", Value::text(dir.path() + "/models.frx"));
  shell::setSetting("pf_outsize", Value::number(16));
  shell::setSetting("pf_outfont", Value::text("DejaVu Sans Mono"));

  auto owned = std::make_unique<frmvxoutmgr>();
  // The viewer takes ownership in the next statement. The plain pointer stays usable for as long
  // as the viewer lives.
  frmvxoutmgr* w = owned.get();
  OutputViewer viewer(std::move(owned));
  // Fills the window without waiting for the user, so its state can be checked here before run()
  // is called below.
  viewer.start();
  EXPECT_TRUE(w->text->toPlainText().startsWith("Models and list prices"));
  EXPECT_TRUE(w->text->isReadOnly()) << "a user without the edit right only scrolls";
  EXPECT_EQ(w->text->font().pointSizeF(), 16);
  const char* captions[] = {"&Zoom...", "P&rint", "&Scroll", "&Copy to Disk", "&Edit Layout", "&Close"};
  const int helps[] = {438, 433, 431, 435, 437, 436};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(w->buttons[i]->text(), captions[i]);
    EXPECT_EQ(w->buttons[i]->property("vxhelpno").toInt(), helps[i]);
  }
  EXPECT_FALSE(w->buttons[4]->isEnabled()) << "the request's row is not locked";
  EXPECT_TRUE(w->buttons[5]->isDefault());
  EXPECT_EQ(w->focusWidget(), w->buttons[5]) << "\"D\" puts the focus on Close";

  // Runs only when the variable names a folder. The text is shown again in 11 points, after the
  // checks on the 16 point font are done.
  if (const char* shot = std::getenv("KV_SCREENSHOTS")) {
    shell::setSetting("pf_outsize", Value::number(11));
    w->showText(file, false, outputFont());
    w->setGeometry(0, 0, 900, 520);
    w->show();
    // Layout and painting happen through events, so some rounds are processed before the screen is
    // grabbed.
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 900, 520).save(QString(shot) + "/character-viewer.png");
  }

  // Ctrl+W on the bar ends the viewer; should it not, the second call ends it and the test fails.
  bool stillOpen = false;
  // The timers fire once run() processes events, in the order they were started. Emitting the
  // shortcut's signal directly works without the window having the keyboard focus.
  QTimer::singleShot(0, w, [w] {
    for (QShortcut* s : w->findChildren<QShortcut*>())
      if (s->key() == QKeySequence(Qt::CTRL | Qt::Key_W)) emit s->activated();
  });
  QTimer::singleShot(0, w, [w, &stillOpen] {
    // A window still visible here was not closed by the shortcut. It is ended by hand, as run()
    // would otherwise never return.
    stillOpen = w->isVisible();
    if (stillOpen) w->end();
  });
  w->run();
  EXPECT_FALSE(stillOpen);
  EXPECT_FALSE(w->isVisible());
}

// Scrolling: the hint over the bar while the text is open, Esc ends it, and the buttons come back.
TEST(CharacterViewerWindow, ScrollShowsTheHintUntilEsc) {
  testing::app();
  rt::TestRuntime t;
  t->setHost(std::make_shared<rt::ScriptedHost>());
  rt::testing::TempDir dir;
  const std::string file = dir.file("OUT.TXT");
  std::ofstream(file) << "one\ntwo\n";
  shell::setSetting("opm_file", Value::text(file));
  shell::setSetting("opm_edit", Value::logical(false));
  auto owned = std::make_unique<frmvxoutmgr>();
  frmvxoutmgr* w = owned.get();
  OutputViewer viewer(std::move(owned));
  viewer.start();
  bool hinted = false;
  // The scroll action blocks until the text is closed, so the check and the Esc key have to come
  // from a timer that fires while it waits.
  QTimer::singleShot(0, w, [w, &hinted] {
    // isHidden() is asked instead of isVisible() because a child of a window that is not on the
    // screen is never visible, while an explicit hide still shows.
    hinted = !w->hint->isHidden() && w->hint->text() == "<Ctrl-W> / <Esc> when Finished" && w->buttons[0]->isHidden();
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Delivered at once, so the event may live on the stack.
    QApplication::sendEvent(w->text, &esc);
  });
  viewer.button("SCROLL");
  EXPECT_TRUE(hinted);
  // Back in the test, the scroll action is over: the hint and the buttons must have changed places
  // again.
  EXPECT_TRUE(w->hint->isHidden());
  EXPECT_FALSE(w->buttons[0]->isHidden());
  EXPECT_TRUE(w->textOpen()) << "the text is shown again";
}

}  // namespace
}  // namespace output
