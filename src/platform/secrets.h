#pragma once
// Secrets that the program must read back (a mail server's password): sealed with libsodium's secretbox
// under the installation's key file, and opened again. The key file is made with the installation and
// may be read by its owner only; a key file that others can read is refused, and a value that was
// altered, damaged or sealed under another key is an error, never a wrong clear text.

#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace plat {

class SecretError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Secrets {
 public:
  // The key file's name in an installation's folder.
  static constexpr const char* kKeyFileName = "VXSECRET.KEY";

  // Reads the key file. Throws SecretError when it is missing, unreadable, damaged, or open to other users.
  explicit Secrets(const std::filesystem::path& keyFile);
  ~Secrets();
  Secrets(const Secrets&) = delete;
  Secrets& operator=(const Secrets&) = delete;

  // Writes a new key file readable and writable by its owner only. An existing file is never replaced:
  // the values sealed under it would be lost. Throws SecretError.
  static void createKeyFile(const std::filesystem::path& keyFile);

  // The sealed form of a text: printable ASCII that starts with kPrefix, a fresh nonce every call.
  std::string protect(std::string_view clear) const;
  // The clear text of a sealed form. Throws SecretError when the value is damaged or altered, or was
  // sealed under another installation's key.
  std::string reveal(std::string_view sealed) const;

  // Whether a text is a sealed form (and not a clear text that an older file holds).
  static bool isProtected(std::string_view text);
  static constexpr std::string_view kPrefix = "KVS1:";

 private:
  std::array<unsigned char, 32> key_{};
  std::array<unsigned char, 8> keyId_{};  // tells "another key" from "altered"
};

}  // namespace plat
