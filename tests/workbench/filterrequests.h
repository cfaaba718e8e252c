#pragma once
// Summary requests on the shipped dictionary for the Filters tab's tests, whose record lines are given as
// texts: "(", ")", "Or" or an item name (a condition "Like X"); group lines are summaries of Sale Amount
// ("More Than" the text) or parentheses.

#include <memory>
#include <string>
#include <vector>

#include "../editor/filters/filterlinefixture.h"
#include "model/crqstfltline.h"

namespace workbench::filtertest {

using Texts = std::vector<std::string>;

// Moves of one row over the record lines Make, Model, Or (rows 1 to 3) and the group lines 100, 200
// (rows 5 and 6, under the header at row 4), with the lines they leave in each collection.
struct SectionMove {
  const char* what;
  int from, to;
  Texts records, groups;
  bool moved() const { return records != Texts{"Make", "Model", "Or"} || groups != Texts{"100", "200"}; }
};
inline const std::vector<SectionMove>& sectionMoves() {
  static const std::vector<SectionMove> moves = {
      {"record row below the header", 1, 5, {"Make", "Model", "Or"}, {"100", "200"}},
      {"group row above the header", 5, 2, {"Make", "Model", "Or"}, {"100", "200"}},
      {"record row onto the header", 3, 4, {"Make", "Model", "Or"}, {"100", "200"}},
      {"inside the record section", 3, 1, {"Or", "Make", "Model"}, {"100", "200"}},
      {"one down in the record section", 1, 2, {"Model", "Make", "Or"}, {"100", "200"}},
      {"inside the group section", 6, 5, {"Make", "Model", "Or"}, {"200", "100"}},
  };
  return moves;
}

// Who opens a request whose filters its owner ANN has locked, and whether they stay locked for them.
struct LockCase {
  const char* user;
  const char* level;
  bool locked;
};
inline const std::vector<LockCase>& lockCases() {
  static const std::vector<LockCase> cases = {{"BOB", "", true}, {"ANN", "", false}, {"BOB", "*", false}};
  return cases;
}

class FilterRequestFixture : public editor::testing::FilterLineFixture {
 protected:
  std::shared_ptr<model::orequest> withLines(const Texts& records, const Texts& groups = {}) {
    auto r = request("Summary", {{"Make", ""}, {"Model", ""}, {"Sale Amount", "Sum"}});
    for (const std::string& t : records) {
      if (t == "(" || t == ")" || t == "Or") r->filters()->additem(t);
      else r->filters()->additem(t, "Is", "Like", "X");
    }
    for (const std::string& t : groups) {
      if (t == "(" || t == ")") r->groupFilters()->additem(t);
      else r->groupFilters()->additem("Sum of Sale Amount", "Is", "More Than", t);
    }
    return r;
  }
  // The lines Make and Model and the group line 100, locked by their owner, opened as the case says.
  std::shared_ptr<model::orequest> lockedFor(const LockCase& c) {
    auto r = withLines({"Make", "Model"}, {"100"});
    r->set("LockFilters", rt::Value::logical(true));
    set("pf_user", model::testing::text(c.user));
    set("vx_seclvl", model::testing::text(c.level));
    return r;
  }
  std::shared_ptr<model::orequest> forMoves() { return withLines({"Make", "Model", "Or"}, {"100", "200"}); }
  // The lines of a collection: a condition by its item, a group condition by its value.
  static Texts names(const model::FilterLines& c) {
    Texts out;
    for (const rt::ObjectRef& o : c.lines()) {
      auto l = std::dynamic_pointer_cast<model::crqstfltline>(o);
      std::string n = trimmed(l->dataItem() ? l->dataItemName() : l->caption());
      out.push_back(l->dataItem() && n == "Sale Amount" ? l->value() : n);
    }
    return out;
  }
};

}  // namespace workbench::filtertest
