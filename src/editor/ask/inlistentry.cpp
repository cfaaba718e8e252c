/*
 * Keeps the text of an In the List entry, stores it into its bound target and refills it from a
 * picker. choose() turns the comma-separated text into lines for the picker, and the picker's
 * lines back into such text. Typing changes only the text held here; setValue() and leave() also
 * store it.
 */
#include "editor/ask/inlistentry.h"

#include "editor/ask/charcontrols.h"
#include "editor/ask/inthelist.h"
#include "model/filtergroup.h"
#include "query/ditem.h"
#include "runtime/expr/chars.h"
#include "shell/dataitem.h"
#include "shell/sqlconmgr.h"
#include "shell/tochar.h"
#include "ui/controllogic.h"

namespace editor {

namespace chars = rt::chars;

namespace {

constexpr const char* kResult = "tmpLst";

std::vector<std::string> fixedEntries(const std::string& list) {
  std::vector<std::string> out;
  for (const std::string& piece : shell::splitFilterList(list)) out.push_back(shell::filterPieceText(piece));
  return out;
}

}  // namespace

bool isInListSample(std::string_view text) {
  // Only the start counts and letter case does not: "Item 1,Item 2,Item 3" is the sample, while
  // "Item 1, Item 2," with a blank after the comma is not.
  return chars::upper(text).starts_with("ITEM 1,ITEM 2,");
}

std::string inListLines(std::string_view text) {
  // Sample or blank text must not reach the picker as selected values.
  if (isInListSample(text) || chars::trim(text).empty()) return {};
  std::vector<std::string> values;
  for (const std::string& piece : shell::splitFilterList(text)) values.push_back(shell::filterPieceText(piece));
  return valueText(values);
}

std::optional<std::string> joinedAnswer(std::string_view answer) {
  return shell::joinFilterList(valueLines(answer));
}

void InListEntry::setValue(const rt::Value& value) {
  // Text keeps its leading blanks, while another type's text form loses them. Trailing blanks go
  // in both cases, so "  A " becomes "  A".
  const std::string t = value.isText() ? value.asString() : std::string(chars::trim(value.asString()));
  text_ = std::string(chars::trimRight(t));
  store();
}

void InListEntry::leave() const {
  store();
}

void InListEntry::store() const {
  const std::string target(chars::trim(ControlSource));
  // A blank ControlSource means an unbound control, and nothing is stored.
  if (!target.empty()) ui::setBoundValue(target, Value());
}

bool lookupSettingsOfLine(std::string_view controlName, LookupSettings& settings) {
  const size_t line = lineOfControlName(controlName);
  if (line == 0) return false;
  const std::string item(chars::trim(model::filterLine(line).key));
  if (item.empty() || !query::find_rpt_ditem(item)) return false;
  // dataItemText() is given only a field name, so these reads depend on the find_rpt_ditem() call
  // above having found the item.
  settings.cAlias = shell::dataItemText("rdi_alias1");
  settings.cField = shell::dataItemText("rdi_fldnam");
  const rt::Value def =
      shell::vxtochar(rt::Value::text(shell::dataItemText("rdi_rptexp")), {}, {}, /*expressionMode=*/true);
  // An expression that does not give text leaves the definition empty.
  settings.cFieldDef = def.isText() ? def.asString() : std::string();
  return true;
}

void InListEntry::choose() {
  // A successful lookup fills the member settings, so later calls skip it once cAlias is set. A
  // failed one ends without opening a picker or changing the value.
  if (kind_ == Kind::Table && chars::trim(settings.cAlias).empty() && !lookupSettingsOfLine(name, settings)) return;
  const std::string selected = inListLines(text_);
  std::string answer;
  if (kind_ == Kind::List) {
    answer = vxinthelist(valueText(fixedEntries(settings.cList)), selected);
  } else {
    // Works on a copy, so that the temporary result name and the altered filter do not stay in
    // settings.
    LookupSettings s = settings;
    s.cTmpAlias = kResult;
    s.cFilterDef = kind_ == Kind::Date ? std::string() : withWhere(s.cFilterDef);
    shell::vxsqlconmgr* mgr = shell::sqlManager();
    std::string reason;
    auto source = openLookupValues(s, mgr ? mgr->nConnection() : 0, /*ordered=*/true, reason);
    if (!source) {
      showLookupFailure(reason.empty() ? std::string("The list could not be read.") : reason);
      // Returns before setValue(), so the text stays as it was.
      return;
    }
    if (kind_ == Kind::Date) {
      // The date list picks dates from its calendar; the dates found are not offered.
      source->close();
      answer = vxinthedatelist({}, selected);
    } else {
      InTheListPicker::Arguments args;
      args.source = source;
      args.selected = selected;
      answer = vxinthelist(args);
    }
    // The list picker's ok() and cancel() close the source as well, so close() can run twice on
    // it.
    source->close();
  }
  if (std::optional<std::string> joined = joinedAnswer(answer)) setValue(rt::Value::text(*joined));
}

}  // namespace editor
