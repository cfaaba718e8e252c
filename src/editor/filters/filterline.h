#pragma once
// The in-place filter-line editor of the workbench's Filters tab, without its widgets: the state of the
// one line being edited and every step that opens, changes, saves or discards it. The panel
// (filterlinewindow.h) shows this state and hands the user's actions to it; tests drive it directly.
//
// A line is a record line of the request's `Filters` or a group line of its `GroupFilters`; choosing an
// item with a calculation makes the line a group line, and the save moves it to the end of the other
// collection. The editor reaches the tab that holds it only through FilterLineHost.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace shell {
class ValueSource;
}

namespace model {
class orequest;
}

namespace editor {

// What the editor asks of the tab and the form that hold it.
class FilterLineHost {
 public:
  virtual ~FilterLineHost() = default;
  // Closes the editor; the tab rebuilds its condition list and hides the editor.
  virtual void Hide() = 0;
  // Redraws the design preview.
  virtual void ShowChanges() = 0;
  // Clears the form's flag that a filter line is open.
  virtual void clearInFilter() = 0;
  // The tab's heading of the value column, when it has one (`lblValues`).
  virtual bool hasValueHeading() const { return false; }
  virtual void setValueHeading(const std::string&) {}
  // The zoom editor "Filter Values" on the value box's text (in upper case with `upper`, without the
  // expression builder): the text it leaves, or nothing when no editor can be shown.
  virtual std::optional<std::string> zoomValue(const std::string&, bool) { return std::nullopt; }
  // The Data Item Values list of `values` titled `title`: the value picked, empty when none.
  virtual std::string selectValue(const std::string&, const std::shared_ptr<shell::ValueSource>&) { return {}; }
};

struct LookupSettings;
// How the pick list reads an item's distinct values: editor::openLookupValues unless replaced. Answers the
// reader it replaced.
using PickListReader = std::function<std::shared_ptr<shell::ValueSource>(const LookupSettings&, int connection,
                                                                         std::string& reason)>;
PickListReader setPickListReader(PickListReader reader);

// One entry of the item list.
struct FilterItemEntry {
  std::string text;
  std::string calculation;
  std::string name;  // the underlying data item's name; a heading's group name
  bool separator = false;
  bool heading = false;
};

// Where the panel's controls go for a width (all in pixels).
struct FilterLineLayout {
  int valueWidth, runtimeWidth, buttonWidth;
  int optionsLeft, askLeft, runtimeLeft, acceptLeft, cancelLeft;
};
// `width` the editor's, `valueLeft` the left edge of the value box, and the widths of the value-options
// button and the Ask box.
FilterLineLayout filterLineLayout(int width, int valueLeft, int optionsWidth, int askWidth);

inline constexpr const char* kChooseItem = "Choose Item";
inline constexpr const char* kSelectAnotherItem = "Select another item";
inline constexpr const char* kOtherDataItems = "Other Data Items";
inline constexpr const char* kItemCount = "Item Count";
inline constexpr const char* kValueRequired = "Value Required";
inline constexpr const char* kValueOptional = "Value Optional";
inline constexpr const char* kAnyPart = "Any part of this condition";
inline constexpr const char* kSummaryItemAdded = "Summary Filter Item Added";
inline constexpr const char* kExpressionInFilter = "Expression In Filter";
inline constexpr const char* kValueOnly = "Value Only";
inline constexpr const char* kEmptyOption = "Empty";
inline constexpr const char* kBuildExpression = "Build Expression";
inline constexpr const char* kAnotherDataItem = "Another Data Item";
inline constexpr const char* kChooseFromList = "Choose from List...";
inline constexpr const char* kDynamic = "Dynamic";
inline constexpr const char* kZoomValue = "Zoom...";
inline constexpr const char* kChooseFromBoxList = "Choose from list...";
inline constexpr const char* kConfigurationError = "Data item configuration error";
inline constexpr const char* kRetrievingData = "Retrieving data...";
inline constexpr const char* kPickListCursor = "brwList";
inline constexpr const char* kChooseOtherItem = "Choose the other data item";
inline constexpr const char* kMissingDataItem = "Can't find Data Item  %C1%  in";

class FilterLineEdit {
 public:
  explicit FilterLineEdit(FilterLineHost* host = nullptr) : host_(host) {}
  void setHost(FilterLineHost* host) { host_ = host; }

  // ---- the editor's state ----
  std::shared_ptr<model::orequest> oRequest;
  int nRow = -1;
  bool GroupFilter = false, lGrouped = false, lAdding = false;
  std::string DataItemCaption, DataItemName;
  rt::ObjectRef DataItem;
  std::string DataItemType = "C", Calculation, Is = "Is", Relationship, Value, FilterType;
  bool Runtime = false, Required = false;
  std::string Modify = "Val";
  bool Logical = false, Updated = false;
  int NumDataItems = 0;
  std::vector<std::string> aUsed;
  std::string WhenProc, ValidProc;
  bool lUseCaptions = true;
  std::string SampleValues, cConfirm;
  // The value box shows the sample text rather than a value the user typed.
  bool showingSample = false;
  // A pick list of the item's values is offered; the zoom editor or a pick list is open.
  bool vxselectvalues = false, lNoValid = false;

