#pragma once
// The run-time filter prompt's window (frmAskFilter) over its logic (vxaskrun.h), and the default value
// controls of a filter line: the value box aartextbox, the Yes / No / Ignore choice aarLogical and the
// Ignore box chkVXIgnore (class library VXAARCTRLS). The window is built at run time from the logic's
// rows; every member carries the name the rows give it, so adders and the OK check find it by name.

#include <functional>
#include <memory>
#include <string>

#include "editor/ask/vxaskrun.h"
#include "shell/newobj.h"
#include "ui/basecontrols.h"
#include "ui/vxform.h"

namespace editor {

namespace windows {

// The default value box of a filter line.
class aartextbox : public ui::vxtextbox {
 public:
  explicit aartextbox(QWidget* parent = nullptr);
  std::string cformtype;  // "RUNTIME" in the run-time prompt
  std::string coperator;
  double FilterLine = 0;
  // Whether F2 opens the expression editor (armed by the entry rule until the box is left).
  bool f2Armed() const { return f2_; }

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool f2_ = false;
};

// The default choice of a logical line: "Yes", "No" and, on an optional line, "Ignore".
class aarLogical : public ui::vxcombobox {
 public:
  explicit aarLogical(QWidget* parent = nullptr);
  std::string cformtype, coperator;
  double FilterLine = 0;
};

// The Ignore box of an optional line with a control of its own.
class chkVXIgnore : public ui::vxchkbox {
 public:
  explicit chkVXIgnore(QWidget* parent = nullptr);
};

class frmAskFilter : public ui::vxform {
 public:
  frmAskFilter(std::shared_ptr<AskPrompt> logic, shell::ObjectArgs& args);
  // A member by its name (lblPrompt1, txtField1, lblPrompt1rqd, cmdok, ...); nullptr when there is none.
  QWidget* member(const std::string& name) const;
  ui::vxcmdbtn* cmdok = nullptr;
  ui::vxcmdbtn* cmdcancel = nullptr;
  ui::vxlabel* cmdhelp = nullptr;
  ui::vxtextbox* lblhelp = nullptr;
  ui::vxtimer* timer = nullptr;
  AskPrompt& logic() const { return *logic_; }

  void pressOk();
  void pressCancel();
  void showHelp();

 public:
  void reject() override;

 private:
  void build();
  // Places a row's custom control through its adder; nullptr when the adder cannot place it.
  QWidget* placeCustom(const AskRow& row);
  void layoutForm();
  void refreshControls();
  std::shared_ptr<AskPrompt> logic_;
  bool helpShown_ = false;
};

}  // namespace windows
}  // namespace editor
