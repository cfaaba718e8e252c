#pragma once
// The date drop-down value control (txtdatedropdown, class library "filtline") over its logic
// (datedropdown.h): a date edit with a calendar pop-up in the run time's date format. Its day, month,
// year, font, visibility and binding are Qt properties under their own names, so the date drop-down adder
// and custom property lines set them by name.

#include <QDateEdit>
#include <QString>

#include "editor/ask/datedropdown.h"

namespace editor::windows {

class txtdatedropdown : public QDateEdit {
  Q_OBJECT
  Q_PROPERTY(int Day READ Day WRITE setDay)
  Q_PROPERTY(int Month READ Month WRITE setMonth)
  Q_PROPERTY(int Year READ Year WRITE setYear)
  Q_PROPERTY(QString FontName READ FontName WRITE setFontName)
  Q_PROPERTY(double FontSize READ FontSize WRITE setFontSize)
  Q_PROPERTY(bool Visible READ Visible WRITE setVisibleProperty)
  Q_PROPERTY(QString ControlSource READ ControlSource WRITE setControlSource)

 public:
  explicit txtdatedropdown(QWidget* parent = nullptr);
  DateDropDown& logic() { return logic_; }

  int Day() const { return logic_.Day(); }
  int Month() const { return logic_.Month(); }
  int Year() const { return logic_.Year(); }
  void setDay(int day);
  void setMonth(int month);
  void setYear(int year);
  QString FontName() const { return QString::fromStdString(logic_.FontName); }
  void setFontName(const QString& name);
  double FontSize() const { return logic_.FontSize; }
  void setFontSize(double size);
  bool Visible() const { return logic_.Visible; }
  void setVisibleProperty(bool visible);
  QString ControlSource() const { return QString::fromStdString(logic_.ControlSource()); }
  void setControlSource(const QString& name);

  void SetValue(const rt::Value& value);
  QString GetValue() const { return QString::fromStdString(logic_.GetValue()); }
  // Hidden and shown again, so that it repaints, when it is visible.
  void Refresh();

 private:
  // Shows the logic's date; the change that follows is not the user's.
  void showDate();
  void changed(QDate date);
  DateDropDown logic_;
  bool showing_ = false;
};

}  // namespace editor::windows
