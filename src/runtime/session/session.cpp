#include "runtime/session/session.h"

#include <algorithm>
#include <filesystem>

#include "runtime/error.h"
#include "runtime/fields.h"
#include "runtime/filecase.h"
#include "runtime/runtime.h"
#include "runtime/table/cursor.h"

namespace rt {

// ---- the field scope expressions read -----------------------------------------------------------------

class SessionFieldScope final : public FieldScope {
 public:
  explicit SessionFieldScope(DataSessions& s) : sessions_(s) {}
  int bind(std::string_view alias, std::string_view field) override {
    Session& s = sessions_.current();
    WorkArea* a = alias.empty() ? &s.current() : s.find(alias);
    if (!a || !a->used()) return -1;
    int f = a->table().fieldIndex(field);
    if (f < 0) return -1;
    std::pair<int, int> key{a->number(), f};
    auto it = std::find(bound_.begin(), bound_.end(), key);
    if (it != bound_.end()) return static_cast<int>(it - bound_.begin());
    bound_.push_back(key);
    return static_cast<int>(bound_.size() - 1);
  }
  Value read(int handle) override {
    const auto& [area, field] = bound_.at(static_cast<size_t>(handle));
    return sessions_.current().area(area).get(field);
  }
  uint64_t generation() const override { return sessions_.generation(); }
  void reset() { bound_.clear(); }

 private:
  DataSessions& sessions_;
  std::vector<std::pair<int, int>> bound_;
};

namespace {

std::string upper(std::string_view s) { return upperName(s); }

}  // namespace

// ---- work areas ---------------------------------------------------------------------------------------

Table& WorkArea::table() const {
  if (!table_) throw Error(err::NoTableInUse);
  return *table_;
}

void WorkArea::attach(std::shared_ptr<Table> table, std::string alias) {
  table_ = std::move(table);
  alias_ = std::move(alias);
  order_ = nullptr;
  reversed_ = false;
  filter_ = {};
  relations_.clear();
  goTop();
}

void WorkArea::detach() {
  if (table_ && table_.use_count() == 1) table_->unlockAll();
  table_.reset();
  alias_.clear();
  rec_.clear();
  filter_ = {};
  relations_.clear();
  order_ = nullptr;
  reversed_ = false;
  recno_ = 1;
  eof_ = bof_ = true;
  found_ = false;
}

Order& WorkArea::order() const { return order_ ? *order_ : table().naturalOrder(); }

void WorkArea::setOrder(std::string_view tag, bool reversed) {
  if (tag.empty()) {
    order_ = nullptr;
    reversed_ = false;
    return;
  }
  Order* o = table().findOrder(tag);
  if (!o) throw Error::withMessage(err::InvalidArgument, "Index tag '" + std::string(tag) + "' is not found.");
  order_ = o;
  reversed_ = reversed;
}

void WorkArea::load(uint32_t recno) {
  const char* r = table_->record(recno);
  rec_.assign(r, static_cast<size_t>(table_->recordLength()));
  recno_ = recno;
  eof_ = false;
}

void WorkArea::atEnd() {
  eof_ = true;
  recno_ = table_->knownCount() + 1;
  rec_ = table_->blankRecord();
}

namespace {
// An area's own expressions (its filter, a condition tested on its record, the key of a relation out of
// it) name its fields without an alias, so they are evaluated with that area selected, whichever area
// the program has selected at the moment.
class SelectedWhile {
 public:
  SelectedWhile(Session& s, int area) : s_(s), before_(s.selected()) {
    if (before_ != area) s_.select(area);
  }
  ~SelectedWhile() {
    if (s_.selected() != before_) s_.select(before_);
  }
  SelectedWhile(const SelectedWhile&) = delete;
  SelectedWhile& operator=(const SelectedWhile&) = delete;

