#pragma once
// The group calculations of a request for the tests of the grouping rules and the grouping options
// window: a dictionary of numeric items (one that may hold nulls, an aggregate item) and a text item, the
// cal_ values written entry by entry, and read back as lists.

#include <string>
#include <utility>
#include <vector>

#include "dictionaryfixture.h"
#include "editor/grouprules.h"

namespace editor::testing {

using Strings = std::vector<std::string>;

class CalcFixture : public DictionaryFixture {
 protected:
  CalcFixture() {
    request();
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"lb_count", txt("records in group")},
                                                                     {"lb_summary", txt("Summary")},
                                                                     {"vx_largefont", yes(false)},
                                                                     {"out_sql", txt("")},
                                                                     {"oj_1no2", yes(false)},
                                                                     {"oj_2no1", yes(false)},
                                                                     {"oj_leftout", txt("")},
                                                                     {"ed_change", yes(false)},
                                                                     {"pg_nullinwgtavg", yes(true)},
                                                                     {"vx_WarnNullsInSubtotals", yes(false)}})
      set(name, v);
    auto numeric = [](const char* name, Row more = {}) {
      return dictionaryItem(name, name, "SALES", 10, "N", name, "", std::move(more));
    };
    open("calcitems.dbf", "Rpt_Ditem", systables::dataItemTable(), "rdi_name",
         {numeric("Price"), numeric("Units"), numeric("Cost", {{"rdi_nullok", yes(true)}}),
          dictionaryItem("Region", "region", "SALES", 15, "C", "region"),
          numeric("Total Sales", {{"rdi_aggreg", yes(true)}}), numeric("Freight")});
  }

  // One entry of the calculation list.
  struct Entry {
    std::string key, cagop, fagop = "", weight = "", desc = "";
  };
  static Entry brk(const std::string& key, const std::string& desc = "") {
    return {key, kGroupBreak, "", "", desc};
  }
  // The cal_ values as the dialog writes them: the calculation list and the format list (lines -1 for a
  // marker).
  void family(const std::vector<Entry>& calcs, const std::vector<std::pair<std::string, int>>& forms) {
    std::vector<Value> keys, cagops, fagops, weights, descs, names, form, lines;
    for (const Entry& e : calcs) {
      keys.push_back(txt(padded(e.key))), cagops.push_back(txt(e.cagop)), fagops.push_back(txt(e.fagop));
      weights.push_back(txt(padded(e.weight))), descs.push_back(txt(e.desc)), names.push_back(txt(""));
    }
    for (const auto& [option, n] : forms) form.push_back(txt(padded(option))), lines.push_back(num(n));
    values.setArray("cal_key", keys), values.setArray("cal_cagop", cagops), values.setArray("cal_fagop", fagops);
    values.setArray("cal_weight", weights), values.setArray("cal_desc", descs), values.setArray("cal_name", names);
    values.setArray("cal_form", form), values.setArray("cal_lines", lines);
    values.setNumber("cal_cnt", static_cast<double>(calcs.size()));
    values.setNumber("cal_formcn", static_cast<double>(forms.size()));
    values.setText("cal_caption", "GRAND TOTAL");
    values.setNumber("cal_pckfrm", 1), values.setNumber("cal_addto", 1), values.setNumber("cal_opt", 1);
  }
  static std::string padded(const std::string& s) {
    return s + std::string(s.size() < 28 ? 28 - s.size() : 0, ' ');
  }
  // The calculation list as "key|kind|aggregate|weight" and the format list as "option|lines".
  Strings calcList() const {
    Strings out;
    const Strings k = texts("cal_key"), c = texts("cal_cagop"), a = texts("cal_fagop"), w = texts("cal_weight");
    for (size_t i = 0; i < static_cast<size_t>(values.number("cal_cnt")); ++i)
      out.push_back(k[i] + "|" + c[i] + "|" + a[i] + "|" + w[i]);
    return out;
  }
  Strings formList() const {
    Strings out;
    const Strings f = texts("cal_form");
    for (size_t i = 0; i < static_cast<size_t>(values.number("cal_formcn")); ++i)
      out.push_back(f[i] + "|" + std::to_string(static_cast<int>(values.element("cal_lines", i + 1).asNumber())));
    return out;
  }
  // The two groups of twoGroups() on a stored request of ANN, who edits it holding its lock and both
  // grouping rights below level "*"; its columns Price, Units and Cost.
  void editedByItsOwner() {
    editedByOwner();
    set("pf_grpopt", yes(true));
    set("pf_brkopt", yes(true));
    items({{"Price"}, {"Units"}, {"Cost"}});
    sorts({{"Make", "", true}, {"Region", "", true}});
    twoGroups();
  }
  // A request with a group on Make inside a group on Region: their calculations and formats.
  void twoGroups() {
    family({brk("Make"), {"Price", "Sum", "", "", "Make total"}, {"Price", "W-Avg", "", "Units"}, brk("Region"),
            {"", "Count"}, brk(kGrandTotalKey), {"Price", "Max", "Sum", "", "Top"}},
           {{"Make", -1}, {"New page", 0}, {"Region", -1}, {kLinesOption, 5}, {"Repeat hdr if grp continues", 0},
            {kGrandTotalKey, -1}, {"New page", 0}});
  }
};

}  // namespace editor::testing
