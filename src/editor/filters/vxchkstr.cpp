#include "editor/filters/vxchkstr.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "editor/dataitems.h"
#include "editor/requesttable.h"
#include "model/filtergroup.h"
#include "model/keepselection.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/names/names.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/values.h"

namespace editor {

namespace {

using rt::Value;

std::string trimmed(std::string_view s) {
  return std::string(rt::chars::trim(s));
}
std::string normal(std::string_view s) {
  return rt::chars::upper(rt::chars::trim(s));
}
std::string textOf(const Value& v) {
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}

// The lines of a request that decide its columns, read from one set of names.
struct Line {
  std::string key, kind, weight;  // kind: the aggregate, calculation kind or filter operator
};
struct Shape {
  std::vector<Line> fields, calcs, filters, sorts;
  std::vector<std::string> shown, filtered;  // fld_key and flt_key, normalised
  bool isShown(std::string_view key) const { return contains(shown, key); }
  bool isFiltered(std::string_view key) const { return contains(filtered, key); }
  static bool contains(const std::vector<std::string>& list, std::string_view key) {
    const std::string k = normal(key);
    for (const std::string& s : list)
      if (s == k) return true;
    return false;
  }
};

Shape readShape(const rt::Names& names) {
  auto element = [&](std::string_view name, size_t i) {
    const rt::Variable* v = names.find(name);
    if (!v) return std::string();
    if (!v->isArray()) return i == 1 ? textOf(v->value) : std::string();
    return i >= 1 && i <= v->array->size() ? textOf(v->array->at(i)) : std::string();
  };
  auto count = [&](std::string_view name) -> size_t {
    const rt::Variable* v = names.find(name);
    if (!v || v->isArray() || !v->value.isNumeric()) return 0;
    const double n = v->value.asNumber();
    return n > 0 ? static_cast<size_t>(n) : 0;
  };
  auto lines = [&](const char* counter, const char* key, const char* kind, const char* weight) {
    std::vector<Line> out;
    for (size_t i = 1, n = count(counter); i <= n; ++i)
      out.push_back({element(key, i), element(kind, i), weight ? element(weight, i) : std::string()});
    return out;
  };
  Shape s;
  s.fields = lines("fld_cnt", "fld_key", "fld_agop", nullptr);
  s.calcs = lines("cal_cnt", "cal_key", "cal_cagop", "cal_weight");
  s.filters = lines("flt_cnt", "flt_key", "flt_opr", nullptr);
  s.sorts = lines("srt_cnt", "srt_key", "srt_agop", nullptr);
  for (const Line& l : s.fields) s.shown.push_back(normal(l.key));
  for (const Line& l : s.filters) s.filtered.push_back(normal(l.key));
  return s;
}

// The kind of the data item the dictionary stands on.
std::string kindOf(const DataItems& items) {
  const std::string type = normal(items.text("rdi_fldtyp"));
  const char letter = type.empty() ? ' ' : type[0];
  if (std::string_view("GLDTMN").find(letter) != std::string_view::npos) return std::string(1, letter);
  char width[8];
  std::snprintf(width, sizeof width, "%3d", static_cast<int>(items.number("rdi_datwid")));
  return std::string(1, letter) + width;
}

// How a data item missing from the dictionary is taken: the current request goes on with its next step,
// the other request fails the check.
enum class Missing { EndStep, Fail };

// Produces the columns of a request in order, handing each kind to `column`; false when `column` refused
// one or (under Missing::Fail) a data item is missing.
bool produce(const Shape& s, DataItems& items, Missing missing,
             const std::function<bool(const std::string&)>& column) {
  // The kind of an item through `column`: 1 handed on, 0 refused, -1 missing.
  auto item = [&](std::string_view key) {
    if (!items.findName(trimmed(key))) return -1;
    return column(kindOf(items)) ? 1 : 0;
  };
  // One step's outcome: go on, end the step (the current request), or stop with false.
  enum class Step { Next, End, Stop };
  auto outcome = [&](int r) {
    if (r == 1) return Step::Next;
    if (r == 0 || missing == Missing::Fail) return Step::Stop;
    return Step::End;
  };

  // Data items, literal texts passed over; the weight item of a weighted average that is not shown.
  for (const Line& f : s.fields) {
    if (trimmed(f.key).rfind('"', 0) == 0) continue;
    if (trimmed(f.kind) == "Count") {
      if (!column("Count")) return false;
      continue;
    }
    if (!items.findName(trimmed(f.key))) {
      if (missing == Missing::Fail) return false;
      break;
    }
    const bool weighted = normal(items.text("rdi_subtot")) == "O" && items.number("rdi_sumcal") == 8;
    const std::string weight = items.text("rdi_sumwgt");
    if (!column(kindOf(items))) return false;
    if (weighted && !weight.empty() && !s.isShown(weight)) {
      const Step st = outcome(item(weight));
      if (st == Step::Stop) return false;
      if (st == Step::End) break;
    }
  }
  // Calculations on items that are neither shown nor filtered on, with the weight of a W-Avg.
  for (const Line& c : s.calcs) {
    const std::string kind = trimmed(c.kind);
    if (kind == "Group Break" || kind == "Count" || s.isShown(c.key) || s.isFiltered(c.key)) continue;
    Step st = outcome(item(c.key));
    if (st == Step::Next && kind == "W-Avg" && !trimmed(c.weight).empty() && !s.isShown(c.weight) &&
        !s.isFiltered(c.weight))
      st = outcome(item(c.weight));
    if (st == Step::Stop) return false;
    if (st == Step::End) break;
  }
  // Filter items with an add-to-where expression that are not shown.
  const std::string countWord = trimmed(shell::textSetting("lb_count", "records in group"));
  bool afterBar = false;
  for (const Line& f : s.filters) {
    const model::FilterLineKind k = model::filterLineKind(trimmed(f.key), trimmed(f.kind), afterBar);
    if (k == model::FilterLineKind::GroupBar) afterBar = true;
    if (k != model::FilterLineKind::RecordCondition && k != model::FilterLineKind::GroupCondition) continue;
    if (trimmed(f.key) == countWord) continue;
    if (!items.findName(trimmed(f.key))) {
      if (missing == Missing::Fail) return false;
      break;
    }
    if (!items.text("rdi_add2wh").empty() && !s.isShown(f.key) && !column(kindOf(items))) return false;
  }
  // Sort levels: one whose sort expression differs from its report expression always needs a column,
  // another only when its item is not shown.
  for (const Line& l : s.sorts) {
    if (trimmed(l.kind) == "Count") continue;
    if (!items.findName(trimmed(l.key))) {
      if (missing == Missing::Fail) return false;
      break;
    }
    const std::string sortExpr = normal(items.text("rdi_srtexp"));
    const bool ownSort = !sortExpr.empty() && sortExpr != normal(items.text("rdi_rptexp"));
    if ((ownSort || !s.isShown(l.key)) && !column(kindOf(items))) return false;
  }
  return true;
}

// Puts the request table back on its record (or past its end) when the check ends.
class KeepRequestRecord {
 public:
  KeepRequestRecord() : table_(requestTable()) {
    if (table_) at_ = table_->recno(), atEnd_ = table_->eof();
  }
  ~KeepRequestRecord() {
    if (!table_) return;
    if (!atEnd_ && at_ >= 1 && at_ <= table_->table().recordCount())
      table_->goTo(at_);
    else
      table_->place(0, false);
  }
  KeepRequestRecord(const KeepRequestRecord&) = delete;
  KeepRequestRecord& operator=(const KeepRequestRecord&) = delete;

