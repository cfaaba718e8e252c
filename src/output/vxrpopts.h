#pragma once
// The two option dialogs of the output page, over the output dialog's working copies (the ot_ family):
// vxrpopts, "Layout Options", and vxrpspec, "Custom Processing", with its F2 handler Edit_exp and the
// entry check of its expression boxes. Each keeps the values it may change and puts them back unless the
// dialog ends with okcan "OK" (Layout Options also the three count texts fld_dispcnt, fld_lblcnt and
// fld_lbltot, which its window edits in place); a dialog that cannot be made shows nothing and changes nothing. The
// windows (vxrpopts_rdf, vxrpspec_rdf) are made by class name with the logic object below; they ask it
// which controls are enabled. Qt-free.

#include <string>
#include <string_view>

#include "shell/forms.h"

namespace output {

// What the "Layout Options" window asks.
class LayoutOptions : public shell::FormLogic {
 public:
  std::string className() const override { return "LayoutOptions"; }
  // The layout is a character layout (fngui of ot_style and ot_frx is false): one whole-number spinner.
  bool characterLayout() const;
  bool crossTab() const;
  // The summary check box's caption by request type.
  std::string summaryCaption() const;
  bool filterButtonsEnabled() const;  // fen_fltdsp
  bool fitToPageEnabled() const;      // no custom layout, no character style, not a cross-tab
  bool spacingEnabled() const;        // no custom layout
  bool repeatEnabled() const;         // not a cross-tab, no custom layout, not a form layout
  bool linesEnabled() const { return repeatEnabled(); }
  // Under another user's output lock every option is shown and none can be changed.
  bool readOnly() const;
  // A click on the summary check box: ot_summary, and ot_detsum in the request type's words.
  void setSummary(bool on);
  // One of the three filter buttons: "None", "All" or "Ask".
  void chooseFilter(std::string_view word);
  // The endings, into okcan: OK ("OK"; under the lock it keeps nothing, as Cancel) and Cancel.
  void ok();
  void cancel();

 private:
  friend void vxrpopts();
  bool character_ = false;
};

// What the "Custom Processing" window asks and does.
class CustomProcessing : public shell::FormLogic {
 public:
  std::string className() const override { return "CustomProcessing"; }
  bool expressionsEnabled() const;  // pf_execute or an administrator
  bool storedSqlShown() const;      // not a cross-tab
  bool storedSqlEnabled() const;    // pf_sql or an administrator
  bool clearEnabled() const;        // as storedSqlEnabled, while ot_sql is not empty
  // F2 runs Edit_exp while the dialog is open (an administrator or pf_expbldr).
  bool f2Bound() const { return f2_; }
  // "Stored SQL" or "Edit...": the stored-SQL window on ot_sql; sp_hassql is set again afterwards.
  void editSql();
  // "Clear": asks "Clear SQL?"; on yes empties ot_sql and clears sp_hassql.
  void clearSql();
  // The check of an expression box when it is left (`box` the value's name). False after the warning.
  bool checkEntry(std::string_view box, std::string_view entry, bool leftWithEscape, bool leftWithF2) const;
  // The box that has the focus, for Edit_exp.
  std::string focus;

 private:
  friend void vxrpspec();
  bool f2_ = false;
};

void vxrpopts();
void vxrpspec();
// F2 in the custom-processing dialog: the expression editor on the box that has the focus; "".
std::string Edit_exp();

}  // namespace output
