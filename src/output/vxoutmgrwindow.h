#pragma once
// The window of the character output viewer (vxoutmgr.h): the output window, a text view over the whole
// screen in the preference set's output font, and below it the bar of six buttons. Each button carries
// its help number in the property "vxhelpno". Ctrl+W on the bar sends "DONE"; while the text is edited
// or scrolled, Ctrl+W and Esc end that.

#include <QDialog>
#include <QEventLoop>
#include <array>
#include <string>

#include "output/vxoutmgr.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace output {

class frmvxoutmgr : public QDialog, public ViewerWindow {
 public:
  explicit frmvxoutmgr(QWidget* parent = nullptr);
  ~frmvxoutmgr() override;

  void attach(OutputViewer* viewer) override { viewer_ = viewer; }
  void showText(const std::string& file, bool editable, const OutputFont& font) override;
  bool textOpen() const override { return open_; }
  bool closeText() override;
  void closeOutput() override;
  void editText(const std::string& file, bool editable, const OutputFont& font) override;
  void setButtonsEnabled(bool enabled) override;
  void setHint(const std::string& hint) override;
  void setThirdButton(const std::string& caption) override;
  void setEditLayoutEnabled(bool enabled) override;
  void focusButton(int index) override;
  void run() override;
  void end() override;

  // Ends an edit or scroll of the text (Ctrl+W writes edits, Esc asks about them).
  void endEditing(bool keep);
  bool editing() const { return editLoop_ != nullptr; }

  QPlainTextEdit* text = nullptr;
  QLabel* hint = nullptr;
  std::array<QPushButton*, 6> buttons{};

 protected:
  void reject() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool writeText();
  OutputViewer* viewer_ = nullptr;
  std::string file_;
  bool open_ = false, editable_ = false, editLayout_ = true, ending_ = false;
  QEventLoop* editLoop_ = nullptr;
};

}  // namespace output
