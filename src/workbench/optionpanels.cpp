/*
 * Works out what an output panel stores in a request (output type, SendTo, after-output program)
 * and the file extension that goes with it. FormatListLogic runs the data, XML and text lists over
 * a shared request: Requery reads the state from it, select and setView write back. On the text
 * panel all three end in changeSteps, so loading also writes; the other two panels write only when
 * a row is selected. Types stored by the lists come from GetOutputType, which also sets SendTo.
 */
#include "workbench/optionpanels.h"

#include "model/orequest.h"
#include "model/textrules.h"
#include "shell/outputtypes.h"
#include "shell/shellprocs.h"

namespace workbench {

namespace {

using model::beginsWith;
using rt::Value;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

// The table engine's own name in the data panel's captions.
constexpr const char* kEngine = "Kelvane";

}  // namespace

// An empty oldSendTo leaves SendTo as it is, and a key not named here is treated as a file output.
std::string storedForKey(model::orequest& request, std::string_view key, const std::string& shown,
                         const std::string& oldSendTo) {
  if (key == "Report") {
    if (!oldSendTo.empty()) request.set("SendTo", Value::text(oldSendTo));
  } else if (key == "Browse") {
    request.set("SendTo", Value::text("Screen"));
  } else if (key != "FormFill" && key != "Labels") {
    request.set("SendTo", Value::text("File"));
  }
  return shown;
}

std::string fileExtOfKey(std::string_view key) {
  if (key == "Pivot" || key == "Chart" || key == "Spreadsheet") return "XLS";
  if (key == "Data") return "DBF";
  if (key == "XML") return "XML";
  return "TXT";
}

const std::vector<FormatRow>& formatRows(FormatPanel panel) {
  static const std::vector<FormatRow> data = {
      {std::string(kEngine) + " DBF File", std::string(shell::kDataDbfCurrent), "DBF", ""},
      {std::string(kEngine) + " 2x DBF", std::string(shell::kDataDbfOlder) + "(dB4)", "DBF", ""},
      {std::string(kEngine) + " Cursor", "Data-Cursor", "DBF", ""},
  };
  static const std::vector<FormatRow> xml = {
      {"None", "XML-No Stylesheet", "XML", ""},
      {"Standard Stylesheet", "XML-Automatic Stylesheet", "XML", ""},
      {"Custom Stylesheet", "XML-Custom Stylesheet", "XML", ""},
      {"Formatted Stylesheet", "XML-Formatted Stylesheet", "XML", ""},
  };
  static const std::vector<FormatRow> text = {
      {"Comma Delimited", "ASCII-Std. Delimited", "CSV", "'Ford','Mustang',500,'5/1/2004'"},
      {"Tab Delimited", "ASCII-Tab Delimited", "TXT", "Ford\tMustang\t500\t5/1/2004"},
      // Fixed columns of 10, 12, 3 and 8 characters.
      {"SDF", "ASCII-SDF", "SDF", "Ford      Mustang     5005/1/2004"},
      {"Custom Text File", "ASCII-Custom Delimited", "TXT", ""},
  };
  switch (panel) {
    case FormatPanel::Data:
      return data;
    case FormatPanel::Xml:
      return xml;
    case FormatPanel::Text:
      break;
  }
  return text;
}

// The first match wins, after the stored type has lost its trailing blanks. "XML-Custom
// Stylesheet" gives 2 on the XML panel and -1 on the text panel.
int formatRowOf(FormatPanel panel, std::string_view storedType) {
  const std::string type = model::trimmedRight(storedType);
  const std::vector<FormatRow>& rows = formatRows(panel);
  for (size_t i = 0; i < rows.size(); ++i)
    if (beginsWith(type, rows[i].type)) return static_cast<int>(i);
  return -1;
}

void FormatListLogic::Requery(std::shared_ptr<model::orequest> request) {
  request_ = std::move(request);
  if (!request_) return;
  if (kind_ == FormatPanel::Data) cFileExt = "DBF";
  if (kind_ == FormatPanel::Xml) cFileExt = "XML";
  const int row = formatRowOf(kind_, request_->text("OutputType"));
  if (kind_ != FormatPanel::Text) {
    selected = row < 0 ? 0 : row;
    return;
  }
  // The View box is set before the row is selected, and only the view text itself ticks it.
  const std::string after = request_->text("RunAfterOutput");
  viewTicked = shell::isViewOutputAction(after);
  // A request that runs some other program after output gets a disabled box, and setView then
  // ignores the user's ticks, so that program cannot be replaced from here.
  viewEnabled = viewTicked || trimmed(after).empty();
  // With no matching row the first one is taken, and changeSteps below stores it: a request of
  // another type becomes "ASCII-Std. Delimited" just by being loaded into the text panel.
  selected = row < 0 ? 0 : row;
  cFileExt = rows()[static_cast<size_t>(selected)].ext;
  changeSteps();
}

void FormatListLogic::select(int row) {
  if (row < 0 || row >= static_cast<int>(rows().size())) return;
  selected = row;
  if (kind_ == FormatPanel::Text) {
    cFileExt = rows()[static_cast<size_t>(row)].ext;
    changeSteps();
    return;
  }
  // cFileExt stays as Requery set it, since the rows of the data panel all share DBF and those of
  // the XML panel all share XML.
  storeType();
  if (windowChanged) windowChanged();
}

void FormatListLogic::setView(bool ticked) {
  if (kind_ != FormatPanel::Text || !viewEnabled) return;
  viewTicked = ticked;
  changeSteps();
}

// SendTo is set even when no row is selected. The data panel then returns an empty type, which
// storeType does not write, so the former output type stays.
std::string FormatListLogic::GetOutputType() {
  if (request_) request_->set("SendTo", Value::text("File"));
  if (selected >= 0 && selected < static_cast<int>(rows().size())) return rows()[static_cast<size_t>(selected)].type;
  if (kind_ == FormatPanel::Xml) return "XML";
  if (kind_ == FormatPanel::Text) return "ASCII-Std. Delimited";
  return {};
}

std::string FormatListLogic::sample() const {
  if (selected < 0 || selected >= static_cast<int>(rows().size())) return {};
  return rows()[static_cast<size_t>(selected)].sample;
}

void FormatListLogic::storeType() {
  if (!request_) return;
  const std::string type = GetOutputType();
  if (!type.empty()) request_->set("OutputType", Value::text(type));
}

// The type and the after-output program are both stored before windowChanged runs, so the window
// refreshes from finished values. Without a request nothing happens, not even that call.
void FormatListLogic::changeSteps() {
  if (!request_) return;
  storeType();
  // 4: the box stores or clears only the view text; any other after-output program stays.
  const std::string after = request_->text("RunAfterOutput");
  if (viewTicked && trimmed(after).empty())
    request_->set("RunAfterOutput", Value::memo(std::string(shell::kViewOutputAction)));
  else if (!viewTicked && shell::isViewOutputAction(after))
    request_->set("RunAfterOutput", Value::memo(""));
  // 5
  if (windowChanged) windowChanged();
}

}  // namespace workbench
