#pragma once
// The toolbar customisation dialog (class vxtbrcst of vxforms, made through vxtbrcst_rdf of vxformsrdf)
// without its widgets: two choices for the request manager's toolbar buttons, their style (1 image and
// text, 2 image only) and the place of their caption (1 below the image, 2 right of it). It reads and
// writes the caller's lnbtnstyle and lnbtncappos; OK sets the caller's toolokcan to "OK", Cancel leaves
// all three as they were. The window (vxtbrcstwindow.cpp) shows the choices and hands its buttons here.

#include <string>
#include <vector>

#include "shell/forms.h"

namespace reqmgr::windows {

class ToolbarCustomizeDialog : public shell::FormLogic {
 public:
  ToolbarCustomizeDialog();  // takes the caller's two choices
  std::string className() const override { return "vxtbrcst"; }
  static constexpr const char* kCaption = "Customize Toolbar";
  // The two groups' titles and their options, in the order of their numbers ("\<" marks an access key).
  static constexpr const char* kStyleTitle = "Button style";
  static constexpr const char* kPositionTitle = "Caption position";
  static const std::vector<std::string>& styles();
  static const std::vector<std::string>& positions();

  int style() const noexcept { return style_; }
  int position() const noexcept { return position_; }
  void setStyle(int choice);
  void setPosition(int choice);
  // The caption's place means something only while the buttons show their caption.
  bool positionApplies() const noexcept { return style_ == 1; }
  void ok();
  void cancel() {}

 private:
  int style_ = 1, position_ = 1;
};

// Shows the dialog modally; false when it could not be made (no window can be shown), and the caller's
// values stay as they were.
bool showToolbarCustomize();

}  // namespace reqmgr::windows
