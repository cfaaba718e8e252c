/*
 * Implements the report columns of a request and the ordered collection that owns them. Columns
 * come from the saved fld_ arrays through Init and loadColumn, or from a name through additem, and
 * are made by newColumn so that a change of width or line updates the collection's totals. Two
 * ways of writing a property matter throughout: setProperty runs the column's rules and may change
 * related properties, while addProperty stores just the one value. The collection keeps keys_ in
 * step with the columns, because find turns a row number there into a column position. Adding and
 * removing columns also reaches into the request's sorts, filters and paper size.
 */
#include "model/crqstitem.h"

#include <algorithm>

#include "model/classes.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"

namespace model {

namespace {

PlainClass<crqstitem> registerColumn("crqstitem");

rt::Value t(std::string_view s) {
  return rt::Value::text(std::string(s));
}
rt::Value b(bool v) {
  return rt::Value::logical(v);
}
std::string valueText(const rt::Value& v) {
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}
// Zero, false and blank text count as empty here, which decides whether a saved array element
// replaces a column's default.
bool emptyValue(const rt::Value& v) {
  if (v.isNull() || v.type() == rt::Type::Undefined) return true;
  if (v.isText()) return rt::chars::trim(v.asString()).empty();
  if (v.isNumeric()) return v.asNumber() == 0;
  if (v.type() == rt::Type::Logical) return !v.asLogical();
  return false;
}
// Accepts a null owner and answers null, so lookups can be chained without testing each step.
rt::ObjectRef objectOf(const rt::ObjectRef& owner, std::string_view property) {
  rt::Value v;
  if (!owner || !owner->getProperty(property, v) || v.type() != rt::Type::Object) return nullptr;
  return v.asObject();
}
// A null object gives an untouched value, and the outcome of callMethod is not passed on. Callers
// therefore check the type of the result before using it.
rt::Value call(const rt::ObjectRef& o, std::string_view method, const std::vector<rt::Value>& args = {}) {
  rt::Value r;
  if (o) o->callMethod(method, args, r);
  return r;
}
rt::Value get(const rt::ObjectRef& o, std::string_view property) {
  rt::Value v;
  if (o) o->getProperty(property, v);
  return v;
}

// The value of a text expression evaluated without effects; nothing when it does not compile, fails or
// is not a text.
std::optional<std::string> textValue(const std::string& expr) {
  if (rt::chars::trim(expr).empty()) return std::nullopt;
  try {
    rt::PureScope pure;
    rt::Value v = rt::evaluatePure(expr);
    if (!v.isText() || v.isNull()) return std::nullopt;
    return v.asString();
  } catch (const rt::Error&) {
    return std::nullopt;
  }
}

// The limits are the lengths of the texts: "No Sample Available" has 19 characters and "No Sample"
// has 9. A column 10 wide gets "No Sample", one 8 wide gets "N/A".
std::string placeholderSample(double width) {
  return width >= 19 ? "No Sample Available" : width >= 9 ? "No Sample" : "N/A";
}

}  // namespace

// ---------------------------------------------------------------------------------------------- crqstitem

crqstitem::crqstitem() {
  // Stored with addProperty because the rules would alter the starting state: Alignment -1 sent
  // through setProperty would become 0 and set Justification to "Left". The list also decides
  // which properties getprops can restore into a new column.
  const std::pair<const char*, rt::Value> starting[] = {
      {"DataItemName", t("")}, {"Caption", t("")}, {"Description", t("")}, {"Subtotal", t("N")},
      {"Filter", t("")}, {"FieldName", t("")}, {"FieldType", t("")}, {"HeaderJustification", t("")},
      {"Justification", t("")}, {"Alignment", numberValue(-1)}, {"Sample", t("")}, {"Header1", t("")},
      {"Header2", t("")}, {"ReportExpression", t("")}, {"SubtotalHideOnGroups", t("")},
      {"ReportWidth", numberValue(10)}, {"FontName", t("")}, {"FontSize", numberValue(0)}, {"FontStyle", t("")},
      {"FontBold", b(false)}, {"FontItalic", b(false)}, {"FontColor", t("")}, {"Line", numberValue(1)},
      {"Line2", b(false)}, {"ConditionalExpression", t("")}, {"ConditionalColor", t("")},
      {"CustomCalculation", numberValue(0)}, {"HeaderPosition", t("Above")}, {"LinkedReport", t("")},
      {"LinkedReportTip", t("")}, {"ExcelFormula", t("")}, {"Hidden", b(false)}, {"Calculation", t("")},
      {"SummaryLabel", t("")},
  };
  for (const auto& [name, value] : starting) addProperty(name, value);
}

// Together with number() and flag(), reads the stored value and bypasses the rules in getProperty.
// An absent property or one of another type reads as empty text, 0 or false.
std::string crqstitem::text(std::string_view property) const {
  const rt::Value* v = findAdded(property);
  return v ? valueText(*v) : std::string();
}
double crqstitem::number(std::string_view property) const {
  const rt::Value* v = findAdded(property);
  return v && v->isNumeric() && !v->isNull() ? v->asNumber() : 0;
}
bool crqstitem::flag(std::string_view property) const {
  const rt::Value* v = findAdded(property);
  return v && v->type() == rt::Type::Logical && !v->isNull() && v->asLogical();
}

// Looks for a capital letter anywhere in the style, so "BI" is both bold and italic.
bool crqstitem::isfontbold() const {
  return text("FontStyle").find('B') != std::string::npos;
}
bool crqstitem::isfontitalic() const {
  return text("FontStyle").find('I') != std::string::npos;
}

// With a font named, the width in characters is multiplied by the font's average character width:
// 10 characters at an average of 7 give 70. Without a font name ReportWidth comes back unscaled.
double crqstitem::EstimatedWidth() const {
  const double width = number("ReportWidth");
  std::string face = trimmedRight(text("FontName"));
  if (face.empty()) return width;
  rt::Font font;
  font.face = face;
  // A size of 0, the starting value, means no choice was made and leaves the default size of
  // rt::Font.
  font.size = number("FontSize") > 0 ? number("FontSize") : font.size;
  font.style = trimmedRight(text("FontStyle"));
  rt::Runtime& run = rt::current();
  // Without a host there is nothing to measure with, so the average comes from a fixed table.
  int average = run.hasHost() ? run.host().averageCharWidth(font) : rt::fixedTableAverageCharWidth(font);
  return width * average;
}

// Copies through setProperty so that dependent values follow; Justification, for instance, also
// sets Alignment. Properties the item does not have keep the column's value, and a null item
// changes nothing.
void crqstitem::loaditem(const rt::ObjectRef& item) {
  static const char* const shared[] = {
      "DataItemName", "Description", "Subtotal", "Filter", "FieldName", "FieldType", "HeaderJustification",
      "Justification", "Sample", "Header1", "Header2", "ReportExpression", "ReportWidth", "FontName", "FontSize",
      "FontStyle", "FontBold", "FontItalic", "FontColor", "Line2", "SummaryLabel", "ExcelFormula"};
  if (!item) return;
  for (const char* name : shared) {
    rt::Value v;
    if (!item->getProperty(name, v)) continue;
    try {
      setProperty(name, v);
    } catch (const rt::Error&) {
      // A property that refuses the value keeps its own.
    }
    // The dictionary name doubles as the caption until a calculation or a caller gives a better
    // one.
    if (std::string_view(name) == "DataItemName") setProperty("Caption", v);
  }
  dataItem_ = item;
  // Must follow the loop, since both the sample and the width it is judged by have just been
  // copied from the item. A sample starting with six X is only filler and is replaced by a
  // readable note.
  if (beginsWith(text("Sample"), "XXXXXX")) addProperty("Sample", t(placeholderSample(number("ReportWidth"))));
}

bool crqstitem::getProperty(std::string_view name, rt::Value& out) const {
  // Bold and italic can be set by their own flag or by a letter in FontStyle; either is enough, so
  // clearing the flag alone does not undo the style.
  if (isName(name, "FontBold")) {
    out = b(flag("FontBold") || isfontbold());
  } else if (isName(name, "FontItalic")) {
    out = b(flag("FontItalic") || isfontitalic());
  } else if (isName(name, "EstimatedWidth")) {
    out = numberValue(EstimatedWidth());
  } else if (isName(name, "DataItem")) {
    out = objectValue(dataItem_);
  } else {
    return DynamicObject::getProperty(name, out);
  }
  return true;
}

// Keeps linked properties consistent. The branches store with addProperty, because calling
// setProperty for the partner would bounce between Alignment and Justification without end. Only
// changes that affect the width totals call notify.
bool crqstitem::setProperty(std::string_view name, const rt::Value& v) {
  auto notify = [this] {
    if (changed) changed();
  };
  if (isName(name, "Alignment")) {
    double n = v.isNumeric() && !v.isNull() ? v.asNumber() : 0;
    // Numbers other than 1 and 2 end as 0 with "Left", including -1, which is reached through a
    // Justification starting with "Default".
    const char* word = n == 2 ? "Center" : n == 1 ? "Right" : "Left";
    addProperty("Justification", t(word));
    addProperty("Alignment", numberValue(n == 2 ? 2 : n == 1 ? 1 : 0));
  } else if (isName(name, "Justification")) {
    std::string s = valueText(v);
    addProperty("Justification", v);
    addProperty("Alignment", numberValue(beginsWith(s, "C")         ? 2
                                         : beginsWith(s, "R")       ? 1
                                         : beginsWith(s, "Default") ? -1
                                                                    : 0));
  } else if (isName(name, "Hidden")) {
    bool hide = v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
    // Leaving early when nothing changes protects the current width; assigning false to a visible
    // column would otherwise reset it to the dictionary's width.
    if (hide == flag("Hidden")) return true;
    addProperty("Hidden", b(hide));
    // A hidden column takes no room, so its width becomes 0. Showing it again cannot bring back
    // the earlier width: it gets the dictionary item's, or 10 when there is no item.
    double width = 10;
    if (!hide && dataItem_) {
      rt::Value w = get(dataItem_, "ReportWidth");
      width = w.isNumeric() ? w.asNumber() : 0;
    }
    addProperty("ReportWidth", numberValue(hide ? 0 : width));
    // Comes after the width is stored, because the callback adds up the stored widths.
    notify();
  } else if (isName(name, "Line2")) {
    bool on = v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
    addProperty("Line2", b(on));
    // Leaving the second line also puts Line back to 1, so code that loads both must assign Line
    // after Line2.
    if (!on) addProperty("Line", numberValue(1));
    notify();
  } else if (isName(name, "ReportWidth")) {
    addProperty("ReportWidth", numberValue(v.isNumeric() && !v.isNull() ? v.asNumber() : 0));
    notify();
  } else if (isName(name, "Line")) {
    addProperty("Line", emptyValue(v) ? numberValue(1) : v);
  } else if (isName(name, "DataItem")) {
    dataItem_ = v.type() == rt::Type::Object ? v.asObject() : nullptr;
  } else {
    return DynamicObject::setProperty(name, v);
  }
  return true;
}

// Handles only these names and does not ask the base class. loaditem reports true even when its
// argument is no object, in which case the column is unchanged.
bool crqstitem::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "loaditem")) {
    const rt::Value& a = argAt(args, 0);
    loaditem(a.type() == rt::Type::Object ? a.asObject() : nullptr);
    result = b(true);
  } else if (isName(name, "isfontbold")) {
    result = b(isfontbold());
  } else if (isName(name, "isfontitalic")) {
    result = b(isfontitalic());
  } else if (isName(name, "Destroy")) {
    Destroy();
    result = b(true);
  } else {
    return false;
  }
  return true;
}

