// Layout files as tables: the column structure, reading records into LayoutRecord and writing them back.

#include "reports/layout.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "runtime/error.h"
#include "runtime/table/dbf.h"

namespace rpt {

namespace {

// How one column reaches its member of LayoutRecord.
struct Binding {
  LayoutColumn column;
  std::function<rt::Value(const LayoutRecord&)> get;
  std::function<void(LayoutRecord&, const rt::Value&)> set;
};

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Numbers read from a file are kept within what a layout can mean: no NaN, no infinities, nothing beyond
// a few hundred inches, so a damaged value cannot make the engine loop or overflow.
double sane(double v) {
  if (!std::isfinite(v)) return 0;
  return std::clamp(v, -1e7, 1e7);
}
int saneInt(double v) { return static_cast<int>(std::lround(std::clamp(sane(v), -1e6, 1e6))); }
// A time stamp is a packed date and time: 32 bits, unsigned.
double saneStamp(double v) { return std::isfinite(v) ? std::clamp(std::floor(v), 0.0, 4294967295.0) : 0; }

#define KV_TEXT(col, w, member)                                                                             \
  Binding {                                                                                                 \
    {col, 'C', w, 0}, [](const LayoutRecord& r) { return rt::Value::text(r.member); },                      \
        [](LayoutRecord& r, const rt::Value& v) { r.member = v.isText() ? rtrim(v.asString()) : std::string(); } \
  }
#define KV_MEMO(col, member)                                                                               \
  Binding {                                                                                                \
    {col, 'M', 4, 0}, [](const LayoutRecord& r) { return rt::Value::memo(r.member); },                    \
        [](LayoutRecord& r, const rt::Value& v) { r.member = v.isText() ? v.asString() : std::string(); } \
  }
#define KV_REAL(col, w, d, member)                                                                             \
  Binding {                                                                                                    \
    {col, 'N', w, d}, [](const LayoutRecord& r) { return rt::Value::number(r.member, w, d); },                 \
        [](LayoutRecord& r, const rt::Value& v) { r.member = v.isNumeric() && !v.isNull() ? sane(v.asNumber()) : 0; } \
  }
#define KV_INT(col, w, member)                                                                                 \
  Binding {                                                                                                    \
    {col, 'N', w, 0}, [](const LayoutRecord& r) { return rt::Value::number(r.member, w, 0); },                 \
        [](LayoutRecord& r, const rt::Value& v) { r.member = v.isNumeric() && !v.isNull() ? saneInt(v.asNumber()) : 0; } \
  }
#define KV_BOOL(col, member)                                                                                   \
  Binding {                                                                                                    \
    {col, 'L', 1, 0}, [](const LayoutRecord& r) { return rt::Value::logical(r.member); },                      \
        [](LayoutRecord& r, const rt::Value& v) { r.member = v.type() == rt::Type::Logical && v.asLogical(); } \
  }

const std::vector<Binding>& bindings() {
  static const std::vector<Binding> b = {
      KV_TEXT("PLATFORM", 8, platform), KV_TEXT("UNIQUEID", 10, uniqueid), Binding{{"TIMESTAMP", 'N', 10, 0}, [](const LayoutRecord& r) { return rt::Value::number(r.timestamp, 10, 0); },
              [](LayoutRecord& r, const rt::Value& v) {
                r.timestamp = v.isNumeric() && !v.isNull() ? saneStamp(v.asNumber()) : 0;
              }},
      KV_INT("OBJTYPE", 2, objtype), KV_INT("OBJCODE", 3, objcode), KV_MEMO("NAME", name), KV_MEMO("EXPR", expr),
      KV_REAL("VPOS", 9, 3, vpos), KV_REAL("HPOS", 9, 3, hpos), KV_REAL("HEIGHT", 9, 3, height),
      KV_REAL("WIDTH", 9, 3, width), KV_MEMO("STYLE", style), KV_MEMO("PICTURE", picture), KV_MEMO("ORDER", order),
      KV_BOOL("UNIQUE", unique), KV_MEMO("COMMENT", comment), KV_BOOL("ENVIRON", environ),
      KV_TEXT("BOXCHAR", 1, boxchar), KV_TEXT("FILLCHAR", 1, fillchar), KV_MEMO("TAG", tag), KV_MEMO("TAG2", tag2),
      KV_INT("PENRED", 5, penred), KV_INT("PENGREEN", 5, pengreen), KV_INT("PENBLUE", 5, penblue),
      KV_INT("FILLRED", 5, fillred), KV_INT("FILLGREEN", 5, fillgreen), KV_INT("FILLBLUE", 5, fillblue),
      KV_INT("PENSIZE", 5, pensize), KV_INT("PENPAT", 5, penpat), KV_INT("FILLPAT", 5, fillpat),
      KV_MEMO("FONTFACE", fontface), KV_INT("FONTSTYLE", 3, fontstyle), KV_INT("FONTSIZE", 3, fontsize),
      KV_INT("MODE", 3, mode), KV_INT("RULER", 1, ruler), KV_INT("RULERLINES", 1, rulerlines), KV_BOOL("GRID", grid),
      KV_INT("GRIDV", 2, gridv), KV_INT("GRIDH", 2, gridh), KV_BOOL("FLOAT", floating), KV_BOOL("STRETCH", stretch),
      KV_BOOL("STRETCHTOP", stretchtop), KV_BOOL("TOP", top), KV_BOOL("BOTTOM", bottom), KV_INT("SUPTYPE", 1, suptype),
      KV_INT("SUPREST", 1, suprest), KV_BOOL("NOREPEAT", norepeat), KV_INT("RESETRPT", 2, resetrpt),
      KV_BOOL("PAGEBREAK", pagebreak), KV_BOOL("COLBREAK", colbreak), KV_BOOL("RESETPAGE", resetpage),
      KV_INT("GENERAL", 3, general), KV_INT("SPACING", 3, spacing), KV_BOOL("DOUBLE", doubled),
      KV_BOOL("SWAPHEADER", swapheader), KV_BOOL("SWAPFOOTER", swapfooter), KV_BOOL("EJECTBEFOR", ejectbefor),
      KV_BOOL("EJECTAFTER", ejectafter), KV_BOOL("PLAIN", plain), KV_BOOL("SUMMARY", summary),
      KV_BOOL("ADDALIAS", addalias), KV_INT("OFFSET", 3, offset), KV_INT("TOPMARGIN", 3, topmargin),
      KV_INT("BOTMARGIN", 3, botmargin), KV_INT("TOTALTYPE", 2, totaltype), KV_INT("RESETTOTAL", 2, resettotal),
      KV_INT("RESOID", 3, resoid), KV_BOOL("CURPOS", curpos), KV_BOOL("SUPALWAYS", supalways),
      KV_BOOL("SUPOVFLOW", supovflow), KV_INT("SUPRPCOL", 1, suprpcol), KV_INT("SUPGROUP", 2, supgroup),
      KV_BOOL("SUPVALCHNG", supvalchng), KV_MEMO("SUPEXPR", supexpr), KV_MEMO("USER", user),
  };
  return b;
}

#undef KV_TEXT
#undef KV_MEMO
#undef KV_REAL
#undef KV_INT
#undef KV_BOOL

// The columns a file must have to be read as a layout at all; the others take their defaults when missing.
const char* const kRequired[] = {"PLATFORM", "OBJTYPE", "OBJCODE", "EXPR", "VPOS", "HPOS", "HEIGHT", "WIDTH"};

bool typeFits(char wanted, char actual) {
  if (wanted == 'N') return actual == 'N' || actual == 'F' || actual == 'I' || actual == 'B' || actual == 'Y';
  if (wanted == 'M') return actual == 'M' || actual == 'C';
  if (wanted == 'C') return actual == 'C' || actual == 'M';
  return wanted == actual;
}

std::string shown(const std::string& path) { return std::filesystem::path(path).filename().string(); }

rt::Error invalid(const std::string& path, const std::string& why) {
  return rt::Error::withMessage(rt::err::TableCorrupted, "Layout file '" + shown(path) + "' is invalid: " + why);
}

Layout::Kind kindOf(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
  return ext == ".LBX" ? Layout::Kind::Label : Layout::Kind::Report;
}

}  // namespace

const std::vector<LayoutColumn>& layoutColumns() {
  static const std::vector<LayoutColumn> cols = [] {
    std::vector<LayoutColumn> out;
    for (const auto& b : bindings()) out.push_back(b.column);
    return out;
  }();
  return cols;
}

bool graphicalPlatform(const std::string& platform) {
  std::string p = platform;
  std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return std::toupper(c); });
  return p != "DOS";
}

