#pragma once
// The windows of the dialog library: each shows its shell logic class and hands every button to it.
// They are registered in the library vxforms (overwrite, vxreqfin, vxdemov1, vxmsgtxt, vxhdrlin, vxedtmsg,
// vxabouts)
// and made through their customisation classes (overwrite_rdf, ...) of vxformsrdf.

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "shell/dialogs.h"
#include "shell/prompts.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace ui {

// A row of buttons as the dialog lists them; Esc presses the one marked as the cancel button.
class FormDialog : public QDialog {
  Q_OBJECT
 public:
  explicit FormDialog(const std::string& caption);
  QPushButton* button(int index) const { return buttons_.at(static_cast<size_t>(index)); }
  size_t buttonCount() const { return buttons_.size(); }

 public slots:
  void reject() override;

 protected:
  // Adds a button whose press runs `pressed` and closes the dialog.
  QPushButton* addButton(const shell::DialogButton& b, std::function<void()> pressed);
  void finishLayout();
  // Runs `focused` whenever the control takes the focus (a status-line text of the control).
  void onFocus(QWidget* control, std::function<void()> focused);
  bool eventFilter(QObject* watched, QEvent* event) override;
  QVBoxLayout* body_;
  QHBoxLayout* row_;

 private:
  std::vector<QPushButton*> buttons_;
  QPushButton* cancel_ = nullptr;
  std::vector<std::pair<QObject*, std::function<void()>>> focusActions_;
};

class overwrite : public FormDialog {
  Q_OBJECT
 public:
  overwrite(std::shared_ptr<shell::OverwriteDialog> logic, shell::ObjectArgs& args);
  QLabel* text() const { return text_; }

 private:
  std::shared_ptr<shell::OverwriteDialog> logic_;
  QLabel* text_;
};

class vxreqfin : public FormDialog {
  Q_OBJECT
 public:
  vxreqfin(std::shared_ptr<shell::ReqFinishDialog> logic, shell::ObjectArgs& args);
  QRadioButton* option(int index) const { return options_.at(static_cast<size_t>(index)); }

 private:
  std::shared_ptr<shell::ReqFinishDialog> logic_;
  std::vector<QRadioButton*> options_;
};

class vxdemov1 : public FormDialog {
  Q_OBJECT
 public:
  vxdemov1(std::shared_ptr<shell::ViewSupportDialog> logic, shell::ObjectArgs& args);
  QPlainTextEdit* text() const { return text_; }

 private:
  std::shared_ptr<shell::ViewSupportDialog> logic_;
  QPlainTextEdit* text_;
};

class vxmsgtxt : public FormDialog {
  Q_OBJECT
 public:
  vxmsgtxt(std::shared_ptr<shell::MessageTextDialog> logic, shell::ObjectArgs& args);
  QPlainTextEdit* text() const { return text_; }

 private:
  std::shared_ptr<shell::MessageTextDialog> logic_;
  QPlainTextEdit* text_;
};

class vxhdrlin : public FormDialog {
  Q_OBJECT
 public:
  vxhdrlin(std::shared_ptr<shell::HeaderLinesDialog> logic, shell::ObjectArgs& args);
  QSpinBox* spinner() const { return spinner_; }

 private:
  std::shared_ptr<shell::HeaderLinesDialog> logic_;
  QSpinBox* spinner_;
};

class vxedtmsg : public FormDialog {
  Q_OBJECT
 public:
  vxedtmsg(std::shared_ptr<shell::EditMessageDialog> logic, shell::ObjectArgs& args);
  QLineEdit* edit() const { return edit_; }

 private:
  std::shared_ptr<shell::EditMessageDialog> logic_;
  QLineEdit* edit_;
};

// The About box: a list of panels, the chosen panel's text, the overview and the sample-data screens, and
// Close (default and Esc), the only way out.
class vxabouts : public FormDialog {
  Q_OBJECT
 public:
  vxabouts(std::shared_ptr<shell::AboutBox> logic, shell::ObjectArgs& args);
  QComboBox* panels() const { return panels_; }
  QPlainTextEdit* text() const { return text_; }

 private:
  std::shared_ptr<shell::AboutBox> logic_;
  QComboBox* panels_;
  QPlainTextEdit* text_;
};

}  // namespace ui
