/*
 * Turns the rows of a request table into the list a window shows, and the rows of a folder table
 * into a tree. loadRequests and findRequests both end in loadRows and differ in the match rule
 * they hand it; it settles the folder, reads rows through readRows, drops repeated names, sorts,
 * picks a selection and moves the table onto it. The work areas passed in are shared cursors that
 * move during a read, so the field helpers work on whatever record is current. The sort state
 * lives in the shell's settings between loads.
 */
#include "reqmgr/requestlist.h"

#include <algorithm>

#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "reqmgr/outputsettings.h"
#include "shell/text.h"
#include "shell/values.h"

namespace reqmgr {

namespace {

using shell::text::trimRight;
using shell::text::upper;

// A field whose value is not text reads as empty, so callers can trim and compare without testing
// types.
std::string fieldText(rt::WorkArea& area, std::string_view field) {
  const rt::Value v = area.get(field);
  return v.isText() ? v.asString() : std::string();
}

std::string trimmed(std::string_view s) { return std::string(trimRight(s)); }

// The Output column: the short code the row stores; a row saved without one (the table of the request
// object has none for XML or tab-delimited text) shows the manager's own code of its output type.
std::string outputCode(rt::WorkArea& requests) {
  std::string code = trimmed(fieldText(requests, "rq_type"));
  if (!code.empty()) return code;
  const std::string type = fieldText(requests, "out_type");
  code = rq_DftExt(type, true);
  // Reached when neither the row nor rq_DftExt gave a code. The prefix test runs on trimmed
  // capitals, so " Ascii-Tab Delimited file" still gives TAB.
  const std::string upperType = upper(shell::text::trimAll(type));
  if (code.empty() && (upperType.starts_with("ASCII-TAB DELIMITED") || upperType.starts_with("ASCII-DELIMITED (TAB)")))
    code = "TAB";
  return code;
}

// Blanks at either end and case do not count: "SALES   " and "sales" are one name. Row keys keep
// their trailing blanks, so a plain comparison with a trimmed target would fail.
bool sameName(std::string_view a, std::string_view b) {
  return upper(shell::text::trimAll(a)) == upper(shell::text::trimAll(b));
}

// The rows that a rule takes and that pass the filter, in name order; deleted rows are never read.
std::vector<RequestRow> readRows(rt::WorkArea& requests, const std::function<bool()>& takes, const ListSource& source) {
  // A blank filter stays an empty expression, which the loop takes as no filter at all.
  const rt::Expr filter = shell::text::trimAll(source.filter).empty() ? rt::Expr() : rt::Expr::compilePure(source.filter);
  rt::session().select(requests.number());  // the filter reads the request table's fields
  std::vector<RequestRow> rows;
  const uint32_t count = requests.table().recordCount();
  for (uint32_t recno = 1; recno <= count; ++recno) {
    requests.goTo(recno);
    // takes() and the filter read the current record, so goTo has to come before both.
    if (requests.deleted() || !takes()) continue;
    if (!filter.empty() && !filter.test()) continue;
    rows.push_back(requestRow(requests, source.century));
  }
  // The sort is stable, so rows with equal keys stay in record order; loadRows relies on this when
  // it keeps the first of them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const RequestRow& a, const RequestRow& b) { return upper(a.key) < upper(b.key); });
  return rows;
}

}  // namespace

const std::array<ListColumn, 7>& listColumns() {
  static const std::array<ListColumn, 7> columns = {{{"Request", 135},
                                                     {"Title", 300},
                                                     {"Output", 50},
                                                     {"Type", 100},
                                                     {"User", 75},
                                                     {"Date", 75},
                                                     {"Real Date", 0}}};
  return columns;
}

// The output type rules stand before the request type rules, so a "Word" output of a "Summary"
// request gives 7 and not 3. With no match the answer is 1, the same as for "Detail".
int requestImage(std::string_view outType, std::string_view reqType) {
  struct Rule {
    // True tests the output type, false the request type.
    bool output;
    std::string_view text;
    int image;
  };
  static constexpr Rule rules[] = {{true, "Graph", 5},     {true, "Pivot", 8},      {true, "Launch", 6},
                                   {true, "XLS", 6},       {true, "Word", 7},       {false, "Detail", 1},
                                   {false, "Labels", 2},   {false, "Summary", 3},   {false, "Cross-Tab", 4}};
  for (const Rule& r : rules)
    if ((r.output ? outType : reqType).find(r.text) != std::string_view::npos) return r.image;
  return 1;
}

std::string_view imageKey(int image) {
  static constexpr std::string_view keys[] = {"DETAIL", "LABELS", "SUMMARY", "CROSS-TAB",
                                              "GRAPH",  "EXCEL",  "WORD",    "PIVOT"};
  // Images count from 1 and the array from 0, so image 6 reads keys[5], "EXCEL". A number outside
  // 1 to 8, such as 0 or 9, falls back to "DETAIL".
  return image >= 1 && image <= 8 ? keys[image - 1] : keys[0];
}

SortState SortState::load() {
  SortState s;
  // The clamp keeps a bad stored number from reaching RequestRow::column, whose at() throws beyond
  // the last column: 9 becomes 6 and -1 becomes 0.
  s.key = std::clamp(static_cast<int>(shell::numberSetting("pnReqSortKey", 0)), 0, kRealDateColumn);
  s.order = shell::numberSetting("pnReqSortOrder", 0) == 1 ? 1 : 0;
  return s;
}

// click() changes the object alone, so a caller has to store the state before the next loadRows
// can see it.
void SortState::store() const {
  shell::setSetting("pnReqSortKey", rt::Value::number(key), false);
  shell::setSetting("pnReqSortOrder", rt::Value::number(order), false);
}

void SortState::click(int column) {
  // "Date" is kept as "Real Date", so a second click on 5 arrives while key is 6 and must count as
  // the same column. From key 0, click(5) gives key 6 ascending, another click(5) gives
  // descending, and click(0) gives key 0 ascending again.
  if (column == key || (column == kDateColumn && key == kRealDateColumn)) {
    order = order == 0 ? 1 : 0;
  } else {
    key = column == kDateColumn ? kRealDateColumn : column;
    order = 0;
  }
}

void sortRows(std::vector<RequestRow>& rows, const SortState& sort) {
  std::stable_sort(rows.begin(), rows.end(), [&](const RequestRow& a, const RequestRow& b) {
    // Descending swaps the operands instead of negating the result. A negated test would call
    // equal texts less than each other, which std::stable_sort does not allow.
    return sort.order == 0 ? a.column(sort.key) < b.column(sort.key) : b.column(sort.key) < a.column(sort.key);
  });
}

// Reads the record the table stands on and does not move it, so the caller positions the table
// first.
RequestRow requestRow(rt::WorkArea& requests, bool century) {
  RequestRow row;
  row.recno = requests.recno();
  row.key = upper(fieldText(requests, "rq_name"));
  row.text = trimmed(row.key);
  row.image = requestImage(fieldText(requests, "out_type"), fieldText(requests, "rq_reqtype"));
  row.sub[0] = trimmed(fieldText(requests, "rq_desc"));
  row.sub[1] = outputCode(requests);
  row.sub[2] = upper(trimmed(fieldText(requests, "rq_reqtype")));
  row.sub[3] = trimmed(fieldText(requests, "rq_user"));
  const rt::Value date = requests.get("rq_date");
  // Day 0 stands for a missing, null or non-date value. Both date columns are then empty, and such
  // rows come first in an ascending date sort.
  const int32_t day = date.type() == rt::Type::Date && !date.isNull() ? date.julianDay() : 0;
  rt::Settings shown = rt::current().sets();
  shown.century = century;
  row.sub[4] = day ? rt::dtoc(day, shown) : std::string();
  // The year-first text sorts as text in date order, "20240131" before "20240201", which the
  // displayed date format does not promise. That is why clicks on "Date" sort by this column.
  row.sub[5] = day ? rt::dtos(day) : std::string();
  row.tooltip = trimmed(fieldText(requests, "rq_notes"));
  return row;
}

ListLoad loadRequests(rt::WorkArea& requests, std::string_view target, std::string_view folderKey,
                      const ListSource& source) {
  return loadRows(requests, target, folderKey, source, nullptr);
}

ListLoad findRequests(rt::WorkArea& requests, std::string_view searchArg, const ListSource& source, int32_t today) {
  const std::string search = trimmed(searchArg);
  // This default takes no row, yet it is not an empty function, so loadRows still treats a blank
  // search as a search and not as a folder.
  std::function<bool()> match = [] { return false; };
  // The marker must stand at the very start and in capitals; "{date}7" is looked for as text in
  // the descriptions.
  if (search.rfind("{DATE}", 0) == 0) {
    // The text after the six characters of "{DATE}" is the number of days. With "{DATE}7" since is
    // today minus 7, and the strict comparison leaves out a request dated exactly seven days ago.
    const rt::Value days = rt::valOf(std::string_view(search).substr(6), rt::current().sets());
    const int32_t since = today - static_cast<int32_t>(days.isNumeric() ? days.asNumber() : 0);
    match = [&requests, since] {
      const rt::Value d = requests.get("rq_date");
      return d.type() == rt::Type::Date && !d.isNull() && d.julianDay() > since;
    };
  } else if (!search.empty()) {
    const std::string wanted = upper(search);
    match = [&requests, wanted] { return upper(fieldText(requests, "rq_desc")).find(wanted) != std::string::npos; };
  }
  return loadRows(requests, "RESET", kResultsKey, source, match);
}

ListLoad loadRows(rt::WorkArea& requests, std::string_view target, std::string_view folderKey,
                  const ListSource& source, const std::function<bool()>& match) {
  ListLoad load;
  load.sort = SortState::load();
  const std::string key = trimmed(folderKey);
  // A match rule outranks the folder key. Without one, a blank key and "Requests" both mean the
  // root.
  load.root = !match && (key.empty() || key == kRootKey);
  if (match) {
    load.folderText = "Search Results";
  } else if (!load.root) {
    // With no folderText callback the caption is missing too, so any key other than the root's
    // falls back to the root.
    std::optional<std::string> caption = source.folderText ? source.folderText(key) : std::nullopt;
    if (caption) load.folderText = *caption;
    else load.root = true;  // a folder the tree does not hold: the root is listed
  }
  load.folderKey = match ? std::string(kResultsKey) : load.root ? std::string(kRootKey) : key;

  // Records count from 1, so 0 can mark a table that stood at its end and has no row to return to.
  const uint32_t before = requests.eof() ? 0 : requests.recno();
  const bool root = load.root;
  // root is read after the fallback above, so an unknown folder lists the requests with a blank
  // group instead of comparing against its key.
  std::vector<RequestRow> read = readRows(requests, match ? match : std::function<bool()>([&] {
    const std::string group = trimmed(fieldText(requests, "rq_group"));
    return root ? group.empty() : group == key;
  }), source);

  // Two rows of one name give one list row: the first read.
  std::vector<RequestRow> rows;
  for (RequestRow& r : read)
    if (std::none_of(rows.begin(), rows.end(), [&](const RequestRow& o) { return sameName(o.key, r.key); }))
      rows.push_back(std::move(r));
  // Taken while the rows are still in name order, because the sort state may put this request
  // anywhere in the shown list.
  const std::string first = rows.empty() ? std::string() : rows.front().key;
  sortRows(rows, load.sort);
  load.rows = std::move(rows);

  auto rowOf = [&](std::string_view name) {
    for (size_t i = 0; i < load.rows.size(); ++i)
      if (sameName(load.rows[i].key, name)) return static_cast<int>(i);
    return -1;
  };
  const std::string wanted = trimmed(target);
  if (load.rows.empty()) {
    load.how = Selection::None;
  } else if (wanted.empty()) {
    load.how = Selection::FirstInList;
    // A blank target takes the top row as sorted, while "RESET" takes the first name. With A
    // titled "Z" and B titled "M", sorted by title, a blank target selects B at row 0 and "RESET"
    // selects A at row 1.
    load.selected = 0;
  } else if (upper(wanted) != "RESET" && rowOf(wanted) >= 0) {
    load.how = Selection::Target;
    load.selected = rowOf(wanted);
  } else {
    // Also reached when the target is not in the list, for instance because the filter dropped it.
    load.how = Selection::First;
    load.selected = rowOf(first);
  }

  // The request table stands on the highlighted request; with nothing listed it is put back.
  if (load.selected >= 0) requests.goTo(load.rows[static_cast<size_t>(load.selected)].recno);
  else if (before) requests.goTo(before);
  return load;
}

}  // namespace reqmgr

