// The editor pages that the customisation layer adds controls to: "Email To" on the output pages, the
// Group combo and the description on the data-item page, the views combo of the main page.
#include "ui/custompages.h"

#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QVBoxLayout>
#include <optional>

#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "ui/newobj.h"
#include "ui/pagelogic.h"
#include "uitest.h"

namespace ui {
namespace {

using rt::Value;

// Gives one case a runtime of its own, so names and arrays set by an earlier case can't leak into
// it. The member t must stay declared ahead of names, which is a reference initialised from t.
struct PageRun {
  PageRun() {
    testing::offscreenApp();
    t->setHost(std::make_shared<rt::ScriptedHost>());
  }
  rt::TestRuntime t;
  rt::Names& names = t->names();
  void array(const char* name, const std::vector<std::string>& items) {
    // An empty list still gets one element holding "", so a case with nothing selected has
    // fd_selpop as a one-element array. Elements count from 1, hence the i + 1 below.
    rt::Array& a = names.dimension(name, std::max<size_t>(items.size(), 1));
    a.fill(Value::text(""));
    for (size_t i = 0; i < items.size(); ++i) a.at(i + 1) = Value::text(items[i]);
  }
  // Three items: the first and third share a group, the second has another.
  void dataItems(bool showGroups, const std::vector<std::string>& selected) {
    // fd_backup and fd_groups are matched by position: CUSTNO is third in one and its group
    // "Customer" third in the other. Reordering one array means reordering the other.
    array("fd_backup", {"CUSTNAME  Customer name", "REGION    Sales region", "CUSTNO    Customer number"});
    array("fd_groups", {"Customer", "Geography", "Customer"});
    array("fd_selpop", selected);
    names.assign("pf_lshowGroup", Value::logical(showGroups));
  }
};

// A page registered as the base class of a customisation class for one test.
struct BasePage {
  // The name is kept as a pointer, not copied, so it must outlive this object; the tests pass
  // string literals. The object itself must live as long as pages are being made from the class,
  // since its destructor takes the class out of the registry.
  BasePage(const char* name, std::function<void(QWidget&)> build) : name_(name) {
    shell::classes().add(name, "vxcustctrls", qtClass(name, [build](shell::ObjectArgs&) -> QObject* {
                           auto* page = new QWidget;
                           // The layout is installed before build runs, because a build function
                           // may call page.layout()->addWidget.
                           new QVBoxLayout(page);
                           build(*page);
                           return page;
                         }));
  }
  ~BasePage() { shell::classes().remove(name_); }
  const char* name_;
};

// An entry without a space comes back whole, since find then gives npos. "REGION    Sales region"
// gives "REGION".
std::string firstWord(const std::string& entry) { return entry.substr(0, entry.find(' ')); }

TEST(GroupCombo, GroupsListedOnceAndTheAvailableItemsLessTheSelectedOnes) {
  const std::string custname = "CUSTNAME  Customer name", region = "REGION    Sales region",
                    custno = "CUSTNO    Customer number";
  struct Case {
    std::vector<std::string> selected;
    std::string choose;  // "focus": the selected list receives the focus after "Customer" was chosen
    std::vector<std::string> shown;
    double count;
  } cases[] = {
      {{}, "Customer", {custname, custno}, 2},
      {{"CUSTNO    Customer number"}, "Customer", {custname}, 1},
      {{"REGION    Sales region"}, "Geography", {}, 0},                  // every item of the group is selected
      {{"CUSTNO    Customer number"}, "Geography", {region}, 1},         // a selection outside the group takes nothing
      {{"REGION    Sales region"}, "All", {custname, custno}, 2},
      {{"REGION    Sales region"}, "focus", {custname, custno}, 2},      // back to "All", less the selected one
  };
  for (const Case& c : cases) {
    PageRun run;
    run.dataItems(true, c.selected);
    GroupCombo combo(firstWord);
    ASSERT_TRUE(combo.create());
    // "Customer" stands twice in fd_groups but is listed once, after the "All" entry that is in
    // none of the arrays.
    EXPECT_EQ(combo.entries(), (std::vector<std::string>{"All", "Customer", "Geography"}));
    EXPECT_EQ(combo.value(), "All");
    std::vector<std::string> shown;
    if (c.choose == "focus") {
      combo.choose("Customer");
      // Returns a list only when the choice really goes back to "All". Here the three items less
      // REGION leave two; the second call below finds "All" already chosen and returns nothing.
      auto back = combo.selectedListFocused(true);
      ASSERT_TRUE(back.has_value());
      shown = *back;
      EXPECT_EQ(combo.value(), "All");
      EXPECT_FALSE(combo.selectedListFocused(true).has_value()) << "already on All";
    } else {
      shown = combo.choose(c.choose);
    }
    EXPECT_EQ(shown, c.shown) << c.choose;
    EXPECT_EQ(run.names.value("fd_avlcnt").asNumber(), c.count) << c.choose;
    // The position is 1 even in the Geography case, where the list is empty and the count is 0.
    EXPECT_EQ(run.names.value("fd_avlpos").asNumber(), 1);
  }
  PageRun run;
  run.dataItems(false, {});
  EXPECT_FALSE(GroupCombo(firstWord).create()) << "no groups shown";
}

TEST(CustomPages, TheDataItemPageGetsItsGroupComboDescriptionAndFocusRule) {
  BasePage base("sprreqfld", [](QWidget& page) {
    for (const char* name : {"lstAvailable", "lstSelected"}) {
      auto* list = new vxlistbox(&page);
      list->setObjectName(name);
      page.layout()->addWidget(list);
    }
  });
  for (bool groups : {true, false}) {
    PageRun run;
    run.dataItems(groups, {"REGION    Sales region"});
    setFieldParser(firstWord);
    auto page = newobjAs<QWidget>("sprreqfld_rdf", "vxrdfcustctrls");
    ASSERT_NE(page, nullptr);
    auto* combo = page->findChild<GroupComboBox*>("vxGroupBox");
    auto* label = page->findChild<vxlabel*>("lblGroup");
    auto* desc = page->findChild<vxtextbox*>("txtDesc");
    ASSERT_TRUE(combo && label && desc);
    EXPECT_TRUE(desc->isReadOnly());
    EXPECT_EQ(label->text(), "Group:");
    // Checks isHidden rather than isVisible: the page has not been shown, so isVisible would be
    // false for its children in both runs.
    EXPECT_EQ(combo->isHidden(), !groups);
    EXPECT_EQ(label->isHidden(), !groups);
    if (!groups) continue;
    EXPECT_EQ(combo->count(), 3);
    combo->setCurrentIndex(1);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test raises it
    // by hand. Index 1 is "Customer".
    combo->activated(1);
    auto* available = page->findChild<QListWidget*>("lstAvailable");
    EXPECT_EQ(available->count(), 2);
    QFocusEvent focus(QEvent::FocusIn);
    // The event is sent straight to the list, as a widget in a page that isn't shown would not get
    // real focus. sendEvent delivers before returning, so the event can live on the stack.
    QCoreApplication::sendEvent(page->findChild<QWidget*>("lstSelected"), &focus);
    EXPECT_EQ(combo->currentText(), "All");
    // Stops the test here if the count is wrong, because item(1) would be null in a shorter list
    // and the next line dereferences it.
    ASSERT_EQ(available->count(), 2);
    EXPECT_EQ(available->item(1)->text(), "CUSTNO    Customer number");
    EXPECT_EQ(available->currentRow(), 0);
    page->resize(420, 260);
    testing::shoot(*page, "data_item_page");
  }
}

TEST(CustomPages, EmailToFollowsTheRecipients) {
  BasePage out("sprreqout", [](QWidget&) {});
  BasePage wizard("sproutwiz", [](QWidget&) {});
  for (const char* name : {"sprreqout_rdf", "sproutwiz_rdf"}) {
    PageRun run;
    run.names.assign("rq_email", Value::text(""));
    auto page = newobjAs<QWidget>(name, "vxrdfcustctrls");
    ASSERT_NE(page, nullptr) << name;
    auto* check = page->findChild<vxchkbox*>("chkEmail");
    auto* text = page->findChild<EmailTextBox*>("txtEmail");
    ASSERT_TRUE(check && text);
    EXPECT_EQ(check->text(), "Email To");
    EXPECT_EQ(text->maxLength(), 100);
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(text->isEnabled()) << "no recipients: nothing to type until the box is checked";
    check->setChecked(true);
    EXPECT_TRUE(text->isEnabled());
    text->setText("sales@example.com");
    // setText does not emit textEdited, which Qt keeps for typing, so the signal is raised by hand
    // to carry the text into rq_email.
    text->textEdited(text->text());
    EXPECT_EQ(run.names.value("rq_email").asString(), "sales@example.com");
    check->setChecked(false);
    EXPECT_FALSE(text->isEnabled());
    EXPECT_EQ(text->text(), "sales@example.com") << "unchecking keeps the text";
    text->refresh();
    EXPECT_TRUE(check->isChecked()) << "recipients there: checked again";
    EXPECT_TRUE(text->isEnabled());
    page->resize(360, 60);
    testing::shoot(*page, name);
  }
  PageRun run;
  // Set before the page is made, to check that recipients already there leave the box checked and
  // the text enabled from the start.
  run.names.assign("rq_email", Value::text("boss@example.com"));
  auto page = newobjAs<QWidget>("sprreqout_rdf", "vxrdfcustctrls");
  EXPECT_TRUE(page->findChild<vxchkbox*>("chkEmail")->isChecked());
  EXPECT_TRUE(page->findChild<EmailTextBox*>("txtEmail")->isEnabled());
}

TEST(CustomPages, TheMainPagesViewsComboFollowsTheInRequestRule) {
  BasePage base("sprreqedt", [](QWidget& page) { (new vxcombobox(&page))->setObjectName("cboViews"); });
  PageRun run;
  auto page = newobjAs<QWidget>("sprreqedt_rdf", "vxrdfcustctrls");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->findChild<vxcombobox*>("cboViews")->ldisableinrequest);
}

}  // namespace
}  // namespace ui
