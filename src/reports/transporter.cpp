// The layout transporter over rpt::Layout: graphical records copied between platforms, character records
// turned into graphical ones, and layouts of the oldest format rewritten in the current one.

#include "reports/transporter.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "reports/engine.h"
#include "reports/layout.h"
#include "reports/painter.h"
#include "reports/stamp.h"
#include "runtime/error.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/table/dbf.h"

namespace rpt {

namespace {

rt::Value call(const rt::FunctionInfo& fn, std::initializer_list<std::string> texts) {
  std::vector<rt::CallArg> args;
  for (const std::string& t : texts) args.push_back({rt::Value::text(t), nullptr, {}});
  return fn.fn(args);
}

// A value as one value of a message ("~" would split it).
std::string messageValue(std::string s) {
  for (char& c : s)
    if (c == '~') c = '-';
  return s;
}

// Shows a message through the message service when the program has one (the shell registers it at load
// time), else in a box. `values` are joined by "~".
void tell(const char* key, const std::string& text, const std::string& values, const std::string& boxText) {
  if (const rt::FunctionInfo* msgsvc = rt::functions().find("MSGSVC")) {
    if (const rt::FunctionInfo* verify = rt::functions().find("MSGSVCVERIFY"))
      call(*verify, {key, "OK", text, "stop.bmp"});
    call(*msgsvc, {key, values});
    return;
  }
  rt::MessageRequest box;
  box.title = "Kelvane!";
  box.text = boxText;
  box.icon = rt::Icon::Stop;
  rt::current().host().messageBox(box);
}

void notAvailable(const std::string& file, std::string_view from, std::string_view to) {
  const std::string what = messageValue(file + " (" + std::string(from) + " to " + std::string(to) + ")");
  tell(kTransportNotAvailable,
       "This layout cannot be converted: the conversion of  %C1%  is not available on this platform.", what,
       "The conversion of " + what + " is not available on this platform.");
}

void failed(const std::string& file, const std::string& why) {
  tell(kTransportFailed, "The layout %C1% cannot be converted: %C2%. It is left as it was.",
       messageValue(file) + "~" + messageValue(why),
       "The layout " + file + " cannot be converted: " + why + ". It is left as it was.");
}

// Thrown for a layout whose contents cannot be converted; the text says why.
struct Unconvertible {
  std::string why;
};

Layout::Kind kindOf(const std::string& file) {
  std::string ext = std::filesystem::path(file).extension().string();
  return strcasecmp(ext.c_str(), ".lbx") == 0 ? Layout::Kind::Label : Layout::Kind::Report;
}

void stamp(LayoutRecord& r) {
  r.uniqueid = newUniqueId();
  r.timestamp = packedStamp(rt::current().clock().now());
}

// Whether a field of a table can feed a column of the layout structure.
bool fits(char column, char field) {
  switch (column) {
    case 'N': return field == 'N' || field == 'F' || field == 'I' || field == 'B' || field == 'Y';
    case 'L': return field == 'L';
    default: return field == 'C' || field == 'M';
  }
}

// Type 3: the oldest format's records, read column by column into records of `platform`.
int fromOldest(const std::string& file, std::string_view platform) {
  Layout layout;
  layout.setKind(kindOf(file));
  {
    std::shared_ptr<rt::Table> table = rt::Table::open(file, {.exclusive = false, .readOnly = true});
    if (table->fieldIndex("PLATFORM") >= 0) return 1;  // the current format already
    for (const char* name : {"OBJTYPE", "OBJCODE", "EXPR", "VPOS", "HPOS", "HEIGHT", "WIDTH"})
      if (table->fieldIndex(name) < 0) throw Unconvertible{std::string("it has no column ") + name};
    // Which column of the structure each field of the file feeds.
    std::vector<std::pair<int, const LayoutColumn*>> feeds;
    for (const LayoutColumn& c : layoutColumns()) {
      if (strcasecmp(c.name, "PLATFORM") == 0 || strcasecmp(c.name, "UNIQUEID") == 0 ||
          strcasecmp(c.name, "TIMESTAMP") == 0)
        continue;
      const int f = table->fieldIndex(c.name);
      if (f < 0) continue;
      if (!fits(c.type, table->fields()[static_cast<size_t>(f)].type))
        throw Unconvertible{std::string("its column ") + c.name + " has the wrong type"};
      feeds.emplace_back(f, &c);
    }
    const uint32_t count = table->recordCount();
    for (uint32_t n = 1; n <= count; ++n) {
      const char* rec = table->record(n);
      if (rt::Table::deleted(rec)) continue;
      LayoutRecord r;
      r.platform = std::string(platform);
      for (const auto& [f, c] : feeds)
        if (!table->isNull(rec, f)) setColumn(r, c->name, table->get(rec, f));
      stamp(r);
      layout.records().push_back(std::move(r));
    }
  }
  if (layout.records().empty() || layout.records().front().objtype != obj::Header)
    throw Unconvertible{"it has no header record"};
  layout.save(file);
  return 1;
}

// Type 0: graphical records copied to another graphical platform.
std::vector<LayoutRecord> copied(const Layout& layout, const std::string& from, const std::string& to) {
  std::vector<LayoutRecord> out;
  for (const LayoutRecord* r : layout.platformRecords(from)) {
    LayoutRecord c = *r;
    c.platform = to;
    stamp(c);
    out.push_back(std::move(c));
  }
  return out;
}

// Type 13: character records as graphical ones. A row is the character font's line, a column its
// character; bands keep their order and gain the bar a graphical band has below it, and each object is
// placed in its own band at the same row and column as before.
std::vector<LayoutRecord> fromCharacter(const Layout& layout, const std::string& from, const std::string& to) {
  FontSpec font;
  font.face = kCharacterFace;
  font.size = kCharacterSize;
  ensureGui();  // the font system measures the cell, as it measures the text that will print in it
  Metrics& metrics = defaultMetrics();
  const double cellWidth = metrics.textWidth("0000000000", font) / 10, cellHeight = metrics.lineHeight(font);
  const std::vector<const LayoutRecord*> records = layout.platformRecords(from);

  // The bands from the top: where each starts in rows and in layout units.
  struct Span {
    double rows, height, start;
  };
  std::vector<Span> bands;
  double rows = 0, start = 0;
  for (const LayoutRecord* r : records)
    if (r->objtype == obj::Band) {
      const double h = std::max(0.0, r->height);
      bands.push_back({rows, h, start});
      rows += h;
      start += h * cellHeight + kBandBar;
    }
  auto place = [&](double vpos) {
    if (bands.empty()) return vpos * cellHeight;
    const Span* home = &bands.back();
    for (const Span& b : bands)
      if (vpos < b.rows + b.height) {
        home = &b;
        break;
      }
    return home->start + std::max(0.0, vpos - home->rows) * cellHeight;
  };

  std::vector<LayoutRecord> out;
  for (const LayoutRecord* r : records) {
    if (r->objtype == obj::FontResource) continue;  // character fonts have no graphical resource
    LayoutRecord c = *r;
    c.platform = to;
    stamp(c);
    switch (r->objtype) {
      case obj::Header:
        c.hpos = r->hpos * cellWidth;
        // A label sheet's label width and spacing are columns; a report's width and height are its page
        // in characters, which the paper of the printer replaces.
        if (layout.kind() == Layout::Kind::Label) {
          c.width = r->width > 0 ? r->width * cellWidth : r->width;
          c.height = std::max(0.0, r->height) * cellWidth;
        } else {
          c.width = c.height = 0;
        }
        c.fontface = kCharacterFace;
        c.fontsize = static_cast<int>(kCharacterSize);
        break;
      case obj::Band:
        c.height = std::max(0.0, r->height) * cellHeight;
        break;
      case obj::Text:
      case obj::Field:
      case obj::Line:
      case obj::Box:
      case obj::Picture:
        c.vpos = place(r->vpos);
        c.hpos = r->hpos * cellWidth;
        c.width = std::max(0.0, r->width) * cellWidth;
        c.height = std::max(0.0, r->height) * cellHeight;
        if (r->objtype == obj::Text || r->objtype == obj::Field) {
          c.fontface = kCharacterFace;
          c.fontsize = static_cast<int>(kCharacterSize);
          c.fontstyle = 0;
          c.mode = 1;
          c.fillred = c.fillgreen = c.fillblue = 255;
        } else if (r->objtype != obj::Picture) {
          // Drawn with box characters before; a thin solid pen now.
          c.pensize = 1;
          c.penpat = 8;
          c.fillpat = 0;
          c.boxchar.clear();
        }
        break;
      default:
        break;
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

int vxtrnprt(const std::string& file, int type, bool, bool, std::string_view fromArg, std::string_view toArg, bool) {
  const std::string from(fromArg), to(toArg);
  try {
    if (type == 3) return fromOldest(file, from);
    if (type != 0 && type != 13) {
      notAvailable(file, from, to);
      return 0;
    }
    const bool copy = graphicalPlatform(from) && graphicalPlatform(to);
    const bool character = !graphicalPlatform(from) && graphicalPlatform(to);
    if (!copy && !character) {
      notAvailable(file, from, to);
      return 0;
    }
    Layout layout = Layout::open(file);
    if (layout.hasPlatform(to)) return 1;  // nothing to add
    if (!layout.hasPlatform(from)) throw Unconvertible{"it has no " + from + " records"};
    std::vector<LayoutRecord> added = copy ? copied(layout, from, to) : fromCharacter(layout, from, to);
    if (!layout.header(from)) throw Unconvertible{"it has no header record"};
    auto& records = layout.records();
    records.insert(records.end(), added.begin(), added.end());
    layout.save(file);
  } catch (const Unconvertible& u) {
    failed(file, u.why);
    return 0;
  } catch (const rt::Error& e) {
    failed(file, e.message());
    return 0;
  }
  return 1;
}

}  // namespace rpt
