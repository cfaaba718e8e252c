#include "runtime/session/structure.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "runtime/error.h"
#include "runtime/filecase.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

FieldDef field(const char* name, char type, int width, int decimals = 0) {
  FieldDef f;
  f.name = name, f.type = type, f.width = width, f.decimals = decimals;
  return f;
}

std::vector<FieldDef> chosen(WorkArea& a, const std::vector<std::string>& names) {
  const auto& all = a.table().fields();
  if (names.empty()) return all;
  std::vector<FieldDef> out;
  for (const auto& n : names) out.push_back(all[static_cast<size_t>(a.field(n))]);
  return out;
}

// Copies every record of `from` into `to`, field by field under the same names, deletion marks kept.
void copyRecords(Table& from, Table& to) {
  std::vector<std::pair<int, int>> pairs;
  for (int i = 0; i < to.fieldCount(); ++i) {
    int src = from.fieldIndex(to.fields()[static_cast<size_t>(i)].name);
    if (src >= 0) pairs.emplace_back(src, i);
  }
  uint32_t n = from.recordCount();
  for (uint32_t r = 1; r <= n; ++r) {
    std::string src(from.record(r), static_cast<size_t>(from.recordLength()));
    std::string rec = to.blankRecord();
    for (auto [s, d] : pairs) to.put(rec, d, from.get(src.data(), s));
    rec[0] = src[0];
    to.append(rec);
  }
}

}  // namespace

Array fieldListing(const Table& t) {
  const auto& fs = t.fields();
  Array a(fs.size(), 18);
  for (size_t i = 0; i < fs.size(); ++i) {
    const FieldDef& f = fs[i];
    size_t r = i + 1;
    a.at(r, 1) = Value::text(f.name);
    a.at(r, 2) = Value::text(std::string(1, f.type));
    a.at(r, 3) = Value::number(f.width, 3, 0);
    a.at(r, 4) = Value::number(f.decimals, 3, 0);
    a.at(r, 5) = Value::logical(f.nullable);
    a.at(r, 6) = Value::logical(f.binary);
    for (size_t c = 7; c <= 16; ++c) a.at(r, c) = Value::text("");
    a.at(r, 17) = Value::number(f.autoStep ? f.autoNext : 0, 10, 0);
    a.at(r, 18) = Value::number(f.autoStep, 10, 0);
  }
  return a;
}

void copyStructure(WorkArea& a, const std::string& path, const std::vector<std::string>& fields, CreateOptions options) {
  if (!options.codePage) options.codePage = a.table().codePage();
  Table::create(path, chosen(a, fields), options);
}

void copyStructureExtended(WorkArea& a, const std::string& path, const std::vector<std::string>& fields) {
  std::vector<FieldDef> layout = {
      field("FIELD_NAME", 'C', 128), field("FIELD_TYPE", 'C', 1),  field("FIELD_LEN", 'N', 3),
      field("FIELD_DEC", 'N', 3),    field("FIELD_NULL", 'L', 1),  field("FIELD_NOCP", 'L', 1),
      field("FIELD_DEFA", 'M', 4),   field("FIELD_RULE", 'M', 4),  field("FIELD_ERR", 'M', 4),
      field("TABLE_RULE", 'M', 4),   field("TABLE_ERR", 'M', 4),   field("TABLE_NAME", 'C', 128),
      field("INS_TRIG", 'M', 4),     field("UPD_TRIG", 'M', 4),    field("DEL_TRIG", 'M', 4),
      field("TABLE_CMT", 'M', 4),    field("FIELD_NEXT", 'N', 10), field("FIELD_STEP", 'N', 10)};
  CreateOptions options;
  options.codePage = a.table().codePage();
  auto out = Table::create(path, layout, options);
  for (const FieldDef& f : chosen(a, fields)) {
    std::string rec = out->blankRecord();
    out->put(rec, 0, Value::text(f.name));
    out->put(rec, 1, Value::text(std::string(1, f.type)));
    out->put(rec, 2, Value::number(f.width));
    out->put(rec, 3, Value::number(f.decimals));
    out->put(rec, 4, Value::logical(f.nullable));
    out->put(rec, 5, Value::logical(f.binary));
    out->put(rec, 16, Value::number(f.autoStep ? f.autoNext : 0));
    out->put(rec, 17, Value::number(f.autoStep));
    out->append(rec);
  }
}

