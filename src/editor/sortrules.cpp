/*
 * Keeps a request's sorts in two forms during a visit: rows of two keyed cursors, which answer
 * whether a name and aggregate is held, and fixed-width text lines, which carry order, group flag,
 * key and aggregate. The list operations alter the lines and bring the selected cursor along where
 * its contents change. srt_parse leaves its result in sr_ord, sr_key, sr_agop and sr_grp, and
 * removeLine, changeLine and Srt_Save read it there straight after the call. Srt_Save rebuilds the
 * stored arrays from the lines, then adjusts the values that depend on them, so its steps must
 * stay in order. The dictionary view is lifted while that runs.
 */
#include "editor/sortrules.h"

#include <algorithm>

#include "editor/dataitems.h"
#include "editor/fieldrules.h"
#include "editor/itemfilter.h"
#include "editor/linetext.h"
#include "editor/pagesteps.h"
#include "editor/requestvalues.h"
#include "editor/vxojfunc.h"
#include "maintenance/conversions.h"
#include "model/keepselection.h"
#include "model/textrules.h"
#include "reqmgr/state.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "shell/addag.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using model::beginsWith;
using model::sameName;
using namespace linetext;
using rt::Value;
using shell::text::padRight;
using shell::text::trimRight;
using shell::text::upper;

// Both widths fix the cursor columns, the lookup key and the column positions that srt_prompt
// writes and srt_parse reads, so a change here reaches all of them.
constexpr size_t kKeyWidth = 28;
constexpr size_t kAgopWidth = 5;
constexpr const char* kLookupTag = "srtkey";
constexpr std::string_view kUnselected = "[Unselected]";
constexpr std::string_view kResetOuterJoins = "Reset Outer Joins-tough!";

// The sorts the arrays hold: srt_cnt, never more than srt_key has.
size_t sortCount(const RequestValues& v) {
  return std::min(countOf(v, "srt_cnt"), v.length("srt_key"));
}
bool isCount(std::string_view agop) {
  return trimmed(agop) == "Count";
}
// The lookup key of both cursors: the upper-case name of 28 characters followed by the aggregate of 5.
std::string lookupKey(std::string_view name, std::string_view agop) {
  // Only the name is put in upper case, as in the tag's expression UPPER(rdi_name)+agop. The two
  // must change together, and the case of an aggregate counts in a lookup.
  return upper(fitted(name, kKeyWidth)) + fitted(agop, kAgopWidth);
}

rt::FieldDef textField(const char* name, int width) {
  rt::FieldDef f;
  f.name = name;
  f.type = 'C';
  f.width = width;
  return f;
}

// Puts an area back on a row, or at its end when the row is gone.
void putBack(rt::WorkArea& area, uint32_t row) {
  // Row 7 of a table that now has 6 records fails this test, as does row 0, and the area goes to
  // its end without a goTo.
  if (row >= 1 && row <= area.table().recordCount())
    area.goTo(row);
  else
    area.place(0, false);
}

void append(rt::WorkArea& area, std::string_view name, std::string_view agop) {
  // The new record becomes the current one for the two replaces, so a caller that cares about its
  // row saves it first, as addLine does.
  area.appendBlank();
  area.replace("rdi_name", Value::text(fitted(name, kKeyWidth)));
  area.replace("agop", Value::text(fitted(agop, kAgopWidth)));
}

// A cursor made anew with the two fields and its lookup tag, in record order; the selection stays.
rt::WorkArea& newCursor(const char* alias) {
  rt::Session& s = rt::session();
  const int former = s.selected();
  // A cursor left open under this alias is closed first, so that a visit starts with an empty one.
  if (rt::WorkArea* open = s.find(alias)) s.close(open->number());
  rt::WorkArea& area = s.createCursor(alias, {textField("RDI_NAME", static_cast<int>(kKeyWidth)),
                                              textField("AGOP", static_cast<int>(kAgopWidth))});
  rt::IndexOnOptions options;
  options.tag = kLookupTag;
  rt::indexOn(area, "UPPER(rdi_name)+agop", options);
  // Lookups name the tag themselves, so the area can stay in record order, which is the order the
  // lists are stored in.
  area.setOrder({});
  if (former != area.number()) s.select(former);
  return area;
}

}  // namespace

// ---- preparing the working set ----

