// The query-log window over a log open under QLOG: every row and field shown, nothing editable.

#include "query/qlogwindow.h"

#include <gtest/gtest.h>

#include "../shell/shellfixture.h"
#include "../ui/uitest.h"

namespace query {
namespace {

using rt::Value;
using shell::testing::fieldDef;

class QueryLogWindow : public shell::testing::ShellFixture {
 protected:
  // Values in a row follow the order of `names`, and a shorter row leaves its last fields blank.
  // The final goTop and skip park the log on its second record, so a reader that moves the pointer
  // without restoring it is caught.
  void log(std::vector<std::vector<Value>> rows) {
    rt::Session& s = rt::session();
    s.select(0);
    s.createCursor("QLOG", {fieldDef("RQ_NAME", 'C', 8), fieldDef("RQ_DESC", 'C', 75), fieldDef("NSECONDS", 'N', 6, 2),
                            fieldDef("SQL_STRING", 'M', 0), fieldDef("SQL_TALLY", 'I', 4)});
    rt::WorkArea& a = s.current();
    const char* names[] = {"RQ_NAME", "RQ_DESC", "NSECONDS", "SQL_STRING", "SQL_TALLY"};
    for (const auto& row : rows) {
      a.appendBlank();
      for (size_t i = 0; i < row.size(); ++i) a.replace(names[i], row[i]);
    }
    a.goTop();
    a.skip();
  }
};

// Seconds appear with the field's two decimals, so 1.5 reads "1.50". The CR and the LF in a
// statement each become a space, which keeps it on one grid line.
TEST_F(QueryLogWindow, ShowsEveryRowReadOnly) {
  log({{Value::text("SALES"), Value::text("Sales by region"), Value::number(1.5), Value::memo("SELECT *\r\nFROM sales"),
        Value::number(12)},
       {Value::text("STOCK"), Value::text("Stock"), Value::number(12.25), Value::memo("SELECT 1"), Value::number(1)}});
  QueryLogRows rows = queryLogRows();
  EXPECT_EQ(rows.headings, (std::vector<std::string>{"Request", "Description", "Seconds", "Statement", "Rows"}));
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0], (std::vector<std::string>{"SALES", "Sales by region", "1.50", "SELECT *  FROM sales", "12"}));
  EXPECT_EQ(rt::session().byAlias("QLOG").recno(), 2u) << "the log stays on its row";

  // Qt needs its application object before the first widget is constructed, so this must precede
  // the window.
  ui::testing::offscreenApp();
  vxshwlog_rdf w;
  ASSERT_EQ(w.grdLog()->rowCount(), 2);
  EXPECT_EQ(w.grdLog()->item(1, 2)->text(), "12.25");
  EXPECT_EQ(w.grdLog()->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_FALSE(w.grdLog()->item(0, 0)->flags() & Qt::ItemIsEditable);
  ui::testing::shoot(w, "query-log");
}

// log() is not called, so no QLOG is open. The result must be an empty list, not an error.
TEST_F(QueryLogWindow, WithoutALogThereIsNothingToShow) {
  EXPECT_TRUE(queryLogRows().rows.empty());
}

}  // namespace
}  // namespace query
