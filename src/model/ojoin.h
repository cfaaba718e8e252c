#pragma once
// ojoin: the record object of one relationship of the data dictionary (the relationship table, open under
// `_VXJOINS`). It loads a relationship, or prepares a new one with placeholder values, and stores it
// after checking it. A loaded relationship keeps its record number, so it is written back to its own
// record wherever the table has moved since.

#include <optional>
#include <string>

#include "model/sitem.h"

namespace model {

class ojoin : public sitem {
 public:
  ojoin();
  std::string className() const override { return "ojoin"; }

  // Loads the current record of the relationship table into the properties that have a field's name
  // (fields without such a property are left out), or prepares a new relationship.
  void Init(bool adding, const rt::ObjectRef& app) override;
  // Checks and stores the relationship: 0, or -6501 (same alias on both sides), -6502 (another record
  // joins the same aliases), -6503, -6504 (an alias missing), -6505 (no condition), -6000 (the table is
  // not open). The argument says whether a new record is appended; without it the relationship's own
  // state decides (new when made as new and not stored yet). A refused update writes nothing.
  int update(std::optional<bool> adding = std::nullopt);
  bool Update() override { return update() == 0; }

  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  std::string textOf(std::string_view property) const;
  // Another undeleted record joins the same two aliases (trailing blanks ignored).
  bool duplicateOnFile(rt::WorkArea& area, const std::string& alias1, const std::string& alias2) const;
};

}  // namespace model
