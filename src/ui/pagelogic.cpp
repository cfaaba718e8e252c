#include "ui/pagelogic.h"

#include <algorithm>

#include "runtime/runtime.h"
#include "shell/text.h"

namespace ui {

namespace {

rt::Names& names() { return rt::current().names(); }

// The text elements of a named array (or of a single value) in order; blank for what is not text.
std::vector<std::string> texts(std::string_view name) {
  std::vector<std::string> out;
  const rt::Variable* v = names().find(name);
  if (!v) return out;
  auto text = [](const rt::Value& e) { return e.isText() ? e.asString() : std::string(); };
  if (v->isArray())
    for (const rt::Value& e : v->array->items()) out.push_back(text(e));
  else
    out.push_back(text(v->value));
  return out;
}

bool blank(const std::string& s) { return shell::text::trimAll(s).empty(); }

std::string padded(std::string s) {
  s = std::string(shell::text::trimRight(s));
  if (s.size() < GroupCombo::kGroupWidth) s.resize(GroupCombo::kGroupWidth, ' ');
  return s.substr(0, GroupCombo::kGroupWidth);
}

}  // namespace

void EmailTo::setChecked(bool on) {
  checked_ = on;
  enabled_ = on;
}

void EmailTo::refresh(const std::string& recipients) {
  if (!blank(recipients))
    setChecked(true);
  else if (!checked_)
    enabled_ = false;
}

bool GroupCombo::create() {
  entries_.clear();
  value_.clear();
  const rt::Value& show = names().value("pf_lshowGroup");
  if (show.type() != rt::Type::Logical || !show.asLogical()) return false;
  entries_.push_back(kAll);
  std::vector<std::string> seen;
  for (const std::string& g : texts("fd_groups")) {
    if (blank(g) || std::find(seen.begin(), seen.end(), padded(g)) != seen.end()) continue;
    seen.push_back(padded(g));
    entries_.push_back(std::string(shell::text::trimRight(g)));
  }
  value_ = kAll;
  return true;
}

std::vector<std::string> GroupCombo::choose(const std::string& group) {
  value_ = group;
  std::vector<std::string> backup = texts("fd_backup");
  std::vector<std::string> groups = texts("fd_groups");
  std::vector<std::string> avail;
  if (group == kAll) {
    avail = backup;
  } else {
    for (size_t i = 0; i < backup.size(); ++i)
      if (!blank(backup[i]) && i < groups.size() && padded(groups[i]) == padded(group)) avail.push_back(backup[i]);
  }
  size_t count = static_cast<size_t>(std::count_if(avail.begin(), avail.end(), [](const std::string& e) { return !blank(e); }));
  // Items already selected are not offered again. A selected item outside the chosen group takes nothing
  // away (and leaves the count as it is).
  for (const std::string& entry : texts("fd_selpop")) {
    if (blank(entry)) continue;
    std::string key(shell::text::trimRight(parse_ ? parse_(entry) : entry));
    if (key.empty()) continue;
    auto it = std::find_if(avail.begin(), avail.end(), [&](const std::string& e) { return e.rfind(key, 0) == 0; });
    if (it == avail.end()) continue;
    avail.erase(it);
    if (count > 0) --count;
  }
  rt::Array& a = names().dimension("fd_avail", std::max<size_t>(avail.size(), 1));
  a.fill(rt::Value::text(""));
  for (size_t i = 0; i < avail.size(); ++i) a.at(i + 1) = rt::Value::text(avail[i]);
  names().assign("fd_avlcnt", rt::Value::number(static_cast<double>(count)));
  names().assign("fd_avlpos", rt::Value::number(1));
  avail.resize(std::min(count, avail.size()));
  return avail;
}

std::optional<std::vector<std::string>> GroupCombo::selectedListFocused(bool comboVisible) {
  if (!comboVisible || entries_.empty() || value_ == kAll) return std::nullopt;
  return choose(kAll);
}

}  // namespace ui