std::vector<FieldDef> fieldsFromStructure(Table& s) {
  int name = s.fieldIndex("FIELD_NAME"), type = s.fieldIndex("FIELD_TYPE"), len = s.fieldIndex("FIELD_LEN"),
      dec = s.fieldIndex("FIELD_DEC"), null = s.fieldIndex("FIELD_NULL"), nocp = s.fieldIndex("FIELD_NOCP"),
      next = s.fieldIndex("FIELD_NEXT"), step = s.fieldIndex("FIELD_STEP");
  if (name < 0 || type < 0 || len < 0 || dec < 0)
    throw Error::withMessage(err::InvalidArgument, "'" + s.name() + "' is not a structure table.");
  std::vector<FieldDef> out;
  for (uint32_t r = 1, n = s.recordCount(); r <= n; ++r) {
    const char* rec = s.record(r);
    if (Table::deleted(rec)) continue;
    FieldDef f;
    std::string nm = s.get(rec, name).asString();
    while (!nm.empty() && nm.back() == ' ') nm.pop_back();
    f.name = nm;
    std::string t = s.get(rec, type).asString();
    f.type = t.empty() ? ' ' : t[0];
    // Out-of-range sizes are left for the field check to refuse.
    auto small = [](double d) { return d >= 0 && d < 100000 ? static_cast<int>(d) : -1; };
    f.width = small(s.number(rec, len));
    f.decimals = small(s.number(rec, dec));
    if (null >= 0) f.nullable = s.get(rec, null).asLogical();
    if (nocp >= 0) f.binary = s.get(rec, nocp).asLogical();
    if (step >= 0) f.autoStep = std::clamp(small(s.number(rec, step)), 0, 255);
    if (next >= 0 && f.autoStep) f.autoNext = static_cast<int32_t>(std::clamp(s.number(rec, next), -2147483648.0, 2147483647.0));
    out.push_back(std::move(f));
  }
  return out;
}

WorkArea& createFrom(Session& s, const std::string& path, const std::string& structurePath, CreateOptions options) {
  std::vector<FieldDef> fields;
  {
    auto st = Table::open(resolveFileCase(structurePath), {.exclusive = false, .readOnly = true});
    fields = fieldsFromStructure(*st);
  }
  std::string file = std::filesystem::path(path).has_extension() ? path : path + ".dbf";
  auto t = Table::create(file, std::move(fields), options);
  return s.open(std::move(t), std::filesystem::path(file).stem().string(), s.selected());
}

void addColumn(WorkArea& a, FieldDef extra) {
  Table& old = a.table();
  std::vector<FieldDef> fields = old.fields();
  fields.push_back(std::move(extra));
  std::string alias = a.alias();
  Session& s = rt::session();
  if (old.isCursor()) {
    CreateOptions options;
    options.codePage = old.codePage();
    auto next = Table::cursor(old.name(), fields, options, old.spillLimit());
    copyRecords(old, *next);
    s.open(std::move(next), alias, a.number());
    return;
  }
  if (!old.exclusive()) throw Error(err::NotExclusive);
  // Another area of this session showing the same open file (AGAIN) would be left on the old one.
  if (a.tablePtr().use_count() > 1) throw Error(err::FileInUse);
  if (old.readOnly()) throw Error(err::ReadOnly, alias);
  // The new table is written beside the old one and takes its place when complete.
  std::string path = old.path();
  std::filesystem::path p(path);
  // Named after the table up to its first dot, so that the table's own file mode rules hold for it.
  std::string tmp = (p.parent_path() / (p.stem().string() + ".alter")).string() + p.extension().string();
  CreateOptions options{.version = old.version() == DbfVersion::Older || old.version() == DbfVersion::OlderMemo ? DbfVersion::Older : DbfVersion::Current,
                        .codePage = old.codePage(),
                        .memoBlockSize = old.hasMemo() ? old.memoBlockSize() : 64,
                        .backlink = old.backlink()};
  std::string tmpMemo;
  {
    auto next = Table::create(tmp, fields, options);
    copyRecords(old, *next);
    tmpMemo = next->memoPath();
  }
  std::string memoPath = old.memoPath();
  s.close(a.number());
  std::filesystem::rename(tmp, path);
  if (!tmpMemo.empty()) {
    std::filesystem::path m(path);
    std::string target = memoPath.empty() ? (m.replace_extension(std::filesystem::path(tmpMemo).extension())).string() : memoPath;
    std::filesystem::rename(tmpMemo, target);
  }
  UseOptions use;
  use.alias = alias, use.exclusive = true, use.area = a.number();
  s.use(path, use);
}

}  // namespace rt
