// The layout designer's logic: band geometry, selection, the edits and their history, and saving.

#include "reports/designermodel.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>

#include "reports/engine.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/session/session.h"

namespace rpt {

namespace {

// Positions and sizes are in ten-thousandths of an inch, so a pixel is about 104.17 units and the
// one-line band below is 20 pixels high.
constexpr double kPixel = 10000.0 / 96.0;  // one screen pixel at 96 per inch
constexpr double kRow = 2083.333;          // a band of one line, as a new band starts
// Rounding can leave a stored position a hair above the band top it was meant for; comparisons in
// bandAt and shiftBelow give way by this much.
constexpr double kEdge = 0.01;             // positions are stored with three decimals

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n"), e = s.find_last_not_of(" \t\r\n");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

const char* const kNotSelected = "";  // nothing selected: nothing happens, nothing to say

// Blank text counts as correct here, so a caller that requires an expression has to test for blank
// itself, as check does for fields and groups. Other text is compiled but not evaluated.
std::string compileError(const std::string& what, const std::string& text) {
  if (trim(text).empty()) return "";
  try {
    rt::Expr::compile(text);
    return "";
  } catch (const rt::Error& e) {
    return what + " '" + trim(text) + "': " + e.message();
  }
}

// The name is a letter or underscore followed by letters, digits and underscores, 128 characters
// at most. The character goes through unsigned char because isalpha is undefined for negative
// values.
bool validName(const std::string& n) {
  if (n.empty() || n.size() > 128 || !(std::isalpha(static_cast<unsigned char>(n[0])) || n[0] == '_')) return false;
  return std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
}

}  // namespace

FileEntry fileEntry(const std::string& path) {
  FileEntry e;
  struct stat st {};
  // Whatever makes stat fail, a missing file or a directory that can't be read, the entry comes
  // back with its default values.
  if (::stat(path.c_str(), &st) != 0) return e;
  e.exists = true;
  e.size = static_cast<uintmax_t>(st.st_size);
  // The seconds are widened to 64 bits before the multiplication; the nanoseconds keep two writes
  // within one second apart where the file system records them.
  e.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return e;
}

// The number and expression show on group bands only: group 2 on "city" reads "Group Header 2:
// city", and with a blank expression just "Group Header 2".
std::string bandCaption(int code, int group, const std::string& expr) {
  std::string g = std::to_string(group) + (trim(expr).empty() ? "" : ": " + trim(expr));
  switch (code) {
    case band::Title: return "Title";
    case band::PageHeader: return "Page Header";
    case band::ColumnHeader: return "Column Header";
    case band::GroupHeader: return "Group Header " + g;
    case band::Detail: return "Detail";
    case band::GroupFooter: return "Group Footer " + g;
    case band::ColumnFooter: return "Column Footer";
    case band::PageFooter: return "Page Footer";
    case band::Summary: return "Summary";
    default: return "Band " + std::to_string(code);
  }
}

DesignerModel DesignerModel::open(const std::string& path, const DesignerOptions& options) {
  return DesignerModel(Layout::open(path), path, options);
}

DesignerModel::DesignerModel(Layout layout, std::string path, const DesignerOptions& options)
    : layout_(std::move(layout)), path_(std::move(path)), options_(options) {
  // A file may hold records for several platforms. The first one found in this order is the one
  // designed, and designed() then hides the records of the others from the geometry and the edits.
  for (const char* p : {"WINDOWS", "UNIX", "MAC"})
    if (layout_.hasPlatform(p)) {
      platform_ = p;
      break;
    }
  if (platform_.empty())
    throw rt::Error::withMessage(rt::err::InvalidArgument, "Layout '" + std::filesystem::path(path_).filename().string() +
                                                               "' has no graphical records: character layouts have no designer.");
  // original_ runs parallel to the records, 1 marking a record that came from the file. The two
  // must stay the same length and order, since isProtected looks up by record index.
  original_.assign(layout_.records().size(), 1);
  saved_ = layout_.records();
}

bool DesignerModel::designed(const LayoutRecord& r) const { return strcasecmp(r.platform.c_str(), platform_.c_str()) == 0; }

bool DesignerModel::drawable(int t) {
  return t == obj::Text || t == obj::Line || t == obj::Box || t == obj::Field || t == obj::Picture;
}

// Protection covers records that came from the file; objects added during the session can still be
// changed and deleted.
bool DesignerModel::isProtected(size_t i) const {
  return options_.protectedMode && i < original_.size() && original_[i];
}

// ---- geometry ----

std::vector<DesignBand> DesignerModel::bands() const {
  // Bands are worked out afresh from the records on each call, so a result held across an
  // insertion or removal has stale record indexes and tops. The group expressions are gathered
  // first because a footer's caption needs the expression of its header.
  std::vector<DesignBand> out;
  std::vector<std::string> groups;  // the group expressions, outermost first
  const auto& recs = layout_.records();
  for (const auto& r : recs)
    if (designed(r) && r.objtype == obj::Band && r.objcode == band::GroupHeader) groups.push_back(r.expr);
  int footers = 0;
  double top = 0;
  for (size_t i = 0; i < recs.size(); ++i) {
    const auto& r = recs[i];
    if (!designed(r) || r.objtype != obj::Band) continue;
    DesignBand b;
    b.record = i, b.code = r.objcode, b.top = top, b.height = std::max(0.0, r.height);
    if (r.objcode == band::GroupHeader) {
      // Headers count up from 1 in file order, by the group headers already placed. Footers count
      // down: with two groups the first footer gets 2 - 0 = 2 and the second 2 - 1 = 1.
      int g = static_cast<int>(std::count_if(out.begin(), out.end(), [](const DesignBand& x) { return x.code == band::GroupHeader; })) + 1;
      b.caption = bandCaption(r.objcode, g, r.expr);
    } else if (r.objcode == band::GroupFooter) {
      // Footers come innermost first.
      int g = static_cast<int>(groups.size()) - footers++;
      // With more footers than headers the number falls below 1, and the caption then goes without
      // an expression.
      b.caption = bandCaption(r.objcode, g, g >= 1 ? groups[static_cast<size_t>(g - 1)] : "");
    } else {
      b.caption = bandCaption(r.objcode);
    }
    // The bar lies under its band, so the next band starts below both. Object positions count
    // these bars too, which is why the edits add kBandBar when they shift objects.
    top += b.height + kBandBar;
    out.push_back(std::move(b));
  }
  return out;
}

size_t DesignerModel::bandAt(double vpos) const {
  auto bs = bands();
  // A position on a band's bar belongs to the band above it, and one below the last band to the
  // last. With no bands the answer is 0, which is then no valid index into bands().
  for (size_t i = 0; i < bs.size(); ++i)
    if (vpos < bs[i].top + bs[i].height + kBandBar - kEdge) return i;
  return bs.empty() ? 0 : bs.size() - 1;
}

double DesignerModel::totalHeight() const {
  auto bs = bands();
  return bs.empty() ? 0 : bs.back().top + bs.back().height + kBandBar;
}

// Without a header the result is the number of records, so callers compare it with the size before
// they use it.
size_t DesignerModel::headerIndex() const {
  const auto& recs = layout_.records();
  for (size_t i = 0; i < recs.size(); ++i)
    if (designed(recs[i]) && recs[i].objtype == obj::Header) return i;
  return recs.size();
}

double DesignerModel::pageWidth() const {
  size_t h = headerIndex();
  // The width is that of a letter page, 8.5 inches upright or 11 inches on its side. The header's
  // expression is raised to upper case first, so the orientation setting is found in whatever case
  // it was written.
  if (h >= layout_.records().size()) return 85000;
  std::string e = record(h).expr;
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return std::toupper(c); });
  return e.find("ORIENTATION=2") != std::string::npos ? 110000 : 85000;
}

