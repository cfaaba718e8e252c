#pragma once
// The installation that ships with the program: the system tables with one report set over the sample
// application, its data dictionary and relationships, layout styles, message and help rows, and one
// administrator. Everything comes from the text sources in data/; the tables are then written by a
// TableWriter.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "systables/install/sample.h"
#include "systables/install/tabledata.h"
#include "systables/install/templates.h"

namespace systables::install {

struct Installation {
  std::vector<TableData> tables;
  // Rows of VXSYSOBJ whose memo holds the structure of a described table as a structure-extended table
  // file; the writer fills them, since only the table engine can write that file.
  struct StructureRow {
    size_t row;
    const TableDef* described;
  };
  std::vector<StructureRow> structureRows;
  // The layout templates it ships, and the rows of VXSYSOBJ whose memo holds the bytes of one of their
  // files (the layout file, or with `memo` its memo file); the writer fills them once it has written them.
  std::vector<TemplateFile> templates;
  struct TemplateRow {
    size_t row;
    size_t templ;
    bool memo;
  };
  std::vector<TemplateRow> templateRows;
  // Folders the report set names that start empty (its output folder), relative to the installation.
  std::vector<std::string> folders;

  // The table open under this alias in a running program (case-insensitive); throws when there is none.
  TableData& table(std::string_view alias);
  const TableData& table(std::string_view alias) const;
  const TableData* find(std::string_view alias) const;
};

struct BuildOptions {
  std::filesystem::path dataDir;  // the data/ folder with system/, sample/ and templates/
  std::string adminPasswordHash;  // stored in the administrator's row
  uint64_t seed = kSampleSeed;
  SampleSizes sizes = {};
};

// Reads the sources and builds every table. Throws std::runtime_error naming the source of a bad line.
Installation buildInstallation(const BuildOptions& options);

// What is wrong with an installation: values that do not fit their fields, relationships whose tables or
// key fields do not exist, data items whose expressions name fields of tables they do not use, duplicate
// keys. Empty when all is well.
std::vector<std::string> checkInstallation(const Installation& inst);

// Evaluates every data item's report, filter and sort expression on the first rows of its tables, with
// the current runtime; a report expression must give the item's type. Empty when all evaluate.
std::vector<std::string> checkExpressions(const Installation& inst);

// Fields that an expression reads as alias.field (or alias->field), in the order they appear; names
// inside quotes are not read.
struct FieldRef {
  std::string alias, field;
};
std::vector<FieldRef> qualifiedFields(std::string_view expr);

// A digest of a table's file name, structure, tags and rows (BLAKE2b, hex): equal digests mean equal tables.
std::string digest(const TableData& t);

// Writes the tables of an installation into a folder.
class TableWriter {
 public:
  virtual ~TableWriter() = default;
  virtual void write(const std::filesystem::path& root, const Installation& inst) = 0;
};

// Writes MANIFEST.txt: per table its file, field count, row count and digest. The administrator's table
// is listed without a digest, since its password hash carries a random salt. The build writes it last, as
// the mark of a finished installation.
class ManifestWriter : public TableWriter {
 public:
  void write(const std::filesystem::path& root, const Installation& inst) override;
};

}  // namespace systables::install
