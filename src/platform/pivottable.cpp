/*
 * Collects records for a pivot table and writes them as the XML parts a spreadsheet program reads.
 * The constructor checks the definition and gives the columns unique names; addRecord then turns
 * values into cache entries, appending their XML and noting per column the kinds, ranges and, for
 * row fields, the distinct values. writeInto comes last: it builds the cache definition, the
 * records and the table from what was gathered, then ties them to the sheet and the workbook. Row
 * values are numbered twice, in the order first met for the cache and in sorted order for display.
 */
#include "platform/pivottable.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "platform/workbook.h"
#include "platform/xlsxpackage.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/value/date.h"

namespace plat {

namespace {

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Used twice over: as the namespace behind the r: prefix, and as the stem to which addRelationship
// appends a relationship's type.
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

[[noreturn]] void bad(const std::string& why) { throw rt::Error::withMessage(rt::err::InvalidArgument, why); }

// Tries 1 to 16 significant digits and takes the first text that reads back unchanged, so 0.1 is
// written as "0.1" and not with 17 digits. A double survives 17 digits in any case, which makes
// the first buffer a sure fallback.
std::string number(double d) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  // The shortest text that reads back as the same number.
  for (int p = 1; p < 17; ++p) {
    char shorter[40];
    std::snprintf(shorter, sizeof shorter, "%.*g", p, d);
    if (std::strtod(shorter, nullptr) == d) return shorter;
  }
  return buf;
}


// A cell value as the cache holds it.
struct Entry {
  enum Kind { Number, Date, Text, Logical, Blank } kind = Blank;
  double value = 0;  // numbers and logicals; dates: the day (and its fraction) for the order
  std::string text;  // texts; dates: the ISO form
};

// Reduces a cell value to one of the five kinds. Nulls, empty dates, texts of blanks only and
// types not handled here come out as Blank, the state a new Entry starts in.
Entry entryOf(const rt::Value& v) {
  Entry e;
  if (v.isNull() || v.isUndefined()) return e;
  if (v.isNumeric()) {
    e.kind = Entry::Number, e.value = v.asNumber();
  } else if (v.type() == rt::Type::Date || v.type() == rt::Type::DateTime) {
    bool empty = v.type() == rt::Type::Date ? v.julianDay() <= 0 : v.millis() <= 0;
    if (empty) return e;
    e.kind = Entry::Date, e.text = isoDateText(v);
    // A date without a time gets midnight, so that dates and date-times share one form in the
    // cache and in the text comparisons of addRecord.
    if (v.type() == rt::Type::Date) e.text += "T00:00:00";
    e.value = v.type() == rt::Type::Date ? v.julianDay() : static_cast<double>(v.millis()) / 86400000.0;
  } else if (v.type() == rt::Type::Logical) {
    e.kind = Entry::Logical, e.value = v.asLogical() ? 1 : 0;
  } else if (v.isText()) {
    // Trailing blanks are dropped, so a value padded to its column's width and the same value
    // unpadded become one item.
    std::string t(rt::chars::trimRight(v.asString()));
    if (t.empty()) return e;
    e.kind = Entry::Text, e.text = std::move(t);
  }
  return e;
}

// The result is also the key of Field::itemIndex: two values are the same shared item exactly when
// their XML is equal. A change to the form written here therefore changes how values are grouped.
std::string entryXml(const Entry& e) {
  switch (e.kind) {
    case Entry::Number: return "<n v=\"" + number(e.value) + "\"/>";
    case Entry::Date: return "<d v=\"" + e.text + "\"/>";
    case Entry::Text: return "<s v=\"" + xmlEscape(e.text) + "\"/>";
    case Entry::Logical: return e.value ? "<b v=\"1\"/>" : "<b v=\"0\"/>";
    case Entry::Blank: break;
  }
  return "<m/>";
}

// Items are shown in the order a spreadsheet sorts them: numbers, dates, texts (without regard to case),
// logicals, and the empty value last.
int rank(Entry::Kind k) {
  switch (k) {
    case Entry::Number: return 0;
    case Entry::Date: return 1;
    case Entry::Text: return 2;
    case Entry::Logical: return 3;
    case Entry::Blank: break;
  }
  return 4;
}
// Compares by kind first, then within the kind. Texts equal but for case fall back to an exact
// comparison, so "Apple" and "apple" still have a definite order; two blanks are equal because
// both hold the value 0.
bool shownBefore(const Entry& a, const Entry& b) {
  if (a.kind != b.kind) return rank(a.kind) < rank(b.kind);
  if (a.kind == Entry::Text) {
    std::string ua = rt::chars::upper(a.text), ub = rt::chars::upper(b.text);
    return ua != ub ? ua < ub : a.text < b.text;
  }
  return a.value < b.value;
}

const char* functionName(PivotFunction f) {
  switch (f) {
    case PivotFunction::Sum: return "sum";
    case PivotFunction::Count: return "count";
    case PivotFunction::Average: return "average";
    case PivotFunction::Min: return "min";
    case PivotFunction::Max: return "max";
  }
  return "sum";
}

// Goes one above the highest number in use instead of counting the entries, since ids may have
// gaps: rId1 and rId7 give rId8. Ids without the rId prefix are passed over, and an empty list
// gives rId1.
std::string nextRelationshipId(const pugi::xml_node& relationships) {
  int highest = 0;
  for (pugi::xml_node r : relationships.children("Relationship")) {
    std::string_view id = r.attribute("Id").as_string();
    if (id.substr(0, 3) == "rId") highest = std::max(highest, std::atoi(std::string(id.substr(3)).c_str()));
  }
  return "rId" + std::to_string(highest + 1);
}

// The declaration comes from kXmlHead, so pugixml is told to leave its own out; otherwise the part
// would have two and not be well-formed.
std::string saved(const pugi::xml_document& doc) {
  std::ostringstream out;
  doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
  return kXmlHead + out.str();
}

// The document keeps its own copy of the bytes, so it stays valid after the local buffer is gone.
pugi::xml_document loaded(const XlsxPackage& package, const std::string& part) {
  pugi::xml_document doc;
  std::string bytes = package.read(part);
  if (!doc.load_buffer(bytes.data(), bytes.size())) bad("The part " + part + " is not XML");
  return doc;
}

// Adds a relationship to the relationship part of `source` (made when it has none); answers its id.
std::string addRelationship(XlsxPackage& package, const std::string& source, const std::string& type, const std::string& target) {
  std::string part = XlsxPackage::relationshipsPart(source);
  pugi::xml_document doc;
  if (package.has(part)) {
    doc = loaded(package, part);
  } else {
    doc.append_child("Relationships").append_attribute("xmlns") = kPackageRel;
  }
  // A target is read relative to the folder of the source part, which is why callers pass
  // different paths to the same cache definition.
  pugi::xml_node rels = doc.child("Relationships");
  std::string id = nextRelationshipId(rels);
  pugi::xml_node r = rels.append_child("Relationship");
  r.append_attribute("Id") = id.c_str();
  r.append_attribute("Type") = (std::string(kRel) + "/" + type).c_str();
  r.append_attribute("Target") = target.c_str();
  package.write(part, saved(doc));
  return id;
}

// Appends an override without looking for an existing one, so it is to be called once for a part.
// Part names in this list start with a slash, unlike the names used with the package.
void addContentType(XlsxPackage& package, const std::string& part, const std::string& type) {
  pugi::xml_document doc = loaded(package, "[Content_Types].xml");
  pugi::xml_node o = doc.child("Types").append_child("Override");
  o.append_attribute("PartName") = ("/" + part).c_str();
  o.append_attribute("ContentType") = ("application/vnd.openxmlformats-officedocument.spreadsheetml." + type + "+xml").c_str();
  package.write("[Content_Types].xml", saved(doc));
}

// The workbook's list of pivot caches, where the format puts it: after the calculation settings.
void addPivotCache(XlsxPackage& package, int cacheId, const std::string& relationshipId) {
  pugi::xml_document doc = loaded(package, "xl/workbook.xml");
  pugi::xml_node book = doc.child("workbook");
  pugi::xml_node caches = book.child("pivotCaches");
  if (!caches) {
    pugi::xml_node after;
    // The names stand in the order the workbook schema prescribes, and the loop keeps the last one
    // present. A workbook with sheets, definedNames and calcPr gets the list after calcPr; the
    // order of child elements matters to programs that read the file.
    for (const char* name : {"sheets", "functionGroups", "externalReferences", "definedNames", "calcPr", "oleSize",
                             "customWorkbookViews"})
      if (pugi::xml_node n = book.child(name)) after = n;
    caches = after ? book.insert_child_after("pivotCaches", after) : book.append_child("pivotCaches");
  }
  pugi::xml_node c = caches.append_child("pivotCache");
  // The same number appears as cacheId in the table's definition; that match is how the table
  // finds its cache.
  c.append_attribute("cacheId") = cacheId;
  // The r prefix has to be declared on the workbook element, as nothing here adds it.
  c.append_attribute("r:id") = relationshipId.c_str();
  package.write("xl/workbook.xml", saved(doc));
}

}  // namespace

