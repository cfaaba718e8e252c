// The layout path, file pick and file name windows offscreen: what they show, the keyboard, and the file
// name window reached through the output module's call by its class name.

#include "editor/filewindows.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "output/charprint.h"
#include "shell/newobj.h"
#include "shell/values.h"
#include "ui/qthost.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using rt::Value;

// Pairs a logic object with its window in the first two tests, acts on the window and reads the
// outcome from the logic. The third test enters through the output module and reaches the window
// only inside a modal handler. Each test runs with the temporary folder as the current directory,
// because the last expected path is built from it.
class FileWindows : public shell::testing::ShellFixture {
 protected:
  FileWindows() {
    fs::create_directories(dir.file("reports/sub"));
    fs::current_path(dir.path());
  }
  ~FileWindows() override { fs::current_path(back); }
  static void press(QWidget* w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
  }
  QApplication& app = ui::testing::offscreenApp();
  // Member initialisers run before the constructor body, so this holds the directory from before
  // the switch.
  fs::path back = fs::current_path();
  shell::ObjectArgs none;
};

TEST_F(FileWindows, LayoutPathShowsTheOptionsPath) {
  auto logic = std::make_shared<LayoutPathForm>(PathPlace{dir.file("reports/sub/SALES.FRX"), dir.path(), dir.file("reports/")},
                                                "Save Layout with:");
  windows::vxfrmpth w(logic, none);
  EXPECT_EQ(w.windowTitle(), "Layout Path");
  EXPECT_TRUE(w.relativeOption()->isChecked());
  EXPECT_EQ(w.pathBox()->text(), "reports/sub/SALES.FRX");
  w.fullOption()->click();
  EXPECT_EQ(w.pathBox()->text().toStdString(), dir.file("reports/sub/SALES.FRX"));
  // A path is on show when Esc arrives, so the empty result below shows that cancelling drops it.
  w.relativeOption()->click();
  w.show();
  ui::testing::shoot(w, "layout-path");
  press(&w, Qt::Key_Escape);
  EXPECT_EQ(logic->answer(), "Cancel");
  EXPECT_EQ(logic->result(), "");
}

TEST_F(FileWindows, FilePickEnterChoosesTheRow) {
  auto logic = std::make_shared<FilePickForm>("Choose a layout:", std::vector<std::string>{"A.FRX", "B.FRX"}, dir.path());
  windows::vxgetfil w(logic, none);
  w.show();
  // Rows count from 0, so this is B.FRX, and the result is that name joined to the form's folder.
  w.list()->setCurrentRow(1);
  press(w.list(), Qt::Key_Return);
  EXPECT_EQ(logic->result(), dir.file("B.FRX"));
  EXPECT_FALSE(w.isVisible());
}

TEST_F(FileWindows, FileNameThroughTheOutputCall) {
  dir.write("OLD.FRX", "");
  auto qt = std::make_shared<ui::QtHost>();
  t->setHost(qt);
  auto& libraries = rt::current().get<shell::LoadedLibraries>();
  libraries.load("VXFORMSRDF");
  libraries.load("VXFORMS");
  std::string seen;
  // Registered before the call below, because vxputfil returns the path only after the window has
  // been answered.
  ui::testing::whenModal([&seen](QWidget* top) {
    auto* w = dynamic_cast<windows::vxputfil*>(top);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->list()->count(), 1);
    w->nameBox()->setText("");
    // Save with no name: the message (closed at once), and the window stays open.
    ui::testing::whenModal([](QWidget* box) {
      if (box) box->close();
    });
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text() == "&Save") b->click();
    seen = w->isVisible() ? "open" : "closed";
    // The folder part is dropped, the space becomes an underscore, the name goes to upper case and
    // the FRX from the call is added, which gives JAN_SUM.FRX in the current directory.
    w->nameBox()->setText("../jan sum");
    press(w->nameBox(), Qt::Key_Return);
  });
  const std::string path = output::vxputfil("Save layout as:", "", "FRX");
  EXPECT_EQ(seen, "open");
  EXPECT_EQ(path, (fs::current_path() / "JAN_SUM.FRX").string());
}

}  // namespace
}  // namespace editor
