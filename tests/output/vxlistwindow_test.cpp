// The results list window offscreen: the grid shows the cursor, a heading double click sorts and marks
// it, a typed letter moves the selection, Esc closes; with KV_SCREENSHOTS a picture of the list.

#include "output/vxlistwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTableView>

#include "../shell/tempdir.h"
#include "outputapp.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/value/array.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {
namespace {

using rt::Value;
using shell::testing::fieldDef;

// All steps up to Esc drive one window, so each starts from the sort order and selection the
// previous one left. The typed letter and Find below depend on Make still being sorted descending.
TEST(ResultsListWindow, SortsMovesAndCloses) {
  testing::app();
  rt::TestRuntime t;
  auto& a = rt::session().createCursor("sales", {fieldDef("MAKE", 'C', 12), fieldDef("REGION", 'C', 16), fieldDef("AMOUNT", 'N', 10, 2)});
  struct Row {
    const char* make;
    const char* region;
    double amount;
  };
  // Every make differs, so a sort on Make has just one outcome. Scotland occurs twice, for Volvo
  // and Ford, which lets the Find step tell a search onward from the selection from one starting
  // at the top.
  for (const Row& r : {Row{"Volvo", "Scotland", 18250}, Row{"Audi", "Wales", 22900}, Row{"Citroen", "North East", 9400},
                       Row{"BMW", "South West", 31500}, Row{"Ford", "Scotland", 7800}, Row{"Skoda", "Wales", 11200}}) {
    a.appendBlank();
    a.replace("MAKE", Value::text(r.make)), a.replace("REGION", Value::text(r.region)), a.replace("AMOUNT", Value::number(r.amount, 10, 2));
  }
  ListArguments args;
  // Commas separate the columns in each list, and the slash in a title breaks the heading into two
  // lines.
  args.alias = "sales", args.fields = "make,region,amount", args.titles = "Make,Region,Sale/Amount", args.sorts = "make,region,amount";
  args.caption = "Request: Sales [Read Only]";
  args.exportFlag = true, args.outputGrid = true;
  args.pictures = {"", "", "999,999.99"};  // the amount item's
  frmvxlist w(args);
  QAbstractItemModel* m = w.grdList->model();
  ASSERT_EQ(m->rowCount(), 6);
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "Volvo");
  EXPECT_EQ(m->data(m->index(0, 2)).toString(), "18,250.00") << "an amount with its item's picture";
  EXPECT_EQ(w.lblRecords->text(), "Records: 6");
  EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Sale\nAmount") << "a heading's two lines";

  // The header's signal is emitted directly, so no mouse position or visible window is needed. The
  // first double click sorts ascending and the second descending. Volvo is also first in the
  // unsorted rows, so the Audi check in between is what proves that the rows moved.
  emit w.grdList->horizontalHeader()->sectionDoubleClicked(0);
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Make (a)");
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "Audi");
  emit w.grdList->horizontalHeader()->sectionDoubleClicked(0);
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Make (d)");
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "Volvo");

  // A letter typed in the grid seeks on the sort order (the grid does not search by itself).
  QKeyEvent s(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s");
  // sendEvent delivers before it returns, so the selection can be read on the next line. In
  // descending order the makes run Volvo, Skoda, Ford, Citroen, BMW, Audi, and S lands on the
  // second row.
  QApplication::sendEvent(w.grdList, &s);
  ASSERT_FALSE(w.grdList->selectionModel()->selectedRows().empty());
  EXPECT_EQ(m->data(w.grdList->selectionModel()->selectedRows()[0]).toString(), "Skoda");

  // The reduced menu: Find goes to the next row holding the text, Select All selects every row, the
  // bars without an action are disabled.
  auto host = std::make_shared<rt::ScriptedHost>();
  // The scripted host has to be in place before an action asks for input or opens something.
  t->setHost(host);
  auto* bar = w.findChild<QMenuBar*>("databrowse");
  ASSERT_NE(bar, nullptr);
  auto action = [&](const char* name) { return w.findChild<QAction*>(name); };
  ASSERT_NE(action("Find"), nullptr);
  EXPECT_EQ(action("Find")->shortcut(), QKeySequence("Ctrl+F"));
  // The answer is queued before the trigger because Find asks for its text while it runs. The
  // match ignores case and may be in another column than the sorted one: "scot" is found in Ford's
  // region.
  host->queue(rt::Answer::input("scot"));
  action("Find")->trigger();
  EXPECT_EQ(m->data(w.grdList->selectionModel()->selectedRows()[0]).toString(), "Ford") << "Skoda, then Ford, of Scotland";
  action("Select All")->trigger();
  EXPECT_EQ(w.grdList->selectionModel()->selectedRows().size(), 6);
  for (const char* off : {"Undo", "Redo", "Cut", "Paste", "Paste Special", "Clear", "Toolbars"}) {
    ASSERT_NE(action(off), nullptr) << off;
    EXPECT_FALSE(action(off)->isEnabled()) << off;
  }
  EXPECT_TRUE(action("Close")->isEnabled());
  action("Help")->trigger();
  // The host records what was opened instead of showing it, so Help can be checked by its target.
  auto opened = host->texts(rt::Shown::Kind::Open);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_NE(opened[0].find("#Report Layout"), std::string::npos) << opened[0];

  if (const char* shot = std::getenv("KV_SCREENSHOTS")) {
    // The picture is taken from the screen, not the widget, so the window is placed at the origin
    // with the same 800 by 360 size as the grabbed area. The event rounds let it lay out and paint
    // first.
    w.setGeometry(0, 0, 800, 360);
    w.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 800, 360).save(QString(shot) + "/results-list.png");
  }

  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&w, &esc);
  EXPECT_TRUE(w.logic().closed);

  // The first window is already closed, so the second key needs a fresh one. Here the key goes to
  // the grid, whereas Esc went to the window itself.
  frmvxlist again(args);
  QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier, "\r");
  QApplication::sendEvent(again.grdList, &ctrlEnter);
  EXPECT_TRUE(again.logic().closed) << "Ctrl+Enter in the grid closes";
}

