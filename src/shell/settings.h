#pragma once
// The program's settings and the values every family holds before a preference set is loaded and a user
// logs on: one table of names, types and defaults. A default is an expression of the run time's language,
// evaluated when the start-up reaches the group it belongs to, so that a default computed from another
// value (the table files from pg_dbfdir) takes that value as it stands then.

#include <span>
#include <string>
#include <string_view>

namespace shell {

// When the start-up assigns a setting, in its order.
enum class SettingGroup {
  Early,      // before the site information: plug-in file, export settings, colours
  RunState,   // code pages, server values, the temporary folder
  Flags,      // after the fonts: temporary file names and flags
  FirstRun,   // with the site information: system menu, message file, switches, pg_guionly, pg_exclusive
  SecondRun,  // after the snapshot: version, waits, messages, DDE, printer-driver and mail values
  Defaults,   // constants, characters, help state, user, preference and program defaults
  Last,       // pg_uselogin, the mail settings and the objects
};

struct Setting {
  std::string_view name;
  // The type of the value: C text, N number, L logical, O object (null), A array. An array's default
  // is its elements' expressions separated by ";" in row order, `cols` elements a row (0: one column).
  char type;
  std::string_view value;
  SettingGroup group;
  int cols = 0;
};

// Every setting, in the order the start-up assigns them.
std::span<const Setting> programSettings();

// What the defaults are computed from besides other settings: the platform's answers and the command
// table's first row. The default expressions read them as tcCurDir, tcTempDir, tcUnique, tcBuild,
// tcFirstAct, tnUserWidth, tnBackColor, tcFixFont and tcGraph.
struct SettingInputs {
  std::string curDir;        // the current drive and folder, ending in a separator
  std::string tempDir;       // the temporary-files folder, ending in a separator
  std::string unique;        // the run's unique eight-character name
  std::string build;         // the program's build
  std::string firstAction;   // the action of the command table's first row
  int userWidth = 15;        // the width of the command table's user_id
  int backColor = 15790320;  // the platform's default form colour
  std::string fixedFont = "Courier New";  // the run time's fixed-pitch screen font
  std::string graphProgram;  // the run time's graph program setting
};

// Assigns the settings of a group to their names as they are visible (the start-up has declared them
// private to its run); a setting nothing declares becomes public.
void assignSettings(SettingGroup group, const SettingInputs& inputs);

// Declares every setting of the table private in the current frame.
void declareSettings();

}  // namespace shell
