/*
 * Keeps an index file of B+ trees in one memory buffer: reload() reads the file into data_, page
 * offsets index that buffer, and flush() writes back the pages marked dirty. The tree whose header
 * is at offset 0 is the directory, which maps a blank-padded tag name to the offset of that tag's
 * header; tag trees use the same node formats. A change goes down with descendTo(), edits a
 * decoded leaf, and storeLeaf() and rewriteLevel() carry splits, emptied nodes and new greatest
 * entries upwards. Cursors hold a decoded copy of one leaf and compare version numbers to notice
 * changes. Pointers into data_ end when appendPages() grows it.
 */
#include "runtime/table/cdx/cdx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "runtime/besidefile.h"
#include "runtime/error.h"

// File layout. Page 0 and 1 are the header of the tag directory; every tag has a header of two pages as
// well. A header: root page (4 bytes), free-page list (4), change counter (4), key length (2), options (1),
// signature (1), ..., order at 502 (0 ascending, 1 descending), FOR text length at 506, key text length at
// 510 (both counting their closing zero byte), and from 512 the key text followed by the FOR text.
//
// A node page: attributes (2: 1 root, 2 leaf), key count (2), left and right neighbour on the same level
// (4 each, -1 for none). Interior nodes hold from byte 12 fixed entries: the key, then the record number
// and the child page, both big-endian; each entry is the greatest (key, record) of its child. Leaf nodes
// hold from byte 12 the free space (2), the record mask (4), the duplicate and trailing count masks (1 each),
// their bit widths (3 bytes) and the bytes per entry (1); from byte 24 one little-endian bit field per key
// (record number, then the count of leading bytes shared with the previous key, then the count of trailing
// fill bytes left out), and the remaining bytes of each key packed from the end of the page backwards.
// All other numbers are little-endian. Keys are ordered by their bytes, then by record number; a
// descending tag is stored in ascending order and read backwards.

