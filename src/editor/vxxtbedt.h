#pragma once
// The cross-tab request entry and the procedures of the classic cross-tab editor. The editing entry hands
// every cross-tab request, new or stored, to vxxtbedt (registered as VXXTBEDT), which opens it in the
// workbench form set and ends the editing when the form set closes. The procedures work on the current
// request values: fld_key 1 to 3 (the row, column and value item; an unset one holds lb_xtbchval),
// fld_name, fld_agtype, srt_key, srt_name and srt_avlkey 1 and 2, the samples fld_sampx and fld_sampy,
// and the list gaxtbused of the data tables opened for samples, which the entry closes when it ends.
// Qt-free.

#include <string>
#include <string_view>

#include "runtime/value/array.h"
#include "runtime/value/value.h"

namespace editor {

// The entry: the request object (a new one from Requests.AddItem for rq_optbtn "NEW", else the stored one
// named rq_name), the form set vxrepset_rdf shown modally with it, an empty description and ed_optbtn as
// its first page; then the request list and the preference set loaded again, ed_optbtn "DONE" and the
// sample tables closed.
void vxxtbedt();

// Whether the row and column items are chosen, the value item is chosen or the aggregate is Count, and
// no two chosen items are the same (said through the message service; an unset item is said nothing of).
bool fnCheckIt();
// False when the row or column item is not text or the two are the same.
bool fnValXtab();
// Fills fld_name n from the data item fld_key n, and for n 1 or 2 the axis sort (srt_name, srt_key,
// srt_avlkey). The selected area, its order and its record stay as they were. Always true.
bool fnStuffName(int n);
// Three samples of the row item into fld_sampx (axis "X") or of the column item into fld_sampy (any other
// axis), read from the item's table for native data when the item asks for samples; else the defaults.
// Always true.
bool fnUpdateSample(std::string_view axis);
// The request's output in two lines: type, layout, destination, printer or file; then the layout
// template and the programs run around the query.
std::string xtb_dspout();
// Switches the status bar to "ON" or "OFF", only when it was on when editing began (wasstatusbar).
void fnStatbar(std::string_view state);
// Cuts characters from the end of the text until its cross-tab screen width is at most `size`.
std::string Trim2Size(std::string_view text, double size);
// The data item's output picture, or as many "X" as the picture field is wide when it has none.
std::string sample_pict(std::string_view item);
// The character-mode pick list over `list` at a row and column, titled; the pick goes into `chosen`.
void fnPopList(const rt::Array& list, rt::Value& chosen, int row, int column, std::string_view title);

namespace crosstab {
// The width of the text in Courier 9, in average characters of the current window's font.
double ScreenWidth(std::string_view text);
}  // namespace crosstab

}  // namespace editor
