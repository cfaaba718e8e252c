#pragma once
// Typed date and date-time texts (filter values, prompts) turned into dates and date-times under the
// current SET DATE order, SET CENTURY rollover, SET MARK and either clock (a final "AM" or "PM" marks the
// 12-hour clock). A date-time text without a time is that day at midnight; a blank text, or one of
// nothing but date marks and blanks, is the empty value.

#include <string_view>

#include "runtime/value/value.h"

namespace shell {

// The date a text gives; the empty date when it gives none.
rt::Value DateTran(std::string_view text);
// The date-time a text gives; the empty date-time when it is blank. An impossible date or time shows the
// notice "The filter contains an unrecognized data value. ..." and gives the empty date-time.
rt::Value DateTimeTran(std::string_view text);

}  // namespace shell
