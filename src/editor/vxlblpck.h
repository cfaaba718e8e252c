#pragma once
// The label format picker: chooses a label stock from the label format table VX_LABELS and can make it
// the preference set's default. Its window "Label Type" (windows::vxlblpck, made through vxlblpck_rdf)
// shows what LabelPicker decides; the routine is also VXLBLPCK of the function registry, for the output
// dialog and the label lines editor.
//
// The list shows the formats of the chosen number across that are of the chosen unit system or are not
// standard (Avery) stocks, on top of the table's own filter; the limit reads the values `columns` and
// `engmet` each time the list is refreshed.

#include <string>
#include <string_view>
#include <vector>

#include "shell/forms.h"

namespace rt {
class WorkArea;
}

namespace editor {

class LabelPicker : public shell::FormLogic {
 public:
  static constexpr const char* kCaption = "Label Type";
  static constexpr const char* kMakeDefault = "Make this the default label type";
  static constexpr int kListHelp = 582, kAcrossHelp = 579, kUnitsHelp = 580, kSortHelp = 581, kDefaultHelp = 654;

  // Over the table as vxlblpck prepares it; `defaultAllowed` shows the default box.
  LabelPicker(rt::WorkArea& table, bool defaultAllowed);
  std::string className() const override { return "vxlblpck"; }

  struct Row {
    std::string name, height, width;
    std::string text;  // the name filled to 25, a blank, the height and the width
  };
  // The formats the list shows, in its order.
  std::vector<Row> rows() const;
  // The highlighted row (from 0); the table stands on it.
  size_t row() const noexcept { return row_; }
  void select(size_t row);

  int across() const;         // 1 to 4
  bool millimetres() const;   // else inches
  bool byHeight() const;      // else by name, standard stocks first
  bool defaultShown() const noexcept { return defaultAllowed_; }
  bool makeDefault() const;

  // The number across, the unit system, the order: the list goes back to its first row.
  void setAcross(int n);
  void setMillimetres(bool on);
  void setByHeight(bool on);
  void setMakeDefault(bool on);
  // OK and Cancel (av_okcan).
  void ok();
  void cancel();
  // A control took the focus: its help number goes to help_textno.
  static void focused(int helpNumber);

 private:
  rt::WorkArea& table_;
  bool defaultAllowed_;
  size_t row_ = 0;
};

// The chosen format's name, starting from `name` (a name the table lacks counts as blank, and then the
// first format of the preference set's unit system is current). `noupdate` forbids making it the
// default. Cancel, or no window, answers the given name, or blank when the table lacks it.
std::string vxlblpck(std::string_view name, bool noupdate = false);

}  // namespace editor
