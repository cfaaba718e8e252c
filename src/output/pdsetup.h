#pragma once
// Printer-driver setups: the resource table VXPDSETF (one "PDSETUP" row per setup, its DATA memo a saved
// value group with the seven printer attributes and the control texts of the setup), and the printer
// driver that keeps one setup current, shows the "Printer Setup" dialog (form frmvxpdsetup over
// PdSetupForm) and fills the printer attributes g_vxattr from the current setup. Qt-free.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/array.h"
#include "shell/forms.h"

namespace output {

inline constexpr const char* kDefaultSetup = "<DEFAULT SETUP>";
inline constexpr const char* kSetupId = "PDSETUP";
inline constexpr size_t kSetupNameWidth = 24;

// What a setup's DATA holds.
struct SetupData {
  std::vector<rt::Value> attributes = std::vector<rt::Value>(7, rt::Value::logical(false));
  std::string documentStart, documentEnd, compressed, landscape;  // control texts
  std::string toMemo() const;
  static SetupData fromMemo(std::string_view memo);  // a damaged or empty memo gives the defaults
};

// The resource table named by pg_prntres (the current folder's VXPDSETF.DBF when empty), created with
// its seven fields when missing. Answers the path, or empty when it cannot be made.
std::string pdsetupFile(bool create);
// Opens it shared under `alias` in a free area (selected); false with nothing open when it cannot be.
bool openPdsetup(const std::string& alias, bool create);

// True, with `ok` set and `setup` padded to the NAME width, when a "PDSETUP" row's NAME holds `setup`
// padded to one less than that width (case-sensitive). False without a message when pg_prntres is empty
// or its file is missing.
bool fngoodpdsetup(std::string& setup, bool& ok);

// Blanks every field of the current row of `area` and marks it deleted.
void blankAndDelete(std::string_view alias);

// The "Printer Setup" dialog's working values. The dialog saves the setup under `name` on OK.
class PdSetupForm : public shell::FormLogic {
 public:
  std::string className() const override { return "PdSetupForm"; }
  static constexpr const char* kTitle = "Printer Setup";
  std::string name;         // setup name
  std::string description;  // gcprdef
  std::vector<std::string> devices;  // gaprdev
  std::string device;       // gcprdev
  bool isDefault = false;   // glprcurdef
  SetupData data;
  std::string okcan = "Cancel";
  // OK: refuses an empty name (message) and otherwise closes.
  bool ok();
};

// The printer driver's current setup.
namespace pd {
// The current setup's name (trimmed), or empty.
std::string current();
void clear();
// Makes the setup `name` current and fills g_vxattr from it. With `choose` the user chooses or edits the
// setup in the "Printer Setup" dialog, starting from `name`; saved setups become "PDSETUP" rows; the
// dialog may change gcprdef, gcprdev and glprcurdef. Cancel leaves no setup current. `second` false is
// the single-flag call (a copy of another setup just made), which changes nothing here. Answers whether a
// setup is current afterwards.
bool makeCurrent(std::string_view name, bool choose, bool second = true);
// The data of the current setup.
SetupData currentData();
}  // namespace pd

// The device names of the device list pg_prntdev, trimmed.
std::vector<std::string> deviceNames();

// g_vxattr as a fresh seven-entry array, or the stored one completed to seven entries.
rt::Array& printerAttributes();

}  // namespace output
