#pragma once
// The stored answers of a batch step (its askatrun memo): a saved value group of exactly three values.
//   askValues   one answer per filter line that asks at run time, in the order of the lines; "*DEFAULT*"
//               keeps the line's saved value. Only when the request has such lines.
//   askDefaults "Prompt for values": the run still shows its prompt, starting from the answers.
//   askKeys     for each answer, the data-item key of its line and the line's place among the asked lines
//               of that key (two lines may ask on one item), so that answers follow their lines when the
//               request's filter is reordered. Files written before it match answers by position.
// The step option dialogs write it and the run reads it; nothing else that begins with "ask" is saved.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/value/value.h"

namespace model {

inline constexpr std::string_view kDefaultAnswer = "*DEFAULT*";

// An asked filter line as the answers name it.
struct AskedLine {
  std::string key;  // the data item's key, trimmed, in capitals
  int place = 1;    // 1 for the first asked line of that key, 2 for the next, ...
  bool operator==(const AskedLine&) const = default;
};

// The asked lines among `lines` (each a line's key and whether it asks at run time), in order.
std::vector<AskedLine> askedLines(const std::vector<std::pair<std::string, bool>>& lines);
// The same of the filter lines of a request object (its Filters collection: Runtime, and the key the line
// is saved under: its DataItem's DataItemName, else its StoredKey).
std::vector<AskedLine> askedLinesOf(const rt::ObjectRef& request);

struct AskAnswers {
  std::vector<std::string> values;
  std::vector<AskedLine> keys;  // empty in a group written before keys were kept
  bool defaults = false;
  bool stored = false;  // the memo held a readable group
};

// The group for the answers of these lines (one answer per line, an empty one written as "*DEFAULT*").
std::string askGroupText(const std::vector<AskedLine>& lines, const std::vector<std::string>& answers,
                         bool promptForValues);
// The group read back; an empty or damaged memo reads as no answers.
AskAnswers readAskGroup(std::string_view text);
// The stored answer of each of `lines` as the request has them now: by key and place when the group keeps
// keys, else by position. A line with no stored answer gets nothing; an answer whose line is gone is
// dropped.
std::vector<std::optional<std::string>> answersFor(const AskAnswers& stored,
                                                   const std::vector<AskedLine>& lines);

}  // namespace model