std::string defaultPivotCaption(PivotFunction function, const std::string& heading) {
  switch (function) {
    case PivotFunction::Sum: return "Sum of " + heading;
    case PivotFunction::Count: return "Count of " + heading;
    case PivotFunction::Average: return "Average of " + heading;
    case PivotFunction::Min: return "Min of " + heading;
    case PivotFunction::Max: return "Max of " + heading;
  }
  return heading;
}

// What the cache knows of each column, and the records as the cache part writes them.
struct PivotTable::Cache {
  struct Field {
    std::string name;  // unique among the cache's fields
    bool shared = false;  // a row field: its values are listed once and the records point at them
    // These flags, gathered record by record, decide the attributes of sharedItems in writeInto.
    bool hasText = false, hasBlank = false, hasNumber = false, hasDate = false, hasLogical = false;
    // Holds until a fraction or a number of 1e15 or more in size turns up; it is read only when
    // hasNumber is set.
    bool integers = true;
    double minNumber = 0, maxNumber = 0;
    std::string minDate, maxDate;
    // An item's index is what the records refer to, so items are only appended and not reordered;
    // sorting for display happens on a separate list of indexes.
    std::vector<Entry> items;                            // shared values, in the order first met
    std::unordered_map<std::string, uint32_t> itemIndex;  // by their cache form
  };
  std::vector<Field> fields;
  std::string records;  // the <r> elements
  uint64_t count = 0;
  // Being a set, it keeps a combination once however many records share it. The indexes follow the
  // order of rowFields, outermost first, not the order of the columns.
  std::set<std::vector<uint32_t>> combinations;  // of the row fields' shared items, as met
};

