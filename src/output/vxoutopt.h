#pragma once
// The output manager's actions on a report or label output that has been produced: print it, or open its
// layout in the designer, save the change and show the output again. The output loop and the preview's
// toolbar make a vxoutopt for each action; the character viewer (vxoutmgr.h) goes through the twin
// vxoutopt::action, which also carries the viewer's own actions. Neither keeps state: both work on the
// run's values (gcsendto, glnoreprocess, gnrptpform, glxtab, glisolated, opm_file, gafileattr, opm_frx,
// gaprtcmd, gapsettings, gafrxlist, gnxtabcol, ed_frxname, realfrx, out_ ...) that the caller set up.
//
// A text output printed unchanged is one text-print command: pg_prtcmd, the file, pg_prtparm. It is never
// a shell command: the file's bytes go to the printer as one raw job (printTextFile). Qt-free.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "output/vxdorepo.h"
#include "runtime/value/array.h"

namespace output {

// What the actions reach outside this folder or behind a dialog; tests put fakes in. The defaults: print
// preparation vxprprep, vxsavfrm, and the run's print stage FNGENOUTPUT of the function registry (without one,
// FNSETOUTPUT "Printer").
struct OutputManagerServices {
  std::function<bool(std::string& printer, std::string& setup, std::string& driver, std::string& device, int& copies,
                     int& firstPage, int& lastPage, rt::Array& settings, bool minimal, bool crossTab)>
      vxprprep;
  std::function<bool(const std::string& sendto, const std::shared_ptr<CommandList>& commands, std::string& setup,
                     const std::string& driver, const std::string& device, int copies, int firstPage, int lastPage,
                     const std::shared_ptr<rt::Array>& settings, bool minimal)>
      fngenoutput;
  // Saving an edited generated layout under a name (vxsavfrm).
  std::function<std::string(const std::string& file, const std::string& typeWord, bool temporary, int limit)> vxsavfrm;
};
OutputManagerServices& outputManagerServices();
void resetOutputManagerServices();

class vxoutopt {
 public:
  // Prints the current output; false when print preparation or the stripe generation failed.
  bool printit();
  // The prompt suffix of a printer command: " PROMPT" when the printer dialog comes first, else "".
  std::string getprompt();
  // Opens the output's layout in the designer; a changed layout is saved and the output shown again. No
  // preview command: a text output, which a re-run writes into opm_file. The print command is not used.
  void modifylayout(const std::optional<rpt::ReportCommand>& preview = std::nullopt,
                    const std::optional<rpt::ReportCommand>& print = std::nullopt);

  // The procedure of the character viewer: "PRINT", "MODIFY LAYOUT", and the viewer's own "DONE",
  // "COPY TO DISK", "SCROLL", "EDIT", "ZOOM"; "25 LINES", "43 LINES" and "50 LINES" are accepted and do
  // nothing. An open text window of the viewer is closed first; when it stays open the action is dropped.
  // Afterwards the viewer's focus moves to Close.
  static void action(std::string_view name, const std::optional<rpt::ReportCommand>& preview = std::nullopt,
                     const std::optional<rpt::ReportCommand>& print = std::nullopt);
};

// The text-print command of a text file: the file printed as it is, to `printer` (empty: the default).
rpt::ReportCommand textPrintCommand(const std::string& file, const std::string& printer = {});
// The words of the text-print command as a user reads them: pg_prtcmd, the file, pg_prtparm.
std::string textPrintDescription(const std::string& file);
// Sends the text file of a text-print command to its printer as one raw job of the file's bytes. Error:
// rt::Error when the file cannot be read; plat::PrinterError when no printer takes it.
bool printTextFile(const rpt::ReportCommand& command);

// The directory entry of a file as gafileattr holds it: name, size, date, time ("HH:MM:SS") and the
// modification time in nanoseconds; nothing when the file does not exist.
std::optional<rt::Array> fileAttributes(const std::string& file);
// Whether the file's entry now differs from gafileattr in size, date or time (or the file is gone).
bool fileChanged(const std::string& file);
// Takes the file's entry into gafileattr.
void takeFileAttributes(const std::string& file);

// The six print settings of the text renderer (_PEJECT, _LMARGIN, _RMARGIN, _PLOFFSET, _WRAP, _PLENGTH),
// set for an unchanged text print and put back when the object ends.
class TextPrintSettings {
 public:
  TextPrintSettings();
  ~TextPrintSettings();
  TextPrintSettings(const TextPrintSettings&) = delete;
  TextPrintSettings& operator=(const TextPrintSettings&) = delete;
  static constexpr const char* kNames[6] = {"_PEJECT", "_LMARGIN", "_RMARGIN", "_PLOFFSET", "_WRAP", "_PLENGTH"};

 private:
  rt::Value saved_[6];
};

}  // namespace output