// A cross-tab of 70 columns: the row item, the row total and 68 value columns.
TEST(ResultsListWindow, CrossTabBrowserShowsTheFirst65HeadingsAndLocksTheRowItem) {
  testing::app();
  shell::testing::TempDir dir;
  rt::TestRuntime t;
  shell::testing::InstallationHome home{dir};
  auto host = std::make_shared<rt::ScriptedHost>();
  t->setHost(host);
  shell::setSetting("vx_msgfl", Value::text("DBFS/VXMSGSVC.DBF"));
  shell::setSetting("vx_wait", Value::number(1));
  std::vector<rt::FieldDef> fields = {fieldDef("MAKE", 'C', 12), fieldDef("TOTAL", 'N', 10)};
  for (int i = 1; i <= 68; ++i) fields.push_back(fieldDef(("V" + std::to_string(i)).c_str(), 'N', 6));
  auto& a = rt::session().createCursor("xtab", fields);
  a.appendBlank(), a.replace("MAKE", Value::text("Audi"));
  // The count matches the cursor: MAKE, TOTAL and the 68 value fields.
  shell::setSetting("gnxtabcol", Value::number(70));
  shell::setSetting("lb_request", Value::text("REQUEST"));
  shell::setSetting("rq_name", Value::text("Sales  "));
  shell::setSetting("rq_desc", Value::text(" by region "));
  rt::Names& n = t->names();
  // Publishes a list as a public array, the form in which the cross-tab settings are passed, since
  // crossTabListArguments takes no parameters. Array elements count from 1, hence the shift from
  // the vector's index.
  auto array = [&](const char* name, std::vector<Value> values) {
    n.declarePublic(name);
    rt::Array& arr = n.dimension(name, values.size());
    for (size_t i = 0; i < values.size(); ++i) arr.at(i + 1) = values[i];
  };
  array("fld_key", {Value::text("Make")});
  array("fld_totrow", {Value::number(1)});
  std::vector<Value> heads;
  heads.push_back(Value::text("North, East"));  // a comma in a title splits it
  for (int i = 2; i <= 68; ++i) heads.push_back(Value::text("H" + std::to_string(i)));
  array("gabrwhead", heads);

  // The host, settings and arrays must all be set before this call, which also shows the message
  // about the column limit.
  ListArguments args = crossTabListArguments();
  auto said = host->texts(rt::Shown::Kind::Message);
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("Can only display first 65"), std::string::npos) << said[0];
  EXPECT_EQ(args.caption, "Data Browser for Request: Sales by region [Read Only]");
  vxxtablist w(args);
  QAbstractItemModel* m = w.grdList->model();
  ASSERT_EQ(m->columnCount(), 70);
  auto head = [&](int c) { return m->headerData(c, Qt::Horizontal).toString().toStdString(); };
  EXPECT_EQ(head(0), "Make");
  EXPECT_EQ(head(1), "Total");
  EXPECT_EQ(head(2), "North");
  EXPECT_EQ(head(3), "East") << "the comma shifted the following headings";
  EXPECT_EQ(head(4), "H2");
  // The titles used are the first one and H2 to H65. Split in two, the first fills columns 2 and
  // 3, so title Hn stands at column n + 2 and H65 ends at column 67. Field Vn is at column n + 1,
  // which makes column 68 V67.
  EXPECT_EQ(head(66), "H64") << "65 cross-tab titles, the first of them split in two";
  EXPECT_EQ(head(67), "H65");
  EXPECT_EQ(head(68), "V67") << "past the titles the columns keep their field names";
  ASSERT_NE(w.lockedColumn, nullptr);
  EXPECT_FALSE(w.lockedColumn->isColumnHidden(0));
  EXPECT_TRUE(w.lockedColumn->isColumnHidden(1));
  // Both views share one model, so the locked column shows the same rows as the grid and differs
  // only in which columns it hides.
  EXPECT_EQ(w.lockedColumn->model(), m);
  EXPECT_EQ(w.grdList->font().family(), "Verdana");
}

}  // namespace
}  // namespace output
