/*
 * Brings the request table to the current layout, first its structure and then the contents of its
 * rows. upgradeRequestTable opens the table exclusively, lets editRequestFields alter the field
 * list, rebuilds the table if that changed anything, and passes each record to convertRow. There
 * the variable groups kept in the row's memos are restored into a private frame, adjusted and
 * saved again, while RowWork collects the results for a single write at the end. RequestMarks
 * carries from the structure edit to the rows which columns are new and need starting values.
 * updatefls runs this upgrade first and the other tables' after it.
 */
#include "maintenance/requpgrade.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "maintenance/common.h"
#include "maintenance/conversions.h"
#include "maintenance/ditemupgrade.h"
#include "maintenance/reindex.h"
#include "maintenance/structedit.h"
#include "model/orequest.h"
#include "model/srtopt.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/structure.h"
#include "runtime/host/host.h"
#include "runtime/table/codepage.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "systables/upgrade.h"

namespace fs = std::filesystem;

namespace maintenance {

namespace {

using rt::Value;
using systables::FieldList;

rt::Names& names() { return rt::current().names(); }
std::string upper(std::string_view s) { return rt::chars::upper(s); }
std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
// Ignores case, so "CROSS-TAB" begins with "Cross"; an empty prefix matches any text.
bool begins(std::string_view text, std::string_view prefix) {
  return upper(text).rfind(upper(prefix), 0) == 0;
}

// ---- structure edits ----------------------------------------------------------------------------------------

// A field as the request table's description has it (type, width, decimals); the given ones for a field
// the description does not hold.
bool add(FieldList& fields, std::string_view name, char type, int width, std::string_view after = {}) {
  return addDescribed(systables::requestTable(), fields, name, type, width, 0, after);
}
bool mod(FieldList& fields, std::string_view name, char type, int width) {
  return modDescribed(systables::requestTable(), fields, name, type, width);
}
// A rename onto a name the list already holds is not made.
bool rename(FieldList& fields, std::string_view from, std::string_view to) {
  // find gives a position of 0 or more for a name it knows. Returning false tells the caller that
  // the structure did not change.
  if (fields.find(to) >= 0) return false;
  return chg_name(fields, from, to);
}

// ---- the current request values of one row --------------------------------------------------------------------

constexpr const char* kFamilies[] = {"fld_*", "flt_*", "srt_*", "cal_*", "join_*", "grp_*"};

rt::Variable* var(std::string_view name) { return names().find(name); }
bool exists(std::string_view name) { return var(name) != nullptr; }
// Reads a plain variable and element 1 of an array alike. A missing name gives a default Value, so
// callers can test the type without asking first whether the name exists.
Value first(std::string_view name) {
  rt::Variable* v = var(name);
  if (!v) return {};
  return v->isArray() ? v->array->at(1) : v->value;
}
// Judges a whole array by its first element. The conversions use it to tell whether a group
// already has a newer array or still comes in an older form.
bool holdsText(std::string_view name) { return exists(name) && first(name).isText(); }
// 0 means the name does not exist, 1 can be a plain variable or an array of one.
size_t length(std::string_view name) {
  rt::Variable* v = var(name);
  if (!v) return 0;
  return v->isArray() ? v->array->size() : 1;
}
// Elements count from 1; a position outside the array gives a default Value instead of reaching
// into it.
Value at(std::string_view name, size_t i) {
  rt::Variable* v = var(name);
  if (!v || i < 1 || i > length(name)) return {};
  return v->isArray() ? v->array->at(i) : v->value;
}
// Null and values of another type read as an empty text, so comparisons need no type test.
std::string textAt(std::string_view name, size_t i) {
  Value v = at(name, i);
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}
// A missing or non-numeric count reads as 0, which the callers take as an empty list.
double number(std::string_view name) {
  Value v = first(name);
  return v.isNumeric() ? v.asNumber() : 0;
}
// Makes the name an array of n elements, keeping what it held (a single value becomes element 1).
rt::Array& sized(std::string_view name, size_t n) {
  n = std::max<size_t>(n, 1);
  rt::Variable* v = var(name);
  if (v && !v->isArray()) {
    // Taken out before dimension turns the name into an array, then put back as its first element.
    Value single = v->value;
    rt::Array& a = names().dimension(name, n);
    a.at(1) = single;
    return a;
  }
  return names().dimension(name, n);
}
// Grows the array when needed and keeps the rest: position 3 of an array of two makes it three
// long. A plain variable becomes an array even for position 1.
void put(std::string_view name, size_t i, Value value) {
  if (length(name) < i || (var(name) && !var(name)->isArray())) sized(name, std::max(i, length(name)));
  names().array(name).at(i) = std::move(value);
}
void single(std::string_view name, Value value) { names().assign(name, std::move(value)); }
// An array of n elements, each the value.
void filled(std::string_view name, size_t n, Value value) {
  rt::Array& a = names().dimension(name, std::max<size_t>(n, 1));
  // Overwrites the elements too that dimension kept from an earlier array of that name.
  a.fill(value);
}
// Blank text, false, zero, null and undefined count as empty; a value of another type, such as a
// date, does not.
bool emptyValue(const Value& v) {
  if (v.isNull()) return true;
  if (v.isText()) return trimmed(v.asString()).empty();
  if (v.type() == rt::Type::Logical) return !v.asLogical();
  if (v.isNumeric()) return v.asNumber() == 0;
  return v.type() == rt::Type::Undefined;
}
// Shortens an array to n elements.
void cut(std::string_view name, size_t n) {
  // Shortens only: a plain variable or an array of n or fewer elements stays as it is, and at
  // least one element remains.
  if (var(name) && var(name)->isArray() && length(name) > n) names().dimension(name, std::max<size_t>(n, 1));
}

// Every value of a family discarded: the caller's values stay hidden behind this frame's.
void discard(std::string_view family) {
  // Releasing drops the value this frame holds; declaring the name private right after keeps a
  // caller's variable of that name from showing through and being saved into this row.
  for (const std::string& n : names().visible(family)) {
    names().release(n);
    names().declarePrivate(n);
  }
}
void restore(std::string_view memo) {
  // A blank memo restores nothing, which leaves the family as discard left it.
  if (!trimmed(memo).empty()) names().restoreGroup(memo);
}
std::string saved(std::string_view family) { return names().saveGroup(family); }

// Trailing blanks go first and the width counts characters, not bytes: "Amount" at width 8 gets
// two blanks. A longer text is not shortened.
std::string padded(std::string text, size_t width) {
  text = std::string(rt::chars::trimRight(text));
  const size_t n = rt::chars::count(text);
  if (n < width) text += std::string(width - n, ' ');
  return text;
}

// ---- one row ------------------------------------------------------------------------------------------------

// What a row's conversion writes, and the memo texts it reads and writes.
struct RowWork {
  rt::WorkArea& table;
  std::map<std::string, Value> columns;  // field -> new value
  std::map<std::string, std::string> memos;
  // A text set earlier for this row wins over the table's. convertFilters depends on this when it
  // reads the column group that convertColumns has just changed.
  std::string memo(const std::string& field) {
    auto it = memos.find(field);
    if (it != memos.end()) return it->second;
    return table.table().fieldIndex(field) >= 0 ? table.get(field).asString() : std::string();
  }
  // Pending values come first here as well, so a later step sees what an earlier one decided.
  Value column(const std::string& field) {
    auto it = columns.find(field);
    if (it != columns.end()) return it->second;
    return table.table().fieldIndex(field) >= 0 ? table.get(field) : Value();
  }
  std::string text(const std::string& field) {
    Value v = column(field);
    return v.isText() && !v.isNull() ? v.asString() : std::string();
  }
  // A value for a field the table lacks is dropped, so the steps need not test for it and the
  // final write meets no unknown field.
  void set(const std::string& field, Value v) {
    if (table.table().fieldIndex(field) >= 0) columns[field] = std::move(v);
  }
  void setMemo(const std::string& field, std::string text) {
    if (table.table().fieldIndex(field) >= 0) memos[field] = std::move(text);
  }
};

// A setting of zero or less falls back to 28, so the width used for padding and cutting is
// positive.
size_t keyLength() {
  const double n = shell::numberSetting("rq_keylen", 28);
  return n > 0 ? static_cast<size_t>(n) : 28;
}

// "Sum" CHR(255) "of" CHR(255) "Amount": the bare key and the aggregate.
void splitKeys(std::string_view keys, std::string_view aggregates, size_t count) {
  for (size_t i = 1; i <= count; ++i) {
    Value key = at(keys, i);
    if (!key.isText()) continue;
    std::string aggregate;
    std::string bare = remove_ag(key.asString(), aggregate);
    put(keys, i, Value::text(padded(bare, keyLength())));
    // An aggregate already stored stays when the key carries none; a slot that holds no text is
    // filled with an empty one.
    if (!aggregate.empty() || !at(aggregates, i).isText()) put(aggregates, i, Value::text(aggregate));
  }
}

// Makes the sort group consistent: count and keys agree, aggregates stand apart from their keys,
// and each key in use is also in the available list. The variables stay in the frame after saving,
// because convertRow may still add the option flags to them.
void convertSorts(RowWork& row, bool crossTab) {
  discard("srt_*");
  restore(row.memo("rq_srtvars"));
  // The count follows the keys.
  if (holdsText("srt_key") && length("srt_key") != static_cast<size_t>(number("srt_cnt"))) {
    single("srt_cnt", Value::number(static_cast<double>(length("srt_key"))));
  } else if (length("srt_key") != static_cast<size_t>(number("srt_cnt"))) {
    single("srt_cnt", Value::number(0));
    cut("srt_key", 1);
  }
  const size_t count = static_cast<size_t>(number("srt_cnt"));
  // Without srt_agop the keys still carry their aggregates, so they are split after the count
  // above has been put right.
  if (!holdsText("srt_agop")) {
    filled("srt_agop", std::max<size_t>(1, count), Value::text(""));
    splitKeys("srt_key", "srt_agop", count);
  }
  // The available sorts in an older form.
  if (!holdsText("srt_avlago") && !holdsText("srt_avlkey")) {
    if (exists("srt_avl")) {
      const size_t n = length("srt_avl");
      filled("srt_avlkey", n, Value::text(""));
      filled("srt_avlago", n, Value::text(""));
      for (size_t i = 1; i <= n; ++i) {
        Value old = at("srt_avl", i);
        // The first empty element ends the old list; the new arrays stay blank from there on.
        if (emptyValue(old)) break;
        std::string aggregate;
        put("srt_avlkey", i, Value::text(remove_ag(old.isText() ? old.asString() : std::string(), aggregate)));
        put("srt_avlago", i, Value::text(aggregate));
      }
      // Removed so that saving srt_* below does not write the old form back beside the new one.
      names().release("srt_avl");
      names().declarePrivate("srt_avl");
    } else {
      // upgradeRequestTable catches this error, notes the row for its log and goes on with the
      // next; nothing of this row has been written yet.
      if (!exists("srt_avlkey")) throw rt::Error(0, "the request has no list of available sorts");
      const size_t n = length("srt_avlkey");
      sized("srt_avlkey", n);
      sized("srt_avlago", n);
      // Position of the first empty key. With ten elements and the fourth empty, both arrays are
      // cut to four, so one blank element closes the list; a list with no gap keeps its length.
      size_t ended = n;
      for (size_t i = 1; i <= n; ++i) {
        if (emptyValue(at("srt_avlago", i))) put("srt_avlago", i, Value::text(""));
        if (emptyValue(at("srt_avlkey", i))) {
          put("srt_avlkey", i, Value::text(""));
          ended = i;
          break;
        }
      }
      if (ended < n) {
        cut("srt_avlkey", ended);
        cut("srt_avlago", ended);
      }
    }
  }
  // Every sort key is one of the available ones.
  for (size_t i = 1; i <= count; ++i) {
    // Blanks around the key and its case are ignored, so padding alone does not add a second
    // entry.
    const std::string key = trimmed(textAt("srt_key", i));
    if (key.empty()) continue;
    bool listed = false;
    for (size_t k = 1; k <= length("srt_avlkey") && !listed; ++k)
      listed = upper(trimmed(textAt("srt_avlkey", k))) == upper(key);
    if (listed) continue;
    size_t next = length("srt_avlkey") + 1;
    // A list of one blank element has length 1, which would give position 2; the key takes the
    // blank's place instead.
    if (next == 2 && trimmed(textAt("srt_avlkey", 1)).empty()) next = 1;  // the one empty element
    put("srt_avlkey", next, at("srt_key", i));
    put("srt_avlago", next, Value::text(textAt("srt_agop", i)));
  }
  if (crossTab) {
    // Keys in use and available keys get the same padded width, so both lists hold a key in the
    // same form.
    for (size_t i = 1; i <= count; ++i)
      if (holdsText("srt_key")) put("srt_key", i, Value::text(padded(textAt("srt_key", i), keyLength())));
    for (size_t k = 1; k <= length("srt_avlkey"); ++k)
      if (at("srt_avlkey", k).isText()) put("srt_avlkey", k, Value::text(padded(textAt("srt_avlkey", k), keyLength())));
  }
  row.setMemo("rq_srtvars", saved("srt_*"));
}

bool grandTotalsKey(const std::string& key) {
  // A key starting with a plain ASCII character cannot have one of the marks, so the code page is
  // not consulted.
  if (key.empty() || static_cast<unsigned char>(key[0]) < 0x80) return false;
  const rt::CodePage& cp = rt::CodePage::get(rt::current().sets().codePage);
  for (unsigned char mark : {205, 196}) {
    // The marks are bytes of the current code page and are turned into its characters before the
    // key is compared with them.
    const std::string_view lead = cp.character(mark);
    if (key.rfind(std::string(lead) + "Grand Totals", 0) == 0) return true;
  }
  return false;
}

// False when the data item table a calculation needs cannot be opened.
bool convertCalculations(RowWork& row, const RequestMarks& marks, bool crossTab, bool summary) {
  discard("cal_*");
  // A newly added column has no memo to convert, so a starting group is built and saved as the
  // pending memo. The restore below reads it back, and from there new and old rows follow the same
  // path.
  if (marks.calvars) {
    single("cal_cnt", Value::number(0));
    single("cal_formcn", Value::number(0));
    for (const char* n : {"cal_key", "cal_fagop", "cal_cagop", "cal_weight", "cal_name", "cal_form"})
      filled(n, 1, Value::text(""));
    filled("cal_lines", 1, Value::number(0));
    for (const char* n : {"cal_pckfrm", "cal_addto", "cal_opt"}) single(n, Value::number(1));
    single("cal_caption", Value::text(""));
    srt_usrcal();
    row.setMemo("rq_calvars", saved("cal_*"));
    discard("cal_*");
  }
  restore(row.memo("rq_calvars"));

  if (!holdsText("cal_form")) {
    // A group without forms gets a single one for the grand totals.
    filled("cal_form", 1, Value::text("#Grand Totals#"));
    filled("cal_lines", 1, Value::number(-1));
    single("cal_formcn", Value::number(1));
  }
  if (crossTab) {
    // A cross-tab keeps no calculation lines, so it is saved with a count of 0 and skips all line
    // work below, including the data item table.
    single("cal_cnt", Value::number(0));
    row.setMemo("rq_calvars", saved("cal_*"));
    return true;
  }
  if (!holdsText("cal_fagop")) {
    // The older single aggregate list becomes cal_cagop, while cal_fagop starts blank with one
    // element per line.
    if (holdsText("cal_agop")) {
      const size_t n = length("cal_agop");
      for (size_t i = 1; i <= n; ++i) put("cal_cagop", i, at("cal_agop", i));
      sized("cal_fagop", std::max<size_t>(1, static_cast<size_t>(number("cal_cnt"))));
    } else {
      filled("cal_fagop", 1, Value::text(""));
      filled("cal_cagop", 1, Value::text(""));
    }
    names().array("cal_fagop").fill(Value::text(""));
    if (exists("cal_agop")) {
      // Dropped so that the old name is not saved again with the group.
      names().release("cal_agop");
      names().declarePrivate("cal_agop");
    }
  }
  size_t count = static_cast<size_t>(number("cal_cnt"));
  if (summary)
    for (size_t i = 1; i <= count; ++i) {
      // Lines that already have a separate aggregate are left alone; for the others it is still
      // part of the key.
      if (!trimmed(textAt("cal_fagop", i)).empty() || !at("cal_key", i).isText()) continue;
      std::string aggregate;
      put("cal_key", i, Value::text(padded(remove_ag(textAt("cal_key", i), aggregate), keyLength())));
      put("cal_fagop", i, Value::text(aggregate));
    }
  // An empty list gets one grand-totals line with a group break, so the steps below have at least
  // one line to work on.
  if (count == 0) {
    filled("cal_key", 1, Value::text("#Grand Totals#"));
    filled("cal_cagop", 1, Value::text("Group Break"));
    filled("cal_fagop", 1, Value::text(""));
    filled("cal_weight", 1, Value::text(""));
    single("cal_cnt", Value::number(1));
    count = 1;
  }
  for (size_t i = 1; i <= count; ++i) {
    std::string key = textAt("cal_key", i);
    // The marked form is replaced before the cut below, which could otherwise shorten it.
    if (grandTotalsKey(key)) key = "#Grand Totals#";
    // The cut counts characters, so a key with accented letters is not split inside one.
    if (rt::chars::count(key) > keyLength()) key = std::string(rt::chars::slice(key, 0, keyLength()));
    if (at("cal_key", i).isText()) put("cal_key", i, Value::text(key));
    if (emptyValue(at("cal_fagop", i))) put("cal_fagop", i, Value::text(""));
  }
  // Only a line with an aggregate of its own needs the data item table for its name.
  bool needsItems = false;
  for (size_t i = 1; i <= count; ++i) {
    const std::string kind = upper(trimmed(textAt("cal_cagop", i)));
    const std::string aggregate = trimmed(textAt("cal_fagop", i));
    // Group breaks, counts and lines without an aggregate get along without a lookup, so a request
    // made up of those converts even if the data item table cannot be opened.
    needsItems = needsItems || (kind != "GROUP BREAK" && kind != "COUNT" && !aggregate.empty() && !begins(aggregate, "Count"));
  }
  if (!holdsText("cal_name") && begins(row.text("out_type"), "Report")) {
    rt::Session& s = rt::session();
    // Opening the item table changes the selected work area. Both ways out of this block select
    // the request table again.
    const int requests = s.selected();
    if (needsItems && !s.find("Rpt_Ditem")) {
      // Area 0 stands for an unused work area, so the request table stays open. The item table is
      // left open for the rows that follow.
      s.select(0);
      const std::string file = shell::vxlocfil(shell::textSetting("pf_ditemfl"), "DBF", "Find the Data Item file:");
      shell::NetUseOptions use;
      use.exclusive = true;
      use.alias = "Rpt_Ditem";
      use.wait = std::max(1, shell::waitCount());
  use.noretry = true;  // the attempts of the wait setting, then the table counts as not openable
      if (file.empty() || !shell::vxnetuse(file, use)) {
        shell::msgsvc(Value::text("Could not open Data Item file "));
        s.select(requests);
        // The false travels up through convertRow and ends the whole table's upgrade, unlike a
        // thrown error, which costs one row.
        return false;
      }
    }
    rt::WorkArea* itemTable = s.find("Rpt_Ditem");
    // Walks the items by record number, so no index is needed. Deleted records are passed over and
    // names compare without case or outer blanks; the first match gives the field name.
    auto fieldOf = [&](const std::string& key) -> std::optional<std::string> {
      if (!itemTable) return std::nullopt;
      rt::WorkArea& items = *itemTable;
      const std::string wanted = upper(trimmed(key));
      for (uint32_t r = 1; r <= items.table().recordCount(); ++r) {
        items.goTo(r);
        if (items.deleted()) continue;
        if (upper(trimmed(items.get("rdi_name").asString())) == wanted) return trimmed(items.get("rdi_fldnam").asString());
      }
      return std::nullopt;
    };
    filled("cal_name", count, Value::text(""));
    std::vector<size_t> gone;
    for (size_t i = 1; i <= count; ++i) {
      const std::string kind = trimmed(textAt("cal_cagop", i));
      // These kinds need no field, so their name stays blank.
      if (upper(kind) == "GROUP BREAK" || upper(kind) == "COUNT") continue;
      const std::string aggregate = trimmed(textAt("cal_fagop", i));
      if (aggregate.empty()) {
        put("cal_fagop", i, Value::text(""));
        continue;
      }
      if (begins(aggregate, "Count")) {
        // A count has no field of its own to look up and gets this fixed name.
        put("cal_name", i, Value::text("Item_Count"));
        continue;
      }
      if (std::optional<std::string> name = fieldOf(textAt("cal_key", i))) {
        put("cal_name", i, Value::text(*name));
      } else {
        shell::msgsvc(Value::text("Can't find data item:  %C1% "), Value::text(trimmed(textAt("cal_key", i))));
        // Just noted here and removed after the loop, so the line numbers stay valid while it
        // runs.
        gone.push_back(i);
      }
    }
    for (auto g = gone.rbegin(); g != gone.rend(); ++g)
      for (const char* n : {"cal_key", "cal_cagop", "cal_fagop", "cal_weight", "cal_name"}) {
        rt::Variable* v = var(n);
        // An array too short to hold the line has nothing to remove.
        if (!v || !v->isArray() || v->array->size() < *g) continue;
        std::vector<Value> kept;
        for (size_t k = 1; k <= v->array->size(); ++k)
          if (k != *g) kept.push_back(v->array->at(k));
        // At least one element remains, even when the last line goes.
        if (kept.empty()) kept.push_back(Value::text(""));
        rt::Array& a = names().dimension(n, kept.size());
        for (size_t k = 0; k < kept.size(); ++k) a.at(k + 1) = kept[k];
      }
    // Three lines with one removed give a count of 2.
    single("cal_cnt", Value::number(static_cast<double>(count - gone.size())));
    s.select(requests);
  }
  row.setMemo("rq_calvars", saved("cal_*"));
  return true;
}

// Writes starting groups just for columns the structure edit added. Where the columns existed
// before, their memos are not touched; the two families are cleared from the frame in either case.
void freshJoinsAndGroups(RowWork& row, const RequestMarks& marks) {
  discard("join_*");
  if (marks.joins) {
    single("join_count", Value::number(0));
    filled("join_level", 1, Value::number(0));
    for (const char* n : {"join_a1", "join_a2", "join_akey1", "join_akey2", "join_master", "join_opernd",
                          "join_concat", "join_cond", "join_f1", "join_f2", "join_where", "join_sibord"})
      filled(n, 1, Value::text(""));
    filled("join_a1oj", 1, Value::logical(false));
    filled("join_a2oj", 1, Value::logical(false));
    row.setMemo("rq_joins", saved("join_*"));
  }
  discard("grp_*");
  if (marks.grpvars) {
    single("grp_count", Value::number(0));
    filled("grp_key", 1, Value::text(""));
    row.setMemo("rq_grpvars", saved("grp_*"));
  }
}

void convertColumns(RowWork& row, bool crossTab) {
  discard("fld_*");
  restore(row.memo("rq_fldvars"));
  // The length of fld_rpt is taken as the true number of columns. One case keeps its count: a
  // cross-tab with a count of 2 whose third key begins with "Choose".
  const size_t rpt = length("fld_rpt");
  if (rpt != static_cast<size_t>(number("fld_cnt")) &&
      !(crossTab && number("fld_cnt") == 2 && begins(textAt("fld_key", 3), "Choose")))
    single("fld_cnt", Value::number(static_cast<double>(rpt)));
  // Comes after the count is corrected, because the new array takes its length from it.
  if (first("fld_rpt").type() != rt::Type::Logical)
    filled("fld_rpt", static_cast<size_t>(number("fld_cnt")), Value::logical(true));
  if (!first("fld_totwd2").isNumeric()) single("fld_totwd2", Value::number(0));
  if (crossTab && !first("fld_totrow").isNumeric()) {
    // One older total setting served both directions, so rows and columns start with the same
    // value before the old name is dropped.
    single("fld_totrow", first("fld_xtot"));
    single("fld_totcol", first("fld_xtot"));
    if (exists("fld_xtot")) {
      names().release("fld_xtot");
      names().declarePrivate("fld_xtot");
    }
  }
  row.setMemo("rq_fldvars", saved("fld_*"));
}

// True when a filter line asks at run time.
bool convertFilters(RowWork& row) {
  discard("flt_*");
  restore(row.memo("rq_fltvars"));
  // The filter memo is written back just when a step below changed something; `asks` is gathered
  // separately and decides the output's filter display.
  bool changed = false, asks = false;
  if (holdsText("flt_key") && length("flt_key") != static_cast<size_t>(number("flt_cnt"))) {
    single("flt_cnt", Value::number(static_cast<double>(length("flt_key"))));
    changed = true;
  }
  const size_t count = static_cast<size_t>(number("flt_cnt"));
  // An empty list still gets arrays of one element, so the group has its full set of names.
  const size_t lines = std::max<size_t>(1, count);
  if (!exists("flt_distin")) {
    // The distinct flag moved from the column group to the filter group.
    discard("fld_*");
    // Reads the pending column memo, so convertColumns has to run first. The fld_ family is
    // separate, and the filter values restored above stay in place.
    restore(row.memo("rq_fldvars"));
    Value distinct = exists("fld_distin") ? first("fld_distin") : Value::logical(false);
    if (exists("fld_distin")) {
      names().release("fld_distin");
      names().declarePrivate("fld_distin");
    }
    // Saved without fld_distin, so the flag lives in one group from here on.
    row.setMemo("rq_fldvars", saved("fld_*"));
    single("flt_distin", distinct);
    changed = true;
  }
  if (!holdsText("flt_agop")) {
    filled("flt_agop", lines, Value::text(""));
    changed = true;
  }
  if (holdsText("flt_vop"))
    for (size_t i = 1; i <= count; ++i) {
      Value vop = at("flt_vop", i);
      if (emptyValue(vop)) {
        put("flt_vop", i, Value::text(""));
        changed = true;
        continue;
      }
      if (upper(trimmed(vop.asString())) == "CHAREMPTY") {
        put("flt_vop", i, Value::text("Empty"));
        changed = true;
      }
      // Noted before the loops below replace the word with a logical flag.
      if (begins(textAt("flt_vop", i), "Ask")) asks = true;
    }
  if (!holdsText("flt_mod")) {
    changed = true;
    for (const char* n : {"flt_advaar", "flt_advadd", "flt_advdel"}) single(n, Value::logical(false));
    filled("flt_mod", lines, Value::text("No"));
    sized("flt_rqd", lines);
    for (size_t i = 1; i <= lines; ++i) {
      const std::string vop = textAt("flt_vop", i);
      // A blank or "Ask-Ignore" value becomes "Ask" and is not required; anything else is
      // required. The "Ask" is an intermediate form, which the loop over the operators turns into
      // flt_ask.
      if (trimmed(vop).empty() || begins(vop, "Ask-Ignore")) {
        if (i <= count) put("flt_vop", i, Value::text("Ask"));
        put("flt_rqd", i, Value::logical(false));
      } else {
        put("flt_rqd", i, Value::logical(true));
      }
    }
  }
  for (const char* n : {"flt_ask", "flt_pmt", "flt_dval"})
    if (!exists(n)) {
      filled(n, lines, Value::logical(false));
      changed = true;
    }
  for (size_t i = 1; i <= count; ++i) {
    const std::string op = textAt("flt_opr", i);
    if (upper(trimmed(op)) == "IN") {
      put("flt_opr", i, Value::text("In the List:"));
      changed = true;
    } else if (begins(op, "Empty Date")) {
      put("flt_opr", i, Value::text("Empty"));
      changed = true;
    }
    // An asking line ends with a blank value, flt_ask true and flt_mod "Val". Since the word is
    // gone afterwards, a second pass over the row finds nothing to change here.
    if (begins(textAt("flt_vop", i), "Ask")) {
      put("flt_vop", i, Value::text(""));
      put("flt_ask", i, Value::logical(true));
      put("flt_mod", i, Value::text("Val"));
      asks = true;
      changed = true;
    }
  }
  if (!holdsText("flt_advmsg")) {
    single("flt_advmsg", Value::text(shell::textSetting("pg_runfltmsg")));
    changed = true;
  }
  if (!holdsText("flt_advspi")) {
    single("flt_advspi", Value::text(""));
    changed = true;
  }
  if (changed) row.setMemo("rq_fltvars", saved("flt_*"));
  // The filter variables are cleared once saved; the caller needs nothing but the answer.
  discard("flt_*");
  return asks;
}

void convertOutput(RowWork& row, const RequestMarks& marks, bool crossTab, bool asks) {
  // A row from before OUT_FACE existed gets a fixed-width face and character styles, whatever it
  // held. Otherwise just blank styles are filled, and a blank graph style then becomes
  // "Presentation".
  if (marks.outFace) {
    row.set("out_face", Value::text("Courier New"));
    row.set("out_cstyle", Value::text("Character"));
    row.set("out_gstyle", Value::text("Character"));
  } else {
    if (trimmed(row.text("out_cstyle")).empty()) row.set("out_cstyle", Value::text("Character"));
    if (trimmed(row.text("out_gstyle")).empty()) row.set("out_gstyle", Value::text("Presentation"));
  }
  // These columns are new and hold no choice by a user yet, so they get a starting value; a column
  // that was there before keeps its own.
  if (marks.advsql) row.set("rq_advsql", Value::logical(true));
  if (marks.jnstyle) row.set("rq_jnstyle", Value::number(0));
  if (marks.percent) row.set("rq_percent", Value::number(1));
  // The doubled backslash is a single one in the stored text; the prefix form is replaced by the
  // plain word.
  if (begins(row.text("out_gstyle"), "\\Character")) row.set("out_gstyle", Value::text("Character"));
  const std::string type = trimmed(row.text("out_type"));
  // The older names of output types are mapped to the current ones; the first two must match
  // exactly, the last by its beginning.
  if (type == "Report-Master/Detail") row.set("out_type", Value::text("Report-Master/Detail-Group Headings"));
  else if (type == "Graph") row.set("out_type", Value::text("Graph-Generic (GENGRAPH)"));
  else if (begins(type, "Mail Merge-WordPerfect 5.1")) row.set("out_type", Value::text("Mail Merge-WordPerfect 5.x"));
  // Depends on the converted filters: a request that asks at run time shows "Ask" and gets its
  // header flag, another one shows "None".
  if (trimmed(row.text("out_fltdsp")).empty()) {
    row.set("out_fltdsp", Value::text(asks ? "Ask" : "None"));
    if (asks) row.set("out_askhdr", Value::logical(true));
  }
  if (trimmed(row.memo("out_wtag")).empty() && trimmed(row.memo("out_wtag2")).empty())
    row.set("out_wdftpr", Value::logical(true));
  struct Default {
    const char* field;
    double value;
  } zeros[] = {{"out_pgsize", 1}, {"out_cmpres", 3}, {"out_lndscp", 3}, {"out_lines", 1}, {"out_colspc", 1}};
  for (const Default& d : zeros) {
    // Zero is taken as not set. An out_cmpres of 0 becomes 3, while a 2 stays.
    Value v = row.column(d.field);
    if (v.isNumeric() && v.asNumber() == 0) row.set(d.field, Value::number(d.value));
  }
  if (trimmed(row.text("out_cstyle")).empty()) row.set("out_cstyle", Value::text("Character"));
  // A cross-tab keeps a setting that begins with one of the two accepted words; any other is
  // replaced.
  if (crossTab && !begins(row.text("out_detsum"), "NO ZERO") && !begins(row.text("out_detsum"), "DEFAULT"))
    row.set("out_detsum", Value::text("NO ZERO"));
  if (marks.prndlg) row.set("out_prndlg", Value::logical(true));
}

std::string requestWord() { return shell::textSetting("lb_request", "Request"); }

}  // namespace

// ---- the edits ----------------------------------------------------------------------------------------------

bool editRequestFields(FieldList& f, std::string& cvt, RequestMarks& m) {
  // A column marked new gets fresh values in every row: only one that was missing counts as new.
  FieldEdits edits(systables::requestTable(), f);
  auto mark = [&edits](bool edited) { return edits.mark(edited); };
  auto added = [&edits](std::string_view name, char type, int width, std::string_view after = {}) {
    return edits.added(name, type, width, after);
  };
  // The rename has to precede the add below: once OUT_GSTYLE exists, rename refuses, and the
  // contents of OUT_STYLE would not move over. cvt collects the names of conversions for rebuild
  // to carry out.
  if (mark(rename(f, "OUT_STYLE", "OUT_GSTYLE"))) cvt = add_cvt(cvt, "cvt_rstyle");   // 1
  mark(add(f, "OUT_GSTYLE", 'C', 40));                                                 // 2
  // The marks remember which columns were missing, and convertRow later uses them to choose
  // starting values over stored ones.
  m.calvars = added("RQ_CALVARS", 'M', 4, "RQ_SRTVARS");
  m.joins = added("RQ_JOINS", 'M', 4);
  m.grpvars = added("RQ_GRPVARS", 'M', 4);
  mark(add(f, "RQ_MODJOIN", 'L', 1));
  m.jnstyle = added("RQ_JNSTYLE", 'N', 1);
  mark(add(f, "RQ_FORCEPL", 'L', 1));
  m.advsql = added("RQ_ADVSQL", 'L', 1);
  m.percent = added("RQ_PERCENT", 'N', 1);
  mark(add(f, "RQ_USETOPN", 'L', 1));
  mark(add(f, "RQ_WTHTIES", 'L', 1));
  mark(add(f, "RQ_GROUP", 'C', 48));
  // Fields that belong together follow the result of the first. Their own results need no mark,
  // because the first edit has already reported the change.
  if (mark(add(f, "OUT_UNION", 'C', 15, "OUT_GSTYLE"))) add(f, "OUT_UDUPES", 'L', 1, "OUT_UNION");  // 14
  m.outFace = added("OUT_FACE", 'C', 20);
  mark(add(f, "OUT_FIT2PG", 'L', 1, "OUT_GSTYLE"));
  mark(add(f, "OUT_FLDHDR", 'L', 1));
  mark(mod(f, "RQ_USER", 'C', 15));
  // The drop succeeds just for a table that still has the old column, so it doubles as the test
  // for that layout and brings its conversion along.
  if (mark(drop_field(f, "OUT_UNIOND"))) {  // 19
    cvt = add_cvt(cvt, "cvt_union");
    mod(f, "OUT_UNION", 'C', 15);
    drop_field(f, "OUT_EXPROG");
  }
  mark(mod(f, "OUT_UNION", 'C', 15));
  // Another old column used as a test: its conversion is named, and the three memo fields are
  // placed one after the other.
  if (mark(drop_field(f, "OUT_EXECUT"))) {  // 21
    cvt = add_cvt(cvt, "cvt_Exec");
    drop_field(f, "OUT_EXPROG");
    add(f, "OUT_B4SQL", 'M', 4, "OUT_UNION");
    add(f, "OUT_AFTSQL", 'M', 4, "OUT_B4SQL");
    add(f, "OUT_AFTOUT", 'M', 4, "OUT_AFTSQL");
  }
  if (mark(add(f, "OUT_FLTDSP", 'C', 4, "OUT_UDUPES"))) {  // 22
    cvt = add_cvt(cvt, "cvt_Askhdr");
    add(f, "OUT_ASKHDR", 'L', 1, "OUT_FLTDSP");
    drop_field(f, "RQ_RUNTHDR");
  }
  mark(drop_field(f, "RQ_ISCALC"));
  if (mark(add(f, "OUT_WTAG", 'M', 4, "OUT_PRINTR"))) {  // 24
    // Each field names the one before it as its position, so the order of these calls sets the
    // order in the table.
    add(f, "OUT_WTAG2", 'M', 4, "OUT_WTAG");
    add(f, "OUT_WPRNAM", 'M', 4, "OUT_WTAG2");
    add(f, "OUT_WPAPER", 'N', 2, "OUT_WPRNAM");
    add(f, "OUT_WORIEN", 'N', 2, "OUT_WPAPER");
    add(f, "OUT_WDFTPR", 'L', 1, "OUT_WORIEN");
  }
  mark(mod(f, "RQ_NAME", 'C', 15));
  mark(mod(f, "OUT_WPAPER", 'N', 5));
  mark(drop_field(f, "OUT_MACPRN"));
  mark(drop_field(f, "OUT_MPRNAM"));
  mark(add(f, "OUT_FLTB4J", 'L', 1, "OUT_UDUPES"));
  mark(add(f, "OUT_B4GEN", 'M', 4));
  mark(add(f, "RQ_NOTES", 'M', 4, "RQ_VIEW"));
  if (mark(add(f, "OJ_1NO2", 'L', 1, "RQ_FLTVARS"))) {  // 32
    add(f, "OJ_2NO1", 'L', 1, "OJ_1NO2");
    add(f, "OJ_LEFTOUT", 'C', 10, "OJ_2NO1");
  }
  mark(add(f, "OUT_REPEAT", 'N', 2, "OUT_FLTDSP"));
  if (mark(add(f, "TOP_NO", 'N', 5, "OJ_LEFTOUT"))) {  // 34
    // The sizes given here count only for fields the request table's description lacks;
    // addDescribed takes type, width and decimals from there when it can.
    add(f, "TOP_SRTKEY", 'C', 28, "TOP_NO");
    add(f, "TOP_SRTAGO", 'C', 5, "TOP_SRTKEY");
  }
  mark(add(f, "OUT_SQL", 'M', 4, "OUT_AFTOUT"));
  mark(add(f, "OUT_LINES", 'N', 3, "OUT_REPEAT"));
  mark(add(f, "OUT_LABEL", 'C', 40, "OUT_TYPE"));
  mark(mod(f, "OUT_TYPE", 'C', 50));
  mark(add(f, "OUT_VSRE", 'L', 1));
  for (const char* n : {"RQ_EMAIL", "RQ_MSGSUBJ", "RQ_MSGNOTE", "RQ_MSGSVR", "RQ_MAILFMT", "RQ_MSGFM", "RQ_MSGSDR",
                        "RQ_MSGUSR", "RQ_MSGPWD"})
    mark(add(f, n, 'C', 100));
  mark(add(f, "RQ_SNOTES", 'C', 10));
  mark(add(f, "RQ_CMTALGN", 'C', 1));
  mark(add(f, "OUT_COLSPC", 'N', 2, "OUT_LINES"));
  if (mark(add(f, "OUT_CSTYLE", 'C', 40, "OUT_GSTYLE"))) drop_field(f, "OUT_PFORM");  // 44
  mark(mod(f, "OUT_GSTYLE", 'C', 40));
  // Runs for tables that already had the field as well as for those that received it above.
  mark(mod(f, "OJ_LEFTOUT", 'C', 48));
  m.prndlg = added("OUT_PRNDLG", 'L', 1, "OUT_WDFTPR");
  // A true result makes the caller rebuild the table; false leaves the file's structure alone.
  return edits.changed();
}

// ---- one row ------------------------------------------------------------------------------------------------

namespace {

// Converts the current record and writes it with one replace at the end. Until then all results
// sit in RowWork, so a false return or an error leaves the record as it was. The steps share the
// frame's variables and the pending values, so their order matters.
bool convertRow(rt::WorkArea& table, const RequestMarks& marks) {
  RowWork row{table, {}, {}};
  rt::Names& n = names();
  // Held until the function ends, so the private variables declared below live as long as the
  // conversion of this row.
  auto frame = n.pushFrame();
  // The caller's values of the six families stay out of sight while this row is converted.
  for (const char* family : kFamilies)
    for (const std::string& name : n.visible(family)) n.declarePrivate(name);

  // 1. Progress.
  upgradeProgress("Updating %C1%: %C2%", {requestWord(), trimmed(row.text("rq_name"))});
  // 2, 3. The short output type and the request type's words.
  row.set("rq_type", Value::text(model::shortOutputType(trimmed(row.text("out_type")))));
  const std::string reqtype = row.text("rq_reqtype");
  // (A ten-character column holds "Group Calc" of it.)
  if (begins(reqtype, "Group Calc")) row.set("rq_reqtype", Value::text(shell::textSetting("lb_summary", "Summary")));
  else if (begins(reqtype, "Cross")) row.set("rq_reqtype", Value::text(shell::textSetting("lb_xtab", "Cross-Tab")));
  // Read again after the two replacements above, so it has the site's own word when an old one was
  // changed.
  const std::string type = row.text("rq_reqtype");
  // Both the site's word and the built-in beginning count, so a request stored under either is
  // recognized.
  const bool crossTab = begins(type, shell::textSetting("lb_xtab", "Cross-Tab")) || begins(type, "Cross");
  const bool summary = begins(type, shell::textSetting("lb_summary", "Summary"));

  convertSorts(row, crossTab);                                              // 4
  // Returns before anything is written when the data item table is unavailable.
  if (!convertCalculations(row, marks, crossTab, summary)) return false;    // 5, 8
  freshJoinsAndGroups(row, marks);                                          // 6, 7
  // 9. The option flags the calculations decide.
  if (!holdsText("srt_opt")) {
    // One element more than there are sort keys: three keys give four. The sort and calculation
    // variables are still in the frame at this point, and saving again replaces the memo
    // convertSorts had set.
    filled("srt_opt", static_cast<size_t>(number("srt_cnt")) + 1, Value::text(""));
    model::vxsrtopt("SET CAL FLAG");
    row.setMemo("rq_srtvars", saved("srt_*"));
  }
  convertColumns(row, crossTab);                                            // 10
  const bool asks = convertFilters(row);                                    // 11
  convertOutput(row, marks, crossTab, asks);                                // 12

  // The row is written once, now that all of it converted.
  std::vector<std::pair<int, Value>> values;
  // The field numbers are valid, as set and setMemo dropped names the table does not have.
  for (auto& [field, value] : row.columns) values.emplace_back(table.table().fieldIndex(field), value);
  for (auto& [field, text] : row.memos) values.emplace_back(table.table().fieldIndex(field), Value::memo(text));
  table.replace(values);
  return true;
}

std::string nowText() {
  return rt::displayText(Value::dateTime(rt::current().clock().now()), rt::current().sets());
}

}  // namespace

// Looks for a file whose name was shortened to eight characters: for a missing "requestfile.dbf"
// it tries "requestf.dbf" in the same folder. When that is missing too, the given name comes back,
// so the caller can tell by comparing.
std::string eightCharacterFallback(const std::string& file) {
  if (file.empty() || fs::exists(file)) return file;
  fs::path p(file);
  const std::string stem = p.stem().string();
  if (stem.size() <= 8) return file;
  fs::path cut = p.parent_path() / (stem.substr(0, 8) + p.extension().string());
  return fs::exists(cut) ? cut.string() : file;
}

namespace {
const systables::FieldDef* described(const systables::TableDef& table, std::string_view name) {
  for (const systables::FieldDef& f : table.fields)
    if (systables::sameName(f.name, name)) return &f;
  return nullptr;
}
}  // namespace

bool addDescribed(const systables::TableDef& table, FieldList& fields, std::string_view name, char type, int width,
                  int decimals, std::string_view after) {
  // The table's description outranks the arguments, type included, so the edit list and the
  // description cannot give a field two sizes.
  if (const systables::FieldDef* d = described(table, name)) type = d->type, width = d->width, decimals = d->decimals;
  return add_field(fields, name, type, width, decimals, after);
}

bool modDescribed(const systables::TableDef& table, FieldList& fields, std::string_view name, char type, int width,
                  int decimals) {
  if (const systables::FieldDef* d = described(table, name)) type = d->type, width = d->width, decimals = d->decimals;
  return mod_field(fields, name, type, width, decimals);
}

// Selects the table if it is open under the alias and otherwise opens it shared by default
// options, quietly and without retries.
void openToReindex(std::string_view alias, const std::string& file) {
  rt::Session& s = rt::session();
  if (rt::WorkArea* a = s.find(alias)) {
    s.select(a->number());
    return;
  }
  shell::NetUseOptions use;
  use.alias = std::string(alias);
  use.noretry = true;
  use.quiet = true;
  s.select(0);
  // Declared outside the if so that it is still alive when the table is opened below. It is filled
  // just when the structural index is missing, which lets such a table open at all before it is
  // re-indexed.
  std::optional<rt::OpenWithoutIndexes> without;
  if (structuralIndexMissing(file)) without.emplace();
  shell::vxnetuse(file, use);
}

bool openForUpgrade(std::string file, std::string_view alias, std::string_view prompt, std::string_view failureKey) {
  rt::Session& s = rt::session();
  // A table already open under the alias may be open in shared mode, so it is closed and opened
  // anew for exclusive use.
  if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
  const std::string path = shell::vxlocfil(file, "DBF", prompt);
  shell::NetUseOptions use;
  use.exclusive = true;
  use.alias = std::string(alias);
  use.wait = std::max(1, shell::waitCount());
  use.noretry = true;  // the attempts of the wait setting, then the table counts as not openable
  s.select(0);
  // Must outlive the open call below, as its effect is tied to its lifetime.
  std::optional<rt::OpenWithoutIndexes> without;
  if (structuralIndexMissing(path)) without.emplace();
  // An empty path means no file was found; it ends in the same message and false as a failed open.
  if (path.empty() || !shell::vxnetuse(path, use)) {
    shell::msgsvc(Value::text(std::string(failureKey)));
    return false;
  }
  return true;
}

// Works on the current record of the selected work area, so the caller positions both first. The
// false of convertRow becomes an error here, as this function returns nothing.
void convertRequestRow(const RequestMarks& marks) {
  rt::WorkArea& table = rt::session().current();
  if (!convertRow(table, marks)) throw rt::Error(0, "the data item table could not be opened");
}

// Gives a reference to one shared sink, which callers can replace to send the progress elsewhere.
// The default writes to the host's status line and does nothing without a host.
UpgradeProgress& upgradeProgressLine() {
  static UpgradeProgress line = [](const std::string& text) {
    if (rt::current().hasHost()) rt::current().host().setStatus(text);
  };
  return line;
}

void upgradeProgress(std::string_view key, const std::vector<std::string>& values) {
  // The key doubles as the text when no message is stored for it.
  std::string text = shell::messageText(key);
  if (text.empty()) text = std::string(key);
  for (size_t i = 0; i < values.size(); ++i) {
    // Marks count from 1: "Updating %C1%: %C2%" with "Request" and "Sales" becomes "Updating
    // Request: Sales". A mark that occurs twice is filled in both places.
    const std::string mark = "%C" + std::to_string(i + 1) + "%";
    for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), values[i]);
  }
  if (upgradeProgressLine()) upgradeProgressLine()(text);
}

