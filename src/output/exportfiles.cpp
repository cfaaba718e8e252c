/*
 * Turns a finished report document into XML, spreadsheet, RTF and HTML files. The first three
 * start from printedLines, which rebuilds lines of text from loose page items; the spreadsheet
 * then sorts each line into columns, and the RTF turns it into tab stops. HTML skips that step and
 * places every item by its own coordinates. XML, RTF and HTML are built whole in memory and handed
 * to writeReplacing, while the spreadsheet goes through the platform's workbook. Lines, cells and
 * tabbed texts hold pointers into the document, which must outlive them unchanged.
 */
#include "output/exportfiles.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>

#include "platform/workbook.h"
#include "reports/layout.h"
#include "reports/painter.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"

namespace output {

namespace fs = std::filesystem;

// Callers see a single error code for a failed write, whatever code the file layer raised; its
// message is kept. Exceptions of other types pass through untouched.
void writeReplacing(const std::string& path, std::string_view bytes) {
  try {
    rt::writeFileBeside(path, bytes);
  } catch (const rt::Error& e) {
    throw rt::Error::withMessage(rt::err::InvalidPath, e.message());
  }
}

// The pointers returned lead into page.items, so the page must stay alive and its items unmoved
// while the lines are used.
std::vector<std::vector<const rpt::Item*>> printedLines(const rpt::Page& page) {
  std::vector<const rpt::Item*> texts;
  for (const auto& it : page.items)
    if (it.kind == rpt::Item::Kind::Text && !it.text.empty()) texts.push_back(&it);
  // Sorting by top edge lets the loop below compare each text with the newest line only. The
  // stable sort keeps document order among equal tops.
  std::stable_sort(texts.begin(), texts.end(), [](const rpt::Item* a, const rpt::Item* b) { return a->y < b->y; });
  // A text is on a line when its middle is within half a height of the middle of the line's first text.
  std::vector<std::vector<const rpt::Item*>> lines;
  for (const rpt::Item* it : texts) {
    if (!lines.empty()) {
      // The comparison is with the line's first text, not its latest, so a run of slightly lower
      // texts can't drag the line down the page.
      const rpt::Item* first = lines.back().front();
      // With a first text at y 1000 and both heights 200, the middle is 1100 and half is 100: a
      // text at y 1080 joins (80 away), one at y 1100 starts a new line. The floor of 1.0 lets
      // texts of zero height still match.
      const double half = std::max({first->h, it->h, 1.0}) / 2;
      if (std::abs((it->y + it->h / 2) - (first->y + first->h / 2)) < half) {
        lines.back().push_back(it);
        continue;
      }
    }
    lines.push_back({it});
  }
  for (auto& line : lines)
    std::stable_sort(line.begin(), line.end(), [](const rpt::Item* a, const rpt::Item* b) { return a->x < b->x; });
  return lines;
}

// Bytes from 0x80 up pass unchanged, so UTF-8 text survives. An apostrophe is not escaped, so
// attributes built with this must use double quotes.
std::string escapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default:
        // The cast matters where char is signed: without it, UTF-8 bytes would compare as negative
        // and be dropped as control characters.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += c;
    }
  }
  return out;
}

