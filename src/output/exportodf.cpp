/*
 * Turns a laid-out report into the two XML parts of an OpenDocument package, content.xml and
 * styles.xml, and hands both to plat::writeOdfPackage. The spreadsheet writer receives its cells
 * one at a time from forEachReportCell and builds rows as they arrive; the text writer walks the
 * pages and the lines tabbedLines makes of them. Both collect the body and the styles it needs in
 * separate strings during one pass, because the styles have to stand before the body in
 * content.xml. Nothing is written to disk until both parts are complete.
 */
#include "output/exportodf.h"


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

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

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3, where seventeen
// digits would give 0.30000000000000004. Very large values come out in exponent form, 1e15 as
// 1e+15.
std::string number(double v) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}


// Begins with a blank and has no closing bracket, so it is appended directly after a root
// element's name and the caller closes the tag.
constexpr const char* kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\"";

// The cell styles: bold text, and dates shown as the report prints them (month/day/year).
constexpr const char* kCellStyles =
    "<office:automatic-styles>"
    "<number:date-style style:name=\"mdy\"><number:month number:style=\"long\"/><number:text>/</number:text>"
    "<number:day number:style=\"long\"/><number:text>/</number:text><number:year number:style=\"long\"/>"
    "</number:date-style>"
    "<style:style style:name=\"bold\" style:family=\"table-cell\"><style:text-properties fo:font-weight=\"bold\"/></style:style>"
    "<style:style style:name=\"date\" style:family=\"table-cell\" style:data-style-name=\"mdy\"/>"
    "<style:style style:name=\"bolddate\" style:family=\"table-cell\" style:data-style-name=\"mdy\">"
    "<style:text-properties fo:font-weight=\"bold\"/></style:style>";

// The style of a number cell shown as the report printed it: its decimals, its thousands grouped or not.
std::string numberStyleName(int decimals, bool thousands, bool bold) {
  // Two decimals, grouped and bold give "n2tb"; no decimals, plain, give "n0". Equal settings give
  // equal names, which lets the caller use the name as the key for styles already made.
  return "n" + std::to_string(decimals) + (thousands ? "t" : "") + (bold ? "b" : "");
}
std::string numberStyle(int decimals, bool thousands, bool bold) {
  const std::string name = numberStyleName(decimals, thousands, bold);
  // Two linked styles are made: the number format under the name with an "f" added, and the cell
  // style that refers to it. For "n2tb" the format is "n2tbf", which cannot clash with a cell
  // style because those names end in a digit, "t" or "b".
  return "<number:number-style style:name=\"" + name + "f\"><number:number number:decimal-places=\"" +
         std::to_string(decimals) + "\" number:min-integer-digits=\"1\"" + (thousands ? " number:grouping=\"true\"" : "") +
         "/></number:number-style><style:style style:name=\"" + name + "\" style:family=\"table-cell\" style:data-style-name=\"" +
         name + "f\">" + (bold ? "<style:text-properties fo:font-weight=\"bold\"/>" : "") + "</style:style>";
}

}  // namespace

