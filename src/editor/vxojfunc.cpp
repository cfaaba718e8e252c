/*
 * Decides whether a request may keep the unmatched rows of a join, judging by the aliases its data
 * items use and the relationship between them. vxojfunc first rules out request types and subquery
 * filters, lets vxchkfld collect the pair of aliases when the caller gives none, and then looks
 * for a relationship in both directions. LoadAliases folds one data item into such a pair and
 * marks the pair when the item does not fit. Once past the request type test, vxojfunc selects the
 * work area of its entry again before it answers.
 */
#include "editor/vxojfunc.h"

#include <vector>

#include "editor/dataitems.h"
#include "editor/requestvalues.h"
#include "editor/vxchkfld.h"
#include "model/textrules.h"
#include "runtime/functions.h"
#include "runtime/session/session.h"
#include "shell/dataitem.h"
#include "shell/memvars.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using model::beginsWith;
using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

constexpr std::string_view kCaptionKey = "outer join aliases";

std::string trimmed(std::string_view s) {
  return std::string(trimAll(s));
}

// A null value or one of another type counts as false, so asLogical is reached only by a real
// logical value.
bool itemFlag(std::string_view field) {
  const Value v = shell::dataItemField(field);
  return v.type() == rt::Type::Logical && !v.isNull() && v.asLogical();
}

// Whether a filter line of the request compares a subquery item.
bool subqueryFilter() {
  RequestValues v;
  DataItems items;
  const double lines = v.number("flt_cnt");
  // The lines > 0 test stands first because a negative count must not be converted to size_t.
  // Filter lines are numbered from 1.
  for (size_t i = 1; lines > 0 && i <= static_cast<size_t>(lines); ++i)
    if (items.findName(v.element("flt_key", i)) && items.flag("rdi_subqry")) return true;
  return false;
}

// A name no other call gives.
std::string uniqueName() {
  // SYS(2015) is the FoxPro call for a unique name. The result is empty when SYS is not registered
  // or answers something other than text.
  if (const rt::FunctionInfo* sys = rt::functions().find("SYS")) {
    std::vector<rt::CallArg> args(1);
    args[0].value = Value::number(2015);
    const Value v = sys->fn(args);
    if (v.isText()) return v.asString();
  }
  return {};
}

std::string described(const std::string& description, const std::string& alias) {
  return description.empty() ? shell::GetDescription(alias) : description;
}

}  // namespace

bool LoadAliases(std::string& alias1, std::string& alias2) {
  if (itemFlag("rdi_subfil") || itemFlag("rdi_aggreg")) {
    alias1 = kInvalidAlias;
    return true;
  }
  bool invalid = false;
  // With the pair CUST and empty, an item with CUST and ORD matches the first place and fills the
  // second. A later ITEM finds both places held by other names and sets invalid.
  auto add = [&](const std::string& alias) {
    if (alias.empty()) return;
    if (alias1.empty() || model::sameName(alias1, alias)) {
      if (alias1.empty()) alias1 = alias;
    } else if (alias2.empty() || model::sameName(alias2, alias)) {
      if (alias2.empty()) alias2 = alias;
    } else {
      invalid = true;
    }
  };
  add(shell::dataItemText("rdi_alias1"));
  add(shell::dataItemText("rdi_alias2"));
  if (invalid) alias1 = kInvalidAlias;
  return true;
}

bool vxojfunc(std::string& alias1, std::string& alias2, std::string* caption1no2, std::string* caption2no1) {
  const std::string type = trimmed(RequestValues().text("rq_reqtype"));
  // A blank request type passes this test and goes on like Detail.
  if (!type.empty() && !beginsWith(type, trimmed(shell::textSetting("lb_basic", "Detail"))) &&
      !beginsWith(type, trimmed(shell::textSetting("lb_labels", "Labels"))))
    return false;
  rt::Session& s = rt::session();
  const int former = s.selected();
  bool possible = !subqueryFilter();
  std::string name1 = trimmed(alias1), name2 = trimmed(alias2);
  if (possible && name1.empty() && name2.empty()) {
    // The aliases may still hold blanks, since only the trimmed copies were tested; clearing them
    // gives vxchkfld a truly empty pair to fill.
    alias1.clear();
    alias2.clear();
    vxchkfld(alias1, alias2);
    if (beginsWith(alias1, kInvalidAlias)) {
      possible = false;
    } else if (!alias2.empty()) {
      Relationship r;
      if (findRelationship(alias1, alias2, r)) {
        name1 = described(r.alias1desc, alias1), name2 = described(r.alias2desc, alias2);
      } else if (findRelationship(alias2, alias1, r)) {
        // The relationship is stored with the aliases the other way round, so its descriptions are
        // exchanged to keep name1 with alias1.
        name1 = described(r.alias2desc, alias1), name2 = described(r.alias1desc, alias2);
      } else {
        possible = false;
      }
      const std::string condition = upper(r.condition);
      // A relationship through a sub-select cannot keep unmatched rows.
      if (condition.find("SELECT ") != std::string::npos && condition.find(" FROM ") != std::string::npos)
        possible = false;
    }
  }
  if (possible && caption1no2 && caption2no1 && !trimmed(alias2).empty()) {
    shell::msgsvcverify(kCaptionKey, "TEXT", "All %C1% records, also those without %C2%");
    auto caption = [](const std::string& first, const std::string& second) {
      // Both names travel in one text, parted by "~", to fill %C1% and %C2%. The second caption is
      // made by exchanging them.
      const Value v = shell::msgsvc(Value::text(std::string(kCaptionKey)), Value::text(first + "~" + second));
      return v.isText() ? v.asString() : std::string();
    };
    *caption1no2 = caption(name1, name2);
    *caption2no1 = caption(name2, name1);
  }
  s.select(former);
  if (!possible) {
    alias1 = uniqueName();
    alias2 = uniqueName();
  }
  return possible;
}

namespace {

std::string argText(const std::vector<rt::CallArg>& a, size_t i) {
  return i < a.size() && a[i].value.isText() ? a[i].value.asString() : std::string();
}

const rt::FunctionRegistrar registerTest{{"VXOJFUNC", 2, 4, [](std::vector<rt::CallArg>& a) {
                                            std::string alias1 = argText(a, 0), alias2 = argText(a, 1);
                                            std::string caption1 = argText(a, 2), caption2 = argText(a, 3);
                                            // The captions are made only when all four arguments
                                            // are there; with three, the third is left as it came.
                                            const bool captions = a.size() >= 4;
                                            const bool possible =
                                                vxojfunc(alias1, alias2, captions ? &caption1 : nullptr,
                                                         captions ? &caption2 : nullptr);
                                            a[0].value = Value::text(alias1);
                                            a[1].value = Value::text(alias2);
                                            if (captions) {
                                              a[2].value = Value::text(caption1);
                                              a[3].value = Value::text(caption2);
                                            }
                                            return Value::logical(possible);
                                          }}};

}  // namespace

}  // namespace editor
