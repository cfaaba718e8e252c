#pragma once
// rt::Table: one DBF file (with its FPT or DBT memo file) opened by this program, or an in-memory cursor
// with the same layout. Work areas that show the same file (USE ... AGAIN) share one Table; each keeps its
// own record pointer.
//
// Formats: 0x30 / 0x31 (with the 263-byte database-container backlink; 0x31 has autoincrement fields),
// 0xF5 and 0x03 (the older format with and without memo), 0x83 (dBASE III with a DBT memo file, read).
// Field types C N F D L M I Y T B G, the hidden _NullFlags field for nullable columns, and the binary flag
// that keeps a text's bytes out of the code page.
//
// A write reaches the file before the call returns. An append locks the header, writes the record, then
// raises the count, so readers never see a count that covers a record not yet written.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/table/codepage.h"
#include "runtime/table/fpt.h"
#include "runtime/table/order.h"
#include "runtime/table/store.h"
#include "runtime/value/date.h"
#include "runtime/value/value.h"

namespace rt {

// A table file holds 10 characters of a field name; a cursor, living in memory, keeps names up to this.
inline constexpr size_t kMaxFileFieldName = 10;
inline constexpr size_t kMaxCursorFieldName = 128;

struct FieldDef {
  std::string name;  // upper case, at most 10 characters in a table file, kMaxCursorFieldName in a cursor
  char type = 'C';
  int width = 0;
  int decimals = 0;
  bool nullable = false;
  bool binary = false;  // no code-page translation
  int32_t autoNext = 0;  // autoincrement: next value and step (step 0: not autoincrement)
  int autoStep = 0;
  // Layout in the record, set by the table.
  int offset = 0;
  int nullBit = -1;
};

// The kind of file a table is written as.
enum class DbfVersion : unsigned char {
  Current = 0x30,      // the current format
  CurrentAuto = 0x31,  // the current format with autoincrement fields
  Older = 0x03,        // the older format without memo
  OlderMemo = 0xF5,    // the older format with an FPT memo file
  Dbase3Memo = 0x83,  // dBASE III with a DBT memo file (read only)
};

struct CreateOptions {
  DbfVersion version = DbfVersion::Current;  // Older becomes OlderMemo by itself when there is a memo field
  int codePage = 0;                         // 0: the run's code page
  int memoBlockSize = 64;
  std::string backlink;  // the database container the table belongs to
};

struct OpenOptions {
  bool exclusive = false;
  bool readOnly = false;
};

class Table {
 public:
  // Opens a table file: error 1 when missing, 3 when it is open exclusively elsewhere in this program or
  // an exclusive open finds it in use, 1705 when another process holds it exclusively, 114 when damaged.
  static std::shared_ptr<Table> open(const std::string& path, OpenOptions options = {});
  // Creates a table file (and its memo file) and opens it exclusively.
  static std::shared_ptr<Table> create(const std::string& path, std::vector<FieldDef> fields,
                                       CreateOptions options = {});
  // A cursor: the same layout in memory, moving to a temporary file past `spillLimit` bytes.
  static std::shared_ptr<Table> cursor(std::string name, std::vector<FieldDef> fields, CreateOptions options = {},
                                       uint64_t spillLimit = 64ull << 20);
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Checks a field list for CREATE TABLE / CURSOR and fills in fixed widths; error 11 on a bad one.
  // Names longer than `maxName` are cut to it, a cut that meets another name ending in a number that
  // makes it unique (CUSTOMER_NAME and CUSTOMER_NO become CUSTOMER_N and CUSTOMER_1).
  static void checkFields(std::vector<FieldDef>& fields, DbfVersion version, size_t maxName = kMaxFileFieldName);

  const std::string& path() const noexcept { return path_; }
  const std::string& memoPath() const noexcept { return memoPath_; }
  uint64_t spillLimit() const noexcept { return spillLimit_; }
  const std::string& name() const noexcept { return name_; }  // file name without folder or extension
  bool isCursor() const noexcept { return cursor_; }
  bool exclusive() const noexcept { return exclusive_; }
  bool readOnly() const noexcept { return readOnly_; }
  // A cursor that may only be read (a query result without READWRITE): writes give error 111.
  void setReadOnly(bool on) noexcept { readOnly_ = on; }
  DbfVersion version() const noexcept { return version_; }
  int codePage() const noexcept { return codePage_ ? codePage_->number() : 0; }
  int headerLength() const noexcept { return headerLength_; }
  int recordLength() const noexcept { return recordLength_; }
  const std::string& backlink() const noexcept { return backlink_; }
  Ymd lastUpdate() const noexcept { return lastUpdate_; }
  bool hasMemo() const noexcept { return memo_ != nullptr; }
  int memoBlockSize() const noexcept { return memo_ ? memo_->blockSize() : 0; }

  // Visible fields (the hidden null-flags field is not among them).
  const std::vector<FieldDef>& fields() const noexcept { return fields_; }
  int fieldCount() const noexcept { return static_cast<int>(fields_.size()); }
  // Case-insensitive; -1 when there is no such field.
  int fieldIndex(std::string_view name) const;

