#pragma once
// What the guide windows show, Qt-free: the explainer's text, the master-detail pictures with the help
// row's text and the time-out, the conceptual overview's labels, and the sample data's table lists that
// the diagrams draw. The diagram windows answer through shell::DemoScreen (erDone, erbutton1).

#include <string>
#include <string_view>
#include <vector>

namespace editor {

// The explainer's text: "Sorry, no help is available." for an empty one.
std::string explainerText(std::string_view text);

// The master-detail explanation, read when it opens: the caption (vx_title), the full help text of the
// help table's current row (VX_HELP, positioned by the opener), the two pictures and the time-out.
struct MasterDetailGuide {
  static constexpr const char* kHeading = "Converting to a Master Detail Layout";
  static constexpr const char* kBefore = "mstdtlb4.bmp";
  static constexpr const char* kAfter = "mstdtlaf.bmp";
  MasterDetailGuide();
  std::string caption;
  std::string help;
  int timeoutSeconds = 0;  // vx_timeout; 0 waits for the user
};

// The path of a picture of the installation's pictures folder (BMPS), found in any letter case; empty when
// there is none.
std::string guidePicture(std::string_view file);

// The conceptual overview's labels in their order, the two message texts and the preview's text put in.
std::vector<std::string> navigationMapLabels();

// One table of the sample data as its drop-down lists it: the name first, then a divider, the key field,
// a divider and the other fields (dividers among them where the table has them), "etc." last.
struct SampleTable {
  const char* member;  // the list's name: cboSalesman, ...
  std::vector<std::string> entries;
  // The entry a list shows after a choice: always its first, the table's name.
  static constexpr int kShown = 0;
};
// The divider entry of a list.
inline constexpr std::string_view kDivider = "\\-";
// SALESMAN, DEALERS, CARS and EXPENSES.
const std::vector<SampleTable>& sampleTables();

// A relationship of the diagrams: an arrow from one table to another with its caption.
struct SampleRelation {
  const char* caption;
  int from, to;  // indexes into sampleTables()
};
// The relationships of the sample-data diagram ("Sold by", "Purchased", "From", "Sold to", "Incur").
const std::vector<SampleRelation>& sampleRelations();

// A view diagram: its caption lines, the arrows it draws (the sample's and "Paid to") with those it speaks
// of in red, and its buttons besides Close and "Sample Data...".
struct ViewDiagram {
  std::string className;
  std::vector<std::string> caption;  // the view's caption lines
  bool wrapped;                      // one line wrapped to the box
  std::vector<std::string> red;      // the arrows' captions drawn red
  std::string otherCaption;          // "Expense View..." or "Inventory View..."
  std::string otherScreen;           // "Expense" or "Inventory"
};
const ViewDiagram& expenseView();
const ViewDiagram& inventoryView();
inline constexpr const char* kViewTitle = "Sample View Support: Expenses and Inventory";

}  // namespace editor
