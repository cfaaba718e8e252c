#include "runtime/expr/expr.h"

#include <cctype>
#include <cstddef>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/nodes.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

thread_local int evalDepth = 0;
thread_local const char* evalStackBase = nullptr;
constexpr int kMaxEvalDepth = 64;
// Stack that nested evaluations may take beyond the outermost one: each level may hold a tree as deep
// as the parser allows, so the count of levels alone does not bound it.
constexpr std::ptrdiff_t kNestedStackBudget = 2 << 20;

bool identChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80);
}

// Walks a text, calling `plain` for each stretch outside quotes and `quoted` for each quoted part.
template <class Plain, class Quoted>
void walkQuotes(std::string_view s, Plain&& plain, Quoted&& quoted) {
  size_t i = 0, start = 0;
  char prev = 0;  // last character outside blanks, to tell a subscript's [ from a text's
  while (i < s.size()) {
    char c = s[i];
    bool opens = c == '"' || c == '\'' || (c == '[' && !(identChar(prev) || prev == ')' || prev == ']'));
    if (opens) {
      char close = c == '[' ? ']' : c;
      size_t e = s.find(close, i + 1);
      if (e == std::string_view::npos) break;
      plain(s.substr(start, i - start));
      quoted(s.substr(i, e - i + 1));
      i = start = e + 1;
      prev = close;
      continue;
    }
    if (c != ' ' && c != '\t') prev = c;
    ++i;
  }
  plain(s.substr(start));
}

}  // namespace

EvalDepthGuard::EvalDepthGuard() {
  char here;
  if (evalDepth == 0) evalStackBase = &here;
  std::ptrdiff_t used = evalStackBase - &here;  // the stack grows downwards
  if (evalDepth >= kMaxEvalDepth || used > kNestedStackBudget) throw Error(err::NestingTooDeep);
  ++evalDepth;
}

EvalDepthGuard::~EvalDepthGuard() {
  --evalDepth;
}

std::string expandMacros(std::string_view text) {
  bool any = false;
  return expandMacros(text, any);
}

std::string expandMacros(std::string_view text, bool& substituted) {
  std::string out;
  Names& names = current().names();
  auto plain = [&](std::string_view part) {
    size_t i = 0;
    while (i < part.size()) {
      char c = part[i];
      if (c != '&' || i + 1 >= part.size() ||
          !(std::isalpha(static_cast<unsigned char>(part[i + 1])) || part[i + 1] == '_')) {
        out += c;
        ++i;
        continue;
      }
      size_t j = i + 1;
      while (j < part.size() && identChar(part[j])) ++j;
      std::string name(part.substr(i + 1, j - i - 1));
      if (j < part.size() && part[j] == '.') ++j;  // `&name.` ends the name
      const Variable* v = names.find(name);
      if (!v) throw Error(err::VariableNotFound, chars::upper(name));
      const Value& val = v->isArray() ? v->array->at(1) : v->value;
      if (!val.isText() || val.isNull()) throw Error(err::DataTypeMismatch);
      out += val.asString();
      substituted = true;
      i = j;
    }
  };
  walkQuotes(text, plain, [&](std::string_view q) { out += q; });
  return out;
}

namespace expr {

bool hasMacro(std::string_view text) {
  bool found = false;
  walkQuotes(
      text, [&](std::string_view p) { found = found || p.find('&') != std::string_view::npos; },
      [](std::string_view) {});
  return found;
}

NodePtr compileNode(std::string_view text, bool pure) {
  if (hasMacro(text)) {
    if (pure) throw Error(err::HasEffect, "&");
    return std::make_unique<MacroNode>(std::string(text));
  }
  return parse(text, pure);
}

}  // namespace expr

Expr Expr::compile(std::string_view text) {
  Expr e;
  e.text_ = std::string(text);
  if (chars::trim(text).empty()) throw Error(err::MissingOperand);
  e.root_ = expr::compileNode(text, false);
  return e;
}

Expr Expr::compilePure(std::string_view text) {
  Expr e;
  e.text_ = std::string(text);
  if (chars::trim(text).empty()) throw Error(err::MissingOperand);
  e.root_ = expr::compileNode(text, true);
  e.pure_ = true;
  return e;
}

Value Expr::eval() const {
  if (!root_) return Value::logical(true);
  Runtime& rt = current();
  if (!pure_) return root_->eval(rt);
  PureScope pure;
  return root_->eval(rt);
}

Value evaluatePure(std::string_view text) {
  EvalDepthGuard guard;
  return Expr::compilePure(text).eval();
}

PureScope::PureScope() {
  current().enterPure();
}

PureScope::~PureScope() {
  current().leavePure();
}

bool inPureMode() {
  return current().pureMode();
}

void refuseInPureMode(std::string_view what) {
  if (current().pureMode()) throw Error(err::HasEffect, what);
}

bool Expr::test() const {
  Value v = eval();
  if (v.type() != Type::Logical) throw Error(err::DataTypeMismatch);
  return !v.isNull() && v.asLogical();
}

Value evaluate(std::string_view text) {
  EvalDepthGuard guard;
  return Expr::compile(text).eval();
}

std::string typeOf(std::string_view text) {
  try {
    std::string_view t = chars::trim(text);
    // A bare name of an array answers "A" (unless a field has the name).
    bool bare = !t.empty() && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_');
    for (char c : t) bare = bare && identChar(c);
    if (bare) {
      const Variable* v = current().names().find(t);
      if (v && v->isArray()) return "A";
    }
    Value v = evaluate(text);
    if (v.isUndefined()) return "U";
    return std::string(1, v.typeLetter());
  } catch (const Error&) {
    return "U";
  }
}

}  // namespace rt
