/*
 * Maps one row of the data item table to the properties of an odataitem and back, driven by the
 * list in columns(). Init reads the current row through readRecord and keeps a copy of its fields;
 * update() checks the properties, finds or appends the row, locks it, compares a stored row with
 * that copy and writes through writeRecord. Some properties live as tagged blocks inside the memo
 * ivc_misc2. usedtest() scans the request table for the item's name, which decides whether a
 * stored item may be renamed. getProperty, setProperty and callMethod give access to all this by
 * name.
 */
#include "model/odataitem.h"

#include <algorithm>

#include "model/classes.h"
#include "model/codes.h"
#include "model/keepselection.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/xml/cursorxml.h"
#include "shell/netuse.h"

namespace model {

namespace {

RecordClass<odataitem> registerDataItem("odataitem");
PlainClass<namelist> registerNameList("namelist");

constexpr const char* kItemAlias = "_VXITEMS";
constexpr const char* kRequestAlias = "_VXREQS";
constexpr const char* kEmailLine = "EMAIL DATA ITEM";
constexpr const char* kCrLf = "\r\n";

rt::Value t(const char* s) {
  return rt::Value::text(s);
}
rt::Value b(bool v) {
  return rt::Value::logical(v);
}

// How a property goes between its field and the object.
enum class Rule {
  Plain,       // as stored, as is
  ReadOnly,    // as stored, not written
  Name,        // as stored, written only when the update's code is 0
  TypeName,    // type letter <-> type name
  Access,      // "S..." -> "System", else "User"
  HeadJust,    // L/C/R <-> Left/Center/Right
  Filter,      // 1,Y / 2,N / else <-> Yes / No / Only
  Metrics,     // 1 <-> Inches, else Centimetres
  Sample,      // as stored, the sample rules on reading
  PostQuery,   // read when the table has the field, written only when rdi_ptrans is a memo
  Mac,         // not read, written when the table still has the field
};

// start serves twice: the constructor gives it to the property, and writeRecord writes it when the
// property cannot be found.
struct Column {
  const char* property;
  const char* field;
  Rule rule;
  rt::Value start;
};

// A function-local static is built on the first call, so the list is ready whenever an item is
// made. A plain stored property needs only an entry here, as the constructor, readRecord and
// writeRecord all loop over the list.
const std::vector<Column>& columns() {
  static const std::vector<Column> list = {
      {"DataItemName", "rdi_name", Rule::Name, t("New Data Item")},
      {"DBCXID", "iid", Rule::Plain, numberValue(0)},
      {"Description", "rdi_desc", Rule::Plain, t("")},
      {"Alias1", "rdi_alias1", Rule::Plain, t("")},
      {"Alias2", "rdi_alias2", Rule::Plain, t("")},
      {"Access", "rdi_sysusr", Rule::Access, t("System")},
      {"File1", "rdi_file1", Rule::Plain, t("")},
      {"File2", "rdi_file2", Rule::Plain, t("")},
      {"ReportExpression", "rdi_rptexp", Rule::Plain, t("")},
      {"ReportWidth", "rdi_rptwid", Rule::Plain, numberValue(12)},
      {"DataWidth", "rdi_datwid", Rule::Plain, numberValue(12)},
      {"DataDecimal", "rdi_dec", Rule::Plain, numberValue(0)},
      {"FieldName", "rdi_fldnam", Rule::Name, t("")},
      {"FieldType", "rdi_fldtyp", Rule::TypeName, t("Character")},
      {"LayoutExpression", "rdi_frxexp", Rule::Plain, t("")},
      {"LayoutWhen", "rdi_frxwhn", Rule::Plain, t("")},
      {"Line2", "rdi_line2", Rule::Plain, b(false)},
      {"WindowsFont", "rdi_winfn2", Rule::Plain, t("")},
      {"WindowsSize", "rdi_winsz2", Rule::Plain, numberValue(0)},
      {"WindowsStyle", "rdi_winst2", Rule::Plain, t("")},
      {"MacFont", "rdi_macfn2", Rule::Mac, t("")},
      {"MacSize", "rdi_macsz2", Rule::Mac, numberValue(0)},
      {"MacStyle", "rdi_macst2", Rule::Mac, t("")},
      {"SubTotal", "rdi_subtot", Rule::Plain, t("N")},
      {"SummaryName", "rdi_sumnam", Rule::Plain, t("")},
      {"SummaryExpression", "rdi_sumexp", Rule::Plain, t("")},
      {"SummaryLabel", "rdi_sumlbl", Rule::Plain, t("")},
      {"SummaryInitialValue", "rdi_sumini", Rule::Plain, t("")},
      {"SummaryRelease", "rdi_sumrel", Rule::Plain, b(false)},
      {"SummaryCalculation", "rdi_sumcal", Rule::Plain, numberValue(0)},
      {"Header1", "rdi_hdr1", Rule::Plain, t("")},
      {"Header2", "rdi_hdr2", Rule::Plain, t("")},
      {"HeaderJustification", "rdi_hdjust", Rule::HeadJust, t("Left")},
      {"Filter", "rdi_filter", Rule::Filter, t("Yes")},
      {"FilterPicture", "rdi_inpict", Rule::Plain, t("")},
      {"FilterValid", "rdi_valid", Rule::Plain, t("")},
      {"FilterValidation", "rdi_fltval", Rule::ReadOnly, b(true)},
      {"rdi_fltval", "rdi_fltval", Rule::ReadOnly, b(false)},
      {"FilterWhen", "rdi_when", Rule::Plain, t("")},
      {"FilterWhere", "rdi_whrexp", Rule::Plain, t("")},
      {"AdditionalWhere", "rdi_add2wh", Rule::Plain, t("")},
      {"FilterOptimized", "rdi_optimz", Rule::Plain, b(true)},
      {"FilterTag", "rdi_tag", Rule::Plain, t("")},
      {"FilterConcat", "rdi_concat", Rule::Plain, b(false)},
      {"FilterSubQuery", "rdi_subqry", Rule::Plain, b(false)},
      {"FilterTransform", "rdi_transf", Rule::Plain, t("")},
      {"ItemPicture", "rdi_otpict", Rule::Plain, t("")},
      {"FilterFormat", "rdi_inform", Rule::ReadOnly, t("")},
      {"Sample", "rdi_sample", Rule::Sample, t("")},
      {"SortExpression", "rdi_srtexp", Rule::Plain, t("")},
      {"SortDataType", "rdi_srttyp", Rule::TypeName, t("Character")},
      {"SortDataWidth", "rdi_srtwid", Rule::ReadOnly, numberValue(0)},
      {"SortPrefix", "rdi_srtprf", Rule::Plain, t("")},
      {"MultiUseTable", "rdi_subfil", Rule::Plain, b(false)},
      {"UDF", "rdi_udf", Rule::Plain, b(false)},
      {"Aggregate", "rdi_aggreg", Rule::Plain, b(false)},
      {"AllowEmpty", "rdi_empty", Rule::Plain, b(true)},
      {"DefaultValue", "rdi_dftval", Rule::Plain, b(false)},
      {"FilterValidateList", "rdi_vallst", Rule::Plain, b(false)},
      {"CrossTabAxis", "rdi_xtaxis", Rule::Plain, b(true)},
      {"CrossTabCalculation", "rdi_xtcalc", Rule::Plain, b(false)},
      {"CrossTabSample", "rdi_xtsamp", Rule::Plain, b(true)},
      {"Views", "rdi_views", Rule::Plain, t("")},
      {"Misc", "rdi_misc", Rule::Plain, t("")},
      {"SummaryLocation", "rdi_sumloc", Rule::Plain, numberValue(0)},
      {"SummaryWidth", "rdi_sumwid", Rule::Plain, numberValue(0)},
      {"SummaryPicture", "rdi_sumpic", Rule::Plain, t("")},
      {"SummaryWeight", "rdi_sumwgt", Rule::Plain, t("")},
      {"IsBitmap", "rdi_isbmp", Rule::Plain, b(false)},
      {"BitmapHeight", "rdi_frameh", Rule::Plain, numberValue(0)},
      {"BitmapWidth", "rdi_framew", Rule::Plain, numberValue(0)},
      {"BitmapMetrics", "rdi_incm", Rule::Metrics, t("Centimetres")},
      {"BitmapFit", "rdi_fitbmp", Rule::Plain, numberValue(0)},
      {"ItemComment", "rdi_commen", Rule::Plain, t("")},
      {"System", "rdi_system", Rule::Plain, t("")},
      {"NRTField", "rdi_nrt", Rule::Plain, b(false)},
      {"AllowNulls", "rdi_nullok", Rule::Plain, b(false)},
      {"CommentField", "rdi_cmtfld", Rule::Plain, t("")},
      {"CommentLabel", "rdi_cmtlbl", Rule::Plain, t("")},
      {"CommentCalculation", "rdi_cmtcal", Rule::Plain, t("")},
      {"TrimSpaces", "rdi_sptrim", Rule::ReadOnly, b(false)},
      {"PostQueryTransform", "rdi_ptrans", Rule::PostQuery, t("")},
      {"PostQueryScript", "rdi_pscrpt", Rule::PostQuery, t("")},
      {"FilterControl", "rdi_contrl", Rule::Plain, t("")},
      {"FilterControlAdder", "rdi_ctladr", Rule::Plain, t("")},
      {"FilterProperties", "rdi_cprops", Rule::Plain, t("")},
      {"DataGroup", "rdi_group", Rule::Plain, t("")},
  };
  return list;
}

// The blocks of ivc_misc2 the object reads and rewrites.
constexpr const char* kBlockTags[] = {"FilterValidValues", "FilterValidScript", "FilterButtonScript"};
// Kept apart from kBlockTags because this block is generated from the associated_ list instead of
// being copied from a text property.
constexpr const char* kAssociatedTag = "AssociatedItems";
// The block that names the user who made a user item; items stored before it was kept have none.
constexpr const char* kCreatorTag = "Creator";

// The font flags and their letters in WindowsStyle.
constexpr std::pair<const char*, char> kFontFlags[] = {
    {"FontBold", 'B'}, {"FontItalic", 'I'}, {"FontStrikeThru", '-'}, {"FontUnderline", 'U'}};

const std::pair<const char*, const char*> kTypeNames[] = {
    {"D", "Date"}, {"C", "Character"}, {"M", "Memo"}, {"N", "Number"}, {"L", "Logical"}};

bool hasField(const rt::WorkArea& area, std::string_view name) {
  for (const auto& f : area.table().fields())
    if (sameName(f.name, name)) return true;
  return false;
}
const rt::FieldDef* fieldDef(const rt::WorkArea& area, std::string_view name) {
  for (const auto& f : area.table().fields())
    if (sameName(f.name, name)) return &f;
  return nullptr;
}

std::string valueText(const rt::Value& v) {
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}

// The first block of a tag, with its tags, as it stands in the memo; empty when there is none.
std::string storedBlock(const std::string& memo, const std::string& tag) {
  std::string open = "<" + tag + ">", close = "</" + tag + ">";
  size_t start = memo.find(open);
  if (start == std::string::npos) return {};
  size_t end = memo.find(close, start + open.size());
  if (end == std::string::npos) return {};
  return memo.substr(start, end + close.size() - start);
}
std::string blockText(const std::string& memo, const std::string& tag) {
  std::string block = storedBlock(memo, tag);
  if (block.empty()) return {};
  // For a tag of n letters the opening tag has n + 2 characters and the closing one n + 3, hence
  // 2n + 5. With "Creator" (n = 7) around "ann" the block has 22 characters, so 22 - 19 = 3 are
  // taken from position 9.
  return block.substr(tag.size() + 2, block.size() - (2 * tag.size() + 5));
}
void replaceAll(std::string& s, const std::string& what, const std::string& with) {
  // An empty search text would be found at every position and the loop would not end. Searching on
  // from behind the inserted text keeps a replacement that contains the search text from being
  // replaced again.
  if (what.empty()) return;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
}

// A name as the usage and duplicate tests compare it: trailing and leading blanks off, any letter case.
std::string nameKey(std::string_view s) {
  return rt::chars::upper(rt::chars::trim(s));
}

rt::ObjectRef objectOf(const rt::ObjectRef& owner, std::string_view property) {
  rt::Value v;
  if (!owner || !owner->getProperty(property, v) || v.type() != rt::Type::Object) return nullptr;
  return v.asObject();
}

// The families of a request row that the usage test reads, restored into the current frame with every
// visible value of the family hidden first, so the caller's values stay as they are.
void restorePrivately(rt::Names& names, const std::string& family, const rt::Value& memo) {
  // Hiding comes before the test for an empty memo: without it usedtest would find the caller's
  // own counts and keys for a request that stores none.
  for (const std::string& n : names.visible(family)) names.declarePrivate(n);
  std::string text = valueText(memo);
  if (text.empty()) return;
  try {
    names.restoreGroup(text);
  } catch (const rt::Error&) {
    // A damaged group says nothing about what the request uses.
  }
}

// i counts from 1. A plain variable answers as an array of one element. For a two-dimensional
// array i is the row and its first column is answered: with 3 columns, i = 2 gives items()[3].
const rt::Value* element(const rt::Names& names, const std::string& array, size_t i) {
  const rt::Variable* v = names.find(array);
  if (!v) return nullptr;
  if (!v->isArray()) return i == 1 ? &v->value : nullptr;
  if (i == 0 || i > v->array->items().size()) return nullptr;
  const size_t cols = std::max<size_t>(1, v->array->cols());
  return &v->array->items()[(i - 1) * cols];
}

// A missing, array, non-numeric, zero or negative count gives 0, so the loops in usedtest do not
// run.
size_t countOf(const rt::Names& names, const std::string& name) {
  const rt::Variable* v = names.find(name);
  if (!v || v->isArray() || !v->value.isNumeric()) return 0;
  return v->value.asNumber() > 0 ? static_cast<size_t>(v->value.asNumber()) : 0;
}

// Blank keys are ruled out first, so an item without a name does not match the empty slots of a
// request.
bool keyMatches(const rt::Value* v, const std::string& wanted) {
  return v && v->isText() && !v->isNull() && !rt::chars::trim(v->asString()).empty() &&
         nameKey(v->asString()) == wanted;
}

}  // namespace

// ---------------------------------------------------------------------------------------------- namelist

bool namelist::getProperty(std::string_view name, rt::Value& out) const {
  if (isName(name, "Count")) {
    out = numberValue(static_cast<double>(entries_.size()));
    return true;
  }
  return DynamicObject::getProperty(name, out);
}

bool namelist::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "Add")) {
    Add(textArg(args, 0), textArg(args, 1));
    result = b(true);
  } else if (isName(name, "Item") || isName(name, "GetKey")) {
    const rt::Value& a = argAt(args, 0);
    result = t("");
    const Entry* found = nullptr;
    if (a.isNumeric()) {
      double n = a.asNumber();
      if (n >= 1 && n <= static_cast<double>(entries_.size())) found = &entries_[static_cast<size_t>(n) - 1];
    } else if (a.isText()) {
      for (const Entry& e : entries_)
        if (!e.key.empty() && sameName(e.key, a.asString())) found = &e;
    }
    if (found) result = rt::Value::text(isName(name, "Item") ? found->name : found->key);
  } else if (isName(name, "Remove")) {
    double n = numberArg(args, 0);
    bool ok = n >= 1 && n <= static_cast<double>(entries_.size());
    if (ok) entries_.erase(entries_.begin() + static_cast<long>(n) - 1);
    result = b(ok);
  } else {
    return false;
  }
  return true;
}