// The indexes come in file order, which is drawing order from back to front. objectAt, selectNext
// and restack rely on that.
std::vector<size_t> DesignerModel::objects() const {
  std::vector<size_t> out;
  const auto& recs = layout_.records();
  for (size_t i = 0; i < recs.size(); ++i)
    if (designed(recs[i]) && drawable(recs[i].objtype)) out.push_back(i);
  return out;
}

std::optional<size_t> DesignerModel::objectAt(double x, double y) const {
  auto objs = objects();
  double slop = 3 * kPixel;  // lines have no height: a few pixels either side still hit them
  // The search runs from the last object drawn to the first, so where objects overlap the one on
  // top is hit.
  for (auto it = objs.rbegin(); it != objs.rend(); ++it) {
    const auto& r = record(*it);
    double w = std::max(r.width, slop), h = std::max(r.height, slop);
    // A thin object's hit area is centred on it. The slop is 312.5 units, so a level line at 5000
    // is hit from 4843.75 to 5156.25.
    double x0 = r.width < slop ? r.hpos - slop / 2 : r.hpos, y0 = r.height < slop ? r.vpos - slop / 2 : r.vpos;
    if (x >= x0 && x <= x0 + w && y >= y0 && y <= y0 + h) return *it;
  }
  return std::nullopt;
}

// The result is an index into bands(), the form setBandHeight and deleteBand take, not a record
// index.
std::optional<size_t> DesignerModel::barAt(double y) const {
  auto bs = bands();
  for (size_t i = 0; i < bs.size(); ++i) {
    double bar = bs[i].top + bs[i].height;
    if (y >= bar && y < bar + kBandBar) return i;
  }
  return std::nullopt;
}

