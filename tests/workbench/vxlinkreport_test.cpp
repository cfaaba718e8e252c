/*
 * Checks how a column's item on a parent request is linked to a child request: the rows offered,
 * the window around them, and what OK, Clear and Cancel do to the parent. The fixture builds a
 * dictionary, stores five requests, loads the request collection and takes PARENT from it. The
 * window works on that same object, so the tests read the links straight from its columns. Child
 * requests are read from their table row instead, which proves that they were saved.
 */
#include "workbench/vxlinkreport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTreeView>

#include "../model/requestfixture.h"
#include "../shell/systemtables.h"
#include "../ui/uitest.h"
#include "model/crqstfilter.h"
#include "model/crqstfltline.h"
#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/syscollections.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/activex.h"
#include "ui/designerbases.h"
#include "ui/newobj.h"
#include "workbench/linkreport.h"

namespace workbench {
namespace {

using namespace model::testing;

// Removes the padding that texts read from table fields can carry, so that they compare with plain
// literals.
std::string trimmed(const std::string& s) { return std::string(shell::text::trimAll(s)); }

// A preference set with dated sales: requests that ask at run time for "Order Date", one that asks for
// "Order Date Time", and the parent PARENT, which shows "Order Date" in two columns and asks for nothing.
class LinkReportTest : public RequestFixture {
 protected:
  // The order matters. Qt needs its application object before any widget, the dictionary must
  // exist before save() can add columns by item name, and loadrequests() follows the saves so that
  // the collection holds all five requests when the parent is taken from it.
  LinkReportTest() {
    ui::testing::offscreenApp();
    shell::testing::makeMessageTable(dir.file("msgs.dbf"));
    shell::setSetting("vx_msgfl", rt::Value::text(dir.file("msgs.dbf")), false);
    dictionary(true);
    requests({});
    // Order Date stands in columns 1 and 3 with Price between them, so a link set on the first
    // match only, or on a neighbour, shows up.
    save("PARENT", "Sales by day", {"Order Date", "Price", "Order Date"}, {});
    save("NONE", "Named as the fixed row was", {"Price"}, {{"Order Date", true}});
    save("PLAIN", "Shows the date", {"Order Date"}, {{"Order Date", false}});
    save("TIMED", "Asks for the time", {"Price"}, {{"Order Date Time", true}});
    // Region is filtered here too, but not asked for at run time, so this request must not be
    // offered for Region.
    save("TWICE", "Asks twice", {"Price"}, {{"Order Date", true}, {"Region", false}, {"Order Date", true}});
    app->loadrequests();
    parent = stored("PARENT");
  }

  // The data items, with or without "Order Date".
  void dictionary(bool withOrderDate) {
    // The open table is closed first, so that the new one can take over the alias _VXITEMS when a
    // test calls this again.
    if (rt::WorkArea* a = rt::session().find("_VXITEMS")) rt::session().close(a->number());
    auto item = [](const char* name, const char* field, const char* type, double width) {
      return Row{{"rdi_name", text(name)},   {"rdi_fldnam", text(field)}, {"rdi_rptexp", text(field)},
                 {"rdi_fldtyp", text(type)}, {"rdi_hdr1", text(name)},    {"rdi_rptwid", num(width)},
                 {"rdi_alias1", text("SALES")}};
    };
    std::vector<Row> rows{item("Price", "price", "N", 10), item("Region", "region", "C", 15),
                          item("Order Date Time", "ordered", "T", 20)};
    if (withOrderDate) rows.push_back(item("Order Date", "orderdate", "D", 10));
    // The counter gives each dictionary a file of its own, items1.dbf and then items2.dbf, so a
    // later one does not write over an earlier file.
    makeTable(dir.file("items" + std::to_string(++dictionaries_) + ".dbf"), "_VXITEMS",
              fieldsOf(systables::dataItemTable()), rows);
    // Without this the application would go on using the items it read from the previous table.
    app->loaditems();
  }

