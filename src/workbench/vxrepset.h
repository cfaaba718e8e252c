#pragma once
// vxrepset: the request editor's form set, the modal unit in which one request is designed. It owns two
// windows over one request object: Form1, the design preview window, and Form2, the floating Workbench,
// and keeps them in step: their captions, their tab frames (one shows at a time, docked in Form1 or
// floating in Form2), the tab on which the editor opens and where the windows stand on the screen. Made
// by name as "vxrepset" of the class library "vxlivedesign" (through "vxrepset_rdf" of "vxui") with the
// request, a description (not used) and the page to open on; `Show` runs it and returns once the unit
// is released. Qt-free: the windows are reached through editorviews.h.

#include <memory>
#include <string>
#include <string_view>

#include "runtime/value/value.h"
#include "workbench/editorviews.h"

namespace model {
class orequest;
}

namespace workbench {

class vxrepset : public rt::Object, public std::enable_shared_from_this<vxrepset> {
 public:
  // The windows, made through the customisation layer; they go with the form set.
  vxrepset(std::shared_ptr<DesignView> form1, std::shared_ptr<FloatingView> form2);
  ~vxrepset() override;
  std::string className() const override { return "vxrepset"; }

  // The opening steps; false (after the stop box, with nothing shown) when there is no request.
  bool Open(const rt::ObjectRef& request, const std::string& description, const std::string& page);
  // Runs the unit until it is released.
  void Show();
  // Closes the editor: "DESIGNER UNLOAD" (its errors to the error handler), then both windows go and the
  // main screen's menu bar is back. A second release does nothing.
  void Release();
  // The design window was closed through its close box, which called the unload hook itself.
  void closedByWindow();
  bool released() const { return released_; }

  // Refreshes the windows and the tabs' panels from the request: 0 every page, 1 to 6 one tab.
  void Requery(int page = 0);
  void SetTab(int n);
  // "Stacking", "Floating" or "SidebySide", in any letter case; any other format does nothing.
  void Arrange(std::string_view format);
  void SetPane(const std::string& pane);
  // The form set's activation.
  void Activate();

  // Docking and undocking the Workbench, as the pin's change handler does it.
  void Dock();
  void Undock();
  // The Workbench counts as shown while the floating window is visible or the docked tabs are taller than
  // 40 pixels; ShowWorkbench rolls the docked tabs or toggles the floating window.
  bool workbenchShown() const;
  void ShowWorkbench();

  int nTabPage() const { return nTabPage_; }
  void setNTabPage(int n);

  std::shared_ptr<model::orequest> oRequest;
  bool FirstTime = true;
  bool AutoSecondLine = false;
  std::string cPane;
  DesignView* Form1() const { return form1_.get(); }
  FloatingView* Form2() const { return form2_.get(); }
  FloatingView* oReqEdit = nullptr;
  // The tab frame in use: the floating one while the floating window shows, else the docked one.
  TabFrame& activeTabs() const;
  // The user's setting by name ("" when not stored), and storing one.
  std::string setting(std::string_view name) const;
  void storeSetting(std::string_view name, const std::string& value) const;

  bool getProperty(std::string_view name, rt::Value& out) const override;
  bool setProperty(std::string_view name, const rt::Value& v) override;
  bool callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) override;

 private:
  void requeryFrame(TabFrame& tabs, int page, bool floating);

  std::shared_ptr<DesignView> form1_;
  std::shared_ptr<FloatingView> form2_;
  int nTabPage_ = 1;
  bool released_ = false;
  bool opened_ = false;
};

// The page-2 panel class of a request type, and the pages it turns off.
struct ItemsPanel {
  const char* className;
  bool page4Off, page6Off;
};
ItemsPanel itemsPanelFor(std::string_view requestType);

}  // namespace workbench
