#include "shell/charwin.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/vocabulary.h"
#include "shell/windows.h"

namespace shell {

namespace {

using text::trimAll;
using text::trimRight;
using text::upper;

std::string entryText(const rt::Value& v) { return v.isText() ? v.asString() : std::string(); }

// The first column of a list array.
std::vector<std::string> firstColumn(const rt::Array& list) {
  std::vector<std::string> out;
  if (list.twoDimensional())
    for (size_t r = 1; r <= list.rows(); ++r) out.push_back(entryText(list.at(r, 1)));
  else
    for (const rt::Value& v : list.items()) out.push_back(entryText(v));
  return out;
}

}  // namespace

int posbarRow(int position, int shown, int total) {
  if (total <= shown) return position;
  const int half = shown / 2;
  if (position <= half) return position;
  if (position > total - half) return position - (total - shown);
  return shown - half;
}

int vxposbar(std::string_view valueName, int shown, int total, bool& moved, int scheme) {
  (void)scheme;  // the colours of the detour; a Qt list scrolls to its row itself
  moved = false;
  return posbarRow(static_cast<int>(numberSetting(valueName, 1)), shown, total);
}

PopList::PopList(const rt::Array& list, const rt::Value& current, int top, int left, std::string title, int width,
                 int cursorRow, int screenRows)
    : title_(std::move(title)), top_(top), left_(left) {
  std::vector<std::string> items = firstColumn(list);
  const int n = static_cast<int>(items.size());
  positions_ = current.isNumeric();

  // The window: from the top row down to the screen's last row but one, or as far as the entries need.
  const int bottom = std::min(screenRows - 2, top + n + 2);
  height_ = std::max(3, bottom - top + 1);
  int listWidth = width;
  if (listWidth <= 1) {
    listWidth = 0;
    for (const std::string& s : items) listWidth = std::max(listWidth, static_cast<int>(text::charCount(trimRight(s))));
  }
  width_ = listWidth + 4;

  // The current entry: the position, or the value's place; below 2 or not in the list, the second.
  int position = 0;
  if (positions_) {
    position = static_cast<int>(current.asNumber());
  } else {
    std::string wanted(trimRight(entryText(current)));
    for (int i = 0; i < n && !position; ++i)
      if (trimRight(items[static_cast<size_t>(i)]) == wanted) position = i + 1;
  }
  const bool found = position >= 2 && position <= n;
  if (!found) position = std::min(2, std::max(n, 1));

  // The row where the cursor stood, kept inside the window, is where the current entry shows.
  const int row = cursorRow < 0 ? top + 1 : std::clamp(cursorRow, top + 1, top + height_ - 2);
  targetLine_ = row - (top + 1);
  if (found) above_ = std::max(0, targetLine_ - (position - 1));
  entries_.assign(static_cast<size_t>(above_), Entry{"", false});
  for (const std::string& s : items) entries_.push_back({s, true});
  if (found)
    while (static_cast<int>(entries_.size()) < above_ + position + (visibleRows() - targetLine_ - 1))
      entries_.push_back({"", false});
  highlight_ = above_ + position - 1;
}

int PopList::fnposbar() {
  vxhilite();
  return std::max(0, highlight_ - targetLine_);
}

void PopList::choose(int index) {
  if (index < 0 || static_cast<size_t>(index) >= entries_.size() || !entries_[static_cast<size_t>(index)].enabled) return;
  chosen_ = index;
  highlight_ = index;
}

rt::Value PopList::result() const {
  if (chosen_ < 0) return positions_ ? rt::Value::number(0) : rt::Value::text("");
  if (positions_) return rt::Value::number(chosen_ + 1 - above_);
  return rt::Value::text(entries_[static_cast<size_t>(chosen_)].text);
}

rt::Value vxpoplst(const rt::Array& list, rt::Value& current, int top, int left, std::string_view title, int width,
                   int cursorRow) {
  auto pop = std::make_shared<PopList>(list, current, top, left, std::string(title), width, cursorRow,
                                       rt::current().get<OpenWindows>().screenRows);
  if (auto form = makeForm("vxpoplst", "", pop)) form->showModal();
  current = pop->result();
  return current;
}

bool vxabrevv(rt::Value& choice, const rt::Array& choices, int row, int col, int offset, int length, bool force,
              std::string* shown) {
  std::vector<std::string> items = firstColumn(choices);
  int position = 0;
  if (choice.isText() && choice.asString() == " ") {
    for (size_t i = items.size(); i-- > 0 && !position;)
      if (trimAll(items[i]).empty()) position = static_cast<int>(i) + 1;
  } else {
    std::string wanted(trimRight(entryText(choice)));
    for (size_t i = 0; i < items.size() && !position; ++i)
      if (trimRight(items[i]) == wanted) position = static_cast<int>(i) + 1;
  }
  if (!position || force) {
    rt::Array prompts(std::max<size_t>(items.size(), 1), 0);
    for (size_t i = 0; i < items.size(); ++i) prompts.at(i + 1) = rt::Value::text(vxmemloc(items[i]));
    const int n = static_cast<int>(items.size());
    rt::Value picked = rt::Value::number(position);
    vxpoplst(prompts, picked, std::max(1, row - (n + 1) / 2), col + 2, {}, 0, row);
    position = static_cast<int>(picked.asNumber());
    if (position < 1 || position > n) return false;  // Esc
    choice = choices.twoDimensional() ? choices.at(static_cast<size_t>(position), 1) : choices.at(static_cast<size_t>(position));
  }
  if (shown) {
    std::string t = position >= 1 ? items[static_cast<size_t>(position - 1)] : std::string();
    (void)offset;  // the column beside the field is the caller's to use
    if (length == 0)
      t.clear();
    else if (length != 999)
      t = text::padRight(std::string(t.substr(0, text::byteOffsetOf(t, static_cast<size_t>(length)))),
                         static_cast<size_t>(length));
    *shown = t;
  }
  return true;
}

bool vxdeacti(std::string_view allowed) {
  (void)allowed;
  return false;
}

void OnWndDisplay(std::string_view window) {
  OpenWindows& windows = rt::current().get<OpenWindows>();
  if (windows.onDisplay) windows.onDisplay(std::string(window));
}

void vxmovwnd(std::string_view window, std::string_view placement) {
  OpenWindows& windows = rt::current().get<OpenWindows>();
  if (WindowPlace* w = windows.find(window); w && w->row < 0 && w->col < 0) {
    std::string how = upper(trimAll(placement));
    if (how == "CENTER" || (how == "PF_CTRWIND" && flagSetting("pf_ctrwind"))) {
      w->row = std::max(0, (windows.screenRows - w->rows) / 2);
      w->col = std::max(0, (windows.screenCols - w->cols) / 2);
    } else {
      w->row += 200;
      w->col += 200;
    }
  }
  OnWndDisplay(window);
}

std::vector<int> keyCodes(std::string_view keys) {
  static const std::pair<std::string_view, int> named[] = {
      {"CTRL+W", rt::key::CtrlW}, {"ESC", rt::key::Esc},   {"ENTER", rt::key::Enter}, {"DNARROW", rt::key::Down},
      {"UPARROW", rt::key::Up},   {"TAB", rt::key::Tab},   {"PGDN", rt::key::PageDown}, {"PGUP", rt::key::PageUp},
      {"DEL", rt::key::Del},      {"INS", rt::key::Ins},   {"F1", rt::key::F1}};
  std::vector<int> out;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == '{') {
      size_t close = keys.find('}', i);
      if (close != std::string_view::npos) {
        std::string name = upper(keys.substr(i + 1, close - i - 1));
        for (const auto& [n, code] : named)
          if (name == n) out.push_back(code);
        i = close;
        continue;
      }
    }
    out.push_back(static_cast<unsigned char>(keys[i]));
  }
  return out;
}