std::vector<Item> DesignerModel::designItems() const {
  std::vector<Item> out;
  size_t h = headerIndex();
  const LayoutRecord* header = h < layout_.records().size() ? &record(h) : nullptr;
  for (size_t i : objects()) {
    const auto& r = record(i);
    Item it;
    it.x = r.hpos, it.y = r.vpos, it.w = std::max(0.0, r.width), it.h = std::max(0.0, r.height);
    it.pen = {std::clamp(r.penred, 0, 255), std::clamp(r.pengreen, 0, 255), std::clamp(r.penblue, 0, 255)};
    it.fill = {std::clamp(r.fillred, 0, 255), std::clamp(r.fillgreen, 0, 255), std::clamp(r.fillblue, 0, 255)};
    // The record index travels with the item, so what is drawn can be traced back to its object. A
    // picture makes two items with the same number.
    it.recno = static_cast<uint32_t>(i);
    switch (r.objtype) {
      case obj::Text:
      case obj::Field: {
        it.kind = Item::Kind::Text;
        std::string face = trim(r.fontface);
        if (face.empty() && header) face = trim(header->fontface);
        if (!face.empty()) it.font.face = face;
        // A size of zero or less falls back to the header's size, then to 10; an object's own size
        // is capped at 500.
        it.font.size = r.fontsize > 0 ? std::min(r.fontsize, 500) : (header && header->fontsize > 0 ? header->fontsize : 10);
        // The style is a set of bits: 1 bold, 2 italic, 4 underline, 128 strikeout. A value of 5
        // is bold and underlined.
        it.font.bold = r.fontstyle & 1, it.font.italic = r.fontstyle & 2, it.font.underline = r.fontstyle & 4;
        it.font.strikeout = r.fontstyle & 128;
        it.align = r.offset == 1 ? Align::Right : r.offset == 2 ? Align::Center : Align::Left;
        // No data is read for the design view: a label shows its text, a field the source of its
        // expression.
        it.text = r.objtype == obj::Text ? literalText(r.expr) : trim(r.expr);
        break;
      }
      case obj::Line:
      case obj::Box:
        it.kind = r.objtype == obj::Line ? Item::Kind::Line : Item::Kind::Box;
        // Pen sizes are scaled by 0.75: size 1 gives 0.75, size 0 is raised to 0.5, and sizes
        // above 100 count as 100. Pattern 0 gives width 0 whatever the size.
        it.penWidth = r.penpat == 0 ? 0 : std::max(0.5, std::clamp(r.pensize, 0, 100) * 0.75);
        it.penPattern = r.penpat;
        it.filled = r.objtype == obj::Box && (r.objcode == 4 || r.fillpat == 1);
        break;
      case obj::Picture: {
        std::string file = literalText(r.picture);
        // A name on the record wins: the picture is then taken to come from that field, even if a
        // file is given as well.
        if (trim(r.name).empty() && !file.empty()) {
          it.kind = Item::Kind::Picture;
          it.fit = r.general;
          auto beside = std::filesystem::path(path_).parent_path() / file;
          // A relative file name is tried next to the layout first. If nothing is there, or the
          // path is absolute, the name is passed on as written.
          it.imageFile = std::filesystem::path(file).is_absolute() || !std::filesystem::exists(beside) ? file : beside.string();
        }
        // A picture from a general field shows its frame and the field's name.
        Item frame = it;
        // The frame starts as a copy of the item, so it has the same place and record number. It
        // goes into the list first and therefore lies under the image or the name.
        frame.kind = Item::Kind::Box, frame.penWidth = 0.5, frame.penPattern = 2, frame.pen = {128, 128, 128};
        out.push_back(frame);
        // This leaves the switch, not the loop: the image item itself is still added after it.
        if (it.kind == Item::Kind::Picture) break;
        it.kind = Item::Kind::Text;
        it.font.size = 8;
        it.text = trim(r.name).empty() ? "(picture)" : trim(r.name);
        break;
      }
      default: break;
    }
    out.push_back(std::move(it));
  }
  return out;
}

// ---- the grid ----

double DesignerModel::gridStep() const {
  size_t h = headerIndex();
  // The grid is kept in pixels in the header, 99 at most, and is 12 when unset. Twelve pixels are
  // 1250 units, an eighth of an inch. The one step serves both directions.
  int px = h < layout_.records().size() && record(h).gridh > 0 ? std::min(record(h).gridh, 99) : 12;
  return px * kPixel;
}

double DesignerModel::snapped(double v) const {
  if (!snap_) return v;
  double s = gridStep();
  // The value goes to the nearest grid line: with a step of 1250, 1900 becomes 2500 and 1800
  // becomes 1250.
  return std::round(v / s) * s;
}

// ---- selection ----

void DesignerModel::select(size_t record, bool add) {
  // Order counts in the selection: align lines up with the first entry, selectNext goes on from
  // the last. A record must appear once, or moveSelection would move it twice.
  if (!add) selection_.clear();
  if (std::find(selection_.begin(), selection_.end(), record) == selection_.end()) selection_.push_back(record);
}

void DesignerModel::toggle(size_t record) {
  auto it = std::find(selection_.begin(), selection_.end(), record);
  if (it == selection_.end()) selection_.push_back(record);
  else selection_.erase(it);
}

void DesignerModel::selectAll() { selection_ = objects(); }

void DesignerModel::selectIn(double x1, double y1, double x2, double y2, bool add) {
  if (!add) selection_.clear();
  // The corners are put in order first, so the rectangle may be given from either end.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  for (size_t i : objects()) {
    const auto& r = record(i);
    // Every object the rectangle touches.
    if (r.hpos <= x2 && r.hpos + r.width >= x1 && r.vpos <= y2 && r.vpos + r.height >= y1) select(i, true);
  }
}