 private:
  rt::WorkArea* table_;
  uint32_t at_ = 0;
  bool atEnd_ = true;
};

}  // namespace

bool vxchkstr(std::string_view requestName) {
  model::KeepSelection selection;
  KeepRequestRecord record;
  DataItems items;  // puts the data-item table back on its record
  if (!items.open()) return false;

  std::vector<std::string> current;
  produce(readShape(rt::current().names()), items, Missing::EndStep, [&](const std::string& kind) {
    current.push_back(kind);
    return true;
  });

  std::string name(requestName);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  const StoredRequest stored = findStoredRequest(name);
  rt::WorkArea* table = requestTable();
  if (stored.row == 0 || !table) return false;
  // The other request's groups go into names of the check's own, so the current values stay as they are.
  rt::Names scratch;
  table->goTo(stored.row);
  try {
    for (const char* field : {"rq_fldvars", "rq_fltvars", "rq_srtvars", "rq_calvars"}) {
      const std::string memo = textOf(table->get(field));
      if (!trimmed(memo).empty()) scratch.restoreGroup(memo);
    }
  } catch (const rt::Error&) {
    return false;  // a damaged group: its columns cannot be known
  }

  size_t at = 0;
  const bool produced = produce(readShape(scratch), items, Missing::Fail, [&](const std::string& kind) {
    return at < current.size() && current[at++] == kind;
  });
  return produced && at == current.size();
}

}  // namespace editor