// Builds the table as text while the cells arrive, keeping only the current row, the next free
// column and the widest column seen. The format has no cell addresses, so a cell's place follows
// solely from what was written before it.
void writeReportOds(const rpt::Document& doc, const std::string& path) {
  std::string rows, numberStyles;
  std::set<std::string> styled;
  uint32_t usedColumns = 0;
  // Starts before the first row, so that closeRow writes nothing until a row has been opened.
  int64_t row = -1;
  uint32_t nextColumn = 0;
  auto closeRow = [&] {
    if (row >= 0) rows += "</table:table-row>";
  };
  // The cells have to come row by row and from left to right: each is appended to the row now
  // open, and there is no way back to an earlier one.
  forEachReportCell(doc, kMaxRows, kMaxColumns, [&](const ReportCell& c) {
    // Rows without cells are written too, since they hold the later ones in place. Going from row
    // 2 to row 5 closes row 2, writes rows 3 and 4 empty and leaves 5 open.
    while (row < static_cast<int64_t>(c.row)) {
      closeRow();
      rows += "<table:table-row>";
      ++row, nextColumn = 0;
    }
    // One repeated empty cell stands for the whole gap: with column 1 next and a cell for column
    // 4, it is repeated 3 times.
    if (c.column > nextColumn)
      rows += "<table:table-cell table:number-columns-repeated=\"" + std::to_string(c.column - nextColumn) + "\"/>";
    const rpt::Item& it = *c.item;
    rows += "<table:table-cell";
    const rt::Value& v = it.value;
    const bool date = c.typed && (v.type() == rt::Type::Date || v.type() == rt::Type::DateTime);
    // A negative count of decimals means no number format; such a number is still written as a
    // float, with the bold style at most.
    const bool formatted = c.typed && !date && c.decimals >= 0;
    if (date) {
      rows += it.font.bold ? " table:style-name=\"bolddate\"" : " table:style-name=\"date\"";
    } else if (formatted) {
      const std::string name = numberStyleName(c.decimals, c.thousands, it.font.bold);
      // The style's text is added only when the set did not hold the name yet, so each combination
      // is defined once however many cells use it.
      if (styled.insert(name).second) numberStyles += numberStyle(c.decimals, c.thousands, it.font.bold);
      rows += " table:style-name=\"" + name + "\"";
    } else if (it.font.bold) {
      rows += " table:style-name=\"bold\"";
    }
    if (date)
      rows += " office:value-type=\"date\" office:date-value=\"" + plat::isoDateText(v) + "\"";
    else if (c.typed)
      rows += " office:value-type=\"float\" office:value=\"" + number(v.asNumber()) + "\"";
    else
      rows += " office:value-type=\"string\"";
    // The printed text goes in beside the typed value, so the cell carries both what the report
    // showed and what can be calculated with.
    rows += "><text:p>" + escapeMarkup(c.text) + "</text:p></table:table-cell>";
    nextColumn = c.column + 1;
    usedColumns = std::max(usedColumns, nextColumn);
  });
  closeRow();
  std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content";
  content += kNamespaces;
  content += ">";
  // kCellStyles leaves its automatic-styles element open; the number styles gathered from the
  // cells follow it and the next line closes it.
  content += kCellStyles;
  content += numberStyles + "</office:automatic-styles>";
  content += "<office:body><office:spreadsheet><table:table table:name=\"Report\">";
  // At least one column is declared, also for a report that produced no cells.
  content += "<table:table-column table:number-columns-repeated=\"" + std::to_string(std::max<uint32_t>(usedColumns, 1)) + "\"/>";
  content += rows.empty() ? "<table:table-row><table:table-cell/></table:table-row>" : rows;
  content += "</table:table></office:spreadsheet></office:body></office:document-content>";
  std::string styles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles";
  styles += kNamespaces;
  // The package gets a styles.xml with a bare root, as every style the sheet uses is in
  // content.xml.
  styles += "/>";
  plat::writeOdfPackage(path, "application/vnd.oasis.opendocument.spreadsheet",
                        {{"content.xml", std::move(content)}, {"styles.xml", std::move(styles)}});
}

