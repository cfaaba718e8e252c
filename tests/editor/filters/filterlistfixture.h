#pragma once
// The classic filter list open over a small data dictionary: record items of two tables, two multi-use
// ("Use DBF again") items of SALES and one of CARS, and an item that aggregates by itself. Rows are
// written and read as short tokens: "A", "B" conditions, "G1", "G2" group lines, "X1", "X2", "Y1"
// multi-use conditions, "OR", parentheses as their operators and "|" the group bar.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../dictionaryfixture.h"
#include "editor/filters/filterlistvalues.h"
#include "editor/filters/filterrows.h"

namespace editor::testing {

class FilterListFixture : public DictionaryFixture {
 protected:
  FilterListFixture() {
    auto item = [](const char* name, const char* alias, Row more = {}) {
      Row r = {{"rdi_name", txt(name)}, {"rdi_fldnam", txt("f")}, {"rdi_alias1", txt(alias)},
               {"rdi_rptwid", num(10)}, {"rdi_fldtyp", txt("C")},  {"rdi_filter", txt("Y")}};
      r.insert(r.end(), more.begin(), more.end());
      return r;
    };
    const Row multiUse = {{"rdi_subfil", yes(true)}};
    open("listitems.dbf", "Rpt_Ditem", systables::dataItemTable(), "rdi_name",
         {item("Make", "CARS"), item("Colour", "CARS"), item("Price", "SALES"),
          item("Any Region", "SALES", multiUse), item("Any Dealer", "SALES", multiUse),
          item("Any Model", "CARS", multiUse), item("Total Sales", "SALES", {{"rdi_aggreg", yes(true)}})});
    set("lb_count", txt("records in group"));
    openList(false);
  }

  // A fresh list, in run-time mode or not.
  void openList(bool runtime) {
    list.reset();
    list.emplace(runtime);
  }
  fl_pop& rows() { return *FilterListValues::rows(); }

  static model::FilterLine line(const std::string& token) {
    static const std::map<std::string, std::pair<std::string, std::string>> conditions = {
        {"A", {"Make", ""}},       {"B", {"Colour", ""}},     {"G1", {"Price", "Sum"}}, {"G2", {"Price", "Max"}},
        {"X1", {"Any Region", ""}}, {"X2", {"Any Dealer", ""}}, {"Y1", {"Any Model", ""}}};
    model::FilterLine l;
    if (token == "|") {
      l.key = FilterListValues::kGroupToken;
    } else if (auto c = conditions.find(token); c != conditions.end()) {
      l.key = c->second.first + std::string(28 - c->second.first.size(), ' ');
      l.aggregate = c->second.second;
      l.negation = "Is";
      l.opr = "Like";
      l.value = "V" + token;
      l.modify = "No";
    } else {
      l.opr = token;
    }
    return l;
  }

  // The rows of these tokens, each line's slot its place.
  void put(const std::vector<std::string>& tokens) {
    rows().clear();
    for (size_t i = 0; i < tokens.size(); ++i) rows().add(flt_prompt(line(tokens[i]), i + 1));
  }
  // The rows as tokens again.
  std::vector<std::string> tokens() {
    std::vector<std::string> out;
    for (const fl_pop::Row& r : rows().rows()) {
      const model::FilterLine l = readRow(r.text).line;
      if (l.key.starts_with(FilterListValues::kGroupToken)) {
        out.push_back("|");
      } else if (l.value.size() > 1 && l.value[0] == 'V') {
        out.push_back(l.value.substr(1));
      } else {
        out.push_back(l.opr);
      }
    }
    return out;
  }

  std::optional<FilterListValues> list;
};

}  // namespace editor::testing