Layout Layout::open(const std::string& path) {
  Layout out;
  out.path_ = path;
  out.kind_ = kindOf(path);
  std::shared_ptr<rt::Table> table;
  try {
    table = rt::Table::open(path, {.exclusive = false, .readOnly = true});
  } catch (const rt::Error& e) {
    if (e.number() == rt::err::FileNotFound) throw;
    throw rt::Error::withMessage(e.number(), "Layout file '" + shown(path) + "' cannot be read: " + e.message());
  }
  for (const char* name : kRequired)
    if (table->fieldIndex(name) < 0) throw invalid(path, std::string("the column ") + name + " is missing");
  // Which field of the file feeds each binding (-1: the column is not in this file).
  std::vector<int> source;
  for (const auto& b : bindings()) {
    int f = table->fieldIndex(b.column.name);
    if (f >= 0 && !typeFits(b.column.type, table->fields()[static_cast<size_t>(f)].type))
      throw invalid(path, std::string("the column ") + b.column.name + " has the wrong type");
    source.push_back(f);
  }
  try {
    uint32_t n = table->recordCount();
    out.records_.reserve(std::min<uint32_t>(n, 100000));
    for (uint32_t r = 1; r <= n; ++r) {
      const char* rec = table->record(r);
      if (rt::Table::deleted(rec)) continue;
      LayoutRecord lr;
      for (size_t i = 0; i < source.size(); ++i) {
        if (source[i] < 0) continue;
        if (table->isNull(rec, source[i])) continue;
        bindings()[i].set(lr, table->get(rec, source[i]));
      }
      out.records_.push_back(std::move(lr));
    }
  } catch (const rt::Error& e) {
    throw rt::Error::withMessage(e.number(), "Layout file '" + shown(path) + "' cannot be read: " + e.message());
  }
  return out;
}

