// The results list window offscreen: the grid shows the cursor, a heading double click sorts and marks
// it, a typed letter moves the selection, Esc closes; with KV_SCREENSHOTS a picture of the list.

#include "output/vxlistwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTableView>

#include "../shell/tempdir.h"
#include "outputapp.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"

namespace output {
namespace {

using rt::Value;
using shell::testing::fieldDef;

TEST(ResultsListWindow, SortsMovesAndCloses) {
  testing::app();
  rt::TestRuntime t;
  auto& a = rt::session().createCursor("sales", {fieldDef("MAKE", 'C', 12), fieldDef("REGION", 'C', 16), fieldDef("AMOUNT", 'N', 10, 2)});
  struct Row {
    const char* make;
    const char* region;
    double amount;
  };
  for (const Row& r : {Row{"Volvo", "Scotland", 18250}, Row{"Audi", "Wales", 22900}, Row{"Citroen", "North East", 9400},
                       Row{"BMW", "South West", 31500}, Row{"Ford", "Scotland", 7800}, Row{"Skoda", "Wales", 11200}}) {
    a.appendBlank();
    a.replace("MAKE", Value::text(r.make)), a.replace("REGION", Value::text(r.region)), a.replace("AMOUNT", Value::number(r.amount, 10, 2));
  }
  ListArguments args;
  args.alias = "sales", args.titles = "Make,Region,Amount", args.sorts = "make,region,amount", args.caption = "Request: Sales [Read Only]";
  args.exportFlag = true, args.outputGrid = true;
  frmvxlist w(args);
  QAbstractItemModel* m = w.grdList->model();
  ASSERT_EQ(m->rowCount(), 6);
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "Volvo");
  EXPECT_EQ(w.lblRecords->text(), "Records: 6");

  emit w.grdList->horizontalHeader()->sectionDoubleClicked(0);
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Make (a)");
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "Audi");
  emit w.grdList->horizontalHeader()->sectionDoubleClicked(0);
  EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Make (d)");
  EXPECT_EQ(m->data(m->index(0, 0)).toString(), "Volvo");

  QKeyEvent s(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s");
  QApplication::sendEvent(&w, &s);
  ASSERT_FALSE(w.grdList->selectionModel()->selectedRows().empty());
  EXPECT_EQ(m->data(w.grdList->selectionModel()->selectedRows()[0]).toString(), "Skoda");

  if (const char* shot = std::getenv("KV_SCREENSHOTS")) {
    w.setGeometry(0, 0, 800, 360);
    w.show();
    for (int i = 0; i < 20; ++i) QApplication::processEvents();
    QGuiApplication::primaryScreen()->grabWindow(0, 0, 0, 800, 360).save(QString(shot) + "/results-list.png");
  }

  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&w, &esc);
  EXPECT_TRUE(w.logic().closed);
}

}  // namespace
}  // namespace output
