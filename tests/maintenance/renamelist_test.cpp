// The editable list: every column takes edits into the cursor, a changed name column calls RENAMEVAL
// when the user moves on, Ctrl+Enter closes; and the cross-tab list keeps its first column in place.

#include "maintenance/renamelist.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include "../shell/shellfixture.h"
#include "../ui/uitest.h"
#include "runtime/functions.h"
#include "runtime/session/session.h"

namespace maintenance {
namespace {

using rt::Value;
using shell::testing::fieldDef;

// Widget tests need a QApplication before the first widget exists, so the constructor sets up the
// offscreen one ahead of each test body.
class RenameList : public shell::testing::ShellFixture {
 protected:
  RenameList() { ui::testing::offscreenApp(); }
  // Builds the "names" cursor and the arguments that list it. F7 is the one numeric column, 6
  // wide, and the others are character columns 12 wide. For a count of 3 the names come out as
  // "F1,F2,F3", serving as both field list and titles.
  output::ListArguments columns(int count) {
    std::vector<rt::FieldDef> fields;
    std::string names;
    for (int c = 1; c <= count; ++c) {
      fields.push_back(fieldDef(("F" + std::to_string(c)).c_str(), c == 7 ? 'N' : 'C', c == 7 ? 6 : 12));
      names += (c > 1 ? "," : "") + std::string("F") + std::to_string(c);
    }
    rt::WorkArea& a = rt::session().createCursor("names", fields);
    // Three records with just F1 filled, "row1" to "row3"; the pointer then goes back to the top
    // for the list.
    for (int r = 0; r < 3; ++r) {
      a.appendBlank();
      a.replace("F1", Value::text("row" + std::to_string(r + 1)));
    }
    a.goTop();
    output::ListArguments args;
    args.alias = "names";
    args.fields = names;
    args.titles = names;
    args.caption = "Rename";
    return args;
  }
};

TEST_F(RenameList, EditsReachTheCursorAndRenamevalFollowsAMove) {
  // Static because a lambda without captures can still reach it; the reset keeps a repeated run
  // from starting with old calls.
  static int calls = 0;
  calls = 0;
  rt::functions().add({"RENAMEVAL", 0, 0, [](std::vector<rt::CallArg>&) {
                         ++calls;
                         return Value::logical(true);
                       }});
  frmvxrename w(columns(10));
  QAbstractItemModel* m = w.grdList->model();
  ASSERT_EQ(m->columnCount(), 10);
  for (int c = 0; c < 10; ++c) EXPECT_TRUE(m->flags(m->index(0, c)) & Qt::ItemIsEditable) << c;
  // Model rows count from 0 and records from 1, so model row 1 is record 2, which goTo(2) reads
  // back below.
  w.grdList->setCurrentIndex(m->index(1, 0));
  EXPECT_TRUE(m->setData(m->index(1, 0), "renamed"));
  EXPECT_TRUE(w.IsDirty);
  rt::WorkArea& a = rt::session().byAlias("names");
  a.goTo(2);
  // F1 is 12 wide and may come back padded, so the first seven characters are compared.
  EXPECT_EQ(a.get("F1").asString().substr(0, 7), "renamed");
  // A move to another column of the same row is already enough to run RENAMEVAL once and clear
  // IsDirty.
  w.grdList->setCurrentIndex(m->index(1, 1));
  EXPECT_FALSE(w.IsDirty);
  EXPECT_EQ(calls, 1);

  // Model column 6 is F7, past the five columns that set IsDirty. The text "42" must reach the
  // cursor as a number.
  EXPECT_TRUE(m->setData(m->index(0, 6), "42"));
  EXPECT_FALSE(w.IsDirty) << "only the first five columns";
  a.goTo(1);
  EXPECT_EQ(a.get("F7").asNumber(), 42);
  EXPECT_FALSE(m->setData(m->index(0, 6), "not a number")) << "refused, the cell keeps its value";

  // The list is shown first, since isVisible is false for a window never shown and the closing
  // check would prove nothing.
  w.show();
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(w.grdList, &enter);
  EXPECT_TRUE(w.isVisible()) << "Enter alone does not close this list";
  QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
  QApplication::sendEvent(w.grdList, &ctrlEnter);
  EXPECT_FALSE(w.isVisible());
}

TEST_F(RenameList, TheCrossTabListKeepsItsFirstColumnWhileTheRestScroll) {
  output::vxxtablist w(columns(40));
  w.resize(500, 300);
  w.show();
  QApplication::processEvents();
  QScrollBar* across = w.grdList->horizontalScrollBar();
  // Without a scroll range the moves below could not happen, so the test ends here if the columns
  // fit.
  ASSERT_GT(across->maximum(), 0) << "forty columns do not fit";
  // Both positions are taken before scrolling: one must stay equal, the other must shrink.
  const int firstAt = w.lockedColumn->columnViewportPosition(0);
  const int secondAt = w.grdList->columnViewportPosition(1);
  across->setValue(across->maximum());
  QApplication::processEvents();
  EXPECT_EQ(w.lockedColumn->columnViewportPosition(0), firstAt) << "column 1 stays";
  EXPECT_TRUE(w.lockedColumn->isVisible());
  EXPECT_LT(w.grdList->columnViewportPosition(1), secondAt) << "column 2 scrolled away";
}

}  // namespace
}  // namespace maintenance
