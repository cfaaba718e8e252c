#pragma once
// ExpressionModel: what the expression editor keeps beside the expression it builds. Every building step
// is recorded as a plain-language entry, a snapshot of the expression and, where the step has one, a
// sample piece. From that record the model writes the expression in plain words ("Name followed by
// 1 space  followed by Surname "), computes a sample value and takes steps back. Opened on an existing
// expression it reads that expression into plain words.
//
// The dialog owns one model and drives it: before a step that joins pieces it asks GetOperator whether to
// put "+" in front of the new piece, sets the held expression, then records the step. The model reports
// what the dialog shows: the box text (for the chosen view), the sample text and Undo's state. It has no
// window and shows nothing itself.

#include <functional>
#include <string>
#include <vector>

namespace editor {

enum class ExpressionView { PlainLanguage, ActualExpression };

class ExpressionModel {
 public:
  // The name of the data item a word of an opened expression stands for (its name, field name, report
  // expression or sort key), or empty. By default the application object's data items are searched.
  using ItemLookup = std::function<std::string(const std::string& word)>;

  ExpressionModel();

  // --- what the dialog sets ------------------------------------------------------------------------------
  ExpressionView view = ExpressionView::PlainLanguage;
  bool round = false;  // "Round values to" ticked
  int decimals = 0;    // the decimals box
  bool lFirstTime = true;
  std::string DataType = "C";  // only the first letter counts: C, N, D or L
  ItemLookup lookup;

  // --- the record ----------------------------------------------------------------------------------------
  std::vector<std::string> aEnglishFields;  // plain-language entries
  std::vector<std::string> aRealExpr;       // the expression as it stood when each entry was recorded
  std::vector<std::string> aSamples;        // sample pieces

  const std::string& cRealExpression() const noexcept { return expression_; }
  // Assigning the held expression redraws the box, the sample and Undo.
  void setRealExpression(std::string text);

  // Empties the expression, unticks rounding, makes the type Character and starts the three lists again
  // with one empty entry each. lFirstTime and the decimals stay as they are.
  void ClearAll();

  // The joining rule over the held expression: true when the caller puts "+" before the next piece. When
  // it joins, the joining entry (" followed by " for Character, else a blank), the snapshot before the
  // join and a blank sample piece are recorded as the start of the next step.
  bool GetOperator();

  // Records a building step, after the caller set the held expression to its result: the plain-language
  // entry, the sample piece (none when hasSample is false) and, for the Number sample, the text the step
  // added with the piece's sample in the place of the piece (an operator step gives its operator; the "+"
  // of a join is added here).
  void RecordStep(const std::string& entry, const std::string& samplePiece, bool hasSample,
                  const std::string& sampleText);

  // The opening parse: the held expression becomes TEXT and its reading fills the plain-language list.
  void GetExpression(const std::string& text);
  // True when the opened expression reads as itself (or could not be read as a whole): the dialog then
  // opens in the Actual Expression view.
  bool readsAsItself() const;

  // Takes back the last step with its joining entry. Nothing to take back: nothing happens.
  void Undo();

  // --- what the dialog shows -----------------------------------------------------------------------------
  // Redraws: the box text for the view, the sample text and Undo's state; returns the box text.
  const std::string& ShowExpression();
  std::string GetPlainLanguage() const;
  std::string GetSample() const;
  // "Result Sample" for a Number expression, else "Sample".
  std::string sampleLabel() const;
  const std::string& boxText() const noexcept { return box_; }
  const std::string& sampleText() const noexcept { return sample_; }
  bool undoEnabled() const noexcept { return aEnglishFields.size() >= 2; }

  // The opening parse's table (AddExpr): the operator characters and function words with their words.
  struct ParseWord {
    std::string description;
    std::string text;
    bool function;
  };
  static const std::vector<ParseWord>& AddExpr();

 private:
  struct Step {
    std::string before;      // the held expression before the step (before its join)
    size_t entries = 0;      // entries it recorded, its joining entry included
    size_t pieces = 0;       // sample pieces it recorded
    std::string sampleText;  // what it added, samples in place of pieces
  };

  char type() const;
  void reset();

  std::string expression_;
  std::string box_;
  std::string sample_;
  std::vector<Step> steps_;
  bool joinPending_ = false;
  std::string joinBefore_;
  bool unreadable_ = false;
};

// The data item name of the application object's dictionary that WORD stands for, or empty.
std::string dictionaryItemName(const std::string& word);

}  // namespace editor
