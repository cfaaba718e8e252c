// Recursive descent over the tokens of the expression language. Statement words are identifiers that the
// parser recognises by position; an expression's precedence is the language's, with SQL's predicates
// (LIKE, IN, BETWEEN, IS NULL) at the level of comparisons.

#include <algorithm>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/lexer.h"
#include "runtime/sql/ast.h"

namespace rt::sql {

namespace {

using expr::Tok;
using expr::Token;

// Words that end an expression or a name where an alias could stand.
bool reserved(const std::string& up) {
  // Without this list the WHERE in "FROM t WHERE" would be read as an alias of t. The caller
  // passes the word in upper case. AND, OR and NOT are missing because they arrive as operator
  // tokens.
  static const char* words[] = {"FROM",  "WHERE", "GROUP", "HAVING", "ORDER",  "UNION", "INTO",     "JOIN",
                                "INNER", "LEFT",  "RIGHT", "FULL",   "OUTER",  "ON",    "AS",       "NOFILTER",
                                "READWRITE", "BY", "ASC",  "DESC",   "SELECT", "LIKE",  "IN",       "BETWEEN",
                                "IS",    "SET",   "VALUES", "ALL",   "DISTINCT", "TOP", "PERCENT",  "NOCONSOLE",
                                "PLAIN", "NOWAIT"};
  return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return up == w; });
}

