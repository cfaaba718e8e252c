#pragma once
// The paper sizes of the program: 41 papers numbered as device-mode paper codes (1 letter, 9 A4, ...), each
// with the name shown to users and its width and height in ten-thousandths of an inch, the unit of layout
// positions. This is the program's only copy of the table; printer tags, paper names and printable widths
// all read it. Qt-free (platform/paperpage.h gives each paper as a Qt page size).

#include <span>
#include <string_view>

namespace plat {

struct Paper {
  int code;               // 1 to 41
  std::string_view name;  // as shown to users: "A4: 210 by 297 millimeter"
  int width;              // 1/10000 inch, portrait
  int height;
};

// The device-mode code of a paper that is not in the table (a size of the printer's own).
inline constexpr int kOtherPaper = 256;

// All 41 papers, in code order.
std::span<const Paper> paperTable();

// The paper of a code; nullptr outside 1 to 41.
const Paper* paperByCode(int code);

// The code of the first paper of this size (width and height in units, within half a millimetre), or else
// of the first one of this size turned; 0 when no paper of the table has it.
int paperCodeForSize(int width, int height);

}  // namespace plat
