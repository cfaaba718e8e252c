#pragma once
// File modes in the tests: the permission bits of a file, and a umask set for one case and put back.

#include <sys/stat.h>

#include <string>

namespace kvtest {

// The permission bits of a file; 0 when it is not there.
inline mode_t modeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The process's umask while it lives; the former one comes back when it goes.
struct ScopedUmask {
  explicit ScopedUmask(mode_t mask) : former(::umask(mask)) {}
  ~ScopedUmask() { ::umask(former); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;
  mode_t former;
};

}  // namespace kvtest
