#pragma once
// What the data item dialog ("Create New Data Item" / "Edit Data Item Details") does, without its widget:
// the state of every control, loading an item of the dictionary, the derivations from the typed name and
// expression, the checks of OK in their order, what OK writes into the dictionary item and onto the
// request's column, and the fonts. The dialogs and programs it opens (duplicate items, the expression
// editors, the font dialog, the administrator program) are replaceable functions, so the logic runs
// without a screen. Qt-free.
//
// The dictionary is the application object's DataItems. Typed names and expressions reach every look-up
// as values (compared in code after a fixed query), and a typed expression is compiled as a pure
// expression before it is accepted, so no text can run anything with an effect.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/value/value.h"
#include "workbench/itemfont.h"
#include "workbench/summarymap.h"

namespace model {
class odataitem;
class orequest;
class vodataitems;
}  // namespace model

namespace workbench {

class PanelHost;

enum class ItemAlign { Left, Center, Right };
// "Right" and "Center" (by their beginning) for right and centre, left for anything else; and back.
ItemAlign itemAlignOf(const std::string& stored);
const char* itemAlignWord(ItemAlign align);

// The controls a step can send the focus to.
enum class ItemControl { None, Name, Expression, Width, Group, Sample };

// What an expression editor handed back.
struct EditedExpression {
  bool confirmed = false;  // false: the user cancelled, nothing changes
  std::string expression;
  std::string type;  // the result type the editor chose ("Character", "Numeric", ...); empty for none
  // The field the user confirmed in the expression editor (its return object); empty alias for none.
  std::string alias, file, sample, fieldType;
  double length = 0;
};

// The field name a new item gets from its name: blanks (and with `strict` also / + ( " ' ) * -) removed,
// upper case, at most 15 characters.
std::string fieldNameFromItemName(const std::string& name, bool strict);
// The field name generated for an item whose expression was never typed: "_", the first 7 characters of
// the name without blanks and the last 5 characters of a unique name (at most 13 in all).
std::string generatedFieldName(const std::string& name, const std::string& unique);
// The alias an expression names: the text before its first ".", starting after the last "(" before
// that "." (from the beginning without one); empty when the expression has no ".".
std::string aliasOfExpression(const std::string& expression);
// A field name that no item of `taken` (trimmed, any case) has: the name itself, or with a number at its
// end, shortened so that the whole stays within 15 characters.
std::string uniqueFieldName(const std::string& name, const std::vector<std::string>& taken);

// What both item dialogs ask and say of the dictionary: the item of that very name (trimmed, any case) in
// the application's dictionary, or nullptr; "Zero Width Not Recommended" (true for Yes); and the text of a
// code with which the dictionary refused to store an item.
rt::ObjectRef dictionaryItem(const rt::ObjectRef& app, const std::string& name);
bool zeroWidthAccepted();
void reportNotStored(int code);

class ItemEditLogic {
 public:
  ItemEditLogic();

  // ---- the dialog's state ---------------------------------------------------------------------------
  PanelHost* oForm = nullptr;                     // the calling window
  std::shared_ptr<model::orequest> oRequest;      // the request that window edits
  rt::ObjectRef oVX;                              // the application object
  rt::ObjectRef freshItem;                        // the new item the caller asked the dictionary for
  std::string DataItem;
  bool lAdding = false;
  std::string cDataType = "Character";
  bool lExpChanged = false;
  std::string cOldExpression;
  bool lDefaultFont = true;

  // ---- the controls ---------------------------------------------------------------------------------
  std::string caption;
  std::string txtName, txtDesc, txtExpression, txtHdr1, txtHdr2, txtPrefix, txtPicture, txtSample;
  int txtWidth = 10;
  std::optional<SummaryEntry> cboSummary = SummaryEntry::None;  // nothing: no entry selected
  bool summaryEnabled = true;
  std::string cboFilter = "Yes";  // "Yes", "No", "Only"
  ItemAlign optAlign = ItemAlign::Left, optHeaderAlign = ItemAlign::Left;
  std::string cboType;  // "Character", "Number", "Logical", "Memo", "Date"; empty for no choice
  bool typeEnabled = false;
  bool nameEnabled = false;
  // "Choose Item Group...", "(ungrouped)", then the dictionary's groups; txtGroup is the chosen entry,
  // empty while none is chosen (the list then reads "Select item group").
  std::vector<std::string> groupList;
  std::string txtGroup;
  bool editFullVisible = false;
  // The hidden values: the dictionary's aliases, the item's alias, field name and file.
  std::vector<std::string> aliasList;
  std::string txtAlias, txtField, txtFile;
  // The font sample: its caption and the font it is drawn in.
  std::string fontCaption = "Default";
  WorkingFont sampleFont;
  bool closed = false;

