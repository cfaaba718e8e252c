// The designer list box: rows of columns with hidden values, rows that cannot be selected, pictures,
// several selected rows, and mover bars whose moves the owner may refuse.
#include "ui/vx80listbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include "runtime/runtime.h"
#include "uitest.h"

namespace ui {
namespace {

using Rows = std::vector<std::string>;

// Drives a live list box with made-up mouse and key events, then reads back its cells, selection,
// signals and pixels. The helpers build on each other: rows fills the list, at turns a row into a
// viewport point, click and key act on it, and order reads the first column back.
class ListTest : public ::testing::Test {
 protected:
  ListTest() {
    list.resize(260, 160);
    list.show();
  }
  // The second cell is derived from the first ("A" gets "is A"), so a test can tell whether a row
  // moved whole. Events are processed so that the row positions are settled before at asks for
  // them.
  void rows(const Rows& firsts) {
    for (const std::string& r : firsts) list.addRow({r, "is " + r});
    QApplication::processEvents();
  }
  Rows order() const {
    Rows out;
    for (int r = 0; r < list.count(); ++r) out.push_back(list.cell(r, 0));
    return out;
  }
  QPoint at(int row, int x) const { return QPoint(x, list.visualItemRect(list.item(row)).center().y()); }
  // Qt tells the button that caused an event from the buttons held after it: a move is caused by
  // none but has the left one held, which makes it a drag, and a release leaves none held.
  void mouse(QEvent::Type type, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), list.viewport()->mapToGlobal(QPointF(p)), button, held, mods);
    QApplication::sendEvent(list.viewport(), &e);
  }
  void click(int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    mouse(QEvent::MouseButtonPress, at(row, 40), mods);
    mouse(QEvent::MouseButtonRelease, at(row, 40), mods);
  }
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, mods);
    QApplication::sendEvent(&list, &e);
  }
  // Whether two colours are alike, as a style's shading of a colour is.
  static bool near(QColor a, QColor b, int by) {
    // Each channel is compared by itself: with a limit of 60, 255 against 200 is alike and 255
    // against 190 is not.
    return std::abs(a.red() - b.red()) <= by && std::abs(a.green() - b.green()) <= by &&
           std::abs(a.blue() - b.blue()) <= by;
  }
  // Whether a part of the list's picture has text on it: a pixel far from the part's back colour.
  static bool inked(const QImage& shot, const QRect& r) {
    // The back colour is taken at the right edge, so a part must have no text there. The loop
    // leaves out the top and bottom lines, so a border on them does not count as text.
    const QColor back = shot.pixel(r.right(), r.top() + 1);
    for (int y = r.top() + 1; y < r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (!near(shot.pixel(x, y), back, 60)) return true;
    return false;
  }
  QImage shot() { return list.viewport()->grab().toImage(); }

  // Members are made in the order they are declared, and Qt needs the application before any
  // widget, so this one must stay above the list.
  struct App {
    App() { testing::offscreenApp(); }
  } app_;
  rt::TestRuntime t;
  vx80listbox list;
};

