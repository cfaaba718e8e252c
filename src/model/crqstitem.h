#pragma once
// crqstitem: one column of a request: a data item placed in the output (with or without a calculation),
// the item-count column, or a text column. It holds the column's own appearance on top of the values it
// copies from its data item. crqstitems: the request's columns (its `DataItems`), built from the saved
// column values and keeping the rules for adding, moving and removing them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/crqstcollections.h"
#include "model/object.h"

namespace model {

class crqstitem : public DynamicObject {
 public:
  crqstitem();
  std::string className() const override { return "crqstitem"; }

  // Makes the column a copy of a data item (its rules applied as the values arrive) and keeps the item.
  void loaditem(const rt::ObjectRef& dataItem);
  void Destroy() { dataItem_ = nullptr; }
  bool isfontbold() const;
  bool isfontitalic() const;
  // ReportWidth times the average character width of the column's font; ReportWidth without a font name.
  double EstimatedWidth() const;
  rt::ObjectRef DataItem() const { return dataItem_; }
  void setDataItem(rt::ObjectRef item) { dataItem_ = std::move(item); }

  std::string text(std::string_view property) const;
  double number(std::string_view property) const;
  bool flag(std::string_view property) const;

  // Called after the width, the hidden state or the line changed (the collection sums its widths again).
  std::function<void()> changed;

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  rt::ObjectRef dataItem_;
};

class crqstitems : public crqstcollections {
 public:
  crqstitems();
  std::string className() const override { return "crqstitems"; }

  // Builds the columns from the current fld_ values.
  void Init(const rt::ObjectRef& app, const rt::ObjectRef& request) override;
  bool additem(const std::string& name, bool hidden = false, const std::string& calculation = {}, size_t position = 0,
               bool allowDuplicates = false);
  bool alreadyused(const std::string& name, const std::string& calculation = {}) const;
  bool moveitem(const rt::Value& from, const rt::Value& to);
  bool remove(const rt::Value& titleOrPosition);
  void saveprops(size_t position);
  void getprops(size_t position);
  void refreshitemsarray();
  void setindex(size_t position);
  // The first column one of whose key values equals the text (trimmed, any case), which is selected.
  bool find(const std::string& text);
  void Destroy();

  std::shared_ptr<crqstitem> column(size_t n) const { return std::dynamic_pointer_cast<crqstitem>(line(n)); }
  const std::vector<std::vector<rt::Value>>& keys() const noexcept { return keys_; }

  double DataItemLength = 28;
  double TotalWidth = 0, TotalWidth2 = 0;
  std::string TypeAG = "Count";
  double XTabTotalRow = 0, XTabTotalCol = 0;
  double Indent = 1;
  std::vector<rt::Value> SampleX, SampleY;
  std::vector<rt::Value> Display;  // Display1 to Display5
  rt::Value XTotal;

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  std::shared_ptr<crqstitem> newColumn();
  void sumWidths();
  void loadColumn(size_t n);
  std::string requestType() const;
  void paperSize() const;

  std::vector<std::vector<rt::Value>> keys_;
  std::vector<std::pair<std::string, rt::Value>> aProps_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace model
