#pragma once
// Conversions between values and text, as the conversion functions (STR, TRANSFORM, DTOC, CTOD, TTOC,
// CTOT, VAL) define them. Other parts of the run time call these directly: report fields, SQL results,
// exports and the developer shell all show values the same way.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/settings.h"
#include "runtime/value/value.h"

namespace rt {

// A number in fixed notation with `decimals` digits after the point, rounded half away from zero on its
// decimal digits (2.675 gives 2.68), never "-0". `point` is the decimal point character.
std::string fixedText(double v, int decimals, std::string_view point = ".");

// STR(n, width, decimals): right-aligned in `width`; decimals are dropped one by one until the number fits,
// and a number whose integer part does not fit is shown as `width` asterisks.
std::string strNumber(double v, int width = 10, int decimals = 0, std::string_view point = ".");

// The decimals a number is shown with: those it carries, or SET DECIMALS for a computed fraction (SET FIXED
// ON shows every number with SET DECIMALS).
int shownDecimals(const Value& v, const Settings& s);
// A number as shown without a picture, trimmed: "12.50", "-3", "1234.5000" (currency).
std::string numberText(const Value& v, const Settings& s);

// Dates by SET DATE, CENTURY and MARK. An empty date gives the format's blanks ("  /  /  ").
std::string dtoc(int32_t julianDay, const Settings& s);
std::string dtos(int32_t julianDay);  // yyyymmdd, eight blanks for the empty date
// TTOC(t, mode): 0 date and time by the settings, 1 yyyymmddhhmmss, 2 the time only, 3 yyyy-mm-ddThh:mm:ss.
std::string ttoc(int64_t millis, const Settings& s, int mode = 0);
// The time of day by SET HOURS and SET SECONDS ("10:30:00 AM", "22:30").
std::string timeText(int64_t msOfDay, const Settings& s);

// CTOD and CTOT: text in the order of SET DATE (or the strict "^yyyy-mm-dd" form); two-digit years follow
// SET CENTURY TO ... ROLLOVER. Text that is no date answers 0 (the empty date).
int32_t ctod(std::string_view text, const Settings& s);
int64_t ctot(std::string_view text, const Settings& s);
// The strict form inside {^...}: "yyyy-mm-dd" with an optional time "hh[:mm[:ss]] [AM|PM]". False when the
// text is not a valid date; `hasTime` tells a date-time.
bool parseStrictDateTime(std::string_view text, int64_t& millis, bool& hasTime);

// VAL(text): the number at the start of the text (blanks, sign, digits, point, exponent); 0 when none.
Value valOf(std::string_view text, const Settings& s);

// TRANSFORM(value, picture): function codes after a leading "@" up to a blank, then a template.
std::string transform(const Value& v, std::string_view picture, const Settings& s);
// TRANSFORM without a picture: how a value is shown (text as it is, numbers with their decimals, dates by
// SET DATE, logicals as .T./.F., null by SET NULLDISPLAY).
std::string displayText(const Value& v, const Settings& s);

// The plain form tools print and scripts read back: text as it is, numbers with the decimals they carry
// (trimmed, "." as the point), dates as YYYY-MM-DD, date-times as YYYY-MM-DD hh:mm:ss, logicals as .T. or
// .F., null as .NULL. (empty dates give empty text).
std::string plainText(const Value& v);

}  // namespace rt
