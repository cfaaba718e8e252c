/*
 * Holds the toolbar choices between reading and saving them. The constructor takes the two stored
 * settings, the setters change only the object's copies, and ok() writes them back, so a dialog
 * closed without ok() changes no setting.
 */
#include "reqmgr/vxtbrcst.h"

#include <algorithm>

#include "shell/dialogs.h"
#include "shell/values.h"

namespace reqmgr::windows {

namespace {

// Only an exact 2 gives 2; a stored 0 or 3 gives 1. The setters below clamp instead, so there 3
// becomes 2.
int choice(double stored) { return stored == 2 ? 2 : 1; }

}  // namespace

ToolbarCustomizeDialog::ToolbarCustomizeDialog()
    : style_(choice(shell::numberSetting("lnbtnstyle", 1))), position_(choice(shell::numberSetting("lnbtncappos", 1))) {}

const std::vector<std::string>& ToolbarCustomizeDialog::styles() {
  // The position in the list is the stored number less one: the first entry is style 1.
  static const std::vector<std::string> list = {"\\<Image and text", "I\\<mage only"};
  return list;
}

const std::vector<std::string>& ToolbarCustomizeDialog::positions() {
  static const std::vector<std::string> list = {"Caption \\<below the image", "Caption \\<right of the image"};
  return list;
}

void ToolbarCustomizeDialog::setStyle(int c) { style_ = std::clamp(c, 1, 2); }
void ToolbarCustomizeDialog::setPosition(int c) { position_ = std::clamp(c, 1, 2); }

void ToolbarCustomizeDialog::ok() {
  shell::setSetting("lnbtnstyle", rt::Value::number(style_), false);
  shell::setSetting("lnbtncappos", rt::Value::number(position_), false);
  shell::setSetting("toolokcan", rt::Value::text("OK"), false);
}

bool showToolbarCustomize() {
  std::shared_ptr<shell::ShellForm> form =
      shell::makeForm("vxtbrcst_rdf", shell::kFormsLibrary, std::make_shared<ToolbarCustomizeDialog>());
  if (!form) return false;
  form->showModal();
  return true;
}

}  // namespace reqmgr::windows
