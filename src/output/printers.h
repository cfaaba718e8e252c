#pragma once
// Installed printers for character printing: the table VXPRINTF (description, setup name, device and the
// stored attributes g_vxattr), the printer manager vxprnmgr with its setup
// step fnLoadSetup, the capability query vxlndcmp, the device picker vxprdevs and the printer-error retry
// vxprnerr. Qt-free; the dialogs are made by class name.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/forms.h"

namespace output {

// "Default (" + description + ")", and the no-printer entry "Default (Not Defined)".
std::string defaultEntry(std::string_view description);
std::string noPrinterEntry();
// The description of an entry: the default entry of pf_userprn gives pf_userprn; others come back trimmed.
// `wasDefault` tells which.
std::string reduceEntry(std::string_view entry, bool* wasDefault = nullptr);

// The printer list rq_ptrarry and the writes of pf_userprn are the preference set's: model::fnLoadPrnArray
// and model::upd_pref.

// Opens VXPRINTF shared when it is not open; `opened` tells whether this call opened it. False with
// "Error opening Installed Printe" when it cannot be opened.
bool openPrinters(bool& opened, bool readOnly = false);
// The row of a description (trimmed, exact), or 0; the table must be open.
uint32_t findPrinter(std::string_view description);

// The stored attributes of the current VXPRINTF row into g_vxattr (seven entries), and back.
void restoreAttributes();
void storeAttributes();

// The printer manager. `option` "New", "Modify" or "Delete" (prefix). True when the table changed.
bool vxprnmgr(std::string_view option, std::string& printer, bool& isDefault);
// The setup dialog for the manager: true when a setup is current afterwards.
bool fnLoadSetup(std::string& setup, std::string& description, std::string& device, bool& isDefault);
// Shared with print preparation: the values the setup dialog sees (gaprdev, gcprdev, gcprdef, glprcurdef,
// gcdefsetup), and a setup started from "<DEFAULT SETUP>" (made current, copied from another setup or seeded
// from VXPDSETF.MEM), with the manager's flags and messages when `manager`.
void prepareSetupDialog(const std::string& description, const std::string& device, bool isDefault);
void startFromDefaultSetup(bool manager);

// Whether the printer can print landscape and compressed, from its stored attributes.
void vxlndcmp(std::string_view printer, bool& canLandscape, bool& canCompress);

// The device picker's working values (form frmvxprdevs).
class DevicePick : public shell::FormLogic {
 public:
  std::string className() const override { return "DevicePick"; }
  std::vector<std::string> devices;
  int chosen = 0;  // index into devices
  std::string result;
  enum Help { HelpList = 190, HelpOk = 191, HelpCancel = 372 };
};
// The device chosen, or empty.
std::string vxprdevs();

// The printer-not-ready dialog's working values (form frmvxprnerr).
class PrinterNotReady : public shell::FormLogic {
 public:
  std::string className() const override { return "PrinterNotReady"; }
  std::string message;
  int fromPage = 1;
  bool retry = false;
};
// For error 125 asks whether to retry (and from which page) and runs `retry` with it; any other error goes
// to rq_error.
void vxprnerr(int error, std::string_view message, const std::function<void(int fromPage)>& retry = {});

}  // namespace output
