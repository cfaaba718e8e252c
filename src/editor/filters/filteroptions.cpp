/*
 * Holds the decisions behind three dialogs that limit a request to its top values or merge it with
 * another request. The constructor copies the current request values into v_ and works out the
 * rights and the lock; Init then builds the level list and the first Display. Each control's
 * handler checks right and lock, changes v_ and ends in fltoptshow, which derives the enabling
 * afresh, so a refused click is also redrawn from the unchanged state. The request values stay as
 * they were until writeTopN or writeUnion is called, and topNChanged and unionChanged compare
 * against them until then.
 */
#include "editor/filters/filteroptions.h"

#include <algorithm>
#include <cmath>

#include "editor/filters/vxchkstr.h"
#include "editor/requestvalues.h"
#include "model/partlock.h"
#include "model/vkelinfo.h"
#include "query/dialect.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "shell/addag.h"
#include "shell/msgsvc.h"
#include "shell/shipped.h"
#include "shell/values.h"

namespace editor {

namespace {

using rt::Value;

std::string trimmed(std::string_view s) {
  return std::string(rt::chars::trim(s));
}
std::string rtrimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}
// Null and values that are not text become empty, so that callers can trim and compare without
// testing the type.
std::string textOf(const Value& v) {
  return v.isText() && !v.isNull() ? v.asString() : std::string();
}
bool fullLevel() {
  return shell::fullAccessLevel();
}
std::string requestWord() {
  return shell::textSetting("lb_request", "Request");
}

// The message texts this dialog family ships.
const shell::ShippedMessage kLevelMessage{FilterOptionsLogic::kLevelText, "%C1% within %C2%"};
const shell::ShippedMessage kSortOrderMessage{FilterOptionsLogic::kSortOrderNeeded,
                                              "A Sort Order must be set before Top N values can be chosen "
                                              "for a request that uses the SQL TOP N clause.",
                                              "OK", "EXCLAM.BMP"};
const shell::ShippedMessage kStructureMessage{
    FilterOptionsLogic::kStructureDiffers,
    "The output structure of that %C1% does not match the output structure of this %C2%.|The merged results "
    "may not line up.",
    "OK", "EXCLAM.BMP"};
const shell::ShippedMessage kRunMessage{FilterOptionsLogic::kRunRequest, "Run this %C1%"};
const shell::ShippedMessage kMergeMessage{FilterOptionsLogic::kMergeText,
                                          "and merge its results with those of %C1%."};
const shell::ShippedMessage kTitleMessage{FilterOptionsLogic::kTitle, "Filter Options for %C1% %C2%"};

// The text of a shipped message with its values, without showing it; the shipped text when the message
// table cannot be read.
std::string composed(const shell::ShippedMessage& m, const std::vector<std::string>& values) {
  // Several values travel as one text with "~" between them: "City" and "State" become
  // "City~State".
  std::string joined;
  for (size_t i = 0; i < values.size(); ++i) joined += (i ? "~" : "") + values[i];
  shell::msgsvcverify(m.key, m.function, m.text, m.icon);
  std::string text = shell::composedText(m.key, joined);
  if (!text.empty()) return text;
  text = std::string(m.text);
  // The fallback fills the places itself, the first match of each: "%C1% within %C2%" with City
  // and State gives "City within State".
  for (size_t i = 0; i < values.size(); ++i) {
    const std::string place = "%C" + std::to_string(i + 1) + "%";
    if (size_t at = text.find(place); at != std::string::npos) text.replace(at, place.size(), values[i]);
  }
  return text;
}

// The request list of the application object (loVX), in its name order.
std::vector<FilterOptionsLogic::RequestEntry> requestList() {
  std::vector<FilterOptionsLogic::RequestEntry> out;
  // Each step down to the list can fail, and each failure gives an empty list, so the dialog still
  // opens without requests to choose from.
  const rt::Variable* app = rt::current().names().find("loVX");
  if (!app || app->isArray() || app->value.type() != rt::Type::Object || !app->value.asObject()) return out;
  Value held;
  if (!app->value.asObject()->getProperty("Requests", held) || held.type() != rt::Type::Object) return out;
  auto list = std::dynamic_pointer_cast<model::vkelinfo>(held.asObject());
  if (!list) return out;
  for (const model::KeyRow& row : list->Info())
    if (!row.empty())
      out.push_back({textOf(row[0]), row.size() > 1 ? trimmed(textOf(row[1])) : std::string()});
  return out;
}

}  // namespace

