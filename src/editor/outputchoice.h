#pragma once
// The output dialog's type choice and its layout operations, over the dialog's working values (ot_type,
// ot_label, ot_frx, ot_file, ot_change, ot_itype) and its lists (ty_aopt, ty_asubopt, ty_nopt, ...).
//
// The type choice composes ot_type from the main type and sub-option and reads it back. A type change
// drops a custom layout from the working values only; the request keeps it until it is saved, and a layout
// the user does not keep goes on the editing's list of files to delete, so nothing on disk goes before the
// save. The four layout buttons (Save as, Choose..., Edit..., Auto Format) save, choose, edit or drop the
// custom layout or, for XML output, the stylesheet. Save as and Edit... save the request before they touch
// a layout and save it again to record the new name; Choose... and Auto Format change the working value,
// which reaches the request on OK. Without the editor's lock on the request the buttons do nothing, and
// under another user's output lock nothing here changes anything. Qt-free: the window calls these.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "output/vxrptype.h"

namespace editor {

// The text of the dialog's layout box for a layout name.
std::string dsp_frx(std::string_view name);

// Whether an old layout may be deleted once the user said yes: it lies in the layout folder and no other
// request of the request table (Rpt_Rqst, or the table open under `table`) than `requestName` names it.
// Otherwise the request only stops using it and the file stays; the state says why.
enum class OldLayout { Deletable, OutsideFolder, Shared, Unknown };
OldLayout oldLayoutState(std::string_view storedName, std::string_view requestName,
                         std::string_view table = "Rpt_Rqst");
bool oldLayoutDeletable(std::string_view storedName, std::string_view requestName);

// Opens a layout in the designer with `design` (output::vxmodrpt unless given): the preview values the
// designer makes (flt_display, flt_label, sql_tallytxt) are its own and go again afterwards, so that they
// are not saved with the request's filters. True when the user changed the file.
bool designLayout(const std::string& file, const std::function<bool(const std::string&)>& design = {});

// The skeleton stylesheet of an XML request with this description (escaped here).
std::string skeletonStylesheet(std::string_view description);

// Opens a text file in a modal plain-text editor and returns when it is closed. Unless one is set (tests
// set a recording one), the stylesheet window "vxedtxsl" opens. Returns the one it replaces.
using TextFileEditor = std::function<void(const std::string& file, const std::string& caption)>;
TextFileEditor setStylesheetEditor(TextFileEditor editor);

class OutputChoice : public output::OutputTypes {
 public:
  OutputChoice();
  std::string className() const override { return "vxrptype"; }

  // ---- the type choice ----
  // Reads ot_type into the lists at the dialog's start: ty_nopt, was_ty_nopt, the sub-options, ty_nsubopt.
  void readType();
  // The main type ty_nopt was chosen (b4_read only at the start): its sub-options are loaded.
  void ty_lodsubopt(bool b4_read);
  // Composes ot_type from ty_nopt and ty_nsubopt and carries a change over to the layout and file name.
  void newouttype();
  // The user left the sub-option list (ty_nsubopt chosen).
  void ty_checksubopt();
  // The user entered the sub-option list.
  void ty_subwhen();

  // ---- the layout operations ----
  // "Save as...", "Choose...", "Modify..." (Edit...) or anything else (Auto Format).
  void frx_opt(std::string_view operation);
  void disableallobjects();
  // Whether the dialog is disabled while an operation runs.
  bool allDisabled() const noexcept { return disabled_; }

  // Under another user's output lock nothing changes; without the editor's lock the layout buttons are off.
  bool outputLocked() const;
  bool layoutButtonsEnabled() const;

  // After Cancel of the dialog: the layouts this dialog put on the editing's list of files to delete are
  // taken off it again.
  void cancelled();

  // ---- replaceable steps (tests put recording ones in) ----
  // The label format picker: the chosen format from the current one (the current one, or blank, when none).
  std::function<std::string(const std::string& current)> pickLabel;
  // Generates a layout into `file` for the type (which the generator may change); false when it failed
  // (no file left then).
  std::function<bool(const std::string& file, std::string& type)> generate;
  // Re-enables the dialog's controls by its rules; the dialog's window sets it.
  std::function<void()> show_it;

 private:
  bool saveRequest();
  std::string layoutKind() const;
  void dropOldLayout(const std::string& old);
  void record(const std::string& frx);
  void stylesheet(bool edit);
  void saveAs(const std::string& ext);
  void choose(const std::string& ext);
  void modify(const std::string& ext);
  void autoFormat(bool xml);
  std::string workingLayout(const std::string& ext, bool& ok);
  // Saves the request and answers the layout to work on: the custom one, or one generated for the work
  // (`generated`); empty when the save or the generation failed.
  std::string savedAndLaidOut(const std::string& ext, bool& generated);
  bool disabled_ = false;
  std::vector<std::string> queued_;
};

}  // namespace editor
