/*
 * Shows one join as a picture with a tick box for each table, and keeps the boxes, the bitmap and
 * JoinType in step. The boxes hold the state: SetJoinType and a person's tick both end in
 * ShowPicture, which reads the boxes, derives the kind, loads its bitmap and then signals.
 * Positions take a separate path, from arrange through the pure function joinPictureLayout,
 * whenever the size or a name changes.
 */
#include "editor/joinsimage.h"

#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "editor/joinoptions.h"
#include "shell/filecase.h"
#include "ui/newobj.h"

namespace editor {

// With 180 by 90, margin 4, boxes 16 by 16 and names 60 by 15, the boxes stand at x 53 and 112 and
// y 37, and the names at x 23 and 100 and y 71. The second name would start at 82, but the middle
// plus 10 wins.
JoinPictureLayout joinPictureLayout(int width, int height, int margin, int boxWidth, int boxHeight, int alias1Width,
                                    int alias2Width, int nameHeight) {
  JoinPictureLayout l;
  l.image = {margin, margin, std::max(0, width - 2 * margin), std::max(0, height - 2 * margin)};
  const int boxY = (height - boxHeight) / 2;
  l.left = {width / 4 + boxWidth / 2, boxY, boxWidth, boxHeight};
  l.right = {width * 2 / 3 - boxWidth / 2, boxY, boxWidth, boxHeight};
  l.inner = {width / 2 - 10, boxY, boxWidth, boxHeight};
  const int nameY = height - margin - nameHeight;
  l.alias1 = {l.left.x - alias1Width / 2, nameY, alias1Width, nameHeight};
  l.alias2 = {std::max(width / 2 + 10, l.right.x - alias2Width / 2), nameY, alias2Width, nameHeight};
  return l;
}

const char* joinPictureFile(std::string_view kind) {
  if (kind == JoinKind::kFull) return "FULLJOINEDIT.BMP";
  if (kind == JoinKind::kLeft) return "LEFTOUTERJOINEDIT.BMP";
  if (kind == JoinKind::kRight) return "RIGHTOUTERJOINEDIT.BMP";
  // An inner join and a kind that matches none of the names above share this picture.
  return "INNERJOINEDIT.BMP";
}

joinsimage::joinsimage(QWidget* parent) : QWidget(parent) {
  setObjectName("joinsimage");
  setMinimumSize(180, 90);
  Image = new QLabel(this);
  Image->setObjectName("Image");
  Image->setScaledContents(true);
  auto box = [this](const char* name) {
    auto* b = new QCheckBox(this);
    b->setObjectName(name);
    return b;
  };
  LeftJoin = box("LeftJoin");
  LeftJoin->setToolTip("Include every row of the first table");
  RightJoin = box("RightJoin");
  RightJoin->setToolTip("Include every row of the second table");
  Inner = box("Inner");
  Inner->setChecked(true);
  Inner->setEnabled(false);
  Inner->hide();
  auto name = [this](const char* objectName) {
    auto* l = new QLabel(this);
    l->setObjectName(objectName);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return l;
  };
  Alias1 = name("Alias1");
  Alias2 = name("Alias2");
  // A person's tick (a click or Space) shows the picture again.
  for (QCheckBox* b : {LeftJoin, RightJoin}) connect(b, &QCheckBox::toggled, this, [this] { ShowPicture(); });
  // In a constructor this runs the class's own ShowPicture, not a subclass's override, so a
  // subclass's extra work starts with a later call.
  ShowPicture();
  arrange();
}

void joinsimage::SetAlias1(const QString& name) {
  Alias1->setText(name);
  arrange();
}

void joinsimage::SetAlias2(const QString& name) {
  Alias2->setText(name);
  arrange();
}

void joinsimage::SetJoinType(const QString& kind) {
  const std::string k = kind.trimmed().toUpper().toStdString();
  if (k == JoinKind::kInner || k == JoinKind::kLeft || k == JoinKind::kRight || k == JoinKind::kFull) {
    const auto [left, right] = JoinKind::flags(k);
    // Without the blockers each changed box would run ShowPicture by itself: going from LEFT to
    // RIGHT would pass through INNER and signal it. They end with this block, before the one call
    // below.
    const QSignalBlocker quietLeft(LeftJoin), quietRight(RightJoin);
    LeftJoin->setChecked(left);
    RightJoin->setChecked(right);
  }
  ShowPicture();
}

void joinsimage::ShowPicture() {
  const std::string kind = JoinKind::of(LeftJoin->isChecked(), RightJoin->isChecked());
  JoinType = QString::fromStdString(kind);
  // A missing picture leaves the diagram empty; the boxes still work.
  const std::optional<std::string> file = shell::findFile(std::string("BMPS\\") + joinPictureFile(kind));
  Image->setPixmap(file ? QPixmap(QString::fromStdString(*file)) : QPixmap());
  emit pictureShown();
}

void joinsimage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  arrange();
}

void joinsimage::arrange() {
  const QSize box = LeftJoin->sizeHint();
  const int nameWidth = std::max(60, width() / 3);
  // A label that reports no height for the width gives its size hint instead. Both names get the
  // greater height, so a name that wraps to two lines raises them together.
  auto nameHeight = [nameWidth](QLabel* l) { return l->heightForWidth(nameWidth) > 0 ? l->heightForWidth(nameWidth) : l->sizeHint().height(); };
  const int h = std::max(nameHeight(Alias1), nameHeight(Alias2));
  const JoinPictureLayout l = joinPictureLayout(width(), height(), kMargin, box.width(), box.height(), nameWidth, nameWidth, h);
  auto place = [](QWidget* w, const JoinPictureLayout::Box& b) { w->setGeometry(b.x, b.y, b.w, b.h); };
  place(Image, l.image), place(LeftJoin, l.left), place(RightJoin, l.right), place(Inner, l.inner);
  place(Alias1, l.alias1), place(Alias2, l.alias2);
}

namespace {
const ui::QtClassRegistrar registerPicture("joinsimage", "vxlivedesign",
                                           [](shell::ObjectArgs&) -> QObject* { return new joinsimage; });
}  // namespace

}  // namespace editor
