#pragma once
// rpt::DesignerModel: what the layout designer does to a layout, without a window. It holds the layout,
// the selection, the grid and the undo history; every edit is one step that can be undone and redone.
// The band view of the window draws what designItems() answers and sends the mouse and the keys here.
//
// Positions are the layout's own: ten-thousandths of an inch, from the top of the first band, with the
// bar under each band counted in (an object's vpos says which band it lies in).
//
// Protected mode keeps what the layout held when it was opened: those objects, bands and report
// variables cannot be removed, bands cannot be added or removed, and the expressions that decide what
// prints (fields, print-when conditions, group expressions, variables, the data environment) cannot be
// changed. Positions, sizes, fonts, pens and captions can. An edit that is refused changes nothing and
// answers the reason, which the window shows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/document.h"
#include "reports/layout.h"

namespace rpt {

struct DesignerOptions {
  bool protectedMode = false;
  bool quietRightButton = false;  // the right mouse button shows no menu
  std::vector<std::string> disabledCommands;  // menu commands taken away, by caption ("Save As...")
  std::string caption;  // what the window's title names; empty: the layout's file name
};

// One band as the designer shows it: its record, its place and its caption.
struct DesignBand {
  size_t record = 0;  // index into Layout::records()
  int code = 0;
  double top = 0;     // where the band starts
  double height = 0;  // without its bar
  std::string caption;
};

// A file's directory entry: its size and its last-write time to the nanosecond. Two entries of one file
// differ when it was written again (also within the same second and on another day).
struct FileEntry {
  bool exists = false;
  uintmax_t size = 0;
  int64_t modifiedNs = 0;
  bool operator==(const FileEntry&) const = default;
};
FileEntry fileEntry(const std::string& path);
inline bool changed(const FileEntry& before, const FileEntry& after) { return !(before == after); }

class DesignerModel {
 public:
  enum class AlignTo { Left, Right, Top, Bottom };

  // Opens a layout file (a report for .FRX, a label for .LBX). Errors: rt::Error from Layout::open.
  static DesignerModel open(const std::string& path, const DesignerOptions& options = {});
  DesignerModel(Layout layout, std::string path, const DesignerOptions& options = {});

  const Layout& layout() const noexcept { return layout_; }
  const std::string& path() const noexcept { return path_; }
  const DesignerOptions& options() const noexcept { return options_; }
  bool isLabel() const noexcept { return layout_.kind() == Layout::Kind::Label; }
  // The platform whose records are designed: the first graphical one of the file.
  const std::string& platform() const noexcept { return platform_; }
  const LayoutRecord& record(size_t i) const { return layout_.records().at(i); }
  // Whether the record was in the layout when it was opened (and so is kept in protected mode).
  bool isProtected(size_t i) const;

  // ---- geometry ----
  std::vector<DesignBand> bands() const;
  // The band (index into bands()) an object at `vpos` lies in.
  size_t bandAt(double vpos) const;
  double totalHeight() const;  // every band with its bar
  double pageWidth() const;    // the paper's width
  // The objects drawn in the bands (text, fields, lines, boxes, pictures), in drawing order.
  std::vector<size_t> objects() const;
  // The topmost object at a point, or none.
  std::optional<size_t> objectAt(double x, double y) const;
  // The band whose bar is at `y`, or none.
  std::optional<size_t> barAt(double y) const;
  // What the band view draws: each object as the engine would draw it, fields showing their expression.
  std::vector<Item> designItems() const;

  // ---- the grid ----
  double gridStep() const;  // in layout units
  bool snap() const noexcept { return snap_; }
  void setSnap(bool on) noexcept { snap_ = on; }
  double snapped(double v) const;

  // ---- selection ----
  const std::vector<size_t>& selection() const noexcept { return selection_; }
  void select(size_t record, bool add = false);
  void toggle(size_t record);
  void selectAll();
  void selectIn(double x1, double y1, double x2, double y2, bool add = false);
  void clearSelection() { selection_.clear(); }
  // The next object after the selected one (Tab), wrapping round.
  void selectNext(bool backwards = false);

