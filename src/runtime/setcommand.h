#pragma once
// The SET switches as commands and as the SET() function see them. The words after SET are given:
//   applySet(s, "EXACT ON"); applySet(s, "DATE BRITISH"); applySet(s, "CENTURY TO 19 ROLLOVER 50");
//   applySet(s, "DECIMALS TO 4"); applySet(s, "MARK TO '.'"); applySet(s, "NULLDISPLAY TO 'n/a'");
// A value after TO may be any expression. An unknown switch or value is error 10.

#include <string_view>

#include "runtime/settings.h"
#include "runtime/value/value.h"

namespace rt {

void applySet(Settings& s, std::string_view command);
// SET("name"): "ON"/"OFF" for a switch, the format's name for DATE, a number for DECIMALS, HOURS, ...
Value setValue(const Settings& s, std::string_view name);

}  // namespace rt