namespace {

// Six significant digits without trailing zeros: 8.50 is written as 8.5 and 15000 as 15000.
std::string number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

const char* alignName(rpt::Align a) { return a == rpt::Align::Right ? "right" : a == rpt::Align::Center ? "center" : "left"; }

// RTF text: the special characters escaped, anything beyond ASCII as \uN? (UTF-16 units).
std::string rtfText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if (c == '\\' || c == '{' || c == '}') out += '\\';
      // Control characters, tabs and line breaks among them, are dropped, so a text can't break
      // the paragraph it is put in.
      if (c >= 0x20) out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The lead byte gives the length of the UTF-8 sequence. A stray continuation byte counts as
    // length 1 and becomes the replacement character U+FFFD.
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    uint32_t cp = len == 1 ? 0xFFFD : c & (0x3F >> (len - 1));
    // A sequence cut off by the end of the text is filled up with zero bits rather than read past
    // the end.
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (i + k < s.size() ? static_cast<unsigned char>(s[i + k]) & 0x3F : 0);
    i += static_cast<size_t>(len);
    // RTF takes the unit as a signed 16-bit number, so U+FFFD is written as -3. The question mark
    // is what a reader without Unicode support shows instead.
    auto unit = [&](uint32_t u) { out += "\\u" + std::to_string(static_cast<int16_t>(u)) + "?"; };
    // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, which gives 0xD83D and
    // 0xDE00, written as -10179 and -8704.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      unit(0xD800 + (cp >> 10));
      unit(0xDC00 + (cp & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

// Decides both whether a value may move out of its caption's cell and whether a cell is written as
// a number or date. Nulls are ruled out first, so an empty field stays text.
bool typedCell(const rt::Value& v) {
  if (v.isNull()) return false;
  switch (v.type()) {
    case rt::Type::Number: case rt::Type::Float: case rt::Type::Integer: case rt::Type::Currency:
    case rt::Type::Double: case rt::Type::Date: case rt::Type::DateTime:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Going through printedLines gives reading order and leaves out empty texts and everything that is
// not text. Font face and text are escaped; the other attributes are numbers or fixed words.
void writeReportXml(const rpt::Document& doc, const std::string& path) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x += "<report pages=\"" + std::to_string(doc.pages.size()) + "\" width=\"" + number(doc.pageWidth) + "\" height=\"" +
       number(doc.pageHeight) + "\" units=\"" + (doc.character ? "char" : "0.0001in") + "\">\n";
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    const auto& page = doc.pages[i];
    x += " <page number=\"" + std::to_string(page.number) + "\" index=\"" + std::to_string(i + 1) + "\">\n";
    for (const auto& line : printedLines(page))
      for (const rpt::Item* it : line) {
        x += "  <text x=\"" + number(it->x) + "\" y=\"" + number(it->y) + "\" w=\"" + number(it->w) + "\" h=\"" +
             number(it->h) + "\" align=\"" + alignName(it->align) + "\" font=\"" + escapeMarkup(it->font.face) +
             "\" size=\"" + number(it->font.size) + "\" bold=\"" + (it->font.bold ? "1" : "0") + "\" italic=\"" +
             (it->font.italic ? "1" : "0") + "\">" + escapeMarkup(it->text) + "</text>\n";
      }
    x += " </page>\n";
  }
  x += "</report>\n";
  writeReplacing(path, x);
}

namespace {

struct Span {
  double left = 0, right = 0;
};

// Where a text stands in its line: its right edge when right-aligned, its middle when centred, else its left.
double edgeOf(const rpt::Item& it) {
  return it.align == rpt::Align::Right ? it.x + it.w : it.align == rpt::Align::Center ? it.x + it.w / 2 : it.x;
}

// The report's columns, left to right: the places of the detail lines' fields, else of the group footers',
// else of every text, each run of overlapping places one column.
std::vector<Span> reportColumns(const rpt::Document& doc) {
  std::vector<Span> spans;
  // The value -2 stands for the last resort, where band and value no longer matter. The first
  // choice that yields a span ends the search, so headings and totals don't widen columns that
  // detail fields already define.
  for (int band : {rpt::band::Detail, rpt::band::GroupFooter, -2}) {
    for (const auto& page : doc.pages)
      for (const auto& it : page.items)
        if (it.kind == rpt::Item::Kind::Text && !it.text.empty() && (band == -2 || (it.band == band && !it.value.isUndefined())))
          spans.push_back({it.x, it.x + std::max(it.w, 0.0)});
    if (!spans.empty()) break;
  }
  // The merge below looks only at the last column, which works only with spans ordered by left
  // edge.
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
  std::vector<Span> columns;
  for (const Span& s : spans) {
    // Spans 0 to 100 and 80 to 150 become one column 0 to 150, while 0 to 100 and 100 to 200 only
    // touch and stay two. The maximum keeps a short span inside a longer one from shrinking the
    // column.
    if (!columns.empty() && s.left < columns.back().right) columns.back().right = std::max(columns.back().right, s.right);
    else columns.push_back(s);
  }
  return columns;
}

// The column a text stands in: the one its edge is in, else the nearest.
uint32_t columnOf(const std::vector<Span>& columns, const rpt::Item& it) {
  const double edge = edgeOf(it);
  size_t best = 0;
  double distance = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < columns.size(); ++i) {
    // The distance is 0 inside a column. With columns 0 to 100 and 200 to 300, an edge at 130 is
    // 30 from the first and 70 from the second, so it goes to the first.
    const double d = edge < columns[i].left ? columns[i].left - edge : edge > columns[i].right ? edge - columns[i].right : 0;
    if (d < distance) distance = d, best = i;
  }
  return static_cast<uint32_t>(best);
}

// Only blanks are cut; a text of nothing but blanks comes back empty.
std::string trimmed(std::string_view s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  return std::string(s.substr(a, s.find_last_not_of(' ') - a + 1));
}

}  // namespace

void forEachReportCell(const rpt::Document& doc, uint32_t maxRows, uint32_t maxColumns,
                       const std::function<void(const ReportCell&)>& cell) {
  const std::vector<Span> columns = reportColumns(doc);
  // Counts on across pages, so the sheet has no gap or restart at a page break.
  uint32_t row = 0;
  for (const auto& page : doc.pages) {
    for (const auto& line : printedLines(page)) {
      // Reaching the row limit ends the whole walk, not just this page.
      if (row >= maxRows) return;
      // Ordered by column, so the callback gets a row's cells left to right. Adding a key during
      // the loop below is allowed because map insertion leaves iterators valid.
      std::map<uint32_t, std::vector<const rpt::Item*>> cells;
      for (const rpt::Item* it : line) {
        const uint32_t column = columnOf(columns, *it);
        if (column < maxColumns) cells[column].push_back(it);
      }
      // A caption and its value in one column ("Avg of Sale Amount" and the average): the value, a number
      // or date, takes the next column when nothing else of the line stands there.
      for (auto at = cells.begin(); at != cells.end(); ++at) {
        auto& items = at->second;
        const uint32_t next = at->first + 1;
        // A caption and average sharing column 1 end up in columns 1 and 2 if 2 is free. The moved
        // value is visited next, but alone in its cell it fails the size test and moves no
        // further. If 2 is taken, both stay and are joined as text.
        if (items.size() > 1 && typedCell(items.back()->value) && next < maxColumns && !cells.count(next)) {
          cells[next].push_back(items.back());
          items.pop_back();
        }
      }
      for (const auto& [column, items] : cells) {
        ReportCell c{row, column, items.front(), {}, false, -1, false};
        for (const rpt::Item* it : items) {
          const std::string t = trimmed(it->text);
          if (!t.empty()) c.text += (c.text.empty() ? "" : " ") + t;
        }
        // A cell of several items has no single value to store, so it goes out as its joined text.
        c.typed = items.size() == 1 && typedCell(items.front()->value);
        if (c.typed && items.front()->value.isNumeric()) {
          // The number's format as it printed: its decimals and whether it grouped its thousands.
          const size_t dot = c.text.find('.');
          // From here 0 or more means a number; dates keep -1, which is how writeReportXlsx tells
          // the two apart. "1,234.50" gives 2 decimals and thousands, "1234" gives 0 and none.
          c.decimals = 0;
          if (dot != std::string::npos)
            while (dot + 1 + static_cast<size_t>(c.decimals) < c.text.size() &&
                   std::isdigit(static_cast<unsigned char>(c.text[dot + 1 + static_cast<size_t>(c.decimals)])))
              ++c.decimals;
          c.thousands = c.text.find(',') != std::string::npos;
        }
        cell(c);
      }
      ++row;
    }
  }
}

double inchesPerUnit(const rpt::Document& doc) { return doc.character ? rpt::kCharColumnInch : 1 / 10000.0; }

double textOrigin(const rpt::Document& doc) {
  // Infinity stands for "no text seen" and becomes 0 at the end. A text that starts left of the
  // paper also gives 0, so the margin is never negative.
  double origin = std::numeric_limits<double>::infinity();
  for (const auto& p : doc.pages)
    for (const auto& it : p.items)
      if (it.kind == rpt::Item::Kind::Text && !it.text.empty()) origin = std::min(origin, it.x);
  return std::isfinite(origin) ? std::max(origin, 0.0) : 0.0;
}

std::vector<std::vector<TabbedText>> tabbedLines(const rpt::Document& doc, const rpt::Page& page) {
  const double origin = textOrigin(doc);
  std::vector<std::vector<TabbedText>> out;
  for (const auto& line : printedLines(page)) {
    std::vector<TabbedText> texts;
    for (const rpt::Item* it : line) texts.push_back({edgeOf(*it) - origin, it->align, true, it});
    // printedLines orders by left edge, but stops are measured at the aligned edge. A
    // right-aligned text from 0 to 500 must come after a left-aligned one at 100, as tab stops are
    // reached in rising order.
    std::stable_sort(texts.begin(), texts.end(), [](const TabbedText& a, const TabbedText& b) { return a.stop < b.stop; });
    // The stops of a line rise: a text at the place of the one before it follows it at the next stop.
    for (size_t k = 1; k < texts.size(); ++k) texts[k].stop = std::max(texts[k].stop, texts[k - 1].stop + 1);
    // The page margin already puts this text in place. Centred and right-aligned texts keep their
    // tab, since only a tab stop can align them.
    if (!texts.empty() && texts.front().align == rpt::Align::Left && texts.front().stop < 1) texts.front().tab = false;
    out.push_back(std::move(texts));
  }
  return out;
}

void writeReportXlsx(const rpt::Document& doc, const std::string& path) {
  plat::Workbook book(path);
  plat::Worksheet& sheet = book.addWorksheet("Report");
  // The sheet's own limits are passed in, so rows and columns beyond them are left out instead of
  // written.
  forEachReportCell(doc, plat::kMaxSheetRows, plat::kMaxSheetColumns, [&](const ReportCell& c) {
    // Numbers carry the decimals and grouping they printed with, dates go in as values, and the
    // rest as text. Bold follows the cell's first item.
    if (c.typed && c.decimals >= 0)
      sheet.writeNumber(c.row, c.column, c.item->value.asNumber(), plat::NumberStyle{c.decimals, c.thousands},
                        c.item->font.bold);
    else if (c.typed)
      sheet.write(c.row, c.column, c.item->value, c.item->font.bold);
    else
      sheet.writeText(c.row, c.column, c.text, c.item->font.bold);
  });
  book.save();
}

void writeReportRtf(const rpt::Document& doc, const std::string& path) {
  // The font numbers f0 and f1 declared here are picked by the next line. Sizes are in
  // half-points, so fs20 is 10 points.
  std::string r = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}\n";
  r += doc.character ? "\\f1\\fs20\n" : "\\f0\\fs20\n";
  // The report's paper, its left margin where its leftmost text stands, so that each tab stop is the place
  // its text prints at.
  auto twips = [](double inches) { return std::to_string(std::lround(inches * 1440)); };
  const double width = rpt::pageWidthInch(doc), height = rpt::pageHeightInch(doc);
  // Capped at half the paper's width, so a report that starts far to the right still leaves room
  // for text.
  const double left = std::min(textOrigin(doc) * inchesPerUnit(doc), width / 2);
  r += "\\paperw" + twips(width) + "\\paperh" + twips(height) + "\\margl" + twips(left) + "\\margr" +
       twips(std::min(left, 0.25)) + "\\margt360\\margb360" + (width > height ? "\\landscape" : "") + "\n";
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    // Written before every page but the first, so no empty page follows the last one.
    if (i) r += "\\page\n";
    for (const auto& line : tabbedLines(doc, doc.pages[i])) {
      // The paragraph's tab stops, in twips, of the kind of each text's edge.
      r += "\\pard";
      // Alignment goes before its position, as RTF applies it to the next stop. A graphical stop
      // of 15000 units is 1.5 inches, or 2160 twips. Texts without a tab get no stop here and no
      // tab below; the two loops must agree or later texts land on the wrong stop.
      for (const TabbedText& t : line) {
        if (!t.tab) continue;
        r += t.align == rpt::Align::Right ? "\\tqr" : t.align == rpt::Align::Center ? "\\tqc" : "";
        r += "\\tx" + std::to_string(std::lround(t.stop * inchesPerUnit(doc) * 1440));
      }
      // The blank ends the last control word; without it the text's first characters could be read
      // as part of it.
      r += " ";
      for (const TabbedText& t : line) {
        if (t.tab) r += "\\tab ";
        if (t.item->font.bold) r += "{\\b ";
        r += rtfText(trimmed(t.item->text));
        if (t.item->font.bold) r += "}";
      }
      r += "\\par\n";
    }
  }
  r += "}\n";
  writeReplacing(path, r);
}

