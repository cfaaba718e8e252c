#pragma once
// The send-to panel without its window: where a request's output goes. The twelve destinations with
// their codes, the entry a stored destination selects, what a selection does to the file name, the
// printer and the e-mail controls, the file name's checks (a name of the reserved words warns; a folder,
// one of the installation's tables, a folder that does not exist or a control character is refused and
// not stored), the recipients' check, and the printer steps over the printer services. Qt-free; the
// panel cntoptsendto shows the state.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace model {
class orequest;
}

namespace workbench {

struct Destination {
  const char* caption;
  const char* code;     // stored in SendTo
  const char* picture;  // in BMPS
  const char* ext;      // the file extension it gives ("" for Screen, Printer and File)
};
inline constexpr size_t kDestinations = 12;
const std::array<Destination, kDestinations>& destinations();
enum DestinationEntry { kScreen = 0, kPrinter = 1, kFile = 2 };

// The entry a stored destination selects (the first code it begins with; "TIF" and "JPG" both select
// "TIFF Picture"); -1 for a code none begins.
int destinationOf(std::string_view sendTo);
// The entry an output type falls back on: File for a file output, else Screen.
int destinationOfType(std::string_view outputType);
// Whether a file name (without folder and extension, in capitals) is one of the reserved words or the
// beginning of one.
bool reservedFileName(std::string_view file, const std::vector<std::string>& reserved);
// A file name with its extension replaced (or added).
std::string withExtension(std::string_view file, std::string_view ext);

// What the panel shows.
struct SendToState {
  bool extended = true;  // all twelve destinations, not only Screen and Printer
  int selected = -1;
  bool destinationsEnabled = true;
  bool printerVisible = true, printerEnabled = true;
  bool fileVisible = true, nameVisible = true;
  bool emailEnabled = true, emailTicked = false;
  bool burst = false;  // the recipients come from a data item
  std::string fileBox, recipients, printer;
};

class SendToLogic {
 public:
  // The extension of the option panel's output file ("" without a panel); the window's ShowChanges;
  // the form set's Requery of every tab.
  std::function<std::string()> optionExt;
  std::function<void(bool titleOnly)> showChanges;
  std::function<void()> requeryAll;

  void Requery(std::shared_ptr<model::orequest> request);
  std::shared_ptr<model::orequest> request() const { return request_; }
  const SendToState& state() const { return state_; }
  // The entries of the destination list as it stands.
  size_t entryCount() const { return state_.extended ? kDestinations : 2; }

  // The user picks an entry.
  void choose(int entry);
  // The user leaves the file name box: false (after the message that says why, the box back to the
  // stored name) when the name is refused.
  bool fileLeft(const std::string& text);
  // "Browse...": the save-file dialog through the host.
  void browse();
  // The user leaves the recipient box: false (after the message) when the list is refused.
  bool recipientsLeft(const std::string& text);
  // The user ticks or clears "Email To".
  void setEmail(bool ticked);

  // The printer list: every installed printer as its name, " on " and its port.
  static std::vector<std::string> printerEntries();
  // The user picks a printer.
  void printerChosen(const std::string& entry);
  // "Setup...": the print options window over the current request values.
  void setup();

  // Under another user's output lock the panel changes nothing.
  bool locked() const { return locked_; }

 private:
  // Applies the selected entry (by the user or by the panel).
  void apply();
  // SendTo, OutputFile and the redraw after the user's choice.
  void UpdateRequest();
  std::string extension() const;
  void redraw(bool titleOnly = false);

  std::shared_ptr<model::orequest> request_;
  SendToState state_;
  bool locked_ = false;
};

}  // namespace workbench
