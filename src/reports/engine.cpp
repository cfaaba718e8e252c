// The band engine. A layout's records become bands with their objects; the run walks the selected work
// area and places bands on pages: title, page header, group headers on their break expressions, detail,
// group footers, page footer and summary, with report variables, field totals, print-when conditions,
// suppression of repeated values, blank-line removal, stretch and float. A report layout whose header asks
// for several columns prints its detail lines down the first column, then down the next, with the other
// bands across the whole page. Label layouts place the detail band across and down the sheet instead.

#include "reports/engine.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace rpt {

namespace {

TagPageReader& tagPageReader() {
  static TagPageReader reader;
  return reader;
}

class Approximate : public Metrics {
 public:
  double textWidth(const std::string& text, const FontSpec& font) override {
    return static_cast<double>(chars(text)) * font.size * 0.5 * 10000.0 / 72.0;
  }
  double lineHeight(const FontSpec& font) override { return font.size * 1.2 * 10000.0 / 72.0; }
  static size_t chars(const std::string& s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  }
};

// Character layouts: one column per character, one row per line.
class CharacterMetrics : public Metrics {
 public:
  double textWidth(const std::string& text, const FontSpec&) override { return static_cast<double>(Approximate::chars(text)); }
  double lineHeight(const FontSpec&) override { return 1; }
};

Metrics* gDefault = nullptr;

std::string upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Report-variable calculations.
enum Calc { None = 0, Count, Sum, Average, Lowest, Highest, StdDev, Variance };

// One running calculation: of a report variable or of a field object's total.
struct Accumulator {
  int calc = None;
  int reset = 1;  // 0 or 1 end of report, 2 end of page, 3 end of column, 5 + n group n
  double count = 0, sum = 0, sumsq = 0;
  rt::Value extreme;  // lowest or highest so far
  rt::Value last;

  void clear(const rt::Value& initial) {
    count = sum = sumsq = 0;
    extreme = rt::Value();
    last = initial;
  }
  void add(const rt::Value& v) {
    switch (calc) {
      case None:
        last = v;
        return;
      case Count:
        count += 1;
        last = rt::Value::number(count, 10, 0);
        return;
      case Lowest:
      case Highest:
        if (v.isNull()) return;
        if (extreme.isUndefined() || (calc == Lowest ? less(v, extreme) : less(extreme, v))) extreme = v;
        last = extreme;
        return;
      default:
        break;
    }
    if (!v.isNumeric() || v.isNull()) return;
    double x = v.asNumber();
    count += 1, sum += x, sumsq += x * x;
    int dec = std::max(2, v.decimals());
    if (calc == Sum) {
      last = rt::Value::number(sum, -1, std::max(0, v.decimals()));
    } else if (calc == Average) {
      last = rt::Value::number(sum / count, -1, dec);
    } else {
      double mean = sum / count, var = std::max(0.0, sumsq / count - mean * mean);
      last = rt::Value::number(calc == Variance ? var : std::sqrt(var), -1, dec);
    }
  }
  static bool less(const rt::Value& a, const rt::Value& b) {
    if (a.isNumeric() && b.isNumeric()) return a.asNumber() < b.asNumber();
    if (a.isDateLike() && b.isDateLike()) return a.millis() < b.millis();
    if (a.isText() && b.isText()) return a.asString() < b.asString();
    return false;
  }
};

struct Directive {
  enum Kind { Href, Name, Tooltip, Outline } kind;
  rt::Expr expr;
};

struct Object {
  const LayoutRecord* rec = nullptr;
  size_t recordNo = 0;  // 1-based position in the file, for messages
  double top = 0;       // from the band's top
  rt::Expr value;       // fields; pictures bound to a field
  rt::Expr printWhen;
  std::string literal;  // text objects
  std::string picture;  // the field's format
  FontSpec font;        // texts and fields
  std::vector<Directive> directives;
  std::optional<Accumulator> total;
  // Suppression of repeated values.
  bool hasLast = false;
  std::string lastShown;
  bool forced = true;
};

struct Band {
  const LayoutRecord* rec = nullptr;
  int code = 0;
  double start = 0, height = 0;
  std::vector<Object> objects;
  rt::Expr groupExpr;  // group bands
  size_t recordNo = 0;
  int group = 0;      // group bands: the level, 1 for the outermost
  int instances = 0;  // how often the band has been printed so far
};

struct Variable {
  std::string name;
  rt::Expr value, initial;
  bool release = false;
  Accumulator acc;
  size_t recordNo = 0;
};

std::string kindName(int objtype) {
  switch (objtype) {
    case obj::Text: return "text object";
    case obj::Line: return "line";
    case obj::Box: return "box";
    case obj::Field: return "field object";
    case obj::Band: return "band";
    case obj::Picture: return "picture object";
    case obj::Variable: return "report variable";
    default: return "object";
  }
}

// An error raised by an expression of the layout, naming the object and the expression.
rt::Error objectError(const Layout& layout, int objtype, size_t recordNo, const std::string& name, const std::string& text,
                      const rt::Error& e) {
  std::string file = std::filesystem::path(layout.path()).filename().string();
  std::string who = kindName(objtype) + (name.empty() ? "" : " " + name) + " (record " + std::to_string(recordNo) + ")";
  return rt::Error::withMessage(e.number(), (file.empty() ? std::string() : "Layout '" + file + "', ") + who +
                                                ", expression '" + text + "': " + e.message());
}

class Engine {
 public:
  Engine(const Layout& layout, const RunOptions& options, PageSink& sink)
      : layout_(layout), opt_(options), sink_(sink),
        firstKept_(std::max(1, options.firstPage)), lastKept_(std::max(firstKept_ - 1, options.lastPage)) {}

