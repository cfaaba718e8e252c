/*
 * Keeps a list of key rows read from a table by one query and makes the record object of a row
 * only when it is asked for. loadInfo runs GetList and stores the rows; SetIndex, Find and Items
 * then take a row's key back to the table with seekKey and make or reuse its object. First and
 * Next go the other way, moving through the table and looking up the key row of the record
 * reached. The rows and the cached objects share one numbering from 1, so a change to one must be
 * matched in the other. Programs reach all of it by name through getProperty, setProperty and
 * callMethod.
 */
#include "model/vkelinfo.h"

#include <algorithm>
#include <string>

#include "model/classes.h"
#include "model/codes.h"
#include "model/keepselection.h"
#include "model/lineitems.h"
#include "model/sitem.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/sql.h"
#include "runtime/xml/cursorxml.h"

namespace model {

// Gives an empty list when the property is missing or holds something other than a vkelinfo
// collection. Only the first column, the key, is read, and rows with a key that is not text are
// left out.
std::vector<std::string> collectionNames(const rt::ObjectRef& owner, std::string_view property) {
  std::vector<std::string> names;
  if (auto collection = std::dynamic_pointer_cast<vkelinfo>(objectProperty(owner, property)))
    for (const KeyRow& row : collection->Info())
      if (!row.empty() && row[0].isText()) names.emplace_back(rt::chars::trim(row[0].asString()));
  return names;
}

namespace {

// A key of the key array against a key of a record: as stored, or both without trailing blanks.
bool sameKey(const rt::Value& a, const rt::Value& b, bool trimmed) {
  // A null key matches nothing here, not even another null. Keys of different kinds, such as text
  // against a number, fall through to the strict comparison at the end.
  if (a.isText() && b.isText()) {
    if (a.isNull() || b.isNull()) return false;
    return trimmed ? rt::chars::trimRight(a.asString()) == rt::chars::trimRight(b.asString())
                   : a.asString() == b.asString();
  }
  if (a.isNumeric() && b.isNumeric()) return !a.isNull() && !b.isNull() && a.asNumber() == b.asNumber();
  return a.identical(b);
}

// The row (from 1) whose key equals `key` as stored, else without trailing blanks; 0 when none does.
size_t rowOfKey(const std::vector<KeyRow>& info, const rt::Value& key) {
  // All rows are tried exactly before blanks are ignored, so an exact match further down wins over
  // an earlier row that differs only in trailing blanks.
  for (bool trimmed : {false, true})
    for (size_t r = 0; r < info.size(); ++r)
      if (!info[r].empty() && sameKey(info[r][0], key, trimmed)) return r + 1;
  return 0;
}

// Undefined, null, false, zero and blank text all count as no argument. Items relies on this to
// answer null without moving the selection.
bool isEmptyArg(const rt::Value& x) {
  if (x.isUndefined() || x.isNull()) return true;
  if (x.type() == rt::Type::Logical) return !x.asLogical();
  if (x.isNumeric()) return x.asNumber() == 0;
  if (x.isText()) return rt::chars::trimRight(x.asString()).empty();
  return false;
}

// Runs a list query with the engine's rules for such lists: the level lowered to 80 when it is above, and
// deleted records hidden, both as they were afterwards.
class ListQueryRules {
 public:
  ListQueryRules() : sets_(rt::current().sets()), level_(sets_.engineBehavior), deleted_(sets_.deleted) {
    // Only a higher level is changed: 90 becomes 80, while 70 stays 70.
    if (level_ > 80) sets_.engineBehavior = 80;
    sets_.deleted = true;
  }
  // Restoring in the destructor also covers a query that throws, which GetList lets through when
  // it writes XML.
  ~ListQueryRules() {
    sets_.engineBehavior = level_;
    sets_.deleted = deleted_;
  }
  ListQueryRules(const ListQueryRules&) = delete;
  ListQueryRules& operator=(const ListQueryRules&) = delete;