// --------------------------------------------------------------------------------------------- odataitem

odataitem::odataitem() : associated_(std::make_shared<namelist>()) {
  // Adds the properties before any record is read, because DynamicObject::setProperty refuses a
  // name that was never added. FilterValues starts from "C" to agree with the starting FieldType,
  // "Character".
  setAlias(kItemAlias);
  for (const Column& c : columns()) addProperty(c.property, c.start);
  addProperty("Justification", t(""));
  addProperty("EmailItem", b(false));
  for (const char* tag : kBlockTags) addProperty(tag, t(""));
  addProperty("ExcelFormula", t(""));
  addProperty("FontName", t("Arial"));
  addProperty("FontSize", numberValue(8));
  addProperty("FontStyle", t(""));
  addProperty("FontColor", t(""));
  addProperty("FilterValues", rt::Value::text(setfilters("C")));
  addProperty("Creator", t(""));
}

// text, number and flag read the stored value directly and skip the substitutions in getProperty,
// so a blank SummaryLabel stays blank here instead of reading "Total".
std::string odataitem::text(std::string_view property) const {
  const rt::Value* v = findAdded(property);
  return v ? valueText(*v) : std::string();
}
double odataitem::number(std::string_view property) const {
  const rt::Value* v = findAdded(property);
  return v && v->isNumeric() && !v->isNull() ? v->asNumber() : 0;
}
bool odataitem::flag(std::string_view property) const {
  const rt::Value* v = findAdded(property);
  return v && v->type() == rt::Type::Logical && !v->isNull() && v->asLogical();
}

