/*
 * Holds the state and rules of the dialog that changes how one column of a request looks. Requery
 * fills the controls from the column, with the dictionary item filling some gaps, and needs
 * oRequest set beforehand because rights, locks and the default font come from it. Edits change
 * only the controls and then compare them with the item to decide whether restoring is offered.
 * Apply writes the controls to the dictionary item if asked, then to the column, closes the dialog
 * and refreshes the calling window. Closing drops the column and item, so another Requery must
 * come before further use.
 */
#include "workbench/itemformat.h"

#include <algorithm>

#include "model/crqstitem.h"
#include "model/lineitems.h"
#include "model/odataitem.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "runtime/expr/chars.h"
#include "workbench/panelhost.h"
#include "workbench/reqprops.h"

namespace workbench {

namespace {

using model::beginsWith;
using model::textProperty;
using model::trimmedRight;
using rt::Value;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
Value t(const std::string& s) { return Value::text(s); }

// A null object and a property that cannot be read both count as false.
bool flagOf(const rt::ObjectRef& o, const char* property) {
  Value v;
  return o && o->getProperty(property, v) && model::isTrue(v);
}

// An alignment stored as one of the three words; nothing for anything else.
std::optional<ItemAlign> storedAlign(const std::string& stored) {
  // Only the exact words count here, unlike alignByBeginning, which also takes "Right" followed by
  // more text. An empty result lets callers leave the alignment out of the comparison.
  const std::string s = trimmed(stored);
  if (s == "Right") return ItemAlign::Right;
  if (s == "Center") return ItemAlign::Center;
  if (s == "Left") return ItemAlign::Left;
  return std::nullopt;
}

std::optional<ItemAlign> alignByBeginning(const std::string& stored) {
  const std::string s = trimmed(stored);
  if (beginsWith(s, "Right")) return ItemAlign::Right;
  if (beginsWith(s, "Center")) return ItemAlign::Center;
  if (beginsWith(s, "Left")) return ItemAlign::Left;
  return std::nullopt;
}

bool numericType(const std::string& type) {
  const std::string up = rt::chars::upper(trimmed(type));
  return up == "NUMERIC" || up == "INTEGER" || up == "NUMBER";
}

// A whole number of digits only, within [low, high].
std::optional<int> wholeNumber(const std::string& text, int low, int high) {
  const std::string s = trimmed(text);
  // Signs, points and inner blanks are refused. Nine digits at most keep the value within int, so
  // stoi cannot overflow.
  if (s.empty() || s.size() > 9 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int n = std::stoi(s);
  if (n < low || n > high) return std::nullopt;
  return n;
}

}  // namespace

ItemFormatLogic::ItemFormatLogic() = default;

bool ItemFormatLogic::numeric() const { return column && numericType(column->text("FieldType")); }

// Returns false without a column, after column and oVX have already been replaced. The dictionary
// item may be null, and the code below allows for that.
bool ItemFormatLogic::Requery(const std::shared_ptr<model::crqstitem>& c, const rt::ObjectRef& app) {
  column = c;
  oVX = app;
  if (!column) return false;
  caption = "Change Appearance of Data Item " + trimmedRight(column->text("Caption"));
  item = dictionaryItem(app, column->text("DataItemName"));

  txtHdr1 = trimmedRight(column->text("Header1"));
  txtHdr2 = trimmedRight(column->text("Header2"));
  // A negative stored width loads as 0, and a line number below 1 loads as 1, which keeps both
  // within what typeWidth and typeLine accept at the low end.
  txtWidth = std::max(0, static_cast<int>(column->number("ReportWidth")));
  txtSample = trimmedRight(column->text("Sample"));
  txtLine = std::max(1, static_cast<int>(column->number("Line")));
  // The limit comes from the loaded width, and typeWidth leaves it as it is. A limit of 0 means
  // typeSample does not cut the text.
  sampleLimit = static_cast<size_t>(txtWidth);
  chkShow = !column->flag("Hidden");
  chkLine2 = column->flag("Line2");
  const std::string position = trimmed(column->text("HeaderPosition"));
  // A column that stores no header position counts as having its header above.
  chkHeaderAbove = position.empty() || position == "Above";
  chkUpdateDictionary = false;

  summaryEnabled = numeric();
  // A column that is not numeric has no summary entry selected at all, which differs from having
  // SummaryEntry::None selected.
  cboSummary = summaryEnabled ? entryOfColumn(column->number("CustomCalculation"), column->text("Subtotal"),
                                              model::numberProperty(item, "SummaryCalculation"))
                              : std::nullopt;
  // The column's own header alignment wins, then the item's, then left.
  if (std::optional<ItemAlign> a = alignByBeginning(column->text("HeaderJustification")))
    optHeaderAlign = *a;
  else
    optHeaderAlign = item ? itemAlignOf(textProperty(item, "HeaderJustification")) : ItemAlign::Left;
  optAlign = itemAlignOf(column->text("Justification"));

  // What the rights allow, the user's override included; a column with a calculation of its own, or
  // without a dictionary item, has nothing to give the dictionary.
  updateVisible = oRequest && rightInForce(*oRequest, "AccessDataItems") && trimmed(column->text("Calculation")).empty() &&
                  item != nullptr;
  // Without a request the show box is offered and applying is allowed, while updating the
  // dictionary is not offered.
  showVisible = !oRequest || rightInForce(*oRequest, "AllowHide");
  applyEnabled = !(oRequest && model::partLocked(*oRequest, "LockDataItems"));

  const std::string own = trimmed(column->text("FontName"));
  // Starting from a fresh font keeps values of an earlier load from surviving in a column without
  // a font.
  font = WorkingFont{};
  if (!own.empty()) {
    fontKind = FontLine::Own;
    const double size = column->number("FontSize");
    font.name = own;
    font.size = size > 0 ? size : 8;
    font.setLetters(column->text("FontStyle"));
    font.color = static_cast<int>(column->number("FontColor"));
    // Gives a line such as "Arial, 8,B,0" for bold Arial of size 8 in colour 0.
    fontLine = own + ", " + sizeText(font.size) + "," + font.letters() + "," + std::to_string(font.color);
  } else {
    // The line describes the style's font, but the working font stays at its Arial 8 defaults.
    // differs() relies on this when the item has no font either.
    fontKind = FontLine::StyleDefault;
    fontLine = defaultFontDescription(oRequest.get());
  }
  // Comes last because it reads the controls loaded above.
  compare();
  return true;
}

bool ItemFormatLogic::differs() const {
  if (!item) return false;
  auto text = [&](const char* property) { return trimmedRight(textProperty(item, property)); };
  if (trimmedRight(txtHdr1) != text("Header1") || trimmedRight(txtHdr2) != text("Header2") ||
      trimmedRight(txtSample) != text("Sample"))
    return true;
  if (chkLine2 != flagOf(item, "Line2")) return true;
  if (txtWidth != static_cast<int>(model::numberProperty(item, "ReportWidth"))) return true;
  const std::string name = trimmed(textProperty(item, "FontName"));
  // An empty name stands for Arial, and a size of 0 or less for 8. These match the defaults of
  // WorkingFont, so a column and an item that both lack a font do not differ.
  if (font.name != (name.empty() ? "Arial" : name)) return true;
  const double size = model::numberProperty(item, "FontSize");
  if (font.size != (size > 0 ? size : 8)) return true;
  if (font.bold != flagOf(item, "FontBold") || font.underline != flagOf(item, "FontUnderline") ||
      font.strikeout != flagOf(item, "FontStrikeThru"))
    return true;
  // An item that stores none of the three words has no alignment to compare, so the chosen one
  // does not count as a difference.
  if (std::optional<ItemAlign> a = storedAlign(text("HeaderJustification")); a && *a != optHeaderAlign) return true;
  if (std::optional<ItemAlign> a = storedAlign(text("Justification")); a && *a != optAlign) return true;
  // The item's own field type decides here, whereas numeric() asks the column.
  if (numericType(text("FieldType")) &&
      cboSummary != entryOfItem(text("SubTotal"), model::numberProperty(item, "SummaryCalculation")))
    return true;
  return false;
}

void ItemFormatLogic::compare() { restoreEnabled = differs(); }

// Takes the item's values into the controls. The column itself is not written until Apply.
void ItemFormatLogic::restoreDefaults() {
  if (!item) return;
  auto text = [&](const char* property) { return trimmedRight(textProperty(item, property)); };
  txtHdr1 = text("Header1");
  txtHdr2 = text("Header2");
  txtSample = text("Sample");
  chkLine2 = flagOf(item, "Line2");
  txtWidth = std::max(0, static_cast<int>(model::numberProperty(item, "ReportWidth")));
  const std::string name = trimmed(textProperty(item, "FontName"));
  font.name = name.empty() ? "Arial" : name;
  const double size = model::numberProperty(item, "FontSize");
  font.size = size > 0 ? size : 8;
  font.bold = flagOf(item, "FontBold");
  font.underline = flagOf(item, "FontUnderline");
  font.strikeout = flagOf(item, "FontStrikeThru");
  // When the item stores no exact alignment word, the current choice stays.
  if (std::optional<ItemAlign> a = storedAlign(text("HeaderJustification"))) optHeaderAlign = *a;
  if (std::optional<ItemAlign> a = storedAlign(text("Justification"))) optAlign = *a;
  if (numericType(text("FieldType")))
    cboSummary = entryOfItem(text("SubTotal"), model::numberProperty(item, "SummaryCalculation"));
  else
    summaryEnabled = false;
  if (oForm) oForm->Requery(0);
  restoreEnabled = false;
}

void ItemFormatLogic::GetFont() {
  // Does nothing when no dialog function is set or the request's data items are locked.
  if (!fontDialog || !applyEnabled) return;
  // A colour of -1 tells the dialog to offer no colour choice.
  const double color = colourChoiceOffered(oRequest.get()) ? font.color : -1;
  // "Default" is passed only after an earlier Default answer. A line that describes the style's
  // font still passes the name of the working font.
  const FontAnswer answer =
      parseFontAnswer(fontDialog(fontLine == "Default" ? std::string("Default") : font.name, font.size, font.letters(), color));
  switch (answer.kind) {
    case FontAnswer::Kind::Cancel: return;
    case FontAnswer::Kind::Default:
      fontKind = FontLine::Default;
      fontLine = "Default";
      // Back to Arial 8, so the comparison treats the column as having no font of its own.
      // writeColumn goes by fontKind and stores an empty name.
      font = WorkingFont{};
      break;
    case FontAnswer::Kind::Font:
      fontKind = FontLine::Own;
      fontLine = answer.text;
      font = answer.font;
      break;
  }
  compare();
}

bool ItemFormatLogic::typeWidth(const std::string& text) {
  // Takes 0 to 999. For "1000" or "-5" the previous width stays and the answer is false.
  std::optional<int> n = wholeNumber(text, 0, 999);
  if (!n) return false;
  txtWidth = *n;
  compare();
  return true;
}

bool ItemFormatLogic::typeLine(const std::string& text) {
  std::optional<int> n = wholeNumber(text, 1, 9);
  if (!n) return false;
  txtLine = *n;
  compare();
  return true;
}

void ItemFormatLogic::typeSample(const std::string& text) {
  // With a limit of 5, "ABCDEFG" becomes "ABCDE".
  txtSample = sampleLimit > 0 ? std::string(rt::chars::slice(text, 0, sampleLimit)) : text;
  compare();
}

// Stores the texts, alignments, width and summary in the dictionary item. Line and font choices
// are written to the column only. An item that is not an odataitem is left alone without a
// message.
void ItemFormatLogic::updateDictionary(const SummaryRow& row) {
  auto stored = std::dynamic_pointer_cast<model::odataitem>(item);
  if (!stored) return;
  stored->setProperty("Header1", t(trimmedRight(txtHdr1)));
  stored->setProperty("Header2", t(trimmedRight(txtHdr2)));
  stored->setProperty("Sample", t(trimmedRight(txtSample)));
  // The width of a hidden column is not passed on to the dictionary.
  if (chkShow) stored->setProperty("ReportWidth", Value::number(txtWidth));
  if (numeric()) {
    stored->setProperty("SubTotal", t(itemSubTotalCode(row.subTotal)));
    stored->setProperty("SummaryCalculation", Value::number(row.code));
  }
  stored->setProperty("Justification", t(itemAlignWord(optAlign)));
  stored->setProperty("HeaderJustification", t(itemAlignWord(optHeaderAlign)));
  // The properties set above are handed to the dictionary by update(). A refusal is reported to
  // the user, and Apply still goes on to write the column.
  if (const int code = stored->update(); code != 0) reportNotStored(code);
}

void ItemFormatLogic::writeColumn(const SummaryRow& row) {
  auto set = [&](const char* property, Value v) { column->setProperty(property, std::move(v)); };
  set("Header1", t(trimmedRight(txtHdr1)));
  set("Header2", t(trimmedRight(txtHdr2)));
  set("Sample", t(trimmedRight(txtSample)));
  // The hidden state first: showing a column gives it its item's width, which the typed width then replaces.
  if (showVisible) set("Hidden", Value::logical(!chkShow));
  set("ReportWidth", Value::number(txtWidth));
  set("Line2", Value::logical(chkLine2 || txtLine != 1));
  set("Line", Value::number(txtLine));
  set("HeaderPosition", t(chkHeaderAbove ? "Above" : "Hidden"));
  // Columns that are not numeric keep the summary properties they have.
  if (numeric()) {
    set("CustomCalculation", Value::number(row.columnCalculation));
    set("Subtotal", t(columnSubtotalText(row.columnSubtotal)));
    set("SummaryLabel", t(row.text));
  }
  set("Justification", t(itemAlignWord(optAlign)));
  set("HeaderJustification", t(itemAlignWord(optHeaderAlign)));
  // Without a font of its own the column gets an empty name and zeros, and the empty name is what
  // Requery reads as the style's default.
  const bool own = fontKind == FontLine::Own;
  set("FontName", t(own ? font.name : std::string()));
  set("FontSize", Value::number(own ? font.size : 0));
  set("FontStyle", t(own ? font.letters() : std::string()));
  set("FontColor", Value::number(own ? font.color : 0));
}

// False means the dialog stays open, either because applying is not allowed or because the user
// declined a width of 0.
bool ItemFormatLogic::Apply() {
  if (!column || !applyEnabled) return false;
  // A shown column of no width is asked about before anything is written; No offers a width instead.
  if (txtWidth == 0 && chkShow && !zeroWidthAccepted()) {
    const size_t sample = rt::chars::count(trimmedRight(txtSample));
    // A sample of "12345" offers width 5, and an empty one offers 10. Nothing is written yet, so
    // the user can look at the width and apply again.
    txtWidth = sample > 0 ? static_cast<int>(sample) : 10;
    compare();
    return false;
  }
  const SummaryRow& row = summaryRow(cboSummary.value_or(SummaryEntry::None));
  // updateVisible is tested again so that a set box has no effect where the update is not offered.
  if (chkUpdateDictionary && updateVisible) updateDictionary(row);
  writeColumn(row);
  // close() clears oForm, so the pointer is kept here for the refresh that follows.
  PanelHost* form = oForm;
  close();
  if (form) form->Requery(0);
  return true;
}

// Can be called again without effect on the window, since oForm is null after the first call.
// oRequest and oVX stay set.
void ItemFormatLogic::close() {
  closed = true;
  if (oForm)
    if (RequestPreview* preview = oForm->Preview()) preview->clearHighlight();
  oForm = nullptr;
  column = nullptr;
  item = nullptr;
}

// Only the right edge is checked. In a main window at 0 with width 1000, a dialog 300 wide stays
// at 650, but a wanted 800 would end at 1100 and moves to 1000 - 300 - 2 = 698.
int appearanceLeft(int wantedLeft, int dialogWidth, const PlaceRect& mainWindow) {
  if (wantedLeft + dialogWidth <= mainWindow.x + mainWindow.width) return wantedLeft;
  return mainWindow.x + mainWindow.width - dialogWidth - 2;
}

}  // namespace workbench
