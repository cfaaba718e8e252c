/*
 * Turns the saved flt_ rows into filter lines, lets callers edit them, and turns them back into
 * rows. Each Init reads the same row arrays: the record filters take the rows before the separator
 * and the group filters those after it. The editing methods hold a Relist guard, so the request
 * lists its filters again after the edit has finished. crqstfilter::writefilters collects the rows
 * of both collections, checks the last one, and only then drops unusable lines and stores the
 * result.
 */
#include "model/crqstfilter.h"

#include <algorithm>

#include "model/classes.h"
#include "model/crqstfltline.h"
#include "model/filtergroup.h"
#include "model/orequest.h"
#include "model/savedrows.h"
#include "model/textrules.h"
#include "runtime/runtime.h"

namespace model {

namespace {

LineCollectionClass<crqstfilter> registerFilters("crqstfilter");
LineCollectionClass<crqstgfilter> registerGroupFilters("crqstgfilter");

// Null and every type but text become an empty string.
std::string textOf(const rt::Value& v) {
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}
// A value that is not logical counts as false, so a numeric 1 does not switch a flag on.
bool flagOf(const rt::Value& v) {
  return v.type() == rt::Type::Logical && v.asLogical();
}

// The saved filter rows: parallel arrays flt_key, flt_not, ... and single values.
class FilterRows : public SavedRows {
 public:
  FilterRows() : SavedRows("flt_key") {}
};

// Gives nullptr for an object of another class; writefilters skips such lines.
std::shared_ptr<crqstfltline> asLine(const rt::ObjectRef& o) {
  return std::dynamic_pointer_cast<crqstfltline>(o);
}

void set(const rt::ObjectRef& o, std::string_view name, rt::Value v) {
  o->setProperty(name, v);
}
void setText(const rt::ObjectRef& o, std::string_view name, std::string v) {
  o->setProperty(name, rt::Value::text(std::move(v)));
}

// The prefix of an aggregated row: "Sum of ", "Count of ", or nothing.
std::string aggregatePrefix(const FilterRows& rows, size_t r) {
  // Trailing blanks are cut first, so a stored "Sum  " gives "Sum of ".
  std::string agop = trimmedRight(rows.text("flt_agop", r));
  return agop.empty() ? std::string() : agop + " of ";
}

// Fills a line from saved row r: the stored test and the run-time flags, with their defaults for the
// rows that the shorter arrays do not reach. Runtime comes last, so that its rule decides Modify.
void fillFromRow(const rt::ObjectRef& line, size_t r, bool dynamicFlag) {
  FilterLine row = filterLine(r);
  setText(line, "Not", row.negation);
  setText(line, "Relationship", row.opr);
  setText(line, "Value", row.value);
  setText(line, "Type", row.valueKind);
  // The dynamic mark is applied after the stored value kind because it replaces it. Only record
  // filters ask for it; group rows pass false.
  if (dynamicFlag && row.dynamic.value_or(false)) setText(line, "Type", "Dynamic");
  setText(line, "Modify", row.modify);
  set(line, "Required", rt::Value::logical(row.required));
  setText(line, "Calculation", row.aggregate);
  set(line, "Runtime", rt::Value::logical(row.asked));
}

// The caption a loaded line starts with: the item, then "Does [Not] contain" and the value, or the
// negation, the operator and the value.
std::string loadedCaption(const std::string& item, const FilterRows& rows, size_t r) {
  // The search for "Not" is case-sensitive, which suits the proper case writefilters stores. For
  // item "City", negation "Is Not", operator "Contains" and value "York", the parts are "City",
  // "Does Not", "contain" and "York". With the operator "Equal to" they would be "City", "Is Not",
  // "Equal to" and "York".
  std::string opr = rows.text("flt_opr", r), notText = rows.text("flt_not", r), val = rows.text("flt_val", r);
  if (beginsWith(opr, "Contain"))
    return joinParts({item, notText.find("Not") != std::string::npos ? "Does Not" : "Does", "contain", val});
  return joinParts({item, notText, opr, val});
}

}  // namespace

// ---- both filter collections --------------------------------------------------------------------------

FilterLines::FilterLines() {
  setObjectClass("crqstfltline");
}

// A saved value of an unexpected type leaves its member alone, so Prompt keeps its built-in text
// when flt_advmsg is not text. Each collection loads its own copy of these options.
void FilterLines::loadOptions() {
  FilterRows rows;
  auto text = [&](const char* n, std::string& to) {
    rt::Value v = rows.single(n);
    if (v.isText()) to = v.asString();
  };
  auto flag = [&](const char* n, bool& to) {
    rt::Value v = rows.single(n);
    if (v.type() == rt::Type::Logical) to = v.asLogical();
  };
  text("flt_advmsg", Prompt);
  flag("flt_distin", Distinct);
  flag("flt_advadd", AllowAdd);
  flag("flt_advdel", AllowDelete);
  flag("flt_advaar", AdvancedRuntime);
  text("flt_advspi", RuntimeHelp);
}

rt::ObjectRef FilterLines::findColumn(std::string_view name) const {
  return findItemIn(Request(), name);
}
rt::ObjectRef FilterLines::findInDictionary(std::string_view name) const {
  return findItemIn(oKelvane(), name);
}
rt::ObjectRef FilterLines::findItem(std::string_view name, bool columnsOnly) const {
  // A request column takes precedence over a dictionary item of the same name.
  if (rt::ObjectRef c = findColumn(name)) return c;
  return columnsOnly ? nullptr : findInDictionary(name);
}

void FilterLines::fillAdded(const rt::ObjectRef& l, std::string_view item, const rt::ObjectRef& dataItem,
                            const std::string& itemName, std::string_view is, std::string_view relationship,
                            std::string_view value, bool runtime) const {
  // Caption and description start out the same, built from the words the caller gave and not from
  // the item's own name.
  std::string caption = joinParts({item, is, relationship, value});
  setText(l, "Caption", caption);
  setText(l, "Description", caption);
  set(l, "DataItem", objectValue(dataItem));
  // The name is passed separately because it can differ from the item's own: crqstgfilter::additem
  // gives "Count of " and the column name for a count. Runtime is set last, as in fillFromRow.
  setText(l, "DataItemName", itemName);
  setText(l, "Not", std::string(is));
  setText(l, "Relationship", std::string(relationship));
  setText(l, "Value", std::string(value));
  setText(l, "Type", "");
  setText(l, "Modify", "");
  set(l, "Required", rt::Value::logical(false));
  set(l, "Runtime", rt::Value::logical(runtime));
}

void FilterLines::fillWithoutItem(const rt::ObjectRef& l, std::string_view item,
                                  std::string_view relationship, std::string_view value) const {
  // A parenthesis carries no value, so one passed by the caller is discarded; an item that starts
  // with "*" gets an empty description. The item text also becomes the data item name, so itemused
  // and trytoremove can find such a line.
  bool paren = beginsWith(item, "(") || beginsWith(item, ")");
  setText(l, "Caption", std::string(item));
  setText(l, "DataItemName", std::string(item));
  setText(l, "Description", beginsWith(item, "*") ? std::string() : std::string(item));
  setText(l, "Not", "");
  setText(l, "Relationship", std::string(relationship));
  setText(l, "Value", paren ? std::string() : std::string(value));
  setText(l, "Modify", "No");
}

void FilterLines::linesChanged() const {
  // Nothing is listed when the request no longer exists or is not an orequest.
  if (auto request = std::dynamic_pointer_cast<orequest>(Request())) request->listFilters();
}

bool FilterLines::moveitem(const rt::Value& from, const rt::Value& to) {
  // The guard is destroyed after moveLine has returned, so the new order is what gets listed. The
  // list is also rebuilt when the move is refused.
  Relist relist{*this};
  return moveLine(from, to, crqstfltline::propertyNames());
}

bool FilterLines::getProperty(std::string_view name, rt::Value& out) const {
  if (isName(name, "Prompt"))
    out = rt::Value::text(Prompt);
  else if (isName(name, "RuntimeHelp"))
    out = rt::Value::text(RuntimeHelp);
  else if (isName(name, "Distinct"))
    out = rt::Value::logical(Distinct);
  else if (isName(name, "AllowAdd"))
    out = rt::Value::logical(AllowAdd);
  else if (isName(name, "AllowDelete"))
    out = rt::Value::logical(AllowDelete);
  else if (isName(name, "AdvancedRuntime"))
    out = rt::Value::logical(AdvancedRuntime);
  else
    return crqstcollections::getProperty(name, out);
  return true;
}

// Unlike loadOptions, a value of the wrong type is not ignored here: it empties a text option and
// turns a flag off.
bool FilterLines::setProperty(std::string_view name, const rt::Value& v) {
  if (isName(name, "Prompt"))
    Prompt = textOf(v);
  else if (isName(name, "RuntimeHelp"))
    RuntimeHelp = textOf(v);
  else if (isName(name, "Distinct"))
    Distinct = flagOf(v);
  else if (isName(name, "AllowAdd"))
    AllowAdd = flagOf(v);
  else if (isName(name, "AllowDelete"))
    AllowDelete = flagOf(v);
  else if (isName(name, "AdvancedRuntime"))
    AdvancedRuntime = flagOf(v);
  else
    return crqstcollections::setProperty(name, v);
  return true;
}

// ---- record filters --------------------------------------------------------------------------------------

void crqstfilter::Init(const rt::ObjectRef& app, const rt::ObjectRef& request) {
  crqstcollections::Init(app, request);
  FilterRows rows;
  // With no saved rows the options are not loaded either, so the members keep their defaults.
  if (!rows.present()) return;
  for (size_t r = 1; r <= rows.count(); ++r) {
    std::string key = rows.text("flt_key", r), opr = rows.text("flt_opr", r);
    std::string trimmedKey = trimmedRight(key);
    // A blank key alone does not end or skip a row, because connectors are stored with just an
    // operator. Both must be blank for the row to be passed over.
    if (trimmedKey.empty() && trimmedRight(opr).empty()) continue;
    // The separator kGroupFilterBar starts with "*", so the loop stops there and leaves the
    // remaining rows to crqstgfilter::Init.
    if (beginsWith(key, "*")) break;
    // Index receives the row number and not the line's position: if row 2 of three is blank, the
    // two lines get Index 1 and 3.
    rt::ObjectRef l = newLine();
    if (!l) continue;
    set(l, "Index", numberValue(static_cast<double>(r)));
    // The aggregate prefix goes into the caption only. The dictionary is searched with the bare
    // key, unlike in the group filters, where the prefix is part of the searched name.
    std::string caption = loadedCaption(aggregatePrefix(rows, r) + trimmedKey, rows, r);
    if (trimmedKey.empty()) {
      // A connector: "(", ")" or "Or".
      setText(l, "Caption", properCase(opr));
      setText(l, "Description", opr);
    } else if (rt::ObjectRef item = findInDictionary(trimmedKey)) {
      setText(l, "Caption", caption);
      setText(l, "Description", caption);
      set(l, "DataItem", rt::Value::object(item));
      fillFromRow(l, r, true);
    } else {
      // The dictionary no longer has the item: the line keeps the row, so that a save writes it back
      // instead of dropping a filter (which would widen what the request shows).
      setText(l, "Caption", caption);
      setText(l, "Description", opr);
      // The key is kept with its trailing blanks, and keyOf returns it when the line has no data
      // item.
      setText(l, "StoredKey", key);
      setText(l, "DataItemName", trimmedKey);
      fillFromRow(l, r, true);
    }
    append(l);
  }
  loadOptions();
}

bool crqstfilter::additem(std::string_view item, std::string_view is, std::string_view relationship,
                          std::string_view value, bool runtime) {
  Relist relist{*this};
  rt::ObjectRef l = newLine();
  if (!l) return false;
  // The line joins the collection before it is filled. `l` refers to the same object, and the
  // guard lists the filters only on return, when the line is complete.
  append(l);
  // The name is tried as a request column, then as a dictionary item; only when both fail is the
  // line treated as a connector or placeholder.
  if (rt::ObjectRef column = findColumn(item)) {
    std::string itemName = textProperty(column, "DataItemName");
    if (!trimmedRight(textProperty(column, "Calculation")).empty()) {
      // A calculated column: the line tests the dictionary's item.
      rt::ObjectRef dictionaryItem = findInDictionary(itemName);
      // When the dictionary lacks the item, the line still gets the column's DataItemName, so it
      // remains a named line.
      fillAdded(l, item, dictionaryItem,
                dictionaryItem ? textProperty(dictionaryItem, "DataItemName") : itemName, is, relationship,
                value, runtime);
    } else {
      fillAdded(l, item, column, itemName, is, relationship, value, runtime);
    }
  } else if (rt::ObjectRef dictionaryItem = findInDictionary(item)) {
    fillAdded(l, item, dictionaryItem, textProperty(dictionaryItem, "DataItemName"), is, relationship, value,
              runtime);
  } else {
    fillWithoutItem(l, item, relationship, value);
  }
  return true;
}

bool crqstfilter::remove(const rt::Value& n) {
  Relist relist{*this};
  // Only a non-number gives false. With three lines, remove(0) and remove(99) change nothing and
  // still return true, because the result of removeAt is not passed on.
  if (!n.isNumeric() || n.isNull()) return false;
  if (n.asNumber() >= 1) removeAt(static_cast<size_t>(n.asNumber()));
  return true;
}

namespace {

// The first line whose data item name is `name`; an empty name takes the first line that has one.
size_t firstLineNamed(const crqstcollections& c, std::string_view name) {
  // Lines without a data item name never match, even for an empty `name`: with names "", "City"
  // and "Region", an empty `name` gives 2. The result 0 is free to mean "none" because lines count
  // from 1.
  bool any = trimmedRight(name).empty();
  for (size_t i = 1; i <= c.Count(); ++i) {
    std::string itemName = textProperty(c.line(i), "DataItemName");
    if (trimmedRight(itemName).empty()) continue;
    if (any || sameName(itemName, name)) return i;
  }
  return 0;
}

}  // namespace

size_t crqstfilter::itemused(std::string_view name) const {
  return firstLineNamed(*this, name);
}

// ---- group filters ---------------------------------------------------------------------------------------

void crqstgfilter::Init(const rt::ObjectRef& app, const rt::ObjectRef& request) {
  // The base call has to come first, since the column lookups below go through the request it
  // stores.
  crqstcollections::Init(app, request);
  FilterRows rows;
  if (!rows.present()) return;
  bool afterBar = false;
  for (size_t r = 1; r <= rows.count(); ++r) {
    std::string key = rows.text("flt_key", r);
    if (trimmedRight(key).empty()) continue;
    // Everything up to the separator belongs to the record filters. The separator row itself is
    // used up by this `continue`, and without one the collection stays empty.
    if (!afterBar) {
      afterBar = beginsWith(key, kGroupFilterBar);
      continue;
    }
    std::string prefix = aggregatePrefix(rows, r);
    // The prefix is part of the name searched for: key "Amount" with the aggregate "Sum" looks for
    // "Sum of Amount", first among the columns and then in the dictionary.
    std::string itemName = prefix + trimmedRight(key);
    // Index counts from the first saved row, not from the separator: after two record rows and the
    // separator, the first group line gets Index 4.
    rt::ObjectRef l = newLine();
    if (!l) continue;
    set(l, "Index", numberValue(static_cast<double>(r)));
    if (rt::ObjectRef item = findItem(itemName)) {
      std::string caption = loadedCaption(itemName, rows, r);
      setText(l, "Caption", caption);
      setText(l, "Description", caption);
      set(l, "DataItem", rt::Value::object(item));
      setText(l, "DataItemName", itemName);
      fillFromRow(l, r, false);
    } else {
      // Neither a column nor a dictionary item: the line keeps its text and the whole row.
      setText(l, "Caption",
              joinParts(
                  {prefix + key, rows.text("flt_not", r), rows.text("flt_opr", r), rows.text("flt_val", r)}));
      // The untrimmed key is used for the name here, while StoredKey holds it without the prefix.
      // The aggregate is stored in its own field, so a prefix left in the key would be added twice
      // on the next load.
      setText(l, "DataItemName", prefix + key);
      setText(l, "Description", rows.text("flt_opr", r));
      setText(l, "StoredKey", key);
      fillFromRow(l, r, false);
    }
    append(l);
  }
  loadOptions();
}

bool crqstgfilter::additem(std::string_view item, std::string_view is, std::string_view relationship,
                           std::string_view value, bool runtime) {
  Relist relist{*this};
  rt::ObjectRef l = newLine();
  if (!l) return false;
  // The line is added before the item is looked up, so false from the end of this method does not
  // mean that nothing was appended. Only a failed newLine leaves the collection as it was.
  append(l);
  if (rt::ObjectRef column = findColumn(item)) {
    std::string calc = textProperty(column, "Calculation");
    std::string itemName = textProperty(column, "DataItemName");
    // A count gets its own name: a column "City" whose calculation starts with "Count" gives
    // "Count of City". Other columns keep their DataItemName.
    fillAdded(l, item, column, beginsWith(calc, "Count") ? "Count of " + trimmedRight(itemName) : itemName,
              is, relationship, value, runtime);
    // writefilters reads this value back, both to recognise a count and to store the aggregate, so
    // it must be set on every line made from a column.
    setText(l, "Calculation", calc);
    return true;
  }
  if (beginsWith(item, "(") || beginsWith(item, ")")) {
    fillWithoutItem(l, item, relationship, value);
    return true;
  }
  return false;
}

bool crqstgfilter::remove(const rt::Value& n) {
  Relist relist{*this};
  // A value that is not a number is ignored and still gives true, where crqstfilter::remove gives
  // false.
  if (n.isNumeric() && !n.isNull() && n.asNumber() >= 1) removeAt(static_cast<size_t>(n.asNumber()));
  return true;
}

void crqstgfilter::trytoremove(std::string_view name) {
  Relist relist{*this};
  // A result of 0 means no line matched, and nothing is removed.
  if (size_t n = firstLineNamed(*this, name)) removeAt(n);
}

// ---- writing the saved rows ------------------------------------------------------------------------------

namespace {

// One saved filter row.
struct Row {
  // Mirrors FilterLine in short names: `vop` becomes the value kind, `mod` the modify text, `agop`
  // the aggregate, `ask` the asked flag and `pmt` promptIfEmpty. Fields left alone stay empty or
  // false, which the separator row relies on.
  std::string key, notText, opr, val, vop, mod, agop;
  bool rqd = false, ask = false, pmt = false, dynamic = false;
};

// Looks at the first character only, with no trimming, so a caption with a leading blank is not
// taken for a parenthesis.
bool isParenthesis(const std::string& captionUpper) {
  return beginsWith(captionUpper, "(") || beginsWith(captionUpper, ")");
}

// Text that is already as wide or wider is returned whole, never cut.
std::string padTo(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// The width of data-item names among the request's columns.
size_t nameWidth(const rt::ObjectRef& request) {
  // Each test protects the one after it. The fallback of 28 applies when there is no request, no
  // DataItems object, or no positive DataItemLength.
  rt::Value columns, width;
  if (request && request->getProperty("DataItems", columns) && columns.type() == rt::Type::Object &&
      columns.asObject() && columns.asObject()->getProperty("DataItemLength", width) && width.isNumeric() &&
      width.asNumber() > 0)
    return static_cast<size_t>(width.asNumber());
  return 28;
}

// The key a line is saved under: its data item's name, else the key it was loaded with.
std::string keyOf(const crqstfltline& l) {
  // The data item wins over the stored key. The stored key serves lines whose item was not found
  // on loading, so their rows go back under the key they came with.
  if (l.dataItem()) return textProperty(l.dataItem(), "DataItemName");
  return l.storedKey();
}

void writeRows(const std::vector<Row>& rows, const FilterLines& options) {
  std::vector<FilterLine> lines;
  for (const Row& r : rows) {
    FilterLine l;
    l.key = r.key, l.negation = r.notText, l.opr = r.opr, l.value = r.val, l.valueKind = r.vop, l.modify = r.mod;
    l.required = r.rqd, l.aggregate = r.agop, l.asked = r.ask, l.promptIfEmpty = r.pmt, l.dynamic = r.dynamic;
    lines.push_back(std::move(l));
  }
  writeFilterLines(lines, true);
  // The settings come from `options`, for which writefilters passes the record filter collection.
  // The group collection's own copies of these options are not read here.
  FilterSettings s;
  s.prompt = options.Prompt, s.runtimeHelp = options.RuntimeHelp, s.distinct = options.Distinct;
  s.allowAdd = options.AllowAdd, s.allowDelete = options.AllowDelete, s.advancedRuntime = options.AdvancedRuntime;
  writeFilterSettings(s);
}

}  // namespace

bool crqstfilter::writefilters(crqstgfilter* groups) {
  std::vector<Row> rows;
  // Unusable lines are only noted during the pass. Removing them at once would shift the numbers
  // the loop is using, and would alter the collection even if the write is refused further down.
  std::vector<size_t> dropped;
  for (size_t i = 1; i <= Count(); ++i) {
    auto l = asLine(line(i));
    if (!l) continue;
    std::string caption = l->caption();
    std::string upperCaption = rt::chars::upper(caption);
    // Connectors are recognised by caption alone, so " or " and "Or" both count. This fits lines
    // loaded from a row with a blank key, which are given just an index, a caption and a
    // description.
    bool connector = isParenthesis(upperCaption) || rt::chars::upper(rt::chars::trim(caption)) == "OR";
    bool named = !trimmedRight(l->dataItemName()).empty();
    // In other words, a connector stays as it is, and any other line needs both a data item name
    // and an operator.
    if (!(named || connector) || !(!l->relationship().empty() || connector)) {
      dropped.push_back(i);
      continue;
    }
    Row r;
    r.key = keyOf(*l);
    r.notText = properCase(l->notText());
    // A connector's operator is taken from its caption in capitals, so "Or" is stored as "OR".
    // Init turns it back into proper case for the caption.
    r.opr = connector ? std::string(rt::chars::trim(upperCaption)) : l->relationship();
    r.val = l->value();
    // A filter asked at run time also prompts when empty, and only there does the line's own
    // Required count. A filter that is not asked is stored as required.
    r.ask = r.pmt = l->runtime();
    r.rqd = l->runtime() ? l->required() : true;
    r.mod = l->modify();
    std::string ownCalc = l->dataItem() ? textProperty(l->dataItem(), "Calculation") : l->calculation();
    // The aggregate stays empty when the line has neither a data item nor a stored key, or when
    // the calculation is blank. An item whose calculation is "Sum" stores "Sum", which the next
    // load shows as the caption prefix "Sum of ".
    r.agop = l->dataItem() || !l->storedKey().empty() ? trimmedRight(ownCalc).empty() ? "" : ownCalc : "";
    std::string type = l->type();
    // Proper case lets operators such as "BLANK" or "empty" pass the tests on the first word
    // below.
    std::string rel = properCase(l->relationship());
    // Only the flag is set and the value kind stays empty; fillFromRow turns the flag back into
    // the type "Dynamic".
    if (type == "Dynamic") {
      r.dynamic = true;
    } else if (type == "Blank" && (beginsWith(rel, "Blank") || beginsWith(rel, "Empty"))) {
      // A blank test has nothing to compare with, so the value is dropped, and both spellings of
      // the operator are stored as "Blank". A "Blank" type with another operator falls through and
      // keeps its value.
      r.vop = "Empty", r.val.clear(), r.opr = "Blank";
    } else if (type == "Data Item") {
      r.vop = "Data_Item";
    } else if (type == "Expression") {
      r.vop = "Expr";
    }
    rows.push_back(std::move(r));
  }
  // The separator is written only when group lines follow it. Without it, crqstgfilter::Init finds
  // no rows for itself.
  if (groups && groups->Count() > 0) {
    Row bar;
    bar.key = kGroupFilterBar;
    bar.rqd = true;
    rows.push_back(bar);
    size_t width = nameWidth(Request());
    for (size_t i = 1; i <= groups->Count(); ++i) {
      auto l = asLine(groups->line(i));
      if (!l) continue;
      Row r;
      // A count is stored under a fixed key in place of the item's name, padded to the column name
      // width: at width 28 the 16 characters get 12 blanks. With the aggregate "Count", the next
      // load trims the key and searches for "Count of records in group".
      r.key = beginsWith(l->calculation(), "Count") ? padTo("records in group", width) : keyOf(*l);
      r.notText = properCase(l->notText());
      r.opr = l->relationship();
      r.val = l->value();
      r.ask = l->runtime();
      // Here Required is stored as the line has it, even when the filter is not asked at run time,
      // and `pmt` stays false. Record rows differ in both points.
      r.rqd = l->required();
      r.mod = l->modify();
      r.agop = l->calculation();
      std::string type = l->type();
      // Group rows store "Blank" as the value kind and keep their operator and value, whereas
      // record rows store "Empty" and clear the value.
      r.vop = type == "Blank"        ? "Blank"
              : type == "Data Item"  ? "Data_Item"
              : type == "Expression" ? "Expr"
                                     : "";
      rows.push_back(std::move(r));
    }
  }
  // A filter may not end by joining nothing: refuse before anything changes.
  if (!rows.empty() && rt::chars::upper(rt::chars::trim(rows.back().opr)) == "OR") {
    // The message is added after any text already in cErrorMsg. When the request is gone the write
    // is refused just the same, only without a message.
    if (rt::ObjectRef request = Request()) {
      std::string msg = textProperty(request, "cErrorMsg");
      request->setProperty("cErrorMsg", rt::Value::text(msg + "\r" + kLastOrMessage));
    }
    return false;
  }
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) removeAt(*it);
  writeRows(rows, *this);
  return true;
}

// ---- by name
// ------------------------------------------------------------------------------------------------

namespace {

struct AddArgs {
  std::string item, is = "is", relationship, value;
  bool runtime = false;
};

AddArgs addArgs(const std::vector<rt::Value>& args) {
  AddArgs a;
  a.item = textOf(argAt(args, 0));
  // A missing or non-text second argument keeps the default "is"; the other text arguments become
  // empty in that case.
  if (argAt(args, 1).isText()) a.is = argAt(args, 1).asString();
  a.relationship = textOf(argAt(args, 2));
  a.value = textOf(argAt(args, 3));
  a.runtime = flagOf(argAt(args, 4));
  return a;
}

}  // namespace

void FilterLines::ClearItems() {
  // Lines are taken from the end, so none has to move up. The guard waits until the base class has
  // cleared its part too, so the filters are listed once, when the collection is empty.
  Relist relist{*this};
  while (Count() > 0) removeAt(Count());
  vkelinfo::ClearItems();
}

bool FilterLines::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "ClearItems")) {
    ClearItems();
    result = rt::Value::logical(true);
  } else if (isName(name, "additem")) {
    AddArgs a = addArgs(args);
    // additem and remove are virtual, so this one dispatcher serves both collections with their
    // different rules.
    result = rt::Value::logical(additem(a.item, a.is, a.relationship, a.value, a.runtime));
  } else if (isName(name, "remove")) {
    result = rt::Value::logical(remove(argAt(args, 0)));
  } else if (isName(name, "moveitem")) {
    result = rt::Value::logical(moveitem(argAt(args, 0), argAt(args, 1)));
  } else {
    return crqstcollections::callMethod(name, args, result);
  }
  return true;
}

bool crqstfilter::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "itemused")) {
    // Zero is passed on when no line matches.
    result = numberValue(static_cast<double>(itemused(textOf(argAt(args, 0)))));
  } else if (isName(name, "writefilters")) {
    const rt::Value& g = argAt(args, 0);
    // Anything but a group filter collection gives nullptr, and the record filters are then
    // written without a separator or group rows. The raw pointer is good for the call because
    // `args` holds the object.
    auto* groups = g.type() == rt::Type::Object ? dynamic_cast<crqstgfilter*>(g.asObject().get()) : nullptr;
    result = rt::Value::logical(writefilters(groups));
  } else {
    return FilterLines::callMethod(name, args, result);
  }
  return true;
}

bool crqstgfilter::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (!isName(name, "trytoremove")) return FilterLines::callMethod(name, args, result);
  // The caller gets true whether or not a line was found and removed.
  trytoremove(textOf(argAt(args, 0)));
  result = rt::Value::logical(true);
  return true;
}

}  // namespace model
