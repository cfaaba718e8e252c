/*
 * Turns an XML table of script functions and the batch's earlier requests into a flat list of
 * keyed nodes, then shows them as a tree. scriptNodes puts a parent ahead of its children, and the
 * form relies on that order to hang the items in one pass. Each tree item carries its node's key,
 * which Insert appends to the script text through insertKey. The earlier requests are found
 * through the named value poBatchRequests when the form is built, so a later change to it does not
 * reach an open form.
 */
#include "exchange/batchscript.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/xml/cursorxml.h"
#include "ui/basecontrols.h"
#include "ui/newobj.h"

namespace exchange {

namespace {

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

// A column the table lacks and a value that is not text both read as empty, so callers need no
// test of their own.
std::string columnText(const rt::ResultSet& rs, const std::vector<rt::Value>& row, std::string_view name) {
  const int i = rs.columnIndex(name);
  return i < 0 || !row[static_cast<size_t>(i)].isText() ? std::string() : row[static_cast<size_t>(i)].asString();
}

rt::Value property(const rt::ObjectRef& o, std::string_view name) {
  rt::Value v;
  if (o) o->getProperty(name, v);
  return v;
}

// The objects a collection holds, by its Count and Items(i).
std::vector<rt::ObjectRef> members(const rt::ObjectRef& collection) {
  std::vector<rt::ObjectRef> out;
  const int count = static_cast<int>(property(collection, "Count").asNumber());
  for (int i = 1; i <= count; ++i) {
    rt::Value item;
    if (collection->callMethod("Items", {rt::Value::number(i)}, item) && item.type() == rt::Type::Object && item.asObject())
      out.push_back(item.asObject());
  }
  return out;
}

// Adds nothing unless poBatchRequests holds an object. The All and Any nodes need only that; the
// PreviousRequest branch also needs the collection to return an object under that name, and is
// left out otherwise.
void priorStepNodes(std::vector<ScriptNode>& nodes) {
  const rt::Variable* v = rt::current().names().find("poBatchRequests");
  if (!v || v->isArray() || v->value.type() != rt::Type::Object || !v->value.asObject()) return;
  const rt::ObjectRef& requests = v->value.asObject();
  nodes.push_back({"AllPreviousRequests", "All Previous Requests", ""});
  nodes.push_back({"AllPreviousRequests.Success", "Was Successful", "AllPreviousRequests"});
  nodes.push_back({"AnyPreviousRequest", "Any Previous Request", ""});
  nodes.push_back({"AnyPreviousRequest.Failure", "Was Not Successful", "AnyPreviousRequest"});
  rt::Value previous;
  if (!requests->callMethod("Items", {rt::Value::text("PreviousRequest")}, previous) ||
      previous.type() != rt::Type::Object || !previous.asObject())
    return;
  nodes.push_back({"PreviousRequest", "Previous Request", ""});
  for (auto [key, text] : {std::pair{"Success", "Was Successful"}, std::pair{"Failure", "Was Not Successful"},
                           std::pair{"Results", "Had results"}, std::pair{"NoResults", "Had no results"}})
    nodes.push_back({std::string("PreviousRequest.") + key, text, "PreviousRequest"});
  // Below the four fixed conditions comes one node per member of the previous request, so a member
  // named Sales gets the key PreviousRequest.Sales.
  for (const rt::ObjectRef& o : members(previous.asObject())) {
    const std::string name = trimmed(property(o, "Name").asString());
    nodes.push_back({"PreviousRequest." + name, name, "PreviousRequest"});
  }
}

}  // namespace

std::vector<ScriptNode> scriptNodes(const std::optional<std::string>& functions) {
  std::vector<ScriptNode> nodes;
  // Without file text the placeholder is the whole list: the return comes before the prior-step
  // nodes are added.
  if (!functions) {
    nodes.push_back({"None", "No Functions Available", ""});
    return nodes;
  }
  const rt::ResultSet lang = rt::xmlToCursor(*functions);
  // The set drops repeats and sorts, so categories appear in sorted order rather than file order.
  // Rows with a blank category never reach the tree.
  std::set<std::string> categories;
  for (const auto& row : lang.rows)
    if (std::string c = trimmed(columnText(lang, row, "ccategory")); !c.empty()) categories.insert(c);
  for (const std::string& category : categories) {
    nodes.push_back({category, category, ""});
    std::string group = "XX";
    for (const auto& row : lang.rows) {
      if (trimmed(columnText(lang, row, "ccategory")) != category) continue;
      const std::string g = trimmed(columnText(lang, row, "cgroup"));
      const std::string f = trimmed(columnText(lang, row, "cfunction"));
      // Keys carry the category in front, so a group or function under two categories is two nodes.
      const std::string groupKey = category + "." + g, functionKey = groupKey + "." + f;
      // A group node is added when the group differs from that of the category's row before, so
      // the rows of a group are expected side by side: groups A, A, B give two nodes.
      if (g != group) {
        nodes.push_back({groupKey, g, category});
        group = g;
      }
      nodes.push_back({functionKey, f, groupKey});
      const std::string options = columnText(lang, row, "coptions");
      size_t at = 0;
      // Options are split at either line-end character. For "ON\r\nOFF" the pieces are ON, an
      // empty one between the two characters, and OFF; the test for empty drops the middle one.
      while (at < options.size()) {
        size_t end = options.find_first_of("\r\n", at);
        if (end == std::string::npos) end = options.size();
        const std::string option = trimmed(std::string_view(options).substr(at, end - at));
        if (!option.empty()) nodes.push_back({functionKey + "." + option, option, functionKey});
        at = end + 1;
      }
    }
  }
  priorStepNodes(nodes);
  return nodes;
}

// The key goes at the end, wherever the cursor stands. Inserting PreviousRequest.Success after
// AnyPreviousRequest.Failure gives "AnyPreviousRequest.Failure AND PreviousRequest.Success", while
// an empty script becomes the key alone.
std::string insertKey(std::string_view script, std::string_view key) {
  std::string out(script);
  if (!out.empty()) out += " AND ";
  out += key;
  return out;
}

batchscript::batchscript(QWidget* parent) : ui::vxform(parent) {
  setObjectName("batchscript");
  setCaption("Script Options");
  auto* grid = new QGridLayout(this);
  grid->addWidget(new ui::vxlabel("Select a command", this), 0, 0, 1, 3);
  // The controls are made with the form as parent, so Qt deletes them with it and the raw pointers
  // need no cleanup.
  tvwScript = new QTreeWidget(this);
  tvwScript->setHeaderHidden(true);
  QFont small = tvwScript->font();
  small.setPointSize(8);
  tvwScript->setFont(small);
  grid->addWidget(tvwScript, 1, 0, 1, 3);
  edtScript = new QPlainTextEdit(this);
  edtScript->setMaximumHeight(70);
  grid->addWidget(edtScript, 2, 0, 1, 3);
  cmdInsert = new ui::vxcmdbtn("Insert", this);
  cmdOK = new ui::vxcmdbtn("\\<OK", this);
  cmdCancel = new ui::vxcmdbtn("\\<Cancel", this);
  cmdCancel->cancel = true;
  grid->addWidget(cmdInsert, 3, 0);
  grid->addWidget(cmdOK, 3, 1);
  grid->addWidget(cmdCancel, 3, 2);
  resize(380, 420);

  std::optional<std::string> text;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path(ec), ec))
    if (rt::chars::upper(entry.path().filename().string()) == "FUNCT.LNG") {
      std::ifstream f(entry.path(), std::ios::binary);
      text = std::string(std::istreambuf_iterator<char>(f), {});
      break;
    }
  std::vector<ScriptNode> nodes;
  // The list is assigned only when scriptNodes returns, so an error leaves no partial tree. The
  // second call does not parse any XML and yields just the placeholder node.
  try {
    nodes = scriptNodes(text);
  } catch (const rt::Error&) {
    nodes = scriptNodes(std::nullopt);  // a damaged file offers nothing
  }
  std::map<std::string, QTreeWidgetItem*> byKey;
  for (const ScriptNode& n : nodes) {
    // A node whose parent key has not been met yet becomes a root item, which is why parents must
    // come first in the list.
    auto parent = byKey.find(n.parent);
    auto* item = n.parent.empty() || parent == byKey.end() ? new QTreeWidgetItem(tvwScript)
                                                          : new QTreeWidgetItem(parent->second);
    item->setText(0, QString::fromStdString(n.text));
    // The visible text is only the last part of the path, so the full key is kept in the item's
    // user data for Insert to read back.
    item->setData(0, Qt::UserRole, QString::fromStdString(n.key));
    byKey.emplace(n.key, item);  // a key met again keeps its first node as the parent of what follows
  }
  connect(cmdInsert, &QPushButton::clicked, this, [this] {
    QTreeWidgetItem* chosen = tvwScript->currentItem();
    // Nothing is inserted until a node is current. Any node will do, a category or group as well
    // as a function. Setting the whole text also clears the editor's undo history.
    if (!chosen) return;
    edtScript->setPlainText(QString::fromStdString(
        insertKey(edtScript->toPlainText().toStdString(), chosen->data(0, Qt::UserRole).toString().toStdString())));
  });
  // Both buttons only end the dialog with its result; the script stays in edtScript, where the
  // caller can read it.
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {
// Nothing in the program opens it: a site's configuration program or a plug-in makes it by its class name.
const ui::QtClassRegistrar scriptOptions{"batchscript", "", [](shell::ObjectArgs&) -> QObject* { return new batchscript; }};
}  // namespace

}  // namespace exchange
