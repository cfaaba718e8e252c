/*
 * Turns the request's two stored colour entries into list rows and sample colours, and writes the
 * user's picks back as decimal text. Requery must come first, since choose does nothing without a
 * request. Each pick changes the setting and its stored entry together, so panel and request agree
 * by the time windowChanged runs.
 */
#include "workbench/pdflayoutoptions.h"

#include <charconv>

#include "model/orequest.h"
#include "model/partlock.h"
#include "runtime/expr/chars.h"

namespace workbench {

const std::vector<MergeColor>& mergeColors() {
  static const std::vector<MergeColor> rows = {
      {"Default", std::nullopt},  {"White", 16777215}, {"Yellow", 65535},        {"Red", 255},
      {"Green", 65280},           {"Blue", 16711680},  {"Custom...", std::nullopt}};
  return rows;
}

// A number equal to a named colour gives that colour's row, another one in range gives the custom
// row: "255" shows as row 3, Red, and "256" as row 6 with 256 kept as its colour.
ColorSetting colorOfEntry(const std::string& storedIn) {
  const std::string stored(rt::chars::trim(storedIn));
  int number = 0;
  const auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), number);
  // Empty, or not a colour number: the form's own colour.
  if (stored.empty() || ec != std::errc() || end != stored.data() + stored.size() || number < 0 || number > 16777215)
    return {};
  for (size_t i = 1; i < mergeColors().size(); ++i)
    if (mergeColors()[i].number == number) return {static_cast<int>(i), number};
  return {kCustomColorRow, number};
}

bool PdfLayoutLogic::locked() const { return request_ && model::partLocked(*request_, "LockOutput"); }

void PdfLayoutLogic::Requery(std::shared_ptr<model::orequest> request) {
  // Without a request the former one stays, with both settings as they were.
  if (!request) return;
  request_ = std::move(request);
  background = colorOfEntry(request_->getcustomcontent(entryOf(Which::Background)));
  text = colorOfEntry(request_->getcustomcontent(entryOf(Which::Text)));
}

void PdfLayoutLogic::choose(Which which, int row, const std::function<std::optional<int>(int current)>& pick) {
  if (!request_ || locked() || row < 0 || row >= static_cast<int>(mergeColors().size())) return;
  ColorSetting& setting = which == Which::Background ? background : text;
  if (row == kDefaultColorRow) {
    setting = {};
    request_->setcustomcontent(entryOf(which), "");
  } else {
    std::optional<int> color = mergeColors()[static_cast<size_t>(row)].number;
    if (row == kCustomColorRow) {
      const int current = which == Which::Background ? sampleBack() : sampleText();
      color = pick ? pick(current) : std::nullopt;
      if (!color) return;  // cancelled: everything stays
    }
    setting = {row, *color};
    request_->setcustomcontent(entryOf(which), std::to_string(*color));
  }
  if (windowChanged) windowChanged();
}

}  // namespace workbench
