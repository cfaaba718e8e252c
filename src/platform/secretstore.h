#pragma once
// Passwords kept in table columns too narrow for a sealed value (the mail password columns hold 50
// characters). The column holds a reference, and the sealed value lies in a file of its own in the
// installation's folder SECRETS, readable by its owner only; one file per value, so that two programs
// never write the same file. A column that an older version left with a clear password reads unchanged.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/secrets.h"

namespace plat {

class SecretStore {
 public:
  // The store of an installation's folder: its key file and its SECRETS folder.
  explicit SecretStore(std::filesystem::path installation);

  // Seals a password and returns what the column keeps: a reference of 37 characters, or an empty text
  // for an empty password. The value that `previous` refers to is removed. Throws SecretError.
  std::string put(std::string_view clear, std::string_view previous = {});
  // The clear password of what a column keeps: a reference, a sealed value, or an older clear text.
  // Throws SecretError when the sealed value is missing, altered or sealed under another key.
  std::string get(std::string_view kept) const;

  static bool isReference(std::string_view kept);
  static constexpr std::string_view kPrefix = "KVS1@";

 private:
  std::filesystem::path fileOf(std::string_view reference) const;
  const Secrets& secrets() const;

  std::filesystem::path installation_;
  std::filesystem::path folder_;
  mutable std::unique_ptr<Secrets> secrets_;  // read when first needed: clear values need no key
};

}  // namespace plat
