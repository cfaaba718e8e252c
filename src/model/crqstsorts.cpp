/*
 * Loads a request's sort lines from the saved rows, lets callers add, find, move and remove them,
 * and writes them back as sort rows and calculation rows. Loading first makes the lines from the
 * srt_ arrays, then reads group options from the cal_form section headed by a line's key. Reading
 * and writing the options share one table, so the two must agree on its texts. A line changes the
 * request's GroupCount itself when Grouped is assigned, and the load, a move and a removal adjust
 * that count afterwards. Grand totals arrive as a pointer that may be null.
 */
#include "model/crqstsorts.h"

#include <algorithm>
#include <array>

#include "model/classes.h"
#include "model/crqstcalcs.h"
#include "model/crqstsortline.h"
#include "model/lineitems.h"
#include "model/savedrows.h"
#include "model/textrules.h"
#include "runtime/runtime.h"

namespace model {

namespace {

LineCollectionClass<crqstsorts> registerSorts("crqstsorts");

using Option = crqstsortline::Option;

// One group option as the group option rows hold it: the row written (and read) while it is on, and for
// the options that are always written, the row written while it is off. A row is read when it begins
// with the reading text.
struct OptionRow {
  Option option;
  std::string_view onText, onRead, offText;
};

// In the order the rows are written.
constexpr std::array<OptionRow, crqstsortline::OptionCount> kOptionRows = {{
    {crqstsortline::NewPage, "New page", "New page", {}},
    {crqstsortline::NewHeader, "New pg if < # lines for grp", "New pg", {}},
    {crqstsortline::ResetPage, "Reset page #", "Reset page", {}},
    {crqstsortline::HeaderLine, "Header Line", "Header Line", {}},
    {crqstsortline::HeaderBox, "Header Box", "Header Box", {}},
    {crqstsortline::HideHeaderLabel, "Hide Header Label", "Hide Header Label", "Show Header Label"},
    {crqstsortline::FooterLineAbove, "Footer Top Line", "Footer Top Line", {}},
    {crqstsortline::FooterLineBelow, "Footer Bottom Line", "Footer Bottom Line", {}},
    {crqstsortline::FooterBox, "Footer Box", "Footer Box", {}},
    {crqstsortline::RepeatHeader, "Repeat hdr if grp continues", "Repeat hdr", {}},
    {crqstsortline::NoHeader, "No group header", "No group header", {}},
    {crqstsortline::NoFooter, "No group footer", "No group footer", {}},
    {crqstsortline::HideFooterCaption, "Hide Footer Caption", "Hide Footer Caption", "Show Footer Caption"},
    {crqstsortline::HideFooterLabel, "Hide Footer Label", "Hide Footer Label", "Show Footer Label"},
    {crqstsortline::SmartGroup, "Smart Group", "Smart Group", {}},
}};

// Leaves room for the longest texts in the table, such as "Repeat hdr if grp continues" with 27
// characters.
constexpr size_t kOptionWidth = 28;
// Stands in cal_lines beside a group's key in cal_form. Option rows carry 0 there, or the value of
// NewHeader, which is how a key is told from an option text.
constexpr double kHeaderRow = -1;

// The property kept opposite to an option by the load ("" for none).
std::string_view showCounterpart(Option o) {
  // These two properties are separate fields of the line which setOption does not change, so the
  // load has to set them itself.
  if (o == crqstsortline::HideHeaderLabel) return "ShowHeaderLabel";
  if (o == crqstsortline::HideFooterLabel) return "ShowFooterLabel";
  return {};
}

void setText(const rt::ObjectRef& o, std::string_view name, std::string v) {
  o->setProperty(name, rt::Value::text(std::move(v)));
}
void setFlag(const rt::ObjectRef& o, std::string_view name, bool v) {
  o->setProperty(name, rt::Value::logical(v));
}

rt::Value text(std::string s) {
  return rt::Value::text(std::move(s));
}

// The number of elements of a saved array (0 when there is none).
size_t savedLength(std::string_view name) {
  const rt::Variable* v = rt::current().names().find(name);
  if (!v) return 0;
  return v->isArray() ? v->array->size() : 1;
}

bool isHeaderRow(const SavedRows& form, size_t r) {
  rt::Value lines = form.at("cal_lines", r);
  return lines.isNumeric() && !lines.isNull() && lines.asNumber() == kHeaderRow;
}

}  // namespace

crqstsorts::crqstsorts() {
  setObjectClass("crqstsortline");
}

std::shared_ptr<crqstsortline> crqstsorts::sortLine(size_t n) const {
  return std::dynamic_pointer_cast<crqstsortline>(line(n));
}

// The group is named by its data item, or by the saved key for a line whose item was not found.
rt::ObjectRef crqstsorts::newCalculations(const std::string& group) const {
  shell::ObjectArgs args = {objectValue(oKelvane()), objectValue(Request()), text(group)};
  return objectOf(shell::vxnewobj("crqstcalcs", text(""), args));
}

void crqstsorts::setGroupCount(double n) const {
  if (rt::ObjectRef request = Request()) request->setProperty("GroupCount", numberValue(n));
}

bool crqstsorts::crossTab() const {
  return beginsWith(textProperty(Request(), "RequestType"), "Cross");
}

// ---- loading --------------------------------------------------------------------------------------------

void crqstsorts::Init(const rt::ObjectRef& app, const rt::ObjectRef& request) {
  crqstcollections::Init(app, request);
  SavedRows rows("srt_key");
  if (!rows.present()) {
    AskAtRuntime = false;
    SummaryCalc.clear();
    setGroupCount(0);
    return;
  }
  rt::Value ask = rows.single("srt_askRuntime");
  AskAtRuntime = isTrue(ask);
  double grouped = 0;
  for (size_t r = 1; r <= rows.count(); ++r) {
    std::string key = rows.text("srt_key", r);
    std::string trimmedKey(rt::chars::trim(key));
    // When there are no lines writesorts leaves one empty key, which must not come back as a sort.
    if (trimmedKey.empty()) continue;
    std::string agop = rows.text("srt_agop", r);
    // An aggregate of "Sum  " gives the prefix "Sum of ". The dictionary is searched for the bare
    // key "Price", and only if that fails are the columns searched for "Sum of Price".
    std::string prefix = trimmedRight(agop).empty() ? std::string() : trimmedRight(agop) + " of ";
    bool isGrouped = isTrue(rows.at("srt_grp", r));
    std::string groupedText = isGrouped ? " (Grouped)" : "";
    rt::ObjectRef l = newLine();
    if (!l) continue;
    // Must come before Grouped and Order: grouping a line without a request throws, and Order
    // looks for the item through the request.
    l->setProperty("Request", objectValue(request));
    // The line is appended at the end of this pass, so Count() + 1 is the place it will take;
    // skipped rows leave no gap.
    rt::Value position = numberValue(static_cast<double>(Count() + 1));
    rt::ObjectRef item = findItemIn(app, trimmedKey);
    rt::ObjectRef column = item ? nullptr : findItemIn(request, prefix + trimmedKey);
    if (rt::ObjectRef found = item ? item : column) {
      // A dictionary item, or a sort on a calculated column ("Sum of Price").
      setText(l, "Caption", prefix + trimmedKey + groupedText);
      l->setProperty("DataItem", rt::Value::object(found));
      // The caption already holds the marker, so grouping does not add it again. GroupCalc is
      // assigned later so that the saved text replaces the one grouping sets.
      setFlag(l, "Grouped", isGrouped);
      l->setProperty("nItem", position);
      setText(l, "Order", rows.text("srt_ord", r));
      setText(l, "GroupCalc", rows.text("srt_opt", r));
      std::string fieldName = rows.text("srt_name", r);
      if (item && fieldName.empty()) fieldName = textProperty(item, "FieldName");
      setText(l, "FieldName", item ? fieldName : trimmedRight(fieldName));
      setText(l, "Calculation", agop);
      l->setProperty("Calculations", objectValue(newCalculations(textProperty(found, "DataItemName"))));
      if (isGrouped) ++grouped;
    } else {
      // Neither in the dictionary nor among the columns: the line keeps the row's key, aggregate and
      // field name, and its group keeps its options and calculations, so that a save writes them back
      // instead of dropping the sort.
      setText(l, "Caption", "Unknown");
      // Grouping turns the caption into "Unknown (Grouped)", which is why getformatting tests only
      // how it begins.
      setFlag(l, "Grouped", isGrouped);
      setText(l, "Order", rows.text("srt_ord", r));
      setText(l, "FieldName", rows.text("srt_name", r));
      setText(l, "GroupCalc", rows.text("srt_opt", r));
      setText(l, "Calculation", agop);
      setText(l, "StoredKey", key);
      l->setProperty("Calculations", objectValue(newCalculations(key)));
    }
    append(l);
  }
  for (size_t i = 1; i <= Count(); ++i) getformatting(i);
  // writesorts puts SummaryCalc after the options of the lines, so srt_opt is one element longer
  // than srt_key: with three sorts it is element 4. The length is therefore measured on srt_opt
  // itself.
  SummaryCalc = rows.text("srt_opt", savedLength("srt_opt"));
  rt::Value perRow = rows.single("cal_rowitems");
  ItemsPerRow = perRow.isNumeric() && !perRow.isNull() ? perRow.asNumber() : 2;
  // Assigning Grouped added to whatever GroupCount held before the load; the number counted in
  // this pass replaces that sum.
  setGroupCount(grouped);
}

void crqstsorts::getformatting(size_t n) {
  auto l = sortLine(n);
  if (!l) return;
  // A line whose item was not found has no name to look its group up by, unless it kept its key.
  if (beginsWith(l->caption(), "Unknown") && l->storedKey().empty()) return;
  std::string key = trimmedRight(l->key());
  SavedRows form("cal_form");
  // Without a key or saved form, or without a section for the group, the line keeps the options it
  // has, such as the hidden labels set at construction.
  if (key.empty() || !form.present()) return;
  // The group's header row, and its section up to the next header row.
  size_t header = 0;
  for (size_t r = 1; r <= form.count() && header == 0; ++r)
    if (isHeaderRow(form, r) && trimmedRight(form.text("cal_form", r)) == key) header = r;
  if (header == 0) return;
  // With the group's key in row 4 and the next header row at 8, rows 5 to 7 are read.
  for (size_t r = header + 1; r <= form.count() && !isHeaderRow(form, r); ++r) {
    std::string row = form.text("cal_form", r);
    for (const OptionRow& o : kOptionRows) {
      // The first entry that fits takes the row. The on text is matched by its beginning, so "New
      // pg" accepts the longer text that is written. Off rows count as well: the label options
      // start on, and without such a row they could not be restored as off.
      bool on = beginsWith(row, o.onRead);
      if (!on && (o.offText.empty() || !beginsWith(row, o.offText))) continue;
      rt::Value value = rt::Value::logical(on);
      // The value of NewHeader stands beside its text, so a row with 6 in cal_lines sets the
      // option to 6 instead of true.
      if (o.option == crqstsortline::NewHeader) value = form.at("cal_lines", r);
      l->setOption(o.option, value);
      if (std::string_view show = showCounterpart(o.option); !show.empty()) setFlag(l, show, !on);
      break;
    }
  }
  // Comes last because setOption may have cut GroupCalc back to "FORM,", and it also covers a
  // group with no option row.
  if (l->grouped())
    l->setProperty("GroupCalc", text(numberProperty(l->calculations(), "Count") > 0 ? "FORM,CAL" : "FORM,"));
}

// ---- editing --------------------------------------------------------------------------------------------

bool crqstsorts::additem(std::string_view item, std::string_view order, bool grouped) {
  // An item that is already sorted counts as success; its order and grouping stay as they are.
  if (alreadysorted(text(std::string(item)))) return true;
  // The dictionary goes before the request's columns. A dictionary item supplies its own caption
  // and no calculation; a column is captioned with the name asked for and passes on its
  // calculation.
  rt::ObjectRef dictionaryItem = findItemIn(oKelvane(), item);
  rt::ObjectRef found = dictionaryItem ? dictionaryItem : findItemIn(Request(), item);
  if (!found) return false;
  rt::ObjectRef l = newLine();
  if (!l) return false;
  std::string groupedText = grouped ? " (Grouped)" : "";
  l->setProperty("Request", objectValue(Request()));
  l->setProperty("DataItem", rt::Value::object(found));
  setText(l, "Sample", textProperty(found, "Sample"));
  setText(l, "FieldName", textProperty(found, "FieldName"));
  setText(l, "Caption",
          trimmedRight(dictionaryItem ? textProperty(found, "Caption") : std::string(item)) + groupedText);
  // Raises GroupCount through the line, so the count is not touched again here.
  setFlag(l, "Grouped", grouped);
  setText(l, "Order", std::string(order));
  setText(l, "Calculation", dictionaryItem ? std::string() : textProperty(found, "Calculation"));
  setText(l, "GroupCalc", "");
  l->setProperty("Calculations", objectValue(newCalculations(textProperty(found, "DataItemName"))));
  append(l);
  return true;
}

size_t crqstsorts::getsortnumber(const rt::Value& item) const {
  if (!item.isText() || item.isNull()) return 0;
  std::string wanted = rt::chars::upper(trimmedRight(item.asString()));
  if (wanted.empty()) return 0;
  for (size_t i = 1; i <= Count(); ++i) {
    auto l = sortLine(i);
    if (!l) continue;
    std::string caption = rt::chars::upper(trimmedRight(l->caption()));
    // A grouped line is found with or without its marker: "region" and "Region (Grouped)" both
    // match the caption "Region (Grouped)".
    if (caption == wanted || (l->grouped() && caption == wanted + " (GROUPED)")) return i;
  }
  return 0;
}

bool crqstsorts::remove(const rt::Value& v) {
  size_t n = 0;
  if (v.isText())
    n = getsortnumber(v);
  else if (v.isNumeric() && !v.isNull() && v.asNumber() >= 1 && v.asNumber() <= static_cast<double>(Count()))
    n = static_cast<size_t>(v.asNumber());
  auto l = sortLine(n);
  if (!l) return false;
  removeAt(n);
  // The shared pointer keeps the removed line alive, so its grouped state can still be read. The
  // count is lowered here without setGrouped and stops at 0.
  if (l->grouped()) setGroupCount(std::max(0.0, numberProperty(Request(), "GroupCount") - 1));
  return true;
}

bool crqstsorts::moveitem(const rt::Value& from, const rt::Value& to) {
  // Read before the move because assigning Grouped to the fresh line counts it once more. A move
  // does not change the number of groups, so this number is put back afterwards.
  double groups = numberProperty(Request(), "GroupCount");
  rt::ObjectRef request = Request();
  bool moved = moveLine(from, to, crqstsortline::propertyNames(), [&](const rt::ObjectRef& fresh) {
    // The fresh line needs a request, or grouping it would throw.
    fresh->setProperty("Request", objectValue(request));
  });
  if (moved) setGroupCount(groups);
  return moved;
}

void crqstsorts::ClearItems() {
  while (Count() > 0) removeAt(Count());
  vkelinfo::ClearItems();
}

// ---- writing the saved rows -----------------------------------------------------------------------------

namespace {

void assignArray(std::string_view name, std::vector<rt::Value> values) {
  SavedRows::assignArray(name, values);
}

}  // namespace

void crqstsorts::writesorts(const crqstcalcs* grandTotals) {
  // Parallel arrays with one element per line, except that opt ends with SummaryCalc: two sorts
  // give two keys and three options.
  std::vector<rt::Value> key, agop, name, grp, ord, opt;
  for (size_t i = 1; i <= Count(); ++i) {
    auto l = sortLine(i);
    if (!l) continue;
    key.push_back(text(l->key()));
    // "Sum" is written as "Sum  "; the load trims it again before building a caption.
    agop.push_back(text(padRight(l->calculation(), 5)));
    name.push_back(text(trimmedRight(l->fieldName())));
    grp.push_back(rt::Value::logical(l->grouped()));
    ord.push_back(text(l->order()));
    opt.push_back(text(l->groupCalc()));
  }
  size_t count = key.size();
  if (count == 0) {
    // One empty element stands in for no lines, while srt_cnt still says 0. opt needs none because
    // SummaryCalc follows.
    for (auto* a : {&key, &agop, &name, &ord}) a->push_back(text(""));
    grp.push_back(rt::Value::logical(false));
  }
  // This changes the member as well as the saved row, and replaces the earlier text instead of
  // adding to it.
  if (grandTotals && grandTotals->Count() > 0 && !contains(SummaryCalc, "CAL")) SummaryCalc = "CAL";
  opt.push_back(text(SummaryCalc));

  // The columns that have a field name, for the layout's choice of sort items.
  std::vector<rt::Value> avlKey, avlAgo;
  rt::ObjectRef columns = objectProperty(Request(), "DataItems");
  double columnCount = numberProperty(columns, "Count");
  for (double n = 1; n <= columnCount; ++n) {
    rt::Value got;
    if (!columns->callMethod("Items", {numberValue(n)}, got)) break;
    rt::ObjectRef column = objectOf(got);
    if (!column || trimmedRight(textProperty(column, "FieldName")).empty()) continue;
    avlKey.push_back(text(textProperty(column, "DataItemName")));
    avlAgo.push_back(text(textProperty(column, "Calculation")));
  }
  if (crossTab()) {
    // A cross table gets exactly two elements in both arrays: five columns are cut to the first
    // two, and a single one is followed by a logical false.
    avlKey.resize(2, rt::Value::logical(false));
    avlAgo.resize(2, rt::Value::logical(false));
  } else if (avlKey.empty()) {
    avlKey.push_back(text(""));
    avlAgo.push_back(text(""));
  }

  assignArray("srt_key", key), assignArray("srt_agop", agop), assignArray("srt_name", name);
  assignArray("srt_grp", grp), assignArray("srt_ord", ord), assignArray("srt_opt", opt);
  assignArray("srt_avlkey", avlKey), assignArray("srt_avlago", avlAgo);
  SavedRows::assignSingle("srt_cnt", numberValue(static_cast<double>(count)));
  SavedRows::assignSingle("srt_askRuntime", rt::Value::logical(AskAtRuntime));
}

void crqstsorts::writecalcs(const crqstcalcs* grandTotals) {
  // These rows become cal_key and the arrays parallel to it, while form and lines become the pair
  // cal_form and cal_lines; the two sets can differ in length.
  std::vector<CalcRow> rows;
  size_t lastGroupRow = 0;  // cal_desc ends with the last calculation row of a group
  std::vector<rt::Value> form, lines;
  auto formRow = [&](std::string t, rt::Value n) {
    form.push_back(text(std::move(t)));
    lines.push_back(std::move(n));
  };
  // Groups are written last line first: with Region and then City grouped, City's rows come first,
  // then Region's, then the grand totals. The loop ends when i reaches 0, before the unsigned
  // counter could wrap.
  for (size_t i = Count(); i >= 1; --i) {
    auto l = sortLine(i);
    if (!l || !l->grouped()) continue;
    CalcRow breakRow;
    breakRow.key = l->key();
    breakRow.cagop = kGroupBreak;
    breakRow.fagop = "     ";
    rows.push_back(breakRow);
    if (auto* calcs = dynamic_cast<const crqstcalcs*>(l->calculations().get())) {
      calcs->appendRows(rows, true);
      if (calcs->Count() > 0) lastGroupRow = rows.size();
    }
    // getformatting searches for this row, and the option rows must follow it directly because a
    // section ends at the next header row.
    formRow(l->key(), numberValue(kHeaderRow));
    for (const OptionRow& o : kOptionRows) {
      if (l->isOn(o.option))
        formRow(padRight(o.onText, kOptionWidth),
                o.option == crqstsortline::NewHeader ? l->option(o.option) : numberValue(0));
      else if (!o.offText.empty())
        formRow(padRight(o.offText, kOptionWidth), numberValue(0));
    }
  }
  // Without a grouped line, an empty row goes before the grand totals header, so cal_formcn is 2.
  if (form.empty()) formRow("", numberValue(0));
  // This header row also ends the last group's section for getformatting.
  formRow(kGrandTotals, numberValue(kHeaderRow));
  CalcRow grandRow;
  grandRow.key = kGrandTotals;
  grandRow.cagop = kGroupBreak;
  rows.push_back(grandRow);
  if (grandTotals) grandTotals->appendRows(rows, false);

  std::vector<rt::Value> key, cagop, fagop, weight, name, desc;
  for (const CalcRow& r : rows) {
    key.push_back(text(r.key)), cagop.push_back(text(r.cagop)), fagop.push_back(text(r.fagop));
    weight.push_back(text(r.weight)), name.push_back(text(r.name));
  }
  // cal_desc can be shorter than the other arrays: if City's break row is followed by two
  // calculation rows and Region has none, lastGroupRow is 3 and three elements are written.
  // Without group calculations one is written, which exists because the grand totals row has been
  // added.
  for (size_t r = 0; r < std::max<size_t>(lastGroupRow, 1); ++r) desc.push_back(rows[r].desc);
  bool cross = crossTab();
  // Only cal_key shrinks to a single false, and cal_cnt is then 0; the other arrays keep their
  // rows.
  if (cross) key = {rt::Value::logical(false)};
  assignArray("cal_key", key), assignArray("cal_cagop", cagop), assignArray("cal_fagop", fagop);
  assignArray("cal_weight", weight), assignArray("cal_name", name), assignArray("cal_desc", desc);
  assignArray("cal_form", form), assignArray("cal_lines", lines);
  auto single = [](std::string_view n, rt::Value v) { SavedRows::assignSingle(n, std::move(v)); };
  single("cal_cnt", numberValue(cross ? 0 : static_cast<double>(rows.size())));
  single("cal_formcn", numberValue(static_cast<double>(form.size())));
  single("cal_caption", text(textProperty(Request(), "TotalCaption")));
  single("cal_rowitems", numberValue(ItemsPerRow));
  single("cal_pckfrm", numberValue(1));
  single("cal_addto", numberValue(1));
  single("cal_opt", numberValue(2));
  single("cal_any", rt::Value::logical(false));

  // False when grandTotals is null, so the conditional reads below do not touch the pointer and
  // write 0 or empty text instead.
  bool chart = grandTotals && grandTotals->hasChart();
  single("cal_outgraph", chart ? grandTotals->GraphType : numberValue(0));
  single("cal_outcalc", chart ? grandTotals->GraphCalculation : numberValue(0));
  single("cal_outXAxis", text(chart ? grandTotals->GraphXAxisField : ""));
  single("cal_outYAxis", text(chart ? grandTotals->GraphYAxisField : ""));
  single("cal_outYAxis2", text(chart ? grandTotals->GraphYAxisField2 : ""));
  single("cal_custom", chart ? grandTotals->CustomChart : numberValue(0));
  single("cal_chart", text(chart ? grandTotals->GraphContent : ""));
  // The request gets the chart content only when there is a chart, so saving without one does not
  // send it an empty content.
  if (rt::ObjectRef request = Request(); chart && request) {
    rt::Value ignored;
    request->callMethod("setcustomcontent", {text("ChartOptions"), text(grandTotals->GraphContent)}, ignored);
  }
}

// ---- by name --------------------------------------------------------------------------------------------

namespace {

const crqstcalcs* calcsArg(const std::vector<rt::Value>& args) {
  // Anything but a crqstcalcs object gives null, which the writers take as no grand totals. The
  // pointer does not own the object; the argument list holds it during the call.
  const rt::Value& g = argAt(args, 0);
  return g.type() == rt::Type::Object ? dynamic_cast<const crqstcalcs*>(g.asObject().get()) : nullptr;
}

}  // namespace

bool crqstsorts::getProperty(std::string_view name, rt::Value& out) const {
  if (isName(name, "ItemsPerRow"))
    out = numberValue(ItemsPerRow);
  else if (isName(name, "AskAtRuntime"))
    out = rt::Value::logical(AskAtRuntime);
  else if (isName(name, "SummaryCalc"))
    out = text(SummaryCalc);
  else
    return crqstcollections::getProperty(name, out);
  return true;
}

bool crqstsorts::setProperty(std::string_view name, const rt::Value& v) {
  if (isName(name, "ItemsPerRow"))
    ItemsPerRow = v.isNumeric() && !v.isNull() ? v.asNumber() : 2;
  else if (isName(name, "AskAtRuntime"))
    AskAtRuntime = isTrue(v);
  else if (isName(name, "SummaryCalc"))
    SummaryCalc = textValue(v);
  else
    return crqstcollections::setProperty(name, v);
  return true;
}

bool crqstsorts::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  auto logical = [&](bool b) { result = rt::Value::logical(b); };
  if (isName(name, "additem")) {
    // An order that is not text becomes "A", the order a new line starts with.
    const rt::Value& order = argAt(args, 1);
    logical(
        additem(textValue(argAt(args, 0)), order.isText() ? order.asString() : "A", isTrue(argAt(args, 2))));
  } else if (isName(name, "remove")) {
    logical(remove(argAt(args, 0)));
  } else if (isName(name, "moveitem")) {
    logical(moveitem(argAt(args, 0), argAt(args, 1)));
  } else if (isName(name, "alreadysorted")) {
    logical(alreadysorted(argAt(args, 0)));
  } else if (isName(name, "getsortnumber")) {
    result = numberValue(static_cast<double>(getsortnumber(argAt(args, 0))));
  } else if (isName(name, "getformatting")) {
    // Raised to 0 first, since converting a negative number to an unsigned type is undefined.
    getformatting(static_cast<size_t>(std::max(0.0, numberArg(args, 0))));
    logical(true);
  } else if (isName(name, "ClearItems")) {
    ClearItems();
    logical(true);
  } else if (isName(name, "writesorts")) {
    writesorts(calcsArg(args));
    logical(true);
  } else if (isName(name, "writecalcs")) {
    writecalcs(calcsArg(args));
    logical(true);
  } else {
    return crqstcollections::callMethod(name, args, result);
  }
  return true;
}

}  // namespace model
