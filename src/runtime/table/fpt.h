#pragma once
// Memo files beside a table: FPT (big-endian header with the next free block and the block size; each
// block run starts with its type, 0 binary or 1 text, and its length) and, for reading only, the DBT of
// dBASE III (512-byte blocks, text ended by 0x1A).

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/table/store.h"

namespace rt {

class MemoFile {
 public:
  enum class Kind { Fpt, Dbt };
  static constexpr int kBinary = 0;
  static constexpr int kText = 1;

  // Checks the header; a damaged one gives error 114 with the table's name.
  static std::unique_ptr<MemoFile> open(std::unique_ptr<Store> store, Kind kind, std::string tableName);
  static std::unique_ptr<MemoFile> create(std::unique_ptr<Store> store, int blockSize, std::string tableName);

  // The content of the memo that starts at `block`; `type` receives its block type.
  std::string read(uint32_t block, int* type = nullptr);
  // Writes a memo and answers its first block (0 for empty data). The old memo's blocks are reused when the
  // new one fits in them; otherwise it goes to the end, the free-block pointer moving under the header lock.
  uint32_t write(const std::string& data, int type, uint32_t oldBlock);
  // Empties the file (ZAP, PACK).
  void reset();
  // With the file to itself (an exclusive open, a cursor) the free-block pointer is kept in memory and
  // written by flush(); new memos still never go below the file's end, so a pointer left behind by a
  // process that died is harmless.
  void setPrivate(bool only);
  void flush();
  ~MemoFile();

  int blockSize() const noexcept { return blockSize_; }
  Kind kind() const noexcept { return kind_; }
  Store& store() noexcept { return *store_; }

 private:
  MemoFile(std::unique_ptr<Store> store, Kind kind, int blockSize, std::string tableName)
      : store_(std::move(store)), kind_(kind), blockSize_(blockSize), tableName_(std::move(tableName)) {}
  uint32_t nextFree();
  void setNextFree(uint32_t block);
  [[noreturn]] void corrupt() const;

  std::unique_ptr<Store> store_;
  Kind kind_;
  int blockSize_;
  std::string tableName_;
  bool private_ = false;
  uint32_t next_ = 0;  // the free-block pointer while private
  uint64_t end_ = 0;   // the file's size while private
  bool dirty_ = false;
};

}  // namespace rt
