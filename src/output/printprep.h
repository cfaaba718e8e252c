#pragma once
// Print preparation for character output: which installed printer, setup, device and copies, and the
// page settings (lines, compressed, landscape, page size) from the request's settings and the printer's
// attributes; the "Print Settings" dialog (form frmvxprprep over PrintPreparation) when the rules ask;
// and the user's choices written back into the request row. Qt-free.

#include <array>
#include <string>
#include <string_view>

#include "runtime/value/array.h"
#include "shell/forms.h"

namespace output {

// Whether a setup is known to exist: Unknown when the resource table could not be read.
enum class SetupCheck { Good, Missing, Unknown };
SetupCheck checkSetup(std::string_view setup);

// The state of one preparation, which the dialog shows and changes.
class PrintPreparation : public shell::FormLogic {
 public:
  std::string className() const override { return "PrintPreparation"; }
  static constexpr const char* kTitle = "Print Settings";
  static constexpr const char* kSizes[5] = {"8.5 X 11", "Legal", "A4", "A3", "8.5 X 12"};
  enum Help { HelpPrinter = 242, HelpLines = 204, HelpSize = 205, HelpCopies = 200, HelpCompressed = 207,
              HelpLandscape = 206, HelpOptions = 208, HelpOk = 209, HelpCancel = 209 };

  // The settings as they came in (entries 3 and 4 as codes) and the working copy.
  rt::Array saved{9, 0}, settings{9, 0};
  std::array<rt::Value, 7> attributes{};
  std::string printer;  // the printer entry
  double lines = 66;
  int copies = 1, firstPage = 1, lastPage = 32767;
  bool compressed = false, landscape = false;
  int pageSize = 0;
  std::string driver;  // attribute 1
  int lpi = 1;
  bool canSize = false, canLandscape = false, canCompress = false;
  std::string sizes = "NNNNN";
  bool pitchFromPrinter = false, sizeFromPrinter = false, orientationFromPrinter = false, topFromPrinter = false;
  bool topRaised = false;
  int topMinimum = 0;
  bool compressedByPrinter = false, landscapeByPrinter = false;  // what preparation decided
  bool optionsRan = false;
  bool minimal = false, crossTab = false, driverless = false;
  std::string okcan = "OK";

  bool postscript() const;
  bool noPrinter() const;
  // The dialog's changes.
  void choosePrinter(const std::string& entry);
  void setPageSize(int size);
  void setLandscape(bool on);
  bool options();  // "Options...": vxpropts on the settings
  // Which controls are enabled.
  struct Enabled {
    bool printer = true, lines = false, size = false, copies = false, compressed = false, landscape = false,
         options = false, ok = false;
    std::array<bool, 5> sizes{};
  };
  Enabled enabled() const;
};

// Applies the printer's attributes to the settings that came in.
void fnsetprinterinfo(PrintPreparation& p);
// Loads the printer of `entry` (rewritten as the default entry for the default printer) and applies its
// attributes; false when no valid printer could be set up.
bool fngetprinterinfo(PrintPreparation& p, std::string& entry);
// A new printer with a setup chosen in the printer driver's dialog; true when chosen and stored.
bool fngetnewprnsetup(std::string& description, std::string& device, bool modify);

// The preparation before a character print. True when printing (or the preview) may go on.
bool vxprprep(std::string& printer, std::string& setup, std::string& driver, std::string& device, int& copies,
              int& firstPage, int& lastPage, rt::Array& settings, bool minimal, bool crossTab);

}  // namespace output