// --------------------------------------------------------------------------------------------- crqstitems

namespace {

LineCollectionClass<crqstitems> registerColumns("crqstitems");

// One element of a saved array (from 1), or nothing when the array does not reach it.
std::optional<rt::Value> saved(const std::string& name, size_t n) {
  // A saved variable may be a plain value, which counts as an array of one element.
  const rt::Variable* v = rt::current().names().find(name);
  if (!v) return std::nullopt;
  if (!v->isArray()) {
    if (n == 1) return v->value;
    return std::nullopt;
  }
  const auto& items = v->array->items();
  // Rows lie one after another, and the first cell of row n is wanted: with 3 columns, row 2
  // starts at index 3. The minimum of 1 keeps a column count of 0 from making every row start at
  // index 0.
  const size_t cols = std::max<size_t>(1, v->array->cols());
  if (n == 0 || (n - 1) * cols >= items.size()) return std::nullopt;
  return items[(n - 1) * cols];
}
std::optional<rt::Value> scalar(const std::string& name) {
  const rt::Variable* v = rt::current().names().find(name);
  if (!v) return std::nullopt;
  // An empty array yields an empty value, not "nothing", so callers still test the type.
  return v->isArray() ? (v->array->items().empty() ? rt::Value() : v->array->items()[0]) : v->value;
}
size_t savedLength(const std::string& name) {
  const rt::Variable* v = rt::current().names().find(name);
  if (!v) return 0;
  if (!v->isArray()) return 1;
  // Counts rows, not cells: 6 items in 2 columns are 3 saved columns of the report.
  return v->array->items().size() / std::max<size_t>(1, v->array->cols());
}
double asOneOrZero(const rt::Value& v) {
  if (v.type() == rt::Type::Logical) return v.asLogical() ? 1 : 0;
  return v.isNumeric() && v.asNumber() != 0 ? 1 : 0;
}

// Describes how additem dresses a column for one calculation. Rows are tried in order against the
// start of the calculation's name, so "Av" covers "Avg", and the prefix goes before the field
// name, as in "SM_" for a sum.
struct CalcRow {
  const char* calc;
  const char* prefix;
  const char* heading;  // nullptr: the calculation and " of "
  double custom;        // -2: unchanged
};
const CalcRow kCalcRows[] = {
    {"Distinct Count", "DC_", "# Values of ", -2}, {"Count", "CN_", "Total # of ", -2}, {"Sum", "SM_", nullptr, -2},
    {"Av", "AV_", nullptr, 3},  {"Min", "MN_", nullptr, 4}, {"Max", "MX_", nullptr, 5},
};

}  // namespace

