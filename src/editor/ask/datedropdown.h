#pragma once
// The date drop-down value control (txtdatedropdown) without its screen: a date picker's day, month and
// year, its font, its binding to a named value, and the values it shows and gives, under the run time's
// date settings (order, mark, century). The window is in txtdatedropdown.h.
//
// A binding that cannot be made (no such value, or a value that holds no date or text) is reported
// through the message service and leaves the control unbound. A bound text that is no date stays in the
// value as it is, for the value rules to judge.

#include <cstdint>
#include <string>

#include "runtime/value/value.h"

namespace editor {

class DateDropDown {
 public:
  // The control starts on today's date.
  DateDropDown();

  int Day() const;
  int Month() const;
  int Year() const;
  int32_t date() const noexcept { return date_; }  // Julian day
  void setDate(int32_t julianDay) { date_ = julianDay; }

  std::string FontName;
  double FontSize = 8;
  bool Visible = true;

  const std::string& ControlSource() const noexcept { return controlSource_; }
  // Binds the control to the named value (a name or an array element); false, with a message, when it
  // cannot. A bound date, or text that is a date, is shown.
  bool setControlSource(const std::string& name);

  // Shows a date, a text read as a date under the date settings, or today for an empty value; anything
  // that is no date leaves the control as it is.
  void SetValue(const rt::Value& value);
  // The control's date as text under the date settings.
  std::string GetValue() const;
  // The control's date changed: a bound value receives it as a date.
  void Change();

  // The Qt display format of a date under the date settings ("MM/dd/yyyy", "dd.MM.yy", ...).
  static std::string displayFormat();

 private:
  int32_t date_ = 0;
  std::string controlSource_;
};

}  // namespace editor
