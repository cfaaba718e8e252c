#pragma once
// vxform: the base form of every window. A modal dialog placed on the program's main window, centred when
// it opens, with a title bar that has no minimise or maximise button. Before it is first shown it runs
// its controls' creation work and refreshes them; every time it becomes active it translates itself into
// the interface language (when one other than "Original" is set), makes its help number the current one
// and gives every control the interface font `vx_FontName` when that family is installed.
//
// Keys: the tab order is the order the controls were made in, Enter presses the default button and Esc the
// button marked `cancel` (closing the form as cancelled when it has none).

#include <QDialog>
#include <functional>
#include <string>

#include "runtime/value/value.h"

namespace ui {

class vxform : public QDialog {
  Q_OBJECT
 public:
  explicit vxform(QWidget* parent = nullptr);
  ~vxform() override;

  // The work of an activation; the window system's activation calls it, and so may code that shows the
  // form without a window system.
  void activate();
  // Applies the in-request rules and shows the bound values of every control again.
  void refresh();
  // The form's name, as the help table records where a message was asked for: its object name, else its
  // class name.
  std::string formName() const;
  // Sets the caption, "\<" marking an access key as everywhere.
  void setCaption(const std::string& caption);

  rt::Value vxhelpno = rt::Value::number(0);

  // How a text of the form is put into the interface language; the program's vocabulary unless replaced.
  using Translator = std::function<std::string(const std::string& text)>;
  static void setTranslator(Translator translator);

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void translate();
  void applyInterfaceFont();
  bool initialised_ = false;
};

// The interface language when one other than "Original" is set; empty otherwise.
std::string interfaceLanguage();

}  // namespace ui