  static constexpr const char* kChooseGroup = "Choose Item Group...";
  static constexpr const char* kUngrouped = "(ungrouped)";
  static constexpr const char* kNoGroupText = "Select item group";

  // ---- the steps ------------------------------------------------------------------------------------
  // Opening: the title, the Type list, then Requery. False when the dialog is not to be made.
  bool create(const std::string& name, const rt::ObjectRef& app, bool adding);
  // Loads the dialog for an item; false (after saying so) when an item to edit is not in the dictionary.
  bool Requery(const std::string& name, const rt::ObjectRef& app);
  void Requery(const std::string& name) { Requery(name, oVX); }

  void leaveName();
  // The expression box's text changed by typing.
  void typeExpression(const std::string& text);
  // F2 in the expression box, with the box's text before the key.
  void pressF2(const std::string& before);
  // The Edit button; answers where the focus goes.
  ItemControl pressEdit();
  // Leaving the expression box; false when the focus stays in it.
  bool leaveExpression();
  void chooseType(const std::string& word);
  void leavePicture();
  // A typed width: kept when it is a whole number of zero or more, else the previous width stays.
  bool typeWidth(const std::string& text);
  void DisplayFont(const rt::ObjectRef& item);
  void GetFont();
  void CopyExistingItem(const rt::ObjectRef& item);
  // OK: None when the dialog closed, else the control that takes the focus (the dialog stays open).
  ItemControl cmdApply();
  void UpdateCurrentRequest();
  // "Edit Full Definition...": the administrator program on the item, then the dialog loaded again.
  void editFull();
  // Cancel, Esc or the close box (which also clears the preview's highlight).
  void cancel(bool closeBox);

  // Whether the request's data items are closed to the user: OK then writes the dictionary only.
  bool requestReadOnly() const;
  // What the group list shows.
  std::string groupText() const { return txtGroup.empty() ? kNoGroupText : txtGroup; }

  // ---- what the dialog opens (replaceable) -----------------------------------------------------------
  // The duplicate item dialog: nothing when it found no duplicate, else its answer.
  std::function<std::optional<std::string>(const rt::ObjectRef& app, const std::string& name,
                                           const std::string& expression, const std::string& kind)>
      dupItem;
  // The check of an expression over the data: empty text, or the error.
  std::function<std::string(const std::string& expression, const std::string& alias, const std::string& file)>
      checkExpression;
  // The expression editor of the native engine (title, expected type letter or empty).
  std::function<EditedExpression(const std::string& expression, const std::string& title, const std::string& type)>
      expressionEditor;
  // The zoom editor of other engines: the edited text, nothing when cancelled.
  std::function<std::optional<std::string>(const std::string& expression, const std::string& title)> zoomEditor;
  // Whether the program's own table engine serves the data (the expression editor) or a server does.
  std::function<bool()> nativeEngine;
  // The font dialog: name (or "Default"), size, style letters, colour (-1: no colour choice).
  std::function<std::string(const std::string& name, double size, const std::string& styles, double color)>
      fontDialog;
  std::function<bool()> adminAvailable;
  std::function<bool(const std::vector<rt::Value>& arguments)> runAdmin;
  // A unique name (the last 5 characters go into a generated field name).
  std::function<std::string()> uniqueName;

 private:
  std::shared_ptr<model::vodataitems> dictionary() const;
  rt::ObjectRef findItem(const std::string& name) const;
  void fillLists();
  void loadFrom(const rt::ObjectRef& item);
  void deriveFromExpression(bool strict);
  void editWith(const std::string& before);
  ItemControl checks();
  bool storeNew();
  void writeOnto(const std::shared_ptr<model::odataitem>& item);
  void addToRequest();
  void finish();
  std::vector<std::string> takenFieldNames() const;

  bool newStored_ = false;  // a new item is in the dictionary, but OK has not finished yet
};

// Where the dialog opens beside the control it was called from. Rectangles are in screen pixels; the
// screen rectangle is the room a window may take on the caller's screen.
struct PlaceRect {
  int x = 0, y = 0, width = 0, height = 0;
};
struct PlacePoint {
  int x = 0, y = 0;
  bool operator==(const PlacePoint&) const = default;
};
enum class CallerKind { PreviewLabel, Band, Control };

// Above and slightly to the left of a preview label, to the right of a band, to the right of and below
// any other control; a position that would run off the screen is pulled back inside it.
PlacePoint placeBesideCaller(const PlaceRect& caller, CallerKind kind, int dialogWidth, int dialogHeight,
                             const PlaceRect& screen);
// `wanted` for a window of the given size, pulled back inside `screen`.
PlacePoint pulledOnScreen(PlacePoint wanted, int dialogWidth, int dialogHeight, const PlaceRect& screen);

}  // namespace workbench
