#pragma once
// The Output tab without its window: the list of output types for a request type, the type a stored
// output type shows, the option panel of a type, the picture of a row, the arrangement of the three
// frames, and the steps of loading the tab and of a type change (OutputTabLogic).
//
// A stored type whose meaning the shown panel would lose (a mail merge, an array, "Other", a site's own
// type) is kept as it stands when the tab is loaded: the list shows the row of its type and the request
// keeps its type and destination until the user picks a row or changes a control. The settled forms
// the panels are meant to give at the first load ("Label" as "Labels", "XML" as "XML-No Stylesheet")
// are stored. Under another user's output lock nothing the tab does writes the request. A failure
// inside an option panel is told once through the error handler; the operation goes on with its next
// step, and a type from a GetOutputType that failed is not stored. Qt-free; cntoutputoptions shows it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"
#include "workbench/editorrules.h"
#include "workbench/optionpanels.h"

namespace model {
class orequest;
}

namespace workbench {

class PanelHost;

// A row of the type list: the caption (translated before it is shown), the value and its picture
// ("" for none).
struct OutputTypeRow {
  std::string caption;
  std::string value;
  std::string picture;
};

// The rows for a request type: one for a label or form-fill request, else the thirteen rows, "Chart"
// only with a generic graph program set and "Data File-Other" only with the set's ShowCustomOutput.
std::vector<OutputTypeRow> outputTypeRows(std::string_view requestType, bool genericGraph, bool customOutput);
// The picture of a type value: the first rule the value begins with; "" for none.
std::string GetOutPicture(std::string_view value);
// The type value shown for a stored output type.
std::string GetType(std::string_view outputType);
// The option panel's key of a type value ("Report", "Text", ...); "" for a value without a panel.
std::string outputPanelKey(std::string_view value);
// The class made for a key: "cntOpt" + key + "_rdf".
std::string outputPanelClass(std::string_view key);
// Whether the opening load may store what the panel settled on: the stored type itself, or one of the
// settled forms of an older type.
bool keepsMeaning(std::string_view stored, std::string_view settled);

// The three frames and the panels in them, in the tab's pixels.
struct OutputArrangement {
  bool stacked = false;
  WindowRect options, sendTo, layout;
  WindowRect optionsPanel, sendToPanel, layoutPanel;
};
// The width the tab reserves for a side panel while it is missing.
inline constexpr int kSendToMissingWidth = 346;
inline constexpr int kLayoutMissingWidth = 296;
// The frames for a tab of this size. `options` gives the options frame's left and top; the layout frame
// starts at `layoutLeft`; the side frames are 2 pixels taller than the send-to panel.
OutputArrangement arrangeOutputTab(int width, int height, int optionsLeft, int optionsTop, int layoutLeft,
                                   int sendToMaxWidth, int layoutMaxWidth, int sendToPanelHeight);
// A panel in its frame: 2 pixels in from the left and right, 1 from the top and bottom.
WindowRect panelInFrame(const WindowRect& frame);

// What the tab's logic asks of its window.
class OutputTabView {
 public:
  virtual ~OutputTabView() = default;
  virtual void showTypeRows(const std::vector<OutputTypeRow>& rows) = 0;
  // Shows a row of the list as selected; -1 for none.
  virtual void selectTypeRow(int row) = 0;
  // Replaces the option panel by a new one of the class, named grdOpts and shown; a class that is not
  // there gives the protocol's base panel with the key's file extension. Never nullptr.
  virtual OptionPanel* replaceOptionPanel(const std::string& className, const std::string& key) = 0;
  virtual void removeOptionPanel() = 0;
  virtual OptionPanel* optionPanel() = 0;
  // The send-to and layout panels: whether they are there, adding them by class, requerying them.
  virtual bool hasSendTo() const = 0;
  virtual bool hasLayout() const = 0;
  virtual void addSendTo(const std::string& className) = 0;
  virtual void addLayout(const std::string& className) = 0;
  virtual void requerySendTo(const rt::ObjectRef& request) = 0;
  virtual void requeryLayout(const rt::ObjectRef& request) = 0;
  virtual void arrange() = 0;
  // Every control of the tab and its panels read-only, or usable again.
  virtual void setReadOnly(bool locked) = 0;
};

class OutputTabLogic {
 public:
  explicit OutputTabLogic(OutputTabView& view) : view_(view) {}

  void setHost(PanelHost* host) { host_ = host; }
  PanelHost* host() const { return host_; }

  // Loads the tab from a request; nothing without one.
  void Requery(std::shared_ptr<model::orequest> request);
  // The list is filled the first time, and the send-to and layout panels are added when missing.
  void AddObjects();
  void FillTypeList();
  // The user picked a row of the type list.
  void pick(int row);
  // Replaces the option panel by one of the key's class.
  void AddOutputContainer(const std::string& key);
  // The option panel settles the output type and destination; then the side panels follow. After a
  // type the user chose, a file named for the File destination takes the new type's extension.
  void UpdateOutput(bool followExtension = false);

  std::shared_ptr<model::orequest> oRequest() const { return request_; }
  const std::vector<OutputTypeRow>& rows() const { return rows_; }
  // The value of the type shown, and its row (-1 when no row carries it).
  const std::string& shown() const { return shown_; }
  int shownRow() const;
  std::string cOldType;
  bool locked() const { return locked_; }

 private:
  // The type change: by the user's pick, or as the load runs it.
  void typeChange(bool byUser);
  // The send-to and layout panels follow the request.
  void requerySides();
  // The output file of the File destination with the option panel's extension (a folder and a name the
  // user gave stay), so that an Excel file is not written under the name of the PDF it was before.
  void followFileExtension();
  // A panel's own change: the window's ShowChanges, except while the tab itself is loading.
  void panelChanged();
  // Runs one step of a panel; a failure is told once and the next step runs. False when it failed.
  template <class Step>
  bool guarded(const char* what, Step step);

  OutputTabView& view_;
  PanelHost* host_ = nullptr;
  std::shared_ptr<model::orequest> request_;
  std::vector<OutputTypeRow> rows_;
  std::string shown_;
  bool locked_ = false;
  bool loading_ = false;
};

}  // namespace workbench
