/*
 * Drives a read-only result list over one work area. The constructor remembers the area's order,
 * filter and current record, binds columns to fields and builds one index tag per sort field in a
 * temporary file; the destructor gives order and filter back and deletes that file. In between,
 * heading clicks, typed keys, the filter and the search all act on the same area, found again by
 * its number, so its order and record pointer are shared state that each step has to leave in a
 * sensible place. Export writes the area to a file the user picks and can mail it. A separate
 * function prepares the arguments for a cross-tab result from the program's variables.
 */
#include "output/vxlist.h"

#include <filesystem>
#include <random>

#include "query/mailsender.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "shell/forms.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/resultset.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/transfer.h"
#include "runtime/xml/cursorxml.h"
#include "layout/vxotpict.h"
#include "output/exportfiles.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace {

namespace fs = std::filesystem;
using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

// Empty entries are kept because the position in the list is the column: "A,,C" gives "A", "" and
// "C", so C still belongs to the third column. An empty list gives no entries at all, not one
// empty entry.
std::vector<std::string> splitList(const std::string& list) {
  std::vector<std::string> out;
  if (list.empty()) return out;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    out.emplace_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// "_" and seven characters no file of the temporary folder has yet.
std::string tempIndexPath() {
  static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::mt19937 gen(device());
  // Both bounds are inclusive. The array holds 36 characters and the terminating zero, 37 in size,
  // so the last valid index is 37 - 2 = 35.
  std::uniform_int_distribution<size_t> pick(0, sizeof chars - 2);
  for (;;) {
    std::string name = "_";
    for (int i = 0; i < 7; ++i) name += chars[pick(gen)];
    fs::path p = fs::temp_directory_path() / (name + ".CDX");
    if (!fs::exists(p)) return p.string();
  }
}

rt::WorkArea& areaOf(const std::string& alias) { return rt::session().byAlias(alias); }

}  // namespace

VxList::VxList(const ListArguments& args) {
  rt::Session& s = rt::session();
  rt::WorkArea& a = areaOf(args.alias);
  area_ = a.number();
  qryAlias = a.alias();
  formerOrder_ = a.order().name();
  formerDescending_ = a.reversed();
  formerFilter_ = a.filter();
  // 0 stands for "no current record", as record numbers start at 1; the constructor then ends on
  // the first row.
  const uint32_t current = a.eof() ? 0 : a.recno();

  // 1-2: caption, column count, the two modes.
  caption = args.caption.empty() ? "Results" : args.caption;
  const auto& fields = a.table().fields();
  int count = args.columnCount > 0 ? args.columnCount : static_cast<int>(fields.size());
  exportShown = args.exportFlag;
  OutputGrid = args.outputGrid;
  // 3-4: the temporary index file; columns bound to the listed fields, else to the alias's in order.
  qryTmpCDX = tempIndexPath();
  auto listed = splitList(args.fields);
  for (int i = 0; i < count; ++i) {
    // A column past the end of the field list takes the field at the same position in the cursor.
    // With the list "A,B" and three columns, the third shows the cursor's third field; if there is
    // no such field, its name stays empty.
    std::string field = i < static_cast<int>(listed.size()) ? std::string(trimAll(listed[static_cast<size_t>(i)]))
                        : i < static_cast<int>(fields.size()) ? fields[static_cast<size_t>(i)].name
                                                               : std::string();
    columnFields.push_back(field);
    // Only columns named through the field list get a sortable heading. Whether sorting then does
    // anything depends on the column's entry in aSorts, filled further down.
    headers.push_back({i + 1, field, field, i < static_cast<int>(listed.size())});
  }
  // 5-6: widths and titles, for the columns that exist.
  pictures = args.pictures;
  pictures.resize(static_cast<size_t>(count));
  widths.assign(static_cast<size_t>(count), 0);
  auto w = splitList(args.widths);
  // atoi gives 0 for an entry that is empty or not a number, which means a fitted column.
  for (size_t i = 0; i < w.size() && i < widths.size(); ++i) widths[i] = std::atoi(w[i].c_str());
  auto titles = splitList(args.titles);
  headingRow = !args.titles.empty();
  for (size_t i = 0; i < titles.size() && i < headers.size(); ++i)
    headers[i].OriginalHeader = headers[i].Caption = std::string(trimAll(titles[i]));
  // 7: a tag per sortable column; one that cannot be built leaves its column unsortable.
  aSorts.assign(static_cast<size_t>(count), "");
  auto sorts = splitList(args.sorts);
  for (size_t i = 0; i < sorts.size() && i < aSorts.size(); ++i) {
    std::string field = upper(trimAll(sorts[i]));
    if (field.empty()) continue;
    try {
      const rt::FieldDef& def = fields.at(static_cast<size_t>(a.field(field)));
      // Memo, general and blob fields cannot be index keys, so their columns get no tag.
      if (def.type == 'M' || def.type == 'G' || def.type == 'W') continue;
      // A CDX tag name holds at most 10 characters. A longer field name in the third sort entry
      // becomes the tag "SORT3"; the column number keeps such tags apart.
      std::string tag = field.size() > 10 ? "SORT" + std::to_string(i + 1) : field;
      // A text field wider than 100 is sorted by its first 100 characters only, which bounds the
      // key length.
      std::string key = def.type == 'C' && def.width > 100 ? "LEFT(" + field + ", 100)" : field;
      rt::IndexOnOptions o;
      o.tag = tag, o.file = qryTmpCDX;
      rt::indexOn(a, key, o);
      // Set only after the tag was built, so a failure leaves the entry empty, and sortBy ignores
      // a column with an empty entry.
      aSorts[i] = tag;
    } catch (const rt::Error&) {
      // the column stays unsortable
    }
  }
  // The list opens in the order it came in.
  try {
    rt::setOrder(a, formerOrder_, formerDescending_ ? rt::OrderDirection::Descending : rt::OrderDirection::AsBuilt);
  } catch (const rt::Error&) {
    // If the former order can no longer be set, the list falls back to record order.
    rt::setOrder(a, "");
  }
  // 9: the current record stays selected (building the tags moved the record pointer).
  if (current > 0)
    a.goTo(current);
  else
    a.goTop();
  s.select(area_);
}