namespace {

// CSS pixels (96 to the inch) with two decimals.
std::string px(double v) {
  char buf[32];
  // Values that would round to zero are written as plain zero, so a tiny negative one doesn't come
  // out as "-0.00px".
  std::snprintf(buf, sizeof buf, "%.2fpx", std::abs(v) < 0.005 ? 0.0 : v);
  return buf;
}

std::string cssColor(const rpt::Color& c) {
  char buf[8];
  // Masking keeps each part to two digits, which is what makes the eight-byte buffer large enough
  // for seven characters and the terminator.
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
  return buf;
}

// The font as CSS: the face first, then a generic family of its kind.
std::string cssFont(const rpt::FontSpec& f, bool character) {
  std::string face = character ? std::string("Courier New") : f.face;
  std::string lowerFace = face;
  for (char& c : lowerFace) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool fixed = character || lowerFace.find("courier") != std::string::npos || lowerFace.find("mono") != std::string::npos;
  const bool serif = !fixed && (lowerFace.find("times") != std::string::npos || lowerFace.find("serif") != std::string::npos);
  std::string family = "'" + escapeMarkup(face) + "'," + (fixed ? "monospace" : serif ? "serif" : "sans-serif");
  // The CSS font shorthand needs this order: style and weight, then size, then family. Character
  // layouts print at a fixed 10 points; other sizes are held to at least 1.
  std::string css = "font:" + std::string(f.italic ? "italic " : "") + (f.bold ? "bold " : "") +
                    number(character ? 10 : std::max(1.0, f.size)) + "pt " + family;
  if (f.underline || f.strikeout)
    css += std::string(";text-decoration:") + (f.underline ? "underline" : "") + (f.underline && f.strikeout ? " " : "") +
           (f.strikeout ? "line-through" : "");
  return css;
}

// Pattern 0 means no pen and is filtered out by the callers; here it would come out solid. The
// least width, 0.75 points, is one pixel at 96 to the inch.
std::string cssBorder(const rpt::Item& it) {
  const char* style = it.penPattern == 1 ? "dotted" : it.penPattern == 2 || it.penPattern == 3 || it.penPattern == 4 ? "dashed" : "solid";
  // A hairline still shows one pixel.
  return number(std::max(0.75, it.penWidth)) + "pt " + style + " " + cssColor(it.pen);
}

// A picture's bytes as a data address, typed by their first bytes.
std::string dataAddress(const std::string& bytes) {
  // Comparing by length is fine for short data: fewer bytes than the signature simply don't match.
  auto starts = [&](std::string_view magic) { return bytes.compare(0, magic.size(), magic) == 0; };
  const char* type = starts("\x89PNG") ? "image/png" : starts("\xFF\xD8") ? "image/jpeg" : starts("GIF8") ? "image/gif"
                     : starts("BM") ? "image/bmp" : "application/octet-stream";
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = std::string("data:") + type + ";base64,";
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes are packed into 24 bits and read out as four 6-bit digits. A missing byte counts
    // as zero and its digit becomes "=", so the two bytes "BM" encode as "Qk0=".
    uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += digits[(n >> 18) & 63];
    out += digits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// A file's address for a page: file:// and the path, each byte outside the safe set escaped.
std::string fileAddress(const std::string& file) {
  // The path is made absolute because a page opened elsewhere can't resolve one relative to this
  // program's working folder. A blank becomes %20, and slashes stay as separators.
  std::string path = fs::absolute(file).string(), out = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// A link's address: only web, mail and in-page addresses lead anywhere from a page.
bool safeAddress(const std::string& href) {
  std::string lower = href;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.rfind("#", 0) == 0 || lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 ||
         lower.rfind("mailto:", 0) == 0;
}

}  // namespace

void writeReportHtml(const rpt::Document& doc, const std::string& path) {
  // Positions in CSS pixels: layout units are ten-thousandths of an inch, or columns and rows.
  const double sx = doc.character ? rpt::kCharColumnInch * 96 : 96 / 10000.0;
  // Rows and columns of a character layout differ in size, hence two scales. In graphical layouts
  // both are 0.0096, so 15000 units become 144 pixels.
  const double sy = doc.character ? rpt::kCharRowInch * 96 : 96 / 10000.0;
  std::string h = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + escapeMarkup(doc.title) +
                  "</title>\n<style>\nbody{margin:0;padding:12px 0;background:#d8d8d8}\n"
                  ".page{position:relative;overflow:hidden;margin:0 auto 12px auto;background:#fff;"
                  "box-shadow:0 1px 4px #888;break-after:page}\n"
                  ".page>*{position:absolute;box-sizing:border-box;margin:0;padding:0}\n"
                  ".t{white-space:pre;line-height:normal;color:#000}\n.f{overflow:hidden}\n"
                  "@media print{body{padding:0;background:none}.page{margin:0;box-shadow:none}}\n"
                  "</style>\n</head>\n<body>\n";
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    h += "<div class=\"page\" id=\"page-" + std::to_string(i + 1) + "\" style=\"width:" +
         px(rpt::pageWidthInch(doc) * 96) + ";height:" + px(rpt::pageHeightInch(doc) * 96) + "\">\n";
    // Items go out in document order, because absolutely placed elements without a z-index paint
    // over those before them.
    for (const rpt::Item& it : doc.pages[i].items) {
      // Negative sizes are raised to 0, since CSS rejects a negative width or height and would
      // ignore the declaration.
      const double x = it.x * sx, y = it.y * sy, w = std::max(0.0, it.w * sx), ht = std::max(0.0, it.h * sy);
      const std::string box = "left:" + px(x) + ";top:" + px(y) + ";width:" + px(w) + ";height:" + px(ht);
      switch (it.kind) {
        case rpt::Item::Kind::Text: {
          if (it.text.empty()) break;
          // Fields are cut at their width as printed; literal texts are drawn whole.
          std::string tag = "<div class=\"t" + std::string(it.value.isUndefined() ? "" : " f") + "\"";
          if (!it.anchor.empty()) tag += " id=\"" + escapeMarkup(it.anchor) + "\"";
          if (!it.tooltip.empty()) tag += " title=\"" + escapeMarkup(it.tooltip) + "\"";
          tag += " style=\"" + box + ";" + cssFont(it.font, doc.character);
          if (it.align != rpt::Align::Left) tag += std::string(";text-align:") + alignName(it.align);
          // Black is already set by the style sheet's rule for texts, so only other colours are
          // written.
          if (it.pen.r || it.pen.g || it.pen.b) tag += ";color:" + cssColor(it.pen);
          tag += "\">";
          std::string text = escapeMarkup(it.text);
          // The address is tested as stored and escaped only when written into the attribute.
          if (!it.href.empty() && safeAddress(it.href))
            text = "<a href=\"" + escapeMarkup(it.href) + "\" style=\"color:inherit\">" + text + "</a>";
          h += tag + text + "</div>\n";
          break;
        }
        case rpt::Item::Kind::Line: {
          // Lines without a visible pen are skipped, and the border of a box is guarded by the
          // same two tests.
          if (it.penWidth <= 0 || it.penPattern == 0) break;
          // Drawn through the middle of its frame, across its longer side.
          if (w >= ht)
            h += "<div style=\"left:" + px(x) + ";top:" + px(y + ht / 2) + ";width:" + px(w) + ";height:0;border-top:" +
                 cssBorder(it) + "\"></div>\n";
          else
            h += "<div style=\"left:" + px(x + w / 2) + ";top:" + px(y) + ";width:0;height:" + px(ht) + ";border-left:" +
                 cssBorder(it) + "\"></div>\n";
          break;
        }
        case rpt::Item::Kind::Box: {
          // A box with neither fill nor visible border leaves nothing to draw.
          if (!it.filled && (it.penWidth <= 0 || it.penPattern == 0)) break;
          std::string style = box;
          if (it.filled) style += ";background:" + cssColor(it.fill);
          if (it.penWidth > 0 && it.penPattern != 0) style += ";border:" + cssBorder(it);
          h += "<div style=\"" + style + "\"></div>\n";
          break;
        }
        case rpt::Item::Kind::Picture: {
          if (it.imageBytes.empty() && it.imageFile.empty()) break;
          // Embedded bytes win over a file name and make the page independent of that file;
          // otherwise the picture must still be at its path when the page is opened.
          const std::string src = it.imageBytes.empty() ? fileAddress(it.imageFile) : dataAddress(it.imageBytes);
          const char* fit = it.fit == 2 ? "fill" : it.fit == 1 ? "contain" : "none";
          h += "<img alt=\"\" src=\"" + escapeMarkup(src) + "\" style=\"" + box + ";object-fit:" + fit +
               ";object-position:left top\">\n";
          break;
        }
        // These items draw nothing here; the links in the page come from the href of text items.
        case rpt::Item::Kind::Link: break;
      }
    }
    h += "</div>\n";
  }
  h += "</body>\n</html>\n";
  writeReplacing(path, h);
}

}  // namespace output