void DesignerModel::selectNext(bool backwards) {
  auto objs = objects();
  if (objs.empty()) return;
  // With nothing selected, the start is chosen so that the step below wraps: forwards from the
  // last object to the first, backwards from the first to the last.
  size_t at = objs.size() - 1;
  if (!selection_.empty()) {
    auto it = std::find(objs.begin(), objs.end(), selection_.back());
    if (it != objs.end()) at = static_cast<size_t>(it - objs.begin());
  } else if (backwards) {
    at = 0;
  }
  size_t n = objs.size();
  // Adding n before subtracting 1 keeps the unsigned index from going below zero.
  select(objs[backwards ? (at + n - 1) % n : (at + 1) % n]);
}

// ---- history ----

DesignerModel::State DesignerModel::state() const { return {layout_.records(), original_, selection_}; }

// The three parts are replaced together because the flags and the selection refer to records by
// index. The path, the clipboard and the saved copy are not part of a state, so undo leaves them
// alone.
void DesignerModel::restore(State s) {
  layout_.records() = std::move(s.records);
  original_ = std::move(s.original);
  selection_ = std::move(s.selection);
}

// Runs an edit as one undoable step. The edit returns an empty string when done, or the reason it
// refused; a refusal puts back the records, flags and selection, so an edit may stop halfway
// through its changes.
template <class Fn>
std::string DesignerModel::step(Fn edit) {
  State before = state();
  std::string why = edit();
  if (!why.empty()) {
    restore(std::move(before));
    return why;
  }
  // An edit that changed no record, such as moving an object already against the edge, leaves the
  // history and the redo list alone. A change of selection made by it stays.
  if (layout_.records() == before.records) return "";
  undo_.push_back(std::move(before));
  redo_.clear();
  return "";
}

void DesignerModel::undo() {
  if (undo_.empty()) return;
  // The present state goes onto the other list before it is overwritten, which is what lets redo
  // come back to it.
  redo_.push_back(state());
  restore(std::move(undo_.back()));
  undo_.pop_back();
}

void DesignerModel::redo() {
  if (redo_.empty()) return;
  undo_.push_back(state());
  restore(std::move(redo_.back()));
  redo_.pop_back();
}

// The contents are compared, not a flag, so undoing back to what was last saved makes the layout
// unmodified again.
bool DesignerModel::modified() const { return layout_.records() != saved_; }

// ---- record bookkeeping ----

void DesignerModel::insertRecord(size_t at, LayoutRecord r, bool original) {
  auto& recs = layout_.records();
  at = std::min(at, recs.size());
  // An id that is filled in and unique is kept. Otherwise the search starts at the record count:
  // with 12 records and "_KV12" taken, the new one becomes "_KV13".
  if (trim(r.uniqueid).empty() || std::any_of(recs.begin(), recs.end(), [&](const LayoutRecord& x) { return x.uniqueid == r.uniqueid; })) {
    // A new object gets an id of its own: "_KV" and a number no record of the file uses.
    std::set<std::string> ids;
    for (const auto& x : recs) ids.insert(x.uniqueid);
    for (size_t n = recs.size();; ++n) {
      std::string id = "_KV" + std::to_string(n);
      if (!ids.count(id)) {
        r.uniqueid = id;
        break;
      }
    }
  }
  recs.insert(recs.begin() + static_cast<std::ptrdiff_t>(at), std::move(r));
  original_.insert(original_.begin() + static_cast<std::ptrdiff_t>(at), original ? 1 : 0);
  // Selected records at or after the insertion point have moved down by one, so their indexes
  // follow.
  for (auto& s : selection_)
    if (s >= at) ++s;
}

// The selection is corrected here, but indexes held by the caller are not. Callers that remove
// several records therefore work from the highest index down.
void DesignerModel::eraseRecord(size_t at) {
  auto& recs = layout_.records();
  recs.erase(recs.begin() + static_cast<std::ptrdiff_t>(at));
  original_.erase(original_.begin() + static_cast<std::ptrdiff_t>(at));
  selection_.erase(std::remove(selection_.begin(), selection_.end(), at), selection_.end());
  for (auto& s : selection_)
    if (s > at) --s;
}

// Moves objects by their top edge: one that starts above the line and reaches across it stays
// where it is. Bands need no shifting, as bands() derives their places from the heights.
void DesignerModel::shiftBelow(double from, double dy) {
  for (size_t i : objects()) {
    auto& r = layout_.records()[i];
    if (r.vpos >= from - kEdge) r.vpos = std::max(0.0, r.vpos + dy);
  }
}

std::string DesignerModel::protectedWhy(size_t i, const char* what) const {
  if (!isProtected(i)) return "";
  return std::string("This ") + what + " is protected in this layout: it cannot be removed or changed.";
}

// ---- edits ----

std::string DesignerModel::moveSelection(double dx, double dy) {
  if (selection_.empty()) return kNotSelected;
  return step([&] {
    // The top edge stays at least one pixel above the end of the last bar, so an object cannot
    // slip out below the layout. The lower bound of zero keeps the clamp's range valid when there
    // are no bands.
    double bottom = std::max(0.0, totalHeight() - kPixel);
    for (size_t i : selection_) {
      auto& r = layout_.records()[i];
      // Each object is held at the edges on its own, so a group pushed against one can close up.
      r.hpos = std::max(0.0, r.hpos + dx);
      r.vpos = std::clamp(r.vpos + dy, 0.0, bottom);
    }
    return std::string();
  });
}