crqstitems::crqstitems() : SampleX(3, t("")), SampleY(3, t("")), Display(5, t("")), XTotal(t("")) {
  setObjectClass("crqstitem");
}

// Use this for each column that joins the list; one made directly would change its width without
// the totals noticing.
std::shared_ptr<crqstitem> crqstitems::newColumn() {
  auto c = std::make_shared<crqstitem>();
  // A column can outlive its collection (a caller may hold it): it sums only while the collection lives.
  std::weak_ptr<int> alive = alive_;
  c->changed = [this, alive] {
    if (alive.lock()) sumWidths();
  };
  return c;
}

// Adds up from zero instead of adjusting, so it may be called at any time. Widths 10 and 20 on the
// first line and 15 on the second give 30 and 15; hidden columns add 0.
void crqstitems::sumWidths() {
  TotalWidth = TotalWidth2 = 0;
  for (const auto& l : lines())
    if (auto c = std::dynamic_pointer_cast<crqstitem>(l))
      (c->flag("Line2") ? TotalWidth2 : TotalWidth) += c->number("ReportWidth");
}

// Empty when there is no request, so the tests for "Detail" and "Summary" both fail then.
std::string crqstitems::requestType() const {
  return valueText(get(Request(), "RequestType"));
}
void crqstitems::paperSize() const {
  call(Request(), "getpapersize");
}

