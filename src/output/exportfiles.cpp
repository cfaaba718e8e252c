#include "output/exportfiles.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/workbook.h"
#include "runtime/besidefile.h"
#include "runtime/error.h"

namespace output {

namespace fs = std::filesystem;

void writeReplacing(const std::string& path, std::string_view bytes) {
  try {
    rt::writeFileBeside(path, bytes);
  } catch (const rt::Error& e) {
    throw rt::Error::withMessage(rt::err::InvalidPath, e.message());
  }
}

std::vector<std::vector<const rpt::Item*>> printedLines(const rpt::Page& page) {
  std::map<long long, std::vector<const rpt::Item*>> byTop;
  for (const auto& it : page.items)
    if (it.kind == rpt::Item::Kind::Text && !it.text.empty()) byTop[std::llround(it.y)].push_back(&it);
  std::vector<std::vector<const rpt::Item*>> lines;
  for (auto& [top, items] : byTop) {
    std::stable_sort(items.begin(), items.end(), [](const rpt::Item* a, const rpt::Item* b) { return a->x < b->x; });
    lines.push_back(std::move(items));
  }
  return lines;
}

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
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += c;
    }
  }
  return out;
}

namespace {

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
      if (c >= 0x20) out += static_cast<char>(c);
      ++i;
      continue;
    }
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    uint32_t cp = len == 1 ? 0xFFFD : c & (0x3F >> (len - 1));
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (i + k < s.size() ? static_cast<unsigned char>(s[i + k]) & 0x3F : 0);
    i += static_cast<size_t>(len);
    auto unit = [&](uint32_t u) { out += "\\u" + std::to_string(static_cast<int16_t>(u)) + "?"; };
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

void writeReportXlsx(const rpt::Document& doc, const std::string& path) {
  std::vector<long long> lefts;
  for (const auto& page : doc.pages)
    for (const auto& it : page.items)
      if (it.kind == rpt::Item::Kind::Text && !it.text.empty()) lefts.push_back(std::llround(it.x));
  std::sort(lefts.begin(), lefts.end());
  lefts.erase(std::unique(lefts.begin(), lefts.end()), lefts.end());
  if (lefts.size() > plat::kMaxSheetColumns) lefts.resize(plat::kMaxSheetColumns);

  plat::Workbook book(path);
  plat::Worksheet& sheet = book.addWorksheet("Report");
  uint32_t row = 0;
  for (const auto& page : doc.pages) {
    for (const auto& line : printedLines(page)) {
      if (row >= plat::kMaxSheetRows) break;
      uint32_t lastColumn = 0;
      bool any = false;
      for (const rpt::Item* it : line) {
        auto at = std::lower_bound(lefts.begin(), lefts.end(), std::llround(it->x));
        if (at == lefts.end()) continue;
        uint32_t column = static_cast<uint32_t>(at - lefts.begin());
        if (any && column <= lastColumn) column = lastColumn + 1;  // two items on one left edge
        if (column >= plat::kMaxSheetColumns) break;
        if (typedCell(it->value))
          sheet.write(row, column, it->value, it->font.bold);
        else
          sheet.writeText(row, column, it->text, it->font.bold);
        lastColumn = column, any = true;
      }
      ++row;
    }
  }
  book.save();
}

void writeReportRtf(const rpt::Document& doc, const std::string& path) {
  std::string r = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}\n";
  r += doc.character ? "\\f1\\fs20\n" : "\\f0\\fs20\n";
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    if (i) r += "\\page\n";
    for (const auto& line : printedLines(doc.pages[i])) {
      for (size_t k = 0; k < line.size(); ++k) {
        if (k) r += "\\tab ";
        const rpt::Item* it = line[k];
        if (it->font.bold) r += "{\\b ";
        r += rtfText(it->text);
        if (it->font.bold) r += "}";
      }
      r += "\\par\n";
    }
  }
  r += "}\n";
  writeReplacing(path, r);
}

void writeReportHtml(const rpt::Document& doc, const std::string& path, std::string_view title) {
  std::string h = "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>" + escapeMarkup(title) +
                  "</title>\n<style>.page{margin-bottom:2em;page-break-after:always}.page p{margin:0}"
                  ".page span{margin-right:1.5em}</style>\n</head>\n<body>\n";
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    h += "<div class=\"page\" id=\"page-" + std::to_string(i + 1) + "\">\n";
    for (const auto& line : printedLines(doc.pages[i])) {
      h += "<p>";
      for (const rpt::Item* it : line) {
        h += it->font.bold ? "<span style=\"font-weight:bold\">" : "<span>";
        h += escapeMarkup(it->text) + "</span>";
      }
      h += "</p>\n";
    }
    h += "</div>\n";
  }
  h += "</body>\n</html>\n";
  writeReplacing(path, h);
}

}  // namespace output
