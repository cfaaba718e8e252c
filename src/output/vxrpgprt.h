#pragma once
// The graphical print options of the current request: which printer, paper and orientation its report or
// label layout prints with, whether it uses the default print options and whether the printer dialog is
// shown at run time. vxrpgprt prepares the working values, shows the print options window (form class
// vxrpgprt_rdf, made through the class registry with a PrintOptions object as its first argument) and
// afterwards stores the request's values or puts them back. Qt-free.

#include <string>

#include "shell/forms.h"

namespace output {

// What the print options window edits. It starts from the request's values; the window changes these
// members only, and sets `okcan` to "OK" or "Cancel" when it closes.
class PrintOptions : public shell::FormLogic {
 public:
  std::string className() const override { return "PrintOptions"; }

  bool libraries = false;  // the printer services are loaded (else the window shows the paper table's row)
  bool printers = true;    // a printer is installed (without one the services stay unloaded)
  // The request's own printer (out_wtag, out_wtag2, out_wprnam, out_worien, out_wpaper).
  std::string tag, tag2, printerName;
  int orientation = 0, paper = 0;
  bool useDefault = false;  // prt_dftpr: use the default print options (from out_wdftpr)
  bool prompt = false;      // prt_prndlg: show the printer dialog at run time (from out_prndlg)
  bool changed = false;     // prt_changed: something was changed
  std::string okcan = "Cancel";
};

// Shows the print options of the current request. Returns the window's changed flag after OK (and sets
// `changed` to it); false after Cancel, when no default printer exists, or without the printer services,
// and then nothing of the request changes.
bool vxrpgprt(bool& changed);

}  // namespace output
