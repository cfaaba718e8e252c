#pragma once
// The rules of a request's sorts and groups (the srt_ values): the working set on which the sort page
// edits the sorts during one visit, the lines of its two lists, and the commit Srt_Save, which writes the
// working set back and brings the values that follow the sorts into line (Top N, the master/detail
// widths, the group calculations and their flags, the outer joins, the custom layout, the stored SQL).
//
// A visit works over two cursors and a view of the dictionary:
// - VX_srtsel (rdi_name C 28, agop C 5) holds one row for each line of the selected list;
// - VX_srtavl (the same fields) holds the request's sortable items, in their stored order; the
//   available list shows the rows that have no row in VX_srtsel (the area's filter);
// - Rpt_Ditem is put in sort-prefix order with a filter stacked on the one in force: the items that
//   no line holds without aggregate, that are neither memo nor general, that have a sort expression and
//   that pass the program's sort filter pg_sortfltexpr. The filter and order in force on entry are put
//   back when the visit ends, and while the commit (and whatever the page runs with
//   dictionaryAsOnEntry) runs.
// Both cursors are looked up by the upper-case name followed by the aggregate (tag "srtkey").

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/session/condition.h"

namespace rt {
class WorkArea;
}

namespace editor {

class ItemFilter;

inline constexpr const char* kSortSelected = "VX_srtsel";
inline constexpr const char* kSortAvailable = "VX_srtavl";

// One line of the selected list: its item number and its text.
struct SortEntry {
  size_t number;
  std::string line;
};

class SortWorkingSet {
 public:
  // Prepares the working set from the current request values, opens the two cursors and puts the
  // dictionary view on Rpt_Ditem.
  SortWorkingSet();
  // close().
  ~SortWorkingSet();
  SortWorkingSet(const SortWorkingSet&) = delete;
  SortWorkingSet& operator=(const SortWorkingSet&) = delete;

  // The text of a list line for an order ("A", "D", either followed by "[Unselected]"), an aggregate, a
  // key and a group flag: 70 characters, 69 with large screen fonts.
  std::string srt_prompt(std::string_view ord, std::string_view p_agop, std::string_view key, bool grp) const;
  // Reads a line back into sr_ord, sr_key, sr_agop and sr_grp; a short line reads as blanks, an aggregate
  // cut by the line's five characters comes back whole.
  void srt_parse(std::string_view prmt);
  // The available list's text for the current row of its table: VX_srtavl's display name while the
  // request's items are shown, Rpt_Ditem's name (without a leading backslash) while the dictionary is.
  std::string srt_avlprompt() const;

  // The commit: writes the working set into the srt_ values when there is something to write (OK, or
  // `forced_ok`, or the verb left SORT; never after Cancel), and brings the dependent values into line.
  // True when it wrote.
  bool Srt_Save(bool forced_ok);

  // The lines of the selected list. An added line takes the next number above every number given in this
  // visit, at position `at` (1-based; 0 or beyond the end: at the end); a removed one takes its number
  // with it; a move keeps the numbers, so that the commit sees it. VX_srtsel follows.
  void addLine(std::string_view ord, std::string_view agop, std::string_view key, bool grp, size_t at = 0);
  void removeLine(size_t pos);
  void moveLine(size_t from, size_t to);
  // A line's order and group flag changed in place.
  void changeLine(size_t pos, std::string_view ord, bool grp);
  size_t sr_cnt() const noexcept { return sr_selpop.size(); }

  // Whether a cursor of the visit (all of its rows, whatever its filter) holds the name and aggregate.
  bool holds(const char* cursor, std::string_view name, std::string_view agop) const;

  // Rpt_Ditem with the filter, order and record it had on entry while one lives; the visit's view again
  // afterwards, unless the visit ended meanwhile.
  class DictionaryAsOnEntry {
   public:
    explicit DictionaryAsOnEntry(SortWorkingSet& set);
    ~DictionaryAsOnEntry();
    DictionaryAsOnEntry(const DictionaryAsOnEntry&) = delete;
    DictionaryAsOnEntry& operator=(const DictionaryAsOnEntry&) = delete;

   private:
    SortWorkingSet& set_;
    bool viewed_;
  };
  DictionaryAsOnEntry dictionaryAsOnEntry() { return DictionaryAsOnEntry(*this); }

  // Ends the visit: Rpt_Ditem as on entry and the two cursors closed. Done once.
  void close();

  // The working set, by the names the page uses.
  std::vector<SortEntry> sr_selpop;
  size_t sr_barcnt = 0;                 // the highest item number given
  size_t sr_selpos = 0;                 // the current line, 0 for none
  size_t sr_avlpos = 1;                 // the current row of the available list
  int sr_pckfrm = 1;                    // 1 the request's items ("In Request"), 2 the dictionary ("All")
  std::string sr_okcan;                 // blank while open, "OK" or "Cancel"
  bool sr_change = false;               // a change was made on the page
  bool sr_askruntime = false;           // "Display at ask at runtime" on the page
  bool was_runtime = false;             // the same, as the last commit (or the entry) left it
  bool sr_wasgrp = false;               // the request had a group on entry
  std::string sr_key, sr_agop, sr_ord;  // the line read back last
  bool sr_grp = false;
  int sr_widthadjust = 0;  // -1 with large screen fonts

 private:
  void openCursors();
  void viewDictionary();
  void entryDictionary();
  bool itemInView();
  rt::WorkArea* area(const char* alias) const;

  struct Entry {
    rt::Condition filter;
    std::string order;
    bool reversed = false;
    uint32_t record = 0;
    int area = 0;
  };
  std::optional<Entry> dictionary_;  // Rpt_Ditem as on entry, while the view is on
  bool viewed_ = false;
  bool closed_ = false;
  std::shared_ptr<ItemFilter> sortFilter_;
};

}  // namespace editor
