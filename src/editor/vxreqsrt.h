#pragma once
// The Sort Options window of the classic editor: the user chooses the sorts of a request, their order and
// which of them break the output into groups, and reaches the grouping options. The editor's dispatcher
// runs the module for the verb SORT.
//
// vxreqsrt runs one visit over the working set of the sort rules (SortWorkingSet): it shows the window
// (vxreqsrt_rdf of vxformsrdf over SortOptionsForm), and once the window is gone writes the sorts with the
// commit Srt_Save when the window was left with OK or towards another page. Cancel never writes, and
// leaves the editor without a save when the page was opened from the request manager; the title bar's
// close box acts as Cancel. Options... commits the sorts first and then opens the grouping options.
// While the request's sort lock applies to the user the visit is read-only: nothing can change and
// nothing is written. Also VXREQSRT in the function registry, for the editor's dispatcher.
//
// In the guided wizard (rq_wizard) the window is the wizard's sort step with the page sprsrtwiz; its
// Preview and Finish commit the sorts themselves.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/sortrules.h"
#include "editor/windows/wizard.h"
#include "shell/forms.h"

namespace editor {

// One visit; true when the sorts were written.
bool vxreqsrt();

// The window's state and the form's methods. Positions count from 1; 0 is none.
class SortOptionsForm : public shell::FormLogic {
 public:
  // Prepares the working set from the current request values.
  SortOptionsForm();
  std::string className() const override { return "vxreqsrt"; }

  // A row of the available list.
  struct AvailableRow {
    std::string shown;  // srt_avlprompt's text
    std::string name, agop;
    std::string prefix;  // the dictionary's sort prefix, while it is shown
    bool separator = false;
  };
  // Where the focus goes after an act.
  enum class Focus { Stay, Available, Selected };

  // srt_show: the selected line read back, the buttons' captions and states.
  void srt_show();
  // Entering the lists; false when the list refuses the focus.
  bool avlwhen();
  bool selwhen();
  void highlightAvailable(size_t row);
  void setCurrent(size_t pos);

  // The user's acts; false when nothing was done.
  bool srt_addone();
  bool srt_delone();
  bool srt_ordgrp(std::string_view what);  // "ORDER", "GROUP" or "UNGROUP"
  bool toggleGroup();                      // the group button: GROUP or UNGROUP by the current line
  bool pckfrmval(int pckfrm);              // 1 the request's items, 2 all data items
  bool srt_options();
  void srt_chgask(bool ask);
  void srt_ditem();
  void help();
  bool moveLine(size_t from, size_t to);
  void ok();
  void cancel();
  void unload();

  // The end of the visit: the commit (unless the wizard committed already) and the clean-up. True when
  // the sorts were written. Done once.
  bool finish();

  // What the window shows.
  const std::string& title() const { return title_; }
  const std::vector<AvailableRow>& available() const { return rows_; }
  std::vector<std::string> selectedLines() const;
  size_t avlpos() const { return ws_.sr_avlpos; }
  size_t selpos() const { return ws_.sr_selpos; }
  int pickFrom() const { return ws_.sr_pckfrm; }
  bool askRuntime() const { return ws_.sr_askruntime; }
  const std::string& orderCaption() const { return orderCaption_; }
  const std::string& groupCaption() const { return groupCaption_; }
  const std::string& requestItemsCaption() const { return requestItemsCaption_; }
  bool orderEnabled() const { return lineActs_; }
  bool groupEnabled() const { return lineActs_; }
  bool okEnabled() const;
  bool readOnly() const { return readOnly_; }
  bool pickFromVisible() const;
  bool optionsVisible() const;
  bool askVisible() const;
  bool dictionaryVisible() const;
  // Where the last act sends the focus; asked once.
  Focus takeFocus();
  // The working set, for what the window and the tests read of it.
  const SortWorkingSet& workingSet() const { return ws_; }

  // The wizard's step: whether it runs, its frame's state and its operations.
  bool wizard() const { return wizard_.has_value(); }
  WizardButtons wizardShown() const { return wizardButtons(wizardInputs(4)); }
  WizardPage& steps() { return *wizard_; }

 private:
  void requery();
  const AvailableRow* currentRow() const;

  SortWorkingSet ws_;
  std::vector<AvailableRow> rows_;
  std::string title_, orderCaption_, groupCaption_, requestItemsCaption_;
  bool readOnly_ = false, summary_ = false, labels_ = false, lineActs_ = false, finished_ = false;
  bool written_ = false;
  int formerArea_ = 0;
  Focus focus_ = Focus::Stay;
  std::optional<WizardPage> wizard_;
};

}  // namespace editor