// The top left corner stays put; width and height stop at zero.
std::string DesignerModel::resizeSelection(double dw, double dh) {
  if (selection_.empty()) return kNotSelected;
  return step([&] {
    for (size_t i : selection_) {
      auto& r = layout_.records()[i];
      r.width = std::max(0.0, r.width + dw);
      r.height = std::max(0.0, r.height + dh);
    }
    return std::string();
  });
}

std::string DesignerModel::nudge(int dx, int dy, bool resize) {
  // The arguments count steps, not units. With snapping on, a step is one grid width, but an
  // object that was off the grid stays off it by the same amount.
  double s = snap_ ? gridStep() : kPixel;
  return resize ? resizeSelection(dx * s, dy * s) : moveSelection(dx * s, dy * s);
}

std::string DesignerModel::setBandHeight(size_t band, double height) {
  auto bs = bands();
  if (band >= bs.size()) return "There is no such band.";
  return step([&] {
    const DesignBand& b = bs[band];
    // The band keeps room for the objects in it.
    double least = 0;
    // An object belongs to the band its top lies in. With a band top of 5000, an object at 5500
    // that is 1000 high needs 1500, so asking for 1000 gives 1500 instead of a refusal.
    for (size_t i : objects())
      if (bandAt(record(i).vpos) == band) least = std::max(least, record(i).vpos + record(i).height - b.top);
    double h = std::max({0.0, height, least});
    double dy = h - b.height;
    // Objects of the bands below move by the same amount as those bands, up or down, and so stay
    // in them.
    shiftBelow(b.top + b.height + kBandBar, dy);
    layout_.records()[b.record].height = h;
    return std::string();
  });
}

std::string DesignerModel::deleteSelection() {
  if (selection_.empty()) return kNotSelected;
  return step([&] {
    // A copy is needed because eraseRecord changes selection_ while the loop runs.
    std::vector<size_t> doomed = selection_;
    // A single protected object refuses the whole deletion.
    for (size_t i : doomed)
      if (auto why = protectedWhy(i, "object"); !why.empty()) return why;
    std::sort(doomed.rbegin(), doomed.rend());
    for (size_t i : doomed) eraseRecord(i);
    return std::string();
  });
}

void DesignerModel::copySelection() {
  if (selection_.empty()) return;
  std::vector<size_t> sel = selection_;
  // File order is kept in the clipboard, so pasted objects overlap the way the copied ones did,
  // whatever order they were selected in.
  std::sort(sel.begin(), sel.end());
  clipboard_.clear();
  for (size_t i : sel) clipboard_.push_back(record(i));
}

std::string DesignerModel::cutSelection() {
  if (selection_.empty()) return kNotSelected;
  // Protection is tested before copying, so a refused cut leaves the clipboard as it was.
  for (size_t i : selection_)
    if (auto why = protectedWhy(i, "object"); !why.empty()) return why;
  copySelection();
  return deleteSelection();
}

std::string DesignerModel::paste() {
  if (clipboard_.empty()) return kNotSelected;
  return step([&] {
    selection_.clear();
    double s = gridStep(), bottom = std::max(0.0, totalHeight() - kPixel);
    std::vector<size_t> pasted;
    // The loop works on copies and the clipboard itself stays unchanged, so pasting twice puts
    // both copies in the same place.
    for (auto r : clipboard_) {
      // A pasted copy lands one grid step right of and below what was copied.
      r.platform = platform_;
      r.hpos += s, r.vpos = std::min(r.vpos + s, bottom);
      // The blank id makes insertRecord give the copy one of its own.
      r.uniqueid.clear();
      insertRecord(layout_.records().size(), r);
      pasted.push_back(layout_.records().size() - 1);
    }
    for (size_t i : pasted) select(i, true);
    return std::string();
  });
}

std::string DesignerModel::align(AlignTo to) {
  if (selection_.size() < 2) return "Select two or more objects to align them; they line up with the first one selected.";
  return step([&] {
    const LayoutRecord ref = record(selection_.front());
    for (size_t i : selection_) {
      auto& r = layout_.records()[i];
      switch (to) {
        case AlignTo::Left: r.hpos = ref.hpos; break;
        // The right edges meet: with a reference at 10000 that is 5000 wide, an object 2000 wide
        // goes to 13000. One too wide to fit starts at zero.
        case AlignTo::Right: r.hpos = std::max(0.0, ref.hpos + ref.width - r.width); break;
        case AlignTo::Top: r.vpos = ref.vpos; break;
        case AlignTo::Bottom: r.vpos = std::max(0.0, ref.vpos + ref.height - r.height); break;
      }
    }
    return std::string();
  });
}

std::string DesignerModel::bringToFront() { return restack(true); }
std::string DesignerModel::sendToBack() { return restack(false); }

