/*
 * Seals texts with one symmetric key and opens them again. The constructor checks the key file,
 * loads the key and derives a short id from it; createKeyFile writes the file in exactly the form
 * that the constructor accepts. protect packs id, nonce and cipher text into one base64 text
 * behind a prefix, and reveal takes them apart in the same order. Every object keeps its key in
 * memory until the destructor wipes it.
 */
#include "platform/secrets.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace plat {
namespace {

constexpr std::string_view kKeyHeader = "KELVANE SECRET KEY 1\n";
constexpr size_t kNonce = crypto_secretbox_NONCEBYTES;
constexpr size_t kMac = crypto_secretbox_MACBYTES;
// Must equal the size of keyId_ in the class. The id is the first part of each sealed value, so
// another size would make the values already stored unreadable.
constexpr size_t kKeyIdSize = 8;

void startSodium() {
  static_assert(crypto_secretbox_KEYBYTES == 32);
  // sodium_init returns 1 when the library is already running, so repeated calls do no harm; only
  // a negative result is a failure.
  if (sodium_init() < 0) throw SecretError("The encryption library cannot be started");
}

std::string shown(const std::filesystem::path& p) { return p.string(); }

// Closes a descriptor when it goes out of scope.
struct Fd {
  // -1 stands for no descriptor, so a failed open leaves nothing to close.
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::array<unsigned char, kKeyIdSize> keyIdOf(const std::array<unsigned char, 32>& key) {
  // A hash of the key under a fixed context, so the id says nothing usable about the key itself.
  static constexpr unsigned char kContext[] = "kelvane key id";
  // The context is the hashed message and the secret key is the hash's key. The shortest hash has
  // 16 bytes, of which the first 8 become the id.
  unsigned char full[crypto_generichash_BYTES_MIN];
  crypto_generichash(full, sizeof full, kContext, sizeof kContext - 1, key.data(), key.size());
  std::array<unsigned char, kKeyIdSize> id{};
  std::memcpy(id.data(), full, id.size());
  return id;
}

}  // namespace

Secrets::Secrets(const std::filesystem::path& keyFile) {
  startSodium();
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
  Fd f{::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
  if (f.fd < 0) {
    if (errno == ENOENT) throw SecretError("The key file " + shown(keyFile) + " does not exist");
    throw SecretError("The key file " + shown(keyFile) + " cannot be read: " + std::strerror(errno));
  }
  // Checked on the open file, so that what is checked is what is read.
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode))
    throw SecretError("The key file " + shown(keyFile) + " is not a plain file");
  // A single group or other bit is enough to refuse the file: 0640 fails, while 0600 and 0400
  // pass.
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
    throw SecretError("The key file " + shown(keyFile) +
                      " can be read or changed by other users; it must be readable by its owner only (mode 600)");
  if (st.st_uid != ::geteuid())
    throw SecretError("The key file " + shown(keyFile) + " belongs to another user");

  // The buffer is larger than a valid file, so a file that is too long fails the size check below
  // instead of being cut to a fitting length. A failed read gives an empty text, which is reported
  // as damage.
  char buf[256];
  ssize_t n = ::read(f.fd, buf, sizeof buf);
  std::string text(buf, n > 0 ? static_cast<size_t>(n) : 0);
  sodium_memzero(buf, sizeof buf);
  size_t hexLength = key_.size() * 2;
  // The size must match exactly: 21 bytes of header, 64 hex digits and one newline make 86.
  bool ok = text.size() == kKeyHeader.size() + hexLength + 1 && text.compare(0, kKeyHeader.size(), kKeyHeader) == 0 &&
            text.back() == '\n';
  size_t bin = 0;
  if (ok)
    ok = sodium_hex2bin(key_.data(), key_.size(), text.data() + kKeyHeader.size(), hexLength, nullptr, &bin,
                        nullptr) == 0 &&
         bin == key_.size();
  sodium_memzero(text.data(), text.size());
  if (!ok) {
    // The destructor does not run when a constructor throws, so a partly decoded key is wiped
    // here.
    sodium_memzero(key_.data(), key_.size());
    throw SecretError("The key file " + shown(keyFile) + " is damaged");
  }
  keyId_ = keyIdOf(key_);
}

