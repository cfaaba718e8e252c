#pragma once
// Data sessions and work areas. A session holds numbered work areas (1 to 32767), each with a table or
// cursor under a case-insensitive alias that is unique in the session, and the selected area. Per area:
// the record pointer, the order, a filter, relations into other areas and, through the table, its locks.
// Everything that reads a record (GO, SKIP, LOCATE, SCAN-style loops) hides deleted records when SET
// DELETED is on and records the filter rejects.
//
// The program has a default session (1); private sessions are opened and closed by their callers. The
// sessions live in the run time: rt::current().get<DataSessions>().

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/session/condition.h"
#include "runtime/table/dbf.h"
#include "runtime/value/array.h"

namespace rt {

class Runtime;
class Session;

// Which records a command walks: all (from the top), the rest (from the current record), the next n.
struct RecordScope {
  enum Kind { All, Rest, Next, Record } kind = All;
  uint32_t count = 0;  // Next: how many; Record: which
  static RecordScope all() { return {}; }
  static RecordScope rest() { return {Rest, 0}; }
  static RecordScope next(uint32_t n) { return {Next, n}; }
};

class WorkArea {
 public:
  WorkArea(Session& session, int number) : session_(session), number_(number) {}

  int number() const noexcept { return number_; }
  bool used() const noexcept { return table_ != nullptr; }
  const std::string& alias() const noexcept { return alias_; }
  // The table; error 52 when the area is empty.
  Table& table() const;
  const std::shared_ptr<Table>& tablePtr() const noexcept { return table_; }

  // Record pointer. At the end, recno() is the record count + 1.
  uint32_t recno() const noexcept { return recno_; }
  bool eof() const noexcept { return eof_; }
  bool bof() const noexcept { return bof_; }
  bool found() const noexcept { return found_; }
  void goTo(uint32_t recno);  // error 5 out of range; a filter does not stop it
  void goTop();
  void goBottom();
  void skip(int64_t n = 1);  // error 4 past the end, 38 before the beginning
  // Puts the pointer on a record (0: the end of the file) found by a search such as SEEK, and sets found().
  void place(uint32_t recno, bool found);

  // The current record: bytes, and fields by index (fast) or name (error 12 when there is none).
  const char* rec() const noexcept { return rec_.data(); }
  Value get(int field) const;
  Value get(std::string_view name) const;
  double number(int field) const { return table_->number(rec_.data(), field); }  // on an open area only
  std::string_view raw(int field) const { return table_->raw(rec_.data(), field); }
  bool deleted() const noexcept { return !eof_ && Table::deleted(rec_.data()); }
  int field(std::string_view name) const;  // error 12 when there is none

  // Order and filter.
  // empty: record-number order. `reversed` walks the order from its other end (GO TOP goes to its last
  // record, SKIP goes backwards), without touching the index.
  void setOrder(std::string_view tag, bool reversed = false);
  Order& order() const;
  bool reversed() const noexcept { return reversed_; }
  void setFilter(Condition filter) { filter_ = std::move(filter); }
  const Condition& filter() const noexcept { return filter_; }
  // Is the current record visible (not hidden as deleted, passes the filter)?
  bool visible();
  // Tests a condition as if the pointer stood on a record with these bytes that is not in the table yet
  // (APPEND FROM ... FOR); the pointer and the current record are as they were afterwards.
  bool testOn(const std::string& record, const Condition& cond);

  // Relations: after every move, `child` goes to the record `key` names (a record number, or a key of the
  // child's order).
  void setRelation(Computed key, int childArea, bool additive = true);
  void clearRelations() { relations_.clear(); }  // SET RELATION TO
  void removeRelation(int childArea);             // SET RELATION OFF INTO
  const std::vector<std::pair<Computed, int>>& relations() const noexcept { return relations_; }

  // LOCATE FOR cond [scope] [WHILE cond], CONTINUE. Both set found() and leave the pointer on the record or
  // at the end.
  bool locate(Condition cond, RecordScope scope = RecordScope::all(), Condition whileCond = {});
  bool continueLocate();

  // Writing. In a shared table REPLACE, DELETE and RECALL lock the record first (SET REPROCESS attempts)
  // unless it is locked already, and release such an automatic lock afterwards.
  void appendBlank();
  void replace(int field, const Value& v);
  void replace(std::string_view name, const Value& v);
  void replace(const std::vector<std::pair<int, Value>>& values);
  void deleteRecord();
  void recall();
  void pack();
  void zap();

  // SCATTER [FIELDS] [MEMO] TO names / an array; GATHER back. `fields` empty: every field.
  void scatterToNames(const std::vector<std::string>& fields = {}, bool memo = false, bool blank = false);
  void gatherFromNames(const std::vector<std::string>& fields = {}, bool memo = false);
  Array scatterToArray(const std::vector<std::string>& fields = {}, bool memo = false, bool blank = false);
  void gatherFromArray(const Array& a, const std::vector<std::string>& fields = {}, bool memo = false);