// Each printed line becomes one paragraph whose tab stops carry the horizontal places. Paragraph
// styles are shared through styleOf, while the base style "Report" and the page size go into
// styles.xml.
void writeReportOdt(const rpt::Document& doc, const std::string& path) {
  // Lengths in inches; a tab stop is measured from the page's left margin, which stands where the report's
  // leftmost text does, so that each text stands where it prints.
  const double unit = inchesPerUnit(doc), width = rpt::pageWidthInch(doc), height = rpt::pageHeightInch(doc);
  // The margin is held to half the page width, so an origin far to the right still leaves room for
  // text.
  const double left = std::min(textOrigin(doc) * unit, width / 2);
  // Four decimals are kept, so 1.23456 becomes 1.2346in. Stops that differ by less than the
  // rounding also give the same key and share a style.
  auto inches = [](double v) { return number(std::round(v * 10000) / 10000) + "in"; };

  // One paragraph style per set of tab stops (and page break before it), made as the lines need them.
  std::map<std::string, std::string> styleOf;
  std::string styles, body;
  for (size_t p = 0; p < doc.pages.size(); ++p) {
    bool pageStart = true;
    for (const auto& line : tabbedLines(doc, doc.pages[p])) {
      // The key spells out all that sets one style apart from another. A page's first line with a
      // right stop at 2.5 and a left one at 3 inches gives "Br2.5in;l3in;".
      std::string stops = pageStart && p > 0 ? "B" : "";
      for (const TabbedText& t : line)
        if (t.tab)
          stops += std::string(t.align == rpt::Align::Right ? "r" : t.align == rpt::Align::Center ? "c" : "l") +
                   inches(t.stop * unit) + ";";
      // The new name is worked out before the insertion, so the first style is P1. For a known key
      // the name is dropped and `at` points to the style made earlier.
      auto [at, made] = styleOf.emplace(stops, "P" + std::to_string(styleOf.size() + 1));
      if (made) {
        styles += "<style:style style:name=\"" + at->second + "\" style:family=\"paragraph\" style:parent-style-name=\"Report\">"
                  "<style:paragraph-properties" + std::string(pageStart && p > 0 ? " fo:break-before=\"page\"" : "") +
                  "><style:tab-stops>";
        // Has to write the same stops as the key above was built from; anything added here but not
        // there would make different lines share one style. A left stop needs no type, that being
        // the default.
        for (const TabbedText& t : line)
          if (t.tab)
            styles += "<style:tab-stop style:position=\"" + inches(t.stop * unit) + "\"" +
                      (t.align == rpt::Align::Right    ? " style:type=\"right\""
                       : t.align == rpt::Align::Center ? " style:type=\"center\""
                                                       : "") +
                      "/>";
        styles += "</style:tab-stops></style:paragraph-properties></style:style>";
      }
      body += "<text:p text:style-name=\"" + at->second + "\">";
      for (const TabbedText& t : line) {
        if (t.tab) body += "<text:tab/>";
        std::string text(t.item->text);
        // The tab already puts the text in place, so blanks around it would shift it. For a text
        // of blanks alone the search finds nothing and the whole text is erased, after which the
        // next line erases from 0 of an empty string.
        text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
        text.erase(text.find_last_not_of(' ') + 1);
        body += t.item->font.bold ? "<text:span text:style-name=\"B\">" + escapeMarkup(text) + "</text:span>" : escapeMarkup(text);
      }
      body += "</text:p>";
      // Only the first line of a page can carry the break; a page without lines adds neither
      // paragraph nor break.
      pageStart = false;
    }
  }
  // Gives the document one empty paragraph when no page had a line.
  if (body.empty()) body = "<text:p/>";
  const std::string face = doc.character ? "Courier New" : "Arial";
  std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content";
  content += kNamespaces;
  content += "><office:font-face-decls><style:font-face style:name=\"" + face + "\" svg:font-family=\"'" + face +
             "'\"/></office:font-face-decls><office:automatic-styles>" + styles +
             "<style:style style:name=\"B\" style:family=\"text\"><style:text-properties fo:font-weight=\"bold\"/>"
             "</style:style></office:automatic-styles><office:body><office:text>" +
             body + "</office:text></office:body></office:document-content>";
  // The parent style "Report" that the paragraph styles name is defined here, with zero margins
  // above and below so that lines follow each other closely. The right margin is the left one, but
  // at most a quarter inch.
  std::string pageStyles = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles";
  pageStyles += kNamespaces;
  pageStyles += "><office:font-face-decls><style:font-face style:name=\"" + face + "\" svg:font-family=\"'" + face +
                "'\"/></office:font-face-decls><office:styles><style:style style:name=\"Report\" style:family=\"paragraph\">"
                "<style:paragraph-properties fo:margin-top=\"0in\" fo:margin-bottom=\"0in\"/>"
                "<style:text-properties style:font-name=\"" + face + "\" fo:font-size=\"9pt\"/></style:style></office:styles>"
                "<office:automatic-styles><style:page-layout style:name=\"PageSize\"><style:page-layout-properties"
                " fo:page-width=\"" + inches(width) + "\" fo:page-height=\"" + inches(height) +
                "\" style:print-orientation=\"" + (width > height ? "landscape" : "portrait") +
                "\" fo:margin-left=\"" + inches(left) + "\" fo:margin-right=\"" + inches(std::min(left, 0.25)) +
                "\" fo:margin-top=\"0.25in\" fo:margin-bottom=\"0.25in\"/></style:page-layout></office:automatic-styles>"
                "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"PageSize\"/>"
                "</office:master-styles></office:document-styles>";
  plat::writeOdfPackage(path, "application/vnd.oasis.opendocument.text",
                        {{"content.xml", std::move(content)}, {"styles.xml", std::move(pageStyles)}});
}

}  // namespace output