// Rebuilds the collection from the saved variables. The base class goes first because it receives
// the request that later steps ask for, and the old columns, keys and samples are cleared before
// the new ones are read.
void crqstitems::Init(const rt::ObjectRef& app, const rt::ObjectRef& request) {
  crqstcollections::Init(app, request);
  rt::Value len = get(objectOf(app, "DataItems"), "DataItemLength");
  if (len.isNumeric() && len.asNumber() > 0) DataItemLength = len.asNumber();
  while (Count() > 0) removeAt(Count());
  keys_.clear();
  SampleX.assign(3, t(""));
  SampleY.assign(3, t(""));
  TotalWidth = TotalWidth2 = 0;
  // Without saved keys there are no columns to load, so the list stays empty and the remaining
  // saved settings are not read.
  if (!rt::current().names().exists("fld_key")) {
    setInfo(keys_);
    return;
  }
  for (size_t n = 1, count = savedLength("fld_key"); n <= count; ++n) loadColumn(n);
  setInfo(keys_);

  if (auto v = scalar("fld_indent"); v && v->isNumeric()) Indent = v->asNumber();
  for (int i = 0; i < 5; ++i)
    if (auto v = scalar("fld_disp" + std::to_string(i + 1)); v && v->isText()) Display[static_cast<size_t>(i)] = *v;
  auto tw = scalar("fld_totwid"), tw2 = scalar("fld_totwd2");
  TotalWidth = tw && tw->isNumeric() ? tw->asNumber() : 0;
  TotalWidth2 = tw2 && tw2->isNumeric() ? tw2->asNumber() : 0;
  auto tc = scalar("fld_totcol"), tr = scalar("fld_totrow");
  XTabTotalCol = tc && tc->isNumeric() ? asOneOrZero(*tc) : 0;
  // The row total is taken over only when the saved column total is numeric; otherwise both are 0.
  XTabTotalRow = tc && tc->isNumeric() && tr ? asOneOrZero(*tr) : 0;
  if (auto v = scalar("fld_agtype"); v && v->isText()) TypeAG = trimmedRight(v->asString());
  if (rt::current().names().exists("fld_sampx")) {
    for (size_t i = 0; i < 3; ++i) {
      SampleX[i] = saved("fld_sampx", i + 1).value_or(t(""));
      SampleY[i] = saved("fld_sampy", i + 1).value_or(t(""));
    }
  }
  if (auto v = scalar("fld_xtot")) XTotal = *v;
  // The widths are the columns' own; the saved sums only speak for the columns as they were saved.
  sumWidths();
}

