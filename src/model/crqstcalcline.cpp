/*
 * Holds one calculation and derives its caption and its saved name from it. Values come in through
 * setProperty, where Calculation goes through setCalculation and rebuilds the caption from the
 * item name held at that moment. A loader therefore assigns DataItemName before Calculation, and a
 * caption of its own after it. The saved name is worked out on each call, so nothing else needs
 * updating when the calculation changes.
 */
#include "model/crqstcalcline.h"

#include "model/classes.h"
#include "model/lineitems.h"
#include "model/textrules.h"

namespace model {

namespace {

PlainClass<crqstcalcline> registerLine("crqstcalcline");

}  // namespace

std::string crqstcalcline::ruleCaption() const {
  // A count needs no item: "count" in any letter case gives "Count of Items", while "Sum" on
  // "Amount" gives "Sum of Amount".
  if (beginsWith(rt::chars::upper(calculation_), "COUNT")) return "Count of Items";
  return calculation_ + " of " + dataItemName_;
}

void crqstcalcline::setCalculation(std::string_view assigned) {
  calculation_ = std::string(assigned);
  caption_ = ruleCaption();
}

std::string crqstcalcline::realCalculation() const {
  if (beginsWith(calculation_, "Average")) return "Avg";
  if (beginsWith(calculation_, "Standard Deviation")) return "Std Dev";
  if (beginsWith(calculation_, "Count of Items")) return "Count";
  return calculation_;
}

std::string crqstcalcline::savedCalculation() const {
  std::string real = realCalculation();
  // The kept calculation counts only while Calculation is blank; assigning a new one takes over
  // without clearing it.
  return trimmedRight(real).empty() ? storedCalculation_ : real;
}

bool crqstcalcline::customCaption() const {
  // The default is tested as a prefix, the rule's caption as a whole. A loaded count with default
  // "Count" and caption "Count of Items" is therefore not custom.
  return !beginsWith(caption_, defaultCaption_) && caption_ != ruleCaption();
}

bool crqstcalcline::getProperty(std::string_view name, rt::Value& out) const {
  auto text = [&](std::string s) { out = rt::Value::text(std::move(s)); };
  if (isName(name, "Calculation"))
    text(calculation_);
  else if (isName(name, "RealCalculation"))
    text(realCalculation());
  else if (isName(name, "Caption"))
    text(caption_);
  else if (isName(name, "DefaultCaption"))
    text(defaultCaption_);
  else if (isName(name, "DataItem"))
    out = objectValue(dataItem_);
  else if (isName(name, "DataItemName"))
    text(dataItemName_);
  else if (isName(name, "FieldName"))
    text(fieldName_);
  else if (isName(name, "ReportExpression"))
    text(reportExpression_);
  else if (isName(name, "WeightedItem"))
    text(weightedItem_);
  else if (isName(name, "StoredCalculation"))
    text(storedCalculation_);
  else
    return DynamicObject::getProperty(name, out);
  return true;
}

bool crqstcalcline::setProperty(std::string_view name, const rt::Value& v) {
  if (isName(name, "Calculation"))
    setCalculation(textValue(v));
  else if (isName(name, "RealCalculation"))
    ;  // computed from Calculation
  else if (isName(name, "Caption"))
    caption_ = textValue(v);
  else if (isName(name, "DefaultCaption"))
    defaultCaption_ = textValue(v);
  else if (isName(name, "DataItem"))
    dataItem_ = objectOf(v);
  else if (isName(name, "DataItemName"))
    dataItemName_ = textValue(v);
  else if (isName(name, "FieldName"))
    fieldName_ = textValue(v);
  else if (isName(name, "ReportExpression"))
    reportExpression_ = textValue(v);
  else if (isName(name, "WeightedItem"))
    weightedItem_ = textValue(v);
  else if (isName(name, "StoredCalculation"))
    storedCalculation_ = textValue(v);
  else
    return DynamicObject::setProperty(name, v);
  return true;
}

bool crqstcalcline::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  (void)args;
  // Unlike the properties, other method names are not passed to the base class: the answer is
  // false and the result stays untouched.
  if (!isName(name, "Init")) return false;
  result = rt::Value::logical(true);
  return true;
}

}  // namespace model