SortWorkingSet::SortWorkingSet() {
  RequestValues v;
  // 1
  if (!v.exists("srt_askruntime")) v.setFlag("srt_askruntime", false);
  // Both start equal. Srt_Save later takes a difference between them as a change, even when no
  // line was touched.
  was_runtime = sr_askruntime = v.flag("srt_askruntime");
  const size_t sorts = sortCount(v);
  // Kept for the whole visit, because the commit asks about the custom layout also when the last
  // group has just been removed.
  for (size_t j = 1; j <= sorts; ++j) sr_wasgrp = sr_wasgrp || isTrue(v.element("srt_grp", j));
  // Must be set before the first srt_prompt and stay as it is: srt_parse cuts the lines at
  // positions worked out from the same value.
  sr_widthadjust = shell::flagSetting("vx_largefont") ? -1 : 0;
  // 2, 3, 4
  sr_barcnt = sorts;
  // The cursors come before the dictionary view, because itemInView asks holds about VX_srtsel,
  // and holds answers false for a cursor that is not open.
  openCursors();
  // 5
  viewDictionary();
  // 6
  v.setNumber("srt_pckfrm", 1);
  sr_pckfrm = 1;
  // 7
  for (size_t j = 1; j <= sorts; ++j)
    sr_selpop.push_back({j, srt_prompt(textOf(v.element("srt_ord", j)), textOf(v.element("srt_agop", j)),
                                       textOf(v.element("srt_key", j)), isTrue(v.element("srt_grp", j)))});
  // 8
  sr_avlpos = 1;
  // Positions count from 1, so 0 can stand for an empty list.
  sr_selpos = sorts > 0 ? 1 : 0;
}

SortWorkingSet::~SortWorkingSet() {
  try {
    // An exception leaving a destructor would end the program, so a runtime error while closing is
    // dropped here.
    close();
  } catch (const rt::Error&) {
  }
}

rt::WorkArea* SortWorkingSet::area(const char* alias) const {
  // After the visit has ended the aliases may belong to a later working set, so this one no longer
  // looks them up.
  if (closed_) return nullptr;
  rt::WorkArea* a = rt::session().find(alias);
  return a && a->used() ? a : nullptr;
}

void SortWorkingSet::openCursors() {
  RequestValues v;
  rt::WorkArea& selected = newCursor(kSortSelected);
  for (size_t j = 1; j <= sortCount(v); ++j)
    append(selected, textOf(v.element("srt_key", j)), textOf(v.element("srt_agop", j)));
  rt::WorkArea& available = newCursor(kSortAvailable);
  for (size_t i = 1; i <= v.length("srt_avlkey"); ++i) {
    const std::string key = textOf(v.element("srt_avlkey", i));
    // The first blank key ends the list. Srt_Save stores an empty list as one blank element, which
    // reads back here as no rows.
    if (trimmed(key).empty()) break;
    if (trimmed(key) == "F") continue;  // a false element once stored as text
    append(available, key, textOf(v.element("srt_avlago", i)));
  }
  // The available list shows the rows that no line holds.
  available.setFilter(rt::Condition{"", [this, &available] {
                                      // The test looks into VX_srtsel, not into the area being
                                      // filtered. It holds this working set and the area by
                                      // reference, so the cursor must be closed before the working
                                      // set goes, which close does.
                                      return !holds(kSortSelected, textOf(available.get("rdi_name")),
                                                    textOf(available.get("agop")));
                                    }});
  selected.goTop();
  available.goTop();
}

bool SortWorkingSet::holds(const char* cursor, std::string_view name, std::string_view agop) const {
  rt::WorkArea* a = area(cursor);
  if (!a) return false;
  const rt::Condition filter = a->filter();
  const uint32_t row = a->recno();
  // The filter is lifted for the search. On VX_srtavl it hides exactly the rows that a line holds,
  // and the commit asks about those very rows. Row and filter are put back afterwards, so a caller
  // sees no change.
  a->setFilter({});
  bool found = false;
  try {
    // A search that fails with a runtime error counts as not found, and the row and filter below
    // are still restored.
    found = rt::seek(*a, Value::text(lookupKey(name, agop)), kLookupTag) && !a->eof();
  } catch (const rt::Error&) {
  }
  putBack(*a, row);
  a->setFilter(filter);
  return found;
}

// ---- the view of the dictionary ----

