#pragma once
// The guided request wizard's step list (class "cbowizardselector" of vxcustctrls, made as
// cbowizardselector_rdf of vxrdfcustctrls) and the frame every wizard page carries: the step's prompt
// lblStepDesc, its picture imgStep, the step list cboSelector, and the buttons cmdNext, cmdBack,
// cmdFinish, cmdCancel (Esc), cmdPreview and cmdHelp. The frame shows what WizardPage decides and hands
// every button and every choice of a step to it.

#include <QComboBox>
#include <functional>
#include <string>
#include <vector>

#include "editor/windows/wizard.h"
#include "ui/basecontrols.h"

class QBoxLayout;
class QDialog;

namespace editor::windows {

class cbowizardselector : public ui::vxcombobox {
  Q_OBJECT
 public:
  explicit cbowizardselector(QWidget* parent = nullptr);
  // The entries (a leading "\" shows one disabled), `position` (from 1) selected.
  void setSteps(const std::vector<std::string>& entries, int position);
};

class WizardFrame {
 public:
  // The frame's controls on `page`: prompt, picture and step list before what `body` holds, the buttons
  // after it.
  WizardFrame(QWidget& page, QBoxLayout& body, const WizardStep& step);

  ui::vxlabel* lblStepDesc;
  ui::vximage* imgStep;
  QComboBox* cboSelector;
  ui::vxcmdbtn *cmdNext, *cmdBack, *cmdFinish, *cmdCancel, *cmdPreview, *cmdHelp;
  QBoxLayout* buttonRow;  // kept last under what a page's customisation adds

  // The buttons and the step list as the rules give them.
  void show(const WizardButtons& shown, int position);
  // Every button and step choice to `steps`; `close` closes the form when an operation says so, `shown`
  // runs after an operation that leaves it open; `before` runs first (a box's check that is still due).
  void connect(WizardPage& steps, std::function<void()> close, std::function<void()> shown,
               std::function<void()> before = {});
  // Esc: the wizard's Cancel, when it is enabled.
  void escape();
  // The buttons moved back under what was added to the page after the frame.
  void keepButtonsLast(QBoxLayout& body);

 private:
  int help_;
};

}  // namespace editor::windows
