// The windows the output step of a run shows: the results list and the cross-tab browser of the output
// folder, given to the step when the program is loaded.

#include "output/vxlistwindow.h"
#include "run/outputstep.h"

namespace run {
namespace {

const bool registered = [] {
  installListWindows([](const output::ListArguments& a) { output::showList(a); }, [] { output::vxxtbbrow(); });
  return true;
}();

}  // namespace
}  // namespace run
