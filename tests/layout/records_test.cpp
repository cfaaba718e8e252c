// Record stamps, report-variable names, font-style and colour numbers, and the recognisers of header and
// band records and template markers.

#include "layout/records.h"

#include <gtest/gtest.h>

#include <set>

#include "../shell/tempdir.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace layout {
namespace {

using shell::testing::TempDir;

TEST(Stamps, PackTheInjectedClockAndSurviveTheFile) {
  rt::TestRuntime t;
  t.nowMillis() = rt::dateTimeFrom(rt::julianFromYmd(2046, 12, 21), ((13 * 60 + 45) * 60 + 31) * 1000LL);
  // (21 + 12*32 + 66*512) * 65536 + (15 + 45*32 + 13*2048): above the largest signed 32-bit number.
  EXPECT_EQ(vxtstamp(), 2241162671.0);

  // Two thousand records written in one clock second each have their own identifier.
  TempDir dir;
  rpt::Layout l = rpt::Layout::create(rpt::Layout::Kind::Report);
  l.records().resize(2000);
  // The clock does not move during the loop, so the identifiers have to differ by something other
  // than the time.
  for (auto& r : l.records()) vxstamp(r);
  // Going through the file shows that the large stamp and the full identifier survive being stored
  // and read.
  l.save(dir.file("MANY.FRX"));
  rpt::Layout back = rpt::Layout::open(dir.file("MANY.FRX"));
  ASSERT_EQ(back.records().size(), 2000u);
  // A set drops duplicates, so its size equals the number of records only if all identifiers
  // differ.
  std::set<std::string> ids;
  for (const auto& r : back.records()) {
    EXPECT_EQ(r.platform, "WINDOWS");
    EXPECT_EQ(r.timestamp, 2241162671.0);
    EXPECT_EQ(r.uniqueid.size(), 10u);
    EXPECT_EQ(r.uniqueid[0], '_');
    ids.insert(r.uniqueid);
  }
  EXPECT_EQ(ids.size(), 2000u);
}

TEST(Stamps, CountTheSecondsInTwos) {
  rt::TestRuntime t;
  t.nowMillis() = rt::dateTimeFrom(rt::julianFromYmd(1980, 1, 1), 59 * 1000LL + 999);
  // The date part is day 1 plus month 1 times 32, with year 0 for 1980. 59.999 seconds become 29:
  // milliseconds are dropped and the half is rounded down.
  EXPECT_EQ(vxtstamp(), (1 + 32) * 65536.0 + 29);
}

TEST(Names, VariablesStylesAndColours) {
  struct Var {
    const char* name;
    int level;
    const char* want;
  } vars[] = {{"TOTAL_AMOUNT", 2, "V2TOTAL_AM"}, {"TOTAL_AMOUNT", 10, "VATOTAL_AM"}, {"TOTAL_AMOUNT", 11, "VBTOTAL_AM"},
              {"SALES", 0, "V0SALES"},           {"price  ", 9, "V9PRICE"},         {"TOTAL_AMOUNTS", 1, "V1TOTAL_AM"}};
  // The name is V, one character for the level and at most eight letters of the variable, trimmed
  // and in capitals. Levels from 10 go on with letters, so 10 gives A and 11 gives B, and the
  // result stays within ten characters.
  for (const auto& v : vars) EXPECT_EQ(rptvar_name(v.name, v.level), v.want) << v.name << " " << v.level;

  struct Style {
    const char* letters;
    int want;
  } styles[] = {{"", 0}, {"N", 0}, {"B", 1}, {"I", 2}, {"BI", 3}, {"IB", 3}, {"BU", 5}, {"BIU", 7}, {"-", 128}, {"b", 1}};
  // Each letter adds its own value, B 1, I 2, U 4 and the dash 128, so BIU is 7. Order and letter
  // case do not matter, and N adds nothing.
  for (const auto& s : styles) EXPECT_EQ(style_no(s.letters), s.want) << '"' << s.letters << '"';

  struct Colour {
    double n;
    int r, g, b;
  } colours[] = {{255, 255, 0, 0}, {256, 0, 1, 0}, {255 * 65536.0, 0, 0, 255}, {16777215, 255, 255, 255}, {0, 0, 0, 0}};
  // Red is the lowest byte, then green, then blue: 256 is a green of 1, and 255 * 65536 is full
  // blue.
  for (const auto& c : colours) {
    EXPECT_EQ(color2rgb(c.n, "R"), c.r) << c.n;
    EXPECT_EQ(color2rgb(c.n, "G"), c.g) << c.n;
    EXPECT_EQ(color2rgb(c.n, "B"), c.b) << c.n;
  }
}

rpt::LayoutRecord rec(int type, int code, const char* platform = "WINDOWS") {
  rpt::LayoutRecord r;
  r.objtype = type, r.objcode = code, r.platform = platform;
  return r;
}

TEST(Recognisers, KindsAndMarkers) {
  EXPECT_TRUE(isHeader(rec(1, 53)));
  EXPECT_TRUE(isHeader(rec(1, 53, "windows")));
  EXPECT_FALSE(isHeader(rec(1, 53, "MAC")));
  // Type 1 alone does not make a header; the object code must be 53 too.
  EXPECT_FALSE(isHeader(rec(1, 0)));
  EXPECT_TRUE(isBand(rec(9, rpt::band::Detail), rpt::band::Detail));
  EXPECT_FALSE(isBand(rec(9, rpt::band::Detail), rpt::band::Summary));
  EXPECT_TRUE(isBand(rec(9, rpt::band::Summary, "DOS"), rpt::band::Summary, "DOS"));

  struct Marked {
    int type;
    const char* expr;
    const char* comment;
    bool font, desc, notes;
  } marked[] = {
      {8, "rpt_desc", "#CHANGE FONT", true, true, false},
      {8, "  RPT_DESC + ' '", "#change font\r\nother", true, true, false},
      {8, "rq_notes", "", false, false, true},
      {5, "\"RPT_DESC\"", "# CHANGE FONT", false, false, false},  // a text is no description
      {8, "m.rpt_desc", "CHANGE FONT", false, false, false},
  };
  // Type 8 is a field and 5 a text. The description is recognised after leading blanks, in any
  // letter case and with more expression behind it, but not with the prefix "m.". The font marker
  // needs its # sign.
  for (const auto& m : marked) {
    rpt::LayoutRecord r = rec(m.type, 0);
    r.expr = m.expr, r.comment = m.comment;
    EXPECT_EQ(changesFont(r), m.font) << m.expr;
    EXPECT_EQ(isReportDescription(r), m.desc) << m.expr;
    EXPECT_EQ(isRequestNotes(r), m.notes) << m.expr;
  }

  struct Line {
    int type;
    double width;
    bool spans;
  } lines[] = {{6, 79895.833, true}, {6, 79895.8333, true}, {6, 79895.834, false}, {6, 79895.8, false}, {7, 79895.833, false}};
  // The width is compared to three decimals: 79895.8333 still matches 79895.833, while 79895.834
  // and 79895.8 do not. Type 7 fails even with the matching width.
  for (const auto& l : lines) {
    rpt::LayoutRecord r = rec(l.type, 0);
    r.width = l.width;
    EXPECT_EQ(spansPage(r), l.spans) << l.width;
  }

  rpt::LayoutRecord h = rec(1, 53);
  // Each marker must be seen by its own recogniser and not by the other, whether it opens the
  // comment or stands on a later line in small letters.
  h.comment = "#DO NOT REPLACE PRINTER ATTRIBUTES INFORMATION\r\n";
  EXPECT_TRUE(keepsPrinterAttributes(h));
  EXPECT_FALSE(keepsPrinterDestination(h));
  h.comment = "note\r\n#do not replace printer destination information";
  EXPECT_TRUE(keepsPrinterDestination(h));
  EXPECT_FALSE(keepsPrinterAttributes(h));
}

TEST(Recognisers, AnObjectBelongsToTheBandWhoseRangeHoldsIt) {
  std::vector<rpt::LayoutRecord> rs = {rec(1, 53), rec(9, rpt::band::PageHeader), rec(9, rpt::band::Detail, "MAC"),
                                       rec(9, rpt::band::Detail), rec(9, rpt::band::Summary)};
  // The MAC band gets a huge height, so counting it by mistake would shift all the bands after it.
  rs[1].height = 2000, rs[2].height = 99999, rs[3].height = 1000, rs[4].height = 0;
  double bar = rpt::kBandBar;
  // The result is an index into the record list, not the number of the band: Detail is 3 because
  // the header and the MAC band are counted.
  EXPECT_EQ(bandAt(rs, 0), 1);
  // A band covers its height plus the bar below it. The lower edge belongs to the next band, so
  // 2000 + bar is already Detail.
  EXPECT_EQ(bandAt(rs, 2000 + bar - 0.01), 1);
  EXPECT_EQ(bandAt(rs, 2000 + bar), 3);  // the MAC band takes no room on WINDOWS
  // Summary has no height but still owns its bar, from 3000 + 2 * bar up to 3000 + 3 * bar. From
  // there on no band holds the position and the answer is -1.
  EXPECT_EQ(bandAt(rs, 3000 + 2 * bar), 4);
  EXPECT_EQ(bandAt(rs, 3000 + 3 * bar), -1);
  EXPECT_DOUBLE_EQ(bandTop(rs, 4), 3000 + 2 * bar);
}

}  // namespace
}  // namespace layout
