#pragma once
// What the design preview window does, without a window: the redraw after every edit, the verbs of its
// button bar (Save, Save As, Run, Preview, View Data, Show SQL, Close), the question of its close box,
// the size settings it stores and the designer menu bar it installs once. The window (frmvxreport.h)
// shows it; the form set (vxrepset.h) holds both. Qt-free.

#include <memory>
#include <string>

#include "workbench/editorviews.h"

namespace model {
class orequest;
}

namespace workbench {

class vxrepset;

class DesignLogic {
 public:
  explicit DesignLogic(DesignView& view) : view_(view) {}

  void setFormSet(vxrepset* formSet) { formSet_ = formSet; }
  vxrepset* formSet() const { return formSet_; }
  std::shared_ptr<model::orequest> request() const;

  int nRealWidth = 640;
  bool lShrink = true;
  bool lSaveSize = true;
  bool InFilter = false;
  bool ShowMenu = true;
  bool Resized = false;
  bool AutoSecondLine() const { return autoSecondLine_; }
  void setAutoSecondLine(bool on);

  // The redraw after an edit: the verbs enabled for the request, the page width and fitting, the tabs of
  // both frames enabled, changes pending, then the preview (all of it, only its title band with
  // noRefresh, or the form set's whole requery with reload).
  void ShowChanges(bool noRefresh = false, bool reload = false);
  // The form set's requery (0 for anything that is not a page number).
  void Requery(int page);

  // Save: true when the request was written.
  bool Save();
  void SaveAs();
  void Run();
  void Preview() { leaveWith("PREVIEW"); }
  void ViewData() { leaveWith("RUN-BROWSEDATA"); }
  void ShowSQL();
  // The bar's Close: asks about pending changes, then releases the form set; a failed Save keeps the
  // editor open.
  void Close();
  // The close box: whether the window may close. Asks about pending changes; a failed Save or Cancel
  // keeps it open; then "DESIGNER UNLOAD" (its errors ignored).
  bool CloseBox();
  void PromptToClose();
  void ShowHelp();
  // Ctrl+Enter: the Filters tab's line editor closes (a changed line is stored first).
  void closeFilterLine();

  // After a layout pass: the size settings, then "DESIGNER RESIZE" (its errors ignored). The window says
  // where it stands and whether it is at its least height or width.
  void laidOut(WindowRect rect, bool maximised, bool atMinimumHeight, bool atMinimumWidth);
  void moved(WindowRect rect, bool atMinimumHeight, bool atMinimumWidth);
  // Every activation: the form set's, the first layout pass, the help topic, the menu timer started.
  // Answers whether the window's menu timer is to start.
  bool activated();
  // The menu timer fired: whether to install the designer menu bar now (once).
  bool menuTimerFired();

 private:
  void leaveWith(const char* verb);
  void storeSize(WindowRect rect);
  bool mayStoreSize(bool atMinimumHeight, bool atMinimumWidth) const;
  // The tab frame whose panels Save commits: the floating one while the docked one is hidden.
  TabFrame& savingTabs() const;
  // Copies the layout under the new name for a Save As; the reference the copy keeps.
  std::string copiedLayout(const std::string& layout, const std::string& oldName, const std::string& newName);

  DesignView& view_;
  vxrepset* formSet_ = nullptr;
  bool autoSecondLine_ = false;
  bool activatedOnce_ = false;
};

// Runs a hook whose errors the editor ignores.
void quietHook(const char* event);

}  // namespace workbench
