// Qt's printer dialog through the host, on the printers of a CUPS daemon the test starts itself: it starts
// on the printer and settings asked for and answers what was chosen.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>

#include "../platform/privatecups.h"
#include "runtime/runtime.h"
#include "ui/qthost.h"
#include "uitest.h"

namespace ui {
namespace {

TEST(QtHostPrinterDialog, StartsOnThePrinterAndAnswersTheChoice) {
  testing::offscreenApp();
  rt::TestRuntime t;
  plat::testing::PrivateCups cups;
  ASSERT_EQ(cups.problem(), "") << "CUPS could not be started for the test";
  QtHost host;
  rt::PrinterSetup start;
  start.printer = "KvPdf";
  start.paperCode = 1, start.paperWidth = 85000, start.paperHeight = 110000;  // not the printer's A4
  start.orientation = 2;
  start.copies = 3;

  // Accepted as it came up: the printer and settings it started on.
  testing::whenModal([](QWidget* w) {
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Print Setup");
    EXPECT_EQ(w->findChild<QComboBox*>("printers")->currentText(), "KvPdf");
    testing::shoot(*w, "printer-dialog");
    static_cast<QDialog*>(w)->accept();
  });
  auto chosen = host.printerDialog({"Print Setup", start});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->printer, "KvPdf");
  EXPECT_EQ(chosen->paperCode, 1);
  EXPECT_EQ(chosen->orientation, 2);
  EXPECT_EQ(chosen->copies, 3);

  // Another printer chosen: that printer, on its own paper.
  testing::whenModal([](QWidget* w) {
    ASSERT_NE(w, nullptr);
    auto* printers = w->findChild<QComboBox*>("printers");
    printers->setCurrentIndex(printers->findText("LPT1"));
    static_cast<QDialog*>(w)->accept();
  });
  chosen = host.printerDialog({"Print Setup", start});
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->printer, "LPT1");
  EXPECT_EQ(chosen->paperCode, 9);

  testing::whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(host.printerDialog({"Print Setup", start}));
}

}  // namespace
}  // namespace ui
