/*
 * Runs the request editor as one unit of two windows: the design window with its docked tabs, and
 * the Workbench that floats with tabs of its own. Open takes the request, fills and places both
 * windows from the user's settings, and Show then runs the design window until it closes. Requery
 * refills the tab frames after a change, while Dock and Undock move the active page between them.
 * The unit ends through Release or through the window's close box, and released_ makes sure the
 * ending runs once. Code that knows only names reaches it through getProperty, setProperty and
 * callMethod.
 */
#include "workbench/vxrepset.h"

#include <algorithm>

#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "reqmgr/state.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/vocabulary.h"

namespace workbench {

namespace {

using rt::Value;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
// Member and format names are compared without regard to case.
bool named(std::string_view a, std::string_view b) { return rt::chars::upper(a) == rt::chars::upper(b); }
std::string translated(const std::string& caption) { return shell::vxmemloc(caption); }

// A missing or non-numeric argument gives 0, which Requery takes as all pages; a fraction is cut
// off, so 2.7 gives 2.
int pageArgument(const std::vector<Value>& args) {
  return !args.empty() && args[0].isNumeric() ? static_cast<int>(args[0].asNumber()) : 0;
}

// The design window as the running form set shows it by name: its button bar ("cntButtons") and the bar's
// buttons, each pressed by "Click", so that code that knows only the member names can work the editor.
class ButtonObject : public rt::Object {
 public:
  ButtonObject(ButtonBar& bar, std::string member) : bar_(bar), member_(std::move(member)) {}
  std::string className() const override { return "cmdrolloverbutton"; }
  bool getProperty(std::string_view, Value&) const override { return false; }
  bool setProperty(std::string_view, const Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<Value>&, Value& result) override {
    if (!named(name, "Click")) return false;
    // The click's own outcome goes into the result; the return value only says that the method is
    // known.
    result = Value::logical(bar_.click(member_));
    return true;
  }

 private:
  // A reference, not a share: the object must not be used once the view that owns the bar is gone.
  // The same holds for the two classes below.
  ButtonBar& bar_;
  std::string member_;
};

class BarObject : public rt::Object {
 public:
  explicit BarObject(ButtonBar& bar) : bar_(bar) {}
  std::string className() const override { return "cntreqbuttons"; }
  bool getProperty(std::string_view name, Value& out) const override {
    for (const char* member : {"cmdRun", "cmdPreview", "cmdSaveAs", "cmdSave", "cmdSQL", "cmdHelp", "cmdClose",
                               "cmdSetup", "cmdBrowseData", "cmdHide", "chkPin"})
      if (named(name, member)) {
        // The spelling from the list is passed on, not the caller's, so "CMDRUN" reaches the bar
        // as "cmdRun". A new object is made at each read.
        out = Value::object(std::make_shared<ButtonObject>(bar_, member));
        return true;
      }
    return false;
  }
  bool setProperty(std::string_view, const Value&) override { return false; }

 private:
  ButtonBar& bar_;
};

class DesignObject : public rt::Object {
 public:
  explicit DesignObject(DesignView& view) : view_(view) {}
  std::string className() const override { return "frmvxreport"; }
  bool getProperty(std::string_view name, Value& out) const override {
    if (named(name, "cntButtons")) {
      out = Value::object(std::make_shared<BarObject>(view_.cntButtons()));
      return true;
    }
    if (named(name, "Caption")) {
      out = Value::text(view_.editorCaption());
      return true;
    }
    return false;
  }
  bool setProperty(std::string_view, const Value&) override { return false; }
  bool callMethod(std::string_view name, const std::vector<Value>& args, Value& result) override {
    if (named(name, "ShowChanges")) {
      // Arguments left out count as false.
      view_.ShowChanges(!args.empty() && model::isTrue(args[0]), args.size() > 1 && model::isTrue(args[1]));
      return true;
    }
    if (named(name, "Requery")) {
      view_.Requery(pageArgument(args));
      return true;
    }
    (void)result;
    return false;
  }

