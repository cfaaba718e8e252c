#pragma once
// The Filter Quotes question: a typed value wholly in quote marks or brackets is searched for with or
// without them. The procedure and its window share one logic object, which carries the dialog's texts and
// takes its answer; the window (class vxflquot, made through its replaceable subclass vxflquot_rdf) only
// shows them.

#include <string>
#include <string_view>

#include "shell/forms.h"

namespace editor {

class FilterQuotes : public shell::FormLogic {
 public:
  explicit FilterQuotes(std::string_view value);
  std::string className() const override { return "FilterQuotes"; }

  const std::string& lcPrompt() const { return prompt_; }
  const std::string& lcWithPrompt() const { return withPrompt_; }  // "\<Quote marks", "\<Brackets"
  const std::string& lcWithOutPrompt() const {
    return withoutPrompt_;
  }                                                            // "\<No quote marks", "\<No brackets"
  const std::string& quote_string() const { return shown_; }   // the value as shown
  const std::string& noquote_string() const { return bare_; }  // the value without its marks
  const std::string& caption() const { return caption_; }      // vx_title

  // The window's answer: "SEARCH WITH", "SEARCH WITHOUT" or "CANCEL".
  void answer(std::string_view quoteOpt) { answer_ = std::string(quoteOpt); }
  const std::string& quote_opt() const { return answer_; }

 private:
  std::string prompt_, withPrompt_, withoutPrompt_, shown_, bare_, caption_, answer_;
};

// Asks the question for a value (trimmed by the caller): "SEARCH WITH", "SEARCH WITHOUT", "CANCEL", or
// the empty text when no window could be made (the value then stays as typed). Declares the dialog's texts
// as private values of the caller and sets vxvarread to "fl_val" afterwards.
std::string vxflquot(std::string_view value);

// Whether a value, leading blanks ignored, begins and ends with the same quote mark or is bracketed.
bool quotedFilterValue(std::string_view value);
// The value without its marks, by its first non-blank character: every double quote mark, or every single
// quote mark, or the leading "[" together with every "]".
std::string withoutFilterQuotes(std::string_view value);

}  // namespace editor