// Builds column n in layers, where a later step overrides an earlier one: the kind is decided, its
// defaults are filled in, the saved values for that kind are laid over them, and then come the
// overrides common to all kinds.
void crqstitems::loadColumn(size_t n) {
  auto text = [&](const char* array) { return valueText(saved(array, n).value_or(t(""))); };
  const std::string key = text("fld_key"), field = text("fld_name"), calc = trimmedRight(text("fld_agop"));
  auto c = newColumn();
  auto changed = std::move(c->changed);  // the running sums are set once the list is built
  enum Kind { Text, CountColumn, Item } kind = Text;
  rt::ObjectRef item;
  // A blank field name marks a text column, and "Item_Count" the record count. Anything else is
  // looked up in the dictionary by its key, and a key not found there is loaded as text as well.
  if (trimmedRight(field).empty()) {
    kind = Text;
  } else if (beginsWith(field, "Item_Count")) {
    kind = CountColumn;
  } else {
    rt::ObjectRef items = objectOf(oKelvane(), "DataItems");
    // Find leaves its hit in SelectedItem, so the item has to be read straight after a successful
    // search.
    if (items && call(items, "Find", {t(trimmedRight(key))}).type() == rt::Type::Logical &&
        call(items, "Find", {t(trimmedRight(key))}).asLogical())
      item = objectOf(items, "SelectedItem");
    kind = item ? Item : Text;
  }
  // Key "Amount" with calculation "Sum" gives "Sum of Amount". A blank key falls back to "Item
  // Count" or the field name, without the calculation.
  std::string title = trimmedRight(key);
  if (title.empty()) title = kind == CountColumn ? "Item Count" : trimmedRight(field);
  else if (!calc.empty()) title = calc + " of " + title;
  // One row is added for each column, even for text, so that row and column positions stay equal.
  keys_.push_back({t(title), t(field)});

  const std::string name = trimmedRight(key);
  switch (kind) {
    case Text: {
      for (const char* p : {"DataItemName", "Caption", "Description", "SummaryLabel"}) c->addProperty(p, t(name));
      c->addProperty("Subtotal", t("No"));
      c->addProperty("Filter", t("No"));
      c->addProperty("FieldType", t("character"));
      // Goes through the rule so that Justification becomes "Right" along with it.
      c->setProperty("Alignment", numberValue(1));
      // A text column's key is itself an expression; its value serves as the sample, or an empty
      // text when it gives none.
      c->addProperty("Sample", t(textValue(name).value_or("")));
      break;
    }
    case CountColumn: {
      c->addProperty("DataItemName", t("records in group"));
      c->addProperty("Caption", t("Count of records in group"));
      c->addProperty("Description", t("Count of Items"));
      c->addProperty("Subtotal", t("Yes"));
      c->addProperty("Filter", t("Yes"));
      c->addProperty("FieldName", t("Item_Count"));
      c->addProperty("FieldType", t("Number"));
      c->addProperty("SummaryLabel", t("Item Count"));
      c->addProperty("HeaderJustification", t("Right"));
      c->setProperty("Alignment", numberValue(1));
      c->addProperty("Calculation", t(calc));
      c->addProperty("Sample", t("5"));
      c->addProperty("Header1", t("Item"));
      c->addProperty("Header2", t("Count"));
      break;
    }
    case Item: {
      c->loaditem(item);
      std::string itemName = trimmedRight(valueText(get(item, "DataItemName")));
      // Must follow loaditem, which has just copied the dictionary's field name; the saved one may
      // carry a calculation prefix such as "SM_".
      c->addProperty("FieldName", t(field));
      c->addProperty("Calculation", t(calc));
      if (!calc.empty())
        c->addProperty("Caption", t(beginsWith(calc, "Distinct") ? "# Values of " + itemName : calc + " of " + itemName));
      if (beginsWith(calc, "Distinct")) c->addProperty("Sample", t("5"));
      auto rpt = saved("fld_rpt", n);
      // Only a saved false hides the column; an absent element or another type leaves it visible.
      // Hiding sets the width to 0.
      c->setProperty("Hidden", b(rpt && rpt->type() == rt::Type::Logical && !rpt->asLogical()));
      break;
    }
  }
  c->addProperty("HeaderPosition", t("Above"));

  // Empty elements are skipped, so a saved width of 0 or a blank header keeps the default. Values
  // that are present pass through the column's rules.
  auto take = [&](const char* array, const char* property) {
    if (auto v = saved(array, n); v && !emptyValue(*v)) c->setProperty(property, *v);
  };
  auto hideOnGroups = [&] {
    if (auto v = saved("fld_hidTot", n)) c->addProperty("SubtotalHideOnGroups", *v);
  };
  auto line2 = [&] {
    // Only 2 stands for the second line; any other number switches Line2 off and thereby resets
    // Line to 1.
    if (auto v = saved("fld_line", n); v && v->isNumeric()) c->setProperty("Line2", b(v->asNumber() == 2));
  };
  auto align = [&] {
    // The value -1 is skipped because the Alignment rule would turn it into 0 and force "Left" on
    // the column.
    if (auto v = saved("fld_align", n); v && v->isNumeric() && v->asNumber() != -1) c->setProperty("Alignment", *v);
  };
  switch (kind) {
    case Text:
      hideOnGroups();
      take("fld_wid", "ReportWidth");
      align();
      take("fld_hdralign", "HeaderJustification");
      take("fld_hdrpos", "HeaderPosition");
      take("fld_excelformula", "ExcelFormula");
      line2();
      break;
    case CountColumn:
      hideOnGroups();
      line2();
      align();
      take("fld_hdralign", "HeaderJustification");
      break;
    case Item:
      take("fld_hdr1", "Header1");
      line2();
      take("fld_hdr2", "Header2");
      take("fld_hdrpos", "HeaderPosition");
      hideOnGroups();
      align();
      take("fld_excelformula", "ExcelFormula");
      take("fld_wid", "ReportWidth");
      take("fld_hdralign", "HeaderJustification");
      // The saved width taken above may have given a hidden column room again, so it goes back to
      // 0.
      if (c->flag("Hidden")) c->addProperty("ReportWidth", numberValue(0));
      break;
  }
  // Common overrides.
  take("fld_line", "Line");
  if (auto link = saved("fld_link", n); link && !emptyValue(*link)) {
    c->setProperty("LinkedReport", *link);
    c->setProperty("LinkedReportTip", saved("fld_linkTip", n).value_or(t("")));
  }
  // Blank headers are skipped as "not saved", so a header that is meant to be blank is saved as
  // "*BLANK*" and turned into an empty text here.
  for (auto [array, property] : {std::pair{"fld_hdr1", "Header1"}, std::pair{"fld_hdr2", "Header2"}}) {
    auto v = saved(array, n);
    if (!v || emptyValue(*v)) continue;
    c->setProperty(property, trimmedRight(valueText(*v)) == "*BLANK*" ? t("") : *v);
  }
  take("fld_fontName", "FontName");
  take("fld_fontSize", "FontSize");
  take("fld_fontStyle", "FontStyle");
  take("fld_fontColor", "FontColor");
  take("fld_condExp", "ConditionalExpression");
  take("fld_condColor", "ConditionalColor");
  // A hidden dictionary column keeps its width of 0; text and count columns take the saved width.
  if (!c->flag("Hidden") || kind != Item) take("fld_wid", "ReportWidth");
  if (auto v = saved("fld_cuscal", n)) {
    double code = v->isNumeric() && !v->isNull() ? v->asNumber() : 0;
    c->addProperty("CustomCalculation", numberValue(code));
    if (code == -1) c->addProperty("Subtotal", t("No"));
  }
  // Comes last because loaditem copied the dictionary's Filter; additem sets the same value for a
  // new distinct count.
  if (beginsWith(c->text("Calculation"), "Distinct Count")) c->addProperty("Filter", t("No"));
  take("fld_excelformula", "ExcelFormula");
  // The callback has to be back in place before the column joins the list, or later width changes
  // would not reach the totals.
  c->changed = std::move(changed);
  append(c);
}

// Tells whether an item is present with the same calculation. Plain "Amount" and "Sum" of "Amount"
// do not clash: without a calculation only plain columns match, otherwise the column's calculation
// must start with the one given.
bool crqstitems::alreadyused(const std::string& name, const std::string& calculation) const {
  for (const auto& l : lines()) {
    auto c = std::dynamic_pointer_cast<crqstitem>(l);
    if (!c) continue;
    std::string own = c->text("DataItemName");
    if (rt::chars::trim(own).empty()) continue;
    std::string given = name;
    // The given name is brought to the stored length, so "Amount" matches a stored name padded
    // with spaces to 10 characters; case is ignored.
    given.resize(own.size(), ' ');
    if (rt::chars::upper(given) != rt::chars::upper(own)) continue;
    std::string theirs = c->text("Calculation");
    if (calculation.empty() ? rt::chars::trim(theirs).empty() : beginsWith(theirs, calculation)) return true;
  }
  return false;
}