std::string DesignerModel::restack(bool front) {
  if (selection_.empty()) return kNotSelected;
  return step([&] {
    // Objects are drawn in file order: the selected ones move, in their order, behind the last object of
    // the file or before the first.
    std::vector<size_t> sel = selection_;
    std::sort(sel.begin(), sel.end());
    std::vector<std::pair<LayoutRecord, char>> moved;
    for (auto it = sel.rbegin(); it != sel.rend(); ++it) {
      // Records are taken out from the highest index down and put at the front of the list, which
      // leaves them in file order. The flag goes along, so a protected object stays protected
      // after the move.
      moved.insert(moved.begin(), {record(*it), original_[*it]});
      eraseRecord(*it);
    }
    auto objs = objects();
    // The back is the place of the first object left, not the start of the file, so records ahead
    // of it keep their places.
    size_t at = front || objs.empty() ? layout_.records().size() : objs.front();
    for (auto& [r, orig] : moved) {
      layout_.records().insert(layout_.records().begin() + static_cast<std::ptrdiff_t>(at), r);
      original_.insert(original_.begin() + static_cast<std::ptrdiff_t>(at), orig);
      for (auto& s : selection_)
        if (s >= at) ++s;
      // Erasing emptied the selection, so it is rebuilt here in file order. Advancing the position
      // puts the next record after this one: two objects sent back to index 3 end up at 3 and 4.
      select(at++, true);
    }
    return std::string();
  });
}

// The expression means something different for each kind: quoted text for a label, the expression
// of a field, the file of a picture. Lines and boxes ignore it.
std::string DesignerModel::addObject(int objtype, double x, double y, const std::string& expr) {
  if (!drawable(objtype)) return "There is no such kind of object.";
  LayoutRecord r;
  r.platform = platform_;
  r.objtype = objtype;
  r.hpos = std::max(0.0, snapped(x));
  r.vpos = std::clamp(snapped(y), 0.0, std::max(0.0, totalHeight() - kPixel));
  size_t h = headerIndex();
  if (h < layout_.records().size()) r.fontface = record(h).fontface, r.fontsize = record(h).fontsize;
  if (trim(r.fontface).empty()) r.fontface = "Arial";
  if (r.fontsize <= 0) r.fontsize = 10;
  r.mode = 1;
  r.supalways = true;
  switch (objtype) {
    case obj::Text: r.expr = expr.empty() ? "\"Text\"" : expr, r.width = 10000, r.height = 1771; break;
    case obj::Field: r.expr = expr, r.width = 15000, r.height = 1771; break;
    case obj::Line: r.width = 20000, r.height = 0, r.pensize = 1, r.penpat = 8; break;
    case obj::Box: r.width = 20000, r.height = 5000, r.pensize = 1, r.penpat = 8; break;
    case obj::Picture: r.picture = expr, r.width = 10000, r.height = 10000, r.general = 1; break;
  }
  // The object is tested before the step begins, so a field without an expression is refused with
  // nothing added.
  if (auto why = check(r); !why.empty()) return why;
  return step([&] {
    insertRecord(layout_.records().size(), r);
    select(layout_.records().size() - 1);
    return std::string();
  });
}

std::string DesignerModel::addBand(int code, const std::string& groupExpr) {
  if (options_.protectedMode) return "Bands cannot be added in this layout: its bands are protected.";
  if (isLabel()) return "A label layout has no bands to add: each label is its detail band.";
  auto bs = bands();
  auto has = [&](int c) { return std::any_of(bs.begin(), bs.end(), [&](const DesignBand& b) { return b.code == c; }); };
  auto bandRecord = [&](int c, double height, const std::string& e = "") {
    LayoutRecord r;
    r.platform = platform_, r.objtype = obj::Band, r.objcode = c, r.height = height, r.expr = e;
    return r;
  };
  if (bs.empty()) return "The layout has no bands.";
  switch (code) {
    case band::Title:
      if (has(band::Title)) return "The layout has a title band already.";
      return step([&] {
        // What is there now moves down by the new band and its bar, and so stays in its own band
        // once the title is inserted above.
        shiftBelow(0, kRow + kBandBar);
        insertRecord(bs.front().record, bandRecord(band::Title, kRow));
        return std::string();
      });
    case band::Summary:
      if (has(band::Summary)) return "The layout has a summary band already.";
      return step([&] {
        // The summary goes in after the last band, so no object has to move.
        insertRecord(bs.back().record + 1, bandRecord(band::Summary, kRow));
        return std::string();
      });
    case band::GroupHeader: {
      if (trim(groupExpr).empty()) return "A group needs the expression it breaks on.";
      if (auto why = compileError("Group expression", groupExpr); !why.empty()) return why;
      auto detail = std::find_if(bs.begin(), bs.end(), [](const DesignBand& b) { return b.code == band::Detail; });
      if (detail == bs.end()) return "The layout has no detail band.";
      return step([&] {
        // The new group is the innermost: its header just above the detail band, its footer just below.
        double grow = kRow + kBandBar;
        shiftBelow(detail->top, grow);
        // The header takes the detail band's place in the file and pushes it one further, so the
        // footer goes in at two: with the detail at record 5, the header is 5, the detail 6 and
        // the footer 7.
        insertRecord(detail->record, bandRecord(band::GroupHeader, kRow, trim(groupExpr)));
        // bs still holds the places from before the edit, so the detail band's end is its old one
        // plus the first shift. Objects below the detail band move twice, once for each new band.
        shiftBelow(detail->top + grow + detail->height + kBandBar, grow);
        insertRecord(detail->record + 2, bandRecord(band::GroupFooter, kRow));
        return std::string();
      });
    }
    default: return "Only title, summary and group bands can be added.";
  }
}