Secrets::~Secrets() { sodium_memzero(key_.data(), key_.size()); }

void Secrets::createKeyFile(const std::filesystem::path& keyFile) {
  startSodium();
  // With O_EXCL the test for an existing file and its creation are one step, so two programs
  // cannot both make the key.
  Fd f{::open(keyFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600)};
  if (f.fd < 0) {
    if (errno == EEXIST) throw SecretError("The key file " + shown(keyFile) + " exists already");
    throw SecretError("The key file " + shown(keyFile) + " cannot be made: " + std::strerror(errno));
  }
  unsigned char key[32];
  crypto_secretbox_keygen(key);
  char hex[sizeof key * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, key, sizeof key);
  std::string text = std::string(kKeyHeader) + hex + "\n";
  sodium_memzero(key, sizeof key);
  sodium_memzero(hex, sizeof hex);
  // The umask can take bits from the mode given to open, so fchmod sets it exactly. A short write
  // counts as a failure.
  bool written = ::fchmod(f.fd, 0600) == 0 &&
                 ::write(f.fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(f.fd) == 0;
  sodium_memzero(text.data(), text.size());
  if (!written) {
    // errno is saved before unlink can change it. The incomplete file must go, or the next attempt
    // would find that a key file exists already.
    int err = errno;
    ::unlink(keyFile.c_str());
    throw SecretError("The key file " + shown(keyFile) + " cannot be written: " + std::strerror(err));
  }
}

// The parts are 8 bytes of id, 24 of nonce, 16 of MAC and the text's own length. Three characters
// of clear text give 51 bytes, so 68 base64 characters, and 73 with the prefix.
std::string Secrets::protect(std::string_view clear) const {
  // key id | nonce | MAC and cipher text, as base64 without padding
  std::vector<unsigned char> box(kKeyIdSize + kNonce + kMac + clear.size());
  std::memcpy(box.data(), keyId_.data(), kKeyIdSize);
  unsigned char* nonce = box.data() + kKeyIdSize;
  randombytes_buf(nonce, kNonce);
  crypto_secretbox_easy(nonce + kNonce, reinterpret_cast<const unsigned char*>(clear.data()), clear.size(), nonce,
                        key_.data());
  std::string out(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), box.data(), box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // The encoded length counts the closing NUL, which is cut off here.
  out.resize(std::strlen(out.c_str()));
  return std::string(kPrefix) + out;
}

std::string Secrets::reveal(std::string_view sealed) const {
  if (!isProtected(sealed)) throw SecretError("The value is not a protected secret");
  std::string_view body = sealed.substr(kPrefix.size());
  // Decoded bytes are fewer than their base64 characters, so the body's size is room enough.
  std::vector<unsigned char> box(body.size());
  size_t length = 0;
  if (sodium_base642bin(box.data(), box.size(), body.data(), body.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      length < kKeyIdSize + kNonce + kMac)
    throw SecretError("The protected secret is damaged");
  if (sodium_memcmp(box.data(), keyId_.data(), kKeyIdSize) != 0)
    throw SecretError("The secret was protected under another installation's key");
  const unsigned char* nonce = box.data() + kKeyIdSize;
  // The length check above keeps these subtractions from wrapping. A sealed empty text has exactly
  // the least length, 48 bytes, and gives an empty clear text.
  size_t cipherLength = length - kKeyIdSize - kNonce;
  std::string clear(cipherLength - kMac, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()), nonce + kNonce, cipherLength, nonce,
                                 key_.data()) != 0)
    throw SecretError("The protected secret has been altered or damaged");
  return clear;
}

bool Secrets::isProtected(std::string_view text) { return text.substr(0, kPrefix.size()) == kPrefix; }

}  // namespace plat
