#pragma once
// vxuser: the logged-on user, made from the user's row of the user table. It names the user's rights and
// interface switches (`AllowHide`, `ShowTree`, ...); the application object adds every field of the row
// as a property of the field's name. It is read only: nothing writes it back to the user table.

#include <map>
#include <optional>
#include <string>

#include "model/object.h"

namespace model {

class vxuser : public DynamicObject {
 public:
  std::string className() const override { return "vxuser"; }

  // Adds and fills the named properties from the current record of the current table (the user's row).
  void Init();
  // When the user overrides the set's privileges, lays the user's 26 rights and the user's Department and
  // Notes over the preference-set object; anything but an object is ignored. The set's record does not
  // change, and storing the set stores its own values, not these.
  void updatepref(const rt::Value& preference) const;

  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  // The user's value of a lg_ field: its named property, else a property of the field's name, else the
  // value the row had.
  std::optional<rt::Value> userValue(std::string_view field) const;

  std::map<std::string, rt::Value> row_;  // upper-case field name -> value, the fields Init took
};

}  // namespace model
