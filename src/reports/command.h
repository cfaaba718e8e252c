#pragma once
// Report commands: what to print (a report or label layout, or a text file printed as it is), from where
// (a layout file, or the named value that holds its name, looked up each time the command runs) and to
// which target (the preview window, a printer, a file). rpt::run plays one command; a PrintJob lets
// several commands print into one printer job. The script commands REPORT FORM and LABEL FORM build
// commands and run them through the same code. Qt-free.

#include <memory>
#include <string>

class QPrinter;

namespace rpt {

struct Document;
class PageSink;

struct ReportCommand {
  enum class Kind { Report, Label, TextPrint } kind = Kind::Report;
  std::string layout;          // a layout file (or, for TextPrint, the text file)
  std::string layoutVariable;  // or the named value that holds the file name, resolved on each run
  bool summary = false;        // reports: summary bands only
  enum class Target { Preview, Printer, File } target = Target::Preview;
  std::string file;            // File: .pdf writes PDF, .png (or a folder) PNG pages, anything else text
  bool printerPrompt = false;  // Printer: the printer dialog first
  bool previewPrintPrompt = false;  // Preview: its print action asks for the printer first
  bool consoleEcho = false;    // always off for printer and file targets
  std::string forExpr;         // only the records for which it is true
  int firstPage = 1, lastPage = 32767;
  int copies = 1;
  std::string printer;         // a printer by name; empty: the default printer
  std::string previewWindow;   // the window the preview shows in ("frmPreview"); empty: a window of its own
  bool modal = true;           // Preview: run() returns when the preview is closed
};

// The layout file a command prints: its file, or the value of its variable now.
std::string layoutFile(const ReportCommand& command);

// Whether a command prints to the printer, and whether it is a preview.
inline bool printsToPrinter(const ReportCommand& c) { return c.target == ReportCommand::Target::Printer; }
inline bool isPreview(const ReportCommand& c) { return c.target == ReportCommand::Target::Preview; }

// The pages a command makes, without sending them anywhere: the layout run over the selected work area,
// or the text file's pages. Errors: rt::Error (a missing or damaged layout, a failing expression).
Document render(const ReportCommand& command);
// The same pages handed to `sink` as they are made (a long report is never held whole).
void render(const ReportCommand& command, PageSink& sink);

// One printer job that several commands print into (the stripes of a cross-tab, the print stage of a run):
// opened once with the first command's printer settings, closed when the job ends.
class PrintJob {
 public:
  PrintJob();
  ~PrintJob();
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;
  // Prints on this printer (set up by the caller: tray, duplex, colour) instead of one of its own; the
  // job still sets the printer's name, copies and paper from the command and the document.
  void usePrinter(QPrinter* printer);
  // Prints a document into the job, opening the printer on the first call; false when the user cancelled
  // the printer dialog.
  bool print(const Document& doc, const ReportCommand& command);
  // Ends the job (also done by the destructor).
  void close();
  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// Runs a command: renders it and sends the pages to its target. With a print job, printer output goes
// into it. Answers false when the user cancelled a printer dialog, true otherwise.
bool run(const ReportCommand& command, PrintJob* job = nullptr);

// Reads the arguments of REPORT FORM / LABEL FORM (the text after the two words) into a command:
//   REPORT FORM file | (expr) | ? [SUMMARY] [FOR cond] [RANGE first [, last]] [PREVIEW [WINDOW name]
//     [IN WINDOW name] [NOWAIT]] [TO PRINTER [PROMPT] | TO FILE name] [NOCONSOLE] [HEADING text] [PLAIN]
//     [NOEJECT] [ENVIRONMENT] [NOOPTIMIZE]
//   LABEL FORM file [SAMPLE] [FOR cond] [PREVIEW] [TO PRINTER [PROMPT] | TO FILE name] [NOCONSOLE]
ReportCommand parseFormCommand(ReportCommand::Kind kind, const std::string& arguments);

}  // namespace rpt
