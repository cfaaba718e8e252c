/*
 * Works out where a pick-list dialog goes and how its parts are sized, and keeps the text picked
 * from it. The place and the layout are plain arithmetic on the numbers given. The pick travels
 * from a value source through ok into cRetValue, which the caller reads after the dialog closes,
 * so Init comes first and ok or cancel last.
 */
#include "editor/ask/vxselect.h"

#include <algorithm>

#include "runtime/expr/chars.h"
#include "runtime/session/session.h"

namespace editor {

std::pair<int, int> vxselectPlace(CallerKind kind, const ScreenRect& caller, int width, int height,
                                  int screenWidth, int screenHeight) {
  int left = 0, top = 0, bottomMargin = 0;
  switch (kind) {
    case CallerKind::Label:
      left = caller.left - 10;
      top = caller.top - 10 - height;
      bottomMargin = 20;
      break;
    case CallerKind::Container:
      left = caller.left + 10;
      top = caller.top;
      bottomMargin = 10;
      break;
    case CallerKind::Other:
      left = caller.left + caller.width + 10;
      top = caller.top + caller.height + 50;
      bottomMargin = 25;
      break;
  }
  // The far edges are limited first and 0 last, so a dialog larger than the screen still shows its
  // top left corner. On a 1000 wide screen, a 300 wide dialog at left 800 moves to 690.
  if (left + width > screenWidth - 10) left = screenWidth - 10 - width;
  if (top + height > screenHeight - bottomMargin) top = screenHeight - bottomMargin - height;
  return {std::max(left, 0), std::max(top, 0)};
}

SelectLayout vxselectLayout(int width, int height, const SelectLayout& designed) {
  SelectLayout out = designed;
  const int buttonTop = height - 5 - designed.ok.height;
  out.ok.top = buttonTop;
  out.cancel.top = height - 5 - designed.cancel.height;
  out.list.width = std::max(width - 5 - designed.list.left, 1);
  out.list.height = std::max(std::min(out.ok.top, out.cancel.top) - 5 - designed.list.top, 1);
  return out;
}

SelectLogic::SelectLogic(std::shared_ptr<shell::ValueSource> list) : list_(std::move(list)) {}

void SelectLogic::Init(const std::string& title) {
  if (!list_ && rt::session().find(kListCursor)) list_ = shell::ValueSource::ofCursor(kListCursor);
  if (list_ && list_->count() == 0) list_->fetchMore();
  selected = list_ && list_->count() > 0 ? 0 : -1;
  if (!rt::chars::trim(title).empty()) Caption = title;
}

void SelectLogic::ok(long row) {
  // A row of -1 or one past the source's count answers empty text, just as cancel does.
  cRetValue = list_ && row >= 0 && static_cast<size_t>(row) < list_->count()
                  ? list_->text(static_cast<size_t>(row))
                  : std::string();
}

void SelectLogic::cancel() {
  cRetValue.clear();
}

}  // namespace editor
