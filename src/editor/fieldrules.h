#pragma once
// The rules of a request's columns (the fld_ values): the lines of the Data Items page's two lists, the
// result column names, the detail-line width totals, the sortable items with the default sorts of
// Summary requests, the lists of items a request may use, and the commit that turns the page's selected
// list into the column arrays. Every routine works on the current request values by name.

#include <string>
#include <string_view>
#include <vector>

namespace editor {

// Where the fields of a selected-items line stand (0-based character positions), fixed from the width
// of the display text: 27 characters, 26 with large screen fonts.
struct FieldLinePositions {
  explicit FieldLinePositions(size_t displayWidth);
  size_t display, widthPos, typePos, line2Pos, prefixPos, agopPos, keyPos, length;
};
// The positions for the current screen font (vx_largefont).
FieldLinePositions fieldLinePositions();

// A selected-items line read back.
struct FieldLine {
  bool rpt = true;
  int width = 0;
  std::string type, prefix, agop, key;
  bool line2 = false;
};

// The selected-items line of an entry: `keywd` is a data-item name or an available-items line (its first
// 28 characters count), `ag_op` the aggregate, `rpt` false for a hidden entry. An item the dictionary
// lacks gives width 1, a blank type and prefix and the line-2 flag "N".
std::string fld_prompt(std::string_view keywd, std::string_view ag_op, bool rpt,
                       const FieldLinePositions& at = fieldLinePositions());
// Reads a selected-items line back; a short line reads as blanks. An aggregate cut by the line's five
// characters is read as the one known aggregate word it begins.
FieldLine fld_parse(std::string_view prmt, const FieldLinePositions& at = fieldLinePositions());

// An aggregate read from a list line's five characters: the one known aggregate word longer than five
// that it begins ("Distinct Count"), otherwise as it stands, trimmed.
std::string aggregateWord(std::string_view cut);

// The result column name of an entry, unique among `fields_exp` (the names given so far, each between
// blanks). An empty field name gives an empty name.
std::string gen_fldname(std::string_view fldname, std::string_view agop, std::string_view fields_exp);

// Whether the item is a grouped sort of a Master/Detail report (it prints in the group header).
bool fld_MstrGrp(std::string_view data_item);

// The detail-line totals as the page keeps them.
struct WidthTotals {
  double line1 = 0, line2 = 0;
};
// Adds (sign 1) or takes away (sign -1) an entry's width under the width rule: a hidden entry and a
// grouped sort of a Master/Detail report count nothing, the record count 10 on line 1.
void applyWidth(WidthTotals& totals, const FieldLine& entry, int sign);
// A total as the page shows it: one less, never below 0.
double shownTotal(double total);

// Rebuilds the sortable items (srt_avlkey, srt_avlago), adds the default sorts of a Summary request and
// drops the sorts that no longer apply.
void fld_sortkeys();

// Fills rq_keyref (the items of the request's view that pass the data-item filters) and rq_keyavl (those
// that can still be added) in dictionary order. An item filter refused for an effect leaves every item
// out and is reported once.
void buildItemLists();
// An available-items line as the page's list shows it: four blanks after the width.
std::string pageAvailableLine(std::string_view line);

// One entry of the page's selected list: its number (1 to fld_cnt for the stored columns, above for
// added ones) and its line.
struct SelectedEntry {
  size_t number;
  std::string line;
};
// The data-items commit. False when the user kept the outer joins and the request is as before.
bool commitDataItems(const std::vector<SelectedEntry>& entries, const WidthTotals& totals);

// The key of a selected-items line, as the data-item page's Group combo reads it; registerFieldParser
// hands it to the combo for the current run.
std::string fieldKey(const std::string& entry);
void registerFieldParser();

}  // namespace editor
