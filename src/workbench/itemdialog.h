#pragma once
// Opening the data item dialog of the live design ("frmitemeditquick_rdf") from a Workbench panel or a
// preview band: as a tool window of the caller's window, beside the control it was opened from, and known
// to the design window while it is open. Until the dialog's class is registered the user is told that it
// is not available yet.

#include <QPoint>
#include <vector>

#include "runtime/value/value.h"

class QWidget;

namespace model {
class orequest;
}

namespace workbench {

class ItemDialog;
class PanelHost;

// Opens the dialog with its creation arguments (the item or its name, the application object, whether
// it creates the item). nullptr when no dialog opened.
ItemDialog* openItemDialog(const std::vector<rt::Value>& args, QWidget* caller, PanelHost* host,
                           const QPoint& beside);

// A new data item of the application's dictionary, not yet saved, and the dialog opened on it in its
// creating mode.
struct NewItemDialog {
  ItemDialog* dialog = nullptr;
  rt::ObjectRef item;
};
NewItemDialog createDataItem(const model::orequest& request, QWidget* caller, PanelHost* host,
                             const QPoint& beside);

}  // namespace workbench
