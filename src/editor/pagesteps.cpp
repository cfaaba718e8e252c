/*
 * Answers whether an outer join is set, asks about a custom layout and stored SQL, and builds a
 * page's caption. Each public function opens its own RequestValues, so nothing is carried from one
 * call to the next and a caller must have written its changes to the request values first. The two
 * questions do nothing when out_frx or out_sql is blank.
 */
#include "editor/pagesteps.h"

#include <filesystem>
#include <string>

#include "editor/requestvalues.h"
#include "runtime/error.h"
#include "editor/vxedtsql.h"
#include "model/textrules.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/prompts.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using rt::Value;

constexpr std::string_view kCustomLayout = "This  %C1%  currently uses the";
constexpr std::string_view kEditStoredSql = "Edit stored sql?";
constexpr int kCustomLayoutHelp = 5;
constexpr std::string_view kDialogTitle = "Dialog Title";

std::string trimmed(std::string_view s) {
  return std::string(shell::text::trimAll(s));
}
std::string requestWord() {
  return shell::textSetting("lb_request", "Request");
}
// Numeric 1 and logical true both count as yes; a null or a text answer counts as no.
bool isYes(const Value& answer) {
  if (answer.isNumeric() && !answer.isNull()) return answer.asNumber() == 1;
  return answer.type() == rt::Type::Logical && !answer.isNull() && answer.asLogical();
}

}  // namespace

bool outerJoinSet() {
  RequestValues v;
  return v.flag("oj_1no2") || v.flag("oj_2no1") || !trimmed(v.text("oj_leftout")).empty();
}

void askAboutCustomLayout() {
  RequestValues v;
  const std::string type = trimmed(v.text("out_type"));
  const std::string frx = trimmed(v.text("out_frx"));
  if (!(model::beginsWith(type, "Report") || model::beginsWith(type, "Label")) || frx.empty()) return;
  shell::msgsvcverify(kCustomLayout, "Drop Layout;Keep Layout;Explain",
                      "This  %C1%  currently uses the custom %C2% layout %C3%.|Changes made here do not show "
                      "in it until it is dropped and a new layout is generated.");
  const std::string path = trimmed(shell::Addfrxpath(frx));
  // The parts between the tildes fill the message's markers in order: %C1% the request word, %C2%
  // the output type, %C3% the path.
  const std::string values = requestWord() + "~" + type + "~" + path;
  for (;;) {
    const Value answer = shell::msgsvc(Value::text(std::string(kCustomLayout)), Value::text(values));
    int n = 0;
    if (answer.isNumeric() && !answer.isNull()) {
      n = static_cast<int>(answer.asNumber());
    } else if (answer.isText()) {
      const std::string a = shell::text::upper(trimmed(answer.asString()));
      n = a.starts_with("DROP") ? 1 : a.starts_with("KEEP") ? 2 : a.starts_with("EXPLAIN") ? 3 : 4;
    }
    if (n == 1) {
      v.setText("out_frx", "");
      std::error_code ec;
      // The error_code form of exists() does not throw: a path that cannot be examined counts as
      // absent, and out_frx is already blank by then.
      if (std::filesystem::exists(path, ec)) v.deleteAfterSave(path);
      return;
    }
    if (n == 2 || n == 0) return;
    if (n == 3) shell::vxexplan(kCustomLayoutHelp);
  }
}

void askToEditStoredSql() {
  RequestValues v;
  if (trimmed(v.text("out_sql")).empty()) return;
  shell::msgsvcverify(
      kEditStoredSql, "YN",
      "This %C1% has stored SQL, which runs instead of the generated query.|Edit stored sql?");
  if (isYes(shell::msgsvc(Value::text(std::string(kEditStoredSql)), Value::text(requestWord()))))
    vxedtsql(v.value("out_sql"));
}

std::string pageTitle(std::string_view what) {
  RequestValues v;
  const std::string name = trimmed(v.text("rq_name")), desc = trimmed(v.text("rq_desc"));
  const std::string shown = name.empty() ? std::string("Untitled") : name;
  // The dash travels with the description, so a request without one leaves no stray separator in
  // %C4%.
  const std::string described = desc.empty() ? std::string() : " - " + desc;
  shell::msgsvcverify(kDialogTitle, "TEXT", "%C1%%C2% %C3%%C4%");
  std::string title;
  try {
    const Value t = shell::msgsvc(Value::text(std::string(kDialogTitle)),
                                  Value::text(std::string(what) + "~" + requestWord() + "~" + shown + "~" + described));
    if (t.isText() && !t.isNull()) title = t.asString();
  } catch (const rt::Error&) {
  }
  // Stands in when msgsvc throws or gives no usable text, so the page still gets a caption. With "
  // Data Items for ", the word "Request" and neither name nor description, it yields " Data Items
  // for Request Untitled", and the return adds the closing blank.
  if (trimmed(title).empty()) title = std::string(what) + requestWord() + " " + shown + described;
  return title + " ";
}

}  // namespace editor
