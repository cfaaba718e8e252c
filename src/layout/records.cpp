// Record filling and recognising for layout generation.

#include "layout/records.h"

#include <strings.h>

#include <cmath>

#include "reports/stamp.h"
#include "runtime/runtime.h"
#include "shell/text.h"

namespace layout {

namespace {

using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  std::string_view t = shell::text::trimLeft(text);
  // The length is tested first because a string_view need not end in a zero byte, and the
  // comparison could otherwise read past it. Blanks are skipped in the text, not in the prefix.
  return t.size() >= prefix.size() && strncasecmp(t.data(), prefix.data(), prefix.size()) == 0;
}

bool sameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Whether a line of the comment begins with the marker (any case, leading blanks ignored).
bool hasMarkerLine(std::string_view comment, std::string_view marker) {
  size_t start = 0;
  // The <= lets an empty comment or last line be looked at once; start then becomes size + 1 and
  // the loop ends. CR LF yields an extra empty line, which matches no marker.
  while (start <= comment.size()) {
    size_t end = comment.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = comment.size();
    if (startsWithNoCase(comment.substr(start, end - start), marker)) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

double vxtstamp() { return rpt::packedStamp(rt::current().clock().now()); }

void vxstamp(rpt::LayoutRecord& r, std::string_view platform) {
  r.platform = std::string(platform);
  // Each call gives a new identifier, so stamping the same record twice changes its identity.
  r.uniqueid = rpt::newUniqueId();
  r.timestamp = vxtstamp();
}

std::string rptvar_name(std::string_view name, int level) {
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // A level outside 0 to 35 falls back to '0' and so shares its names with the grand total.
  char code = level >= 0 && level < 36 ? digits[level] : '0';
  std::string base(trimRight(name));
  // Counts characters rather than bytes, so a multi-byte character is not cut in half.
  if (shell::text::charCount(base) > 8) base.resize(shell::text::byteOffsetOf(base, 8));
  return upper(std::string("V") + code + base);
}

int style_no(std::string_view lettersArg) {
  std::string letters = upper(trimAll(lettersArg));
  if (letters.empty() || letters == "N") return 0;
  if (letters == "B") return 1;
  if (letters == "I") return 2;
  if (letters == "BI") return 3;
  // Each letter counts once, whatever the order or repetition: "IB" gives 3 and "BBU" gives 5.
  // Other letters add nothing.
  int n = 0;
  if (letters.find('B') != std::string::npos) n += 1;
  if (letters.find('I') != std::string::npos) n += 2;
  if (letters.find('U') != std::string::npos) n += 4;
  if (letters.find('-') != std::string::npos) n += 128;
  return n;
}

int color2rgb(double colour, std::string_view component) {
  // Sign and fraction are dropped first. 4227327 gives R 255, G 128 (16512 mod 256) and B 64. A
  // component other than G or B is read as red.
  double n = std::floor(std::fabs(colour));
  std::string c = upper(trimAll(component));
  double shift = c == "G" ? 256.0 : c == "B" ? 65536.0 : 1.0;
  return static_cast<int>(std::fmod(std::floor(n / shift), 256.0));
}

bool onPlatform(const rpt::LayoutRecord& r, std::string_view platform) {
  return sameNoCase(trimAll(r.platform), trimAll(platform));
}

bool isHeader(const rpt::LayoutRecord& r, std::string_view platform) {
  return r.objtype == rpt::obj::Header && r.objcode == 53 && onPlatform(r, platform);
}

bool isBand(const rpt::LayoutRecord& r, int bandCode, std::string_view platform) {
  return r.objtype == rpt::obj::Band && r.objcode == bandCode && onPlatform(r, platform);
}

// Looks at the very start of the comment only, whereas the printer marks below may begin any line
// of it.
bool changesFont(const rpt::LayoutRecord& r) { return startsWithNoCase(r.comment, "#CHANGE FONT"); }

bool isReportDescription(const rpt::LayoutRecord& r) {
  // A prefix test: a longer expression that starts with RPT_DESC matches too.
  return r.objtype == rpt::obj::Field && startsWithNoCase(r.expr, "RPT_DESC");
}

bool isRequestNotes(const rpt::LayoutRecord& r) {
  return r.objtype == rpt::obj::Field && startsWithNoCase(r.expr, "RQ_NOTES");
}

bool spansPage(const rpt::LayoutRecord& r) {
  // Both widths are rounded to whole thousandths, so 79895.8334 still matches and tiny
  // floating-point differences do not matter.
  return r.objtype == rpt::obj::Line && std::llround(r.width * 1000) == std::llround(kFullWidthLine * 1000);
}

bool endsAtRightMargin(const rpt::LayoutRecord& r, std::string_view platform) {
  switch (r.objtype) {
    case rpt::obj::Text:
    case rpt::obj::Field:
    case rpt::obj::Box:
    case rpt::obj::Picture:
      break;
    case rpt::obj::Line:
      if (spansPage(r)) return false;
      break;
    default:
      return false;
  }
  // An object at 70000 with width 9900 ends at 79900, about 4 units past the margin, and counts; a
  // distance of exactly kMarginSlack does not.
  return onPlatform(r, platform) && r.width > 0 && std::abs(r.hpos + r.width - kFullWidthLine) < kMarginSlack;
}

// The mark must begin a line here, while stuffTags in printertags.cpp finds it anywhere in the
// comment.
bool keepsPrinterDestination(const rpt::LayoutRecord& header) { return hasMarkerLine(header.comment, kKeepDestination); }
bool keepsPrinterAttributes(const rpt::LayoutRecord& header) { return hasMarkerLine(header.comment, kKeepAttributes); }

// Relies on the bands standing in the records from top to bottom. Bands of other platforms are
// left out, and an index past the end throws through at().
double bandTop(const std::vector<rpt::LayoutRecord>& records, size_t bandIndex) {
  const std::string& platform = records.at(bandIndex).platform;
  double top = 0;
  for (size_t i = 0; i < bandIndex; ++i)
    if (records[i].objtype == rpt::obj::Band && onPlatform(records[i], platform)) top += records[i].height + rpt::kBandBar;
  return top;
}

int bandAt(const std::vector<rpt::LayoutRecord>& records, double vpos, std::string_view platform) {
  double top = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const rpt::LayoutRecord& r = records[i];
    if (r.objtype != rpt::obj::Band || !onPlatform(r, platform)) continue;
    double end = top + r.height + rpt::kBandBar;
    // The start belongs to the band and the end does not, so a position on the border falls into
    // the lower band. A position on a bar belongs to the band above it, and a negative one to
    // none.
    if (vpos >= top && vpos < end) return static_cast<int>(i);
    top = end;
  }
  return -1;
}

}  // namespace layout
