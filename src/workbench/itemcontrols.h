#pragma once
// What the two item dialogs of the live design show alike: three picture buttons for an alignment, a box
// aligned as the column will print, and a label drawn in a working font.

#include <QLabel>
#include <QString>
#include <Qt>
#include <array>
#include <string>

#include "workbench/itemedit.h"
#include "workbench/itemfont.h"

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class QWidget;

namespace workbench {

inline QString q(const std::string& s) { return QString::fromStdString(s); }
inline std::string s(const QString& text) { return text.toStdString(); }

template <class W>
W* named(W* w, const char* name) {
  w->setObjectName(name);
  return w;
}

// A caption label whose access key moves the focus to its control.
inline QLabel* caption(QWidget* parent, const char* text, QWidget* buddy) {
  auto* l = new QLabel(text, parent);
  l->setBuddy(buddy);
  return l;
}

// The left, centre and right buttons (named prefix1 to prefix3) in a row of their own, one checked at a
// time; the row is the answer.
QWidget* alignmentButtons(QWidget* parent, std::array<QAbstractButton*, 3>& buttons, QButtonGroup*& group,
                          const char* prefix, const char* tip);
ItemAlign alignmentOfButton(int id);
Qt::Alignment qtAlignment(ItemAlign align);
// Checks the buttons of both alignments and aligns the sample by the data's and both header boxes by the
// headers'; a box shows its text from the left while it has the focus.
void showAlignments(const std::array<QAbstractButton*, 3>& data, const std::array<QAbstractButton*, 3>& headers,
                    ItemAlign dataAlign, ItemAlign headerAlign, QLineEdit& sample, QLineEdit& header1, QLineEdit& header2);
// The font sample: its caption drawn in the font, the colour a decimal colour number.
void showFontSample(QLabel& label, const WorkingFont& font, const std::string& caption);

}  // namespace workbench
