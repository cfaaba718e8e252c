/*
 * Builds the comment lines that make printed values clickable, and takes a clicked target apart
 * again. groupValueMarkup and columnLinkMarkup hand three expressions to target, which joins them
 * into one HREF expression. When that expression is evaluated, the function registered here quotes
 * each argument, and parseLinkTarget later undoes exactly that quoting. The writer and the parser
 * therefore have to change together. Sort and link details come from runtime arrays, switches from
 * shell settings and captions from the request table, so these must be filled before markup is
 * built.
 */
#include "layout/linkmarkup.h"

#include "layout/genreport.h"
#include "runtime/expr/format.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

namespace {

using shell::text::trimAll;
using shell::text::upper;

constexpr const char* kArgFunction = "VXLINKARG";

// Counts from 1. A missing variable, one that is no array and an index out of range all give an
// empty value, so callers can ask without checking first.
rt::Value element(std::string_view array, int n) {
  const rt::Variable* v = rt::current().names().find(array);
  if (!v || !v->isArray() || n < 1 || static_cast<size_t>(n) > v->array->size()) return {};
  return v->array->at(static_cast<size_t>(n));
}

std::string elementText(std::string_view array, int n) {
  rt::Value v = element(array, n);
  return v.isText() ? std::string(trimAll(v.asString())) : std::string();
}

// An argument of a link target built by the expression: VXLINKARG(expression).
std::string argument(const std::string& expression) { return std::string(kArgFunction) + "(" + expression + ")"; }

// The HREF expression of a call with three literal arguments.
std::string target(const char* procedure, const std::string& a, const std::string& b, const std::string& c) {
  // The arguments a, b and c are expressions, not finished texts: a fixed text has to go through
  // textLiteral first. With vxlink and c = amount, the tail of the result is VXLINKARG(amount)
  // plus the closing bracket as a literal.
  return textLiteral(std::string(kLinkScheme) + procedure + "(2,") + "+" + argument(a) + "+" +
         textLiteral(",thisviewer,") + "+" + argument(b) + "+" + textLiteral(",") + "+" + argument(c) + "+" +
         textLiteral(")");
}

// The description of the request of that name in the request table, or nothing.
std::optional<std::string> requestDescription(const std::string& name) {
  rt::WorkArea* requests = rt::session().find("Rpt_Rqst");
  if (!requests || name.empty()) return std::nullopt;
  // The search moves the record pointer of a table others may be reading, so the position is kept.
  // At end of file 0 is kept, and the pointer then stays where the search stopped.
  const uint32_t here = requests->eof() ? 0 : requests->recno();
  std::optional<std::string> found;
  const std::string wanted = upper(name);
  for (requests->goTop(); !requests->eof(); requests->skip())
    if (upper(trimAll(requests->get("rq_name").asString())) == wanted) {
      rt::Value d = requests->get("rq_desc");
      // A request that is found but has no text description gives "", not nothing, so the caller's
      // default caption is not used for it.
      found = d.isText() ? std::string(trimAll(d.asString())) : std::string();
      break;
    }
  if (here) requests->goTo(here);
  return found;
}

// Runs while a link expression is evaluated: the value 5" pipe becomes "5"" pipe", which the
// parser reads back as one argument.
const rt::PureFunctionRegistrar functions{
    {kArgFunction, 1, 1, [](std::vector<rt::CallArg>& a) { return rt::Value::text(linkLiteral(linkText(a[0].value))); }},
};

}  // namespace

std::string applicationUserSetting(std::string_view name) {
  const rt::Variable* v = rt::current().names().find("loVX");
  if (!v || v->isArray() || v->value.type() != rt::Type::Object || !v->value.asObject()) return {};
  rt::Value out;
  if (!v->value.asObject()->callMethod("getusersetting", {rt::Value::text(std::string(name))}, out) || !out.isText())
    return {};
  return std::string(trimAll(out.asString()));
}

