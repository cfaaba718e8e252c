/*
 * Decides whether a filter value is searched with wildcards and turns an escaped value back into
 * plain text. vxsql_wc picks the work by its mode, and the scans in hasWildcard and
 * dropWildcardEscapes share one rule: the escape text counts only when a wildcard follows it
 * directly. The wildcard settings are read afresh at the start of each scan, so a changed setting
 * takes effect with the next call.
 */
#include "query/wildcard.h"

#include <string>

#include "runtime/expr/chars.h"
#include "shell/msgsvc.h"
#include "shell/values.h"

namespace query {
namespace {

struct Wildcards {
  std::string one, many, lit;
};

Wildcards wildcards() {
  return {shell::textSetting("pg_sqlwc_one", "_"), shell::textSetting("pg_sqlwc_many", "%"),
          shell::textSetting("pg_sqlwc_lit", "~")};
}

// Whether `s` at `i` begins with the non-empty `piece`.
bool at(std::string_view s, size_t i, const std::string& piece) {
  // An empty setting matches nothing, which switches that wildcard off. `i` may equal the length
  // of `s` but must not exceed it, or compare throws.
  return !piece.empty() && s.compare(i, piece.size(), piece) == 0;
}

// The length of the wildcard that stands at `i`, 0 when none does.
size_t wildcardAt(std::string_view s, size_t i, const Wildcards& w) {
  if (at(s, i, w.one)) return w.one.size();
  if (at(s, i, w.many)) return w.many.size();
  return 0;
}

bool likeOperator(std::string_view op) {
  // Only the beginning is compared, so leading blanks, letter case and whatever follows the word
  // make no difference.
  const std::string u = rt::chars::upper(rt::chars::trimLeft(op));
  return u.starts_with("LIKE") || u.starts_with("EXACTLY LIKE");
}

}  // namespace

bool hasWildcard(std::string_view op, std::string_view value) {
  if (!likeOperator(op)) return false;
  const Wildcards w = wildcards();
  // The step varies, so the loop body advances `i`. "50~%" skips both marks at 2 and answers
  // false, while "50%" answers true.
  for (size_t i = 0; i < value.size();) {
    if (at(value, i, w.lit)) {
      if (size_t n = wildcardAt(value, i + w.lit.size(), w)) {  // escaped: stands for itself
        i += w.lit.size() + n;
        continue;
      }
    }
    if (wildcardAt(value, i, w)) return true;
    ++i;
  }
  return false;
}

std::string dropWildcardEscapes(std::string_view value) {
  const Wildcards w = wildcards();
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size();) {
    if (at(value, i, w.lit)) {
      if (size_t n = wildcardAt(value, i + w.lit.size(), w)) {
        out.append(value.substr(i + w.lit.size(), n));
        i += w.lit.size() + n;
        continue;
      }
    }
    // An escape with no wildcard after it is kept: "a~%b~c" gives "a%b~c".
    out += value[i++];
  }
  return out;
}

rt::Value vxsql_wc(std::string_view op, const rt::Value& value, std::string_view mode) {
  const std::string m = rt::chars::upper(rt::chars::trim(mode));
  // This mode returns before `op` is looked at, so the escapes go whatever the operator is.
  if (m == "TRANSLATE") return value.isText() ? rt::Value::text(dropWildcardEscapes(value.asString())) : value;
  const bool wild = value.isText() && hasWildcard(op, value.asString());
  if (m == "WARN" && value.isText() && likeOperator(op)) {
    if (wild) {
      shell::msgsvcverify("SQL WildCard Search", "OK", "This filter value is searched for with wildcards.");
      shell::msgsvc(rt::Value::text("SQL WildCard Search"));
    } else {
      shell::msgsvcverify("SQL Literal Search on: %C1% ", "OK", "The filter searches for exactly: %C1% ");
      shell::msgsvc(rt::Value::text("SQL Literal Search on: %C1% "),
                    rt::Value::text(dropWildcardEscapes(value.asString())));
    }
  }
  return rt::Value::logical(wild);
}

}  // namespace query
