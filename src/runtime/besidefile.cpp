#include "runtime/besidefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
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
  const bool ok = ::fsync(fd) == 0 && ::fchmod(fd, newFileMode()) == 0;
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