// Adds a column for a dictionary item, the record count, the "Choose a Value" placeholder or a
// text expression, tried in that order. A false result leaves the list as it was. Position counts
// from 1, and 0 means at the end.
bool crqstitems::additem(const std::string& nameArg, bool hidden, const std::string& calcArg, size_t position,
                         bool allowDuplicates) {
  std::string calc = trimmedRight(calcArg);
  const bool detail = beginsWith(requestType(), "Detail");
  if (!calc.empty()) {
    // A detail request has no groups to calculate over, so it refuses calculations here and
    // aggregate items further down.
    if (detail) return false;
    // Done before the duplicate check, so that "Average" and "Avg" count as the same calculation.
    if (beginsWith(rt::chars::upper(calc), "AV")) calc = "Avg";
  }
  std::string name = nameArg;
  if (!allowDuplicates && alreadyused(name, calc)) return false;

  rt::ObjectRef items = objectOf(oKelvane(), "DataItems");
  rt::ObjectRef item;
  if (items && !rt::chars::trim(name).empty()) {
    rt::Value found = call(items, "Find", {t(trimmedRight(name))});
    if (found.type() == rt::Type::Logical && found.asLogical()) item = objectOf(items, "SelectedItem");
  }
  std::shared_ptr<crqstitem> c;
  if (item) {
    rt::Value agg = get(item, "Aggregate");
    if (detail && agg.type() == rt::Type::Logical && agg.asLogical()) return false;
    c = newColumn();
    c->loaditem(item);
    // Follows loaditem, because hiding must replace the width just copied from the item.
    c->setProperty("Hidden", b(hidden));
    c->addProperty("Calculation", t(calc));
    if (!calc.empty()) {
      const std::string proper = properCase(calc);
      for (const CalcRow& row : kCalcRows) {
        if (!beginsWith(proper, row.calc)) continue;
        // "Sum" has no heading of its own and gets "Sum of "; "Count" uses "Total # of ".
        const std::string p = row.heading ? row.heading : calc + " of ";
        c->addProperty("FieldName", t(row.prefix + trimmedRight(c->text("FieldName"))));
        c->setProperty("Justification", t("Right"));
        c->addProperty("Subtotal", t("Yes"));
        if (row.custom > -2) c->addProperty("CustomCalculation", numberValue(row.custom));
        if (std::string_view(row.calc) == "Distinct Count") {
          c->addProperty("HeaderJustification", t("Right"));
          c->addProperty("Sample", t("5"));
          c->addProperty("Filter", t("No"));
        }
        std::string h1(rt::chars::trim(c->text("Header1"))), h2(rt::chars::trim(c->text("Header2")));
        // Spreads the heading over two lines by length. "Invoice Amount" with an empty second line
        // moves down and leaves "Sum of " above it, while "Net" over "Amount" becomes "Sum of Net"
        // over "Amount".
        if (h1.size() > h2.size()) {
          c->addProperty("Header1", t(p));
          c->addProperty("Header2", t(h1 + " " + h2));
        } else {
          c->addProperty("Header1", t(std::string(rt::chars::trim(p)) + " " + h1));
          c->addProperty("Header2", t(h2));
        }
        c->addProperty("Caption", t(p + trimmedRight(valueText(get(item, "DataItemName")))));
        break;
      }
    }
    std::string type = valueText(get(item, "FieldType"));
    if (beginsWith(type, "Memo") || beginsWith(type, "General")) {
      // Changes the whole request, not just the column: one memo or general field switches
      // Distinct off for the query.
      if (rt::ObjectRef filters = objectOf(Request(), "Filters")) filters->setProperty("Distinct", b(false));
    }
  } else {
    if (beginsWith(name, "Count")) name = "Item Count";
    if (beginsWith(name, "Item Count")) {
      // Only one count column: a second would give the query two Item_Count fields.
      for (const auto& l : lines())
        if (auto other = std::dynamic_pointer_cast<crqstitem>(l); other && beginsWith(other->text("FieldName"), "Item_Count"))
          return false;
      c = newColumn();
      const std::pair<const char*, rt::Value> values[] = {
          {"DataItemName", t("records in group")}, {"Description", t("records in group")},
          {"Caption", t("Total # of records in group")}, {"Header1", t("Total #")}, {"Header2", t("of Records")},
          {"ReportWidth", numberValue(10)}, {"Calculation", t("Count")}, {"Subtotal", t("Yes")},
          {"Filter", t("Yes")}, {"FieldName", t("Item_Count")}, {"FieldType", t("Number")},
          {"SummaryLabel", t("Item Count")}, {"HeaderJustification", t("Right")}, {"Justification", t("Right")},
          {"Sample", t("5")}, {"Hidden", b(false)}};
      // Assigned with the rules, so "Right" also sets Alignment to 1. Hidden false is no change on
      // a new column and leaves the width at 10.
      for (const auto& [p, v] : values) c->setProperty(p, v);
    } else if (beginsWith(name, "Choose a Value")) {
      c = newColumn();
      for (const char* p : {"DataItemName", "Description", "Caption"}) c->addProperty(p, t("Choose a Value"));
      c->addProperty("Subtotal", t("No"));
      c->addProperty("Filter", t("No"));
      c->addProperty("FieldType", t("Number"));
      c->addProperty("HeaderJustification", t("Right"));
      c->addProperty("Sample", t("5"));
    } else if (auto value = textValue(name)) {
      // The name is the expression and stays visible as name and caption; only the sample holds
      // its value.
      c = newColumn();
      for (const char* p : {"DataItemName", "Description", "Caption"}) c->addProperty(p, t(name));
      c->addProperty("Subtotal", t("No"));
      c->addProperty("Filter", t("No"));
      c->addProperty("ReportWidth", numberValue(1));
      c->addProperty("Sample", t(*value));
    } else {
      return false;
    }
  }
  append(c);
  keys_.push_back({t(c->text("Caption")), t(c->text("ReportExpression"))});
  setInfo(keys_);
  // Widths assigned while the column was being filled were summed before it was in the list, so
  // the totals are taken again.
  sumWidths();
  // The column is moved from the end to its place, which also rebuilds keys_; a position past the
  // end is limited by moveitem.
  if (position > 0) moveitem(numberValue(static_cast<double>(Count())), numberValue(static_cast<double>(position)));
  // In a summary request a column without a calculation is a grouping column, so a sort line is
  // added for it.
  if (beginsWith(requestType(), "Summary") && calc.empty())
    call(objectOf(Request(), "Sorts"), "additem", {t(name), t("A"), b(false)});
  paperSize();
  return true;
}