// Holds a cursor p_ over the tokens and moves it forward without backtracking; choices are made by
// looking ahead. The token list must not be empty and must close with an End token. The text is
// kept as a view, so it has to outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, std::vector<Token> toks) : src_(text), t_(std::move(toks)) {}

  Statement statement() {
    Statement st;
    std::string verb = word();
    if (verb == "SELECT") {
      // The verb is not consumed here, since select() expects to find SELECT itself.
      st.select = select(true);
    } else if (verb == "INSERT") {
      ++p_;
      expectWord("INTO");
      st.kind = Statement::Insert;
      st.table = tableName();
      // Without a list, st.columns stays empty. The number of values is not compared with the
      // number of columns here.
      if (peek().kind == Tok::LParen) {
        ++p_;
        for (;;) {
          st.columns.push_back(identifier());
          if (!accept(Tok::Comma)) break;
        }
        expect(Tok::RParen);
      }
      if (word() == "VALUES") {
        ++p_;
        expect(Tok::LParen);
        for (;;) {
          st.values.push_back(orExpr());
          if (!accept(Tok::Comma)) break;
        }
        expect(Tok::RParen);
      } else if (word() == "SELECT") {
        st.select = select(true);
      } else {
        throw Error(err::Syntax);
      }
    } else if (verb == "UPDATE") {
      ++p_;
      st.kind = Statement::Update;
      st.table = tableName();
      expectWord("SET");
      for (;;) {
        Assignment a;
        a.field = identifier();
        // The qualifier is dropped: for "t.price" the first name is overwritten and the field is
        // just "price".
        if (peek().kind == Tok::Dot) {  // alias.field
          ++p_;
          a.field = identifier();
        }
        if (!isOp("=")) throw Error(err::Syntax);
        ++p_;
        // The first = has been taken as the assignment, so a second one compares: SET a = b = c
        // stores the outcome of b = c in a.
        a.e = orExpr();
        st.sets.push_back(std::move(a));
        if (!accept(Tok::Comma)) break;
      }
      if (acceptWord("WHERE")) st.where = orExpr();
    } else if (verb == "DELETE") {
      ++p_;
      st.kind = Statement::Delete;
      expectWord("FROM");
      st.table = tableName();
      if (acceptWord("WHERE")) st.where = orExpr();
    } else {
      throw Error(err::Syntax);
    }
    // Anything left over is an error, which also catches a second row after VALUES (...).
    if (peek().kind != Tok::End) throw Error(err::UnrecognizedPhrase);
    return st;
  }

 private:
  // Clamped to the last token, so looking ahead past the end sees End instead of leaving the
  // vector.
  const Token& peek(size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
  std::string word(size_t ahead = 0) const {
    const Token& k = peek(ahead);
    // Gives an empty string for anything but an identifier, so a quoted 'FROM' is not mistaken for
    // the keyword.
    return k.kind == Tok::Ident ? chars::upper(k.text) : std::string();
  }
  bool isOp(const char* op) const { return peek().kind == Tok::Op && peek().text == op; }
  bool accept(Tok k) {
    if (peek().kind != k) return false;
    ++p_;
    return true;
  }
  void expect(Tok k) {
    if (!accept(k)) throw Error(err::Syntax);
  }
  bool acceptWord(const char* w) {
    if (word() != w) return false;
    ++p_;
    return true;
  }
  void expectWord(const char* w) {
    if (!acceptWord(w)) throw Error(err::Syntax);
  }
  std::string identifier() {
    if (peek().kind != Tok::Ident || reserved(word())) throw Error(err::Syntax);
    return t_[p_++].text;
  }
  // A column name after AS, where a name must follow: any word, so that a column may be called Values.
  std::string columnName() {
    if (peek().kind != Tok::Ident) throw Error(err::Syntax);
    return t_[p_++].text;
  }
  // A table: a name, database!name, or a quoted file name.
  std::string tableName() {
    if (peek().kind == Tok::String) return t_[p_++].text;
    std::string name = identifier();
    // The ! arrives as the NOT operator. For data!orders the database name is discarded and
    // "orders" is returned.
    if (isOp("NOT") && peek(1).kind == Tok::Ident) {  // database!table
      ++p_;
      name = identifier();
    }
    if (peek().kind == Tok::Dot && peek(1).kind == Tok::Ident) {  // name.dbf
      ++p_;
      name += "." + identifier();
    }
    return name;
  }
  // The source text from a token up to the cursor. Query compares it to recognise a select item
  // written again in GROUP BY or ORDER BY. In "SELECT a+b FROM t" the slice runs to FROM and is
  // trimmed to "a+b".
  std::string textFrom(size_t startTok) const {
    size_t a = t_[startTok].pos, b = p_ < t_.size() ? peek().pos : src_.size();
    if (p_ >= t_.size() - 1) b = src_.size();
    // Keeps b - a from wrapping round when no text lies between the two positions.
    if (b < a) b = a;
    return std::string(chars::trim(src_.substr(a, b - a)));
  }

  // Counts nested calls for as long as it lives, so deeply nested input ends in an error before it
  // can exhaust the stack. If the constructor throws, the count stays raised, which does not
  // matter because the error ends the parse.
  struct Depth {
    explicit Depth(Parser& p) : p_(p) {
      if (++p_.depth_ > expr::kMaxDepth) throw Error(err::NestingTooDeep);
    }
    ~Depth() { --p_.depth_; }
    Parser& p_;
  };

  // A block of a UNION leaves ORDER BY to the whole statement.
  std::shared_ptr<Select> select(bool outermost, bool unionBlock = false) {
    Depth d(*this);
    expectWord("SELECT");
    auto s = std::make_shared<Select>();
    // DISTINCT, ALL and TOP are taken in any order; the first other word starts the select list.
    for (;;) {
      if (acceptWord("DISTINCT")) s->distinct = true;
      else if (acceptWord("ALL")) continue;
      else if (word() == "TOP") {
        ++p_;
        if (peek().kind != Tok::Number) throw Error(err::Syntax);
        s->top = std::strtod(t_[p_++].text.c_str(), nullptr);
        if (acceptWord("PERCENT")) s->percent = true;
        if (acceptWord("WITH")) {
          expectWord("TIES");
          s->withTies = true;
        }
      } else break;
    }
    for (;;) {
      SelectItem it;
      if (isOp("*")) {
        // An item without an expression stands for a star; an empty starOf means the columns of
        // all tables.
        ++p_;
      } else if (peek().kind == Tok::Ident && peek(1).kind == Tok::Dot && peek(2).kind == Tok::Op &&
                 peek(2).text == "*") {
        it.starOf = t_[p_].text;
        p_ += 3;
      } else {
        it.e = orExpr();
        // After AS any word will do. Without it a reserved word must end the item, or FROM would
        // become the column's name.
        if (acceptWord("AS")) it.as = columnName();
        else if (peek().kind == Tok::Ident && !reserved(word())) it.as = identifier();
      }
      s->items.push_back(std::move(it));
      if (!accept(Tok::Comma)) break;
    }
    clauses(*s);  // INTO may stand before FROM
    expectWord("FROM");
    fromList(*s);
    if (acceptWord("WHERE")) s->where = orExpr();
    if (word() == "GROUP") {
      ++p_;
      expectWord("BY");
      for (;;) {
        s->groupBy.push_back(orExpr());
        if (!accept(Tok::Comma)) break;
      }
    }
    if (acceptWord("HAVING")) s->having = orExpr();
    clauses(*s);
    // Inner blocks leave UNION alone, so the outermost block collects all of them in one flat
    // list, in the order written.
    while (outermost && word() == "UNION") {
      ++p_;
      bool all = acceptWord("ALL");
      bool paren = accept(Tok::LParen);
      // A block in parentheses may have an ORDER BY of its own; a bare one leaves it to the loop's
      // caller, where it sorts the whole union.
      auto u = select(false, !paren);
      if (paren) expect(Tok::RParen);
      s->unions.emplace_back(all, std::move(u));
      clauses(*s);
    }
    if (!unionBlock && word() == "ORDER") {
      ++p_;
      expectWord("BY");
      for (;;) {
        OrderItem o;
        // A number is a column position when nothing continues it: "2 DESC" names column 2,
        // whereas "2 * price" is parsed as an expression.
        if (peek().kind == Tok::Number && (peek(1).kind == Tok::Comma || peek(1).kind == Tok::End ||
                                           peek(1).kind == Tok::Ident || peek(1).kind == Tok::RParen)) {
          o.column = std::atoi(t_[p_++].text.c_str());
          if (o.column < 1) throw Error(err::Syntax);
        } else {
          o.e = orExpr();
        }
        if (acceptWord("DESC")) o.desc = true;
        else acceptWord("ASC");
        s->orderBy.push_back(std::move(o));
        if (!accept(Tok::Comma)) break;
      }
    }
    clauses(*s);
    // Tested at the end because clauses() accepts INTO at several places in a block.
    if (!outermost && (s->into != IntoKind::None)) throw Error(err::Syntax);
    return s;
  }

  // INTO, NOFILTER, READWRITE and the output words that change nothing here.
  void clauses(Select& s) {
    // Returns at the first word it does not know, so it can be called where none of these clauses
    // is present. If one is repeated, the later INTO replaces the earlier.
    for (;;) {
      if (word() == "INTO") {
        ++p_;
        std::string kind = word();
        // This may step past the last token; peek() is clamped, and the empty kind then raises the
        // syntax error.
        ++p_;
        if (kind == "CURSOR") s.into = IntoKind::Cursor;
        else if (kind == "TABLE" || kind == "DBF") s.into = IntoKind::Table;
        else if (kind == "ARRAY") s.into = IntoKind::Array;
        else throw Error(err::Syntax);
        s.intoName = s.into == IntoKind::Table ? tableName() : identifier();
      } else if (acceptWord("NOFILTER")) {
        s.noFilter = true;
      } else if (acceptWord("READWRITE")) {
        s.readWrite = true;
      } else if (acceptWord("NOCONSOLE") || acceptWord("PLAIN") || acceptWord("NOWAIT")) {
      } else {
        return;
      }
    }
  }

  void fromItem(Select& s, JoinKind kind) {
    FromItem f;
    f.join = kind;
    f.table = tableName();
    if (acceptWord("AS")) f.alias = identifier();
    else if (peek().kind == Tok::Ident && !reserved(word())) f.alias = identifier();
    s.from.push_back(std::move(f));
  }

  void fromList(Select& s) {
    fromItem(s, JoinKind::Comma);
    for (;;) {
      if (accept(Tok::Comma)) {
        fromItem(s, JoinKind::Comma);
        continue;
      }
      JoinKind kind;
      std::string w = word();
      // A bare JOIN is left in place for expectWord() below, while the other words are consumed
      // here.
      if (w == "JOIN") kind = JoinKind::Inner;
      else if (w == "INNER") kind = JoinKind::Inner, ++p_;
      else if (w == "LEFT") kind = JoinKind::Left, ++p_;
      else if (w == "RIGHT") kind = JoinKind::Right, ++p_;
      else if (w == "FULL") kind = JoinKind::Full, ++p_;
      else return;
      // INNER is excluded, so "INNER OUTER JOIN" fails at the next line.
      if (kind != JoinKind::Inner) acceptWord("OUTER");
      expectWord("JOIN");
      fromItem(s, kind);
      expectWord("ON");
      // The condition belongs to the table fromItem() has just appended, so this must follow that
      // call.
      s.from.back().on = orExpr();
    }
  }

  SExprPtr make(SExpr::Kind k) {
    auto e = std::make_unique<SExpr>();
    e->kind = k;
    return e;
  }
  SExprPtr binary(SExpr::Kind k, expr::Op op, SExprPtr l, SExprPtr r) {
    // A long chain such as a+a+a+... is built by loops, which Depth does not see, yet it makes a
    // tree as deep as the chain that later recursion must descend. links_ therefore counts over
    // the whole statement and is not lowered again.
    if (++links_ > expr::kMaxDepth * 10) throw Error(err::NestingTooDeep);
    auto e = make(k);
    e->op = op;
    e->args.push_back(std::move(l));
    e->args.push_back(std::move(r));
    return e;
  }

  // The entry point for a full expression. Each level calls the one that binds tighter: OR, AND,
  // NOT, comparisons, + and -, then * / %, signs and ^.
  SExprPtr orExpr() {
    Depth d(*this);
    size_t start = p_;
    SExprPtr l = andExpr();
    while (isOp("OR")) {
      ++p_;
      l = binary(SExpr::Binary, expr::Op::Or, std::move(l), andExpr());
    }
    // Operands parsed at lower levels keep an empty text. For "(a+b)" the inner call stores "a+b"
    // on the node, and the outer call then replaces it with "(a+b)".
    l->text = textFrom(start);
    return l;
  }
  SExprPtr andExpr() {
    SExprPtr l = notExpr();
    while (isOp("AND")) {
      ++p_;
      l = binary(SExpr::Binary, expr::Op::And, std::move(l), notExpr());
    }
    return l;
  }
  SExprPtr notExpr() {
    if (isOp("NOT")) {
      Depth d(*this);
      ++p_;
      auto e = make(SExpr::Not);
      // The operand is a whole comparison, so NOT a = b means NOT (a = b).
      e->args.push_back(notExpr());
      return e;
    }
    return compare();
  }

  SExprPtr compare() {
    SExprPtr l = additive();
    // Each predicate takes the result so far as its left side: a = b = c becomes (a = b) = c.
    for (;;) {
      bool neg = false;
      // An infix NOT is taken only when one of these words follows.
      if (isOp("NOT") && (word(1) == "LIKE" || word(1) == "IN" || word(1) == "BETWEEN")) {
        neg = true;
        ++p_;
      }
      std::string w = word();
      if (peek().kind == Tok::Op) {
        static const std::pair<const char*, expr::Op> ops[] = {
            {"=", expr::Op::Eq}, {"==", expr::Op::ExactEq}, {"<>", expr::Op::Ne}, {"<", expr::Op::Lt},
            {"<=", expr::Op::Le}, {">", expr::Op::Gt}, {">=", expr::Op::Ge}, {"$", expr::Op::Contained}};
        auto it = std::find_if(std::begin(ops), std::end(ops), [&](auto& o) { return peek().text == o.first; });
        if (it == std::end(ops)) return l;
        ++p_;
        // Quantified comparisons are refused by name, which also rules out a bare column of that
        // name as the right operand.
        if (word() == "ANY" || word() == "SOME" || word() == "ALL") throw Error(err::Syntax);
        l = binary(SExpr::Compare, it->second, std::move(l), additive());
      } else if (w == "LIKE") {
        ++p_;
        // The operator passed here is a filler that the binder does not read for LIKE. The order
        // of args matters to it: value, pattern, then the optional escape.
        l = binary(SExpr::Like, expr::Op::Eq, std::move(l), additive());
        l->negated = neg;
        if (word() == "ESCAPE") {  // the character that makes the next wildcard stand for itself
          ++p_;
          l->args.push_back(additive());
        }
      } else if (w == "BETWEEN") {
        ++p_;
        auto e = make(SExpr::Between);
        e->negated = neg;
        e->args.push_back(std::move(l));
        e->args.push_back(additive());
        if (!isOp("AND")) throw Error(err::Syntax);
        ++p_;
        // additive() stops at AND, so in x BETWEEN 1 AND 5 AND y the first AND separates the
        // bounds and the second is left for andExpr().
        e->args.push_back(additive());
        l = std::move(e);
      } else if (w == "IN") {
        ++p_;
        expect(Tok::LParen);
        SExprPtr e;
        if (word() == "SELECT") {
          e = make(SExpr::InSub);
          e->sub = select(false);
          // The tested value goes first, as in the list form below, where the items follow it; the
          // binder relies on that place.
          e->args.push_back(std::move(l));
        } else {
          e = make(SExpr::InList);
          e->args.push_back(std::move(l));
          for (;;) {
            e->args.push_back(orExpr());
            if (!accept(Tok::Comma)) break;
          }
        }
        expect(Tok::RParen);
        e->negated = neg;
        l = std::move(e);
      } else if (w == "IS") {
        ++p_;
        auto e = make(SExpr::IsNull);
        if (isOp("NOT")) ++p_, e->negated = true;
        // The bare word NULL arrives as an identifier, unlike the null constant in primary(),
        // which has a token kind of its own.
        if (peek().kind != Tok::Ident || word() != "NULL") throw Error(err::Syntax);
        ++p_;
        e->args.push_back(std::move(l));
        l = std::move(e);
      } else {
        if (neg) throw Error(err::Syntax);
        return l;
      }
      // Predicates that do not go through binary() are counted here; those that do count twice.
      if (++links_ > expr::kMaxDepth * 10) throw Error(err::NestingTooDeep);
    }
  }

  SExprPtr additive() {
    SExprPtr l = multiplicative();
    // Looping groups from the left: 10 - 3 - 2 is (10 - 3) - 2, which is 5.
    while (isOp("+") || isOp("-")) {
      expr::Op op = t_[p_++].text == "+" ? expr::Op::Add : expr::Op::Sub;
      l = binary(SExpr::Binary, op, std::move(l), multiplicative());
    }
    return l;
  }
  SExprPtr multiplicative() {
    SExprPtr l = unary();
    while (isOp("*") || isOp("/") || isOp("%")) {
      std::string o = t_[p_++].text;
      expr::Op op = o == "*" ? expr::Op::Mul : o == "/" ? expr::Op::Div : expr::Op::Mod;
      l = binary(SExpr::Binary, op, std::move(l), unary());
    }
    return l;
  }
  SExprPtr unary() {
    if (isOp("-") || isOp("+")) {
      Depth d(*this);
      bool neg = t_[p_++].text == "-";
      SExprPtr c = unary();
      if (!neg) return c;
      // Folding the sign keeps -5 a constant. Query recognises index ranges and plain filters by
      // their constants, so x > -5 can still use them.
      if (c->kind == SExpr::Const && c->value.type() == Type::Number && !c->value.isNull()) {
        c->value = Value::number(-c->value.asNumber(), c->value.width(), c->value.decimals());
        return c;
      }
      auto e = make(SExpr::Neg);
      e->args.push_back(std::move(c));
      return e;
    }
    SExprPtr l = primary();
    if (isOp("^")) {
      Depth d(*this);
      ++p_;
      // The right side is read by unary(), so 2^3^2 is 2^9, or 512, and 2^-1 is accepted. A
      // leading minus is applied afterwards: -2^2 is -4.
      l = binary(SExpr::Binary, expr::Op::Pow, std::move(l), unary());
    }
    return l;
  }

  std::vector<SExprPtr> args(Tok close) {
    std::vector<SExprPtr> out;
    // An empty list ends here. After a comma another expression must follow, so a trailing comma
    // is an error.
    if (accept(close)) return out;
    for (;;) {
      out.push_back(orExpr());
      if (accept(Tok::Comma)) continue;
      expect(close);
      return out;
    }
  }

  // A constant the expression compiler reads (numbers, {dates}): compiled alone, it is a constant node.
  SExprPtr constant(const std::string& text) {
    expr::NodePtr n = expr::parse(text);
    const Value* v = n->constant();
    if (!v) throw Error(err::Syntax);
    auto e = make(SExpr::Const);
    e->value = *v;
    return e;
  }

  SExprPtr primary() {
    Depth d(*this);
    const Token& k = peek();
    switch (k.kind) {
      case Tok::Number: return constant(t_[p_++].text);
      // The token holds the text between the braces, so they are put back for the expression
      // compiler to read.
      case Tok::Braces: return constant("{" + t_[p_++].text + "}");
      case Tok::String: {
        auto e = make(SExpr::Const);
        e->value = Value::text(t_[p_++].text);
        return e;
      }
      case Tok::True:
      case Tok::False:
      case Tok::Null: {
        auto e = make(SExpr::Const);
        e->value = k.kind == Tok::Null ? Value::null(Type::Logical) : Value::logical(k.kind == Tok::True);
        ++p_;
        return e;
      }
      case Tok::LParen: {
        ++p_;
        SExprPtr e;
        if (word() == "SELECT") {
          e = make(SExpr::SubValue);
          e->sub = select(false);
        } else {
          e = orExpr();
        }
        expect(Tok::RParen);
        return e;
      }
      case Tok::Op:
        // A $ between two operands has been taken by compare() as containment. One met where an
        // operand should start marks a currency amount, as in a = $5.
        if (k.text == "$" && peek(1).kind == Tok::Number) {
          ++p_;
          auto e = make(SExpr::Const);
          e->value = Value::currencyFrom(std::strtod(t_[p_++].text.c_str(), nullptr));
          return e;
        }
        throw Error(err::MissingOperand);
      case Tok::Ident: return name();
      case Tok::End:
      case Tok::RParen:
      case Tok::Comma: throw Error(err::MissingOperand);
      default: throw Error(err::Syntax);
    }
  }

  SExprPtr name() {
    std::string up = word();
    if (reserved(up) && peek(1).kind != Tok::LParen) throw Error(err::Syntax);  // LEFT(...) is a function
    std::string nm = t_[p_++].text;
    if (peek().kind == Tok::LParen) {
      ++p_;
      // These names count as aggregates only before a parenthesis, so a column may be called
      // count.
      bool aggregate = up == "COUNT" || up == "SUM" || up == "AVG" || up == "MIN" || up == "MAX";
      if (up == "EXISTS") {
        auto e = make(SExpr::Exists);
        if (word() != "SELECT") throw Error(err::Syntax);
        e->sub = select(false);
        expect(Tok::RParen);
        return e;
      }
      if (aggregate) {
        auto e = make(SExpr::Aggregate);
        e->name = up;
        // COUNT(*) leaves args empty, which the binder takes as counting rows rather than values.
        if (up == "COUNT" && isOp("*") && peek(1).kind == Tok::RParen) {
          p_ += 2;
          return e;
        }
        if (acceptWord("DISTINCT")) e->distinct = true;
        else acceptWord("ALL");
        e->args = args(Tok::RParen);
        if (e->args.size() == 1) return e;
        // Several arguments are left to MIN and MAX alone, and not with DISTINCT.
        if (e->distinct || e->args.empty() || up == "COUNT" || up == "SUM" || up == "AVG") throw Error(err::Syntax);
        e->kind = SExpr::Call;  // MIN(a, b, ...) and MAX(a, b, ...) are the scalar functions
        return e;
      }
      auto e = make(up == "IIF" || up == "ICASE" ? SExpr::Choice : SExpr::Call);
      e->name = up;
      e->args = args(Tok::RParen);
      if ((up == "IIF" && e->args.size() != 3) || (up == "ICASE" && e->args.size() < 2))
        throw Error(err::InvalidArgument);
      return e;
    }
    if (peek().kind == Tok::LBracket) {
      ++p_;
      auto e = make(SExpr::Index);
      e->name = nm;
      e->args = args(Tok::RBracket);
      // An array element takes one or two subscripts.
      if (e->args.empty() || e->args.size() > 2) throw Error(err::Syntax);
      return e;
    }
    if ((peek().kind == Tok::Dot || peek().kind == Tok::Arrow) && peek(1).kind == Tok::Ident) {
      ++p_;
      // The prefix M names a memory variable and bypasses the search for a column; any other
      // prefix is kept as an alias for the binder to resolve.
      auto e = make(up == "M" ? SExpr::MemVar : SExpr::Name);
      if (up != "M") e->alias = nm;
      e->name = t_[p_++].text;
      return e;
    }
    // A bare name is not resolved here: the binder looks for a column first, then for other named
    // values.
    auto e = make(SExpr::Name);
    e->name = nm;
    return e;
  }

  std::string_view src_;
  std::vector<Token> t_;
  size_t p_ = 0;
  int depth_ = 0;
  int links_ = 0;
};

}  // namespace

Statement parseStatement(std::string_view text) {
  std::string expanded;
  if (expr::hasMacro(text)) {
    // text becomes a view of expanded, which therefore has to live as long as the parser.
    expanded = expandMacros(text);
    text = expanded;
  }
  // Tokenizing happens outside the try block, so errors raised by the lexer keep their own
  // numbers.
  Parser p(text, expr::tokenize(text));
  try {
    return p.statement();
  } catch (const Error& e) {
    if (e.number() == err::MissingOperand) throw Error(err::Syntax);  // a statement cut short
    throw;
  }
}

}  // namespace rt::sql
