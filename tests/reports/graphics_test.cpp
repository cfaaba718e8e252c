// Lines, boxes, shading and pictures as they come out on a page: drawn to PNG and read back by pixel.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "builder.h"
#include "reports/engine.h"
#include "reports/painter.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace rpt {
namespace {

using rt::testing::TempDir;
using testing::Builder;

std::string png(QColor colour) {
  QImage img(8, 8, QImage::Format_RGB32);
  img.fill(colour);
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes.toStdString();
}

TEST(Graphics, ShadingLinesAndPicturesFromAFileAndAGeneralField) {
  rt::TestRuntime t;
  TempDir dir;
  ensureGui();
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  red.save(QString::fromStdString(dir.file("red.png")));
  rt::FieldDef g;
  g.name = "PIC", g.type = 'G';
  auto& a = rt::session().createTable(dir.file("pics.dbf"), {g});
  a.appendBlank();
  a.replace("PIC", rt::Value::blob(png(Qt::blue)));

  Builder b;
  b.header().top = true;  // measured from the paper's edge
  b.band(band::Detail, 20000);
  auto& shade = b.object(obj::Box, 0, "", 0, 0, 10000, 10000);
  shade.objcode = 4, shade.fillred = 0, shade.fillgreen = 200, shade.fillblue = 0, shade.penpat = 0;
  auto& line = b.object(obj::Line, 0, "", 12000, 0, 30000, 0);
  line.pensize = 4, line.penpat = 8, line.penred = 255, line.height = 0;
  auto& file = b.object(obj::Picture, 0, "", 0, 20000, 10000, 10000);
  file.picture = "\"red.png\"", file.general = 2;  // stretched to the frame
  auto& field = b.object(obj::Picture, 0, "", 0, 40000, 10000, 10000);
  field.name = "PIC", field.general = 2;
  auto& hidden = b.object(obj::Box, 0, "", 14000, 0, 10000, 5000);
  hidden.objcode = 4, hidden.fillred = 0, hidden.fillgreen = 0, hidden.fillblue = 0, hidden.supexpr = ".F.";
  Layout layout = b.layout();
  layout.save(dir.file("g.frx"));  // pictures from files are found beside the layout
  Document doc = runLayout(Layout::open(dir.file("g.frx")));
  ASSERT_EQ(doc.pages.size(), 1u);
  QImage page = pageImage(doc, 0, 100);  // 100 per inch: one pixel is 100 units
  auto at = [&](int x, int y) { return page.pixelColor(x, y); };
  EXPECT_EQ(at(50, 50), QColor(0, 200, 0));        // shading
  EXPECT_EQ(at(150, 120).red(), 255);              // the line
  EXPECT_LT(at(150, 120).green(), 80);
  EXPECT_EQ(at(250, 50), QColor(Qt::red));         // picture from the file
  EXPECT_EQ(at(450, 50), QColor(Qt::blue));        // picture from the general field
  EXPECT_EQ(at(50, 165), QColor(Qt::white));       // a box whose print-when is false
}

TEST(Graphics, TextObjectsAreDrawnWholeAndFieldsCutAtTheirWidth) {
  rt::TestRuntime t;
  ensureGui();
  rt::FieldDef f;
  f.name = "X", f.type = 'C', f.width = 8;
  auto& a = rt::session().createCursor("data", {f});
  a.appendBlank();
  a.replace("X", rt::Value::text("WWWWWWWW"));
  Builder b;
  b.header().top = true;
  b.band(band::Detail, 20000);
  b.text(0, "WWWWWWWW", 0, 0, 2000, 2000);  // far narrower than its text
  b.field(0, "X", 0, 10000, 2000, 2000);
  Document doc = runLayout(b.layout());
  ASSERT_EQ(doc.pages.size(), 1u);
  QImage page = pageImage(doc, 0, 100);
  // Ink right of each object's box, within the room the text would need.
  auto inkBeyond = [&](int left) {
    int dark = 0;
    for (int x = left + 22; x < left + 80; ++x)
      for (int y = 0; y < 20; ++y) dark += page.pixelColor(x, y).lightness() < 128;
    return dark;
  };
  EXPECT_GT(inkBeyond(0), 0) << "the text is cut";
  EXPECT_EQ(inkBeyond(100), 0) << "the field runs past its width";
}

}  // namespace
}  // namespace rpt
