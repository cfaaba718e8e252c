#include "runtime/index/tableindexes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>

#include "runtime/error.h"
#include "runtime/expr/lexer.h"
#include "runtime/filecase.h"
#include "runtime/index/indexes.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

int& withoutIndexes() {
  thread_local int n = 0;
  return n;
}

// Evaluates with a record's fields in view, putting the caller's field scope back afterwards.
class ScopeSwap {
 public:
  ScopeSwap(RecordFields& fields, const char* rec) : rt_(current()), old_(rt_.fieldScope()) {
    fields.rec = rec;
    rt_.setFieldScope(&fields);
  }
  ~ScopeSwap() { rt_.setFieldScope(old_); }
  ScopeSwap(const ScopeSwap&) = delete;
  ScopeSwap& operator=(const ScopeSwap&) = delete;

 private:
  Runtime& rt_;
  FieldScope* old_;
};

KeyType keyTypeOf(const Value& v) {
  switch (v.type()) {
    case Type::Text:
    case Type::Memo:
      return KeyType::Character;
    case Type::Number:
    case Type::Float:
    case Type::Integer:
    case Type::Double:
      return KeyType::Numeric;
    case Type::Currency:
      return KeyType::Currency;
    case Type::Date:
      return KeyType::Date;
    case Type::DateTime:
      return KeyType::DateTime;
    case Type::Logical:
      return KeyType::Logical;
    default:
      throw Error(err::DataTypeMismatch);
  }
}

// The stored bytes of a text key: the text in the table's code page, cut to the key length.
std::string textKey(const Table& table, const Value& v, size_t keyLength) {
  if (!v.isText()) throw Error(err::DataTypeMismatch);
  std::string bytes = table.toFile(v.asString());
  if (bytes.size() > keyLength) bytes.resize(keyLength);
  return bytes;
}

// Locks a byte past any page the file will have, so that the lock never stands in the way of reading.
constexpr off_t kLockByte = 0x7FFFFFF0;