// A direction starting with INIT, in any letter case, turns letters into names; anything else
// turns names into letters. The value itself must match exactly: "N" gives "Number", while "T" is
// not listed and stays "T".
std::string odataitem::cnvttype(const std::string& value, const std::string& direction) {
  bool toName = beginsWith(rt::chars::upper(direction), "INIT");
  for (const auto& [letter, name] : kTypeNames) {
    if (toName && value == letter) return name;
    if (!toName && value == name) return letter;
  }
  return value;
}

// Only the first letter counts, so both "D" and "Date" give the date list. An empty or unlisted
// type gets the two plain text comparisons.
std::string odataitem::setfilters(const std::string& type) {
  std::string letter = rt::chars::upper(rt::chars::trim(type)).substr(0, 1);
  if (letter == "D" || letter == "T")
    return "Equal to,Before,On or Before,On or After,After,Between,In the List:,Empty,Null";
  if (letter == "N" || letter == "Y" || letter == "I")
    return "Equal to,Less Than,Less or = to,More or = to,More Than,Between,In the List:,Zero,Null";
  if (letter == "L") return "Yes,No";
  if (letter == "M" || letter == "C")
    return "Like,Exactly Like,Before,Before or =,= or After,After,Between,In the List:,Contain,Blank,Null";
  return "Like,Exactly Like";
}

