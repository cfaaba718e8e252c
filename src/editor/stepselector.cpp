/*
 * Makes the wizard's step list by class name, and returns nullptr when the derived or the base
 * class is not registered or when making it raises a runtime error.
 */
#include "editor/stepselector.h"

#include <QWidget>

#include "runtime/error.h"
#include "shell/newobj.h"
#include "ui/newobj.h"

namespace editor::windows {

std::unique_ptr<QWidget> makeStepSelector() {
  if (!shell::classes().findIn("cbowizardselector_rdf", "vxrdfcustctrls") ||
      !shell::classes().findIn("cbowizardselector", "vxcustctrls"))
    return nullptr;
  shell::ObjectArgs none;
  try {
    return ui::newobjAs<QWidget>("cbowizardselector_rdf", "vxrdfcustctrls", none);
  } catch (const rt::Error&) {
    return nullptr;
  }
}

}  // namespace editor::windows