// Returns false when the table cannot be opened or rebuilt, or when the data item table is needed
// and unavailable; an error in a single row is logged and does not stop it. The re-index at the
// end runs even when the file was converted before.
bool upgradeRequestTable() {
  rt::Session& s = rt::session();
  if (!names().exists("rq_keylen")) shell::setSetting("rq_keylen", Value::number(28));
  std::string file = trimmed(shell::textSetting("pf_rqstfl"));
  if (!converted(file)) {
    // Both tables are closed so they can be opened exclusively: the request table just below, the
    // data item table when a row first needs it.
    for (const char* alias : {"Rpt_Ditem", "Rpt_Rqst"})
      if (rt::WorkArea* a = s.find(alias)) s.close(a->number());
    const std::string fallback = eightCharacterFallback(file);
    if (fallback != file) {
      file = fallback;
      // The shorter name is stored as the setting, so later steps look for the file that exists.
      shell::setSetting("pf_rqstfl", Value::text(file));
      converted(file);
    }
    if (!openForUpgrade(file, "Rpt_Rqst", "Find the Request file:", "Could not open Request file - ")) return false;
    FieldList fields = FieldList::fromListing(rt::fieldListing(s.byAlias("Rpt_Rqst").table()));
    std::string conversions;
    RequestMarks marks;
    // rebuild is reached just when the edits changed something; if it fails, no row is converted.
    if (editRequestFields(fields, conversions, marks) &&
        !rebuild("Rpt_Rqst", fields, conversions, requestWord()))
      return false;

    // Every row, in physical order, whether or not the table was rebuilt.
    rt::WorkArea& table = s.byAlias("Rpt_Rqst");
    s.select(table.number());
    std::string failures;
    for (uint32_t r = 1; r <= table.table().recordCount(); ++r) {
      table.goTo(r);
      try {
        // The two failures differ: false ends the upgrade, since the next row could need the same
        // missing table, while an error is noted and the loop moves on.
        if (!convertRow(table, marks)) return false;
      } catch (const rt::Error& e) {
        failures += "\rRequest: " + table.get("rq_name").asString() + " Error: " + e.message() + "\r";
      }
    }
    if (!failures.empty()) {
      // Written once after the loop and appended, so one run's failures stand together under one
      // dated line and earlier ones are kept.
      std::ofstream log("VXREQPROB.TXT", std::ios::app | std::ios::binary);
      log << "---- Update from " << nowText() << " ---- \r" << failures;
    }
  }
  std::string word = rt::chars::lower(requestWord());
  // The word is lowered first, so "REQUEST" appears as "Request" in the message.
  if (!word.empty()) word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
  upgradeProgress("Re-indexing %C1% file...", {word});
  openToReindex("Rpt_Rqst", file);
  upgradeReindex("Rpt_Rqst");
  return true;
}

