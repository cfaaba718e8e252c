/*
 * Reads and edits the join lines cursor for the outer join dialog, and keeps no copy of it between
 * calls. At the start the rows take either their stored settings or a fresh tree order. After that
 * each edit goes through setFlags, which writes the flags and has the descriptions computed again.
 * The state is split three ways: the cursor's rows, the driver's private variables, and nrec,
 * lChanged and the picture in the logic object. The private variables must be declared before
 * Init, because setup_controls reads them and an undeclared flag counts as false.
 */
#include "editor/joinoptions.h"

#include <algorithm>
#include <unordered_map>

#include "editor/requestvalues.h"
#include "editor/vxojopts.h"
#include "query/dialect.h"
#include "query/filter.h"
#include "query/fromlist.h"
#include "query/joinlines.h"
#include "reqmgr/menubtn.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"

namespace editor {

using rt::Value;

namespace {

bool isLogical(const Value& v) {
  return v.type() == rt::Type::Logical;
}
bool isNumber(const Value& v) {
  return v.isNumeric();
}
bool isText(const Value& v) {
  return v.isText();
}

std::string trimmed(const Value& v) {
  return v.isText() ? std::string(rt::chars::trim(v.asString())) : std::string();
}

rt::Names& names() {
  return rt::current().names();
}
// A missing variable, an array or a value of another type counts as false, so callers need no
// check of their own.
bool flag(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v && !v->isArray() && isLogical(v->value) && v->value.asLogical();
}
double number(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v && !v->isArray() && v->value.isNumeric() ? v->value.asNumber() : 0;
}
std::string text(std::string_view name) {
  const rt::Variable* v = names().find(name);
  return v && !v->isArray() ? trimmed(v->value) : std::string();
}
// The private is declared first so that the assignment lands in it and not in an outer variable of
// the same name.
void declare(std::string_view name, Value v) {
  names().declarePrivate(name);
  names().assign(name, std::move(v));
}

// Every field of every row, in record order.
std::vector<std::vector<Value>> snapshot(rt::WorkArea& area) {
  std::vector<std::vector<Value>> rows;
  const size_t fields = area.table().fields().size();
  KeepOrderAndRecord keep(area);
  // The empty order walks the records in physical order, so the first row read is record 1.
  // JoinTreeWalk numbers its rows by that.
  rt::setOrder(area, "");
  for (area.goTop(); !area.eof(); area.skip()) {
    std::vector<Value> row;
    for (size_t i = 0; i < fields; ++i) row.push_back(area.get(static_cast<int>(i)));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

KeepOrderAndRecord::KeepOrderAndRecord(rt::WorkArea& area)
    : area_(area), order_(area.order().name()), recno_(area.recno()) {}

// The order goes back before the record, so that the goTo has the last word on the position. The
// record check matters when the area was emptied or refilled in the meantime.
KeepOrderAndRecord::~KeepOrderAndRecord() {
  rt::setOrder(area_, order_);
  if (recno_ > 0 && recno_ <= area_.table().recordCount())
    area_.goTo(recno_);
  else
    area_.goTop();
}

namespace {

// Field numbers in `skip` are left as appendBlank made them; the other fields take their value
// from `row` by position.
void appendRow(rt::WorkArea& area, const std::vector<Value>& row, const std::vector<int>& skip = {}) {
  std::vector<std::pair<int, Value>> values;
  for (size_t i = 0; i < row.size(); ++i)
    if (std::find(skip.begin(), skip.end(), static_cast<int>(i)) == skip.end())
      values.emplace_back(static_cast<int>(i), row[i]);
  area.appendBlank();
  area.replace(values);
}

// Works on the current record, which must exist. It only writes joindesc, so the caller's position
// and flags stay as they are.
void describeRow(rt::WorkArea& area) {
  const std::string d =
      JoinKind::description(area.get("leftjoin").asLogical(), area.get("rightjoin").asLogical(),
                            trimmed(area.get("alias1long")), trimmed(area.get("alias2long")));
  area.replace("joindesc", Value::memo(d));
}

// Compares only the start of the dialect name, so "SYBASE ASE" is refused as well as plain
// "SYBASE".
bool fullJoinRefused() {
  const std::string d = query::dialectName();
  return d.rfind("ORACLE", 0) == 0 || d.rfind("SYBASE", 0) == 0;
}

}  // namespace

// ---- the kinds of join

std::string JoinKind::of(bool left, bool right) {
  if (left && right) return kFull;
  if (left) return kLeft;
  if (right) return kRight;
  return kInner;
}

// Trims and ignores case, so " left " gives {true, false}. This is the inverse of `of` for the
// four kinds.
std::pair<bool, bool> JoinKind::flags(std::string_view kind) {
  const std::string k = rt::chars::upper(rt::chars::trim(kind));
  if (k == kFull) return {true, true};
  if (k == kLeft) return {true, false};
  if (k == kRight) return {false, true};
  return {false, false};
}

// With left set and right clear, the names Orders and Customers give "All Orders (even those with
// no matching Customers data)".
std::string JoinKind::description(bool left, bool right, std::string_view first, std::string_view second) {
  const std::string a(first), b(second);
  if (left && right) return "All " + a + " and all " + b;
  if (left) return "All " + a + " (even those with no matching " + b + " data)";
  if (right) return "All " + b + " (even those with no matching " + a + " data)";
  return a + " with matching " + b + " data";
}

void defineJoinTags(rt::WorkArea& joins, bool withSiblings) {
  // The level and sibling keys are compared as text, so the zeros matter: unpadded, "10" would
  // come before "2". Two digits hold this order for numbers up to 99.
  const std::string level = "PADL(ALLTRIM(STR(joinlevel)),2,'0')";
  const std::string sibling = withSiblings ? "+PADL(ALLTRIM(STR(siblingord)),2,'0')" : "";
  // The active order is noted before indexing and set again after the loop, so that building the
  // tags leaves the caller's order alone.
  const std::string order = joins.order().name();
  for (auto [tag, key] : {std::pair<const char*, std::string>{"joinalias1", level + "+alias1" + sibling},
                          std::pair<const char*, std::string>{"alias1sib", "alias1" + sibling}}) {
    rt::IndexOnOptions options;
    options.tag = tag;
    rt::indexOn(joins, key, options);
  }
  rt::setOrder(joins, order);
}

// ---- the tree walk

JoinTreeWalk::JoinTreeWalk(rt::WorkArea& joins) : joins_(joins) {
  uint32_t recno = 1;
  for (std::vector<Value>& fields : snapshot(joins)) {
    Row r;
    r.recno = recno++;
    r.alias1 = trimmed(fields[static_cast<size_t>(joins.field("alias1"))]);
    r.alias2 = trimmed(fields[static_cast<size_t>(joins.field("alias2"))]);
    const Value& level = fields[static_cast<size_t>(joins.field("joinlevel"))];
    r.level = level.isNumeric() ? static_cast<int>(level.asNumber()) : 0;
    r.fields = std::move(fields);
    rows_.push_back(std::move(r));
  }
  visited_.assign(rows_.size(), false);
}

// Turns an index order into positions in rows_. The cursor must still hold the records that the
// constructor copied: `at` throws on a record number the copy lacks, so this has to run before the
// zap.
std::vector<size_t> JoinTreeWalk::inOrder(std::string_view tag) {
  std::unordered_map<uint32_t, size_t> byRecno;
  for (size_t i = 0; i < rows_.size(); ++i) byRecno[rows_[i].recno] = i;
  std::vector<size_t> order;
  KeepOrderAndRecord keep(joins_);
  rt::setOrder(joins_, tag);
  for (joins_.goTop(); !joins_.eof(); joins_.skip()) order.push_back(byRecno.at(joins_.recno()));
  return order;
}

void JoinTreeWalk::visitRow(size_t row) {
  if (visited_[row]) return;
  // The row is marked before going deeper, which is what ends a ring: with A-B and B-A, the second
  // finds the first already visited.
  visited_[row] = true;
  walked_.push_back(row);
  // With A-B, A-E, B-C and C-D, starting at A-B gives A-B, B-C, C-D. A-E is not reached from B, so
  // it waits for its own visit.
  for (size_t next : bySibling_)
    if (!visited_[next] && rows_[next].alias1 == rows_[row].alias2) visitRow(next);
}

void JoinTreeWalk::visit(std::string_view alias1, std::string_view alias2) {
  // Fetched here too, so that a visit made before run still has the sibling order to follow.
  if (bySibling_.empty()) bySibling_ = inOrder("alias1sib");
  const std::string a1(rt::chars::trim(alias1)), a2(rt::chars::trim(alias2));
  // Only the first match is taken. When two rows join the same pair of aliases, the second needs
  // another call or is picked up from a later row of the walk.
  for (size_t i = 0; i < rows_.size(); ++i)
    if (!visited_[i] && rows_[i].alias1 == a1 && rows_[i].alias2 == a2) return visitRow(i);
}

void JoinTreeWalk::run() {
  // Both orders are read before the cursor is emptied below. From then on the walk uses only rows_
  // and the positions.
  const std::vector<size_t> byLevel = inOrder("joinalias1");
  bySibling_ = inOrder("alias1sib");
  if (!byLevel.empty()) {
    const int top = rows_[byLevel.front()].level;
    for (size_t i : byLevel) {
      // The rows come sorted by level, so the first one on another level ends the starting points.
      if (rows_[i].level != top) break;
      oj_BuildJoins(*this, rows_[i].alias1, rows_[i].alias2, rows_[i].level);
    }
  }
  // The joins the walk did not reach keep a place after the others.
  for (size_t i : byLevel)
    if (!visited_[i]) {
      visited_[i] = true;
      walked_.push_back(i);
    }

  const int treelevel = joins_.field("treelevel");
  // These two fields are not copied back. The descriptions therefore have to be computed again
  // after the walk, which setup_grid asks for through lChanged.
  const std::vector<int> skip = {joins_.field("joindesc"), joins_.field("g_img")};
  joins_.zap();
  int c = 0;
  for (size_t i : walked_) {
    std::vector<Value> fields = rows_[i].fields;
    // Numbers follow the walk, whatever the row held before: the third row written gets treelevel
    // 3.
    fields[static_cast<size_t>(treelevel)] = Value::number(++c);
    appendRow(joins_, fields, skip);
  }
  defineJoinTags(joins_, true);
  rt::setOrder(joins_, "treelevel");
  joins_.goTop();
}

// ---- the dialog

JoinOptionsLogic::JoinOptionsLogic(Value caller) : caller_(std::move(caller)) {}

// The cursor is looked up by alias at each call, so no reference to the work area is held in the
// object.
rt::WorkArea& JoinOptionsLogic::joins() const {
  return rt::session().byAlias(query::kJoinLinesAlias);
}

void JoinOptionsLogic::declareWorkingValues() {
  RequestValues v;
  declare("oj_title", Value::text("Include these items in Request " + trimmed(v.value("rq_name")) + " - " +
                                  trimmed(v.value("rq_desc"))));
  declare("btnOkCan", Value::text(""));
  declare("edtJoinDesc", Value::text(""));
  declare("lljoinchg", Value::logical(v.flag("rq_modjoin")));
  // Starts equal to lljoinchg but is not changed by later edits here, so it still tells how the
  // request stood on opening.
  declare("wasmodjoin", Value::logical(v.flag("rq_modjoin")));
  declare("lladvsql", Value::logical(v.flag("rq_advsql")));
  declare("llforcepl", Value::logical(v.flag("rq_forcepl")));
  declare("lnJnStyle", Value::number(v.number("rq_jnstyle")));
  declare("lljoinreset", Value::logical(false));
}

void JoinOptionsLogic::fillNames(rt::WorkArea& joins) {
  KeepOrderAndRecord keep(joins);
  for (joins.goTop(); !joins.eof(); joins.skip())
    for (const char* side : {"1", "2"}) {
      const Value alias = joins.get(std::string("alias") + side);
      for (const char* what : {"long", "desc"}) {
        // Builds alias1long, alias1desc, alias2long and alias2desc in turn. A name that is already
        // filled in is kept.
        const std::string field = std::string("alias") + side + what;
        if (trimmed(joins.get(field)).empty()) joins.replace(field, Value::text(trimmed(alias)));
      }
    }
}

void JoinOptionsLogic::Init() {
  if (flag("rq_modjoin"))
    applyStoredSettings();
  else
    setup_grid();
  // The stored settings path does not set this itself, and its new flags make the old descriptions
  // stale. setup_controls then leads to refreshsummary, which describes the rows and clears it.
  lChanged = true;
  setup_controls();
}

void JoinOptionsLogic::applyStoredSettings() {
  rt::WorkArea& j = joins();
  rt::setOrder(j, "join");
  RequestValues v;
  // Lists of unequal length were not written together: the builder's defaults stand.
  if (v.length("join_a1oj") != v.length("join_a1")) {
    j.goTop();
    return;
  }
  const size_t count =
      std::min(static_cast<size_t>(std::max(0.0, v.number("join_count"))), v.length("join_a1"));
  auto upperText = [&](const char* array, size_t i) {
    return rt::chars::upper(trimmed(v.element(array, i)));
  };
  for (size_t i = 1; i <= count; ++i) {
    const std::string a1 = upperText("join_a1", i), a2 = upperText("join_a2", i);
    // Finds the row by its pair of aliases, ignoring case. The pair is directional: a stored A-B
    // does not match a row B-A. An entry without a match is passed over, and the break leaves
    // further rows with the same pair unchanged.
    for (j.goTop(); !j.eof(); j.skip()) {
      if (rt::chars::upper(trimmed(j.get("alias1"))) != a1 ||
          rt::chars::upper(trimmed(j.get("alias2"))) != a2)
        continue;
      // An element of the wrong type leaves its field as the builder wrote it.
      auto put = [&](const char* field, const char* array, bool (*is)(const Value&)) {
        const Value e = v.element(array, i);
        if (is(e)) j.replace(field, e);
      };
      put("leftjoin", "join_a1oj", isLogical);
      put("rightjoin", "join_a2oj", isLogical);
      put("joinlevel", "join_level", isNumber);
      put("treelevel", "join_tlevel", isNumber);
      put("joinconcat", "join_concat", isText);
      put("joinoprnd", "join_opernd", isText);
      put("siblingord", "join_sibord", isNumber);
      break;
    }
  }
  j.goTop();
}

void JoinOptionsLogic::setup_grid() {
  JoinTreeWalk(joins()).run();
  lChanged = true;  // the rows were written anew without their descriptions
}

void JoinOptionsLogic::setup_controls() {
  // Both buttons follow the private variables, so these must hold their new values before this is
  // called, as in restorejoindefault.
  resetEnabled_ = flag("lljoinchg");
  if (query::nativeDialect() || query::dialectHas("SQL SERVER") || query::dialectHas("ACCESS"))
    viewTreeEnabled_ = flag("lladvsql");
  else
    viewTreeEnabled_ = true;  // ORACLE, SYBASE ASE and the others
  joins().goTop();
  reset_joindescription();
}

void JoinOptionsLogic::reset_joindescription() {
  rt::WorkArea& j = joins();
  if (j.eof()) {
    // With no rows, nrec 0 marks that nothing is described; setFlags and describe use record
    // numbers from 1 and so do nothing.
    nrec = 0;
    picture_ = {};
    names().assign("edtJoinDesc", Value::text(""));
    refreshsummary();
    return;
  }
  nrec = j.recno();
  const bool left = j.get("leftjoin").asLogical(), right = j.get("rightjoin").asLogical();
  picture_ = {trimmed(j.get("alias1long")), trimmed(j.get("alias2long")), JoinKind::of(left, right)};
  describeRow(j);
  // Read back after describeRow has written it, so the explanation and the list show the same
  // text.
  names().assign("edtJoinDesc", j.get("joindesc"));
  refreshsummary();
}

void JoinOptionsLogic::refreshsummary() {
  // The window calls this on each redraw, so the flag saves a pass over the cursor when nothing
  // has changed.
  if (!lChanged) return;
  rt::WorkArea& j = joins();
  {
    KeepOrderAndRecord keep(j);
    for (j.goTop(); !j.eof(); j.skip()) describeRow(j);
  }
  lChanged = false;
}

void JoinOptionsLogic::describe(uint32_t recno) {
  rt::WorkArea& j = joins();
  if (recno < 1 || recno > j.table().recordCount()) return;
  j.goTo(recno);
  reset_joindescription();
}

void JoinOptionsLogic::setFlags(bool left, bool right) {
  rt::WorkArea& j = joins();
  // Refuses when no row is described or when its record is gone. The goTo then matters because the
  // cursor may have moved since the row was described.
  if (nrec < 1 || nrec > j.table().recordCount()) return;
  j.goTo(nrec);
  j.replace("leftjoin", Value::logical(left));
  j.replace("rightjoin", Value::logical(right));
  // The row keeps its right side only. Ticking the first table's box on a RIGHT row shows the
  // message and leaves the row at RIGHT; ticking the second table's box on a LEFT row turns it
  // into RIGHT.
  if (left && right && fullJoinRefused()) {
    shell::msgsvc(Value::text(kFullNotSupported));
    j.replace("leftjoin", Value::logical(false));
  }
  lChanged = true;
  reset_joindescription();
  // A change made by hand cancels the restored state: lljoinreset goes off, lljoinchg goes on and
  // Restore Defaults becomes available.
  names().assign("lljoinreset", Value::logical(false));
  names().assign("lljoinchg", Value::logical(true));
  resetEnabled_ = true;
}

void JoinOptionsLogic::leftjoinclick(bool on) {
  rt::WorkArea& j = joins();
  if (nrec >= 1 && nrec <= j.table().recordCount()) j.goTo(nrec);
  // A box carries only one flag, so the other is read from the described row first; setFlags
  // writes both. On an empty cursor the other flag counts as false.
  setFlags(on, !j.eof() && j.get("rightjoin").asLogical());
}

void JoinOptionsLogic::rightjoinclick(bool on) {
  rt::WorkArea& j = joins();
  if (nrec >= 1 && nrec <= j.table().recordCount()) j.goTo(nrec);
  setFlags(!j.eof() && j.get("leftjoin").asLogical(), on);
}

void JoinOptionsLogic::pictureChanged(std::string_view kind) {
  const auto [left, right] = JoinKind::flags(kind);
  setFlags(left, right);
}

bool JoinOptionsLogic::restorejoindefault() {
  rt::WorkArea& j = joins();
  // Rows, order, record and selected work area are noted before the zap, since the builders fill
  // the same cursor and may change the selection.
  const std::vector<std::vector<Value>> before = snapshot(j);
  const std::string order = j.order().name();
  const uint32_t recno = j.recno();
  rt::Session& s = rt::session();
  const int selected = s.selected();
  std::string built;
  j.zap();
  {
    query::FromListScope scope;
    query::vxbldflt();
    const int n = query::vxbuildf();
    // A join needs at least two tables, so with fewer `built` stays empty and the old rows return.
    if (n > 1) built = query::vxbuildj(true, n, false);
  }
  s.select(selected);
  if (built.empty()) {
    // No complete join: the rows go back as they were.
    j.zap();
    for (const std::vector<Value>& row : before) appendRow(j, row);
    rt::setOrder(j, order);
    if (recno >= 1 && recno <= j.table().recordCount()) j.goTo(recno);
    return false;
  }
  // Names are filled in before the walk, because the descriptions made afterwards are built from
  // them.
  fillNames(j);
  setup_grid();
  j.goTop();
  reset_joindescription();
  names().assign("lnJnStyle", Value::number(number("pf_jnstyle")));
  names().assign("lladvsql", Value::logical(flag("pf_advsql")));
  names().assign("llforcepl", Value::logical(flag("pf_forcepl")));
  names().assign("lljoinreset", Value::logical(true));
  names().assign("lljoinchg", Value::logical(false));
  // Called after the assignments because it reads them: lljoinchg is now false, so Restore
  // Defaults is disabled.
  setup_controls();
  return true;
}

void JoinOptionsLogic::ok() {
  // The answer is set before Update_Request, so it is already in place while the request is
  // written.
  names().assign("btnOkCan", Value::text("OK"));
  Update_Request();
  if (flag("rq_reqmgr")) reqmgr::rq_menubtn(1);
}

void JoinOptionsLogic::cancel() {
  names().assign("btnOkCan", Value::text("CANCEL"));
  Cancel_Updates();
  if (flag("rq_reqmgr")) reqmgr::rq_menubtn(1);
}

std::vector<JoinListRow> JoinOptionsLogic::rows() const {
  std::vector<JoinListRow> out;
  rt::WorkArea& j = joins();
  // Leaves the cursor where it was, so the described row stays current while the window redraws.
  KeepOrderAndRecord keep(j);
  for (j.goTop(); !j.eof(); j.skip())
    out.push_back({j.recno(), j.get("leftjoin").asLogical(), j.get("rightjoin").asLogical(),
                   trimmed(j.get("alias1long")), trimmed(j.get("alias2long")), j.get("joindesc").asString()});
  return out;
}

std::string JoinOptionsLogic::caption() const {
  return text("oj_title");
}
std::string JoinOptionsLogic::explanation() const {
  return text("edtJoinDesc");
}

// With a main window at 0,0 of 1000 by 800 and a button at 900,100 that is 20 high, a form of 400
// by 300 wants 900,120. Its right edge would pass 990, so it moves to 590,120. A form larger than
// the main window starts at that window's top left corner, because the last step favours the left
// and top edges.
std::pair<int, int> JoinOptionsLogic::reposition(const Rect& button, const Rect& main, int formWidth,
                                                 int formHeight) {
  int left = button.left, top = button.top + button.height;
  const int right = main.left + main.width - 10, bottom = main.top + main.height - 25;
  if (left + formWidth > right) left = right - formWidth;
  if (top + formHeight > bottom) top = bottom - formHeight;
  return {std::max(left, main.left), std::max(top, main.top)};
}

}  // namespace editor