Layout Layout::create(Kind kind, const std::string& platform) {
  Layout out;
  out.kind_ = kind;
  bool graphical = graphicalPlatform(platform);
  LayoutRecord header;
  header.platform = platform;
  header.objtype = obj::Header;
  header.objcode = 53;
  header.fontface = graphical ? "Arial" : "";
  header.fontsize = graphical ? 10 : 0;
  if (!graphical) header.height = 66, header.width = 80;
  if (kind == Kind::Label) {
    header.vpos = 1;  // number across
    header.width = graphical ? 35000 : 35;
    header.ruler = 1;
    header.top = true;
  }
  out.records_.push_back(header);
  auto addBand = [&](int code, double height) {
    LayoutRecord b;
    b.platform = platform;
    b.objtype = obj::Band;
    b.objcode = code;
    b.height = height;
    out.records_.push_back(b);
  };
  double row = graphical ? 2083.333 : 1;
  addBand(band::PageHeader, kind == Kind::Label ? 0 : row);
  addBand(band::Detail, kind == Kind::Label ? row * 5 : row);
  addBand(band::PageFooter, kind == Kind::Label ? 0 : row);
  return out;
}

void Layout::save(const std::string& path, bool older) const {
  namespace fs = std::filesystem;
  fs::path target(path);
  std::string ext = target.extension().string();
  // The memo file's extension follows the layout's, in the same case.
  auto memoOf = [](const fs::path& p) {
    std::string e = p.extension().string();
    std::string m = e.size() == 4 ? e.substr(0, 3) + (std::isupper(static_cast<unsigned char>(e[3])) ? "T" : "t") : ".frt";
    fs::path q = p;
    q.replace_extension(m);
    return q;
  };
  fs::path tmp = target.parent_path() / (".~" + target.stem().string() + "." + std::to_string(getpid()) + ext);
  fs::path tmpMemo = memoOf(tmp), memo = memoOf(target);
  std::vector<rt::FieldDef> fields;
  for (const auto& c : layoutColumns()) {
    rt::FieldDef f;
    f.name = c.name, f.type = c.type, f.width = c.type == 'M' ? 4 : c.width, f.decimals = c.decimals;
    fields.push_back(f);
  }
  auto cleanup = [&] {
    std::error_code ec;
    fs::remove(tmp, ec);
    fs::remove(tmpMemo, ec);
  };
  try {
    rt::CreateOptions options;
    if (older) options.version = rt::DbfVersion::Older;
    auto table = rt::Table::create(tmp.string(), fields, options);
    for (const auto& r : records_) {
      std::string rec = table->blankRecord();
      const auto& b = bindings();
      for (size_t i = 0; i < b.size(); ++i) table->put(rec, static_cast<int>(i), b[i].get(r));
      table->append(rec);
    }
    table.reset();
  } catch (...) {
    cleanup();
    throw;
  }
  std::error_code ec;
  fs::rename(tmpMemo, memo, ec);
  if (!ec) fs::rename(tmp, target, ec);
  if (ec) {
    cleanup();
    throw rt::Error(rt::err::InvalidPath, path);
  }
}

Layout Layout::platformCopy(const std::string& platform, bool fontResources) const {
  Layout out;
  out.kind_ = kind_;
  for (const auto* r : platformRecords(platform))
    if (fontResources || r->objtype != obj::FontResource) out.records_.push_back(*r);
  return out;
}

rt::Value columnValue(const LayoutRecord& record, std::string_view column) {
  for (const auto& b : bindings())
    if (strcasecmp(b.column.name, std::string(column).c_str()) == 0) return b.get(record);
  return {};
}

bool setColumn(LayoutRecord& record, std::string_view column, const rt::Value& value) {
  for (const auto& b : bindings())
    if (strcasecmp(b.column.name, std::string(column).c_str()) == 0) {
      b.set(record, value);
      return true;
    }
  return false;
}

std::vector<const LayoutRecord*> Layout::platformRecords(const std::string& platform) const {
  std::vector<const LayoutRecord*> out;
  for (const auto& r : records_)
    if (strcasecmp(r.platform.c_str(), platform.c_str()) == 0) out.push_back(&r);
  return out;
}

bool Layout::hasPlatform(const std::string& platform) const {
  return std::any_of(records_.begin(), records_.end(),
                     [&](const LayoutRecord& r) { return strcasecmp(r.platform.c_str(), platform.c_str()) == 0; });
}

const LayoutRecord* Layout::header(const std::string& platform) const {
  for (const auto* r : platformRecords(platform))
    if (r->objtype == obj::Header) return r;
  return nullptr;
}

}  // namespace rpt