  // ---- edits: each answers "" when done, or the reason it was refused ----
  std::string moveSelection(double dx, double dy);
  std::string resizeSelection(double dw, double dh);
  // Arrow keys: one grid step (one pixel with the grid off); `resize` for Shift.
  std::string nudge(int dx, int dy, bool resize);
  std::string setBandHeight(size_t band, double height);
  std::string deleteSelection();
  void copySelection();
  std::string cutSelection();
  std::string paste();
  bool canPaste() const noexcept { return !clipboard_.empty(); }
  std::string align(AlignTo to);
  std::string bringToFront();
  std::string sendToBack();
  // Adds an object of a kind (obj::Text, Line, Box, Field, Picture) at a point and selects it.
  std::string addObject(int objtype, double x, double y, const std::string& expr = "");
  // Title and summary bands, or a group (header and footer, as the innermost group).
  std::string addBand(int code, const std::string& groupExpr = "");
  // Removes a band with its objects (a group's header takes its footer along). The page header, the
  // detail and the page footer stay.
  std::string deleteBand(size_t band);
  // Replaces a record (what the property dialogs do), after checking it.
  std::string setRecord(size_t i, const LayoutRecord& r);
  // Report variables.
  std::vector<size_t> variables() const;
  std::string addVariable(const LayoutRecord& r);
  std::string deleteVariable(size_t i);
  // The data-environment text, and changing it.
  std::string dataEnvironment() const;
  std::string setDataEnvironment(const std::string& text);
  // Page setup: orientation, left margin; for labels the columns across, label width and spacing.
  std::string setHeader(const LayoutRecord& header);
  size_t headerIndex() const;

  // Checks a record as a dialog would accept it: every expression compiles. Answers the run time's error
  // text naming what is wrong, or "".
  std::string check(const LayoutRecord& r) const;

  // ---- history ----
  bool canUndo() const noexcept { return !undo_.empty(); }
  bool canRedo() const noexcept { return !redo_.empty(); }
  void undo();
  void redo();
  // Whether the layout differs from the file as last read or saved.
  bool modified() const;

  // The pages of the layout as it stands (saved or not), run by the band engine over the selected work
  // area. Errors: rt::Error (no table open there, an expression that fails).
  Document preview() const;

  // ---- the file ----
  // Writes the layout to its file (or to `path`, which becomes its file). Errors: rt::Error.
  void save();
  void saveAs(const std::string& path);
  // Reads the file again, dropping the changes (they can be undone back).
  void revert();

 private:
  struct State {
    std::vector<LayoutRecord> records;
    std::vector<char> original;
    std::vector<size_t> selection;
  };
  State state() const;
  void restore(State s);
  // Runs an edit as one undo step: `edit` changes the layout and answers "" or why it refused; a refused
  // edit leaves everything as it was.
  template <class Fn>
  std::string step(Fn edit);
  bool designed(const LayoutRecord& r) const;
  static bool drawable(int objtype);
  void insertRecord(size_t at, LayoutRecord r, bool original = false);
  void eraseRecord(size_t at);
  // Moves every designed object at or below `from` by `dy` (a band grew or shrank).
  void shiftBelow(double from, double dy);
  std::string protectedWhy(size_t i, const char* what) const;
  std::string restack(bool front);

  Layout layout_;
  std::string path_;
  DesignerOptions options_;
  std::string platform_;
  std::vector<char> original_;  // per record: there when the layout was opened
  std::vector<size_t> selection_;
  std::vector<LayoutRecord> clipboard_;
  std::vector<State> undo_, redo_;
  std::vector<LayoutRecord> saved_;
  bool snap_ = true;
};

// The caption of a band kind ("Page Header", "Group Header 1: CUSTOMER", ...).
std::string bandCaption(int code, int group = 0, const std::string& expr = "");

}  // namespace rpt