std::string DesignerModel::deleteBand(size_t band) {
  auto bs = bands();
  if (band >= bs.size()) return "There is no such band.";
  if (options_.protectedMode) return "The bands of this layout are protected: they cannot be removed.";
  int code = bs[band].code;
  if (code == band::PageHeader || code == band::Detail || code == band::PageFooter)
    return "The page header, the detail band and the page footer cannot be removed.";
  // A group goes as a whole: its header and the footer that closes it.
  std::vector<size_t> doomed{band};
  if (code == band::GroupHeader || code == band::GroupFooter) {
    std::vector<size_t> headers, footers;
    for (size_t i = 0; i < bs.size(); ++i) {
      if (bs[i].code == band::GroupHeader) headers.push_back(i);
      if (bs[i].code == band::GroupFooter) footers.push_back(i);
    }
    auto pos = [](const std::vector<size_t>& v, size_t x) { return static_cast<size_t>(std::find(v.begin(), v.end(), x) - v.begin()); };
    size_t n = headers.size();
    if (code == band::GroupHeader) {
      size_t g = pos(headers, band);  // 0 outermost
      // Headers run from the outermost in, footers from the innermost out, so they pair from
      // opposite ends: of three groups, header 0 closes with footer 2. A band without a partner is
      // removed alone.
      if (n - 1 - g < footers.size()) doomed.push_back(footers[n - 1 - g]);
    } else {
      size_t k = pos(footers, band);  // 0 innermost
      if (k < n) doomed.push_back(headers[n - 1 - k]);
    }
  }
  std::sort(doomed.rbegin(), doomed.rend());  // the lower band first, so the upper one's place holds
  return step([&] {
    for (size_t d : doomed) {
      // The bands are worked out again on each pass, as the pass before changed both the record
      // indexes and the positions.
      auto now = bands();
      const DesignBand b = now[d];
      std::vector<size_t> inside;
      for (size_t i : objects())
        if (bandAt(record(i).vpos) == d) inside.push_back(i);
      double start = b.top + b.height + kBandBar;
      for (auto it = inside.rbegin(); it != inside.rend(); ++it) eraseRecord(*it);
      size_t rec = b.record;
      eraseRecord(rec);
      // The objects below close the gap left by the band and its bar, and so remain in the bands
      // they were in.
      shiftBelow(start, -(b.height + kBandBar));
    }
    return std::string();
  });
}

// Returns the first thing wrong with a record, or an empty string. Expressions that may be left
// out, such as a picture's field or a variable's values, pass when blank.
std::string DesignerModel::check(const LayoutRecord& r) const {
  std::string why;
  switch (r.objtype) {
    case obj::Field:
      if (trim(r.expr).empty()) return "A field needs an expression.";
      why = compileError("Expression", r.expr);
      break;
    case obj::Picture:
      why = compileError("Picture field", r.name);
      break;
    case obj::Band:
      if (r.objcode == band::GroupHeader && trim(r.expr).empty()) return "A group needs the expression it breaks on.";
      if (r.objcode == band::GroupHeader) why = compileError("Group expression", r.expr);
      break;
    case obj::Variable:
      if (!validName(trim(r.name))) return "'" + trim(r.name) + "' is not a name for a report variable.";
      why = compileError("Value to store", r.expr);
      if (why.empty()) why = compileError("Initial value", r.tag);
      break;
    default: break;
  }
  if (why.empty() && drawable(r.objtype)) why = compileError("Print when", r.supexpr);
  return why;
}

std::string DesignerModel::setRecord(size_t i, const LayoutRecord& r) {
  if (i >= layout_.records().size()) return "There is no such object.";
  if (auto why = check(r); !why.empty()) return why;
  const LayoutRecord& old = record(i);
  if (isProtected(i)) {
    // In a protected layout an original object can still be moved, resized and restyled, and a
    // label's text may change. What is refused is a change to the data printed, its totals, its
    // condition or the kind of object.
    bool decides = old.expr != r.expr && r.objtype != obj::Text;
    decides = decides || old.supexpr != r.supexpr || old.name != r.name || old.tag != r.tag;
    decides = decides || old.totaltype != r.totaltype || old.resettotal != r.resettotal || old.objtype != r.objtype;
    if (decides) return "This object is protected in this layout: what it prints cannot be changed.";
  }
  if (r.objtype == obj::Band && r.height != old.height) {
    // A band's height moves what lies below it: set the rest first, then the height.
    auto bs = bands();
    size_t b = static_cast<size_t>(std::find_if(bs.begin(), bs.end(), [&](const DesignBand& x) { return x.record == i; }) - bs.begin());
    State before = state();
    LayoutRecord rest = r;
    // setBandHeight takes the shift from the height now in the record. Were the new height written
    // first, the difference would be zero and the objects below would not move.
    rest.height = old.height;
    layout_.records()[i] = rest;
    size_t steps = undo_.size();
    // A band of another platform is not in bands(), so b is past the end, the call refuses, and
    // the restore below takes back the other changes as well.
    std::string why = setBandHeight(b, r.height);
    if (!why.empty()) {
      restore(std::move(before));
      return why;
    }
    // One step for the whole change.
    if (undo_.size() > steps) {
      // The step that setBandHeight recorded already contains the other new values. Putting the
      // earlier state in its place lets one undo take back everything.
      undo_.back() = std::move(before);
    } else if (layout_.records() != before.records) {
      // The height may have been held at its old value by the objects in the band, in which case
      // no step was recorded; the other changes still need one.
      undo_.push_back(std::move(before));
      redo_.clear();
    }
    return "";
  }
  return step([&] {
    layout_.records()[i] = r;
    return std::string();
  });
}

