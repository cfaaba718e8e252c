/*
 * Loads the calculations of one group from the saved rows, lets callers add and remove lines, and
 * turns the lines back into rows. Init finds the group's section, has fillFromRow fill a new line
 * for each of its rows, and then reads the chart settings; appendRows goes the other way. Lines
 * are filled through their named properties, so assigning Calculation rebuilds the caption, and
 * the order of the assignments matters throughout.
 */
#include "model/crqstcalcs.h"

#include "model/classes.h"
#include "model/crqstcalcline.h"
#include "model/lineitems.h"
#include "model/savedrows.h"
#include "model/textrules.h"

namespace model {

namespace {

// Created with (application object, request, group item).
shell::ClassRegistrar registerCalcs("crqstcalcs", "", [](shell::ObjectArgs& args) -> rt::ObjectRef {
  auto o = std::make_shared<crqstcalcs>();
  o->Init(objectArg(args, 0), objectArg(args, 1), textValue(argAt(args, 2)));
  return o;
});

// Gives null for an object of another class; the callers test for that before they use the line.
std::shared_ptr<crqstcalcline> asLine(const rt::ObjectRef& o) {
  return std::dynamic_pointer_cast<crqstcalcline>(o);
}

// Goes through setProperty, not to a field, so that "Calculation" also runs the line's caption
// rule.
void setText(crqstcalcline& line, std::string_view name, std::string v) {
  line.setProperty(name, rt::Value::text(std::move(v)));
}

// The calculation a saved row holds, read back to the name the summary dialog offers.
std::string offeredCalculation(const std::string& stored) {
  // Undoes the short forms that realCalculation writes for these two. "Sum" and "Count" pass
  // unchanged, as they are saved under the same name.
  if (beginsWith(stored, "Avg")) return "Average";
  if (beginsWith(stored, "Std Dev")) return "Standard Deviation";
  return stored;
}

// Whether a calculation row's key names the group: its name, trailing blanks aside.
bool sameGroup(std::string_view key, std::string_view group) {
  return trimmedRight(key) == trimmedRight(group);
}

}  // namespace

crqstcalcs::crqstcalcs() {
  // The name has to be that of the line class, because asLine turns away any other object and the
  // row would then be dropped.
  setObjectClass("crqstcalcline");
}

void crqstcalcs::Init(const rt::ObjectRef& app, const rt::ObjectRef& request, std::string_view group) {
  crqstcollections::Init(app, request);
  SavedRows rows("cal_cagop");
  if (rows.present()) {
    bool inSection = false;
    for (size_t r = 1; r <= rows.count(); ++r) {
      std::string cagop = rows.text("cal_cagop", r);
      if (trimmedRight(cagop).empty()) continue;
      if (beginsWith(cagop, kGroupBreak)) {
        // Each break row opens or closes the section anew. With the rows break "Region", "Sum",
        // break "#Grand Totals#", "Count", the group "Region" loads only "Sum". The loop runs on
        // to the last row, so a second section with the same key would be loaded too.
        inSection = sameGroup(rows.text("cal_key", r), group);
        continue;
      }
      if (!inSection) continue;
      auto line = asLine(newLine());
      if (!line) continue;
      fillFromRow(*line, r);
      append(line);
    }
  }
  // Runs even when no calculation rows are present, since a chart can be saved without them.
  loadChart();
}

void crqstcalcs::fillFromRow(crqstcalcline& line, size_t r) const {
  SavedRows rows("cal_cagop");
  std::string key = rows.text("cal_key", r), cagop = rows.text("cal_cagop", r);
  std::string trimmedKey = trimmedRight(key);
  // A blank key is not looked up, so such a row can only become a count or keep its stored
  // calculation.
  rt::ObjectRef item = trimmedKey.empty() ? nullptr : findItemIn(oKelvane(), trimmedKey);
  if (item) {
    std::string calculation = offeredCalculation(cagop);
    // "Avg" on the item "Amount" gives "Average of Amount". The item's own name is used here,
    // while the caption rule uses the row's key.
    std::string caption = calculation + " of " + textProperty(item, "DataItemName");
    setText(line, "Caption", caption);
    setText(line, "DefaultCaption", caption);
    line.setProperty("DataItem", rt::Value::object(item));
    setText(line, "DataItemName", key);
    setText(line, "FieldName", rows.text("cal_name", r));
    // Comes after DataItemName because it rebuilds the caption from that name; DefaultCaption is
    // left as set above.
    setText(line, "Calculation", calculation);
  } else if (beginsWith(cagop, "Count")) {
    setText(line, "Caption", "Count");
    setText(line, "DefaultCaption", "Count");
    setText(line, "DataItemName", key);
    setText(line, "FieldName", rows.text("cal_name", r));
    setText(line, "Calculation", cagop);
  } else {
    // Neither a dictionary item nor a count: the line keeps the row's calculation, so that a save
    // writes the row back instead of an empty calculation that the next load skips.
    setText(line, "Caption", "Unknown");
    setText(line, "DefaultCaption", "Unknown");
    setText(line, "DataItemName", key);
    setText(line, "FieldName", rows.text("cal_name", r));
    setText(line, "Calculation", "");
    // With "Median" in the row, realCalculation is empty and savedCalculation answers "Median", so
    // the row keeps its calculation when saved.
    setText(line, "StoredCalculation", cagop);
  }
  setText(line, "WeightedItem", rows.text("cal_weight", r));
  std::string desc = rows.text("cal_desc", r);
  // Must stay last: an earlier caption would be overwritten when Calculation is assigned. A blank
  // description leaves the rule's caption in place.
  if (!trimmedRight(desc).empty()) setText(line, "Caption", desc);
}

void crqstcalcs::loadChart() {
  SavedRows rows("cal_cagop");
  rt::Value graph = rows.single("cal_outgraph");
  if (graph.type() == rt::Type::Undefined) {
    // Without a saved chart type there is no chart, and the other settings are not read and keep
    // their present values.
    GraphType = rt::Value::number(0);
    return;
  }
  // A value the rows lack leaves the setting as it was.
  auto take = [&](const char* name, auto&& store) {
    if (rt::Value v = rows.single(name); v.type() != rt::Type::Undefined) store(v);
  };
  GraphType = graph;
  take("cal_outcalc", [&](const rt::Value& v) { GraphCalculation = v; });
  take("cal_outXAxis", [&](const rt::Value& v) { GraphXAxisField = textValue(v); });
  take("cal_outYAxis", [&](const rt::Value& v) { GraphYAxisField = textValue(v); });
  take("cal_outYAxis2", [&](const rt::Value& v) { GraphYAxisField2 = textValue(v); });
  take("cal_chart", [&](const rt::Value& v) {
    if (v.isText()) GraphContent = textValue(v);
  });
  take("cal_custom", [&](const rt::Value& v) { CustomChart = v; });
}

bool crqstcalcs::hasChart() const {
  // GraphType keeps whatever type it was loaded or assigned with, so both a logical and a number
  // are understood. Null, text and zero mean no chart.
  if (GraphType.type() == rt::Type::Logical) return GraphType.asLogical();
  return GraphType.isNumeric() && !GraphType.isNull() && GraphType.asNumber() != 0;
}

bool crqstcalcs::additem(std::string_view calculation, std::string_view item, std::string_view weight) {
  auto line = asLine(newLine());
  // The one case that answers false: no line object could be made. An item that is not found still
  // gets its line.
  if (!line) return false;
  append(line);
  std::string name(item), trimmedItem = trimmedRight(item);
  rt::ObjectRef column = trimmedItem.empty() ? nullptr : findItemIn(Request(), item);
  // The request's columns come first; the dictionary is asked only when no column matches and the
  // item is not blank.
  rt::ObjectRef dictionaryItem = column || trimmedItem.empty() ? nullptr : findItemIn(oKelvane(), item);
  if (rt::ObjectRef found = column ? column : dictionaryItem) {
    setText(*line, "Caption", std::string(calculation) + " of " + trimmedItem);
    line->setProperty("DataItem", rt::Value::object(found));
    // A column keeps the name as the caller gave it, a dictionary item takes its own name.
    // Calculation follows below, so the caption is built from this name: "Sum" on "Amount" becomes
    // "Sum of Amount".
    setText(*line, "DataItemName", column ? name : textProperty(found, "DataItemName"));
    setText(*line, "ReportExpression", textProperty(found, "ReportExpression"));
    setText(*line, "FieldName", textProperty(found, "FieldName"));
    setText(*line, "Calculation", std::string(calculation));
  } else {
    // The caption rule runs before the name is set: "<calculation> of " or "Count of Items".
    setText(*line, "Caption", beginsWith(item, "*") ? name : std::string(calculation) + " " + name);
    setText(*line, "Calculation", std::string(calculation));
    setText(*line, "DataItemName", name);
  }
  setText(*line, "WeightedItem", std::string(weight));
  return true;
}

bool crqstcalcs::remove(const rt::Value& v) {
  if (v.isNumeric() && !v.isNull()) {
    // A line number removes that line, never an earlier one whose caption begins the same.
    double n = v.asNumber();
    return n >= 1 && n <= static_cast<double>(Count()) && removeAt(static_cast<size_t>(n));
  }
  std::string wanted = rt::chars::upper(textValue(v));
  // A blank text removes nothing; as an empty prefix it would match the first caption.
  if (trimmedRight(wanted).empty()) return false;
  for (size_t i = 1; i <= Count(); ++i) {
    auto line = asLine(this->line(i));
    // Returns at once, because a removal shifts the numbers of the lines behind it. With "Sum of
    // Amount" before "Sum of Tax", "sum" removes only the first.
    if (line && beginsWith(rt::chars::upper(line->caption()), wanted)) return removeAt(i);
  }
  return false;
}

// Adds to the rows already collected and writes no break row, so the caller has to put the
// section's break row in front.
void crqstcalcs::appendRows(std::vector<CalcRow>& rows, bool groupRows) const {
  for (size_t i = 1; i <= Count(); ++i) {
    auto line = asLine(this->line(i));
    if (!line) continue;
    CalcRow row;
    const rt::ObjectRef& item = line->dataItem();
    // A calculated column of the request carries its own calculation; a dictionary item has none.
    row.fagop = textProperty(item, "Calculation");
    row.weight = line->weightedItem();
    if (groupRows) {
      row.key = line->dataItemName();
      row.cagop = trimmedRight(line->savedCalculation());
      row.name = trimmedRight(line->fieldName());
      // Only a caption the user chose is stored. Otherwise the text is empty and the next load
      // builds the caption by rule again.
      row.desc = rt::Value::text(line->customCaption() ? line->caption() : std::string());
    } else {
      // True for a line that still holds the calculation of an unknown row. Its key comes from the
      // line's name, as it has no item; a plain count without an item gets an empty key. The
      // description stays logical false in these rows.
      bool kept = !line->storedCalculation().empty() && trimmedRight(line->realCalculation()).empty();
      row.key = item ? textProperty(item, "DataItemName") : kept ? line->dataItemName() : std::string();
      row.cagop = line->savedCalculation();
      row.name = line->fieldName();
    }
    rows.push_back(std::move(row));
  }
}

bool crqstcalcs::getProperty(std::string_view name, rt::Value& out) const {
  auto text = [&](const std::string& s) { out = rt::Value::text(s); };
  if (isName(name, "GraphType"))
    out = GraphType;
  else if (isName(name, "GraphCalculation"))
    out = GraphCalculation;
  else if (isName(name, "GraphXAxisField"))
    text(GraphXAxisField);
  else if (isName(name, "GraphXAxisName"))
    text(GraphXAxisName);
  else if (isName(name, "GraphYAxisField"))
    text(GraphYAxisField);
  else if (isName(name, "GraphYAxisName"))
    text(GraphYAxisName);
  else if (isName(name, "GraphYAxisField2"))
    text(GraphYAxisField2);
  else if (isName(name, "GraphYAxisName2"))
    text(GraphYAxisName2);
  else if (isName(name, "CustomChart"))
    out = CustomChart;
  else if (isName(name, "GraphContent"))
    text(GraphContent);
  else
    return crqstcollections::getProperty(name, out);
  // Reached only for the chart settings above; other names were answered by the base class.
  return true;
}

bool crqstcalcs::setProperty(std::string_view name, const rt::Value& v) {
  // The type, calculation and custom settings are stored as given, whatever their type; the axis
  // and content settings are turned into text.
  if (isName(name, "GraphType"))
    GraphType = v;
  else if (isName(name, "GraphCalculation"))
    GraphCalculation = v;
  else if (isName(name, "GraphXAxisField"))
    GraphXAxisField = textValue(v);
  else if (isName(name, "GraphXAxisName"))
    GraphXAxisName = textValue(v);
  else if (isName(name, "GraphYAxisField"))
    GraphYAxisField = textValue(v);
  else if (isName(name, "GraphYAxisName"))
    GraphYAxisName = textValue(v);
  else if (isName(name, "GraphYAxisField2"))
    GraphYAxisField2 = textValue(v);
  else if (isName(name, "GraphYAxisName2"))
    GraphYAxisName2 = textValue(v);
  else if (isName(name, "CustomChart"))
    CustomChart = v;
  else if (isName(name, "GraphContent"))
    GraphContent = textValue(v);
  else
    return crqstcollections::setProperty(name, v);
  return true;
}

bool crqstcalcs::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "additem")) {
    result = rt::Value::logical(
        additem(textValue(argAt(args, 0)), textValue(argAt(args, 1)), textValue(argAt(args, 2))));
  } else if (isName(name, "remove")) {
    result = rt::Value::logical(remove(argAt(args, 0)));
  } else if (isName(name, "Init")) {
    // Caught before the base class so that the third argument, the group, reaches the Init that
    // loads the lines.
    Init(objectArg(args, 0), objectArg(args, 1), textValue(argAt(args, 2)));
    result = rt::Value::logical(true);
  } else {
    return crqstcollections::callMethod(name, args, result);
  }
  return true;
}

}  // namespace model
