#pragma once
// A request's sorts for the tests of the sort rules and the Sort Options window: a dictionary of sortable
// items (one on the second line, a memo, one without a sort expression, a separator), the request's
// columns Price, Region and the sum of Price, and the srt_ values written sort by sort.

#include <string>
#include <utility>
#include <vector>

#include "dictionaryfixture.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"

namespace editor::testing {

using Strings = std::vector<std::string>;

class SortFixture : public DictionaryFixture {
 protected:
  SortFixture() {
    request();
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"lb_count", txt("records in group")},
                                                                     {"vx_largefont", yes(false)},
                                                                     {"pg_sortfltexpr", txt("")},
                                                                     {"out_sql", txt("")},
                                                                     {"oj_1no2", yes(false)},
                                                                     {"oj_2no1", yes(false)},
                                                                     {"oj_leftout", txt("")},
                                                                     {"ed_change", yes(false)},
                                                                     {"ed_optbtn", txt("SORT")},
                                                                     {"top_no", num(0)},
                                                                     {"top_srtkey", txt("")},
                                                                     {"top_srtago", txt("")},
                                                                     {"rq_usetopn", yes(false)}})
      set(name, v);
    open("sortitems.dbf", "Rpt_Ditem", systables::dataItemTable(), "rdi_name",
         {dictionaryItem("Price", "price", "SALES", 10, "N", "price"),
          dictionaryItem("Region", "region", "SALES", 15, "C", "region", "A", {{"rdi_line2", yes(true)}}),
          dictionaryItem("Make", "carmake", "CARS", 12, "C", "carmake"),
          dictionaryItem("Model", "model", "MODELS", 20, "C", "model", "B"),
          dictionaryItem("Dealer", "dealer", "DEALERS", 8, "C", "dealer", "B"),
          dictionaryItem("Notes", "notes", "SALES", 30, "M", "notes"),
          dictionaryItem("No Sort", "nosort", "SALES", 4, "C", ""),
          dictionaryItem("\\Sales", "", "SALES", 1, "C", "sales", "A")});
    // Price and Region are columns, Price sorted ascending and Region grouped descending.
    items({{"Price", "", "price"}, {"Region", "", "region"}, {"Price", "Sum", "SM_price"}});
    stored({{"Price", "A", false}, {"Region", "D", true}}, {{"Price", ""}, {"Region", ""}, {"Price", "Sum"}});
  }

  struct Stored {
    std::string key, ord;
    bool grp;
    std::string agop = "";
  };
  // The srt_ values as a commit leaves them.
  void stored(const std::vector<Stored>& sorts,
              const std::vector<std::pair<std::string, std::string>>& available) {
    std::vector<Value> keys, agops, ords, grps, names, opts, avl, avlago;
    for (const Stored& s : sorts) {
      keys.push_back(txt(padded(s.key))), agops.push_back(txt(s.agop)), ords.push_back(txt(s.ord));
      grps.push_back(yes(s.grp)), names.push_back(txt("")), opts.push_back(txt(""));
    }
    opts.push_back(txt(""));
    for (const auto& [k, a] : available) avl.push_back(txt(padded(k))), avlago.push_back(txt(a));
    for (auto* list : {&keys, &agops, &ords, &names, &avl, &avlago})
      if (list->empty()) list->push_back(yes(false));
    if (grps.empty()) grps.push_back(yes(false));
    values.setArray("srt_key", keys), values.setArray("srt_agop", agops), values.setArray("srt_ord", ords);
    values.setArray("srt_grp", grps), values.setArray("srt_name", names), values.setArray("srt_opt", opts);
    values.setArray("srt_avlkey", avl), values.setArray("srt_avlago", avlago);
    values.setNumber("srt_cnt", static_cast<double>(sorts.size()));
  }
  static std::string padded(const std::string& s) {
    return s + std::string(s.size() < 28 ? 28 - s.size() : 0, ' ');
  }
  // The keys of the break entries of the calculation list, in order.
  Strings calcBreaks() const {
    Strings out;
    const Strings keys = texts("cal_key"), kinds = texts("cal_cagop");
    for (size_t i = 0; i < keys.size() && i < kinds.size(); ++i)
      if (kinds[i] == "Group Break") out.push_back(keys[i]);
    return out;
  }
  // The names a work area shows from its top, as its filter lets them through.
  static Strings shownNames(const char* alias) {
    rt::WorkArea& a = rt::session().byAlias(alias);
    Strings out;
    for (a.goTop(); !a.eof(); a.skip())
      out.push_back(std::string(rt::chars::trimRight(a.get("rdi_name").asString())) +
                    (a.table().fieldIndex("agop") >= 0
                         ? "|" + std::string(rt::chars::trimRight(a.get("agop").asString()))
                         : ""));
    return out;
  }
};

}  // namespace editor::testing
