// The stylesheet editor window offscreen, made by its class name: Save writes what was typed, Cancel and
// Esc leave the file as it was.

#include "editor/stylesheetwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <fstream>
#include <sstream>

#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "editor/outputchoice.h"
#include "ui/basecontrols.h"
#include "ui/qthost.h"

namespace editor {
namespace {

// Opens the stylesheet editor on a real file in the fixture's directory, types into it and leaves
// in one of three ways. The constructor body relies on the two members below: they are initialised
// before it runs, so the application exists before the Qt host is made, and the path is known
// before the skeleton is written to it.
class StylesheetWindow : public shell::testing::ShellFixture {
 protected:
  StylesheetWindow() {
    t->setHost(std::make_shared<ui::QtHost>());
    std::ofstream(file) << skeletonStylesheet("Sales by region");
  }
  std::string read() {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  QApplication& app = ui::testing::offscreenApp();
  std::string file = dir.file("SALES.XSL");
};

TEST_F(StylesheetWindow, SaveWritesTheEditAndCancelKeepsTheFile) {
  const std::string before = read();
  struct Case {
    const char* name;
    bool save, escape;
  };
  // Save has to come last. It changes the file, and each window is expected to open with the text
  // read before the loop.
  for (const Case& k : {Case{"Cancel", false, false}, Case{"Esc", false, true}, Case{"Save", true, false}}) {
    SCOPED_TRACE(k.name);
    // Cancel and Esc leave the file unchanged, so without this flag a window that never opened
    // would pass them.
    bool seen = false;
    ui::testing::whenModalIs<windows::vxedtxsl>([&](windows::vxedtxsl& w) {
      seen = true;
      EXPECT_EQ(w.edtSheet->toPlainText().toStdString(), before);
      EXPECT_NE(w.windowTitle().toStdString().find("SALES.XSL"), std::string::npos);
      if (k.save) ui::testing::shoot(w, "stylesheet-editor");
      w.edtSheet->setPlainText(QString::fromStdString(std::string(k.name) + " typed"));
      if (k.escape) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &esc);
      } else {
        (k.save ? w.cmdSave : w.cmdCancel)->click();
      }
    });
    editStylesheet(file);
    EXPECT_TRUE(seen);
    EXPECT_EQ(read(), k.save ? "Save typed" : before);
  }
}

}  // namespace
}  // namespace editor
