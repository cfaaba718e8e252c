/*
 * Swaps a password for a short reference and finds it again from that reference. put seals the
 * text, writes it to a file named by random hex digits and only then removes the value it
 * replaces; get decides by the form of the kept text whether to return it, unseal it or read its
 * file. Both reach the key through one lazily loaded object.
 */
#include "platform/secretstore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace plat {
namespace {

constexpr size_t kIdLength = 32;  // hex digits of 16 random bytes

// Cuts spaces only, at both ends. The result is a view into the caller's text and must not outlive
// it.
std::string_view trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Writes a file readable by its owner only, under a new name first, so a reader never sees half of it.
void writePrivate(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::path tmp = file;
  tmp += ".new";
  // A file left under the temporary name by an earlier run is emptied and used again. The mode
  // given here counts only for a new file, so fchmod sets it once more below.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw SecretError("The secret file " + tmp.string() + " cannot be made: " + std::strerror(errno));
  bool ok = ::fchmod(fd, 0600) == 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            ::fsync(fd) == 0;
  // Saved before close can change errno; a failed rename sets its own value below.
  int err = errno;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), file.c_str()) != 0) {
    if (ok) err = errno;
    ::unlink(tmp.c_str());
    throw SecretError("The secret file " + file.string() + " cannot be written: " + std::strerror(err));
  }
}

}  // namespace

SecretStore::SecretStore(std::filesystem::path installation)
    : installation_(std::move(installation)), folder_(installation_ / "SECRETS") {}

const Secrets& SecretStore::secrets() const {
  // When the key file is refused, the constructor throws and the pointer stays empty, so the next
  // call tries again.
  if (!secrets_) secrets_ = std::make_unique<Secrets>(installation_ / Secrets::kKeyFileName);
  return *secrets_;
}

// Accepts exactly 37 characters, the prefix and 32 lowercase hex digits as sodium_bin2hex writes
// them. fileOf turns the digits into a file name, so this test also keeps slashes and dots out of
// the path.
bool SecretStore::isReference(std::string_view kept) {
  kept = trimmed(kept);
  if (kept.size() != kPrefix.size() + kIdLength || kept.substr(0, kPrefix.size()) != kPrefix) return false;
  for (char c : kept.substr(kPrefix.size()))
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) return false;
  return true;
}

std::filesystem::path SecretStore::fileOf(std::string_view reference) const {
  return folder_ / std::string(trimmed(reference).substr(kPrefix.size()));
}

std::string SecretStore::put(std::string_view clear, std::string_view previous) {
  std::string kept;
  if (!clear.empty()) {
    std::string sealed = secrets().protect(clear);
    std::error_code ec;
    // create_directory returns true only for a folder it has just made, so an existing folder
    // keeps its mode. The test below decides whether there is a folder at all.
    if (std::filesystem::create_directory(folder_, ec)) ::chmod(folder_.c_str(), 0700);
    if (!std::filesystem::is_directory(folder_))
      throw SecretError("The secrets folder " + folder_.string() + " cannot be made");
    unsigned char id[kIdLength / 2];
    randombytes_buf(id, sizeof id);
    char hex[kIdLength + 1];
    sodium_bin2hex(hex, sizeof hex, id, sizeof id);
    kept = std::string(kPrefix) + hex;
    writePrivate(fileOf(kept), sealed + "\n");
  }
  // Runs after the new file is complete, so a failure above leaves the previous value readable.
  // With an empty password nothing is written and the old file still goes. An error of the removal
  // is ignored.
  if (isReference(previous) && trimmed(previous) != kept) {
    std::error_code ec;
    std::filesystem::remove(fileOf(previous), ec);
  }
  return kept;
}

std::string SecretStore::get(std::string_view kept) const {
  kept = trimmed(kept);
  if (kept.empty()) return {};
  // The two prefixes differ in their last character, ":" for a sealed value and "@" for a
  // reference, so no text can pass both tests.
  if (Secrets::isProtected(kept)) return secrets().reveal(kept);
  if (!isReference(kept)) return std::string(kept);  // a clear password of an older version
  std::ifstream in(fileOf(kept), std::ios::binary);
  if (!in) throw SecretError("The stored secret " + std::string(kept) + " is missing");
  std::stringstream s;
  s << in.rdbuf();
  // The newline that put writes after the sealed value has to go, because reveal rejects any
  // character outside the base64 alphabet.
  std::string sealed = s.str();
  while (!sealed.empty() && (sealed.back() == '\n' || sealed.back() == '\r')) sealed.pop_back();
  return secrets().reveal(sealed);
}

}  // namespace plat