  // Builds a request in memory and stores it. The flag beside each filter item says whether its
  // value is asked for at run time, which decides where the picker lists the request. A failed
  // ASSERT leaves only this method, so the caller runs on.
  void save(const char* name, const char* description, const std::vector<const char*>& columns,
            const std::vector<std::pair<const char*, bool>>& filters) {
    auto r = std::make_shared<model::orequest>();
    r->Init(true, app);
    r->set("RequestName", rt::Value::text(name));
    r->set("Description", rt::Value::text(description));
    while (r->filters()->Count() > 0) r->filters()->removeAt(1);  // none of the last request's lines
    for (const char* c : columns) ASSERT_TRUE(r->columns()->additem(c, false, {}, 0, true)) << c;
    for (const auto& [item, runtime] : filters) r->filters()->additem(item, "Is", "Like", "x", runtime);
    ASSERT_EQ(r->update(), 0) << r->cErrorMsg;
  }

  // The request of a name as the request collection gives it.
  std::shared_ptr<model::orequest> stored(const char* name) {
    // Gives null if the application has no request collection or if the collection yields no
    // request for the name.
    auto requests = std::dynamic_pointer_cast<model::vorequest>(model::objectProperty(app, "Requests"));
    return requests ? std::dynamic_pointer_cast<model::orequest>(requests->Items(rt::Value::text(name))) : nullptr;
  }
  // The stored request of a name, read from its row.
  std::shared_ptr<model::orequest> fromRow(const std::string& name) {
    rt::WorkArea& area = rt::session().byAlias(model::kRequestAlias);
    // Row 0 means that no row has the name; tests use the null result to show that no child was
    // stored.
    const uint32_t row = model::rowNamed(area, name);
    if (row == 0) return nullptr;
    // load() is given no name, so the area must stand on the row and be the selected one before it
    // is called.
    area.goTo(row);
    rt::session().select(area.number());
    return load();
  }
  // One entry for each column in column order, empty where there is no link, so a whole list can
  // be compared at once.
  std::vector<std::string> links(const model::orequest& r) {
    std::vector<std::string> out;
    for (const rt::ObjectRef& c : r.columns()->lines()) out.push_back(trimmed(model::textProperty(c, "LinkedReport")));
    return out;
  }
  // Returned without being shown. Tests that ask about visibility must call show() first, since Qt
  // reports a child of a hidden window as not visible.
  std::unique_ptr<vxlinkreport> open(const char* item, const char* link) {
    auto d = std::make_unique<vxlinkreport>(item, link);
    d->setRequest(parent);
    return d;
  }