TEST_F(ListTest, CellsBeyondTheShownColumnsAreHiddenValues) {
  // The third column is hidden by its width of 0, the fourth by having no width at all.
  list.setColumnWidths({60, 50, 0});
  list.addRow({"Make", "Is", "Grouped", "7"});
  list.addItem("plain");  // a QListWidget row is a row of one cell
  QApplication::processEvents();
  EXPECT_EQ(list.cell(0, 1), "Is");
  EXPECT_EQ(list.cell(0, 2), "Grouped");
  EXPECT_EQ(list.cell(0, 3), "7");
  // Reading past the cells of a row, or past the last row as with row 5 below, gives an empty
  // text.
  EXPECT_EQ(list.cell(0, 9), "");
  EXPECT_EQ(list.cell(1, 0), "plain");
  EXPECT_EQ(list.cell(5, 0), "");
  // Writing cell 4 of a one-cell row lengthens the row; the cells skipped on the way read as
  // empty.
  list.setCell(1, 4, "late");
  EXPECT_EQ(list.cell(1, 4), "late");
  EXPECT_EQ(list.cell(1, 2), "");

  // Shown columns sit side by side; hidden ones have no place, with or without mover bars.
  for (bool movers : {false, true}) {
    SCOPED_TRACE(movers);
    list.setMoverBars(movers);
    QApplication::processEvents();
    const QRect first = list.cellRect(0, 0), second = list.cellRect(0, 1);
    EXPECT_EQ(first.left(), list.visualItemRect(list.item(0)).left() + list.moverWidth());
    EXPECT_EQ(first.width(), 60);
    // QRect::right() is left + width - 1, so a column 60 wide from 0 ends at 59 and the next
    // begins at 60.
    EXPECT_EQ(second.left(), first.right() + 1);
    EXPECT_TRUE(list.cellRect(0, 2).isEmpty());
    EXPECT_TRUE(list.cellRect(0, 3).isEmpty());
  }

  // Only shown cells are painted: the hidden "Grouped" leaves the list blank right of the columns.
  const QImage picture = shot();
  const QRect row = list.visualItemRect(list.item(0));
  EXPECT_TRUE(inked(picture, list.cellRect(0, 1)));
  EXPECT_FALSE(inked(picture, QRect(list.cellRect(0, 1).right() + 2, row.top(), 80, row.height())));
  EXPECT_FALSE(inked(picture, list.cellRect(1, 1)));  // a row without a second cell
}

TEST_F(ListTest, AFixedRowHeightStillShowsWholeRows) {
  list.setRowHeight(20);
  rows({"A", "B", "C", "D", "E", "F", "G", "H"});
  EXPECT_EQ(list.visualItemRect(list.item(1)).top() - list.visualItemRect(list.item(0)).top(), 20);
  // Heights such as 57 and 13 hold no whole number of 20-pixel rows, so the list has to change its
  // own height. With a 1-pixel frame, 42 or 62 would pass for 57.
  for (int h : {100, 57, 13}) {
    list.resize(120, h);
    QApplication::processEvents();
    EXPECT_EQ((list.height() - 2 * list.frameWidth()) % 20, 0) << h;
  }
}

TEST_F(ListTest, RowsThatCannotBeSelected) {
  rows({"A", "Header", "B"});
  list.setRowSelectable(1, false);
  EXPECT_FALSE(list.rowSelectable(1));
  click(0);
  ASSERT_EQ(list.currentRow(), 0);
  // The click leaves the earlier selection as it was and does not clear it.
  click(1);
  EXPECT_EQ(list.selectedRows(), (std::vector<int>{0}));
  key(Qt::Key_Down);  // the keyboard steps over it
  EXPECT_EQ(list.currentRow(), 2);
  list.setRowSelectable(1, true);
  click(1);
  EXPECT_EQ(list.selectedRows(), (std::vector<int>{1}));
}

TEST_F(ListTest, SeveralRowsOnlyWithMultipleSelection) {
  rows({"A", "B", "C"});
  for (bool multi : {false, true}) {
    SCOPED_TRACE(multi);
    list.setMultiSelect(multi);
    list.clearSelection();
    click(0);
    // Ctrl adds row 2 to row 0 with multiple selection; without it, row 2 takes the place of row
    // 0.
    click(2, Qt::ControlModifier);
    EXPECT_EQ(list.selectedRows(), multi ? (std::vector<int>{0, 2}) : (std::vector<int>{2}));
  }
}

