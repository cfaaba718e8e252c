#pragma once
// Opening the data item dialog of the live design ("frmitemeditquick_rdf") from a Workbench panel or a
// preview band: over the caller's window, beside the control it was opened from (kept on the screen), and
// known to the design window while it is open. The dialog is modal: the opener goes on once it has
// closed. A replacement that is no dialog is shown and left open. Should its class be missing, the user
// is told that it is not available.

#include <QPoint>
#include <QSize>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/value/value.h"
#include "workbench/itemedit.h"

class QWidget;

namespace model {
class crqstitem;
class orequest;
}  // namespace model

namespace workbench {

class ItemDialog;
class PanelHost;

// Where a dialog opens: at a screen point, or beside the control that called it (by its kind).
struct Beside {
  Beside(const QPoint& point) : at(point) {}  // NOLINT: a point converts
  Beside(const QWidget* control, CallerKind how) : caller(control), kind(how) {}
  QPoint at;
  const QWidget* caller = nullptr;
  CallerKind kind = CallerKind::Control;
};

// Opens the dialog with its creation arguments (the item or its name, the application object, whether
// it creates the item) for the request being edited. The dialog while it stays open; nullptr when none
// opened or the modal dialog has closed again.
ItemDialog* openItemDialog(const std::vector<rt::Value>& args, QWidget* caller, PanelHost* host,
                           const Beside& beside, const std::shared_ptr<model::orequest>& request = nullptr);

// A new data item of the application's dictionary, not yet saved, and the dialog opened on it in its
// creating mode; `made` hears of the item before the dialog opens.
struct NewItemDialog {
  ItemDialog* dialog = nullptr;
  rt::ObjectRef item;
};
NewItemDialog createDataItem(const std::shared_ptr<model::orequest>& request, QWidget* caller, PanelHost* host,
                             const Beside& beside, const std::function<void(const rt::ObjectRef& item)>& made = {});

// Opens the item appearance dialog ("frmitemformat_rdf") on a column of the request being edited, modal,
// beside the control it was opened from; a window that holds an open one has it loaded with the column
// instead. `writable` is off under another user's data-items lock: the dialog shows, Apply writes nothing.
void openAppearanceDialog(const std::shared_ptr<model::crqstitem>& column, const std::shared_ptr<model::orequest>& request,
                          QWidget* caller, PanelHost* host, const Beside& beside, bool writable);

// A position for a window of `size` at `wanted`, pulled back inside the screen that holds `near`.
QPoint keptOnScreen(const QPoint& wanted, const QSize& size, const QWidget* near);

}  // namespace workbench