  // The record count. A shared table reads it again from the file (others may have appended).
  uint32_t recordCount();
  uint32_t knownCount() const noexcept { return count_; }

  // Record bytes (deletion mark first). The pointer is valid until the next call on this table.
  // Without `readAhead` only this record is read (random access, such as an index search).
  const char* record(uint32_t recno, bool readAhead = true);
  // The bytes of record `recno` followed by those of the records read ahead with it: `n` records in a row,
  // valid as record()'s pointer is.
  const char* records(uint32_t recno, uint32_t& n) {
    const char* rec = record(recno);
    n = windowCount_ ? windowStart_ + windowCount_ - recno : 1;
    return rec;
  }
  // Drops what was read ahead, so the next read sees other users' writes.
  void refresh() noexcept { windowCount_ = 0; }
  // A blank record: blanks, zeros for binary fields, every nullable field null.
  std::string blankRecord() const;
  // Writes a whole record over record `recno` (observers see the old and new bytes).
  void writeRecord(uint32_t recno, std::string_view rec);
  // Appends a record and answers its number. Autoincrement fields take their next values.
  uint32_t append(std::string& rec);

  // Field values on a record's bytes.
  Value get(const char* rec, int field);
  // Sets a field in a record's bytes; memo and blob data go to the memo file at once. Errors: 9 for a value
  // of the wrong type, 1581 for null in a field that does not take it, 39 when a number does not fit,
  // 3001 for text the code page cannot hold.
  void put(std::string& rec, int field, const Value& v);
  bool isNull(const char* rec, int field) const;
  // Fast readers for scans: the stored bytes, and the number of an N, F, I, Y or B field.
  std::string_view raw(const char* rec, int field) const {
    const FieldDef& f = fields_[static_cast<size_t>(field)];
    return {rec + f.offset, static_cast<size_t>(f.width)};
  }
  double number(const char* rec, int field) const;
  static bool deleted(const char* rec) noexcept { return rec[0] == '*'; }

  // Locks (always granted on a cursor or an exclusive table). Record locks re-read what was read ahead.
  bool lockRecord(uint32_t recno);
  void unlockRecord(uint32_t recno);
  bool lockFile();
  void unlockAll();
  // False while another user holds the file lock (appends wait for it).
  bool appendAllowed();
  bool recordLocked(uint32_t recno) const;
  bool fileLocked() const noexcept { return fileLocked_ || exclusive_ || cursor_; }
  const std::vector<uint32_t>& lockedRecords() const noexcept { return locks_; }

  // Removes deleted records (and unused memo space); exclusive tables only (error 110).
  void pack();
  // Removes every record; exclusive tables only.
  void zap();

  // Indexes: the orders a table offers and the observers of its writes.
  void addOrder(std::shared_ptr<Order> order) { orders_.push_back(std::move(order)); }
  Order* findOrder(std::string_view name) const;
  const std::vector<std::shared_ptr<Order>>& orders() const noexcept { return orders_; }
  void addObserver(std::shared_ptr<TableObserver> o) { observers_.push_back(std::move(o)); }
  NaturalOrder& naturalOrder() noexcept { return natural_; }
  const std::vector<std::shared_ptr<TableObserver>>& observers() const noexcept { return observers_; }
  // The header's mark that the table has a structural index (a compound index file of the same stem).
  bool hasStructuralIndex() const noexcept { return (flags_ & 0x01) != 0; }
  void setStructuralIndex(bool on);

  // Encodes and decodes text through the table's code page.
  std::string toFile(std::string_view utf8) const;
  std::string fromFile(std::string_view bytes) const;

 private:
  Table();
  void parseHeader(const std::string& shownName);
  void layout();
  void writeHeader();
  void writeCount();
  void flushCount();
  void checkWritable();
  uint32_t memoBlock(const char* rec, const FieldDef& f) const;
  void setMemoBlock(char* rec, const FieldDef& f, uint32_t block) const;

  std::unique_ptr<Store> store_;
  std::unique_ptr<MemoFile> memo_;
  std::string path_;
  std::string memoPath_;
  std::string name_;
  uint64_t spillLimit_ = 0;
  bool cursor_ = false;
  bool exclusive_ = false;
  bool readOnly_ = false;
  DbfVersion version_ = DbfVersion::Current;
  const CodePage* codePage_ = nullptr;
  unsigned char cpMark_ = 0;
  unsigned char flags_ = 0;
  int headerLength_ = 0;
  int recordLength_ = 1;
  uint32_t count_ = 0;
  Ymd lastUpdate_{};
  bool dateWritten_ = false;
  uint32_t unwritten_ = 0;  // appends whose count is not in the header yet (exclusive opens only)
  std::string backlink_;
  std::vector<FieldDef> fields_;
  FieldDef nullFlags_;  // width 0 when there is none
  bool hasAuto_ = false;

  // Records read ahead.
  std::string window_;
  uint32_t windowStart_ = 0;
  uint32_t windowCount_ = 0;

  std::vector<uint32_t> locks_;
  bool fileLocked_ = false;
  std::vector<std::shared_ptr<Order>> orders_;
  std::vector<std::shared_ptr<TableObserver>> observers_;
  NaturalOrder natural_;
  std::string scratch_;
};

}  // namespace rt