  // The window changes this object itself, and a test's later rounds start from the links left by
  // earlier ones.
  std::shared_ptr<model::orequest> parent;
  int dictionaries_ = 0;
};

TEST_F(LinkReportTest, PickerRows) {
  // These two keys come first in each list, even when no request matches.
  const std::vector<std::string> fixed{kNoLinkKey, kNewRequestKey};
  struct Case {
    const char* name;
    const char* item;
    bool include;
    const char* link;
    std::vector<std::string> listed;  // after the two fixed rows
    const char* selected;
  } cases[] = {
      {"asked for, each once, not by a longer name", "Order Date", true, "", {"NONE", "TWICE"}, kNoLinkKey},
      {"the current link selected", "Order Date", true, "twice", {"NONE", "TWICE"}, "TWICE"},
      {"an item nobody asks for", "Region", true, "", {}, kNoLinkKey},
      {"shown but not asked for, the parent too", "Order Date", false, "PARENT", {"PARENT", "PLAIN"}, kNoLinkKey},
      {"the longer name", "Order Date Time", true, "TIMED", {"TIMED"}, "TIMED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PickerRow> rows = pickerRows(app, c.item, c.include);
    std::vector<std::string> keys;
    for (const PickerRow& r : rows) keys.push_back(r.key);
    std::vector<std::string> expected = fixed;
    expected.insert(expected.end(), c.listed.begin(), c.listed.end());
    EXPECT_EQ(keys, expected);
    // The current link is found regardless of case: "twice" selects TWICE. With `include` false
    // the fixed no-link row is selected, although PARENT is the link and is in the list.
    EXPECT_EQ(preselectedKey(rows, c.link, c.include), c.selected);
  }
  const std::vector<PickerRow> rows = pickerRows(app, "Order Date", true);
  // Two fixed rows and then NONE and TWICE, so index 3 is the second request.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].text, "None");
  EXPECT_EQ(rows[1].text, "Create a new request");
  EXPECT_EQ(rows[3].description, "Asks twice");
}

TEST_F(LinkReportTest, TheWindowListsSelectsAndNamesTheItem) {
  // The item comes with a trailing blank, as a padded field would give it; the labels must show it
  // without the blank.
  auto d = open("Order Date ", "TWICE");
  d->show();
  EXPECT_EQ(d->windowTitle(), "Link a child request to this parent request");
  EXPECT_EQ(d->height(), 300);
  EXPECT_EQ(d->lblChoose->text(),
            "Choose a child request that runs when you click on the \"Order Date\" on the parent request.");
  EXPECT_EQ(d->lblFromAfter->text(), "Order Date in their filter.");
  EXPECT_EQ(d->RequestList->SelectedReport(), "TWICE");
  QStandardItemModel* m = d->RequestList->list()->model();
  ASSERT_EQ(m->rowCount(), 4);
  EXPECT_EQ(m->item(3, 1)->text(), "Asks twice");
  EXPECT_FALSE(d->lblLocked->isVisible());
  ui::testing::shoot(*d, "vxlinkreport");

  // Switching the option refills the same model at once. The count stays at four, but now PARENT
  // and PLAIN follow the fixed rows, so the row's name has to be checked as well, and the
  // selection falls back to no link.
  d->optExclude->setChecked(true);
  EXPECT_EQ(m->rowCount(), 4);
  EXPECT_EQ(m->item(2, 0)->text(), "PARENT");
  EXPECT_EQ(d->RequestList->SelectedReport(), kNoLinkKey);
  // Explaining makes the window taller, from 300 to 700.
  d->cmdExplain->click();
  EXPECT_EQ(d->height(), 700);
  ui::testing::shoot(*d, "vxlinkreport-explained");
}

TEST_F(LinkReportTest, OkLinksEveryColumnOfTheItem) {
  struct Case {
    const char* key;
    std::vector<std::string> links;
  } cases[] = {
      {"NONE", {"NONE", "", "NONE"}},  // a request of that name, not the "None" row
      {kNoLinkKey, {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Gives the column between the two date columns a link of its own, which OK must leave alone.
    linkColumns(*parent, "Price", "TWICE");
    auto d = open("Order Date", "NONE");
    ASSERT_TRUE(d->RequestList->selectKey(c.key));
    d->cmdOK->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    std::vector<std::string> expected = c.links;
    // The cases list only the date columns' links, and Price is filled in here. The first round
    // ends with NONE, TWICE, NONE; the second starts from that, so choosing no link really has
    // something to clear.
    expected[1] = "TWICE";
    EXPECT_EQ(links(*parent), expected);
  }
}

TEST_F(LinkReportTest, ClearAndCancel) {
  linkColumns(*parent, "Price", "TWICE");
  // Only the first of the two date columns is linked. Cancel must keep this uneven state, whereas
  // an OK would have made both columns the same.
  parent->columns()->column(1)->setProperty("LinkedReport", rt::Value::text("NONE"));
  auto cancelled = open("Order Date", "NONE");
  cancelled->RequestList->selectKey("TWICE");
  cancelled->cmdCancel->click();
  EXPECT_EQ(links(*parent), (std::vector<std::string>{"NONE", "TWICE", ""}));

  auto d = open("Order Date", "NONE");
  // Clear needs no selection in the list: it empties the item's columns and closes the window as
  // accepted.
  d->cmdClear->click();
  EXPECT_EQ(d->result(), QDialog::Accepted);
  EXPECT_EQ(links(*parent), (std::vector<std::string>{"", "TWICE", ""}));

  // A parent without a column of the item is left as it was, by OK as by Clear.
  auto none = open("Region", "");
  none->RequestList->selectKey(kNewRequestKey);
  none->cmdOK->click();
  EXPECT_EQ(links(*parent), (std::vector<std::string>{"", "TWICE", ""}));
  // L_REGION is the name the child would have been given. Without a column to link, none may be
  // stored.
  EXPECT_FALSE(fromRow("L_REGION"));
}

TEST_F(LinkReportTest, CreatingTheChildRequest) {
  // Both rounds ask for a child of the same item. The first name is taken by then, so the second
  // child gets a 1 at its end and both date columns move on to it.
  for (const char* expected : {"L_ORDER_DATE", "L_ORDER_DATE1"}) {
    SCOPED_TRACE(expected);
    auto d = open("Order Date", "");
    ASSERT_TRUE(d->RequestList->selectKey(kNewRequestKey));
    d->cmdOK->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(links(*parent), (std::vector<std::string>{expected, "", expected}));
    auto child = fromRow(expected);
    ASSERT_TRUE(child);
    EXPECT_EQ(trimmed(child->text("Description")), "Linked Report for Order Date");
    ASSERT_EQ(child->columns()->Count(), 1u);
    EXPECT_EQ(trimmed(model::textProperty(child->columns()->line(1), "DataItemName")), "Order Date");
    // Its single filter is on the item and asked for at run time with an empty value, so the child
    // itself belongs to the requests the picker offers for this item.
    ASSERT_EQ(child->filters()->Count(), 1u);
    auto line = std::dynamic_pointer_cast<model::crqstfltline>(child->filters()->line(1));
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->runtime());
    EXPECT_EQ(line->notText(), "Is");
    EXPECT_EQ(line->relationship(), "Like");
    EXPECT_EQ(line->value(), "");
    if (std::string(expected) == "L_ORDER_DATE") {
      // The first child, edited by its user, is not overwritten by the second.
      child->set("Description", rt::Value::text("Kept"));
      // Update() is true on success, unlike update(), which returns 0.
      ASSERT_TRUE(child->Update()) << child->cErrorMsg;
    }
  }
  EXPECT_EQ(trimmed(fromRow("L_ORDER_DATE")->text("Description")), "Kept");
  // The new child is offered from then on.
  const std::vector<PickerRow> rows = pickerRows(app, "Order Date", true);
  // Index 2 is the first place after the fixed rows. The test does not reload the collection, so
  // creating a child must have made it known there.
  EXPECT_EQ(rows[2].key, "L_ORDER_DATE");
  EXPECT_EQ(rows[3].key, "L_ORDER_DATE1");
}

// The item is trimmed and put in capitals, characters other than letters and digits become
// underscores, and "L_" goes in front. Names end at 15 characters: "Very Long Item Name" is cut to
// L_VERY_LONG_ITE.
TEST_F(LinkReportTest, ChildNames) {
  struct Case {
    const char* item;
    const char* name;
  } cases[] = {
      {"Order Date", "L_ORDER_DATE"},
      {" Cost/Unit (€) ", "L_COST_UNIT____"},
      {"Very Long Item Name", "L_VERY_LONG_ITE"},
  };
  for (const Case& c : cases) EXPECT_EQ(childRequestName(c.item), c.name) << c.item;
  save("L_VERY_LONG_ITE", "", {"Price"}, {});
  // At full length the digit replaces the last character, where the shorter L_ORDER_DATE could
  // simply grow by one. Appending it here would make 16 characters.
  EXPECT_EQ(childRequestName("Very Long Item Name"), "L_VERY_LONG_IT1");
}

TEST_F(LinkReportTest, AChildThatCannotBeMadeLinksNothing) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* message;  // the start of what the user is told
  } cases[] = {
      {"the save fails", [&] { dictionary(false); }, "The request could not be saved because No Data Items"},
      {"the name rules refuse it",
       [&] { makeTable(dir.file("taken.dbf"), "L_ORDER_DATE", {field("x", 'C', 1)}); },
       "matches an alias"},
  };
  // The first case's dictionary stays in place for the second, so Order Date is still missing
  // there. The alias message shows that the name is checked before the save is tried.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.spoil();
    // Drops the messages of the round before, so that exactly one can be expected below.
    host->clearShown();
    auto d = open("Order Date", "");
    d->show();
    d->RequestList->selectKey(kNewRequestKey);
    d->cmdOK->click();
    EXPECT_TRUE(d->isVisible()) << "the dialog stays open";
    // The link is written only once the child is stored; otherwise the parent would point to a
    // request that does not exist.
    EXPECT_EQ(links(*parent), (std::vector<std::string>{"", "", ""}));
    EXPECT_FALSE(fromRow("L_ORDER_DATE"));
    const std::vector<std::string> told = host->texts(rt::Shown::Kind::Message);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find(c.message), std::string::npos) << told[0];
  }
}