 private:
  Session& s_;
  int before_;
};
}  // namespace

bool WorkArea::visible() {
  if (eof_) return false;
  if (session_.runtime().sets().deleted && Table::deleted(rec_.data())) return false;
  if (!filter_) return true;
  SelectedWhile own(session_, number_);
  return filter_.test();
}

bool WorkArea::testOn(const std::string& record, const Condition& cond) {
  struct Restore {
    WorkArea& a;
    std::string rec;
    bool eof;
    ~Restore() {
      a.rec_ = std::move(rec);
      a.eof_ = eof;
    }
  } restore{*this, std::move(rec_), eof_};
  rec_ = record;
  eof_ = false;
  SelectedWhile own(session_, number_);
  return cond.test();
}

void WorkArea::moved() {
  for (auto& [key, child] : relations_) {
    WorkArea& c = session_.area(child);
    if (!c.used()) continue;
    Value k;
    if (!eof_) {
      SelectedWhile own(session_, number_);
      k = key.eval();
    }
    uint32_t target = 0;
    if (c.order_ && !eof_) {
      target = c.order_->seek(k);
    } else if (k.isNumeric()) {
      double d = k.asNumber();
      if (d >= 1 && d <= c.table().recordCount()) target = static_cast<uint32_t>(d);
    }
    if (target) c.goTo(target);
    else c.atEnd(), c.moved();
    c.found_ = target != 0;
  }
}

void WorkArea::goTo(uint32_t recno) {
  Table& t = table();
  if (recno == 0 || recno > t.recordCount()) throw Error(err::RecordOutOfRange);
  t.refresh();
  load(recno);
  bof_ = false;
  moved();
}

void WorkArea::place(uint32_t recno, bool found) {
  Table& t = table();
  if (!t.exclusive()) t.refresh();
  if (recno) {
    t.record(recno, false);  // a search lands anywhere: read no records ahead
    load(recno);
    bof_ = false;
  } else {
    atEnd();
  }
  moved();
  found_ = found;
}

namespace {

// The area's order as the pointer walks it: the order itself, or read from its other end.
struct Walk {
  Order& o;
  bool back;
  uint32_t first() { return back ? o.last() : o.first(); }
  uint32_t last() { return back ? o.first() : o.last(); }
  uint32_t next(uint32_t r) { return back ? o.prev(r) : o.next(r); }
  uint32_t prev(uint32_t r) { return back ? o.next(r) : o.prev(r); }
};

}  // namespace

// GO TOP / GO BOTTOM: the first visible record from one end of the order.
void WorkArea::toEnd(bool top) {
  table().refresh();
  Walk o{order(), reversed_};
  bof_ = false;
  for (uint32_t r = top ? o.first() : o.last(); r; r = top ? o.next(r) : o.prev(r)) {
    load(r);
    if (visible()) return moved();
  }
  atEnd();
  bof_ = true;
  moved();
}

void WorkArea::goTop() { toEnd(true); }
void WorkArea::goBottom() { toEnd(false); }

void WorkArea::skip(int64_t n) {
  table();
  Walk o{order(), reversed_};
  if (n == 0) {
    if (!eof_) load(recno_);
    return moved();
  }
  if (n > 0) {
    if (eof_) throw Error(err::EndOfFile);
    bof_ = false;
    for (; n > 0; --n) {
      uint32_t r = recno_;
      for (;;) {
        r = o.next(r);
        if (!r) {
          atEnd();
          return moved();
        }
        load(r);
        if (visible()) break;
      }
    }
    return moved();
  }
  if (bof_) throw Error(err::BeginningOfFile);
  if (eof_) {
    // From the end, one step back is the last visible record.
    uint32_t r = o.last();
    for (; r; r = o.prev(r)) {
      load(r);
      if (visible()) break;
    }
    if (!r) {
      atEnd();
      bof_ = true;
      return moved();
    }
    ++n;
  }
  for (; n < 0; ++n) {
    uint32_t from = recno_;
    uint32_t r = from;
    for (;;) {
      r = o.prev(r);
      if (!r) {
        // Before the first record: BOF, on the first visible one.
        load(from);
        bof_ = true;
        return moved();
      }
      load(r);
      if (visible()) break;
    }
  }
  moved();
}

int WorkArea::field(std::string_view name) const {
  int f = table().fieldIndex(name);
  if (f < 0) throw Error(err::VariableNotFound, upper(name));
  return f;
}

Value WorkArea::get(int f) const { return table().get(rec_.data(), f); }
Value WorkArea::get(std::string_view name) const { return get(field(name)); }

void WorkArea::setRelation(Computed key, int childArea, bool additive) {
  if (!additive) relations_.clear();
  if (childArea == number_) throw Error::withMessage(err::InvalidArgument, "A table cannot be related to itself.");
  relations_.emplace_back(std::move(key), childArea);
  moved();
}

void WorkArea::removeRelation(int childArea) {
  relations_.erase(std::remove_if(relations_.begin(), relations_.end(), [&](const auto& r) { return r.second == childArea; }),
                   relations_.end());
}

void WorkArea::forEach(RecordScope scope, const Condition& forCond, const Condition& whileCond, const std::function<bool()>& fn) {
  table();
  uint32_t left = scope.count;
  if (scope.kind == RecordScope::All) goTop();
  else if (scope.kind == RecordScope::Record) goTo(scope.count);
  else if (eof_) return;
  while (!eof_) {
    if (scope.kind == RecordScope::Next && left-- == 0) return;
    if (whileCond && !whileCond.test()) return;
    if ((!forCond || forCond.test()) && !fn()) return;
    if (scope.kind == RecordScope::Record) return;
    skip(1);
  }
}

bool WorkArea::locate(Condition cond, RecordScope scope, Condition whileCond) {
  locateFor_ = std::move(cond);
  locateWhile_ = std::move(whileCond);
  found_ = false;
  forEach(scope, locateFor_, locateWhile_, [&] {
    found_ = true;
    return false;
  });
  return found_;
}

bool WorkArea::continueLocate() {
  if (!locateFor_) throw Error::withMessage(err::InvalidArgument, "CONTINUE needs a LOCATE first.");
  found_ = false;
  if (eof_) return false;
  skip(1);
  forEach(RecordScope::rest(), locateFor_, locateWhile_, [&] {
    found_ = true;
    return false;
  });
  return found_;
}

// ---- writing ------------------------------------------------------------------------------------------

bool WorkArea::lockWithRetry(const std::function<bool()>& attempt) {
  int tries = session_.runtime().sets().reprocess;
  for (int i = 0;; ++i) {
    if (attempt()) return true;
    if (tries >= 0 && i + 1 >= std::max(tries, 1)) return false;
    session_.runtime().clock().sleep(100);
  }
}

template <class F>
void WorkArea::writeCurrent(F&& change) {
  Table& t = table();
  if (eof_) throw Error(err::EndOfFile);
  if (t.readOnly()) throw Error(err::ReadOnly, alias_);
  bool automatic = !t.recordLocked(recno_);
  if (automatic && !lockWithRetry([&] { return t.lockRecord(recno_); })) throw Error(err::RecordInUseByOther);
  try {
    // Under the lock, the record as it is in the file now; only the changed fields are ours.
    load(recno_);
    std::string next = rec_;
    change(next);
    t.writeRecord(recno_, next);
    rec_ = std::move(next);
  } catch (...) {
    if (automatic) t.unlockRecord(recno_);
    throw;
  }
  if (automatic) t.unlockRecord(recno_);
}

void WorkArea::appendBlank() {
  Table& t = table();
  if (t.readOnly()) throw Error(err::ReadOnly, alias_);
  // Another user's file lock keeps appends out (error 108 once the attempts run out).
  if (!lockWithRetry([&] { return t.appendAllowed(); })) throw Error(err::FileInUseByOther);
  std::string rec = t.blankRecord();
  uint32_t r = t.append(rec);
  rec_ = std::move(rec);
  recno_ = r;
  eof_ = bof_ = false;
  moved();
}

void WorkArea::replace(const std::vector<std::pair<int, Value>>& values) {
  writeCurrent([&](std::string& rec) {
    for (const auto& [f, v] : values) table_->put(rec, f, v);
  });
}

void WorkArea::replace(int f, const Value& v) { replace(std::vector<std::pair<int, Value>>{{f, v}}); }
void WorkArea::replace(std::string_view name, const Value& v) { replace(field(name), v); }

void WorkArea::deleteRecord() {
  writeCurrent([](std::string& rec) { rec[0] = '*'; });
}

void WorkArea::recall() {
  writeCurrent([](std::string& rec) { rec[0] = ' '; });
}

void WorkArea::pack() {
  table().pack();
  goTop();
}

void WorkArea::zap() {
  table().zap();
  goTop();
}

// ---- locks --------------------------------------------------------------------------------------------

bool WorkArea::rlock() {
  Table& t = table();
  if (eof_) return false;
  if (!session_.runtime().sets().multiLocks) t.unlockAll();
  if (!lockWithRetry([&] { return t.lockRecord(recno_); })) return false;
  load(recno_);
  return true;
}

bool WorkArea::rlock(const std::vector<uint32_t>& records) {
  Table& t = table();
  std::vector<uint32_t> taken;
  for (uint32_t r : records) {
    if (r == 0 || r > t.recordCount()) throw Error(err::RecordOutOfRange);
    bool had = t.recordLocked(r);
    if (!lockWithRetry([&] { return t.lockRecord(r); })) {
      // All or nothing: what this call took goes again.
      for (uint32_t back : taken) t.unlockRecord(back);
      return false;
    }
    if (!had) taken.push_back(r);
  }
  if (!eof_) load(recno_);
  return true;
}

bool WorkArea::flock() {
  Table& t = table();
  if (!lockWithRetry([&] { return t.lockFile(); })) return false;
  if (!eof_) load(recno_);
  return true;
}

void WorkArea::unlock() { table().unlockAll(); }
void WorkArea::unlock(uint32_t recno) { table().unlockRecord(recno); }

// ---- sessions -----------------------------------------------------------------------------------------

Session::Session(int id) : id_(id), runtime_(rt::current()) {}

Session::~Session() { closeAll(); }

WorkArea& Session::area(int number) {
  if (number < 1 || number > kMaxAreas) throw Error::withMessage(err::InvalidArgument, "Work area " + std::to_string(number) + " is out of range.");
  auto& slot = areas_[number];
  if (!slot) slot = std::make_unique<WorkArea>(*this, number);
  return *slot;
}

int Session::nextFree() const {
  int n = 1;
  for (const auto& [k, a] : areas_) {
    if (k != n) break;
    if (!a->used()) return n;
    ++n;
  }
  if (n > kMaxAreas) throw Error(err::TooManyFiles);
  return n;
}

int Session::select(int number) {
  int n = number == 0 ? nextFree() : number;
  area(n);
  if (n != selected_) changed();
  selected_ = n;
  return n;
}

WorkArea* Session::find(std::string_view alias) {
  std::string u = upper(alias);
  for (auto& [k, a] : areas_)
    if (a->used() && a->alias_ == u) return a.get();
  return nullptr;
}

WorkArea& Session::byAlias(std::string_view alias) {
  if (!alias.empty() && std::all_of(alias.begin(), alias.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return area(alias.size() > 5 ? kMaxAreas + 1 : std::stoi(std::string(alias)));
  WorkArea* a = find(alias);
  if (!a) throw Error(err::AliasNotFound, upper(alias));
  return *a;
}

int Session::select(std::string_view alias) { return select(byAlias(alias).number()); }

std::string Session::uniqueAliasFor(const std::string& name, int areaNo) {
  std::string base = upper(name);
  for (char& c : base)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  if (base.empty() || std::isdigit(static_cast<unsigned char>(base[0]))) base = "_" + base;
  WorkArea* other = find(base);
  if (!other || other->number() == areaNo) return base;
  // The xBase rule for a taken name: a letter for areas 1 to 10, W and the number above.
  return areaNo <= 10 ? std::string(1, static_cast<char>('A' + areaNo - 1)) : "W" + std::to_string(areaNo);
}

WorkArea& Session::use(const std::string& path, UseOptions options) {
  if (path.find_first_of("[]") != std::string::npos) throw Error(err::InvalidPath);
  int n = options.area < 0 ? selected_ : options.area == 0 ? nextFree() : options.area;
  WorkArea& a = area(n);
  std::string full = std::filesystem::absolute(path).lexically_normal().string();
  std::string file = resolveFileCase(full, ".dbf");
  std::string alias = options.alias.empty() ? std::filesystem::path(file).stem().string() : options.alias;
  std::string ualias = upper(alias);
  if (!options.alias.empty()) {
    WorkArea* other = find(ualias);
    if (other && other->number() != n) throw Error(err::AliasInUse);
  }
  // The same file once more in this session only with AGAIN; AGAIN shares the open file.
  std::shared_ptr<Table> shared;
  for (auto& [k, other] : areas_) {
    if (k == n || !other->used() || other->table_->isCursor() || other->table_->path() != file) continue;
    if (!options.again) throw Error(err::FileInUse);
    shared = other->table_;
  }
  close(n);
  auto table = shared ? shared : Table::open(file, {.exclusive = options.exclusive || runtime_.sets().exclusive, .readOnly = options.readOnly});
  a.attach(std::move(table), options.alias.empty() ? uniqueAliasFor(alias, n) : ualias);
  changed();
  return a;
}

WorkArea& Session::open(std::shared_ptr<Table> table, std::string alias, int areaNo) {
  int n = areaNo <= 0 ? nextFree() : areaNo;
  std::string u = upper(alias);
  WorkArea* other = find(u);
  if (other && other->number() != n) throw Error(err::AliasInUse);
  close(n);
  WorkArea& a = area(n);
  a.attach(std::move(table), u);
  changed();
  return a;
}

WorkArea& Session::createTable(const std::string& path, std::vector<FieldDef> fields, CreateOptions options) {
  std::string file = path;
  if (!std::filesystem::path(file).has_extension()) file += ".dbf";
  std::string alias = std::filesystem::path(file).stem().string();
  if (find(alias)) throw Error(err::AliasInUse);
  auto t = Table::create(std::filesystem::absolute(file).lexically_normal().string(), std::move(fields), options);
  WorkArea& a = open(std::move(t), alias, 0);
  select(a.number());
  return a;
}

WorkArea& Session::createCursor(const std::string& alias, std::vector<FieldDef> fields, uint64_t spillLimit) {
  WorkArea* old = find(alias);
  int n = old ? old->number() : nextFree();
  auto t = Cursor::create(upper(alias), std::move(fields), spillLimit);
  WorkArea& a = open(std::move(t), alias, n);
  select(a.number());
  return a;
}

void Session::close(int number) {
  auto it = areas_.find(number);
  if (it == areas_.end() || !it->second->used()) return;
  // Relations into the closing area end with it.
  for (auto& [k, a] : areas_) a->removeRelation(number);
  it->second->detach();
  changed();
}

void Session::closeAll() {
  for (auto& [k, a] : areas_) a->detach();
  selected_ = 1;
  changed();
}

// ---- the program's sessions ---------------------------------------------------------------------------

DataSessions::DataSessions() : scope_(std::make_unique<SessionFieldScope>(*this)) {
  sessions_.emplace(1, std::make_unique<Session>(1));
  rt::current().setFieldScope(scope_.get());
}

DataSessions::~DataSessions() {
  if (rt::current().fieldScope() == scope_.get()) rt::current().setFieldScope(nullptr);
  sessions_.clear();
}

uint64_t DataSessions::generation() const noexcept {
  auto it = sessions_.find(current_);
  return (switches_ << 32) + (it == sessions_.end() ? 0 : it->second->generation());
}

void DataSessions::setCurrent(int id) {
  if (!sessions_.count(id)) throw Error::withMessage(err::InvalidArgument, "Data session " + std::to_string(id) + " does not exist.");
  if (id != current_) ++switches_, scope_->reset();
  current_ = id;
}

int DataSessions::openPrivate() {
  int id = nextId_++;
  sessions_.emplace(id, std::make_unique<Session>(id));
  setCurrent(id);
  return id;
}

void DataSessions::close(int id) {
  if (id == 1) throw Error::withMessage(err::InvalidArgument, "The default data session cannot be closed.");
  auto it = sessions_.find(id);
  if (it == sessions_.end()) return;
  if (current_ == id) setCurrent(1);
  sessions_.erase(it);
}

Session* DataSessions::find(int id) {
  auto it = sessions_.find(id);
  return it == sessions_.end() ? nullptr : it->second.get();
}

Session& session() { return rt::current().get<DataSessions>().current(); }

}  // namespace rt