// Reads the selected work area, not the item table by name, so the item table must be selected and
// on its row first. Init does this before readRecord, which calls here for each block.
std::string odataitem::getmiscval(const std::string& tag) {
  rt::WorkArea& area = rt::session().current();
  if (!area.used() || area.eof() || !hasField(area, "ivc_misc2")) return {};
  return blockText(valueText(area.get("ivc_misc2")), tag);
}

// Adding resets just the name, the filter, the tagged blocks, the creator, the associated items
// and the post-query texts; the other properties keep what they held. Otherwise the row on which
// the item table stands is read.
void odataitem::Init(bool adding, const rt::ObjectRef& app) {
  setKelvane(app);
  lBeenUsed = false;
  usedIn_.clear();
  aUsedIn_.clear();
  associated_->Clear();
  // readRecord leaves a property alone when the table lacks its field, so without this reset the
  // post-query texts of a previously read item would remain.
  addProperty("PostQueryTransform", t(""));
  addProperty("PostQueryScript", t(""));
  setAdding(adding);
  setRec(0);
  if (adding) {
    addProperty("DataItemName", t("New Data Item"));
    addProperty("Filter", t("Yes"));
    for (const char* tag : kBlockTags) addProperty(tag, t(""));
    addProperty("Creator", t(""));
    return;
  }
  rt::WorkArea* area = itemArea();
  if (!area) return;
  rt::session().select(area->number());
  if (area->eof()) return;
  setRec(area->recno());
  if (const rt::FieldDef* f = fieldDef(*area, "rdi_name")) dataitemlength = f->width;
  readRecord(*area);
  keepLoaded(*area);
}

void odataitem::keepLoaded(const rt::WorkArea& area) {
  loaded_.clear();
  for (int f = 0, n = area.table().fieldCount(); f < n; ++f) loaded_.push_back(area.get(f));
}

// Compares the fields with the copy from keepLoaded. No copy means nothing to compare and counts
// as unchanged; a different number of fields counts as a change.
bool odataitem::changedSinceLoaded(const rt::WorkArea& area) const {
  if (loaded_.empty()) return false;
  const int n = area.table().fieldCount();
  if (static_cast<size_t>(n) != loaded_.size()) return true;
  for (int f = 0; f < n; ++f)
    if (!area.get(f).identical(loaded_[static_cast<size_t>(f)])) return true;
  return false;
}

void odataitem::readRecord(rt::WorkArea& area) {
  for (const Column& c : columns()) {
    // A field the table lacks leaves its property as it was, so tables with fewer fields can still
    // be read.
    if (c.rule == Rule::Mac || !hasField(area, c.field)) continue;
    rt::Value v = area.get(c.field);
    std::string s = valueText(v);
    switch (c.rule) {
      case Rule::TypeName: v = rt::Value::text(cnvttype(trimmedRight(s), "INIT")); break;
      case Rule::Access: v = t(beginsWith(s, "S") ? "System" : "User"); break;
      case Rule::HeadJust: v = t(s == "L" ? "Left" : s == "C" ? "Center" : "Right"); break;
      case Rule::Filter:
        // Whatever is not recognised becomes "Only", a blank field included. writeRecord stores Y,
        // N or O, so a row holding "1" reads as "Yes" and is saved as "Y".
        v = t(s == "1" || s == "Y" ? "Yes" : s == "2" || s == "N" ? "No" : "Only");
        break;
      case Rule::Metrics: v = t(v.isNumeric() && v.asNumber() == 1 ? "Inches" : "Centimetres"); break;
      default: break;
    }
    addProperty(c.property, v);
  }
  // Font properties and flags follow the stored Windows font.
  addProperty("FontName", rt::Value::text(text("WindowsFont")));
  addProperty("FontSize", numberValue(number("WindowsSize")));

  // The sample placeholder is replaced by a text that fits the item's report width.
  std::string letter = hasField(area, "rdi_fldtyp") ? trimmedRight(valueText(area.get("rdi_fldtyp"))) : "C";
  std::string type = text("FieldType");
  std::string sample = text("Sample");
  // Kept before the display substitutions below, which overwrite the Sample property.
  storedSample_ = trimmedRight(sample);
  if (sample.empty() && beginsWith(type, "L")) sample = "Yes";
  if (beginsWith(sample, "XXXXXX")) {
    double width = number("ReportWidth");
    // The first two texts are 19 and 9 characters long, so the longest that fits is chosen, with
    // "N/A" as the last resort: width 12 gives "No Sample", width 8 gives "N/A".
    sample = width >= 19 ? "No Sample Available" : width >= 9 ? "No Sample" : "N/A";
  } else if (sample.empty() && beginsWith(type, "N")) {
    sample = "0";
  }
  addProperty("Sample", rt::Value::text(sample));

  if (hasField(area, "rdi_just")) {
    std::string j = trimmedRight(valueText(area.get("rdi_just")));
    // L, C and R are taken as stored; any other value falls back on the type letter, right for
    // numbers and left for the rest. "X" below marks a table without the field.
    const char* word = j == "L" ? "Left" : j == "C" ? "Center" : j == "R" ? "Right" : letter == "N" ? "Right" : "Left";
    addProperty("Justification", t(word));
  } else {
    addProperty("Justification", t("X"));
  }
  addProperty("EmailItem", b(hasField(area, "ivc_misc1") &&
                             valueText(area.get("ivc_misc1")).find(kEmailLine) != std::string::npos));
  addProperty("FilterValues", rt::Value::text(setfilters(letter)));
  for (const char* tag : kBlockTags) addProperty(tag, rt::Value::text(getmiscval(tag)));
  // Not one of kBlockTags, so blocksToStore neither removes nor rewrites this block and it
  // survives a save as stored.
  addProperty("ExcelFormula", rt::Value::text(getmiscval("ExcelFormula")));
  addProperty("Creator", rt::Value::text(std::string(rt::chars::trim(getmiscval(kCreatorTag)))));
  fillassociateditems();
}

