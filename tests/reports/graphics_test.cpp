// Lines, boxes, shading and pictures as they come out on a page: drawn to PNG and read back by pixel.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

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

TEST(Graphics, TextsLaidOutOnceAreDrawnAsDrawTextDrawsThem) {
  rt::TestRuntime t;
  ensureGui();
  // Fields (cut at their frame) and text objects (drawn whole), each way aligned, fitting and too wide,
  // with blanks before and after, tabs and returns, in plain, bold and italic type, right-to-left and
  // fallback scripts, and lines of a stretched field.
  struct Case {
    const char* text;
    Align align;
    double w;
    bool field;
    int style;  // 1 bold, 2 italic, 4 underline
  };
  const Case cases[] = {
      {"Plain", Align::Left, 20000, true, 0},
      {"   104.15", Align::Right, 12000, true, 0},
      {"1234567.89", Align::Right, 3000, true, 0},
      {"Centred  ", Align::Center, 20000, false, 0},
      {"A title much wider than its frame", Align::Center, 5000, false, 1},
      {"A field much wider than its frame", Align::Left, 5000, true, 2},
      {"Tab\there\rand there", Align::Left, 30000, true, 0},
      {"Trailing   ", Align::Right, 20000, true, 1},
      {"Underlined", Align::Left, 20000, true, 4},
      {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d 42", Align::Right, 20000, true, 0},
      {"Total \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", Align::Center, 20000, true, 0},
      {"Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac", Align::Center, 20000, true, 0},
      {"first line of a note\nand its second", Align::Left, 15000, true, 0},
      {"", Align::Left, 20000, true, 0},
  };
  Document doc;
  doc.pageWidth = 40000, doc.pageHeight = 2000 * (std::size(cases) + 1);
  Page page;
  double y = 0;
  for (const auto& c : cases) {
    Item it;
    it.text = c.text;
    it.x = 1000, it.y = y, it.w = c.w, it.h = 1771, it.align = c.align;
    it.font.face = "DejaVu Sans", it.font.size = 10;
    it.font.bold = c.style & 1, it.font.italic = c.style & 2, it.font.underline = c.style & 4;
    if (c.field) it.value = rt::Value::text(c.text);
    page.items.push_back(it);
    y += 2000;
  }
  auto draw = [&](TextLayouts* layouts) {
    QImage img(static_cast<int>(pageWidthInch(doc) * 300), static_cast<int>(pageHeightInch(doc) * 300), QImage::Format_RGB32);
    img.setDotsPerMeterX(static_cast<int>(300 / 0.0254));
    img.setDotsPerMeterY(static_cast<int>(300 / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, doc, page, 300, layouts);
    return img;
  };
  const QImage plain = draw(nullptr);
  TextLayouts layouts;
  // A text is laid out for keeps when it comes a second time: the first, second and third drawings.
  const QImage drawings[] = {draw(&layouts), draw(&layouts), draw(&layouts)};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int top = static_cast<int>(2000.0 * static_cast<double>(i) * 300 / 10000), rows = static_cast<int>(2000.0 * 300 / 10000);
    for (size_t n = 0; n < std::size(drawings); ++n)
      EXPECT_TRUE(drawings[n].copy(0, top, plain.width(), rows) == plain.copy(0, top, plain.width(), rows))
          << cases[i].text << ", drawing " << n + 1;
  }
  QImage blank(plain.size(), plain.format());
  blank.fill(Qt::white);
  EXPECT_FALSE(plain == blank);
}

}  // namespace
}  // namespace rpt
