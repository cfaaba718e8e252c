// Program text to statements: each line becomes one statement with its expressions compiled, and the
// blocks (IF, DO CASE, loops, procedures) are linked so the interpreter jumps without searching.

#include <cctype>

#include "runtime/error.h"
#include "runtime/names/names.h"
#include "runtime/script/lines.h"
#include "runtime/script/program.h"
#include "runtime/script/script.h"

namespace rt::script {

namespace {

bool identStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool identChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

Error syntaxAt(const Program& p, int line, const std::string& what) {
  (void)p;
  return Error::withMessage(err::Syntax, what + " (line " + std::to_string(line) + ")");
}

// The matching close of the bracket at `open`, or npos.
size_t closing(std::string_view t, size_t open) {
  char o = t[open], c = o == '[' ? ']' : ')';
  int depth = 0;
  char quote = 0;
  for (size_t i = open; i < t.size(); ++i) {
    char ch = t[i];
    if (quote) {
      if (ch == quote) quote = 0;
      continue;
    }
    if (ch == '"' || ch == '\'')
      quote = ch;
    else if (ch == '(' || ch == '[')
      ++depth;
    else if ((ch == ')' || ch == ']') && --depth == 0)
      return ch == c ? i : std::string_view::npos;
  }
  return std::string_view::npos;
}

std::vector<Expr> compileList(std::string_view text) {
  std::vector<Expr> out;
  for (const auto& part : splitCommas(text)) out.push_back(Expr::compile(part));
  return out;
}

// A target written `name`, `m.name`, `name[i, j]`, `name(i)` or `object.property`; false when the text is
// not one.
bool parseTarget(std::string_view t, Target& out) {
  std::string s = trim(t);
  if (s.empty() || !identStart(s[0])) return false;
  size_t i = 0;
  while (i < s.size() && (identChar(s[i]) || s[i] == '.')) ++i;
  std::string path = s.substr(0, i);
  if (path.back() == '.') return false;
  std::string subs;
  if (i < s.size() && (s[i] == '[' || s[i] == '(')) {
    size_t close = closing(s, i);
    if (close == std::string::npos) return false;
    subs = s.substr(i + 1, close - i - 1);
    i = close + 1;
  }
  if (!trim(std::string_view(s).substr(i)).empty()) return false;
  if (upper(path.substr(0, 2)) == "M.") path = path.substr(2);
  size_t dot = path.rfind('.');
  if (dot != std::string::npos) {
    if (!subs.empty()) return false;
    out.member = true;
    out.object = Expr::compile(path.substr(0, dot));
    out.name = path.substr(dot + 1);
    return true;
  }
  out.name = path;
  if (!subs.empty()) out.subs = compileList(subs);
  return true;
}

// `lhs = rhs` where lhs is a target and `=` is not `==`: the position of the `=`, or npos.
size_t assignmentAt(std::string_view t) {
  if (t.empty() || !identStart(t[0])) return std::string_view::npos;
  size_t i = 0;
  while (i < t.size() && (identChar(t[i]) || t[i] == '.')) ++i;
  if (i < t.size() && (t[i] == '[' || t[i] == '(')) {
    size_t close = closing(t, i);
    if (close == std::string_view::npos) return std::string_view::npos;
    i = close + 1;
  }
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  if (i < t.size() && t[i] == '=' && (i + 1 >= t.size() || t[i + 1] != '=')) return i;
  return std::string_view::npos;
}

// The items of LOCAL, PRIVATE, PUBLIC and DIMENSION: `x`, `x AS Type`, `ARRAY a[3]`, `a(2, 3)`.
std::vector<Decl> parseDecls(std::string_view text) {
  std::vector<Decl> out;
  std::string t = trim(text);
  bool arrays = false;
  if (isKeyword(upper(firstWord(t)), "ARRAY") && firstWord(t).size() >= 4) {
    arrays = true;
    t = afterWord(t);
  }
  for (auto& item : splitCommas(t)) {
    size_t as = findWord(item, "AS");
    if (as != std::string::npos) item = trim(std::string_view(item).substr(0, as));
    Decl d;
    size_t b = item.find_first_of("[(");
    d.name = trim(std::string_view(item).substr(0, b));
    if (upper(d.name.substr(0, std::min<size_t>(2, d.name.size()))) == "M.") d.name = d.name.substr(2);
    for (char c : d.name)
      if (!identChar(c)) throw Error(err::Syntax);
    if (d.name.empty()) throw Error(err::Syntax);
    if (b != std::string::npos) {
      size_t close = closing(item, b);
      if (close == std::string::npos) throw Error(err::Syntax);
      d.dims = compileList(std::string_view(item).substr(b + 1, close - b - 1));
      if (d.dims.empty() || d.dims.size() > 2) throw Error(err::Syntax);
      d.array = true;
    } else if (arrays) {
      throw Error(err::Syntax);
    }
    out.push_back(std::move(d));
  }
  return out;
}

std::vector<std::string> parseNames(std::string_view text) {
  std::vector<std::string> out;
  for (auto& n : splitCommas(text)) {
    size_t as = findWord(n, "AS");
    if (as != std::string::npos) n = trim(std::string_view(n).substr(0, as));
    if (n.empty()) throw Error(err::Syntax);
    for (char c : n)
      if (!identChar(c)) throw Error(err::Syntax);
    out.push_back(n);
  }
  return out;
}

bool plainName(const std::string& s) {
  if (s.empty() || !identStart(s[0])) return false;
  for (char c : s)
    if (!identChar(c)) return false;
  return true;
}

const std::vector<std::string_view> kTableWords = {"SELECT", "USE", "GO", "GOTO", "SKIP", "REPLACE", "APPEND",
                                                   "COPY", "DELETE", "LOCATE", "SEEK", "INDEX", "REINDEX"};

// One statement from its line. Errors here are kept in the statement and raised when it runs.
Stmt compileLine(const SourceLine& sl) {
  Stmt s;
  s.line = sl.line;
  s.text = sl.text;
  const std::string& t = sl.text;
  if (t[0] == '&') {
    s.op = Op::Macro;
    s.rest = t;
    return s;
  }
  if (t[0] == '!') {
    s.op = Op::Fail;
    s.errNumber = err::NotAvailable;
    return s;
  }
  if (t[0] == '=') {
    s.op = Op::Eval;
    s.e1 = Expr::compile(std::string_view(t).substr(1));
    return s;
  }
  if (t[0] == '?') {
    s.op = Op::Print;
    bool same = t.size() > 1 && t[1] == '?';
    s.flag1 = !same;
    std::string rest = trim(std::string_view(t).substr(same ? 2 : 1));
    if (!rest.empty()) s.exprs = compileList(rest);
    return s;
  }
  if (size_t eq = assignmentAt(t); eq != std::string::npos) {
    Target target;
    if (!parseTarget(std::string_view(t).substr(0, eq), target)) throw Error(err::Syntax);
    s.op = Op::Assign;
    s.targets.push_back(std::move(target));
    s.e1 = Expr::compile(std::string_view(t).substr(eq + 1));
    return s;
  }
  std::string w = upper(firstWord(t));
  std::string rest = afterWord(t);
  std::string w2 = upper(firstWord(rest));
  auto is = [&](std::string_view kw) { return !w.empty() && isKeyword(w, kw); };

  if (is("IF")) {
    s.op = Op::If;
    s.e1 = Expr::compile(rest);
  } else if (is("ELSE")) {
    s.op = Op::Else;
  } else if (is("ENDIF")) {
    s.op = Op::EndIf;
  } else if (w == "DO" && isKeyword(w2, "CASE")) {
    s.op = Op::DoCase;
  } else if (w == "DO" && isKeyword(w2, "WHILE")) {
    s.op = Op::DoWhile;
    s.e1 = Expr::compile(afterWord(rest));
  } else if (is("CASE")) {
    s.op = Op::Case;
    s.e1 = Expr::compile(rest);
  } else if (is("OTHERWISE")) {
    s.op = Op::Otherwise;
  } else if (is("ENDCASE")) {
    s.op = Op::EndCase;
  } else if (is("ENDDO")) {
    s.op = Op::EndDo;
  } else if (is("EXIT")) {
    s.op = Op::Exit;
  } else if (is("LOOP")) {
    s.op = Op::Loop;
  } else if (w == "FOR" && w2 == "EACH") {
    s.op = Op::ForEach;
    auto parts = splitClauses(afterWord(rest), {"IN"});
    if (parts.size() != 2 || !plainName(parts[0].text)) throw Error(err::Syntax);
    s.name = parts[0].text;
    s.e1 = Expr::compile(parts[1].text);
  } else if (w == "FOR") {
    s.op = Op::For;
    auto parts = splitClauses(rest, {"TO", "STEP"});
    size_t eq = assignmentAt(parts[0].text);
    if (eq == std::string::npos || parts.size() < 2 || parts[1].key != "TO") throw Error(err::Syntax);
    s.name = trim(std::string_view(parts[0].text).substr(0, eq));
    if (!plainName(s.name)) throw Error(err::Syntax);
    s.e1 = Expr::compile(std::string_view(parts[0].text).substr(eq + 1));
    s.e2 = Expr::compile(parts[1].text);
    if (parts.size() > 2) s.e3 = Expr::compile(parts[2].text);
  } else if (is("ENDFOR") || w == "NEXT") {
    s.op = Op::EndFor;
  } else if (is("SCAN")) {
    s.op = Op::Scan;
    for (const auto& c : splitClauses(rest, {"FOR", "WHILE", "REST", "ALL", "IN"})) {
      if (c.key.empty() && !c.text.empty()) throw Error(err::Syntax);
      if (c.key == "FOR") s.e1 = Expr::compile(c.text);
      if (c.key == "WHILE") s.e2 = Expr::compile(c.text);
      if (c.key == "REST") s.flag1 = true;
      if (c.key == "IN") s.name = c.text;
    }
  } else if (is("ENDSCAN")) {
    s.op = Op::EndScan;
  } else if (w == "TEXT") {
    s.op = Op::Text;
    s.block = sl.block;
    for (const auto& c : splitClauses(rest, {"TO", "ADDITIVE", "TEXTMERGE", "NOSHOW", "FLAGS", "PRETEXT"})) {
      if (c.key == "TO") s.name = c.text;
      if (c.key == "ADDITIVE") s.flag1 = true;
      if (c.key == "TEXTMERGE") s.flag2 = true;
      if (c.key == "NOSHOW") s.flag3 = true;
      if (c.key.empty() && !c.text.empty()) throw Error(err::Syntax);
    }
    if (!s.name.empty() && !plainName(s.name)) throw Error(err::Syntax);
    if (!sl.closed) throw Error::withMessage(err::Syntax, "TEXT has no ENDTEXT.");
  } else if (is("LOCAL") || is("PRIVATE") || is("PUBLIC") || is("DIMENSION") || is("DECLARE")) {
    s.op = Op::Declare;
    s.word = is("LOCAL") ? "LOCAL" : is("PRIVATE") ? "PRIVATE" : is("PUBLIC") ? "PUBLIC" : "DIMENSION";
    s.decls = parseDecls(rest);
    if (s.word == "DIMENSION")
      for (const auto& d : s.decls)
        if (!d.array) throw Error(err::Syntax);
  } else if (is("RELEASE")) {
    s.op = Op::Release;
    if (w2 == "ALL") {
      auto parts = splitClauses(afterWord(rest), {"LIKE", "EXCEPT"});
      s.word = parts.size() > 1 ? parts[1].key : "ALL";
      s.name = parts.size() > 1 ? parts[1].text : "*";
    } else {
      s.names = parseNames(rest);
    }
  } else if (is("PARAMETERS") || is("LPARAMETERS")) {
    s.op = Op::Parameters;
    s.flag1 = is("LPARAMETERS");
    s.names = parseNames(rest);
  } else if (is("RETURN")) {
    if (w2 == "TO" && !rest.empty()) {
      s.op = Op::ReturnTo;
      s.name = upper(afterWord(rest));
      if (s.name.empty()) throw Error(err::Syntax);
    } else {
      s.op = Op::Return;
      if (!rest.empty()) s.e1 = Expr::compile(rest);
    }
  } else if (w == "DO") {
    s.op = Op::Do;
    auto parts = splitClauses(rest, {"IN", "WITH"});
    s.name = parts[0].text;
    if (s.name.empty()) throw Error(err::Syntax);
    for (size_t i = 1; i < parts.size(); ++i) {
      if (parts[i].key == "IN") s.rest = parts[i].text;
      if (parts[i].key == "WITH") {
        for (auto a : splitCommas(parts[i].text)) {
          if (!a.empty() && a[0] == '@') a = trim(std::string_view(a).substr(1));  // by reference anyway
          std::string n = upper(a.substr(0, std::min<size_t>(2, a.size()))) == "M." ? a.substr(2) : a;
          s.refs.push_back(plainName(n) ? n : std::string());
          s.exprs.push_back(Expr::compile(a));
        }
      }
    }
  } else if (is("STORE")) {
    s.op = Op::Store;
    auto parts = splitClauses(rest, {"TO"});
    if (parts.size() != 2 || parts[0].text.empty()) throw Error(err::Syntax);
    s.e1 = Expr::compile(parts[0].text);
    for (const auto& n : splitCommas(parts[1].text)) {
      Target target;
      if (!parseTarget(n, target)) throw Error(err::Syntax);
      s.targets.push_back(std::move(target));
    }
  } else if (w == "SET") {
    s.op = Op::Set;
    s.rest = rest;
  } else if (is("WAIT")) {
    s.op = Op::Wait;
    s.rest = rest;
    for (const auto& c :
         splitClauses(rest, {"TO", "WINDOW", "AT", "NOWAIT", "CLEAR", "NOCLEAR", "TIMEOUT"})) {
      // The message stands before WINDOW or after it: WAIT 'text' WINDOW, WAIT WINDOW 'text'.
      if ((c.key.empty() || c.key == "WINDOW") && !c.text.empty()) s.e1 = Expr::compile(c.text);
      if (c.key == "TO") s.name = c.text;
      if (c.key == "AT") s.exprs = compileList(c.text);
      if (c.key == "NOWAIT") s.flag1 = true;
      if (c.key == "CLEAR") s.flag2 = true;
      if (c.key == "TIMEOUT") s.e2 = Expr::compile(c.text);
      if (c.key == "AT" && s.exprs.size() != 2) throw Error(err::Syntax);
    }
  } else if (w == "ON" && (w2 == "ERROR" || isKeyword(w2, "ESCAPE"))) {
    s.op = w2 == "ERROR" ? Op::OnError : Op::OnEscape;
    s.rest = afterWord(rest);
  } else if (is("RETRY")) {
    s.op = Op::Retry;
  } else if (is("CANCEL")) {
    s.op = Op::Cancel;
  } else if ((is("REPORT") || is("LABEL")) && w2 == "FORM") {
    // Printing commands, run by the report engine through the words it registers.
    s.op = Op::Table;
    s.word = is("REPORT") ? "REPORT FORM" : "LABEL FORM";
    s.rest = afterWord(rest);
  } else if (w == "RUN" || is("SUSPEND")) {  // no outside programs, no debugger
    s.op = Op::Fail;
    s.errNumber = err::NotAvailable;
  } else if (!w.empty() && std::any_of(kTableWords.begin(), kTableWords.end(), [&](std::string_view k) {
               return isKeyword(w, k) && w.size() >= 2;
             })) {
    s.op = Op::Table;
    for (auto k : kTableWords)
      if (isKeyword(w, k)) s.word = std::string(k);
    s.rest = rest;
  } else if (!w.empty() && rest.size() > 0 && rest[0] == '(') {
    s.op = Op::Eval;  // a bare call: name(...)
    s.e1 = Expr::compile(t);
  } else if (!w.empty() && t.find('(') != std::string::npos && t.back() == ')' && t.find(' ') > t.find('(')) {
    s.op = Op::Eval;  // object.method(...)
    s.e1 = Expr::compile(t);
  } else {
    s.op = Op::Fail;
    s.errNumber = err::UnknownCommand;
  }
  return s;
}

// The block a line opens, continues or closes, by its first words alone: a line whose expressions do not
// compile still keeps the program's blocks together.
Op shapeOf(const std::string& t) {
  std::string w = upper(firstWord(t)), w2 = upper(firstWord(afterWord(t)));
  if (w.empty()) return Op::Fail;
  if (w == "DO") return isKeyword(w2, "CASE") ? Op::DoCase : isKeyword(w2, "WHILE") ? Op::DoWhile : Op::Fail;
  if (w == "FOR") return w2 == "EACH" ? Op::ForEach : Op::For;
  if (w == "NEXT") return Op::EndFor;
  const std::pair<const char*, Op> words[] = {
      {"IF", Op::If},          {"ELSE", Op::Else},           {"ENDIF", Op::EndIf},
      {"CASE", Op::Case},      {"OTHERWISE", Op::Otherwise}, {"ENDCASE", Op::EndCase},
      {"ENDDO", Op::EndDo},    {"ENDFOR", Op::EndFor},       {"SCAN", Op::Scan},
      {"ENDSCAN", Op::EndScan}};
  for (const auto& [kw, op] : words)
    if (isKeyword(w, kw)) return op;
  return Op::Fail;
}

bool isProcHeader(const SourceLine& sl, std::string& name, std::vector<std::string>& params) {
  std::string w = upper(firstWord(sl.text));
  if (!isKeyword(w, "PROCEDURE") && !isKeyword(w, "FUNCTION")) return false;
  std::string rest = afterWord(sl.text);
  size_t open = rest.find('(');
  name = upper(trim(std::string_view(rest).substr(0, open)));
  if (open != std::string::npos) {
    size_t close = rest.rfind(')');
    if (close == std::string::npos || close < open) throw Error(err::Syntax);
    params = parseNames(std::string_view(rest).substr(open + 1, close - open - 1));
  }
  return true;
}

bool isProcEnd(const SourceLine& sl) {
  std::string w = upper(firstWord(sl.text));
  return w.size() >= 4 && (isKeyword(w, "ENDPROC") || isKeyword(w, "ENDFUNC"));
}

// Links the blocks of one procedure's statements [begin, end).
void link(Program& p, size_t begin, size_t end) {
  struct Open {
    size_t at;
    std::vector<size_t> parts;  // ELSE, or each CASE/OTHERWISE
  };
  std::vector<Open> open;
  auto top = [&](std::initializer_list<Op> ops, const Stmt& s, const char* what) -> Open& {
    if (open.empty() || std::find(ops.begin(), ops.end(), p.stmts[open.back().at].op) == ops.end())
      throw syntaxAt(p, s.line, std::string(what));
    return open.back();
  };
  auto innerLoop = [&](const Stmt& s) -> size_t {
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
      Op op = p.stmts[it->at].op;
      if (op == Op::DoWhile || op == Op::For || op == Op::ForEach || op == Op::Scan) return it->at;
    }
    throw syntaxAt(p, s.line, s.op == Op::Exit ? "EXIT outside a loop" : "LOOP outside a loop");
  };
  std::vector<size_t> pendingLoopJumps;  // EXIT and LOOP statements, resolved when their loop closes
  for (size_t i = begin; i < end; ++i) {
    Stmt& s = p.stmts[i];
    switch (s.op) {
      case Op::If:
      case Op::DoCase:
      case Op::DoWhile:
      case Op::For:
      case Op::ForEach:
      case Op::Scan:
        open.push_back({i, {}});
        break;
      case Op::Else: {
        Open& o = top({Op::If}, s, "ELSE without IF");
        if (!o.parts.empty()) throw syntaxAt(p, s.line, "a second ELSE");
        o.parts.push_back(i);
        break;
      }
      case Op::EndIf: {
        Open& o = top({Op::If}, s, "ENDIF without IF");
        p.stmts[o.at].jump = o.parts.empty() ? i : o.parts[0];
        if (!o.parts.empty()) p.stmts[o.parts[0]].jump = i;
        open.pop_back();
        break;
      }
      case Op::Case:
      case Op::Otherwise: {
        Open& o = top({Op::DoCase}, s, "CASE without DO CASE");
        if (!o.parts.empty() && p.stmts[o.parts.back()].op == Op::Otherwise)
          throw syntaxAt(p, s.line, "CASE after OTHERWISE");
        o.parts.push_back(i);
        break;
      }
      case Op::EndCase: {
        Open& o = top({Op::DoCase}, s, "ENDCASE without DO CASE");
        // DO CASE jumps to its first CASE; each CASE to the next; every branch end goes to ENDCASE.
        p.stmts[o.at].jump = o.parts.empty() ? i : o.parts[0];
        for (size_t k = 0; k < o.parts.size(); ++k) {
          p.stmts[o.parts[k]].jump = k + 1 < o.parts.size() ? o.parts[k + 1] : i;
          p.stmts[o.parts[k]].head = i;
        }
        open.pop_back();
        break;
      }
      case Op::EndDo:
      case Op::EndFor:
      case Op::EndScan: {
        Op want = s.op == Op::EndDo ? Op::DoWhile : s.op == Op::EndScan ? Op::Scan : Op::For;
        const char* what = s.op == Op::EndDo     ? "ENDDO without DO WHILE"
                           : s.op == Op::EndScan ? "ENDSCAN without SCAN"
                                                 : "ENDFOR without FOR";
        Open& o = want == Op::For ? top({Op::For, Op::ForEach}, s, what) : top({want}, s, what);
        p.stmts[o.at].jump = i;
        s.head = o.at;
        for (size_t k : pendingLoopJumps)
          if (p.stmts[k].head == o.at) p.stmts[k].jump = i;
        open.pop_back();
        break;
      }
      case Op::Exit:
      case Op::Loop:
        s.head = innerLoop(s);
        pendingLoopJumps.push_back(i);
        break;
      default:
        break;
    }
  }
  if (!open.empty()) {
    const Stmt& s = p.stmts[open.back().at];
    throw syntaxAt(p, s.line, "a block that is not closed");
  }
}

}  // namespace

