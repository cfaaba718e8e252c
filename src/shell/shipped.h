#pragma once
// Messages whose rows the program ships itself: the row is added to the message table when it is missing
// (so that a site can still reword it there), and then shown by its key.

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace shell {

struct ShippedMessage {
  std::string_view key;       // the row's key (at most 30 characters)
  std::string_view text;      // the text of a new row; "%C1%" ... mark the places of the values
  std::string_view function = "OK";
  std::string_view icon = "STOP.BMP";
};

// Adds the row when missing and shows it with `values` (parts separated by "~"); the message service's
// answer.
rt::Value showShipped(const ShippedMessage& message, std::string_view values = {});

// The text of the message row of `key` with `values` put in and "|" made a line break, as the message
// would show it, without showing it (for a run that no one watches); empty when there is no such row.
std::string composedText(std::string_view key, std::string_view values);

}  // namespace shell
