// Recursive descent over the tokens, lowest precedence first:
//   OR, AND, NOT, comparisons (= == <> < > <= >= $), + -, * / %, unary - +, ^ (right to left), postfix.

#include <cmath>

#include "runtime/error.h"
#include "runtime/expr/admission.h"
#include "runtime/expr/callhelpers.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/format.h"
#include "runtime/expr/lexer.h"
#include "runtime/expr/nodes.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace rt::expr {

namespace {

bool comparisonOf(const std::string& text, Op& op) {
  static const std::pair<const char*, Op> table[] = {{"=", Op::Eq},  {"==", Op::ExactEq}, {"<>", Op::Ne},
                                                     {"<", Op::Lt},  {"<=", Op::Le},      {">", Op::Gt},
                                                     {">=", Op::Ge}, {"$", Op::Contained}};
  for (const auto& [t, o] : table)
    if (text == t) {
      op = o;
      return true;
    }
  return false;
}

class Parser {
 public:
  Parser(std::vector<Token> toks, bool pure) : t_(std::move(toks)), pure_(pure) {}

  NodePtr parseAll() {
    NodePtr n = parseOr();
    if (peek().kind != Tok::End) throw Error(err::Syntax);
    return n;
  }

 private:
  const Token& peek(size_t ahead = 0) const {
    size_t i = std::min(p_ + ahead, t_.size() - 1);
    return t_[i];
  }
  Token next() { return t_[std::min(p_++, t_.size() - 1)]; }
  bool isOp(const char* op, size_t ahead = 0) const {
    const Token& k = peek(ahead);
    return k.kind == Tok::Op && k.text == op;
  }
  void expect(Tok kind) {
    if (peek().kind != kind) throw Error(err::Syntax);
    ++p_;
  }

  // Every level of nesting passes here; a text nested too deeply is refused before the stack suffers.
  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > kMaxDepth) throw Error(err::NestingTooDeep);
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  // A chain of operators of one level grows the tree without recursion: count its links too.
  NodePtr link(Op op, NodePtr l, NodePtr r) {
    if (++links_ > kMaxDepth * 10) throw Error(err::NestingTooDeep);
    return std::make_unique<BinaryNode>(op, std::move(l), std::move(r));
  }

  NodePtr parseOr() {
    Depth d(*this);
    NodePtr l = parseAnd();
    while (isOp("OR")) {
      ++p_;
      l = link(Op::Or, std::move(l), parseAnd());
    }
    return l;
  }

  NodePtr parseAnd() {
    NodePtr l = parseNot();
    while (isOp("AND")) {
      ++p_;
      l = link(Op::And, std::move(l), parseNot());
    }
    return l;
  }

  NodePtr parseNot() {
    if (isOp("NOT")) {
      Depth d(*this);
      ++p_;
      return std::make_unique<NotNode>(parseNot());
    }
    return parseCompare();
  }

  NodePtr parseCompare() {
    NodePtr l = parseAdd();
    while (peek().kind == Tok::Op) {
      Op op;
      if (!comparisonOf(peek().text, op)) break;
      ++p_;
      l = link(op, std::move(l), parseAdd());
    }
    return l;
  }

  NodePtr parseAdd() {
    NodePtr l = parseMul();
    while (isOp("+") || isOp("-")) {
      Op op = next().text == "+" ? Op::Add : Op::Sub;
      l = link(op, std::move(l), parseMul());
    }
    return l;
  }

  NodePtr parseMul() {
    NodePtr l = parseUnary();
    while (isOp("*") || isOp("/") || isOp("%")) {
      std::string o = next().text;
      Op op = o == "*" ? Op::Mul : o == "/" ? Op::Div : Op::Mod;
      l = link(op, std::move(l), parseUnary());
    }
    return l;
  }

  NodePtr parseUnary() {
    if (isOp("-") || isOp("+")) {
      Depth d(*this);
      bool neg = next().text == "-";
      NodePtr c = parseUnary();
      if (!neg) return c;
      if (const Value* k = c->constant(); k && k->type() == Type::Number)
        return std::make_unique<ConstNode>(Value::number(-k->asNumber(), k->width(), k->decimals()));
      return std::make_unique<NegNode>(std::move(c));
    }
    return parsePow();
  }

