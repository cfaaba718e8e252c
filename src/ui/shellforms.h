#pragma once
// The windows of the shell's dialogs. The shell makes each one by class name (shell::makeForm) with its
// logic object; the classes are entered in the class registry when this library is loaded. A window is
// made only when the run shows real windows (the Qt host); a run without a screen gets none, and the
// shell goes on as if the window had been closed.

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "shell/forms.h"

namespace ui {

// Whether this run shows windows: a Qt application and the Qt host.
bool showsWindows();

// A dialog handed to the shell: shown modally over the main window.
class DialogForm : public shell::ShellForm {
 public:
  explicit DialogForm(std::unique_ptr<QDialog> dialog) : dialog_(std::move(dialog)) {}
  void showModal() override;
  QDialog* dialog() const { return dialog_.get(); }

 private:
  std::unique_ptr<QDialog> dialog_;
};

// A registry factory that makes the dialog D over the logic L handed as the first argument, when the run
// shows windows. D is constructed from (std::shared_ptr<L>, shell::ObjectArgs&).
template <class D, class L>
shell::ClassFactory dialogFactory() {
  return [](shell::ObjectArgs& args) -> rt::ObjectRef {
    std::shared_ptr<L> logic = shell::formLogic<L>(args);
    if (!logic || !showsWindows()) return nullptr;
    return std::make_shared<DialogForm>(std::make_unique<D>(std::move(logic), args));
  };
}

// A caption of the program (UTF-8, with the access-key marker "\<") as a Qt text.
QString uiText(const std::string& text);

// A dialog without control box: no close button, and the window system's close does nothing.
void withoutControlBox(QDialog& dialog);

}  // namespace ui
