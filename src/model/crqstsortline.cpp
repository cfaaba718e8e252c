/*
 * Holds one sort line and applies the side effects of assigning or reading its values by name.
 * Named access tries the group options first, then the line's own properties, then the base class;
 * values with a rule go through setOption, setGrouped or setOrder. The order of assignment
 * matters: the request must be set before Grouped changes, and the data item before Order. The
 * request is held weakly and locked for each use.
 */
#include "model/crqstsortline.h"

#include <algorithm>
#include <array>

#include "model/classes.h"
#include "model/lineitems.h"
#include "model/textrules.h"
#include "runtime/error.h"

namespace model {

namespace {

PlainClass<crqstsortline> registerLine("crqstsortline");

// Indexed by Option, so the names must stand in the order of the enum; optionNamed turns a
// position here straight into an Option.
constexpr std::array<std::string_view, crqstsortline::OptionCount> kOptionNames = {
    "NewPage",         "NewHeader",       "ResetPage",         "HeaderLine",      "HeaderBox",
    "HideHeaderLabel", "FooterLineAbove", "FooterLineBelow",   "FooterBox",       "RepeatHeader",
    "NoHeader",        "NoFooter",        "HideFooterCaption", "HideFooterLabel", "SmartGroup"};

// The option a property name names, or OptionCount.
crqstsortline::Option optionNamed(std::string_view name) {
  for (size_t i = 0; i < kOptionNames.size(); ++i)
    if (isName(name, kOptionNames[i])) return static_cast<crqstsortline::Option>(i);
  return crqstsortline::OptionCount;
}

bool onValue(const rt::Value& v) {
  // A number is on unless it is 0 or null, so -1 and 5 both count as on.
  if (v.type() == rt::Type::Logical) return v.asLogical();
  return v.isNumeric() && !v.isNull() && v.asNumber() != 0;
}

}  // namespace

crqstsortline::crqstsortline() : options_(OptionCount, rt::Value::logical(false)) {
  // Both labels start hidden. The values are stored directly because setOption would also put
  // "FORM," into GroupCalc.
  options_[HideHeaderLabel] = rt::Value::logical(true);
  options_[HideFooterLabel] = rt::Value::logical(true);
}

std::string_view crqstsortline::optionName(Option o) {
  return kOptionNames[o];
}

bool crqstsortline::isOn(Option o) const {
  return onValue(options_[o]);
}

// Assigning 5 to NewHeader keeps the 5, while assigning 5 to another option stores true.
void crqstsortline::setOption(Option o, const rt::Value& v) {
  // NewHeader holds a number of lines or a logical value; the others are logical.
  options_[o] = o == NewHeader && v.isNumeric() && !v.isNull() ? v : rt::Value::logical(onValue(v));
  // This replaces the whole text. A "CAL" lost here returns when groupCalc() is read while the
  // group has calculations. Turning an option off leaves GroupCalc alone.
  if (o != HeaderBox && o != FooterBox && onValue(v)) groupCalc_ = "FORM,";
}

bool crqstsortline::hasCalculations() const {
  return numberProperty(calculations_, "Count") > 0;
}

void crqstsortline::setGrouped(bool on) {
  // Assigning the state the line already has does nothing, so GroupCount is not raised twice.
  if (on == grouped_) return;
  grouped_ = on;
  rt::ObjectRef request = request_.lock();
  if (!request) throw rt::Error::withMessage(kUserDefinedError, kGroupedProblem);
  if (on) {
    request->setProperty("GroupCount", numberValue(numberProperty(request, "GroupCount") + 1));
    // Callers may set the full caption first: "Region" becomes "Region (Grouped)", and a caption
    // that already has the marker is kept.
    if (!contains(caption_, "(Grouped)")) caption_ = std::string(rt::chars::trim(caption_)) + " (Grouped)";
    groupCalc_ = hasCalculations() ? "FORM,CAL" : "FORM,";
  } else {
    request->setProperty("GroupCount", numberValue(std::max(0.0, numberProperty(request, "GroupCount") - 1)));
    // Cuts from the marker to the end: in "Region (Grouped)" it starts at index 7, and trimming
    // leaves "Region".
    size_t at = caption_.find("(Grouped)");
    if (at != std::string::npos)
      caption_ = std::string(rt::chars::trim(std::string_view(caption_).substr(0, at)));
    groupCalc_.clear();
  }
}

void crqstsortline::setOrder(std::string_view assigned) {
  // Keeping one character lets an order that was read back be assigned again: "D[Unselected]"
  // becomes "D" and is marked anew only if the item is still not found.
  order_ = std::string(rt::chars::slice(assigned, 0, 1));
  if (!findItemIn(request_.lock(), dataItemName())) order_ += "[Unselected]";
}

std::string crqstsortline::groupCalc() const {
  // Reading updates the stored text, which is why the field is mutable: "FORM," becomes
  // "FORM,CAL", and "FORM" gets its comma first.
  if (hasCalculations() && !contains(groupCalc_, "CAL")) {
    if (groupCalc_.empty() || groupCalc_.back() != ',') groupCalc_ += ',';
    groupCalc_ += "CAL";
  }
  return groupCalc_;
}

std::string crqstsortline::dataItemName() const {
  // The stored name is refreshed at each read, so a name assigned through setProperty does not
  // outlast the next one.
  dataItemName_ = dataItem_ ? textProperty(dataItem_, "DataItemName") : std::string();
  return dataItemName_;
}

const std::vector<std::string_view>& crqstsortline::propertyNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n = {"Caption",         "DataItem",        "DataItemName", "Order",
                                       "Grouped",         "GroupCalc",       "Calculations", "Calculation",
                                       "FieldName",       "Sample",          "Request",      "nItem",
                                       "ShowHeaderLabel", "ShowFooterLabel", "StoredKey"};
    n.insert(n.end(), kOptionNames.begin(), kOptionNames.end());
    // The order matters when the values are copied in turn: DataItem comes before Order, which
    // looks the item up, and Caption and Calculations come before Grouped, which reads both.
    std::sort(n.begin(), n.end(), [](std::string_view a, std::string_view b) {
      return rt::chars::upper(a) < rt::chars::upper(b);
    });
    return n;
  }();
  return names;
}

