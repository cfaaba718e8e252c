// Report commands: resolving the layout, rendering it, reading REPORT FORM / LABEL FORM arguments, and
// registering those two script commands with the run time.

#include "reports/command.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "reports/document.h"
#include "reports/engine.h"
#include "reports/layout.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/lines.h"

namespace rpt {

namespace {

using rt::script::trim;
using rt::script::upper;

// Adds an extension only where there is none: "sales" becomes "sales.frx", or "sales.lbx" for a
// label, and "sales.old" stays. An empty name stays empty so that render can still report it
// instead of looking for a file called ".frx".
std::string withDefaultExtension(std::string file, ReportCommand::Kind kind) {
  if (kind == ReportCommand::Kind::TextPrint || file.empty()) return file;
  if (std::filesystem::path(file).extension().empty()) file += kind == ReportCommand::Kind::Label ? ".lbx" : ".frx";
  return file;
}

// A text file as character pages: form feeds end pages.
Document textDocument(const std::string& path) {
  // Binary mode keeps the bytes as they are in the file, so the loop below deals with carriage
  // returns itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw rt::Error(rt::err::FileNotFound, path);
  std::string all((std::istreambuf_iterator<char>(in)), {});
  Document doc;
  doc.character = true;
  doc.pageWidth = 80, doc.pageHeight = 66;
  Page page;
  double row = 0;
  // The number is taken before the page is added, so the first page is 1. The moved-from page is
  // replaced by a new one and the row starts again at 0. For "a\nb\fc" the first page holds "a" at
  // row 0 and "b" at row 1, and the second holds "c" at row 0.
  auto endPage = [&] {
    page.number = static_cast<int>(doc.pages.size()) + 1;
    doc.pages.push_back(std::move(page));
    page = Page{};
    row = 0;
  };
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find_first_of("\n\f", start);
    std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A blank line makes no item, but the row still advances below, so the lines after it keep
    // their place.
    if (!line.empty()) {
      Item it;
      it.kind = Item::Kind::Text, it.x = 0, it.y = row, it.w = static_cast<double>(line.size()), it.h = 1, it.text = line;
      it.source = line;
      // The width is one for the whole document: it starts at 80 and grows to the longest line,
      // counted in bytes.
      doc.pageWidth = std::max(doc.pageWidth, it.w);
      page.items.push_back(std::move(it));
    }
    if (end == std::string::npos) break;
    if (all[end] == '\f') {
      if (!line.empty()) ++row;
      doc.pageHeight = std::max(doc.pageHeight, row);
      endPage();
    } else {
      ++row;
    }
    start = end + 1;
  }
  // A form feed at the very end adds no blank page after it, while an empty file still gives one
  // empty page.
  if (!page.items.empty() || doc.pages.empty()) doc.pageHeight = std::max(doc.pageHeight, row), endPage();
  return doc;
}

// A file name written plainly, in quotes or as (expression).
std::string nameArgument(const std::string& text) {
  std::string t = trim(text);
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
    // The parentheses are compiled along with the expression. Its result must be text and is
    // trimmed, whereas a quoted name below keeps the blanks inside its quotes.
    rt::Value v = rt::Expr::compile(t).eval();
    if (!v.isText()) throw rt::Error(rt::err::DataTypeMismatch);
    return trim(v.asString());
  }
  if (t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front()) return t.substr(1, t.size() - 2);
  return t;
}

int wholeArgument(const std::string& text) {
  rt::Value v = rt::Expr::compile(text).eval();
  if (!v.isNumeric()) throw rt::Error(rt::err::DataTypeMismatch);
  // The value is clamped before the cast because converting a double outside the range of int is
  // undefined. The cast drops the fraction, so 2.9 gives 2.
  return static_cast<int>(std::clamp(v.asNumber(), -1e9, 1e9));
}

}  // namespace

