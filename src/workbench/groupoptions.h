#pragma once
// The Group Options dialog without its widgets. GroupHeaderLogic is its Appearance page: one box per
// header or footer option of the group's sort line, five of them ticked when their option is off, and
// four further values carried through unchanged. GroupOptionsLogic is the dialog: the group shown,
// stepping to the neighbouring group break, the pages the preference set keeps, and where the dialog
// stands. A group is the number of its sort line, from 1.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/crqstsortline.h"
#include "runtime/value/value.h"

namespace model {
class orequest;
}

namespace workbench {

class PanelHost;

// One box of the Appearance page and the sort-line option it stands for.
struct GroupBoxDef {
  const char* name;
  const char* caption;
  int help;
  model::crqstsortline::Option option;
  bool inverted;  // ticked while the option is off
  enum Part { Always, Header, Footer } part;
};

// The eleven boxes, in the page's order.
const std::array<GroupBoxDef, 11>& groupBoxes();
enum GroupBox {
  ShowHeader,
  NewPage,
  Reset,
  Reprint,
  HeaderLabel,
  HeaderLine,
  ShowFooter,
  ShowGroupName,
  ShowFooterLabel,
  FooterTopLine,
  FooterBottomLine
};

inline constexpr const char* kAppearanceHeadingBefore = "Specify what happens when the data item changes";

// The trimmed caption of a group's data item; empty when the number names no sort line.
std::string groupItemCaption(const model::orequest& request, int group);

class GroupHeaderLogic {
 public:
  std::shared_ptr<model::orequest> oRequest;
  int nGroup = 0;
  std::string heading = kAppearanceHeadingBefore;
  std::string groupNameCaption = "Show Group Value";
  std::array<bool, 11> ticked{};
  std::array<bool, 11> enabled{};
  // Carried through as read.
  rt::Value HeaderBox = rt::Value::logical(false), FooterBox = rt::Value::logical(false),
            SmartGroup = rt::Value::logical(false), ItemsPerRow = rt::Value::number(2);

  // Reads the group's options (a group of 0, or one that names no sort line, does nothing).
  void Requery(const std::shared_ptr<model::orequest>& request, int group);
  // Ticks or clears a box as the user does; nothing on a disabled box.
  void tick(GroupBox box, bool on);
  // The header boxes follow "Show Group Header", "Reset Page #" also "Start New Page"; the footer boxes
  // follow "Show Group Footer". Every box is disabled while the request's groups are locked for the user.
  void EnableBoxes();
  // Writes every box and carried value into the group's sort line; nothing while locked.
  void ApplyChanges();
  bool locked() const;
};

// Where the dialog is placed: the screen and the dialog's size, and (with a window) the Sort/Group tab
// of the window that opened it, its tab frame and page, its selected list with its rows, and its Add button.
struct GroupPlacement {
  int screenWidth = 0, screenHeight = 0;
  int dialogWidth = 0, dialogHeight = 0;
  bool window = false;
  int windowLeft = 0, windowTop = 0;
  int frameLeft = 0, frameTop = 0, frameHeight = 0, pageHeight = 0;
  int panelLeft = 0, panelTop = 0;
  int listTop = 0, listRows = 0;
  int addLeft = 0, addWidth = 0;
};
struct DialogPlace {
  int left, top;
  bool operator==(const DialogPlace&) const = default;
};
DialogPlace PositionPage(const GroupPlacement& g);

class GroupOptionsLogic {
 public:
  enum Page { Appearance = 1, Summaries = 2, GrandTotal = 3 };

  std::shared_ptr<model::orequest> oRequest;
  int nGroup = 0;
  std::string oItem;
  std::string caption = "Group Options for Request";
  PanelHost* oForm = nullptr;
  GroupHeaderLogic header;
  // Pages the preference set took away; once taken away a page stays away.
  bool removed[4] = {false, false, false, false};
  bool summariesEnabled = true;
  bool previousEnabled = false, nextEnabled = false;
  int activePage = Appearance;

  // Opens on a group: false, with nothing done, when the number names no sort line.
  bool open(const std::shared_ptr<model::orequest>& request, int group, int page = Appearance,
            PanelHost* window = nullptr);
  // Shows the group `nGroup`: the caption, the pages, the window, Previous and Next.
  void Requery();
  void ShowNextPrev();
  // Writes the Appearance page into the request and re-queries the window.
  void ApplyChanges();
  // Applies and steps to the neighbouring group break; the window is no longer re-queried afterwards.
  void previous();
  void next();
  void ok();
  void cancel();

  // The nearest group break before or after the group; 0 when there is none.
  int neighbour(int step) const;
  // The shown page nearest the one asked for.
  int shownPage(int page) const;

  // The window that opened the dialog, handed over after the opening.
  void attach(PanelHost* window);
  // Selects the group's row in the Sort/Group tabs and lights up its band in the design preview.
  void showGroup();
  // Called by Requery so that the summaries pages follow the group.
  std::function<void()> requeryPages;

 private:
  void step(int to);
  PanelHost* window_ = nullptr;  // the window that opened the dialog, kept after oForm is cleared
};

}  // namespace workbench
