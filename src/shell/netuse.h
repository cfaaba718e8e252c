#pragma once
// Shared tables with retries. The system tables lie in folders that several users open at once, so no
// module opens a table, locks a record or appends a row with the engine's bare commands: they come here.
// Every caller passes the wait count vx_wait (30 unless the site changes it) as attempts or steps.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/value/value.h"

namespace shell {

// Error level of the shared-table routines: set by vxneterr.
enum NetLevel { NetOk = 0, NetRetry = 1, NetGiveUp = 2 };

struct NetUseOptions {
  bool exclusive = false;
  int wait = 0;            // attempts; 0 means 1
  std::string alias;       // empty: the engine's default alias
  std::string indexes;     // index files to open with the table; empty: none beyond the structural one
  bool update = true;      // false opens read-only
  bool again = true;       // open once more even when it is open in another work area
  bool noretry = false;    // give up on in-use errors without asking
  std::string tag;         // the order set at once
  bool quiet = false;      // refuse a name holding "[" or "]" without a message
};

// Opens a table in the current work area, asking whether to try again while it is in use. True when open.
bool vxnetuse(std::string_view file, const NetUseOptions& options = {});

// Sorts an engine error into try again (1) or give up (2), talking to the user as it goes. `shownAlias`
// is the alias the messages name.
void vxneterr(int& level, int errorNumber, std::string_view errorText, std::string_view shownAlias,
              bool noretry);

// Locks the listed records (one number, or several separated by commas; default: the current record) of
// an alias (default: the current one), counting down `steps` waits of up to two seconds that Esc ends,
// after which the user may start again. True when the lock is held.
bool vxnetrlk(int steps = 0, std::string_view records = {}, std::string_view alias = {},
              std::string_view waitText = {});

// Appends a row to the current table, or reuses a deleted one whose key is blank, and returns its record
// number with the row current, blank and locked; 0 when no row could be had.
uint32_t vxnetapn(bool reuse = true, std::optional<std::string> blankKey = std::nullopt);

// Moves to a saved record number without failing on an empty table or an end-of-file number.
void vxgorecn(int64_t record, std::string_view noEof = {});

// Finds a file, asking the user where it is when it is missing: its full path, or empty. With `expected`,
// a name with an extension that exists neither as named nor in the working folder puts "Expected to find "
// and the name on the status line while the user looks, and the line is reset afterwards.
std::string vxlocfil(std::string_view name, std::string_view extensions = {}, std::string_view prompt = {},
                     bool expected = false);

// How vxuserfl opens a file. The defaults are the shell's: the remote type of the loaded set
// (pf_rmdtype), messages through the message service, vx_wait attempts.
struct UserFileOptions {
  std::optional<std::string> remoteType;  // the set's remote database type, when the caller knows it
  bool translate = true;                  // false: the texts as written, without the message service
  bool show = true;                       // false: a failure that is not collected is not shown either
  int locatedWait = 0;                    // attempts for a file the user located; 0: vx_wait
  int foundWait = 0;                      // attempts for a file found as named; 0: vx_wait
  bool expected = false;                  // vxlocfil's "Expected to find" status line
  std::string separator = "\n\n";         // what follows a collected failure
};

// Opens one of the site's data tables under an alias for a data item. `wasOpen` tells the caller whether
// to leave it open; with `collect` a failure is appended to `messages` instead of being shown.
bool vxuserfl(std::string_view file, std::string_view alias, bool& wasOpen, bool collect, std::string& messages,
              const UserFileOptions& options = {});

// The text of a name that is written in parentheses as an expression of type text; otherwise the name.
std::string evalparens(std::string_view text);

}  // namespace shell
