#pragma once
// The spreadsheet panel of the Output tab without its window: the file types it offers, the one a stored
// output type selects, the output type the choice stores and the extension of the file. Excel files may be
// opened once they are written; the Lotus files are written only. Every choice writes to a file. Qt-free;
// cntoptspreadsheet shows this state.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace model {
class orequest;
}

namespace workbench {

// A file type of the list: its caption, the extension of its files and what it stores (for Excel, with
// and without "Launch after creating").
struct SheetFormat {
  std::string caption;
  std::string ext;
  std::string launched;  // empty: the type cannot be launched
  std::string fileOnly;
};
const std::vector<SheetFormat>& sheetFormats();
// The row a stored output type selects: WKS, then WK1, else Excel (the pivot table and anything else too).
int sheetFormatOf(std::string_view storedType);

class SpreadsheetLogic {
 public:
  // Loads the file type and the launch box from the request's OutputType.
  void Requery(std::shared_ptr<model::orequest> request);
  // The user chose a file type, or ticked or cleared the launch box: the type is stored at once.
  void choose(int row);
  void setLaunch(bool ticked);
  // The output type of the controls; sets cFileExt and the request's SendTo "File".
  std::string GetOutputType();
  // The check boxes can be used only for the first file type (Excel).
  bool boxesEnabled() const { return format == 0; }

  int format = 0;
  bool launch = false;
  std::string cFileExt = "xlsx";

 private:
  void store();
  std::shared_ptr<model::orequest> request_;
};

}  // namespace workbench