 private:
  DesignView& view_;
};

}  // namespace

// Goes by how the type begins, so "Crosstab" and "X-Tab" both get the cross-tab panel. A type that
// matches none of the beginnings, an empty one included, gets the full data item list.
ItemsPanel itemsPanelFor(std::string_view requestType) {
  using model::beginsWith;
  if (beginsWith(requestType, "Form Fill")) return {"cntpdffiller_rdf", true, true};
  if (beginsWith(requestType, "Cross") || beginsWith(requestType, "X")) return {"cntxtabitems_rdf", true, false};
  if (beginsWith(requestType, "Labels")) return {"cntlabelitems_rdf", false, false};
  return {"cntdataitemsfull_rdf", false, false};
}

vxrepset::vxrepset(std::shared_ptr<DesignView> form1, std::shared_ptr<FloatingView> form2)
    : form1_(std::move(form1)), form2_(std::move(form2)) {
  // Both views must be given, as they are used here without a check. They hold a plain pointer
  // back to this object, which the destructor takes away again because a shared view can live
  // longer.
  form1_->setFormSet(this);
  form2_->setFormSet(this);
}

vxrepset::~vxrepset() {
  if (form1_) {
    form1_->restoreMenuBar();
    form1_->setFormSet(nullptr);
  }
  if (form2_) form2_->setFormSet(nullptr);
}

// Empty stands for a setting that was not stored, is not text or cannot be read. The application
// object comes from the request, so before Open has set it everything reads as empty.
std::string vxrepset::setting(std::string_view name) const {
  rt::ObjectRef app = oRequest ? oRequest->oKelvane() : nullptr;
  Value v;
  if (!app || !app->callMethod("getuserpref", {Value::text(std::string(name))}, v) || !v.isText()) return {};
  return trimmed(v.asString());
}

void vxrepset::storeSetting(std::string_view name, const std::string& value) const {
  rt::ObjectRef app = oRequest ? oRequest->oKelvane() : nullptr;
  Value ignored;
  // Without an application object the value is dropped silently.
  if (app) app->callMethod("setuserpref", {Value::text(std::string(name)), Value::text(value)}, ignored);
}

bool vxrepset::Open(const rt::ObjectRef& request, const std::string&, const std::string& pageArgument) {
  const std::string page = trimmed(pageArgument).empty() ? std::string("Request Info") : pageArgument;
  oRequest = std::dynamic_pointer_cast<model::orequest>(request);
  if (!oRequest) {
    rt::MessageRequest box;
    box.text = "Error Loading Request. Please restart Kelvane!";
    box.title = "Kelvane!";
    box.icon = rt::Icon::Stop;
    if (rt::current().hasHost()) rt::current().host().messageBox(box);
    // Marks the unit as ended, so a later Show or Release does nothing. opened_ stays false here.
    released_ = true;
    return false;
  }
  // From here on Release runs the unload hook.
  opened_ = true;
  form1_->setRequest(oRequest);

  // The design window from the stored size, inside the main window.
  const SettingReader read = [this](std::string_view name) { return setting(name); };
  const WindowRect main = form1_->mainArea();
  DesignPlacement placed = designPlacement(read, form1_->windowRect(), form1_->minimum(), main);
  if (placed.maximised)
    form1_->maximise();
  else
    form1_->setWindowRect(placed.rect);

  // The first fill also adds the items panels, and it comes before the layout that follows.
  Requery(0);
  form1_->layout();
  const EditorCaptions captions =
      openingCaptions(oRequest->text("RequestType"), oRequest->text("RequestName"), oRequest->text("Description"));
  // Requery has just set its own captions, so the opening ones must be set after it to be the ones
  // that stay.
  form1_->setEditorCaption(translated(captions.design));
  form2_->setEditorCaption(translated(captions.workbench));

  // The roll-up is pressed only for a request that already has columns; an empty one opens without
  // it, whatever the setting says.
  if (oRequest->columns() && oRequest->columns()->Count() > 0 && model::sameName(setting("RequestEditorRollup"), "Up"))
    form1_->cntButtons().pressRollup();

  // A plain pointer into form2_, set back to null when the unit ends.
  oReqEdit = form2_.get();
  WindowRect floating = form2_->windowRect();
  // The starting position before the stored settings are looked at: beside a design window 1000
  // wide the Workbench begins at 500.
  floating.left = form1_->windowRect().width / 2;
  form2_->setWindowRect(floatingPlacement(read, floating, form2_->designedHeight(), main));
  // Without a size the user gave it, it opens as large as its tabs' controls need.
  if (setting("RequestWorkBenchWidth").empty() && setting("RequestWorkBenchHeight").empty()) form2_->fitControls();

  ButtonBar& bar = form1_->cntButtons();
  bar.showPin();
  const int tab = firstTab(page, reqmgr::ManagerState::pntab());
  form1_->Tabs().setActivePage(tab);
  // Both frames get the same page, so whichever is in use starts on the page that was asked for.
  form2_->Tabs().setActivePage(tab);
  // Dock stores "Hide" and Undock stores "Show". With no stored state the pin is therefore
  // released as well.
  if (!model::sameName(setting("RequestWorkBenchState"), "Hide")) bar.setPinPressed(false);
  // After the fill, so the editor opens with Save off whatever ShowChanges did during Requery.
  bar.setSaveEnabled(false);
  bar.setCloseCaption("\\<Close");
  bar.refresh();
  return true;
}

void vxrepset::Show() {
  if (released_ || !form1_) return;
  // Returns when the design window has closed. If Release ran in the meantime, released_ is set
  // and the ending below is skipped.
  form1_->runModal();
  // The window closed without a release (its close box): the unit ends with it.
  if (!released_) closedByWindow();
}

void vxrepset::Release() {
  if (released_) return;
  // Set before the windows are closed, so a second call that comes while they close returns at
  // once.
  released_ = true;
  if (opened_) shell::hook("DESIGNER UNLOAD");
  if (form2_) form2_->setShown(false);
  if (form1_) {
    form1_->closeWindow();
    form1_->restoreMenuBar();
  }
  oReqEdit = nullptr;
}

void vxrepset::closedByWindow() {
  if (released_) return;
  released_ = true;
  // The design window is closed already, so only the Workbench is hidden and the menu bar put
  // back.
  if (form2_) form2_->setShown(false);
  if (form1_) form1_->restoreMenuBar();
  oReqEdit = nullptr;
}

// The floating tabs count only while the Workbench is shown; otherwise the docked ones are in use.
TabFrame& vxrepset::activeTabs() const {
  return form2_ && form2_->isShown() ? form2_->Tabs() : form1_->Tabs();
}

void vxrepset::requeryFrame(TabFrame& tabs, int page, bool floating) {
  auto wanted = [page](int p) { return page == 0 || page == p; };
  // The items panel depends on the request type, so it is added at the first fill and not before.
  // It is then filled at once, even when another page was asked for.
  if (!tabs.hasPanel(2)) {
    const ItemsPanel panel = itemsPanelFor(oRequest->text("RequestType"));
    tabs.addPanel(2, panel.className);
    if (panel.page4Off) tabs.setPageEnabled(4, false);
    if (panel.page6Off) tabs.setPageEnabled(6, false);
    tabs.requeryPanel(2);
  } else if (wanted(2) && (floating || !(form2_ && form2_->isShown()))) {
    // For the docked frame this is reached only while the Workbench is hidden; the floating frame
    // is refilled in either case.
    tabs.requeryPanel(2);
  }
  if (wanted(4)) tabs.requeryPanel(4);
  if (wanted(5)) tabs.requeryPanel(5);
  // Asked for only in a frame that has six pages.
  if (tabs.PageCount() == 6 && wanted(6)) tabs.requeryPanel(6);
  if (wanted(3)) tabs.requeryPanel(3);
}

void vxrepset::Requery(int page) {
  if (!oRequest || !form1_) return;
  // A page outside 0 to 6 refills everything: 7 and -1 both act as 0.
  if (page < 0 || page > 6) page = 0;
  form1_->ShowChanges();
  const EditorCaptions captions =
      requeryCaptions(oRequest->text("RequestType"), oRequest->text("RequestName"), oRequest->text("Description"));
  form1_->setEditorCaption(translated(captions.design));
  if (form2_) form2_->setEditorCaption(translated(captions.workbench));

  TabFrame& docked = form1_->Tabs();
  // Page 1 is refilled whichever page was asked for, here and in the floating frame.
  if (docked.hasPanel(1)) docked.requeryPanel(1);
  requeryFrame(docked, page, false);

  if (!form2_) return;
  TabFrame& floating = form2_->Tabs();
  // The frame needs the present request before its panels are filled from it.
  floating.setRequest(oRequest);
  floating.EnableTabs();
  floating.requeryPanel(1);
  if (!trimmed(oRequest->text("View")).empty()) {
    WindowRect r = form2_->windowRect();
    // A request with a view needs a Workbench at least 300 high; one of 282, the height that
    // Arrange gives it, grows to 300, and a taller one stays.
    if (r.height < 300) {
      r.height = 300;
      form2_->setWindowRect(r);
    }
  }
  requeryFrame(floating, page, true);
}

void vxrepset::SetTab(int n) {
  if (form2_ && form2_->isShown())
    form2_->Tabs().setActivePage(n);
  else
    form1_->Tabs().setActivePage(n);
}

void vxrepset::setNTabPage(int n) {
  nTabPage_ = n;
  // The design window marks the band that belongs to the page.
  if (form1_) form1_->highlightBand(n);
}

void vxrepset::Arrange(std::string_view format) {
  const WindowRect main = form1_->mainArea();
  ButtonBar& bar = form1_->cntButtons();
  if (named(format, "Stacking")) {
    bar.setPinPressed(true);
    form1_->maximise();
  } else if (named(format, "Floating")) {
    bar.setPinPressed(false);
    // In a main area of 1200 by 900 the design window becomes 800 by 900, and the Workbench starts
    // at 400, 450 with a width of 600. It thus lies over the design window and reaches 200 past
    // its right edge.
    const WindowRect design{0, 0, main.width * 2 / 3, main.height};
    form1_->setWindowRect(design);
    form2_->setWindowRect({design.width / 2, design.height / 2, main.width / 2, 282});
  } else if (named(format, "SidebySide")) {
    // Off for both windows until both have been placed, and on again after that; keep the steps
    // between inside this pair.
    form1_->setSaveSize(false);
    form2_->setSaveSize(false);
    bar.setPinPressed(false);
    // With a main area 1200 wide the design window gets 590 and the Workbench 605 from 595 on, so
    // a gap of 5 remains and the right edge is met exactly.
    const WindowRect design{0, 0, main.width / 2 - 10, main.height};
    form1_->setWindowRect(design);
    form2_->setWindowRect({design.width + 5, 0, main.width - design.width - 5, main.height});
    form1_->setSaveSize(true);
    form2_->setSaveSize(true);
  }
}

void vxrepset::SetPane(const std::string& pane) {
  cPane = pane;
  form1_->layout();
}

void vxrepset::Activate() {
  if (!FirstTime) return;
  // A stored height means the user has a size of their own, which maximising would override.
  if (!oRequest || setting("RequestEditorHeight").empty()) form1_->maximise();
  // Once per editor: the hook of the first activation.
  FirstTime = false;
  shell::hook("DESIGNER ACTIVATE");
}

void vxrepset::Dock() {
  storeSetting("RequestWorkBenchState", "Hide");
  // Read from the floating frame, so the docked one can go on with the same page.
  const int tab = form2_->Tabs().ActivePage();
  form2_->setShown(false);
  TabFrame& docked = form1_->Tabs();
  docked.setActivePage(tab);
  // The docked lists were not kept up while the Workbench floated: filled whole.
  if (tab == 2) docked.resetLastSelected(2), docked.requeryPanel(2);
  form1_->layout();
}

void vxrepset::Undock() {
  // Read from the docked frame while it is still the one in use.
  const int tab = form1_->Tabs().ActivePage();
  storeSetting("RequestWorkBenchState", "Show");
  // Placed from the stored settings, and kept on the main window as at opening.
  const SettingReader read = [this](std::string_view name) { return setting(name); };
  const WindowRect w = floatingPlacement(read, form2_->windowRect(), form2_->designedHeight(), form1_->mainArea());
  // The window is placed and its tabs are prepared while it is hidden, and it is shown only then.
  form2_->setWindowRect(w);
  TabFrame& floating = form2_->Tabs();
  floating.setRequest(oRequest);
  floating.EnableTabs();
  floating.setActivePage(tab);
  form2_->setShown(true);
  if (tab == 2) floating.resetLastSelected(2), floating.requeryPanel(2);
  form2_->layout();
  form1_->layout();
}

bool vxrepset::workbenchShown() const {
  // Docked tabs count as shown only above 40 pixels: a frame rolled up to 40 does not, one of 41
  // does.
  return (form2_ && form2_->isShown()) || (form1_ && form1_->Tabs().frameShown() && form1_->Tabs().frameHeight() > 40);
}

void vxrepset::ShowWorkbench() {
  // With the pin pressed the tabs are docked, so the command rolls them up or down; otherwise it
  // shows or hides the floating window.
  if (form1_->cntButtons().pinPressed())
    form1_->cntButtons().pressRollup();
  else
    form2_->setShown(!form2_->isShown());
}

bool vxrepset::getProperty(std::string_view name, Value& out) const {
  if (named(name, "oRequest")) {
    out = oRequest ? Value::object(oRequest) : Value::null(rt::Type::Object);
  } else if (named(name, "Form1")) {
    // Null once the unit has ended, so callers by name cannot get hold of a closed window.
    out = form1_ && !released_ ? Value::object(std::make_shared<DesignObject>(*form1_)) : Value::null(rt::Type::Object);
  } else if (named(name, "nTabPage")) {
    out = Value::number(nTabPage_);
  } else if (named(name, "FirstTime")) {
    out = Value::logical(FirstTime);
  } else if (named(name, "AutoSecondLine")) {
    out = Value::logical(AutoSecondLine);
  } else {
    // False tells the caller that the name is not known here; out is then untouched.
    return false;
  }
  return true;
}

bool vxrepset::setProperty(std::string_view name, const Value& v) {
  // A page that is not a number falls through to false, as an unknown name does, while
  // AutoSecondLine accepts any value and reads it with isTrue.
  if (named(name, "nTabPage") && v.isNumeric()) {
    setNTabPage(static_cast<int>(v.asNumber()));
  } else if (named(name, "AutoSecondLine")) {
    AutoSecondLine = model::isTrue(v);
  } else {
    return false;
  }
  return true;
}

bool vxrepset::callMethod(std::string_view name, const std::vector<Value>& args, Value& result) {
  // The methods below return nothing, so a call that is handled answers true.
  result = Value::logical(true);
  if (named(name, "Show")) {
    Show();
  } else if (named(name, "Release")) {
    Release();
  } else if (named(name, "Requery")) {
    Requery(pageArgument(args));
  } else if (named(name, "SetTab")) {
    SetTab(pageArgument(args));
  } else if (named(name, "Arrange")) {
    // A missing or non-text format becomes an empty string, which matches no arrangement and
    // changes nothing.
    Arrange(!args.empty() && args[0].isText() ? args[0].asString() : std::string());
  } else if (named(name, "SetPane")) {
    SetPane(!args.empty() && args[0].isText() ? args[0].asString() : std::string());
  } else {
    return false;
  }
  return true;
}

}  // namespace workbench
