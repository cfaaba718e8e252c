#pragma once
// What the customised editor pages decide, without a screen.
//
// "Email To": the request's recipients (rq_email) are typed only while the box is checked. A refresh checks
// the box whenever recipients are there and disables the text box when there are none and the box is not
// checked; unchecking keeps the text.
//
// The Group combo of the data-item page: the page module prepares every available item's list entry
// (fd_backup, data-item name first), the group of each (fd_groups, blank for none), the entries the
// available list shows (fd_avail, fd_avlcnt of them, fd_avlpos highlighted) and the selected list
// (fd_selpop); pf_lshowGroup says whether groups are shown. Choosing a group shows its items, less those
// already selected; "All" shows every item less those.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class EmailTo {
 public:
  bool checked() const { return checked_; }
  bool textEnabled() const { return enabled_; }
  // The box was checked or unchecked, by the user or by code.
  void setChecked(bool on);
  // A refresh with the recipients the text box now shows.
  void refresh(const std::string& recipients);

 private:
  bool checked_ = false;
  bool enabled_ = false;
};

class GroupCombo {
 public:
  static constexpr const char* kAll = "All";
  static constexpr size_t kGroupWidth = 50;
  // The page module's parser: a selected list entry's data-item key.
  using Parser = std::function<std::string(const std::string& entry)>;
  explicit GroupCombo(Parser parse) : parse_(std::move(parse)) {}

  // The creation: false when groups are not shown (the combo and its label are hidden). Otherwise the
  // entries are "All" and every group once, in the order they first appear, and "All" is chosen.
  bool create();
  const std::vector<std::string>& entries() const { return entries_; }
  const std::string& value() const { return value_; }

  // A group (or "All") chosen: fd_avail, fd_avlcnt and fd_avlpos are set again; returns what the available
  // list shows.
  std::vector<std::string> choose(const std::string& group);
  // The selected list received the focus: back to "All" when the combo is visible and shows a group.
  // Returns what the available list then shows, or nothing when the combo stayed as it was.
  std::optional<std::vector<std::string>> selectedListFocused(bool comboVisible);

 private:
  Parser parse_;
  std::vector<std::string> entries_;
  std::string value_;
};

}  // namespace ui
