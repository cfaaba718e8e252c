#include "runtime/table/fpt.h"

#include <algorithm>
#include <cstring>

#include "runtime/error.h"

namespace rt {

namespace {

constexpr uint32_t kHeaderSize = 512;
constexpr uint32_t kMaxMemo = 0x7FFFFFFF;

uint32_t be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
void putBe32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v >> 24), p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8), p[3] = static_cast<unsigned char>(v);
}

// A run of blocks held by a memo of `bytes` bytes (with its 8-byte block header).
uint64_t blocksFor(uint64_t bytes, int blockSize) { return (bytes + 8 + blockSize - 1) / blockSize; }

}  // namespace

void MemoFile::corrupt() const { throw Error(err::TableCorrupted, tableName_); }

std::unique_ptr<MemoFile> MemoFile::open(std::unique_ptr<Store> store, Kind kind, std::string tableName) {
  unsigned char h[8] = {};
  uint64_t size = store->size();
  if (size < (kind == Kind::Fpt ? kHeaderSize : 512) || store->read(0, h, 8) != 8)
    throw Error(err::TableCorrupted, tableName);
  int blockSize = 512;
  if (kind == Kind::Fpt) {
    blockSize = (h[6] << 8) | h[7];
    // Some writers leave the size 0 meaning the default; anything else must be a sane power of blocks.
    if (blockSize == 0) blockSize = 64;
    if (blockSize < 1 || blockSize > 65535) throw Error(err::TableCorrupted, tableName);
    // The next free block lies past the header: a header of zeros (a file overwritten with them) would
    // otherwise read every memo as empty.
    const uint32_t next = (uint32_t{h[0]} << 24) | (uint32_t{h[1]} << 16) | (uint32_t{h[2]} << 8) | h[3];
    if (uint64_t{next} * static_cast<uint64_t>(blockSize) < kHeaderSize) throw Error(err::TableCorrupted, tableName);
  }
  return std::unique_ptr<MemoFile>(new MemoFile(std::move(store), kind, blockSize, std::move(tableName)));
}

std::unique_ptr<MemoFile> MemoFile::create(std::unique_ptr<Store> store, int blockSize, std::string tableName) {
  if (blockSize <= 0) blockSize = 64;
  if (blockSize > 65535) throw Error(err::InvalidArgument);
  std::unique_ptr<MemoFile> m(new MemoFile(std::move(store), Kind::Fpt, blockSize, std::move(tableName)));
  m->reset();
  return m;
}

void MemoFile::reset() {
  if (kind_ != Kind::Fpt) throw Error(err::ReadOnly, tableName_);
  unsigned char h[kHeaderSize] = {};
  uint32_t first = (kHeaderSize + blockSize_ - 1) / blockSize_;
  putBe32(h, first);
  h[6] = static_cast<unsigned char>(blockSize_ >> 8), h[7] = static_cast<unsigned char>(blockSize_);
  store_->truncate(0);
  store_->write(0, h, kHeaderSize);
  if (uint64_t{first} * blockSize_ > kHeaderSize) store_->truncate(uint64_t{first} * blockSize_);
  next_ = first;
  end_ = store_->size();
  dirty_ = false;
}

MemoFile::~MemoFile() {
  try {
    flush();
  } catch (...) {
  }
}

void MemoFile::setPrivate(bool only) {
  flush();
  private_ = only;
  if (only) {
    next_ = nextFree();
    end_ = store_->size();
  }
}

void MemoFile::flush() {
  if (!dirty_) return;
  setNextFree(next_);
  dirty_ = false;
}

uint32_t MemoFile::nextFree() {
  unsigned char h[4];
  if (store_->read(0, h, 4) != 4) corrupt();
  return kind_ == Kind::Fpt ? be32(h) : uint32_t{h[0]} | (uint32_t{h[1]} << 8) | (uint32_t{h[2]} << 16) | (uint32_t{h[3]} << 24);
}

