#pragma once
// The index layer's own view of one table: its open index files and one order per tag. Used by the
// commands and functions of this folder; other code goes through indexes.h.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/expr/expr.h"
#include "runtime/fields.h"
#include "runtime/table/cdx/cdx.h"
#include "runtime/table/dbf.h"

namespace rt {

class TableIndexes;

// What a key expression reads: the fields of one record of the table, given as bytes.
class RecordFields final : public FieldScope {
 public:
  explicit RecordFields(Table& table) : table_(table) {}
  int bind(std::string_view alias, std::string_view field) override;
  Value read(int handle) override;
  uint64_t generation() const override { return 1; }
  const char* rec = nullptr;

 private:
  Table& table_;
};

struct IndexFile {
  std::unique_ptr<Cdx> cdx;
  std::string path;
  bool structural = false;
  bool temporary = false;  // a cursor's index, removed with it
  int lockFd = -1;  // byte-range locks between processes that write the file
  ~IndexFile();
};

class CdxOrder final : public Order {
 public:
  CdxOrder(TableIndexes& owner, IndexFile& file, CdxTag& tag);

  std::string name() const override { return tag_ ? tag_->name() : std::string(); }
  uint32_t first() override;
  uint32_t last() override;
  uint32_t next(uint32_t recno) override;
  uint32_t prev(uint32_t recno) override;
  uint32_t seek(const Value& key) override;

  bool live() const noexcept { return tag_ != nullptr; }
  // The name of the tag the order shows or showed last.
  const std::string& lastName() const noexcept { return name_; }
  IndexFile* file() const noexcept { return file_; }
  CdxTag* tag() const noexcept { return tag_; }
  const CdxTagInfo& info() const { return tag_->info(); }
  KeyType keyType() const noexcept { return type_; }

  // Binds the order to a tag (again): compiles its expressions and says the key type.
  void attach(IndexFile& file, CdxTag& tag);
  void drop();

  // The stored key of a record's bytes, and whether its FOR condition admits it.
  std::string keyOf(const char* rec);
  bool admits(const char* rec);
  // The bytes a SEEK value looks for: a text cut to the key length (padded when `exact`), other types
  // their full key.
  std::string seekKey(const Value& key, bool exact) const;
  // The cursor after the file was re-read when it had to be.
  CdxCursor& cursor();
  // Error 114 naming the index file unless the record the cursor stands on has the entry's key (for a
  // key made of the record's fields alone: one that reads anything else is not checked).
  void confirm(const CdxCursor& c);
  // Confirms the entry the cursor stands on and the one before it, and leaves the cursor in its place.
  void confirmAround(CdxCursor& c);

 private:
  uint32_t step(uint32_t recno, bool forward);
  uint32_t at(bool ok) { return ok ? cursor_->recno() : 0; }

  TableIndexes& owner_;
  IndexFile* file_ = nullptr;
  CdxTag* tag_ = nullptr;
  std::string name_;
  Expr key_, for_;
  KeyType type_ = KeyType::Unknown;
  RecordFields fields_;
  std::unique_ptr<CdxCursor> cursor_;
  uint64_t seen_ = 0;  // the tag's version when the cursor last moved
  bool confirmable_ = false;  // the key comes from the record's fields alone (confirm())
  int keyField_ = -1;         // the key is this text field alone...
  int keyCase_ = 0;           // ...in upper case (1), lower case (-1) or as stored (0)
  bool sameFieldKey(const char* rec, std::string_view key) const;
};

class TableIndexes final : public TableObserver {
 public:
  explicit TableIndexes(Table& table) : table_(table) {}
  // The table's index state, made and registered as its observer on first use.
  static TableIndexes& of(Table& table);
  static TableIndexes* find(const Table& table);

  Table& table() const noexcept { return table_; }
  const std::vector<std::unique_ptr<IndexFile>>& files() const noexcept { return files_; }
  // Live orders, structural index first, each file's tags in their order.
  std::vector<CdxOrder*> liveOrders() const;
  CdxOrder* findOrder(std::string_view tag) const;

  // Opens an index file and an order for each of its tags.
  IndexFile& openFile(const std::string& path, bool structural);
  // The file INDEX ON writes into, made when it does not exist.
  IndexFile& fileFor(const std::string& path, bool structural);
  std::string structuralPath();

  // An order for a tag; a dropped order of the same name is used again, so work areas that held it
  // follow the new tag.
  CdxOrder& orderFor(IndexFile& file, CdxTag& tag);
  // Re-reads a file that another process changed (a shared table only).
  void sync(IndexFile& file, bool lockHeld = false);
  // Builds a tag from the records as they are now.
  CdxTag& build(IndexFile& file, const CdxTagInfo& info, CdxOrder* order);
  // Closes a file with its tags (their orders are dropped); removeFile deletes it as well.
  void closeFile(IndexFile& file);
  void removeFile(IndexFile& file);
  void rewriteFile(IndexFile& file);

  // Holds the file's write lock (shared tables only) across a read-change-write.
  class WriteLock {
   public:
    WriteLock(TableIndexes& owner, IndexFile& file);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

   private:
    IndexFile& file_;
    bool held_;
  };

  void appended(uint32_t recno, std::string_view record) override;
  void replaced(uint32_t recno, std::string_view before, std::string_view after) override;
  void packed(const std::vector<uint32_t>& newNumber) override;
  void zapped() override;

 private:
  bool shared() const { return !table_.exclusive() && !table_.isCursor(); }
  void relink(IndexFile& file);
  void watchRecords(IndexFile& file);
  void rebuildAll();
  void refillUnique(CdxOrder& order, const std::string& key, uint32_t gone);

  Table& table_;
  bool reverting_ = false;
  std::string cursorIndex_;  // putting back a record whose write broke a candidate key
  std::vector<std::unique_ptr<IndexFile>> files_;
  std::vector<std::shared_ptr<CdxOrder>> orders_;  // every order made for the table, dropped ones too
};

}  // namespace rt
