#pragma once
// The layout designer window as vxmodrpt opens it: the designer of the reports library with the reduced
// menu EditReport on its menu bar, F1 and F6 quiet, and the right mouse button quiet. Loading this file's
// library installs it as vxmodrpt's designer opener.

#include <string>
#include <vector>

#include "output/vxmodrpt.h"

namespace rpt {
class Designer;
}

namespace output {

// Replaces the designer's menu bar by EditReport. Every entry carries out the designer's command of its
// caption; an entry whose command the designer lacks stays disabled and is answered here.
std::vector<std::string> applyEditReport(rpt::Designer& designer);

// Opens the designer for vxmodrpt and waits until it closes.
void openDesigner(const DesignRequest& request);

}  // namespace output
