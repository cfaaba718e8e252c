/*
 * Gathers the words, lists and table layouts that the guide windows draw, with no Qt in it. Texts
 * that depend on settings, messages or the VX_HELP row are read at the call, so a window opened
 * later shows the values of that moment. The sample tables, relationships and views are built on
 * first use and handed out by reference; they are tied together by position and caption.
 */
#include "editor/guides.h"

#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

// A message row of the program's own that answers its text with the values put in.
std::string messageWith(std::string_view key, std::string_view fallback, const std::string& word) {
  // The key and its fallback go through msgsvcverify before the text is asked for; an answer that
  // is not text becomes an empty string.
  shell::msgsvcverify(key, "TEXT", fallback);
  const rt::Value text = shell::msgsvc(rt::Value::text(std::string(key)), rt::Value::text(word));
  return text.isText() ? text.asString() : std::string();
}

std::vector<std::string> list(std::initializer_list<std::string_view> head,
                              std::initializer_list<std::string_view> rest) {
  // The divider after the head and the closing "etc." are added here, so SALESMAN's list begins
  // "SALESMAN", "\-", "Slsmnid", "\-", "Name".
  std::vector<std::string> out;
  for (std::string_view e : head) out.emplace_back(e);
  out.emplace_back(kDivider);
  for (std::string_view e : rest) out.emplace_back(e);
  out.emplace_back("etc.");
  return out;
}

}  // namespace

std::string explainerText(std::string_view text) {
  // Trimming only decides whether there is anything to show; a text with content keeps its own
  // blanks.
  return shell::text::trimAll(text).empty() ? std::string("Sorry, no help is available.") : std::string(text);
}

MasterDetailGuide::MasterDetailGuide() : caption(shell::textSetting("vx_title", "Kelvane!")) {
  rt::WorkArea* row = rt::session().find("VX_HELP");
  // The tests run left to right: with no work area, no current row or no msg_help field, help
  // stays empty and get is not reached.
  if (row && !row->eof() && row->table().fieldIndex("msg_help") >= 0) help = row->get("msg_help").asString();
  const double seconds = shell::numberSetting("vx_timeout");
  // The cast drops fractions, so 2.9 gives 2 and 0.5 gives 0, the value for no time-out.
  timeoutSeconds = seconds > 0 ? static_cast<int>(seconds) : 0;
}

std::string guidePicture(std::string_view file) {
  return shell::findFile("BMPS\\" + std::string(file)).value_or(std::string());
}

std::vector<std::string> navigationMapLabels() {
  const std::string request =
      messageWith("Request Manager", "%C1% Manager", shell::textSetting("lb_request", "Request"));
  const std::string master = messageWith("(Master List of Requests)", "(Master List of %C1%)",
                                         shell::textSetting("lb_rqsts", "Requests"));
  // vxnavmap pairs these with its places by index, so a new label needs a place at the same
  // position there.
  return {request,
          master,
          "Describe the Request",
          "Create filters to eliminate unwanted items",
          "Specify groups and sorting order",
          "Provide details about the output",
          " Press Run to create: ",
          "Reports",
          "Cross-tabs",
          "Graphs",
          "Spreadsheets",
          "DBFs/cursors",
          "ASCII",
          "Labels",
          "Mail-merge",
          "and more...",
          "Request Workbench",
          "A live design surface that shows the results you\u2019ll get when you run a request.",
          "PDFs",
          "Documents",
          "Pivot tables",
          "Identify the items to appear in each row"};
}

const std::vector<SampleTable>& sampleTables() {
  // The order is a contract: sampleRelations() and the boxes of SampleDiagram both index it, 0 for
  // SALESMAN up to 3 for EXPENSES.
  static const std::vector<SampleTable> tables = {
      {"cboSalesman",
       list({"SALESMAN"}, {"Slsmnid", "\\-", "Name", "SSN", "Payrlno", "Commiss", "CDLNo", "StartDT"})},
      {"cboDealers", list({"DEALERS"}, {"DlrID", "\\-", "DlrName", "DlrNum", "Address", "City", "State",
                                        "Zip", "Phone", "Contact"})},
      {"cboCars",
       list({"CARS"}, {"Stockno", "\\-", "PurchID", "SaleID", "SlsmnID", "\\-", "Make", "Model", "Year",
                       "Color", "VIN", "License", "PurchDT", "PurchPR", "SaleDT", "SalePR"})},
      {"cboExpenses",
       list({"EXPENSES"}, {"RONumb", "\\-", "Dlrid", "Stockno", "Exptype", "ROTotal", "PDDate", "PDCkno"})},
  };
  return tables;
}

const std::vector<SampleRelation>& sampleRelations() {
  // The names stand for positions in sampleTables(), so "Sold by" runs from 2 (CARS) to 0
  // (SALESMAN).
  enum { Salesman, Dealers, Cars, Expenses };
  static const std::vector<SampleRelation> relations = {{"Sold by", Cars, Salesman},
                                                        {"Purchased", Cars, Dealers},
                                                        {"From", Expenses, Dealers},
                                                        {"Sold to", Cars, Dealers},
                                                        {"Incur", Cars, Expenses}};
  return relations;
}

const ViewDiagram& expenseView() {
  // The red captions must equal those in routes() letter for letter, or the arrow keeps the plain
  // colour.
  static const ViewDiagram view{"vxdemov2",
                                {"EXPENSE VIEW: Break cars-dealers relationships, set a new expenses-dealers "
                                 "relationship."},
                                true,
                                {"Purchased", "Sold to", "Paid to"},
                                "\\<Inventory View...",
                                "Inventory"};
  return view;
}

const ViewDiagram& inventoryView() {
  static const ViewDiagram view{
      "vxdemov3",
      {"INVENTORY VIEW:", "Break expenses-dealers relationships,", "set cars-dealers relationships."},
      false,
      {"Purchased", "Sold to", "From", "Paid to"},
      "\\<Expense View...",
      "Expense"};
  return view;
}

}  // namespace editor