bool updatefls() {
  // Runs from left to right and stops at the first failure, so a later table is not touched after
  // an earlier one could not be upgraded.
  if (!upgradeRequestTable() || !upgradeDataItemTable() || !upgradeRelationshipTable()) return false;
  RuntimeUpgradeTables tables;
  // A failure here ends the run, whereas the folder table's result below is left out of account.
  if (!systables::upgradeStyleTable(tables, trimmed(shell::textSetting("pf_stylfl")), convertedFiles())) return false;
  // A folder table without the visibility mark still works (every folder for all users), so one that
  // cannot be upgraded, which is reported, does not stop the set's upgrade.
  systables::upgradeFolderTable(tables, trimmed(shell::textSetting("pf_groupfl")), convertedFiles());
  if (rt::WorkArea* tree = rt::session().find("REQ_TREE")) rt::session().close(tree->number());
  // The installation's run queue, unless the program has it open.
  if (!rt::session().find("VXQUEUE"))
    if (const std::optional<std::string> queue = shell::findFile("VXQUEUE.DBF")) {
      // Upgraded only when the queue file is found; the result does not affect the return value.
      systables::upgradeQueueTable(tables, *queue, convertedFiles());
      // It was not open on entry, so a work area the upgrade left behind is closed again.
      if (rt::WorkArea* q = rt::session().find("VXQUEUE")) rt::session().close(q->number());
    }
  return true;
}

}  // namespace maintenance
