/*
 * Turns rows of joined aliases into a flat list of tree nodes in which a parent stands before its
 * children. currentTable reads the rows out of the selected area, and show_tree adds the root and
 * lets showchildren descend from the tables no join leads to. fnBldJoins builds a similar list
 * straight from the join lines cursor, and tvwJoinTreeClick works out from a node's position alone
 * what may be done with it.
 */
#include "editor/jointree.h"

#include <algorithm>
#include <set>
#include <utility>

#include "editor/joinoptions.h"
#include "query/joinlines.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/session/session.h"
#include "shell/netuse.h"

namespace editor {

namespace {

std::string trimmed(const rt::Value& v) {
  return v.isText() ? std::string(rt::chars::trim(v.asString())) : std::string();
}

// "CUST" with the description "Customers" reads "Customers (CUST)"; without a description it is
// just "CUST".
std::string nodeText(std::string_view alias, std::string_view description) {
  const std::string a(rt::chars::trim(alias)), d(rt::chars::trim(description));
  return d.empty() ? a : d + " (" + a + ")";
}

}  // namespace

const std::vector<std::string>& JoinTreeBuilder::images() {
  static const std::vector<std::string> list = {"BMPS\\DATABASE.BMP", "BMPS\\VXTABLE.BMP",
                                                "BMPS\\MARKER.BMP"};
  return list;
}

std::vector<JoinTreeRow> JoinTreeBuilder::currentTable() {
  std::vector<JoinTreeRow> rows;
  rt::Session& s = rt::session();
  const int selected = s.selected();
  rt::WorkArea& area = s.current();
  if (!area.used()) return rows;
  // The loop below changes both the order and the record, so they are noted here for putting back.
  const std::string order = area.order().name();
  const uint32_t recno = area.recno();
  try {
    rt::setOrder(area, "joinalias1");
  } catch (const rt::Error&) {
    // A table without the tag is read in its own order.
  }
  // A column the table lacks reads as empty text, so a table without descriptions still gives a
  // tree.
  auto text = [&](const char* field) {
    const int i = area.table().fieldIndex(field);
    return i < 0 ? std::string() : trimmed(area.get(i));
  };
  for (area.goTop(); !area.eof(); area.skip())
    rows.push_back({text("alias1"), text("alias2"), text("alias1desc"), text("alias2desc")});
  // vxgorecn is given no area, so the selection is put back before it is called.
  s.select(selected);
  rt::setOrder(area, order);
  shell::vxgorecn(recno, "NO EOF");
  return rows;
}

std::vector<JoinTreeNode> JoinTreeBuilder::show_tree() const {
  std::vector<JoinTreeNode> tree;
  // The root is not sorted, so its children keep the alias order in which showchildren adds them.
  tree.push_back({"", kRootKey, kRootText, 1, 1, false});
  std::vector<std::string> shown;
  int counter = 0;
  showchildren(tree, {}, "", "", shown, counter);
  return tree;
}

void JoinTreeBuilder::showchildren(std::vector<JoinTreeNode>& tree, const ViewFilter& filter,
                                   const std::string& parentAlias, const std::string& parentKey,
                                   std::vector<std::string>& shown, int& counter) const {
  const bool top = parentAlias.empty();
  // An alias stands at the top if no row has it as second alias. For A to B and B to C the set is
  // B and C, which leaves A; for A to B and B to A nothing is left.
  std::set<std::string> seconds;
  if (top)
    for (const JoinTreeRow& r : rows_)
      if (!filter || filter(r)) seconds.insert(r.alias2);
  // The distinct pairs of alias and description of this level, ordered by the alias.
  std::vector<std::pair<std::string, std::string>> level;
  for (const JoinTreeRow& r : rows_) {
    if (filter && !filter(r)) continue;
    std::pair<std::string, std::string> pair;
    if (top && !seconds.count(r.alias1))
      pair = {r.alias1, r.alias1desc};
    else if (!top && r.alias1 == parentAlias)
      pair = {r.alias2, r.alias2desc};
    else
      continue;
    if (std::find(level.begin(), level.end(), pair) == level.end()) level.push_back(std::move(pair));
  }
  // Pairs sort by alias, then description. If one alias has two descriptions, the lower one is
  // shown, because the check below drops the second pair.
  std::sort(level.begin(), level.end());

  for (const auto& [alias, description] : level) {
    const std::string pair = parentAlias + "|" + alias;
    // The list covers the whole tree, which ends rings: with A to B, B to C and C to B the walk
    // stops when B|C comes up again. It also means that a table under two parents shows its own
    // children only where it was reached first.
    if (std::find(shown.begin(), shown.end(), pair) != shown.end()) continue;
    shown.push_back(pair);
    const std::string key = std::string(rt::chars::trim(alias)) + "|" + std::to_string(++counter);
    tree.push_back({top ? kRootKey : parentKey, key, nodeText(alias, description), 2, 3, true});
    showchildren(tree, filter, alias, key, shown, counter);
  }
}

void fnBldJoins(std::vector<JoinTreeNode>& tree, std::string_view alias1, std::string_view alias2, int indent,
                bool& root) {
  const std::string first(rt::chars::trim(alias1)), second(rt::chars::trim(alias2));
  auto has = [&](const std::string& key) {
    return std::any_of(tree.begin(), tree.end(), [&](const JoinTreeNode& n) { return n.key == key; });
  };
  // The caller's flag is cleared here, so the deeper calls add nothing under the root.
  if (root) {
    if (!has(first)) tree.push_back({JoinTreeBuilder::kRootKey, first, first, 2, 3, true});
    root = false;
  }
  if (has(second)) return;
  tree.push_back({first, second, second, 2, 3, true});

  // The joins that go on from the second table, in alias1sib order.
  rt::WorkArea& joins = rt::session().byAlias(query::kJoinLinesAlias);
  // The followers are collected before any recursion, because each deeper call moves the same
  // cursor. The inner block ends first, so the order and record are back by then.
  std::vector<std::pair<std::string, std::string>> next;
  {
    KeepOrderAndRecord keep(joins);
    rt::setOrder(joins, "alias1sib");
    for (joins.goTop(); !joins.eof(); joins.skip())
      if (trimmed(joins.get("alias1")) == second) next.emplace_back(second, trimmed(joins.get("alias2")));
  }
  for (const auto& [a1, a2] : next) fnBldJoins(tree, a1, a2, indent + 1, root);
}

JoinEditState tvwJoinTreeClick(const JoinEditNode& node,
                               const std::function<bool(const std::string&, const std::string&)>& found) {
  JoinEditState state;
  state.up = node.hasPrevious && !node.underRoot;
  state.down = node.hasNext && !node.underRoot;
  if (node.isRoot) return state;
  // A table directly under the root stands for the join to its first child: A with the child B
  // gives A and B, the same pair as the node B under A.
  if (node.underRoot)
    state.alias1 = node.key, state.alias2 = node.firstChildKey;
  else
    state.alias1 = node.parentKey, state.alias2 = node.key;
  // Only a join that is found keeps its aliases, and it may be removed only when the node has no
  // children. Otherwise both aliases are emptied and remove stays false.
  if (found && !state.alias2.empty() && found(state.alias1, state.alias2))
    state.remove = !node.hasChildren;
  else
    state.alias1.clear(), state.alias2.clear();
  return state;
}

}  // namespace editor
