#include "runtime/besidefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <utility>

#include "runtime/error.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

// The umask without changing it: the kernel shows it in /proc/self/status. Setting it to read it back
// would leave it 0 for a moment, and another thread's new file would get mode 0666.
mode_t currentUmask() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string reason() { return std::strerror(errno); }

}  // namespace

mode_t newFileMode() { return 0666 & ~currentUmask(); }

namespace {

std::string upperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

struct PrivateStems {
  std::mutex mutex;
  std::set<std::string> stems;
};

PrivateStems& privateStems() {
  static PrivateStems p;
  return p;
}

}  // namespace

void addPrivateStem(std::string_view stem) {
  PrivateStems& p = privateStems();
  std::lock_guard lock(p.mutex);
  p.stems.insert(upperText(stem));
}

bool isPrivateFile(const fs::path& file) {
  // The name up to its first dot: VXUSERTB.DBF, VXUSERTB.FPT, VXUSERTB.CDX and VXUSERTB.DBF.pack alike.
  const std::string name = file.filename().string();
  const std::string stem = upperText(name.substr(0, name.find('.')));
  PrivateStems& p = privateStems();
  std::lock_guard lock(p.mutex);
  return p.stems.count(stem) > 0;
}

mode_t fileModeFor(const fs::path& target) {
  if (!isPrivateFile(target)) return newFileMode();
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return 0600;
  // Read and write for the owner and the group as far as the folder gives them; never for others.
  return (st.st_mode & 0660) | 0600;
}

BesideFile::BesideFile(fs::path target) : target_(std::move(target)) {
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) throw Error(err::InvalidPath, target_.string());
  temp_ = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) {
    const std::string why = reason();
    temp_.clear();
    throw Error::withMessage(err::AccessDenied, target_.string() + " cannot be written: " + why);
  }
}

BesideFile::~BesideFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!done_ && !temp_.empty()) ::unlink(temp_.c_str());
}

void BesideFile::fail(const std::string& why) {
  throw Error::withMessage(err::AccessDenied, target_.string() + " cannot be written: " + why);
}

void BesideFile::write(std::string_view bytes) {
  if (fd_ < 0 || done_) fail("the file is closed");
  // Appended at the end, also after a writer that opened the file by name wrote into it.
  if (::lseek(fd_, 0, SEEK_END) < 0) fail(reason());
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(reason());
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void BesideFile::commit() {
  if (done_) fail("the file has been committed already");
  if (::close(std::exchange(fd_, -1)) != 0) fail(reason());
  // By name: a writer may have put another file in the temporary file's place.
  const int fd = ::open(temp_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(reason());
  const bool ok = ::fsync(fd) == 0 && ::fchmod(fd, fileModeFor(target_)) == 0;
  const std::string why = ok ? std::string() : reason();
  ::close(fd);
  if (!ok) fail(why);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) fail(reason());
  done_ = true;
}

void writeFileBeside(const fs::path& target, std::string_view bytes) {
  BesideFile file(target);
  file.write(bytes);
  file.commit();
}

void copyFileBeside(const fs::path& from, const fs::path& target) {
  BesideFile file(target);
  std::error_code ec;
  fs::copy_file(from, file.path(), fs::copy_options::overwrite_existing, ec);
  if (ec) throw Error::withMessage(err::AccessDenied, from.string() + " cannot be copied to " + target.string() + ": " + ec.message());
  file.commit();
}

}  // namespace rt
