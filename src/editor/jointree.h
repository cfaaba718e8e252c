#pragma once
// What the Request Join Tree window (jointreewindow.h) shows, Qt-free: the tables of a request's joins as
// a tree under the root "Join Tree". The tables that no join leads to stand at the top in the order of their
// aliases; under each table the tables its joins lead to, which the tree orders by their texts. A pair of
// parent and child is shown once however many joins carry it, so a table reached from two parents shows
// under both and a ring of joins ends; a ring at the top leaves only the root. Node keys are the trimmed
// alias, "|" and a running number, so that they never repeat.
//
// Also the rules of the older join editor's tree, which nothing in the program opens any more.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

struct JoinTreeNode {
  std::string parentKey;  // empty for the root
  std::string key, text;
  int image = 2, selectedImage = 3;  // 1 the root's picture, 2 a table, 3 the selected table
  bool sorted = true;                // the node's children are ordered by their texts
};

// The columns of one row of the join lines that the tree reads.
struct JoinTreeRow {
  std::string alias1, alias2, alias1desc, alias2desc;
};

class JoinTreeBuilder {
 public:
  static constexpr const char* kCaption = "Request Join Tree";
  static constexpr const char* kRootKey = "MAINROOT";
  static constexpr const char* kRootText = "Join Tree";
  // The node pictures in the order they enter the image list.
  static const std::vector<std::string>& images();

  using ViewFilter = std::function<bool(const JoinTreeRow&)>;

  explicit JoinTreeBuilder(std::vector<JoinTreeRow> rows) : rows_(std::move(rows)) {}
  // The rows of the current table; its order and record are put back.
  static std::vector<JoinTreeRow> currentTable();

  // The root and every node below it, each after its parent.
  std::vector<JoinTreeNode> show_tree() const;
  // Adds one level: the top level when `parentAlias` is empty, else the tables the joins of `parentAlias`
  // lead to; each node's own level follows at once. `shown` (parent alias + "|" + alias) and `counter`
  // are shared by all levels of one tree.
  void showchildren(std::vector<JoinTreeNode>& tree, const ViewFilter& filter, const std::string& parentAlias,
                    const std::string& parentKey, std::vector<std::string>& shown, int& counter) const;

 private:
  std::vector<JoinTreeRow> rows_;
};

// The older node builder over VXCJOINS: with `root` set it adds the first alias under "MAINROOT" and
// clears `root`, then the second alias under the first; the rows whose first alias is the second alias
// follow in alias1sib order, the same way. Keys are the trimmed aliases; a key the tree has already is not
// added again, which also ends a ring.
void fnBldJoins(std::vector<JoinTreeNode>& tree, std::string_view alias1, std::string_view alias2, int indent,
                bool& root);

// The older join editor's tree: what a click on a node enables and which join it names.
struct JoinEditNode {
  bool isRoot = false;     // the node "Join Tree"
  bool underRoot = false;  // directly under "Join Tree"
  bool hasPrevious = false, hasNext = false, hasChildren = false;
  std::string key, parentKey, firstChildKey;
};
struct JoinEditState {
  bool up = false, down = false, remove = false;
  std::string alias1, alias2;  // the join the node stands for; empty for the root
};
// `found` answers whether the current table has a row joining the two aliases.
JoinEditState tvwJoinTreeClick(const JoinEditNode& node,
                               const std::function<bool(const std::string&, const std::string&)>& found);

}  // namespace editor