// A variable name takes precedence over `layout`. The value is looked up on each call, so the same
// command can print another file the next time it runs.
std::string layoutFile(const ReportCommand& command) {
  if (!command.layoutVariable.empty()) {
    const rt::Value& v = rt::current().names().value(command.layoutVariable);
    if (!v.isText()) throw rt::Error(rt::err::DataTypeMismatch);
    return withDefaultExtension(trim(v.asString()), command.kind);
  }
  return withDefaultExtension(command.layout, command.kind);
}

Document render(const ReportCommand& command) {
  DocumentSink all;
  render(command, all);
  // The document is a member of the local sink, so without the move it would be copied on return.
  return std::move(all.doc);
}

void render(const ReportCommand& command, PageSink& sink) {
  std::string file = layoutFile(command);
  if (file.empty()) throw rt::Error(rt::err::InvalidPath, file);
  // Text files leave here, before any layout is opened; textDocument raises the error for a
  // missing one itself.
  if (command.kind == ReportCommand::Kind::TextPrint) return sendPages(textDocument(file), sink);
  if (!std::filesystem::exists(file)) throw rt::Error(rt::err::FileNotFound, file);
  Layout layout = Layout::open(file);
  if (command.kind == ReportCommand::Kind::Label) layout.setKind(Layout::Kind::Label);
  RunOptions options;
  // The summary flag is dropped for labels, and the page limits below are clamped because a
  // command need not come from parseFormCommand, which checks them. A first page of 0 becomes 1.
  options.summaryOnly = command.summary && command.kind == ReportCommand::Kind::Report;
  options.forExpr = command.forExpr;
  options.firstPage = std::clamp(command.firstPage, 1, 32767);
  options.lastPage = std::clamp(command.lastPage, 1, 32767);
  // Character output is chosen only for a layout that has DOS records and none for the other three
  // platforms.
  options.character = !layout.hasPlatform("WINDOWS") && !layout.hasPlatform("UNIX") && !layout.hasPlatform("MAC") &&
                      layout.hasPlatform("DOS");
  // Long reports show their progress through the host, page by page, and stop on Esc.
  bool shown = false;
  rt::Runtime& run = rt::current();
  if (run.hasHost()) {
    // The progress display is created once five pages are reached, so a short report shows none,
    // and the percentage is held at 99 while the run goes on. Answering false tells the run to
    // stop. The captured locals outlive the call to runLayout below.
    options.progress = [&](int pages, int percent) {
      rt::Host& host = run.host();
      if (!shown && pages >= 5) host.progressCreate("Printing report", file), shown = true;
      if (shown) host.progressUpdate(std::min(99, percent), "Page " + std::to_string(pages));
      return !host.escapePressed();
    };
  }
  // Takes the progress display down on leaving the function, also when runLayout throws. It holds
  // a reference to `shown`, so it sees the value at the end and not the false it starts with.
  struct Close {
    bool& shown;
    rt::Runtime& run;
    ~Close() {
      if (shown) run.host().progressDestroy();
    }
  } close{shown, run};
  runLayout(layout, options, sink);
}

