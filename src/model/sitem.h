#pragma once
// sitem: the record object. When it is made it copies each field of the current record into a property
// of the field's name; Update writes the same-named properties back into the item's own record. The
// record objects of every system table derive from it.

#include <cstdint>
#include <memory>
#include <string>

#include "model/object.h"

namespace rt {
class WorkArea;
}

namespace model {

class sitem : public DynamicObject {
 public:
  std::string className() const override { return "sitem"; }

  // Fills the item from the current record of the current table: one property per field, `nRec` the
  // record number. A new item (adding) starts as a copy of that record but belongs to no record: its
  // `nRec` is 0 until Update has stored it.
  virtual void Init(bool adding, const rt::ObjectRef& app);
  // Writes every property that is named like a field of the item's table into the item's record, which
  // becomes current: record nRec, or a new record appended for a new item. False when `cAlias` is empty,
  // its table is not open or no record could be had.
  virtual bool Update();
  // The value of a field of the item's table, else of a named value of the program; "" when the name is
  // empty, names neither, or the item's table is not open.
  rt::Value GetValue(std::string_view name) const;

  const std::string& cAlias() const noexcept { return alias_; }
  void setAlias(std::string alias) { alias_ = std::move(alias); }
  uint32_t nRec() const noexcept { return nRec_; }
  void setRec(uint32_t recno) noexcept { nRec_ = recno; }
  bool lAdding() const noexcept { return adding_; }
  void setAdding(bool on) noexcept { adding_ = on; }
  rt::ObjectRef oKelvane() const { return app_.lock(); }
  void setKelvane(const rt::ObjectRef& app) { app_ = app; }

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 protected:
  // The work area of the item's table, or nullptr when it is not open.
  rt::WorkArea* itemArea() const;
  // Makes the item's table current on the item's record: record nRec, the current record for an item
  // without one, or a new record (locked, nRec set) for a new item. nullptr when none can be had.
  rt::WorkArea* ownRecord(bool& appended);
  // Ends a write begun with ownRecord: the item is stored, and an appended record is unlocked.
  void stored(rt::WorkArea& area, bool appended);

 private:
  std::string alias_;
  uint32_t nRec_ = 0;
  bool adding_ = false;
  std::weak_ptr<rt::Object> app_;  // the application object owns the collections that own the items
};

// Makes a record object of a class by name through the program's class registry (adding flag and the
// application object as its arguments), or a plain sitem filled from the current record when `className`
// is empty. Error 1733 when no such class is registered.
rt::ObjectRef makeRecordObject(const std::string& className, bool adding, const rt::ObjectRef& app);

}  // namespace model
