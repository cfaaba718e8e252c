/*
 * Carries out the index commands on a work area: building, opening, choosing, searching, deleting
 * and rebuilding tags. A table's index files and tags belong to its TableIndexes; the functions
 * here look that object up, change it and then point the area's order at the outcome. Opening or
 * building a tag creates the object when the table has none, while closing, listing and rebuilding
 * simply have nothing to do then. Both forms of seek() end in seekIn(), which walks a tag's cursor
 * and places the area on the record it settles on.
 */
#include "runtime/index/indexes.h"

#include <filesystem>
#include <vector>

#include "runtime/error.h"
#include "runtime/index/tableindexes.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"

namespace rt {

namespace {

bool validTagName(std::string_view name) {
  if (name.empty() || name.size() > 10) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return !std::isdigit(static_cast<unsigned char>(name[0]));
}

// Null for an unused area or one in record order. An order whose tag was dropped still comes back,
// so callers check live() before relying on its tag.
CdxOrder* areaOrder(WorkArea& area) {
  if (!area.used()) return nullptr;
  return dynamic_cast<CdxOrder*>(&area.order());
}

CdxOrder& tagOrder(WorkArea& area, std::string_view tag) {
  TableIndexes* ix = TableIndexes::find(area.table());
  CdxOrder* o = ix ? ix->findOrder(tag) : nullptr;
  if (!o) throw Error(err::TagNotFound);
  return *o;
}

// Compares only as many bytes as the key has: "SMI" matches a stored "SMITH", but no longer does
// once seekKey() has padded it with blanks to the full key length.
bool matches(std::string_view stored, std::string_view key) { return stored.substr(0, key.size()) == key; }

// SEEK in one order: the first visible record with the key; on a miss the end of the file, or with
// SET NEAR the first visible record after where the key would stand. `reversed`: the order is walked from
// its other end, so the first record with the key is the tag's last one, and the record after a missing
// key is the one before where it would stand in the tag.
bool seekIn(WorkArea& area, CdxOrder& order, const Value& key, bool reversed = false) {
  const Settings& sets = current().sets();
  CdxCursor& c = order.cursor();
  std::string k = order.seekKey(key, sets.exact || order.keyType() != KeyType::Character);
  c.seek(k);
  order.confirmAround(c);
  // Steps past the whole run of equal keys, then back one. With keys A, B, B, C a search for B
  // stops at C and returns to the second B; past the last entry, last() does the same job.
  if (reversed) {
    while (c.onEntry() && matches(c.key(), k)) c.next();
    order.confirm(c);
    if (c.eof())
      c.last();
    else
      c.prev();
  }
  bool hit = false;
  for (bool moved = reversed; c.onEntry(); moved = true) {
    if (moved) order.confirm(c);
    hit = matches(c.key(), k);
    if (!hit && !sets.nearMatch) break;
    uint32_t r = c.recno();
    // visible() takes no record number, so the area must stand on the record before it can be
    // asked.
    area.place(r, hit);
    if (area.visible()) return hit;
    if (reversed)
      c.prev();
    else
      c.next();
  }
  area.place(0, false);
  return false;
}

}  // namespace

void indexOn(WorkArea& area, const std::string& keyExpr, const IndexOnOptions& options) {
  Table& t = area.table();
  std::string name = upperName(options.tag);
  if (!validTagName(name)) throw Error(err::InvalidArgument);
  // A read-only cursor (a query result) may still be put in order: its index is its own temporary file.
  if (t.readOnly() && !t.isCursor()) throw Error(err::AccessDenied);
  TableIndexes& ix = TableIndexes::of(t);
  bool structural = options.file.empty();
  std::string path = structural ? ix.structuralPath() : options.file;
  if (!structural && std::filesystem::path(path).extension().empty()) path += ".cdx";
  IndexFile& file = ix.fileFor(path, structural);
  CdxTagInfo info;
  info.name = name;
  info.keyExpr = keyExpr;
  info.forExpr = options.forExpr;
  info.descending = options.descending;
  info.unique = options.unique;
  info.candidate = options.candidate;
  // Taken before the tag is looked up: in a shared table the lock may reload the file, which drops
  // or re-attaches its orders.
  TableIndexes::WriteLock lock(ix, file);
  CdxOrder* existing = ix.findOrder(name);
  CdxTag& tag = ix.build(file, info, existing && existing->file() == &file ? existing : nullptr);
  ix.orderFor(file, tag);
  area.setOrder(name);
  area.goTop();
}

void openIndex(WorkArea& area, const std::string& path) {
  Table& t = area.table();
  TableIndexes::of(t).openFile(path, false);
}

void closeIndexes(WorkArea& area) {
  TableIndexes* ix = TableIndexes::find(area.table());
  if (!ix) return;
  CdxOrder* current = areaOrder(area);
  // Gathered first because closeFile() erases from the list being walked.
  std::vector<IndexFile*> others;
  for (const auto& f : ix->files())
    if (!f->structural) others.push_back(f.get());
  for (IndexFile* f : others) {
    if (current && current->file() == f) area.setOrder({});
    ix->closeFile(*f);
  }
}

void setOrder(WorkArea& area, std::string_view tag, OrderDirection direction) {
  if (tag.empty()) return area.setOrder({});
  bool builtDescending = tagOrder(area, tag).info().descending;
  // A tag built descending is reversed for Ascending (false != true) but not for Descending (true
  // != true).
  bool reversed = direction != OrderDirection::AsBuilt && (direction == OrderDirection::Descending) != builtDescending;
  area.setOrder(tag, reversed);
}

bool seek(WorkArea& area, const Value& key) {
  CdxOrder* o = areaOrder(area);
  if (!o || !o->live()) {
    area.table();
    throw Error(err::NoOrder);
  }
  return seekIn(area, *o, key, area.reversed());
}

bool seek(WorkArea& area, const Value& key, std::string_view tag) {
  if (tag.empty()) return seek(area, key);
  return seekIn(area, tagOrder(area, tag), key);
}

void deleteTag(WorkArea& area, std::string_view tag) {
  CdxOrder& o = tagOrder(area, tag);
  if (&area.order() == &o) area.setOrder({});
  TableIndexes& ix = TableIndexes::of(area.table());
  IndexFile& file = *o.file();
  if (file.cdx->readOnly()) throw Error(err::AccessDenied);
  {
    TableIndexes::WriteLock lock(ix, file);
    std::string name = o.name();
    // The order lets go of its cursor and tag before the file deletes that tag. Another area still
    // using this order then moves in record order.
    o.drop();
    file.cdx->deleteTag(name);
    file.cdx->flush();
  }
  // Outside the block above because removeFile() destroys the IndexFile whose handle the lock's
  // destructor still needs.
  if (file.cdx->tagCount() == 0 && file.structural) ix.removeFile(file);
}

void deleteAllTags(WorkArea& area) {
  TableIndexes* ix = TableIndexes::find(area.table());
  if (!ix) return;
  area.setOrder({});
  for (CdxOrder* o : ix->liveOrders())
    if (o->file()->structural) deleteTag(area, o->name());
}

void reindex(WorkArea& area) {
  Table& t = area.table();
  if (t.readOnly()) throw Error(err::AccessDenied);
  TableIndexes* ix = TableIndexes::find(t);
  if (!ix) return;
  std::vector<IndexFile*> files;
  for (const auto& f : ix->files()) files.push_back(f.get());
  for (IndexFile* f : files) ix->rewriteFile(*f);
  // Places the area on its record again under the rebuilt tags; an area at the end of the file
  // goes to the top instead.
  if (area.eof()) area.goTop();
  else area.goTo(area.recno());
}

std::vector<CdxTagInfo> tagInfos(const Table& table) {
  std::vector<CdxTagInfo> out;
  if (TableIndexes* ix = TableIndexes::find(table))
    for (CdxOrder* o : ix->liveOrders()) out.push_back(o->info());
  return out;
}

std::string keyExpression(WorkArea& area) {
  CdxOrder* o = areaOrder(area);
  return o && o->live() ? o->info().keyExpr : std::string();
}

}  // namespace rt
