#include "runtime/table/container.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/filecase.h"
#include "runtime/runtime.h"
#include "runtime/table/dbf.h"

namespace rt {

namespace {

namespace fs = std::filesystem;

constexpr uint16_t kTextKind = 1;
constexpr unsigned char kFileProperty = 1;
constexpr size_t kEntryHead = 7;  // length, kind, property number
constexpr size_t kBacklinkSize = 263;

bool sameName(std::string_view a, std::string_view b) { return chars::upper(chars::trim(a)) == chars::upper(chars::trim(b)); }

[[noreturn]] void damaged(const std::string& path, const std::string& why) {
  throw Error::withMessage(err::NotADatabase, errorMessage(err::NotADatabase, path) + " " + why, path);
}

uint32_t le32(const std::string& s, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

// The properties of one object, checked entry by entry against the memo's length.
std::vector<std::pair<unsigned char, std::string>> properties(const std::string& memo, const std::string& path,
                                                              const std::string& object) {
  std::vector<std::pair<unsigned char, std::string>> out;
  for (size_t at = 0; at < memo.size();) {
    if (memo.size() - at < kEntryHead) damaged(path, "The properties of " + object + " are cut short.");
    const uint32_t length = le32(memo, at);
    if (length < kEntryHead || length > memo.size() - at)
      damaged(path, "A property of " + object + " runs past its memo.");
    std::string value = memo.substr(at + kEntryHead, length - kEntryHead);
    while (!value.empty() && value.back() == '\0') value.pop_back();
    out.emplace_back(static_cast<unsigned char>(memo[at + 6]), std::move(value));
    at += length;
  }
  return out;
}

std::string property(unsigned char number, std::string_view value) {
  std::string e(kEntryHead, '\0');
  const uint32_t length = static_cast<uint32_t>(kEntryHead + value.size() + 1);
  for (int i = 0; i < 4; ++i) e[static_cast<size_t>(i)] = static_cast<char>(length >> (8 * i) & 0xFF);
  e[4] = static_cast<char>(kTextKind & 0xFF);
  e[5] = static_cast<char>(kTextKind >> 8);
  e[6] = static_cast<char>(number);
  e += value;
  e += '\0';
  return e;
}

std::vector<FieldDef> layout() {
  auto f = [](const char* name, char type, int width, bool binary = false) {
    FieldDef d;
    d.name = name, d.type = type, d.width = width, d.binary = binary;
    return d;
  };
  return {f("OBJECTID", 'I', 4),    f("PARENTID", 'I', 4),       f("OBJECTTYPE", 'C', 10, true),
          f("OBJECTNAME", 'C', 128, true), f("PROPERTY", 'M', 4, true), f("CODE", 'M', 4, true),
          f("RIINFO", 'C', 6, true),  f("USER", 'M', 4, true)};
}

// The objects of an open container file, every row checked.
std::vector<ContainerObject> readObjects(Table& t, const std::string& path) {
  const int id = t.fieldIndex("OBJECTID"), parent = t.fieldIndex("PARENTID"), type = t.fieldIndex("OBJECTTYPE"),
            name = t.fieldIndex("OBJECTNAME"), props = t.fieldIndex("PROPERTY");
  auto typeOf = [&](int i) { return t.fields()[static_cast<size_t>(i)].type; };
  auto numeric = [&](int i) { return i >= 0 && (typeOf(i) == 'I' || typeOf(i) == 'N'); };
  auto textual = [&](int i) { return i >= 0 && (typeOf(i) == 'C' || typeOf(i) == 'M'); };
  if (!numeric(id) || !numeric(parent) || !textual(type) || !textual(name) || props < 0 ||
      (typeOf(props) != 'M' && typeOf(props) != 'G'))
    damaged(path, "It lacks the fields of a database's objects.");

  std::vector<ContainerObject> objects;
  std::set<int32_t> ids;
  const uint32_t count = t.recordCount();
  for (uint32_t r = 1; r <= count; ++r) {
    const char* rec = t.record(r);
    if (Table::deleted(rec)) continue;
    ContainerObject o;
    const Value vid = t.get(rec, id), vparent = t.get(rec, parent);
    if (vid.isNull() || vparent.isNull() || vid.asNumber() < 1 || vid.asNumber() > INT32_MAX || vparent.asNumber() < 0 ||
        vparent.asNumber() > INT32_MAX)
      damaged(path, "Object row " + std::to_string(r) + " has no valid number.");
    o.id = static_cast<int32_t>(vid.asNumber());
    o.parent = static_cast<int32_t>(vparent.asNumber());
    if (!ids.insert(o.id).second) damaged(path, "Two objects have the number " + std::to_string(o.id) + ".");
    const Value vtype = t.get(rec, type), vname = t.get(rec, name), vprops = t.get(rec, props);
    o.type = vtype.isNull() ? std::string() : std::string(chars::trim(vtype.asString()));
    o.name = vname.isNull() ? std::string() : std::string(chars::trim(vname.asString()));
    const std::string memo = vprops.isNull() ? std::string() : vprops.asString();
    for (auto& [number, value] : properties(memo, path, "\"" + o.name + "\""))
      if (number == kFileProperty && sameName(o.type, "Table")) o.file = value;
    objects.push_back(std::move(o));
  }
  auto self = std::find_if(objects.begin(), objects.end(), [](const ContainerObject& o) {
    return sameName(o.type, "Database") && sameName(o.name, "Database");
  });
  if (self == objects.end()) damaged(path, "It has no object of the database itself.");
  for (const ContainerObject& o : objects)
    if ((sameName(o.type, "Table") || sameName(o.type, "View")) && o.parent != self->id)
      damaged(path, "The object \"" + o.name + "\" does not belong to the database.");
  return objects;
}

// Opens a container file read-only: error 1 when missing, 1552 for a file that is no table.
std::shared_ptr<Table> openContainer(const std::string& path, bool exclusive) {
  try {
    OpenOptions o;
    o.readOnly = !exclusive;
    o.exclusive = exclusive;
    return Table::open(path, o);
  } catch (const Error& e) {
    if (e.number() == err::FileNotFound || e.number() == err::FileInUse || e.number() == err::AccessDenied)
      throw;
    damaged(path, e.message());
  }
}

}  // namespace

std::shared_ptr<Container> Container::read(const std::string& pathArg) {
  const std::string path = resolveFileCase(pathArg);
  auto c = std::make_shared<Container>();
  std::shared_ptr<Table> t = openContainer(path, false);
  c->objects_ = readObjects(*t, path);
  c->path_ = fs::absolute(path).lexically_normal().string();
  c->name_ = fs::path(path).stem().string();
  return c;
}

void Container::create(const std::string& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) throw Error(err::FileExists, path);
  std::shared_ptr<Table> t = Table::create(path, layout());
  const char* own[] = {"Database", "TransactionLog", "StoredProceduresSource", "StoredProceduresObject",
                       "StoredProceduresDependencies"};
  int32_t id = 0;
  for (const char* name : own) {
    std::string rec = t->blankRecord();
    t->put(rec, 0, Value::integer(++id));
    t->put(rec, 1, Value::integer(1));
    t->put(rec, 2, Value::text("Database"));
    t->put(rec, 3, Value::text(name));
    t->append(rec);
  }
}

void Container::addTable(const std::string& containerPath, std::string_view nameArg, const std::string& tableFile) {
  const std::string path = resolveFileCase(containerPath);
  const std::string name(chars::trim(nameArg));
  if (name.empty() || name.size() > 128) throw Error(err::InvalidArgument);
  std::shared_ptr<Table> t = openContainer(path, true);
  std::vector<ContainerObject> objects = readObjects(*t, path);
  for (const ContainerObject& o : objects)
    if ((sameName(o.type, "Table") || sameName(o.type, "View")) && sameName(o.name, name))
      damaged(path, "It already has an object named \"" + name + "\".");

  // The table's own header names the container it belongs to.
  const std::string table = resolveFileCase(tableFile);
  const fs::path container = fs::absolute(path).lexically_normal(), data = fs::absolute(table).lexically_normal();
  const std::string relative = data.lexically_relative(container.parent_path()).generic_string();
  const std::string backlink = container.lexically_relative(data.parent_path()).generic_string();
  std::vector<std::string> fields;
  {
    std::shared_ptr<Table> data = Table::open(table, OpenOptions{true, false});
    if (data->version() != DbfVersion::Current && data->version() != DbfVersion::CurrentAuto)
      throw Error::withMessage(err::NotADatabase, "Only a table of the current format can belong to a database.", table);
    if (!data->backlink().empty() && !sameName(fs::path(data->backlink()).filename().string(), fs::path(path).filename().string()))
      damaged(path, "The table " + table + " belongs to the database " + data->backlink() + ".");
    for (const FieldDef& f : data->fields()) fields.push_back(f.name);
    const int at = data->headerLength() - static_cast<int>(kBacklinkSize);
    data.reset();
    std::fstream f(table, std::ios::in | std::ios::out | std::ios::binary);
    char end = 0;
    if (at < 33 || !f.seekg(at - 1) || !f.get(end) || end != 0x0D)
      throw Error(err::TableCorrupted, fs::path(table).stem().string());
    std::string mark(kBacklinkSize, '\0');
    std::copy_n(backlink.begin(), std::min(backlink.size(), kBacklinkSize - 1), mark.begin());
    f.seekp(at);
    f.write(mark.data(), static_cast<std::streamsize>(mark.size()));
    if (!f) throw Error(err::AccessDenied, table);
  }

  int32_t next = 0;
  for (const ContainerObject& o : objects) next = std::max(next, o.id);
  const int32_t self = std::find_if(objects.begin(), objects.end(), [](const ContainerObject& o) {
                         return sameName(o.type, "Database") && sameName(o.name, "Database");
                       })->id;
  auto row = [&](int32_t parent, const char* type, const std::string& objectName, const std::string& props) {
    std::string rec = t->blankRecord();
    t->put(rec, t->fieldIndex("OBJECTID"), Value::integer(++next));
    t->put(rec, t->fieldIndex("PARENTID"), Value::integer(parent));
    t->put(rec, t->fieldIndex("OBJECTTYPE"), Value::text(type));
    t->put(rec, t->fieldIndex("OBJECTNAME"), Value::text(objectName));
    if (!props.empty()) t->put(rec, t->fieldIndex("PROPERTY"), Value::blob(props));
    t->append(rec);
    return next;
  };
  const int32_t tableId = row(self, "Table", chars::lower(name), property(kFileProperty, relative));
  for (const std::string& f : fields) row(tableId, "Field", chars::lower(f), {});
}

std::vector<std::string> Container::tables() const {
  std::vector<std::string> out;
  for (const ContainerObject& o : objects_)
    if (sameName(o.type, "Table")) out.push_back(o.name);
  return out;
}

std::vector<std::string> Container::views() const {
  std::vector<std::string> out;
  for (const ContainerObject& o : objects_)
    if (sameName(o.type, "View")) out.push_back(o.name);
  return out;
}

bool Container::hasView(std::string_view name) const {
  return std::any_of(objects_.begin(), objects_.end(),
                     [&](const ContainerObject& o) { return sameName(o.type, "View") && sameName(o.name, name); });
}

std::optional<std::string> Container::tableFile(std::string_view name) const {
  for (const ContainerObject& o : objects_) {
    if (!sameName(o.type, "Table") || !sameName(o.name, name) || o.file.empty()) continue;
    std::string file = o.file;
    std::replace(file.begin(), file.end(), '\\', '/');
    const fs::path p = fs::path(file).is_absolute() ? fs::path(file) : fs::path(path_).parent_path() / file;
    return resolveFileCase(p.lexically_normal().string());
  }
  return std::nullopt;
}

Container& Containers::open(const std::string& pathArg) {
  const std::string path = fs::absolute(resolveFileCase(pathArg)).lexically_normal().string();
  for (const auto& c : open_)
    if (c->path() == path) return *(current_ = c.get());
  open_.push_back(Container::read(path));
  return *(current_ = open_.back().get());
}

Container* Containers::findPath(const std::string& pathArg) const {
  const std::string path = fs::absolute(resolveFileCase(pathArg)).lexically_normal().string();
  for (const auto& c : open_)
    if (c->path() == path) return c.get();
  return nullptr;
}

Container* Containers::find(std::string_view name) const {
  for (const auto& c : open_)
    if (sameName(c->name(), name)) return c.get();
  return nullptr;
}

bool Containers::setCurrent(std::string_view name) {
  if (chars::trim(name).empty()) {
    current_ = nullptr;
    return true;
  }
  Container* c = find(name);
  if (!c) return false;
  current_ = c;
  return true;
}

void Containers::close(std::string_view name) {
  auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& c) { return sameName(c->name(), name); });
  if (it == open_.end()) return;
  if (current_ == it->get()) current_ = nullptr;
  open_.erase(it);
}

void Containers::closeAll() {
  open_.clear();
  current_ = nullptr;
}

Containers& containers() { return current().get<Containers>(); }

}  // namespace rt
