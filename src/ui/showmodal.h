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
#include <QPoint>
#include <functional>

class QAction;
class QMenu;

namespace ui {

// The dialog's result: QDialog::Accepted or QDialog::Rejected.
int showModal(QDialog& form);

// A step for the next form shown under the scripted host; steps are taken one per form, in order.
void queueFormStep(std::function<void(QDialog& form)> step);
size_t pendingFormSteps();

// The one way a right-click menu of the program is run: the chosen entry, or nullptr when the menu was
// closed without a choice. Under the Qt host the menu opens at `at` and the call returns when it closes.
// Under the scripted host the menu is not put on a screen: a step queued for it chooses (it may show the
// menu and close it again), and without one nothing is chosen, so a run without a screen never waits on
// a menu.
QAction* showMenu(QMenu& menu, const QPoint& at);
void queueMenuStep(std::function<QAction*(QMenu& menu, const QPoint& at)> step);
size_t pendingMenuSteps();

// The texts of a form's controls as the scripted host records them, one a line.
std::string formTexts(const QWidget& form);

}  // namespace ui
