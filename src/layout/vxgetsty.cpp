// The template style picker's logic and its call.

#include "layout/vxgetsty.h"

#include "runtime/runtime.h"
#include "shell/help.h"
#include "shell/lists.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace layout {

namespace {
// A help message that does not come back as text gives an empty string, so the status line stays
// blank.
std::string helpText(int number) {
  rt::Value v = shell::vxmsghlp(rt::Value::number(number));
  return v.isText() ? std::string(shell::text::trimAll(v.asString())) : std::string();
}
// Only one leading backslash is taken off: "\Default" becomes "Default", and an empty entry stays
// empty.
std::string unmarked(const std::string& entry) { return !entry.empty() && entry[0] == '\\' ? entry.substr(1) : entry; }
}  // namespace

StylePickerForm::StylePickerForm(std::string caption, std::vector<std::string> entries)
    : caption_(std::move(caption)), entries_(std::move(entries)) {
  // Goes through the same check as a click: if entry 1 is marked or the list is empty, chosen_
  // stays 0 and the result stays empty.
  choose(1);
}

std::vector<std::string> StylePickerForm::shown() const {
  std::vector<std::string> out;
  for (const std::string& e : entries_) out.push_back(unmarked(e));
  return out;
}

bool StylePickerForm::enabled(size_t index) const {
  // The range test must come first because the index counts from 1 and 0 means no choice. An empty
  // entry may be chosen, and testing for it first keeps [0] off an empty string.
  return index >= 1 && index <= entries_.size() && (entries_[index - 1].empty() || entries_[index - 1][0] != '\\');
}

std::string StylePickerForm::listStatus() const { return helpText(617); }
std::string StylePickerForm::editStatus() const { return helpText(618); }

void StylePickerForm::choose(size_t index) {
  // A refused index leaves the earlier choice and its result in place.
  if (!enabled(index)) return;
  chosen_ = index;
  result_ = entries_[index - 1];
}

// The answer is already in result_ from the last accepted choose, so only the outcome is recorded
// here.
void StylePickerForm::edit() { shell::setSetting("get_opt", rt::Value::text("OK"), false); }

void StylePickerForm::cancel() {
  shell::setSetting("get_opt", rt::Value::text("CANCEL"), false);
  // The caller recognises a cancel by the empty text; chosen_ keeps its value.
  result_.clear();
}

std::string vxgetsty(std::string_view kind, const StyleLister& styles, const std::function<void(StylePickerForm&)>& show) {
  std::vector<std::string> list;
  if (styles) {
    list = styles();
  } else {
    rt::Array names;
    shell::vxlodsty(names);
    for (const rt::Value& v : names.items())
      if (v.isText()) list.push_back(v.asString());
  }
  if (list.empty()) return "";
  // A single style needs no question, so even a marked entry is answered here, without its mark.
  if (list.size() == 1) return unmarked(list.front());
  constexpr const char* kTitle = "Edit Template Title";
  shell::msgsvcverify(kTitle, "OK", "Edit the %C1% Template");
  std::string title = shell::messageText(kTitle);
  const std::string word = shell::text::upper(kind) == "FRX" ? "Report" : "Label";
  // The 4 is the length of "%C1%". For kind "frx" the title becomes "Edit the Report Template"; a
  // message text without the placeholder is shown as it is.
  if (const size_t at = title.find("%C1%"); at != std::string::npos) title.replace(at, 4, word);
  // Ownership is shared with the window, so the result can still be read here after the modal call
  // has ended.
  auto logic = std::make_shared<StylePickerForm>(" " + title + " ", list);
  if (show) {
    show(*logic);
  } else {
    auto form = shell::makeForm("vxgetstyle", "vxforms", logic);
    if (!form) return "";
    form->showModal();
  }
  return logic->result();
}

}  // namespace layout
