#pragma once
// Compound index files (.cdx): one file of 512-byte pages holding any number of named index tags, each a
// B+ tree of compact nodes, found through a tag directory that is itself such a tree.
//
// The codec knows keys only as bytes and records only by number. Its owner (the table) evaluates each
// tag's key expression for a record, turns the value into key bytes with encodeKey() and tells the tag what
// changed; navigation in index order goes through a CdxCursor.
//
// Every offset, count and length read from the file is checked before use, and at open every page is
// claimed by one header, one tree or the free list only: a damaged file gives error 114 naming the file.
// Changes stay in memory until flush(), which writes the changed pages and bumps the file's change counter,
// so that another process sees that its copy is stale (changedOnDisk()).
//
// How a table drives it:
//   open     Cdx::open(the table's stem + ".cdx"); error 1 means there is no such file. For each tag,
//            compile info().keyExpr and info().forExpr and call setKeyType() with the key's type.
//   append   for every tag whose FOR condition holds for the record: insert(key, recno)
//   replace  for every tag, with the key and FOR result before and after: remove(old) and insert(new)
//            when either changed
//   delete, recall  nothing: deleted records keep their keys, SET DELETED skips them while walking
//   pack, zap, REINDEX  deleteAllTags() (or deleteTag) and addTag() from the records as they are now
//   unique   a tag keeps one record per key; when that record's key goes, the table adds the next record
//            with the same key, if there is one
//   writes   flush() after each table write; before reading a shared table, reload() if changedOnDisk()
// Tags and cursors belong to their Cdx: deleteTag(), deleteAllTags() and reload() may end a tag, and with
// it every cursor on it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/table/cdx/key.h"

namespace rt {

class Cdx;
class CdxCursor;

// What a tag is: the directory entry and the tag header.
struct CdxTagInfo {
  std::string name;     // upper case, at most 10 characters
  std::string keyExpr;  // the key expression as written
  std::string forExpr;  // the FOR condition as written; empty when the tag has none
  bool descending = false;
  bool unique = false;     // only the first record of each key is kept
  bool candidate = false;  // a key may occur only once: a second one is an error
  KeyType keyType = KeyType::Unknown;
  int keyLength = 0;
};

// A list of (key, record) pairs, with the keys in one block: what a tag is built from.
class CdxKeyList {
 public:
  explicit CdxKeyList(int keyLength) : keyLength_(keyLength) {}
  // A key shorter than the key length is padded with `fill`; a longer one is an error.
  void add(std::string_view key, uint32_t recno, char fill = ' ');
  void reserve(size_t n);
  size_t size() const noexcept { return recnos_.size(); }
  int keyLength() const noexcept { return keyLength_; }
  std::string_view key(size_t i) const noexcept {
    return std::string_view(keys_).substr(i * static_cast<size_t>(keyLength_),
                                          static_cast<size_t>(keyLength_));
  }
  uint32_t recno(size_t i) const noexcept { return recnos_[i]; }

 private:
  int keyLength_;
  std::string keys_;
  std::vector<uint32_t> recnos_;
};

class CdxTag {
 public:
  const CdxTagInfo& info() const noexcept { return info_; }
  const std::string& name() const noexcept { return info_.name; }
  int keyLength() const noexcept { return info_.keyLength; }

  // The type the key expression gives, said by the owner that compiled it; it decides the byte that fills
  // the trailing part of stored keys. Files do not record it; until it is said the tag reads with blanks
  // and cannot be changed (error 11).
  void setKeyType(KeyType type);

  // `key` cut or padded with the tag's fill byte to the key length.
  std::string fullKey(std::string_view key) const;

  // Adds a (key, record) pair, keeping the tree valid; false when the pair is there already. In a unique tag
  // a key that is already there is not added again (false); in a candidate tag it is error 1884 and nothing
  // changes. A file opened read-only gives error 1705.
  bool insert(std::string_view key, uint32_t recno);
  // Removes the pair; false when the tag does not hold it.
  bool remove(std::string_view key, uint32_t recno);
  // Whether some record has this key (full-length comparison).
  bool containsKey(std::string_view key) const;

  // The number of keys, counted through the leaves.
  size_t countKeys() const;
  // Walks the whole tree and checks it (order, interior keys, sibling links, node fill, shared pages);
  // error 114 with what is wrong.
  void check() const;

  // Bumped by every change, so that cursors know to find their place again.
  uint64_t version() const noexcept { return version_; }

