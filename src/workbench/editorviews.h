#pragma once
// What the request editor's logic asks of its windows, without Qt: the tab frame either window holds, the
// button bar of the design window, and the two windows themselves. The window classes implement these;
// a class that a later part of the editor replaces by name (the tab frame, the bar, the floating
// Workbench) stands in with an empty window that answers the same calls.

#include <memory>
#include <string>
#include <string_view>

#include "runtime/value/value.h"
#include "workbench/editorrules.h"
#include "workbench/panelhost.h"

namespace model {
class orequest;
}

namespace workbench {

class vxrepset;

// The Workbench tabs of one window: six pages (five when special processing is not allowed), one panel
// a page. Pages are counted from 1.
class TabFrame {
 public:
  virtual ~TabFrame() = default;
  // The window whose panels these are; the Filters panel reaches its window through it.
  virtual void setHost(PanelHost* host) = 0;
  virtual int ActivePage() const = 0;
  virtual void setActivePage(int page) = 0;
  virtual int PageCount() const = 0;
  virtual bool frameShown() const = 0;
  virtual int frameHeight() const = 0;
  virtual void setRequest(std::shared_ptr<model::orequest> request) = 0;
  // Enables the tabs for the request.
  virtual void EnableTabs() = 0;
  virtual void setPageEnabled(int page, bool enabled) = 0;
  virtual bool hasPanel(int page) const = 0;
  // Places a panel of the class (made by name) on the page, visible.
  virtual void addPanel(int page, const std::string& className) = 0;
  // The page's panel filled from the request; an error it raises goes to the error handler.
  virtual void requeryPanel(int page) = 0;
  // The page's panel forgets its remembered selection (its nLastSelected becomes 0).
  virtual void resetLastSelected(int page) { (void)page; }
  // Writes the page's pending values into the request (the panel's Update).
  virtual void updatePanel(int page) = 0;
  // The panel's Enable: false closes the Filters tab's line editor, storing a changed line first.
  virtual void enablePanel(int page, bool on) = 0;
  // Stores a filter line open on the page; false when its editor refuses it (it has said why).
  virtual bool storeOpenLine(int page) = 0;
};

// The design window's button bar.
class ButtonBar {
 public:
  virtual ~ButtonBar() = default;
  // The pin: pressed while the Workbench is docked. Setting it runs its change handler.
  virtual bool pinPressed() const = 0;
  virtual void setPinPressed(bool pressed) = 0;
  virtual void showPin() = 0;
  // The roll-up button: rolls the docked tabs up or down.
  virtual void pressRollup() = 0;
  virtual bool saveEnabled() const = 0;
  virtual void setSaveEnabled(bool enabled) = 0;
  virtual std::string closeCaption() const = 0;
  virtual void setCloseCaption(const std::string& caption) = 0;
  // A verb button by its member name ("cmdRun", "cmdPreview", "cmdSQL").
  virtual bool verbEnabled(std::string_view member) const = 0;
  virtual void setVerbEnabled(std::string_view member, bool enabled) = 0;
  // Presses a button by its member name, as a click does; false for a name the bar has not.
  virtual bool click(std::string_view member) = 0;
  // The window is refreshed: the pin follows the floating window, the controls the locks and rights.
  virtual void refresh() {}
};

// Either window of the editor.
class EditorWindow {
 public:
  virtual ~EditorWindow() = default;
  // The form set the window belongs to (nullptr once it goes).
  virtual void setFormSet(vxrepset* formSet) = 0;
  virtual vxrepset* formSet() const = 0;
  // The window's tabs roll down when they are rolled up.
  virtual void rollTabsDown() = 0;
  // The help topic of the window while a tab is active.
  virtual void setHelpTopic(int topic) = 0;
  virtual void setRequest(std::shared_ptr<model::orequest> request) = 0;
  virtual TabFrame& Tabs() = 0;
  virtual WindowRect windowRect() const = 0;
  virtual void setWindowRect(WindowRect rect) = 0;
  virtual void setEditorCaption(const std::string& caption) = 0;
  virtual std::string editorCaption() const = 0;
  virtual bool isShown() const = 0;
  virtual void setShown(bool shown) = 0;
  // Whether moving and resizing store the user's settings.
  virtual void setSaveSize(bool on) = 0;
  // The main window's area, in which the editor's windows are placed.
  virtual WindowRect mainArea() const = 0;
};

// The floating Workbench.
class FloatingView : public EditorWindow, public PanelHost {
 public:
  virtual int designedHeight() const = 0;
  // Lays the window out (after a change of size).
  virtual void layout() = 0;
  // The show operation: the panels requeried, the window brought onto the main window and its tabs
  // rolled down unless the user rolled them up; and the hide operation, which stores where it stood.
  virtual void showWindow() = 0;
  virtual void hideWindow() = 0;
  // At the first opening, before the stored size applies: the window grows from the size it was designed
  // with to what the controls of every tab need on this screen's fonts (never smaller).
  virtual void fitControls() {}
};

// The design preview window.
class DesignView : public EditorWindow, public PanelHost {
 public:
  virtual ButtonBar& cntButtons() = 0;
  virtual void maximise() = 0;
  virtual bool maximised() const = 0;
  virtual WindowRect minimum() const = 0;
  // Lays the window out (the layout pass).
  virtual void layout() = 0;
  // Runs the window until it is closed; the close box asks about pending changes first.
  virtual void runModal() = 0;
  // Closes the window without the close box's question.
  virtual void closeWindow() = 0;
  // Puts the main screen's own menu bar back when the designer's replaced it.
  virtual void restoreMenuBar() = 0;
  // Highlights the preview band of a tab (1 title, 2 detail, 3 filters, 4 sorts), clearing the others.
  virtual void highlightBand(int tab) = 0;
};

}  // namespace workbench