namespace reqmgr {

std::vector<FolderNode> folderNodes(rt::WorkArea& folders, bool onlyMarked, std::string_view userArg) {
  struct Row {
    std::string parent, key, name, mark;
    double sibling;
    uint32_t recno;
  };
  std::vector<Row> rows;
  const bool marked = folders.table().fieldIndex("grp_avail") >= 0;
  const uint32_t at = folders.eof() ? 0 : folders.recno();
  const uint32_t count = folders.table().recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    folders.goTo(r);
    if (folders.deleted() || !folders.visible()) continue;
    const rt::Value sib = folders.get("grp_sibord");
    // Without a mark (no field, or a row written before there was one) a folder is for all users.
    std::string mark = marked ? trimmed(fieldText(folders, "grp_avail")) : "";
    rows.push_back({trimmed(fieldText(folders, "grp_nkey")), trimmed(fieldText(folders, "grp_ckey")),
                    trimmed(fieldText(folders, "grp_child")), mark.empty() ? "All" : mark,
                    sib.isNumeric() ? sib.asNumber() : 0, r});
  }
  if (at) folders.goTo(at);
  // Folders with the same sibling number keep their record order. A number that is missing counts
  // as 0.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.sibling < b.sibling; });

  // The first key is the one top-level folders carry as their parent, so the walk below starts
  // from it.
  std::vector<FolderNode> nodes = {{std::string(kRootKey), std::string(kRootKey), {}},
                                   {std::string(kResultsKey), "Search Results", {}}};
  const std::string user = upper(shell::text::trimAll(userArg));
  // Walks depth first and adds a folder before its children, so a tree can attach each node to a
  // parent it already has. Folders whose parent chain does not reach the root are not visited.
  std::function<void(const std::string&, int)> branch = [&](const std::string& parent, int depth) {
    if (depth > 64) return;  // a loop of parent keys ends here
    for (const Row& r : rows) {
      // A folder with a blank key is left out; otherwise rows with a blank parent would be taken
      // for its children.
      if (r.parent != parent || r.key.empty()) continue;
      // The mark is tested at the top level alone. Skipping a folder here also skips what lies
      // below it, because branch is not called for it.
      if (parent == kRootKey && onlyMarked && upper(r.mark) != "ALL" && upper(r.mark) != user) continue;
      nodes.push_back({r.key, r.name, parent});
      branch(r.key, depth + 1);
    }
  };
  branch(std::string(kRootKey), 0);
  return nodes;
}

}  // namespace reqmgr

namespace reqmgr {

// Falls back to false, which shows all folders, when the screen has no application object, the
// call fails or the answer is not text. Case and outer blanks do not matter, so " no " counts as
// "No".
bool onlyMarkedFolders() {
  rt::Value app, answer;
  if (!rt::current().host().screen().getProperty("oVX", app) || app.type() != rt::Type::Object || !app.asObject())
    return false;
  if (!app.asObject()->callMethod("getprefsetting", {rt::Value::text("ShowAllFolders")}, answer)) return false;
  return answer.isText() && upper(shell::text::trimAll(answer.asString())) == "NO";
}

}  // namespace reqmgr