void MemoFile::setNextFree(uint32_t block) {
  unsigned char h[4];
  putBe32(h, block);
  store_->write(0, h, 4);
}

std::string MemoFile::read(uint32_t block, int* type) {
  if (block == 0) {
    if (type) *type = kText;
    return {};
  }
  uint64_t size = store_->size();
  uint64_t off = uint64_t{block} * blockSize_;
  if (off < kHeaderSize || off >= size) corrupt();
  if (kind_ == Kind::Dbt) {
    // dBASE III: text up to the first 0x1A, never past the file's end.
    std::string out;
    char buf[512];
    while (off < size) {
      size_t n = store_->read(off, buf, sizeof buf);
      if (n == 0) break;
      const char* end = static_cast<const char*>(std::memchr(buf, 0x1A, n));
      if (end) {
        out.append(buf, end - buf);
        break;
      }
      out.append(buf, n);
      off += n;
    }
    if (type) *type = kText;
    return out;
  }
  unsigned char h[8];
  if (store_->read(off, h, 8) != 8) corrupt();
  uint32_t len = be32(h + 4);
  if (len > kMaxMemo || off + 8 + len > size) corrupt();
  if (type) *type = static_cast<int>(be32(h));
  std::string out(len, '\0');
  if (store_->read(off + 8, out.data(), len) != len) corrupt();
  return out;
}

uint32_t MemoFile::write(const std::string& data, int type, uint32_t oldBlock) {
  if (kind_ != Kind::Fpt) throw Error(err::ReadOnly, tableName_);
  if (data.empty()) return 0;
  if (data.size() > kMaxMemo - 8) throw Error(err::InvalidArgument);
  std::string run(8, '\0');
  putBe32(reinterpret_cast<unsigned char*>(run.data()), static_cast<uint32_t>(type));
  putBe32(reinterpret_cast<unsigned char*>(run.data()) + 4, static_cast<uint32_t>(data.size()));
  run += data;
  uint64_t need = blocksFor(data.size(), blockSize_);
  run.resize(need * blockSize_, '\0');

  // The old run is reused when the new memo fits in it.
  if (oldBlock != 0) {
    uint64_t off = uint64_t{oldBlock} * blockSize_;
    unsigned char h[8];
    if (off >= kHeaderSize && store_->read(off, h, 8) == 8) {
      uint32_t oldLen = be32(h + 4);
      if (oldLen <= kMaxMemo && blocksFor(oldLen, blockSize_) >= need && off + 8 + oldLen <= store_->size()) {
        store_->write(off, run.data(), run.size());
        return oldBlock;
      }
    }
  }
  if (private_) {
    uint64_t endBlock = (end_ + blockSize_ - 1) / blockSize_;
    uint32_t block = std::max<uint64_t>(next_, endBlock) > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(std::max<uint64_t>(next_, endBlock));
    if (block == 0 || uint64_t{block} + need > 0xFFFFFFFFu) throw Error(err::TableCorrupted, tableName_);
    store_->write(uint64_t{block} * blockSize_, run.data(), run.size());
    next_ = static_cast<uint32_t>(block + need);
    end_ = uint64_t{next_} * blockSize_;
    dirty_ = true;
    return block;
  }
  // A new run at the end: the data goes first, the pointer moves after, under the header lock.
  store_->lock(lockat::kHeader, 1, true, true);
  try {
    uint32_t block = nextFree();
    uint64_t end = (store_->size() + blockSize_ - 1) / blockSize_;
    if (block < end) block = static_cast<uint32_t>(end);  // never write over what is there
    if (uint64_t{block} + need > 0xFFFFFFFFu) throw Error(err::TableCorrupted, tableName_);
    store_->write(uint64_t{block} * blockSize_, run.data(), run.size());
    setNextFree(static_cast<uint32_t>(block + need));
    store_->unlock(lockat::kHeader, 1);
    return block;
  } catch (...) {
    store_->unlock(lockat::kHeader, 1);
    throw;
  }
}

}  // namespace rt
