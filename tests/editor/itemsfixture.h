/*
 * Builds a request and a small item dictionary in memory of the running test, so that page tests
 * start from known settings and rows. The constructor opens the request, publishes the settings
 * and then opens the dictionary with groups; a test can call dictionary(false) afterwards to have
 * the same rows without groups. The static helpers turn the page's padded rows and stored field
 * lines into short strings that a test can compare. Row numbers count from 1, with 0 meaning not
 * found.
 */
#pragma once
// The Data Items page's small dictionary: items of three groups (and one without), a number on the second
// detail line, a date, an aggregate item and a separator row, over a CARS request whose values the page
// reads; a person who holds the request's lock.

#include <algorithm>
#include <string>
#include <vector>

#include "dictionaryfixture.h"
#include "editor/fieldrules.h"
#include "runtime/expr/chars.h"

namespace editor::testing {

class ItemsFixture : public DictionaryFixture {
 protected:
  // A derived fixture can pass another request type. The settings are assigned before the
  // dictionary is opened, so they are in place for whatever reads them then.
  explicit ItemsFixture(const std::string& type = "Detail") {
    request(type);
    for (auto [name, v] :
         std::vector<std::pair<const char*, Value>>{{"lb_count", txt("records in group")},
                                                    {"lb_summary", txt("Summary")},
                                                    {"vx_largefont", yes(false)},
                                                    {"pg_ditmfltexpr", txt("")},
                                                    {"pf_fltitm", txt("")},
                                                    {"rq_view", txt("")},
                                                    {"out_sql", txt("")},
                                                    {"oj_1no2", yes(false)},
                                                    {"oj_2no1", yes(false)},
                                                    {"oj_leftout", txt("")},
                                                    {"ed_change", yes(false)},
                                                    {"ed_locked", yes(true)},
                                                    {"ed_new", yes(false)},
                                                    {"ed_optbtn", txt("FIELD")},
                                                    {"rq_optbtn", txt("")},
                                                    {"rq_reqmgr", yes(false)},
                                                    {"rq_wizard", yes(false)},
                                                    {"rq_wizfin", yes(false)},
                                                    {"rq_noclose", yes(true)},
                                                    {"rq_lockfld", yes(false)},
                                                    {"rq_user", txt("ANN")},
                                                    {"pf_user", txt("ANN")},
                                                    {"rq_desc", txt("Cars sold")},
                                                    {"pf_exclude", yes(true)},
                                                    {"pf_ditemok", yes(false)},
                                                    {"pf_lshowGroup", yes(true)},
                                                    {"pf_groupfld", txt("rpt_ditem.rdi_group")},
                                                    {"pg_dispdesc", yes(true)},
                                                    {"gf_not_btn", txt("\xC2\xAC")},
                                                    {"lnMenuCur", Value::number(1)}})
      set(name, v);
    dictionary(true);
  }

  // The dictionary, with or without item groups.
  void dictionary(bool grouped) {
    // The extra columns arrive by value, so adding to them leaves the caller's row alone. With
    // grouped false the group column is still written, but blank, which keeps the table's shape
    // the same in both forms.
    auto item = [grouped](const char* name, const char* field, double width, const char* type,
                          const char* prefix, const char* group, Row more = {}) {
      more.emplace_back("rdi_group", txt(grouped ? group : ""));
      more.emplace_back("rdi_desc", Value::memo(std::string("About ") + name));
      return dictionaryItem(name, field, "SALES", width, type, field, prefix, more);
    };
    // Nine rows go in: eight items and the separator, whose name starts with a backslash. Total
    // Sales has a blank group even when groups are on, and Weight and Region are the two marked
    // for the second line.
    open("pageitems.dbf", "Rpt_Ditem", systables::dataItemTable(), "rdi_name",
         {item("Make", "carmake", 12, "C", "A", "Cars"), item("Model", "model", 20, "C", "A", "Cars"),
          item("Price", "price", 10, "N", "B", "Sales"), item("Qty", "qty", 6, "N", "B", "Sales"),
          item("Sold On", "soldon", 8, "D", "B", "Sales"),
          item("Weight", "weight", 5, "N", "C", "Places", {{"rdi_line2", yes(true)}}),
          item("Region", "region", 15, "C", "C", "Places", {{"rdi_line2", yes(true)}}),
          item("Total Sales", "totsales", 12, "N", "C", "", {{"rdi_aggreg", yes(true)}}),
          item("\\Places", "", 1, "C", "BZ", "")});
  }

  // The name of an available row or a selected entry, trimmed.
  static std::string nameOf(const std::string& row) {
    // The name fills the first 28 characters of a row; what follows is ignored and the padding
    // trimmed. A longer name would compare by its first 28 characters only.
    return std::string(rt::chars::trimRight(rt::chars::slice(row, 0, 28)));
  }
  static std::vector<std::string> namesOf(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& r : rows) out.push_back(nameOf(r));
    return out;
  }
  // Gives "operator key" when the line carries an aggregate operator and the bare key otherwise,
  // so one comparison covers the order, the key and the operator.
  static std::vector<std::string> keysOf(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
      const FieldLine f = fld_parse(l);
      std::string key(rt::chars::trimRight(f.key));
      out.push_back(f.agop.empty() ? key : f.agop + " " + key);
    }
    return out;
  }
  // The row of an available item (from 1), 0 when it is not there.
  template <class Form>
  static size_t rowOf(const Form& form, const std::string& name) {
    // The first match wins when a name occurs twice. Subtract 1 before using the result as an
    // index into available(), and check for 0 first.
    const auto& rows = form.available();
    for (size_t i = 0; i < rows.size(); ++i)
      if (nameOf(rows[i]) == name) return i + 1;
    return 0;
  }
};

}  // namespace editor::testing
