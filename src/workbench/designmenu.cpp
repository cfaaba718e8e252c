/*
 * Holds the designer's menus as one table and turns a chosen entry into an action on the form set.
 * runMenuCommand first asks menuEntryEnabled, then presses the matching button of the bar if the
 * command has one, and otherwise acts through the form set, the help or the message services. A
 * menu command that has a button thus takes the same path as a click on it.
 */
#include "workbench/designmenu.h"

#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/handlers.h"
#include "shell/help.h"
#include "shell/msgsvc.h"
#include "shell/prompts.h"
#include "workbench/editorviews.h"
#include "workbench/reqprops.h"
#include "workbench/vxrepset.h"

namespace workbench {

namespace {

using C = MenuCommand;

constexpr const char* kNotHere = "Not available on this platform";

// The button bar's member of a command that presses a button; nullptr for the others.
const char* buttonOf(MenuCommand command) {
  // The names must be those the button bar knows: they go to click() and, for Run, Preview and
  // Show SQL, to verbEnabled().
  switch (command) {
    case C::Save: return "cmdSave";
    case C::Run: return "cmdRun";
    case C::Preview: return "cmdPreview";
    case C::Close: return "cmdClose";
    case C::ShowSQL: return "cmdSQL";
    default: return nullptr;
  }
}

void notOnThisPlatform(const char* what) {
  // The second argument of msgsvc supplies the subject of the sentence, as in "The debugger is not
  // available on this platform."
  shell::msgsvcverify(kNotHere, "OK", "%C% is not available on this platform.");
  shell::msgsvc(rt::Value::text(kNotHere), rt::Value::text(what));
}

}  // namespace

const std::vector<DesignerMenu>& designerMenus() {
  // Built on the first call and kept until the program ends, so references to the entries stay
  // valid. A separator has a null caption but still carries the default command, Save, so the
  // caption has to be tested before the command is used.
  static const std::vector<DesignerMenu> menus{
      {"\\<File", "File",
       {{"\\<Save", "Ctrl+S", "save.bmp", C::Save},
        {"\\<Run...", "Ctrl+R", "run.bmp", C::Run},
        {"\\<Preview", "", "preview.bmp", C::Preview},
        {nullptr, "", ""},
        {"\\<Close", "Ctrl+W", "close.bmp", C::Close}}},
      {"\\<Edit", "Edit",
       {{"\\<Undo", "", "", C::Undo},
        {"Re\\<do", "", "", C::Redo},
        {nullptr, "", ""},
        {"Cu\\<t", "", "cut.bmp", C::Cut},
        {"\\<Copy", "", "copy.bmp", C::Copy},
        {"\\<Paste", "", "paste.bmp", C::Paste}}},
      {"\\<View", "View",
       {{"Describe Request", "", "", C::Tab, 1},
        {"Select Data Items", "", "", C::Tab, 2},
        {"Filter", "", "", C::Tab, 3},
        {"Sort/Group", "", "", C::Tab, 4},
        {"Specify Output", "", "", C::Tab, 5},
        {"Custom Processing", "", "", C::Tab, 6},
        {nullptr, "", ""},
        {"\\<Show SQL", "", "sql.bmp", C::ShowSQL}}},
      {"\\<Window", "Window",
       {{"Docked", "", "", C::Docked}, {"Undocked", "", "", C::Undocked}, {"Side By Side", "", "", C::SideBySide}}},
      {"\\<Debug", "Debug",
       {{"\\<Turn Coverage On", "", "", C::CoverageOn},
        {"Turn Coverage Off", "", "", C::CoverageOff},
        {"Debugger", "", "", C::Debugger}}},
      {"\\<Help", "Help",
       {{"\\<Help", "F1", "help.bmp", C::Help},
        {"\\<Report a Problem/Suggestion", "", "", C::Report},
        {"\\<About Kelvane!", "", "", C::About}}},
  };
  return menus;
}

bool debugMenuShown(const model::orequest& request) { return userRight(request, "Administrator"); }

// A form set that is released or has no main window enables nothing; this test must come before
// the button bar is fetched. Save and Close fall to the default and count as enabled whatever
// state their buttons are in.
bool menuEntryEnabled(const vxrepset& set, MenuCommand command) {
  if (set.released() || !set.Form1()) return false;
  ButtonBar& bar = set.Form1()->cntButtons();
  switch (command) {
    case C::Docked: return !bar.pinPressed();
    case C::Run:
    case C::Preview:
    case C::ShowSQL: return bar.verbEnabled(buttonOf(command));
    default: return true;
  }
}

// The checks are repeated here, so a command from a menu drawn earlier does nothing if its entry
// has been disabled or the editor closed since.
void runMenuCommand(vxrepset& set, MenuCommand command, int tab) {
  if (set.released() || !set.Form1() || !menuEntryEnabled(set, command)) return;
  // Save, Run, Preview, Close and Show SQL end here and do not reach the switch below.
  if (const char* button = buttonOf(command)) {
    set.Form1()->cntButtons().click(button);
    return;
  }
  switch (command) {
    case C::Tab:
      // A tab the Workbench does not have (Custom Processing cut by the preference set) changes nothing.
      if (tab > set.activeTabs().PageCount()) {
        if (rt::current().hasHost()) rt::current().host().setStatus("This request's Workbench does not offer that tab.");
        return;
      }
      // With five pages, tab 5 arrives here while tab 6 has only set the status text. There is no
      // lower check, so the default tab 0 is passed on as well.
      set.SetTab(tab);
      return;
    case C::Docked: set.Arrange("Stacking"); return;
    case C::Undocked: set.Arrange("Floating"); return;
    case C::SideBySide: set.Arrange("SidebySide"); return;
    case C::CoverageOn:
    case C::CoverageOff: notOnThisPlatform("The coverage log"); return;
    case C::Debugger: notOnThisPlatform("The debugger"); return;
    case C::Help: shell::vxmsghlp(rt::Value::number(-2)); return;
    case C::Report: shell::vxerroru(0, "Suggest a Feature", "VXER", 0, "", true); return;
    case C::About: shell::vxabouts(); return;
    // Undo, Redo, Cut, Copy and Paste end here without effect, although menuEntryEnabled reports
    // them as enabled.
    default: return;
  }
}

}  // namespace workbench