 private:
  friend class Cdx;
  friend class CdxCursor;
  CdxTag(Cdx& file, uint32_t header) : file_(&file), header_(header) {}
  Cdx* file_;
  uint32_t header_;  // offset of the tag header
  CdxTagInfo info_;
  uint64_t version_ = 0;
};

// How a key given to seek() stands to the entry the cursor stopped at.
enum class SeekMatch { None, Prefix, Exact };

// A position in one tag, in the tag's own order (a descending tag is walked from its greatest key).
// After the tag changes, the cursor finds its (key, record) pair again on its next move.
class CdxCursor {
 public:
  explicit CdxCursor(const CdxTag& tag);

  bool first();
  bool last();
  bool next();  // false at the end: the cursor is then at eof()
  bool prev();  // false before the first: the cursor is then at bof()
  // Stops at the first entry, in the tag's order, whose key does not come before `key` (compared on the
  // length of `key`, so a shorter key is a prefix): for an ascending tag the first key >= `key`, for a
  // descending one the first key <= `key`. Exact: the entry's key is `key` padded to the key length;
  // Prefix: it starts with `key`. None and eof(): every key comes before. SET EXACT and SET NEAR are the
  // caller's: seek the padded key to ask for an exact match, and keep or leave the position on a miss.
  SeekMatch seek(std::string_view key);
  // Stops at exactly this pair; false (and eof()) when the tag does not hold it.
  bool find(std::string_view key, uint32_t recno);

  bool eof() const noexcept { return state_ == State::Eof; }
  bool bof() const noexcept { return state_ == State::Bof; }
  bool onEntry() const noexcept { return state_ == State::On; }
  std::string_view key() const noexcept;
  uint32_t recno() const noexcept;

 private:
  struct Level {
    uint32_t page;
    int index;
    int count;
  };
  enum class State { Bof, On, Eof };
  void sync();
  bool edgeOfStore(bool toEnd);
  bool stepStore(bool forward);
  bool descend(uint32_t page, bool toEnd);
  void loadLeaf(uint32_t page);
  void checkChild(uint32_t page, std::string_view firstKey, uint32_t firstRec, std::string_view lastKey,
                  uint32_t lastRec) const;
  void checkInner(uint32_t page, const uint8_t* p, int count) const;
  bool lowerBound(std::string_view key, uint32_t recno, bool prefix, bool upper);

  const CdxTag* tag_;
  uint64_t version_ = 0;
  State state_ = State::Bof;
  std::vector<Level> path_;  // interior levels from the root
  std::string leafKeys_;
  std::vector<uint32_t> leafRecnos_;
  int index_ = 0;
};

class Cdx {
 public:
  enum class Mode { ReadOnly, ReadWrite };

  // Opens an existing file: error 1 when it is missing, 114 when it is damaged.
  static std::unique_ptr<Cdx> open(const std::string& path, Mode mode = Mode::ReadWrite);
  // Writes a new file with no tags, replacing one that is there.
  static std::unique_ptr<Cdx> create(const std::string& path);
  ~Cdx();  // flushes what is left; close() first to see errors
  Cdx(const Cdx&) = delete;
  Cdx& operator=(const Cdx&) = delete;

  const std::string& path() const noexcept { return path_; }
  bool readOnly() const noexcept { return mode_ == Mode::ReadOnly; }

  // Tags in the order of their headers in the file: the order they were made, where a new tag did not take
  // the place of a dropped one.
  size_t tagCount() const noexcept { return tags_.size(); }
  CdxTag& tag(size_t i) const { return *tags_.at(i); }
  CdxTag* findTag(std::string_view name) const;  // case-insensitive; nullptr when there is none

  // Builds a tag from its keys (those of the records its FOR condition admits) in one pass: sorts them,
  // writes full leaves in order and the levels above.
  // A tag of the same name is replaced. Unique tags keep the lowest record of each key; a candidate tag
  // with a key twice is error 1884 and the file is left as it was. `info.name`, `keyExpr`, `keyLength`,
  // `keyType` and the flags are used; the name must be 1 to 10 letters, digits or '_'.
  CdxTag& addTag(const CdxTagInfo& info, const CdxKeyList& keys);
  // Error 11 when the file has no such tag (TagNotFound is the caller's to report).
  void deleteTag(std::string_view name);
  void deleteAllTags();

