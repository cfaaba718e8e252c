#pragma once
// Report printing of a run with its print settings. A report or label run ends in a list of report
// commands (gaoutstr); fnGenOutput plays it with the run's printer values (gcpprint, gcpsetup, gcpdriver,
// gcpdev, gnpcopies, gnpstart, gnpend, gcpscode, gcpecode) and the nine print settings gapsettings:
// page length, width, compressed, landscape, page size, left offset, top margin, bottom margin, eject.
// The settings go into the character page header of the run's layout (a working copy or a generated
// layout, never the request's own) for the time of the output and are put back afterwards.
//
// Printing goes to the platform's printers: every command of one call prints into one job (graphical
// layouts as rendered pages, character layouts as plain text with the start and end codes around it),
// with the copies and the page range; afterwards copies 1 and pages 1 to 32767 are back. A printer that
// is not installed, or that is stopped or refuses jobs, is reported and fails the run; nothing is
// printed. There is no character printer-driver program here: the driver's set-up check and installation
// are skipped; its parameters (the text array gapdparms, counted from 1) still make the start and end
// codes. Qt-free.

#include <string>
#include <vector>

#include "output/vxdorepo.h"
#include "runtime/value/array.h"

namespace run {

// The lines per page of pg_maxlpp for a page size and orientation ("P" or "L"); 0 when it has no row.
double linesPerPage(int pageSize, const std::string& orientation);

// Writes settings 1, 6, 7, 8 and 9 into the "DOS" page header of ed_frxname (a report that is not a
// cross-tab) and keeps the values it replaced in `saved`; for a cross-tab each stripe layout (the layout
// name without extension plus "A", "B", ..., one per command) gets its height. A layout without that
// header is left alone. Calling it again with the saved values puts them back.
void fnModRptSets(const rt::Array& settings, rt::Array& saved, size_t stripes = 1);

// The printer-style values (g_vxfont, g_vxtmargin, g_vxfontsize, g_vxleading, g_vxcpi, g_vxorientation,
// g_vxpgsize) for the settings.
void fnChgPrnStyle(const rt::Array& settings, bool minimal);

// The printer driver's document start and end codes from its parameters (gapdparms).
std::string fnPDDocSt(double height, double width);
std::string fnPDDocEnd();

// The printer set-up step of a run: the print preparation for a character layout. True when printing
// may go on.
bool fnSetPrnEnv();

// The device command of an installed device (pg_prntdev, exact name), or empty; with an empty name the
// user picks a device first.
std::string fnGetPrnDev(const std::string& device);
// Makes the printer of a device command current; true when that printer takes jobs now.
bool fnSetPrinter(const std::string& deviceCommand);

// Plays the commands for `destination` ("Printer", or a screen or file destination). False fails the run.
bool fnGenOutput(const std::string& destination, const output::CommandList& commands, std::string& setup,
                 const std::string& driver, const std::string& device, int& copies, int& firstPage,
                 int& lastPage, rt::Array& settings, bool minimal);

// fnGenOutput with the run's printer values and settings; for "Screen" the character viewer follows when
// one is registered. The answer also goes into ret_val.
bool fnSetOutput(const std::string& destination, const output::CommandList& commands, bool minimal = false);

}  // namespace run
