#include "runtime/table/store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>

#include "runtime/besidefile.h"
#include "runtime/error.h"

namespace rt {

namespace {

Error ioError(const std::string& path) {
  if (errno == ENOENT) return Error(err::FileNotFound, path);
  if (errno == EMFILE || errno == ENFILE) return Error(err::TooManyFiles);
  return Error(err::AccessDenied, path);  // the text has no place for it; detail() names the file
}

}  // namespace

std::unique_ptr<FileStore> FileStore::open(const std::string& path) {
  bool writable = true;
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    writable = false;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  }
  if (fd < 0) throw ioError(path);
  struct stat st{};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw Error(err::FileNotFound, path);
  }
  return std::unique_ptr<FileStore>(new FileStore(fd, path, writable));
}

std::unique_ptr<FileStore> FileStore::create(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) throw ioError(path);
  // A table holding secrets gives others no permission, also while it is being written.
  if (isPrivateFile(path) && ::fchmod(fd, fileModeFor(path)) != 0) {
    ::close(fd);
    throw ioError(path);
  }
  return std::unique_ptr<FileStore>(new FileStore(fd, path));
}

std::unique_ptr<FileStore> FileStore::temporary() {
  std::string dir = std::filesystem::temp_directory_path().string();
  std::string name = dir + "/kvcursorXXXXXX";
  int fd = mkstemp(name.data());
  if (fd < 0) throw ioError(name);
  ::unlink(name.c_str());
  return std::unique_ptr<FileStore>(new FileStore(fd, name));
}

FileStore::~FileStore() {
  try {
    unmap();
  } catch (...) {
  }
  ::close(fd_);
}

void FileStore::mapWrites(bool on) {
  if (on == mapping_) return;
  if (!on) return unmap();
  if (!writable_) return;
  logical_ = size();
  mapping_ = true;
}

void FileStore::unmap() {
  if (!mapping_) return;
  if (map_) munmap(map_, mapped_);
  map_ = nullptr;
  mapping_ = false;
  if (mapped_ > logical_ && ftruncate(fd_, static_cast<off_t>(logical_)) != 0) throw Error(err::AccessDenied);
  mapped_ = 0;
}

size_t FileStore::read(uint64_t off, void* buf, size_t len) {
  size_t done = 0;
  // While the file is mapped for writing (an exclusive open), what the mapping holds is the file: read it
  // there, without a call into the kernel for every record.
  if (map_ && off < mapped_) {
    done = static_cast<size_t>(std::min<uint64_t>(len, mapped_ - off));
    std::memcpy(buf, map_ + off, done);
  }
  while (done < len) {
    ssize_t n = ::pread(fd_, static_cast<char*>(buf) + done, len - done, static_cast<off_t>(off + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error(err::TableCorrupted, path_);
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void FileStore::write(uint64_t off, const void* buf, size_t len) {
  if (mapping_) {
    if (off + len > mapped_) {
      // Grow ahead by a step, and map the whole file again.
      uint64_t want = std::max<uint64_t>(off + len, logical_) + (8u << 20);
      want = (want + 4095) & ~uint64_t{4095};
      if (ftruncate(fd_, static_cast<off_t>(want)) != 0) throw Error::withMessage(err::AccessDenied, "Cannot write file '" + path_ + "': " + std::strerror(errno));
      void* m = map_ ? mremap(map_, mapped_, want, MREMAP_MAYMOVE) : mmap(nullptr, want, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
      if (m == MAP_FAILED) {
        map_ = nullptr;
        mapped_ = want;
        unmap();
        return write(off, buf, len);
      }
      map_ = static_cast<char*>(m);
      mapped_ = want;
    }
    std::memcpy(map_ + off, buf, len);
    logical_ = std::max<uint64_t>(logical_, off + len);
    return;
  }
  size_t done = 0;
  while (done < len) {
    ssize_t n = ::pwrite(fd_, static_cast<const char*>(buf) + done, len - done, static_cast<off_t>(off + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Error::withMessage(err::AccessDenied, "Cannot write file '" + path_ + "': " + std::strerror(errno));
    done += static_cast<size_t>(n);
  }
}

uint64_t FileStore::size() {
  if (mapping_) return logical_;
  struct stat st{};
  if (fstat(fd_, &st) != 0) throw Error(err::AccessDenied);
  return static_cast<uint64_t>(st.st_size);
}

void FileStore::truncate(uint64_t size) {
  if (mapping_) {
    unmap();
    mapWrites(true);
    if (ftruncate(fd_, static_cast<off_t>(size)) != 0) throw Error(err::AccessDenied);
    logical_ = size;
    return;
  }
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0) throw Error(err::AccessDenied);
}

bool FileStore::lock(uint64_t off, uint64_t len, bool exclusive, bool wait) {
  struct flock fl{};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(off);
  fl.l_len = static_cast<off_t>(len);
  for (;;) {
    if (fcntl(fd_, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return false;
    throw Error::withMessage(err::AccessDenied, "Cannot lock file '" + path_ + "': " + std::strerror(errno));
  }
}

void FileStore::unlock(uint64_t off, uint64_t len) {
  struct flock fl{};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(off);
  fl.l_len = static_cast<off_t>(len);
  fcntl(fd_, F_OFD_SETLK, &fl);
}

size_t MemoryStore::read(uint64_t off, void* buf, size_t len) {
  if (file_) return file_->read(off, buf, len);
  if (off >= bytes_.size()) return 0;
  size_t n = std::min<uint64_t>(len, bytes_.size() - off);
  std::memcpy(buf, bytes_.data() + off, n);
  return n;
}

void MemoryStore::write(uint64_t off, const void* buf, size_t len) {
  if (!file_ && off + len > limit_) {
    // Past the limit: everything moves to a temporary file, and stays there.
    file_ = FileStore::temporary();
    file_->write(0, bytes_.data(), bytes_.size());
    std::string().swap(bytes_);
  }
  if (file_) return file_->write(off, buf, len);
  if (off + len > bytes_.size()) bytes_.resize(off + len);
  std::memcpy(bytes_.data() + off, buf, len);
}

uint64_t MemoryStore::size() { return file_ ? file_->size() : bytes_.size(); }

void MemoryStore::truncate(uint64_t size) {
  if (file_) return file_->truncate(size);
  bytes_.resize(size);
}

}  // namespace rt
