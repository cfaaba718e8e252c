#pragma once
// crqstfltline: one filter line of a request: a data item (a dictionary item or a column of the request)
// tested with a negation, an operator and a value, or a connector line ("(", ")", "Or") without a data
// item. Reading Caption, Type, Not, DataItemName and DataItemType, and assigning Type, Modify and Runtime,
// follow the rules of the filter editor:
//   Caption      computed from the item, negation, operator and value while DataItem is set
//   Type         stored "Expr", "" (a value), "Dynamic", "Data_Item", "Empty", "Blank", "Null"; read as
//                "Expression", "Value", "Dynamic", "Data Item", "Blank", "Null"
//   Not          "Is" when empty
//   Runtime      false forces Modify "No"; true turns Modify "No" into "Val"
//   Modify       empty is stored as "No"
// A line loaded from a saved row whose data item has left the dictionary keeps the row's key
// (`StoredKey`), so that saving writes the row back instead of dropping it.

#include <string>

#include "model/lineitems.h"
#include "model/object.h"

namespace model {

class crqstfltline : public DynamicObject {
 public:
  std::string className() const override { return "crqstfltline"; }
  // Lines are filled by assigning their properties; Init does nothing.
  void Init(const rt::Value&, const rt::ObjectRef&) {}

  std::string caption() const;
  std::string type() const;
  void setType(std::string_view assigned);
  std::string notText() const;
  std::string dataItemName() const;
  std::string dataItemType() const;
  void setModify(std::string_view v) { modify_ = v.empty() ? "No" : std::string(v); }
  void setRuntime(bool on);

  // Stored values, without the read rules.
  const rt::ObjectRef& dataItem() const noexcept { return dataItem_; }
  const std::string& storedType() const noexcept { return type_; }
  const std::string& relationship() const noexcept { return relationship_; }
  const std::string& value() const noexcept { return value_; }
  const std::string& modify() const noexcept { return modify_; }
  const std::string& calculation() const noexcept { return calculation_; }
  const std::string& storedCaption() const noexcept { return caption_; }
  const std::string& storedKey() const noexcept { return storedKey_; }
  bool runtime() const noexcept { return runtime_; }
  bool required() const noexcept { return required_; }

  // The line's own properties in alphabetical order, as moving a line copies them.
  static const std::vector<std::string_view>& propertyNames();

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  // The read rules that store what they compute (Caption, Not, DataItemType) change these.
  mutable std::string caption_;
  rt::ObjectRef dataItem_;
  std::string dataItemName_;
  mutable std::string not_;
  std::string relationship_;
  std::string value_;
  std::string type_;
  bool runtime_ = false;
  bool required_ = false;
  std::string modify_ = "Val";
  std::string calculation_;
  std::string description_;
  double index_ = 1;
  mutable std::string dataItemType_ = "C";
  std::string storedKey_;
};

}  // namespace model
