#pragma once
// The summary column buttons without their widgets: which of the six buttons a summary request offers for
// the item selected in its Data Items tab, and what each adds. Qt-free.

#include <array>
#include <string>

#include "model/orequest.h"

namespace workbench {

// What the strip asks of the Data Items tab that holds it.
class SumButtonsTab {
 public:
  virtual ~SumButtonsTab() = default;
  // The data item name in column 3 of the available list at its current row; empty without one.
  virtual std::string selectedItem() const = 0;
  // Adds a column of the item with a calculation; true when it went on.
  virtual bool AddItem(const std::string& item, const std::string& calculation) = 0;
  // Refills the list of the request's columns.
  virtual void PopulateSelectedList() = 0;
};

// One button of the strip: its name, caption, tooltip, help number and what it passes to AddItem (the
// count passes its own item instead of the selected one).
struct SumButton {
  const char* name;
  const char* caption;
  const char* tooltip;
  int help;
  const char* calculation;
  const char* item;  // nullptr: the selected item
};
enum SumButtonIndex { kCount, kSum, kAvg, kMin, kMax, kDistinct, kSumButtons };
const std::array<SumButton, kSumButtons>& sumButtons();

// Which buttons are enabled, in the order of sumButtons(): Min and Max for a Date or Number item of the
// dictionary, Sum and Average for a Number item, "# of Values" for any selected item, and the two counts
// only while no column counts already. A request whose data items its owner locked offers none.
std::array<bool, kSumButtons> sumButtonStates(const model::orequest& request, const std::string& item);

}  // namespace workbench