// Checks the definition before anything is built on it, so later code can index fields by
// rowFields and dataFields without further checks.
PivotTable::PivotTable(PivotTableDef def) : def_(std::move(def)), cache_(std::make_unique<Cache>()) {
  const size_t n = def_.headings.size();
  if (n == 0) bad("The pivot table has no columns");
  if (def_.rowFields.empty()) bad("The pivot table has no row field");
  if (def_.dataFields.empty()) bad("The pivot table has no data field");
  for (uint32_t f : def_.rowFields)
    if (f >= n) bad("The pivot table's row field is not a column of its cells");
  for (const auto& d : def_.dataFields)
    if (d.field >= n) bad("The pivot table's data field is not a column of its cells");
  if (def_.firstColumn + n > kMaxSheetColumns) bad("The pivot table's cells are out of range");
  // Field names are told apart without regard to case; a repeated one gets a number, as the spreadsheet does.
  std::set<std::string> taken;
  // Headings "Amount", "amount", "" and "" become "Amount", "amount2", "Column" and "Column2". The
  // loop goes on past numbers already taken: "A", "A2", "A" ends with "A3".
  for (const std::string& h : def_.headings) {
    std::string name = h.empty() ? "Column" : h;
    for (int k = 2; taken.count(rt::chars::upper(name)); ++k) name = (h.empty() ? "Column" : h) + std::to_string(k);
    taken.insert(rt::chars::upper(name));
    Cache::Field f;
    f.name = name;
    cache_->fields.push_back(std::move(f));
  }
  for (uint32_t f : def_.rowFields) cache_->fields[f].shared = true;
}

