#pragma once
// The printer services the program calls with printer tags: the default printer's pair, the printer dialog
// on a pair, the device-mode queries, printing with a pair, and the character printer devices. Printers
// are those of plat::printers(). Qt-free.
//
// A pair that is empty stands for the default printer with its own settings. A pair that is damaged, or
// that names a printer not installed, is read as the default printer too, and the user is told so through
// the message service; it never stops the program.
//
// The four numbered queries are also functions of the expression language:
//   vxdefprint(@tag, @tag2), vxprintdlg(@tag, @tag2), vxqdevname(tag, 2 | 3), vxqdevmode(tag2, 7 | 8).

#include <optional>
#include <string>

#include "platform/printers.h"

namespace rpt {
struct Document;
}

namespace plat {

// The default printer's setup: its default paper, portrait, one copy. The printer is empty when no printer
// is installed.
PrinterSetup defaultSetup();

// What a pair says, with the fallbacks above.
PrinterSetup resolveTags(const PrinterTags& tags);

// Fills the pair with the default printer's; leaves both empty (and answers false) when there is none.
bool vxdefprint(std::string& destination, std::string& deviceMode);

// Results of vxprintdlg.
inline constexpr int kDialogChosen = 1;
inline constexpr int kDialogCancelled = 0;
inline constexpr int kDialogFailed = -1;      // no printer installed, or the choice names none
inline constexpr int kDialogNotOnPair = -4100;  // the pair is empty, damaged or names no installed printer

// The printer dialog through the host, started on the pair. When it is chosen the pair holds the choice;
// when it is cancelled or fails the pair is left as it was.
int vxprintdlg(std::string& destination, std::string& deviceMode);

// The device name (2) or the port (3) of a destination tag; empty for other numbers.
std::string vxqdevname(const std::string& destination, int what);
// The orientation code (7: 1 portrait, 2 landscape, 0 not set) or the paper code (8: 1 to 41, 256 a paper
// of the printer's own, 0 not set) of a device-mode tag; 0 for other numbers.
int vxqdevmode(const std::string& deviceMode, int what);

// Prints a rendered report with a pair, or a text file as plain text to a printer (empty: the default).
// Throws PrinterError.
void printDocument(const rpt::Document& document, const PrinterTags& tags, const std::string& title = "Kelvane!");
void printTextFile(const std::string& file, const std::string& printer, const JobOptions& options = {});

// The CUPS queue of a character printer device ("LPT 1" ... "COM 4", or their ports "LPT1" ... "COM4"): the
// queue of that name without its blanks and a closing colon, matched without regard to case (queue names
// hold no blanks); nothing when the machine has none.
std::optional<std::string> deviceQueue(const std::string& device);
// Sends bytes to a character printer device as they are. False, after telling the user ("The device LPT 1
// is not available on this platform." or why the printer did not take the job), when they were not sent.
bool printToDevice(const std::string& device, const std::string& bytes, const JobOptions& options = {});

}  // namespace plat