bool lockFile(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = kLockByte;
  fl.l_len = 1;
  while (::fcntl(fd, F_OFD_SETLKW, &fl) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// A lock held for the life of the object; none when `want` is false or there is no lock handle.
class HeldLock {
 public:
  HeldLock(int fd, short type, bool want) : fd_(fd), held_(want && fd >= 0) {
    if (held_ && !lockFile(fd_, type)) throw Error(err::AccessDenied);
  }
  ~HeldLock() {
    if (held_) lockFile(fd_, F_UNLCK);
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  int fd_;
  bool held_;
};

}  // namespace

OpenWithoutIndexes::OpenWithoutIndexes() { ++withoutIndexes(); }
OpenWithoutIndexes::~OpenWithoutIndexes() { --withoutIndexes(); }

// ---- record fields ------------------------------------------------------------------------------------

int RecordFields::bind(std::string_view alias, std::string_view field) {
  if (!alias.empty() && upperName(alias) != upperName(table_.name())) return -1;
  return table_.fieldIndex(field);
}

Value RecordFields::read(int handle) { return table_.get(rec, handle); }

IndexFile::~IndexFile() {
  cdx.reset();
  if (lockFd >= 0) ::close(lockFd);
  if (temporary) ::unlink(path.c_str());
}

// ---- one tag as an order ------------------------------------------------------------------------------

CdxOrder::CdxOrder(TableIndexes& owner, IndexFile& file, CdxTag& tag) : owner_(owner), fields_(owner.table()) {
  attach(file, tag);
}

namespace {

// Whether a key expression gives a record's key from that record's fields alone, so that the record can
// be checked against its entry: every call is one of these functions of their arguments, and no name
// stands for anything but a field of the table. DELETED(), RECNO() or a public value read the work
// area or the run, not the record being keyed.
bool keyOfFieldsAlone(const std::string& expr, Table& table) {
  static const char* const kPure[] = {"UPPER", "LOWER", "STR",    "DTOS",  "DTOC",  "TTOC", "LEFT",
                                      "RIGHT", "SUBSTR", "PADR",  "PADL",  "PADC",  "TRIM", "RTRIM",
                                      "LTRIM", "ALLTRIM", "VAL",  "INT",   "ABS",   "ROUND", "YEAR",
                                      "MONTH", "DAY",   "CHR",    "ASC",   "STRTRAN", "IIF", "BINTOC",
                                      "TRANSFORM", "LEN", "EMPTY", "ISNULL", "NVL", "CTOD", "SPACE"};
  std::vector<expr::Token> tokens;
  try {
    tokens = expr::tokenize(expr);
  } catch (const Error&) {
    return false;
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    const expr::Token& t = tokens[i];
    if (t.kind == expr::Tok::Amp || t.kind == expr::Tok::At) return false;
    if (t.kind != expr::Tok::Ident) continue;
    const std::string name = upperName(t.text);
    const bool call = i + 1 < tokens.size() && tokens[i + 1].kind == expr::Tok::LParen;
    const bool qualified = i + 1 < tokens.size() && (tokens[i + 1].kind == expr::Tok::Dot || tokens[i + 1].kind == expr::Tok::Arrow);
    if (call) {
      if (std::none_of(std::begin(kPure), std::end(kPure), [&](const char* p) { return name == p; })) return false;
    } else if (qualified) {
      if (name != upperName(table.name())) return false;  // another table's field
    } else if (table.fieldIndex(t.text) < 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

void CdxOrder::attach(IndexFile& file, CdxTag& tag) {
  file_ = &file;
  tag_ = &tag;
  name_ = tag.name();
  key_ = Expr::compile(tag.info().keyExpr);
  confirmable_ = keyOfFieldsAlone(tag.info().keyExpr, owner_.table());
  keyField_ = -1;
  keyCase_ = 0;
  {
    // A text field alone, or UPPER() or LOWER() of one: its key is checked on the record's bytes.
    std::string k;
    for (char ch : tag.info().keyExpr)
      if (ch != ' ' && ch != '\t') k += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    int kase = 0;
    if (k.size() > 7 && k.back() == ')' && (k.rfind("UPPER(", 0) == 0 || k.rfind("LOWER(", 0) == 0)) {
      kase = k[0] == 'U' ? 1 : -1;
      k = k.substr(6, k.size() - 7);
    }
    const int f = owner_.table().fieldIndex(k);
    if (f >= 0) {
      const FieldDef& def = owner_.table().fields()[static_cast<size_t>(f)];
      if (def.type == 'C' && !def.binary) keyField_ = f, keyCase_ = kase;
    }
  }
  for_ = tag.info().forExpr.empty() ? Expr() : Expr::compile(tag.info().forExpr);
  Table& t = owner_.table();
  std::string blank = t.blankRecord();
  {
    ScopeSwap s(fields_, blank.data());
    type_ = keyTypeOf(key_.eval());
  }
  tag.setKeyType(type_);
  cursor_ = std::make_unique<CdxCursor>(tag);
  seen_ = tag.version();
}

void CdxOrder::drop() {
  cursor_.reset();
  tag_ = nullptr;
}

std::string CdxOrder::keyOf(const char* rec) {
  Value v;
  {
    ScopeSwap s(fields_, rec);
    v = key_.eval();
  }
  int len = tag_->keyLength();
  if (type_ != KeyType::Character) return encodeKey(v, type_, len);
  std::string bytes = textKey(owner_.table(), v, static_cast<size_t>(len));
  bytes.resize(static_cast<size_t>(len), ' ');
  return bytes;
}

bool CdxOrder::admits(const char* rec) {
  if (for_.empty()) return true;
  ScopeSwap s(fields_, rec);
  return for_.test();
}

std::string CdxOrder::seekKey(const Value& key, bool exact) const {
  size_t len = static_cast<size_t>(tag_->keyLength());
  if (type_ != KeyType::Character) return encodeKey(key, type_, static_cast<int>(len));
  std::string bytes = textKey(owner_.table(), key, len);
  if (exact) bytes.resize(len, ' ');
  return bytes;
}

CdxCursor& CdxOrder::cursor() {
  owner_.sync(*file_);
  if (!tag_) throw Error(err::NoOrder);
  return *cursor_;
}

uint32_t CdxOrder::first() {
  owner_.sync(*file_);
  if (!tag_) return owner_.table().naturalOrder().first();
  seen_ = tag_->version();
  return at(cursor_->first());
}

uint32_t CdxOrder::last() {
  owner_.sync(*file_);
  if (!tag_) return owner_.table().naturalOrder().last();
  seen_ = tag_->version();
  return at(cursor_->last());
}

uint32_t CdxOrder::next(uint32_t recno) { return step(recno, true); }
uint32_t CdxOrder::prev(uint32_t recno) { return step(recno, false); }

// From a record to its neighbour in key order. The cursor usually stands on it already; after a change
// to the tag (the record's own key may have moved) or a jump elsewhere it is found again by its key.
uint32_t CdxOrder::step(uint32_t recno, bool forward) {
  owner_.sync(*file_);
  if (!tag_) {
    NaturalOrder& n = owner_.table().naturalOrder();
    return forward ? n.next(recno) : n.prev(recno);
  }
  CdxCursor& c = *cursor_;
  bool placed = seen_ == tag_->version() && c.onEntry() && c.recno() == recno;
  seen_ = tag_->version();
  if (!placed) {
    const char* rec = owner_.table().record(recno);
    std::string k = keyOf(rec);
    if (!c.find(k, recno)) {
      // The record is not in the tag (its FOR condition fails): go on from where its key would stand.
      c.seek(k);
      if (forward) return at(c.onEntry());
      if (c.eof()) return at(c.last());
      return at(c.prev());
    }
  }
  return at(forward ? c.next() : c.prev());
}

uint32_t CdxOrder::seek(const Value& key) {
  owner_.sync(*file_);
  if (!tag_) return 0;
  std::string k;
  try {
    k = seekKey(key, current().sets().exact);
  } catch (const Error&) {
    return 0;
  }
  CdxCursor& c = *cursor_;
  seen_ = tag_->version();
  SeekMatch m = c.seek(k);
  confirmAround(c);
  return m == SeekMatch::None ? 0 : c.recno();
}

// An entry leads to a record that has its key, or the index is damaged. In a shared table another
// process may be between writing a record and its index: the record is read again, and an index that
// changed since it was read is not judged.
// Whether the record's key is the entry's without evaluating the key: a text field alone, or in upper or
// lower case, gives its bytes (ASCII letters changed) cut or padded to the key length. False where this
// cannot tell; the key expression decides then.
bool CdxOrder::sameFieldKey(const char* rec, std::string_view key) const {
  if (keyField_ < 0) return false;
  const FieldDef& f = owner_.table().fields()[static_cast<size_t>(keyField_)];
  if (f.nullable) return false;
  const size_t width = static_cast<size_t>(f.width), kl = key.size();
  const unsigned char* p = reinterpret_cast<const unsigned char*>(rec + f.offset);
  for (size_t i = 0; i < kl; ++i) {
    unsigned char ch = i < width ? p[i] : ' ';
    if (ch >= 0x80) return false;
    if (keyCase_ > 0 && ch >= 'a' && ch <= 'z') ch = static_cast<unsigned char>(ch - 'a' + 'A');
    if (keyCase_ < 0 && ch >= 'A' && ch <= 'Z') ch = static_cast<unsigned char>(ch - 'A' + 'a');
    if (ch != static_cast<unsigned char>(key[i])) return false;
  }
  return true;
}

void CdxOrder::confirm(const CdxCursor& c) {
  if (!c.onEntry() || !confirmable_) return;
  Table& t = owner_.table();
  const uint32_t r = c.recno();
  const char* rec = t.record(r, false);
  if (sameFieldKey(rec, c.key()) || keyOf(rec) == c.key()) return;
  if (!t.exclusive() && !t.isCursor()) {
    t.refresh();
    if (keyOf(t.record(r, false)) == c.key() || file_->cdx->changedOnDisk()) return;
  }
  file_->cdx->damaged("record " + std::to_string(r) + " does not have the key its entry in tag " + name() +
                      " gives it");
}

// The entry a search stopped at and the one before it: between them lies the answer, so both must be
// what they say. The cursor is left where it was.
void CdxOrder::confirmAround(CdxCursor& c) {
  // The one before first, so that the record read last is the one the caller goes on to read.
  const bool on = c.onEntry();
  if (on ? c.prev() : c.last()) {
    confirm(c);
    c.next();
  } else if (on) {
    c.first();
  }
  confirm(c);
}

// ---- a table's indexes --------------------------------------------------------------------------------

TableIndexes* TableIndexes::find(const Table& table) {
  for (const auto& o : table.observers())
    if (auto* t = dynamic_cast<TableIndexes*>(o.get())) return t;
  return nullptr;
}

TableIndexes& TableIndexes::of(Table& table) {
  if (TableIndexes* t = find(table)) return *t;
  auto made = std::make_shared<TableIndexes>(table);
  TableIndexes& ref = *made;
  table.addObserver(std::move(made));
  return ref;
}

std::vector<CdxOrder*> TableIndexes::liveOrders() const {
  std::vector<CdxOrder*> out;
  for (const auto& f : files_)
    for (size_t i = 0; f->cdx && i < f->cdx->tagCount(); ++i)
      for (const auto& o : orders_)
        if (o->tag() == &f->cdx->tag(i)) out.push_back(o.get());
  return out;
}

CdxOrder* TableIndexes::findOrder(std::string_view tag) const {
  std::string u = upperName(tag);
  for (const auto& o : orders_)
    if (o->live() && o->name() == u) return o.get();
  return nullptr;
}

std::string TableIndexes::structuralPath() {
  if (table_.isCursor()) {
    // A cursor's index lives in a temporary file for as long as the cursor does.
    if (cursorIndex_.empty()) {
      std::string t = (std::filesystem::temp_directory_path() / "kvcdxXXXXXX").string();
      int fd = ::mkstemp(t.data());
      if (fd < 0) throw Error(err::AccessDenied);
      ::close(fd);
      ::unlink(t.c_str());
      cursorIndex_ = t + ".cdx";
    }
    return cursorIndex_;
  }
  std::filesystem::path p(table_.path());
  std::filesystem::path lower = p, upper = p;
  lower.replace_extension(".cdx");
  upper.replace_extension(".CDX");
  if (std::filesystem::exists(lower)) return lower.string();
  if (std::filesystem::exists(upper)) return upper.string();
  return resolveCompanionCase(table_.path(), lower.string());
}

IndexFile& TableIndexes::openFile(const std::string& path, bool structural) {
  for (auto& f : files_)
    if (f->path == path) return *f;
  auto f = std::make_unique<IndexFile>();
  f->path = path;
  f->structural = structural;
  bool ro = table_.readOnly() && !table_.isCursor();
  f->lockFd = ::open(path.c_str(), (ro ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  {
    // Read under the shared lock, so that no writer is half-way through the file.
    HeldLock lock(f->lockFd, F_RDLCK, shared());
    f->cdx = Cdx::open(path, ro ? Cdx::Mode::ReadOnly : Cdx::Mode::ReadWrite);
  }
  watchRecords(*f);
  IndexFile& ref = *f;
  // The structural index comes first in tag numbering.
  if (structural) files_.insert(files_.begin(), std::move(f));
  else files_.push_back(std::move(f));
  for (size_t i = 0; i < ref.cdx->tagCount(); ++i) orderFor(ref, ref.cdx->tag(i));
  return ref;
}

IndexFile& TableIndexes::fileFor(const std::string& path, bool structural) {
  for (auto& f : files_)
    if (f->path == path) return *f;
  if (table_.readOnly() && !table_.isCursor()) throw Error(err::AccessDenied);
  if (std::filesystem::exists(path)) {
    // A table opened without its index (or an index file not opened yet) keeps the tags it has; a
    // damaged file is written anew.
    try {
      IndexFile& f = openFile(path, structural);
      if (structural && !table_.isCursor()) table_.setStructuralIndex(true);
      return f;
    } catch (const Error& e) {
      if (e.number() != err::TableCorrupted) throw;
    }
  }
  Cdx::create(path)->close();
  IndexFile& f = openFile(path, structural);
  f.temporary = table_.isCursor() && structural;
  if (structural && !table_.isCursor()) table_.setStructuralIndex(true);
  return f;
}

CdxOrder& TableIndexes::orderFor(IndexFile& file, CdxTag& tag) {
  for (auto& o : orders_) {
    if (o->tag() == &tag) return *o;
  }
  for (auto& o : orders_) {
    if (!o->live() && o->lastName() == tag.name()) {
      o->attach(file, tag);
      return *o;
    }
  }
  auto o = std::make_shared<CdxOrder>(*this, file, tag);
  orders_.push_back(o);
  table_.addOrder(o);
  return *o;
}

TableIndexes::WriteLock::WriteLock(TableIndexes& owner, IndexFile& file)
    : file_(file), held_(owner.shared() && file.lockFd >= 0) {
  if (held_ && !lockFile(file.lockFd, F_WRLCK)) throw Error(err::AccessDenied);
  if (held_) {
    try {
      owner.sync(file, true);
    } catch (...) {
      lockFile(file.lockFd, F_UNLCK);
      throw;
    }
  }
}

TableIndexes::WriteLock::~WriteLock() {
  if (held_) lockFile(file_.lockFd, F_UNLCK);
}

// The file's entries may name only the table's records.
void TableIndexes::watchRecords(IndexFile& file) {
  file.cdx->setRecordCount([this] { return table_.recordCount(); });
}

void TableIndexes::sync(IndexFile& file, bool lockHeld) {
  if (!shared() || !file.cdx || !file.cdx->changedOnDisk()) return;
  // Read under a shared lock, so that no writer is half-way through the file.
  HeldLock lock(file.lockFd, F_RDLCK, !lockHeld);
  file.cdx->reload();
  relink(file);
}

// After the file was read again: orders whose tag went are dropped, new tags get orders, cursors restart.
void TableIndexes::relink(IndexFile& file) {
  std::vector<CdxTag*> present;
  for (size_t i = 0; i < file.cdx->tagCount(); ++i) present.push_back(&file.cdx->tag(i));
  for (auto& o : orders_) {
    if (o->file() != &file || !o->live()) continue;
    if (std::find(present.begin(), present.end(), o->tag()) == present.end()) o->drop();
    else o->attach(file, *o->tag());
  }
  for (CdxTag* t : present) orderFor(file, *t);
}

CdxTag& TableIndexes::build(IndexFile& file, const CdxTagInfo& info, CdxOrder* order) {
  Table& t = table_;
  // A scratch order evaluates the expressions until the tag exists.
  Expr key = Expr::compile(info.keyExpr);
  Expr cond = info.forExpr.empty() ? Expr() : Expr::compile(info.forExpr);
  RecordFields fields(t);
  uint32_t n = t.recordCount();
  std::string blank = t.blankRecord();
  CdxTagInfo made = info;
  Value sample;
  {
    ScopeSwap s(fields, n ? t.record(1) : blank.data());
    sample = key.eval();
  }
  made.keyType = keyTypeOf(sample);
  if (made.keyType == KeyType::Character) {
    made.keyLength = static_cast<int>(t.toFile(sample.asString()).size());
    if (made.keyLength < 1 || made.keyLength > 240)
      throw Error::withMessage(err::InvalidArgument, "Invalid key length.");
  } else {
    made.keyLength = fixedKeyLength(made.keyType);
  }
  CdxKeyList keys(made.keyLength);
  keys.reserve(n);
  char fill = keyFill(made.keyType);
  for (uint32_t r = 1; r <= n; ++r) {
    const char* rec = t.record(r);
    ScopeSwap s(fields, rec);
    if (!cond.empty() && !cond.test()) continue;
    Value v = key.eval();
    if (made.keyType == KeyType::Character) {
      keys.add(textKey(t, v, static_cast<size_t>(made.keyLength)), r, fill);
    } else {
      keys.add(encodeKey(v, made.keyType, made.keyLength), r, fill);
    }
  }
  CdxTag& tag = file.cdx->addTag(made, keys);
  file.cdx->flush();
  if (order) order->attach(file, tag);
  // Replacing a tag may have ended another order's view of it.
  relink(file);
  return tag;
}

void TableIndexes::closeFile(IndexFile& file) {
  for (auto& o : orders_)
    if (o->file() == &file) o->drop();
  files_.erase(std::remove_if(files_.begin(), files_.end(), [&](const auto& f) { return f.get() == &file; }),
               files_.end());
}

void TableIndexes::removeFile(IndexFile& file) {
  std::string path = file.path;
  bool structural = file.structural;
  closeFile(file);
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (structural && !table_.isCursor()) table_.setStructuralIndex(false);
}

// Writes the file anew from the tags known in memory: REINDEX, also when the file went missing or was
// damaged on disk.
void TableIndexes::rewriteFile(IndexFile& file) {
  // The lock byte lives on the lock file's own handle, which stays open while the file is written anew;
  // the file is not read first, so a damaged one is no obstacle.
  HeldLock lock(file.lockFd, F_WRLCK, shared());
  std::vector<std::pair<CdxTagInfo, CdxOrder*>> tags;
  for (CdxOrder* o : liveOrders())
    if (o->file() == &file) tags.emplace_back(o->info(), o);
  for (auto& [info, o] : tags) o->drop();
  try {
    if (file.cdx) file.cdx->close();
  } catch (const Error&) {
  }
  file.cdx.reset();
  file.cdx = Cdx::create(file.path);
  watchRecords(file);
  if (file.lockFd < 0) file.lockFd = ::open(file.path.c_str(), O_RDWR | O_CLOEXEC);
  for (auto& [info, o] : tags) build(file, info, o);
}

void TableIndexes::rebuildAll() {
  for (auto& f : files_) {
    WriteLock lock(*this, *f);
    std::vector<std::pair<CdxTagInfo, CdxOrder*>> tags;
    for (CdxOrder* o : liveOrders())
      if (o->file() == f.get()) tags.emplace_back(o->info(), o);
    for (auto& [info, o] : tags) build(*f, info, o);
  }
}

// ---- writes -------------------------------------------------------------------------------------------

void TableIndexes::appended(uint32_t recno, std::string_view record) {
  std::string rec(record);
  std::string violated;  // a candidate tag that has the new record's key already
  for (auto& f : files_) {
    WriteLock lock(*this, *f);
    if (shared()) {
      // Another user may have changed the new record before this one got the lock: index what is there.
      table_.refresh();
      rec.assign(table_.record(recno, false), record.size());
    }
    for (CdxOrder* o : liveOrders()) {
      if (o->file() != f.get() || !o->admits(rec.data())) continue;
      std::string key = o->keyOf(rec.data());
      // The record is there already; the other tags take it, this one waits for a key of its own.
      if (o->info().candidate && o->tag()->containsKey(key)) {
        violated = o->name();
        continue;
      }
      o->tag()->insert(key, recno);
    }
    f->cdx->flush();
  }
  if (!violated.empty()) throw Error(err::UniqueViolated, violated);
}

void TableIndexes::replaced(uint32_t recno, std::string_view before, std::string_view after) {
  std::string b(before), a(after);
  if (!reverting_) {
    // A candidate key that another record has already: the record goes back to what it was, then the
    // error. Checked across every file before any tag changes.
    for (auto& f : files_) {
      WriteLock lock(*this, *f);
      for (CdxOrder* o : liveOrders()) {
        if (o->file() != f.get() || !o->info().candidate || !o->admits(a.data())) continue;
        std::string ka = o->keyOf(a.data());
        if (o->admits(b.data()) && o->keyOf(b.data()) == ka) continue;
        if (!o->tag()->containsKey(ka)) continue;
        reverting_ = true;
        try {
          table_.writeRecord(recno, b);
        } catch (...) {
          reverting_ = false;
          throw;
        }
        reverting_ = false;
        throw Error(err::UniqueViolated, o->name());
      }
    }
  }
  for (auto& f : files_) {
    WriteLock lock(*this, *f);
    for (CdxOrder* o : liveOrders()) {
      if (o->file() != f.get()) continue;
      bool inBefore = o->admits(b.data()), inAfter = o->admits(a.data());
      std::string kb = o->keyOf(b.data()), ka = o->keyOf(a.data());
      if (inBefore == inAfter && kb == ka) continue;
      CdxTag& tag = *o->tag();
      if (inBefore && tag.remove(kb, recno) && tag.info().unique) refillUnique(*o, kb, recno);
      if (inAfter) tag.insert(ka, recno);
    }
    f->cdx->flush();
  }
}

// A unique tag holds one record per key: when that record's key goes, the next record with the key
// takes its place.
void TableIndexes::refillUnique(CdxOrder& order, const std::string& key, uint32_t gone) {
  uint32_t n = table_.recordCount();
  for (uint32_t r = 1; r <= n; ++r) {
    if (r == gone) continue;
    const char* rec = table_.record(r);
    if (order.admits(rec) && order.keyOf(rec) == key) {
      order.tag()->insert(key, r);
      return;
    }
  }
}

void TableIndexes::packed(const std::vector<uint32_t>&) { rebuildAll(); }
void TableIndexes::zapped() { rebuildAll(); }

// ---- the structural index opens with its table --------------------------------------------------------

namespace {

void openStructural(Table& table) {
  if (table.isCursor() || withoutIndexes() > 0) return;
  TableIndexes probe(table);
  std::string path = probe.structuralPath();
  bool exists = std::filesystem::exists(path);
  if (!table.hasStructuralIndex() && !exists) return;
  if (!table.hasStructuralIndex()) return;  // a stray file the table does not claim
  if (!exists) throw Error(err::StructuralIndexMissing);
  try {
    TableIndexes::of(table).openFile(path, true);
  } catch (const Error& e) {
    if (e.number() == err::FileNotFound) throw Error(err::StructuralIndexMissing);
    if (e.number() == err::TableCorrupted || e.number() == err::AccessDenied) throw;
    // A tag whose expressions do not compile or evaluate is as good as damaged.
    throw Error::withMessage(err::TableCorrupted,
                             "Index file '" + path + "' is damaged (a tag's expression: " + e.message() +
                                 "). Re-index the table to repair it.",
                             path);
  }
}

struct InstallOpener {
  InstallOpener() { setIndexOpener(openStructural); }
} installOpener;

}  // namespace

}  // namespace rt