 private:
  rt::Settings& sets_;
  int level_;
  bool deleted_;
};

// A cursor name that no work area of the session uses.
std::string uniqueCursorName() {
  static unsigned counter = 0;
  rt::Session& s = rt::session();
  std::string name;
  do {
    char buf[16];
    // Names run from _VKL000001 to _VKL999999 and then wrap to _VKL000000; the loop passes over
    // those still in use. The text takes 10 characters, which fits the buffer.
    std::snprintf(buf, sizeof buf, "_VKL%06u", ++counter % 1000000u);
    name = buf;
  } while (s.find(name));
  return name;
}

CollectionClass<vkelinfo> registerCollection("vkelinfo");

}  // namespace

void vkelinfo::Init(std::string alias, const rt::ObjectRef& app) {
  alias_ = std::move(alias);
  // The application is held weakly, so the collection does not keep it alive; each use locks it
  // and may get null.
  app_ = app;
}

rt::WorkArea* vkelinfo::tableArea() const {
  // Null means no alias or no open table, and the callers answer that case with a code or an empty
  // result.
  if (alias_.empty()) return nullptr;
  rt::WorkArea* area = rt::session().find(alias_);
  return area && area->used() ? area : nullptr;
}

std::string vkelinfo::GetKey() const {
  // The default key is the table's first field. Collections with a composed key override this, and
  // the text may be any expression that can be evaluated on a record.
  rt::WorkArea* area = tableArea();
  if (!area || area->table().fields().empty()) return {};
  return rt::chars::lower(area->table().fields().front().name);
}

bool vkelinfo::AllowAdds() const {
  return true;
}

bool vkelinfo::seekKey(rt::WorkArea& area, const rt::Value& wanted) const {
  // The key expression is evaluated in the selected work area, so the caller must have selected
  // `area` first. The search reads record by record, twice when the exact pass finds nothing,
  // passes over deleted records, and leaves the table on the match or at its end.
  rt::Expr key = rt::Expr::compile(GetKey());
  for (bool trimmed : {false, true}) {
    area.goTop();
    while (!area.eof()) {
      if (!area.deleted() && sameKey(wanted, key.eval(), trimmed)) return true;
      area.skip(1);
    }
  }
  return false;
}

void vkelinfo::selectHere(size_t n) {
  // The cache grows only as far as needed: selecting row 5 first makes five slots, four of them
  // null. The table must already stand on the row's record, since the new object may read its
  // fields from there.
  if (cache_.size() < n) cache_.resize(n);
  if (!cache_[n - 1]) cache_[n - 1] = makeRecordObject(class_, false, app_.lock());
  setSelection(n, cache_[n - 1]);
}

int vkelinfo::SetIndex(size_t n) {
  if (n < 1 || n > info_.size()) return code::InvalidIndex;
  rt::WorkArea* area = tableArea();
  if (!area) return code::NoIndexKey;
  // A cached object is reused without a seek, so the table's record pointer does not move and the
  // fields are not read again.
  if (n <= cache_.size() && cache_[n - 1]) {
    setSelection(n, cache_[n - 1]);
    return code::Ok;
  }
  // The index is set before the seek, so a row whose record is gone stays the current index with
  // no selected item, and SelectedKey still gives its key.
  index_ = n;
  KeepSelection keep;
  rt::session().select(area->number());
  if (info_[n - 1].empty() || !seekKey(*area, info_[n - 1][0])) {
    selected_ = nullptr;
    return code::KeyNotFound;
  }
  selectHere(n);
  return code::Ok;
}

bool vkelinfo::Find(std::string_view textArg) {
  std::string wanted = rt::chars::upper(rt::chars::trimRight(textArg));
  if (wanted.empty()) return false;
  size_t cols = 0;
  for (const KeyRow& row : info_) cols = std::max(cols, row.size());
  // Columns are searched in the outer loop, so a match in the key column of any row wins over a
  // match in a later column: a request named "Sales" is found before one only described as
  // "Sales". The whole cell has to match, apart from letter case and trailing blanks.
  for (size_t c = 0; c < cols; ++c)
    for (size_t r = 0; r < info_.size(); ++r) {
      if (c >= info_[r].size()) continue;
      const rt::Value& cell = info_[r][c];
      if (!cell.isText() || cell.isNull()) continue;
      std::string_view s = rt::chars::trimRight(cell.asString());
      if (s.empty() || rt::chars::upper(s) != wanted) continue;
      SetIndex(r + 1);
      return true;
    }
  return false;
}

rt::Value vkelinfo::SelectedKey() const {
  if (index_ < 1 || index_ > info_.size() || info_[index_ - 1].empty()) return rt::Value::text("");
  return info_[index_ - 1][0];
}

rt::ObjectRef vkelinfo::Items(const rt::Value& x) {
  if (isEmptyArg(x)) return nullptr;
  // Without an alias there is no table to seek in, so only numbers are accepted, and they read the
  // cache without changing the selection.
  if (alias_.empty()) {
    if (!x.isNumeric()) return nullptr;
    double n = x.asNumber();
    return n >= 1 && n <= static_cast<double>(cache_.size()) ? cache_[static_cast<size_t>(n) - 1] : nullptr;
  }
  if (x.isNumeric()) {
    // A fraction is cut off, so 2.9 selects row 2.
    double n = x.asNumber();
    if (n < 1) return nullptr;
    return SetIndex(static_cast<size_t>(n)) == code::Ok ? selected_ : nullptr;
  }
  if (x.isText()) return Find(x.asString()) ? selected_ : nullptr;
  return nullptr;
}

rt::Value vkelinfo::AddItem() {
  if (!AllowAdds()) return numberValue(code::NoAdds);
  rt::ObjectRef item = makeRecordObject(class_, true, app_.lock());
  if (!item) return rt::Value::logical(false);
  item->setProperty("lAdding", rt::Value::logical(true));
  // The new object is selected but joins neither the key rows nor the cache; it is listed only
  // after it has been stored and the collection loaded again.
  selected_ = item;
  return rt::Value::object(item);
}

int vkelinfo::Delete() {
  if (index_ < 1 || index_ > info_.size()) return code::NoIndexKey;
  rt::WorkArea* area = tableArea();
  if (!area) return code::NoIndexKey;
  // seekKey evaluates the key in the selected area, and its success puts the table on the record
  // that deleteRecord then acts on. A failed seek returns before anything is changed.
  rt::session().select(area->number());
  if (info_[index_ - 1].empty() || !seekKey(*area, info_[index_ - 1][0])) return code::KeyNotFound;
  area->deleteRecord();
  info_.erase(info_.begin() + static_cast<std::ptrdiff_t>(index_ - 1));
  // The row and its cached object go together so that the later ones stay in step: after row 2 of
  // 4 is deleted, the old row 3 is row 2 in both. The cache may be shorter than the list, hence
  // the test.
  if (index_ <= cache_.size()) cache_.erase(cache_.begin() + static_cast<std::ptrdiff_t>(index_ - 1));
  // The deleted row is gone: nothing stays selected, so a second Delete cannot reach the next record.
  setSelection(0, nullptr);
  return code::Ok;
}

void vkelinfo::Remove() {
  Delete();
}

int vkelinfo::SetOrder(std::string_view tag) {
  // This affects the order in which First and Next move through the table; the key rows keep the
  // order of their query. Without an open table nothing happens and the result is still Ok.
  if (rt::WorkArea* area = tableArea()) area->setOrder(tag);
  return code::Ok;
}

void vkelinfo::selectReached(rt::WorkArea& area) {
  setSelection(0, nullptr);
  if (area.eof()) return;
  // A record that is not among the key rows, for instance one added since the load, leaves nothing
  // selected although the table stands on it. A loop should therefore test Eof, not the selected
  // item, to see the end.
  size_t row = rowOfKey(info_, rt::Expr::compile(GetKey()).eval());
  if (row > 0) selectHere(row);
}

int vkelinfo::First() {
  rt::WorkArea* area = tableArea();
  if (!area) return code::Ok;
  KeepSelection keep;
  rt::session().select(area->number());  // the table's filter reads its own fields
  area->goTop();
  selectReached(*area);
  return code::Ok;
}

int vkelinfo::Next() {
  rt::WorkArea* area = tableArea();
  // The step onto the end still succeeds, with nothing selected; only a further one gives -1. With
  // three records, First and two calls of Next reach them all, the third Next gives Ok at the end
  // and the fourth gives -1.
  if (!area || area->eof()) return -1;
  KeepSelection keep;
  rt::session().select(area->number());
  area->skip(1);
  selectReached(*area);
  return code::Ok;
}

bool vkelinfo::Eof() const {
  rt::WorkArea* area = tableArea();
  // No open table counts as the end, so a loop over a closed table stops at once.
  return !area || area->eof();
}

void vkelinfo::ClearItems() {
  info_.clear();
  cache_.clear();
  // No row is left, so nothing may stay selected: a later Delete would otherwise reach a reloaded row.
  setSelection(0, nullptr);
}

void vkelinfo::setInfo(std::vector<KeyRow> rows) {
  // Cached objects belong to row numbers of the old list and would be handed out for the wrong
  // rows of the new one.
  cache_.clear();
  info_ = std::move(rows);
}

int vkelinfo::GetList(std::string_view fieldList, std::string_view order, std::string_view filter,
                      std::string_view type) {
  if (alias_.empty()) return -1;
  retList_ = rt::Array();
  std::string condition(rt::chars::trim(filter));
  if (rt::WorkArea* area = tableArea()) {
    std::string own(rt::chars::trim(area->filter().text));
    // The parentheses keep an OR inside either condition from spreading: the table filter "a OR b"
    // with the argument "c" becomes "(a OR b) AND (c)".
    if (!own.empty()) condition = condition.empty() ? own : "(" + own + ") AND (" + condition + ")";
  }
  std::string statement = "SELECT " + std::string(fieldList) + " FROM " + alias_;
  if (!condition.empty()) statement += " WHERE " + condition;
  if (!rt::chars::trim(order).empty()) statement += " ORDER BY " + std::string(order);

  KeepSelection keep;
  ListQueryRules rules;
  // The table's own filter is stored text: the query may read, never change anything.
  rt::PureScope pure;
  // The default form fills retList_; any type other than "Array", in any letter case, writes the
  // rows as XML instead and leaves retList_ empty.
  bool asArray = type.empty() || rt::chars::upper(type) == "ARRAY";
  if (asArray) {
    rt::ResultSet rs;
    try {
      rs = rt::Sql::query(statement);
    } catch (const rt::Error&) {
      // A query that fails looks the same to the caller as one that finds nothing: 0 and an empty
      // array.
      return 0;
    }
    if (rs.rows.empty()) return 0;
    retList_ = rt::Array(rs.rows.size(), std::max<size_t>(rs.columns.size(), 1));
    for (size_t r = 0; r < rs.rows.size(); ++r)
      for (size_t c = 0; c < rs.rows[r].size(); ++c) retList_.at(r + 1, c + 1) = rs.rows[r][c];
    return static_cast<int>(rs.rows.size());
  }
  // Any failure on this path is the program's error, not an empty list.
  std::string cursor = uniqueCursorName();
  rt::ResultSet rs = rt::Sql::query(statement);
  rt::XmlWriteOptions options;
  options.schema = false;
  xml_ = rt::cursorToXml(rs, cursor, options);
  return static_cast<int>(rs.rows.size());
}

int vkelinfo::loadInfo(std::string_view fieldList, std::string_view order, std::string_view filter) {
  int n = GetList(fieldList, order, filter);
  std::vector<KeyRow> rows;
  const rt::Array& a = retList_;
  // Both -1 (no alias) and 0 skip the loop, so the old rows are replaced by an empty list. The
  // first field of the query becomes the key that SetIndex and Delete seek, so it has to agree
  // with GetKey.
  for (int r = 1; r <= n; ++r) {
    KeyRow row;
    for (size_t c = 1; c <= a.cols(); ++c) row.push_back(a.at(static_cast<size_t>(r), c));
    rows.push_back(std::move(row));
  }
  setInfo(std::move(rows));
  return n;
}

bool vkelinfo::getProperty(std::string_view name, rt::Value& out) const {
  // Built-in names are answered from the members before the dynamic properties are tried, so an
  // added property cannot hide them.
  if (isName(name, "Index"))
    out = numberValue(static_cast<double>(index_));
  else if (isName(name, "SelectedItem"))
    out = objectValue(selected_);
  else if (isName(name, "cAlias"))
    out = rt::Value::text(alias_);
  else if (isName(name, "Count"))
    out = numberValue(static_cast<double>(Count()));
  else if (isName(name, "cObject"))
    out = rt::Value::text(class_);
  else if (isName(name, "oKelvane"))
    out = objectValue(app_.lock());
  else if (isName(name, "XML"))
    out = rt::Value::memo(xml_);
  else
    return DynamicObject::getProperty(name, out);
  return true;
}

bool vkelinfo::setProperty(std::string_view name, const rt::Value& v) {
  auto text = [&] { return v.isText() && !v.isNull() ? v.asString() : std::string(); };
  if (isName(name, "Index"))
    index_ = v.isNumeric() && v.asNumber() > 0 ? static_cast<size_t>(v.asNumber()) : 0;
  else if (isName(name, "SelectedItem"))
    selected_ = v.type() == rt::Type::Object ? v.asObject() : nullptr;
  else if (isName(name, "cAlias"))
    alias_ = text();
  else if (isName(name, "Count")) {  // derived on every read; a stored value changes nothing
  } else if (isName(name, "cObject"))
    class_ = text();
  else if (isName(name, "oKelvane"))
    app_ = v.type() == rt::Type::Object ? v.asObject() : nullptr;
  else if (isName(name, "XML"))
    xml_ = text();
  else
    return DynamicObject::setProperty(name, v);
  return true;
}

bool vkelinfo::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  auto count = [&](double n) { result = numberValue(n); };
  // A missing argument or one below 1 becomes 0, which SetIndex refuses as an invalid index.
  auto row = [&]() -> size_t {
    double n = numberArg(args, 0, 0);
    return n >= 1 ? static_cast<size_t>(n) : 0;
  };
  if (isName(name, "Delete"))
    count(Delete());
  else if (isName(name, "Find"))
    result = rt::Value::logical(Find(textArg(args, 0)));
  else if (isName(name, "SelectedKey"))
    result = SelectedKey();
  else if (isName(name, "SetIndex"))
    count(SetIndex(row()));
  else if (isName(name, "GetKey"))
    result = rt::Value::text(GetKey());
  else if (isName(name, "AddItem"))
    result = AddItem();
  else if (isName(name, "AllowAdds"))
    result = rt::Value::logical(AllowAdds());
  else if (isName(name, "SetOrder"))
    count(SetOrder(textArg(args, 0)));
  else if (isName(name, "First"))
    count(First());
  else if (isName(name, "Next"))
    count(Next());
  else if (isName(name, "Eof"))
    result = rt::Value::logical(Eof());
  else if (isName(name, "Items"))
    result = objectValue(Items(argAt(args, 0)));
  else if (isName(name, "GetItem"))
    result = objectValue(Items(argAt(args, 0)));
  else if (isName(name, "Remove")) {
    Remove();
    result = rt::Value::logical(true);
  } else if (isName(name, "ClearItems")) {
    ClearItems();
    result = rt::Value::logical(true);
  } else if (isName(name, "GetList")) {
    std::string type = textArg(args, 3);
    // An omitted type means the array form.
    count(GetList(textArg(args, 0), textArg(args, 1), textArg(args, 2), type.empty() ? "Array" : type));
  } else if (isName(name, "GetIndex"))
    count(static_cast<double>(index_));
  else if (isName(name, "Init")) {
    // An argument that is not an object detaches the collection from any application.
    const rt::Value& app = argAt(args, 1);
    Init(textArg(args, 0), app.type() == rt::Type::Object ? app.asObject() : nullptr);
    result = rt::Value::logical(true);
  } else
    return false;
  return true;
}

}  // namespace model