std::pair<int, int> placeDialog(const std::optional<ScreenRect>& control, const ScreenRect& screen, int width,
                                int height) {
  // With a control at left 1800, top 900, height 30 on a 1920 by 1080 screen at 0,0, a 400 by 300
  // dialog starts at 1800,980. The limits are 1910 and 1055, so it moves to 1510,755.
  if (!control) return {screen.left + (screen.width - width) / 2, screen.top + (screen.height - height) / 2};
  int left = control->left, top = control->top + control->height + 50;
  const int right = screen.left + screen.width - 10, bottom = screen.top + screen.height - 25;
  if (left + width > right) left = right - width;
  if (top + height > bottom) top = bottom - height;
  return {left, top};
}

FilterOptionsLogic::FilterOptionsLogic(Kind kind) : kind_(kind) {
  RequestValues rv;
  topNRight_ = rv.flag("pf_topten") || fullLevel();
  unionRight_ = rv.flag("pf_union") || fullLevel();
  // A request without a name counts as new, even when ed_new is not set, and the lock is judged on
  // that.
  const bool fresh = rv.flag("ed_new") || trimmed(rv.text("rq_name")).empty();
  locked_ = model::partLocked(rv.flag("rq_lockflt"), rv.text("rq_user"), fresh);
  withTiesShown_ =
      topNRight_ && query::dialectHas("SQL SERVER") && query::sqlVersion().find("7.0") != std::string::npos;
  // Each half is copied only for the kinds that show it; in a dialog of the other kind its working
  // values keep their defaults.
  if (kind_ != Kind::Union) copyTopN();
  if (kind_ != Kind::TopN) copyUnion();
  if (kind_ == Kind::Both)
    v_.tmp_title = composed(kTitleMessage, {requestWord(), trimmed(rv.text("rq_name"))});
}

void FilterOptionsLogic::copyTopN() {
  RequestValues rv;
  v_.tp_no = rv.number("top_no");
  v_.tp_srtkey = rv.text("top_srtkey");
  v_.tp_srtagop = rv.text("top_srtago");
  v_.ll_usetopn = rv.flag("rq_usetopn");
  v_.ln_percent = rv.number("rq_percent");
  v_.ll_wthties = rv.flag("rq_wthties");
  v_.lntopsrt = 0;
  v_.latopsrt = {""};
  const double count = rv.number("srt_cnt");
  const size_t levels = count > 0 ? static_cast<size_t>(count) : 0;
  for (size_t k = 1; k <= levels; ++k)
    levels_.push_back({textOf(rv.element("srt_key", k)), textOf(rv.element("srt_agop", k))});
  // The last level of a Summary request is never offered.
  const bool summary = trimmed(rv.text("rq_reqtype")) == trimmed(shell::textSetting("lb_summary", "Summary"));
  // Only the number offered shrinks; levels_ keeps them all. A Summary request with 3 sort levels
  // offers 2. The test for 0 keeps the unsigned subtraction from wrapping round.
  v_.tmp_srtcnt = summary && levels > 0 ? levels - 1 : levels;
  v_.ll_topn = v_.tp_no > 0;
}

void FilterOptionsLogic::copyUnion() {
  RequestValues rv;
  v_.ot_union = rv.text("out_union");
  // The working flag is the opposite of the request's: out_udupes true means duplicates stay, so
  // the box is off. writeUnion turns it back.
  v_.ot_udupes = !rv.flag("out_udupes");
  // The merge dialog names the request; the combined window says "Request".
  v_.mergetext =
      composed(kMergeMessage, {kind_ == Kind::Union ? trimmed(rv.text("rq_name")) : requestWord()});
  v_.ll_union = !trimmed(v_.ot_union).empty();
  if (!v_.ll_union) v_.ot_udupes = false;
  requests_ = requestList();
}

std::string FilterOptionsLogic::unionCaption() const {
  return composed(kRunMessage, {requestWord()});
}

// Levels count from 1, so level 1 is levels_[0]; a level outside the list gives an empty text.
std::string FilterOptionsLogic::levelText(size_t level) const {
  if (level < 1 || level > levels_.size()) return {};
  const SortLevel& l = levels_[level - 1];
  return trimmed(shell::Add_ag(trimmed(l.key), l.agop));
}

// The list has to come first, because fltoptshow looks at its length to decide whether the level
// list is enabled.
void FilterOptionsLogic::Init() {
  if (kind_ != Kind::Union) bld_topn_list();
  fltoptshow();
}

