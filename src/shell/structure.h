#pragma once
// Structure files: a table in the older table format with one row per field of a described table and the
// fields FIELD_NAME, FIELD_TYPE, FIELD_LEN and FIELD_DEC. The table upgrade writes the expected structures
// this way and creates tables from them.

#include <string_view>

namespace shell {

// Writes the structure of the table in the selected work area to `target` as a structure file, and
// closes that table: the work area is left with no table open. Error 52 when it has none.
void StructureExtended(std::string_view target);
// Creates `target` from a structure file, in the older table format and outside any database container,
// and leaves it open exclusively in the selected work area.
void CreateFrom(std::string_view target, std::string_view structureFile);

}  // namespace shell
