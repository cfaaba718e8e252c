#pragma once
// Helpers of the character-style screens, which place lists and windows by rows and columns: the row of
// the current entry of a scrolling list, the pop-up pick list and the choice menu over it, the placement
// of a window defined without a position, a double click in a browse window turned into keystrokes, and
// the list of the machine's volumes. In a Qt list the list scrolls to its row itself, so the redraw
// detour of the character screens has nothing to do here.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/array.h"
#include "shell/forms.h"

namespace shell {

// The screen row (1-based within the list's window) on which the current entry of a list of `total`
// rows, `shown` of them visible, stands so that it keeps to the middle: its own row in the first half,
// its position less (total - shown) in the last half, the middle row otherwise; the position itself when
// all rows fit.
int posbarRow(int position, int shown, int total);
// The same for the list whose current position is the named value `valueName`; clears `moved`.
int vxposbar(std::string_view valueName, int shown, int total, bool& moved, int scheme = 0);

// The pop-up pick list: the entries (the first column of the array), the current one, the padding rows
// that put it on the row where the cursor stood, and the result (a value, or a position without the
// rows added above).
class PopList : public FormLogic {
 public:
  struct Entry {
    std::string text;
    bool enabled = true;  // padding rows cannot be chosen
  };
  // `current` is a position (a number) or a value; `cursorRow` the screen row where the cursor stands.
  PopList(const rt::Array& list, const rt::Value& current, int top, int left, std::string title, int width,
          int cursorRow, int screenRows = 25);
  std::string className() const override { return "vxpoplst"; }

  const std::string& title() const noexcept { return title_; }
  int top() const noexcept { return top_; }
  int left() const noexcept { return left_; }
  int height() const noexcept { return height_; }  // rows of the window
  int width() const noexcept { return width_; }    // columns of the window
  int visibleRows() const noexcept { return height_ - 2; }
  const std::vector<Entry>& entries() const noexcept { return entries_; }
  int highlighted() const noexcept { return highlight_; }  // 0-based in entries()
  int addedAbove() const noexcept { return above_; }
  bool positionMode() const noexcept { return positions_; }

  // The activation step: the first entry to show so that the current one stands on the cursor's row;
  // brings back the status message.
  int fnposbar();
  void choose(int index);  // a padding row is not taken
  void escape() { chosen_ = -1; }
  // 0 or "" after Esc; else the chosen position less the rows added above, or the chosen entry's text.
  rt::Value result() const;

 private:
  std::string title_;
  int top_, left_, height_ = 0, width_ = 0;
  int targetLine_ = 0;
  std::vector<Entry> entries_;
  int highlight_ = 0;
  int above_ = 0;
  bool positions_ = false;
  int chosen_ = -1;
};

// Shows the pop-up list (window class "vxpoplst") and leaves the pick in `current`; without a window it
// answers as Esc. Returns the same result.
rt::Value vxpoplst(const rt::Array& list, rt::Value& current, int top, int left, std::string_view title = {},
                   int width = 0, int cursorRow = -1);

// The choice menu: a choice of one blank means the last empty entry; with no current choice (or when
// forced) the translated choices pop up beside the field and the pick becomes the choice. `shown` gets
// the text to show beside the field: nothing for a length of 0, all of it for 999, else padded or cut to
// the length. False after Esc.
bool vxabrevv(rt::Value& choice, const rt::Array& choices, int row, int col, int offset = 0, int length = 999,
              bool force = false, std::string* shown = nullptr);

// The deactivation guard of modal reads: there are no character-mode windows to bring back; false.
bool vxdeacti(std::string_view allowed = {});

// Places a window that has neither row nor column yet: centred for "CENTER", or "PF_CTRWIND" while
// pf_ctrwind is on; otherwise 200 rows and columns on. Then OnWndDisplay.
void vxmovwnd(std::string_view window, std::string_view placement = {});
// The display hook of a placed window (OpenWindows::onDisplay).
void OnWndDisplay(std::string_view window);

// A click at a screen row and column in a browse window: a second click within one row and column of
// the previous one and within the double-click interval puts `keys` (KEYBOARD notation, "{CTRL+W}")
// into the host's key buffer. Clicks outside the window's inner part, or while a memo is edited, count
// for nothing. The previous click is kept in gnmclkrow, gnmclkcol and gnmclktime.
inline constexpr int64_t kDoubleClickMs = 500;
void vxmouclk(std::string_view browse, std::string_view keys, int row, int col, bool memoEditing = false);
// The key codes of a KEYBOARD text.
std::vector<int> keyCodes(std::string_view keys);

// The machine's mount points, sorted; their number.
int vxlodvol(rt::Array& volumes);

}  // namespace shell