  void run() {
    build();
    bool usesPageTotal = mentions("_PAGETOTAL");
    auto frame = rt::current().names().pushFrame();
    if (usesPageTotal) {
      // A first pass counts the pages, so that "Page n of m" can be printed on the second.
      RunOptions quiet = opt_;
      quiet.firstPage = 1, quiet.lastPage = 32767;
      Discard none;
      Engine counter(layout_, quiet, none);
      counter.pageTotal_ = 0;
      counter.build();
      counter.declare();
      counter.walk();
      pageTotal_ = static_cast<double>(counter.made_);
    }
    sink_.begin(doc_);
    declare();
    walk();
    // Variables that are not released at the end stay as the caller's values.
    std::vector<std::pair<std::string, rt::Value>> kept;
    for (const auto& v : vars_)
      if (!v.release) kept.emplace_back(v.name, v.acc.last);
    { auto end = std::move(frame); }
    for (auto& [name, value] : kept) rt::current().names().assign(name, value);
    // The outline of the page range, counted from its first page.
    if (firstKept_ > 1 || lastKept_ < made_) {
      std::vector<OutlineEntry> outline;
      for (auto o : doc_.outline)
        if (o.page + 1 >= firstKept_ && o.page + 1 <= lastKept_) o.page -= firstKept_ - 1, outline.push_back(o);
      doc_.outline = std::move(outline);
    }
    sink_.end(doc_);
  }

 private:
  // ---- the layout as bands, objects and variables ----
  void build() {
    std::string platform;
    if (opt_.character) {
      platform = "DOS";
    } else {
      for (const char* p : {"WINDOWS", "UNIX", "MAC"})
        if (layout_.hasPlatform(p)) {
          platform = p;
          break;
        }
    }
    if (platform.empty() || !layout_.hasPlatform(platform))
      throw rt::Error::withMessage(rt::err::InvalidArgument, "Layout '" + fileName() + "' has no " +
                                                                  (opt_.character ? "character" : "graphical") + " records.");
    character_ = !graphicalPlatform(platform);
    metrics_ = character_ ? &charMetrics_ : (opt_.metrics ? opt_.metrics : &defaultMetrics());
    doc_.character = character_;
    label_ = layout_.kind() == Layout::Kind::Label;
    double bar = character_ ? 0 : kBandBar;

    std::vector<std::pair<const LayoutRecord*, size_t>> objects;
    size_t n = 0;
    for (const auto& r : layout_.records()) {
      ++n;
      if (strcasecmp(r.platform.c_str(), platform.c_str()) != 0) continue;
      if (r.objtype == obj::Header && !header_) {
        header_ = &r;
      } else if (r.objtype == obj::Band) {
        Band b;
        b.rec = &r, b.code = r.objcode, b.height = std::max(0.0, r.height), b.recordNo = n;
        bands_.push_back(std::move(b));
      } else if (r.objtype == obj::Variable) {
        Variable v;
        v.name = trim(r.name);
        v.recordNo = n;
        v.value = compile(r.expr, r.objtype, n, v.name);
        v.initial = compile(r.tag, r.objtype, n, v.name);
        v.acc.calc = std::clamp(r.totaltype, 0, 7);
        v.acc.reset = r.resettotal;
        v.release = r.unique;
        if (!v.name.empty()) vars_.push_back(std::move(v));
      } else if (r.objtype == obj::Text || r.objtype == obj::Line || r.objtype == obj::Box || r.objtype == obj::Field ||
                 r.objtype == obj::Picture) {
        objects.emplace_back(&r, n);
      }
    }
    double pos = 0;
    for (auto& b : bands_) {
      b.start = pos;
      pos += b.height + bar;
      if (b.code == band::GroupHeader) b.groupExpr = compile(b.rec->expr, obj::Band, b.recordNo, "group");
    }
    for (auto [r, no] : objects) {
      if (bands_.empty()) break;
      Band* home = &bands_.back();
      // Positions are stored with three decimals, so a band's end is matched within their rounding.
      for (auto& b : bands_)
        if (r->vpos < b.start + b.height + bar - 0.01) {
          home = &b;
          break;
        }
      Object o;
      o.rec = r, o.recordNo = no;
      o.top = std::clamp(r->vpos - home->start, 0.0, home->height);
      if (r->objtype == obj::Text) o.literal = literalText(r->expr);
      if (r->objtype == obj::Field) o.value = compile(label_ ? labelLine(r->expr) : r->expr, r->objtype, no, "");
      if (r->objtype == obj::Picture && !trim(r->name).empty()) o.value = compile(r->name, r->objtype, no, "");
      if (r->objtype == obj::Field) o.picture = literalText(r->picture);
      if (r->objtype == obj::Text || r->objtype == obj::Field) o.font = fontOf(*r);
      if (!trim(r->supexpr).empty()) o.printWhen = compile(r->supexpr, r->objtype, no, "");
      if (r->objtype == obj::Field && r->totaltype > 0) {
        Accumulator a;
        a.calc = std::clamp(r->totaltype, 0, 7), a.reset = r->resettotal;
        o.total = a;
      }
      parseDirectives(o);
      home->objects.push_back(std::move(o));
    }
    for (auto& b : bands_) {
      switch (b.code) {
        case band::Title: title_ = &b; break;
        case band::PageHeader: pageHeader_ = &b; break;
        case band::ColumnHeader: columnHeader_ = &b; break;
        case band::GroupHeader: groupHeaders_.push_back(&b); break;
        case band::Detail: if (!detail_) detail_ = &b; break;
        case band::GroupFooter: groupFooters_.push_back(&b); break;
        case band::PageFooter: pageFooter_ = &b; break;
        case band::Summary: summary_ = &b; break;
        default: break;
      }
    }
    std::reverse(groupFooters_.begin(), groupFooters_.end());  // innermost first in the file
    for (size_t g = 0; g < groupHeaders_.size(); ++g) groupHeaders_[g]->group = static_cast<int>(g + 1);
    for (size_t g = 0; g < groupFooters_.size(); ++g) groupFooters_[g]->group = static_cast<int>(g + 1);
    if (!detail_) throw rt::Error::withMessage(rt::err::InvalidArgument, "Layout '" + fileName() + "' has no detail band.");
    pageSetup();
    // Columns of a graphical report: their number, width and the space between them, as labels have them.
    if (!label_ && !character_ && header_ && header_->vpos >= 2 && header_->width > 0) {
      columns_ = static_cast<int>(std::min(header_->vpos, 100.0));
      columnWidth_ = header_->width;
      columnSpacing_ = std::max(0.0, header_->height);
    }
  }

