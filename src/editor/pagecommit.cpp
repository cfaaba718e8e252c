/*
 * Decides which data items a filter lets through, and asks two questions once a page has changed
 * the request. An ItemFilter compiles its text on construction and answers passes() from the
 * compiled expression, which it drops for good when refused. askAboutLayout and askAboutStoredSql
 * return at once when the request values hold nothing to ask about; otherwise they hand the
 * wording to msgsvcverify and then put the question through msgsvc under the same key.
 */
#include "editor/pagecommit.h"

#include <filesystem>

#include "editor/edtbutton.h"
#include "editor/requestvalues.h"
#include "editor/vxedtsql.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/prompts.h"
#include "shell/values.h"

namespace editor {

namespace {

using model::beginsWith;
using rt::Value;

constexpr std::string_view kCustomLayout = "This  %C1%  currently uses the";
constexpr std::string_view kEditStoredSql = "Edit stored sql?";
// The help number of the explanation of custom layouts.
constexpr int kCustomLayoutHelp = 5;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
std::string requestWord() { return shell::textSetting("lb_request", "Request"); }

}  // namespace

// ---- item filters ----

ItemFilter::ItemFilter(std::string text) : text_(trimmed(text)) {
  if (text_.empty()) return;
  try {
    expr_.emplace(rt::Expr::compilePure(text_));
  } catch (const rt::Error& e) {
    refuse(e);
  }
}

// Failures split in two: error 3002 refuses the filter, so later calls return false without
// testing, while another rt::Error fails this call and leaves the expression in place for the next
// one.
bool ItemFilter::passes() {
  if (text_.empty()) return true;
  if (!expr_) return false;
  try {
    return expr_->test();
  } catch (const rt::Error& e) {
    if (e.number() == 3002) {
      refuse(e);
      return false;
    }
    report(e);
    return false;
  }
}

void ItemFilter::refuse(const rt::Error& e) {
  expr_.reset();
  refused_ = true;
  report(e);
}

// The flag is set before the host is looked for, so a filter that fails for item after item speaks
// at most once; without a host the error passes silently.
void ItemFilter::report(const rt::Error& e) {
  if (reported_) return;
  reported_ = true;
  if (rt::current().hasHost()) tellStop("The data item filter " + text_ + " cannot be used: " + e.message());
}

// ---- the questions after a write ----

void askAboutLayout(RequestValues& v) {
  const std::string type = trimmed(v.text("out_type"));
  const std::string frx = trimmed(v.text("out_frx"));
  if (!(beginsWith(type, "Report") || beginsWith(type, "Label")) || frx.empty()) return;
  shell::msgsvcverify(kCustomLayout, "Drop Layout;Keep Layout;Explain",
                      "This  %C1%  currently uses the custom %C2% layout %C3%.|Changes made here do not show "
                      "in it until it is dropped and a new layout is generated.");
  const std::string path = trimmed(shell::Addfrxpath(frx));
  const std::string values = requestWord() + "~" + type + "~" + path;
  for (;;) {
    const Value answer = shell::msgsvc(Value::text(std::string(kCustomLayout)), Value::text(values));
    int n = 0;
    // A number is taken as the button's position and a text by how it starts, so "Keep Layout"
    // gives 2. A null number leaves 0, which keeps the layout; unknown text gives 4, which matches
    // no case below and asks again.
    if (answer.isNumeric() && !answer.isNull()) {
      n = static_cast<int>(answer.asNumber());
    } else if (answer.isText()) {
      const std::string a = rt::chars::upper(trimmed(answer.asString()));
      n = a.starts_with("DROP") ? 1 : a.starts_with("KEEP") ? 2 : a.starts_with("EXPLAIN") ? 3 : 4;
    }
    if (n == 1) {
      v.setText("out_frx", "");
      std::error_code ec;
      if (std::filesystem::exists(path, ec)) v.deleteAfterSave(path);
      return;
    }
    if (n == 2 || n == 0) return;
    if (n == 3) shell::vxexplan(kCustomLayoutHelp);
  }
}

void askAboutStoredSql(RequestValues& v) {
  if (trimmed(v.text("out_sql")).empty()) return;
  shell::msgsvcverify(kEditStoredSql, "YN",
                      "This %C1% has stored SQL, which runs instead of the generated query.|Edit stored sql?");
  const Value answer = shell::msgsvc(Value::text(std::string(kEditStoredSql)), Value::text(requestWord()));
  const bool yes = answer.isNumeric() && !answer.isNull()
                       ? answer.asNumber() == 1
                       : answer.type() == rt::Type::Logical && !answer.isNull() && answer.asLogical();
  if (yes) vxedtsql(v.value("out_sql"));
}

}  // namespace editor