void vxmouclk(std::string_view browse, std::string_view keys, int row, int col, bool memoEditing) {
  if (memoEditing) return;
  WindowPlace* w = rt::current().get<OpenWindows>().find(browse);
  if (!w) return;
  // Only the browse's rows of data count: not its title and heading rows, not its frame.
  if (row < w->row + 3 || row >= w->row + w->rows - 1 || col <= w->col || col >= w->col + w->cols - 1) return;
  rt::Runtime& run = rt::current();
  const int64_t now = run.clock().now();
  const bool twice = run.names().exists("gnmclktime") && std::abs(row - static_cast<int>(numberSetting("gnmclkrow", -9))) <= 1 &&
                     std::abs(col - static_cast<int>(numberSetting("gnmclkcol", -9))) <= 1 &&
                     now - static_cast<int64_t>(numberSetting("gnmclktime")) <= kDoubleClickMs;
  if (twice)
    for (int code : keyCodes(keys)) run.host().pushKey(code);
  setSetting("gnmclkrow", rt::Value::number(row));
  setSetting("gnmclkcol", rt::Value::number(col));
  setSetting("gnmclktime", rt::Value::number(static_cast<double>(now)));
}

int vxlodvol(rt::Array& volumes) {
  std::vector<std::string> points;
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, point;
    if (!(fields >> device >> point)) continue;
    // Blanks and other characters of a mount point are written as octal escapes ("\040").
    std::string decoded;
    for (size_t i = 0; i < point.size(); ++i) {
      if (point[i] == '\\' && i + 3 < point.size()) {
        decoded += static_cast<char>(std::strtol(point.substr(i + 1, 3).c_str(), nullptr, 8));
        i += 3;
      } else {
        decoded += point[i];
      }
    }
    points.push_back(decoded);
  }
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  volumes = rt::Array(std::max<size_t>(points.size(), 1), 0);
  for (size_t i = 0; i < points.size(); ++i) volumes.at(i + 1) = rt::Value::text(points[i]);
  return static_cast<int>(points.size());
}

}  // namespace shell
