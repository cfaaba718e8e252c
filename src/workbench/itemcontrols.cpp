/*
 * Builds the row of alignment buttons and shows alignments and fonts on the widgets of an item
 * dialog. A button's group id, its place in the array and the number behind ItemAlign serve as one
 * index, so the order left, centre, right must stay the same in both tables, in the button array
 * and in the enumeration.
 */
#include "workbench/itemcontrols.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "workbench/panelcontrols.h"

namespace workbench {

namespace {
constexpr const char* kPictures[] = {"lft.bmp", "ctr.bmp", "rt.bmp"};
constexpr ItemAlign kAligns[] = {ItemAlign::Left, ItemAlign::Center, ItemAlign::Right};
}  // namespace

QWidget* alignmentButtons(QWidget* parent, std::array<QAbstractButton*, 3>& buttons, QButtonGroup*& group,
                          const char* prefix, const char* tip) {
  auto* row = new QWidget(parent);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(1);
  group = new QButtonGroup(parent);
  for (int i = 0; i < 3; ++i) {
    auto* b = new QToolButton(row);
    // Names count from 1 while group ids count from 0: the button whose name ends in 3 has id 2.
    b->setObjectName(QString(prefix) + QString::number(i + 1));
    b->setCheckable(true);
    b->setIcon(panelPicture(kPictures[i]));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::StrongFocus);
    group->addButton(b, i);
    h->addWidget(b);
    buttons[static_cast<size_t>(i)] = b;
  }
  h->addStretch();
  return row;
}

// An id outside 0 to 2, such as the -1 of a group with no checked button, reads as Left.
ItemAlign alignmentOfButton(int id) { return id >= 0 && id < 3 ? kAligns[id] : ItemAlign::Left; }

Qt::Alignment qtAlignment(ItemAlign align) {
  switch (align) {
    case ItemAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case ItemAlign::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case ItemAlign::Left: break;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

namespace {
// The focus is read at the moment of the call, so the alignments must be shown again after the
// focus has moved.
void alignBox(QLineEdit& box, ItemAlign align) {
  box.setAlignment(box.hasFocus() ? Qt::AlignLeft | Qt::AlignVCenter : qtAlignment(align));
}
}  // namespace

void showAlignments(const std::array<QAbstractButton*, 3>& data, const std::array<QAbstractButton*, 3>& headers,
                    ItemAlign dataAlign, ItemAlign headerAlign, QLineEdit& sample, QLineEdit& header1, QLineEdit& header2) {
  data[static_cast<size_t>(dataAlign)]->setChecked(true);
  headers[static_cast<size_t>(headerAlign)]->setChecked(true);
  alignBox(sample, dataAlign);
  alignBox(header1, headerAlign);
  alignBox(header2, headerAlign);
}

void showFontSample(QLabel& label, const WorkingFont& f, const std::string& caption) {
  QFont font(QString::fromStdString(f.name));
  // Qt refuses a point size of zero or less, so such a size becomes 8.
  font.setPointSizeF(f.size > 0 ? f.size : 8);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  font.setUnderline(f.underline);
  font.setStrikeOut(f.strikeout);
  label.setFont(font);
  QPalette p = label.palette();
  // The lowest byte is red: 255 gives pure red, 16711680 pure blue.
  p.setColor(QPalette::WindowText, QColor(f.color & 0xFF, (f.color >> 8) & 0xFF, (f.color >> 16) & 0xFF));
  label.setPalette(p);
  label.setText(QString::fromStdString(caption));
}

}  // namespace workbench
