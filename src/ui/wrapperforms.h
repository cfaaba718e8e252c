#pragma once
// Two forms that open a workbench dialog as a form of their own, for one modal call. The dialog classes
// belong to the workbench, which registers them in the class library vxworkbench.
//
// vxoversized: the "Page Width Exceeded" dialog, made through its customisation class vxoversized_rdf
// (vxui) with the request object. Its answer is "Cancel" unless it was closed with OK; after OK it is
// "AUTOSIZE", "LANDSCAPE" and "LINE2" for each of its three choices that is checked, in that order
// (possibly empty).
//
// vxreqprops: the "Request Properties" dialog, made from the class vxreqprops itself (not its
// customisation class) with the request object and the page to open first (1 General, 2 Permissions,
// 3 Summary, 4 Sample; 1 when none or out of range); true only when the user confirmed with OK.

#include <optional>
#include <string>

#include "runtime/value/value.h"

namespace ui {

// What the "Page Width Exceeded" dialog offers; the dialog class implements it beside being a QDialog.
class OversizedChoices {
 public:
  virtual ~OversizedChoices() = default;
  virtual bool autosizeChecked() const = 0;   // autosize the font
  virtual bool landscapeChecked() const = 0;  // change to landscape
  virtual bool line2Checked() const = 0;      // put the item on the second line
};

// The answer of the dialog: "Cancel" when not closed with OK, else the words of the checked choices.
std::string oversizedAnswer(bool ok, bool autosize, bool landscape, bool line2);

std::string vxoversized(const rt::ObjectRef& request);
bool vxreqprops(const rt::ObjectRef& request, std::optional<int> page = std::nullopt);

}  // namespace ui
