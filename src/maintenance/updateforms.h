#pragma once
// What the upgrade's two windows show and answer, without a screen. The File Verification window
// (class "frmupdate", modeless) stays hidden until the first progress text; the question window
// (class "vxfrmupdatemisc", made through "frmupdatemisc") asks whether rdi_misc values move to rdi_group.

#include <functional>
#include <string>
#include <vector>

#include "shell/forms.h"

namespace maintenance {

class UpdateProgress : public shell::FormLogic {
 public:
  explicit UpdateProgress(std::string setName);
  std::string className() const override { return "frmupdate"; }

  std::string caption() const { return "Kelvane! File Verification"; }
  const std::string& lblPrefUpd() const { return prefUpd_; }
  const std::string& lblPref() const { return pref_; }
  const std::string& lblMsg() const { return msg_; }
  bool visible() const { return visible_; }

  // A progress text: the window shows it (becoming visible), as does a wait window that does not wait.
  void showmessage(const std::string& text);
  // The window follows every change.
  std::function<void()> changed;

 private:
  std::string prefUpd_, pref_, msg_;
  bool visible_ = false;
};

class UpdateMisc : public shell::FormLogic {
 public:
  UpdateMisc(std::string values, std::string setName);
  std::string className() const override { return "vxfrmupdatemisc"; }

  std::string caption() const;
  // The texts above and below the values, top to bottom (the values box comes after the first).
  static const std::vector<std::string>& texts();
  const std::string& txtValues() const { return values_; }

  void yes() { lretval = true; }
  void no() { lretval = false; }
  bool lretval = false;  // false unless Yes was pressed

 private:
  std::string values_, setName_;
};

// The question through its window; No when no window can be made.
bool frmupdatemisc(const std::string& values, const std::string& setName);

}  // namespace maintenance