  NodePtr parsePow() {
    NodePtr l = parsePostfix();
    if (isOp("^")) {
      Depth d(*this);
      ++p_;
      return std::make_unique<BinaryNode>(Op::Pow, std::move(l), parseUnary());
    }
    return l;
  }

  std::vector<NodePtr> parseArgs(Tok close, bool allowRef) {
    std::vector<NodePtr> args;
    if (peek().kind == close) {
      ++p_;
      return args;
    }
    for (;;) {
      if (allowRef && peek().kind == Tok::At) {
        ++p_;
        if (peek().kind != Tok::Ident) throw Error(err::Syntax);
        std::string name = next().text;
        if (chars::upper(name) == "M" && peek().kind == Tok::Dot && peek(1).kind == Tok::Ident) {
          p_ += 1;
          name = next().text;
        }
        if (pure_) throw Error(err::HasEffect, "@" + chars::upper(name));
        args.push_back(std::make_unique<RefNode>(name));
      } else {
        args.push_back(parseOr());
      }
      if (peek().kind == Tok::Comma) {
        ++p_;
        continue;
      }
      if (peek().kind == close) {
        ++p_;
        return args;
      }
      throw Error(err::Syntax);
    }
  }

  // .member, .method(...) after a value.
  NodePtr parseMembers(NodePtr base) {
    while (peek().kind == Tok::Dot && peek(1).kind == Tok::Ident) {
      ++p_;
      std::string name = next().text;
      if (peek().kind == Tok::LParen) {
        Depth d(*this);
        ++p_;
        base = std::make_unique<MethodNode>(std::move(base), name, parseArgs(Tok::RParen, false));
      } else {
        base = std::make_unique<MemberNode>(std::move(base), name);
      }
      if (++links_ > kMaxDepth * 10) throw Error(err::NestingTooDeep);
    }
    return base;
  }

  NodePtr parsePostfix() {
    Depth d(*this);
    NodePtr n = parsePrimary();
    return parseMembers(std::move(n));
  }

  NodePtr parsePrimary() {
    const Token& k = peek();
    switch (k.kind) {
      case Tok::Number:
        return number(next());
      case Tok::String:
        return std::make_unique<ConstNode>(Value::text(next().text));
      case Tok::True:
        ++p_;
        return std::make_unique<ConstNode>(Value::logical(true));
      case Tok::False:
        ++p_;
        return std::make_unique<ConstNode>(Value::logical(false));
      case Tok::Null:
        ++p_;
        return std::make_unique<ConstNode>(Value::null(Type::Logical));
      case Tok::Braces:
        return braces(next().text);
      case Tok::LParen: {
        ++p_;
        NodePtr n = parseOr();
        expect(Tok::RParen);
        return n;
      }
      case Tok::Ident:
        return identifier();
      case Tok::Op:
        if (k.text == "$" && peek(1).kind == Tok::Number) {  // a currency constant: $12.50
          ++p_;
          Token num = next();
          return std::make_unique<ConstNode>(args::currency(std::strtod(num.text.c_str(), nullptr)));
        }
        throw Error(err::MissingOperand);
      case Tok::End:
      case Tok::RParen:
      case Tok::RBracket:
      case Tok::Comma:
        throw Error(err::MissingOperand);
      default:
        throw Error(err::Syntax);
    }
  }

  NodePtr number(const Token& t) {
    double v;
    if (t.text.size() > 2 && (t.text[1] == 'x' || t.text[1] == 'X'))
      v = static_cast<double>(std::strtoull(t.text.c_str() + 2, nullptr, 16));
    else
      v = std::strtod(t.text.c_str(), nullptr);
    if (!std::isfinite(v)) throw Error(err::Syntax);
    return std::make_unique<ConstNode>(Value::number(v, -1, std::min(t.decimals, 18)));
  }

