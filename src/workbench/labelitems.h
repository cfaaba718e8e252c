#pragma once
// The label items panel without its widgets: a label request's entries (data items, punctuation, spaces
// and free texts) on numbered label lines, the items that can still be added, the item groups, the label
// formats and the indent, and every user action on them. The entries are the request's columns in order,
// each on the line its `Line` holds; the columns stay ordered by line. The panel reaches the window that
// holds it through PanelHost. List rows are counted from 0; -1 is no row.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/orequest.h"
#include "workbench/panelhost.h"

namespace model {
class crqstitem;
}

namespace workbench {

// The Data Items page of the workbench's tab frame.
inline constexpr int kDataItemsPage = 2;

inline constexpr const char* kHiddenEntrySuffix = " (hidden)";
inline constexpr const char* kNoDescription = "Select an item to view its description";
inline constexpr const char* kTextPrompt = "Text to add to label";
inline constexpr const char* kLabelItemsLockedText = "The request's owner has locked its data items";

// A row of the label list: an entry, or the separator that stands between two lines.
struct LabelEntry {
  std::string text;   // the caption, with " (hidden)" for a hidden column; empty for a separator
  int line = 0;       // 0 for a separator
  size_t column = 0;  // the column the entry stands for (from 1); 0 for a separator
  bool separator() const { return column == 0; }
  // The line number as the list's second column shows it: right-aligned in three.
  std::string lineText() const;
};

// A row of the available list: a data item and its report width, right-aligned in three.
struct AvailableEntry {
  std::string name;
  std::string width;
};

// An entry of a shortcut menu; a separator has no caption. The caption marks its access key with "&".
struct LabelMenuEntry {
  enum class Action { None, Remove, EditText, EditDataItem, ChangeAppearance, HideShow, Add };
  std::string caption;
  Action action = Action::None;
  bool bold = false;
  bool enabled = true;
};

// The names of a request's columns as the administrator program reads them: fld_key and its count
// fld_cnt (one empty name without a request or columns).
void publishColumnNames(const model::orequest* request);
// Whether the item panels show their group list: unless the preference value pf_lshowgroup is false.
bool itemGroupsShown();

class LabelItemsLogic {
 public:
  explicit LabelItemsLogic(PanelHost* host = nullptr) : host_(host) {}
  virtual ~LabelItemsLogic() = default;
  void setHost(PanelHost* host) { host_ = host; }
  PanelHost* host() const { return host_; }
  const std::shared_ptr<model::orequest>& request() const { return request_; }

  // ---- the panel's properties
  int nGroupLength = 10;
  std::string cKey;
  bool lInDrag = false;
  std::vector<std::string> aUsed;

  // ---- what the lists show
  std::vector<std::string> formats;  // "name -- n across"
  int format = -1;
  std::vector<std::string> groups;  // "All Item Groups", then the item groups
  int group = -1;
  std::vector<LabelEntry> entries;
  int selected = -1;  // the label list's current row
  std::vector<int> entriesSelected;  // the label list's selected rows; none: the current row alone
  std::vector<AvailableEntry> available;
  std::vector<int> availableSelected;  // the available list's selected rows, in list order
  std::string description = kNoDescription;
  int indent = 0;

  // Refills every list from the request (kept when given).
  void Requery(std::shared_ptr<model::orequest> request = nullptr);
  void PopulateLabelList();
  void PopulateSelectedList();
  void PopulateGroupList();
  void PopulateAvailableList();

  // ---- selecting
  void selectEntry(int row);
  // The available list's selection; the last row given has the focus and shows its description.
  void selectAvailable(std::vector<int> rows);
  // The Hide button: "Hide" or "Show" for the selected entry, with its access key; enabled only for an
  // entry that stands for a data item on a request that is not locked.
  std::string hideCaption() const;
  bool hideEnabled() const;

  // ---- the rights and what the panel shows
  // The request's owner locked its data items against the logged-on user.
  bool locked() const;
  bool dataItemAccess() const;
  bool hideAllowed() const;
  bool showDescription() const;
  bool showGroupList() const;
  bool showEditDefinition() const;

  // ---- the user's actions; each answers whether the request changed
  // Adds the selected available items (no text) or one text entry.
  bool AddItem(const std::optional<std::string>& text = std::nullopt);
  // "Text...": asks for the text, then adds it.
  bool addTypedText();
  // Removes the entry of a row; the selected row when none is given.
  bool RemoveItem(int row = -1);
  // A row the mover bars or Ctrl+Up and Ctrl+Down moved from one place to another (its place afterwards).
  bool canMove(int from, int to) const;
  bool moveEntry(int from, int to);
  bool NewLine();
  // Hides or shows each selected entry that stands for a data item: each one's column turns over.
  virtual bool HideShow();
  // Edit Text on a row's text entry.
  bool EditLabelText(int row);
  void chooseFormat(int index);
  void setIndent(int value);
  void chooseGroup(int index);

  // The shortcut menus of a row of the label list and of the available list.
  std::vector<LabelMenuEntry> labelMenu(int row) const;
  std::vector<LabelMenuEntry> availableMenu(int row) const;

  // A data item made with Create joins the label's last line: the panel remembers the item and, when it
  // arrives as the last column, gives that column the line the label's last entry had.
  void expectCreated(rt::ObjectRef item);
  // The names of the request's columns for the administrator program (fld_key and fld_cnt).
  void publishColumns() const;

  // Whether the entry of a row stands for a data item (not for a text).
  bool isDataItem(int row) const;
  // The entry's text without " (hidden)".
  static std::string entryName(const std::string& text);
  // A text that a label can hold: not empty and without a double quote.
  static bool validText(const std::string& text);

 protected:
  // Redraws the preview and re-queries every tab (this panel among them).
  void requeryWindow();
  std::shared_ptr<model::crqstitem> columnOf(int row) const;
  int lastLine() const;
  void describe(const std::string& name);

 private:
  void adoptCreated();
  PanelHost* host_;
  std::shared_ptr<model::orequest> request_;
  rt::ObjectRef created_;
  int createdLine_ = 1;
};

}  // namespace workbench