std::vector<size_t> DesignerModel::variables() const {
  std::vector<size_t> out;
  for (size_t i = 0; i < layout_.records().size(); ++i)
    if (designed(record(i)) && record(i).objtype == obj::Variable) out.push_back(i);
  return out;
}

std::string DesignerModel::addVariable(const LayoutRecord& given) {
  LayoutRecord r = given;
  // Platform and type are set here whatever the caller passed in, so that variables() finds the
  // record.
  r.platform = platform_, r.objtype = obj::Variable, r.name = trim(r.name);
  if (auto why = check(r); !why.empty()) return why;
  // Names are compared without regard to case: "Total" is refused when "total" exists.
  for (size_t i : variables())
    if (strcasecmp(trim(record(i).name).c_str(), r.name.c_str()) == 0) return "There is a report variable " + r.name + " already.";
  return step([&] {
    insertRecord(layout_.records().size(), r);
    return std::string();
  });
}

std::string DesignerModel::deleteVariable(size_t i) {
  if (i >= layout_.records().size() || record(i).objtype != obj::Variable) return "There is no such report variable.";
  if (auto why = protectedWhy(i, "report variable"); !why.empty()) return why;
  return step([&] {
    eraseRecord(i);
    return std::string();
  });
}

// Without such a record the answer is an empty string, the same as for a record with empty text.
std::string DesignerModel::dataEnvironment() const {
  for (const auto& r : layout_.records())
    if (designed(r) && r.objtype == obj::DataEnvironment) return r.expr;
  return "";
}

std::string DesignerModel::setDataEnvironment(const std::string& text) {
  if (options_.protectedMode) return "The data environment of this layout is protected: it cannot be changed.";
  return step([&] {
    // The first matching record is changed, the same one dataEnvironment reads; if there is none,
    // a new one is added at the end.
    for (auto& r : layout_.records())
      if (designed(r) && r.objtype == obj::DataEnvironment) {
        r.expr = text;
        return std::string();
      }
    LayoutRecord r;
    r.platform = platform_, r.objtype = obj::DataEnvironment, r.expr = text;
    insertRecord(layout_.records().size(), r);
    return std::string();
  });
}

std::string DesignerModel::setHeader(const LayoutRecord& header) {
  size_t h = headerIndex();
  if (h >= layout_.records().size()) return "The layout has no header record.";
  LayoutRecord r = header;
  // Type and platform are put back, so that headerIndex still finds the record after the change.
  r.objtype = obj::Header, r.platform = record(h).platform;
  // In a label layout the header's vpos holds the number of labels across, not a position.
  if (isLabel() && (r.vpos < 1 || r.vpos > 100)) return "A label layout prints 1 to 100 labels across.";
  return step([&] {
    layout_.records()[h] = r;
    return std::string();
  });
}

Document DesignerModel::preview() const {
  // The table is tested first, so the user gets a message about it before the layout runs. The
  // layout runs as it now stands in memory, with changes that are not saved yet.
  if (!rt::session().current().used())
    throw rt::Error::withMessage(rt::err::NoTableInUse, "No table is open in the selected work area to preview the layout with.");
  return runLayout(layout_);
}

// ---- the file ----

void DesignerModel::save() {
  // The saved copy is renewed after the write, so if saving throws, modified() still reports the
  // changes. The history stays, and objects added in this session stay free of protection.
  layout_.save(path_);
  saved_ = layout_.records();
}

void DesignerModel::saveAs(const std::string& path) {
  layout_.save(path);
  // The path changes once the write has succeeded. From then on save and revert use the new file,
  // and relative pictures are looked for beside it.
  path_ = path;
  saved_ = layout_.records();
}

void DesignerModel::revert() {
  // The file is read before anything is touched, so a failure to open it leaves the edits in
  // place.
  Layout fresh = Layout::open(path_);
  // Going through step makes the revert itself undoable. The records now come from the file again,
  // so they all count as original and protection covers them.
  step([&] {
    layout_.records() = fresh.records();
    original_.assign(layout_.records().size(), 1);
    selection_.clear();
    return std::string();
  });
  saved_ = layout_.records();
}

}  // namespace rpt
