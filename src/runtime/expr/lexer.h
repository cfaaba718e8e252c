#pragma once
// The tokens of an expression text.

#include <string>
#include <string_view>
#include <vector>

namespace rt::expr {

enum class Tok {
  End,
  Number,  // text: the digits as written; decimals: digits after the point
  String,  // text: the content between the quotes
  Braces,  // text: what stands between { and }
  Ident,   // text: the name as written
  Op,      // text: + - * / % ^ ** = == <> != # < > <= >= $ ! AND OR NOT
  Dot,     // . between names
  Arrow,   // ->
  LParen,
  RParen,
  LBracket,
  RBracket,
  Comma,
  At,   // @name (by reference)
  Amp,  // &name (macro)
  True,
  False,
  Null,
};

struct Token {
  Tok kind = Tok::End;
  std::string text;
  int decimals = 0;
  size_t pos = 0;
};

// Splits a text into tokens; error 10 for a character or a quote that no token accepts.
std::vector<Token> tokenize(std::string_view text);

}  // namespace rt::expr
