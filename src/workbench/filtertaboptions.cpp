/*
 * Carries the request's union, Top N, duplicates, prompt and join settings between the request
 * object and the current request values that the dialogs work on. Requery supplies the request,
 * and the other actions do nothing without it. A dialog action refreshes the current values from
 * the request, runs the dialog, and writes back what it left there. Refresh rebuilds the join
 * lines when the data items have changed and settles joinsOn_, which decides whether Expand Search
 * is enabled. The two layout functions at the end are plain arithmetic and share no state with the
 * class.
 */
#include "workbench/filtertaboptions.h"

#include <algorithm>

#include "editor/filters/vxfltopt.h"
#include "editor/requestvalues.h"
#include "editor/vxojopts.h"
#include "model/crqstfilter.h"
#include "model/crqstitem.h"
#include "model/crqstjoins.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "query/filter.h"
#include "query/fromlist.h"
#include "query/joinlines.h"
#include "query/runservices.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/newobj.h"
#include "shell/status.h"
#include "workbench/reqprops.h"

namespace workbench {

namespace {

namespace chars = rt::chars;
using rt::Value;

std::string trimmed(std::string_view s) { return std::string(chars::trim(s)); }

// Only lengthens: with a width of 5, "SUM" gets two trailing spaces, while a longer text is
// returned whole.
std::string padded(std::string s, size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// The message key of a text: its first 30 characters.
std::string messageKey(std::string_view text) { return std::string(text.substr(0, std::min<size_t>(30, text.size()))); }

// The data item names of the request's columns, in order.
std::vector<std::string> itemNames(const model::orequest& r) {
  // Columns are numbered from 1. One that cannot be fetched is skipped, so the result can be
  // shorter than Count().
  std::vector<std::string> names;
  if (!r.columns()) return names;
  for (size_t i = 1; i <= r.columns()->Count(); ++i)
    if (auto c = r.columns()->column(i)) names.push_back(trimmed(c->text("DataItemName")));
  return names;
}

// Compares the start of the type without regard to case, so "Memo" and "memo(10)" both match.
bool memoColumn(const model::orequest& r) {
  if (!r.columns()) return false;
  for (size_t i = 1; i <= r.columns()->Count(); ++i)
    if (auto c = r.columns()->column(i)) {
      const std::string type = trimmed(c->text("FieldType"));
      if (chars::upper(type).starts_with("MEMO") || chars::upper(type).starts_with("GENERAL")) return true;
    }
  return false;
}

// Closes the join check's cursor and selects the request table again.
void dropJoinLines() {
  rt::Session& s = rt::session();
  if (rt::WorkArea* open = s.find(query::kJoinLinesAlias)) s.close(open->number());
  if (rt::WorkArea* requests = s.find(model::kRequestAlias)) s.select(requests->number());
}

// The request's refresh, which fills the current request values, without the change of ModifiedJoins
// that rebuilding the join rows makes on the way.
void refreshValues(model::orequest& r) {
  const rt::Value modified = r.value("ModifiedJoins");
  r.refresh();
  r.set("ModifiedJoins", modified);
}

}  // namespace

const std::vector<std::string>& joinCheckFields() {
  // Built on the first call and kept for the life of the program, so callers may hold on to the
  // reference.
  static const std::vector<std::string> fields = {
      "alias1",    "alias2",    "alias1file", "alias2file", "join_cond",  "join_where",
      "alias1key", "alias2key", "leftjoin",   "rightjoin",  "treelevel",  "joinconcat",
      "joinoprnd", "joindiode", "siblingord", "joinlevel",  "alias1desc", "alias2desc"};
  return fields;
}

void FilterTabOptions::Requery(std::shared_ptr<model::orequest> request) {
  if (!request) return;
  request_ = std::move(request);
  const model::orequest& r = *request_;
  if (const auto f = r.filters()) {
    runPrompt = f->Prompt;
    runHelp = f->RuntimeHelp;
    distinct = f->Distinct;
  }
  // A first answer from the request's own count. Refresh replaces it with the number of tables
  // found when its check runs to the end.
  joinsOn_ = r.DataSourceCount > 1;
}

bool FilterTabOptions::unionAllowed() const { return request_ && rightInForce(*request_, "AllowUnion"); }
bool FilterTabOptions::topNAllowed() const { return request_ && rightInForce(*request_, "AllowTopN"); }
bool FilterTabOptions::joinsAllowed() const { return request_ && rightInForce(*request_, "ModifyJoins"); }

bool FilterTabOptions::sorted() const { return request_ && request_->sorts() && request_->sorts()->Count() > 0; }

bool FilterTabOptions::promptEnabled() const { return request_ && !locked() && request_->hasruntimeprompts(); }

bool FilterTabOptions::locked() const { return request_ && model::partLocked(*request_, "LockFilters"); }

void FilterTabOptions::showChanges(bool titleOnly) {
  if (host_) host_->ShowChanges(titleOnly);
}

// Looks the dialog's class up before it is called. When it is missing, the status text is set and
// the caller returns before it has touched the request.
bool FilterTabOptions::dialogAvailable(const char* className, const char* what) {
  if (shell::classes().findIn(className, "vxforms")) return true;
  status_ = std::string(what) + " is not available yet";
  query::notAvailable(what);
  return false;
}

void FilterTabOptions::Union(const Value& caller) {
  status_.clear();
  if (!unionEnabled() || !dialogAvailable("vxunion", "The Merge (Union) dialog")) return;
  model::orequest& r = *request_;
  refreshValues(r);
  editor::RequestValues v;
  v.setNumber("fld_cnt", static_cast<double>(r.columns() ? r.columns()->Count() : 0));
  v.setText("out_union", r.text("Union"));
  v.setFlag("out_udupes", r.flag("UnionDuplicates"));
  // Taken after refreshValues, so a difference found later comes from the dialog and not from the
  // refresh.
  const std::string sqlBefore = v.text("out_sql");
  editor::vxunion(caller);
  // The comparison has to precede the two set calls below, after which both sides would be equal.
  if (v.text("out_union") != r.text("Union") || v.flag("out_udupes") != r.flag("UnionDuplicates")) showChanges(true);
  r.set("Union", Value::text(v.text("out_union")));
  r.set("UnionDuplicates", Value::logical(v.flag("out_udupes")));
  // The dialog may have had the user edit the stored statement; a later save must not write the old one.
  if (v.text("out_sql") != sqlBefore) r.set("SQL", Value::memo(v.text("out_sql")));
}

void FilterTabOptions::TopN(const Value& caller) {
  status_.clear();
  if (!request_ || locked()) return;
  model::orequest& r = *request_;
  if (!sorted()) {
    showChanges(false);
    return;
  }
  if (!dialogAvailable("vxtopten", "The Top N dialog")) return;
  refreshValues(r);
  editor::RequestValues v;
  using Line = model::crqstsortline;
  // Each entry pairs an array of the current values with the function that reads its element from
  // a sort line. The arrays are filled from the same list of lines, so one index means the same
  // line in all of them.
  static const std::pair<const char*, Value (*)(const Line&)> kSortArrays[] = {
      {"srt_key", [](const Line& l) { return Value::text(l.key()); }},
      {"srt_name", [](const Line& l) { return Value::text(std::string(chars::trimRight(l.fieldName()))); }},
      {"srt_grp", [](const Line& l) { return Value::logical(l.grouped()); }},
      {"srt_ord", [](const Line& l) { return Value::text(l.order()); }},
      {"srt_opt", [](const Line& l) { return Value::text(l.groupCalc()); }},
      {"srt_agop", [](const Line& l) { return Value::text(padded(l.calculation(), 5)); }}};
  std::vector<std::shared_ptr<Line>> sorts;
  for (const rt::ObjectRef& o : r.sorts()->lines())
    if (auto l = std::dynamic_pointer_cast<Line>(o)) sorts.push_back(l);
  // Counts the lines collected above, not sorts()->Count(): an object that is not a sort line is
  // left out, and the count must match the length of the arrays.
  v.setNumber("srt_cnt", static_cast<double>(sorts.size()));
  for (const auto& [array, element] : kSortArrays) {
    std::vector<Value> values;
    for (const auto& l : sorts) values.push_back(element(*l));
    v.setArray(array, values);
  }
  // The Top N settings go to the dialog; they come back, and the request counts as changed, only when the
  // dialog was confirmed with a change (which it says through ed_change).
  static constexpr std::pair<const char*, const char*> kTopN[] = {
      {"UseTopN", "rq_usetopn"},     {"Percent", "rq_percent"}, {"WithTies", "rq_wthties"},
      {"TopNRecords", "top_no"},     {"TopNKey", "top_srtkey"}, {"TopNCalc", "top_srtago"}};
  for (const auto& [property, name] : kTopN) v.set(name, r.value(property));
  v.set("rq_name", r.value("RequestName"));
  v.set("rq_reqtype", r.value("RequestType"));
  // ed_change is shared, so it is cleared to see what this dialog does and then combined with its
  // earlier value. If it was true before and the dialog is cancelled, it ends as true again, yet
  // changed is false and the request is left alone.
  const bool changedBefore = v.flag("ed_change");
  v.setFlag("ed_change", false);
  editor::vxtopten(caller);
  const bool changed = v.flag("ed_change");
  v.setFlag("ed_change", changedBefore || changed);
  if (!changed) return;
  for (const auto& [property, name] : kTopN) r.set(property, v.value(name));
  showChanges(false);
}

// With a memo or general column the tick is refused: the stored flag keeps its value, and that old
// value is returned for the box to show.
bool FilterTabOptions::setDistinct(bool ticked) {
  status_.clear();
  if (!distinctEnabled() || !request_->filters()) return distinct;
  if (memoColumn(*request_)) {
    const std::string key = messageKey(kNoDistinctWithMemo);
    // Makes sure the message table has this text under its key before msgsvc asks for it by that
    // key.
    shell::msgsvcverify(key, "OK", kNoDistinctWithMemo);
    shell::msgsvc(Value::text(key));
  } else {
    distinct = ticked;
    request_->filters()->Distinct = ticked;
  }
  showChanges(true);
  return distinct;
}

void FilterTabOptions::leavePrompt(const std::string& text) {
  if (!request_ || !request_->filters() || !promptEnabled()) return;
  runPrompt = text;
  request_->filters()->Prompt = text;
  showChanges(false);
}

// Typing sets lDirty, so text typed and then put back to the old wording still reports a change.
// Text that was not typed is found by comparison, which has to happen before the new text is
// stored.
void FilterTabOptions::leaveHelp(const std::string& text) {
  if (!request_ || !request_->filters() || !promptEnabled()) return;
  // A text put in by the zoom editor was not typed, yet it changes the request as much.
  const bool changed = lDirty || text != request_->filters()->RuntimeHelp;
  runHelp = text;
  request_->filters()->RuntimeHelp = text;
  if (changed) showChanges(false);
  lDirty = false;
}

void FilterTabOptions::helpEdited(const std::string& text) {
  if (!request_ || !request_->filters() || !promptEnabled()) return;
  runHelp = text;
  request_->filters()->RuntimeHelp = text;
  showChanges(false);
}

// FilterTab::Enable calls this whenever the editor opens or closes, so the early returns matter.
// The names are compared in order: after a check for A, B, both A, B, C and B, A start a new one.
void FilterTabOptions::Refresh() {
  if (!request_) return;
  model::orequest& r = *request_;
  // 1 and 2: a request without a name, or with the data items the check last ran for.
  if (trimmed(r.text("RequestName")).empty()) return;
  std::vector<std::string> items = itemNames(r);
  if (items == checkedItems_) return;
  // 3: asked again by its next caller.
  rt::Session& s = rt::session();
  if (!s.find(model::kRequestAlias) || (filtersPageActive && !filtersPageActive())) return;
  // 4.
  nFieldCount = static_cast<int>(items.size());
  // Stored only after the returns above, so a check put off there is still due at the next call.
  // From here on it counts as run for these items, even if step 6 gives up.
  checkedItems_ = std::move(items);
  refreshValues(r);
  // 5.
  rt::WorkArea& joins = query::vxcjoins(joinCheckFields());
  // Only the number is kept across the builder calls; step 7 asks the session for the area again
  // instead of reusing the reference.
  const int cursor = joins.number();
  query::FromListScope scope;
  // 6. A filter that cannot be translated, or a data item the dictionary lacks, counts no tables: the
  // user's join lines are kept rather than dropped for it.
  if (!query::vxbldflt()) {
    dropJoinLines();
    return;
  }
  const int tables = query::vxbuildf();
  // A negative count means failure. Join text is asked for only with two or more tables, so a
  // single table passes without it. With 3 tables and an empty text the check stops here, before
  // resetjoins, and joinsOn_ stays as it was.
  if (tables < 0 || (tables > 1 && query::vxbuildj(true, tables, false, true).empty())) {
    dropJoinLines();
    return;
  }
  // 7.
  rt::WorkArea& lines = s.area(cursor);
  // On this way out the cursor stays open and selected, ordered by tree level and on its first
  // line, unlike the exits through dropJoinLines.
  s.select(cursor);
  rt::setOrder(lines, "treelevel");
  lines.goTop();
  // 8.
  if (tables < 2) {
    // RequestValues works on the shared current values, so a temporary object is enough to change
    // them. With no table or one there is nothing to join, and the request's join lines are reset
    // as well.
    editor::RequestValues().setFlag("rq_modjoin", false);
    r.resetjoins();
    joinsOn_ = false;
  } else {
    joinsOn_ = true;
  }
}

void FilterTabOptions::ExpandSearch(const Value& caller) {
  status_.clear();
  if (!joinsEnabled() || trimmed(request_->text("RequestName")).empty()) return;
  model::orequest& r = *request_;
  // The dialog starts from the request's own join options.
  refreshValues(r);
  editor::RequestValues v;
  // refreshValues puts ModifiedJoins back on the request only after the refresh has filled the
  // current values, so the flag is written to them again here.
  v.setFlag("rq_modjoin", r.flag("ModifiedJoins"));
  v.setFlag("rq_advsql", r.flag("AdvancedSQL"));
  v.setFlag("rq_forcepl", r.flag("ForcePL"));
  v.setNumber("rq_jnstyle", r.number("JoinStyle"));
  std::string answer;
  // A joinDialog set by the caller takes the place of the standard one. Either leaves its joins in
  // the current values, where copyJoinsBack picks them up.
  const bool built = joinDialog ? joinDialog(caller, &answer) : editor::vxojopts(caller, &answer);
  if (!built) {
    status_ = "The joins were not changed: the request's tables could not be joined";
    shell::vxmessag(Value::text(status_));
    return;
  }
  // Only OK takes the dialog's joins; Cancel leaves the request as it was.
  if (trimmed(answer) != "OK") return;
  copyJoinsBack();
  if (host_) host_->Requery(0);
}

// Expects request_ to be set, which ExpandSearch has checked. The AdvancedSQL value stored first
// is not final: an outer join met in the loop at the end turns it on whatever the dialog said.
void FilterTabOptions::copyJoinsBack() {
  model::orequest& r = *request_;
  editor::RequestValues v;
  // The query options of the dialog, so that its Restore Defaults reaches the request too.
  r.set("AdvancedSQL", Value::logical(v.flag("rq_advsql")));
  r.set("ForcePL", Value::logical(v.flag("rq_forcepl")));
  r.set("JoinStyle", Value::number(v.number("rq_jnstyle")));
  const auto joins = r.joins();
  const int count = static_cast<int>(v.number("join_count"));
  // The three query options are already stored at this point, so a result without joins still
  // changes them.
  if (count <= 0 || !joins) {
    r.resetjoins();
    return;
  }
  r.set("ModifiedJoins", Value::logical(true));
  // Every line is made anew from its elements, so that none keeps a value from before.
  while (joins->Count() > 0) joins->remove(Value::number(1));
  const size_t masters = v.length("join_master");
  // The last element of join_master goes to every line: with 3 elements it is the third, and with
  // none an empty text.
  const Value master = masters > 0 ? v.element("join_master", masters) : Value::text("");
  enum class Kind { Text, Number, Logical };
  static constexpr struct {
    const char* property;
    const char* array;
    Kind kind;
  } kElements[] = {{"Condition", "join_cond", Kind::Text},   {"Where", "join_where", Kind::Text},
                   {"Level", "join_level", Kind::Number},     {"TLevel", "join_tlevel", Kind::Number},
                   {"Alias1", "join_a1", Kind::Text},         {"Alias2", "join_a2", Kind::Text},
                   {"Key1", "join_akey1", Kind::Text},        {"Key2", "join_akey2", Kind::Text},
                   {"OuterJoin1", "join_a1oj", Kind::Logical}, {"OuterJoin2", "join_a2oj", Kind::Logical},
                   {"Operand", "join_opernd", Kind::Text},    {"Concat", "join_concat", Kind::Text},
                   {"File1", "join_f1", Kind::Text},          {"File2", "join_f2", Kind::Text},
                   {"SibOrd", "join_sibord", Kind::Number}};
  // Brings an element to the type its property expects. One of another type becomes 0, false or an
  // empty text instead of reaching the join line as it is, and texts lose their trailing spaces.
  const auto element = [&](const char* array, int i, Kind kind) {
    const Value e = v.element(array, static_cast<size_t>(i));
    switch (kind) {
      case Kind::Number: return Value::number(e.isNumeric() ? e.asNumber() : 0);
      case Kind::Logical: return Value::logical(e.type() == rt::Type::Logical && e.asLogical());
      case Kind::Text: break;
    }
    return Value::text(e.isText() ? std::string(chars::trimRight(e.asString())) : std::string());
  };
  for (int i = 1; i <= count; ++i) {
    const std::string condition = element("join_cond", i, Kind::Text).asString();
    if (condition.empty()) continue;
    joins->additem(condition);
    const rt::ObjectRef line = joins->line(joins->Count());
    for (const auto& e : kElements) line->setProperty(e.property, element(e.array, i, e.kind));
    line->setProperty("Master", master.isText() ? Value::text(master.asString()) : Value::text(""));
    // An outer join needs the join clause.
    if (element("join_a1oj", i, Kind::Logical).asLogical() || element("join_a2oj", i, Kind::Logical).asLogical())
      r.set("AdvancedSQL", Value::logical(true));
  }
}

// Example with listRight 400, gap 4 and widths of 100 for Omit Duplicates, 60 for Merge (Union),
// 50 for Top N and 70 for Expand Search. Right-aligned, the lefts are 300, 236, 182 and 108, which
// fits a deleteRight of 100. With 120, the pass from the left ends Merge (Union) at 312, beyond
// 300, so it is dropped and the other two move to 246 and 172. With 180 even 172 is too far left,
// and all three go.
OptionButtonsOut optionButtonsLayout(const OptionButtonsIn& in) {
  OptionButtonsOut out;
  out.distinctLeft = in.listRight - in.distinctWidth;
  struct Button {
    bool allowed;
    int width;
    int* left;
    bool* room;
  };
  // From right to left.
  Button buttons[] = {{in.unionAllowed, in.unionWidth, &out.unionLeft, &out.unionRoom},
                      {in.topNAllowed, in.topNWidth, &out.topNLeft, &out.topNRoom},
                      {in.joinsAllowed, in.joinsWidth, &out.joinsLeft, &out.joinsRoom}};
  // Writes the positions into out through the button pointers and returns the leftmost one. With
  // no button allowed it returns distinctLeft.
  auto rightAligned = [&](bool withUnion) {
    int x = out.distinctLeft - in.gap;
    int leftmost = out.distinctLeft;
    for (size_t i = withUnion ? 0 : 1; i < std::size(buttons); ++i) {
      Button& b = buttons[i];
      if (!b.allowed) continue;
      *b.left = x - b.width;
      leftmost = *b.left;
      x = *b.left - in.gap;
    }
    return leftmost;
  };
  if (rightAligned(true) >= in.deleteRight) return out;
  // 1. From Delete towards the right: Expand Search, Top N, Merge (Union).
  int x = in.deleteRight + in.gap, rightEnd = x;
  // Counts down over 2, 1, 0; the test comes before the decrement takes effect, so the unsigned
  // index is never used after wrapping below zero.
  for (size_t i = std::size(buttons); i-- > 0;) {
    Button& b = buttons[i];
    if (!b.allowed) continue;
    *b.left = x;
    rightEnd = x + b.width;
    x = rightEnd + in.gap;
  }
  if (rightEnd <= out.distinctLeft) return out;
  // 2. Without Merge (Union), against Omit Duplicates.
  if (in.unionAllowed) {
    out.unionRoom = false;
    // Overwrites the lefts of Top N and Expand Search from the pass before. unionLeft keeps its
    // old value, which has no meaning once unionRoom is false.
    if (rightAligned(false) >= in.deleteRight) return out;
  }
  // 3.
  out.topNRoom = out.joinsRoom = false;
  // unionRoom is still true here if Merge (Union) was not allowed in the first place, so a caller
  // has to look at the switch as well as the room.
  return out;
}

// With boxLeft 100, listRight 500 and editWidth 60, the prompt box ends at 495 and is 395 wide,
// Edit starts at 435 and the help box is 330 wide. With listRight 200 the help box would get 30
// and is held at 100. The prompt width does not go below 0.
PromptRows promptRowsLayout(int boxLeft, int listRight, int editWidth) {
  PromptRows rows;
  const int promptRight = listRight - 5;
  rows.promptWidth = std::max(promptRight - boxLeft, 0);
  rows.editLeft = promptRight - editWidth;
  rows.helpWidth = std::max(rows.editLeft - 5 - boxLeft, 100);
  return rows;
}

}  // namespace workbench
