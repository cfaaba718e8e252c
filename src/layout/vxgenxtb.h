#pragma once
// vxgenxtb: the layouts of a cross-tab result. A cross-tab has far more value columns than a page holds,
// so the generator writes a base layout with the title and page-header headings and then stripes: copies
// of the base named base + "A".."Z" + ".FRX" (each with its .FRT), each repeating the row column on the
// left and holding as many value columns as fit the printable width. The output commands print the
// stripes one after the other over the same result cursor.
//
// The base layout is generated from the style's report template (WINDOWS records and font resources),
// unless a base layout already exists and the request has a custom layout or a base left from an earlier
// generation: then that file is used, and its page header must be at least 4 rows high. Fonts and widths
// are never reduced for a cross-tab.
//
// Errors and a confirmed Esc abandon the generation (when pg_erhandl and pg_eschandl ask the generator to
// trap them): the stripes written are deleted with their .FRT, the base layout stays, the handlers, the
// selected work area and Rpt_Ditem's record are put back. Qt-free.

#include <string>

#include "runtime/value/array.h"

namespace layout {

class xtabgen;

// lafrxlist: rows of (width in characters, heading, result field): row 1 the row item, then the total
// column "subttl" when asked for, then the value columns C_1 ...; lncolcount rows are used. gapsettings:
// the run's print settings (element 6, the offset, in layout units). lnfrxcount: the stripes written (1 in
// heading-only mode). lcfrx_pform: "GUI" or "CHARACTER"; the layouts are graphical either way.
// When more than 26 stripes would be needed, 26 are written, the message gives the number of value
// columns left out, the call succeeds and `leftOut` (when given) receives that number (0 otherwise).
// The file of stripe n (1 = "A") of the base layout `base`: its name without the extension, the letter and
// ".FRX". Every part of a run that writes, prints, steps through or removes stripes names them so.
std::string stripeFile(const std::string& base, int n);

bool vxgenxtb(const rt::Array* lafrxlist, double& lnfrxcount, int lncolcount, const rt::Array* gapsettings,
              const std::string& lcfrxfile, bool llheadonly, const std::string& lcfrx_pform, int* leftOut = nullptr,
              xtabgen* generator = nullptr);

}  // namespace layout
