#pragma once
// What a workbench panel asks of the window that holds it: the design window while the tabs are docked,
// the floating Workbench window otherwise (which passes every call on to the design window).

namespace workbench {

class PanelHost {
 public:
  virtual ~PanelHost() = default;
  // Marks the request as changed and redraws the preview (with noRedraw only its title band).
  virtual void ShowChanges(bool noRedraw = false, bool reload = false) = 0;
  // Redraws the preview and re-queries the tabs (0: every tab).
  virtual void Requery(int page = 0) = 0;
  // Whether a filter line is open in the Filters tab's line editor.
  virtual bool InFilter() const = 0;
  virtual void setInFilter(bool on) = 0;
};

}  // namespace workbench