  // A label line may end with ";", the mark of a line that is left out when it is blank: the value is the
  // expression before it.
  static std::string labelLine(const std::string& expr) {
    std::string e = trim(expr);
    if (!e.empty() && e.back() == ';') e.pop_back();
    return e;
  }

  std::string fileName() const { return std::filesystem::path(layout_.path()).filename().string(); }

  rt::Expr compile(const std::string& text, int objtype, size_t no, const std::string& name) {
    if (trim(text).empty()) return {};
    try {
      return rt::Expr::compile(text);
    } catch (const rt::Error& e) {
      throw objectError(layout_, objtype, no, name, text, e);
    }
  }

  void parseDirectives(Object& o) {
    size_t start = 0;
    const std::string& c = o.rec->comment;
    while (start <= c.size()) {
      size_t end = c.find_first_of("\r\n", start);
      std::string line = trim(c.substr(start, end == std::string::npos ? std::string::npos : end - start));
      start = end == std::string::npos ? c.size() + 1 : end + 1;
      std::string u = upper(line);
      static const std::pair<const char*, Directive::Kind> kinds[] = {{"#UR A HREF=", Directive::Href},
                                                                      {"#UR A NAME=", Directive::Name},
                                                                      {"#UR TOOLTIP=", Directive::Tooltip},
                                                                      {"#UR OUTLINE=", Directive::Outline}};
      for (const auto& [prefix, kind] : kinds)
        if (u.rfind(prefix, 0) == 0) {
          std::string text = line.substr(std::string_view(prefix).size());
          o.directives.push_back({kind, compile(text, o.rec->objtype, o.recordNo, "")});
        }
    }
  }

  bool mentions(const std::string& word) const {
    auto has = [&](const std::string& s) { return upper(s).find(word) != std::string::npos; };
    for (const auto& r : layout_.records())
      if (has(r.expr) || has(r.supexpr) || (r.objtype == obj::Variable && has(r.tag))) return true;
    return false;
  }

  // Paper, orientation and margins from the header record.
  void pageSetup() {
    double w = 85000, h = 110000;
    bool landscape = false;
    if (header_) {
      std::string e = upper(header_->expr);
      auto setting = [&](const char* key) -> std::optional<double> {
        size_t at = 0;
        std::string k = std::string(key) + "=";
        while ((at = e.find(k, at)) != std::string::npos) {
          if (at == 0 || e[at - 1] == '\n' || e[at - 1] == '\r') return std::atof(e.c_str() + at + k.size());
          at += k.size();
        }
        return std::nullopt;
      };
      if (auto o = setting("ORIENTATION")) landscape = *o == 2;
      if (auto c = setting("COPIES")) doc_.copies = static_cast<int>(std::clamp(*c, 0.0, 999.0));
      // The device keeps its own spelling: read it from the header's text as written.
      for (size_t at = 0; (at = e.find("DEVICE=", at)) != std::string::npos; at += 7)
        if (at == 0 || e[at - 1] == '\n' || e[at - 1] == '\r') {
          size_t end = header_->expr.find_first_of("\r\n", at + 7);
          doc_.device = trim(header_->expr.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7));
          break;
        }
      if (auto p = setting("PAPERSIZE")) {
        static const std::map<int, std::pair<double, double>> sizes = {
            {1, {85000, 110000}}, {5, {85000, 140000}}, {9, {82677, 116929}}, {8, {116929, 165354}}, {11, {58268, 82677}}};
        auto it = sizes.find(static_cast<int>(*p));
        if (it != sizes.end()) std::tie(w, h) = it->second;
      }
      // Sizes in tenths of a millimetre.
      if (auto l = setting("PAPERLENGTH"); l && *l > 100 && *l < 100000) h = *l / 254.0 * 10000.0;
      if (auto pw = setting("PAPERWIDTH"); pw && *pw > 100 && *pw < 100000) w = *pw / 254.0 * 10000.0;
      // The printer written into the layout comes before its properties.
      if (!character_ && tagPageReader() && !(header_->tag.empty() && header_->tag2.empty())) {
        TaggedPage tagged = tagPageReader()(header_->tag, header_->tag2);
        if (tagged.width > 0 && tagged.height > 0) w = tagged.width, h = tagged.height;
        if (tagged.orientation == 1 || tagged.orientation == 2) landscape = tagged.orientation == 2;
      }
    }
    if (landscape) std::swap(w, h);
    doc_.landscape = landscape;
    if (character_) {
      w = header_ && header_->width >= 1 ? std::min(header_->width, 1000.0) : 80;
      h = header_ && header_->height >= 1 ? std::min(header_->height, 1000.0) : 66;
      left_ = header_ ? std::clamp(header_->hpos, 0.0, w - 1) : 0;
      top_ = 0, bottomLimit_ = h;
    } else {
      bool fromEdge = header_ && header_->top;
      double inset = fromEdge ? 0 : 2500;
      left_ = header_ ? std::clamp(header_->hpos, 0.0, w / 2) : 0;
      top_ = inset, bottomLimit_ = h - inset;
    }
    doc_.pageWidth = w, doc_.pageHeight = h;
  }

