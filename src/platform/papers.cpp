/*
 * Holds the fixed paper table and finds papers in it by code or by measured size. A code is turned
 * straight into a row index, while a size is compared with the rows in order, so the order of the
 * table decides both results. The table is constant and lives as long as the program, so the spans
 * and pointers handed out stay valid and need no freeing.
 */
#include "platform/papers.h"

#include <array>
#include <cstdlib>

namespace plat {

namespace {

// Millimetre sizes are converted at 25.4 millimetres to the inch and rounded to whole units. Rows 20, 22
// and 24 to 26 keep the sizes given here, also where another system's paper of that number has another.
constexpr std::array<Paper, 41> kPapers{{
    {1, "Letter: 8.5 by 11 inch", 85000, 110000},
    {2, "Letter Small: 8.5 by 11 inch", 85000, 110000},
    {3, "Tabloid: 11 by 17 inch", 110000, 170000},
    {4, "Ledger: 17 by 11 inch", 170000, 110000},
    {5, "Legal: 8.5 by 14 inch", 85000, 140000},
    {6, "Statement: 5.5 by 8.5 inch", 55000, 85000},
    {7, "Executive: 7.25 by 10.5 inch", 72500, 105000},
    {8, "A3: 297 by 420 millimeter", 116929, 165354},
    {9, "A4: 210 by 297 millimeter", 82677, 116929},
    {10, "A4 Small: 210 by 297 millimeter", 82677, 116929},
    {11, "A5: 148 by 210 millimeter", 58268, 82677},
    {12, "B4: 250 by 354 millimeter", 98425, 139370},
    {13, "B5: 182 by 257 millimeter", 71654, 101181},
    {14, "Folio: 8.5 by 13 inch", 85000, 130000},
    {15, "Quarto: 215 by 275 millimeter", 84646, 108268},
    {16, "10 by 14 inch", 100000, 140000},
    {17, "11 by 17 inch", 110000, 170000},
    {18, "Note: 8.5 by 11 inch", 85000, 110000},
    {19, "Envelope #9, 3 7/8 by 8 7/8 inch", 38750, 88750},
    {20, "Envelope #10, 4 1/8 by 8 1/2 inch", 41250, 85000},
    {21, "Envelope #11, 4 1/2 by 10 3/8 inch", 45000, 103750},
    {22, "Envelope #12, 4 1/2 by 11 inch", 45000, 110000},
    {23, "Envelope #14, 5 by 11 1/2 inch", 50000, 115000},
    {24, "C size sheet", 45000, 103750},
    {25, "D size sheet", 47500, 110000},
    {26, "E size sheet", 50000, 115000},
    {27, "Envelope DL: 110 by 220 millimeter", 43307, 86614},
    {28, "Envelope C5: 162 by 229 millimeter", 63779, 90157},
    {29, "Envelope C3, 324 by 458 millimeter", 127559, 180315},
    {30, "Envelope C4, 229 by 324 millimeter", 90157, 127559},
    {31, "Envelope C6, 114 by 162 millimeter", 44881, 63779},
    {32, "Envelope C65, 114 by 229 millimeter", 44881, 90157},
    {33, "Envelope B4, 250 by 353 millimeter", 98425, 138976},
    {34, "Envelope B5, 176 by 250 millimeter", 69291, 98425},
    {35, "Envelope B6, 176 by 125 millimeter", 69291, 49212},
    {36, "Envelope, 110 by 230 millimeter", 43307, 90551},
    {37, "Envelope Monarch, 3 7/8 by 7.5 inch", 38750, 75000},
    {38, "6 3/4 Envelope, 3 5/8 by 6 1/2 inch", 36250, 65000},
    {39, "US Std Fanfold, 14 7/8 by 11 inch", 148750, 110000},
    {40, "German Std Fanfold, 8 1/2 by 12 inch", 85000, 120000},
    {41, "German Legal Fanfold, 8 1/2 by 13 inch", 85000, 130000},
}};

// Half a millimetre in table units: 0.5 / 25.4 * 10000 = 196.85, rounded up to 197.
constexpr int kHalfMillimetre = 197;

// The limit itself still counts as near. The two B4 rows differ by 394 in height (139370 and
// 138976), so an exact size of either does not match the other.
bool near(int a, int b) { return std::abs(a - b) <= kHalfMillimetre; }

}  // namespace

std::span<const Paper> paperTable() { return kPapers; }

// Row code - 1 holds the paper of that code, so code 9 reads index 8, A4. This holds only while
// the rows stay in code order without gaps; a paper inserted in the middle would shift the ones
// after it.
const Paper* paperByCode(int code) {
  if (code < 1 || code > static_cast<int>(kPapers.size())) return nullptr;
  return &kPapers[static_cast<size_t>(code - 1)];
}

// Where papers share a size, the lowest code wins: 85000 by 110000 gives 1, though rows 2 and 18
// are the same size. 170000 by 110000 gives 4, Ledger, in the first pass.
int paperCodeForSize(int width, int height) {
  // The paper of this shape first (Ledger before a turned Tabloid), then one turned.
  for (const Paper& p : kPapers)
    if (near(p.width, width) && near(p.height, height)) return p.code;
  // Reached only when no row fits as given: 110000 by 85000 has no row of its own, so it is found
  // here as Letter turned, and the result is 1. The code alone does not tell the caller that the
  // paper was turned.
  for (const Paper& p : kPapers)
    if (near(p.width, height) && near(p.height, width)) return p.code;
  return 0;
}

}  // namespace plat