const Proc* Program::find(std::string_view n) const {
  std::string key = upperName(n);
  for (const auto& pr : procs)
    if (pr.name == key) return &pr;
  return nullptr;
}

rt::Script compileProgram(std::string_view text, std::string name, std::string file, bool restricted) {
  auto p = std::make_shared<Program>();
  p->name = upperName(name);
  p->file = std::move(file);
  p->restricted = restricted;
  std::vector<SourceLine> lines = splitLines(text);
  Proc* currentProc = &p->main;
  p->main.name = p->name;
  p->procs.reserve(lines.size());
  for (const auto& sl : lines) {
    std::string pname;
    std::vector<std::string> params;
    bool header = false;
    try {
      header = isProcHeader(sl, pname, params);
    } catch (const Error&) {
      throw syntaxAt(*p, sl.line, "a procedure heading that cannot be read");
    }
    if (header) {
      currentProc->end = p->stmts.size();
      p->procs.push_back(Proc{pname, p->stmts.size(), 0, params});
      currentProc = &p->procs.back();
      continue;
    }
    if (isProcEnd(sl)) continue;
    try {
      p->stmts.push_back(compileLine(sl));
    } catch (const Error& e) {
      Stmt bad;
      bad.op = assignmentAt(sl.text) == std::string::npos ? shapeOf(sl.text) : Op::Fail;
      bad.line = sl.line;
      bad.text = sl.text;
      bad.errNumber = e.number();
      bad.errMessage = e.message();
      p->stmts.push_back(std::move(bad));
    }
  }
  currentProc->end = p->stmts.size();
  link(*p, p->main.begin, p->main.end);
  for (const auto& pr : p->procs) link(*p, pr.begin, pr.end);
  return rt::Script::fromProgram(std::move(p));
}

}  // namespace rt::script