bool SortWorkingSet::itemInView() {
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (!items || !dictionary_) return false;
  const std::string type = upper(trimmed(textOf(items->get("rdi_fldtyp"))));
  if (type == "M" || type == "G") return false;
  if (trimmed(textOf(items->get("rdi_srtexp"))).empty()) return false;
  // The blank aggregate matters: an item sorted only with an aggregate stays in view and can still
  // be chosen without one.
  if (holds(kSortSelected, textOf(items->get("rdi_name")), "")) return false;
  // The filter in force on entry and the program's sort filter read the item through the selected area.
  model::KeepSelection keep;
  if (rt::session().selected() != items->number()) rt::session().select(items->number());
  return (!dictionary_->filter || dictionary_->filter.test()) && sortFilter_->passes();
}

void SortWorkingSet::viewDictionary() {
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (closed_ || viewed_ || !items || !items->used()) return;
  // Taken on the first call only. When the view returns after a DictionaryAsOnEntry, the state
  // recorded at the start of the visit is kept, so the end of the visit restores that one.
  if (!dictionary_) {
    Entry e;
    e.filter = items->filter();
    e.order = items->order().name();
    e.reversed = items->reversed();
    e.record = items->recno();
    e.area = items->number();
    dictionary_ = e;
    sortFilter_ = std::make_shared<ItemFilter>(shell::textSetting("pg_sortfltexpr"));
  }
  try {
    rt::setOrder(*items, "rdi_srtprf");
  } catch (const rt::Error&) {
    // A dictionary without the sort-prefix tag keeps its order.
  }
  const std::string text = dictionary_->filter.text;
  items->setFilter(rt::Condition{text, [this] { return itemInView(); }});
  viewed_ = true;
}

void SortWorkingSet::entryDictionary() {
  if (!viewed_ || !dictionary_) return;
  // Cleared before the table is looked up, so the view counts as off even when the table has been
  // closed, and viewDictionary may put it on again later.
  viewed_ = false;
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  // A table opened again in another area is left alone, since the recorded filter, order and
  // record belong to the former one.
  if (!items || !items->used() || items->number() != dictionary_->area) return;
  items->setFilter(dictionary_->filter);
  try {
    items->setOrder(dictionary_->order, dictionary_->reversed);
  } catch (const rt::Error&) {
  }
  putBack(*items, dictionary_->record);
}

SortWorkingSet::DictionaryAsOnEntry::DictionaryAsOnEntry(SortWorkingSet& set)
    : set_(set), viewed_(set.viewed_) {
  // viewed_ was copied before this call clears it in the set. With two guards nested, the inner
  // one therefore copies false and leaves the view off until the outer one ends.
  set_.entryDictionary();
}

SortWorkingSet::DictionaryAsOnEntry::~DictionaryAsOnEntry() {
  if (!viewed_) return;
  try {
    set_.viewDictionary();
  } catch (const rt::Error&) {
  }
}

void SortWorkingSet::close() {
  if (closed_) return;
  entryDictionary();
  // From here on viewDictionary returns at once, so a guard that ends after the visit does not put
  // the view back.
  closed_ = true;
  rt::Session& s = rt::session();
  for (const char* alias : {kSortSelected, kSortAvailable})
    if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
}

// ---- the lines ----

std::string SortWorkingSet::srt_prompt(std::string_view ord, std::string_view p_agop, std::string_view key,
                                       bool grp) const {
  // Columns of a line, counted from 0, with w = 28: order at 0, display text at 4, group at 33 (w
  // + 5), key at 37 (w + 9), aggregate at 65, end at 70. With w = 27 all that follows the display
  // text moves one to the left.
  const size_t w = static_cast<size_t>(static_cast<int>(kKeyWidth) + sr_widthadjust);
  // Only the first letter counts, so "A[Unselected]" gives "(A)". Whatever does not start with A,
  // a blank order included, gives "(D)".
  const std::string order = trimmed(ord).starts_with("A") ? "(A)" : "(D)";
  return order + " " + fitted(shell::Add_ag(key, p_agop), w) + " " + (grp ? "Grp" : "   ") + " " +
         fitted(key, kKeyWidth) + fitted(trimRight(p_agop), kAgopWidth);
}

void SortWorkingSet::srt_parse(std::string_view prmt) {
  const size_t w = static_cast<size_t>(static_cast<int>(kKeyWidth) + sr_widthadjust);
  // Anything but "(A)" reads as descending, also on a line too short to hold an order.
  sr_ord = field(prmt, 0, 3) == "(A)" ? "A" : "D";
  sr_grp = field(prmt, w + 5, 3) == "Grp";
  sr_key = field(prmt, w + 9, kKeyWidth);
  // An aggregate longer than the line's five characters comes back whole.
  sr_agop = aggregateWord(field(prmt, w + 9 + kKeyWidth, kAgopWidth));
}

