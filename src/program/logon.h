#pragma once
// Who works: the old-version test of the start-up, the logon of the start-up, fnLogIn and the "User
// Login" dialog's logic (vxlogusr). The dialog is the window vxlogusr_rdf over this logic; a run without
// windows asks through the Host's input boxes ("User Id:", then "Password:" masked).
//
// A command row's user id logs on without a password only when the site turned trusted logon on in the
// run-time configuration file (the entry TrustedLogon=ON of KELVANE.CFG, read at logon time); otherwise
// the dialog opens with that id filled in. An unattended run (no windows) takes its password from
// LogonSource (the environment's KV_PASSWORD or an owner-only password file), never from a command line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace model {
class vxapplication;
}

namespace program {

// Where an unattended logon's password comes from: set by the executable, kept in memory only.
struct LogonSource {
  bool unattended = false;              // no person answers (a run without windows)
  std::optional<std::string> password;  // KV_PASSWORD or the password file's first line
};

// The first line of a password file that only its owner may read (a regular file of this user, no rights
// for group or others); nothing, with the reason in `error`, for any other file.
std::optional<std::string> readPasswordFile(const std::string& path, std::string& error);

// Whether the system tables still have an older layout (no VXQUEUE.DBF, a preference table without
// PF_DIDESC); a preference table already open answers false.
bool fnOldVersion();

// Whether the site turned trusted logon on (TrustedLogon=ON in the run-time configuration file).
bool trustedLogon();

// The logon of the start-up: the command row's user or the dialog, the lg_ values, "AFTER USER LOGIN"
// and the user's report set. False aborts the start-up.
bool startupLogon();

// 0 logged on, -4 cancelled. With `prompt` the dialog asks; the verified user is logged on in the
// application object (an administrator without designer and run-time rights goes to the utilities).
int fnLogIn(bool prompt);

// The "User Login" dialog: true when a user was accepted (lcokcan "OK"); VX_USER is left on that user.
bool vxlogusr();

// The dialog's logic, without a window: checks one pair of id and password, counts the failures and
// paces the tries on the run's clock.
class LoginLogic {
 public:
  static constexpr int kMaxFailures = 5;
  // Checks a typed id and password: the trimmed id in capitals matched whole in VX_USER, with the
  // application object's user table on the same row, the password against the stored hash (exactly),
  // and the application object's logon. A failure is written to the error log with the id and the time.
  // The third, fourth and fifth check come 1, 2 and 4 seconds after the failure before them at the
  // earliest: the check waits for what is left of that pause.
  bool check(std::string_view id, std::string_view password);
  int failures() const noexcept { return failures_; }
  bool exhausted() const noexcept { return failures_ >= kMaxFailures; }
  // What is left of the pause before the next check, in milliseconds on the run's clock.
  int64_t pauseMs() const;

 private:
  int failures_ = 0;
  int64_t lastFailure_ = 0;
};

}  // namespace program
