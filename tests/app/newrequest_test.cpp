// A request built from nothing as a user builds it, through the windows: in the request manager the New
// Request command and its dialog, then the request editor (data items of one sample table, the live
// design preview, a sort and a filter), Save As into a folder, and the request found again in the list.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>

#include "../support/programs.h"
#include "editor/filters/filterlinewindow.h"
#include "editor/newrequestwindow.h"
#include "editor/vxsaveaswindow.h"
#include "managerrun.h"
#include "model/orequest.h"
#include "ui/activex.h"
#include "ui/vx80listbox.h"
#include "workbench/cntdataitemsfull.h"
#include "workbench/cntdetail.h"
#include "workbench/cntfilteredit.h"
#include "workbench/cntpreview.h"
#include "workbench/cntreqtabs.h"
#include "workbench/cntsortfull.h"
#include "workbench/frmvxreport.h"
#include "workbench/vxrepset.h"

namespace app {
namespace {

// Clicks the shown button of this caption in a window; false when there is none.
bool clickButton(QWidget& window, const QString& caption) {
  for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
    if (b->isVisible() && b->isEnabled() && b->text().remove('&') == caption) {
      b->click();
      return true;
    }
  return false;
}

// Picks the entry of this text in a drop-down list as the user does; false when it has none.
bool pick(QComboBox* box, const QString& text) {
  const int at = box ? box->findText(text, Qt::MatchStartsWith) : -1;
  if (at < 0) return false;
  box->setCurrentIndex(at);
  emit box->activated(at);
  return true;
}

// Clicks a tab of the editor's tabs with the mouse.
void clickTab(QTabWidget& tabs, int page) {
  QTabBar* bar = tabs.tabBar();
  const QPoint at = bar->tabRect(page - 1).center();
  QMouseEvent down(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent up(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(bar, &down);
  QApplication::sendEvent(bar, &up);
}

// Makes the row whose name (third column) is `name` the list's only selected and current row.
bool chooseRow(ui::vx80listbox* list, const std::string& name) {
  for (int i = 0; i < list->count(); ++i)
    if (list->cell(i, 2) == name || list->item(i)->text().toStdString() == name) {
      list->clearSelection();
      list->setCurrentRow(i);
      list->item(i)->setSelected(true);
      return true;
    }
  return false;
}

std::string trimmed(const std::string& s) { return std::string(shell::text::trimAll(s)); }

// The cars of the sample as a reader of DBF files of its own reads them: per car of the filter, in the
// sort's order, its number, colour, year and asking price as the report's pictures show them.
std::vector<std::vector<std::string>> sampleCars(const std::string& sample, bool sorted) {
  const std::string code = R"(
import sys
from dbfread import DBF
rows = [r for r in DBF(sys.argv[1] + "/CARS.DBF", lowernames=True, ignore_missing_memofile=True)]
if sys.argv[2] == "sorted":
    rows = sorted((r for r in rows if r["year"] == 2025), key=lambda r: -r["asking"])
for r in rows:
    print("\t".join([r["car_id"].strip(), r["colour"].strip(), str(int(r["year"])), f"{r['asking']:,.2f}"]))
)";
  std::vector<std::vector<std::string>> out;
  std::istringstream lines(kvtest::runPythonCode(code, {sample, sorted ? "sorted" : "stored"}).output);
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> cells;
    std::istringstream cols(line);
    for (std::string c; std::getline(cols, c, '\t');) cells.push_back(c);
    out.push_back(cells);
  }
  return out;
}

// The values the preview's detail band shows for the first row.
std::vector<std::string> detailRow(workbench::frmvxreport& editor) {
  std::vector<std::string> shown;
  auto* preview = editor.findChild<workbench::cntpreview*>();
  if (!preview) return shown;
  preview->refreshTick();
  if (!preview->sample().status().empty()) ADD_FAILURE() << preview->sample().status();
  auto* detail = dynamic_cast<workbench::cntdetail*>(preview->band("Detail"));
  if (!detail) return shown;
  for (int i = 1; auto* l = detail->itemLabel(i); ++i) shown.push_back(trimmed(l->Caption()));
  return shown;
}

class NewRequestRoad : public ManagerRun {
 protected:
  // The request manager's list row of a request, or -1.
  static int listRow(reqmgr::rmxreqmgr& w, const QString& name) {
    QStandardItemModel* m = w.list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->item(r, 0)->text() == name) return r;
    return -1;
  }
};

// The name as the user types it, and as the request is saved (blanks become underscores).
constexpr const char* kTyped = "CARS OF 2025";
constexpr const char* kName = "CARS_OF_2025";

TEST_F(NewRequestRoad, ANewRequestBuiltThroughTheWindows) {
  std::vector<std::string> firstShown, sortedShown;
  std::string saved;
  int found = -1;
  const bool ok = run([&](reqmgr::rmxreqmgr& w, ui::MainScreen& screen) {
    chooseFolder(w, "Stock");
    ui::testing::whenModalIs<editor::windows::vxreqnew>([&](editor::windows::vxreqnew& dialog) {
      ui::testing::shoot(dialog, "road-new-request");
      ui::testing::whenModalIs<workbench::frmvxreport>([&](workbench::frmvxreport& editor) {
        // The tabs docked in the window.
        editor.cntButtons().click("chkPin");
        auto* tabs = editor.findChild<workbench::cntreqtabs*>();
        ASSERT_NE(tabs, nullptr);
        clickTab(*tabs, 2);
        auto* items = dynamic_cast<workbench::cntdataitemsfull*>(tabs->Interface(2));
        ASSERT_NE(items, nullptr);
        ASSERT_TRUE(pick(items->cboGroup, "Cars"));
        for (const char* item : {"Car Number", "Colour", "Model Year", "Asking Price"}) {
          EXPECT_TRUE(chooseRow(items->List1, item)) << item;
          items->cmdAdd->click();
        }
        firstShown = detailRow(editor);
        ui::testing::shoot(editor, "road-data-items");

        // Sorted by the asking price, the dearest first.
        clickTab(*tabs, 4);
        auto* sorts = dynamic_cast<workbench::cntsortfull*>(tabs->Interface(4));
        ASSERT_NE(sorts, nullptr);
        EXPECT_TRUE(chooseRow(sorts->List1, "Asking Price"));
        sorts->cmdAdd->click();
        sorts->cmdDescending->click();
        ui::testing::shoot(editor, "road-sort");

        // Only the cars of 2025.
        clickTab(*tabs, 3);
        auto* filters = dynamic_cast<workbench::cntfilteredit*>(tabs->Interface(3));
        ASSERT_NE(filters, nullptr);
        filters->cmdAdd->click();
        editor::cfilterlineedit* line = filters->lineEditor;
        ASSERT_NE(line, nullptr);
        EXPECT_TRUE(pick(line->cboItem, "Model Year"));
        EXPECT_TRUE(pick(line->cboRel, "Equal to"));
        line->txtValue->setText("2025");
        emit line->txtValue->editingFinished();
        line->cmdAccept->click();
        sortedShown = detailRow(editor);
        ui::testing::shoot(editor, "road-filter");

        // Saved under a new name.
        ui::testing::whenModalIs<editor::windows::vxsaveas>([&](editor::windows::vxsaveas& save) {
          save.nameBox()->setFocus();
          save.nameBox()->setText(kTyped);
          press(save.nameBox(), Qt::Key_Tab);
          save.titleBox()->setText("Cars of 2025, dearest first");
          ui::testing::shoot(save, "road-save-as");
          save.okButton()->click();
        });
        editor.cntButtons().click("cmdSaveAs");
        saved = trimmed(editor.logic().request()->text("RequestName"));
        ui::testing::shoot(editor, "road-saved");
        editor.cntButtons().click("cmdClose");
      });
      EXPECT_TRUE(clickButton(dialog, "OK"));
    });
    press(w.list()->detailsView(), Qt::Key_N, Qt::ControlModifier);
    found = listRow(w, kName);
    ui::testing::shoot(w, "road-manager");
    screen.close();
  });
  EXPECT_TRUE(ok);
  const auto stored = sampleCars(home_ + "/SAMPLE", false);
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(firstShown, stored.front()) << "the preview shows the first car";
  const auto cars = sampleCars(home_ + "/SAMPLE", true);
  ASSERT_FALSE(cars.empty());
  EXPECT_EQ(sortedShown, cars.front()) << "the dearest car of 2025";
  EXPECT_EQ(saved, kName);
  EXPECT_GE(found, 0) << "in the list of the folder Stock";
}

}  // namespace
}  // namespace app
