#pragma once
// The layout of a report or label request as the Output tab's layout panel works on it, without a window:
// the text the panel shows, which of its buttons show and can be used, and the three operations. Editing
// brings the current request values (out_, fld_) in line with the request object, saves the request and
// opens the layout in the designer: a custom layout in place, or one generated from the style template
// into a file of its own in the output folder, which becomes the request's custom layout when the user
// changed it and is deleted otherwise. Auto-Format drops the custom layout; Choose picks another file.
// An old layout file is deleted only after the user agreed, only when it lies in the layout folder and no
// other request names it; otherwise the request just stops using it and the status line says why.
// Qt-free: the generators, the designer and the keeping of a generated layout are replaceable steps
// (tests put recording ones in), the floating Workbench is reached through two callbacks.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace model {
class orequest;
}

namespace workbench {

// "< Auto Format from Template >" for an empty name, else "Custom Layout: " and the name in this
// platform's path form.
std::string Dsp_frx(std::string_view file);

// The layout of an output type: a report layout (FRX with FRT) for "Report..." types, else a label
// layout (LBX with LBT).
struct LayoutKind {
  std::string ext, companion;
  bool report = true;
};
LayoutKind layoutKindOf(std::string_view outputType);

// The panel's buttons for a request: Edit... shows with the right ModifyReportLayout, Choose... and
// Auto-Format... with ChooseAlternateLayouts; they can be used for a main output type "Report" or one
// beginning with "Label", and never under another user's output lock.
struct LayoutButtons {
  bool editShown = true, chooseShown = true, enabled = false;
};
LayoutButtons layoutButtons(const model::orequest& request);

// The printer entry the layout routines expect for the current printer value: the user's printer as
// "Default (name)" when it is installed, else "Default (Not Defined)"; an installed printer stays. And the
// value stored back for an entry: "<Default Printer>" for the user's printer, "" for none.
std::string printerEntry(std::string_view current);
std::string storedPrinter(std::string_view entry);

// The output values of the request as the layout routines are given them.
struct WorkingOutput {
  std::string layout, type, typeWord, detailSummary, sendTo, style;
  rt::Value fitToPage, runBeforeGen, runBeforeSQL, runAfterSQL, runAfterOutput;
  rt::Value file, filterPlacement, askHeader, filterDisplay, sql, repeat, lines, columnSpacing, label;
  std::string printer;          // the printer entry
  bool characterStyle = false;  // the style's row is a character style
};

class LayoutEditing {
 public:
  LayoutEditing();

  // ---- replaceable steps ----
  // The generators: a report or label layout of the current request values into `file` for the type
  // (which they may change), a cross-tab heading layout; false when they failed (no file left then).
  std::function<bool(const std::string& file, std::string& type)> generateReport, generateLabel;
  std::function<bool(const std::string& file)> generateCrossTab;
  // The designer: true when the user changed the file.
  std::function<bool(const std::string& file)> design;
  // Keeps a changed generated layout under a lasting name: the name to store, empty when cancelled.
  std::function<std::string(const std::string& file, const std::string& typeWord)> keep;
  // The floating Workbench: whether it shows, and showing or hiding it. Unset: there is none.
  std::function<bool()> workbenchShown;
  std::function<void(bool)> showWorkbench;
  // The Output tab loaded again from the request.
  std::function<void()> requeryTab;

  // Edits the request's layout in the designer ("MODIFY" is the only mode).
  void ModifyLayout(const std::shared_ptr<model::orequest>& request, std::string_view mode = "MODIFY");
  // The working values from the request object and the current request values; false (with the error
  // "Report Style Not Found") when the request's style is not in the style table.
  bool readWorking(const model::orequest& request);
  // Copies the working values into the current request values; the change flag ed_change is set only
  // when one of them differs.
  void Load_Changes();
  WorkingOutput working;

  // "Auto-Format...": the request no longer has a custom layout; the old file goes after a Yes.
  void AutoFormat(model::orequest& request);
  // "Choose...": another layout file; false when nothing was chosen.
  bool Choose(model::orequest& request);

 private:
  // Deletes an old layout the user agreed to lose, when nothing else needs it; says why when it stays.
  void dropOldLayout(const std::string& old, const model::orequest& request);
  // A new file for a generated layout in the output folder; no existing file is ever reused.
  std::string generatedFile(const std::string& ext) const;
  bool generate(const model::orequest& request, const std::string& file);
};

}  // namespace workbench
