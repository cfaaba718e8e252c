#pragma once
// The kelvane command line: the options of the program itself and the seven parameters of the entry call.
//
//   kelvane [options] [FUNCTION [REQUEST ...]]

#include <string>
#include <vector>

#include "program/vxkelvane.h"

namespace app {

struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;     // no windows: the offscreen platform, answers as from nobody, a log of what is shown
  std::string logFile;       // where a headless run writes what it shows; empty: standard error
  std::string home;          // the installation folder; empty: the working folder
  std::string passwordFile;  // an owner-only file holding the password of an unattended logon
  std::string batchFile;     // a caller's own command table, opened as VX_Batch before the entry call
  bool dumpBatch = false;    // print VX_Batch after the call
  program::EntryParameters entry;
  std::string error;         // not empty: the command line is wrong, and this says why
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

// The text --help prints.
std::string usageText();

// Whether the run must use the offscreen platform: asked to, or there is no display to show windows on.
bool useOffscreen(bool headless, const char* display, const char* waylandDisplay);

}  // namespace app
