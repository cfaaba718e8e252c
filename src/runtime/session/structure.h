#pragma once
// The structure of a work area's table: AFIELDS, COPY STRUCTURE [EXTENDED], CREATE FROM and
// ALTER TABLE ... ADD COLUMN.

#include <string>
#include <vector>

#include "runtime/session/session.h"
#include "runtime/value/array.h"

namespace rt {

// The 18-column listing (name, type, width, decimals, nulls, no code-page translation, field rule and
// text, default, table rule and text, long table name, insert/update/delete triggers, table comment,
// autoincrement next and step), one row per field.
Array fieldListing(const Table& t);

// COPY STRUCTURE TO path [FIELDS ...]: an empty table with the same fields.
void copyStructure(WorkArea& a, const std::string& path, const std::vector<std::string>& fields = {},
                   CreateOptions options = {});
// COPY STRUCTURE EXTENDED TO path: one record per field (FIELD_NAME, FIELD_TYPE, FIELD_LEN, FIELD_DEC,
// FIELD_NULL, FIELD_NOCP, ... FIELD_NEXT, FIELD_STEP).
void copyStructureExtended(WorkArea& a, const std::string& path, const std::vector<std::string>& fields = {});
// The fields a structure-extended table describes (its non-deleted records).
std::vector<FieldDef> fieldsFromStructure(Table& structure);
// CREATE path FROM structure: made, then opened in the selected area as USE would.
WorkArea& createFrom(Session& s, const std::string& path, const std::string& structurePath, CreateOptions options = {});
// ALTER TABLE ... ADD COLUMN: every record keeps its values; the new field starts blank (null where it
// accepts null and SET NULL is on). The table must be open exclusively (error 110), a cursor need not be.
void addColumn(WorkArea& a, FieldDef field);

}  // namespace rt