namespace rt {

namespace {

// Page offsets are byte offsets in the file and multiples of this size; page() refuses anything
// else.
constexpr uint32_t kPage = 512;
constexpr uint32_t kHeader = 1024;
// Ends neighbour links and the free list. The list readers also accept 0 as an end, which cannot
// be a free page because offset 0 is the directory header.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// 512 minus the 24 bytes before the first bit field. The bit fields grow up from the front of this
// space and the key bytes grow down from the end, so both share the one budget.
constexpr size_t kLeafData = 488;
// 512 minus the 12 leading bytes. With a key of 10 bytes an entry takes 10 + 8 = 18, so a node
// holds 500 / 18 = 27 entries.
constexpr size_t kInnerData = 500;
// At this length an interior entry takes 248 bytes and two still fit in 500. A node that could
// hold just one child would keep treeBuild() from ever narrowing a level to a single root.
constexpr int kMaxKeyLength = 240;
// Bounds walks down the tree, so that child pointers in a damaged file end in an error and not in
// an endless descent.
constexpr size_t kMaxDepth = 32;
constexpr int kDirKeyLength = 10;

constexpr uint16_t kAttrRoot = 1;
constexpr uint16_t kAttrLeaf = 2;

// Unique and candidate exclude each other in CdxTagInfo: where both bits are set, parseTagHeader()
// lets candidate win.
constexpr uint8_t kOptUnique = 0x01;
constexpr uint8_t kOptCandidate = 0x04;
constexpr uint8_t kOptFor = 0x08;
constexpr uint8_t kOptCompact = 0x20;
constexpr uint8_t kOptCompound = 0x40;
constexpr uint8_t kOptStructure = 0x80;

// Numbers are put together byte by byte, so neither the byte order of the machine nor the
// alignment of the pointer matters.
uint16_t le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
void put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void putBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Bits needed to write v: 0 gives 0, 10 gives 4, 240 gives 8.
int bitWidth(uint32_t v) {
  int n = 0;
  while (v) ++n, v >>= 1;
  return n;
}

// The bit layout of a leaf's entries: as few bytes per entry as hold its largest record number, and never
// fewer than three.
struct LeafLayout {
  // recBits holds the record number, countBits each of the two counts, and bytes is the size of
  // the whole entry. The counts are stored at the same width, since either can be as large as the
  // key length.
  int recBits, countBits, bytes;
};
// For a key of 10 bytes each count takes 4 bits, so three bytes leave 24 - 8 = 16 bits and serve
// records up to 65535. Record 70000 needs 17 bits, which makes every entry of that leaf four bytes
// wide.
LeafLayout layoutFor(int keyLength, uint32_t maxRecno) {
  const int countBits = bitWidth(static_cast<uint32_t>(keyLength));
  const int need = bitWidth(maxRecno);
  int bytes = 3;
  while (8 * bytes - 2 * countBits < need) ++bytes;
  // The record field stops at 32 bits because its mask is stored in four bytes. A one-byte key
  // with a 32-bit record number takes five bytes, where 38 bits would be free.
  return {std::min(32, 8 * bytes - 2 * countBits), countBits, bytes};
}

// The order of all trees: keys as unsigned bytes, then record number. The length comes from `a`
// alone, so `b` must have at least as many bytes.
int compareEntry(std::string_view a, uint32_t ra, std::string_view b, uint32_t rb) {
  int c = std::memcmp(a.data(), b.data(), a.size());
  if (c) return c;
  return ra < rb ? -1 : ra > rb ? 1 : 0;
}

// A key made of fill bytes alone gives the full key length, and such a key stores no bytes in the
// leaf.
size_t trailCount(const char* k, int keyLength, char fill) {
  size_t t = 0;
  while (t < static_cast<size_t>(keyLength) && k[keyLength - 1 - t] == fill) ++t;
  return t;
}

// Callers pass the key length less the trailing fill as `limit`, so the shared and trailing counts
// never cover the same byte. "SMITH" after "SMITHSON" in a ten-byte key has 5 trailing and 5
// shared bytes and stores nothing.
size_t sharedCount(const char* a, const char* b, size_t limit) {
  size_t d = 0;
  while (d < limit && a[d] == b[d]) ++d;
  return d;
}

// Names have one to ten characters, the width of a directory key; a longer one would be cut by
// dirKey() and could then collide with another.
bool validTagName(std::string_view name) {
  if (name.empty() || name.size() > static_cast<size_t>(kDirKeyLength)) return false;
  if (std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The cast to unsigned char is needed because toupper() is undefined for negative values other
// than EOF, and char may be signed.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Directory entries are found by the whole ten bytes, so "abc" must become "ABC" and seven blanks
// for inserting and removing alike.
std::string dirKey(std::string_view name) {
  std::string k = upper(name);
  k.resize(kDirKeyLength, ' ');
  return k;
}

}  // namespace

// One B+ tree in the file: a tag or the directory.
struct Cdx::Tree {
  // Offset of the header page whose first four bytes name the root page; 0 for the directory.
  uint32_t header;
  int keyLength;
  // The byte that pads short keys. Leaves store just how many of them end a key, so decoding with
  // another fill byte yields other keys.
  char fill;
  // Read from the header at each call, because splits and merges move the root while a Tree value
  // is still in use.
  uint32_t root(const Cdx& f) const { return f.readU32(header); }
  std::string_view cut(std::string_view k) const { return k.substr(0, static_cast<size_t>(keyLength)); }
};

// A leaf unpacked: whole keys one after the other with their record numbers at the same positions.
// It may hold more than a page can, as it does just before a split and in treeBuild().
struct Cdx::Leaf {
  std::string keys;  // size() * keyLength bytes
  std::vector<uint32_t> recnos;
  size_t size() const { return recnos.size(); }
  std::string_view key(size_t i, int kl) const {
    return std::string_view(keys).substr(i * static_cast<size_t>(kl), static_cast<size_t>(kl));
  }
};

// Entry i is the greatest (key, record) found below children[i]. The three arrays run in parallel,
// so they must grow and shrink together.
struct Cdx::Inner {
  std::string keys;
  std::vector<uint32_t> recnos;
  std::vector<uint32_t> children;
  size_t size() const { return recnos.size(); }
  std::string_view key(size_t i, int kl) const {
    return std::string_view(keys).substr(i * static_cast<size_t>(kl), static_cast<size_t>(kl));
  }
  // Removes the entries from b up to but not including e.
  void erase(size_t b, size_t e, int kl) {
    keys.erase(b * static_cast<size_t>(kl), (e - b) * static_cast<size_t>(kl));
    recnos.erase(recnos.begin() + static_cast<long>(b), recnos.begin() + static_cast<long>(e));
    children.erase(children.begin() + static_cast<long>(b), children.begin() + static_cast<long>(e));
  }
  // The position in `keys` is counted in units of k.size(), so `k` must be exactly one key long.
  void insert(size_t at, std::string_view k, uint32_t rec, uint32_t child) {
    keys.insert(at * k.size(), k);
    recnos.insert(recnos.begin() + static_cast<long>(at), rec);
    children.insert(children.begin() + static_cast<long>(at), child);
  }
};

namespace {

// Bytes a run of leaf entries takes on a page (entries plus stored key bytes).
size_t leafSpace(const std::string& keys, const std::vector<uint32_t>& recnos, size_t b, size_t e, int kl,
                 char fill) {
  // An empty run takes no space, which agrees with the 488 free bytes that writeLeaf() notes for
  // an empty leaf.
  if (b >= e) return 0;
  uint32_t maxRec = 0;
  size_t stored = 0;
  for (size_t i = b; i < e; ++i) {
    const char* k = keys.data() + i * static_cast<size_t>(kl);
    maxRec = std::max(maxRec, recnos[i]);
    size_t trail = trailCount(k, kl, fill);
    // The first key of a run has no predecessor on its page and shares nothing, so the space a run
    // takes depends on where it begins and cannot be had by subtracting two other runs.
    size_t dup = i == b ? 0 : sharedCount(k - kl, k, static_cast<size_t>(kl) - trail);
    stored += static_cast<size_t>(kl) - trail - dup;
  }
  // The largest record number sets the entry width for the whole run. This sum must stay the same
  // as the one writeLeaf() ends with, since callers decide by it whether to split.
  return stored + (e - b) * static_cast<size_t>(layoutFor(kl, maxRec).bytes);
}

// Splits entries [0, n) into runs that each fit on a page: two halves when they fit, else greedily.
std::vector<std::pair<size_t, size_t>> leafRuns(const std::string& keys, const std::vector<uint32_t>& recnos,
                                                int kl, char fill) {
  const size_t n = recnos.size();
  const size_t mid = n / 2;
  // Equal halves leave room on both pages. They can fail to fit because keys compress unevenly and
  // because the second half must write out its first key without a shared prefix.
  if (leafSpace(keys, recnos, 0, mid, kl, fill) <= kLeafData &&
      leafSpace(keys, recnos, mid, n, kl, fill) <= kLeafData)
    return {{0, mid}, {mid, n}};
  std::vector<std::pair<size_t, size_t>> runs;
  size_t b = 0;
  while (b < n) {
    // A run takes at least one entry without a test, which keeps the loop moving. One entry always
    // fits: at most 240 key bytes and a six-byte bit field, 246 of 488.
    size_t e = b + 1;
    while (e < n && leafSpace(keys, recnos, b, e + 1, kl, fill) <= kLeafData) ++e;
    runs.emplace_back(b, e);
    b = e;
  }
  return runs;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Key lists

void CdxKeyList::add(std::string_view key, uint32_t recno, char fill) {
  // Pads short keys with `fill`, so that key i lies at i times the key length. A key that is too
  // long is refused before anything is added.
  if (key.size() > static_cast<size_t>(keyLength_)) throw Error(err::InvalidArgument);
  keys_.append(key);
  keys_.append(static_cast<size_t>(keyLength_) - key.size(), fill);
  recnos_.push_back(recno);
}

void CdxKeyList::reserve(size_t n) {
  keys_.reserve(n * static_cast<size_t>(keyLength_));
  recnos_.reserve(n);
}

// ---------------------------------------------------------------------------------------------------------
// Opening, pages, writing

Cdx::Cdx(std::string path, Mode mode, int fd) : path_(std::move(path)), mode_(mode), fd_(fd) {}

// close() flushes and may throw, which a destructor must not let out. A caller that has to learn
// of a failed write calls close() itself first.
Cdx::~Cdx() {
  try {
    close();
  } catch (...) {
  }
}

// Always throws; the checks that call it rely on not coming back, since the code after them uses
// the values just refused.
void Cdx::damaged(const std::string& what) const {
  throw Error::withMessage(err::TableCorrupted,
                           "Index file '" + path_ + "' is damaged (" + what + "). Re-index the table to repair it.",
                           path_);
}

// Setting the limit to 0 makes the next leaf ask the new function rather than trust a count from
// the old one.
void Cdx::setRecordCount(std::function<uint32_t()> count) {
  recordCount_ = std::move(count);
  recordLimit_ = 0;
}

// Every record number of a leaf read on the way to an answer is one of the table's.
void Cdx::checkRecords(uint32_t pg, const std::vector<uint32_t>& recnos) const {
  // Without a count function there is nothing to compare with and the records are not checked at
  // all.
  if (!recordCount_) return;
  for (uint32_t r : recnos) {
    // The count is asked for again only when a record lies above the remembered limit, so a table
    // that has grown is not taken for damage. With a limit of 100, record 105 asks, gets say 120,
    // and passes. Record 0 is refused without asking.
    if (r != 0 && r <= recordLimit_) continue;
    if (r != 0) recordLimit_ = recordCount_();
    if (r == 0 || r > recordLimit_) damaged("record " + std::to_string(r) + " in the leaf at " + std::to_string(pg));
  }
}

namespace {

int openFile(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == ENOENT) throw Error(err::FileNotFound, path);
    throw Error(err::AccessDenied);
  }
  // Opening an existing file with O_CREAT leaves its old mode, and the umask cuts the mode of a
  // new one. Setting the mode on the descriptor settles both cases.
  if ((flags & O_CREAT) && isPrivateFile(path) && ::fchmod(fd, fileModeFor(path)) != 0) {
    ::close(fd);
    throw Error(err::AccessDenied);
  }
  return fd;
}

}  // namespace

std::unique_ptr<Cdx> Cdx::open(const std::string& path, Mode mode) {
  int fd = openFile(path, mode == Mode::ReadOnly ? O_RDONLY : O_RDWR);
  // The object owns the descriptor before reload() can throw, so a damaged file is closed again by
  // the destructor.
  std::unique_ptr<Cdx> cdx(new Cdx(path, mode, fd));
  cdx->reload();
  return cdx;
}

std::unique_ptr<Cdx> Cdx::create(const std::string& path) {
  // An existing file is emptied here; deleteAllTags() then lays out an empty directory in memory
  // and flush() writes it.
  int fd = openFile(path, O_RDWR | O_CREAT | O_TRUNC);
  std::unique_ptr<Cdx> cdx(new Cdx(path, Mode::ReadWrite, fd));
  cdx->deleteAllTags();
  cdx->flush();
  return cdx;
}

// A second call does nothing. The flush has to come first, because it does nothing once the
// descriptor is gone.
void Cdx::close() {
  if (fd_ < 0) return;
  if (mode_ == Mode::ReadWrite) flush();
  ::close(fd_);
  fd_ = -1;
}

// The gate for page offsets read from the file: aligned, behind the directory header and wholly
// inside the buffer. The sum is made in 64 bits, as 0xFFFFFE00 + 512 would wrap to 0 in 32. The
// pointer lasts until data_ is resized or replaced.
const uint8_t* Cdx::page(uint32_t offset) const {
  if (offset % kPage || offset < kHeader || uint64_t{offset} + kPage > data_.size())
    damaged("page offset " + std::to_string(offset));
  return data_.data() + offset;
}

uint8_t* Cdx::writablePage(uint32_t offset) {
  // Called for its checks alone; it throws before the flag below is set for a page that does not
  // exist.
  page(offset);
  dirty_[offset / kPage] = true;
  return data_.data() + offset;
}

// Unlike page(), this takes offsets in the directory header too, which is how the root at 0 and
// the free list at 4 are read.
uint32_t Cdx::readU32(uint32_t offset) const {
  if (uint64_t{offset} + 4 > data_.size()) damaged("offset " + std::to_string(offset));
  return le32(data_.data() + offset);
}

// Marks the page of the first byte only. That is enough because the offsets passed are multiples
// of four and a value never lies across two pages.
void Cdx::writeU32(uint32_t offset, uint32_t v) {
  if (uint64_t{offset} + 4 > data_.size()) damaged("offset " + std::to_string(offset));
  put32(data_.data() + offset, v);
  dirty_[offset / kPage] = true;
}

// Adds zeroed pages, already marked dirty, at the end. The limit keeps page offsets within 32 bits
// and apart from kNone. The resize may move the buffer, so page pointers taken earlier must not be
// used after any allocation.
uint32_t Cdx::appendPages(uint32_t count) {
  if (data_.size() + uint64_t{count} * kPage > 0xFFFFFE00u) throw Error(err::AccessDenied);
  uint32_t at = static_cast<uint32_t>(data_.size());
  data_.resize(data_.size() + size_t{count} * kPage, 0);
  dirty_.resize(data_.size() / kPage, true);
  return at;
}

// Takes the head of the free list, whose first four bytes name the next free page, and grows the
// file only when the list is empty. The page comes back zeroed either way.
uint32_t Cdx::allocPage() {
  uint32_t head = readU32(4);
  if (head == 0 || head == kNone) return appendPages(1);
  uint8_t* p = writablePage(head);
  uint32_t next = le32(p);
  writeU32(4, next == 0 ? kNone : next);
  std::memset(p, 0, kPage);
  return head;
}

// Two adjacent pages for a tag header: a pair from the free list when it has one, else new ones.
uint32_t Cdx::allocHeaderPages() {
  // Free pages listed in list order, with a flag for each page of the file. The flags catch a list
  // that loops and later answer quickly whether the page after a given one is free as well.
  std::vector<uint32_t> list;
  std::vector<bool> listed(data_.size() / kPage, false);
  for (uint32_t pg = readU32(4); pg != 0 && pg != kNone; pg = le32(page(pg))) {
    if (listed[pg / kPage]) damaged("free page list");
    listed[pg / kPage] = true;
    list.push_back(pg);
  }
  for (uint32_t pg : list) {
    const size_t i = pg / kPage;
    if (i + 1 >= listed.size() || !listed[i + 1]) continue;
    // Take both out of the list, keeping the others in their order.
    uint32_t next = kNone;
    // Going from the end, each page kept is pointed at the one kept before it in this loop. With
    // pages 5, 3, 4 in the list and the pair 3 and 4 taken, page 5 ends the list and becomes its
    // head.
    for (size_t j = list.size(); j-- > 0;) {
      if (list[j] == pg || list[j] == pg + kPage) continue;
      put32(writablePage(list[j]), next);
      next = list[j];
    }
    writeU32(4, next);
    std::memset(writablePage(pg), 0, kPage);
    std::memset(writablePage(pg + kPage), 0, kPage);
    return pg;
  }
  return appendPages(2);
}

// Puts the page at the front of the free list, so the page freed last is given out first. Its
// content is wiped at once: whatever is still needed from it must be read before.
void Cdx::freePage(uint32_t offset) {
  uint8_t* p = writablePage(offset);
  std::memset(p, 0, kPage);
  uint32_t head = readU32(4);
  put32(p, head == 0 ? kNone : head);
  writeU32(4, offset);
}

// A closed file counts as not writable too.
void Cdx::requireWritable() const {
  if (mode_ == Mode::ReadOnly || fd_ < 0) throw Error(err::AccessDenied);
}

void Cdx::flush() {
  if (fd_ < 0 || mode_ == Mode::ReadOnly) return;
  // With nothing to write the counter stays as it is, so others who have the file open see no
  // change and need not reload.
  if (std::find(dirty_.begin(), dirty_.end(), true) == dirty_.end() && data_.size() == diskSize_) return;
  // This must come before the loop: it also marks page 0 dirty, and the new counter goes out with
  // it. The counter is what changedOnDisk() compares.
  writeU32(8, ++counter_);
  const size_t pages = dirty_.size();
  for (size_t i = 0; i < pages;) {
    if (!dirty_[i]) {
      ++i;
      continue;
    }
    // Neighbouring dirty pages are joined into one write. If pages 2, 3 and 4 are dirty, a single
    // call writes 1536 bytes from offset 1024.
    size_t j = i;
    while (j < pages && dirty_[j]) dirty_[j++] = false;
    size_t off = i * kPage, len = (j - i) * kPage;
    while (len > 0) {
      // pwrite() may write less than asked, so the loop goes on from where it stopped. An
      // interrupted call is repeated, and a result of zero counts as failure.
      ssize_t w = ::pwrite(fd_, data_.data() + off, len, static_cast<off_t>(off));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) throw Error(err::AccessDenied);
      off += static_cast<size_t>(w), len -= static_cast<size_t>(w);
    }
    i = j;
  }
  // Growth comes from the writes themselves, but after deleteAllTags() the buffer is shorter than
  // the file and the old pages behind it have to be cut off.
  if (data_.size() < diskSize_ && ::ftruncate(fd_, static_cast<off_t>(data_.size())) != 0)
    throw Error(err::AccessDenied);
  diskSize_ = data_.size();
}

// Tells whether the file differs from what was last read or written here, by its size and by the
// change counter at offset 8. When either cannot be read the answer is yes; a closed file answers
// no.
bool Cdx::changedOnDisk() const {
  if (fd_ < 0) return false;
  struct stat st;
  if (::fstat(fd_, &st) != 0 || static_cast<uint64_t>(st.st_size) != diskSize_) return true;
  uint8_t b[4];
  if (::pread(fd_, b, 4, 8) != 4) return true;
  return le32(b) != counter_;
}

// Replaces the whole buffer by what is on disk, so changes not yet flushed are lost.
void Cdx::reload() {
  if (fd_ < 0) throw Error(err::AccessDenied);
  struct stat st;
  if (::fstat(fd_, &st) != 0) throw Error(err::AccessDenied);
  std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
  size_t got = 0;
  while (got < bytes.size()) {
    ssize_t r = ::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) throw Error(err::AccessDenied);
    // The file became shorter while it was read; what was read is kept and parse() judges its
    // size.
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  bytes.resize(got);
  data_ = std::move(bytes);
  // Nothing is dirty after a read and diskSize_ matches, so closing a file that parse() refuses
  // writes nothing back. A partial last page gets a flag of its own.
  dirty_.assign(data_.size() / kPage + (data_.size() % kPage ? 1 : 0), false);
  diskSize_ = data_.size();
  counter_ = data_.size() >= 12 ? le32(data_.data() + 8) : 0;
  // The table may have changed along with the index, so the next check asks for its record count
  // anew.
  recordLimit_ = 0;
  parse();
}

// ---------------------------------------------------------------------------------------------------------
// Headers and the directory

Cdx::Tree Cdx::directoryTree() const {
  return Tree{0, kDirKeyLength, ' '};
}

// The fill byte follows the key type, which the file does not hold. A Tree made before
// setKeyType() therefore decodes with the old fill byte.
Cdx::Tree Cdx::tagTree(const CdxTag& tag) const {
  return Tree{tag.header_, tag.info_.keyLength, keyFill(tag.info_.keyType)};
}

// Checks the structure of the whole file before tags_ is touched: first the directory header, then
// the tag headers, then that no page has two uses.
void Cdx::parse() {
  // The least there can be is the two header pages and one page for the directory's root, 1536
  // bytes.
  if (data_.size() < kHeader + kPage || data_.size() % kPage)
    damaged("file size " + std::to_string(data_.size()));
  const uint8_t* h = data_.data();
  if (!(h[14] & kOptCompact) || !(h[14] & kOptCompound)) damaged("not a compound index");
  if (le16(h + 12) != kDirKeyLength) damaged("tag directory key length");
  page(le32(h));  // the directory's root

  // Collect every directory entry, walking the tree through its child pointers only.
  std::vector<std::pair<std::string, uint32_t>> found;
  const Tree dir = directoryTree();
  visitTree(dir, [&](uint32_t pg, const uint8_t* p) {
    if (!(le16(p) & kAttrLeaf)) return;
    Leaf leaf;
    decodeLeaf(dir, pg, leaf);
    // In the directory the record number of an entry is the offset of the tag's header.
    for (size_t i = 0; i < leaf.size(); ++i)
      found.emplace_back(std::string(leaf.key(i, dir.keyLength)), leaf.recnos[i]);
  });

  // Read every tag header into new objects first, so that a damaged file leaves the tags as they were.
  std::vector<std::unique_ptr<CdxTag>> fresh;
  for (auto& [rawName, header] : found) {
    std::unique_ptr<CdxTag> tag(new CdxTag(*this, header));
    // Directory keys are padded to ten bytes; blanks and zero bytes at the end are both taken as
    // padding.
    std::string name = rawName;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    tag->info_.name = upper(name);
    parseTagHeader(*tag);
    fresh.push_back(std::move(tag));
  }
  // Tags are listed by the place of their header, and addTag() sorts the same way, so the order is
  // the same after a reload.
  std::sort(fresh.begin(), fresh.end(), [](auto& a, auto& b) { return a->header_ < b->header_; });

  // Every page belongs to one thing only: a header, one tree or the free list. Then no walk can loop or
  // branch back, and no change to one tree can touch another.
  std::vector<bool> used(data_.size() / kPage, false);
  used[0] = used[1] = true;
  auto claim = [&](uint32_t pg) {
    page(pg);
    if (used[pg / kPage]) damaged("page " + std::to_string(pg) + " used twice");
    used[pg / kPage] = true;
  };
  auto none = [](uint32_t, const uint8_t*) {};
  // Handing `used` to visitTree() makes all the trees share one map, so a page reached from two
  // trees is reported just like one reached twice in the same tree.
  visitTree(dir, none, &used);
  // Headers are claimed before the tags' trees are walked, so a tree that leads into any tag's
  // header is refused.
  for (auto& tag : fresh) {
    claim(tag->header_);
    claim(tag->header_ + kPage);
  }
  for (auto& tag : fresh) visitTree(tagTree(*tag), none, &used);
  for (uint32_t pg = le32(h + 4); pg != 0 && pg != kNone; pg = le32(page(pg))) claim(pg);

  // Tags that are still there keep their objects (and the key type their owner gave them).
  for (auto& tag : fresh) {
    for (auto& old : tags_) {
      // An entry of tags_ that was already moved into `fresh` is null and must be passed over.
      if (!old || old->info_.name != tag->info_.name) continue;
      const KeyType type = old->info_.keyType;
      old->header_ = tag->header_;
      old->info_ = tag->info_;
      old->info_.keyType = type;
      // The pages may be quite different now, so cursors on this tag must look up their entry
      // again instead of using their old path.
      old->version_++;
      tag = std::move(old);
      break;
    }
  }
  // Tags that no longer stand in the file are destroyed here, and pointers to them end. Those
  // matched by name keep their address.
  tags_ = std::move(fresh);
}

void Cdx::parseTagHeader(CdxTag& tag) const {
  const uint32_t off = tag.header_;
  // The offset comes from a directory entry and is checked before any use. From here on the reads
  // stay within the two header pages.
  if (off % kPage || off < kHeader || uint64_t{off} + kHeader > data_.size())
    damaged("tag header offset " + std::to_string(off));
  const uint8_t* h = data_.data() + off;
  CdxTagInfo& info = tag.info_;
  info.keyLength = le16(h + 12);
  if (info.keyLength < 1 || info.keyLength > kMaxKeyLength) damaged("key length of tag " + info.name);
  const uint8_t opt = h[14];
  if (!(opt & kOptCompact)) damaged("tag " + info.name + " is not compact");
  // Candidate is read first and switches unique off, so at most one of the two is set.
  info.candidate = opt & kOptCandidate;
  info.unique = (opt & kOptUnique) && !info.candidate;
  const uint16_t order = le16(h + 502);
  if (order > 1) damaged("order of tag " + info.name);
  info.descending = order == 1;
  const size_t forLen = le16(h + 506), keyLen = le16(h + 510);
  // Both texts share the second header page and may take 512 bytes together, closing zeros
  // included.
  if (keyLen + forLen > kHeader - kPage) damaged("expression lengths of tag " + info.name);
  auto text = [&](size_t at, size_t len) {
    const char* s = reinterpret_cast<const char*>(h + kPage + at);
    // strnlen() ends the text at its closing zero, or at the stated length if there is none, so it
    // cannot run into the next page.
    return std::string(s, strnlen(s, len));
  };
  info.keyExpr = text(0, keyLen);
  info.forExpr = text(keyLen, forLen);
  if (info.keyExpr.empty()) damaged("tag " + info.name + " has no key expression");
  // Only the place of the root is checked here; parse() walks the tree below it later.
  page(le32(h));
}

void Cdx::writeTagHeader(uint32_t header, const CdxTagInfo& info, uint32_t root) {
  uint8_t* h = writablePage(header);
  // Called to check and mark the second page. Its pointer is not needed, since both pages lie next
  // to each other and `h` reaches over them.
  writablePage(header + kPage);
  std::memset(h, 0, kHeader);
  put32(h, root);
  put32(h + 4, kNone);
  put16(h + 12, static_cast<uint32_t>(info.keyLength));
  uint8_t opt = kOptCompact | kOptCompound;
  if (info.unique) opt |= kOptUnique;
  if (info.candidate) opt |= kOptCandidate;
  if (!info.forExpr.empty()) opt |= kOptFor;
  h[14] = opt;
  h[15] = 1;
  put16(h + 16, kHeader);
  put16(h + 18, kPage);
  put16(h + 502, info.descending ? 1 : 0);
  // The lengths count the closing zero that the memset left behind. A key text of 4 characters
  // gives 5, so the FOR text starts at 512 + 5 = 517, and an empty FOR text has length 1.
  const size_t keyLen = info.keyExpr.size() + 1, forLen = info.forExpr.size() + 1;
  put16(h + 504, static_cast<uint32_t>(keyLen));
  put16(h + 506, static_cast<uint32_t>(forLen));
  put16(h + 510, static_cast<uint32_t>(keyLen));
  std::memcpy(h + kPage, info.keyExpr.data(), info.keyExpr.size());
  std::memcpy(h + kPage + keyLen, info.forExpr.data(), info.forExpr.size());
}

void Cdx::setRoot(const Tree& t, uint32_t root) {
  writeU32(t.header, root);
}

// Leaves and interior nodes keep their left neighbour at byte 4 and their right one at byte 8, so
// this serves both.
void Cdx::setSibling(uint32_t pg, bool right, uint32_t value) {
  put32(writablePage(pg) + (right ? 8 : 4), value);
}

// Tag names are kept in capitals, so capitalizing the wanted name makes the search ignore case.
// The answer is null when there is no such tag.
CdxTag* Cdx::findTag(std::string_view name) const {
  std::string want = upper(name);
  for (auto& t : tags_)
    if (t->info_.name == want) return t.get();
  return nullptr;
}

// Starts the file over with three pages: the two of the header and an empty leaf as the
// directory's root. The free list is dropped with all other pages, and references to tags end
// here.
void Cdx::deleteAllTags() {
  requireWritable();
  data_.assign(kHeader + kPage, 0);
  dirty_.assign(data_.size() / kPage, true);
  uint8_t* h = data_.data();
  put32(h, kHeader);
  put32(h + 4, kNone);
  // The counter goes on from its old value, so that the next flush still shows others a number
  // they have not seen.
  put32(h + 8, counter_);
  put16(h + 12, kDirKeyLength);
  h[14] = kOptCompact | kOptCompound | kOptStructure;
  h[15] = 1;
  put16(h + 16, kHeader);
  put16(h + 18, kPage);
  put16(h + 504, 1);
  put16(h + 506, 1);
  put16(h + 510, 1);
  Leaf empty;
  writeLeaf(directoryTree(), kHeader, empty, 0, 0, true, kNone, kNone);
  tags_.clear();
}

void Cdx::deleteTag(std::string_view name) {
  requireWritable();
  CdxTag* tag = findTag(name);
  if (!tag) throw Error(err::InvalidArgument);
  // The tree has to go before its header, since its root is read from there and freePage() wipes
  // the page.
  treeFreeAll(tagTree(*tag));
  const uint32_t header = tag->header_;
  if (!treeRemove(directoryTree(), dirKey(tag->info_.name), header)) damaged("tag directory");
  // Freed in this order, the header is the head of the list with its second page next, ready for
  // allocHeaderPages() to find as a pair.
  freePage(header + kPage);
  freePage(header);
  tags_.erase(std::find_if(tags_.begin(), tags_.end(), [&](auto& t) { return t.get() == tag; }));
}

// Checks, sorts and rejects duplicates before the file is touched, then replaces a tag of the same
// name, builds the tree and enters it in the directory. The caller's keys need not be sorted.
CdxTag& Cdx::addTag(const CdxTagInfo& asked, const CdxKeyList& keys) {
  requireWritable();
  if (!validTagName(asked.name)) throw Error(err::InvalidArgument);
  const int kl = asked.keyLength;
  if (kl < 1 || kl > kMaxKeyLength || keys.keyLength() != kl || asked.keyType == KeyType::Unknown)
    throw Error(err::InvalidArgument);
  // A key type with a fixed length accepts that length alone; 0 from fixedKeyLength() puts no
  // condition on it.
  if (fixedKeyLength(asked.keyType) && fixedKeyLength(asked.keyType) != kl) throw Error(err::InvalidArgument);
  // The 2 stands for the closing zeros, so both texts together may have at most 510 characters.
  if (asked.keyExpr.empty() || asked.keyExpr.size() + asked.forExpr.size() + 2 > kHeader - kPage)
    throw Error(err::InvalidArgument);
  CdxTagInfo info = asked;
  info.name = upper(asked.name);
  info.unique = asked.unique && !asked.candidate;
  const char fill = keyFill(info.keyType);

  // Sort once, by key bytes then record number. The first sixteen bytes of each key go into the sorted
  // items as two big-endian numbers, so that most comparisons never touch the key block.
  const size_t n = keys.size();
  struct Item {
    uint64_t head[2];
    uint32_t index;
  };
  std::vector<Item> items(n);
  for (size_t i = 0; i < n; ++i) {
    std::string_view k = keys.key(i);
    Item& it = items[i];
    for (size_t h = 0; h < 2; ++h) {
      uint64_t v = 0;
      for (size_t j = 8 * h; j < 8 * h + 8; ++j)
        v = (v << 8) | (j < k.size() ? static_cast<uint8_t>(k[j]) : 0);
      it.head[h] = v;
    }
    it.index = static_cast<uint32_t>(i);
  }
  // Bytes beyond the sixteen already compared: 4 for a key of 20 bytes, 0 for a key that fits in
  // the two numbers.
  const size_t rest = kl > 16 ? static_cast<size_t>(kl) - 16 : 0;
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    if (rest) {
      int c = std::memcmp(keys.key(a.index).data() + 16, keys.key(b.index).data() + 16, rest);
      if (c) return c < 0;
    }
    return keys.recno(a.index) < keys.recno(b.index);
  });
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = items[i].index;
  items = {};
  Leaf all;
  all.keys.reserve(n * static_cast<size_t>(kl));
  all.recnos.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    std::string_view k = keys.key(order[i]);
    // After sorting, equal keys are neighbours with the lowest record first. A unique tag
    // therefore keeps record 3 of records 7 and 3, and a candidate tag fails here, while an
    // existing tag of that name is still whole.
    if ((info.unique || info.candidate) && !all.recnos.empty() && k == all.key(all.size() - 1, kl)) {
      if (info.candidate) throw Error(err::UniqueViolated, info.name);
      continue;
    }
    all.keys.append(k);
    all.recnos.push_back(keys.recno(order[i]));
  }

  if (findTag(info.name)) deleteTag(info.name);
  const uint32_t header = allocHeaderPages();
  Tree t{header, kl, fill};
  // The header gets the directory's first page as a stand-by root, because the real root is known
  // only once treeBuild() has run; setRoot() then puts it right.
  writeTagHeader(header, info, kHeader);
  uint32_t root = treeBuild(t, all);
  setRoot(t, root);
  treeInsert(directoryTree(), dirKey(info.name), header);
  std::unique_ptr<CdxTag> tag(new CdxTag(*this, header));
  tag->info_ = info;
  tags_.push_back(std::move(tag));
  std::sort(tags_.begin(), tags_.end(), [](auto& a, auto& b) { return a->header_ < b->header_; });
  // Looked up again because `tag` was moved from and the list sorted. The object itself stays in
  // place, as the list holds pointers.
  return *findTag(info.name);
}

