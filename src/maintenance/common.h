#pragma once
// Small helpers the dictionary tools share.

#include <string>
#include <string_view>

namespace maintenance {

// Remembers the selected work area and the Esc handling of a long pass and puts them back on every path.
class KeepPlace {
 public:
  KeepPlace();
  ~KeepPlace();
  KeepPlace(const KeepPlace&) = delete;
  KeepPlace& operator=(const KeepPlace&) = delete;

 private:
  int area_;
  std::string onEscape_;
};

// Whether the program runs the upgrade of its tables (the command table's action is "UPDATE").
bool upgradeRun();
// The end of a long pass: "DONE!" in a wait window that does not wait, except in an upgrade run, where the
// wait window is cleared; then the status line is reset.
void finishPass();

// Calls the application object's hidefiles or showfiles through the functions it registers
// ("VXHIDEFILES", "VXSHOWFILES"): false when there is no application object.
bool callApplication(std::string_view function);

// Whether a table's structural index file is missing (its name with .cdx in either case): the table
// opens then only without its indexes, which its re-index builds again.
bool structuralIndexMissing(std::string_view table);

}  // namespace maintenance
