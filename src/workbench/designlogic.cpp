/*
 * Carries out the design window's verbs on the form set's request. ShowChanges marks an edit as
 * pending by enabling the save button and turning the close button into Cancel; a successful Save
 * reverses both, and the closing methods read that button state to decide whether to ask. Run,
 * Preview and View Data must save first, then record the verb in ManagerState and release the form
 * set. Window geometry goes into the form set's settings, and the site's hooks run with their
 * errors ignored.
 */
#include "workbench/designlogic.h"

#include "editor/vxsaveas.h"
#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/textrules.h"
#include "reqmgr/dispatcher.h"
#include "reqmgr/state.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/filecase.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "shell/filecase.h"
#include "shell/filer.h"
#include "shell/help.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/shipped.h"
#include "shell/status.h"
#include "shell/values.h"
#include "workbench/reqprops.h"
#include "workbench/vxrepset.h"

namespace workbench {

namespace {

using rt::Value;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

constexpr const char* kCloseCaption = "\\<Close";
constexpr const char* kCancelCaption = "\\<Cancel";
constexpr const char* kBlankName = "Request name may not be blank.";
constexpr const char* kSaveCancel = "Save/Cancel Request Updates?";
constexpr const char* kSaveChanges = "Save Request Changes?";
constexpr const char* kUnsavedText =
    "There are changes that have not been saved for this request. Do you want to save the changes?";
constexpr shell::ShippedMessage kReplaceCopy{
    "Replace the layout file  %C1%",
    "The layout file %C1% already exists.|Replace it with a copy of this request's layout? (No keeps it, and "
    "the new request shares this request's layout.)",
    "YN", "QUESTION.BMP"};
constexpr shell::ShippedMessage kCopyTrouble{"The layout could not be copied",
                                             "The layout could not be copied: %C1%|The new request shares this "
                                             "request's layout."};

void status(const char* text) { shell::vxmessag(Value::text(text)); }

// An answer that is not a logical value counts as no, so an unexpected reply neither overwrites a
// layout file nor starts a save.
bool yes(const Value& answer) { return answer.type() == rt::Type::Logical && answer.asLogical(); }

}  // namespace

// The empty trap is in force only while the hook runs. ScriptStopped is caught first and rethrown,
// so that a stop still reaches the caller and is not swallowed with the ordinary errors.
void quietHook(const char* event) {
  rt::ErrorTrap trap([](const rt::ErrorInfo&) {});
  try {
    rt::callConfig(event);
  } catch (const rt::ScriptStopped&) {
    throw;
  } catch (const rt::Error&) {
    // The editor goes on whatever the site's program did at this event.
  }
}

// Null while no form set is attached. A non-null result therefore also proves that formSet_ is
// set, and several methods below rely on that when they use formSet_ without a test.
std::shared_ptr<model::orequest> DesignLogic::request() const { return formSet_ ? formSet_->oRequest : nullptr; }

void DesignLogic::setAutoSecondLine(bool on) {
  autoSecondLine_ = on;
  if (formSet_) formSet_->AutoSecondLine = on;
}

// With reload the whole form set is requeried and noRefresh has no say. Otherwise the preview is
// redrawn in full, or only its title with noRefresh. Without a request nothing is marked as
// pending.
void DesignLogic::ShowChanges(bool noRefresh, bool reload) {
  std::shared_ptr<model::orequest> r = request();
  if (!r) return;
  const bool hasItems = r->columns() && r->columns()->Count() > 0;
  const RedrawState s = redrawState(hasItems, r->text("OutputType"), static_cast<int>(r->number("Orientation")),
                                    r->flag("FitToPage"), nRealWidth, view_.windowRect().width);
  ButtonBar& bar = view_.cntButtons();
  bar.setVerbEnabled("cmdRun", s.run);
  bar.setVerbEnabled("cmdPreview", s.preview);
  bar.setVerbEnabled("cmdSQL", s.sql);
  // Must be compared before nRealWidth takes the new value, or the layout pass below would not
  // notice a changed page width.
  const bool widthChanged = s.pageWidth != nRealWidth;
  nRealWidth = s.pageWidth;
  lShrink = s.fit;
  RequestPreview* preview = view_.Preview();
  if (preview) preview->setShrink(lShrink);
  status("Changes pending");
  view_.Tabs().EnableTabs();
  if (FloatingView* floating = formSet_->Form2()) floating->Tabs().EnableTabs();
  bar.setSaveEnabled(true);
  // PromptToClose compares this caption with kCloseCaption to tell whether changes are pending, so
  // the caption is state as well as text.
  bar.setCloseCaption(kCancelCaption);
  bar.refresh();
  if (widthChanged || lShrink) view_.layout();
  if (reload)
    Requery(0);
  else if (preview && !noRefresh)
    preview->Requery(r);
  else if (preview)
    preview->RequeryTitle();
}

void DesignLogic::Requery(int page) {
  if (formSet_) formSet_->Requery(page);
}

// Needs formSet_ to be set. The choice depends on whether the docked frame is shown, not on
// whether the floating window is visible; without a floating window the docked frame is used.
TabFrame& DesignLogic::savingTabs() const {
  FloatingView* floating = formSet_->Form2();
  return !view_.Tabs().frameShown() && floating ? floating->Tabs() : view_.Tabs();
}

// Each early return leaves the save button and the Cancel caption as they were, so the changes
// still count as pending after a failed save.
bool DesignLogic::Save() {
  std::shared_ptr<model::orequest> r = request();
  if (!r) return false;
  // The filters' advanced run-time option is the request's own and is saved with it.
  if (trimmed(shell::textSetting("rq_name")).empty()) shell::setSetting("rq_name", Value::text(r->text("RequestName")));
  // Both names must be filled. With the request named "Sales" and rq_name empty, the line above
  // has just made rq_name "Sales" and the save goes on; with the request's own name blank it is
  // refused, whatever rq_name holds.
  if (trimmed(r->text("RequestName")).empty() || trimmed(shell::textSetting("rq_name")).empty()) {
    shell::msgsvc(Value::text(kBlankName), Value::text("Request"));
    view_.Tabs().setActivePage(1);
    if (!view_.Tabs().frameShown() && formSet_->Form2()) formSet_->Form2()->Tabs().setActivePage(1);
    return false;
  }
  TabFrame& tabs = savingTabs();
  // The panel's entries and an open filter line have to reach the request before update() writes
  // it. A filter line that cannot be stored ends the save.
  tabs.updatePanel(2);
  if (InFilter && !tabs.storeOpenLine(3)) return false;
  r->refresh();
  const int code = r->update();
  // A zero code alone is not success: a message left in cErrorMsg also makes the save fail.
  if (code != 0 || !r->cErrorMsg.empty()) {
    reportNotUpdated(r->cErrorMsg);
    return false;
  }
  r->refresh();
  formSet_->Requery(0);
  ButtonBar& bar = view_.cntButtons();
  bar.setCloseCaption(kCloseCaption);
  status("No changes pending");
  bar.setSaveEnabled(false);
  return true;
}

// Returns the reference the request is to hold. That is the new name after a copy, or when there
// was no file to copy; it is the old one when the user declines to replace an existing file or the
// copy fails, so that the new request still points to the old layout.
std::string DesignLogic::copiedLayout(const std::string& layout, const std::string& oldName,
                                      const std::string& newName) {
  const std::string renamed = renamedFile(layout, oldName, newName);
  const std::string from = rt::resolveFileCase(shell::Addfrxpath(layout));
  const std::string to = shell::Addfrxpath(renamed);
  if (renamed == layout || !shell::fileExists(from)) return renamed;
  if (shell::fileExists(to) && !yes(shell::showShipped(kReplaceCopy, to))) return layout;
  try {
    shell::vxfiler("COPY", from, to);
  } catch (const rt::Error& e) {
    shell::showShipped(kCopyTrouble, e.message());
    return layout;
  }
  return renamed;
}

void DesignLogic::SaveAs() {
  std::shared_ptr<model::orequest> r = request();
  if (!r) return;
  const std::string oldName = trimmed(r->text("RequestName"));
  const std::string layout = trimmed(r->text("Layout"));
  const std::string output = trimmed(r->text("OutputFile"));
  // Option 1 takes a file name derived from the new request name, option 2 leaves the reference
  // alone. A request with a layout starts by sharing it (2), one with an output file starts by
  // renaming it (1).
  double layoutOption = layout.empty() ? 1 : 2;
  double outputOption = output.empty() ? 2 : 1;
  // The dialog offers its options from the current request values.
  r->refresh();
  shell::setSetting("rq_desc", Value::text(r->text("Description")));
  const Value formerMode = rt::current().names().exists("save_as") ? rt::current().names().value("save_as") : Value();
  shell::setSetting("save_as", Value::text("AS"));
  const std::string newName = trimmed(editor::vxsaveas(layoutOption, outputOption));
  // Restored before the test for an empty name, so a cancelled dialog puts save_as back too. If
  // the name did not exist before, it stays behind as empty text.
  shell::setSetting("save_as", formerMode.isUndefined() ? Value::text("") : formerMode);
  if (newName.empty()) return;
  if (outputOption == 1 && !output.empty()) r->set("OutputFile", Value::text(renamedFile(output, oldName, newName)));
  if (layoutOption == 1 && !layout.empty()) r->set("Layout", Value::text(copiedLayout(layout, oldName, newName)));
  r->setProperty("RequestName", Value::text(newName));
  r->set("Description", Value::text(trimmed(shell::textSetting("rq_desc"))));
  r->set("lAdding", Value::logical(true));
  // Save fills rq_name from the request only when it is blank, so a former name left here would
  // stay in place.
  shell::setSetting("rq_name", Value::text(newName));
  Save();
}

// Stores the active page of the frame in use before releasing. The floating window is hidden only
// once Save has succeeded. A successful Save implies a request, so formSet_ is set when Release is
// called.
void DesignLogic::Run() {
  FloatingView* floating = formSet_ ? formSet_->Form2() : nullptr;
  const bool floated = floating && floating->isShown();
  if (!Save()) {
    if (floated) floating->showWindow();
    return;
  }
  if (floated) {
    reqmgr::ManagerState::setPntab(floating->Tabs().ActivePage());
    floating->hideWindow();
  } else {
    reqmgr::ManagerState::setPntab(view_.Tabs().ActivePage());
  }
  reqmgr::ManagerState::setOptbtn("RUN");
  reqmgr::ManagerState::setDone(false);
  formSet_->Release();
}

// Unlike Run, this hides the floating window before saving and brings it back if the save fails;
// the active page is not stored.
void DesignLogic::leaveWith(const char* verb) {
  FloatingView* floating = formSet_ ? formSet_->Form2() : nullptr;
  const bool floated = floating && floating->isShown();
  if (floated) floating->hideWindow();
  if (!Save()) {
    if (floated) floating->showWindow();
    return;
  }
  reqmgr::ManagerState::setOptbtn(verb);
  reqmgr::ManagerState::setDone(false);
  formSet_->Release();
}

void DesignLogic::ShowSQL() {
  std::shared_ptr<model::orequest> r = request();
  if (!r) return;
  Save();
  r->refresh();
  const std::string remembered = r->text("SQL");
  // out_sql carries the text both ways: the stored SQL goes in before rq_buttons, and whatever it
  // holds afterwards is taken as the edited text.
  shell::setSetting("out_sql", Value::text(remembered));
  reqmgr::rq_buttons("SQL-SHOW");
  const std::string edited = shell::textSetting("out_sql");
  // Stored SQL runs for every user of the request: only an administrator's edit is kept.
  if (!userRight(*r, "Administrator")) return;
  // A change to the request's SQL during the call counts as well as one to out_sql, and out_sql's
  // text is stored in both cases. ShowChanges follows because the save above came before this
  // edit.
  if (r->text("SQL") != remembered || edited != remembered) {
    r->set("SQL", Value::text(edited));
    formSet_->Requery(0);
    ShowChanges();
  }
}

// Answering no releases the form set without saving. Only a yes followed by a failed save keeps
// the editor open.
void DesignLogic::Close() {
  if (view_.cntButtons().saveEnabled()) {
    shell::msgsvcverify(kSaveChanges, "YN", kUnsavedText);
    if (yes(shell::msgsvc(Value::text(kSaveChanges))) && !Save()) return;
  }
  if (formSet_) formSet_->Release();
}

// Does not release anything itself, it only answers. "No", or an answer that is not text, falls
// through to the unload hook and lets the window close; the hook does not run when closing is
// refused.
bool DesignLogic::CloseBox() {
  std::shared_ptr<model::orequest> r = request();
  if (view_.cntButtons().saveEnabled() && r && r->oKelvane()) {
    shell::msgsvcverify(kSaveCancel, "YNC", kUnsavedText);
    const Value answer = shell::msgsvc(Value::text(kSaveCancel));
    const std::string choice = answer.isText() ? trimmed(answer.asString()) : std::string();
    if (model::sameName(choice, "Cancel")) return false;
    if (model::sameName(choice, "Yes") && !Save()) return false;
  }
  quietHook("DESIGNER UNLOAD");
  return true;
}

void DesignLogic::PromptToClose() {
  if (view_.cntButtons().closeCaption() != kCloseCaption) {
    rt::MessageRequest box;
    box.text = "There are changes pending. Do you want to cancel these changes?";
    box.title = "Kelvane!";
    box.buttons = rt::Buttons::YesNo;
    box.icon = rt::Icon::Question;
    // With no host there is nobody to ask, so the pending changes keep the editor open, as does
    // any button other than 1.
    if (!rt::current().hasHost() || rt::current().host().messageBox(box).button != 1) return;
  }
  view_.cntButtons().click("cmdClose");
}

void DesignLogic::ShowHelp() { shell::vxmsghlp(Value::number(-2)); }

// A window at its least height or width is not stored, so the last larger size stays in the
// settings. The request test also guarantees the formSet_ that storeSize uses.
bool DesignLogic::mayStoreSize(bool atMinimumHeight, bool atMinimumWidth) const {
  return request() && !atMinimumHeight && !atMinimumWidth && lSaveSize;
}

void DesignLogic::storeSize(WindowRect rect) {
  formSet_->storeSetting("RequestEditorHeight", std::to_string(rect.height));
  formSet_->storeSetting("RequestEditorWidth", std::to_string(rect.width));
  formSet_->storeSetting("RequestEditorTop", std::to_string(rect.top));
  formSet_->storeSetting("RequestEditorLeft", std::to_string(rect.left));
}

void DesignLogic::laidOut(WindowRect rect, bool maximised, bool atMinimumHeight, bool atMinimumWidth) {
  Resized = true;
  if (mayStoreSize(atMinimumHeight, atMinimumWidth)) {
    formSet_->storeSetting("RequestMaximized", maximised ? "Yes" : "No");
    // While maximised only the flag is written, which keeps the last normal rectangle for later.
    if (!maximised) storeSize(rect);
  }
  quietHook("DESIGNER RESIZE");
}

void DesignLogic::moved(WindowRect rect, bool atMinimumHeight, bool atMinimumWidth) {
  if (mayStoreSize(atMinimumHeight, atMinimumWidth)) storeSize(rect);
}

// Answers true on each activation until menuTimerFired clears ShowMenu. The first-time flag is set
// before the layout pass, so an activation during that pass does not start another.
bool DesignLogic::activated() {
  if (formSet_) formSet_->Activate();
  if (!activatedOnce_) {
    activatedOnce_ = true;
    view_.layout();
  }
  return ShowMenu;
}

bool DesignLogic::menuTimerFired() {
  if (!ShowMenu) return false;
  ShowMenu = false;
  return true;
}

void DesignLogic::closeFilterLine() {
  // The window's own tab frame, on the Filters tab.
  if (view_.Tabs().ActivePage() == 3) view_.Tabs().enablePanel(3, false);
}

}  // namespace workbench