// Defined here because the unique_ptr needs the complete Cache type to delete it.
PivotTable::~PivotTable() = default;

uint64_t PivotTable::records() const noexcept { return cache_->count; }

// Writes the record's XML at once and keeps only summaries beside it, so a record cannot be
// changed or taken back later. Values beyond the last column are ignored and missing ones count as
// blank.
void PivotTable::addRecord(const std::vector<rt::Value>& record) {
  // The sum is the zero-based sheet row of this record, below the heading and the records before
  // it. Checking first means that a record out of range leaves the cache as it was.
  if (def_.firstRow + cache_->count + 1 >= kMaxSheetRows) bad("The pivot table's cells are out of range");
  std::string& out = cache_->records;
  out += "<r>";
  std::vector<uint32_t> combination;
  for (size_t i = 0; i < cache_->fields.size(); ++i) {
    Cache::Field& f = cache_->fields[i];
    Entry e = i < record.size() ? entryOf(record[i]) : Entry{};
    switch (e.kind) {
      case Entry::Number:
        // The first number sets both ends, so that the initial 0 does not count: 5 and 8 give a
        // minimum of 5.
        if (!f.hasNumber) f.minNumber = f.maxNumber = e.value;
        f.hasNumber = true;
        f.minNumber = std::min(f.minNumber, e.value), f.maxNumber = std::max(f.maxNumber, e.value);
        f.integers = f.integers && e.value == std::floor(e.value) && std::fabs(e.value) < 1e15;
        break;
      case Entry::Date:
        // Comparing as text follows time because the ISO form begins with the year. hasDate is set
        // only after both comparisons, so the first date becomes minimum and maximum alike.
        if (!f.hasDate || e.text < f.minDate) f.minDate = e.text;
        if (!f.hasDate || e.text > f.maxDate) f.maxDate = e.text;
        f.hasDate = true;
        break;
      case Entry::Text: f.hasText = true; break;
      case Entry::Logical: f.hasLogical = true; break;
      case Entry::Blank: f.hasBlank = true; break;
    }
    std::string xml = entryXml(e);
    if (!f.shared) {
      out += xml;
      continue;
    }
    // The current size is the index a new item will get; a known value keeps its old one and
    // nothing is added. East, West, East is written as the indexes 0, 1, 0.
    auto [it, fresh] = f.itemIndex.try_emplace(xml, static_cast<uint32_t>(f.items.size()));
    if (fresh) f.items.push_back(e);
    out += "<x v=\"" + std::to_string(it->second) + "\"/>";
  }
  out += "</r>";
  // A second pass is needed because row fields may be listed in another order than the columns.
  // The lookup with at() finds its key, since the pass above has entered every row field's value
  // for this record.
  for (uint32_t rf : def_.rowFields) {
    const Cache::Field& f = cache_->fields[rf];
    Entry e = rf < record.size() ? entryOf(record[rf]) : Entry{};
    combination.push_back(f.itemIndex.at(entryXml(e)));
  }
  cache_->combinations.insert(std::move(combination));
  ++cache_->count;
}

