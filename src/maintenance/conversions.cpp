#include "maintenance/conversions.h"

#include <set>

#include "model/orequest.h"
#include "model/savedrows.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/transfer.h"
#include "runtime/table/codepage.h"
#include "shell/values.h"

namespace maintenance {

namespace {

constexpr size_t kKeyWidth = 28;  // rq_keylen

bool hasField(rt::WorkArea& a, std::string_view name) {
  for (const rt::FieldDef& f : a.table().fields())
    if (rt::chars::upper(f.name) == rt::chars::upper(name)) return true;
  return false;
}

const rt::FieldDef& fieldOf(rt::WorkArea& a, std::string_view name) {
  return a.table().fields()[static_cast<size_t>(a.field(name))];
}

// Fills `target` of every rebuilt row with what `value` makes of the old row.
void fill(ConversionRows& rows, std::string_view target, std::initializer_list<std::string_view> reads,
          const std::function<rt::Value()>& value) {
  if (!hasField(rows.rebuilt(), target)) return;
  for (std::string_view r : reads)
    if (!hasField(rows.old(), r)) return;
  const rt::FieldDef& f = fieldOf(rows.rebuilt(), target);
  rows.each([&] { rows.rebuilt().replace(target, rt::convertForField(f, value())); });
}

// The old field copied as it is; with `textOnly`, only when the old field holds text.
void copyField(ConversionRows& rows, std::string_view target, std::string_view source, bool textOnly) {
  if (textOnly && hasField(rows.old(), source)) {
    char type = fieldOf(rows.old(), source).type;
    if (type != 'C' && type != 'M') return;
  }
  fill(rows, target, {source}, [&] { return rows.old().get(source); });
}

// The old text when the old logical flag was true, else empty text.
void copyWhen(ConversionRows& rows, std::string_view target, std::string_view flag, std::string_view source) {
  fill(rows, target, {flag, source}, [&] {
    rt::Value on = rows.old().get(flag);
    bool set = on.type() == rt::Type::Logical && !on.isNull() && on.asLogical();
    return set ? rows.old().get(source) : rt::Value::text("");
  });
}

std::string padded(std::string_view s, size_t width) {
  std::string out(s);
  size_t n = rt::chars::count(out);
  if (n > width) return std::string(rt::chars::slice(out, 0, width));
  out.append(width - n, ' ');
  return out;
}

bool startsWith(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}

}  // namespace

void registerUpgradeConversions() {
  registerConversion("cvt_grpopt", cvt_grpopt);
  registerConversion("cvt_pstyle", cvt_pstyle);
  registerConversion("cvt_rstyle", cvt_rstyle);
  registerConversion("cvt_union", cvt_union);
  registerConversion("cvt_Exec", cvt_Exec);
  registerConversion("cvt_Askhdr", cvt_Askhdr);
}

void cvt_grpopt(ConversionRows& rows) {
  copyField(rows, "pf_grpopt", "pf_brkcalc", false);
}
void cvt_pstyle(ConversionRows& rows) {
  copyField(rows, "pf_gstyle", "pf_style", true);
}
void cvt_rstyle(ConversionRows& rows) {
  copyField(rows, "out_gstyle", "out_style", true);
}
void cvt_union(ConversionRows& rows) {
  copyWhen(rows, "out_union", "out_union", "out_uniond");
}
void cvt_Exec(ConversionRows& rows) {
  copyWhen(rows, "out_aftout", "out_execut", "out_exprog");
}
void cvt_Askhdr(ConversionRows& rows) {
  copyField(rows, "out_askhdr", "rq_runthdr", false);
}

std::string remove_ag(std::string_view oldKey, std::string& aggregate) {
  const std::string text(rt::chars::trim(oldKey));
  // The marker: CHR(255) "of" CHR(255) in the run's code page.
  std::string mark(rt::CodePage::get(rt::current().sets().codePage).character(255));
  const std::string marker = mark + "of" + mark;
  aggregate.clear();
  size_t at = text.find(marker);
  // Within the first 12 characters: it starts at one of the first 9.
  if (at == std::string::npos || rt::chars::count(std::string_view(text).substr(0, at)) + 4 > 12)
    return padded(text, kKeyWidth);
  aggregate = text.substr(0, at);
  std::string key = text.substr(at + marker.size());
  if (aggregate == "Count") key = shell::textSetting("lb_count", "records in group");
  return padded(key, kKeyWidth);
}

std::string rq_dftext(std::string_view o) {
  // The extension table is the short type's except for graphs (their data file) and cursors.
  std::string type = model::shortOutputType(o);
  if (type == "Grf") return "DBF";
  if (type == "DBF" && startsWith(o, "Data-Cursor")) return "Cur";
  return type;
}

void JOIN_INIT() {
  rt::WorkArea& a = rt::session().current();
  const uint32_t count = a.table().recordCount();
  auto alias = [&](std::string_view field) {
    return rt::chars::upper(rt::chars::trimRight(a.get(field).asString()));
  };
  std::set<std::string> seconds;
  for (uint32_t r = 1; r <= count; ++r) {
    a.goTo(r);
    seconds.insert(alias("alias2"));
  }
  for (uint32_t r = 1; r <= count; ++r) {
    a.goTo(r);
    a.replace("joinlevel", rt::Value::number(seconds.count(alias("alias1")) ? 99 : 1));
  }
  a.goTop();
}

std::string fnExtractPict(std::string_view picture) {
  if (picture.empty() || picture.front() != '@') return {};
  return std::string(picture.substr(0, picture.find(' ')));
}

// ---- group calculations -------------------------------------------------------------------------------------

namespace {

struct Calc {
  rt::Value key, kind, aggregate, weight;
};
struct Form {
  rt::Value key, lines;
};

bool isText(const rt::Value& v, std::string_view s) {
  return v.isText() && rt::chars::trimRight(v.asString()) == rt::chars::trimRight(s);
}
bool isGroupBreak(const Calc& c) {
  return isText(c.kind, "Group Break");
}
bool isGroupForm(const Form& f) {
  return f.lines.isNumeric() && f.lines.asNumber() == -1;
}
bool sameKey(const rt::Value& a, const rt::Value& b) {
  return a.isText() && b.isText() && rt::chars::trimRight(a.asString()) == rt::chars::trimRight(b.asString());
}

bool sameAggregate(const rt::Value& a, const rt::Value& b) {
  auto word = [](const rt::Value& v) { return v.isText() ? rt::chars::trim(v.asString()) : std::string_view(); };
  return word(a) == word(b);
}

// The old break entry of a group: the first with its key and aggregate, or, when no break entry has both,
// the first with its key. Two groups on one item with different aggregates so keep their own entries.
// Answers the entry's index (old.size() when there is none) and which break of that key it is (from 0).
std::pair<size_t, size_t> oldBreak(const rt::Value& key, const rt::Value& aggregate, const std::vector<Calc>& old) {
  size_t byKey = old.size(), byKeyNth = 0;
  for (size_t i = 0, nth = 0; i < old.size(); ++i) {
    if (!isGroupBreak(old[i]) || !sameKey(old[i].key, key)) continue;
    if (sameAggregate(old[i].aggregate, aggregate)) return {i, nth};
    if (byKey == old.size()) byKey = i, byKeyNth = nth;
    ++nth;
  }
  return {byKey, byKeyNth};
}

// The old marker of a group: the markers of one key stand in the order of its break entries, so the nth
// break of a key has the nth marker of that name; the first one when there are fewer.
size_t oldMarker(const rt::Value& key, size_t nth, const std::vector<Form>& old) {
  size_t first = old.size();
  for (size_t i = 0, seen = 0; i < old.size(); ++i) {
    if (!isGroupForm(old[i]) || !sameKey(old[i].key, key)) continue;
    if (seen++ == nth) return i;
    if (first == old.size()) first = i;
  }
  return first;
}

// srt_copycal: one group's entries, taken from the old lists. The grand total gets its marker and format
// lines only when it had a marker, so a request without grand-total formats gets none.
void copyGroup(const rt::Value& key, const rt::Value& aggregate, const std::vector<Calc>& oldCalcs,
               const std::vector<Form>& oldForms, std::vector<Calc>& calcs, std::vector<Form>& forms) {
  calcs.push_back({key, rt::Value::text("Group Break"), aggregate, rt::Value::text("")});
  const auto [at, nth] = oldBreak(key, aggregate, oldCalcs);
  for (size_t j = at + 1; j < oldCalcs.size() && !isGroupBreak(oldCalcs[j]); ++j) calcs.push_back(oldCalcs[j]);
  const size_t marker = oldMarker(key, nth, oldForms);
  const bool grandTotal = isText(key, "#Grand Totals#");
  if (grandTotal && marker == oldForms.size()) return;
  forms.push_back({key, rt::Value::number(-1)});
  for (size_t j = marker + 1; j < oldForms.size() && !isGroupForm(oldForms[j]); ++j) forms.push_back(oldForms[j]);
}

}  // namespace

void srt_usrcal() {
  model::SavedRows rows("srt_key");
  auto counted = [&](std::string_view countName, std::string_view array) {
    rt::Value n = rows.single(countName);
    size_t c = n.isNumeric() ? static_cast<size_t>(std::max(0.0, n.asNumber())) : 0;
    size_t have = 0;
    while (rows.has(array, have + 1)) ++have;
    return std::min(c, have);
  };
  std::vector<Calc> oldCalcs;
  for (size_t i = 1, n = counted("cal_cnt", "cal_key"); i <= n; ++i)
    oldCalcs.push_back({rows.at("cal_key", i), rows.at("cal_cagop", i), rows.at("cal_fagop", i), rows.at("cal_weight", i)});
  std::vector<Form> oldForms;
  for (size_t i = 1, n = counted("cal_formcn", "cal_form"); i <= n; ++i)
    oldForms.push_back({rows.at("cal_form", i), rows.at("cal_lines", i)});

  std::vector<Calc> calcs;
  std::vector<Form> forms;
  for (size_t level = counted("srt_cnt", "srt_key"); level >= 1; --level) {
    rt::Value grouped = rows.at("srt_grp", level);
    if (grouped.type() == rt::Type::Logical && grouped.asLogical())
      copyGroup(rows.at("srt_key", level), rows.at("srt_agop", level), oldCalcs, oldForms, calcs, forms);
  }
  copyGroup(rt::Value::text("#Grand Totals#"), rt::Value::text(""), oldCalcs, oldForms, calcs, forms);

  auto column = [](const auto& list, auto member) {
    std::vector<rt::Value> out;
    for (const auto& e : list) out.push_back(e.*member);
    return out;
  };
  model::SavedRows::assignArray("cal_key", column(calcs, &Calc::key));
  model::SavedRows::assignArray("cal_cagop", column(calcs, &Calc::kind));
  model::SavedRows::assignArray("cal_fagop", column(calcs, &Calc::aggregate));
  model::SavedRows::assignArray("cal_weight", column(calcs, &Calc::weight));
  model::SavedRows::assignSingle("cal_cnt", rt::Value::number(static_cast<double>(calcs.size())));
  // Without a group the form list keeps its one empty entry.
  const size_t formCount = forms.size();
  if (forms.empty()) forms.push_back({rt::Value::text(""), rt::Value::number(0)});
  model::SavedRows::assignArray("cal_form", column(forms, &Form::key));
  model::SavedRows::assignArray("cal_lines", column(forms, &Form::lines));
  model::SavedRows::assignSingle("cal_formcn", rt::Value::number(static_cast<double>(formCount)));
}

}  // namespace maintenance