  // Writes every changed page; error 1705 (access denied) or 114 when the write fails.
  void flush();
  void close();
  // Whether another process has written the file since this one read or wrote it.
  bool changedOnDisk() const;
  // Reads the file again, dropping changes not flushed. Tags still there keep their objects and key types;
  // others are dropped. A damaged file gives error 114 and leaves the tags as they were.
  void reload();
  // Checks the directory and every tag.
  void check() const;

  // What the reading of a tag checks besides the structure: that every node's keys are in order and
  // agree with the parent's key, and that every record number is one of the table's. `count` gives the
  // table's record count; it is asked again when an entry names a record past the count it last gave
  // (another process may have added records since). Without it record numbers are not checked.
  void setRecordCount(std::function<uint32_t()> count);
  // Stops with error 114, naming the file and saying what is wrong: the file is damaged and needs a
  // re-index. For the owner, when a record does not agree with the entry that led to it.
  [[noreturn]] void damaged(const std::string& what) const;

 private:
  friend class CdxTag;
  friend class CdxCursor;
  struct Tree;
  struct Leaf;
  struct Inner;
  Cdx(std::string path, Mode mode, int fd);

  // Pages.
  const uint8_t* page(uint32_t offset) const;
  uint8_t* writablePage(uint32_t offset);
  uint32_t allocPage();
  uint32_t appendPages(uint32_t count);
  uint32_t allocHeaderPages();
  void freePage(uint32_t offset);
  uint32_t readU32(uint32_t offset) const;
  void writeU32(uint32_t offset, uint32_t v);

  // Structure.
  void parse();
  void parseTagHeader(CdxTag& tag) const;
  Tree tagTree(const CdxTag& tag) const;
  Tree directoryTree() const;
  void writeTagHeader(uint32_t header, const CdxTagInfo& info, uint32_t root);
  void requireWritable() const;

  void checkRecords(uint32_t page, const std::vector<uint32_t>& recnos) const;

  // Trees.
  struct Step {
    uint32_t page;
    size_t index;
  };
  void decodeLeaf(const Tree& t, uint32_t pg, Leaf& out) const;
  void decodeInner(const Tree& t, uint32_t pg, Inner& out) const;
  void writeLeaf(const Tree& t, uint32_t pg, const Leaf& leaf, size_t b, size_t e, bool root, uint32_t left,
                 uint32_t right);
  void writeInner(const Tree& t, uint32_t pg, const Inner& in, size_t b, size_t e, bool root, uint32_t left,
                  uint32_t right);
  uint32_t childOf(const Tree& t, uint32_t pg, size_t index) const;
  uint32_t descendTo(const Tree& t, std::string_view key, uint32_t recno, std::vector<Step>& path) const;
  void raiseMax(const Tree& t, const std::vector<Step>& path, size_t levels, std::string_view key,
                uint32_t recno);
  void rewriteLevel(const Tree& t, std::vector<Step>& path, size_t level, size_t removeCount,
                    const Inner& entries);
  void newRoot(const Tree& t, const Inner& entries);
  void unlink(uint32_t left, uint32_t right);
  void storeLeaf(const Tree& t, std::vector<Step>& path, uint32_t pg, const Leaf& leaf, uint32_t left,
                 uint32_t right, bool lastChanged);
  bool treeInsert(const Tree& t, std::string_view key, uint32_t recno);
  bool treeRemove(const Tree& t, std::string_view key, uint32_t recno);
  void visitTree(const Tree& t, const std::function<void(uint32_t, const uint8_t*)>& fn,
                 std::vector<bool>* seen = nullptr) const;
  void treeFreeAll(const Tree& t);
  uint32_t treeBuild(const Tree& t, const Leaf& all);
  size_t treeCount(const Tree& t) const;
  size_t treeCheck(const Tree& t, bool uniqueKeys) const;
  void setRoot(const Tree& t, uint32_t root);
  void setSibling(uint32_t pg, bool right, uint32_t value);

  std::string path_;
  Mode mode_;
  int fd_ = -1;
  std::vector<uint8_t> data_;  // the whole file
  std::vector<bool> dirty_;    // per page
  uint64_t diskSize_ = 0;      // the file's size as last read or written
  uint32_t counter_ = 0;       // the change counter as last read or written
  std::vector<std::unique_ptr<CdxTag>> tags_;
  std::function<uint32_t()> recordCount_;
  mutable uint32_t recordLimit_ = 0;  // the count recordCount_ gave last
};

}  // namespace rt