// Builds the three parts as text first, then writes and links them. The workbook and content type
// parts are read and extended, so they have to be in the package by now. Relationships and content
// types are appended without a check for earlier ones, so a number is to be used once per package.
void PivotTable::writeInto(XlsxPackage& package, const std::string& sheetPart, int number) const {
  const std::string n = std::to_string(number);
  const std::string definitionPart = "xl/pivotCache/pivotCacheDefinition" + n + ".xml";
  const std::string recordsPart = "xl/pivotCache/pivotCacheRecords" + n + ".xml";
  const std::string tablePart = "xl/pivotTables/pivotTable" + n + ".xml";
  const auto& fields = cache_->fields;

  // The source block: the heading row and the records below it.
  const uint32_t lastRow = def_.firstRow + static_cast<uint32_t>(cache_->count);
  const uint32_t lastColumn = def_.firstColumn + static_cast<uint32_t>(fields.size()) - 1;
  const std::string ref = columnLetters(def_.firstColumn) + std::to_string(def_.firstRow + 1) + ":" +
                          columnLetters(lastColumn) + std::to_string(lastRow + 1);

  // ---- the cache: its definition and its records
  std::string def = kXmlHead;
  // The fixed rId1 refers to the records part. It holds because the definition's first
  // relationship, added near the end of this method, gets that id.
  def += "<pivotCacheDefinition xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" + kRel +
         "\" r:id=\"rId1\" refreshOnLoad=\"1\" createdVersion=\"3\" refreshedVersion=\"3\" minRefreshableVersion=\"3\" "
         "recordCount=\"" + std::to_string(cache_->count) + "\">";
  def += "<cacheSource type=\"worksheet\"><worksheetSource ref=\"" + ref + "\" sheet=\"" + xmlEscape(def_.sourceSheet) +
         "\"/></cacheSource>";
  def += "<cacheFields count=\"" + std::to_string(fields.size()) + "\">";
  for (const auto& f : fields) {
    def += "<cacheField name=\"" + xmlEscape(f.name) + "\" numFmtId=\"0\"><sharedItems";
    // Blanks are left out of the count: they have their own attribute and do not make a column
    // mixed.
    const int kinds = f.hasText + f.hasNumber + f.hasDate + f.hasLogical;
    // Some of these attributes are written only where they depart from the schema's default, such
    // as containsSemiMixedTypes, which is true when absent. A column of 3, 5 and 8 gets
    // containsSemiMixedTypes and containsString as 0, containsNumber and containsInteger as 1, and
    // the range 3 to 8.
    if (!f.hasText && !f.hasBlank && kinds) def += " containsSemiMixedTypes=\"0\"";
    if (f.hasDate && !f.hasText && !f.hasNumber && !f.hasLogical) def += " containsNonDate=\"0\"";
    if (f.hasDate) def += " containsDate=\"1\"";
    if (!f.hasText && kinds) def += " containsString=\"0\"";
    if (f.hasBlank) def += " containsBlank=\"1\"";
    if (kinds > 1) def += " containsMixedTypes=\"1\"";
    // The qualified name is needed because the parameter number hides the function.
    if (f.hasNumber) def += std::string(" containsNumber=\"1\"") + (f.integers ? " containsInteger=\"1\"" : "") +
                            " minValue=\"" + plat::number(f.minNumber) + "\" maxValue=\"" + plat::number(f.maxNumber) + "\"";
    if (f.hasDate) def += " minDate=\"" + f.minDate + "\" maxDate=\"" + f.maxDate + "\"";
    // Columns that are not row fields carry their values in the records, so only the summary is
    // written here.
    if (!f.shared) {
      def += "/></cacheField>";
      continue;
    }
    def += " count=\"" + std::to_string(f.items.size()) + "\">";
    for (const Entry& e : f.items) def += entryXml(e);
    def += "</sharedItems></cacheField>";
  }
  def += "</cacheFields></pivotCacheDefinition>";

  std::string records = kXmlHead;
  records += "<pivotCacheRecords xmlns=\"" + std::string(kMain) + "\" xmlns:r=\"" + kRel + "\" count=\"" +
             std::to_string(cache_->count) + "\">" + cache_->records + "</pivotCacheRecords>";

  // ---- the table
  // Each row field's items in the order shown, as positions of its shared items.
  std::map<uint32_t, std::vector<uint32_t>> order;      // field -> shared item per shown position
  std::map<uint32_t, std::vector<uint32_t>> positionOf;  // field -> shown position per shared item
  for (uint32_t rf : def_.rowFields) {
    const auto& items = fields[rf].items;
    // Here o and p are inverse lists. Items met as West, East, North sort to East, North, West: o
    // is 1, 2, 0 (which item stands at a place) and p is 2, 0, 1 (the place of an item).
    std::vector<uint32_t> o(items.size());
    for (uint32_t i = 0; i < o.size(); ++i) o[i] = i;
    std::stable_sort(o.begin(), o.end(), [&](uint32_t a, uint32_t b) { return shownBefore(items[a], items[b]); });
    std::vector<uint32_t> p(items.size());
    for (uint32_t i = 0; i < o.size(); ++i) p[o[i]] = i;
    order[rf] = std::move(o), positionOf[rf] = std::move(p);
  }
  // The rows of the table: every row field's items under the items of the fields outside it (each shown
  // once, the compact form), then the grand total.
  std::set<std::vector<uint32_t>> shown;
  // Translating the combinations into shown positions lets the set's own ordering put the table's
  // rows in display order, outer fields first.
  for (const auto& c : cache_->combinations) {
    std::vector<uint32_t> s;
    for (size_t l = 0; l < c.size(); ++l) s.push_back(positionOf[def_.rowFields[l]][c[l]]);
    shown.insert(std::move(s));
  }
  std::string rowItems;
  size_t rowCount = 0;
  const std::vector<uint32_t>* previous = nullptr;
  for (const auto& s : shown) {
    // Counts the outer levels shared with the row before, whose items are already shown.
    // Combinations (0,0), (0,1), (1,0) give two rows, then one, then two. Combinations differ and
    // have equal length, so at least one row is added for each.
    size_t same = 0;
    if (previous)
      while (same < s.size() && s[same] == (*previous)[same]) ++same;
    for (size_t l = same; l < s.size(); ++l, ++rowCount) {
      // The r attribute says how many leading items are taken over from the row above. It is left
      // out at 0, as is v on the next line, because 0 is the default of both.
      rowItems += l ? "<i r=\"" + std::to_string(l) + "\">" : std::string("<i>");
      rowItems += s[l] ? "<x v=\"" + std::to_string(s[l]) + "\"/>" : std::string("<x/>");
      rowItems += "</i>";
    }
    // The pointer stays good because the set is not changed during the loop.
    previous = &s;
  }
  rowItems += "<i t=\"grand\"><x/></i>";
  // With the grand total counted, rowCount is the table's height below its heading row: six rows
  // and one data field give the location A3:B9. Without records only the grand total remains.
  ++rowCount;

  const size_t nData = def_.dataFields.size();
  std::string table = kXmlHead;
  table += "<pivotTableDefinition xmlns=\"" + std::string(kMain) + "\" name=\"" + xmlEscape(def_.name) + "\" cacheId=\"" + n +
           "\" applyNumberFormats=\"0\" applyBorderFormats=\"0\" applyFontFormats=\"0\" applyPatternFormats=\"0\" "
           "applyAlignmentFormats=\"0\" applyWidthHeightFormats=\"1\" dataCaption=\"Values\" updatedVersion=\"3\" "
           "minRefreshableVersion=\"3\" useAutoFormatting=\"1\" itemPrintTitles=\"1\" createdVersion=\"3\" indent=\"0\" "
           "outline=\"1\" outlineData=\"1\">";
  // The table stands from A3, as the spreadsheet places a new one: a label column and a column per data field.
  table += "<location ref=\"A3:" + columnLetters(static_cast<uint32_t>(nData)) + std::to_string(3 + rowCount) +
           "\" firstHeaderRow=\"" + (nData > 1 ? "0" : "1") + "\" firstDataRow=\"1\" firstDataCol=\"1\"/>";
  table += "<pivotFields count=\"" + std::to_string(fields.size()) + "\">";
  for (uint32_t i = 0; i < fields.size(); ++i) {
    // A column can be a row field and a data field at once, and then gets both attributes.
    bool row = std::find(def_.rowFields.begin(), def_.rowFields.end(), i) != def_.rowFields.end();
    bool data = std::any_of(def_.dataFields.begin(), def_.dataFields.end(), [&](const auto& d) { return d.field == i; });
    table += "<pivotField";
    if (row) table += " axis=\"axisRow\"";
    if (data) table += " dataField=\"1\"";
    table += " showAll=\"0\"";
    if (!row) {
      table += "/>";
      continue;
    }
    const auto& o = order[i];
    // One more than the values, for the default item that stands for the field's subtotal.
    table += "><items count=\"" + std::to_string(o.size() + 1) + "\">";
    // Here x is an index into the cache's shared items, listed in display order. The x elements of
    // rowItems count places in this list instead, so the two numberings must not be swapped.
    for (uint32_t item : o) table += "<item x=\"" + std::to_string(item) + "\"/>";
    table += "<item t=\"default\"/></items></pivotField>";
  }
  table += "</pivotFields>";
  table += "<rowFields count=\"" + std::to_string(def_.rowFields.size()) + "\">";
  for (uint32_t rf : def_.rowFields) table += "<field x=\"" + std::to_string(rf) + "\"/>";
  table += "</rowFields>";
  table += "<rowItems count=\"" + std::to_string(rowCount) + "\">" + rowItems + "</rowItems>";
  if (nData > 1) table += "<colFields count=\"1\"><field x=\"-2\"/></colFields>";  // the data fields side by side
  table += "<colItems count=\"" + std::to_string(nData) + "\">";
  if (nData == 1) table += "<i/>";
  // One item per data field, with the zero defaults left out of the first: two fields give an
  // empty x, then i and v of 1.
  for (size_t d = 0; nData > 1 && d < nData; ++d)
    table += d ? "<i i=\"" + std::to_string(d) + "\"><x v=\"" + std::to_string(d) + "\"/></i>" : std::string("<i><x/></i>");
  table += "</colItems>";
  table += "<dataFields count=\"" + std::to_string(nData) + "\">";
  for (const auto& d : def_.dataFields) {
    // The default caption uses the cache's unique name, not the raw heading, so sums over two
    // columns headed Amount become "Sum of Amount" and "Sum of Amount2".
    std::string caption = d.caption.empty() ? defaultPivotCaption(d.function, fields[d.field].name) : d.caption;
    table += "<dataField name=\"" + xmlEscape(caption) + "\" fld=\"" + std::to_string(d.field) + "\" subtotal=\"" +
             functionName(d.function) + "\" baseField=\"0\" baseItem=\"0\"/>";
  }
  table += "</dataFields>";
  table += "<pivotTableStyleInfo name=\"PivotStyleLight16\" showRowHeaders=\"1\" showColHeaders=\"1\" "
           "showRowStripes=\"0\" showColStripes=\"0\" showLastColumn=\"1\"/>";
  table += "</pivotTableDefinition>";

  package.write(definitionPart, std::move(def));
  package.write(recordsPart, std::move(records));
  package.write(tablePart, std::move(table));
  // Has to be the first relationship of the definition part, so that it gets the rId1 written into
  // that part above.
  addRelationship(package, definitionPart, "pivotCacheRecords", "pivotCacheRecords" + n + ".xml");
  addRelationship(package, tablePart, "pivotCacheDefinition", "../pivotCache/pivotCacheDefinition" + n + ".xml");
  addRelationship(package, sheetPart, "pivotTable", "../pivotTables/pivotTable" + n + ".xml");
  // The workbook lies one folder above the cache, hence no leading dots in this target. The id
  // returned is what the workbook's cache list refers to, so this comes before addPivotCache.
  std::string id = addRelationship(package, "xl/workbook.xml", "pivotCacheDefinition", "pivotCache/pivotCacheDefinition" + n + ".xml");
  addPivotCache(package, number, id);
  addContentType(package, definitionPart, "pivotCacheDefinition");
  addContentType(package, recordsPart, "pivotCacheRecords");
  addContentType(package, tablePart, "pivotTable");
}

}  // namespace plat