// Takes the snapshot that getprops writes back. The data item is added by hand since it is a
// member, not one of the added properties. An unknown position leaves the snapshot empty.
void crqstitems::saveprops(size_t position) {
  aProps_.clear();
  auto c = column(position);
  if (!c) return;
  aProps_ = c->addedProperties();
  aProps_.emplace_back("DataItem", objectValue(c->DataItem()));
}

// Needs a preceding saveprops, and writes whatever that call stored, so no other saveprops may
// come between the two.
void crqstitems::getprops(size_t position) {
  auto c = column(position);
  if (!c) return;
  for (const auto& [name, value] : aProps_) {
    if (name == "DataItem")
      c->setDataItem(value.type() == rt::Type::Object ? value.asObject() : nullptr);
    else if (c->hasAddedProperty(name))
      c->addProperty(name, value);  // as it was: the rules ran when the values first arrived
  }
}

// Moves by copying: the old column is taken out and a new one filled from its properties. Code
// that holds the old object no longer holds the column in the list.
bool crqstitems::moveitem(const rt::Value& fromArg, const rt::Value& toArg) {
  if (!fromArg.isNumeric() || !toArg.isNumeric()) return false;
  double from = fromArg.asNumber(), to = toArg.asNumber();
  if (from < 1 || from > static_cast<double>(Count()) || to < 1) return false;
  // The target is limited before the removal. With 5 columns, moving 2 to 9 gives 5: four remain
  // after the removal, and position 5 is then the end.
  size_t f = static_cast<size_t>(from), dest = std::min(static_cast<size_t>(to), Count());
  saveprops(f);
  removeAt(f);
  auto c = newColumn();
  insertAt(dest, c);
  getprops(dest);
  refreshitemsarray();
  sumWidths();
  return true;
}

// Rebuilds the rows in list order from the caption and field name, which a move requires because
// find relies on row n describing column n.
void crqstitems::refreshitemsarray() {
  keys_.clear();
  for (const auto& l : lines())
    if (auto c = std::dynamic_pointer_cast<crqstitem>(l)) keys_.push_back({t(c->text("Caption")), t(c->text("FieldName"))});
  setInfo(keys_);
}

// Takes a position or a caption and clears away what depends on the column: its sort line first,
// then a group filter if it has a calculation, and finally the column and its key row.
bool crqstitems::remove(const rt::Value& arg) {
  std::string title;
  // A position takes out the column standing there, also when another one has the same caption.
  size_t at = 0;
  if (arg.isNumeric()) {
    auto c = column(static_cast<size_t>(std::max(0.0, arg.asNumber())));
    if (!c) {
      paperSize();
      return false;
    }
    title = c->text("Caption");
    at = static_cast<size_t>(arg.asNumber());
  } else {
    title = valueText(arg);
  }
  rt::ObjectRef sorts = objectOf(Request(), "Sorts");
  rt::Value sorted = call(sorts, "alreadysorted", {t(title)});
  if (sorted.type() == rt::Type::Logical && sorted.asLogical()) call(sorts, "remove", {t(title)});
  bool removed = false;
  for (size_t n = 1; n <= Count(); ++n) {
    auto c = column(n);
    if (!c || (at ? n != at : !sameName(rt::chars::trim(c->text("Caption")), rt::chars::trim(title)))) continue;
    if (!rt::chars::trim(c->text("Calculation")).empty())
      call(objectOf(Request(), "GroupFilters"), "trytoremove", {t(trimmedRight(title))});
    removeAt(n);
    // The length is checked because keys_ need not have a row for this column.
    if (n <= keys_.size()) keys_.erase(keys_.begin() + static_cast<long>(n) - 1);
    setInfo(keys_);
    removed = true;
    break;
  }
  if (removed && beginsWith(requestType(), "Summary") && sorts) {
    // Runs backwards so that a removal does not shift lines still to be visited. It catches
    // further sort lines with the same caption that the single removal above left behind.
    for (double n = get(sorts, "Count").isNumeric() ? get(sorts, "Count").asNumber() : 0; n >= 1; --n) {
      rt::Value line = call(sorts, "Items", {numberValue(n)});
      if (line.type() != rt::Type::Object) continue;
      if (sameName(rt::chars::trim(valueText(get(line.asObject(), "Caption"))), rt::chars::trim(title)))
        call(sorts, "remove", {numberValue(n)});
    }
  }
  sumWidths();
  paperSize();
  return removed;
}

