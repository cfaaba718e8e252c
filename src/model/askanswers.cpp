/*
 * Packs the answers to a request's ask-at-run-time filter lines into one saved value group, and
 * matches them to the lines again later. For writing, askedLinesOf collects the request's lines,
 * askedLines gives each asked one a key and a place, and askGroupText saves these beside the
 * answers. For reading, readAskGroup restores the text and answersFor pairs the result with the
 * lines the request has now. The pairing rests on both sides building key and place by the same
 * rules.
 */
#include "model/askanswers.h"

#include <map>

#include "model/lineitems.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/names/names.h"

namespace model {

namespace {

// Saved keys and current keys both pass through here, because answersFor compares them exactly.
std::string keyText(std::string_view key) {
  return rt::chars::upper(rt::chars::trim(key));
}

}  // namespace

std::vector<AskedLine> askedLines(const std::vector<std::pair<std::string, bool>>& lines) {
  std::vector<AskedLine> out;
  std::map<std::string, int> seen;
  for (const auto& [key, asked] : lines) {
    if (!asked) continue;
    const std::string k = keyText(key);
    // A new key starts from the map's zero, so asked lines with the keys A, B, A get the places 1,
    // 1, 2. Lines that do not ask were skipped above and use up no place.
    out.push_back({k, ++seen[k]});
  }
  return out;
}

std::vector<AskedLine> askedLinesOf(const rt::ObjectRef& request) {
  std::vector<std::pair<std::string, bool>> lines;
  const rt::ObjectRef filters = objectProperty(request, "Filters");
  const int n = static_cast<int>(numberProperty(filters, "Count"));
  for (int i = 1; i <= n; ++i) {
    rt::Value item;
    if (!filters->callMethod("Items", {rt::Value::number(i)}, item)) continue;
    const rt::ObjectRef line = item.isNull() ? nullptr : objectOf(item);
    if (!line) continue;
    rt::Value runtime;
    line->getProperty("Runtime", runtime);
    // The key the line is saved under (flt_key): its data item's name, else the key it was loaded with.
    const rt::ObjectRef dataItem = objectProperty(line, "DataItem");
    const std::string key =
        dataItem ? textProperty(dataItem, "DataItemName") : textProperty(line, "StoredKey");
    lines.emplace_back(key, isTrue(runtime));
  }
  return askedLines(lines);
}

std::string askGroupText(const std::vector<AskedLine>& lines, const std::vector<std::string>& answers,
                         bool promptForValues) {
  // A scratch set of names of its own, so that no other value beginning with "ask" joins the group.
  rt::Names scratch;
  if (!lines.empty()) {
    rt::Array& values = scratch.dimension("askValues", lines.size());
    rt::Array& keys = scratch.dimension("askKeys", lines.size(), 2);
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::string answer = i < answers.size() ? answers[i] : std::string();
      // Only the test for blank is made on the trimmed text; an answer with content is saved with
      // its own blanks.
      values.at(i + 1) =
          rt::Value::text(rt::chars::trim(answer).empty() ? std::string(kDefaultAnswer) : answer);
      keys.at(i + 1, 1) = rt::Value::text(lines[i].key);
      keys.at(i + 1, 2) = rt::Value::number(lines[i].place);
    }
  }
  scratch.assign("askDefaults", rt::Value::logical(promptForValues));
  return scratch.saveGroup("ask*");
}

AskAnswers readAskGroup(std::string_view text) {
  AskAnswers out;
  if (rt::chars::trim(text).empty()) return out;
  rt::Names scratch;
  try {
    scratch.restoreGroup(text);
  } catch (const rt::Error&) {
    return out;  // damaged answers read as none
  }
  const rt::Variable* values = scratch.find("askValues");
  const rt::Variable* defaults = scratch.find("askDefaults");
  // A group that restores but holds neither name still reads as no answers, with stored left
  // false.
  if (!values && !defaults) return out;
  out.stored = true;
  if (values && values->isArray())
    for (const rt::Value& e : values->array->items()) out.values.push_back(textValue(e));
  if (defaults && !defaults->isArray() && defaults->value.type() == rt::Type::Logical)
    out.defaults = defaults->value.asLogical();
  // Keys count only when there is one for every answer; otherwise the group is matched by position.
  if (const rt::Variable* keys = scratch.find("askKeys");
      keys && keys->isArray() && keys->array->cols() == 2 && keys->array->rows() == out.values.size()) {
    for (size_t i = 1; i <= keys->array->rows(); ++i) {
      const rt::Value& place = keys->array->at(i, 2);
      // A place that is not a number becomes 0, which matches no line because askedLines counts
      // from 1.
      out.keys.push_back({keyText(textValue(keys->array->at(i, 1))),
                          place.isNumeric() ? static_cast<int>(place.asNumber()) : 0});
    }
  }
  return out;
}

std::vector<std::optional<std::string>> answersFor(const AskAnswers& stored,
                                                   const std::vector<AskedLine>& lines) {
  std::vector<std::optional<std::string>> out(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    // Without keys the first answer goes to the first asked line, and so on; lines beyond the last
    // answer stay empty.
    if (stored.keys.empty()) {
      if (i < stored.values.size()) out[i] = stored.values[i];
      continue;
    }
    for (size_t k = 0; k < stored.keys.size(); ++k)
      if (stored.keys[k] == lines[i]) {
        // readAskGroup fills keys only when their number equals that of the answers, so k is a
        // valid index here too. A "*DEFAULT*" is handed on as plain text, which the caller has to
        // recognise.
        out[i] = stored.values[k];
        break;
      }
  }
  return out;
}

}  // namespace model
