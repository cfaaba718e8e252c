#pragma once
// A stored request of ANN's for the summaries, sort and group tests, on a small dictionary: Amount
// (totalled, label "Average"), Qty (label "Max", totalled with "O"), Price and Quantity (totalled), all of
// the group "Sales"; Name and Region (not totalled) of "People"; and Group 1 to Group 12 of "Groups". The
// message table is open, so refusals show as messages.

#include <memory>
#include <string>
#include <vector>

#include "../model/requestfixture.h"
#include "../shell/systemtables.h"
#include "model/crqstcalcline.h"
#include "model/crqstcalcs.h"
#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "runtime/expr/chars.h"

namespace workbench::summarytest {

using model::testing::Row;
using model::testing::text;

// A preference set or a user as far as the rights read their switches.
struct Switches : model::DynamicObject {
  std::string className() const override { return "switches"; }
};

class SummaryFixture : public model::testing::RequestFixture {
 protected:
  SummaryFixture() {
    shell::testing::makeMessageTable(dir.file("VXMSGSVC.DBF"));
    set("vx_msgfl", text(dir.file("VXMSGSVC.DBF").c_str()));
    set("vx_seclvl", text(""));
    set("pf_user", text("ANN"));
    if (rt::WorkArea* a = rt::session().find("_VXITEMS")) rt::session().close(a->number());
    auto item = [](const char* name, const char* type, const char* subtotal, const char* label, const char* prefix) {
      const bool sales = std::string(subtotal) != "N";
      return Row{{"rdi_name", text(name)},         {"rdi_fldnam", text(name)},   {"rdi_rptexp", text(name)},
                 {"rdi_fldtyp", text(type)},       {"rdi_hdr1", text(name)},     {"rdi_rptwid", model::testing::num(10)},
                 {"rdi_alias1", text("SALES")},    {"rdi_subtot", text(subtotal)}, {"rdi_sumlbl", text(label)},
                 {"rdi_srtprf", text(prefix)},     {"rdi_srtexp", text(name)},   {"rdi_group", text(sales ? "Sales" : "People")}};
    };
    model::testing::makeTable(dir.file("sumitems.dbf"), "_VXITEMS", model::testing::fieldsOf(systables::dataItemTable()),
                              {item("Quantity", "N", "Y", "", "B"), item("Amount", "N", "Y", "Average", "A"),
                               item("Qty", "N", "O", "Max", "A"), item("Name", "C", "N", "", "A"),
                               item("Price", "N", "Y", "", "B"), item("Region", "C", "N", "", "C")});
    // Twelve more items to group by.
    rt::WorkArea& items = *rt::session().find("_VXITEMS");
    for (int g = 1; g <= 12; ++g) {
      items.appendBlank();
      const std::string name = "Group " + std::to_string(g);
      for (const char* field : {"rdi_name", "rdi_fldnam", "rdi_rptexp", "rdi_hdr1", "rdi_srtexp"})
        items.replace(field, rt::Value::text(name));
      items.replace("rdi_group", rt::Value::text("Groups"));
      items.replace("rdi_fldtyp", rt::Value::text("C"));
      items.replace("rdi_subtot", rt::Value::text("N"));
      items.replace("rdi_srtprf", rt::Value::text("D"));
      items.replace("rdi_alias1", rt::Value::text("SALES"));
    }
    app->loaditems();
  }

  // A memo item Notes and an item Wide that overflows a portrait page; the caller reloads the items.
  static void appendNotesAndWide() {
    appendItem("Notes", "M", 30);
    appendItem("Wide", "C", 120);
  }
  // ANN's request SALES of columns on a portrait page that is not fitted, without columns yet.
  std::shared_ptr<model::orequest> portraitColumns() {
    requests({{{"rq_name", text("SALES")}, {"rq_user", text("ANN")}}});
    auto r = load();
    r->set("RequestType", text("Detail"));
    r->set("OutputType", text("Report-Columns"));
    r->set("Orientation", rt::Value::number(1));
    r->set("FitToPage", rt::Value::logical(false));
    return r;
  }

