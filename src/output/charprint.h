#pragma once
// The print options of character output: the request's own options (vxrpcprt, the window "Printing
// Options for Reports and Labels"), the options of one print (vxpropts, the form frmvxpropts), the lines
// per page of a page size and orientation (vxpgline), and two small dialogs of the character viewer: the
// zoom size (vxptsize, form frmvxptsize) and the file name (vxputfil, form vxputfil_rdf). The windows are
// made by class name; the two of this file live in the window file beside it, the others in the folders
// that own them. A window that cannot be made answers as Cancel. Qt-free.

#include <optional>
#include <string>
#include <string_view>

#include "runtime/value/array.h"
#include "shell/forms.h"

namespace output {

// One "Default" / "Custom" choice with its number.
struct Choice {
  bool custom = false;
  int value = 0;
};

// What the request's options window edits: working values taken from the out_ values.
class RequestCharPrint : public shell::FormLogic {
 public:
  std::string className() const override { return "RequestCharPrint"; }
  static constexpr const char* kTitle = "Printing Options for Reports and Labels";
  static constexpr const char* kMarginsKey = "Bottom + Top margin exceeds le";

  // Help numbers of the controls.
  enum Help {
    HelpIndent = 140, HelpTopGroup = 495, HelpTop = 137, HelpEjectBefore = 88, HelpEjectAfter = 109,
    HelpColsGroup = 496, HelpCols = 125, HelpLinesGroup = 494, HelpLines = 122, HelpCompressed = 86,
    HelpLandscape = 87, HelpBottom = 130, HelpPrompt = 608, HelpOk = 89, HelpCancel = 420
  };

  bool ejectBefore = false, ejectAfter = false;
  int compressed = 3, landscape = 3;  // 1 on, 2 off, 3 auto
  int indent = 0, bottom = 0;
  bool prompt = false;
  Choice lines, cols, top;
  bool crossTab = false;  // the columns are shown
  bool centred = false;   // placed in the middle of the screen
  std::string okcan = "Cancel";

  // The three groups: "Default" sets 0, "Custom" the preference's proposal.
  void setLinesCustom(bool custom);
  void setColsCustom(bool custom);
  void setTopCustom(bool custom);
  // OK: refused (with the message) when the margins exceed the lines; `escape` is the last key being Esc.
  bool ok(bool escape = false);
};

// Shows the request's character print options; true on OK (the out_ values are then updated and `changed`
// is set). The printer argument is not consulted.
bool vxrpcprt(std::string_view printer, bool& changed);

// What the options of one print edit: a working copy of the nine print settings.
class PrintSettingsOptions : public shell::FormLogic {
 public:
  std::string className() const override { return "PrintSettingsOptions"; }
  enum Help { HelpEjectBefore = 197, HelpEjectAfter = 198, HelpTopGroup = 495, HelpTop = 193, HelpIndent = 195,
              HelpCols = 195, HelpOk = 199 };

  rt::Array settings{9, 0};
  bool ejectBefore = false, ejectAfter = false;
  bool colsCustom = false, topCustom = false;
  double shownLines = 0;  // the lines per page print preparation shows
  std::string okcan = "Cancel";

  int entry(size_t i) const;
  void setEntry(size_t i, int v);
  void setColsCustom(bool custom);
  void setTopCustom(bool custom);
  bool ok();
};

// Edits the settings of the print in hand (gapsettings). True on OK, when the copy replaces `settings`;
// false on Cancel, when it is untouched. `shownLines` is the lines per page print preparation shows
// (entry 1 when not given).
bool vxpropts(rt::Array& settings, bool crossTab, std::optional<double> shownLines = std::nullopt);

// Lines per page for `lines` on page size `pageSize` (1 letter ... 5), landscape or not, at lines-per-inch
// code `lpiCode` (1 six lines an inch; -1 six on a PostScript printer, else eight). Not rounded.
double vxpgline(double lines, int pageSize, bool landscape, std::optional<int> lpiCode = std::nullopt);

// The printer name of the print being prepared, which vxpgline reads: set while print preparation runs.
class PreparingPrinter {
 public:
  explicit PreparingPrinter(std::string name);
  ~PreparingPrinter();
  PreparingPrinter(const PreparingPrinter&) = delete;
  PreparingPrinter& operator=(const PreparingPrinter&) = delete;
  static const std::string* current();
  void rename(std::string name) { name_ = std::move(name); }

 private:
  std::string name_;
  const PreparingPrinter* outer_;
};

// The zoom size of the character viewer: 7, 9, 14 or 16, or 0 when cancelled.
int vxptsize(double current);
// The position (1 to 4) a size starts on.
int pointSizeChoice(double current);

// A file name in the current folder: the folder followed by the trimmed name chosen, or empty.
std::string vxputfil(std::string_view prompt, std::string_view name, std::string_view extension);

}  // namespace output
