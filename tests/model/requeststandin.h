#pragma once
// Stand-ins for the request object, its columns and the dictionary's data items, with the few
// properties and methods the line collections use of them: a collection's Find, SelectedItem, Count and
// Items, an item's DataItemName, Caption, FieldName, FieldType and Calculation, the columns'
// DataItemLength and the request's cErrorMsg. The request-object part of the program replaces them
// with the real classes.

#include <memory>
#include <string>
#include <vector>

#include "model/object.h"
#include "model/textrules.h"

namespace model::testing {

class StandInItem : public DynamicObject {
 public:
  StandInItem(const std::string& name, const std::string& fieldType, const std::string& calculation = "") {
    std::string padded = name;
    padded.resize(28, ' ');
    addProperty("DataItemName", rt::Value::text(padded));
    addProperty("Caption", rt::Value::text(name));
    addProperty("FieldName", rt::Value::text(rt::chars::lower(name)));
    addProperty("FieldType", rt::Value::text(fieldType));
    if (!calculation.empty()) addProperty("Calculation", rt::Value::text(calculation));
  }
  std::string className() const override { return "standin"; }
};

// The request's columns (a calculated column is found as "Sum of Price") or the dictionary.
class StandInItems : public DynamicObject {
 public:
  explicit StandInItems(bool columns) : columns_(columns) {
    addProperty("DataItemLength", rt::Value::number(28));
  }
  std::string className() const override { return "standinitems"; }

  std::shared_ptr<StandInItem> add(const std::string& name, const std::string& fieldType,
                                   const std::string& calculation = "") {
    items_.push_back(std::make_shared<StandInItem>(name, fieldType, calculation));
    return items_.back();
  }
  void clear() { items_.clear(); }

  bool getProperty(std::string_view name, rt::Value& out) const override {
    if (isName(name, "SelectedItem")) {
      out = objectValue(selected_);
      return true;
    }
    if (isName(name, "Count")) {
      out = numberValue(static_cast<double>(items_.size()));
      return true;
    }
    return DynamicObject::getProperty(name, out);
  }
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override {
    if (isName(name, "Items")) {
      size_t n = static_cast<size_t>(numberArg(args, 0));
      result = n >= 1 && n <= items_.size() ? rt::Value::object(items_[n - 1]) : rt::Value::logical(false);
      return true;
    }
    if (!isName(name, "Find")) return false;
    std::string wanted = textArg(args, 0);
    for (const auto& item : items_) {
      rt::Value n, c, f;
      item->getProperty("Caption", n);
      item->getProperty("FieldName", f);
      std::string shown = n.asString();
      if (columns_ && item->getProperty("Calculation", c)) shown = c.asString() + " of " + shown;
      if (sameName(shown, wanted) || (columns_ && sameName(f.asString(), wanted))) {
        selected_ = item;
        result = rt::Value::logical(true);
        return true;
      }
    }
    result = rt::Value::logical(false);
    return true;
  }

 private:
  bool columns_;
  std::vector<std::shared_ptr<StandInItem>> items_;
  rt::ObjectRef selected_;
};

// The request (its columns and error text) and the application object (its dictionary).
class StandInOwner : public DynamicObject {
 public:
  explicit StandInOwner(bool request) : items(std::make_shared<StandInItems>(request)) {
    addProperty("DataItems", rt::Value::object(items));
    if (request) addProperty("cErrorMsg", rt::Value::text(""));
  }
  std::string className() const override { return "standinowner"; }
  std::shared_ptr<StandInItems> items;
};

}  // namespace model::testing
