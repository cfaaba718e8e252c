/*
 * Reads the loaded preference set's `pf_rmdtype` and answers which SQL dialect it names, either as
 * one Dialect value chosen by leading text or by searching the name for a contained word. It also
 * fetches the server version text and upper-cases expressions while leaving quoted text alone.
 * Nothing is cached here, so each call reads the setting anew.
 */
#include "query/dialect.h"

#include <utility>

#include "runtime/expr/chars.h"
#include "runtime/value/value.h"
#include "shell/values.h"

namespace query {

std::string dialectName() {
  return rt::chars::upper(rt::chars::trim(shell::textSetting("pf_rmdtype")));
}

Dialect dialectOf(std::string_view rmdtype) {
  const std::string name = rt::chars::upper(rt::chars::trim(rmdtype));
  static constexpr std::pair<std::string_view, Dialect> kNames[] = {{"NATIVE", Dialect::Native},
                                                                    {"SQL SERVER", Dialect::SqlServer},
                                                                    {"ACCESS", Dialect::Access},
                                                                    {"SYBASE ASE", Dialect::SybaseAse},
                                                                    {"ORACLE", Dialect::Oracle}};
  // No word here begins another, so their order does not matter. Text after the word is ignored:
  // "SQL SERVER 7" gives SqlServer.
  for (const auto& [word, dialect] : kNames)
    if (name.starts_with(word)) return dialect;
  return Dialect::OtherOdbc;
}

Dialect currentDialect() { return dialectOf(shell::textSetting("pf_rmdtype")); }

// Matches anywhere in the name, unlike dialectOf: "MS ACCESS" contains "ACCESS", yet dialectOf
// gives OtherOdbc for it.
bool dialectHas(std::string_view word) { return dialectName().find(word) != std::string::npos; }

bool nativeDialect() { return dialectHas(rt::chars::upper(kNativeDialect)); }

std::string sqlVersion() {
  const rt::Variable* v = rt::current().names().find("pg_osqlmgr");
  if (!v || v->isArray() || v->value.type() != rt::Type::Object || !v->value.asObject()) return {};
  rt::Value version;
  if (!v->value.asObject()->getProperty("cSqlVersion", version) || !version.isText()) return {};
  return version.asString();
}

namespace {
bool identifierChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
}  // namespace

std::string upperOutsideConstants(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t plainFrom = 0;
  char previous = 0;  // the last character outside blanks, to tell a subscript bracket from a constant
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    char close = 0;
    if (c == '\'' || c == '"') close = c;
    // After a name, `)` or `]`, blanks skipped, a bracket is a subscript and its content is
    // upper-cased: `a[i]` becomes `A[I]`, while `=[Ab]` stays as it is.
    if (c == '[' && !identifierChar(previous) && previous != ')' && previous != ']') close = ']';
    if (!close) {
      if (c != ' ' && c != '\t') previous = c;
      continue;
    }
    // A constant, to its closing quote or, when it is not closed, to the end, keeps its case.
    size_t end = text.find(close, i + 1);
    end = end == std::string_view::npos ? text.size() : end + 1;
    out += rt::chars::upper(text.substr(plainFrom, i - plainFrom));
    out.append(text.substr(i, end - i));
    plainFrom = end;
    // The loop's own increment then steps to the first character after the constant.
    i = end - 1;
    previous = close;
  }
  out += rt::chars::upper(text.substr(std::min(plainFrom, text.size())));
  return out;
}

}  // namespace query
