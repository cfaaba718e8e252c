// Character pages as text: each item is written into a grid of rows and columns.

#include "reports/textout.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "runtime/besidefile.h"
#include "runtime/error.h"

namespace rpt {

namespace {

// Characters of UTF-8 text, so that a column is a character and not a byte.
std::vector<std::string> chars(const std::string& s) {
  // The lead byte tells the length: 0xC3 starts a character of two bytes. A stray continuation
  // byte counts as one character, and substr cuts a sequence broken off at the end.
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    size_t n = 1;
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0xF0) n = 4;
    else if (c >= 0xE0) n = 3;
    else if (c >= 0xC0) n = 2;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

// A page of blanks with one whole UTF-8 character to a cell, so that later items overwrite earlier
// ones by column.
class Grid {
 public:
  Grid(int rows, int cols) : cells_(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols), " ")) {}
  // Drops what falls outside the page, so the drawing code need not clip.
  void put(int row, int col, const std::string& ch) {
    if (row < 0 || col < 0 || row >= static_cast<int>(cells_.size())) return;
    auto& line = cells_[static_cast<size_t>(row)];
    if (col >= static_cast<int>(line.size())) return;
    line[static_cast<size_t>(col)] = ch;
  }
  // Trailing blanks go, but blank rows stay as empty strings, so each line keeps its row number.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& row : cells_) {
      std::string s;
      for (const auto& c : row) s += c;
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out.push_back(s);
    }
    return out;
  }

 private:
  std::vector<std::vector<std::string>> cells_;
};

// Limited before rounding, so that the result fits an int and the sums of positions and sizes in
// pageLines cannot overflow. Halves round away from zero: 2.5 becomes 3.
int at(double v) { return static_cast<int>(std::lround(std::clamp(v, -1e6, 1e6))); }

}  // namespace

std::vector<std::string> pageLines(const Document& doc, const Page& page) {
  int rows = std::clamp(at(doc.pageHeight), 1, 10000), cols = std::clamp(at(doc.pageWidth), 1, 10000);
  Grid g(rows, cols);
  for (const auto& it : page.items) {
    // Sizes are at least one cell, so a thin line still shows.
    int x = at(it.x), y = at(it.y), w = std::max(1, at(it.w)), h = std::max(1, at(it.h));
    switch (it.kind) {
      case Item::Kind::Text: {
        size_t start = 0;
        int row = y;
        // The comparison includes the end, so that text after a last newline, even empty, counts
        // as a line; size + 1 then ends the loop.
        while (start <= it.text.size()) {
          size_t nl = it.text.find('\n', start);
          auto line = chars(it.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
          start = nl == std::string::npos ? it.text.size() + 1 : nl + 1;
          if (static_cast<int>(line.size()) > w) line.resize(static_cast<size_t>(w));
          int pad = w - static_cast<int>(line.size());
          // "abc" in a width of 10 leaves a pad of 7: it is shifted by 7 when right-aligned, by 3
          // when centred.
          int col = x + (it.align == Align::Right ? pad : it.align == Align::Center ? pad / 2 : 0);
          for (size_t i = 0; i < line.size(); ++i) g.put(row, col + static_cast<int>(i), line[i]);
          ++row;
        }
        break;
      }
      case Item::Kind::Line:
        // The longer side gives the direction; thickness is not drawn.
        if (w >= h)
          for (int i = 0; i < w; ++i) g.put(y, x + i, "-");
        else
          for (int i = 0; i < h; ++i) g.put(y + i, x, "|");
        break;
      case Item::Kind::Box:
        for (int i = 0; i < w; ++i) g.put(y, x + i, "-"), g.put(y + h - 1, x + i, "-");
        for (int i = 0; i < h; ++i) g.put(y + i, x, "|"), g.put(y + i, x + w - 1, "|");
        // Corners come last, over the ends of both edges.
        for (auto [r, c] : {std::pair{y, x}, {y, x + w - 1}, {y + h - 1, x}, {y + h - 1, x + w - 1}}) g.put(r, c, "+");
        break;
      default:
        break;
    }
  }
  return g.lines();
}

void writeText(const Document& doc, const std::string& path, const TextOptions& options) {
  std::string text = options.startCodes;
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    // The form feed stands between pages, not after the last.
    if (i && options.formFeed) text += '\f';
    for (const auto& line : pageLines(doc, doc.pages[i])) text += line + "\r\n";
  }
  text += options.endCodes;
  try {
    rt::writeFileBeside(path, text);
  } catch (const rt::Error&) {
    throw rt::Error(rt::err::InvalidPath, path);
  }
}

}  // namespace rpt