bool crqstsortline::getProperty(std::string_view name, rt::Value& out) const {
  auto text = [&](std::string s) { out = rt::Value::text(std::move(s)); };
  if (Option o = optionNamed(name); o != OptionCount)
    out = options_[o];
  else if (isName(name, "Caption"))
    text(caption_);
  else if (isName(name, "DataItem"))
    out = objectValue(dataItem_);
  else if (isName(name, "DataItemName"))
    text(dataItemName());
  else if (isName(name, "Order"))
    text(order_);
  else if (isName(name, "Grouped"))
    out = rt::Value::logical(grouped_);
  else if (isName(name, "GroupCalc"))
    text(groupCalc());
  else if (isName(name, "Calculations"))
    out = objectValue(calculations_);
  else if (isName(name, "Calculation"))
    text(calculation_);
  else if (isName(name, "FieldName"))
    text(fieldName_);
  else if (isName(name, "Sample"))
    text(sample_);
  else if (isName(name, "Request"))
    out = objectValue(request_.lock());
  else if (isName(name, "nItem"))
    out = nItem_;
  else if (isName(name, "ShowHeaderLabel"))
    out = rt::Value::logical(showHeaderLabel_);
  else if (isName(name, "ShowFooterLabel"))
    out = rt::Value::logical(showFooterLabel_);
  else if (isName(name, "StoredKey"))
    text(storedKey_);
  else
    return DynamicObject::getProperty(name, out);
  return true;
}

bool crqstsortline::setProperty(std::string_view name, const rt::Value& v) {
  if (Option o = optionNamed(name); o != OptionCount)
    setOption(o, v);
  else if (isName(name, "Caption"))
    caption_ = textValue(v);
  else if (isName(name, "DataItem"))
    dataItem_ = objectOf(v);
  else if (isName(name, "DataItemName"))
    dataItemName_ = textValue(v);  // read back from the data item
  else if (isName(name, "Order"))
    setOrder(textValue(v));
  else if (isName(name, "Grouped"))
    setGrouped(isTrue(v));
  else if (isName(name, "GroupCalc"))
    groupCalc_ = textValue(v);
  else if (isName(name, "Calculations"))
    calculations_ = objectOf(v);
  else if (isName(name, "Calculation"))
    calculation_ = textValue(v);
  else if (isName(name, "FieldName"))
    fieldName_ = textValue(v);
  else if (isName(name, "Sample"))
    sample_ = textValue(v);
  else if (isName(name, "Request"))
    request_ = objectOf(v);
  else if (isName(name, "nItem"))
    nItem_ = v;
  else if (isName(name, "ShowHeaderLabel"))
    showHeaderLabel_ = isTrue(v);
  else if (isName(name, "ShowFooterLabel"))
    showFooterLabel_ = isTrue(v);
  else if (isName(name, "StoredKey"))
    storedKey_ = textValue(v);
  else
    return DynamicObject::setProperty(name, v);
  return true;
}

bool crqstsortline::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  (void)args;
  if (isName(name, "Destroy"))
    Destroy();
  else if (!isName(name, "Init"))
    return false;
  result = rt::Value::logical(true);
  return true;
}

}  // namespace model
