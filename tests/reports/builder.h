#pragma once
// Layouts for the report tests, built band by band: each object is placed at an offset inside the band it
// belongs to, so tests read like the layout they describe. Also: running a program and reading its output.

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "reports/layout.h"
#include "../runtime/table/tempdir.h"
#include "../support/programs.h"

namespace rpt::testing {

class Builder {
 public:
  explicit Builder(Layout::Kind kind = Layout::Kind::Report, std::string platform = "WINDOWS")
      : platform_(std::move(platform)), character_(!graphicalPlatform(platform_)) {
    layout_.setKind(kind);
    LayoutRecord h;
    h.platform = platform_, h.objtype = obj::Header, h.objcode = 53;
    if (!character_) h.fontface = "DejaVu Sans", h.fontsize = 10;
    layout_.records().push_back(h);
  }
  LayoutRecord& header() { return layout_.records().front(); }

  // Adds a band below the ones before it; answers it, so flags can be set.
  LayoutRecord& band(int code, double height, const std::string& expr = "") {
    LayoutRecord b;
    b.platform = platform_, b.objtype = obj::Band, b.objcode = code, b.height = height, b.expr = expr;
    starts_.push_back(next_);
    next_ += height + (character_ ? 0 : kBandBar);
    layout_.records().push_back(b);
    return layout_.records().back();
  }
  // Objects in band number `b` (0-based, in the order added) at `dy` from its top.
  LayoutRecord& field(size_t b, const std::string& expr, double dy, double x, double w, double h = 0) {
    return object(obj::Field, b, expr, dy, x, w, h);
  }
  LayoutRecord& text(size_t b, const std::string& literal, double dy, double x, double w, double h = 0) {
    return object(obj::Text, b, "\"" + literal + "\"", dy, x, w, h);
  }
  LayoutRecord& object(int type, size_t b, const std::string& expr, double dy, double x, double w, double h = 0) {
    LayoutRecord r;
    r.platform = platform_, r.objtype = type, r.expr = expr;
    r.vpos = starts_.at(b) + dy, r.hpos = x, r.width = w, r.height = h > 0 ? h : (character_ ? 1 : 1771);
    r.fontface = character_ ? "" : "DejaVu Sans";
    r.fontsize = character_ ? 0 : 10;
    r.mode = 1;
    pending_.push_back(r);
    return pending_.back();
  }
  LayoutRecord& variable(const std::string& name, const std::string& expr, int calc, int reset, const std::string& initial = "0") {
    LayoutRecord r;
    r.platform = platform_, r.objtype = obj::Variable, r.name = name, r.expr = expr, r.tag = initial;
    r.totaltype = calc, r.resettotal = reset;
    pending_.push_back(r);
    return pending_.back();
  }
  Layout layout() {
    Layout l = layout_;
    for (const auto& r : pending_) l.records().push_back(r);
    return l;
  }

 private:
  std::string platform_;
  bool character_;
  Layout layout_;
  std::vector<double> starts_;
  double next_ = 0;
  std::deque<LayoutRecord> pending_;
};

// What the outside program NAME prints with the rest of its command line REST (quoted by the caller): its
// standard output, and its errors unless `errors` is false.
inline std::string capture(const std::string& name, const std::string& rest, bool errors = true) {
  return errors ? kvtest::commandOutput(name, rest) : kvtest::commandStdout(name, rest);
}

// Runs a Python program in DIR with the system's interpreter (where python3-dbf and python3-dbfread live).
inline std::string python(const rt::testing::TempDir& dir, const std::string& program) {
  return kvtest::runPythonIn(dir.path(), program).output;
}

// The pages of pdftotext's output (they are separated by form feeds), without an empty last one.
inline std::vector<std::string> pagesOf(const std::string& text) {
  std::vector<std::string> pages;
  std::stringstream ss(text);
  std::string page;
  while (std::getline(ss, page, '\f')) pages.push_back(page);
  if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos) pages.pop_back();
  return pages;
}

}  // namespace rpt::testing
