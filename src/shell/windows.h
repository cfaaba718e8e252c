#pragma once
// The named windows of the run as the shell's routines ask after them: whether one exists (the run-time
// filter prompt's hidden window ASKFILTERS, a browse window), where it stands in character rows and
// columns, and how large it is. The window layer enters a window when it opens and takes it out when it
// closes; a routine that shows a window of its own does the same.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct WindowPlace {
  std::string name;
  int row = -1;  // top row; negative: not placed yet
  int col = -1;  // left column; negative: not placed yet
  int rows = 0;  // height in rows
  int cols = 0;  // width in columns
};

// A component of the runtime: rt::current().get<OpenWindows>().
class OpenWindows {
 public:
  // The main screen in character rows and columns, within which windows are placed.
  int screenRows = 25;
  int screenCols = 80;
  // Called when a window has been placed for display (OnWndDisplay); the program may hang its own
  // procedure here, and does nothing by default.
  std::function<void(const std::string&)> onDisplay;

  // Enters a window (one of the same name, in any letter case, is replaced).
  void open(WindowPlace place);
  void close(std::string_view name);
  WindowPlace* find(std::string_view name);
  bool exists(std::string_view name) { return find(name) != nullptr; }

 private:
  std::vector<WindowPlace> windows_;
};

// Whether a window of that name is open in this run.
bool windowExists(std::string_view name);

}  // namespace shell
