#include "output/exportodf.h"

#include <QFont>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>

#include <cstdio>

#include "output/exportfiles.h"
#include "platform/xlsxpackage.h"
#include "reports/painter.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"
#include "runtime/value/date.h"

namespace output {

namespace {

// The sheet's limits, as the spreadsheet programs that read the format have them.
constexpr uint32_t kMaxRows = 1048576, kMaxColumns = 16384;

std::string number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}


constexpr const char* kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" office:version=\"1.2\"";

// The cell styles: bold text, and dates shown as the report prints them (month/day/year).
constexpr const char* kCellStyles =
    "<office:automatic-styles>"
    "<number:date-style style:name=\"mdy\"><number:month number:style=\"long\"/><number:text>/</number:text>"
    "<number:day number:style=\"long\"/><number:text>/</number:text><number:year number:style=\"long\"/>"
    "</number:date-style>"
    "<style:style style:name=\"bold\" style:family=\"table-cell\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
    "<style:style style:name=\"date\" style:family=\"table-cell\" style:data-style-name=\"mdy\"/>"
    "<style:style style:name=\"bolddate\" style:family=\"table-cell\" style:data-style-name=\"mdy\">"
    "<style:text-properties fo:font-weight=\"bold\"/></style:style>"
    "</office:automatic-styles>";

}  // namespace

void writeReportOds(const rpt::Document& doc, const std::string& path) {
  std::string rows;
  uint32_t usedColumns = 0;
  int64_t row = -1;
  uint32_t nextColumn = 0;
  auto closeRow = [&] {
    if (row >= 0) rows += "</table:table-row>";
  };
  forEachReportCell(doc, kMaxRows, kMaxColumns, [&](const ReportCell& c) {
    while (row < static_cast<int64_t>(c.row)) {
      closeRow();
      rows += "<table:table-row>";
      ++row, nextColumn = 0;
    }
    if (c.column > nextColumn)
      rows += "<table:table-cell table:number-columns-repeated=\"" + std::to_string(c.column - nextColumn) + "\"/>";
    const rpt::Item& it = *c.item;
    rows += "<table:table-cell";
    const rt::Value& v = it.value;
    const bool date = c.typed && (v.type() == rt::Type::Date || v.type() == rt::Type::DateTime);
    if (date) rows += it.font.bold ? " table:style-name=\"bolddate\"" : " table:style-name=\"date\"";
    else if (it.font.bold) rows += " table:style-name=\"bold\"";
    if (date)
      rows += " office:value-type=\"date\" office:date-value=\"" + plat::isoDateText(v) + "\"";
    else if (c.typed)
      rows += " office:value-type=\"float\" office:value=\"" + number(v.asNumber()) + "\"";
    else
      rows += " office:value-type=\"string\"";
    rows += "><text:p>" + escapeMarkup(it.text) + "</text:p></table:table-cell>";
    nextColumn = c.column + 1;
    usedColumns = std::max(usedColumns, nextColumn);
  });
  closeRow();
  std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content";
  content += kNamespaces;
  content += ">";
  content += kCellStyles;
  content += "<office:body><office:spreadsheet><table:table table:name=\"Report\">";
  content += "<table:table-column table:number-columns-repeated=\"" + std::to_string(std::max<uint32_t>(usedColumns, 1)) + "\"/>";
  content += rows.empty() ? "<table:table-row><table:table-cell/></table:table-row>" : rows;
  content += "</table:table></office:spreadsheet></office:body></office:document-content>";
  std::string styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles";
  styles += kNamespaces;
  styles += "/>";
  plat::writeOdfPackage(path, "application/vnd.oasis.opendocument.spreadsheet",
                        {{"content.xml", std::move(content)}, {"styles.xml", std::move(styles)}});
}

void writeReportOdt(const rpt::Document& doc, const std::string& path) {
  rpt::ensureGui();
  QTextDocument text;
  QFont base(doc.character ? "Courier New" : "Arial", 10);
  if (doc.character) base.setStyleHint(QFont::Monospace);
  text.setDefaultFont(base);
  QTextCursor cursor(&text);
  bool first = true;
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    bool pageStart = true;
    for (const auto& line : printedLines(doc.pages[p])) {
      QTextBlockFormat block;
      if (pageStart && p > 0) block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      if (first) cursor.setBlockFormat(block);
      else cursor.insertBlock(block);
      first = false, pageStart = false;
      for (size_t k = 0; k < line.size(); ++k) {
        QTextCharFormat plain;
        if (k) cursor.insertText("\t", plain);
        QTextCharFormat run;
        run.setFontWeight(line[k]->font.bold ? QFont::Bold : QFont::Normal);
        cursor.insertText(QString::fromStdString(line[k]->text), run);
      }
    }
  }
  rt::BesideFile file(path);
  QTextDocumentWriter writer(QString::fromStdString(file.path()), "ODF");
  if (!writer.write(&text)) throw rt::Error::withMessage(rt::err::InvalidPath, path + ": the document cannot be written");
  file.commit();
}

}  // namespace output