TEST_F(ListTest, MoverBarsMoveRowsTheOwnerAllows) {
  struct Case {
    const char* name;
    bool movers;
    int pressX;  // where the press is made; the handle is at the left
    // The row dragged and the row it is dropped on; -1 in over means the blank space below the
    // last row.
    int from, over;
    bool refuse;
    Rows order;
  };
  // A dragged row takes the place of the row it is dropped on: A from 0 onto 2 gives B, C, A, and
  // C from 2 onto 0 gives C, A, B. A press at 4 is on the handle, one at 60 is beyond it.
  const Case cases[] = {
      {"down", true, 4, 0, 2, false, {"B", "C", "A"}},
      {"up", true, 4, 2, 0, false, {"C", "A", "B"}},
      {"below the last row", true, 4, 0, -1, false, {"B", "C", "A"}},
      {"refused", true, 4, 0, 2, true, {"A", "B", "C"}},
      {"not on the handle", true, 60, 0, 2, false, {"A", "B", "C"}},
      {"without mover bars", false, 4, 0, 2, false, {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.clear();
    rows({"A", "B", "C"});
    list.setMoverBars(c.movers);
    std::vector<std::pair<int, int>> asked, moved;
    list.canMove = [&](int from, int to) {
      asked.push_back({from, to});
      return !c.refuse;
    };
    // The slot of the pass before refers to a vector that ended with that pass, so it must be gone
    // before the next move is signalled.
    QObject::disconnect(&list, &vx80listbox::rowMoved, nullptr, nullptr);
    QObject::connect(&list, &vx80listbox::rowMoved, [&](int from, int to) { moved.push_back({from, to}); });
    const QPoint drop = c.over < 0 ? QPoint(c.pressX, list.viewport()->height() - 2) : at(c.over, c.pressX);
    mouse(QEvent::MouseButtonPress, at(c.from, c.pressX));
    mouse(QEvent::MouseMove, drop);
    mouse(QEvent::MouseButtonRelease, drop);
    EXPECT_EQ(order(), c.order);
    const bool didMove = c.order != Rows({"A", "B", "C"});
    EXPECT_EQ(moved.size(), didMove ? 1u : 0u);
    // A press on the handle asks the owner exactly once, even when the answer is no; any other
    // press must not ask at all. After a move, the current row is the one the signal gave as its
    // target.
    if (c.movers && c.pressX < list.moverWidth()) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].first, c.from);
      if (didMove) {
        EXPECT_EQ(list.currentRow(), moved[0].second);
      }
      EXPECT_EQ(list.cell(list.currentRow(), 1), "is " + list.cell(list.currentRow(), 0));  // the row moved whole
    } else {
      EXPECT_TRUE(asked.empty());
    }
  }
}

TEST_F(ListTest, CtrlUpAndDownMoveTheCurrentRow) {
  rows({"A", "B", "C"});
  list.setMoverBars(true);
  bool refuse = false;
  list.canMove = [&](int, int) { return !refuse; };
  list.setCurrentRow(0);
  key(Qt::Key_Up, Qt::ControlModifier);  // already first
  key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(order(), (Rows{"B", "A", "C"}));
  EXPECT_EQ(list.currentRow(), 1);
  refuse = true;
  key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(order(), (Rows{"B", "A", "C"}));
  // The owner allows moves again here, so only the missing mover bars can keep the order as it is.
  list.setMoverBars(false);
  refuse = false;
  key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(order(), (Rows{"B", "A", "C"}));
}

TEST_F(ListTest, PicturesAndTheSelectionColour) {
  list.setColumnWidths({120, 100});
  rows({"A", "B"});
  QPixmap red(12, 12);
  red.fill(Qt::red);
  list.setRowPicture(0, QIcon(red));
  EXPECT_FALSE(list.rowPicture(0).isNull());
  const QColor blue(191, 223, 255);
  list.setSelectionColor(blue);
  EXPECT_EQ(list.selectionColor(), blue);
  // Row 1 is selected and row 0 has the picture, so each row shows that the other's colour does
  // not turn up where it should not.
  list.setCurrentRow(1);
  QApplication::processEvents();

  const QImage picture = shot();
  // Looks at every pixel of the part, edges included, and lets each channel differ by 8.
  auto has = [&](const QRect& r, QColor colour) {
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (near(picture.pixel(x, y), colour, 8)) return true;
    return false;
  };
  const QRect first = list.cellRect(0, 0), second = list.cellRect(1, 0);
  EXPECT_TRUE(has(QRect(first.left(), first.top(), 20, first.height()), Qt::red));
  EXPECT_FALSE(has(QRect(second.left(), second.top(), 20, second.height()), Qt::red));
  EXPECT_TRUE(has(list.cellRect(1, 1), blue));
  EXPECT_FALSE(has(list.cellRect(0, 1), blue));
}

}  // namespace
}  // namespace ui
