#pragma once
// The wizard's step list (cbowizardselector), which the wizard pages of the classic editor windows carry.
// It is made by class name as cbowizardselector_rdf of vxrdfcustctrls, so that a site can replace it; a
// page goes without it while no class of that name is registered.

#include <memory>

class QWidget;

namespace editor::windows {

// The step list, or nullptr when its class is not there or would not be made.
std::unique_ptr<QWidget> makeStepSelector();

}  // namespace editor::windows
