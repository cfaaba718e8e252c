#pragma once
// The structures of the program's own tables: per table its fields, its index tags and the two fields the
// opener checks (the identity field that must come first, and the newest field that marks the current
// structure). Each table is described once here; creating a table, checking one on open, refreshing the
// stored structure rows and rebuilding tags all read these descriptions.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace systables {

// One field as the table engine creates it. Widths are those of the stored field: D 8, L 1, M and G 10
// (the memo block pointer of the older table format), T 8.
struct FieldDef {
  std::string_view name;  // lower case, at most 10 characters
  char type;              // C N F D T L M G I Y B
  int width;
  int decimals = 0;
  bool nullable = false;
  bool binary = false;  // bytes kept as they are, outside the code page (whole files in a memo)
};

enum TagFlag : unsigned { TagPlain = 0, TagUnique = 1, TagDescending = 2, TagCandidate = 4 };

// One tag of a table's structural compound index. Keys and FOR conditions are expressions of the table's
// own fields.
struct TagDef {
  std::string_view name;
  std::string_view key;
  std::string_view forExpr = {};
  unsigned flags = TagPlain;
};

struct TableDef {
  std::string_view name;           // the table as the program names it ("Rpt_Rqst")
  std::string_view alias;          // the alias procedural code opens it under
  std::string_view defaultFile;    // file name when no setting names another
  std::string_view identityField;  // must be the first field; empty when the opener checks none
  std::string_view newestField;    // must exist outside an upgrade run; empty when none
  std::span<const FieldDef> fields;
  std::span<const TagDef> tags;

  // The field of that name (case-insensitive), or nullptr.
  const FieldDef* field(std::string_view fieldName) const;
  // Position of the field counted from 0, or -1.
  int fieldIndex(std::string_view fieldName) const;
  const TagDef* tag(std::string_view tagName) const;
  // Bytes of one record: the deletion mark and every field.
  int recordLength() const;
};

// What the opener concludes from the field names of a table it has opened.
enum class OpenCheck {
  Ok,
  WrongTable,    // the first field is not the identity field: never used as this table
  OlderVersion,  // the newest field is missing: refused outside an upgrade run
};
OpenCheck checkOpen(const TableDef& def, std::span<const std::string> fieldNames, bool upgradeRun);

// Every described table, and the one whose name, alias or default file (without folder or extension, or
// with ".DBF") matches, case-insensitively; nullptr when none does.
std::span<const TableDef* const> allTables();
const TableDef* findTable(std::string_view nameAliasOrFile);

// Case-insensitive equality of names as the tables compare them.
bool sameName(std::string_view a, std::string_view b);

// The tables one by one.
const TableDef& requestTable();       // Rpt_Rqst
const TableDef& dataItemTable();      // Rpt_Ditem
const TableDef& relationshipTable();  // Rpt_Join
const TableDef& preferenceTable();    // VXPREFER
const TableDef& printerTable();       // VXPRINTF
const TableDef& systemObjectTable();  // VXSYSOBJ
const TableDef& folderTable();        // REQ_TREE
const TableDef& styleTable();         // Rpt_Style
const TableDef& userTable();          // VXUSERTB
const TableDef& messageTable();       // VXMSGSVC
const TableDef& helpTable();          // VX_HELP (file VXMSGHLP)
const TableDef& labelTable();         // VX_LABELS
const TableDef& queueTable();         // VXQUEUE
const TableDef& batchTable();         // VX_Batch (command table, a cursor)
const TableDef& paperTable();         // VXPAPER

}  // namespace systables