// The cursor may have been closed while the list was open, so it is touched only if still in use.
// No rt::Error may leave a destructor, hence the empty outer catch. The index is closed before its
// file is removed, and the removal reports through an error code instead of throwing.
VxList::~VxList() {
  try {
    rt::WorkArea& a = rt::session().area(area_);
    if (a.used()) {
      a.setFilter(formerFilter_);
      try {
        rt::setOrder(a, formerOrder_, formerDescending_ ? rt::OrderDirection::Descending : rt::OrderDirection::AsBuilt);
      } catch (const rt::Error&) {
        rt::setOrder(a, "");
      }
      rt::closeIndexes(a);
    }
  } catch (const rt::Error&) {
  }
  std::error_code ec;
  fs::remove(qryTmpCDX, ec);
}

void VxList::clearheaders() {
  for (auto& h : headers) h.Caption = h.OriginalHeader;
}

// Both sorting paths end here. The direction flips only when the column's tag is already the
// current order; changing to another column starts ascending again. Sorting column 2, column 2
// again and then column 3 gives ascending, descending, ascending.
void VxList::sortBy(int column, bool mark) {
  if (column < 1 || column > static_cast<int>(aSorts.size())) return;
  const std::string& tag = aSorts[static_cast<size_t>(column - 1)];
  if (tag.empty()) return;
  rt::WorkArea& a = rt::session().area(area_);
  // Captions are reset even when no mark follows, so a mark left by an earlier column never stands
  // beside a newer order.
  clearheaders();
  if (upper(a.order().name()) == upper(tag))
    grdIndex = grdIndex == "ASCENDING" ? "DESCENDING" : "ASCENDING";
  else
    grdIndex = "ASCENDING";
  rt::setOrder(a, tag, grdIndex == "ASCENDING" ? rt::OrderDirection::Ascending : rt::OrderDirection::Descending);
  if (mark) {
    SortHeader& h = headers[static_cast<size_t>(column - 1)];
    // Built from OriginalHeader, not from Caption, so marks do not pile up: "Name (a)" becomes
    // "Name (d)".
    h.Caption = h.OriginalHeader + (grdIndex == "ASCENDING" ? " (a)" : " (d)");
  }
}