std::string SortWorkingSet::srt_avlprompt() const {
  if (sr_pckfrm == 1) {
    rt::WorkArea* a = area(kSortAvailable);
    if (!a || a->eof()) return {};
    return shell::Add_ag(trimRight(textOf(a->get("rdi_name"))), trimRight(textOf(a->get("agop"))));
  }
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (!items || !items->used() || items->eof()) return {};
  std::string name(trimRight(textOf(items->get("rdi_name"))));
  if (name.starts_with("\\")) name.erase(0, 1);
  return name;
}

void SortWorkingSet::addLine(std::string_view ord, std::string_view agop, std::string_view key, bool grp,
                             size_t at) {
  // With three lines, at = 2 gives index 1 and moves the old second line to third place, while at
  // = 0 or at = 4 appends.
  const size_t pos = at >= 1 && at <= sr_selpop.size() ? at - 1 : sr_selpop.size();
  sr_selpop.insert(sr_selpop.begin() + static_cast<std::ptrdiff_t>(pos),
                   {++sr_barcnt, srt_prompt(ord, agop, key, grp)});
  sr_change = true;
  if (rt::WorkArea* a = area(kSortSelected)) {
    const uint32_t row = a->recno();
    append(*a, key, agop);
    putBack(*a, row);
  }
}

void SortWorkingSet::removeLine(size_t pos) {
  if (pos < 1 || pos > sr_selpop.size()) return;
  // Read before the erase, since the key and aggregate for the cursor search exist only in the
  // line's text.
  srt_parse(sr_selpop[pos - 1].line);
  sr_selpop.erase(sr_selpop.begin() + static_cast<std::ptrdiff_t>(pos - 1));
  sr_change = true;
  rt::WorkArea* a = area(kSortSelected);
  if (!a) return;
  if (rt::seek(*a, Value::text(lookupKey(sr_key, sr_agop)), kLookupTag) && !a->eof()) {
    a->deleteRecord();
    // Packing takes the marked record out and renumbers those after it, so a saved row would be of
    // no use and the cursor goes to its top instead.
    a->pack();
  }
  a->goTop();
}

void SortWorkingSet::moveLine(size_t from, size_t to) {
  if (from < 1 || from > sr_selpop.size() || to < 1 || to > sr_selpop.size() || from == to) return;
  SortEntry moved = sr_selpop[from - 1];
  sr_selpop.erase(sr_selpop.begin() + static_cast<std::ptrdiff_t>(from - 1));
  // `to` is the place in the finished list: moving 1 to 3 in A, B, C leaves B, C after the erase,
  // and inserting at index 2 gives B, C, A. VX_srtsel needs no change, because lookups go by key
  // and not by row order.
  sr_selpop.insert(sr_selpop.begin() + static_cast<std::ptrdiff_t>(to - 1), std::move(moved));
  sr_change = true;
}

void SortWorkingSet::changeLine(size_t pos, std::string_view ord, bool grp) {
  if (pos < 1 || pos > sr_selpop.size()) return;
  srt_parse(sr_selpop[pos - 1].line);
  // Key, aggregate and number stay, so neither VX_srtsel nor the commit's comparison of numbers
  // shows this change; sr_change alone reports it.
  sr_selpop[pos - 1].line = srt_prompt(ord, sr_agop, sr_key, grp);
  sr_change = true;
}

// ---- the commit ----

