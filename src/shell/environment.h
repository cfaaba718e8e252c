#pragma once
// The program runs inside its caller's run time: the SET switches, the open tables and their records, the
// selected work area, the handlers and the libraries belong to the caller. The start-up takes a snapshot
// of them (vxsavenv), sets the program's own working environment (vxsetenv), and the shut-down puts the
// caller's state back (vxgetout). A private set of work areas (vxdtsess) can shield the caller's tables
// from the program altogether.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/settings.h"

namespace shell {

// One table the caller had open.
struct SavedTable {
  std::string alias;
  int area = 0;
  uint32_t recno = 0;
  std::string tag;
};

// The caller's state as the start-up found it (a component of the runtime).
struct HostSnapshot {
  bool taken = false;
  rt::Settings sets;
  std::vector<SavedTable> used;
  int selected = 1;
  std::string folder;
  std::string onError;
  std::string onEscape;
  bool statusBar = true;
  std::string caption;
  std::vector<std::string> classLibraries;   // loaded before the program started
  std::vector<std::string> nativeLibraries;
};

void vxsavenv();
// The program's working environment. `reset` applies it again after a run was abandoned.
bool vxsetenv(bool reset = false);
// Puts the caller's state back and closes what the program opened.
void vxgetout();
// "START" or "STOP" of the private set of work areas; false only when it cannot be started.
bool vxdtsess(std::string_view function);
// Puts the caller's tables back on their saved records and tags.
void vxrestvu(const std::vector<SavedTable>& used);

// Database containers. vxsetdb makes the container `name` current (an empty name: none) and answers the
// state text: the previous container's name, a comma, then "Was Open" when the container was open
// already, "Was Not Open" when this call opened it, nothing for an empty name; an empty text when the
// container cannot be found or read (shown unless `noPrompt`). vxrestdb takes that text back: it closes
// what vxsetdb opened and makes the previous container current again.
//   const std::string state = shell::vxsetdb("sales");
//   if (!state.empty()) { ...; shell::vxrestdb(state); }
std::string vxsetdb(std::string_view name, std::string_view options = {}, bool noPrompt = false);
void vxrestdb(std::string_view state);

// What a name of the form database!name stands for, the container made current for the look-up and its
// state restored after. Nothing when the text holds no "!" or the container cannot be made current
// (shown unless `quiet`).
struct ContainerMember {
  bool view = false;  // the name is one of the container's views
  std::string file;   // a table's file, full path; empty when the container records no table of that name
};
std::optional<ContainerMember> containerMember(std::string_view text, bool quiet);

// The tables the program opens for itself, closed by vxgetout.
const std::vector<std::string>& programTables();

}  // namespace shell