void VxList::headingDoubleClick(int column) {
  if (column < 1 || column > static_cast<int>(headers.size())) return;
  if (headers[static_cast<size_t>(column - 1)].sortable)
    sortBy(column, true);
  else if (column == 1 && !inMove)
    sortcol(1);
}

void VxList::headingClick(int column) {
  // The first column is left out because its plain heading sorts on a double click instead.
  if (column > 1 && column <= static_cast<int>(headers.size()) && !headers[static_cast<size_t>(column - 1)].sortable)
    sortcol(column);
}
void VxList::sortcol(int column) { sortBy(column, false); }

bool VxList::keyPress(int code) {
  if (code == 13 || code == 27) {
    closed = true;
    return true;
  }
  // Only lower-case letter codes and 1 to 9 are taken; 0 and upper-case codes are answered as not
  // used.
  bool digit = code >= '1' && code <= '9', letter = code >= 'a' && code <= 'z';
  if (!digit && !letter) return false;
  rt::WorkArea& a = rt::session().area(area_);
  // Without an order there is nothing to seek in, yet the key still counts as used.
  if (a.order().name().empty()) return true;
  uint32_t here = a.recno();
  bool found = false;
  try {
    // Lower and upper case ASCII letters lie 32 apart: 'a' is 97 and 97 - 32 = 65 is 'A'.
    found = rt::seek(a, Value::text(std::string(1, static_cast<char>(letter ? code - 32 : code))));
  } catch (const rt::Error&) {
    found = false;  // a key of another type
  }
  // A failed seek can move the record pointer, so the row the user was on is selected again.
  if (!found && here > 0) a.goTo(here);
  return true;
}

void VxList::rowDoubleClick() {
  if (!OutputGrid) closed = true;
}

// Formats 1 to 4 go through copyTo with a matching file type; XML is collected row by row into a
// result set first. An error while writing shows a message and answers false before anything is
// mailed.
bool VxList::runExport(int format, const std::string& mailTo) {
  // The spreadsheet is an XLSX workbook, so it gets that extension.
  static const char* const ext[] = {"", "DBF", "XLSX", "TXT", "TXT", "XML"};
  if (format < 1 || format > 5) return false;
  rt::FileRequest r;
  r.title = "File:";
  // Slot 0 of the extension table is an unused filler, so the format number is the index.
  r.fileName = qryAlias + "." + ext[format];
  r.extensions = {ext[format]};
  auto chosen = rt::current().host().putFile(r);
  if (!chosen || chosen->empty()) return false;
  std::string file = fs::absolute(*chosen).string();
  rt::WorkArea& a = rt::session().area(area_);
  uint32_t here = a.recno();
  try {
    rt::TransferOptions o;
    switch (format) {
      case 1: o.type = rt::FileType::Dbf; rt::copyTo(a, file, o); break;
      case 2: o.type = rt::FileType::Xl5; rt::copyTo(a, file, o); break;
      case 3: o.type = rt::FileType::Delimited; rt::copyTo(a, file, o); break;
      case 4: o.type = rt::FileType::Delimited, o.separator = '\t'; rt::copyTo(a, file, o); break;
      case 5: {
        rt::ResultSet rs;
        for (const auto& f : a.table().fields()) rs.columns.push_back({f.name, f.type, f.width, f.decimals, f.nullable});
        a.goTop();
        while (!a.eof()) {
          std::vector<Value> row;
          for (int i = 0; i < a.table().fieldCount(); ++i) row.push_back(a.get(i));
          rs.rows.push_back(std::move(row));
          a.skip();
        }
        rt::XmlWriteOptions x;
        x.schema = true;
        x.root = "VFPData";
        // An alias wholly in upper case names its row elements in lower case: SALES gives "sales",
        // while "Sales" stays as it is.
        x.row = upper(qryAlias) == qryAlias ? rt::chars::lower(qryAlias) : qryAlias;
        writeReplacing(file, rt::cursorToXml(rs, qryAlias, x));
        break;
      }
    }
  } catch (const rt::Error& e) {
    constexpr const char* kCopy = "Copy To Error";
    shell::msgsvcverify(kCopy, "OK", "Copy To Error: %C1%", "stop.bmp");
    shell::msgsvc(Value::text(kCopy), Value::text(e.what()));
    return false;
  }
  // Writing walks through the rows, so the user's row is selected again.
  if (here > 0) a.goTo(here);
  if (!mailTo.empty()) query::vxsendemail(file, mailTo);
  return true;
}

