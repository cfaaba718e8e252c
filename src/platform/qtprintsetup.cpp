/*
 * Translates between the runtime's plain printer setup and the state of a QPrinter, in both
 * directions. Writing goes from the printer's name through paper, layout and job settings to the
 * tray; reading fills a fresh record from the same properties. Both directions share the paper
 * table and one option list of the print engine, and they touch that list only for native output.
 */
#include "platform/qtprintsetup.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPrintEngine>
#include <QPrinter>
#include <QStringList>

#include "platform/paperpage.h"
#include "platform/papers.h"

namespace plat {

namespace {

// The property of Qt's CUPS print engine that carries CUPS job options as name, value, name, value ...
// (Qt's own printer dialog keeps the chosen tray there).
constexpr auto kCupsOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);
constexpr const char* kTrayOption = "media-source";

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

void applySetup(QPrinter& printer, const rt::PrinterSetup& s) {
  // The printer is chosen first, so that the settings below are made on that printer.
  if (!s.printer.empty()) printer.setPrinterName(q(s.printer));
  // A code that the table knows wins over the measures. Otherwise both measures must be positive;
  // they are ten-thousandths of an inch, so 85000 by 110000 gives 8.5 by 11 inches.
  if (const Paper* paper = paperByCode(s.paperCode)) {
    printer.setPageSize(pageSizeOf(*paper));
  } else if (s.paperWidth > 0 && s.paperHeight > 0) {
    printer.setPageSize(QPageSize(QSizeF(s.paperWidth / 10000.0, s.paperHeight / 10000.0), QPageSize::Inch,
                                  q(s.paperName), QPageSize::FuzzyMatch));
  }
  if (s.orientation == 1 || s.orientation == 2)
    printer.setPageOrientation(s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  // The count is set on every call: 0 or fewer copies become 1.
  printer.setCopyCount(std::max(1, s.copies));
  printer.setDuplex(s.duplex == rt::PrinterSetup::Duplex::LongEdge    ? QPrinter::DuplexLongSide
                    : s.duplex == rt::PrinterSetup::Duplex::ShortEdge ? QPrinter::DuplexShortSide
                                                                      : QPrinter::DuplexNone);
  if (s.color != rt::PrinterSetup::Color::Default)
    printer.setColorMode(s.color == rt::PrinterSetup::Color::Monochrome ? QPrinter::GrayScale : QPrinter::Color);
  if (!s.tray.empty() && printer.outputFormat() == QPrinter::NativeFormat) {
    // Setting the property replaces the whole list, so the present options are read first and the
    // tray pair is added at their end.
    QStringList options = printer.printEngine()->property(kCupsOptions).toStringList();
    options << kTrayOption << q(s.tray);
    printer.printEngine()->setProperty(kCupsOptions, options);
  }
}

rt::PrinterSetup setupOf(const QPrinter& printer) {
  rt::PrinterSetup s;
  s.printer = printer.printerName().toStdString();
  QPageSize size = printer.pageLayout().pageSize();
  s.paperName = size.key().toStdString();
  s.paperWidth = pageWidthUnits(size);
  s.paperHeight = pageHeightUnits(size);
  int code = paperCodeForSize(s.paperWidth, s.paperHeight);
  // A size without a code in the table is marked as other paper; its name and measures still
  // describe it.
  s.paperCode = code ? code : kOtherPaper;
  s.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
  s.copies = printer.copyCount();
  s.duplex = printer.duplex() == QPrinter::DuplexLongSide    ? rt::PrinterSetup::Duplex::LongEdge
             : printer.duplex() == QPrinter::DuplexShortSide ? rt::PrinterSetup::Duplex::ShortEdge
                                                             : rt::PrinterSetup::Duplex::None;
  s.color = printer.colorMode() == QPrinter::GrayScale ? rt::PrinterSetup::Color::Monochrome : rt::PrinterSetup::Color::Color;
  if (printer.outputFormat() == QPrinter::NativeFormat) {
    QStringList options = printer.printEngine()->property(kCupsOptions).toStringList();
    // The list is walked in pairs, and a last name without a value is skipped. There is no break,
    // so the last matching pair wins, which is the one applySetup adds.
    for (qsizetype i = 0; i + 1 < options.size(); i += 2)
      if (options[i] == kTrayOption || options[i] == "InputSlot") s.tray = options[i + 1].toStdString();
  }
  return s;
}

}  // namespace plat
