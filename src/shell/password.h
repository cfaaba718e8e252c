#pragma once
// Passwords of the user table: stored only as Argon2id hash strings, never in clear.

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// A hash string of the password (libsodium's crypto_pwhash_str, Argon2id, with its salt and limits inside).
// Throws std::runtime_error when the library cannot be started or runs out of memory.
std::string hashPassword(std::string_view password);
bool verifyPassword(const std::string& hash, std::string_view password);
// Does the work of one verification against a hash that no password matches, with the limits of the
// stored hashes: a logon of an unknown user takes as long as one with a wrong password. Always false.
bool verifyAgainstNothing(std::string_view password);
// How many verifications this run has made (a runtime component: rt::current().get<PasswordChecks>()).
struct PasswordChecks {
  int64_t verifications = 0;
};
// The password typed at this run's logon, kept in memory only (never in a named value, a log or on a
// screen) for the connections that pass the user's own password on; empty after a trusted logon. A
// runtime component: rt::current().get<LogonSecret>().
struct LogonSecret {
  std::string typed;
};

// A new random password of 20 characters from an alphabet without look-alike letters.
std::string generatePassword();

}  // namespace shell
