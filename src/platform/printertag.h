#pragma once
// Printer tags: the two texts in which a layout's header record (its `tag` and `tag2`), a request, a
// preference set and a user keep a printer and its settings. The destination tag says which printer, the
// device-mode tag how it prints. Both are written and read only here; everywhere else they are opaque
// texts, stored and handed back unchanged. Qt-free.
//
// The format (version 1). Each tag is lines ended by "\n" (a "\r\n" end is read too): a first line naming
// the tag and its version, then key=value lines in any order. Keys are lower case; a key this version does
// not know is skipped, so later versions can add keys. In values, "\\" stands for a backslash and "\n" for
// a line end; values are UTF-8.
//
//   Kelvane printer destination 1
//   printer=Office Laser           the printer's queue name (required)
//   port=ipp://printhost/queue     where it prints, for display only (the printer list gives it without a login)
//
//   Kelvane printer settings 1
//   paper=A4                       the printer's name for the paper; empty: its default paper
//   paper-code=9                   device-mode paper code: 0 not set, 1 to 41 (the paper table), 256 other
//   paper-width=82677              in 1/10000 inch, portrait; 0 not set
//   paper-height=116929
//   orientation=2                  0 not set, 1 portrait, 2 landscape
//   copies=2                       1 to 9999
//   duplex=none                    none, long-edge or short-edge
//   tray=Tray 2                    the paper source; empty: the printer's choice
//   color=default                  default, monochrome or color
//
// A tag that does not follow this (a foreign or cut text, a line without "=", a key given twice, a value
// out of its range) is damaged: readers throw PrinterTagError, and the printer services (printerdevmode.h)
// fall back to the default printer with a message.

#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/host/host.h"

namespace plat {

using PrinterSetup = rt::PrinterSetup;

struct PrinterTags {
  std::string destination;  // tag
  std::string deviceMode;   // tag2
  bool empty() const { return destination.empty() && deviceMode.empty(); }
  bool operator==(const PrinterTags&) const = default;
};

class PrinterTagError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The two tags of a setup.
std::string destinationTag(const PrinterSetup& setup);
std::string deviceModeTag(const PrinterSetup& setup);
PrinterTags printerTags(const PrinterSetup& setup);

// Reads a tag into `setup`, changing only what that tag carries. Throws PrinterTagError for a damaged
// tag (an empty text is damaged too: callers decide what an empty tag means).
void readDestinationTag(std::string_view tag, PrinterSetup& setup);
void readDeviceModeTag(std::string_view tag, PrinterSetup& setup);

// Both tags; throws PrinterTagError when either is damaged.
PrinterSetup readPrinterTags(const PrinterTags& tags);

}  // namespace plat