namespace {

// The first sort of the current values with this key and aggregate, 0 for none.
size_t sortOf(const RequestValues& v, const std::string& key, const std::string& agop) {
  for (size_t j = 1; j <= sortCount(v); ++j)
    if (sameName(textOf(v.element("srt_key", j)), key) && trimmed(textOf(v.element("srt_agop", j))) == agop)
      return j;
  return 0;
}

// The result column a sort refers to.
std::string columnName(const RequestValues& v, const std::string& key, const std::string& agop) {
  if (isCount(agop)) return "Item_Count";
  size_t firstOfKey = 0;
  for (size_t i = 1; i <= countOf(v, "fld_cnt"); ++i) {
    // A column with the same key and aggregate wins at once. Failing that, a sort without
    // aggregate takes the first column of its key, whatever that column's aggregate, and the
    // remaining cases take the dictionary's field name, or an empty one when the item is not
    // found.
    if (!sameName(textOf(v.element("fld_key", i)), key)) continue;
    if (!firstOfKey) firstOfKey = i;
    if (trimmed(textOf(v.element("fld_agop", i))) == trimmed(agop)) return textOf(v.element("fld_name", i));
  }
  if (firstOfKey && trimmed(agop).empty()) return textOf(v.element("fld_name", firstOfKey));
  DataItems items;
  return items.findName(key) ? items.text("rdi_fldnam") : std::string();
}

// The detail widths of a master/detail report counted anew: the grouped sorts' items print in the group
// headers, hidden items nowhere.
void recountMasterDetailWidths(RequestValues& v) {
  if (!beginsWith(trimmed(v.text("out_type")), "Report-Master/Detail")) return;
  WidthTotals totals;
  DataItems items;
  for (size_t i = 1; i <= countOf(v, "fld_cnt"); ++i) {
    FieldLine entry;
    entry.rpt = isTrue(v.element("fld_rpt", i));
    entry.agop = trimmed(textOf(v.element("fld_agop", i)));
    entry.key = fitted(textOf(v.element("fld_key", i)), kKeyWidth);
    if (!isCount(entry.agop) && items.findName(entry.key)) {
      // One more than the dictionary's width, so an item 12 wide counts as 13.
      entry.width = static_cast<int>(items.number("rdi_rptwid")) + 1;
      entry.line2 = items.flag("rdi_line2");
    } else {
      entry.width = 1;  // an item the dictionary lost
    }
    applyWidth(totals, entry, 1);
  }
  v.setNumber("fld_totwid", totals.line1);
  v.setNumber("fld_totwd2", totals.line2);
}

}  // namespace

