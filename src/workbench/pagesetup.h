#pragma once
// The Page Setup dialog without its window: the column spacing, the orientation, the group indent, the
// font that shrinks to fit the page, and the design window's switch that moves new items that exceed the
// page to the second line. Loaded from the request and the window; OK writes them back; nothing is
// written under another user's output lock. Rows are counted from 0; -1 is none. Qt-free; vxpagesetup
// shows it.

#include <memory>
#include <string>
#include <vector>

namespace model {
class orequest;
}

namespace workbench {

class PanelHost;

class PageSetupLogic {
 public:
  static const std::vector<std::string>& spacings();      // "1" to "10"
  static const std::vector<std::string>& orientations();  // "Portrait" (1), "Landscape" (2)
  // The spacing row nearest to a number typed into the spacing box.
  static int nearestSpacing(int typed);

  // Loads the controls from the request and from the window's second-line switch (none: off).
  void Requery(std::shared_ptr<model::orequest> request, const PanelHost* window);
  // OK: the values into the request, and the switch into the window (which sets the form set's too).
  void ApplyChanges(PanelHost* window);
  bool locked() const { return locked_; }

  int spacing = -1, orientation = -1;
  bool indent = false, autoSize = false, secondLine = false;

 private:
  std::shared_ptr<model::orequest> request_;
  bool locked_ = false;
};

}  // namespace workbench
