#pragma once
// The summary texts of the classic editor's main page and of the cross-tab window: one line of the
// request's filter, the sort levels with their direction and group flags, and the label sample. Widths
// are counted in characters; the drawing marks (gf_ settings) are one character each.

#include <string>

#include "runtime/value/array.h"

namespace editor {

// The width of a filter summary line.
inline constexpr size_t kFilterTextWidth = 110;

// Display line `dsp_line` of the filter summary. Collapsed (`nocollapse` false): opening and closing
// parenthesis lines are folded into the lines they enclose, and value expressions and ask-at-runtime
// lines are marked. Full (`nocollapse` true): display line n is filter line n.
std::string edt_dspflt(int dsp_line, bool nocollapse);

// Sort level `srt`: the item with its aggregate word, padded or cut to 30 - srt characters (empty and
// padded beyond srt_cnt).
std::string edt_dspsrt(int srt);
// Its direction: the up arrow and a blank for ascending, the down arrow and a blank otherwise; a single
// blank beyond srt_cnt.
std::string edt_dsparrow(int srt);
// Its group flags: "Grp" for a group level, " & Op" when its options hold calculations or formatting,
// each alone when only its condition holds; "" beyond srt_cnt.
std::string edt_dspgrp(int srt);

// Fills the label sample lines from the data items: quoted texts without their quotes, items with their
// sample value from the data dictionary ("(Can't find data item!)" when the dictionary lacks one). The
// items stop at the first whose line lies beyond the sample's lines.
void edt_lblsmpl(rt::Array& lbl_sample);

}  // namespace editor