  // ---- named values ----
  void declare() {
    auto& names = rt::current().names();
    for (auto& v : vars_) {
      names.declarePrivate(v.name);
      names.assign(v.name, rt::Value::number(0, 10, 0));
    }
    for (const char* n : {"_PAGENO", "_PAGETOTAL"}) names.declarePrivate(n);
    names.assign("_PAGENO", rt::Value::number(1, 10, 0));
    names.assign("_PAGETOTAL", rt::Value::number(pageTotal_, 10, 0));
    for (auto& v : vars_) resetVar(v);
  }

  rt::Value evalObj(const rt::Expr& e, int objtype, size_t no, const std::string& name) {
    if (e.empty()) return rt::Value();
    try {
      return e.eval();
    } catch (const rt::Error& err) {
      throw objectError(layout_, objtype, no, name, e.text(), err);
    }
  }

  void resetVar(Variable& v) {
    rt::Value init = v.initial.empty() ? rt::Value::number(0, 10, 0) : evalObj(v.initial, obj::Variable, v.recordNo, v.name);
    v.acc.clear(init);
    rt::current().names().assign(v.name, init);
  }

  // Resets what starts again at a point: `code` 1 end of report, 2 end of page, 5 + n group n and inner.
  void resetAt(int code) {
    auto due = [&](int reset) {
      if (code >= 5) return reset >= code;
      return reset == code || (code == 1 && reset == 0);
    };
    for (auto& v : vars_)
      if (due(v.acc.reset)) resetVar(v);
    for (auto* b : allBands())
      for (auto& o : b->objects)
        if (o.total && due(o.total->reset)) o.total->clear(rt::Value());
  }

  std::vector<Band*> allBands() {
    std::vector<Band*> out;
    for (auto& b : bands_) out.push_back(&b);
    return out;
  }

  // One detail record: variables and field totals take it in.
  void accumulate() {
    for (auto& v : vars_) {
      rt::Value x = evalObj(v.value, obj::Variable, v.recordNo, v.name);
      v.acc.add(x);
      rt::current().names().assign(v.name, v.acc.last);
    }
    for (auto* b : allBands())
      for (auto& o : b->objects)
        if (o.total) o.total->add(evalObj(o.value, o.rec->objtype, o.recordNo, ""));
  }

  // ---- pages ----
  void newPage(bool withHeader = true) {
    if (open_) endPage(withFooterNext_);
    if (resetPageNo_) pageNo_ = 0, resetPageNo_ = false;
    ++pageNo_;
    rt::current().names().assign("_PAGENO", rt::Value::number(pageNo_, 10, 0));
    page_ = Page{};
    page_.items.reserve(pageItems_);  // pages of a report are much alike
    page_.number = pageNo_;
    open_ = true;
    y_ = top_;
    for (auto* b : allBands())
      for (auto& o : b->objects)
        if (o.rec->supovflow) o.forced = true;
    if (pendingTitle_ && title_) {
      pendingTitle_ = false;
      place(*title_);
      if (title_->rec->pagebreak) {
        newPage();
        return;
      }
    }
    pendingTitle_ = false;
    if (withHeader && pageHeader_) place(*pageHeader_);
    if (withHeader && columnHeader_ && !label_) {
      if (columns_ > 1)
        placeAcross(*columnHeader_);
      else
        place(*columnHeader_);
    }
    // The headers of the groups still open that ask to be repeated on every page.
    for (size_t g = 0; withHeader && g < openGroups_ && g < groupHeaders_.size(); ++g)
      if (groupHeaders_[g]->rec->norepeat) place(*groupHeaders_[g]);
    atTop_ = y_;
    withFooterNext_ = true;
    column_ = 0;
    columnTop_ = lowest_ = y_;
  }

  void endPage(bool withFooter) {
    if (columns_ > 1) resetAt(3);  // the last column of the page ends with it
    if (withFooter && pageFooter_) {
      y_ = bottomLimit_ - pageFooter_->height;
      place(*pageFooter_, true);
    }
    // The page leaves the engine here: only those of the range are handed on.
    pageItems_ = page_.items.size();
    ++made_;
    if (made_ >= firstKept_ && made_ <= lastKept_) sink_.page(std::move(page_));
    page_ = Page{};
    open_ = false;
    resetAt(2);
    int percent = records_ ? static_cast<int>(std::min<uint64_t>(100, visited_ * 100 / records_)) : 100;
    if (opt_.progress && !opt_.progress(made_, percent)) throw rt::Error(rt::err::Interrupted);
    if (made_ > 100000) throw rt::Error::withMessage(rt::err::InvalidArgument, "The report has too many pages.");
  }

  double bodyBottom() const { return bottomLimit_ - (pageFooter_ ? pageFooter_->height : 0); }