// Rebuilds the list from the XML in the memo block and answers that XML. The list is emptied
// first, so a missing or damaged block, or rows without an rdi_name column, leave it empty.
std::string odataitem::fillassociateditems() {
  associated_->Clear();
  std::string xml;
  {
    KeepSelection keep;
    rt::WorkArea* area = itemArea();
    if (!area || area->eof() || !hasField(*area, "ivc_misc2")) return {};
    xml = blockText(valueText(area->get("ivc_misc2")), kAssociatedTag);
  }
  if (xml.empty()) return {};
  try {
    rt::ResultSet rows = rt::xmlToCursor(xml);
    int name = rows.columnIndex("rdi_name"), key = rows.columnIndex("rdi_fldnam");
    if (name < 0) return xml;
    for (const auto& row : rows.rows) {
      std::string n(rt::chars::trim(valueText(row[static_cast<size_t>(name)])));
      std::string k = key < 0 ? std::string() : std::string(rt::chars::trim(valueText(row[static_cast<size_t>(key)])));
      associated_->Add(n, k);
    }
  } catch (const rt::Error&) {
    // A damaged block leaves the item without associated items.
  }
  return xml;
}

std::string odataitem::getassociateditems() const {
  rt::ResultSet rs;
  // fillassociateditems looks these two column names up when it reads the block back, so both
  // places must change together.
  rs.columns = {{"rdi_name", 'C', 50, 0, false}, {"rdi_fldnam", 'C', 50, 0, false}};
  for (const auto& e : associated_->entries()) rs.rows.push_back({rt::Value::text(e.name), rt::Value::text(e.key)});
  rt::XmlWriteOptions o;
  o.schema = true;
  o.row = "associateditem";
  o.root = "associateditems";
  return rt::cursorToXml(rs, "associateditems", o);
}

// An empty expression passes. A failing one puts its text in cMessage; update() calls this for
// that message and saves whatever the answer.
bool odataitem::verify() {
  std::string expr = text("ReportExpression");
  if (rt::chars::trim(expr).empty()) return true;
  try {
    rt::PureScope pure;
    (void)rt::evaluatePure(expr);
  } catch (const rt::Error&) {
    cMessage = "Could not validate expression " + expr;
    return false;
  }
  return true;
}

// Counts the requests that use the item, not the uses: each request adds at most one to the count
// and to both lists. An empty argument means the object's own name.
int odataitem::usedtest(const std::string& nameArg) {
  usedIn_.clear();
  aUsedIn_.clear();
  rt::Session& s = rt::session();
  rt::WorkArea* reqs = s.find(kRequestAlias);
  if (!reqs || !reqs->used()) return 0;
  const std::string wanted = nameKey(nameArg.empty() ? text("DataItemName") : nameArg);
  KeepSelection keep;
  s.select(reqs->number());
  try {
    reqs->setOrder("rq_name");
  } catch (const rt::Error&) {
    // A table without the name order is read in record order.
  }
  rt::Names& names = rt::current().names();
  int count = 0;
  bool any = false;
  for (reqs->goTop(); !reqs->eof(); reqs->skip(1)) {
    if (!reqs->visible()) continue;
    any = true;
    // A new frame for each request, since restorePrivately declares its names in the current one;
    // the values of one request must not be seen by the next.
    auto frame = names.pushFrame();
    bool hit = false;
    restorePrivately(names, "fld_*", reqs->get("rq_fldvars"));
    for (size_t i = 1, n = countOf(names, "fld_cnt"); i <= n && !hit; ++i)
      hit = keyMatches(element(names, "fld_key", i), wanted);
    if (!hit) {
      restorePrivately(names, "srt_*", reqs->get("rq_srtvars"));
      for (size_t i = 1, n = countOf(names, "srt_cnt"); i <= n && !hit; ++i)
        hit = keyMatches(element(names, "srt_key", i), wanted);
    }
    if (!hit) {
      restorePrivately(names, "flt_*", reqs->get("rq_fltvars"));
      for (size_t i = 1, n = countOf(names, "flt_cnt"); i <= n && !hit; ++i) {
        // When flt_vop says "Data_Item", flt_val is compared as a name too, so an item used only
        // as a filter's comparison value still counts.
        const rt::Value* op = element(names, "flt_vop", i);
        hit = keyMatches(element(names, "flt_key", i), wanted) ||
              (op && op->isText() && trimmedRight(op->asString()) == "Data_Item" &&
               keyMatches(element(names, "flt_val", i), wanted));
      }
    }
    if (hit) {
      ++count;
      std::string rq(rt::chars::trim(valueText(reqs->get("rq_name"))));
      usedIn_.push_back(rq + " - " + std::string(rt::chars::trim(valueText(reqs->get("rq_desc")))));
      aUsedIn_.push_back(rq);
    }
  }
  // With no visible request lBeenUsed is not set here, so UsedIn on a freshly read item scans
  // again at the next call.
  if (!any) return 0;
  usedCount_ = count;
  lBeenUsed = true;
  return count;
}