// The dialog exchanges its values through private variables, and the condition is copied out
// before their frame ends. OK with a blank text clears the filter just as Cancel does.
bool VxList::filterlist() {
  rt::Names& n = rt::current().names();
  std::string condition;
  {
    auto frame = n.pushFrame();
    const std::string blank(250, ' ');
    // edt_ok starts as "Cancel", so a dialog that could not be made, or that closes without
    // setting it, counts as cancelled.
    for (auto [name, value] : std::initializer_list<std::pair<const char*, std::string>>{
             {"edt_fld", blank}, {"edt_savfld", blank}, {"edt_type", "L"}, {"edt_ok", "Cancel"}}) {
      n.declarePrivate(name);
      n.assign(name, Value::text(value));
    }
    shell::ObjectArgs args{Value::text(" Edit the Only show data items where: ")};
    if (auto form = shell::makeForm("vxedtexp", "vxformsext", args)) form->showModal();
    const Value& ok = n.value("edt_ok");
    const Value& text = n.value("edt_fld");
    if (ok.isText() && std::string(trimAll(ok.asString())) == "OK" && text.isText()) condition = std::string(trimAll(text.asString()));
  }
  rt::WorkArea& a = rt::session().area(area_);
  if (condition.empty()) {
    a.setFilter({});
    return true;
  }
  try {
    // Compiling comes before setFilter, so a refused condition leaves the present filter alone.
    // The expression is held by a shared pointer because the filter keeps using it after this
    // method returns.
    auto expr = std::make_shared<rt::Expr>(rt::Expr::compilePure(condition));
    a.setFilter(rt::Condition{condition, [expr] { return expr->test(); }});
  } catch (const rt::Error& e) {
    constexpr const char* kRefused = "This filter cannot be used:";
    shell::msgsvcverify(kRefused, "OK", "This filter cannot be used: %C1%", "stop.bmp");
    shell::msgsvc(Value::text(kRefused), Value::text(e.what()));
    return false;
  }
  return true;
}

void VxList::refilter() {
  rt::Names& n = rt::current().names();
  // Assigned only when the name exists; no variable is created for a caller that did not declare
  // one.
  if (n.exists("plgoagain")) n.assign("plgoagain", Value::logical(true));
  closed = true;
}

bool VxList::find(const std::string& text) {
  std::string wanted = upper(trimAll(text));
  if (wanted.empty()) return false;
  rt::WorkArea& a = rt::session().area(area_);
  uint32_t here = a.eof() ? 0 : a.recno();
  // Tests the current row on the bound columns only. Numbers are compared in their plain form, not
  // through the column's picture.
  auto holds = [&] {
    for (const auto& f : columnFields) {
      if (f.empty()) continue;
      Value v = a.get(f);
      std::string shown = v.isText() ? v.asString() : rt::plainText(v);
      if (upper(shown).find(wanted) != std::string::npos) return true;
    }
    return false;
  };
  // From the row after the current one to the end, then from the top up to it.
  if (here) {
    // With rows 1 to 5 in order and the pointer on 3, the rows are tried as 4, 5, 1, 2 and at last
    // 3.
    a.goTo(here);
    for (a.skip(); !a.eof(); a.skip())
      if (holds()) return true;
  }
  // When the search starts past the last row, `here` is 0, which matches no record, so this loop
  // covers the whole list.
  for (a.goTop(); !a.eof() && a.recno() != here; a.skip())
    if (holds()) return true;
  if (here) a.goTo(here);
  // The starting row is tested last, so a text found only there still answers true.
  return here && holds();
}

bool VxList::refilterShown() const {
  if (!exportShown) return false;
  const rt::Variable* ask = rt::current().names().find("flt_ask");
  if (!ask) return false;
  // Only a logical, non-null .T. counts; values of another type are passed over. flt_ask may be a
  // single value or an array, where one such element is enough.
  auto asks = [](const Value& v) { return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical(); };
  if (!ask->isArray()) return asks(ask->value);
  for (size_t i = 1; i <= ask->array->size(); ++i)
    if (asks(ask->array->at(i))) return true;
  return false;
}

