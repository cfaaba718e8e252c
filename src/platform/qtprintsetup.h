#pragma once
// A printer setup on a QPrinter and back: what the Qt printer dialog starts from and what it answers, and
// the tray, duplex and colour of a report's print job.

#include "runtime/host/host.h"

class QPrinter;

namespace plat {

// Sets the printer's name, paper, orientation, copies, duplex, colour and tray from the setup (what the
// setup leaves unset keeps the printer's own).
void applySetup(QPrinter& printer, const rt::PrinterSetup& setup);
// The setup a printer now has (after its dialog), its paper with the table's code.
rt::PrinterSetup setupOf(const QPrinter& printer);

}  // namespace plat