  // Places a band at the current position, on a new page first when it does not fit. In a layout of
  // several columns every band but the detail spans the page: it goes below the lowest column so far, and
  // the columns start again under it.
  void printBand(Band& b) {
    const bool spans = columns_ > 1 && &b != detail_;
    if (spans) closeColumns();
    Laid laid = lay(b);
    if (y_ + laid.height > bodyBottom() + 1e-6 && y_ > atTop_ + 1e-6) {
      newPage();
      laid = lay(b);  // values suppressed as repeated come back on the new page
    }
    emit(laid);
    if (spans) closeColumns();
  }

  // A detail line. In a layout of several columns it goes down the current column; when the column is
  // full it goes to the top of the next, and after the last column to a new page.
  void printDetail() {
    if (columns_ <= 1) return printBand(*detail_);
    Laid laid = lay(*detail_);
    if (y_ + laid.height > bodyBottom() + 1e-6 && y_ > columnTop_ + 1e-6) {
      resetAt(3);
      if (++column_ < columns_) {
        y_ = columnTop_;
        for (auto* b : allBands())
          for (auto& o : b->objects)
            if (o.rec->supovflow) o.forced = true;
      } else {
        newPage();
      }
      laid = lay(*detail_);
    }
    const double dx = column_ * (columnWidth_ + columnSpacing_);
    for (auto& it : laid.items) it.x += dx;
    emit(laid);
    lowest_ = std::max(lowest_, y_);
  }

  // Ends the columns laid so far: the position goes below the lowest of them, where the next columns start.
  void closeColumns() {
    y_ = std::max(y_, lowest_);
    column_ = 0;
    columnTop_ = lowest_ = y_;
  }

  // A band repeated at the top of every column, side by side.
  void placeAcross(Band& b) {
    const double top = y_;
    double height = 0;
    for (int c = 0; c < columns_; ++c) {
      Laid laid = lay(b);
      for (auto& it : laid.items) it.x += c * (columnWidth_ + columnSpacing_);
      y_ = top;
      emit(laid);
      height = std::max(height, laid.height);
    }
    y_ = top + height;
  }

  struct Laid {
    double height = 0;
    std::vector<Item> items;
    std::vector<std::pair<std::string, double>> outline;  // title, y within the band
    Band* band = nullptr;  // counts the printing when the laid band is emitted
  };

  void place(Band& b, bool fixed = false) {
    Laid laid = lay(b);
    if (fixed) laid.height = b.height;
    emit(laid);
  }

  void emit(Laid& laid) {
    if (laid.band) ++laid.band->instances;
    for (auto& it : laid.items) {
      it.y += y_;
      page_.items.push_back(std::move(it));
    }
    for (auto& [title, dy] : laid.outline)
      doc_.outline.push_back({title, made_, y_ + dy});
    y_ += laid.height;
  }

