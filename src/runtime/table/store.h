#pragma once
// The bytes under a table or memo file: a file on disk, or memory for a cursor until it grows past its
// limit and moves to a temporary file. Locks are operating-system byte-range locks owned by the open file
// description (OFD locks), so two opens of one file exclude each other even inside one process, and a
// process that dies releases everything it held.

#include <cstdint>
#include <memory>
#include <string>

namespace rt {

// Where the locks sit: far past the end of any table, so they never cover data another tool reads.
namespace lockat {
inline constexpr uint64_t kBase = uint64_t{1} << 40;
inline constexpr uint64_t kUse = kBase;         // shared while open, exclusive for an exclusive open
inline constexpr uint64_t kHeader = kBase + 1;  // held while the record count or the free-block pointer moves
inline constexpr uint64_t kFile = kBase + 2;    // exclusive under a file lock; appends test it
inline constexpr uint64_t kRecords = kBase + 16;  // record n at kRecords + n; the file lock covers them all
}  // namespace lockat

class Store {
 public:
  virtual ~Store() = default;
  // Reads up to len bytes at off; answers how many there were.
  virtual size_t read(uint64_t off, void* buf, size_t len) = 0;
  virtual void write(uint64_t off, const void* buf, size_t len) = 0;
  virtual uint64_t size() = 0;
  virtual void truncate(uint64_t size) = 0;
  // Non-blocking unless `wait`; len 0 reaches to the end of every possible range. Memory always grants.
  virtual bool lock(uint64_t off, uint64_t len, bool exclusive, bool wait = false) = 0;
  virtual void unlock(uint64_t off, uint64_t len) = 0;
  // The file's path; empty for memory.
  virtual const std::string& path() const = 0;
};

class FileStore : public Store {
 public:
  // Opens an existing file (error 1 when missing, 1705 when the system refuses it), for writing when the
  // system allows it.
  static std::unique_ptr<FileStore> open(const std::string& path);
  // Creates a file, or opens the one there without emptying it: the caller locks it first, then empties it
  // (error 1705 when it cannot be written).
  static std::unique_ptr<FileStore> create(const std::string& path);
  // A new file in the temporary folder that disappears when it is closed.
  static std::unique_ptr<FileStore> temporary();
  ~FileStore() override;

  size_t read(uint64_t off, void* buf, size_t len) override;
  void write(uint64_t off, const void* buf, size_t len) override;
  uint64_t size() override;
  void truncate(uint64_t size) override;
  bool lock(uint64_t off, uint64_t len, bool exclusive, bool wait = false) override;
  void unlock(uint64_t off, uint64_t len) override;
  const std::string& path() const override { return path_; }
  // False when the system allowed reading only.
  bool writable() const noexcept { return writable_; }
  // For the only writer of a file (an exclusive open): writes go through a shared memory mapping, which is
  // the file's own page cache, so they reach the file without a system call each. The file grows ahead in
  // steps and is cut back to its real size when the mapping ends.
  void mapWrites(bool on);

 private:
  FileStore(int fd, std::string path, bool writable = true) : fd_(fd), path_(std::move(path)), writable_(writable) {}
  void unmap();
  int fd_;
  std::string path_;
  bool writable_;
  bool mapping_ = false;
  char* map_ = nullptr;
  uint64_t mapped_ = 0;   // bytes mapped (and the file's size on disk while mapping)
  uint64_t logical_ = 0;  // the file's real size while mapping
};

// Memory that moves to a temporary file once it holds more than `limit` bytes.
class MemoryStore : public Store {
 public:
  explicit MemoryStore(uint64_t limit) : limit_(limit) {}
  size_t read(uint64_t off, void* buf, size_t len) override;
  void write(uint64_t off, const void* buf, size_t len) override;
  uint64_t size() override;
  void truncate(uint64_t size) override;
  bool lock(uint64_t, uint64_t, bool, bool) override { return true; }
  void unlock(uint64_t, uint64_t) override {}
  const std::string& path() const override { return empty_; }
  bool spilled() const noexcept { return file_ != nullptr; }

 private:
  uint64_t limit_;
  std::string bytes_;
  std::unique_ptr<FileStore> file_;
  std::string empty_;
};

}  // namespace rt
