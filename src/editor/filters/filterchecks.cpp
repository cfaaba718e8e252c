/*
 * Cleans up and checks the rows of the open filter list before the filters form may close. The
 * checks fetch the same list through FilterListValues, answer true when there is none, and share
 * its current position and group bar position. The bar splits the rows into record lines and group
 * lines, which are checked as separate bands. flt_chk_sf hands each band to flt_subfil, which
 * collects the uses per OR group and compares them through flt_OR_Bal. Positions count from 1, and
 * removing a row shifts those after it, so the loops adjust their indexes as they go.
 */
#include "editor/filters/filterchecks.h"

#include <algorithm>
#include <string>

#include "editor/dataitems.h"
#include "editor/filters/filterlistvalues.h"
#include "editor/filters/filterrows.h"
#include "runtime/expr/chars.h"
#include "shell/shipped.h"
#include "shell/values.h"

namespace editor {

namespace {

namespace chars = rt::chars;
using L = FilterListValues;

std::string trimmed(std::string_view s) { return std::string(chars::trim(s)); }

const shell::ShippedMessage kTwoItemsMessage{
    kTwoSubfileItems,
    "You can not use two different 'Use DBF again' data items of the table %C1% in one OR group of the %C2% "
    "filters."};
const shell::ShippedMessage kBalanceMessage{
    kSubfileBalance,
    "Sub-file Counts must balance on each side of an OR: the 'Use DBF again' data items of the table %C1% are "
    "used differently in the OR groups of the %C2% filters."};
const shell::ShippedMessage kUnbalancedMessage{kUnbalanced,
                                               "Unbalanced parenthesis in the %C1% filters: a parenthesis is "
                                               "left open."};
const shell::ShippedMessage kMismatchedMessage{kMismatched,
                                               "Mismatched parenthesis in the %C1% filters: a parenthesis is "
                                               "closed before it was opened."};
const shell::ShippedMessage kMovedMessage{kMovedInFront, " %C1%  moved in front of  %C2%", "OK", "INFO.BMP"};
const shell::ShippedMessage kParensMessage{
    kSubfileParens,
    "'Use DBF again' data items combined with parentheses are not supported. Remove the parentheses or the "
    "data item."};

RowKind kindAt(const fl_pop& rows, size_t p) { return rowKind(readRow(rows.text(p)).line); }

// The group bar's position in the rows (0 without one), kept in fl_grp_pos.
size_t locateBar(const fl_pop& rows) {
  size_t bar = 0;
  for (size_t p = 1; p <= rows.count() && bar == 0; ++p)
    if (kindAt(rows, p) == RowKind::GroupBar) bar = p;
  L::setGrpPos(bar);
  return bar;
}

// The current position back inside the rows after rows went.
void keepPosition(const fl_pop& rows) {
  // With no rows left the position becomes 1, not 0.
  L::setPos(std::max<size_t>(1, std::min(L::pos(), rows.count())));
}

// A count line is known by its aggregate, or by a key starting with the lb_count text. A blank
// setting is ruled out first, because any key starts with an empty string.
bool countLine(const model::FilterLine& l) {
  if (chars::upper(trimmed(l.aggregate)) == "COUNT") return true;
  const std::string word = chars::upper(trimmed(shell::textSetting("lb_count", "records in group")));
  return !word.empty() && chars::upper(trimmed(l.key)).starts_with(word);
}

// Whether a row is a condition on a multi-use item; `items` stands on the item afterwards.
bool multiUse(const ListRow& r, DataItems& items) {
  // The order of the tests matters: flag() reads the item that findName has just made current.
  return rowKind(r.line) == RowKind::Condition && !countLine(r.line) && items.findName(trimmed(r.line.key)) &&
         items.flag("rdi_subfil");
}

// Joins the values for %C1% and %C2% in that order, so "ORDERS" and "Detail" become
// "ORDERS~Detail".
std::string values(std::string_view a, std::string_view b) { return std::string(a) + "~" + std::string(b); }

// A parenthesis row with one level less.
std::string oneLevelLess(const model::FilterLine& l) {
  // Drops the last sign, so "((" becomes "(". It is called only for rows deeper than one level,
  // which leaves at least one sign.
  model::FilterLine shorter;
  const std::string opr = trimmed(l.opr);
  shorter.opr = opr.substr(0, opr.size() - 1);
  return flt_prompt(shorter, 0);
}

}  // namespace

// Removes the useless OR rows in five passes, keeping `bar` in step with removals in front of it.
// The rows OR, A, OR, OR, B, OR lose the first and last OR in passes 1 and 3 and one of the middle
// pair in pass 5, leaving A, OR, B.
bool flt_chk_or() {
  const auto list = L::rows();
  if (!list) return true;
  fl_pop& rows = *list;
  size_t bar = locateBar(rows);
  // Positions outside the rows answer false, which ends the loops below on an empty list.
  auto isOr = [&](size_t p) { return p >= 1 && p <= rows.count() && kindAt(rows, p) == RowKind::Or; };
  // 1. Leading OR lines.
  while (isOr(1)) {
    rows.remove(1);
    if (bar > 0) --bar;
  }
  // 2. OR lines right after the group bar.
  while (bar > 0 && isOr(bar + 1)) rows.remove(bar + 1);
  // 3. Trailing OR lines.
  while (isOr(rows.count())) rows.remove(rows.count());
  // 4. OR lines right before the group bar.
  while (bar > 1 && isOr(bar - 1)) {
    rows.remove(bar - 1);
    --bar;
  }
  // 5. The second of two OR lines in a row.
  for (size_t p = 2; p <= rows.count();) {
    // After a removal p stays put, because the next row has moved into its place; three ORs in a
    // row thus shrink to one.
    if (isOr(p) && isOr(p - 1)) {
      rows.remove(p);
      if (p < bar) --bar;
    } else {
      ++p;
    }
  }
  L::setGrpPos(bar);
  keepPosition(rows);
  return true;
}

bool flt_OR_Bal(const OrGroupUses& first, const OrGroupUses& later, std::string_view band) {
  // The shorter list is treated as having unused places at its end, so a table missing from one
  // group still shows up as a difference.
  const size_t places = std::max(first.places.size(), later.places.size());
  for (size_t k = 0; k < places; ++k) {
    const OrGroupUses::Place* a = k < first.places.size() ? &first.places[k] : nullptr;
    const OrGroupUses::Place* b = k < later.places.size() ? &later.places[k] : nullptr;
    const bool inFirst = a && !a->item.empty(), inLater = b && !b->item.empty();
    if (!inFirst && !inLater) continue;
    // Places are matched by position and compared by count: two uses in the first group against
    // one in a later group is refused.
    if (inFirst && inLater && a->uses == b->uses) continue;
    shell::showShipped(kBalanceMessage, values(b ? b->alias : a->alias, band));
    return false;
  }
  return true;
}

bool flt_subfil(size_t first, size_t last, std::string_view band) {
  const auto list = L::rows();
  // The order test comes first because the unsigned subtraction would wrap round. Fewer than three
  // rows cannot hold a condition on each side of an OR.
  if (!list || last < first || last - first + 1 < 3) return true;
  fl_pop& rows = *list;
  last = std::min(last, rows.count());
  const bool atRunTime = L::runtime();
  const std::string optional = shell::textSetting("lb_raskigtxt", "(Enter Filter Value-optional)");
  DataItems items;
  OrGroupUses firstGroup, group;
  bool sawOr = false;
  for (size_t p = first; p <= last; ++p) {
    const ListRow r = readRow(rows.text(p));
    const RowKind kind = rowKind(r.line);
    if (kind == RowKind::Or) {
      // The first OR closes the group that serves as the pattern. Each later OR compares the group
      // it closes with that pattern, and the last group, which no OR closes, is compared in the
      // return statement.
      if (!sawOr)
        firstGroup = group;
      else if (!flt_OR_Bal(firstGroup, group, band))
        return false;
      sawOr = true;
      group = {};
      continue;
    }
    if (kind != RowKind::Condition || countLine(r.line)) continue;
    // At run time, an optional line still showing its prompt text holds no value and does not
    // count as a use.
    if (atRunTime && trimmed(r.line.value) == optional) continue;
    if (!items.findName(trimmed(r.line.key))) continue;
    const std::string alias = items.text("rdi_alias1");
    if (alias.empty()) continue;
    auto place = std::find_if(group.places.begin(), group.places.end(), [&](const OrGroupUses::Place& e) {
      return chars::upper(e.alias) == chars::upper(alias);
    });
    // The table gets a place even when the item is not a multi-use one, so that places of
    // different OR groups line up by position.
    if (place == group.places.end()) place = group.places.insert(group.places.end(), {alias, "", 0});
    if (!items.flag("rdi_subfil")) continue;
    const std::string name = trimmed(r.line.key);
    if (place->item.empty()) {
      place->item = name;
    } else if (chars::upper(place->item) != chars::upper(name)) {
      shell::showShipped(kTwoItemsMessage, values(alias, band));
      L::setPos(p);
      return false;
    }
    ++place->uses;
  }
  return !sawOr || flt_OR_Bal(firstGroup, group, band);
}

bool flt_chk_sf() {
  const auto list = L::rows();
  if (!list || list->count() < 3) return true;
  const size_t bar = locateBar(*list);
  if (bar == 0) return flt_subfil(1, list->count(), "Detail");
  // With the bar at row 4 of 7, rows 1 to 3 are Detail and 5 to 7 are Group. A bar in row 1 leaves
  // no Detail band, and a bar in the last row gives a range flt_subfil passes as empty. After a
  // Detail failure the Group band is not checked, so one message is shown.
  return (bar < 2 || flt_subfil(1, bar - 1, "Detail")) && flt_subfil(bar + 1, list->count(), "Group");
}

// Works in two passes: the first only counts levels and may refuse, the second tidies rows and
// looks for multi-use items. Tidying starts only once both bands are balanced.
bool flt_chkparen() {
  const auto list = L::rows();
  if (!list) return true;
  fl_pop& rows = *list;
  const size_t bar = locateBar(rows);

  // 1. The open levels, line by line; each band must end with none open.
  long level = 0;
  bool failed = false, parens = false;
  for (size_t p = 1; p <= rows.count(); ++p) {
    const ListRow r = readRow(rows.text(p));
    switch (rowKind(r.line)) {
      case RowKind::GroupBar:
        if (level != 0) {
          shell::showShipped(kUnbalancedMessage, "Detail");
          L::setPos(std::max<size_t>(1, p - 1));
          // The scan goes on after this, so a parenthesis closed too early in the group lines is
          // still reported and then takes over the current position.
          failed = true;
        }
        level = 0;
        break;
      case RowKind::Open:
        parens = true;
        level += static_cast<long>(model::parenDepth(trimmed(r.line.opr)));
        break;
      case RowKind::Close:
        parens = true;
        level -= static_cast<long>(model::parenDepth(trimmed(r.line.opr)));
        // Checked at each closing row, since the total alone is not enough: ")" followed by "("
        // adds up to zero but is mismatched.
        if (level < 0) {
          shell::showShipped(kMismatchedMessage, bar == 0 || p < bar ? "Detail" : "Group");
          L::setPos(p);
          return false;
        }
        break;
      default:
        break;
    }
  }
  if (failed) return false;
  if (level > 0) {
    shell::showShipped(kUnbalancedMessage, bar == 0 ? "Detail" : "Group");
    L::setPos(rows.count());
    return false;
  }
  // Without parentheses there is nothing to tidy, and multi-use items are allowed.
  if (!parens) return true;

  // 2. Each line against the one before it as the rows stand then.
  DataItems items;
  for (size_t p = 1; p <= rows.count();) {
    const ListRow current = readRow(rows.text(p));
    const RowKind kind = rowKind(current.line);
    if (p >= 2) {
      const ListRow previous = readRow(rows.text(p - 1));
      const RowKind before = rowKind(previous.line);
      if (kind == RowKind::Close && before == RowKind::Open) {
        // An empty pair: one level off each.
        const size_t open = p - 1;
        const bool openStays = model::parenDepth(trimmed(previous.line.opr)) > 1;
        const bool closeStays = model::parenDepth(trimmed(current.line.opr)) > 1;
        // The closing row is handled before the opening one, because removing the opening row
        // first would shift it.
        if (closeStays)
          rows.rewrite(p, oneLevelLess(current.line));
        else
          rows.remove(p);
        if (openStays)
          rows.rewrite(open, oneLevelLess(previous.line));
        else
          rows.remove(open);
        // Continues at the row that now follows. For "((" and ")", the second row goes, the first
        // becomes "(", and the check resumes after it. If both rows go, the next row is compared
        // with the one before the pair, so nested empty pairs dissolve from the inside out.
        p = std::max<size_t>(1, openStays ? open + 1 : open);
        continue;
      }
      if ((kind == RowKind::Or && before == RowKind::Open) || (kind == RowKind::Close && before == RowKind::Or)) {
        rows.move(p, p - 1);
        shell::showShipped(kMovedMessage, values(trimmed(current.line.opr), trimmed(previous.line.opr)));
        // Steps back so the moved row meets its new neighbour: in "(", "(", OR the OR climbs one
        // row at a time until it stands in front of both.
        p = std::max<size_t>(1, p - 1);
        continue;
      }
    }
    if (multiUse(current, items)) {
      shell::showShipped(kParensMessage);
      L::setPos(p);
      return false;
    }
    ++p;
  }
  // The second pass may have removed rows above the bar, so its stored position is taken afresh.
  locateBar(rows);
  keepPosition(rows);
  return true;
}

}  // namespace editor