  // One more item of the dictionary, not totalled; the caller reloads the items.
  static void appendItem(const char* name, const char* type, double width, const std::string& misc2 = {}) {
    rt::WorkArea& items = *rt::session().find("_VXITEMS");
    items.appendBlank();
    for (const char* field : {"rdi_name", "rdi_fldnam", "rdi_rptexp", "rdi_hdr1", "rdi_srtexp"})
      items.replace(field, rt::Value::text(name));
    items.replace("rdi_fldtyp", rt::Value::text(type));
    items.replace("rdi_rptwid", rt::Value::number(width));
    items.replace("rdi_alias1", rt::Value::text("SALES"));
    items.replace("rdi_subtot", rt::Value::text("N"));
    if (!misc2.empty()) items.replace("ivc_misc2", rt::Value::memo(misc2));
  }

  void set(const char* name, rt::Value v) {
    if (!rt::current().names().exists(name)) rt::current().names().declarePublic(name);
    rt::current().names().assign(name, std::move(v));
  }

  // The request with the columns Amount, Qty, Name and a Sum of Price column, and group breaks on the
  // named items (in sort order; "-" + name for a plain sort line).
  std::shared_ptr<model::orequest> withGroups(const std::vector<std::string>& sorts, const std::vector<Row>& more = {}) {
    Row row = {{"rq_name", text("SALES")}, {"rq_user", text("ANN")}, {"rq_type", text("Report-Columns")}};
    for (const auto& m : more) row.insert(row.end(), m.begin(), m.end());
    requests({row});
    auto r = load();
    r->set("RequestType", text("Detail"));
    for (const char* c : {"Amount", "Qty", "Name"}) EXPECT_TRUE(r->columns()->additem(c)) << c;
    // A summary column is a column of a summary request.
    r->set("RequestType", text("Summary"));
    EXPECT_TRUE(r->columns()->additem("Price", false, "Sum"));
    r->sorts()->ClearItems();
    auto column = [&](size_t n, const char* subtotal, const char* label) {
      r->columns()->column(n)->setProperty("Subtotal", text(subtotal));
      r->columns()->column(n)->setProperty("SummaryLabel", text(label));
    };
    column(1, "Y", "Average");
    column(2, "O", "Max ");
    column(3, "N", "");
    for (const std::string& s : sorts) {
      const bool plain = s[0] == '-';
      EXPECT_TRUE(r->sorts()->additem(plain ? s.substr(1) : s, "A", !plain)) << s;
    }
    return r;
  }

  static std::shared_ptr<model::crqstsortline> sortLine(const model::orequest& r, size_t n) {
    return std::dynamic_pointer_cast<model::crqstsortline>(r.sorts()->line(n));
  }
  static std::shared_ptr<model::crqstcalcs> groupCalcs(const model::orequest& r, size_t n) {
    return std::dynamic_pointer_cast<model::crqstcalcs>(sortLine(r, n)->calculations());
  }
  static std::shared_ptr<model::crqstcalcline> calcLine(const model::crqstcalcs& c, size_t n) {
    return std::dynamic_pointer_cast<model::crqstcalcline>(c.line(n));
  }
  static std::vector<std::string> captions(const model::crqstcalcs& c) {
    std::vector<std::string> out;
    for (const rt::ObjectRef& o : c.lines())
      if (auto l = std::dynamic_pointer_cast<model::crqstcalcline>(o)) out.push_back(l->caption());
    return out;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const rt::Shown& s : host->shown())
      if (s.kind == rt::Shown::Kind::Message) out.push_back(s.text);
    return out;
  }
  // A preference set with the rights switched on, and a user who does not override it.
  std::shared_ptr<Switches> grantRights(std::initializer_list<const char*> rights) {
    auto preference = std::make_shared<Switches>();
    for (const char* right : rights) preference->addProperty(right, rt::Value::logical(true));
    app->addProperty("Preference", rt::Value::object(preference));
    app->addProperty("User", rt::Value::object(std::make_shared<Switches>()));
    return preference;
  }
  // Locks the request's sorts and logs BOB on, who neither owns it nor administers.
  void lockForBob(model::orequest& r) {
    r.set("LockSorts", rt::Value::logical(true));
    set("pf_user", text("BOB"));
  }
};

}  // namespace workbench::summarytest
