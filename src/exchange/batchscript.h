#pragma once
// batchscript, "Script Options": a picker of script functions (from the file FUNCT.LNG in the working
// folder) and of prior-step conditions, whose Insert adds the chosen node's key to a script text. The
// nodes are built here without a screen; the form shows them. A function's key is
// "category.group.function" (an option's adds ".option"). Made by its class name "batchscript".

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/vxform.h"

class QTreeWidget;
class QPlainTextEdit;

namespace ui {
class vxcmdbtn;
}

namespace exchange {

struct ScriptNode {
  std::string key, text, parent;  // parent: empty for a root node
};

// The nodes for the text of FUNCT.LNG (nothing: the file is missing), then the prior-step nodes when the
// named value poBatchRequests holds a collection. Error 2034 for a file that is not well-formed XML.
std::vector<ScriptNode> scriptNodes(const std::optional<std::string>& functions);

// The script text after Insert with a node's key.
std::string insertKey(std::string_view script, std::string_view key);

class batchscript : public ui::vxform {
  Q_OBJECT
 public:
  explicit batchscript(QWidget* parent = nullptr);
  QTreeWidget* tvwScript;
  QPlainTextEdit* edtScript;
  ui::vxcmdbtn* cmdInsert;
  ui::vxcmdbtn* cmdOK;
  ui::vxcmdbtn* cmdCancel;
};

}  // namespace exchange