TEST_F(LinkReportTest, LockedDataItemsOfAnotherOwner) {
  parent->set("LockDataItems", rt::Value::logical(true));
  parent->set("User", rt::Value::text("ANN"));
  // The owner is ANN, and "ann" must count as the same user, so only BOB finds the buttons
  // disabled and the note shown.
  for (const char* user : {"BOB", "ann"}) {
    SCOPED_TRACE(user);
    shell::setSetting("pf_user", rt::Value::text(user), false);
    auto d = open("Order Date", "");
    d->show();
    const bool locked = std::string(user) == "BOB";
    EXPECT_EQ(d->cmdOK->isEnabled(), !locked);
    EXPECT_EQ(d->cmdClear->isEnabled(), !locked);
    EXPECT_EQ(d->lblLocked->isVisible(), locked);
  }
}

TEST_F(LinkReportTest, TheKeyboard) {
  auto d = open("Order Date", "NONE");
  d->show();
  // The key is sent straight to the widget that holds the rows, so the test does not depend on
  // which one has the focus.
  QWidget* rows = d->RequestList->list()->detailsView();
  auto press = [](QWidget* w, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
  };
  press(rows, Qt::Key_Down);
  EXPECT_EQ(d->RequestList->SelectedReport(), "TWICE");
  // Escape closes the window as Cancel does: the selection had already moved to TWICE, but no link
  // is written.
  press(d.get(), Qt::Key_Escape);
  EXPECT_EQ(d->result(), QDialog::Rejected);
  EXPECT_EQ(links(*parent), (std::vector<std::string>{"", "", ""}));

  auto ok = open("Order Date", "TWICE");
  ok->show();
  ok->cmdOK->setFocus();
  // The parent has no link here. TWICE is merely preselected from the window's argument, and
  // Return on the OK button writes it to both date columns.
  press(ok->cmdOK, Qt::Key_Return);
  EXPECT_EQ(ok->result(), QDialog::Accepted);
  EXPECT_EQ(links(*parent), (std::vector<std::string>{"TWICE", "", "TWICE"}));
}

TEST_F(LinkReportTest, MadeThroughItsCustomisationClass) {
  // The arguments go in the constructor's order, first the item and then the current link;
  // swapped, they would still be two texts and would fail only in the comparisons below.
  shell::ObjectArgs args{rt::Value::text("Order Date"), rt::Value::text("TWICE")};
  std::unique_ptr<vxlinkreport> d = ui::newobjAs<vxlinkreport>("vxlinkreport_rdf", "vxui", args);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->cDataItem, "Order Date");
  EXPECT_EQ(d->cReport, "TWICE");
}

}  // namespace
}  // namespace workbench
