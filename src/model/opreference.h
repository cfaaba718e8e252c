#pragma once
// vopreferences / opreference: the preference-set table (alias _VXPREFS, one row per named set) as a
// collection of preference-set objects. The object carries every field of its row as a same-named copy
// (read by other parts of the program, never written back) and the set's named properties
// (`OutputDirectory`, `AllowAdds`, ...), each read from one field and written back by Update.
//
// The logged-on user's rights may be laid over the named properties and the copies (applyOverride, from
// vxuser::updatepref). They are what the program reads while that user works with the set, but they are
// the user's, not the set's: Update always stores the set's own values.

#include <map>
#include <string>
#include <vector>

#include "model/sitem.h"
#include "model/vkelinfo.h"

namespace model {

class opreference : public sitem {
 public:
  opreference();
  std::string className() const override { return "opreference"; }

  // The field copies of the current record, then the named properties from the record of _VXPREFS.
  void Init(bool adding, const rt::ObjectRef& app) override;
  // Writes the named properties into the set's own record (a new record for a new set); true when written.
  bool Update() override;

  // Lays a user's value over a named property or a field copy; false when the set has no such property.
  // Setting the property afterwards replaces the user's value.
  bool applyOverride(std::string_view name, const rt::Value& v);
  // Whether a named property or field copy holds a value laid over it.
  bool overridden(std::string_view name) const;
  // The set's own value of a named property or field copy, under any user's value laid over it; false
  // when the set has no such property.
  bool ownProperty(std::string_view name, rt::Value& out) const;
  // The named property read from a field of the set ("pf_exclude" -> "AllowHide"); empty when none is.
  static std::string propertyOfField(std::string_view field);

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;

 private:
  // The slot of a named property; -1 for a name that is none.
  int slotOf(std::string_view name) const;
  void readNamed(rt::WorkArea& area);
  void writeNamed(rt::WorkArea& area);

  std::vector<rt::Value> slots_;
  bool showCustomOutput_ = false;
  std::map<std::string, rt::Value> overrides_;  // upper-case name -> the user's value
};

class vopreferences : public vkelinfo {
 public:
  vopreferences();
  std::string className() const override { return "vopreferences"; }
  // Fills the key array with the sets' name, department and user, in name order, so that Find selects a
  // set by name, else the first set of a department, else the first set of a user.
  int load() { return loadInfo("pf_name,pf_dept,pf_user", "pf_name"); }
};

}  // namespace model
