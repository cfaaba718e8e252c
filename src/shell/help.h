#pragma once
// Context help: F1 on a window opens the help viewer at the window's topic, and help numbers give
// one-line help texts and full help texts from the help table VX_HELP through the help service `gohelp`
// (the ui library's vxhelp, which the start-up makes).

#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace shell {

// The help topic of a window: its caption up to the first hyphen, with the designer and workbench captions
// shortened; "ID <n>" when the window has a help context number.
std::string helpTopic(std::string_view caption, int contextId = 0);

// The single entry to help. -2 is F1: the help viewer opens at the topic of the active window (its caption
// and help context number); every other action goes to the help service `gohelp` (its method DO), with
// the selected work area kept around the call. Without a help service the answer is an empty text.
rt::Value vxmsghlp(const rt::Value& action, const rt::Value& second = {}, const rt::Value& third = {},
                   const rt::Value& subsystem = {});

// Opens the help viewer at a named topic ("Report Layout").
void showHelpTopic(std::string_view topic);

// The help document: pg_helpdoc ("kelvane-help.html" by default) found in the installation's folder
// (vx_homedir) or the current one, in any letter case; the name as it stands when it is in neither.
std::string helpDocument();
// Opens the help document, at a topic when one is given. False, after a message naming the document, when
// it cannot be opened.
bool openHelp(std::string_view topic = {});
// Opens a file or an address with the desktop's program; false, after a message naming it, when none could.
bool openShown(const std::string& pathOrUrl);

// The active window as F1 sees it; a window layer sets it.
struct ActiveWindow {
  bool exists = false;
  std::string caption;
  int helpContextId = 0;
  std::string name;  // the window's name (its class, as "rmxreqmgr")
};

}  // namespace shell
