/*
 * Turns the tables a request uses into the SQL join condition that connects them, taken from the
 * rows of the relationship work area. The visible rows are read once into links_; tables then move
 * from aUnJoined to aJoined in passes of rising weight, by direct relationships first and then by
 * the best path through intermediate tables. Recording a relationship extends cJoinString, notes
 * tables that the request did not name and, on demand, appends rows to the join lines table.
 * GetJoinString fixes the order of the steps, since each one reads members that an earlier one
 * filled. Once all tables are connected, the tables added on the way go into the FROM list, which
 * lives in the program's named variables.
 */
#include "query/cbuildj.h"

#include "query/filter.h"

#include <algorithm>

#include "query/dialect.h"
#include "query/joinlines.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/values.h"

namespace query {
namespace {

namespace chars = rt::chars;

// Width, in characters, to which aliases are padded before they are compared or used as a seek
// key. Two padded aliases side by side form the key of the join lines table, so both sides of a
// comparison must go through pad48.
constexpr size_t kAliasWidth = 48;

constexpr std::string_view kNoJoins = "No Joins Available";
constexpr std::string_view kNoJoinsText =
    "There are no relationships that use the %C1% table. There may be missing joins in the Relationship file "
    "or the items selected may not be compatible.";
constexpr std::string_view kNoRelated = "No Related Joins Available";
constexpr std::string_view kNoRelatedText =
    "There are no related joins that use the %C1% table. There may be missing joins in the Relationship file "
    "or the items selected may not be compatible.";
constexpr std::string_view kTooMany = "Too Many Table Instances";
// The 26 is written out here, while GenInstJoin tests against kMaxInstances; a change to one needs
// the same change to the other.
constexpr std::string_view kTooManyText =
    "The %C1% table is used more than 26 times in one part of the filter. A table can be used at most 26 "
    "times there.";

rt::Names& names() { return rt::current().names(); }

std::string trimmed(std::string_view s) { return std::string(chars::trim(s)); }

// Registers a message and shows it with one value.
void show(std::string_view key, std::string_view text, std::string_view value) {
  // The text is registered under its key before the message is asked for by that key; the value
  // passed with it is for the %C1% in the text.
  shell::msgsvcverify(key, "OK", text);
  shell::msgsvc(rt::Value::text(std::string(key)), rt::Value::text(trimmed(value)));
}

// The elements of a named array (a plain value counts as one element); empty when the name is missing.
std::vector<rt::Value> elements(std::string_view name) {
  // The result is a copy, so a later change to the variable, such as addFromAlias growing the
  // array, does not disturb a caller still walking it.
  const rt::Variable* v = names().find(name);
  if (!v) return {};
  if (!v->isArray()) return {v->value};
  return v->array->items();
}

// A value that is not text reads as empty, so callers can compare and join the result without
// testing its type.
std::string fieldText(rt::WorkArea& area, std::string_view name) {
  rt::Value v = area.get(name);
  return v.isText() ? v.asString() : std::string();
}

// Whole-name test of a view against a comma list of views.
bool viewListed(std::string_view list, std::string_view view) {
  // The loop runs while start is at most the size, so an empty list or a trailing comma yields one
  // last empty item; substr accepts a start equal to the size. With the list "SALES, STOCK",
  // "STOCK" matches after trimming but "SALE" does not. An empty view would match an empty item,
  // which is why CheckJoinFilters calls this for a non-empty view only.
  size_t start = 0;
  while (start <= list.size()) {
    size_t comma = list.find(',', start);
    std::string_view item = list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (chars::trim(item) == view) return true;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return false;
}

// Bytes from 0x80 up count as part of a name, so an accented or multi-byte letter before an alias
// is not taken for a word boundary.
bool aliasChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

// The condition with every reference "alias." or "alias->" outside text constants made "instance.". The
// alias must stand as a whole name: "CUSTORDERS." is no reference to ORDERS.
std::string renameAlias(std::string_view cond, std::string_view alias, std::string_view instance) {
  if (alias.empty()) return std::string(cond);
  const std::string wanted = chars::upper(alias);
  std::string out;
  char quote = 0;
  for (size_t i = 0; i < cond.size();) {
    char c = cond[i];
    // Inside a text constant everything is copied unchanged up to the matching quote. A doubled
    // quote, as in 'it''s', closes the constant and reopens it at once, so it needs no case of its
    // own.
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out += c;
      ++i;
      continue;
    }
    // The length test must come before the comparison: it guarantees that the position after the
    // alias is at most the size of the condition, which compare() below needs in order not to
    // throw.
    if ((i == 0 || !aliasChar(cond[i - 1])) && i + alias.size() <= cond.size() &&
        chars::upper(cond.substr(i, alias.size())) == wanted) {
      size_t after = i + alias.size();
      // Gives the length of the separator: 2 for "->", 1 for a dot, 0 when the name is no table
      // reference. With alias ORDERS and instance X, "ORDERS->ID = CUSTORDERS.ID" becomes "X.ID =
      // CUSTORDERS.ID"; the second name is left alone because a T stands before its ORDERS.
      size_t arrow = cond.compare(after, 2, "->") == 0 ? 2 : (after < cond.size() && cond[after] == '.' ? 1 : 0);
      if (arrow) {
        out.append(instance);
        out += '.';
        i = after + arrow;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

// Restores the relationship work area's filter and record, and the selected work area, however a build ends.
class JoinAreaGuard {
 public:
  // The caller must construct this before it selects the relationship area or changes its filter,
  // because the values to put back are read here.
  JoinAreaGuard(rt::WorkArea& area, int selected)
      : area_(area), filter_(area.filter()), record_(area.recno()), selected_(selected) {}
  // A destructor must not let an error out, so both halves catch their own; the former work area
  // is selected again even when the relationship area can no longer be restored.
  ~JoinAreaGuard() {
    rt::Session& s = rt::session();
    try {
      area_.setFilter(filter_);
      // The area is selected first because vxgorecn takes only a record number and no area.
      s.select(area_.number());
      shell::vxgorecn(record_);
    } catch (const rt::Error&) {
      // The area was closed under the build; nothing is left to put back.
    }
    try {
      s.select(selected_);
    } catch (const rt::Error&) {
    }
  }
  JoinAreaGuard(const JoinAreaGuard&) = delete;
  JoinAreaGuard& operator=(const JoinAreaGuard&) = delete;

 private:
  rt::WorkArea& area_;
  rt::Condition filter_;
  uint32_t record_;
  int selected_;
};

}  // namespace

// Cuts or fills to exactly 48 characters, counted as characters and not as bytes: "ORDERS" gets 42
// spaces, and a longer alias loses its end. Two aliases that differ only after the 48th character
// are therefore equal here.
std::string pad48(std::string_view alias) {
  std::string s(chars::slice(alias, 0, kAliasWidth));
  size_t n = chars::count(s);
  if (n < kAliasWidth) s.append(kAliasWidth - n, ' ');
  return s;
}

// --- FromListSource -------------------------------------------------------------------------------------

std::vector<std::string> FromListSource::fromAliases(int count) {
  // Returns at most count aliases and fewer when q_fromary is shorter. An element that is not text
  // becomes an empty alias, so positions still agree with the array.
  std::vector<std::string> out;
  std::vector<rt::Value> list = elements("q_fromary");
  for (int i = 0; i < count && i < static_cast<int>(list.size()); ++i)
    out.push_back(list[static_cast<size_t>(i)].isText() ? list[static_cast<size_t>(i)].asString() : std::string());
  return out;
}

// alias48 must already be padded; only the stored aliases are padded here, so an unpadded argument
// shorter than 48 characters would never match.
bool FromListSource::isFromAlias(std::string_view alias48) {
  for (const rt::Value& v : elements("q_fromary"))
    if (v.isText() && pad48(v.asString()) == alias48) return true;
  return false;
}

// The new alias goes to the one-based position fromCount + appended: with 3 request tables the
// first addition lands in element 4. appended must therefore start at 1, or the last request table
// would be overwritten.
void FromListSource::addFromAlias(const std::string& alias, int fromCount, int appended) {
  const size_t index = static_cast<size_t>(fromCount + appended);
  rt::Variable* v = names().find("q_fromary");
  // q_fromary may be a plain value when the request has a single table. It is then made an array
  // and the former value put back as element 1, so that the alias already there is not lost.
  if (!v || !v->isArray()) {
    rt::Value first = v ? v->value : rt::Value::text({});
    names().dimension("q_fromary", index);
    names().array("q_fromary").at(1) = first;
  }
  rt::Array& list = names().array("q_fromary");
  // The array only ever grows here; elements left from an earlier build are overwritten in place.
  if (list.size() < index) list.redimension(index, 0);
  list.at(index) = rt::Value::text(alias);
}

// --- cbuildj --------------------------------------------------------------------------------------------

cbuildj::cbuildj() : source_(own_) {}
cbuildj::cbuildj(JoinDataSource& source) : source_(source) {}

// Returns the conditions joined by " AND ", or an empty text when there is nothing to join or the
// build was refused. A request of one table also gives an empty text, provided that the table
// occurs in the relationships.
std::string cbuildj::GetJoinString(bool tlCreateJoinTable, int tnFromCnt, bool tl_outjoin, bool tlSilent) {
  lCreateJoinTable = tlCreateJoinTable;
  nFromCnt = tnFromCnt;
  l_outjoin = tl_outjoin;
  lSilent = tlSilent;
  cJoinString.clear();
  if (tnFromCnt <= 0) {
    // With no tables, a q_join left from an earlier request is blanked, but the variable is not
    // created if it does not exist.
    if (names().exists("q_join")) names().assign("q_join", rt::Value::text({}));
    return {};
  }

  rt::Session& s = rt::session();
  join_ = &s.byAlias(source_.joinAlias());
  // The guard is built before the select below, so it still sees the caller's work area and
  // filter; from here on an early return or an error restores them too.
  JoinAreaGuard guard(*join_, s.selected());
  s.select(join_->number());

  // The sort fills aTables, which InitProcessingArrays copies into aUnJoined, so these two calls
  // cannot change places.
  PreSortFromOrder(tnFromCnt);
  InitProcessingArrays();
  nIndirectWidth = 15;
  SetMaxJoinWeight();

  try {
    // The filter must be set before loadLinks, because the links are read through it; a
    // relationship hidden here can take no part in the build.
    CheckJoinFilters();
    loadLinks();
    if (!CheckTablesInJoinTable()) {
      if (!lSilent) show(kNoJoins, kNoJoinsText, cAlias1);
      return {};
    }
    BuildJoins();
    if (!aUnJoined.empty()) {
      show(kNoRelated, kNoRelatedText, aUnJoined.front());
      // A partly connected request would leave a table unrestricted in the query, so the
      // conditions found so far are dropped rather than returned.
      cJoinString.clear();
    } else {
      UpdateFromClause();
    }
  } catch (const Refused&) {
    // GenInstJoin has already shown its message when it throws Refused, so only the result is
    // cleared. UpdateFromClause is skipped on this path, which leaves the FROM variables
    // unchanged.
    cJoinString.clear();
  }
  // UpdateJoinString puts " AND " before each condition, so the first one leaves five characters
  // too many at the front.
  if (cJoinString.rfind(" AND ", 0) == 0) cJoinString.erase(0, 5);
  return cJoinString;
}

// A table found on neither side keeps level 1. Named first in a row of level 2, a table gets 2;
// found only as the second table of a row of level 1, it also gets 1 + 1 = 2. The stable sort then
// leaves such equals in the order of the request.
void cbuildj::PreSortFromOrder(int n) {
  aTmpFrom.clear();
  for (const std::string& alias : source_.fromAliases(n)) aTmpFrom.emplace_back(pad48(alias), 1);
  // The start table comes from the lowest relationship level: a table's level is that of a row naming it
  // first, or one more than that of a row naming it second. The seeks see the filter in force.
  for (auto& [alias, level] : aTmpFrom) {
    rt::setOrder(*join_, "alias1");
    if (rt::seek(*join_, rt::Value::text(alias))) {
      level = static_cast<int>(join_->get("joinlevel").asNumber());
      continue;
    }
    rt::setOrder(*join_, "alias2");
    if (rt::seek(*join_, rt::Value::text(alias))) level = static_cast<int>(join_->get("joinlevel").asNumber()) + 1;
  }
  std::stable_sort(aTmpFrom.begin(), aTmpFrom.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  aTables.clear();
  for (const auto& entry : aTmpFrom) aTables.push_back(entry.first);
}

// Picks the first table, in level order, that has a relationship with another table of the
// request, so that direct joins have something to grow from. If there is none, cStartTable stays
// empty and BuildDirectJoins falls back on the first table.
void cbuildj::FindStartTable() {
  rt::setOrder(*join_, "JOIN");
  for (const std::string& table : aUnJoined) {
    for (const Link& l : links_) {
      if ((l.alias1 == table && l.alias2 != table && isUnjoined(l.alias2)) ||
          (l.alias2 == table && l.alias1 != table && isUnjoined(l.alias1))) {
        cStartTable = table;
        // The start table must stay the first element of aJoined, because CheckIfCompleteJoin
        // recognises the end of a path by it. Later tables are only appended.
        aJoined = {table};
        removeUnjoined(table);
        return;
      }
    }
  }
}

// Sets the number of weight passes that BuildJoins makes. The table is read record by record, past
// the work area's filter; deleted rows are left out only when that setting is on. The maximum
// starts from the first row's weight, and a table without rows gives 1.
void cbuildj::SetMaxJoinWeight() {
  // Over every row, whatever filter is in force.
  rt::WorkArea& area = rt::session().byAlias(source_.weightAlias());
  rt::Table& table = area.table();
  const int weight = table.fieldIndex("weight");
  const bool hideDeleted = rt::current().sets().deleted;
  bool any = false;
  double most = 0;
  const uint32_t count = table.recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    const char* rec = table.record(r);
    if (hideDeleted && rt::Table::deleted(rec)) continue;
    double w = table.get(rec, weight).asNumber();
    most = any ? std::max(most, w) : w;
    any = true;
  }
  nMaxPref = any ? static_cast<int>(most) : 1;
}

void cbuildj::CheckJoinFilters() {
  rt::Condition filter = join_->filter();
  // The view test compares in code: the view's name never becomes part of an expression.
  std::string view = trimmed(shell::textSetting("rq_view"));
  if (!view.empty()) {
    // A row is hidden when its join_views names the current view, so the field lists exclusions.
    // This condition replaces the filter that was in force instead of adding to it.
    rt::WorkArea* area = join_;
    const int views = area->field("join_views");
    filter = rt::Condition{{}, [area, views, view] {
                             rt::Value v = area->get(views);
                             return !(v.isText() && viewListed(chars::trim(v.asString()), view));
                           }};
  }
  std::string site = trimmed(shell::textSetting("pf_fltjoi"));
  if (!site.empty()) {
    rt::Condition own = rt::Condition::fromText(site);
    if (filter) {
      // The view test exists only as code and has no text, so the combined text then holds the
      // site's expression alone, while the function below still applies both tests.
      std::string text = filter.text.empty() ? own.text : "(" + own.text + ") AND (" + filter.text + ")";
      filter = rt::Condition{text, [own, filter] { return own.test() && filter.test(); }};
    } else {
      filter = own;
    }
  }
  join_->setFilter(filter);
}

// The visible relationship rows in JOIN order, read once: every search of the build walks them.
void cbuildj::loadLinks() {
  links_.clear();
  const std::string former = join_->order().name();
  rt::setOrder(*join_, "JOIN");
  const int a1 = join_->field("alias1"), a2 = join_->field("alias2"), weight = join_->field("weight");
  for (join_->goTop(); !join_->eof(); join_->skip())
    links_.push_back({join_->recno(), pad48(join_->get(a1).asString()), pad48(join_->get(a2).asString()),
                      static_cast<int>(join_->number(weight))});
  rt::setOrder(*join_, former);
}

// Must run after PreSortFromOrder and before FindStartTable, and clears whatever an earlier call
// on the same object left behind.
void cbuildj::InitProcessingArrays() {
  aUnJoined = aTables;
  aJoined.clear();
  cStartTable.clear();
  aAllAliases.clear();
  nAliasCount = 0;
}

// Stops at the first table that no visible relationship mentions and leaves its alias in cAlias1
// for the message. Testing this first avoids a search that could not succeed.
bool cbuildj::CheckTablesInJoinTable() {
  for (const std::string& table : aTables) {
    const std::string wanted = chars::upper(table);
    bool present = std::any_of(links_.begin(), links_.end(), [&](const Link& l) {
      return chars::upper(l.alias1) == wanted || chars::upper(l.alias2) == wanted;
    });
    if (!present) {
      cAlias1 = table;
      return false;
    }
  }
  return true;
}

// Collects the tables that the chosen relationship brings in but the request did not name. It
// reads the current row of the relationship area, so record() must have moved there; the order of
// collection becomes their order in the FROM list.
void cbuildj::AddToAllAliases() {
  for (const char* side : {"1", "2"}) {
    std::string alias = fieldText(*join_, std::string("alias") + side);
    if (source_.isFromAlias(pad48(alias))) continue;
    std::string name = trimmed(alias);
    if (std::any_of(aAllAliases.begin(), aAllAliases.end(), [&](const auto& a) { return a.first == name; })) continue;
    aAllAliases.emplace_back(name, trimmed(fieldText(*join_, std::string("alias") + side + "file")));
    ++nAliasCount;
  }
}

void cbuildj::AddToJoinTable() { joinLinesRow(fieldText(*join_, "join_cond"), {}, {}); }

// Appends a row for the current relationship to VXCJOINS unless the relationship's own key is there: with
// `instance` it is an instance row, in which `instance` stands for the alias `instanced`.
void cbuildj::joinLinesRow(std::string_view condition, std::string_view instanced, std::string_view instance) {
  rt::WorkArea* lines = rt::session().find(kJoinLinesAlias);
  if (!lines) throw rt::Error(rt::err::AliasNotFound, kJoinLinesAlias);
  std::string alias1 = fieldText(*join_, "alias1"), alias2 = fieldText(*join_, "alias2");
  // The key is built from the relationship's own aliases, before either is replaced by an instance
  // name. Instance rows therefore do not count as the relationship itself, and its plain row can
  // still be added after them.
  if (rt::seek(*lines, rt::Value::text(pad48(alias1) + pad48(alias2)), "join")) return;
  if (!instance.empty()) {
    if (pad48(alias1) == pad48(instanced)) alias1 = std::string(instance);
    else alias2 = std::string(instance);
  }
  rt::Table& t = lines->table();
  std::vector<std::pair<int, rt::Value>> values;
  auto put = [&](std::string_view name, rt::Value v) {
    // A field that the join lines table does not have is skipped, so tables with fewer columns can
    // be filled as well.
    int i = t.fieldIndex(name);
    if (i >= 0) values.emplace_back(i, std::move(v));
  };
  auto copy = [&](std::string_view name) { put(name, join_->get(name)); };
  put("alias1", rt::Value::text(alias1));
  put("alias2", rt::Value::text(alias2));
  for (const char* name : {"alias1file", "alias2file", "join_where", "alias1key", "alias2key"}) copy(name);
  put("join_cond", rt::Value::memo(std::string(condition)));
  for (const char* name : {"leftjoin", "rightjoin", "siblingord", "joinlevel"}) copy(name);
  // Long names and descriptions only into character fields, cut to their width.
  for (const char* name : {"alias1long", "alias2long", "alias1desc", "alias2desc"}) {
    int i = t.fieldIndex(name);
    if (i < 0 || t.fields()[static_cast<size_t>(i)].type != 'C') continue;
    size_t width = static_cast<size_t>(t.fields()[static_cast<size_t>(i)].width);
    values.emplace_back(i, rt::Value::text(std::string(chars::slice(fieldText(*join_, name), 0, width))));
  }
  lines->appendBlank();
  lines->replace(values);
}

// With rq_advsql set, the string receives only the plain condition and the instances go to the
// join lines table alone. Otherwise it receives the condition followed by one copy for each
// instance.
void cbuildj::UpdateJoinString() {
  std::string cond;
  if (shell::flagSetting("rq_advsql")) {
    GenInstJoin();  // for its instance rows only
    cond = fieldText(*join_, "join_cond");
  } else {
    cond = GenInstJoin(fieldText(*join_, "join_cond"), fieldText(*join_, "alias1"), fieldText(*join_, "alias2"));
  }
  // A relationship without a condition adds nothing, rather than an " AND " with nothing after it.
  if (!chars::trim(cond).empty()) cJoinString += " AND " + cond;
}

// Connects tables that have a relationship with one already joined. When there is no start table
// yet, the call only chooses one and returns; the caller's loop carries on from there.
void cbuildj::BuildDirectJoins(int w) {
  if (cStartTable.empty()) {
    cStartTable = aUnJoined.front();
    aJoined = {cStartTable};
    removeUnjoined(cStartTable);
    return;
  }
  rt::setOrder(*join_, "JOIN");
  // Lower limits are used up before higher ones. The limit for a direct join is d + 1, so pass 1
  // already takes weights up to 2, while BuildIndirectJoins in the same pass uses w itself.
  for (int d = 1; d <= w; ++d) {
    while (!aUnJoined.empty()) {
      lLinkAdded = false;
      // From the last unconnected table to the first; a table joined in this sweep counts as joined.
      for (size_t i = aUnJoined.size(); i-- > 0;) {
        const std::string table = aUnJoined[i];
        auto link = std::find_if(links_.begin(), links_.end(), [&](const Link& l) {
          return l.weight <= d + 1 &&
                 ((l.alias1 == table && isJoined(l.alias2)) || (l.alias2 == table && isJoined(l.alias1)));
        });
        if (link == links_.end()) continue;
        record(*link);
        aJoined.push_back(table);
        aUnJoined.erase(aUnJoined.begin() + static_cast<std::ptrdiff_t>(i));
        lLinkAdded = lDirectJoinAdded = true;
        if (shell::flagSetting("slDebug")) notice("Direct Join Added: " + fieldText(*join_, "join_cond"));
      }
      // A sweep that joins nothing would find the same tables again, so only a higher limit can
      // help.
      if (!lLinkAdded) break;
    }
  }
}

// Binary search, so aNodes must be sorted and free of duplicates; the result is -1 for an unknown
// alias. BuildIndirectJoins enters all links and all request tables first, so its own lookups
// succeed.
int cbuildj::node(const std::string& alias) {
  auto it = std::lower_bound(aNodes.begin(), aNodes.end(), alias);
  return it != aNodes.end() && *it == alias ? static_cast<int>(it - aNodes.begin()) : -1;
}

// Each unconnected table starts a path of its own, with itself as the only node. The frontier
// holds indexes into aIndirect rather than pointers, because that vector is reallocated as paths
// are added.
void cbuildj::InitUnjoinedTablesList() {
  aIndirect.clear();
  frontier_.clear();
  for (size_t i = 0; i < aUnJoined.size(); ++i) {
    Candidate c;
    c.tables = {node(aUnJoined[i])};
    c.origin = i;
    aIndirect.push_back(std::move(c));
    frontier_.push_back(aIndirect.size() - 1);
  }
}

namespace {
// The order in which candidates are taken: the lowest sum of weights, then the fewest joins, then the path
// from the earlier unconnected table, then the one whose tables come first in alias order.
struct Later {
  // Points to the vector and not to its elements, so the comparison stays valid when the vector
  // grows.
  const std::vector<cbuildj::Candidate>* rows;
  // True when a is to be taken after b. The standard heap keeps its greatest element on top, so
  // this reversed order puts the preferred path there. With equal sums, such as 2 + 3 and 3 + 1 +
  // 1, the path of two joins comes before the one of three.
  bool operator()(size_t a, size_t b) const {
    const cbuildj::Candidate& x = (*rows)[a];
    const cbuildj::Candidate& y = (*rows)[b];
    if (x.sum != y.sum) return x.sum > y.sum;
    if (x.joins != y.joins) return x.joins > y.joins;
    if (x.origin != y.origin) return x.origin > y.origin;
    // The first table is skipped, since paths of equal origin share it. Node numbers follow the
    // sorted aliases, so comparing numbers compares names.
    return std::lexicographical_compare(y.tables.begin() + 1, y.tables.end(), x.tables.begin() + 1, x.tables.end());
  }
};
}  // namespace

// One path from some unconnected table to the start table, through tables the request need not name: a
// best-first search over (sum of weights, number of joins), each (table, joins) state settled once, so
// the work grows with the number of tables and not with the number of paths.
void cbuildj::BuildIndirectJoins(int w) {
  // The tables and their neighbours within the pass's weight, each (table, weight) pair once.
  aNodes.clear();
  for (const Link& l : links_) aNodes.push_back(l.alias1), aNodes.push_back(l.alias2);
  aNodes.insert(aNodes.end(), aUnJoined.begin(), aUnJoined.end());
  aNodes.insert(aNodes.end(), aJoined.begin(), aJoined.end());
  std::sort(aNodes.begin(), aNodes.end());
  aNodes.erase(std::unique(aNodes.begin(), aNodes.end()), aNodes.end());
  neighbours_.assign(aNodes.size(), {});
  for (const Link& l : links_) {
    // A relationship heavier than the pass allows is no edge yet; it becomes one when w reaches
    // its weight.
    if (l.weight > w) continue;
    neighbours_[static_cast<size_t>(node(l.alias1))].emplace_back(node(l.alias2), l.weight);
    neighbours_[static_cast<size_t>(node(l.alias2))].emplace_back(node(l.alias1), l.weight);
  }
  for (auto& list : neighbours_) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  // One more column than nIndirectWidth, because the number of joins runs from 0 to that limit
  // inclusive.
  settled_.assign(aNodes.size(), std::vector<bool>(static_cast<size_t>(nIndirectWidth) + 1, false));

  InitUnjoinedTablesList();
  const Candidate* best = GetBestJoin();
  if (!best) return;
  const Candidate path = *best;

  // The path leads from the unconnected table to the start table, so step k joins tables[k - 1] to
  // tables[k]. A path of n joins holds n + 1 tables.
  for (int k = 1; k <= path.joins; ++k) {
    const std::string& from = aNodes[static_cast<size_t>(path.tables[static_cast<size_t>(k - 1)])];
    const std::string& to = aNodes[static_cast<size_t>(path.tables[static_cast<size_t>(k)])];
    aJoined.push_back(to);
    auto link = std::find_if(links_.begin(), links_.end(), [&](const Link& l) {
      return (l.alias1 == from && l.alias2 == to) || (l.alias1 == to && l.alias2 == from);
    });
    if (link != links_.end()) record(*link);
  }
  removeUnjoined(aNodes[static_cast<size_t>(path.tables.front())]);
  lIndirectJoinAdded = true;
  if (shell::flagSetting("slDebug")) {
    std::string text;
    for (int t : path.tables) text += (text.empty() ? "" : "->") + trimmed(aNodes[static_cast<size_t>(t)]);
    notice("Indirect Join Added: " + text);
  }
}

// Collects into aTempJoin2 the neighbours of the path's last table that the path does not contain
// yet, which keeps a path from running in circles. UpdateUnjoinedTablesList reads that list, so
// the two must be called in this order.
void cbuildj::GetUnretrievedTables(const Candidate& row) {
  aTempJoin1.clear();
  for (int t : row.tables) aTempJoin1.push_back(aNodes[static_cast<size_t>(t)]);
  aTempJoin2.clear();
  for (const auto& [next, weight] : neighbours_[static_cast<size_t>(row.tables.back())])
    if (std::find(row.tables.begin(), row.tables.end(), next) == row.tables.end())
      aTempJoin2.emplace_back(aNodes[static_cast<size_t>(next)], weight);
}

void cbuildj::UpdateUnjoinedTablesList(size_t row) {
  for (const auto& [alias, weight] : aTempJoin2) {
    // The row is looked up by index and copied anew for each neighbour, because the push_back
    // below may move the whole vector.
    Candidate c = aIndirect[row];
    c.tables.push_back(node(alias));
    c.joins += 1;
    c.sum += weight;
    // A path already taken to this table with the same number of joins is at least as good, so a
    // further one is not queued.
    if (settled_[static_cast<size_t>(c.tables.back())][static_cast<size_t>(c.joins)]) continue;
    aIndirect.push_back(std::move(c));
    frontier_.push_back(aIndirect.size() - 1);
    std::push_heap(frontier_.begin(), frontier_.end(), Later{&aIndirect});
  }
  if (!aTempJoin2.empty()) source_.traceExtension(trimmed(aTempJoin2.back().first));
}

bool cbuildj::CheckIfCompleteJoin(const Candidate& row) const {
  // Only the start table ends a path, not any joined table. The test for at least one join
  // excludes a path that has not left its first table.
  return row.joins > 0 && !aJoined.empty() && aNodes[static_cast<size_t>(row.tables.back())] == aJoined.front();
}

// Takes candidates in order of preference, extending each, until one reaches the start table; nullptr
// when none does within nIndirectWidth joins.
const cbuildj::Candidate* cbuildj::GetBestJoin() {
  Later later{&aIndirect};
  // InitUnjoinedTablesList appends without ordering, so the heap is built here before the first
  // pop.
  std::make_heap(frontier_.begin(), frontier_.end(), later);
  while (!frontier_.empty()) {
    std::pop_heap(frontier_.begin(), frontier_.end(), later);
    const size_t row = frontier_.back();
    frontier_.pop_back();
    Candidate& c = aIndirect[row];
    auto settled = settled_[static_cast<size_t>(c.tables.back())].begin() + c.joins;
    // Several paths to the same table with equally many joins may be queued before one of them is
    // taken; the later ones are dropped here.
    if (*settled) continue;
    *settled = true;
    if (CheckIfCompleteJoin(c)) {
      c.complete = true;
      return &aIndirect[row];
    }
    // A path at the limit of 15 joins may still be complete, which was tested above, but it is not
    // extended.
    if (c.joins >= nIndirectWidth) continue;
    // The reference c is used for the last time here: the next call appends to aIndirect and may
    // leave it dangling, which is why that call takes the index.
    GetUnretrievedTables(c);
    UpdateUnjoinedTablesList(row);
  }
  return nullptr;
}

void cbuildj::UpdateFromClause() {
  // When a join table is being made, only the two dialects named here still have their extra
  // tables added to the FROM list.
  if (lCreateJoinTable && !dialectHas("ORACLE") && !dialectHas("SYBASE ASE")) return;
  const bool native = nativeDialect();
  const bool brackets = !native && (dialectHas("ACCESS") || (dialectHas("SQL SERVER") &&
                                                             sqlVersion().find("7.0") != std::string::npos));
  std::string from = shell::textSetting("q_from");
  std::string display = shell::textSetting("txt_from");
  const std::string wrap = shell::textSetting(native ? "txt_wrap" : "txt_wrap_cs");
  int appended = 0;
  for (const auto& [alias, file] : aAllAliases) {
    source_.addFromAlias(alias, nFromCnt, ++appended);
    // The count is the request's own tables plus those added so far: 3 and 2 give 5. nFromCnt
    // itself stays at the request's number, since addFromAlias calculates positions from it.
    names().assign("q_fromcnt", rt::Value::number(nFromCnt + appended));
    // For file F and alias A the entry is "F" A natively, [F] A with brackets and F A otherwise,
    // each followed by a comma and a space, so the text keeps a trailing separator.
    std::string entry = native     ? "\"" + file + "\" " + alias + ", "
                        : brackets ? "[" + file + "] " + alias + ", "
                                   : file + " " + alias + ", ";
    from += entry;
    display += wrap + entry;
  }
  if (appended == 0) return;
  names().assign("q_from", rt::Value::text(from));
  names().assign("txt_from", rt::Value::text(display));
}

// Returns the condition followed by one copy per instance of its instanced table; for two
// instances that is the condition and two renamed copies, joined by " AND ". An empty cond means
// the current relationship row. When instance rows are wanted, they are appended as a side effect.
std::string cbuildj::GenInstJoin(std::string cond, std::string alias1, std::string alias2) {
  if (cond.empty()) {
    cond = fieldText(*join_, "join_cond");
    alias1 = fieldText(*join_, "alias1");
    alias2 = fieldText(*join_, "alias2");
  }
  // Natively the condition is upper-cased, its text constants excepted.
  if (nativeDialect()) cond = upperOutsideConstants(chars::trim(cond));
  if (chars::trim(cond).empty()) return {};

  // The instanced alias of the relationship, and its number of instances.
  std::string instanced;
  int count = 0;
  std::vector<rt::Value> subfiles = elements("sf_alias"), counts = elements("sf_instcnt");
  for (const std::string& alias : {alias1, alias2}) {
    // The search stops at the first match and tries alias1 before alias2, so at most one side of a
    // relationship is instanced. A count that is missing or not a number becomes 0, which leaves
    // the condition as it is.
    for (size_t i = 0; i < subfiles.size() && instanced.empty(); ++i) {
      if (!subfiles[i].isText() || chars::trim(subfiles[i].asString()).empty()) continue;
      if (pad48(subfiles[i].asString()) != pad48(alias)) continue;
      instanced = alias;
      count = i < counts.size() && counts[i].isNumeric() ? static_cast<int>(counts[i].asNumber()) : 0;
    }
  }
  std::string result = cond;
  if (instanced.empty() || count <= 0) return result;
  if (count > kMaxInstances) {
    show(kTooMany, kTooManyText, instanced);
    throw Refused{};
  }
  bool rows = false;
  if (lCreateJoinTable) {
    rt::WorkArea* lines = rt::session().find(kJoinLinesAlias);
    if (!lines) throw rt::Error(rt::err::AliasNotFound, kJoinLinesAlias);
    // A relationship whose own row is already in the join lines table gets no instance rows again.
    rows = !rt::seek(*lines, rt::Value::text(pad48(fieldText(*join_, "alias1")) + pad48(fieldText(*join_, "alias2"))),
                     "join");
  }
  for (int n = 1; n <= count; ++n) {
    std::string name = GenInstName(instanced, n);
    std::string instance = renameAlias(cond, trimmed(instanced), name);
    result += " AND " + instance;
    if (rows) joinLinesRow(instance, instanced, name);
  }
  return result;
}

std::string cbuildj::GenInstName(std::string_view alias, int n) const {
  return gen_instname(alias, n);
}

// All joins possible at a low weight are tried before a heavier relationship is admitted. Within a
// pass the two methods alternate, because a path found by one can give the other new tables to
// connect to; the loop ends when neither adds anything or no table is left.
void cbuildj::BuildJoins() {
  FindStartTable();
  // At least one pass, so that relationships of weight 0 (the lowest) still join.
  const int passes = std::max(nMaxPref, 1);
  for (int w = 1; w <= passes; ++w) {
    lDirectJoinAdded = true;
    lIndirectJoinAdded = false;
    while (!aUnJoined.empty() && (lDirectJoinAdded || lIndirectJoinAdded)) {
      lDirectJoinAdded = lIndirectJoinAdded = false;
      BuildDirectJoins(w);
      if (!aUnJoined.empty()) BuildIndirectJoins(w);
    }
  }
}

// Recording a chosen relationship: the relationship work area goes to its row first.
void cbuildj::record(const Link& link) {
  join_->goTo(link.recno);
  AddToAllAliases();
  // Must come before AddToJoinTable: GenInstJoin writes instance rows only while the
  // relationship's own row is absent, so adding that row first would suppress them.
  UpdateJoinString();
  if (lCreateJoinTable) AddToJoinTable();
}

bool cbuildj::isJoined(const std::string& alias) const {
  return std::find(aJoined.begin(), aJoined.end(), alias) != aJoined.end();
}

bool cbuildj::isUnjoined(const std::string& alias) const {
  return std::find(aUnJoined.begin(), aUnJoined.end(), alias) != aUnJoined.end();
}

// Removes the first occurrence only and does nothing when the alias is absent.
void cbuildj::removeUnjoined(const std::string& alias) {
  auto it = std::find(aUnJoined.begin(), aUnJoined.end(), alias);
  if (it != aUnJoined.end()) aUnJoined.erase(it);
}

// The message does not wait for a key, so the trace of added joins does not hold up the build.
void cbuildj::notice(const std::string& text) const {
  rt::WaitRequest request;
  request.text = text;
  request.wait = false;
  rt::current().host().waitWindow(request);
}

}  // namespace query
