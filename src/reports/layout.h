#pragma once
// rpt::Layout: a report layout (.FRX with its .FRT memo file) or a label layout (.LBX with .LBT). Both are
// tables in the published layout-table structure, one record per object, read and written through
// rt::Table, so layouts made by other tools that follow the structure open here and ours open there.
//
// Positions and sizes are in ten-thousandths of an inch on graphical platforms ("WINDOWS", "MAC",
// "UNIX") and in rows and columns on the character platform ("DOS").

#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace rpt {

// Record kinds (objtype).
namespace obj {
inline constexpr int Header = 1;
inline constexpr int Text = 5;
inline constexpr int Line = 6;
inline constexpr int Box = 7;
inline constexpr int Field = 8;
inline constexpr int Band = 9;
inline constexpr int Picture = 17;
inline constexpr int Variable = 18;
inline constexpr int FontResource = 23;
inline constexpr int DataEnvironment = 25;
}  // namespace obj

// Band kinds (objcode of a band record).
namespace band {
inline constexpr int Title = 0;
inline constexpr int PageHeader = 1;
inline constexpr int ColumnHeader = 2;
inline constexpr int GroupHeader = 3;
inline constexpr int Detail = 4;
inline constexpr int GroupFooter = 5;
inline constexpr int ColumnFooter = 6;
inline constexpr int PageFooter = 7;
inline constexpr int Summary = 8;
}  // namespace band

// One record of a layout table; the members are the table's columns, in the table's order.
struct LayoutRecord {
  std::string platform = "WINDOWS";
  std::string uniqueid;
  double timestamp = 0;
  int objtype = 0;
  int objcode = 0;
  std::string name;
  std::string expr;
  double vpos = 0, hpos = 0, height = 0, width = 0;
  std::string style;
  std::string picture;
  std::string order;
  bool unique = false;
  std::string comment;
  bool environ = false;
  std::string boxchar;
  std::string fillchar;
  std::string tag;
  std::string tag2;
  int penred = 0, pengreen = 0, penblue = 0;
  int fillred = 255, fillgreen = 255, fillblue = 255;
  int pensize = 0, penpat = 0, fillpat = 0;
  std::string fontface;
  int fontstyle = 0;
  int fontsize = 0;
  int mode = 0;
  int ruler = 0, rulerlines = 0;
  bool grid = false;
  int gridv = 0, gridh = 0;
  bool floating = false;  // the column FLOAT
  bool stretch = false, stretchtop = false, top = false, bottom = false;
  int suptype = 0, suprest = 0;
  bool norepeat = false;
  int resetrpt = 0;
  bool pagebreak = false, colbreak = false, resetpage = false;
  int general = 0, spacing = 0;
  bool doubled = false;  // the column DOUBLE
  bool swapheader = false, swapfooter = false, ejectbefor = false, ejectafter = false;
  bool plain = false, summary = false, addalias = false;
  int offset = 0, topmargin = 0, botmargin = 0;
  int totaltype = 0, resettotal = 0, resoid = 0;
  bool curpos = false, supalways = true, supovflow = false;
  int suprpcol = 0, supgroup = 0;
  bool supvalchng = false;
  std::string supexpr;
  std::string user;
  bool operator==(const LayoutRecord&) const = default;
};

// One column of the layout-table structure.
struct LayoutColumn {
  const char* name;
  char type;
  int width;
  int decimals;
};
// The structure, in column order.
const std::vector<LayoutColumn>& layoutColumns();

class Layout {
 public:
  enum class Kind { Report, Label };

  // Reads a layout file. A file that is missing, not a table, damaged or lacking the columns of the
  // structure gives an rt::Error naming the file.
  static Layout open(const std::string& path);
  // A new layout in memory: its header record and, for a report, the page header, detail and page footer
  // bands of a plain page.
  static Layout create(Kind kind, const std::string& platform = "WINDOWS");

  // Writes the layout to `path` (with its memo file): written beside under a temporary name and renamed
  // into place, so a failed save leaves any earlier file as it was. Records are written in order, so a
  // saved layout holds no deleted records (it is packed). `older` writes the older 2.x table format.
  void save(const std::string& path, bool older = false) const;
  // A copy holding only the records of one platform (in any case), in order; without the font resource
  // records when `fontResources` is false (a report template's copy).
  Layout platformCopy(const std::string& platform, bool fontResources = true) const;

  Kind kind() const noexcept { return kind_; }
  void setKind(Kind k) noexcept { kind_ = k; }
  const std::string& path() const noexcept { return path_; }

  // The records in file order. A record goes before or after another by the vector's insert; the bands
  // come first, so every band is placed before any object is appended.
  std::vector<LayoutRecord>& records() noexcept { return records_; }
  const std::vector<LayoutRecord>& records() const noexcept { return records_; }
  // The records of one platform, in file order.
  std::vector<const LayoutRecord*> platformRecords(const std::string& platform) const;
  // Whether the layout has records of a platform.
  bool hasPlatform(const std::string& platform) const;
  // The header record of a platform, or nullptr.
  const LayoutRecord* header(const std::string& platform) const;

 private:
  Kind kind_ = Kind::Report;
  std::string path_;
  std::vector<LayoutRecord> records_;
};

// A column of a record by its name in the structure (any case): its value, or the record's column set from
// a value of the column's type. Unknown names: an undefined value, and false.
rt::Value columnValue(const LayoutRecord& record, std::string_view column);
bool setColumn(LayoutRecord& record, std::string_view column, const rt::Value& value);

// Platforms whose positions are in ten-thousandths of an inch (every platform but "DOS").
bool graphicalPlatform(const std::string& platform);
// The height of the bar under each band of a graphical layout (19 pixels at 96 per inch).
inline constexpr double kBandBar = 1979.1667;

}  // namespace rpt
