#pragma once
// The check of a recipient list typed in one box (the request's rq_email, the output choices' address):
// addresses separated by ";" or ",". A list that holds a line break, or an entry that is not one plain
// address (local@domain, nothing a mail header could carry), is refused, so that what reaches the mail
// sender is a list of addresses and never text spliced into a header.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The addresses of the list, trimmed and in order (empty for an empty list); nothing when the list is
// refused, with `why` (when given) saying what a person must change.
std::optional<std::vector<std::string>> recipientAddresses(std::string_view list, std::string* why = nullptr);

// The check a window makes before it accepts the list: false after the message that says why.
bool recipientsAccepted(std::string_view list);

}  // namespace shell
