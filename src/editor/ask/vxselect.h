#pragma once
// The Data Item Values pick list (the dialog frmvxselect, shown as the form vxselect) without its screen:
// the distinct values of a data item that the in-place editor's pick-list step has put into the cursor
// _brwList, read page by page, and the value the user picks. Cancel, Esc and the close box answer empty
// text, and the caller keeps its value. The window is in frmvxselect.h.

#include <memory>
#include <string>

#include "editor/filters/filteroptions.h"  // ScreenRect
#include "shell/valuesource.h"

namespace editor {

// What kind of control calls the list: the dialog goes above a label, inside a container, and below and
// to the right of any other control.
enum class CallerKind { Label, Container, Other };

// The dialog's place (left and top, on the screen) beside its calling control, kept inside the screen:
//  - a label: left edge 10 left of the label's, bottom edge 10 above the label's top; bottom kept 20
//    within the screen;
//  - a container: left edge 10 right of the container's, top at the container's top; bottom kept 10
//    within the screen;
//  - another control: left edge 10 right of its right edge, top 50 below its bottom; bottom kept 25
//    within the screen.
// In every case the right edge is kept 10 within the screen, and the left and top edges on it.
std::pair<int, int> vxselectPlace(CallerKind kind, const ScreenRect& caller, int width, int height,
                                  int screenWidth, int screenHeight);

// Resize: the buttons sit 5 above the bottom edge, and the list fills the space from its top to 5 above
// them and to 5 from the right edge. The places of the list and the two buttons for a dialog of this size.
struct SelectLayout {
  ScreenRect list, ok, cancel;
};
SelectLayout vxselectLayout(int width, int height, const SelectLayout& designed);

class SelectLogic {
 public:
  static constexpr const char* kCaption = "Data Item Values";
  static constexpr const char* kListCursor = "_brwList";
  static constexpr int kMinHeight = 236;

  // The list of another source; by default the values of the cursor _brwList.
  explicit SelectLogic(std::shared_ptr<shell::ValueSource> list = {});

  // Init: the list's first page, its first row selected; a title that is not empty becomes the caption.
  void Init(const std::string& title);
  // OK (and a double click): the text of the row; the dialog closes.
  void ok(long row);
  // Cancel, Esc and the close box: empty text.
  void cancel();
  // Unload: the answer.
  const std::string& Unload() const noexcept { return cRetValue; }

  std::string Caption = kCaption;
  int MinHeight = kMinHeight;
  std::string cRetValue;
  long selected = -1;
  const std::shared_ptr<shell::ValueSource>& list() const noexcept { return list_; }

 private:
  std::shared_ptr<shell::ValueSource> list_;
};

}  // namespace editor
