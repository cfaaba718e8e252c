#pragma once
// The memo window: the class "vxedttxt" of the library vxeditor. 10 rows by 60 columns of the text font,
// 5 rows below and 15 columns right of the active window's corner, or centred; it can be resized, moved,
// zoomed and closed. Closing it keeps the edit, Esc drops it.

#include <QDialog>
#include <memory>

#include "editor/textdialogs.h"

class QPlainTextEdit;

namespace editor {

class MemoWindow : public QDialog {
 public:
  explicit MemoWindow(std::shared_ptr<MemoEditor> logic);
  QPlainTextEdit* edit() const { return edit_; }
  void reject() override;  // Esc

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::shared_ptr<MemoEditor> logic_;
  QPlainTextEdit* edit_;
};

}  // namespace editor
