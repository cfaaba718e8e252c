// The in-place filter-line editor's panel, made by class name and driven through its members offscreen.

#include "editor/filters/filterlinewindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>

#include "../../ui/uitest.h"
#include "filterlinefixture.h"
#include "ui/newobj.h"

namespace editor {
namespace {

using namespace editor::testing;

class FilterLinePanelTest : public FilterLineFixture {
 protected:
  FilterLinePanelTest() {
    ui::testing::offscreenApp();
    // The pictures where the program finds them.
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("BMPS"));
    for (const char* f : {"check.bmp", "excelno.bmp"})
      fs::copy_file(fs::path(KV_SOURCE_DIR) / "data/files/BMPS" / f, dir.file(std::string("BMPS/") + f));
    panel = ui::newobjAs<cfilterlineedit>("cfilterlineedit", "filtline");
    if (panel) {
      panel->setHost(&hostCalls);
      panel->resize(760, 22);
    }
  }
  template <class W>
  W* member(const char* name) {
    W* w = panel->findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void pick(QComboBox* box, const std::string& entry) {
    const int i = box->findText(QString::fromStdString(entry));
    ASSERT_GE(i, 0) << entry;
    box->setCurrentIndex(i);
    emit box->activated(i);
  }

  std::unique_ptr<cfilterlineedit> panel;
};

TEST_F(FilterLinePanelTest, MembersInTabOrderWithTheirHelp) {
  ASSERT_NE(panel, nullptr);
  const std::vector<std::pair<const char*, int>> members = {
      {"cboItem", 1901}, {"cmdIS", 1903},     {"cboRel", 1902},     {"txtValue", 1905},  {"cboOtherItems", 1904},
      {"cmdRuntime", 1906}, {"chkAsk", 1909}, {"cboRuntime", 1907}, {"cmdAccept", 1911}, {"cmdCancel", 1910}};
  QWidget* w = member<QWidget>("cboItem");
  for (const auto& [name, help] : members) {
    SCOPED_TRACE(name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName().toStdString(), name);  // the next in the tab order
    auto* control = dynamic_cast<ui::BaseControl*>(w);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->vxhelpno.asNumber(), help);
    EXPECT_FALSE(w->toolTip().isEmpty());
    EXPECT_EQ(w->focusPolicy(), Qt::StrongFocus);
    w = w->nextInFocusChain();
  }
  EXPECT_EQ(member<QWidget>("cboItem")->toolTip().toStdString(),
            "Select the data item to be used in the filter (list is sorted by request items, related items and all "
            "other data items)");
  EXPECT_TRUE(member<QPushButton>("cmdAccept")->text().isEmpty());
  EXPECT_FALSE(member<QPushButton>("cmdAccept")->icon().isNull());
  EXPECT_FALSE(member<QPushButton>("cmdCancel")->icon().isNull());
}

TEST_F(FilterLinePanelTest, EditingALineThroughTheMembers) {
  ASSERT_NE(panel, nullptr);
  auto r = request("Detail", {{"Make", ""}, {"Sale Amount", ""}});
  r->filters()->additem("Make", "Is", "Like", "F");
  panel->Requery(r);
  ASSERT_TRUE(panel->ShowRow(1));
  panel->show();
  auto* runtime = member<QComboBox>("cboRuntime");
  EXPECT_FALSE(runtime->isVisible());
  EXPECT_EQ(member<QComboBox>("cboItem")->currentText().toStdString(), "Make");
  EXPECT_EQ(member<QLineEdit>("txtValue")->text().toStdString(), "F");

  pick(member<QComboBox>("cboRel"), "Contain");
  EXPECT_EQ(member<QPushButton>("cmdIS")->text().toStdString(), "Does");
  member<QPushButton>("cmdIS")->click();
  EXPECT_EQ(member<QPushButton>("cmdIS")->text().toStdString(), "Does not");
  member<QLineEdit>("txtValue")->setText("ord");
  member<QCheckBox>("chkAsk")->click();
  EXPECT_TRUE(runtime->isVisible());
  pick(runtime, "Value Required");
  member<QPushButton>("cmdAccept")->click();
  EXPECT_EQ(hostCalls.calls, (std::vector<std::string>{"clearInFilter", "Hide"}));
  const model::FilterLine line = saved(r)[0];
  EXPECT_EQ(line.opr, "Contains");
  EXPECT_EQ(line.negation, "Is Not");
  EXPECT_EQ(line.value, "ord");
  EXPECT_TRUE(line.asked);
  EXPECT_TRUE(line.required);

  // Choosing another type of item through the list resets the relationship.
  ASSERT_TRUE(panel->ShowRow(1));
  pick(member<QComboBox>("cboItem"), "Sale Amount");
  EXPECT_EQ(member<QComboBox>("cboRel")->currentText().toStdString(), "Equal to");
  EXPECT_TRUE(member<QLineEdit>("txtValue")->text().isEmpty());

  // Esc in the value box discards: an added line goes.
  panel->CancelFilter();
  r->filters()->additem("Choose Item", "Is", "Like", "");
  panel->state().lAdding = true;
  ASSERT_TRUE(panel->ShowRow(2));
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(member<QLineEdit>("txtValue"), &esc);
  EXPECT_EQ(panel->state().nRow, -1);
  EXPECT_EQ(r->filters()->Count(), 1u);
}

TEST_F(FilterLinePanelTest, ALockedLineLeavesOnlyDiscard) {
  ASSERT_NE(panel, nullptr);
  set("pf_user", text("BOB"));
  auto r = request("Detail", {{"Make", ""}});
  r->set("LockFilters", rt::Value::logical(true));
  r->filters()->additem("Make", "Is", "Like", "F");
  panel->Requery(r);
  ASSERT_TRUE(panel->ShowRow(1));
  for (QWidget* w : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    EXPECT_EQ(w->isEnabled(), w->objectName() == "cmdCancel") << w->objectName().toStdString();
}

TEST_F(FilterLinePanelTest, Picture) {
  ASSERT_NE(panel, nullptr);
  auto r = request("Detail", {{"Make", ""}, {"Sale Amount", ""}});
  r->filters()->additem("Make", "Is", "Exactly Like", "Ford", true);
  panel->Requery(r);
  ASSERT_TRUE(panel->ShowRow(1));
  ui::testing::shoot(*panel, "filter-line-inplace");
}

}  // namespace
}  // namespace editor