  // ---- what the member controls show ----
  struct Controls {
    std::vector<FilterItemEntry> items;
    int item = -1;  // the selected entry; -1 none
    std::string isCaption = "Is";
    std::vector<std::string> relationships;
    int relationship = -1;
    std::string valueText;
    bool valueVisible = true, valueReadOnly = false;
    int valueMaxLength = 254;
    std::string valueMask, valueFormat;  // the value box's input mask and format
    std::string valueTooltip;
    std::vector<std::string> otherItems;
    int otherItem = -1;
    bool otherVisible = false;
    bool ask = false, askEnabled = true;
    std::vector<std::string> runtimeEntries;
    int runtimeEntry = -1;
    bool runtimeVisible = false;
    bool readOnly = false;  // a locked line: nothing but the discard button is enabled
    bool dropDownAgain = false;  // the item list opens again after a heading was chosen
  };
  const Controls& controls() const { return c_; }

  // ---- the operations of the editor ----
  void Init();
  // Takes the request and rebuilds the lists; nothing without one.
  void Requery(std::shared_ptr<model::orequest> request);
  // Opens the line of a row (or, while a line is open, shows it again); false when nothing opened.
  bool ShowRow(int row);
  bool LoadItem(const std::string& item, const std::string& calculation);
  void ShowReqItems();
  void ShowRelatedItems();
  void ShowGroupItems(const std::string& expand);
  void LoadOtherItems();
  // True when the line was written.
  bool SaveFilter();
  void CancelFilter();
  void Destroy();

  // ---- the user's actions ----
  void chooseItem(int entry);
  void pressIs();
  void chooseRelationship(int entry);
  void setAsk(bool on, bool byUser = true);
  void chooseRuntime(int entry);
  // The value box is entered: the status line shows its tooltip and the sample text it shows goes. The
  // item's entry condition decides whether the box may be entered (false: the focus moves on); one that
  // begins with "WHENSAMP" opens the pick list instead.
  bool enterValue();
  // The value box is left with this text; nothing happens while the zoom editor or a pick list is open.
  void leaveValue(const std::string& text);
  // The value box's shortcut menu: "Zoom..." and, when a pick list is offered, "Choose from list...".
  std::vector<std::string> valueBoxMenu() const;
  void chooseValueBoxMenu(const std::string& entry);
  // The zoom editor on the box's text; its result replaces the text.
  void ZoomValue();
  void chooseOtherItem(int entry);
  void accept();

  // ---- value entry ----
  // The input mask of a date ("D") or date-time ("T") under the current date setting.
  std::string GetMask(char type) const;
  // The sample text for the line, also kept in SampleValues.
  std::string FillBlankValues();
  // The value check of the accept step: rewrites the value box and Value; false keeps the editor open.
  bool HandleCommas(const std::string& text);
  // A value as text: conversion "PICT" (by the picture, or the item's own) or "NONE".
  std::string tochar(const rt::Value& value, const std::string& conversion, const std::string& picture) const;
  // A picture that begins with "&" names an expression giving the picture.
  std::string EvalMacro(const std::string& text) const;
  // Runs the item's validation expression on one value; the value is what the expression left.
  bool ValidateValue(rt::Value& value);
  // The pick list of the item's values (F2, the shortcut menus): fills the value box from the In the List
  // picker or the Data Item Values list. Answers why the values could not be read; empty otherwise.
  std::string BrowseData();

  // The value-options menu: its entries, the one marked for the line's kind, and a choice ("" when it closes
  // without one).
  std::vector<std::string> valueOptions() const;
  std::string markedValueOption() const;
  void chooseValueOption(const std::string& entry);

  // Whether the open line may not be changed by this user.
  bool readOnly() const { return c_.readOnly; }

 private:
  bool readLine(int row);
  void showLine();
  void buildItems(const std::string& expand);
  void addEntry(const std::string& text, const std::string& calculation, const std::string& name);
  bool listed(const std::string& name) const;
  void ShowValueFields();
  void ShowValue();
  void prepareValueBox();
  void showSampleIfEmpty();
  void setRelationships(const std::string& commaList);
  void applyRelationship(int entry);
  void selectRelationship(const std::string& relationship);
  rt::ObjectRef findColumn(const std::string& item, const std::string& calculation) const;
  rt::ObjectRef dictionaryItem(const std::string& name) const;
  bool choosingNothing() const;
  void hide();

  FilterLineHost* host_;
  Controls c_;
  std::string expanded_;
};

}  // namespace editor
