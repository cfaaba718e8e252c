#include "systables/install/dbfwriter.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "runtime/error.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"

namespace systables::install {
namespace {

namespace fs = std::filesystem;

// The older format where it holds every field, the current one where a field needs it.
rt::DbfVersion versionFor(const std::vector<FieldSpec>& fields) {
  for (const FieldSpec& f : fields)
    if (f.type == 'T' || f.type == 'G' || f.type == 'I' || f.type == 'Y' || f.type == 'B' || f.binary)
      return rt::DbfVersion::Current;
  return rt::DbfVersion::Older;
}

void removeTable(const fs::path& dbf) {
  for (const char* ext : {".DBF", ".FPT", ".CDX", ".cdx", ".fpt"}) fs::remove(fs::path(dbf).replace_extension(ext));
}

// Builds the table's index tags from its rows, in the structural index beside it.
void writeTags(const fs::path& path, const std::vector<TagSpec>& tags) {
  if (tags.empty()) return;
  rt::Session& s = rt::session();
  int former = s.selected();
  rt::UseOptions o;
  o.exclusive = true;
  o.area = 0;
  rt::WorkArea& area = s.use(path.string(), o);
  for (const TagSpec& tag : tags) {
    rt::IndexOnOptions io;
    io.tag = tag.name;
    io.forExpr = tag.forExpr;
    io.descending = (tag.flags & TagDescending) != 0;
    io.unique = (tag.flags & TagUnique) != 0;
    io.candidate = (tag.flags & TagCandidate) != 0;
    rt::indexOn(area, tag.key, io);
  }
  s.close(area.number());
  s.select(former);
}

void writeTable(const fs::path& path, const std::vector<FieldSpec>& fields, const std::vector<Row>& rows,
                const std::vector<TagSpec>& tags = {}) {
  fs::create_directories(path.parent_path());
  removeTable(path);
  std::vector<rt::FieldDef> defs;
  for (const FieldSpec& f : fields) {
    rt::FieldDef d;
    d.name = f.name, d.type = f.type, d.width = f.width, d.decimals = f.decimals, d.binary = f.binary;
    defs.push_back(std::move(d));
  }
  rt::CreateOptions o;
  o.version = versionFor(fields);
  o.codePage = 1252;
  std::shared_ptr<rt::Table> t = rt::Table::create(path.string(), std::move(defs), o);
  for (const Row& r : rows) {
    std::string rec = t->blankRecord();
    for (size_t i = 0; i < fields.size(); ++i) t->put(rec, static_cast<int>(i), r[i]);
    t->append(rec);
  }
  t.reset();
  writeTags(path, tags);
}

std::string slurp(const fs::path& f) {
  std::ifstream in(f, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A structure-extended table of a description, as the bytes of its file: one row per field with its
// name, type, width and decimals.
std::string structureFile(const TableDef& def, const fs::path& scratch) {
  const std::vector<FieldSpec> cols = {{"FIELD_NAME", 'C', 10, 0},
                                       {"FIELD_TYPE", 'C', 1, 0},
                                       {"FIELD_LEN", 'N', 3, 0},
                                       {"FIELD_DEC", 'N', 3, 0}};
  std::vector<Row> rows;
  FieldList described = FieldList::of(def);
  for (const FieldSpec& f : described.fields())
    rows.push_back({rt::Value::text(f.name), rt::Value::text(std::string(1, f.type)),
                    rt::Value::number(f.width, 3, 0), rt::Value::number(f.decimals, 3, 0)});
  fs::path p = scratch / "VXSTRUCT.DBF";
  writeTable(p, cols, rows);
  std::string bytes = slurp(p);
  removeTable(p);
  return bytes;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A value as the comparison sees it: text without trailing blanks, numbers with the field's decimals.
std::string shown(const FieldSpec& f, const rt::Value& v) {
  if (v.isNull()) return "<null>";
  switch (f.type) {
    case 'C':
      return rtrim(v.asString());
    case 'N':
    case 'F': {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.*f", f.decimals, v.asNumber());
      return buf;
    }
    case 'D':
      return std::to_string(v.julianDay());
    case 'T':
      return std::to_string(v.millis());
    case 'L':
      return v.asLogical() ? "T" : "F";
    default:
      return v.asString();
  }
}

// Writes a shipped template with the layout engine and answers the bytes of its layout file and its memo
// file.
std::pair<std::string, std::string> writeTemplate(const fs::path& root, const TemplateFile& t) {
  fs::path file = root / t.file;
  fs::create_directories(file.parent_path());
  t.layout.save(file.string());
  fs::path memo = file;
  memo.replace_extension(file.extension().string().substr(0, 3) + "T");
  return {slurp(file), slurp(memo)};
}

}  // namespace

void DbfWriter::write(const fs::path& root, const Installation& inst) {
  for (const std::string& folder : inst.folders) fs::create_directories(root / folder);
  std::vector<std::pair<std::string, std::string>> templateBytes;
  for (const TemplateFile& t : inst.templates) templateBytes.push_back(writeTemplate(root, t));
  const TableData* sysobj = inst.find("VXSYSOBJ");
  for (const TableData& t : inst.tables) {
    if (&t != sysobj) {
      writeTable(root / t.file, t.fields, t.rows, t.tags);
      continue;
    }
    std::vector<Row> rows = t.rows;
    for (const Installation::StructureRow& s : inst.structureRows)
      t.set(rows.at(s.row), "obj_memo", rt::Value::blob(structureFile(*s.described, root)));
    for (const Installation::TemplateRow& tr : inst.templateRows) {
      const auto& bytes = templateBytes.at(tr.templ);
      t.set(rows.at(tr.row), "obj_memo", rt::Value::blob(tr.memo ? bytes.second : bytes.first));
    }
    writeTable(root / t.file, t.fields, rows, t.tags);
  }
}

std::vector<std::string> compareWritten(const fs::path& root, const Installation& inst) {
  std::vector<std::string> out;
  for (const TemplateFile& t : inst.templates) {
    try {
      rpt::Layout written = rpt::Layout::open((root / t.file).string());
      if (written.records().size() != t.layout.records().size())
        out.push_back(t.file + ": " + std::to_string(written.records().size()) + " records written");
    } catch (const rt::Error& e) {
      out.push_back(t.file + ": " + e.message());
    }
  }
  for (const TableData& t : inst.tables) {
    fs::path path = root / t.file;
    try {
      std::shared_ptr<rt::Table> f = rt::Table::open(path.string(), {false, true});
      if (f->fieldCount() != static_cast<int>(t.fields.size())) {
        out.push_back(t.file + ": " + std::to_string(f->fieldCount()) + " fields written");
        continue;
      }
      for (size_t i = 0; i < t.fields.size(); ++i) {
        const rt::FieldDef& d = f->fields()[i];
        const FieldSpec& s = t.fields[i];
        bool memoWidth = s.type == 'M' || s.type == 'G';  // stored as the format's block pointer
        if (d.name != s.name || d.type != s.type || (!memoWidth && d.width != s.width) ||
            d.decimals != s.decimals)
          out.push_back(t.file + ": field " + s.name + " written as " + d.name + " " + d.type +
                        std::to_string(d.width));
      }
      if (f->recordCount() != t.rows.size()) {
        out.push_back(t.file + ": " + std::to_string(f->recordCount()) + " records written");
        continue;
      }
      for (uint32_t r = 1; r <= f->recordCount(); ++r) {
        for (size_t i = 0; i < t.fields.size(); ++i) {
          if (&t == inst.find("VXSYSOBJ") && t.fields[i].name == "OBJ_MEMO")
            continue;  // filled by the writer
          rt::Value v = f->get(f->record(r), static_cast<int>(i));
          std::string want = shown(t.fields[i], t.rows[r - 1][i]), got = shown(t.fields[i], v);
          if (want != got)
            out.push_back(t.file + " record " + std::to_string(r) + " " + t.fields[i].name + ": \"" + got +
                          "\" where \"" + want + "\" was written");
        }
      }
    } catch (const rt::Error& e) {
      out.push_back(t.file + ": " + e.message());
    }
  }
  return out;
}

}  // namespace systables::install