bool SortWorkingSet::Srt_Save(bool forced_ok) {
  RequestValues v;
  // Being a local object, it brings the view back on each way out of the commit, the early return
  // included.
  DictionaryAsOnEntry entry(*this);
  // 1
  const std::string verb = upper(trimmed(reqmgr::ManagerState::edOptbtn()));
  // Cancel outweighs forced_ok. With sr_okcan blank, no forcing and the verb still SORT, the visit
  // goes on and nothing is written.
  if (sr_okcan != "Cancel" && (sr_okcan == "OK" || forced_ok || verb != "SORT")) {
    // Catches lines out of their first order, such as 2, 1, 3. Removing the last of three leaves
    // 1, 2 and passes unseen here, which is why removeLine sets sr_change itself.
    for (size_t p = 0; p < sr_selpop.size(); ++p) sr_change = sr_change || sr_selpop[p].number != p + 1;
    sr_change = sr_change || sr_askruntime != was_runtime;
  } else {
    sr_change = false;
  }
  if (!sr_change) return false;
  // 2
  const bool joined = outerJoinSet();
  std::string alias1, alias2;
  // Taken while the old sorts are still stored, so that the last steps can tell whether the new
  // ones changed the pair.
  if (joined) vxojfunc(alias1, alias2);
  // 3
  const size_t oldCount = sortCount(v);
  // Copies, because the arrays are overwritten below, and the option flags must afterwards be
  // matched to the sorts they belonged to.
  const std::vector<Value> oldKeys = elements(v, "srt_key"), oldAgops = elements(v, "srt_agop"),
                           oldOptions = elements(v, "srt_opt");
  was_runtime = v.flag("srt_askruntime");
  v.setFlag("srt_askruntime", sr_askruntime);
  // 4
  const size_t lines = sr_selpop.size(), sized = std::max<size_t>(lines, 1);
  // An empty list still writes one blank element, with srt_cnt 0 to tell it from a real sort. The
  // options have one element more than there are lines.
  std::vector<Value> keys(sized, Value::text("")), agops(sized, Value::text("")),
      orders(sized, Value::text("")), names(sized, Value::text("")), grouped(sized, Value::logical(false)),
      options(lines + 1, Value::text(""));
  // 5
  std::vector<Value> avlKeys, avlAgops;
  if (rt::WorkArea* a = area(kSortAvailable)) {
    // Goes by record number rather than from one visible row to the next, so the rows hidden
    // because a line holds them are stored too.
    for (uint32_t r = 1; r <= a->table().recordCount(); ++r) {
      a->goTo(r);
      avlKeys.push_back(Value::text(textOf(a->get("rdi_name"))));
      avlAgops.push_back(Value::text(aggregateWord(textOf(a->get("agop")))));
    }
    a->goTop();
  }
  if (avlKeys.empty()) avlKeys.push_back(Value::text("")), avlAgops.push_back(Value::text(""));
  v.setArray("srt_avlkey", avlKeys);
  v.setArray("srt_avlago", avlAgops);
  // 6
  const std::string topKey(trimRight(v.text("top_srtkey"))), topAgop(trimRight(v.text("top_srtago")));
  bool topSort = false, anyGroup = false;
  for (size_t p = 0; p < lines; ++p) {
    srt_parse(sr_selpop[p].line);
    std::string order = sr_ord;
    // A line whose item is not among the request's sortable ones is stored as "A[Unselected]" or
    // "D[Unselected]". srt_prompt reads only the first letter, so the mark does no harm on the
    // next visit.
    if (!holds(kSortAvailable, sr_key, sr_agop)) order += kUnselected;
    keys[p] = Value::text(sr_key);
    agops[p] = Value::text(padRight(sr_agop, kAgopWidth));
    orders[p] = Value::text(order);
    grouped[p] = Value::logical(sr_grp);
    names[p] = Value::text(trimmed(columnName(v, sr_key, sr_agop)));
    // sr_key still has its 28 characters here, while topKey lost its trailing blanks, so the
    // blanks must go before the two are compared.
    topSort = topSort || (std::string(trimRight(sr_key)) == topKey && sr_agop == topAgop);
    anyGroup = anyGroup || sr_grp;
  }
  v.setArray("srt_key", keys);
  v.setArray("srt_agop", agops);
  v.setArray("srt_ord", orders);
  v.setArray("srt_grp", grouped);
  v.setArray("srt_name", names);
  v.setArray("srt_opt", options);
  // 7
  if (v.number("top_no") != 0 && !topSort) {
    // Top N refers to one sort by key and aggregate. When no line matches it any more, the number
    // and both references are cleared together.
    v.setNumber("top_no", 0);
    v.setText("top_srtkey", "");
    v.setText("top_srtago", "");
  }
  // 8
  v.setNumber("srt_cnt", static_cast<double>(lines));
  v.setNumber("srt_pckfrm", sr_pckfrm);
  if (v.flag("rq_usetopn") && lines == 0) v.setNumber("top_no", 0);
  // 9
  v.setFlag("rq_issort", lines > 0);
  v.setFlag("rq_isgroup", lines > 0 && anyGroup);
  v.setFlag("ed_change", true);
  // 10
  recountMasterDetailWidths(v);
  // 11
  maintenance::srt_usrcal();
  // 12
  for (size_t j = 1; j <= oldCount; ++j) {
    const std::string flags = j <= oldOptions.size() ? textOf(oldOptions[j - 1]) : std::string();
    if (trimmed(flags).empty()) continue;
    // Searches the new sorts, so srt_key, srt_agop and srt_cnt must have been written by now.
    const size_t now = sortOf(v, textOf(oldKeys[j - 1]), trimmed(textOf(oldAgops[j - 1])));
    if (now && isTrue(grouped[now - 1])) options[now - 1] = Value::text(flags);
  }
  // The element after the last sort keeps its place at the end: with 2 sorts before and 4 now, the
  // third old element becomes the fifth new one.
  if (oldCount < oldOptions.size()) options[lines] = oldOptions[oldCount];
  v.setArray("srt_opt", options);
  // 13
  if (joined) {
    // Asked a second time with the new sorts stored. If either alias differs from the first
    // answer, the user is told and the outer join settings are cleared.
    std::string after1, after2;
    vxojfunc(after1, after2);
    if (after1 != alias1 || after2 != alias2) {
      shell::msgsvcverify(kResetOuterJoins, "OK",
                          "The sorts of this %C1% changed the tables that an outer join can use.|The outer "
                          "join settings were reset.");
      shell::msgsvc(Value::text(std::string(kResetOuterJoins)),
                    Value::text(shell::textSetting("lb_request", "Request")));
      v.setFlag("oj_1no2", false);
      v.setFlag("oj_2no1", false);
      v.setText("oj_leftout", "");
    }
  }
  // 14
  if (anyGroup || sr_wasgrp) askAboutCustomLayout();
  // 15
  askToEditStoredSql();
  // 16
  sr_change = false;
  return true;
}

}  // namespace editor
