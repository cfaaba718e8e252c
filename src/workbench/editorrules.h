#pragma once
// The request editor's rules that need no window: the first tab for the page an editing asks for, the
// captions of its two windows, where the windows open from the user's stored settings, what a redraw
// enables and how wide it draws the page, and the file names a Save As carries over. Qt-free.

#include <functional>
#include <string>
#include <string_view>

namespace workbench {

// The tab the editor opens on for the page argument ("FILTER", "DATA ITEMS", ...): compared by its
// beginning after each word is capitalised; any other page, or none, opens the tab in `pnTab`.
int firstTab(std::string_view page, int pnTab);

struct EditorCaptions {
  std::string design;     // the design preview window
  std::string workbench;  // the floating Workbench
};
// The captions as the editor opens, and as every requery sets them (the two read differently).
EditorCaptions openingCaptions(std::string_view type, std::string_view name, std::string_view description);
EditorCaptions requeryCaptions(std::string_view type, std::string_view name, std::string_view description);

struct WindowRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

// A user setting by name: its text, empty when it is not stored.
using SettingReader = std::function<std::string(std::string_view name)>;
// A stored number, read by its numeric value as the program reads one (text that is no number is 0).
int storedNumber(const std::string& text);

struct DesignPlacement {
  bool maximised = false;
  WindowRect rect;
};
// Where the design window opens: maximised when the user left it so or has no stored height, else the
// stored size kept inside the main window (`main` holds its width and height), centred when it is still
// larger, and pulled back onto the main window; `current` is the window as it was made, `minimum` its
// least size.
DesignPlacement designPlacement(const SettingReader& setting, WindowRect current, WindowRect minimum,
                                WindowRect main);
// Where the floating Workbench opens: `current` has its designed size, with its left edge at half the
// design window's width; each stored value is taken inside the main window, and a window that still
// reaches past the main window's right or bottom edge is shrunk to the room left and centred
// (`designedHeight` is the height it was designed with).
WindowRect floatingPlacement(const SettingReader& setting, WindowRect current, int designedHeight, WindowRect main);
// A window centred on the main window.
WindowRect centred(WindowRect window, WindowRect main);

// What a redraw of the design window sets.
struct RedrawState {
  bool run = false, preview = false, sql = false;
  int pageWidth = 0;  // the width the preview is drawn at
  bool fit = false;   // the items are fitted into the page width
};
RedrawState redrawState(bool hasItems, std::string_view outputType, int orientation, bool fitToPage,
                        int previousWidth, int windowWidth);

// A file name of a request saved under a new name: the old name replaced by the new one in the file's own
// name only (in any letter case), never in the folders it lies in.
std::string renamedFile(std::string_view path, std::string_view oldName, std::string_view newName);

}  // namespace workbench