// Wraps usedtest so that the caller's area and row and the selected request come back afterwards,
// because the scan moves through the request table.
bool odataitem::used(const std::string& name) {
  rt::Session& s = rt::session();
  rt::WorkArea* reqs = s.find(kRequestAlias);
  if (reqs && reqs->used() && reqs->table().recordCount() == 0) return false;
  rt::WorkArea& caller = s.current();
  const uint32_t callerRec = caller.used() && !caller.eof() ? caller.recno() : 0;
  const int callerArea = caller.number();
  rt::ObjectRef requests = objectOf(oKelvane(), "Requests");
  rt::Value key;
  // Taken before the scan; afterwards Find selects this key again, and the first request is
  // selected when it is not found.
  if (requests) requests->callMethod("SelectedKey", {}, key);
  int count = usedtest(name);
  if (requests) {
    rt::Value found = b(false), ignored;
    if (key.isText() && !key.isNull()) requests->callMethod("Find", {key}, found);
    if (found.type() != rt::Type::Logical || !found.asLogical())
      requests->callMethod("SetIndex", {numberValue(1)}, ignored);
  }
  s.select(callerArea);
  if (callerRec > 0 && s.current().used() && callerRec <= s.current().table().recordCount())
    s.current().goTo(callerRec);
  return count > 0;
}

// Scans on the first call and then answers from the kept list until Init clears lBeenUsed. index
// counts from 1, and one outside the list gives empty text.
std::string odataitem::UsedIn(size_t index) {
  if (!lBeenUsed) usedtest();
  return index >= 1 && index <= usedIn_.size() ? usedIn_[index - 1] : std::string();
}
std::string odataitem::aUsedIn(size_t index) {
  if (!lBeenUsed) usedtest();
  return index >= 1 && index <= aUsedIn_.size() ? aUsedIn_[index - 1] : std::string();
}

// A blank style name means "Presentation"; an unknown one falls back on the first style, and with
// no style at all the defaults of rt::Font apply.
int odataitem::getestimatedstylewidth(const std::string& styleArg) {
  std::string name = rt::chars::trim(styleArg).empty() ? "Presentation" : styleArg;
  rt::Font font;
  if (rt::ObjectRef styles = objectOf(oKelvane(), "Styles")) {
    rt::Value style;
    styles->callMethod("Items", {rt::Value::text(name)}, style);
    if (style.type() != rt::Type::Object || !style.asObject()) styles->callMethod("Items", {numberValue(1)}, style);
    if (style.type() == rt::Type::Object && style.asObject()) {
      rt::Value face, size, st;
      if (style.asObject()->getProperty("DetailFont", face) && face.isText()) font.face = trimmedRight(face.asString());
      if (style.asObject()->getProperty("DetailSize", size) && size.isNumeric()) font.size = size.asNumber();
      if (style.asObject()->getProperty("DetailStyle", st) && st.isText()) font.style = trimmedRight(st.asString());
    }
  }
  rt::Runtime& run = rt::current();
  int average = run.hasHost() ? run.host().averageCharWidth(font) : rt::fixedTableAverageCharWidth(font);
  // Ten characters are added to the report width: a width of 12 with an average of 7 gives (12 +
  // 10) * 7 = 154. A fraction is cut.
  return static_cast<int>((number("ReportWidth") + 10) * average);
}

// Takes the known blocks out of the stored memo and appends them afresh, so other text in it is
// kept but ends up in front of them.
std::string odataitem::blocksToStore(const std::string& stored) const {
  std::string memo = stored;
  for (const char* tag : {kBlockTags[0], kBlockTags[1], kBlockTags[2], kAssociatedTag, kCreatorTag}) {
    std::string block = storedBlock(memo, tag);
    if (block.empty()) continue;
    // The line end written after a block goes with it, so saving again does not add empty lines.
    replaceAll(memo, block + kCrLf, "");
    // Catches a block without a line end behind it, such as the last one in the memo.
    replaceAll(memo, block, "");
  }
  for (const char* tag : kBlockTags)
    memo += std::string("<") + tag + ">" + text(tag) + "</" + tag + ">" + kCrLf;
  memo += std::string("<") + kAssociatedTag + ">" + getassociateditems() + "</" + kAssociatedTag + ">";
  if (const std::string creator(rt::chars::trim(text("Creator"))); !creator.empty())
    memo += std::string(kCrLf) + "<" + kCreatorTag + ">" + creator + "</" + kCreatorTag + ">";
  return memo;
}