// An unknown position leaves the present selection alone.
void crqstitems::setindex(size_t position) {
  if (auto c = column(position)) setSelection(position, c);
}

// Compares both cells of each row without regard to case or outer spaces and selects the first
// match, so a column is found by caption or by the second cell. Blank text is refused, as it would
// match blank cells.
bool crqstitems::find(const std::string& textArg) {
  std::string wanted = rt::chars::upper(rt::chars::trim(textArg));
  if (wanted.empty()) return false;
  for (size_t r = 0; r < keys_.size(); ++r)
    for (const rt::Value& cell : keys_[r])
      if (rt::chars::upper(rt::chars::trim(valueText(cell))) == wanted) {
        setindex(r + 1);
        return true;
      }
  return false;
}

void crqstitems::Destroy() {
  while (Count() > 0) removeAt(Count());
  keys_.clear();
  setInfo(keys_);
  // Calls the base class on purpose: the Init of this class would load the saved columns again.
  // Null arguments let go of the application and the request.
  crqstcollections::Init(nullptr, nullptr);
}

bool crqstitems::getProperty(std::string_view name, rt::Value& out) const {
  if (isName(name, "TotalWidth")) out = numberValue(TotalWidth);
  else if (isName(name, "TotalWidth2")) out = numberValue(TotalWidth2);
  else if (isName(name, "DataItemLength")) out = numberValue(DataItemLength);
  else if (isName(name, "TypeAG")) out = t(TypeAG);
  else if (isName(name, "XTabTotalRow")) out = numberValue(XTabTotalRow);
  else if (isName(name, "XTabTotalCol")) out = numberValue(XTabTotalCol);
  else if (isName(name, "Indent")) out = numberValue(Indent);
  else if (isName(name, "XTotal")) out = XTotal;
  else if (name.size() == 8 && isName(name.substr(0, 7), "Display") && name[7] >= '1' && name[7] <= '5')
    out = Display[static_cast<size_t>(name[7] - '1')];
  else
    return crqstcollections::getProperty(name, out);
  return true;
}

// The cross-table totals are reduced to 0 or 1 whatever is assigned. The width totals are not
// handled here, since sumWidths() derives them from the columns.
bool crqstitems::setProperty(std::string_view name, const rt::Value& v) {
  if (isName(name, "XTabTotalRow")) XTabTotalRow = asOneOrZero(v);
  else if (isName(name, "XTabTotalCol")) XTabTotalCol = asOneOrZero(v);
  else if (isName(name, "TypeAG")) TypeAG = valueText(v);
  else if (isName(name, "Indent") && v.isNumeric()) Indent = v.asNumber();
  else if (isName(name, "XTotal")) XTotal = v;
  else if (name.size() == 8 && isName(name.substr(0, 7), "Display") && name[7] >= '1' && name[7] <= '5')
    Display[static_cast<size_t>(name[7] - '1')] = v;
  else
    return crqstcollections::setProperty(name, v);
  return true;
}

// Arguments of additem are name, hidden, calculation, position and allow duplicates. Positions are
// raised to at least 0 before the cast, because converting a negative double to size_t is
// undefined.
bool crqstitems::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "additem")) {
    const rt::Value& h = argAt(args, 1);
    const rt::Value& d = argAt(args, 4);
    result = b(additem(textArg(args, 0), h.type() == rt::Type::Logical && h.asLogical(), textArg(args, 2),
                       static_cast<size_t>(std::max(0.0, numberArg(args, 3))),
                       d.type() == rt::Type::Logical && d.asLogical()));
  } else if (isName(name, "alreadyused")) {
    result = b(alreadyused(textArg(args, 0), textArg(args, 1)));
  } else if (isName(name, "moveitem")) {
    result = b(moveitem(argAt(args, 0), argAt(args, 1)));
  } else if (isName(name, "remove")) {
    result = b(remove(argAt(args, 0)));
  } else if (isName(name, "saveprops")) {
    saveprops(static_cast<size_t>(std::max(0.0, numberArg(args, 0))));
    result = b(true);
  } else if (isName(name, "getprops")) {
    getprops(static_cast<size_t>(std::max(0.0, numberArg(args, 0))));
    result = b(true);
  } else if (isName(name, "refreshitemsarray")) {
    refreshitemsarray();
    result = b(true);
  } else if (isName(name, "setindex")) {
    setindex(static_cast<size_t>(std::max(0.0, numberArg(args, 0))));
    result = b(true);
  } else if (isName(name, "find")) {
    result = b(find(textArg(args, 0)));
  } else if (isName(name, "selectedkey")) {
    result = SelectedKey();
  } else if (isName(name, "Destroy")) {
    Destroy();
    result = b(true);
  } else {
    return crqstcollections::callMethod(name, args, result);
  }
  return true;
}

}  // namespace model