// ---------------------------------------------------------------------------------------------------------
// Nodes

void Cdx::decodeLeaf(const Tree& t, uint32_t pg, Leaf& out) const {
  const uint8_t* p = page(pg);
  const size_t kl = static_cast<size_t>(t.keyLength);
  const size_t n = le16(p + 2);
  const uint32_t recMask = le32(p + 14);
  const uint8_t dupMask = p[18], trailMask = p[19];
  const int recBits = p[20], dupBits = p[21], trailBits = p[22], bytes = p[23];
  if (!(le16(p) & kAttrLeaf)) damaged("leaf expected at " + std::to_string(pg));
  // An entry is gathered in a 64-bit number, hence at most eight bytes, and the counts have
  // one-byte masks, hence at most eight bits. Together the three fields must fit in the entry, and
  // all entries in the page.
  if (bytes < 1 || bytes > 8 || recBits > 32 || dupBits > 8 || trailBits > 8 ||
      recBits + dupBits + trailBits > 8 * bytes || n * static_cast<size_t>(bytes) > kLeafData)
    damaged("leaf layout at " + std::to_string(pg));
  out.keys.resize(n * kl);
  out.recnos.resize(n);
  size_t keyEnd = kPage;
  const size_t entriesEnd = 24 + n * static_cast<size_t>(bytes);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* e = p + 24 + i * static_cast<size_t>(bytes);
    uint64_t v = 0;
    for (int b = bytes - 1; b >= 0; --b) v = (v << 8) | e[b];
    const size_t dup = (v >> recBits) & dupMask;
    const size_t trail = (v >> (recBits + dupBits)) & trailMask;
    // The first key has no predecessor to share bytes with, and the two counts together cannot
    // exceed the key.
    if (dup + trail > kl || (i == 0 && dup > 0)) damaged("leaf entry at " + std::to_string(pg));
    const size_t stored = kl - dup - trail;
    // Key bytes come down from the end of the page and must not reach the bit fields.
    if (keyEnd < entriesEnd + stored) damaged("leaf keys at " + std::to_string(pg));
    keyEnd -= stored;
    char* k = out.keys.data() + i * kl;
    // The shared bytes are copied from the key just decoded, so a leaf can be read only from its
    // first entry on. In a key of 10 with 3 shared and 4 trailing, 3 bytes come from the page.
    if (dup) std::memcpy(k, k - kl, dup);
    std::memcpy(k + dup, p + keyEnd, stored);
    std::memset(k + dup + stored, t.fill, trail);
    out.recnos[i] = static_cast<uint32_t>(v & recMask);
  }
}

