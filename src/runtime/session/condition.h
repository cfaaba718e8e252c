#pragma once
// Expressions held by work areas (filters, LOCATE conditions, relation keys): the text as the user wrote
// it, for SET('FILTER') and saving, and the function that evaluates it against the current records.
// This is the one place where the expression language joins the data sessions: once a compiler is
// installed, fromText() builds the function from the text; until then callers supply it themselves.

#include <functional>
#include <string>

#include "runtime/value/value.h"

namespace rt {

struct Condition {
  std::string text;
  std::function<bool()> test;
  explicit operator bool() const noexcept { return static_cast<bool>(test); }
  // Compiles the text with the installed compiler (error 1999 when there is none).
  static Condition fromText(std::string text);
};

struct Computed {
  std::string text;
  std::function<Value()> eval;
  explicit operator bool() const noexcept { return static_cast<bool>(eval); }
  static Computed fromText(std::string text);
};

struct ExpressionCompiler {
  std::function<std::function<bool()>(const std::string&)> condition;
  std::function<std::function<Value()>(const std::string&)> value;
};
void setExpressionCompiler(ExpressionCompiler compiler);

}  // namespace rt
