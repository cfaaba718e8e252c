/*
 * Holds what the zoom editor decides, apart from any widget. ZoomExp::create() remembers the
 * original text of a named value; text() and setText() then read and write that value directly,
 * and ok(), cancel() and builderReturned() settle its final state. The other functions decide
 * whether the expression builder is offered and whether an expression may be accepted.
 */
#include "ui/zoomexp.h"

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/controllogic.h"

namespace ui {

namespace {

using shell::text::trimRight;
using shell::text::upper;

// A property of an object held by a value, by name.
std::optional<rt::Value> property(const rt::Value& holder, std::string_view name) {
  if (holder.type() != rt::Type::Object || holder.isNull() || !holder.asObject()) return std::nullopt;
  rt::Value out;
  if (!holder.asObject()->getProperty(name, out)) return std::nullopt;
  return out;
}

// The kind of value a type letter stands for: text, number, date, date-time, logical.
char kindOf(char type) {
  // Letters of one kind count as equal: 'I' and 'N' both become 'N', 'M' and 'C' both become 'C'.
  // Other letters stand for themselves.
  switch (type) {
    case 'C': case 'M': return 'C';
    case 'N': case 'F': case 'I': case 'Y': case 'B': return 'N';
    default: return type;
  }
}

}  // namespace

bool expressionBuilderAllowed() {
  rt::Runtime& run = rt::current();
  if (run.hasHost()) {
    rt::Value app;
    // The preference object decides only if the whole chain from the screen to a logical value is
    // there; a gap at any step falls through to the pf_expbldr setting.
    if (run.host().screen().getProperty("oVX", app))
      if (auto pref = property(app, "Preference"))
        if (auto allowed = property(*pref, "AccessExpressionBuilder"); allowed && allowed->type() == rt::Type::Logical)
          return allowed->asLogical();
  }
  return shell::flagSetting("pf_expbldr");
}

// Returns the reason for a refusal, or an empty text when the expression is accepted. Compiling
// comes first, so a syntax error is reported with its own message before the type is looked at.
std::string checkExpression(std::string_view text, std::string_view type) {
  if (shell::text::trimAll(text).empty()) return "The expression is empty.";
  try {
    rt::Expr::compile(text);
  } catch (const rt::Error& e) {
    return e.what();
  }
  char want = type.empty() ? 'C' : static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
  std::string got = rt::typeOf(text);
  // A type that cannot be determined is accepted, since it proves no mismatch.
  if (got.empty() || got == "U") return {};
  if (kindOf(got[0]) != kindOf(want)) return std::string("The expression must be of type ") + want + ".";
  return {};
}

std::optional<ZoomExp> ZoomExp::create(std::string_view name, std::string_view caption, bool upperCase,
                                       std::string_view type, bool nobuilder) {
  rt::Value v = boundValue(name);
  if (!v.isText()) return std::nullopt;
  ZoomExp z;
  z.edt_fld = std::string(name);
  z.edt_upper = upperCase;
  z.edt_type = std::string(type);
  z.edt_nobldr = nobuilder;
  if (!caption.empty()) z.caption = std::string(caption);
  // Saved before the text is put in capitals, so cancel() brings back the original spelling.
  z.edt_savfld = v.asString();
  if (z.edt_upper) z.setText(upper(z.edt_savfld));
  if (z.edt_type.empty()) z.edt_type = "C";
  return z;
}

bool ZoomExp::builderShown() const { return !edt_nobldr && expressionBuilderAllowed(); }

std::string ZoomExp::text() const {
  rt::Value v = boundValue(edt_fld);
  return v.isText() ? v.asString() : std::string();
}

void ZoomExp::setText(const std::string& text) const {
  // The former value is read for its type alone, so a memo stays a memo after the edit.
  rt::Value former = boundValue(edt_fld);
  setBoundValue(edt_fld, former.type() == rt::Type::Memo ? rt::Value::memo(text) : rt::Value::text(text));
}

void ZoomExp::ok() {
  edt_ok = "OK";
  if (edt_upper) setText(upper(text()));
}

void ZoomExp::cancel() {
  edt_ok = "Cancel";
  setText(edt_savfld);
}

bool ZoomExp::builderReturned(const std::string& before, const std::string& result) {
  // Trailing blanks do not count as a change, so a padded value that comes back trimmed leaves
  // everything as it was.
  if (trimRight(result) == trimRight(before)) return false;
  // The result is padded to the character count the value had at the start. ok() follows the store
  // because it puts the stored text in capitals where that is asked for.
  setText(shell::text::padRight(result, shell::text::charCount(edt_savfld)));
  ok();
  return true;
}

}  // namespace ui
