#pragma once
// vkelinfo: the table-backed collection, the base of every collection of the object model. It lists the
// records of one open table in a key array (`Info`: one row per record, column 1 the record's key as the
// table gives it, further columns other values that Find also searches), selects one row at a time, and
// makes a row's record object (of class `cObject`, through the class registry) only when the row is first
// selected, caching it beside the row. The collection reads the table open under `cAlias`; it neither
// opens nor closes it.
//
// Methods answer 0 or a code of model/codes.h and show no message. SetIndex, Items, Find, First, Next and
// GetList leave the caller's current table current; Delete leaves the collection's table current.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/object.h"
#include "runtime/value/array.h"

namespace rt {
class WorkArea;
}

namespace model {

using KeyRow = std::vector<rt::Value>;

// The text of one cell of a list that GetList filled (a list of one column is one-dimensional): a number as
// its whole digits, nothing for a null or another type.
inline std::string listCell(const rt::Array& a, size_t row, size_t column) {
  const rt::Value& v = a.twoDimensional() ? a.at(row, column) : a.at(row);
  if (v.isNull()) return {};
  if (v.isText()) return v.asString();
  if (v.isNumeric()) return std::to_string(static_cast<long long>(v.asNumber()));
  return {};
}

// The keys of the collection held in an object's property (the application's "Styles", say) that are texts,
// trimmed, in the collection's order; empty when the property holds no collection.
std::vector<std::string> collectionNames(const rt::ObjectRef& owner, std::string_view property);

class vkelinfo : public DynamicObject {
 public:
  vkelinfo() = default;
  std::string className() const override { return "vkelinfo"; }

  // Stores the table's alias and the application object.
  void Init(std::string alias, const rt::ObjectRef& app);

  // Selects row n (from 1): 0 when its record object is selected; -2000 when n lies beyond the key array
  // (selection unchanged), -2001 when the table is not open, -2002 when no record has the row's key.
  virtual int SetIndex(size_t n);
  // The key expression that resolves a row to its record: by default the table's first field; empty when
  // the table is not open.
  virtual std::string GetKey() const;
  // Whether items may be added (true here).
  virtual bool AllowAdds() const;
  // A new record object of class `cObject` (also made SelectedItem), or the number -5501 when adds are
  // refused. It starts as a copy of the current record of the current table and belongs to no record
  // until its Update stores it.
  virtual rt::Value AddItem();
  // Deletes the selected record as Delete does; no result.
  virtual void Remove();
  // Deletes the selected item's record: 0, -2001 when nothing is selected, -2002 when no record has the
  // selected key. Its row and cached object leave the collection and the selection is reset (Index 0,
  // SelectedItem null); an object a caller still holds stays usable.
  virtual int Delete();

  // Selects the first row any of whose cells equals the text (trailing blanks ignored, any case), column
  // by column: every key first, then every second column, ... True when a cell matched.
  bool Find(std::string_view text);
  // Column 1 of the selected row; "" while nothing is selected.
  rt::Value SelectedKey() const;
  // The item by row number (SetIndex) or text (Find), or null; 0, "" and .F. give null.
  virtual rt::ObjectRef Items(const rt::Value& x);
  rt::ObjectRef GetItem(size_t n) { return Items(rt::Value::number(static_cast<double>(n))); }
  // Sets the table's order to a tag (unchecked); 0.
  int SetOrder(std::string_view tag);
  // Move the table to its first record, or on by one (-1 when it is past its last already), and select
  // the row whose key is the record reached (nothing when no row has it); 0.
  int First();
  int Next();
  bool Eof() const;
  // Empties the key array and the item cache, and resets the selection.
  void ClearItems();
  // One native SQL query over the table, under the table's own filter and `filter`: the number of rows.
  // Type "Array" (the default) fills aRetList (any failure: 0, and aRetList one empty element); any other
  // type fills XML, one element per row and a child per column, no schema. -1 without a table.
  int GetList(std::string_view fieldList, std::string_view order = {}, std::string_view filter = {},
              std::string_view type = "Array");

  virtual size_t Count() const { return info_.size(); }
  size_t GetIndex() const noexcept { return index_; }
  const rt::ObjectRef& SelectedItem() const noexcept { return selected_; }
  const std::string& cAlias() const noexcept { return alias_; }
  const std::string& cObject() const noexcept { return class_; }
  void setObjectClass(std::string className) { class_ = std::move(className); }
  rt::ObjectRef oKelvane() const { return app_.lock(); }
  const std::vector<KeyRow>& Info() const noexcept { return info_; }
  const std::vector<rt::ObjectRef>& aItems() const noexcept { return cache_; }
  const rt::Array& aRetList() const noexcept { return retList_; }
  const std::string& XML() const noexcept { return xml_; }

  // For the loaders: a new key array (the item cache is emptied first, so no cached object answers for
  // another row), or one filled by GetList with the same field list, order and filter. loadInfo answers
  // the number of rows.
  void setInfo(std::vector<KeyRow> rows);
  int loadInfo(std::string_view fieldList, std::string_view order = {}, std::string_view filter = {});

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 protected:
  // The work area of the collection's table, or nullptr when it is not open.
  rt::WorkArea* tableArea() const;
  // The first record of the table (current order, filter, deleted records hidden) whose key is `key`,
  // compared as stored and then without trailing blanks; the table is left on it, or past its end when
  // there is none (false). The table must be the selected one.
  bool seekKey(rt::WorkArea& area, const rt::Value& key) const;
  // Selects row n (from 1) with the record object made from the record the table stands on.
  void selectHere(size_t n);
  void setSelection(size_t n, rt::ObjectRef item) {
    index_ = n;
    selected_ = std::move(item);
  }
  void setAlias(std::string alias) { alias_ = std::move(alias); }
  void setKelvane(const rt::ObjectRef& app) { app_ = app; }
  std::vector<rt::ObjectRef>& cache() noexcept { return cache_; }
  std::vector<KeyRow>& info() noexcept { return info_; }

 private:
  void selectReached(rt::WorkArea& area);

  size_t index_ = 0;
  rt::ObjectRef selected_;
  std::string alias_;
  std::string class_;
  std::weak_ptr<rt::Object> app_;
  std::vector<KeyRow> info_;
  std::vector<rt::ObjectRef> cache_;
  rt::Array retList_;
  std::string xml_;
};

}  // namespace model
