#pragma once
// What a workbench panel asks of the window that holds it: the design window while the tabs are docked,
// the floating Workbench window otherwise (which passes every call on to the design window).

#include <memory>
#include <string>

#include "runtime/value/value.h"

namespace model {
class orequest;
}

namespace workbench {

class PanelHost;

// The live preview of a design window, redrawn from a request.
class RequestPreview {
 public:
  virtual ~RequestPreview() = default;
  virtual void Requery(std::shared_ptr<model::orequest> request) = 0;
  // Redraws only the title band.
  virtual void RequeryTitle() {}
  // Whether the bands fit their items into the page width.
  virtual void setShrink(bool) {}
  // The width the preview needs to show every item of its bands whole; 0 when it needs none of its own.
  virtual int columnsWidth() const { return 0; }
  // Highlights the band of a Workbench tab (1 title, 2 detail, 3 filters, 4 sorts), clearing every other
  // band's highlight; tabs 5 and 6 highlight nothing.
  virtual void HighlightTab(int) {}
  // Clears the band lit up, and lights up a band by its name ("cntgroupheader" + a group's number); a
  // name the preview has no band of lights nothing.
  virtual void clearHighlight() {}
  virtual void Highlight(const std::string&) {}
};

// An open data-item dialog, which a panel refills for another item instead of opening a second one.
class ItemDialog {
 public:
  virtual ~ItemDialog() = default;
  virtual void Requery(const std::string& itemName) = 0;
  // The window the dialog belongs to, whose Requery it calls when it is confirmed.
  virtual void setOwner(PanelHost*) {}
  // The request that window edits: the dialog changes its column and takes its default font from it.
  virtual void setRequest(const std::shared_ptr<model::orequest>&) {}
};

// An open item appearance dialog, which a column's label re-targets to its column instead of opening a
// second one.
class AppearanceDialog {
 public:
  virtual ~AppearanceDialog() = default;
  virtual void Requery(const rt::ObjectRef& column, const rt::ObjectRef& app) = 0;
  // The window the dialog belongs to, which it redraws after Apply.
  virtual void setOwner(PanelHost*) {}
  // Off while the request's data items are locked to the user: the dialog shows, Apply writes nothing.
  virtual void setApplyEnabled(bool) {}
  // The request that window edits: its rights, its lock and its style's default font.
  virtual void setRequest(const std::shared_ptr<model::orequest>&) {}
};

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
  // The design window, for either workbench window; nullptr when the holder is not a workbench window.
  virtual PanelHost* oForm() { return nullptr; }
  // The design window's live preview; nullptr without one.
  virtual RequestPreview* Preview() { return nullptr; }
  // The open data-item dialog (nullptr when none is open); the window does not own it and forgets it
  // when it closes.
  virtual ItemDialog* DictDialog() const { return nullptr; }
  virtual void setDictDialog(ItemDialog*) {}
  // The open appearance dialog, kept the same way.
  virtual AppearanceDialog* FormatDialog() const { return nullptr; }
  virtual void setFormatDialog(AppearanceDialog*) {}
  // The form set's switch that puts a column which overflows the page on the second line.
  virtual bool AutoSecondLine() const { return false; }
  virtual void setAutoSecondLine(bool) {}
};

}  // namespace workbench
