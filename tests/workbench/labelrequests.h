#pragma once
// Label requests of ANN's on the shipped dictionary for the label items panel's tests: three label
// formats, the preference switches the panel reads, the user's personal setting for new lines, and a
// form set that re-queries every panel it holds.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../editor/filters/filterlinefixture.h"
#include "model/crqstitem.h"
#include "model/object.h"
#include "workbench/labelitems.h"

namespace workbench::labeltest {

using model::testing::text;

// A preference set or a user as far as the panel reads their switches.
struct Switches : model::DynamicObject {
  std::string className() const override { return "switches"; }
};

// The docked and the floating window as the panels see them: a re-query of the Data Items page or of
// every page re-queries each panel; the preview records what it was asked.
class FormSet : public PanelHost, public RequestPreview {
 public:
  void ShowChanges(bool noRedraw, bool) override { calls.push_back(noRedraw ? "ShowChanges(true)" : "ShowChanges"); }
  void Requery(int page) override {
    calls.push_back("Requery");
    if (page == 0 || page == kDataItemsPage)
      for (const auto& requery : panels) requery();
  }
  bool InFilter() const override { return false; }
  void setInFilter(bool) override {}
  RequestPreview* Preview() override { return this; }
  void Requery(std::shared_ptr<model::orequest>) override { calls.push_back("Preview"); }
  ItemDialog* DictDialog() const override { return dialog; }
  void setDictDialog(ItemDialog* d) override { dialog = d; }

  std::vector<std::function<void()>> panels;
  std::vector<std::string> calls;
  ItemDialog* dialog = nullptr;
};

class LabelFixture : public editor::testing::FilterLineFixture {
 protected:
  LabelFixture() {
    model::testing::makeTable(dir.file("labels.dbf"), "LABELS", model::testing::fieldsOf(systables::labelTable()),
                              {{{"name", text("Address 30")}, {"columns", text("3")}},
                               {{"name", text("Shipping 4x6")}, {"columns", text("1")}},
                               {{"name", text("Badge")}, {"columns", text("2")}}});
    app->loadlabels();
    // One item serves only as a filter.
    rt::WorkArea& items = *rt::session().find("_VXITEMS");
    for (uint32_t r = 1; r <= items.table().recordCount(); ++r) {
      items.goTo(r);
      if (trimmed(items.get("rdi_name").asString()) == "Seller Phone") items.replace("rdi_filter", text("O"));
    }
    app->loaditems();
    preference = std::make_shared<Switches>();
    for (const char* right : {"AccessDataItems", "AllowHide", "DisplayDescription"})
      preference->addProperty(right, rt::Value::logical(true));
    app->addProperty("Preference", rt::Value::object(preference));
  }

  // A label request with entries on lines: a data item's name, or a text in double quotes.
  std::shared_ptr<model::orequest> label(const std::vector<std::pair<const char*, int>>& entries = {}) {
    auto r = request("Labels", {});
    for (const auto& [name, line] : entries) {
      const bool quoted = name[0] == '"';
      EXPECT_TRUE(r->columns()->additem(name, false, {}, 0, quoted)) << name;
      r->columns()->column(r->columns()->Count())->setProperty("Line", rt::Value::number(line));
    }
    return r;
  }

  // The logged-on user ANN with "Prompt for New Line on Labels" set to the value.
  void promptForNewLine(const char* value) {
    const std::string misc = std::string("\r\nPrompt for New Line on Labels:") + value + "\r\n";
    if (rt::WorkArea* a = rt::session().find("VXUSERTB")) rt::session().close(a->number());
    model::testing::makeTable(dir.file("users" + std::to_string(++users_) + ".dbf"), "VXUSERTB", model::testing::fieldsOf(systables::userTable()),
                              {{{"lg_userid", text("ANN")}, {"lg_misc", rt::Value::memo(misc)}}});
    app->addProperty("UserLogon", text("ANN"));
  }

  // The request's columns as "caption@line", hidden ones marked "(h)".
  static std::vector<std::string> columns(const model::orequest& r) {
    std::vector<std::string> out;
    for (size_t n = 1; n <= r.columns()->Count(); ++n) {
      auto c = r.columns()->column(n);
      out.push_back(trimmed(c->text("Caption")) + "@" + std::to_string(static_cast<int>(c->number("Line"))) +
                    (c->flag("Hidden") ? "(h)" : ""));
    }
    return out;
  }
  // The rows of a label list as "text|line", a separator as "---".
  static std::vector<std::string> rows(const LabelItemsLogic& l) {
    std::vector<std::string> out;
    for (const LabelEntry& e : l.entries) out.push_back(e.separator() ? "---" : e.text + "|" + e.lineText());
    return out;
  }
  static int availableRow(const LabelItemsLogic& l, const std::string& name) {
    for (size_t i = 0; i < l.available.size(); ++i)
      if (l.available[i].name == name) return static_cast<int>(i);
    return -1;
  }
  static int entryRow(const LabelItemsLogic& l, const std::string& text, int nth = 1) {
    for (size_t i = 0; i < l.entries.size(); ++i)
      if (l.entries[i].text == text && --nth == 0) return static_cast<int>(i);
    ADD_FAILURE() << "no entry " << text;
    return -1;
  }

  std::shared_ptr<Switches> preference;
  int users_ = 0;
};

}  // namespace workbench::labeltest
