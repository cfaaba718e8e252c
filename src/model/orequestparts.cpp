// The request object's display lists, custom content, page budget, activity log, run statistics and
// the count of its data sources.

#include <algorithm>

#include "model/crqstcalcs.h"
#include "model/crqstfilter.h"
#include "model/crqstfltline.h"
#include "model/crqstitem.h"
#include "model/crqstjoins.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/keepselection.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/requestgroups.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/xml/cursorxml.h"

namespace model {

namespace {

// Element i (from 1) of a saved array, or of a single value for i 1; undefined when there is none.
rt::Value element(std::string_view name, size_t i) {
  // A missing name and an index out of range both give an undefined value, so callers can test the
  // type without checking the length first.
  const rt::Variable* v = rt::current().names().find(name);
  if (!v) return {};
  if (!v->isArray()) return i == 1 ? v->value : rt::Value();
  return i >= 1 && i <= v->array->size() ? v->array->at(i) : rt::Value();
}
// A plain value counts as one element and a missing name as 0, so a loop up to this length skips a
// group that does not exist.
size_t length(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  if (!v) return 0;
  return v->isArray() ? v->array->size() : 1;
}
std::string cell(std::string_view name, size_t i) {
  return trimmedRight(textValue(element(name, i)));
}

// The list text the cursor tmpcontent was last filled from. The cursor serves as the parsed list only
// for that text, so that a request never reads the list another request left in it.
std::string& contentSource() {
  // One text for the whole process, because the cursor it describes is shared by the requests too.
  // Whoever refills the cursor must update it.
  static std::string source;
  return source;
}

constexpr int kTypeWidth = 50;
constexpr int kContentWidth = 254;

rt::FieldDef contentField(const char* name, int width) {
  rt::FieldDef f;
  f.name = name;
  f.type = 'C';
  f.width = width;
  return f;
}

// A new, empty list of custom content as the cursor tmpcontent; the area is left selected.
rt::WorkArea& newContentList() {
  return rt::session().createCursor(kContentCursor,
                                    {contentField("CTYPE", kTypeWidth), contentField("CONTENT", kContentWidth)});
}

// The list parsed into tmpcontent; nullptr (and no cursor) when the text does not parse or holds no
// ctype and content fields. `fullWidth` asks for a content field of the full width.
rt::WorkArea* parseContent(const std::string& xml, bool fullWidth) {
  // Every check comes before newContentList(), so a refused text creates no cursor. Rows are
  // copied as text into the fixed 50 and 254 wide fields, whatever widths the XML declares.
  rt::ResultSet rs;
  try {
    rs = rt::xmlToCursor(xml);
  } catch (const rt::Error&) {
    return nullptr;
  }
  int type = rs.columnIndex("ctype"), content = rs.columnIndex("content");
  if (type < 0 || content < 0) return nullptr;
  // Only setcustomcontent asks for this. A list whose content column is narrower than 254 is
  // refused there, and the new list then starts without the old entries.
  if (fullWidth && rs.columns[static_cast<size_t>(content)].width < kContentWidth) return nullptr;
  rt::WorkArea& area = newContentList();
  for (const auto& row : rs.rows) {
    area.appendBlank();
    area.replace("ctype", rt::Value::text(textValue(row[static_cast<size_t>(type)])));
    area.replace("content", rt::Value::text(textValue(row[static_cast<size_t>(content)])));
  }
  return &area;
}

}  // namespace

// ---- display lists ----------------------------------------------------------------------------------------

void orequest::listFilters() {
  // The rows are collected locally and moved into aFilters at the end, so the list is replaced as
  // a whole. This version reads the collections; buildDisplayLists reads the flt_ values.
  DisplayList rows;
  auto add = [&rows](const crqstcollections* c) {
    if (!c) return;
    for (const rt::ObjectRef& o : c->lines()) {
      auto l = std::dynamic_pointer_cast<crqstfltline>(o);
      if (!l) continue;
      // The caption as stored (a connector's in capitals), without the read rules' run-time marks.
      std::string caption = trimmedRight(l->storedCaption());
      // A line without an item is a connector, so a stored "or" is listed as "OR".
      if (trimmedRight(l->dataItemName()).empty()) caption = rt::chars::upper(caption);
      if (l->runtime()) caption += " (ask at runtime)";
      rows.push_back({caption, trimmedRight(l->dataItemName()), l->runtime() ? "ask at runtime" : ""});
    }
  };
  add(filters_.get());
  // The bar depends on the group filters alone: with no record filter and one group filter the
  // list has two rows, the bar and the line.
  if (groupFilters_ && groupFilters_->Count() > 0) {
    rows.push_back({"", "", ""});  // the group filter bar
    add(groupFilters_.get());
  }
  if (rows.empty()) rows = {{"No Filters Defined", "No Filters Defined", "No Filters Defined"}};
  aFilters = std::move(rows);
}

// The columns come from their collection, but sorts, filters and calculations come from the
// current srt_, flt_ and cal_ values. Those must already belong to this request when this runs.
void orequest::buildDisplayLists() {
  aDataItems.clear();
  if (columns_)
    for (size_t i = 1; i <= columns_->Count(); ++i) {
      auto c = columns_->column(i);
      if (!c) continue;
      std::string field = trimmedRight(c->text("FieldName"));
      if (c->flag("Hidden")) field += " (Hidden)";
      aDataItems.push_back({field, trimmedRight(c->text("DataItemName")), trimmedRight(c->text("Calculation"))});
    }

  aSorts.clear();
  // A group without sorts is told by a first key that is not text, which covers a missing srt_key
  // as well.
  if (!element("srt_key", 1).isText()) {
    aSorts.push_back({"No Sort Specified", ""});
  } else {
    for (size_t i = 1, count = length("srt_key"); i <= count; ++i) {
      std::string name = cell("srt_key", i);
      if (beginsWith(cell("srt_ord", i), "D")) name += " (Descending)";
      aSorts.push_back({name, cell("srt_name", i)});
    }
  }

  aFilters = {{"Not Available", "", ""}};
  if (rt::current().names().exists("flt_key")) {
    const size_t count = length("flt_key");
    // A single blank key stands for a request without filters, unlike a missing flt_key, which
    // leaves "Not Available".
    if (count == 1 && cell("flt_key", 1).empty()) {
      aFilters = {{"No Filters Defined", "No Filters Defined", "No Filters Defined"}};
    } else {
      // One row per key is laid out first, so that row numbers match element numbers. Keys "A",
      // "*", "B" give three rows, the second one left blank as the bar between record and group
      // filters.
      aFilters.assign(count, {"", "", ""});
      for (size_t i = 1; i <= count; ++i) {
        std::string key = cell("flt_key", i);
        if (beginsWith(key, "*")) continue;
        const bool asked = isTrue(element("flt_ask", i));
        std::string line = joinParts({key, cell("flt_not", i), cell("flt_opr", i), cell("flt_val", i)});
        if (asked) line += " (ask at runtime)";
        aFilters[i - 1] = {line, key, asked ? "ask at runtime" : ""};
      }
    }
  }

  aGroupCalculations.clear();
  for (size_t i = 1, count = length("cal_key"); i <= count; ++i) {
    rt::Value key = element("cal_key", i);
    // Skips a key that is not text, so a group holding only such a placeholder gives an empty
    // list.
    if (!key.isText()) continue;
    aGroupCalculations.push_back({key.asString(), cell("cal_name", i)});
  }
}

// ---- custom content ---------------------------------------------------------------------------------------

std::string orequest::getcustomcontent(std::string_view type) {
  const std::string content = text("CustomContent");
  if (rt::chars::trim(content).empty()) return {};
  KeepSelection keep;
  rt::WorkArea* list = rt::session().find(kContentCursor);
  // An open cursor is used again only while it was filled from exactly this text. Otherwise it is
  // closed and the text parsed afresh, which costs more but cannot return another request's
  // content.
  if (list && (!list->used() || contentSource() != content)) {
    rt::session().close(list->number());
    list = nullptr;
  }
  if (!list) list = parseContent(content, false);
  if (!list) return {};
  // Set only after a successful parse. After a failed one no cursor is open, so the older text
  // recorded here cannot be matched with a wrong list.
  contentSource() = content;
  const std::string wanted(rt::chars::trim(type));
  for (uint32_t r = 1, count = list->table().recordCount(); r <= count; ++r) {
    list->goTo(r);
    if (list->deleted()) continue;
    // The first undeleted row of the type wins. Blanks around the type are ignored but its case
    // counts. Text that does not parse and a type not found both give an empty string.
    if (rt::chars::trim(textValue(list->get("ctype"))) == wanted) return trimmedRight(textValue(list->get("content")));
  }
  return {};
}

void orequest::setcustomcontent(std::string_view type, std::string_view value) {
  KeepSelection keep;
  rt::Session& s = rt::session();
  // The cursor may hold another request's list or one accepted without the width check, so the
  // list is built again from this object's own text.
  if (rt::WorkArea* open = s.find(kContentCursor)) s.close(open->number());
  const std::string content = text("CustomContent");
  rt::WorkArea* list = rt::chars::trim(content).empty() ? nullptr : parseContent(content, true);
  if (!list) list = &newContentList();
  const std::string wanted(rt::chars::trim(type));
  bool replaced = false;
  for (uint32_t r = 1, count = list->table().recordCount(); r <= count && !replaced; ++r) {
    list->goTo(r);
    if (list->deleted() || rt::chars::trim(textValue(list->get("ctype"))) != wanted) continue;
    list->replace("content", rt::Value::text(std::string(value)));
    replaced = true;
  }
  // Reached for a new type, and for the first entry of an empty list. A type already there was
  // changed in place, so it keeps its position.
  if (!replaced) {
    list->appendBlank();
    list->replace("ctype", rt::Value::text(wanted));
    list->replace("content", rt::Value::text(std::string(value)));
  }
  // The whole list is written out again from the cursor, without its deleted rows, so entries of
  // other types survive the change of one.
  rt::ResultSet rs;
  rs.columns = {{"ctype", 'C', kTypeWidth, 0, false}, {"content", 'C', kContentWidth, 0, false}};
  for (uint32_t r = 1, count = list->table().recordCount(); r <= count; ++r) {
    list->goTo(r);
    if (list->deleted()) continue;
    rs.rows.push_back({list->get("ctype"), list->get("content")});
  }
  rt::XmlWriteOptions o;
  o.schema = true;
  o.root = "VFPData";
  o.row = kContentCursor;
  std::string xml = rt::cursorToXml(rs, kContentCursor, o);
  // The cursor stays open and already holds this list, so the next getcustomcontent that reads the
  // same text needs no parse.
  contentSource() = xml;
  set("CustomContent", rt::Value::text(std::move(xml)));
}

// ---- page budget ------------------------------------------------------------------------------------------

void orequest::getpapersize() {
  rt::Font font;
  // Each part of the style is optional: an empty face or a size of 0 or less leaves the font's
  // default.
  if (style_) {
    if (std::string face = trimmedRight(textProperty(style_, "DetailFont")); !face.empty()) font.face = face;
    if (double size = numberProperty(style_, "DetailSize"); size > 0) font.size = size;
    font.style = trimmedRight(textProperty(style_, "DetailStyle"));
  }
  rt::Runtime& run = rt::current();
  const double average = run.hasHost() ? run.host().averageCharWidth(font) : rt::fixedTableAverageCharWidth(font);
  const double orientation = number("Orientation");
  // Any other orientation leaves PageTotalSpace as it was, and the free space below is then worked
  // out from that older total.
  if (orientation == 0 || orientation == 1)
    set("PageTotalSpace", rt::Value::number(440));
  else if (orientation == 2)
    set("PageTotalSpace", rt::Value::number(number("PaperSize") == 1 ? 585 : 525));
  double width = 0, count = 0;
  if (columns_) {
    width = columns_->TotalWidth;
    count = static_cast<double>(columns_->Count());
  }
  // With a total width of 60, five columns, a spacing of 2 and an average of 6, (60 + 5 * 2) * 6 =
  // 420 is used and 20 of 440 stay free. Wider columns make the free space negative.
  const double used = (width + count * number("ColumnSpacing")) * average;
  set("PageUsedSpace", rt::Value::number(used));
  set("PageFreeSpace", rt::Value::number(number("PageTotalSpace") - used));
}

// ---- activity log and run statistics ----------------------------------------------------------------------

void orequest::logactivity(std::string_view text) const {
  rt::ObjectRef app = oKelvane();
  if (!app) return;
  rt::Value ignored;
  try {
    app->callMethod("logactivity", {rt::Value::text(std::string(text))}, ignored);
  } catch (const rt::Error&) {
    // The log never stops the request's work.
  }
}

// Scans the open log for runs of this request's name, without regard to case. Runs of 4 s at
// 10:00, 8 s at 12:00 and 6 s at 11:00 give RunCount 3, RunTimes 6 and LastRunTime 8.
void orequest::runStatistics() {
  rt::WorkArea* log = rt::session().find("QUERYLOG");
  if (!log || !log->used()) return;
  const rt::Table& table = log->table();
  const int name = table.fieldIndex("rq_name"), seconds = table.fieldIndex("nseconds"), run = table.fieldIndex("drun");
  // Only the name column is required. Without nseconds the times count as 0, and without drun the
  // last run is left alone.
  if (name < 0) return;
  const std::string wanted = rt::chars::upper(rt::chars::trim(text("RequestName")));
  const uint32_t former = log->recno();
  double count = 0, total = 0, lastSeconds = 0;
  rt::Value lastRun;
  for (uint32_t r = 1, rows = log->table().recordCount(); r <= rows; ++r) {
    log->goTo(r);
    if (log->deleted() || rt::chars::upper(rt::chars::trim(textValue(log->get(name)))) != wanted) continue;
    const rt::Value secs = seconds < 0 ? rt::Value() : log->get(seconds);
    // A run without a numeric time still counts, as 0 seconds, and so lowers the average: 4 and an
    // empty time give 2.
    const double s = secs.isNumeric() ? secs.asNumber() : 0;
    ++count;
    total += s;
    const rt::Value when = run < 0 ? rt::Value() : log->get(run);
    // The latest date decides, not the row order. Of two runs at the same moment the earlier row
    // is kept.
    if (when.isDateLike() && (lastRun.isUndefined() || when.millis() > lastRun.millis())) {
      lastRun = when;
      lastSeconds = s;
    }
  }
  if (former >= 1 && former <= log->table().recordCount()) log->goTo(former);
  // Without a logged run the properties keep their values, which also avoids dividing by zero.
  if (count == 0) return;
  set("RunCount", rt::Value::number(count));
  set("RunTimes", rt::Value::number(total / count));
  if (!lastRun.isUndefined()) {
    set("LastRun", lastRun);
    set("LastRunTime", rt::Value::number(lastSeconds));
  }
}

}  // namespace model
