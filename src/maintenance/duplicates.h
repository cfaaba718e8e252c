#pragma once
// Duplicate checks of the data dictionary: the report of duplicate data item names or relationships of a
// whole table (vxisdupe), the logic of the "Duplicate Item Found" window (vxdupitem) that warns while an
// item is defined, and the rules of the prefix and suffix dialog (vxdupfix).

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"
#include "shell/forms.h"

namespace model {
class vkelinfo;
}

namespace maintenance {

// The report of the first duplicate of "Rpt_Ditem" (names) or "Rpt_Join" (relationships, either way
// round), taking the views into account; empty when there is none or the table is not one of the two.
std::string vxisdupe(std::string_view table);

// One row of the list of items found.
struct DupRow {
  std::string name, alias, expression, type, width;
};

// The state of the "Duplicate Item Found" window. The search runs over the data item collection (its
// own filter applies); the typed name and expression reach the query as values.
class DupItemForm : public shell::FormLogic {
 public:
  DupItemForm(model::vkelinfo& items, std::string name, std::string expression, std::string kind = "ALL");
  std::string className() const override { return "vxdupitem"; }

  // Whether anything was found; when not, the window does not open.
  bool found() const noexcept { return !rows_.empty(); }

  const std::string& caption() const noexcept { return caption_; }
  const std::vector<DupRow>& rows() const noexcept { return rows_; }
  int selected() const noexcept { return selected_; }  // 0-based; -1 for none
  void select(int row);
  const std::string& expressionShown() const noexcept { return txtExp_; }
  bool renameVisible() const noexcept { return renameVisible_; }  // lblRename with txtItem
  const std::string& itemText() const noexcept { return txtItem_; }
  bool copy() const noexcept { return copy_; }
  bool continueEnabled() const noexcept { return continueEnabled_; }
  const std::string& continueCaption() const noexcept { return continueCaption_; }
  char continueHotKey() const noexcept { return continueHotKey_; }
  bool checked() const noexcept { return checked_; }

  void type(std::string text);  // txtItem changed
  void setCopy(bool on);        // chkCopy ticked or cleared
  void leaveItem();             // focus left txtItem
  void pressContinue();
  void pressCancel();
  // The window's result: the name to save under, that name + "~" + the item to copy, or on Cancel the
  // name passed in ("CANCEL" when it was empty).
  const std::string& result() const noexcept { return result_; }

 private:
  std::vector<DupRow> search(const std::string& condition) const;
  bool nameExists(const std::string& name) const;
  void checkTyped();

  model::vkelinfo& items_;
  std::string name_, expression_;
  std::string caption_, txtExp_, txtItem_, result_;
  std::vector<DupRow> rows_;
  int selected_ = -1;
  bool renameVisible_ = false, copy_ = false, continueEnabled_ = true, checked_ = false;
  std::string continueCaption_ = "Continue";
  char continueHotKey_ = 'o';
};

// Opens the "Duplicate Item Found" window over the application object's data items. Nothing when no
// duplicate was found (the caller keeps its value); else the window's result (Cancel when no window can
// be shown).
std::optional<std::string> vxdupitem(const rt::ObjectRef& app, std::string_view name,
                                     std::string_view expression, std::string_view kind = "ALL");

// The prefix and suffix dialog: lcPrefix and lcSuffix (4 characters, upper case), lnUseOn (1 all fields,
// 2 duplicates only, 0 none) and gcMM ("OK" or "Cancel").
class DupFixForm : public shell::FormLogic {
 public:
  DupFixForm();  // reads lcPrefix, lcSuffix and lnUseOn
  std::string className() const override { return "vxdupfix"; }

  const std::string& prefix() const noexcept { return prefix_; }
  const std::string& suffix() const noexcept { return suffix_; }
  int useOn() const noexcept { return useOn_; }
  bool optionsEnabled() const noexcept { return !prefix_.empty() || !suffix_.empty(); }

  void typePrefix(std::string_view text);
  void typeSuffix(std::string_view text);
  // Leaving a box: false (and the focus stays) when the text is no valid field name part.
  bool leavePrefix() const;
  bool leaveSuffix() const;
  void chooseUseOn(int choice);  // 1 or 2, only while the options are enabled
  void pressOk();                // writes the caller's values and gcMM "OK"
  void pressCancel();            // gcMM "Cancel"

 private:
  void enableOptions();
  std::string prefix_, suffix_;
  int useOn_ = 2;
};

// Shows the prefix and suffix dialog; without a window it answers Cancel.
void vxdupfix();

}  // namespace maintenance
