#pragma once
// The SET switches of a run. The whole set is a plain value: saving the settings is a copy and restoring
// them is an assignment, which is how the shell saves and restores the host's environment.

#include <string>

namespace rt {

enum class DateFormat { American, Ansi, British, French, German, Italian, Japan, Taiwan, Usa, Mdy, Dmy, Ymd };

struct Settings {
  bool exact = false;         // SET EXACT: text `=` compares whole texts when on, a prefix when off
  bool ansi = false;          // SET ANSI: the same rule for text comparisons inside SQL
  bool nearMatch = false;     // SET NEAR: a failed SEEK stops at the next key instead of the end
  bool deleted = false;       // SET DELETED: deleted records are hidden from every read
  DateFormat date = DateFormat::American;
  bool century = false;       // SET CENTURY: four-digit years in date texts
  int centuryBase = 19;       // SET CENTURY TO n ROLLOVER r: two-digit years below r are in century n+1
  int rollover = 0;
  std::string mark;           // SET MARK: the date separator; empty means the format's own
  int hours = 12;             // SET HOURS: 12 or 24
  bool seconds = true;        // SET SECONDS
  int decimals = 2;           // SET DECIMALS
  bool fixed = false;         // SET FIXED
  std::string point = ".";    // SET POINT
  std::string separator = ",";  // SET SEPARATOR
  std::string currencySymbol = "$";  // SET CURRENCY TO
  bool currencyLeft = true;   // SET CURRENCY LEFT|RIGHT
  std::string nullDisplay = ".NULL.";  // SET NULLDISPLAY
  int reprocess = 0;          // SET REPROCESS: lock attempts (0: the default retry rule, -1: for ever)
  int engineBehavior = 90;    // SET ENGINEBEHAVIOR: the SQL engine's level (70 or 90)
  std::string collate = "MACHINE";  // SET COLLATE
  bool exclusive = false;     // SET EXCLUSIVE: the default open mode of USE
  bool safety = true;         // SET SAFETY
  bool talk = false;          // SET TALK
  bool multiLocks = true;     // SET MULTILOCKS
  bool nullDefault = false;   // SET NULL: new columns allow nulls
  int memoWidth = 50;         // SET MEMOWIDTH
  bool escape = true;         // SET ESCAPE: Esc interrupts a running script
  int codePage = 1252;        // CPCURRENT(): the code page of text in and out of CHR/ASC
};

}  // namespace rt