// Fills the list with one entry and chooses it. In the combined window with SQL TOP N the first of
// several levels will do; elsewhere the level is named only if it is the sole one, and otherwise
// the entry reads (Unsorted).
void FilterOptionsLogic::singleEntry() {
  const bool named = kind_ == Kind::Both && v_.ll_usetopn ? !levels_.empty() : levels_.size() == 1;
  v_.latopsrt = {named ? levelText(1) : std::string(kUnsorted)};
  v_.lntopsrt = 1;
}

void FilterOptionsLogic::bld_topn_list() {
  if (kind_ == Kind::Both && v_.ll_usetopn) {
    // SQL TOP N limits the first level only.
    singleEntry();
  } else if (v_.tmp_srtcnt > 0 && topNRight_) {
    // Entry k stands for sort level k, which lets lntopsrt serve as an index to both lists. Levels
    // with the texts Region and City give "Region" and "City within Region".
    v_.latopsrt.clear();
    for (size_t k = 1; k <= v_.tmp_srtcnt; ++k)
      v_.latopsrt.push_back(k == 1 ? levelText(1)
                                   : composed(kLevelMessage, {levelText(k), levelText(k - 1)}));
    // Finds the saved level again by key and aggregate, ignoring trailing blanks. If two levels
    // are alike the later one wins; if none matches, lntopsrt stays as it was.
    if (v_.tp_no > 0)
      for (size_t k = 1; k <= v_.tmp_srtcnt; ++k)
        if (rtrimmed(levels_[k - 1].key) == rtrimmed(v_.tp_srtkey) &&
            rtrimmed(levels_[k - 1].agop) == rtrimmed(v_.tp_srtagop))
          v_.lntopsrt = k;
  } else {
    singleEntry();
  }
}

void FilterOptionsLogic::val_lltopn(bool on) {
  // A refused click still refreshes, so that the box goes back to the state held here.
  if (!topNRight_ || locked_) return fltoptshow();
  v_.ll_topn = on;
  bld_topn_list();
  const bool sql65 = query::dialectHas("SQL SERVER") && query::sqlVersion().find("6.5") != std::string::npos;
  // SQL TOP N needs a sort order unless the server's version text contains 6.5, so the switch is
  // taken back after the message.
  if (v_.tmp_srtcnt == 0 && v_.ll_usetopn && !sql65) {
    shell::showShipped(kSortOrderMessage);
    v_.ll_topn = false;
  }
  // The count must leave 0 here, since fltoptshow switches Top N off for a count of 0. The choice
  // made by bld_topn_list is replaced by the first entry when switching on and by none when
  // switching off.
  if (v_.ll_topn) {
    v_.tp_no = 5;
    v_.lntopsrt = 1;
  } else {
    v_.tp_no = 0;
    v_.lntopsrt = 0;
  }
  val_topsrt();
  fltoptshow();
}

void FilterOptionsLogic::val_topno(double count) {
  if (!topNRight_ || locked_) return fltoptshow();
  // Rounds to a whole number and keeps it within 0 to 99999: 2.6 becomes 3, -4 becomes 0 and
  // 100000 becomes 99999.
  v_.tp_no = std::clamp(std::round(count), 0.0, 99999.0);
  // A count of 0 drops the chosen level; any other count keeps it, or takes the first when none
  // was chosen.
  v_.lntopsrt = v_.tp_no == 0 ? 0 : std::max<size_t>(1, v_.lntopsrt);
  val_topsrt();
  fltoptshow();
}

void FilterOptionsLogic::chooseLevel(size_t entry) {
  if (!topNRight_ || locked_ || entry < 1 || entry > v_.latopsrt.size()) return fltoptshow();
  v_.lntopsrt = entry;
  val_topsrt();
  fltoptshow();
}

// Ties matter only with SQL TOP N, so without ll_usetopn the click changes nothing.
void FilterOptionsLogic::setWithTies(bool on) {
  if (topNRight_ && !locked_ && v_.ll_usetopn) v_.ll_wthties = on;
  fltoptshow();
}