void odataitem::writeRecord(rt::WorkArea& area, bool withName) {
  // The type of rdi_ptrans governs both post-query properties: when it is missing or not a memo,
  // PostQueryScript is not written either.
  const bool memoPostQuery = [&] {
    const rt::FieldDef* f = fieldDef(area, "rdi_ptrans");
    return f && f->type == 'M';
  }();
  std::vector<std::pair<int, rt::Value>> values;
  for (const Column& c : columns()) {
    if (c.rule == Rule::ReadOnly || !hasField(area, c.field)) continue;
    // Skips rdi_name and rdi_fldnam together, so a refused rename leaves both as stored while the
    // other fields are saved.
    if (c.rule == Rule::Name && !withName) continue;
    if (c.rule == Rule::PostQuery && !memoPostQuery) continue;
    const rt::Value* v = findAdded(c.property);
    rt::Value out = v ? *v : c.start;
    std::string s = valueText(out);
    switch (c.rule) {
      case Rule::TypeName: out = rt::Value::text(cnvttype(s, "UPDATE")); break;
      case Rule::Access: out = rt::Value::text(s); break;
      case Rule::HeadJust: out = t(beginsWith(s, "Left") ? "L" : beginsWith(s, "C") ? "C" : "R"); break;
      case Rule::Filter: out = t(beginsWith(s, "Yes") ? "Y" : beginsWith(s, "Only") ? "O" : "N"); break;
      case Rule::Metrics: out = numberValue(beginsWith(s, "Inches") ? 1 : 2); break;
      default: break;
    }
    values.emplace_back(area.field(c.field), out);
  }
  if (hasField(area, "ivc_misc1")) {
    std::string misc1 = valueText(area.get("ivc_misc1"));
    if (flag("EmailItem")) {
      // The marker goes in front only when absent, so repeated saves do not pile it up; clearing
      // EmailItem takes it out with its line end.
      if (misc1.find(kEmailLine) == std::string::npos) misc1 = std::string(kEmailLine) + kCrLf + misc1;
    } else {
      replaceAll(misc1, std::string(kEmailLine) + kCrLf, "");
    }
    values.emplace_back(area.field("ivc_misc1"), rt::Value::text(misc1));
  }
  if (hasField(area, "ivc_misc2"))
    values.emplace_back(area.field("ivc_misc2"), rt::Value::text(blocksToStore(valueText(area.get("ivc_misc2")))));
  area.replace(values);
}

// Answers 0 when the item is saved in full. -4401 to -4403 report a blank name, expression or
// field name, -4404 a new item whose name is taken, and -4999 a missing table or row, before
// anything is written. -4405 comes after saving: the name and the field name kept their stored
// values. code::RecordChanged leaves the row as the other user wrote it.
int odataitem::update() {
  rt::Session& s = rt::session();
  rt::WorkArea* area = itemArea();
  if (!area) return -4999;
  // An item whose Filter is "Only" needs neither a report expression nor a field name; the item
  // name is required in each case.
  const bool filterOnly = beginsWith(text("Filter"), "Only");
  if (rt::chars::trim(text("DataItemName")).empty()) return -4401;
  if (!filterOnly && rt::chars::trim(text("ReportExpression")).empty()) return -4402;
  if (!filterOnly && rt::chars::trim(text("FieldName")).empty()) return -4403;

  const bool isNew = lAdding();
  // Fills blanks of a new item from what was entered: with FieldName "amt" and ReportExpression
  // "orders.amt", LayoutExpression becomes "amt", while SortExpression and, for Filter "Yes",
  // FilterWhere become "orders.amt".
  if (isNew) {
    if (text("LayoutExpression").empty()) addProperty("LayoutExpression", rt::Value::text(text("FieldName")));
    if (text("SortExpression").empty()) addProperty("SortExpression", rt::Value::text(text("ReportExpression")));
    if (rt::chars::trim(text("Header1")).empty() && rt::chars::trim(text("Header2")).empty())
      addProperty("Header2", rt::Value::text(text("DataItemName")));
    if (rt::chars::trim(text("FilterTag")).empty()) addProperty("FilterOptimized", b(false));
    if (beginsWith(text("Filter"), "Yes") && rt::chars::trim(text("FilterWhere")).empty())
      addProperty("FilterWhere", rt::Value::text(text("ReportExpression")));
  }
  if (text("Access") != "System" && text("Access") != "User") addProperty("Access", t("System"));
  // A user's own item remembers who made it, which decides who may delete it.
  if (isNew && text("Access") == "User" && rt::chars::trim(text("Creator")).empty())
    addProperty("Creator", rt::Value::text(loggedOnUser()));

  // vxnetapn below is given no alias, so the append depends on this selection.
  s.select(area->number());
  // Names are compared whole: "Amount" is no duplicate of "Amount Due".
  const std::string wanted = nameKey(text("DataItemName"));
  bool duplicate = false;
  // No record has the number 0, so a new item is compared with all undeleted rows, whereas a
  // stored item skips its own.
  const uint32_t own = isNew ? 0 : nRec();
  for (area->goTop(); !area->eof() && !duplicate; area->skip(1))
    duplicate = area->recno() != own && !area->deleted() && nameKey(valueText(area->get("rdi_name"))) == wanted;
  if (duplicate && isNew) return -4404;

  bool appended = false;
  if (isNew) {
    if (shell::vxnetapn() == 0) return code::RecordLocked;
    appended = true;
    setRec(area->recno());
  } else {
    if (nRec() == 0 || nRec() > area->table().recordCount()) return -4999;
    area->goTo(nRec());
    const rt::Variable* wait = rt::current().names().find("vx_wait");
    int steps = wait && !wait->isArray() && wait->value.isNumeric() ? static_cast<int>(wait->value.asNumber()) : 0;
    if (!shell::vxnetrlk(steps, {}, area->alias())) return code::RecordLocked;
  }
  // Releases the lock on each way out below, the early return included. The record number is fixed
  // at the start, so the release does not depend on where the area stands at the end.
  struct Unlock {
    rt::WorkArea& a;
    uint32_t rec;
    ~Unlock() { a.unlock(rec); }
  } unlock{*area, area->recno()};
  // Under the lock the record is read again: when another user changed it since this object read it,
  // writing would overwrite that change.
  if (!appended && changedSinceLoaded(*area)) return code::RecordChanged;

  verify();
  int result = 0;
  // Read from the table, because the property already holds the new name. A change of letter case
  // or outer blanks is no rename.
  const std::string storedName = valueText(area->get("rdi_name"));
  if (!appended && nameKey(storedName) != wanted) {
    // Requests refer to items by name, so an item in use keeps its stored name. used() moves
    // between areas, hence the return to the item's row afterwards.
    if (used(storedName)) result = -4405;
    s.select(area->number());
    area->goTo(nRec());
  }
  std::string expr = rt::chars::upper(text("ReportExpression"));
  // Finding one of these in the expression turns Aggregate on; nothing here turns it off.
  for (const char* agg : {"MIN(", "AVG(", "MAX(", "SUM("})
    if (expr.find(agg) != std::string::npos) addProperty("Aggregate", b(true));
  writeRecord(*area, result == 0);
  // Without a new copy, the next update() would take this object's own changes for another user's
  // and answer RecordChanged.
  keepLoaded(*area);
  // The object now stands for the record it wrote.
  setAdding(false);
  return result;
}

