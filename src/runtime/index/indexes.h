#pragma once
// Compound indexes joined to tables. Each open tag is an rt::Order of its table: the records ranked by the
// tag's key expression, evaluated with the expression language on each record. The index files of a table
// (its structural one, same stem with ".cdx", opened with the table; others opened on request) are kept in
// step with every write of this process, and re-read when another process has written them.
//
// Opening a table whose header says it has a structural index gives error 1707 when the file is missing
// and 114 when it is damaged; inside an OpenWithoutIndexes scope the table opens without it, so that
// maintenance can build the tags again.

#include <string>
#include <string_view>
#include <vector>

#include "runtime/table/cdx/cdx.h"
#include "runtime/value/array.h"
#include "runtime/value/value.h"

namespace rt {

class Table;
class WorkArea;

// While one lives, tables open without their structural index.
class OpenWithoutIndexes {
 public:
  OpenWithoutIndexes();
  ~OpenWithoutIndexes();
  OpenWithoutIndexes(const OpenWithoutIndexes&) = delete;
  OpenWithoutIndexes& operator=(const OpenWithoutIndexes&) = delete;
};

// INDEX ON key TAG name [OF file] [FOR cond] [ASCENDING|DESCENDING] [UNIQUE|CANDIDATE].
struct IndexOnOptions {
  std::string tag;
  std::string forExpr;
  std::string file;  // empty: the structural index
  bool descending = false;
  bool unique = false;
  bool candidate = false;
};

// Builds the tag from the records as they are (replacing a tag of that name) and makes it the area's order.
// Errors: 1705 on a read-only table, 1884 for a candidate tag with a key twice, 11 for a bad name or a key
// whose length is 0 or more than 240 bytes.
void indexOn(WorkArea& area, const std::string& keyExpr, const IndexOnOptions& options);
// SET INDEX TO file ADDITIVE: opens another index file of the table (error 1 when it is missing, 114 when
// damaged).
void openIndex(WorkArea& area, const std::string& path);
// SET INDEX TO: closes the table's index files other than its structural one; the area's order goes back
// to record order when it was one of their tags.
void closeIndexes(WorkArea& area);
// SET ORDER TO tag [ASCENDING | DESCENDING] (empty: record-number order); error 1683 when the table has no
// such tag. Without a direction the tag is walked in the direction it was built in; with one, in that
// direction (a tag built ascending is read backwards for DESCENDING, and the other way round).
enum class OrderDirection { AsBuilt, Ascending, Descending };
void setOrder(WorkArea& area, std::string_view tag, OrderDirection direction = OrderDirection::AsBuilt);

// SEEK: finds the first visible record, in the area's order, whose key is `key`. A text key matches a
// longer stored key it begins unless SET EXACT is on. On a miss the pointer goes to the end of the file,
// or with SET NEAR on to the record whose key would follow. Sets FOUND(); error 26 without an order,
// 9 when the key's type is not the tag's.
bool seek(WorkArea& area, const Value& key);
// The same in a named tag, which does not become the area's order.
bool seek(WorkArea& area, const Value& key, std::string_view tag);

// DELETE TAG name / DELETE TAG ALL. Deleting the last tag of the structural index removes its file.
void deleteTag(WorkArea& area, std::string_view tag);
void deleteAllTags(WorkArea& area);
// REINDEX: every tag of every open index file built again from the records. A structural index whose file
// went missing or was damaged is written anew from the tags known when it was opened.
void reindex(WorkArea& area);

// The tags the table has open, in the order TAG() counts them.
std::vector<CdxTagInfo> tagInfos(const Table& table);
// KEY(): the key expression of the area's order, empty in record-number order.
std::string keyExpression(WorkArea& area);

}  // namespace rt
