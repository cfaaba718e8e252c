#pragma once
// What the item appearance dialog ("Change Appearance of Data Item ...") does, without its widget: loading
// one column of the request being edited, the comparison with the column's dictionary item that enables
// "Restore defaults", restoring the item's values, the font line and the working font, and what Apply
// writes into the column and, when asked, into the dictionary item. The font dialog is a replaceable
// function, so the logic runs without a screen. Qt-free.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "runtime/value/value.h"
#include "workbench/itemedit.h"
#include "workbench/itemfont.h"
#include "workbench/summarymap.h"

namespace model {
class crqstitem;
class orequest;
}  // namespace model

namespace workbench {

class PanelHost;

class ItemFormatLogic {
 public:
  ItemFormatLogic();

  // ---- the dialog's state ---------------------------------------------------------------------------
  PanelHost* oForm = nullptr;                 // the calling window
  std::shared_ptr<model::orequest> oRequest;  // the request that window edits
  rt::ObjectRef oVX;                          // the application object
  std::shared_ptr<model::crqstitem> column;
  rt::ObjectRef item;  // the column's dictionary item; nullptr when the dictionary has none

  // ---- the controls ---------------------------------------------------------------------------------
  std::string caption;
  std::string txtHdr1, txtHdr2, txtSample;
  int txtWidth = 0;
  int txtLine = 1;
  size_t sampleLimit = 0;  // the sample's most characters (the width at loading); 0: no limit
  ItemAlign optAlign = ItemAlign::Left, optHeaderAlign = ItemAlign::Left;
  std::optional<SummaryEntry> cboSummary;
  bool summaryEnabled = false;
  bool chkLine2 = false, chkShow = true, chkHeaderAbove = true, chkUpdateDictionary = false;
  bool updateVisible = false;   // "Update Data Dictionary "
  bool showVisible = true;      // "Show column on report"
  bool restoreEnabled = false;  // "Restore defaults"
  bool applyEnabled = true;
  // The font line: "Default", the style's default description, or the column's own font.
  enum class FontLine { Default, StyleDefault, Own };
  FontLine fontKind = FontLine::StyleDefault;
  std::string fontLine;
  WorkingFont font;
  bool closed = false;

  // ---- the steps ------------------------------------------------------------------------------------
  // Loads the dialog from a column and compares it with its item; false without a column.
  bool Requery(const std::shared_ptr<model::crqstitem>& column, const rt::ObjectRef& app);
  // Whether the column holds numbers (the summary list is offered).
  bool numeric() const;
  // After every change: enables "Restore defaults" when the dialog differs from the item.
  void compare();
  void restoreDefaults();
  void GetFont();
  // A typed width or line number: kept when it is a whole number in range, else the previous one stays.
  bool typeWidth(const std::string& text);
  bool typeLine(const std::string& text);
  void typeSample(const std::string& text);
  // Apply: true when the column was written and the dialog closed; false when it stays open.
  bool Apply();
  // Closing by any way: the preview's highlight goes, and the references are dropped.
  void close();

  // The font dialog: name (or "Default"), size, style letters, colour (-1: no colour choice).
  std::function<std::string(const std::string& name, double size, const std::string& styles, double color)>
      fontDialog;

 private:
  bool differs() const;
  void updateDictionary(const SummaryRow& row);
  void writeColumn(const SummaryRow& row);
};

// The appearance dialog's left edge: one that would take the dialog past the main window's right edge
// becomes the main window's width less the dialog's width less 2 (from the main window's left edge).
int appearanceLeft(int wantedLeft, int dialogWidth, const PlaceRect& mainWindow);

}  // namespace workbench
