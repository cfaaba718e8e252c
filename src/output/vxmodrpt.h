#pragma once
// Editing a request's layout in the layout designer. vxmodrpt prepares the layout and everything around
// it (the request's printer in the header, a data environment that opens and closes no tables, preview
// and sample values, the reduced menu, quiet keys), opens the designer modally and afterwards puts back
// what it changed; it answers whether the user changed the file. Qt-free: the designer itself is reached
// through a replaceable opener (the window file beside this one installs the real one when it is loaded;
// tests install a scripted one).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace output {

// The run-time error of a character layout, which has no designer here.
inline constexpr int kInvalidDosShell = 3201;  // "Invalid Call to DOS Shell"

// What the designer is opened with.
struct DesignRequest {
  std::string file;                    // the layout file as it lies on disk
  bool label = false;                  // the label designer (.LBX), else the report designer
  bool protectedMode = false;          // the report designer's protected mode
  bool quietRightButton = true;        // the right mouse button shows nothing
  std::vector<std::string> disabled;   // menu commands taken away meanwhile ("Save As...")
  std::string caption;                 // the window title's name for the layout; empty: its file name
};
// Opens the designer and returns when it has closed.
using LayoutDesigner = std::function<void(const DesignRequest&)>;
// Installs the designer opener; returns the one it replaces. An empty opener opens nothing.
LayoutDesigner setLayoutDesigner(LayoutDesigner designer);

// The directory entry and contents of a layout and its memo file, as the change test compares them: the
// size, the full modification time (date, time and its fraction of a second) and a hash of the bytes. Any
// save counts as a change, also one within the same second that keeps the size.
struct FileSnapshot {
  bool exists = false;
  uintmax_t size = 0;
  int64_t modifiedNs = 0;
  std::array<unsigned char, 32> hash{};
  bool operator==(const FileSnapshot&) const = default;
};
struct LayoutSnapshot {
  std::string file;
  FileSnapshot layout, memo;
  bool operator==(const LayoutSnapshot&) const = default;
};
LayoutSnapshot snapshot(const std::string& file);
// Takes the second snapshot of the same file and answers whether it differs from the first.
bool changed(const LayoutSnapshot& first);

// Opens a layout in the designer: `file` (upper-cased and trimmed; ".Frx" added when it holds no "."),
// `character` for a layout that is not graphical (raises kInvalidDosShell), `noTags` to leave the
// printer tags of the layout as they are. True when the user changed the file.
bool vxmodrpt(std::string_view file, bool character = false, bool noTags = false);

// The normalised layout name of vxmodrpt: upper case, trimmed, ".Frx" when it has no dot.
std::string designerFileName(std::string_view file);

// The changes made to a data-environment property list for the edit: a 25-character list becomes the
// single Name line, AutoOpenTables and AutoCloseTables become .F., DataSource=.NULL. is added when the list
// names no data source, and unbalanced line ends get CR LF.
std::string designerDataEnvironment(std::string_view properties);

}  // namespace output
