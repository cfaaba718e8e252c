#pragma once
// The form-fill panel of the Output tab without its widgets: the names of the filled forms composed of
// up to five parts, each chosen from one part list: "Form Name" (the request's name at run time),
// "None", "Choose", the request's columns and, after a separator, the dictionary items related to them
// (of a column's data group, usable in filters, not excluded from the request's view, aggregates only
// on a summary request; each once, by name). Only these entries' values are ever stored, as the
// request's custom content "FileNamePart1" to "FileNamePart5"; a part without a selection keeps its
// stored entry. The sample line shows the name a fill would give, or says that the first two parts are
// still to be chosen. Under another user's output lock nothing is written. Rows are counted from 0;
// -1 is none. Qt-free; cntoptformfill shows it.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace model {
class orequest;
}

namespace workbench {

inline constexpr int kNameParts = 5;
inline constexpr const char* kRequiredPartsMissing = "Choose the first two (required) parts of the name";

struct PartEntry {
  std::string shown;
  std::string stored;
  std::string sample;
  bool separator = false;
};

class FormFillOptionsLogic {
 public:
  // Loads the panel: SendTo "PDF", the part list afresh, each part's entry, the sample name.
  void Requery(std::shared_ptr<model::orequest> request);
  void FillDataItems();
  void ShowReqItems();
  void ShowRelatedItems();
  // The user picks an entry of a part list (part from 0); a separator picks nothing.
  void choosePart(int part, int row);
  // Stores the parts' values and rebuilds the sample; then tells the window.
  void BuildSampleFileName();
  std::string GetOutputType(const std::string& shown) const { return shown; }
  bool locked() const;

  std::vector<PartEntry> aItems;
  std::vector<std::string> AUSED;  // upper-case names already in the part list
  std::array<int, kNameParts> parts{-1, -1, -1, -1, -1};
  std::string sample;  // what the sample label shows
  std::function<void()> windowChanged;

 private:
  bool used(const std::string& name) const;
  std::shared_ptr<model::orequest> request_;
};

}  // namespace workbench
