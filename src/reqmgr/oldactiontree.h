#pragma once
// The older request manager window's action panes without their widgets: which pane a name or a choice
// of the pane list means, the nodes of each pane's action tree, what showing a pane puts on the screen,
// who may use which pane, what a click or a drop on a node does to the pane buttons, and the Save...,
// Export and Import steps around the exchange objects. The window (oldactionpanes.cpp) shows what these
// decide; the folders, the working batch and the export and import lists are the live window's
// (actionarea.h, batchlist.h, exportlist.h, importlist.h), so both windows list the same files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace reqmgr {
struct CommandInput;
class WindowProperties;
}  // namespace reqmgr

namespace reqmgr::windows {

enum class Pane { None, Batch, Export, Import };

// "BATCH", "EXPORT", "IMPORT" in any letter case; anything else ("NONE", empty) is None.
Pane paneOf(std::string_view name);
// The pane list's items in their order, untranslated: "Batch", "Import", "Export".
const std::vector<std::string>& paneChoices();
// The pane of an item of the pane list (its untranslated text); None for any other.
Pane paneOfChoice(std::string_view item);
// The View menu tool that is ticked while the pane is shown: "BatchBuilder", "ViewExportList",
// "ViewImportList"; empty for None.
const char* paneTool(Pane pane);

// One node of an action tree; the images are keys of the window's tree image list (empty: none).
struct PaneNode {
  std::string key, text, parent;  // parent empty: a group at the top
  std::string image, selectedImage;
};
// The folder a pane's file nodes list: the batch folder, the saved exports or the imported files.
std::string paneFolder(Pane pane);
// The pane's groups and, for each file of its folder in the folder's order, a file node; a folder that
// does not exist gives its group without file nodes.
std::vector<PaneNode> paneNodes(Pane pane);

// What showing a pane puts on the screen besides the nodes.
struct PaneLook {
  std::string choice;       // the pane list's item shown (untranslated)
  std::string label;        // the caption over the list (untranslated)
  std::string selectedKey;  // the node selected; empty: none
  std::optional<std::string> previousNode;  // PreviousNode's new value; nothing: unchanged
  std::vector<std::string> buttons;         // the pane buttons shown besides "X"
  bool importDisabled = false;              // "Import" starts disabled
};
PaneLook paneLook(Pane pane);

// Who may use a pane: below full access the import pane needs the right to import, the export pane the
// right to export (each with the user's override of the preference set), the batch pane the preference
// set's batch builder. The command bar shows the pane tools by the same rule.
bool paneAllowed(Pane pane, const CommandInput& in);
// Why a pane is refused.
std::string paneRefusal(Pane pane);

// The kinds of nodes. Group keys are matched whole before the file prefixes, so "_Imported" is the
// group and not a file of the import folder.
enum class NodeKind { Group, NewBatch, BatchFile, NewExport, ExportFile, NewImport, ImportFile };
NodeKind nodeKind(std::string_view key);
// The file name in a file node's key ("_b", "_E", "_I" + the name); empty for other nodes.
std::string nodeFile(std::string_view key);
// The file a file node stands for; empty for other nodes.
std::string nodePath(std::string_view key);

// The four pane buttons as the panes see them; the pane shown is known from which button is visible.
struct PaneButtons {
  struct Button {
    bool visible = false, enabled = true;
  };
  Button exportButton, importButton, saveButton, runButton;
  // Export, Import and Run... tested in this order.
  Pane shown() const;
};

// What a click on a node does to the buttons (the data steps are the window's); `previousNode` is the
// node clicked before it.
void clickButtons(NodeKind kind, std::string_view previousNode, PaneButtons& buttons);

// A drop of the request list's selection.
enum class Drop { AddToExport, AddToBatch, Unknown, Refused };
// On a node of the action tree, by its key (leading characters compared, letter case counting).
Drop treeDrop(std::string_view key);
// On the list, by the pane shown.
Drop listDrop(Pane pane);
// Only a drag that began in the request list carries requests.
bool dropFromRequests(std::string_view dragSource);
// What a drop that adds requests does to the buttons.
void dropButtons(Drop drop, PaneButtons& buttons);

// One row of the pane's list: the name and description, and for a batch step its record in the
// working batch (0 in the other panes).
struct PaneRow {
  uint32_t step = 0;
  std::string name, description;
};
// The working batch's steps in stored order; the export list; the loaded import rows.
std::vector<PaneRow> paneRows(Pane pane);
// Removes a row as "Remove" and Del do: in the batch pane that step only, in the others every row of the
// list with the row's name.
void removeRow(Pane pane, const PaneRow& row);

// "New Batch" empties the working batch unless it was the node clicked before.
bool newBatchEmpties(std::string_view previousNode);
// A click on a batch file node: unless it is the batch shown already (letter case counting), the
// working batch takes the file's steps (none when the file is gone) and the batch name the file name.
void openBatchNode(WindowProperties& props, std::string_view key);

// Save...: the save dialog "Save Batch to:" in the batch folder, proposing the batch's name unless it is
// "Untitled"; a path holding "UNTITLED" is refused with "Can't call it Untitled"; an existing file is
// replaced only when the user answers "Overwrite Batch File" with yes. The steps are numbered in the
// list's order first. The path written, or nothing.
std::optional<std::string> saveBatchAs(const std::string& batchName, const std::vector<uint32_t>& listOrder);

// The Export button: the export dialog opens with definitions and folder names chosen and no mail; on a
// chosen file the exporter's three include switches follow the definitions choice and its folder switch
// the folder choice; the file is written, mailed when asked and copied into the saved exports. The path
// written, or empty.
std::string exportPane(const rt::ObjectRef& exporter);

}  // namespace reqmgr::windows
