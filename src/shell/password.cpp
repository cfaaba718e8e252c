#include "shell/password.h"

#include <sodium.h>

#include <stdexcept>

#include "runtime/runtime.h"

namespace shell {
namespace {

void startSodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot be started");
}

}  // namespace

std::string hashPassword(std::string_view password) {
  startSodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::runtime_error("not enough memory to hash the password");
  return out;
}

bool verifyPassword(const std::string& hash, std::string_view password) {
  startSodium();
  ++rt::current().get<PasswordChecks>().verifications;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

bool verifyAgainstNothing(std::string_view password) {
  // The hash of 32 random bytes that were thrown away, made with the limits hashPassword uses.
  static const std::string kNobody =
      "$argon2id$v=19$m=65536,t=2,p=1$GNr2j1oVShDt63QKnpYUCA$w5V0nPCqg64fIlaUKjG7fbHV3XK1LkoXtEEnWQEh78s";
  verifyPassword(kNobody, password);
  return false;
}

std::string generatePassword() {
  startSodium();
  static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string p;
  for (int i = 0; i < 20; ++i) p += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
  return p;
}

}  // namespace shell