ReportCommand parseFormCommand(ReportCommand::Kind kind, const std::string& arguments) {
  ReportCommand c;
  c.kind = kind;
  // Keys that have no branch below, such as HEADING, PLAIN or SAMPLE, are recognised and leave the
  // command as it is.
  static const std::vector<std::string_view> words = {"SUMMARY", "FOR",   "RANGE",    "PREVIEW",     "TO",
                                                      "NOCONSOLE", "HEADING", "PLAIN", "NOEJECT", "ENVIRONMENT",
                                                      "NOOPTIMIZE", "SAMPLE", "WINDOW", "IN", "NOWAIT", "NODIALOG"};
  auto clauses = rt::script::splitClauses(arguments, words);
  // Remembers that a TO clause was read, so that TO wins over PREVIEW in either order: a later TO
  // overwrites the target, and a later PREVIEW is ignored.
  bool to = false;
  for (const auto& cl : clauses) {
    if (cl.key.empty()) {
      std::string name = trim(cl.text);
      if (name == "?") {
        rt::FileRequest req;
        req.title = kind == ReportCommand::Kind::Label ? "Label:" : "Report:";
        req.extensions = {kind == ReportCommand::Kind::Label ? "lbx" : "frx"};
        auto chosen = rt::current().host().getFile(req);
        // Closing the file dialog without a choice ends the command as interrupted, not as a
        // syntax error.
        if (!chosen) throw rt::Error(rt::err::Interrupted);
        c.layout = *chosen;
      } else {
        c.layout = nameArgument(name);
      }
      if (c.layout.empty()) throw rt::Error(rt::err::Syntax);
    } else if (cl.key == "SUMMARY") {
      c.summary = true;
    } else if (cl.key == "FOR") {
      if (cl.text.empty()) throw rt::Error(rt::err::Syntax);
      c.forExpr = cl.text;
    } else if (cl.key == "RANGE") {
      auto parts = rt::script::splitCommas(cl.text);
      if (parts.empty() || parts.size() > 2) throw rt::Error(rt::err::Syntax);
      c.firstPage = wholeArgument(parts[0]);
      if (parts.size() == 2) c.lastPage = wholeArgument(parts[1]);
      // Checked once both numbers are read. "RANGE 5" leaves the last page at 32767 and passes;
      // "RANGE 5, 3" is refused.
      if (c.firstPage < 1 || c.lastPage < c.firstPage || c.lastPage > 32767) throw rt::Error(rt::err::InvalidArgument);
    } else if (cl.key == "PREVIEW") {
      if (!to) c.target = ReportCommand::Target::Preview;
    } else if (cl.key == "WINDOW" || cl.key == "IN") {
      std::string w = trim(cl.text);
      // The word WINDOW may still stand at the front of the clause text and is taken off. SCREEN
      // leaves the window name empty, which means a window of the preview's own.
      if (upper(rt::script::firstWord(w)) == "WINDOW") w = rt::script::afterWord(w);
      if (!w.empty() && upper(w) != "SCREEN") c.previewWindow = nameArgument(w);
    } else if (cl.key == "NOWAIT") {
      c.modal = false;
    } else if (cl.key == "TO") {
      std::string w = upper(rt::script::firstWord(cl.text));
      std::string rest = rt::script::afterWord(cl.text);
      to = true;
      if (w == "PRINTER" || w == "PRIN" || w == "PRINT") {
        c.target = ReportCommand::Target::Printer;
        c.printerPrompt = upper(trim(rest)) == "PROMPT" || upper(trim(rest)) == "PROM";
      } else if (w == "FILE") {
        c.target = ReportCommand::Target::File;
        // ADDITIVE and ASCII after the name are accepted; a new file is always written.
        auto fileWords = rt::script::splitClauses(rest, {"ADDITIVE", "ASCII"});
        c.file = nameArgument(fileWords.empty() ? rest : fileWords[0].text);
        if (c.file.empty()) throw rt::Error(rt::err::Syntax);
      } else {
        throw rt::Error(rt::err::Syntax);
      }
    }
  }
  // The layout can be missing altogether, since the check inside the loop runs only when a clause
  // without a key is present.
  if (c.layout.empty()) throw rt::Error(rt::err::Syntax);
  return c;
}

namespace {

// The single argument is the text after the two command words. The result is true even when the
// user cancels a printer dialog; errors in the arguments leave as rt::Error.
rt::Value formCommand(ReportCommand::Kind kind, std::vector<rt::CallArg>& args) {
  ReportCommand c = parseFormCommand(kind, args.at(0).value.asString());
  run(c);
  return rt::Value::logical(true);
}

// REPORT FORM and LABEL FORM, reached by the script interpreter through their words.
rt::FunctionRegistrar formCommands{
    {"REPORT FORM", 1, 1, [](std::vector<rt::CallArg>& a) { return formCommand(ReportCommand::Kind::Report, a); }},
    {"LABEL FORM", 1, 1, [](std::vector<rt::CallArg>& a) { return formCommand(ReportCommand::Kind::Label, a); }},
};

}  // namespace

}  // namespace rpt
