#pragma once
// Entry by picture in a text box: the box's InputMask (a template, optionally after "@" function codes)
// and Format (function codes without the "@") decide which characters each place takes, how they are
// changed as they are typed, and how a value is shown, which is as TRANSFORM shows it with the same
// picture. Qt-free; vxtextbox hands its keys to it.
//
// Template places: 9 digits and signs, # digits, blanks and signs, A letters, N letters and digits,
// X anything, ! anything upper-cased; any other character stands as it is and is passed over. Functions:
// ! upper-cases everything, A takes letters only, K selects the whole text on entry, M offers the choices
// after it (a space moves to the next), D and $ only change how a value is shown.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace ui {

class PictureEntry {
 public:
  PictureEntry(std::string_view inputMask, std::string_view format);

  // Whether the picture asks for anything at all.
  bool empty() const { return functions_.empty() && template_.empty() && choices_.empty(); }
  // The picture as TRANSFORM takes it.
  std::string picture() const;
  // A value as the box shows it.
  std::string shown(const rt::Value& value) const;
  // The text after `c` is typed at place `at` (from 0, in characters; over what stands there), with the
  // place the cursor moves to; nullopt when the place does not take it.
  struct Typed {
    std::string text;
    size_t cursor;
  };
  std::optional<Typed> type(std::string_view text, size_t at, char c) const;
  // The choice after `current` of a multiple-choice picture (the first after the last or an unknown one).
  std::optional<std::string> nextChoice(std::string_view current) const;
  bool selectsOnEntry() const { return has('K'); }
  bool multipleChoice() const { return !choices_.empty(); }

 private:
  bool has(char function) const;
  std::string functions_;  // upper case, without "@"
  std::string template_;
  std::vector<std::string> choices_;
};

}  // namespace ui
