#include "runtime/expr/lexer.h"

#include <cctype>

#include "runtime/error.h"
#include "runtime/expr/chars.h"

namespace rt::expr {

namespace {

bool identStart(unsigned char c) {
  return std::isalpha(c) || c == '_' || c >= 0x80;
}
bool identChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c >= 0x80;
}

// `.T.`, `.AND.` and the other words between dots; empty when none starts here.
std::string dottedWord(std::string_view s, size_t i) {
  static const char* words[] = {"T", "F", "Y", "N", "NULL", "AND", "OR", "NOT"};
  for (const char* w : words) {
    size_t n = std::char_traits<char>::length(w);
    if (i + 1 + n >= s.size() || s[i + 1 + n] != '.') continue;
    bool same = true;
    for (size_t k = 0; k < n && same; ++k)
      same = std::toupper(static_cast<unsigned char>(s[i + 1 + k])) == w[k];
    if (same) return w;
  }
  return {};
}

// Whether a `[` here opens a subscript rather than a text: it follows a name or a closing bracket.
bool subscriptAfter(const std::vector<Token>& toks) {
  if (toks.empty()) return false;
  Tok k = toks.back().kind;
  return k == Tok::Ident || k == Tok::RParen || k == Tok::RBracket;
}

// Tokens of one character, and what they stand for.
struct Single {
  char c;
  Tok kind;
  const char* text;
};

const Single* singleOf(char c) {
  static const Single table[] = {
      {'+', Tok::Op, "+"},     {'-', Tok::Op, "-"},     {'*', Tok::Op, "*"},       {'/', Tok::Op, "/"},
      {'%', Tok::Op, "%"},     {'^', Tok::Op, "^"},     {'=', Tok::Op, "="},       {'<', Tok::Op, "<"},
      {'>', Tok::Op, ">"},     {'$', Tok::Op, "$"},     {'#', Tok::Op, "<>"},      {'!', Tok::Op, "NOT"},
      {'(', Tok::LParen, "("}, {')', Tok::RParen, ")"}, {'[', Tok::LBracket, "["}, {']', Tok::RBracket, "]"},
      {',', Tok::Comma, ","},  {'@', Tok::At, "@"},     {'&', Tok::Amp, "&"},
  };
  for (const Single& s : table)
    if (s.c == c) return &s;
  return nullptr;
}

}  // namespace

std::vector<Token> tokenize(std::string_view s) {
  std::vector<Token> out;
  size_t i = 0;
  auto push = [&](Tok k, std::string text, size_t pos, int dec = 0) {
    out.push_back(Token{k, std::move(text), dec, pos});
  };
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t start = i;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c == '.') {
      std::string w = dottedWord(s, i);
      if (!w.empty()) {
        i += w.size() + 2;
        if (w == "T" || w == "Y")
          push(Tok::True, w, start);
        else if (w == "F" || w == "N")
          push(Tok::False, w, start);
        else if (w == "NULL")
          push(Tok::Null, w, start);
        else
          push(Tok::Op, w, start);
        continue;
      }
      if (i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
        // a number such as .5 (handled below)
      } else {
        push(Tok::Dot, ".", start);
        ++i;
        continue;
      }
    }
    if (std::isdigit(c) || c == '.') {
      if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        size_t j = i + 2;
        while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) ++j;
        if (j == i + 2) throw Error(err::Syntax);
        push(Tok::Number, std::string(s.substr(i, j - i)), start, 0);
        i = j;
        continue;
      }
      size_t j = i;
      int dec = 0;
      bool point = false;
      while (j < s.size()) {
        char d = s[j];
        if (std::isdigit(static_cast<unsigned char>(d))) {
          if (point) ++dec;
        } else if (d == '.' && !point && dottedWord(s, j).empty()) {
          point = true;
        } else {
          break;
        }
        ++j;
      }
      if (j < s.size() && (s[j] == 'e' || s[j] == 'E')) {
        size_t k = j + 1;
        if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
        if (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
          while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
          j = k;
        }
      }
      push(Tok::Number, std::string(s.substr(i, j - i)), start, dec);
      i = j;
      continue;
    }
    if (c == '"' || c == '\'' || (c == '[' && !subscriptAfter(out))) {
      char close = c == '[' ? ']' : static_cast<char>(c);
      size_t e = s.find(close, i + 1);
      if (e == std::string_view::npos) throw Error(err::Syntax);
      push(Tok::String, std::string(s.substr(i + 1, e - i - 1)), start);
      i = e + 1;
      continue;
    }
    if (c == '{') {
      size_t e = s.find('}', i + 1);
      if (e == std::string_view::npos) throw Error(err::Syntax);
      push(Tok::Braces, std::string(s.substr(i + 1, e - i - 1)), start);
      i = e + 1;
      continue;
    }
    if (identStart(c)) {
      size_t j = i;
      while (j < s.size() && identChar(static_cast<unsigned char>(s[j]))) ++j;
      std::string word(s.substr(i, j - i));
      std::string up = chars::upper(word);
      i = j;
      if (up == "AND" || up == "OR" || up == "NOT") {
        push(Tok::Op, up, start);
      } else {
        push(Tok::Ident, word, start);
      }
      continue;
    }
    auto two = [&](const char* t) { return s.substr(i, 2) == t; };
    if (two("->")) {
      push(Tok::Arrow, "->", start);
      i += 2;
      continue;
    }
    if (two("**")) {
      push(Tok::Op, "^", start);
      i += 2;
      continue;
    }
    if (two("==") || two("<>") || two("!=") || two("<=") || two(">=")) {
      std::string op(s.substr(i, 2));
      if (op == "!=") op = "<>";
      push(Tok::Op, op, start);
      i += 2;
      continue;
    }
    const Single* one = singleOf(static_cast<char>(c));
    if (!one) throw Error(err::Syntax);
    push(one->kind, one->text, start);
    ++i;
  }
  push(Tok::End, "", s.size());
  return out;
}

}  // namespace rt::expr