  // {^yyyy-mm-dd [hh:mm:ss]}, {} and {//} (empty date), {:} and {/:} (empty date-time), {mm/dd/yy}.
  NodePtr braces(const std::string& raw) {
    std::string_view body = chars::trim(raw);
    std::string compact;
    for (char c : body)
      if (c != ' ') compact += c;
    if (compact.empty() || compact == "//" || compact == "--" || compact == "..")
      return std::make_unique<ConstNode>(Value::date(0));
    if (compact == ":" || compact == "//:" || compact == "/:" || compact == "^:")
      return std::make_unique<ConstNode>(Value::dateTime(0));
    int64_t ms = 0;
    bool hasTime = false;
    if (body[0] == '^') {
      if (!parseStrictDateTime(body.substr(1), ms, hasTime)) throw Error(err::Syntax);
      return std::make_unique<ConstNode>(hasTime ? Value::dateTime(ms) : Value::date(julianOf(ms)));
    }
    const Settings& s = current().sets();
    if (body.find(':') != std::string_view::npos) {
      int64_t t = ctot(body, s);
      if (t == 0) throw Error(err::Syntax);
      return std::make_unique<ConstNode>(Value::dateTime(t));
    }
    int32_t jd = ctod(body, s);
    if (jd == 0) throw Error(err::Syntax);
    return std::make_unique<ConstNode>(Value::date(jd));
  }

  NodePtr identifier() {
    std::string name = next().text;
    std::string up = chars::upper(name);
    if (peek().kind == Tok::LParen) {
      Depth d(*this);
      ++p_;
      std::vector<NodePtr> args = parseArgs(Tok::RParen, true);
      if (up == "IIF" || up == "ICASE") {
        if ((up == "IIF" && args.size() != 3) || (up == "ICASE" && args.size() < 2))
          throw Error(err::InvalidArgument);
        for (auto& a : args)
          if (dynamic_cast<RefNode*>(a.get())) throw Error(err::Syntax);
        return std::make_unique<ChoiceNode>(std::move(args));
      }
      // A pure text calls only pure functions; a name that is no function yet is checked when it runs.
      if (pure_)
        if (const FunctionInfo* f = findFunction(up); f && !f->pure && !admittedInPure(up))
          throw Error(err::HasEffect, f->name + "()");
      return std::make_unique<CallNode>(up, std::move(args));
    }
    if (peek().kind == Tok::LBracket) {
      Depth d(*this);
      ++p_;
      std::vector<NodePtr> subs = parseArgs(Tok::RBracket, false);
      if (subs.empty() || subs.size() > 2) throw Error(err::Syntax);
      return std::make_unique<IndexNode>(name, std::move(subs));
    }
    bool arrow = peek().kind == Tok::Arrow;
    if ((arrow || peek().kind == Tok::Dot) && peek(1).kind == Tok::Ident) {
      if (up == "M") {
        ++p_;
        std::string var = next().text;
        if (peek().kind == Tok::LBracket || peek().kind == Tok::LParen) {
          Depth d(*this);
          Tok close = next().kind == Tok::LBracket ? Tok::RBracket : Tok::RParen;
          std::vector<NodePtr> subs = parseArgs(close, false);
          if (subs.empty() || subs.size() > 2) throw Error(err::Syntax);
          return std::make_unique<IndexNode>(var, std::move(subs));
        }
        return std::make_unique<NameNode>(var, true);
      }
      if (arrow || peek(2).kind != Tok::LParen) {
        ++p_;
        std::string field = next().text;
        return std::make_unique<AliasFieldNode>(name, field);
      }
      // name.method(...): the name holds an object
      return std::make_unique<NameNode>(name, true);
    }
    return std::make_unique<NameNode>(name, false);
  }

  std::vector<Token> t_;
  bool pure_;
  size_t p_ = 0;
  int depth_ = 0;
  int links_ = 0;
};

}  // namespace

NodePtr parse(std::string_view text, bool pure) {
  std::vector<Token> toks = tokenize(text);
  Parser p(std::move(toks), pure);
  return p.parseAll();
}

}  // namespace rt::expr
