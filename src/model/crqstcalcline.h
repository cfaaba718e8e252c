#pragma once
// crqstcalcline: one calculation of a group or of the grand totals: a count, sum, average, minimum,
// maximum, variance, standard deviation or weighted average of a data item. Assigning Calculation
// rebuilds the caption from the item name the line has at that moment; RealCalculation is the form the
// saved calculation rows hold ("Avg", "Std Dev", "Count" for the offered "Average", "Standard
// Deviation", "Count of Items"). A line loaded from a row whose calculation is not one it knows keeps
// the row's calculation (`StoredCalculation`), so that saving writes the row back.

#include <string>
#include <string_view>
#include <vector>

#include "model/object.h"

namespace model {

class crqstcalcline : public DynamicObject {
 public:
  std::string className() const override { return "crqstcalcline"; }
  // Lines are filled by assigning their properties; Init does nothing.
  void Init(const rt::Value&, const rt::ObjectRef&) {}

  void setCalculation(std::string_view assigned);
  std::string realCalculation() const;
  // The caption the calculation rule gives for the present calculation and item name.
  std::string ruleCaption() const;
  // The calculation a saved row takes: RealCalculation, or the kept calculation of a row it did not know.
  std::string savedCalculation() const;
  // Whether the caption is one the user chose: neither the caption the load gave nor the rule's.
  bool customCaption() const;

  const std::string& calculation() const noexcept { return calculation_; }
  const std::string& caption() const noexcept { return caption_; }
  const rt::ObjectRef& dataItem() const noexcept { return dataItem_; }
  const std::string& dataItemName() const noexcept { return dataItemName_; }
  const std::string& fieldName() const noexcept { return fieldName_; }
  const std::string& weightedItem() const noexcept { return weightedItem_; }
  const std::string& storedCalculation() const noexcept { return storedCalculation_; }

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  std::string calculation_;
  std::string caption_;
  std::string defaultCaption_;
  rt::ObjectRef dataItem_;
  std::string dataItemName_;
  std::string fieldName_;
  std::string reportExpression_;
  std::string weightedItem_;
  std::string storedCalculation_;
};

}  // namespace model