void Cdx::decodeInner(const Tree& t, uint32_t pg, Inner& out) const {
  const uint8_t* p = page(pg);
  const size_t kl = static_cast<size_t>(t.keyLength);
  const size_t n = le16(p + 2);
  if (le16(p) & kAttrLeaf) damaged("interior node expected at " + std::to_string(pg));
  // An interior node without children has no greatest entry and leads nowhere, so it counts as
  // damage.
  if (n == 0 || n * (kl + 8) > kInnerData) damaged("interior node at " + std::to_string(pg));
  out.keys.clear();
  out.recnos.resize(n);
  out.children.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* e = p + 12 + i * (kl + 8);
    out.keys.append(reinterpret_cast<const char*>(e), kl);
    out.recnos[i] = be32(e + kl);
    out.children[i] = be32(e + kl + 4);
  }
}

// Packs entries b up to e of `leaf` into the page and replaces all it held. With b equal to e it
// writes an empty leaf, which the tree allows only as its root.
void Cdx::writeLeaf(const Tree& t, uint32_t pg, const Leaf& leaf, size_t b, size_t e, bool root,
                    uint32_t left, uint32_t right) {
  const size_t kl = static_cast<size_t>(t.keyLength);
  uint32_t maxRec = 0;
  for (size_t i = b; i < e; ++i) maxRec = std::max(maxRec, leaf.recnos[i]);
  const LeafLayout lay = layoutFor(t.keyLength, maxRec);
  uint8_t* p = writablePage(pg);
  std::memset(p, 0, kPage);
  put16(p, kAttrLeaf | (root ? kAttrRoot : 0));
  put16(p + 2, static_cast<uint32_t>(e - b));
  put32(p + 4, left);
  put32(p + 8, right);
  // Shifting a 32-bit number by 32 is undefined, so the full mask is written out.
  put32(p + 14, lay.recBits == 32 ? kNone : (1u << lay.recBits) - 1);
  p[18] = p[19] = static_cast<uint8_t>((1u << lay.countBits) - 1);
  p[20] = static_cast<uint8_t>(lay.recBits);
  p[21] = p[22] = static_cast<uint8_t>(lay.countBits);
  p[23] = static_cast<uint8_t>(lay.bytes);
  size_t keyEnd = kPage;
  for (size_t i = b; i < e; ++i) {
    const char* k = leaf.keys.data() + i * kl;
    const size_t trail = trailCount(k, t.keyLength, t.fill);
    const size_t dup = i == b ? 0 : sharedCount(k - kl, k, kl - trail);
    const size_t stored = kl - trail - dup;
    keyEnd -= stored;
    std::memcpy(p + keyEnd, k + dup, stored);
    // With 16 record bits and 4 count bits, record 5 with 2 shared and 3 trailing bytes becomes
    // 0x320005, stored as the bytes 05 00 32.
    uint64_t v = uint64_t{leaf.recnos[i]} | (uint64_t{dup} << lay.recBits) |
                 (uint64_t{trail} << (lay.recBits + lay.countBits));
    uint8_t* ent = p + 24 + (i - b) * static_cast<size_t>(lay.bytes);
    for (int j = 0; j < lay.bytes; ++j) ent[j] = static_cast<uint8_t>(v >> (8 * j));
  }
  const size_t used = (e - b) * static_cast<size_t>(lay.bytes) + (kPage - keyEnd);
  if (used > kLeafData) damaged("leaf overflow");  // callers split before this can happen
  // treeCheck() works this number out again with leafSpace() and reports any difference.
  put16(p + 12, static_cast<uint32_t>(kLeafData - used));
}

