// The sample sheet drawn with a QPainter: the labels white over their shadow, the sample text on the
// first label, the torn edge pictures from the installation.

#include "editor/labelsheetdrawing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <filesystem>

#include "../ui/uitest.h"
#include "dictionaryfixture.h"

namespace editor {
namespace {

using namespace editor::testing;

class LabelSheetDrawingTest : public DictionaryFixture {
 protected:
  LabelSheetDrawingTest() {
    ui::testing::offscreenApp();
    request("Labels");
    open("drawlabels.dbf", "VX_LABELS", systables::labelTable(), "name",
         {{{"type", txt("WINDOWS")}, {"name", txt("Three across")}, {"columns", txt("3")}, {"gheight", num(10000)},
           {"gwidth", num(26250)}}});
    // The installation's pictures folder.
    std::filesystem::copy(std::filesystem::path(KV_SOURCE_DIR) / "data" / "files" / "BMPS", dir.file("BMPS"));
  }
};

TEST_F(LabelSheetDrawingTest, LabelsTextAndEdges) {
  SheetRequest r;
  r.top = 1, r.left = 1, r.height = 16, r.width = 70;
  r.format = "Three across";
  r.samples = {"Ann Smith", "1 High Street", "Leeds LS1 4AB"};
  const LabelSheet sheet = vxdsplbl(r);
  ASSERT_FALSE(sheet.pictures.empty());
  EXPECT_FALSE(sheet.pictures.back().file.empty()) << "labelrgt.bmp is shipped";

  const double cw = 7, ch = 15;
  QImage image(static_cast<int>(73 * cw), static_cast<int>(18 * ch), QImage::Format_RGB32);
  image.fill(QColor(212, 208, 200));
  QPainter painter(&image);
  windows::drawLabelSheet(painter, sheet, cw, ch);
  painter.end();

  // Inside the second label (no text there): white; just below the first label, between the rows: its
  // shadow.
  const SheetShape& first = sheet.shapes.at(1);
  const QPoint inside(static_cast<int>((first.right + 2) * cw), static_cast<int>((first.top + 1) * ch));
  EXPECT_EQ(image.pixelColor(inside), QColor(Qt::white));
  const QPoint shadow(static_cast<int>((first.left + first.right) / 2 * cw), static_cast<int>((first.bottom + 0.2) * ch));
  EXPECT_EQ(image.pixelColor(shadow), QColor(Qt::black));
  // Some text is drawn on the first label.
  bool dark = false;
  for (int x = static_cast<int>(first.left * cw); x < static_cast<int>(first.right * cw) && !dark; ++x)
    for (int y = static_cast<int>(first.top * ch); y < static_cast<int>((first.top + 1.2) * ch) && !dark; ++y)
      dark = image.pixelColor(x, y).lightness() < 80;
  EXPECT_TRUE(dark);

  QLabel shown;
  shown.setPixmap(QPixmap::fromImage(image));
  ui::testing::shoot(shown, "label-sheet");
}

}  // namespace
}  // namespace editor