  // Splits text into the lines that fit a width, at blanks where it can.
  std::vector<std::string> wrap(const std::string& text, double width, const FontSpec& font) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
      size_t nl = text.find('\n', start);
      std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
      if (!para.empty() && para.back() == '\r') para.pop_back();
      start = nl == std::string::npos ? text.size() + 1 : nl + 1;
      std::string line;
      size_t i = 0;
      while (i < para.size()) {
        size_t sp = para.find(' ', i);
        std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i + 1);
        i = sp == std::string::npos ? para.size() : sp + 1;
        std::string tryLine = line + word;
        std::string shownTry = tryLine;
        while (!shownTry.empty() && shownTry.back() == ' ') shownTry.pop_back();
        if (line.empty() || metrics_->textWidth(shownTry, font) <= width) {
          line = tryLine;
        } else {
          while (!line.empty() && line.back() == ' ') line.pop_back();
          out.push_back(line);
          line = word;
        }
      }
      while (!line.empty() && line.back() == ' ') line.pop_back();
      out.push_back(line);
      if (out.size() > 10000) break;
    }
    return out;
  }

  FontSpec fontOf(const LayoutRecord& r) const {
    FontSpec f;
    std::string face = trim(r.fontface);
    if (!face.empty()) f.face = face;
    else if (header_ && !trim(header_->fontface).empty()) f.face = trim(header_->fontface);
    f.size = r.fontsize > 0 ? std::min(r.fontsize, 500) : (header_ && header_->fontsize > 0 ? header_->fontsize : 10);
    f.bold = r.fontstyle & 1, f.italic = r.fontstyle & 2, f.underline = r.fontstyle & 4, f.strikeout = r.fontstyle & 128;
    return f;
  }

  static Color pen(const LayoutRecord& r) { return {std::clamp(r.penred, 0, 255), std::clamp(r.pengreen, 0, 255), std::clamp(r.penblue, 0, 255)}; }
  static Color fill(const LayoutRecord& r) { return {std::clamp(r.fillred, 0, 255), std::clamp(r.fillgreen, 0, 255), std::clamp(r.fillblue, 0, 255)}; }

  std::string showValue(Object& o, const rt::Value& v) {
    const auto& sets = rt::current().sets();
    if (v.isUndefined()) return {};
    if (!o.picture.empty()) return rt::transform(v, o.picture, sets);
    if (v.isText()) {
      std::string s = v.asString();
      if (v.type() == rt::Type::Text) while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    }
    return rt::displayText(v, sets);
  }

  // Lays out one band for the current record: which objects print, their values, stretch, float and
  // blank-line removal. Positions are from the band's top.
  Laid lay(Band& b) {
    struct Placed {
      Object* o;
      double top, height;
      Item item;
      bool printed;
      bool blank;  // printed nothing, and may give its line back
    };
    std::vector<Placed> placed;
    placed.reserve(b.objects.size());
    uint32_t recno = 0;
    if (auto& s = rt::session(); s.current().used() && !s.current().eof()) recno = s.current().recno();
    Laid out;
    out.band = &b;
    for (auto& o : b.objects) {
      const LayoutRecord& r = *o.rec;
      Placed p{&o, o.top, std::max(0.0, r.height), {}, true, false};
      Item& it = p.item;
      it.x = left_ + r.hpos, it.w = std::max(0.0, r.width), it.h = p.height;
      it.recno = recno;
      it.band = b.code, it.group = b.group, it.instance = b.instances + 1;
      it.pen = pen(r);
      it.fill = fill(r);
      bool passes = o.printWhen.empty() || evalCondition(o);
      switch (r.objtype) {
        case obj::Text:
        case obj::Field: {
          it.kind = Item::Kind::Text;
          it.font = o.font;
          it.align = r.offset == 1 ? Align::Right : r.offset == 2 ? Align::Center : Align::Left;
          std::string text;
          if (r.objtype == obj::Text) {
            text = o.literal;
          } else {
            rt::Value v = o.total ? o.total->last : evalObj(o.value, r.objtype, o.recordNo, "");
            text = showValue(o, v);
            it.value = v;
          }
          it.source = text;
          bool show = passes;
          if (show && o.printWhen.empty() && !r.supalways) {
            // Repeated values: printed when the value changes, or once more where the layout asks.
            bool changed = !o.hasLast || o.lastShown != text;
            show = (r.supvalchng && changed) || o.forced;
          }
          if (passes) o.hasLast = true, o.lastShown = text, o.forced = false;
          if (!show) {
            p.printed = false;
            p.blank = r.norepeat;
            break;
          }
          if (text.empty() && r.norepeat) p.blank = true;
          // A number is one line: wrapping would put the blanks of its width on a line of their own.
          if (r.stretch && !label_ && r.objtype == obj::Field && !it.value.isNumeric()) {
            auto lines = wrap(text, std::max(it.w, 1.0), it.font);
            double lh = metrics_->lineHeight(it.font);
            double need = lh * static_cast<double>(lines.size());
            if (need > p.height) p.height = need;
            joinLines(it.text, lines);
          } else {
            it.text = text;
          }
          it.h = p.height;
          directives(o, it, out, p.top);
          break;
        }
        case obj::Line:
        case obj::Box: {
          it.kind = r.objtype == obj::Line ? Item::Kind::Line : Item::Kind::Box;
          it.penWidth = r.penpat == 0 ? 0 : std::clamp(r.pensize, 0, 100) * 0.75;
          if (it.penWidth == 0 && r.penpat != 0) it.penWidth = 0.5;
          it.penPattern = r.penpat;
          it.filled = r.objtype == obj::Box && (r.objcode == 4 || r.fillpat == 1);
          if (!passes) p.printed = false, p.blank = r.norepeat;
          break;
        }
        case obj::Picture: {
          it.kind = Item::Kind::Picture;
          it.fit = r.general;
          if (!o.value.empty()) {
            rt::Value v = evalObj(o.value, r.objtype, o.recordNo, "");
            if (v.type() == rt::Type::Blob || v.isText()) it.imageBytes = v.asString();
          } else {
            std::string f = literalText(r.picture);
            if (!f.empty() && !std::filesystem::path(f).is_absolute() && !layout_.path().empty()) {
              auto beside = std::filesystem::path(layout_.path()).parent_path() / f;
              if (std::filesystem::exists(beside)) f = beside.string();
            }
            it.imageFile = f;
          }
          if (!passes || (it.imageBytes.empty() && it.imageFile.empty())) p.printed = false, p.blank = r.norepeat;
          break;
        }
        default:
          p.printed = false;
      }
      placed.push_back(std::move(p));
    }
    double bandHeight = b.height;
    // Blank lines removed: an object that printed nothing gives back its height when nothing else that
    // prints shares its lines.
    for (auto& p : placed) {
      if (!p.blank || p.height <= 0) continue;
      double t = p.top, e = p.top + p.height;
      bool shared = std::any_of(placed.begin(), placed.end(), [&](const Placed& q) {
        return &q != &p && q.printed && !q.blank && q.top < e && q.top + q.height > t;
      });
      if (shared) continue;
      for (auto& q : placed)
        if (q.top >= e - 1e-6) q.top -= p.height;
      bandHeight = std::max(0.0, bandHeight - p.height);
      p.height = 0;
    }
    // Stretch and float: an object that floats moves down by the growth of the stretched objects above it.
    double growth = 0;
    for (auto& p : placed) {
      double g = p.height - std::max(0.0, p.o->rec->height);
      if (!p.printed || g <= 1e-6) continue;
      double bottom = p.top + p.o->rec->height;
      for (auto& q : placed)
        if (&q != &p && q.o->rec->floating && q.top >= bottom - 1e-6) q.top += g;
    }
    for (auto& p : placed)
      if (p.printed) growth = std::max(growth, p.top + p.height - bandHeight);
    growth = std::max(0.0, growth);
    out.items.reserve(placed.size());
    for (auto& p : placed) {
      if (p.o->rec->bottom && !p.o->rec->floating) p.top += growth;
      if (!p.printed) continue;
      p.item.y = p.top;
      p.item.h = p.height;
      out.items.push_back(std::move(p.item));
    }
    out.height = bandHeight + growth;
    return out;
  }

  static void joinLines(std::string& out, const std::vector<std::string>& lines) {
    out.clear();
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  }

  bool evalCondition(Object& o) {
    rt::Value v = evalObj(o.printWhen, o.rec->objtype, o.recordNo, "");
    if (v.type() != rt::Type::Logical)
      throw objectError(layout_, o.rec->objtype, o.recordNo, "print-when", o.printWhen.text(), rt::Error(rt::err::DataTypeMismatch));
    return !v.isNull() && v.asLogical();
  }

  void directives(Object& o, Item& it, Laid& out, double top) {
    for (auto& d : o.directives) {
      rt::Value v = evalObj(d.expr, o.rec->objtype, o.recordNo, "link");
      std::string s = v.isText() ? trim(v.asString()) : rt::plainText(v);
      switch (d.kind) {
        case Directive::Href: it.href = s; break;
        case Directive::Name: it.anchor = s; break;
        case Directive::Tooltip: it.tooltip = s; break;
        case Directive::Outline:
          if (!s.empty()) out.outline.emplace_back(s, top);
          break;
      }
    }
  }

  // ---- the walk ----
  bool passesFor(const rt::Expr& forExpr) {
    if (forExpr.empty()) return true;
    try {
      return forExpr.test();
    } catch (const rt::Error& e) {
      throw rt::Error::withMessage(e.number(), "FOR condition '" + forExpr.text() + "': " + e.message());
    }
  }

  std::vector<rt::Value> groupValues() {
    std::vector<rt::Value> out;
    for (auto* g : groupHeaders_) out.push_back(evalObj(g->groupExpr, obj::Band, g->recordNo, "group"));
    return out;
  }

  // The outermost group level (0-based) whose value differs, or -1.
  static int breakLevel(const std::vector<rt::Value>& a, const std::vector<rt::Value>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (!a[i].identical(b[i])) return static_cast<int>(i);
    return -1;
  }

  void groupHeadersFrom(int level) {
    for (size_t g = static_cast<size_t>(level); g < groupHeaders_.size(); ++g) {
      Band& h = *groupHeaders_[g];
      for (auto* b : allBands())
        for (auto& o : b->objects)
          if (o.rec->supgroup >= 5 && static_cast<int>(g) + 1 <= o.rec->supgroup - 5) o.forced = true;
      if (columns_ > 1) closeColumns();
      bool atPageTop = y_ <= atTop_ + 1e-6;
      if (h.rec->resetpage && !atPageTop) {
        resetPageNo_ = true;
        newPage();
      } else if (h.rec->resetpage) {
        pageNo_ = page_.number = 1;
        rt::current().names().assign("_PAGENO", rt::Value::number(1, 10, 0));
      } else if (h.rec->pagebreak && !atPageTop) {
        newPage();
      } else if (!atPageTop && y_ + std::max(h.rec->width, static_cast<int>(g) == level ? startRoom(g) : 0.0) >
                                     bodyBottom() + 1e-6) {
        // Not enough room left for the group to start here: the space its header asks for, or the headers
        // that start now with the first line under them.
        newPage();
      }
      openGroups_ = g;  // a page break before this header repeats only the outer ones
      printBand(h);
      openGroups_ = g + 1;
    }
  }

  // The room the groups from level `from` in need to start: their headers and the first line under the
  // innermost one (a detail line, or in a summary the innermost footer), so that no page ends with a header.
  double startRoom(size_t from) const {
    double room = 0;
    for (size_t g = from; g < groupHeaders_.size(); ++g) room += groupHeaders_[g]->height;
    if (!opt_.summaryOnly && detail_) room += detail_->height;
    else if (!groupHeaders_.empty() && groupHeaders_.size() - 1 < groupFooters_.size())
      room += groupFooters_[groupHeaders_.size() - 1]->height;
    return room;
  }

  void groupFootersTo(int level) {
    // Footers from the innermost level out to `level`.
    for (int g = static_cast<int>(groupHeaders_.size()) - 1; g >= level; --g) {
      if (static_cast<size_t>(g) < groupFooters_.size()) printBand(*groupFooters_[static_cast<size_t>(g)]);
      openGroups_ = static_cast<size_t>(g);
      resetAt(5 + g + 1);
    }
  }

  void walk() {
    rt::Session& s = rt::session();
    rt::WorkArea& area = s.current();
    if (!area.used()) throw rt::Error(rt::err::NoTableInUse);
    rt::Expr forExpr = opt_.forExpr.empty() ? rt::Expr() : rt::Expr::compile(opt_.forExpr);
    pendingTitle_ = true;
    records_ = area.table().recordCount();
    visited_ = 0;
    if (label_) return walkLabels(area, forExpr);
    newPage();
    started_ = true;
    area.goTop();
    std::vector<rt::Value> last;
    uint32_t lastRec = 0;
    bool any = false;
    while (!area.eof()) {
      ++visited_;
      if (!passesFor(forExpr)) {
        area.skip(1);
        continue;
      }
      std::vector<rt::Value> now = groupValues();
      if (any) {
        int level = breakLevel(last, now);
        if (level >= 0) {
          uint32_t here = area.recno();
          area.goTo(lastRec);  // footers show the group they close
          groupFootersTo(level);
          area.goTo(here);
          groupHeadersFrom(level);
        }
      } else {
        groupHeadersFrom(0);
      }
      accumulate();
      if (!opt_.summaryOnly) printDetail();
      last = std::move(now);
      lastRec = area.recno();
      any = true;
      area.skip(1);
    }
    if (any) {
      area.goTo(lastRec);
      groupFootersTo(0);
    }
    if (summary_) {
      if (summary_->rec->pagebreak) {
        // The summary on a page of its own, with the page header and footer only when the layout asks.
        newPage(summary_->rec->ejectbefor);
        printBand(*summary_);
        endPage(summary_->rec->ejectafter);
      } else {
        printBand(*summary_);
        endPage(true);
      }
    } else {
      endPage(true);
    }
    if (any) area.skip(1);
  }

  // Labels: the detail band is one label, placed across the sheet and then down.
  void walkLabels(rt::WorkArea& area, const rt::Expr& forExpr) {
    int across = std::clamp(static_cast<int>(header_ ? header_->vpos : 1), 1, 100);
    double width = header_ ? header_->width : -1;
    if (width <= 0) across = 1, width = doc_.pageWidth - left_;
    double spacing = header_ ? std::max(0.0, header_->height) : 0;
    int column = 0;
    started_ = true;
    newPage();
    area.goTop();
    double rowHeight = 0;
    while (!area.eof()) {
      ++visited_;
      if (!passesFor(forExpr)) {
        area.skip(1);
        continue;
      }
      accumulate();
      if (column == 0 && y_ + detail_->height > bodyBottom() + 1e-6 && y_ > atTop_ + 1e-6) newPage();
      Laid laid = lay(*detail_);
      ++detail_->instances;
      double dx = column * (width + spacing);
      for (auto& it : laid.items) {
        it.x += dx;
        it.y += y_;
        page_.items.push_back(std::move(it));
      }
      rowHeight = std::max(rowHeight, detail_->height);
      if (++column >= across) column = 0, y_ += rowHeight, rowHeight = 0;
      area.skip(1);
    }
    endPage(true);
  }

  // The pass that only counts pages.
  struct Discard : PageSink {
    void begin(const Document&) override {}
    void page(Page&&) override {}
    void end(const Document&) override {}
  };

  const Layout& layout_;
  RunOptions opt_;
  PageSink& sink_;
  int firstKept_, lastKept_;  // the page range handed on, counted from 1 as pages are made
  int made_ = 0;              // pages finished so far
  size_t pageItems_ = 0;      // items on the last page finished
  Document doc_;              // the settings and the outline; the pages go to the sink
  CharacterMetrics charMetrics_;
  Metrics* metrics_ = nullptr;
  bool character_ = false, label_ = false;
  const LayoutRecord* header_ = nullptr;
  std::vector<Band> bands_;
  std::vector<Variable> vars_;
  Band *title_ = nullptr, *pageHeader_ = nullptr, *columnHeader_ = nullptr, *detail_ = nullptr, *pageFooter_ = nullptr,
       *summary_ = nullptr;
  std::vector<Band*> groupHeaders_, groupFooters_;
  // Columns of a report layout: how many, their width and spacing; the column being filled, the top of the
  // columns under the last band that spans the page, and the lowest point any of those columns reached.
  int columns_ = 1, column_ = 0;
  double columnWidth_ = 0, columnSpacing_ = 0, columnTop_ = 0, lowest_ = 0;
  size_t openGroups_ = 0;  // group levels whose header has printed and whose footer has not
  double left_ = 0, top_ = 0, bottomLimit_ = 0;
  double y_ = 0, atTop_ = 0;
  Page page_;
  bool open_ = false, pendingTitle_ = true, resetPageNo_ = false, withFooterNext_ = true, started_ = false;
  int pageNo_ = 0;
  double pageTotal_ = 0;
  uint64_t records_ = 0, visited_ = 0;  // for the progress shown
};

}  // namespace

