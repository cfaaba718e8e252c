// COPY TO ... TYPE XLS and TYPE XL5: one worksheet named after the file, the field names in a bold heading
// row and one record per row below it. The run time reaches this writer through the hook it is given here
// when the platform library is loaded.

#include <filesystem>

#include "platform/areasheet.h"
#include "runtime/session/transfer.h"

namespace plat {

namespace {

uint32_t copyToWorkbook(rt::WorkArea& area, const std::string& path, const rt::TransferOptions& options) {
  Workbook book(path);
  Worksheet& sheet = book.addWorksheet(std::filesystem::path(path).stem().string());
  DataSheetOptions data;
  data.fields = options.fields;
  data.scope = options.scope;
  data.forCond = options.forCond;
  SheetBlock written = writeDataSheet(sheet, area, data);
  book.save();
  return written.records;
}

[[maybe_unused]] const bool registered = (rt::setSpreadsheetWriter(copyToWorkbook), true);

}  // namespace

}  // namespace plat
