#pragma once
// The layout panel of a form-fill request without its widgets: the background and text colours of the
// filled form fields, stored as colour numbers in the request's custom content "MergeBackColor" and
// "MergeTextColor" (empty: the form's own colour). Both lists hold "Default", five named colours and
// "Custom...", which asks the colour dialog; a cancelled dialog leaves the entry, the list and the
// sample as they were. A stored entry that is not a number shows "Default" and stays as it is until a
// colour is picked. Under another user's output lock nothing is written. Qt-free; cntoptpdflayout
// shows it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace model {
class orequest;
}

namespace workbench {

struct MergeColor {
  const char* caption;
  std::optional<int> number;  // none for "Default" and "Custom..."
};
// "Default", "White", "Yellow", "Red", "Green", "Blue", "Custom...".
const std::vector<MergeColor>& mergeColors();
inline constexpr int kDefaultColorRow = 0;
inline constexpr int kCustomColorRow = 6;
inline constexpr int kSampleBack = 255 + 256 * 255 + 65536 * 255, kSampleText = 0;

// One of the two lists: its row and the colour it gives the sample (none: the sample's own).
struct ColorSetting {
  int row = kDefaultColorRow;
  std::optional<int> color;
};
// The row and colour a stored entry shows.
ColorSetting colorOfEntry(const std::string& stored);

class PdfLayoutLogic {
 public:
  enum class Which { Background, Text };
  static const char* entryOf(Which which) { return which == Which::Background ? "MergeBackColor" : "MergeTextColor"; }

  void Requery(std::shared_ptr<model::orequest> request);
  // The user picks a row of a list; "Custom..." asks `pick` (the current colour; nothing on cancel).
  void choose(Which which, int row, const std::function<std::optional<int>(int current)>& pick);
  bool locked() const;

  ColorSetting background, text;
  // The sample field's colours.
  int sampleBack() const { return background.color.value_or(kSampleBack); }
  int sampleText() const { return text.color.value_or(kSampleText); }
  std::function<void()> windowChanged;

 private:
  std::shared_ptr<model::orequest> request_;
};

}  // namespace workbench
