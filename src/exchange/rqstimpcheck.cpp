/*
 * Walks the rows that a load has put into its working tables and reports the first one that breaks
 * a rule. checkLoaded takes requests, then data items, then relationships; for each table eachRow
 * visits the rows and hands them to the check function of that kind. The functions share one
 * convention: empty text means accepted, other text is the reason, passed up until eachRow puts
 * the record and the column before it. A check function must set `column` before each test,
 * because eachRow learns only from there which column to name.
 */
#include "exchange/rqstimpcheck.h"

#include <functional>
#include <vector>

#include "editor/vxedtsql.h"
#include "editor/vxvalnam.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/expr/expr.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/table/dbf.h"
#include "shell/paths.h"
#include "shell/text.h"
#include "shell/validate.h"
#include "workbench/customprocessing.h"

namespace exchange {

namespace {

using shell::text::trimAll;
using shell::text::trimRight;

// The data-item columns that hold expressions of the language (the where expression only when it is not
// a complete sub-query condition).
constexpr const char* kItemExpressions[] = {"rdi_rptexp", "rdi_srtexp", "rdi_add2wh", "rdi_frxexp", "rdi_frxwhn",
                                            "rdi_sumexp", "rdi_sumini", "rdi_when",   "rdi_valid"};
// The relationship columns that hold expressions, aliases and file names.
constexpr const char* kJoinExpressions[] = {"join_cond", "alias1key", "alias2key", "alias2wher", "join_where"};
constexpr const char* kJoinAliases[] = {"alias1", "alias2"};
constexpr const char* kJoinFiles[] = {"alias1file", "alias2file"};

// The bytes are read as unsigned: where char is signed, a byte from 0x80 up is negative, and the
// test against 0x20 would refuse accented letters.
bool controlCharacter(std::string_view s) {
  for (unsigned char c : s)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::string quoted(std::string_view s) {
  return "\"" + std::string(trimAll(s)) + "\"";
}

// Why an expression text may not be kept: it does not compile, or it calls what has an effect.
std::string expressionFault(std::string_view text) {
  // Blank text counts as no expression, so a column left unfilled passes.
  if (trimAll(text).empty()) return {};
  try {
    rt::Expr::compilePure(trimAll(text));
  } catch (const rt::Error& e) {
    // A refusal arrives as a thrown error; it becomes text here, so that the load can report it as
    // a reason with its record and column.
    return "the expression " + quoted(text) + " is refused: " + e.message();
  }
  return {};
}

// The <%...%> pieces of a filter value, each an expression.
std::string embeddedFault(std::string_view value) {
  // In "a<%x%>b" open is 1 and close is 4, so one character from position 3, "x", is compiled. The
  // search then goes on from position 6, behind the closing mark. A value without "<%" never
  // enters the loop and passes.
  for (size_t open = value.find("<%"); open != std::string_view::npos; open = value.find("<%", open + 2)) {
    const size_t close = value.find("%>", open + 2);
    if (close == std::string_view::npos) return "the value " + quoted(value) + " has a <% without its %>";
    if (std::string why = expressionFault(value.substr(open + 2, close - open - 2)); !why.empty()) return why;
    open = close;
  }
  return {};
}

std::string aliasFault(std::string_view alias) {
  if (trimAll(alias).empty()) return {};
  std::string why = shell::aliasRefusal(trimAll(alias));
  return why.empty() ? std::string() : "the alias " + quoted(alias) + " is refused: " + why;
}

// The name is tested untrimmed, so a tab at either end is refused as well. An empty name passes.
std::string fileFault(std::string_view file) {
  if (controlCharacter(file) || file.find_first_of("[]") != std::string_view::npos)
    return "the file name " + quoted(file) + " holds a control character, \"[\" or \"]\"";
  return {};
}

std::string fieldNameFault(std::string_view name) {
  return shell::vxvalfnm(trimAll(name), "Y") ? std::string() : "the field name rules refuse " + quoted(name);
}

// A column that the table lacks, or a value that is not text, reads as empty. Most checks accept
// that, but a data item without rdi_name is still refused for having no name.
std::string text(rt::WorkArea& a, const char* column) {
  if (a.table().fieldIndex(column) < 0) return {};
  const rt::Value v = a.get(column);
  return v.isText() ? v.asString() : std::string();
}

// A missing column, a null or a value of another type all count as false. For rdi_subqry this is
// the stricter side, since the where text is then compiled.
bool flag(rt::WorkArea& a, const char* column) {
  if (a.table().fieldIndex(column) < 0) return false;
  const rt::Value v = a.get(column);
  return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
}

// A blank memo is not handed to restoreGroup; it gives an empty group, in which textEntries finds
// no list and so nothing to check.
rt::Names restored(const std::string& memo) {
  rt::Names n;
  if (!trimAll(memo).empty()) n.restoreGroup(memo);
  return n;
}

// Runs `check` on each row of the alias; the first fault, with the record named by `place`.
std::string eachRow(const char* alias, const std::function<std::string(rt::WorkArea&)>& place,
                    const std::function<std::string(rt::WorkArea&, std::string& column)>& check) {
  // A table that is not open has no rows to refuse, so its check passes.
  rt::WorkArea* a = rt::session().find(alias);
  if (!a) return {};
  // Records count from 1. Deleted rows are skipped, and the area is left on the last row visited,
  // not on the row it stood on before.
  for (uint32_t r = 1; r <= a->table().recordCount(); ++r) {
    a->goTo(r);
    if (a->deleted()) continue;
    std::string column;
    if (std::string why = check(*a, column); !why.empty()) return place(*a) + ", column " + column + ": " + why;
  }
  return {};
}

std::string checkRequest(rt::WorkArea& a, std::string& column) {
  column = "rq_name";
  // The name is handed over in a variable of its own, while the message quotes the copy taken
  // before the check.
  std::string name(trimAll(text(a, "rq_name")));
  const std::string shown = name;
  if (!editor::validStoredName(name)) return "the request name rules refuse " + quoted(shown);
  column = "out_sql";
  // Blank SQL passes; only a filled out_sql must be a statement that may be stored.
  if (const std::string sql = text(a, "out_sql"); !trimAll(sql).empty() && !editor::storableSql(sql))
    return "only a single SELECT statement that writes no table may be stored";
  for (std::string_view hook : kHookColumns) {
    // The column is set inside the loop, so a refusal names the one hook among the four that
    // caused it.
    column = std::string(hook);
    std::string why;
    if (!workbench::ValidateExpression(text(a, column.c_str()), why)) return "the program is refused: " + why;
  }
  // The output file goes into the output folder, as a run through the service puts it.
  column = "out_file";
  if (const std::string file = text(a, "out_file"); !trimAll(file).empty() && !shell::isPlainFileName(file))
    return "the output file name " + quoted(file) + " is refused: only a plain file name, inside the output folder, is imported";
  column = "rq_joins";
  rt::Names joins = restored(text(a, "rq_joins"));
  // These lists lie inside one memo, so a fault in any of them is reported under rq_joins, and the
  // quoted text has to show which entry is meant.
  for (const char* list : {"join_cond", "join_where", "join_akey1", "join_akey2"})
    for (const std::string& e : textEntries(joins, list))
      if (std::string why = expressionFault(e); !why.empty()) return why;
  for (const char* list : {"join_a1", "join_a2"})
    for (const std::string& e : textEntries(joins, list))
      if (std::string why = aliasFault(e); !why.empty()) return why;
  for (const char* list : {"join_f1", "join_f2"})
    for (const std::string& e : textEntries(joins, list))
      if (std::string why = fileFault(e); !why.empty()) return why;
  column = "rq_fltvars";
  // Filter values are plain text around their marked pieces, so only those pieces are compiled;
  // compiling the whole value would refuse ordinary words.
  rt::Names filters = restored(text(a, "rq_fltvars"));
  for (const char* list : {"flt_val", "flt_dval"})
    for (const std::string& e : textEntries(filters, list))
      if (std::string why = embeddedFault(e); !why.empty()) return why;
  // A column's condition is an expression the report evaluates.
  column = "rq_fldvars";
  rt::Names columns = restored(text(a, "rq_fldvars"));
  for (const std::string& e : textEntries(columns, "fld_condExp"))
    if (std::string why = expressionFault(e); !why.empty()) return why;
  return {};
}

std::string checkDataItem(rt::WorkArea& a, std::string& column) {
  column = "rdi_name";
  // Only trailing blanks are cut here, so a name with leading blanks keeps them for the control
  // character test.
  const std::string name(trimRight(text(a, "rdi_name")));
  if (trimAll(name).empty()) return "a data item needs a name";
  if (controlCharacter(name)) return "the name holds a control character";
  for (const char* c : {"rdi_alias1", "rdi_alias2"}) {
    column = c;
    if (std::string why = aliasFault(text(a, c)); !why.empty()) return why;
  }
  for (const char* c : {"rdi_file1", "rdi_file2"}) {
    column = c;
    if (std::string why = fileFault(text(a, c)); !why.empty()) return why;
  }
  column = "rdi_fldnam";
  if (std::string why = fieldNameFault(text(a, "rdi_fldnam")); !why.empty()) return why;
  for (const char* c : kItemExpressions) {
    column = c;
    if (std::string why = expressionFault(text(a, c)); !why.empty()) return why;
  }
  column = "rdi_whrexp";
  // A complete sub-query condition is not an expression of the language and would fail to compile,
  // so a row flagged as one skips this test.
  if (!flag(a, "rdi_subqry"))
    if (std::string why = expressionFault(text(a, "rdi_whrexp")); !why.empty()) return why;
  return {};
}

std::string checkRelationship(rt::WorkArea& a, std::string& column) {
  for (const char* c : kJoinAliases) {
    column = c;
    if (std::string why = aliasFault(text(a, c)); !why.empty()) return why;
  }
  for (const char* c : kJoinFiles) {
    column = c;
    if (std::string why = fileFault(text(a, c)); !why.empty()) return why;
  }
  for (const char* c : kJoinExpressions) {
    column = c;
    if (std::string why = expressionFault(text(a, c)); !why.empty()) return why;
  }
  return {};
}

// Row 4 with the name PRICE gives "data item record 4 (PRICE)". Without a name column, or with a
// blank name, the record number stands alone.
std::string named(const char* kind, rt::WorkArea& a, const char* nameColumn) {
  std::string out = std::string(kind) + " record " + std::to_string(a.recno());
  if (nameColumn) {
    const std::string name(trimAll(text(a, nameColumn)));
    if (!name.empty()) out += " (" + name + ")";
  }
  return out;
}

}  // namespace

std::vector<std::string> textEntries(rt::Names& group, const char* name) {
  std::vector<std::string> out;
  // The variable is looked up before array() is called, so a list missing from the group yields no
  // entries and a single value yields exactly one.
  const rt::Variable* v = group.find(name);
  if (!v) return out;
  if (!v->isArray()) {
    out.push_back(v->value.isText() ? v->value.asString() : std::string());
    return out;
  }
  rt::Array& a = group.array(name);
  // Array elements count from 1. An element that is not text keeps its place as an empty entry:
  // "A", 5, "B" gives "A", "", "B".
  for (size_t i = 1; i <= a.size(); ++i) out.push_back(a.at(i).isText() ? a.at(i).asString() : std::string());
  return out;
}

std::string checkLoaded() {
  rt::Session& s = rt::session();
  // The selected area is remembered and selected again at the end, whether or not a fault was
  // found, so the caller goes on in the area it was using.
  const int former = s.selected();
  std::string why = eachRow("RQSTOUT", [](rt::WorkArea& a) { return named("request", a, "rq_name"); }, checkRequest);
  if (why.empty())
    why = eachRow("rqstoutitems", [](rt::WorkArea& a) { return named("data item", a, "rdi_name"); }, checkDataItem);
  if (why.empty())
    why = eachRow("VXJNTEMP", [](rt::WorkArea& a) { return named("relationship", a, nullptr); }, checkRelationship);
  s.select(former);
  return why;
}

}  // namespace exchange
