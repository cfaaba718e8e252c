#pragma once
// The option panels of the Output tab without their windows: the protocol every panel follows
// (OptionPanel), what a panel stores for its key, and the lists of the data, XML and text panels with
// their rules: the row a stored type selects, the output type a row stores, the text samples and the
// "View file after output" box, which stores and clears only the one view text and leaves any other
// after-output program alone. Qt-free; the panels of cntoptlist.h show this state.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace model {
class orequest;
}

namespace workbench {

// An option panel as the Output tab calls it. The tab sets cOutput, cAlias, cOldSendTo and windowChanged;
// the send-to panel reads cFileExt to name a new output file.
class OptionPanel {
 public:
  virtual ~OptionPanel() = default;
  // Loads the panel from the request; a panel without controls only keeps the request.
  virtual void Requery(rt::ObjectRef request) = 0;
  // The output type to store for the value of the type row shown; it may set the request's SendTo.
  virtual std::string GetOutputType(const std::string& shown) = 0;
  // Under another user's output lock nothing in the panel can be changed.
  virtual void setReadOnly(bool locked) = 0;

  std::string cFileExt = "TXT";
  std::string cOutput = "Report";
  std::string cAlias;
  std::string cOldSendTo;
  // The window's ShowChanges after a change the user made in the panel.
  std::function<void()> windowChanged;
};

// What the panel of a key stores for the value shown: the value itself, with SendTo by the key (the
// report panel's cOldSendTo, "Screen" for the data browser, unchanged for labels and form fill, "File"
// for every file output).
std::string storedForKey(model::orequest& request, std::string_view key, const std::string& shown,
                         const std::string& oldSendTo);
// The default extension of the output file of a key's panel.
std::string fileExtOfKey(std::string_view key);

// A row of the data, XML or text panel's list.
struct FormatRow {
  std::string caption;
  std::string type;    // the output type it stores
  std::string ext;     // the extension of the output file
  std::string sample;  // the text panel's sample of the format
};

enum class FormatPanel { Data, Xml, Text };
const std::vector<FormatRow>& formatRows(FormatPanel panel);
// The row whose output type the stored type begins with; -1 for none.
int formatRowOf(FormatPanel panel, std::string_view storedType);

// The data, XML and text panels over a request.
class FormatListLogic {
 public:
  explicit FormatListLogic(FormatPanel kind) : kind_(kind) {}

  // Loads the list from the request: the row of the stored type (the first row when none matches),
  // and for the text panel the extension and the View box, then the text panel's change steps as a
  // user's choice would run them.
  void Requery(std::shared_ptr<model::orequest> request);
  // The user picks a row, or ticks or clears the View box.
  void select(int row);
  void setView(bool ticked);

  // The selected row's output type ("XML" and "ASCII-Std. Delimited" without a row); sets SendTo "File".
  std::string GetOutputType();
  const std::vector<FormatRow>& rows() const { return formatRows(kind_); }
  FormatPanel kind() const { return kind_; }
  // The selected row's sample; empty without a row.
  std::string sample() const;

  int selected = -1;
  std::string cFileExt;
  bool viewTicked = false;
  bool viewEnabled = true;
  // The window's ShowChanges at the end of a change.
  std::function<void()> windowChanged;

 private:
  void storeType();
  void changeSteps();

  FormatPanel kind_;
  std::shared_ptr<model::orequest> request_;
};

}  // namespace workbench