// Derived and renamed properties are answered first, then the font flags, and the rest by sitem.
// UsedCount runs the whole scan at each reading.
bool odataitem::getProperty(std::string_view name, rt::Value& out) const {
  if (isName(name, "Caption")) {
    out = rt::Value::text(text("DataItemName"));
  } else if (isName(name, "Expression")) {
    out = rt::Value::text(text("ReportExpression"));
  } else if (isName(name, "SummaryLabel")) {
    std::string l = text("SummaryLabel");
    out = rt::Value::text(rt::chars::trim(l).empty() ? "Total" : l);
  } else if (isName(name, "nRec") && lAdding() && nRec() == 0) {
    // An item being added has no record yet and shows -1 until update() has appended one.
    out = numberValue(-1);
  } else if (isName(name, "AssociatedItems")) {
    out = rt::Value::object(associated_);
  } else if (isName(name, "UsedCount")) {
    out = numberValue(const_cast<odataitem*>(this)->usedtest());
  } else if (isName(name, "lBeenUsed")) {
    out = b(lBeenUsed);
  } else if (isName(name, "dataitemlength")) {
    out = numberValue(dataitemlength);
  } else if (isName(name, "cMessage")) {
    out = rt::Value::text(cMessage);
  } else {
    for (const auto& [flagName, letter] : kFontFlags)
      if (isName(name, flagName)) {
        out = b(text("WindowsStyle").find(letter) != std::string::npos);
        return true;
      }
    return sitem::getProperty(name, out);
  }
  return true;
}

bool odataitem::setProperty(std::string_view name, const rt::Value& v) {
  if (isName(name, "Expression")) return setProperty("ReportExpression", v);
  if (isName(name, "SummaryCalculation") && v.isNumeric() && v.asNumber() < 0)
    return sitem::setProperty(name, numberValue(0));
  if (isName(name, "FieldName") && v.isText()) {
    std::string s = v.asString();
    // Both characters are taken out wherever they stand: "amt#1" becomes "amt1".
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '&' || c == '#'; }), s.end());
    return sitem::setProperty(name, rt::Value::text(s));
  }
  // FontName and FontSize have no column of their own, so the value is copied to the Windows
  // property that writeRecord stores. The call at the end then sets the font property itself.
  if (isName(name, "FontName")) sitem::setProperty("WindowsFont", v);
  if (isName(name, "FontSize")) sitem::setProperty("WindowsSize", v);
  if (isName(name, "cMessage")) {
    cMessage = valueText(v);
    return true;
  }
  for (const auto& [flagName, letter] : kFontFlags)
    if (isName(name, flagName)) {
      // Each flag is one letter of WindowsStyle, added at most once. From "B", setting FontItalic
      // gives "BI", and clearing FontBold then gives "I". A value that is not logical clears the
      // flag.
      std::string style = trimmedRight(text("WindowsStyle"));
      if (v.type() == rt::Type::Logical && v.asLogical()) {
        if (style.find(letter) == std::string::npos) style += letter;
      } else {
        style.erase(std::remove(style.begin(), style.end(), letter), style.end());
      }
      return sitem::setProperty("WindowsStyle", rt::Value::text(style));
    }
  return sitem::setProperty(name, v);
}

// Names not listed here go to sitem. usedtest called this way ignores its arguments and tests the
// object's own name.
bool odataitem::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "update")) {
    result = numberValue(update());
  } else if (isName(name, "verify")) {
    result = b(verify());
  } else if (isName(name, "rename")) {
    result = b(rename(textArg(args, 0), textArg(args, 1)));
  } else if (isName(name, "used")) {
    result = b(used(textArg(args, 0)));
  } else if (isName(name, "usedtest")) {
    result = numberValue(usedtest());
  } else if (isName(name, "UsedIn")) {
    // Negative numbers become 0 before the cast, which is undefined for -1 and below; UsedIn
    // answers 0 with empty text.
    result = rt::Value::text(UsedIn(static_cast<size_t>(std::max(0.0, numberArg(args, 0)))));
  } else if (isName(name, "aUsedIn")) {
    result = rt::Value::text(aUsedIn(static_cast<size_t>(std::max(0.0, numberArg(args, 0)))));
  } else if (isName(name, "cnvttype")) {
    result = rt::Value::text(cnvttype(textArg(args, 0), textArg(args, 2)));
  } else if (isName(name, "setfilters")) {
    result = rt::Value::text(setfilters(textArg(args, 0)));
  } else if (isName(name, "getmiscval")) {
    result = rt::Value::text(getmiscval(textArg(args, 0)));
  } else if (isName(name, "getestimatedstylewidth")) {
    result = numberValue(getestimatedstylewidth(textArg(args, 0)));
  } else if (isName(name, "fillassociateditems")) {
    result = rt::Value::text(fillassociateditems());
  } else if (isName(name, "getassociateditems")) {
    result = rt::Value::text(getassociateditems());
  } else if (isName(name, "Destroy")) {
    Destroy();
    result = b(true);
  } else {
    return sitem::callMethod(name, args, result);
  }
  return true;
}

}  // namespace model
