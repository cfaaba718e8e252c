#pragma once
// ui::showModal: the one way a form of the program is shown modally.
//
// Under the Qt host the form runs over the main screen and the call returns when it is closed. Under the
// scripted host (unattended runs, tests) nobody is there to close it: the form is opened without being put
// on a screen, recorded in the host's record (its caption and the texts of its controls), and closed as by
// its close box, unless a step was queued for it, which then works the form as a person would (it may
// press OK; a form the step leaves open is closed as by its close box). So a run without a screen never
// waits on a window.

#include <QDialog>
#include <functional>

namespace ui {

// The dialog's result: QDialog::Accepted or QDialog::Rejected.
int showModal(QDialog& form);

// A step for the next form shown under the scripted host; steps are taken one per form, in order.
void queueFormStep(std::function<void(QDialog& form)> step);
size_t pendingFormSteps();

// The texts of a form's controls as the scripted host records them, one a line.
std::string formTexts(const QWidget& form);

}  // namespace ui
