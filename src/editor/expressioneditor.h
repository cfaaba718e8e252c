#pragma once
// The Edit Expression dialog's logic: what its lists hold, which of its controls are enabled, what each
// building step does to the expression, and what OK and Cancel give back to the opener. The dialog edits
// a value of its opener that is named by text: the value follows the box while the dialog is open, holds
// the returned expression after OK and the opening text after Cancel. The record of steps (plain
// language, samples, Undo) is the ExpressionModel it owns. Nothing here runs a text with effects: every
// expression is compiled without effects before it is evaluated. Qt-free; the window is
// expressioneditorform.h.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "editor/expressionmodel.h"
#include "runtime/value/value.h"
#include "shell/forms.h"
#include "shell/newobj.h"

namespace editor {

// A row of the items list: a data item, a special date or the first row "Insert Function(s)...".
struct ExpressionItemRow {
  std::string caption;
  std::string expression;
  std::string sample;
  std::string type;  // a type letter, "Date" for the special dates, empty for the first row
  int width = 0;
  std::string file;
  std::string alias;
};

// A word or date function: its caption, its templates ("**item**", "**nvalue**") and, for a date
// function, the type of its result.
struct ExpressionFunction {
  std::string caption;
  std::string expression;
  std::string plain;
  std::string resultType;
};

// What ShowType and ConvertType decide; a control that a rule leaves alone keeps its state.
struct ExpressionControls {
  bool plusMinus = true;
  bool times = true;
  bool divide = true;  // also "Insert %"
  bool dateBox = true;
  bool create = false;
  bool wordBox = true;
  bool apply = false;
  bool space = true;
  bool textInsert = false;
  bool rounding = true;
  std::string sampleLabel = "Sample";
};

// The answer of the "Insert Text or Calculation?" question.
enum class InsertAs { Calculation, Text, Cancel };

class ExpressionEditorLogic : public shell::FormLogic {
 public:
  // Creation arguments in order: the opener's value name, the item name, the upper-case flag, the type
  // letter, the calling control, the data-view flag, the result object. A value that does not hold text
  // raises "Cannot read expression".
  explicit ExpressionEditorLogic(const shell::ObjectArgs& args);
  std::string className() const override { return "vxedtexp"; }

  // --- the dialog's state --------------------------------------------------------------------------------
  std::string edt_fld, edt_type = "C", edt_ok, edt_savfld, cOriginalExpression;
  bool edt_upper = false;
  rt::ObjectRef oRet;
  double nLength = 10;
  std::string cFile1, cAlias1, cFile2, cAlias2;
  int nGroupLength = 30;
  bool lFilter = false;
  bool hasControl = false;
  std::string cLastString, cLastExpr;
  ExpressionModel model;
  std::string caption, instruction;

  // The type box's words, and the word of a type letter.
  static const std::vector<std::string>& typeWords();
  static std::string typeWord(const std::string& type);
  static const std::vector<ExpressionFunction>& wordFunctions();
  static const std::vector<ExpressionFunction>& dateFunctions();
  // The special dates (caption and expression).
  static const std::vector<std::pair<std::string, std::string>>& specialDates();

  // --- lists ---------------------------------------------------------------------------------------------
  std::vector<std::string> groups;
  size_t group = 0;
  std::vector<ExpressionItemRow> items;
  size_t item = 0;
  size_t word = 0;
  size_t date = 0;
  std::string text;    // the text box
  std::string number;  // the number box (at most 10 characters)
  bool groupVisible = true;
  ExpressionControls controls;

  void Requery();
  void PopulateGroups();
  void PopulateList();
  void AddSpecialItems();
  void AddItem(ExpressionItemRow row);

  // --- selections and states -----------------------------------------------------------------------------
  void selectGroup(size_t index);
  void selectItem(size_t index);
  void selectWord(size_t index);
  void selectDate(size_t index);
  void setNumber(const std::string& text);
  void ShowType(const std::string& rowType);
  void ConvertType(const std::string& word);
  bool insertEnabled() const { return item > 0; }
  bool createEnabled() const { return date > 0; }
  bool applyEnabled() const;
  bool textInsertEnabled() const { return !text.empty(); }
  bool numberInsertEnabled() const { return !number.empty(); }
  bool bracketEnabled() const { return model.view == ExpressionView::ActualExpression; }
  bool typeBoxEnabled() const { return !lFilter; }
  bool undoEnabled() const { return model.undoEnabled(); }

  // --- building steps ------------------------------------------------------------------------------------
  // How the type question is answered; by default it is asked through the message service.
  std::function<InsertAs()> askInsertAs;
  // The "**nvalue**" question; by default the Host's input box. Empty answer: none given.
  std::function<std::string()> askParameter;

  bool CheckType(const std::string& pieceType);
  void InsertField();
  void insert();  // "Insert"
  void create();  // "Create"
  void apply();   // "Apply"
  void plus();
  void minus();
  void times();
  void divide();
  void openBracket();
  void closeBracket();
  void space();
  void insertText();
  void insertNumber();
  void insertPercent();
  // "( )" over the box's selection: false (with its message) when the selection is blank or invalid.
  bool bracket(const std::string& boxText, size_t start, size_t length);
  void undo();
  void ClearValues();
  // "Advanced...": the builder is given the held expression and the opening type.
  void advanced(const std::function<std::string(const std::string&, const std::string&)>& builder);

  // --- views ---------------------------------------------------------------------------------------------
  void setView(ExpressionView view);
  void setRound(bool round);
  void setDecimals(int decimals);
  // Text typed into the box in the Actual Expression view becomes the held expression.
  void typed(const std::string& boxText);
  const std::string& boxText() const { return model.boxText(); }

  // --- closing -------------------------------------------------------------------------------------------
  // OK: true when the dialog closes. A text that does not compile keeps it open with its message.
  bool ok();
  void cancel();
  // The returned expression: the held one, wrapped in ROUND while rounding is ticked.
  std::string returned() const;

 private:
  void step(const std::string& appended, const std::string& entry, const std::string& samplePiece,
            bool hasSample, const std::string& sampleText, bool join);
  void operatorStep(const std::string& symbol, const std::string& words);
  void setExpression(std::string text);
  void redraw();
  void bind(const std::string& value) const;
  std::string openingType_;
};

// Where the dialog goes beside its calling control: the dialog's left and top, or nothing when the
// control's container has no position (the dialog stays centred).
struct ControlPlace {
  bool containerPlaced = false;
  int containerLeft = 0, containerTop = 0;
  int left = 0, top = 0, width = 0, height = 0;
};
std::optional<std::pair<int, int>> Reposition(const ControlPlace& control, int dialogWidth, int dialogHeight,
                                              int screenWidth, int screenHeight);

// The entry procedure: opens the dialog on the value `name` (item name "Expression" when none is given)
// and answers true when it ended with OK.
bool vxedtexp(const std::string& name, std::string itemName = {}, bool upper = false, const std::string& type = {});

}  // namespace editor
