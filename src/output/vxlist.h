#pragma once
// The logic of the results list window frmvxlist: a result cursor shown read-only, sorted by its column
// headings through a temporary index file, a jump to the first row beginning with a typed character, the
// send-to that copies the result to a file and mails it, and Re-Filter. The window (a Qt table over the
// cursor) shows what this class holds and passes its events here. Qt-free.
//
// The temporary index file qryTmpCDX lies in the temporary folder: "_" and seven unique characters, with
// one tag per sortable column. It is deleted when the list is destroyed, and the cursor gets back the
// order and the filter it had when the list opened.

#include <string>
#include <vector>

#include "runtime/session/condition.h"
#include "runtime/value/value.h"

namespace output {

// A column heading. Columns bound through the field list get a sortable heading (SortHeader), which
// sorts and marks its column when double-clicked; the others keep the grid's plain heading.
struct SortHeader {
  int SortIndex = 0;           // the column, from 1
  std::string OriginalHeader;  // the caption without sort mark
  std::string Caption;         // what the heading shows
  bool sortable = false;       // a SortHeader, not a plain heading
};

struct ListArguments {
  std::string alias;
  int columnCount = 0;    // 0: the fields of the alias
  std::string fields;     // field names separated by commas, one per column
  std::string titles;     // headings separated by commas; empty: no heading row
  std::string sorts;      // sort fields separated by commas, empty entries allowed
  std::string caption;
  std::string widths;
  bool exportFlag = false;
  bool outputGrid = false;
  // Per column: the picture its numbers are shown with (the data item's), empty: as the value comes.
  std::vector<std::string> pictures;
};

class VxList {
 public:
  explicit VxList(const ListArguments& args);
  ~VxList();
  VxList(const VxList&) = delete;
  VxList& operator=(const VxList&) = delete;

  std::string qryAlias, qryTmpCDX;
  std::vector<std::string> aSorts;  // per column: its tag, or empty
  std::string grdIndex = "ASCENDING";
  bool OutputGrid = false, inMove = false, lSized = false;
  std::string caption;
  bool headingRow = false;
  bool exportShown = false;  // the send-to controls, else "Filter..."
  std::vector<std::string> columnFields;
  std::vector<SortHeader> headers;
  std::vector<int> widths;  // 0: fitted
  std::vector<std::string> pictures;
  bool closed = false;

  // A cell's text: a text trimmed, a number through its column's picture (trimmed) when it has one, any
  // other value as the run time writes it.
  std::string cellText(size_t column, const rt::Value& v) const;

  // A double click on a heading. A SortHeader: every caption back, then sort and mark " (a)" / " (d)".
  // A plain heading: the first column's calls sortcol unless it is held down (inMove).
  void headingDoubleClick(int column);
  // A single click on a heading: a plain heading of a column after the first calls sortcol.
  void headingClick(int column);
  // Sorts by a column's tag with the same toggle, without marking its heading.
  void sortcol(int column);
  void clearheaders();
  void showexport() { exportShown = true; }
  void hideexport() { exportShown = false; }

  // A typed key: 1-9 and a-z seek the upper-cased character on the current order; the row stays when
  // nothing begins with it. Enter (also with Ctrl) and Esc close. Answers whether the key was used.
  bool keyPress(int code);
  // A double click on a row closes the window unless it shows a run's output.
  void rowDoubleClick();

  // "Run": format 1 Table, 2 Spreadsheet, 3 comma-delimited text, 4 tab-delimited text, 5 XML. Asks the
  // host for the file ("File:", the alias with the extension), writes it, and mails it when `mailTo` is
  // not empty. False when the dialog was cancelled or writing failed (the message says why).
  bool runExport(int format, const std::string& mailTo = {});

  // "Filter...": the expression dialog vxedtexp (class library vxformsext, made by name) edits the
  // condition in edt_fld; on OK it becomes the list's filter, on Cancel the filter is cleared. The
  // condition may read fields, literals and operators and call side-effect-free functions only: anything
  // else is refused with a message and the filter stays as it was. False when refused.
  bool filterlist();

  // "Re-Filter": the caller's plgoagain is set when it is declared; the window closes.
  void refilter();

  std::string recordsLabel() const;
  // Whether "Re-Filter" shows: the list exports and the request has a filter line asked at run time.
  bool refilterShown() const;
  // Edit > Find: the next row after the current one (then from the top) whose shown columns contain the
  // text, in any case; the pointer moves there. False when no row holds it.
  bool find(const std::string& text);

 private:
  void sortBy(int column, bool mark);
  int area_ = 0;
  std::string formerOrder_;
  bool formerDescending_ = false;
  rt::Condition formerFilter_;
};

// The list of a cross-tab result (the selected cursor): above 66 columns (gnxtabcol) the message "Can only
// display first 65 colu" is shown first; the caption "Data Browser for " + request word + ": " + name,
// description + " [Read Only]"; the titles the row item (fld_key[1]), "Total" when fld_totrow[1] is 1, and
// at most 65 cross-tab headings of gabrwhead; export and output grid on, no sort list.
ListArguments crossTabListArguments();

}  // namespace output
