#pragma once
// The label lines of a label request and the module that edits them in the Label Fields dialog.
//
// Stored form (the fld_ values): one entry per data item, separator or free text, in the order of line
// and then of entry on the line. fld_key holds a data item's name filled to 28 characters or a text in
// double quotes; fld_name the item's result column (blank for a text); fld_line the line from 1;
// fld_agop blank and fld_rpt true throughout; fld_lblals the source the dialog listed ("All", an alias,
// or the program's pg_lblalias for a new request) and fld_indent the blanks before every line.
//
// vxlblfld prepares the dialog's cursors and values, shows the dialog (the class vxlblfld_rdf of
// vxformsrdf) and writes its result back:
//   VX_LblSrc  the data sources (srcdesc, srcalias, srcsort): each alias of the items that pass the
//              data-item filters, described by the relationship table, in the order of the description;
//   VX_LblSel  the entries (sel_key, sel_srtprf, sel_line, sel_name), orders sel_line and sel_key, related
//              to Rpt_Ditem by the name;
//   VX_LblAvl  the data-item table opened again, showing the items of the chosen source (lbl_nsrc,
//              lbl_csrc, read on every refresh) that are not filter-only, memo or general, and not yet on
//              the label;
// and the values lbl_title, lbl_asrc, lbl_nsrc, lbl_csrc, lbl_lines, lbl_aline, lbl_sample, lbl_nline,
// lbl_fill, lbl_indent, fd_cnt, ot_label, lbl_fmt, lbl_avlpos, lbl_change, lbl_ok and lbl_readonly, which
// live while the dialog is open.
//
// The result is written when a change was made and the dialog was left with OK or towards another page,
// never after Cancel, and never under another user's data-item lock (the dialog then opens read-only:
// lbl_readonly). Entries on lines beyond the format's line count stay in VX_LblSel and are written back
// as they were; the dialog shows the format's lines only.

#include <functional>
#include <cstdint>
#include <string>
#include <vector>

namespace editor {

inline constexpr const char* kLabelEntries = "VX_LblSel";
inline constexpr const char* kLabelSources = "VX_LblSrc";
inline constexpr const char* kLabelAvailable = "VX_LblAvl";

// The Label Fields dialog over the current request values. Also VXLBLFLD of the function registry, for
// the dispatcher's FIELD verb of a label request.
void vxlblfld();

// One entry of VX_LblSel: its line, its record, its key (a data item's name or a text in double quotes,
// without trailing blanks) and the item's field name.
struct LabelEntry {
  int line;
  uint32_t recno;
  std::string key, name;
};
// The entries in line order and, on a line, in the order they were added; none without the cursor.
std::vector<LabelEntry> labelEntries();

// Writes the dialog's lines back into the current request values: the entries (fld_cnt, fld_key,
// fld_line, fld_name, fld_agop, fld_rpt), then the source, the indent, the format and the output type,
// the custom-layout and stored-SQL questions, ed_change and the sort keys. `entriesWritten`, when given,
// is asked once the entries are written; false stops there (the caller puts back what it must). False
// when nothing was written, or the rest was stopped.
bool writeLabelLines(const std::function<bool()>& entriesWritten = {});

// The list text of a label line (its entries run together, then the filler, at most 254 characters);
// its sample text in lbl_sample is refreshed on the way.
std::string fnDspline(int line);

// True when the line has no entry or its last entry is a text.
bool TextlastonLine(int line);

}  // namespace editor
