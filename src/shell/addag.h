#pragma once
// Add_ag: the text that filter lines, sort lines, prompts and summaries show for a data item with its
// aggregate: the item itself, "Sum of CUSTOMER", or for a record count "Count of records in group".

#include <string>
#include <string_view>

namespace shell {

// The key itself for an empty aggregate or one beginning "*Dict"; for "Count" the translated word, " of "
// and the count word lb_count; otherwise the translated aggregate, " of " and the key. Padded with blanks
// to the key width rq_keylen (28 when the manager has not set it); a longer text is never cut.
std::string Add_ag(std::string_view key, std::string_view aggregate);

}  // namespace shell
