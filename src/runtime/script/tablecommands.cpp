// The table commands of scripts over the current data session: SELECT, USE, GO, SKIP, REPLACE,
// APPEND BLANK, COPY TO, DELETE, LOCATE, SEEK, INDEX ON, REINDEX, SET ORDER and SCAN.

#include "runtime/script/tablecommands.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/filecase.h"
#include "runtime/index/indexes.h"
#include "runtime/script/lines.h"
#include "runtime/script/program.h"
#include "runtime/session/session.h"
#include "runtime/session/transfer.h"

namespace rt::script {

namespace {

const std::vector<std::string_view> kScopeWords = {"FOR", "WHILE", "NEXT", "ALL", "REST", "RECORD", "IN"};

Condition condition(const std::string& text) {
  if (text.empty()) return {};
  Expr e = Expr::compile(text);
  return Condition{text, [e] { return e.test(); }};
}

int64_t whole(const std::string& text) {
  Value v = Expr::compile(text).eval();
  if (!v.isNumeric()) throw Error(err::DataTypeMismatch);
  return static_cast<int64_t>(std::floor(v.asNumber()));
}

// The work area an IN clause names (a number or an alias), or the selected one.
WorkArea& areaOf(const std::string& in) {
  Session& s = session();
  if (in.empty()) return s.current();
  if (!in.empty() && in[0] == '(') {
    Value v = Expr::compile(in).eval();
    if (v.isNumeric()) return s.area(static_cast<int>(v.asNumber()));
    if (v.isText()) return s.byAlias(trim(v.asString()));
    throw Error(err::DataTypeMismatch);
  }
  if (std::isdigit(static_cast<unsigned char>(in[0]))) return s.area(std::stoi(in));
  return s.byAlias(in);
}

// The tag an order clause names: [TAG] name, n (its position, as TAG() counts), or either as an
// expression in parentheses; empty for record order (0 or nothing). Error 1683 for a position past the
// last tag, 9 for an expression that gives neither a number nor a text.
std::string tagNamed(WorkArea& a, const std::string& text) {
  std::string t = trim(text);
  if (upper(firstWord(t)) == "TAG") t = afterWord(t);
  if (t.empty()) return {};
  if (t[0] != '(' && !std::isdigit(static_cast<unsigned char>(t[0]))) return t;
  Value v = Expr::compile(t).eval();
  if (v.isText() && !v.isNull()) return trim(v.asString());
  if (!v.isNumeric() || v.isNull()) throw Error(err::DataTypeMismatch);
  double n = std::floor(v.asNumber());
  auto tags = tagInfos(a.table());
  if (n < 0 || n > static_cast<double>(tags.size())) throw Error(err::TagNotFound);
  return n == 0 ? std::string() : tags[static_cast<size_t>(n) - 1].name;
}

// The text of an ORDER clause, also when it was cut at its TAG word (ORDER TAG name).
std::string orderText(const std::vector<Clause>& clauses) {
  std::string order;
  for (const auto& c : clauses)
    if ((c.key == "ORDER" || c.key == "TAG") && !c.text.empty()) order = c.text;
  return order;
}

// Which records a command visits, from its scope and FOR/WHILE clauses. Without any, the current record.
struct Visit {
  RecordScope scope = RecordScope{RecordScope::Record, 0};
  Condition forCond, whileCond;
  std::string in;
  bool explicitScope = false;
};

Visit visitOf(const std::vector<Clause>& clauses, WorkArea* current = nullptr) {
  Visit v;
  for (const auto& c : clauses) {
    if (c.key == "FOR") v.forCond = condition(c.text);
    if (c.key == "WHILE") v.whileCond = condition(c.text);
    if (c.key == "ALL") v.scope = RecordScope::all(), v.explicitScope = true;
    if (c.key == "REST") v.scope = RecordScope::rest(), v.explicitScope = true;
    if (c.key == "NEXT")
      v.scope = RecordScope::next(static_cast<uint32_t>(whole(c.text))), v.explicitScope = true;
    if (c.key == "RECORD")
      v.scope = RecordScope{RecordScope::Record, static_cast<uint32_t>(whole(c.text))},
      v.explicitScope = true;
    if (c.key == "IN") v.in = c.text;
  }
  // A FOR clause alone means every record; a WHILE clause alone the rest.
  if (!v.explicitScope) {
    if (v.forCond)
      v.scope = RecordScope::all();
    else if (v.whileCond)
      v.scope = RecordScope::rest();
  }
  (void)current;
  return v;
}

void visit(WorkArea& a, Visit& v, const std::function<void()>& fn) {
  if (v.scope.kind == RecordScope::Record && v.scope.count == 0) {
    if (a.eof()) return;
    v.scope.count = a.recno();
  }
  a.forEach(v.scope, v.forCond, v.whileCond, [&] {
    fn();
    return true;
  });
}

void selectCommand(const std::string& rest) {
  Session& s = session();
  if (rest.empty()) throw Error(err::Syntax);
  if (rest[0] == '(') {
    Value v = Expr::compile(rest).eval();
    if (v.isNumeric())
      s.select(static_cast<int>(v.asNumber()));
    else if (v.isText())
      s.select(trim(v.asString()));
    else
      throw Error(err::DataTypeMismatch);
  } else if (std::isdigit(static_cast<unsigned char>(rest[0]))) {
    s.select(std::stoi(rest));
  } else {
    s.select(rest);
  }
}

void useCommand(const std::string& rest) {
  auto clauses =
      splitClauses(rest, {"IN", "ALIAS", "EXCLUSIVE", "SHARED", "AGAIN", "ORDER", "NOUPDATE", "TAG"});
  Session& s = session();
  UseOptions opt;
  std::string file = nameOf(clauses[0].text), order = orderText(clauses), in;
  for (const auto& c : clauses) {
    if (c.key == "IN") in = c.text;
    if (c.key == "ALIAS") opt.alias = nameOf(c.text);
    if (c.key == "EXCLUSIVE") opt.exclusive = true;
    if (c.key == "AGAIN") opt.again = true;
    if (c.key == "NOUPDATE") opt.readOnly = true;
  }
  // IN 0: the lowest free area.
  bool free = false;
  if (!in.empty() && (in[0] == '(' || std::isdigit(static_cast<unsigned char>(in[0])))) {
    Value v = Expr::compile(in).eval();
    free = v.isNumeric() && !v.isNull() && v.asNumber() == 0;
  }
  int number = free ? s.nextFree() : in.empty() ? s.selected() : areaOf(in).number();
  if (file.empty()) {
    s.close(number);  // USE alone closes the area
    return;
  }
  opt.area = number;
  WorkArea& a = s.use(file, opt);
  if (!order.empty()) setOrder(a, tagNamed(a, order));
}

void goCommand(const std::string& rest) {
  auto clauses = splitClauses(rest, {"IN", "TOP", "BOTTOM", "RECORD"});
  WorkArea* a = nullptr;
  for (const auto& c : clauses)
    if (c.key == "IN") a = &areaOf(c.text);
  if (!a) a = &session().current();
  for (const auto& c : clauses) {
    if (c.key == "TOP") return a->goTop();
    if (c.key == "BOTTOM") return a->goBottom();
    if ((c.key.empty() || c.key == "RECORD") && !c.text.empty()) {
      int64_t n = whole(c.text);
      if (n < 1) throw Error(err::RecordOutOfRange);
      return a->goTo(static_cast<uint32_t>(n));
    }
  }
  throw Error(err::Syntax);
}

void skipCommand(const std::string& rest) {
  auto clauses = splitClauses(rest, {"IN"});
  WorkArea& a = areaOf(clauses.size() > 1 ? clauses[1].text : "");
  a.skip(clauses[0].text.empty() ? 1 : whole(clauses[0].text));
}

void replaceCommand(const std::string& rest) {
  auto clauses = splitClauses(rest, kScopeWords);
  struct Item {
    std::string alias, field;
    Expr value;
    bool additive = false;
  };
  std::vector<Item> items;
  for (const auto& part : splitCommas(clauses[0].text)) {
    auto p = splitClauses(part, {"WITH", "ADDITIVE"});
    if (p.size() < 2 || p[1].key != "WITH" || p[0].text.empty()) throw Error(err::Syntax);
    Item it;
    std::string name = p[0].text;
    size_t dot = name.find("->") != std::string::npos ? name.find("->") : name.find('.');
    if (dot != std::string::npos) {
      it.alias = name.substr(0, dot);
      name = name.substr(dot + (name[dot] == '-' ? 2 : 1));
    }
    it.field = trim(name);
    it.value = Expr::compile(p[1].text);
    it.additive = p.size() > 2;
    items.push_back(std::move(it));
  }
  Visit v = visitOf(clauses);
  WorkArea& a = areaOf(v.in);
  visit(a, v, [&] {
    for (const auto& it : items) {
      WorkArea& target = it.alias.empty() ? a : areaOf(it.alias);
      Value value = it.value.eval();
      if (it.additive) {
        Value old = target.get(it.field);
        if (old.isText() && value.isText()) value = Value::memo(old.asString() + value.asString());
      }
      target.replace(it.field, value);
    }
  });
}

void appendCommand(const std::string& rest) {
  auto clauses = splitClauses(rest, {"BLANK", "IN"});
  bool blank = false;
  std::string in;
  for (const auto& c : clauses) {
    if (c.key == "BLANK") blank = true;
    if (c.key == "IN") in = c.text;
    if (c.key.empty() && !c.text.empty()) throw Error(err::NotAvailable);  // APPEND FROM a file
  }
  if (!blank) throw Error(err::NotAvailable);
  areaOf(in).appendBlank();
}

// COPY TO file [FIELDS list] [scope] [FOR condition] [[TYPE] DBF | FOX2X | SDF | XLS | XL5 | DELIMITED
// [WITH TAB | WITH BLANK | WITH CHARACTER c | WITH quote]]: the selected area's records into another
// table, a text file or a workbook. Without a scope or FOR clause, every record.
void copyCommand(const std::string& rest) {
  if (upper(firstWord(rest)) != "TO") throw Error(err::Syntax);
  auto clauses = splitClauses(afterWord(rest), {"FIELDS", "FOR", "NEXT", "ALL", "REST", "RECORD", "TYPE", "DBF", "FOX2X",
                                                 "SDF", "XLS", "XL5", "DELIMITED"});
  const std::string file = nameOf(clauses[0].text);
  if (file.empty() || upper(file) == "ARRAY") throw Error(err::Syntax);
  TransferOptions o;
  Visit v = visitOf(clauses);
  o.scope = v.explicitScope ? v.scope : RecordScope::all();
  o.forCond = v.forCond;
  for (const auto& c : clauses) {
    if (c.key == "FIELDS")
      for (const std::string& f : splitCommas(c.text)) o.fields.push_back(trim(f));
    std::string type = c.key == "TYPE" ? upper(firstWord(c.text)) : c.key;
    std::string with = c.key == "TYPE" ? afterWord(c.text) : c.text;
    static const std::vector<std::string> kTypes = {"", "DBF", "FOX2X", "SDF", "XLS", "XL5", "DELIMITED"};
    if (c.key == "TYPE" && std::find(kTypes.begin(), kTypes.end(), type) == kTypes.end()) throw Error(err::Syntax);
    if (type == "DBF") o.type = FileType::Dbf;
    if (type == "FOX2X") o.type = FileType::Older;
    if (type == "SDF") o.type = FileType::Sdf;
    if (type == "XLS") o.type = FileType::Xls;
    if (type == "XL5") o.type = FileType::Xl5;
    if (type != "DELIMITED") continue;
    o.type = FileType::Delimited;
    if (with.empty()) continue;
    if (upper(firstWord(with)) != "WITH") throw Error(err::Syntax);
    const std::string how = trim(afterWord(with));
    const std::string word = upper(firstWord(how));
    if (word == "TAB") {
      o.separator = '\t';
    } else if (word == "BLANK") {
      o.quote = 0;
      o.separator = ' ';
    } else if (word == "CHARACTER") {
      const std::string ch = trim(afterWord(how));
      if (ch.size() != 1) throw Error(err::Syntax);
      o.separator = ch[0];
    } else if (how.size() == 1) {
      o.quote = how[0];
    } else {
      throw Error(err::Syntax);
    }
  }
  copyTo(session().current(), file, o);
}

// DELETE TAG name [, name ...] | ALL: tags of the selected table's indexes, as INDEX ON makes them.
void deleteTagCommand(const std::string& names) {
  WorkArea& a = session().current();
  if (upper(trim(names)) == "ALL") {
    deleteAllTags(a);
    return;
  }
  std::vector<std::string> tags = splitCommas(names);
  if (tags.empty() || trim(names).empty()) throw Error(err::Syntax);
  for (const std::string& tag : tags) deleteTag(a, nameOf(trim(tag)));
}

void deleteCommand(const std::string& rest) {
  // DELETE FILE reaches any file: not for scripts.
  std::string w = upper(firstWord(rest));
  if (w == "FILE") throw Error(err::NotAvailable);
  if (w == "TAG") return deleteTagCommand(afterWord(rest));
  auto clauses = splitClauses(rest, kScopeWords);
  if (!clauses[0].text.empty()) throw Error(err::Syntax);
  Visit v = visitOf(clauses);
  WorkArea& a = areaOf(v.in);
  visit(a, v, [&] { a.deleteRecord(); });
}

void locateCommand(const std::string& rest) {
  auto clauses = splitClauses(rest, kScopeWords);
  if (!clauses[0].text.empty()) throw Error(err::Syntax);
  Visit v = visitOf(clauses);
  if (!v.explicitScope) v.scope = RecordScope::all();
  areaOf(v.in).locate(v.forCond ? v.forCond : Condition{".T.", [] { return true; }}, v.scope, v.whileCond);
}

void seekCommand(const std::string& rest) {
  auto clauses = splitClauses(rest, {"ORDER", "IN", "TAG"});
  if (clauses[0].text.empty()) throw Error(err::Syntax);
  Value key = Expr::compile(clauses[0].text).eval();
  WorkArea* a = &session().current();
  for (const auto& c : clauses)
    if (c.key == "IN") a = &areaOf(c.text);
  if (std::string order = orderText(clauses); !order.empty()) setOrder(*a, tagNamed(*a, order));
  // SET EXACT and SET NEAR decide the match and where a miss leaves the pointer; FOUND() tells.
  rt::seek(*a, key);
}

// INDEX ON key TAG name [OF file] [FOR cond] [ASCENDING | DESCENDING] [UNIQUE | CANDIDATE] [ADDITIVE].
void indexCommand(const std::string& rest) {
  auto clauses = splitClauses(rest, {"ON", "TAG", "OF", "FOR", "ASCENDING", "DESCENDING", "UNIQUE", "CANDIDATE",
                                     "ADDITIVE", "TO", "COMPACT"});
  std::string key;
  IndexOnOptions o;
  for (const auto& c : clauses) {
    if (c.key.empty() && !c.text.empty()) throw Error(err::Syntax);
    if (c.key == "ON") key = c.text;
    if (c.key == "TAG") o.tag = nameOf(c.text);
    if (c.key == "OF") o.file = nameOf(c.text);
    if (c.key == "FOR") o.forExpr = c.text;
    if (c.key == "DESCENDING") o.descending = true;
    if (c.key == "UNIQUE") o.unique = true;
    if (c.key == "CANDIDATE") o.candidate = true;
    if (c.key == "TO") throw Error(err::NotAvailable);  // single-index files
  }
  if (key.empty() || o.tag.empty()) throw Error(err::Syntax);
  indexOn(session().current(), key, o);
}

}  // namespace

std::string nameOf(const std::string& text) {
  if (!text.empty() && text[0] == '(') {
    Value v = Expr::compile(text).eval();
    if (!v.isText()) throw Error(err::DataTypeMismatch);
    return trim(v.asString());
  }
  return text;
}

namespace {

// The order part of SET ORDER and SET INDEX: [TAG] name | n | (expression) [OF file] [ASCENDING |
// DESCENDING], in the area an IN clause names.
void applyOrder(const std::vector<Clause>& clauses, bool orderKeyword) {
  WorkArea* a = &session().current();
  std::string tag;
  bool named = !orderKeyword;  // SET INDEX without ORDER leaves the order as it is
  OrderDirection direction = OrderDirection::AsBuilt;
  for (const auto& c : clauses) {
    if (c.key == "IN") a = &areaOf(c.text);
    if (c.key == "ORDER" || c.key == "TAG") named = true;
    if (((c.key.empty() && !orderKeyword) || c.key == "ORDER" || c.key == "TAG") && !c.text.empty())
      tag = c.text;
    if (c.key == "ASCENDING") direction = OrderDirection::Ascending;
    if (c.key == "DESCENDING") direction = OrderDirection::Descending;
  }
  if (named) setOrder(*a, tagNamed(*a, tag), direction);
}

}  // namespace

// SET ORDER TO [[TAG] name | n | (expression)] [OF file] [ASCENDING | DESCENDING] [IN alias]: the nth
// tag counts as TAG() does; 0 or nothing is record order.
void setOrderCommand(const std::string& rest) {
  std::string text = rest;
  if (upper(firstWord(text)) == "TO") text = afterWord(text);
  applyOrder(splitClauses(text, {"TAG", "IN", "ASCENDING", "DESCENDING", "OF"}), false);
}

// SET INDEX TO [file [, file ...]] [ORDER [TAG] name | n] [ASCENDING | DESCENDING] [ADDITIVE]
// [IN alias]: opens index files of the table beside its structural one (a name without an extension is
// a .cdx file; its letter case does not matter). Without ADDITIVE the ones open before are closed first;
// SET INDEX TO alone closes them all.
void setIndexCommand(const std::string& rest) {
  std::string text = rest;
  if (upper(firstWord(text)) == "TO") text = afterWord(text);
  auto clauses = splitClauses(text, {"ORDER", "TAG", "IN", "ASCENDING", "DESCENDING", "OF", "ADDITIVE"});
  WorkArea* a = &session().current();
  bool additive = false;
  for (const auto& c : clauses) {
    if (c.key == "IN") a = &areaOf(c.text);
    if (c.key == "ADDITIVE") additive = true;
  }
  a->table();  // error 52 on an empty area
  std::vector<std::string> files;
  for (const std::string& part : splitCommas(clauses[0].text)) {
    std::string name = nameOf(trim(part));
    if (name.empty()) throw Error(err::Syntax);
    files.push_back(std::filesystem::absolute(resolveFileCase(name, ".cdx")).lexically_normal().string());
  }
  for (const std::string& f : files)
    if (!std::filesystem::exists(f)) throw Error(err::FileNotFound, f);
  if (!additive) closeIndexes(*a);
  for (const std::string& f : files) openIndex(*a, f);
  applyOrder(clauses, true);
}

void tableCommand(const std::string& word, const std::string& rest) {
  if (word == "SELECT") return selectCommand(rest);
  if (word == "USE") return useCommand(rest);
  if (word == "GO" || word == "GOTO") return goCommand(rest);
  if (word == "SKIP") return skipCommand(rest);
  if (word == "REPLACE") return replaceCommand(rest);
  if (word == "APPEND") return appendCommand(rest);
  if (word == "COPY") return copyCommand(rest);
  if (word == "DELETE") return deleteCommand(rest);
  if (word == "LOCATE") return locateCommand(rest);
  if (word == "SEEK") return seekCommand(rest);
  if (word == "INDEX") return indexCommand(rest);
  if (word == "REINDEX") return reindex(session().current());
  // Commands that a library above the run time registers under their words (REPORT FORM, LABEL FORM):
  // called with the text after the words.
  if (const FunctionInfo* fn = functions().find(word)) {
    std::vector<CallArg> args(1);
    args[0].value = Value::text(rest);
    fn->fn(args);
    return;
  }
  throw Error(err::UnknownCommand);
}

bool scanStep(const Stmt& scan, size_t& state, bool first) {
  Session& s = session();
  if (first) {
    state = static_cast<size_t>(scan.name.empty() ? s.selected() : areaOf(scan.name).number());
    WorkArea& a = s.area(static_cast<int>(state));
    a.table();
    if (!scan.flag1) a.goTop();
  } else {
    // Each pass ends in the scanned area, whatever the body selected.
    WorkArea& a = s.area(static_cast<int>(state));
    if (a.eof()) return false;
    a.skip(1);
  }
  s.select(static_cast<int>(state));
  WorkArea& a = s.current();
  for (; !a.eof(); a.skip(1)) {
    if (!scan.e2.empty() && !scan.e2.test()) return false;
    if (scan.e1.empty() || scan.e1.test()) return true;
  }
  return false;
}

}  // namespace rt::script
