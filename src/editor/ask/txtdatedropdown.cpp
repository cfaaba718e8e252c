/*
 * Shows a date edit with a calendar over a DateDropDown object, which holds the date, the font
 * settings and the control source. Values set by the program go into logic_ first and showDate
 * copies them to the screen; edits by the user come back through changed(). The showing_ flag
 * keeps the first path from setting off the second.
 */
#include "editor/ask/txtdatedropdown.h"

#include <QFont>

#include "runtime/value/date.h"
#include "ui/newobj.h"

namespace editor::windows {

txtdatedropdown::txtdatedropdown(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  setDisplayFormat(QString::fromStdString(DateDropDown::displayFormat()));
  QFont f = font();
  f.setPointSizeF(logic_.FontSize);
  setFont(f);
  showDate();
  // Connected after the first showDate, so filling in the initial date reports no change.
  connect(this, &QDateEdit::dateChanged, this, &txtdatedropdown::changed);
}

void txtdatedropdown::showDate() {
  // setDate emits dateChanged before it returns; without the flag, changed() would write the date
  // back and call Change() for an edit the user did not make.
  showing_ = true;
  const rt::Ymd d = rt::ymdFromJulian(logic_.date());
  setDate(QDate(d.year, d.month, d.day));
  showing_ = false;
}

void txtdatedropdown::changed(QDate date) {
  if (showing_ || !date.isValid()) return;
  logic_.setDate(rt::julianFromYmd(date.year(), date.month(), date.day()));
  logic_.Change();
}

// A part set on its own keeps the others, within the days of the month.
void txtdatedropdown::setDay(int day) {
  const rt::Ymd d = rt::ymdFromJulian(logic_.date());
  // A day the month does not have is ignored, such as 31 in April.
  if (!rt::validYmd(d.year, d.month, day)) return;
  logic_.setDate(rt::julianFromYmd(d.year, d.month, day));
  showDate();
}
void txtdatedropdown::setMonth(int month) {
  const rt::Ymd d = rt::ymdFromJulian(logic_.date());
  if (month < 1 || month > 12) return;
  // Here the day gives way: 31 January set to month 2 becomes 28 or 29 February. setYear does the
  // same, so 29 February 2024 becomes 28 February in 2023.
  logic_.setDate(rt::julianFromYmd(d.year, month, std::min(d.day, rt::daysInMonth(d.year, month))));
  showDate();
}
void txtdatedropdown::setYear(int year) {
  const rt::Ymd d = rt::ymdFromJulian(logic_.date());
  if (year < 1 || year > 9999) return;
  logic_.setDate(rt::julianFromYmd(year, d.month, std::min(d.day, rt::daysInMonth(year, d.month))));
  showDate();
}

void txtdatedropdown::setFontName(const QString& name) {
  logic_.FontName = name.toStdString();
  QFont f = font();
  f.setFamily(name);
  setFont(f);
}

void txtdatedropdown::setFontSize(double size) {
  // Qt accepts only point sizes above 0.
  if (size <= 0) return;
  logic_.FontSize = size;
  QFont f = font();
  f.setPointSizeF(size);
  setFont(f);
}

void txtdatedropdown::setVisibleProperty(bool visible) {
  logic_.Visible = visible;
  setVisible(visible);
}

void txtdatedropdown::setControlSource(const QString& name) {
  logic_.setControlSource(name.toStdString());
  showDate();
}

void txtdatedropdown::SetValue(const rt::Value& value) {
  logic_.SetValue(value);
  showDate();
}

void txtdatedropdown::Refresh() {
  // Without this test, show() would bring up a control that was meant to stay hidden.
  if (!isVisible()) return;
  hide();
  show();
}

namespace {

// A static object, so the class is registered at load time. The widget is made without a parent,
// and its receiver must take care of it.
const ui::QtClassRegistrar dateClass("txtdatedropdown", "filtline",
                                     [](shell::ObjectArgs&) -> QObject* { return new txtdatedropdown; });

}  // namespace

}  // namespace editor::windows