std::string VxList::cellText(size_t column, const rt::Value& v) const {
  if (v.isText()) return std::string(trimAll(v.asString()));
  const std::string picture = column < pictures.size() ? std::string(trimAll(pictures[column])) : std::string();
  // A null number skips the picture and is written by plainText.
  if (v.isNumeric() && !v.isNull() && !picture.empty())
    return std::string(trimAll(rt::transform(v, picture, rt::current().sets())));
  return rt::plainText(v);
}

std::string VxList::recordsLabel() const {
  const rt::WorkArea& a = rt::session().area(area_);
  // The count comes from the table itself, not from the rows passing the filter; a closed cursor
  // shows 0.
  return "Records: " + std::to_string(a.used() ? a.table().recordCount() : 0);
}

namespace {
// Indexes start at 1. Null is answered when the variable is absent, is no array or is too short,
// so callers test the pointer before reading.
const rt::Value* element(const char* array, size_t i) {
  const rt::Variable* v = rt::current().names().find(array);
  return v && v->isArray() && v->array->size() >= i ? &v->array->at(i) : nullptr;
}
}  // namespace

// Gathers the arguments from the selected cursor and the program's variables. The sort list stays
// empty, so the list builds no tags and its headings sort nothing.
ListArguments crossTabListArguments() {
  constexpr const char* kTooMany = "Can only display first 65 colu";
  if (shell::numberSetting("gnxtabcol") > 66) {
    shell::msgsvcverify(kTooMany, "OK", "Can only display first 65 columns of the cross-tab.");
    shell::msgsvc(Value::text(kTooMany));
  }
  ListArguments a;
  rt::WorkArea& area = rt::session().current();
  a.alias = area.alias();
  a.columnCount = area.table().fieldCount();
  a.fields = shell::textSetting("brow_flds");
  std::string word(trimAll(shell::textSetting("lb_request", "Request")));
  // "REQUEST" and "request" both become "Request".
  if (!word.empty()) word = upper(word.substr(0, 1)) + rt::chars::lower(word.substr(1));
  a.caption = "Data Browser for " + word + ": " + std::string(trimAll(shell::textSetting("rq_name"))) + " " +
              std::string(trimAll(shell::textSetting("rq_desc"))) + " [Read Only]";
  const Value* row = element("fld_key", 1);
  // The titles are joined in column order, for example "Region,Total,Q1,Q2". A part that is not
  // text still leaves its place empty, so later titles stay over their columns.
  a.titles = row && row->isText() ? std::string(trimAll(row->asString())) : std::string();
  const Value* total = element("fld_totrow", 1);
  if (total && total->isNumeric() && !total->isNull() && total->asNumber() == 1) a.titles += ",Total";
  if (const rt::Variable* heads = rt::current().names().find("gabrwhead"); heads && heads->isArray())
    for (size_t i = 1; i <= heads->array->size() && i <= 65; ++i) {
      // Headings stop at 65 while columnCount still covers every field; columns past the last
      // title keep their field name as heading.
      const Value& h = heads->array->at(i);
      a.titles += "," + (h.isText() ? std::string(trimAll(h.asString())) : std::string());
    }
  // The row item's column as it comes; the totals and cells show as the value item prints them.
  const rt::Variable* agtype = rt::current().names().find("fld_agtype");
  const Value* aggregate = !agtype ? nullptr : agtype->isArray() ? element("fld_agtype", 1) : &agtype->value;
  const Value* value = element("fld_key", 3);
  if (value && value->isText()) {
    const std::string picture = layout::vxotpict(
        aggregate && aggregate->isText() ? trimAll(aggregate->asString()) : std::string_view(), trimAll(value->asString()));
    // At least one entry is made so that clearing the first is valid. Four columns get an empty
    // picture for the row item and the value's picture for the other three.
    a.pictures.assign(static_cast<size_t>(std::max(a.columnCount, 1)), picture);
    a.pictures[0].clear();
  }
  a.exportFlag = a.outputGrid = true;
  return a;
}

}  // namespace output