Metrics& approximateMetrics() {
  static Approximate m;
  return m;
}
Metrics& defaultMetrics() { return gDefault ? *gDefault : approximateMetrics(); }
void setDefaultMetrics(Metrics* metrics) { gDefault = metrics; }
void setTagPageReader(TagPageReader reader) { tagPageReader() = std::move(reader); }

std::string literalText(const std::string& expr) {
  std::string t = trim(expr);
  // Quoted pieces ("...", '...' or [...]) joined with "+".
  std::string joined;
  size_t i = 0, pieces = 0;
  bool whole = !t.empty();
  while (whole && i < t.size()) {
    char open = t[i], close = open == '[' ? ']' : open;
    size_t end = open == '"' || open == '\'' || open == '[' ? t.find(close, i + 1) : std::string::npos;
    if (end == std::string::npos) {
      whole = false;
      break;
    }
    joined += t.substr(i + 1, end - i - 1);
    ++pieces;
    i = end + 1;
    while (i < t.size() && t[i] == ' ') ++i;
    if (i < t.size()) {
      if (t[i] != '+') whole = false;
      ++i;
      while (i < t.size() && t[i] == ' ') ++i;
      if (i >= t.size()) whole = false;
    }
  }
  if (whole && pieces > 0) return joined;
  if (t.size() >= 2 && ((t.front() == '"' && t.back() == '"') || (t.front() == '\'' && t.back() == '\'')))
    return t.substr(1, t.size() - 2);
  return t;
}

void runLayout(const Layout& layout, const RunOptions& options, PageSink& sink) { Engine(layout, options, sink).run(); }

Document runLayout(const Layout& layout, const RunOptions& options) {
  DocumentSink all;
  runLayout(layout, options, all);
  return std::move(all.doc);
}

void sendPages(Document doc, PageSink& sink) {
  std::vector<Page> pages = std::move(doc.pages);
  doc.pages.clear();
  sink.begin(doc);
  for (auto& p : pages) sink.page(std::move(p));
  sink.end(doc);
}

}  // namespace rpt
