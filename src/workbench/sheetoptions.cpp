#include "workbench/sheetoptions.h"

#include "model/orequest.h"
#include "runtime/expr/chars.h"

namespace workbench {

const std::vector<SheetFormat>& sheetFormats() {
  static const std::vector<SheetFormat> formats = {
      {"Excel", "xlsx", "Spreadsheet-Excel (XLS) -- Launch", "Spreadsheet-Excel (XLS) -- File Only"},
      {"Lotus 1-2-3 (WK1)", "WK1", "", "Spreadsheet-Lotus (WK1)"},
      {"Lotus 1-2-3 (WKS)", "WKS", "", "Spreadsheet-Lotus (WKS)"},
  };
  return formats;
}

int sheetFormatOf(std::string_view storedType) {
  if (storedType.find("WKS") != std::string_view::npos) return 2;
  if (storedType.find("WK1") != std::string_view::npos) return 1;
  return 0;
}

void SpreadsheetLogic::Requery(std::shared_ptr<model::orequest> request) {
  request_ = std::move(request);
  if (!request_) return;
  const std::string type = request_->text("OutputType");
  format = sheetFormatOf(type);
  cFileExt = sheetFormats()[static_cast<size_t>(format)].ext;
  launch = rt::chars::upper(type).find("LAUNCH") != std::string::npos;
}

void SpreadsheetLogic::choose(int row) {
  if (row < 0 || row >= static_cast<int>(sheetFormats().size())) return;
  format = row;
  store();
}

void SpreadsheetLogic::setLaunch(bool ticked) {
  launch = ticked;
  store();
}

std::string SpreadsheetLogic::GetOutputType() {
  const SheetFormat& f = sheetFormats()[static_cast<size_t>(format)];
  cFileExt = f.ext;
  if (request_) request_->set("SendTo", rt::Value::text("File"));
  // A box that cannot be used does not count.
  return launch && !f.launched.empty() ? f.launched : f.fileOnly;
}

void SpreadsheetLogic::store() {
  if (!request_) return;
  const std::string type = GetOutputType();
  request_->set("OutputType", rt::Value::text(type));
}

}  // namespace workbench
