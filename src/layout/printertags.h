#pragma once
// The printer functions of layouts: orientation and paper names, the printable width of a paper, the
// default printer, the printer dialog, and writing a printer (a printer tag pair) into a layout's header
// record before it prints, previews or opens in the designer. The layout generator, the designer, the run
// and the print options of a request all call vxwinprn by function code.
//
// The printer services are those of the platform layer (plat::vxdefprint, vxprintdlg, ...); the tag pair
// is their opaque text. They are "loaded" while pg_loadlibs is true; a call that fails switches them off
// for the rest of the run. Without them the paper table VXPAPER, when the shell has opened it, answers
// the paper questions from its current row, turned where landscape (orientation code 2) is asked for. Sizes are in ten-thousandths of an inch. Qt-free.

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace layout {

// The function codes (the settings k_orien ... k_modprinter hold the same numbers).
inline constexpr int k_orien = 1;        // (orientation code): "Portrait", "Landscape" or "n/a"
inline constexpr int k_papername = 2;    // (paper code): the paper's name, or "Unknown"
inline constexpr int k_paperwidth = 3;   // (paper code, orientation code): printable width, -1 above 41
inline constexpr int k_stufftags = 4;    // (layout file): the printer into its header record; 7 too
inline constexpr int k_dftprinter = 5;   // (@destination tag, @device-mode tag): the default printer
inline constexpr int k_modprinter = 6;   // (@destination tag, @device-mode tag): the printer dialog
inline constexpr int k_stufftags2 = 7;

// What is taken off a paper's width for its margins.
inline constexpr int kUnprintable = 5000;

// The printer function `code`. Codes 5 and 6 write the pair back into arguments 1 and 2. Other codes
// answer false.
rt::Value vxwinprn(int code, rt::Value& arg1, rt::Value& arg2);
// The same with arguments given by value (what codes 5 and 6 write back is dropped).
rt::Value vxwinprn(int code, const rt::Value& arg1 = rt::Value(), const rt::Value& arg2 = rt::Value());

// Says that no printer is installed ("There Are no printers installed."), as the default printer's query
// does when it finds none.
void tellNoPrinters();

// The destination lines ("DRIVER", "DEVICE", "OUTPUT" at their start, case-sensitive) of a layout's
// printer properties when `keep` is true, else the other (attribute) lines; each followed by CR LF. Lines
// longer than 254 characters are taken as pieces of 254.
std::string fnDestination(std::string_view properties, bool keep);

}  // namespace layout
