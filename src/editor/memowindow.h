#pragma once
// The memo window: the class "vxedttxt" of the library vxeditor. 10 rows by 60 columns of the text font,
// 5 rows below and 15 columns right of the active window's corner, or centred; it can be resized, moved,
// zoomed and closed. OK and the close box keep the edit, Cancel drops it, and Esc drops it once the user
// agrees.

#include <QDialog>
#include <memory>

#include "editor/textdialogs.h"

class QDialogButtonBox;
class QPlainTextEdit;
class QPushButton;

namespace editor {

class MemoWindow : public QDialog {
 public:
  explicit MemoWindow(std::shared_ptr<MemoEditor> logic);
  QPlainTextEdit* edit() const { return edit_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }  // nullptr when read-only
  void reject() override;                                // Esc

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::shared_ptr<MemoEditor> logic_;
  QPlainTextEdit* edit_;
  QDialogButtonBox* buttons_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace editor
