// The private temporary folder: made by mkdtemp, marked as alive by a locked lock file, removed at exit,
// and cleared away by a later start when a killed process left it (privatetemp.h).
#include "runtime/privatetemp.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace rt {

namespace {

namespace fs = std::filesystem;

// The file whose lock says that the folder's process lives.
constexpr const char* kLockName = "alive.lock";

std::string userTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && *tmp) return tmp;
  return "/tmp";
}

// Whether `folder` is a folder (not a link) of this user.
bool ownFolder(const std::string& folder) {
  struct stat st{};
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

}  // namespace

int removeLeftTempFolders(const std::string& base) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(kPrivateTempPrefix, 0) != 0) continue;
    const std::string folder = it->path().string();
    if (!ownFolder(folder)) continue;
    // A folder without its lock file is one that a start is making right now: left alone.
    const int fd = ::open((folder + "/" + kLockName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    const bool dead = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (dead) {
      std::error_code rc;
      fs::remove_all(folder, rc);
      removed += !rc;
    }
    ::close(fd);
  }
  return removed;
}

PrivateTempFolder::PrivateTempFolder(std::string& why) {
  const std::string base = userTempFolder();
  removeLeftTempFolders(base);
  std::string pattern = (fs::path(base) / (std::string(kPrivateTempPrefix) + "XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) {
    why = "The private temporary folder cannot be made in " + base + ": " + std::strerror(errno);
    return;
  }
  // The lock is taken on a file of another name and the file then renamed, so that a start looking at the
  // folder never finds the lock file unlocked while this process lives.
  const std::string fresh = pattern + "/new.lock";
  const int fd = ::open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(fresh.c_str(), (pattern + "/" + kLockName).c_str()) != 0) {
    why = "The private temporary folder " + pattern + " cannot be locked: " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    std::error_code ec;
    fs::remove_all(pattern, ec);
    return;
  }
  path_ = pattern;
  lock_ = fd;
  maker_ = static_cast<int>(::getpid());
  ::setenv("TMPDIR", path_.c_str(), 1);
}

PrivateTempFolder::~PrivateTempFolder() {
  if (path_.empty() || maker_ != static_cast<int>(::getpid())) return;
  std::error_code ec;
  fs::remove_all(path_, ec);
  ::close(lock_);
}

}  // namespace rt
