#pragma once
// How layout generation fills and recognises the records of a layout file (rpt::Layout): the stamp every
// written record carries, report-variable names, font-style and colour numbers, and the small tests that
// find header and band records and the markers a layout template uses.
//
// Units are those of the file: ten-thousandths of an inch on graphical platforms. The generator works at
// 96 pixels per inch.

#include <string>
#include <string_view>
#include <vector>

#include "reports/layout.h"

namespace layout {

// One pixel at 96 per inch, in layout units.
inline constexpr double kPixel = 104.1667;
// The width of a template line that spans the page, compared as stored (to three decimals).
inline constexpr double kFullWidthLine = 79895.833;
// The platform every record the generator writes belongs to.
inline constexpr const char* kWindows = "WINDOWS";

// The packed date and time of the run's clock (local time): (day + month*32 + (year-1980)*512) * 65536 +
// (seconds/2 + minutes*32 + hours*2048). Kept as a non-negative number, never wrapped to 32 signed bits.
double vxtstamp();  // the packing is rpt::packedStamp
// Stamps a record just written: its platform, a new unique identifier and the time stamp.
void vxstamp(rpt::LayoutRecord& record, std::string_view platform = kWindows);

// A report variable's name: "V", the group level as one character of 0-9a-z (0 is the grand total),
// then the first 8 characters of the name without trailing blanks; all upper case.
// rptvar_name("TOTAL_AMOUNT", 2) is "V2TOTAL_AM".
std::string rptvar_name(std::string_view name, int level);

// The fontstyle number of style letters: "" and "N" 0, "B" 1, "I" 2, "BI" 3; other sets add B 1, I 2,
// U 4 and "-" (strike-out) 128.
int style_no(std::string_view letters);

// One component ("R", "G" or "B") of a colour stored as one number: red = n mod 256, green = n/256 mod
// 256, blue = n/65536 mod 256.
int color2rgb(double colour, std::string_view component);

// Record kinds, on a given platform (compared in any case).
bool isHeader(const rpt::LayoutRecord& r, std::string_view platform = kWindows);
bool isBand(const rpt::LayoutRecord& r, int bandCode, std::string_view platform = kWindows);
bool onPlatform(const rpt::LayoutRecord& r, std::string_view platform);

// Template markers.
// A comment that begins with "#CHANGE FONT" (any case): the object takes a style font.
bool changesFont(const rpt::LayoutRecord& r);
// A field whose expression begins with "RPT_DESC" (any case): the report description.
bool isReportDescription(const rpt::LayoutRecord& r);
// A field whose expression begins with "RQ_NOTES" (any case): the request's comment.
bool isRequestNotes(const rpt::LayoutRecord& r);
// A line whose width is exactly kFullWidthLine (to three decimals): it spans the page.
bool spansPage(const rpt::LayoutRecord& r);
// How far from a margin (in units) an object may end and still count as standing on it.
inline constexpr double kMarginSlack = 10;
// An object of the page (not a header, band or page-spanning line) of `platform` whose right edge is the
// template's right margin, where a page-spanning line at the left margin ends (kFullWidthLine).
bool endsAtRightMargin(const rpt::LayoutRecord& r, std::string_view platform = kWindows);
// The header record's comment asks to keep the template's own printer destination or attributes.
inline constexpr const char* kKeepDestination = "#DO NOT REPLACE PRINTER DESTINATION INFORMATION";
inline constexpr const char* kKeepAttributes = "#DO NOT REPLACE PRINTER ATTRIBUTES INFORMATION";
bool keepsPrinterDestination(const rpt::LayoutRecord& header);
bool keepsPrinterAttributes(const rpt::LayoutRecord& header);

// The band a position lies in: the index (into `records`) of the band record of `platform` whose range
// holds `vpos`; -1 when none does. Each band covers its height and then its bar (rpt::kBandBar).
int bandAt(const std::vector<rpt::LayoutRecord>& records, double vpos, std::string_view platform = kWindows);
// Where a band's range starts: the sum of the heights and bars of the bands above it.
double bandTop(const std::vector<rpt::LayoutRecord>& records, size_t bandIndex);

}  // namespace layout