std::string linkText(const rt::Value& value) {
  if (value.isText()) return std::string(trimAll(value.asString()));
  return std::string(trimAll(rt::plainText(value)));
}

std::string linkLiteral(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

std::optional<LinkTarget> parseLinkTarget(std::string_view t) {
  if (!t.starts_with(kLinkScheme)) return std::nullopt;
  t.remove_prefix(kLinkScheme.size());
  LinkTarget out;
  for (const char* name : {"vxdrilldown", "vxlink"}) {
    const std::string_view n(name);
    // The size test keeps t[n.size()] inside the view, and the bracket must follow at once, so
    // vxlinks( is refused. The procedure name matches in any case; the words checked by expect do
    // not.
    if (t.size() > n.size() && upper(t.substr(0, n.size())) == upper(n) && t[n.size()] == '(') {
      out.procedure = name;
      t.remove_prefix(n.size());
      break;
    }
  }
  if (out.procedure.empty()) return std::nullopt;
  auto expect = [&](std::string_view word) {
    if (!t.starts_with(word)) return false;
    t.remove_prefix(word.size());
    return true;
  };
  // Reads one quoted text from the front of t: "a""b", gives a"b and leaves the comma for the next
  // expect.
  auto literal = [&](std::string& into) {
    if (!expect("\"")) return false;
    into.clear();
    while (!t.empty()) {
      char c = t.front();
      t.remove_prefix(1);
      if (c != '"') {
        into += c;
      } else if (!t.empty() && t.front() == '"') {
        into += '"';
        t.remove_prefix(1);
      } else {
        return true;
      }
    }
    return false;  // no closing quote
  };
  // Each step consumes what it matched, so the order is the grammar itself. The final t.empty()
  // refuses a target with text after the bracket.
  if (expect("(2,") && literal(out.first) && expect(",thisviewer,") && literal(out.second) && expect(",") &&
      literal(out.third) && expect(")") && t.empty())
    return out;
  return std::nullopt;
}

std::string groupValueMarkup(bool header, bool footer, int level, const std::string& valueExpr) {
  std::string out;
  auto line = [&](const std::string& text) { out += (out.empty() ? "" : "\r\n") + text; };
  if ((header || footer) && level >= 1 &&
      upper(trimAll(shell::textSetting("out_detsum"))) == "SUMMARY" && shell::flagSetting("pg_drilldown", true)) {
    // Level g filters on the result fields of the outer sort lines and its own value expression.
    std::string field, title;
    // For level 2 with srt_name(1) = region and the value expression city, field is region+city;
    // with the keys Region and City the title is "Region/City: ".
    for (int s = 1; s < level; ++s) field += elementText("srt_name", s) + "+";
    field += valueExpr;
    for (int s = 1; s <= level; ++s) title += (s > 1 ? "/" : "") + elementText("srt_key", s);
    title += ": ";
    // The field goes in twice: bare, to be evaluated for the printed record, and as a literal, so
    // that the target also carries the expression itself.
    line("#UR A HREF=" + target("vxdrilldown", field, textLiteral(field), textLiteral(title)));
    line("#UR A NAME=" + valueExpr);  // the engine trims what it prints
    line("#UR TOOLTIP=" + textLiteral("Click to drill down to the list"));
  }
  if (header && upper(applicationUserSetting("Support Bookmarks")) == "YES") line("#UR OUTLINE=" + valueExpr);
  return out;
}

std::string columnLinkMarkup(int column, const std::string& valueExpr) {
  const std::string request = elementText("fld_link", column);
  if (request.empty()) return {};
  const std::string caption = requestDescription(request).value_or("Linked Report");
  // Starts with a line break because it follows an existing comment, whereas groupValueMarkup puts
  // breaks just between its own lines.
  return "\r\n#UR A HREF=" + target("vxlink", textLiteral(caption), textLiteral(request), valueExpr) +
         "\r\n#UR A NAME=" + textLiteral(caption) + "\r\n#UR TOOLTIP=" + textLiteral(elementText("fld_linktip", column));
}

}  // namespace layout