// Choice 0 is valid and means no level: it clears key and aggregate and leaves OK enabled. A
// choice of 1 with no sort levels points at nothing, so OK is disabled.
void FilterOptionsLogic::val_topsrt() {
  const SortLevel* level =
      v_.lntopsrt >= 1 && v_.lntopsrt <= levels_.size() ? &levels_[v_.lntopsrt - 1] : nullptr;
  if (v_.lntopsrt != 0 && (!level || trimmed(level->key).empty())) {
    // A level without a data item: only Cancel or switching Top N off leads on.
    v_.tp_srtkey.clear();
    v_.tp_srtagop.clear();
    okEnabled_ = false;
    return;
  }
  v_.tp_srtkey = level ? level->key : std::string();
  v_.tp_srtagop = level ? level->agop : std::string();
  okEnabled_ = true;
}

void FilterOptionsLogic::val_llunion(bool on) {
  if (!unionRight_ || locked_) return fltoptshow();
  v_.ll_union = on;
  if (on) {
    focusRequests_ = true;
  } else {
    // The name is overwritten with blanks of the same length, "SALES" becoming five spaces. The
    // trimmed comparisons take that as empty, so unionChanged sees the merge as removed.
    v_.ot_union = std::string(v_.ot_union.size(), ' ');
    v_.ot_udupes = false;
  }
  fltoptshow();
}

void FilterOptionsLogic::val_union(std::string_view name, bool leavingWithEsc) {
  if (!unionRight_ || locked_) return fltoptshow();
  // The name is stored before the check, and a differing structure brings only a warning: the
  // chosen request stays.
  v_.ot_union = std::string(name);
  if (!leavingWithEsc && !trimmed(name).empty() && !vxchkstr(name))
    shell::showShipped(kStructureMessage, requestWord() + "~" + requestWord());
  fltoptshow();
}

void FilterOptionsLogic::setOmitDuplicates(bool on) {
  if (unionRight_ && !locked_) v_.ot_udupes = on;
  fltoptshow();
}

void FilterOptionsLogic::fltoptshow() {
  Display d;
  // Must run before the enabling below, which reads ll_topn; a count set to 0 thus also disables
  // the count box and the level list.
  if (v_.tp_no == 0) v_.ll_topn = false;
  const bool topN = topNRight_ && !locked_;
  d.topNBox = topN;
  d.count = topN && v_.ll_topn;
  d.type = false;  // shows whether N counts values or percent; never changed here
  // The level list is enabled only when there is a real choice, with at least two levels offered
  // and two entries built.
  d.levelList = d.count && v_.tp_no > 0 && v_.tmp_srtcnt > 1 && v_.latopsrt.size() > 1;
  d.withTies = topN && v_.ll_usetopn;
  d.ok = okEnabled_;
  const bool merge = unionRight_ && !locked_;
  d.unionBox = merge;
  d.requestList = d.duplicates = merge && v_.ll_union;
  d.mergeLabel = merge;
  display_ = d;
}

// Trailing blanks do not count as a change in the text values, so padded and unpadded copies of a
// key compare equal.
bool FilterOptionsLogic::topNChanged() const {
  RequestValues rv;
  return v_.tp_no != rv.number("top_no") || rtrimmed(v_.tp_srtkey) != rtrimmed(rv.text("top_srtkey")) ||
         rtrimmed(v_.tp_srtagop) != rtrimmed(rv.text("top_srtago")) ||
         v_.ll_usetopn != rv.flag("rq_usetopn") || v_.ln_percent != rv.number("rq_percent") ||
         v_.ll_wthties != rv.flag("rq_wthties");
}

bool FilterOptionsLogic::unionChanged() const {
  RequestValues rv;
  // The flags have opposite meanings, so equal values are the ones that signal a change.
  return rtrimmed(v_.ot_union) != rtrimmed(rv.text("out_union")) || v_.ot_udupes == rv.flag("out_udupes");
}

void FilterOptionsLogic::writeTopN() const {
  RequestValues rv;
  rv.setNumber("top_no", v_.tp_no);
  rv.setText("top_srtkey", v_.tp_srtkey);
  rv.setText("top_srtago", v_.tp_srtagop);
  rv.setFlag("rq_usetopn", v_.ll_usetopn);
  rv.setNumber("rq_percent", v_.ln_percent);
  rv.setFlag("rq_wthties", v_.ll_wthties);
}

// Stores the name as it stands, blanks included after the merge was switched off, and turns the
// duplicates flag back to the request's meaning.
void FilterOptionsLogic::writeUnion() const {
  RequestValues rv;
  rv.setText("out_union", v_.ot_union);
  rv.setFlag("out_udupes", !v_.ot_udupes);
}

}  // namespace editor
