// The join picture: what SetJoinType and the boxes do to JoinType and the diagram, a missing diagram, the
// two ways the Outer Join Options window extends ShowPicture, and where the parts stand.

#include "editor/joinsimage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QImage>
#include <filesystem>
#include <map>

#include "../shell/tempdir.h"
#include "../ui/uitest.h"

namespace editor {
namespace {

namespace fs = std::filesystem;

// A folder with the installation's four diagrams under BMPS, in lower case, as the current folder.
class JoinPictureTest : public ::testing::Test {
 protected:
  JoinPictureTest() : before_(fs::current_path()) {
    ui::testing::offscreenApp();
    fs::create_directory(dir_.file("bmps"));
    for (const char* f : {"INNERJOINEDIT.BMP", "LEFTOUTERJOINEDIT.BMP", "RIGHTOUTERJOINEDIT.BMP", "FULLJOINEDIT.BMP"})
      fs::copy_file(fs::path(KV_SOURCE_DIR) / "data/files/BMPS" / f, dir_.file("bmps/" + QString(f).toLower().toStdString()));
    fs::current_path(dir_.path());
  }
  ~JoinPictureTest() override { fs::current_path(before_); }
  shell::testing::TempDir dir_;
  fs::path before_;
};

// The diagram's pixels, to tell one picture from another.
QImage diagram(const joinsimage& p) { return p.Image->pixmap().toImage(); }

TEST_F(JoinPictureTest, SetJoinTypeSetsTheBoxesAndThePictureFollows) {
  joinsimage p;
  EXPECT_EQ(p.JoinType, "INNER");
  EXPECT_TRUE(p.Inner->isChecked());
  EXPECT_FALSE(p.Inner->isEnabled());
  EXPECT_TRUE(p.Inner->isHidden());
  const QImage inner = diagram(p);
  ASSERT_FALSE(inner.isNull()) << "the inner join's diagram at first";

  struct Case {
    const char* kind;
    bool left, right;
    const char* joinType;
  } cases[] = {
      {"FULL", true, true, "FULL"},    {"RIGHT", false, true, "RIGHT"},  // RIGHT after FULL clears the left box
      {"LEFT", true, false, "LEFT"},   {"inner", false, false, "INNER"},
      {"FULL", true, true, "FULL"},    {"OUTER", true, true, "FULL"},    // an unknown word keeps the boxes
  };
  std::map<std::string, QImage> seen;
  for (const Case& c : cases) {
    p.SetJoinType(c.kind);
    EXPECT_EQ(p.LeftJoin->isChecked(), c.left) << c.kind;
    EXPECT_EQ(p.RightJoin->isChecked(), c.right) << c.kind;
    EXPECT_EQ(p.JoinType, c.joinType) << c.kind;
    EXPECT_EQ(p.property("JoinType").toString(), c.joinType);
    seen[c.joinType] = diagram(p);
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen["INNER"], inner);
  for (const auto& [a, ia] : seen)
    for (const auto& [b, ib] : seen)
      if (a < b) {
        EXPECT_NE(ia, ib) << a << " and " << b << " show the same diagram";
      }

  // A missing diagram: no picture, the boxes still choose.
  fs::remove_all(dir_.file("bmps"));
  p.SetJoinType("LEFT");
  EXPECT_TRUE(p.Image->pixmap().isNull());
  EXPECT_EQ(p.JoinType, "LEFT");
}

// The window's two ways in: a subclass's ShowPicture and a slot on pictureShown(), both after a person's
// tick, the latter with the new JoinType. Space ticks a box.
TEST_F(JoinPictureTest, ATickRunsTheExtendedShowPicture) {
  struct Extended : joinsimage {
    int shown = 0;
    void ShowPicture() override {
      joinsimage::ShowPicture();
      ++shown;
    }
  } p;
  QString signalled;
  QObject::connect(&p, &joinsimage::pictureShown, [&] { signalled = p.JoinType; });
  p.shown = 0;
  p.RightJoin->setFocus();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "), release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
  QApplication::sendEvent(p.RightJoin, &press);
  QApplication::sendEvent(p.RightJoin, &release);
  EXPECT_TRUE(p.RightJoin->isChecked());
  EXPECT_EQ(p.shown, 1);
  EXPECT_EQ(signalled, "RIGHT");
  p.LeftJoin->click();
  EXPECT_EQ(p.shown, 2);
  EXPECT_EQ(signalled, "FULL");
}

TEST(JoinPictureLayout, PartsStandWhereTheWidthPutsThem) {
  using B = JoinPictureLayout::Box;
  struct Case {
    int width, alias2Width;
    B left, right, alias1, alias2;
  } cases[] = {
      // 240 wide: left box at 60 + 8, right at 160 - 8; the second name centred on the right box's edge.
      {240, 40, {68, 42, 16, 16}, {152, 42, 16, 16}, {48, 80, 40, 16}, {132, 80, 40, 16}},
      // A wide second name would start left of the middle: it starts at the middle plus 10.
      {240, 100, {68, 42, 16, 16}, {152, 42, 16, 16}, {48, 80, 40, 16}, {130, 80, 100, 16}},
  };
  for (const Case& c : cases) {
    const JoinPictureLayout l = joinPictureLayout(c.width, 100, 4, 16, 16, 40, c.alias2Width, 16);
    EXPECT_EQ(l.image, (B{4, 4, c.width - 8, 92}));
    EXPECT_EQ(l.left, c.left);
    EXPECT_EQ(l.right, c.right);
    EXPECT_EQ(l.alias1, c.alias1);
    EXPECT_EQ(l.alias2, c.alias2);
    EXPECT_EQ(l.inner.x, c.width / 2 - 10);
  }
}

}  // namespace
}  // namespace editor