void Cdx::writeInner(const Tree& t, uint32_t pg, const Inner& in, size_t b, size_t e, bool root,
                     uint32_t left, uint32_t right) {
  const size_t kl = static_cast<size_t>(t.keyLength);
  uint8_t* p = writablePage(pg);
  std::memset(p, 0, kPage);
  put16(p, root ? kAttrRoot : 0);
  put16(p + 2, static_cast<uint32_t>(e - b));
  put32(p + 4, left);
  put32(p + 8, right);
  for (size_t i = b; i < e; ++i) {
    // Entries have a fixed size, so searches can work on the page itself without decoding it. With
    // keys of 10 bytes entry 2 begins at 12 + 2 * 18 = 48.
    uint8_t* ent = p + 12 + (i - b) * (kl + 8);
    std::memcpy(ent, in.keys.data() + i * kl, kl);
    putBe32(ent + kl, in.recnos[i]);
    putBe32(ent + kl + 4, in.children[i]);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Tree changes

uint32_t Cdx::childOf(const Tree& t, uint32_t pg, size_t index) const {
  // Reads one child pointer straight from the page, after checking the index against both the
  // stated count and the room on the page.
  const uint8_t* p = page(pg);
  const size_t kl = static_cast<size_t>(t.keyLength);
  if (index >= le16(p + 2) || (index + 1) * (kl + 8) > kInnerData)
    damaged("child index at " + std::to_string(pg));
  return be32(p + 12 + index * (kl + 8) + kl + 4);
}

// Finds the leaf where (key, recno) belongs: at each level the first child whose greatest entry is not
// below it, or the last child.
uint32_t Cdx::descendTo(const Tree& t, std::string_view key, uint32_t recno, std::vector<Step>& path) const {
  const size_t kl = static_cast<size_t>(t.keyLength);
  uint32_t pg = t.root(*this);
  for (;;) {
    if (path.size() > kMaxDepth) damaged("tree too deep");
    const uint8_t* p = page(pg);
    // The leaf itself is not in `path`. An empty path therefore means that the leaf is the root,
    // which storeLeaf() and treeRemove() go by.
    if (le16(p) & kAttrLeaf) return pg;
    const size_t n = le16(p + 2);
    if (n == 0 || n * (kl + 8) > kInnerData) damaged("interior node at " + std::to_string(pg));
    size_t lo = 0, hi = n;
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      const uint8_t* e = p + 12 + mid * (kl + 8);
      if (compareEntry(std::string_view(reinterpret_cast<const char*>(e), kl), be32(e + kl), key, recno) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    // With the greatest entries C, H and P, key F goes to the second child. Key T is beyond them
    // all and goes to the last one, whose entry the caller must then raise.
    if (lo == n) lo = n - 1;
    path.push_back({pg, lo});
    pg = be32(p + 12 + lo * (kl + 8) + kl + 4);
  }
}

// The greatest entry below path[levels - 1] is now (key, recno): set it there and above, as far as the
// changed entry is the last of its node.
void Cdx::raiseMax(const Tree& t, const std::vector<Step>& path, size_t levels, std::string_view key,
                   uint32_t recno) {
  const size_t kl = static_cast<size_t>(t.keyLength);
  for (size_t l = levels; l-- > 0;) {
    uint8_t* p = writablePage(path[l].page);
    uint8_t* e = p + 12 + path[l].index * (kl + 8);
    std::memcpy(e, key.data(), kl);
    putBe32(e + kl, recno);
    // An entry that is not the last of its node leaves the node's greatest entry as it was, so
    // nothing above changes. After a removal the value set may also be lower than before.
    if (path[l].index + 1 != le16(p + 2)) break;
  }
}

// Takes a node out of the chain of its level by joining its two neighbours; either may be missing.
void Cdx::unlink(uint32_t left, uint32_t right) {
  if (left != kNone) setSibling(left, true, right);
  if (right != kNone) setSibling(right, false, left);
}

// Makes the tree one level higher. The nodes named in `entries` must already be written without
// the root mark.
void Cdx::newRoot(const Tree& t, const Inner& entries) {
  uint32_t pg = allocPage();
  writeInner(t, pg, entries, 0, entries.size(), true, kNone, kNone);
  setRoot(t, pg);
}

// Replaces `removeCount` entries of the interior node path[level], from its path index on, by `entries`, and
// carries what follows upwards: an emptied node leaves its parent, an overfull one splits, a root with one
// child hands the root to it.
void Cdx::rewriteLevel(const Tree& t, std::vector<Step>& path, size_t level, size_t removeCount,
                       const Inner& entries) {
  const int kl = t.keyLength;
  const Step s = path[level];
  const bool root = level == 0;
  Inner in;
  decodeInner(t, s.page, in);
  const uint8_t* p = page(s.page);
  // The links are read before anything is allocated or written: allocPage() may move the buffer
  // under `p`, and writeInner() clears the page.
  const uint32_t left = le32(p + 4), right = le32(p + 8);
  // Tested before the erase, while the old count is known. If the change reaches the end of the
  // node, its greatest entry may be another one and the parents have to hear of it.
  const bool touchesEnd = s.index + removeCount >= in.size();
  in.erase(s.index, std::min(in.size(), s.index + removeCount), kl);
  for (size_t i = 0; i < entries.size(); ++i)
    in.insert(s.index + i, entries.key(i, kl), entries.recnos[i], entries.children[i]);
  const size_t n = in.size();
  const size_t cap = kInnerData / (static_cast<size_t>(kl) + 8);

  if (n == 0) {
    if (root) {
      // The page stays the root and becomes an empty leaf, so the header need not change.
      writeLeaf(t, s.page, Leaf{}, 0, 0, true, kNone, kNone);
      return;
    }
    unlink(left, right);
    freePage(s.page);
    rewriteLevel(t, path, level - 1, 1, Inner{});
    return;
  }
  if (n > cap) {
    // Rounds up and spreads the entries evenly: 28 entries with room for 27 make two nodes of 14.
    // The first part stays on the old page, so the left neighbour's link remains right.
    const size_t parts = (n + cap - 1) / cap;
    std::vector<uint32_t> pages(parts, s.page);
    for (size_t i = 1; i < parts; ++i) pages[i] = allocPage();
    Inner up;
    for (size_t i = 0; i < parts; ++i) {
      size_t b = i * n / parts, e = (i + 1) * n / parts;
      writeInner(t, pages[i], in, b, e, false, i ? pages[i - 1] : left, i + 1 < parts ? pages[i + 1] : right);
      up.insert(i, in.key(e - 1, kl), in.recnos[e - 1], pages[i]);
    }
    if (right != kNone) setSibling(right, false, pages.back());
    if (root)
      newRoot(t, up);
    else
      rewriteLevel(t, path, level - 1, 1, up);
    return;
  }
  if (root && n == 1) {
    // The tree loses a level. The child takes the root mark before the old root is freed, because
    // treeCheck() expects it on the root and nowhere else.
    uint8_t* c = writablePage(in.children[0]);
    put16(c, le16(c) | kAttrRoot);
    setRoot(t, in.children[0]);
    freePage(s.page);
    return;
  }
  writeInner(t, s.page, in, 0, n, root, left, right);
  if (touchesEnd && level > 0) raiseMax(t, path, level, in.key(n - 1, kl), in.recnos[n - 1]);
}

// Answers false when this very (key, record) is already there. The same key with another record is
// accepted; CdxTag::insert() sees to unique keys.
bool Cdx::treeInsert(const Tree& t, std::string_view key, uint32_t recno) {
  const int kl = t.keyLength;
  std::vector<Step> path;
  const uint32_t pg = descendTo(t, key, recno, path);
  Leaf leaf;
  decodeLeaf(t, pg, leaf);
  const uint8_t* p = page(pg);
  const uint32_t left = le32(p + 4), right = le32(p + 8);
  size_t lo = 0, hi = leaf.size();
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (compareEntry(leaf.key(mid, kl), leaf.recnos[mid], key, recno) < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < leaf.size() && compareEntry(leaf.key(lo, kl), leaf.recnos[lo], key, recno) == 0) return false;
  // An entry added at the end is the new greatest of the leaf, which the parents must be told.
  const bool last = lo == leaf.size();
  leaf.keys.insert(lo * static_cast<size_t>(kl), key);
  leaf.recnos.insert(leaf.recnos.begin() + static_cast<long>(lo), recno);

  storeLeaf(t, path, pg, leaf, left, right, last);
  return true;
}

// Writes a changed leaf back to its page, or splits it when it no longer fits: the first run stays on
// the page, the others go to new pages to its right. A removal can need a split as well as an insertion,
// since the key after a removed one may share fewer leading bytes with its new predecessor.
void Cdx::storeLeaf(const Tree& t, std::vector<Step>& path, uint32_t pg, const Leaf& leaf, uint32_t left,
                    uint32_t right, bool lastChanged) {
  const int kl = t.keyLength;
  if (leafSpace(leaf.keys, leaf.recnos, 0, leaf.size(), kl, t.fill) <= kLeafData) {
    // Only a root leaf can be empty at this point, since treeRemove() deals with other emptied
    // leaves before; so the last entry used below exists.
    writeLeaf(t, pg, leaf, 0, leaf.size(), path.empty(), left, right);
    if (lastChanged && !path.empty())
      raiseMax(t, path, path.size(), leaf.key(leaf.size() - 1, kl), leaf.recnos.back());
    return;
  }
  // lastChanged plays no part in a split: the parent's entry is replaced by one for each run, and
  // rewriteLevel() passes on a new greatest entry.
  const auto runs = leafRuns(leaf.keys, leaf.recnos, kl, t.fill);
  std::vector<uint32_t> pages(runs.size(), pg);
  for (size_t i = 1; i < runs.size(); ++i) pages[i] = allocPage();
  Inner up;
  for (size_t i = 0; i < runs.size(); ++i) {
    writeLeaf(t, pages[i], leaf, runs[i].first, runs[i].second, false, i ? pages[i - 1] : left,
              i + 1 < runs.size() ? pages[i + 1] : right);
    up.insert(i, leaf.key(runs[i].second - 1, kl), leaf.recnos[runs[i].second - 1], pages[i]);
  }
  if (right != kNone) setSibling(right, false, pages.back());
  if (path.empty())
    newRoot(t, up);
  else
    rewriteLevel(t, path, path.size() - 1, 1, up);
}

// Removes the entry that matches in both key and record and answers false when there is none. An
// emptied leaf leaves the tree, a small one is joined with a neighbour, and otherwise storeLeaf()
// writes it back.
bool Cdx::treeRemove(const Tree& t, std::string_view key, uint32_t recno) {
  const int kl = t.keyLength;
  std::vector<Step> path;
  const uint32_t pg = descendTo(t, key, recno, path);
  Leaf leaf;
  decodeLeaf(t, pg, leaf);
  const uint8_t* p = page(pg);
  const uint32_t left = le32(p + 4), right = le32(p + 8);
  size_t pos = 0;
  while (pos < leaf.size() && compareEntry(leaf.key(pos, kl), leaf.recnos[pos], key, recno) < 0) ++pos;
  if (pos == leaf.size() || compareEntry(leaf.key(pos, kl), leaf.recnos[pos], key, recno) != 0) return false;
  // Without its last entry the leaf ends with the one before, and the parents' entries must come
  // down to it.
  const bool wasLast = pos + 1 == leaf.size();
  leaf.keys.erase(pos * static_cast<size_t>(kl), static_cast<size_t>(kl));
  leaf.recnos.erase(leaf.recnos.begin() + static_cast<long>(pos));
  const size_t n = leaf.size();

  // A root leaf is kept when it empties, as a tree needs a page for its root.
  if (n == 0 && !path.empty()) {
    unlink(left, right);
    freePage(pg);
    rewriteLevel(t, path, path.size() - 1, 1, Inner{});
    return true;
  }
  // Merge with a neighbour under the same parent when both fit comfortably on one page.
  if (!path.empty()) {
    Step& s = path.back();
    const size_t siblings = le16(page(s.page) + 2);
    for (int side = 0; side < 2; ++side) {
      const bool toRight = side == 0;
      // The right neighbour is tried first, then the left. Neighbours under another parent are
      // left alone, since joining them would change two branches.
      if (toRight ? s.index + 1 >= siblings : s.index == 0) continue;
      const uint32_t other = childOf(t, s.page, toRight ? s.index + 1 : s.index - 1);
      Leaf o;
      decodeLeaf(t, other, o);
      Leaf both;
      const Leaf& a = toRight ? leaf : o;
      const Leaf& b = toRight ? o : leaf;
      both.keys = a.keys + b.keys;
      both.recnos = a.recnos;
      both.recnos.insert(both.recnos.end(), b.recnos.begin(), b.recnos.end());
      // Three quarters of 488 is 366 bytes. Joining up to the full page would make the next
      // insertion split it again.
      if (leafSpace(both.keys, both.recnos, 0, both.size(), kl, t.fill) > kLeafData * 3 / 4) continue;
      // The left page of the two stays, so the link from further left still holds and only the
      // node to the right of the freed page needs a new one.
      const uint32_t keep = toRight ? pg : other, gone = toRight ? other : pg;
      const uint8_t* kp = page(keep);
      const uint8_t* gp = page(gone);
      const uint32_t keepLeft = le32(kp + 4), goneRight = le32(gp + 8);
      writeLeaf(t, keep, both, 0, both.size(), false, keepLeft, goneRight);
      if (goneRight != kNone) setSibling(goneRight, false, keep);
      freePage(gone);
      // The path now names the left entry of the pair, from which rewriteLevel() replaces two
      // entries by one.
      if (!toRight) s.index -= 1;
      Inner up;
      up.insert(0, both.key(both.size() - 1, kl), both.recnos.back(), keep);
      rewriteLevel(t, path, path.size() - 1, 2, up);
      return true;
    }
  }
  storeLeaf(t, path, pg, leaf, left, right, wasLast);
  return true;
}

// Calls `fn` once for every page of the tree, parents before children; a page reached twice or a tree
// deeper than any real one is damage.
void Cdx::visitTree(const Tree& t, const std::function<void(uint32_t, const uint8_t*)>& fn,
                    std::vector<bool>* shared) const {
  std::vector<bool> own;
  if (!shared) own.assign(data_.size() / kPage, false);
  std::vector<bool>& seen = shared ? *shared : own;
  // A stack of its own instead of recursion: each page waits with its depth, so the depth limit
  // holds on every branch.
  std::vector<std::pair<uint32_t, size_t>> todo{{t.root(*this), 0}};
  while (!todo.empty()) {
    auto [pg, depth] = todo.back();
    todo.pop_back();
    if (depth > kMaxDepth) damaged("tree too deep");
    const uint8_t* p = page(pg);
    if (seen[pg / kPage]) damaged("page " + std::to_string(pg) + " used twice");
    seen[pg / kPage] = true;
    fn(pg, p);
    if (le16(p) & kAttrLeaf) continue;
    const size_t n = le16(p + 2);
    if (n == 0) damaged("interior node at " + std::to_string(pg));
    // Pushed from last to first, so that the first child is taken next and leaves come up in key
    // order. parse() needs that to read the directory in order.
    for (size_t i = n; i-- > 0;) todo.emplace_back(childOf(t, pg, i), depth + 1);
  }
}

void Cdx::treeFreeAll(const Tree& t) {
  // The pages are gathered first and freed afterwards, because visitTree() still reads a page's
  // children after the callback and freePage() would have wiped them.
  std::vector<uint32_t> pages;
  visitTree(t, [&](uint32_t pg, const uint8_t*) { pages.push_back(pg); });
  for (uint32_t pg : pages) freePage(pg);
}

// Writes a tree from sorted entries: full leaves one after the other, then each level above.
uint32_t Cdx::treeBuild(const Tree& t, const Leaf& all) {
  const int kl = t.keyLength;
  const size_t n = all.size();
  std::vector<std::pair<size_t, size_t>> runs;
  size_t b = 0, stored = 0;
  uint32_t maxRec = 0;
  for (size_t i = 0; i < n; ++i) {
    const char* k = all.keys.data() + i * static_cast<size_t>(kl);
    const size_t trail = trailCount(k, kl, t.fill);
    const size_t dup = i == b ? 0 : sharedCount(k - kl, k, static_cast<size_t>(kl) - trail);
    const size_t s = static_cast<size_t>(kl) - trail - dup;
    // A larger record number can widen all entries of the run, so the test below multiplies the
    // new width by the whole count instead of adding one entry.
    const uint32_t mr = std::max(maxRec, all.recnos[i]);
    const size_t bytes = static_cast<size_t>(layoutFor(kl, mr).bytes);
    if (i > b && stored + s + (i - b + 1) * bytes > kLeafData) {
      runs.emplace_back(b, i);
      b = i;
      // On a new page the key has no predecessor, so its shared bytes have to be stored after all.
      stored = static_cast<size_t>(kl) - trail;
      maxRec = all.recnos[i];
    } else {
      stored += s;
      maxRec = mr;
    }
  }
  // With no entries this adds the run from 0 to 0, which becomes an empty root leaf.
  runs.emplace_back(b, n);

  // Pages come from the free list first, so that a file whose tags are dropped and made again does not grow.
  auto pagesFor = [this](size_t count) {
    std::vector<uint32_t> pages(count);
    for (auto& pg : pages) pg = allocPage();
    return pages;
  };
  const size_t leaves = runs.size();
  // All pages of a level are taken before the first is written, since each node names its right
  // neighbour.
  std::vector<uint32_t> pages = pagesFor(leaves);
  Inner level;
  for (size_t i = 0; i < leaves; ++i) {
    writeLeaf(t, pages[i], all, runs[i].first, runs[i].second, leaves == 1, i ? pages[i - 1] : kNone,
              i + 1 < leaves ? pages[i + 1] : kNone);
    if (runs[i].second > runs[i].first)
      level.insert(i, all.key(runs[i].second - 1, kl), all.recnos[runs[i].second - 1], pages[i]);
  }
  if (leaves == 1) return pages[0];
  const size_t cap = kInnerData / (static_cast<size_t>(kl) + 8);
  // A node has room for two entries or more, so each round leaves fewer nodes and the loop ends
  // with one, written with the root mark.
  while (level.size() > 1) {
    const size_t m = level.size(), parts = (m + cap - 1) / cap;
    pages = pagesFor(parts);
    Inner next;
    for (size_t i = 0; i < parts; ++i) {
      const size_t lb = i * m / parts, le = (i + 1) * m / parts;
      writeInner(t, pages[i], level, lb, le, parts == 1, i ? pages[i - 1] : kNone,
                 i + 1 < parts ? pages[i + 1] : kNone);
      next.insert(i, level.key(le - 1, kl), level.recnos[le - 1], pages[i]);
    }
    level = std::move(next);
  }
  return level.children[0];
}

// Adds up the counts in the leaf headers without decoding a key.
size_t Cdx::treeCount(const Tree& t) const {
  size_t count = 0;
  visitTree(t, [&](uint32_t, const uint8_t* p) {
    if (le16(p) & kAttrLeaf) count += le16(p + 2);
  });
  return count;
}

// Walks the tree in order, checking everything a reader and a writer rely on.
size_t Cdx::treeCheck(const Tree& t, bool uniqueKeys) const {
  const int kl = t.keyLength;
  // The state of one walk. The previous key and record carry on from leaf to leaf, so the order is
  // checked across page borders as well. The initializer after the struct goes by the order of
  // these fields.
  struct Walk {
    const Cdx& f;
    const Tree& t;
    bool uniqueKeys;
    std::vector<bool> seen;
    std::vector<std::vector<uint32_t>> levels;
    std::string prevKey;
    uint32_t prevRec = 0;
    bool havePrev = false;
    int leafDepth = -1;
    size_t count = 0;

    // Returns the greatest entry of the subtree.
    void run(uint32_t pg, size_t depth, bool root, std::string& maxKey, uint32_t& maxRec) {
      const int kl = t.keyLength;
      if (depth > kMaxDepth) f.damaged("tree too deep");
      const uint8_t* p = f.page(pg);
      if (seen[pg / kPage]) f.damaged("page " + std::to_string(pg) + " used twice");
      seen[pg / kPage] = true;
      if (((le16(p) & kAttrRoot) != 0) != root) f.damaged("root mark at " + std::to_string(pg));
      if (levels.size() <= depth) levels.resize(depth + 1);
      // Pages are noted per depth from left to right, which is the order the neighbour links are
      // compared with after the walk.
      levels[depth].push_back(pg);
      if (le16(p) & kAttrLeaf) {
        if (leafDepth >= 0 && leafDepth != static_cast<int>(depth)) f.damaged("leaves at different depths");
        leafDepth = static_cast<int>(depth);
        Leaf leaf;
        f.decodeLeaf(t, pg, leaf);
        if (leaf.size() == 0 && !root) f.damaged("empty leaf at " + std::to_string(pg));
        size_t freeSpace = kLeafData - leafSpace(leaf.keys, leaf.recnos, 0, leaf.size(), kl, t.fill);
        if (le16(p + 12) != freeSpace) f.damaged("free space of leaf at " + std::to_string(pg));
        for (size_t i = 0; i < leaf.size(); ++i) {
          std::string_view k = leaf.key(i, kl);
          if (havePrev) {
            int c = compareEntry(prevKey, prevRec, k, leaf.recnos[i]);
            // Entries must rise strictly; with uniqueKeys, equal keys are refused even if their
            // records differ.
            if (c >= 0 || (uniqueKeys && k == prevKey)) f.damaged("key order at " + std::to_string(pg));
          }
          prevKey.assign(k);
          prevRec = leaf.recnos[i];
          havePrev = true;
        }
        count += leaf.size();
        maxKey = prevKey;
        maxRec = prevRec;
        return;
      }
      Inner in;
      f.decodeInner(t, pg, in);
      for (size_t i = 0; i < in.size(); ++i) {
        std::string ck;
        uint32_t cr = 0;
        run(in.children[i], depth + 1, false, ck, cr);
        // The parent's entry must equal the greatest one below it, not merely bound it. This is
        // why removals correct the parents too.
        if (ck != in.key(i, kl) || cr != in.recnos[i]) f.damaged("interior key at " + std::to_string(pg));
      }
      maxKey = std::string(in.key(in.size() - 1, kl));
      maxRec = in.recnos.back();
    }
  } walk{*this, t, uniqueKeys, std::vector<bool>(data_.size() / kPage, false), {}, {}, 0, false, -1, 0};
  std::string k;
  uint32_t r = 0;
  walk.run(t.root(*this), 0, true, k, r);
  (void)kl;
  for (const auto& level : walk.levels)
    for (size_t i = 0; i < level.size(); ++i) {
      const uint8_t* p = page(level[i]);
      if (le32(p + 4) != (i ? level[i - 1] : kNone) ||
          le32(p + 8) != (i + 1 < level.size() ? level[i + 1] : kNone))
        damaged("neighbour links at " + std::to_string(level[i]));
    }
  return walk.count;
}

void Cdx::check() const {
  // The directory is checked for unique keys, so two tags of the same name are reported.
  treeCheck(directoryTree(), true);
  for (auto& tag : tags_) tag->check();
}

// ---------------------------------------------------------------------------------------------------------
// Tags

void CdxTag::setKeyType(KeyType type) {
  info_.keyType = type;
  ++version_;
}

// Brings a key to the exact length that the tree functions copy and compare: too long is cut, too
// short is filled.
std::string CdxTag::fullKey(std::string_view key) const {
  std::string k(key.substr(0, static_cast<size_t>(info_.keyLength)));
  k.resize(static_cast<size_t>(info_.keyLength), keyFill(info_.keyType));
  return k;
}

bool CdxTag::containsKey(std::string_view key) const {
  CdxCursor c(*this);
  return c.seek(fullKey(key)) == SeekMatch::Exact;
}

// Answers false when nothing was added: the entry exists already, or the tag is unique and has
// this key for any record. A candidate tag throws in the second case.
bool CdxTag::insert(std::string_view key, uint32_t recno) {
  file_->requireWritable();
  if (info_.keyType == KeyType::Unknown) throw Error(err::InvalidArgument);
  const std::string k = fullKey(key);
  if ((info_.unique || info_.candidate) && containsKey(k)) {
    if (info_.candidate) throw Error(err::UniqueViolated, info_.name);
    return false;
  }
  // Cursors work on a copy of their leaf; the new version tells them that it may be out of date.
  ++version_;
  return file_->treeInsert(file_->tagTree(*this), k, recno);
}

// Key and record must both match. For a record whose key a unique tag left out, the answer is
// false and the entry of the other record stays.
bool CdxTag::remove(std::string_view key, uint32_t recno) {
  file_->requireWritable();
  if (info_.keyType == KeyType::Unknown) throw Error(err::InvalidArgument);
  ++version_;
  return file_->treeRemove(file_->tagTree(*this), fullKey(key), recno);
}

size_t CdxTag::countKeys() const {
  return file_->treeCount(file_->tagTree(*this));
}

void CdxTag::check() const {
  file_->treeCheck(file_->tagTree(*this), info_.unique || info_.candidate);
}

// ---------------------------------------------------------------------------------------------------------
// Cursors

CdxCursor::CdxCursor(const CdxTag& tag) : tag_(&tag), version_(tag.version()) {}

// The view points into the cursor's own copy of the leaf and lasts until the cursor loads another
// one. It is empty when the cursor is on no entry.
std::string_view CdxCursor::key() const noexcept {
  if (state_ != State::On) return {};
  const size_t kl = static_cast<size_t>(tag_->info_.keyLength);
  return std::string_view(leafKeys_).substr(static_cast<size_t>(index_) * kl, kl);
}

// 0 means that the cursor is on no entry.
uint32_t CdxCursor::recno() const noexcept {
  return state_ == State::On ? leafRecnos_[static_cast<size_t>(index_)] : 0;
}

// Reads a leaf on the way to an answer and checks what a wrong answer could come from: its keys in
// order, its first and last entry within what its parent says of it, its records those of the table.
void CdxCursor::loadLeaf(uint32_t pg) {
  const Cdx& f = *tag_->file_;
  Cdx::Leaf leaf;
  // The buffers are lent to the decoder and taken back, so their memory is used again from leaf to
  // leaf.
  leaf.keys.swap(leafKeys_);
  leaf.recnos.swap(leafRecnos_);
  f.decodeLeaf(f.tagTree(*tag_), pg, leaf);
  leaf.keys.swap(leafKeys_);
  leaf.recnos.swap(leafRecnos_);
  f.checkRecords(pg, leafRecnos_);
  // Until the owner says the key type, trailing fill bytes read back as blanks: the keys are not yet
  // the stored ones, and their order says nothing.
  if (tag_->info_.keyType == KeyType::Unknown) return;
  const size_t kl = static_cast<size_t>(tag_->info_.keyLength);
  const size_t n = leafRecnos_.size();
  const char* k = leafKeys_.data();
  for (size_t i = 1; i < n; ++i)
    if (compareEntry(std::string_view(k + (i - 1) * kl, kl), leafRecnos_[i - 1], std::string_view(k + i * kl, kl),
                     leafRecnos_[i]) >= 0)
      f.damaged("key order in the leaf at " + std::to_string(pg));
  if (n > 0)
    checkChild(pg, std::string_view(k, kl), leafRecnos_[0], std::string_view(k + (n - 1) * kl, kl), leafRecnos_[n - 1]);
}

void CdxCursor::checkInner(uint32_t pg, const uint8_t* p, int n) const {
  const size_t kl = static_cast<size_t>(tag_->info_.keyLength);
  const uint8_t* a = p + 12;
  const uint8_t* z = p + 12 + static_cast<size_t>(n - 1) * (kl + 8);
  // The node must not be on path_ yet, because checkChild() takes the last level there for its
  // parent.
  checkChild(pg, std::string_view(reinterpret_cast<const char*>(a), kl), be32(a + kl),
             std::string_view(reinterpret_cast<const char*>(z), kl), be32(z + kl));
}

// A node reached from its parent: its greatest entry is the parent's entry for it, and its first comes
// after the parent's entry before that.
void CdxCursor::checkChild(uint32_t pg, std::string_view firstKey, uint32_t firstRec, std::string_view lastKey,
                           uint32_t lastRec) const {
  // The root has no parent to compare with.
  if (path_.empty()) return;
  const Cdx& f = *tag_->file_;
  const size_t kl = static_cast<size_t>(tag_->info_.keyLength);
  const Level& up = path_.back();
  const uint8_t* p = f.page(up.page);
  const uint8_t* e = p + 12 + static_cast<size_t>(up.index) * (kl + 8);
  if (compareEntry(lastKey, lastRec, std::string_view(reinterpret_cast<const char*>(e), kl), be32(e + kl)) != 0)
    f.damaged("the node at " + std::to_string(pg) + " does not end with its parent's key");
  if (up.index > 0) {
    const uint8_t* before = e - (kl + 8);
    if (compareEntry(std::string_view(reinterpret_cast<const char*>(before), kl), be32(before + kl), firstKey,
                     firstRec) >= 0)
      f.damaged("key order between the node at " + std::to_string(pg) + " and its parent");
  }
}

// Goes down from `page` to its first (or last) leaf; false when that leaf is empty.
bool CdxCursor::descend(uint32_t pg, bool toEnd) {
  const Cdx& f = *tag_->file_;
  const Cdx::Tree t = f.tagTree(*tag_);
  for (;;) {
    if (path_.size() > kMaxDepth) f.damaged("tree too deep");
    const uint8_t* p = f.page(pg);
    if (le16(p) & kAttrLeaf) {
      loadLeaf(pg);
      // The path then leads to an empty leaf, and the caller decides where to go on.
      if (leafRecnos_.empty()) return false;
      index_ = toEnd ? static_cast<int>(leafRecnos_.size()) - 1 : 0;
      return true;
    }
    const int n = le16(p + 2);
    const size_t kl = static_cast<size_t>(t.keyLength);
    if (n == 0 || static_cast<size_t>(n) * (kl + 8) > kInnerData) f.damaged("interior node at " + std::to_string(pg));
    checkInner(pg, p, n);
    const int i = toEnd ? n - 1 : 0;
    path_.push_back({pg, i, n});
    pg = f.childOf(t, pg, static_cast<size_t>(i));
  }
}

bool CdxCursor::edgeOfStore(bool toEnd) {
  path_.clear();
  const Cdx& f = *tag_->file_;
  if (descend(f.tagTree(*tag_).root(f), toEnd)) return true;
  // The leaf at the edge is empty, so the search goes inwards: forwards from the start, backwards
  // from the end.
  return stepStore(!toEnd);
}

// One entry on in stored order, crossing to the neighbouring leaf through the parents.
bool CdxCursor::stepStore(bool forward) {
  if (forward && index_ + 1 < static_cast<int>(leafRecnos_.size())) return ++index_, true;
  if (!forward && index_ > 0 && !leafRecnos_.empty()) return --index_, true;
  const Cdx& f = *tag_->file_;
  const Cdx::Tree t = f.tagTree(*tag_);
  // Climbs until a level has another child in the wanted direction, then goes down to the near
  // edge of that child. At the end of the third leaf this means the first entry of the fourth. The
  // neighbour links are not used.
  while (!path_.empty()) {
    Level& top = path_.back();
    if (forward ? top.index + 1 < top.count : top.index > 0) {
      top.index += forward ? 1 : -1;
      if (descend(f.childOf(t, top.page, static_cast<size_t>(top.index)), !forward)) return true;
      continue;
    }
    path_.pop_back();
  }
  return false;
}

// Stops at the first stored entry not before the target: (key, recno) as a whole, or with `prefix` the
// first key.size() bytes of the key (and with `upper` the first entry after them).
bool CdxCursor::lowerBound(std::string_view key, uint32_t recno, bool prefix, bool upper) {
  const Cdx& f = *tag_->file_;
  const Cdx::Tree t = f.tagTree(*tag_);
  const size_t kl = static_cast<size_t>(t.keyLength);
  // True for entries the search has to pass. With stored keys AA, AB and B and the prefix "A", it
  // stops at AA, or at B when `upper` is set.
  auto before = [&](std::string_view ek, uint32_t er) {
    if (!prefix) return compareEntry(ek, er, key, recno) < 0;
    int c = std::memcmp(ek.data(), key.data(), key.size());
    return upper ? c <= 0 : c < 0;
  };
  path_.clear();
  uint32_t pg = t.root(f);
  for (;;) {
    if (path_.size() > kMaxDepth) f.damaged("tree too deep");
    const uint8_t* p = f.page(pg);
    if (le16(p) & kAttrLeaf) {
      loadLeaf(pg);
      const int n = static_cast<int>(leafRecnos_.size());
      int i = 0;
      while (i < n && before(std::string_view(leafKeys_).substr(static_cast<size_t>(i) * kl, kl),
                             leafRecnos_[static_cast<size_t>(i)]))
        ++i;
      if (i < n) {
        index_ = i;
        // The answer is the first entry of its leaf: the entry before it, in the leaf to the left, must
        // come before the target, or a parent's key sent the search past it.
        const uint32_t left = le32(p + 4);
        if (i == 0 && left != kNone && tag_->info_.keyType != KeyType::Unknown) {
          Cdx::Leaf l;
          f.decodeLeaf(t, left, l);
          if (l.size() == 0 || !before(l.key(l.size() - 1, t.keyLength), l.recnos.back()))
            f.damaged("key order between the leaves at " + std::to_string(left) + " and " + std::to_string(pg));
        }
        return true;
      }
      // Standing on the last entry makes stepStore() leave this leaf at once. For a lone root leaf
      // there is nowhere to go, and the answer is that no entry qualifies.
      index_ = n > 0 ? n - 1 : 0;
      if (!stepStore(true)) return false;
      // The next leaf starts where this one's keys leave off.
      if (tag_->info_.keyType != KeyType::Unknown &&
          before(std::string_view(leafKeys_).substr(static_cast<size_t>(index_) * kl, kl),
                 leafRecnos_[static_cast<size_t>(index_)]))
        f.damaged("key order between the leaves at " + std::to_string(pg));
      return true;
    }
    const int n = le16(p + 2);
    if (n == 0 || static_cast<size_t>(n) * (kl + 8) > kInnerData)
      f.damaged("interior node at " + std::to_string(pg));
    checkInner(pg, p, n);
    int lo = 0, hi = n;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      const uint8_t* e = p + 12 + static_cast<size_t>(mid) * (kl + 8);
      if (before(std::string_view(reinterpret_cast<const char*>(e), kl), be32(e + kl)))
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo == n) {
      // In the root this means that every entry of the tree comes before the target, so no leaf
      // needs to be read.
      if (path_.empty()) return false;
      lo = n - 1;
    }
    // The binary search saw only some of the keys: the two it stops between are in order.
    if (lo > 0) {
      const uint8_t* a = p + 12 + static_cast<size_t>(lo - 1) * (kl + 8);
      const uint8_t* b = a + kl + 8;
      if (compareEntry(std::string_view(reinterpret_cast<const char*>(a), kl), be32(a + kl),
                       std::string_view(reinterpret_cast<const char*>(b), kl), be32(b + kl)) >= 0)
        f.damaged("key order in the interior node at " + std::to_string(pg));
    }
    path_.push_back({pg, lo, n});
    pg = f.childOf(t, pg, static_cast<size_t>(lo));
  }
}

// Finds the cursor's entry again after the tag changed; when it is gone, the entry that followed it.
void CdxCursor::sync() {
  if (tag_->version_ == version_) return;
  version_ = tag_->version_;
  // Before the first or behind the last entry there is nothing to find again.
  if (state_ != State::On) return;
  // A copy, because lowerBound() loads leaves into the buffer that key() points into.
  const std::string key(this->key());
  const uint32_t rec = recno();
  const bool found = lowerBound(key, rec, false, false);
  if (found && this->key() == key && recno() == rec) return;
  if (!tag_->info_.descending) {
    state_ = found ? State::On : State::Eof;
    return;
  }
  // In a descending tag the entry that follows is the one stored before. The search stopped just
  // behind the gap, so one step back reaches it; if it ran off the end, the last stored entry is
  // the one.
  state_ = (found ? stepStore(false) : edgeOfStore(true)) ? State::On : State::Eof;
}

bool CdxCursor::first() {
  // The search starts from the root, so the cursor is up to date whatever changed before.
  version_ = tag_->version_;
  state_ = edgeOfStore(tag_->info_.descending) ? State::On : State::Eof;
  return state_ == State::On;
}

bool CdxCursor::last() {
  version_ = tag_->version_;
  state_ = edgeOfStore(!tag_->info_.descending) ? State::On : State::Eof;
  return state_ == State::On;
}

// From before the first entry this goes to the first; from behind the last it stays there. prev()
// mirrors both.
bool CdxCursor::next() {
  sync();
  if (state_ == State::Bof) return first();
  if (state_ == State::Eof) return false;
  if (!stepStore(!tag_->info_.descending)) state_ = State::Eof;
  return state_ == State::On;
}

bool CdxCursor::prev() {
  sync();
  if (state_ == State::Eof) return last();
  if (state_ == State::Bof) return false;
  if (!stepStore(tag_->info_.descending)) state_ = State::Bof;
  return state_ == State::On;
}

// Looks for a key or its beginning and stops at the first match in the tag's order. On None the
// cursor may still stand on an entry, the nearest one after the place where the key would be.
SeekMatch CdxCursor::seek(std::string_view key) {
  version_ = tag_->version_;
  const size_t kl = static_cast<size_t>(tag_->info_.keyLength);
  key = key.substr(0, kl);
  bool on;
  if (!tag_->info_.descending)
    on = lowerBound(key, 0, true, false);
  else
    on = lowerBound(key, 0, true, true) ? stepStore(false) : edgeOfStore(true);
  state_ = on ? State::On : State::Eof;
  if (!on) return SeekMatch::None;
  std::string_view k = this->key();
  if (k.substr(0, key.size()) != key) return SeekMatch::None;
  // Just fill bytes after the wanted part make it a whole key: with blanks as fill, "SMITH" is
  // exact against "SMITH" padded to ten, and a prefix of "SMITHSON".
  for (size_t i = key.size(); i < kl; ++i)
    if (k[i] != keyFill(tag_->info_.keyType)) return SeekMatch::Prefix;
  return SeekMatch::Exact;
}

// Goes to this very key and record. Unlike seek() it does not stay on a neighbour: without a match
// the cursor ends behind the last entry.
bool CdxCursor::find(std::string_view key, uint32_t recno) {
  version_ = tag_->version_;
  const std::string full = tag_->fullKey(key);
  const bool on = lowerBound(full, recno, false, false) && this->key() == full && this->recno() == recno;
  state_ = on ? State::On : State::Eof;
  return on;
}

}  // namespace rt
