#pragma once
// A label request in the current request values for the label lines driver (editor::vxlblfld): its
// values, its stored lines, and a stand-in for the Label Fields window under vxlblfld_rdf that plays a
// user's visit while the driver shows it. The window class registered before comes back afterwards.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dictionaryfixture.h"
#include "reqmgr/state.h"
#include "shell/forms.h"

namespace editor::testing {

class LabelRequestFixture : public DictionaryFixture {
 protected:
  explicit LabelRequestFixture(const std::string& format) {
    state = std::make_unique<reqmgr::ManagerState>();  // before the values it makes its own
    request("Labels");
    for (auto [name, v] : std::vector<std::pair<const char*, Value>>{{"out_type", txt("Labels-" + format)},
                                                                     {"out_label", txt(format)},
                                                                     {"out_sql", txt("")},
                                                                     {"rq_desc", txt("Mailing")},
                                                                     {"rq_user", txt("ANN")},
                                                                     {"pf_user", txt("ANN")},
                                                                     {"rq_lockfld", yes(false)},
                                                                     {"ed_new", yes(false)},
                                                                     {"ed_change", yes(false)},
                                                                     {"rq_wizfin", yes(false)},
                                                                     {"rq_noclose", yes(true)},
                                                                     {"pg_ditmfltexpr", txt("")},
                                                                     {"pg_lblalias", txt("*NONE*")},
                                                                     {"lb_summary", txt("Summary")},
                                                                     {"lb_count", txt("records in group")}})
      set(name, v);
    reqmgr::ManagerState::setEdOptbtn("FIELD");
  }
  ~LabelRequestFixture() override {
    if (before_)
      shell::classes().add("vxlblfld", "vxforms", before_->factory);
    else
      shell::classes().remove("vxlblfld");
  }

  // The stored lines: a data item's name (filled to 28) or a text in double quotes, its line and field.
  struct Stored {
    std::string key;
    int line;
    std::string name = {};
  };
  void stored(const std::vector<Stored>& entries) {
    std::vector<Value> keys, lines, names, agops, rpt;
    for (const Stored& e : entries) {
      const bool text = e.key.starts_with('"');
      keys.push_back(txt(text ? e.key : e.key + std::string(28 - e.key.size(), ' ')));
      lines.push_back(num(e.line)), names.push_back(txt(e.name)), agops.push_back(txt("")), rpt.push_back(yes(true));
    }
    if (entries.empty())
      keys.push_back(yes(false)), lines.push_back(yes(false)), names.push_back(txt("")), agops.push_back(txt("")),
          rpt.push_back(yes(true));
    values.setArray("fld_key", keys), values.setArray("fld_line", lines), values.setArray("fld_name", names);
    values.setArray("fld_agop", agops), values.setArray("fld_rpt", rpt);
    values.setNumber("fld_cnt", static_cast<double>(entries.size()));
  }

  // The window vxlblfld_rdf makes: `visit` plays what the user does.
  void standIn(std::function<void()> visit) {
    if (const shell::ClassRegistry::Entry* e = shell::classes().findIn("vxlblfld", "vxforms"); e && !before_)
      before_ = *e;
    shell::classes().add("vxlblfld", "vxforms", [this, visit](shell::ObjectArgs&) -> rt::ObjectRef {
      ++shown;
      return std::make_shared<Played>(visit);
    });
  }

  std::unique_ptr<reqmgr::ManagerState> state;
  std::optional<shell::ClassRegistry::Entry> before_;
  int shown = 0;

 private:
  class Played : public shell::ShellForm {
   public:
    explicit Played(std::function<void()> visit) : visit_(std::move(visit)) {}
    void showModal() override { visit_(); }

   private:
    std::function<void()> visit_;
  };
};

}  // namespace editor::testing
