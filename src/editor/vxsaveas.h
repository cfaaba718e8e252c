#pragma once
// The Save As dialog: the name and title under which a request is stored, which parts other users may
// change, and on a Save As whether the layout is copied or shared and whether the output file follows the
// new name. What it decides lives here (Qt-free); its window (vxsaveaswindow.cpp) only shows it.

#include <array>
#include <string>
#include <vector>

#include "shell/forms.h"

namespace editor {

class SaveAsForm : public shell::FormLogic {
 public:
  // The dialog over the current request values; the two options as the save presets them (1 copy or new,
  // 2 share or same, 0 not set).
  SaveAsForm(double sv_frxopt, double sv_outopt);
  std::string className() const override { return "vxsaveas"; }

  static constexpr int kTitleHelp = 33, kListHelp = 31, kOkHelp = 34, kCancelHelp = 425;
  static constexpr std::array<int, 4> kAllowHelp = {160, 216, 215, 217};
  static constexpr std::array<const char*, 4> kAllowCaptions = {"Data items", "Sort or group breaks", "Filters",
                                                                 "Output options"};
  static constexpr size_t kTitleWidth = 75;
  static constexpr int kShownPath = 29;

  std::string caption() const;  // " Save " + the request word + " as "

  // The name box (sv_name) and the title box (sv_desc).
  const std::string& name() const noexcept { return name_; }
  void setName(const std::string& name);  // in capitals, at most the request-name width
  const std::string& title() const noexcept { return title_; }
  void setTitle(const std::string& title);
  static size_t nameWidth();

  // The request list: the request table's rows in its order and filter.
  struct Listed {
    uint32_t record = 0;
    std::string name, title;
  };
  const std::vector<Listed>& listed() const noexcept { return listed_; }
  // The list row the request table stands on, or -1 when it is past its end.
  int currentRow() const;
  bool listTakesFocus() const { return currentRow() >= 0; }

  // "Allow other users to change:" data items, sorts, filters, output options: ticked when not locked.
  bool allowed(size_t part) const { return allowed_.at(part); }
  void setAllowed(size_t part, bool ticked);  // a click: the request is changed
  bool allowEnabled() const noexcept { return allowEnabled_; }

  // The layout group (shown when the request has a layout) and the output-file group.
  bool layoutShown() const noexcept { return layoutShown_; }
  bool layoutEnabled() const noexcept { return layoutEnabled_; }
  const std::string& layoutPath() const noexcept { return layoutPath_; }
  double layoutOption() const noexcept { return frxopt_; }
  void setLayoutOption(double option);
  bool outputShown() const noexcept { return outputShown_; }
  bool outputEnabled() const noexcept { return outputEnabled_; }
  const std::string& outputPath() const noexcept { return outputPath_; }
  double outputOption() const noexcept { return outopt_; }
  void setOutputOption(double option);

  bool okEnabled() const noexcept { return okEnabled_; }

  // The name box is left (by Esc or otherwise): false when the focus stays in it.
  bool val_sv_name(bool byEsc = false);
  // A row of the list is chosen: both boxes take that request's name and title; OK is disabled.
  void val_sv_prompt(size_t row);
  // "OK" or "CANCEL": true when the dialog closes.
  bool val_sv_opt(const std::string& button);

  // After the dialog: the request table's order and row as before, ed_change when a stored request's
  // title changed, the options handed back; the name padded to its width, or empty.
  std::string finish(double& sv_frxopt, double& sv_outopt);

 private:
  void refreshList();

  std::string name_, title_, result_;
  std::string openingTitle_;
  std::vector<Listed> listed_;
  std::array<bool, 4> allowed_{}, openingLocks_{};
  bool allowEnabled_ = false;
  bool layoutShown_ = false, layoutEnabled_ = false, outputShown_ = false, outputEnabled_ = false;
  std::string layoutPath_, outputPath_;
  double frxopt_ = 0, outopt_ = 0;
  bool okEnabled_ = false;
  bool isNew_ = false;
  std::string order_;
  bool reversed_ = false;
  uint32_t record_ = 0;
  bool atEnd_ = true;
};

// Shows the dialog and answers the chosen name padded to the request-name width, or empty when the user
// cancelled (or no window can be shown). The two options go in as preset and come back as chosen. Reads
// the caller's save_as (not empty on a Save As).
std::string vxsaveas(double& sv_frxopt, double& sv_outopt);

}  // namespace editor
