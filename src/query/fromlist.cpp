/*
 * Gathers the table aliases that a request's columns, filter lines, sorts and group calculations
 * need, and passes their count on to a join builder. vxbuildf walks the four lists in turn; each
 * key it does not skip is looked up so that Rpt_Ditem stands on its row, and oj_from_add_alias
 * then reads the aliases from that current row, so the look-up must come first. The list itself
 * travels by name in q_fromary, not as an argument, so a FromListScope has to be alive from the
 * collecting until the join string is built.
 */
#include "query/fromlist.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "query/cbuildj.h"
#include "query/ditem.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/values.h"

namespace query {
namespace {

namespace chars = rt::chars;

constexpr std::string_view kNameClash = "The  %C1%  name matches a data";
constexpr std::string_view kNameClashText =
    "The %C1% name matches a data table name. Please give the %C2% another name.";
constexpr std::string_view kNoItems = "The selected Data Items do not";
constexpr std::string_view kNoItemsText = "The selected Data Items do not use any data table.";

rt::Names& names() { return rt::current().names(); }

std::string upperTrim(std::string_view s) { return chars::upper(chars::trim(s)); }

// Element n (1-based) of a named array; a plain value counts as element 1.
rt::Value element(std::string_view name, int n) {
  // A missing name, or an n below 1 or past the end of the array, gives an empty value, so the
  // loops below need no bounds checks of their own.
  const rt::Variable* v = names().find(name);
  if (!v || n < 1) return {};
  if (!v->isArray()) return n == 1 ? v->value : rt::Value();
  return static_cast<size_t>(n) <= v->array->size() ? v->array->at(static_cast<size_t>(n)) : rt::Value();
}
std::string text(std::string_view name, int n) {
  rt::Value v = element(name, n);
  return v.isText() ? v.asString() : std::string();
}
// An array or a value that is not numeric counts as 0, which makes the pass over that list do
// nothing.
int count(std::string_view name) {
  const rt::Variable* v = names().find(name);
  if (!v || v->isArray() || !v->value.isNumeric()) return 0;
  return static_cast<int>(v->value.asNumber());
}
bool begins(std::string_view s, std::string_view word) { return s.starts_with(word); }

// Looks up a key and adds the aliases of its data item; false ends the pass.
bool findAndAdd(std::string_view key, int& n) {
  bool positioned = false;
  if (!Oj_Find_Rpt_Ditem(key, &positioned)) return false;
  // A key accepted without a look-up leaves Rpt_Ditem on some earlier row, so it succeeds here
  // with n unchanged.
  return !positioned || oj_from_add_alias(n);
}

void declareText(rt::Names& n, const char* name) {
  n.declarePrivate(name);
  n.assign(name, rt::Value::text({}));
}

}  // namespace

// The frame is pushed before the body runs, so the privates declared below belong to it and end
// with it.
FromListScope::FromListScope() : frame_(names().pushFrame()) {
  rt::Names& n = names();
  for (const char* name : {"q_fromary", "sf_alias", "sf_file", "sf_instcnt"}) {
    n.declarePrivate(name);
    n.dimension(name, 1).at(1) = rt::Value::text({});
  }
  // The loop above stored an empty text in every array; this one holds numbers.
  n.array("sf_instcnt").at(1) = rt::Value::number(0);
  for (const char* name : {"q_from", "txt_from", "txt_wrap", "txt_wrap_cs"}) declareText(n, name);
  for (const char* name : {"q_fromcnt", "sf_aliascnt"}) {
    n.declarePrivate(name);
    n.assign(name, rt::Value::number(0));
  }
  for (const char* name : {"sf_instance", "sf", "master_rqst", "top_KeyExp"}) n.declarePrivate(name);
}

bool Oj_Find_Rpt_Ditem(std::string_view key, bool* positioned) {
  if (positioned) *positioned = false;
  const std::string wanted = upperTrim(key);
  // The record count names no table: taking the aliases of whatever row is current would bring a table
  // the request does not use into the FROM list.
  const std::string countWord = upperTrim(shell::textSetting("lb_count", "records in group"));
  // The test for an empty countWord matters because every string starts with the empty one:
  // without it, no key would be looked up at all.
  if (wanted.empty() || (!countWord.empty() && wanted.starts_with(countWord))) return true;
  if (!find_rpt_ditem(key)) return false;
  if (positioned) *positioned = true;
  return true;
}

bool oj_from_add_alias(int& n) {
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  if (!items) return true;
  const std::string request = upperTrim(shell::textSetting("rq_name"));
  bool ok = true;
  for (const char* field : {"rdi_alias1", "rdi_alias2"}) {
    rt::Value v = items->get(field);
    if (!v.isText() || chars::trim(v.asString()).empty()) continue;
    const std::string alias = pad48(v.asString());
    bool listed = false;
    for (int i = 1; i <= n && !listed; ++i) listed = pad48(text("q_fromary", i)) == alias;
    if (listed) continue;
    if (!names().exists("q_fromary") || !names().find("q_fromary")->isArray()) names().dimension("q_fromary", 1);
    // With n = 2 the array is sized to 3 and the alias goes into element 3; with n = 0 it takes
    // the place of the empty element that FromListScope made.
    rt::Array& from = names().dimension("q_fromary", static_cast<size_t>(n + 1));
    from.at(static_cast<size_t>(n + 1)) = rt::Value::text(alias);
    ++n;
    if (!request.empty() && upperTrim(alias) == request) {
      const std::string word = shell::textSetting("lb_request", "Request");
      shell::msgsvcverify(kNameClash, "OK", kNameClashText);
      // The word is given twice, parted by "~", because the message text has two places to fill,
      // %C1% and %C2%.
      shell::msgsvc(rt::Value::text(std::string(kNameClash)), rt::Value::text(word + "~" + word));
      ok = false;
    }
  }
  return ok;
}

int vxbuildf() {
  rt::Session& s = rt::session();
  const int former = s.selected();
  if (rt::WorkArea* items = s.find("Rpt_Ditem")) s.select(items->number());
  int n = 0;
  bool ok = true;

  for (int i = 1, last = count("fld_cnt"); i <= last; ++i) {
    const std::string key = text("fld_key", i);
    // A column is skipped only when both tests hold: a Count of a real data item still needs that
    // item's table. In the filter and sort passes below, Count alone is enough to skip.
    if (begins(text("fld_agop", i), "Count") && begins(key, "Item Count")) continue;
    if (begins(key, "\"")) continue;
    if (!findAndAdd(key, n)) {
      ok = false;
      // Leaves this pass only; the later lists are still walked, and ok keeps the failure for the
      // result.
      break;
    }
  }

  for (int i = 1, last = count("flt_cnt"); i <= last; ++i) {
    const std::string key = text("flt_key", i), op = text("flt_opr", i);
    // Connectives, brackets, the group bar and lines without a key name no data item to look up.
    if (begins(op, "OR") || begins(op, ")") || begins(op, "(") || begins(key, "*Group Filter Bar*") ||
        begins(text("flt_agop", i), "Count") || chars::trim(key).empty())
      continue;
    // When the operand kind is Data_Item, the value is itself a key, so a line comparing two items
    // can add the tables of both. The value is looked up only after the line's own key has
    // succeeded.
    if (!findAndAdd(key, n) || (begins(text("flt_vop", i), "Data_Item") && !findAndAdd(text("flt_val", i), n))) {
      ok = false;
      break;
    }
  }

  for (int i = 1, last = count("srt_cnt"); i <= last; ++i) {
    if (begins(text("srt_agop", i), "Count")) continue;
    if (!findAndAdd(text("srt_key", i), n)) {
      ok = false;
      break;
    }
  }

  for (int i = 1, last = count("cal_cnt"); i <= last; ++i) {
    const std::string op = text("cal_cagop", i);
    if (begins(op, "Group Break") || begins(op, "Count")) continue;
    if (!findAndAdd(text("cal_key", i), n)) {
      ok = false;
      break;
    }
  }

  // Also reached when the first look-up failed before anything was added, so this message can
  // follow an earlier one.
  if (n == 0) {
    shell::msgsvcverify(kNoItems, "OK", kNoItemsText);
    shell::msgsvc(rt::Value::text(std::string(kNoItems)));
  }
  s.select(former);
  return ok && n > 0 ? n : -1;
}

std::string vxbuildj(bool tlCreateJoinTable, int tnFromCnt, bool tl_outjoin, bool tlSilent) {
  auto builder = std::make_unique<cbuildj>();
  return builder->GetJoinString(tlCreateJoinTable, tnFromCnt, tl_outjoin, tlSilent);
}

}  // namespace query
