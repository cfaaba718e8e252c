/*
 * Supplies the designer's reduced menu as a constant table, together with the actions and caption
 * marking that go with it. The table only describes entries: a caller walks the pads, marks each
 * caption through markedCaption and runs the entry's command. Entries with a non-empty action,
 * both in the Help pad, are meant for openLayoutHelp and showAbout. The one shared state touched
 * here is the runtime's active-window record, which openLayoutHelp replaces for the length of one
 * call.
 */
#include "output/editreport.h"

#include <cctype>

#include "runtime/runtime.h"
#include "shell/help.h"
#include "shell/prompts.h"

namespace output {

namespace {

// Default members give an empty caption, which is what marks a separator, so a real entry must
// have a caption.
MenuEntry sep() { return {}; }

}  // namespace

// Built on the first call and kept until the program ends, so references into it stay valid.
const std::vector<MenuPad>& EditReport() {
  static const std::vector<MenuPad> pads{
      {"File", 'F', "Alt+F", "Creates, opens, saves, prints files or quits Kelvane!", false,
       {
           {"Close", 'C', "Ctrl+F4", "Closes the current file", ""},
           sep(),
           {"Save", 'S', "Ctrl+S", "Saves changes to the current file", ""},
           {"Save As...", 'A', "", "Saves changes to the current file with a new name", ""},
           {"Revert", 'R', "", "Reverts the current file to the last saved version", ""},
           sep(),
           {"Page Setup...", 'u', "", "Changes the page layout and printer settings", ""},
           {"Print Preview", 'v', "", "Displays full pages as they will be printed", ""},
           {"Print...", 'P', "Ctrl+P",
            "Prints a text file, report, label, contents of the Command window, or contents of the Clipboard", ""},
           sep(),
           {"Exit", 'x', "Alt+F4", "Closes the report designer", ""},
       }},
      {"Edit", 'E', "Alt+E", "Edits text or current selection", false,
       {
           {"Undo", 'U', "Ctrl+Z", "Undoes the last command or action", ""},
           {"Redo", 'd', "Ctrl+R", "Repeats the last command or action", ""},
           sep(),
           {"Cut", 't', "Ctrl+X", "Removes the selection and places it onto the Clipboard", ""},
           {"Copy", 'C', "Ctrl+C", "Copies the selection onto the Clipboard", ""},
           {"Paste", 'P', "Ctrl+V", "Pastes the contents of the Clipboard", ""},
           {"Paste Special...", 'S', "",
            "Pastes the Clipboard contents as a linked object, embedded object, or other object type", ""},
           {"Clear", 'a', "", "Removes the selection and does not place it onto the Clipboard", ""},
           sep(),
           {"Select All", 'l', "Ctrl+A", "Selects all text or items in the current window", ""},
           sep(),
           {"Properties...", 'r', "", "Set editor properties", ""},
       }},
      {"View", 'V', "Alt+V", "Changes display options", false,
       {
           {"Toolbars...", 'T', "", "Shows, hides, or customizes toolbars", ""},
       }},
      {"Help", 'H', "Alt+H", "Offers help on Kelvane!", true,
       {
           {"Help", 'H', "", "", "help"},
           sep(),
           {"About Kelvane!", 'A', "", "", "about"},
       }},
  };
  return pads;
}

void openLayoutHelp() {
  // The help viewer opens at the topic of the active window: the designer's own topic meanwhile.
  shell::ActiveWindow& active = rt::current().get<shell::ActiveWindow>();
  // A copy, not a reference: the next line overwrites the record itself, and the help call reads
  // its topic from there.
  const shell::ActiveWindow was = active;
  active = {true, kLayoutHelpTopic, 0, ""};
  shell::vxmsghlp(rt::Value::number(-2));
  active = was;
}

void showAbout() { shell::vxabouts(); }

// "Save As..." with 'A' gives "Save &As...". The exact-case search goes first, so 'C' is not
// caught by an earlier small c. With 'V', "Save" has no exact match and the second search gives
// "Sa&ve".
std::string markedCaption(const std::string& caption, char accessKey) {
  if (!accessKey) return caption;
  // The letter as written first, else in any case.
  if (size_t at = caption.find(accessKey); at != std::string::npos) return caption.substr(0, at) + "&" + caption.substr(at);
  for (size_t i = 0; i < caption.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(caption[i])) == std::tolower(static_cast<unsigned char>(accessKey)))
      return caption.substr(0, i) + "&" + caption.substr(i);
  // A key that is not in the caption leaves it unmarked.
  return caption;
}

}  // namespace output