  // Locks: the current record (or the listed ones), the whole file; false when another holds them.
  bool rlock();
  bool rlock(const std::vector<uint32_t>& records);
  bool flock();
  void unlock();
  void unlock(uint32_t recno);
  bool isRLocked(uint32_t recno) const { return table().recordLocked(recno); }
  bool isFLocked() const { return table().fileLocked(); }

  // Which records of `scope` a command visits, calling `fn` on each with the pointer there; stops early
  // when fn answers false. FOR and WHILE conditions as xBase commands take them.
  void forEach(RecordScope scope, const Condition& forCond, const Condition& whileCond, const std::function<bool()>& fn);

 private:
  friend class Session;
  void attach(std::shared_ptr<Table> table, std::string alias);
  void detach();
  void load(uint32_t recno);
  void atEnd();
  void toEnd(bool top);
  void moved();
  bool lockWithRetry(const std::function<bool()>& attempt);
  template <class F>
  void writeCurrent(F&& change);

  Session& session_;
  int number_;
  std::shared_ptr<Table> table_;
  std::string alias_;
  std::string rec_;
  uint32_t recno_ = 1;
  bool eof_ = true;
  bool bof_ = true;
  bool found_ = false;
  Order* order_ = nullptr;
  bool reversed_ = false;
  Condition filter_;
  Condition locateFor_, locateWhile_;
  std::vector<std::pair<Computed, int>> relations_;
};

struct UseOptions {
  std::string alias;  // empty: the file's name
  bool exclusive = false;
  bool readOnly = false;
  bool again = false;  // the same file once more, in another area under another alias
  int area = -1;       // -1: the selected area; 0: the lowest free one
};

class Session {
 public:
  explicit Session(int id);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  int id() const noexcept { return id_; }
  static constexpr int kMaxAreas = 32767;

  // SELECT: by number (0: the lowest free area) or alias (error 13 when no area has it).
  int select(int area);
  int select(std::string_view alias);
  int selected() const noexcept { return selected_; }
  WorkArea& current() { return area(selected_); }
  WorkArea& area(int number);
  // The area under an alias, or nullptr.
  WorkArea* find(std::string_view alias);
  // By alias or number written as text; error 13 when there is none.
  WorkArea& byAlias(std::string_view alias);
  int nextFree() const;

  // USE: opens a table in an area (closing what is there) and selects nothing else. Errors: 1, 3, 108,
  // 114, 1705, 24 for an alias in use, 3 for a file open in this session without AGAIN.
  WorkArea& use(const std::string& path, UseOptions options = {});
  // A table or cursor already made (CREATE TABLE / CURSOR, query results) opened under an alias.
  WorkArea& open(std::shared_ptr<Table> table, std::string alias, int area = 0);
  // CREATE TABLE / CREATE CURSOR: made and opened in the lowest free area, which becomes the selected one.
  WorkArea& createTable(const std::string& path, std::vector<FieldDef> fields, CreateOptions options = {});
  WorkArea& createCursor(const std::string& alias, std::vector<FieldDef> fields, uint64_t spillLimit = 64ull << 20);
  void close(int area);
  void closeAll();

  // Changes whenever an area opens, closes or the selection moves (see FieldScope).
  uint64_t generation() const noexcept { return generation_; }
  Runtime& runtime() const noexcept { return runtime_; }
  const std::map<int, std::unique_ptr<WorkArea>>& areas() const noexcept { return areas_; }

 private:
  friend class WorkArea;
  void changed() noexcept { ++generation_; }
  std::string uniqueAliasFor(const std::string& name, int area);

  int id_;
  Runtime& runtime_;
  std::map<int, std::unique_ptr<WorkArea>> areas_;
  int selected_ = 1;
  uint64_t generation_ = 1;
};

class DataSessions {
 public:
  DataSessions();
  ~DataSessions();
  Session& current() { return *sessions_.at(current_); }
  int currentId() const noexcept { return current_; }
  // SET DATASESSION TO id (error 11 for an unknown one).
  void setCurrent(int id);
  // A private session, made current; answers its id.
  int openPrivate();
  // Closes a private session with everything open in it; the default session becomes current if it was.
  void close(int id);
  Session* find(int id);
  uint64_t generation() const noexcept;

 private:
  std::map<int, std::unique_ptr<Session>> sessions_;
  int current_ = 1;
  int nextId_ = 2;
  uint64_t switches_ = 0;
  std::unique_ptr<class SessionFieldScope> scope_;
};

// The current session of the running program.
Session& session();

}  // namespace rt
