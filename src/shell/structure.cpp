#include "shell/structure.h"

#include <string>
#include <vector>

#include "runtime/error.h"
#include "runtime/session/session.h"
#include "runtime/session/structure.h"
#include "runtime/table/dbf.h"
#include "shell/filecase.h"
#include "shell/text.h"

namespace shell {

namespace {

rt::FieldDef field(const char* name, char type, int width) {
  rt::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  return f;
}

}  // namespace

void StructureExtended(std::string_view target) {
  rt::Session& session = rt::session();
  rt::WorkArea& area = session.current();
  std::vector<rt::FieldDef> fields = area.table().fields();  // error 52 without a table
  rt::CreateOptions options;
  options.version = rt::DbfVersion::Older;
  auto out = rt::Table::create(targetPath(target),
                               {field("FIELD_NAME", 'C', 10), field("FIELD_TYPE", 'C', 1),
                                field("FIELD_LEN", 'N', 3), field("FIELD_DEC", 'N', 3)},
                               options);
  for (const auto& f : fields) {
    std::string rec = out->blankRecord();
    out->put(rec, 0, rt::Value::text(f.name));
    out->put(rec, 1, rt::Value::text(std::string(1, f.type)));
    out->put(rec, 2, rt::Value::number(f.width));
    out->put(rec, 3, rt::Value::number(f.decimals));
    out->append(rec);
  }
  out.reset();
  session.close(area.number());
}

void CreateFrom(std::string_view target, std::string_view structureFile) {
  auto structure = findFile(structureFile);
  if (!structure) throw rt::Error(rt::err::FileNotFound, text::trimAll(structureFile));
  rt::CreateOptions options;  // a free table: no database container
  options.version = rt::DbfVersion::Older;
  rt::createFrom(rt::session(), targetPath(target), *structure, options);
}

}  // namespace shell
