#include "editor/filters/vxflquot.h"

#include <memory>

#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/dialogs.h"
#include "shell/msgsvc.h"
#include "shell/values.h"

namespace editor {

namespace {

namespace chars = rt::chars;

constexpr std::string_view kPromptKey = "vxflquot prompt";

std::string without(std::string_view value, char mark) {
  std::string out;
  for (char c : value)
    if (c != mark) out += c;
  return out;
}

}  // namespace

bool quotedFilterValue(std::string_view value) {
  const std::string_view v = chars::trimLeft(value);
  if (v.size() < 2) return false;
  return (v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'') ||
         (v.front() == '[' && v.back() == ']');
}

std::string withoutFilterQuotes(std::string_view value) {
  const std::string_view v = chars::trimLeft(value);
  if (v.empty()) return std::string(value);
  if (v.front() == '"' || v.front() == '\'') return without(value, v.front());
  if (v.front() != '[') return std::string(value);
  std::string out(value);
  out.erase(out.find('['), 1);
  return without(out, ']');
}

FilterQuotes::FilterQuotes(std::string_view value) {
  // 1. The value as shown: at most 18 characters, a longer one cut to 17 and a closing quote mark.
  shown_ = chars::count(value) > 18 ? std::string(chars::slice(value, 0, 17)) + "\"" : std::string(value);
  // 2. Without its marks: every quote mark, and for a bracketed value its brackets.
  bare_ = without(without(shown_, '"'), '\'');
  if (!bare_.empty() && bare_.front() == '[') bare_ = without(bare_.substr(1), ']');
  // 3. The kind and its two choices.
  const bool quotes = !value.empty() && (value.front() == '"' || value.front() == '\'');
  const std::string kind = quotes ? "Quotes" : "Brackets";
  withPrompt_ = quotes ? "\\<Quote marks" : "\\<Brackets";
  withoutPrompt_ = quotes ? "\\<No quote marks" : "\\<No brackets";
  // 4. The prompt, a text row of the message table.
  shell::msgsvcverify(kPromptKey, "TEXT", "The value is enclosed in %C1%. Search with them or without them?");
  const rt::Value p = shell::msgsvc(rt::Value::text(std::string(kPromptKey)), rt::Value::text(kind));
  prompt_ = p.isText() ? p.asString() : std::string();
  caption_ = shell::textSetting("vx_title");
}

std::string vxflquot(std::string_view value) {
  auto logic = std::make_shared<FilterQuotes>(value);
  // The texts as the caller's private values, for a window that reads them so.
  for (const auto& [name, text] : {std::pair{"lcPrompt", logic->lcPrompt()},
                                   {"lcWithPrompt", logic->lcWithPrompt()},
                                   {"lcWithOutPrompt", logic->lcWithOutPrompt()},
                                   {"quote_string", logic->quote_string()},
                                   {"noquote_string", logic->noquote_string()},
                                   {"quote_opt", std::string()}})
    shell::setSetting(name, rt::Value::text(text), /*makePublic=*/false);
  // 5. The window, shown modally; none made leaves the answer empty.
  if (auto form = shell::makeForm("vxflquot_rdf", shell::kFormsLibrary, logic)) form->showModal();
  shell::setSetting("quote_opt", rt::Value::text(logic->quote_opt()), false);
  // 6. Validation routines read the value under check from fl_val.
  shell::setSetting("vxvarread", rt::Value::text("fl_val"), false);
  return logic->quote_opt();
}

}  // namespace editor
