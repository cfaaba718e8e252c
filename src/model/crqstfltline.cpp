/*
 * Holds one filter line and works out what a reader sees of it. Scripts reach the line by property
 * name: getProperty and setProperty match the name, then go to the method that carries a rule or
 * straight to the stored field. Reading is not passive, because caption(), notText() and
 * dataItemType() write their results into mutable fields. Assignment order matters as well: Type
 * is judged against the Relationship already stored, and Runtime may rewrite Modify.
 */
#include "model/crqstfltline.h"

#include "model/classes.h"
#include "model/textrules.h"

namespace model {

namespace {

PlainClass<crqstfltline> registerLine("crqstfltline");

// Anything but a non-null text becomes empty, so a number assigned to Value is stored as empty
// text unless the caller converts it first.
std::string textOf(const rt::Value& v) {
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}
bool flagOf(const rt::Value& v) {
  return v.type() == rt::Type::Logical && v.asLogical();
}

}  // namespace

std::string crqstfltline::caption() const {
  // Without a data item there is nothing to compute from, so a connector line shows the caption it
  // was given.
  if (!dataItem_) return caption_;
  std::string n = trimmedRight(textProperty(dataItem_, "DataItemName"));
  std::string s = notText();
  std::string r = trimmedRight(relationship_), v = trimmedRight(value_);
  std::string text;
  if (calculation_.empty()) {
    // A logical item leaves the operator out: "Paid", "Is Not" and "Yes" are the whole caption.
    // For "Contain" the negation becomes a verb, so "Is Not" turns into "Does Not" followed by
    // "Contain". The empty tests leave out the value instead.
    if (beginsWith(textProperty(dataItem_, "FieldType"), "L"))
      text = joinParts({n, s, v});
    else if (beginsWith(r, "Contain"))
      text = joinParts({n, not_.find("Not") != std::string::npos ? "Does Not" : "Does", "Contain", v});
    else if (beginsWith(r, "Empty") || beginsWith(r, "Null") || beginsWith(r, "Blank"))
      text = joinParts({n, s, r});
    else
      text = joinParts({n, s, r, v});
  } else {
    // Only a calculation that starts with "Count" is shortened to "#"; "Sum" on "Amount" keeps its
    // word and starts the caption with "Sum", "of", "Amount".
    std::string calc = beginsWith(calculation_, "Count") ? "#" : trimmedRight(calculation_);
    text = joinParts({calc, "of", n, s, r, v});
  }
  if (runtime_) text += required_ ? " (ask-required)" : " (ask-optional)";
  // Kept so that the last computed caption is still there for storedCaption(), and for this method
  // once DataItem is cleared.
  caption_ = text;
  return text;
}

// The tests run from top to bottom and the first match wins. "Empty" or "Blank" is kept only when
// the stored relationship is itself such a test; otherwise the type falls back to a plain value.
// Relationship must therefore be assigned before Type.
void crqstfltline::setType(std::string_view t) {
  std::string rel = properCase(relationship_);
  bool blankTest = beginsWith(rel, "Empty") || beginsWith(rel, "Blank");
  if (beginsWith(t, "Expr"))
    type_ = "Expr";
  else if (beginsWith(t, "Value"))
    type_.clear();
  else if (beginsWith(t, "Dynamic"))
    type_ = "Dynamic";
  else if (beginsWith(t, "Data Item"))
    type_ = "Data_Item";
  else if ((beginsWith(t, "Empty") || beginsWith(t, "Blank")) && !blankTest)
    type_.clear();
  else if (beginsWith(t, "Empty"))
    type_ = "Empty";
  else if (beginsWith(t, "Blank"))
    type_ = "Blank";
  else if (beginsWith(t, "Null"))
    type_ = "Null";
  else if (beginsWith(t, "Data_"))
    type_ = "Data_Item";
  else
    type_ = std::string(t);
}

std::string crqstfltline::type() const {
  if (type_.empty()) return "Value";
  if (beginsWith(type_, "Expr")) return "Expression";
  if (beginsWith(type_, "Empty")) return "Blank";
  if (beginsWith(type_, "Data_")) return "Data Item";
  return type_;
}

std::string crqstfltline::notText() const {
  if (not_.empty()) not_ = "Is";
  return not_;
}

// The item's caption is only a fallback and is not stored, so it follows the item until a name is
// assigned.
std::string crqstfltline::dataItemName() const {
  if (dataItemName_.empty() && dataItem_) return textProperty(dataItem_, "Caption");
  return dataItemName_;
}

// Counting gives a number whatever the field holds, so "Count" is tested before the item's own
// type. The result is worked out anew at each read and is one letter at most.
std::string crqstfltline::dataItemType() const {
  if (beginsWith(calculation_, "Count"))
    dataItemType_ = "N";
  else if (dataItem_)
    dataItemType_ = textProperty(dataItem_, "FieldType").substr(0, 1);
  else
    dataItemType_ = "C";
  return dataItemType_;
}

void crqstfltline::setRuntime(bool on) {
  runtime_ = on;
  if (!on)
    modify_ = "No";
  else if (beginsWith(modify_, "No"))
    modify_ = "Val";
}

// Copying in this order assigns Relationship before Type, which setType() needs, and Modify before
// Runtime, whose rule then has the last word.
const std::vector<std::string_view>& crqstfltline::propertyNames() {
  static const std::vector<std::string_view> names = {
      "Calculation", "Caption", "DataItem",  "DataItemName", "DataItemType",
      "Description", "Index",   "Modify",    "Not",          "Relationship",
      "Required",    "Runtime", "StoredKey", "Type",         "Value"};
  return names;
}

bool crqstfltline::getProperty(std::string_view name, rt::Value& out) const {
  auto text = [&](std::string s) { out = rt::Value::text(std::move(s)); };
  if (isName(name, "Caption"))
    text(caption());
  else if (isName(name, "DataItem"))
    out = objectValue(dataItem_);
  else if (isName(name, "DataItemName"))
    text(dataItemName());
  else if (isName(name, "Not"))
    text(notText());
  else if (isName(name, "Relationship"))
    text(relationship_);
  else if (isName(name, "Value"))
    text(value_);
  else if (isName(name, "Type"))
    text(type());
  else if (isName(name, "Runtime"))
    out = rt::Value::logical(runtime_);
  else if (isName(name, "Required"))
    out = rt::Value::logical(required_);
  else if (isName(name, "Modify"))
    text(modify_);
  else if (isName(name, "Calculation"))
    text(calculation_);
  else if (isName(name, "Description"))
    text(description_);
  else if (isName(name, "Index"))
    out = numberValue(index_);
  else if (isName(name, "DataItemType"))
    text(dataItemType());
  else if (isName(name, "StoredKey"))
    text(storedKey_);
  else
    return DynamicObject::getProperty(name, out);
  return true;
}

// A value of the wrong kind resets the property instead of being refused: texts become empty,
// flags false, DataItem null and Index 1. Only names unknown here reach the base class.
bool crqstfltline::setProperty(std::string_view name, const rt::Value& v) {
  if (isName(name, "Caption"))
    caption_ = textOf(v);
  else if (isName(name, "DataItem"))
    dataItem_ = v.type() == rt::Type::Object ? v.asObject() : nullptr;
  else if (isName(name, "DataItemName"))
    dataItemName_ = textOf(v);
  else if (isName(name, "Not"))
    not_ = textOf(v);
  else if (isName(name, "Relationship"))
    relationship_ = textOf(v);
  else if (isName(name, "Value"))
    value_ = textOf(v);
  else if (isName(name, "Type"))
    setType(textOf(v));
  else if (isName(name, "Runtime"))
    setRuntime(flagOf(v));
  else if (isName(name, "Required"))
    required_ = flagOf(v);
  else if (isName(name, "Modify"))
    setModify(textOf(v));
  else if (isName(name, "Calculation"))
    calculation_ = textOf(v);
  else if (isName(name, "Description"))
    description_ = textOf(v);
  else if (isName(name, "Index"))
    index_ = v.isNumeric() && !v.isNull() ? v.asNumber() : 1;
  else if (isName(name, "DataItemType"))
    dataItemType_ = textOf(v);
  else if (isName(name, "StoredKey"))
    storedKey_ = textOf(v);
  else
    return DynamicObject::setProperty(name, v);
  return true;
}

// Init is accepted so that creating code can call it like that of other objects; its arguments are
// ignored and the line stays as it is.
bool crqstfltline::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (!isName(name, "Init")) return false;
  (void)args;
  result = rt::Value::logical(true);
  return true;
}

}  // namespace model
