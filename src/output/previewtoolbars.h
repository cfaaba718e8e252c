#pragma once
// The logic of the two toolbars above report previews. Qt-free; the toolbar widgets
// (previewtoolbarwidgets.h) show what these classes hold and pass their clicks here.
//
// vxtlbar ("Output Options"): a Send To list with Send, and Close, Browse Data, Edit Request, Edit
// Layout, Show SQL and Help; on a cross-tab, Previous and Next between its stripes and which is shown. Its buttons set the output loop's opb_ choice and close the host form where
// the loop must act; Send carries out a print or an export at once while the preview stays open.
//
// dynamicfiltertoolbar ("Dynamic Filters"): up to three value lists, one per dynamic filter line of the
// request; a choice asks the drill-down viewer for a page of the rows with the chosen values. The
// condition is a list of (field, typed value) pairs, never a text that is evaluated.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/drilldown.h"
#include "runtime/value/value.h"

namespace output {

// The Send To entries: "Print" and the non-blank texts of pg_outopts when it holds any (a site's list),
// else the default list, which begins with "Printer".
std::vector<std::string> sendToEntries();
// The site's list alone: "Print" (unless an entry begins with it) and the non-blank texts of pg_outopts;
// empty when pg_outopts is no array or holds only blanks (the program's default, one empty element).
std::vector<std::string> siteSendToEntries();

// Where the viewer's own toolbar stands, for the user settings kept when the preview closes.
struct ViewerToolbarPlace {
  bool docked = true;
  int top = 0, left = 0;
};

class OutputToolbar {
 public:
  // The set-up: the entries, the captions and what is shown by the user's rights and settings.
  OutputToolbar();

  // What the host gives: closing the host form with the toolbar, closing the report engine's preview
  // window ("Report Designer"), and the viewer's toolbar place when the host holds the drill-down viewer.
  std::function<void()> closeHost, closePreviewWindow;
  std::function<std::optional<ViewerToolbarPlace>()> viewerToolbar;

  std::vector<std::string> entries;
  int selected = 0;  // the chosen entry, from 0; the first always prints
  std::string closeCaption = "Close";
  bool closeVisible = false, closeWide = false, editRequestVisible = true, browseVisible = false,
       editLayoutVisible = true, editLayoutEnabled = true, showSqlVisible = true;

  // A cross-tab's preview shows one stripe of its columns at a time: which one of how many (lnstrip,
  // lnstripcnt of the output loop), and Next / Previous step to the neighbouring stripe through the loop.
  int stripe = 0, stripeCount = 0;
  bool stripesVisible() const { return stripeCount > 0; }
  std::string stripeCaption() const;
  void nextStripe();
  void previousStripe();

  void send();
  void close();
  void browseData();
  void editRequest();
  void editLayout();
  void showSql();
  void help();

 private:
  void leaving();
  void closeTheHost();
};

// The request information toolbar ("Request Info"): the current request's name and description on one
// line and the last query's record count on the next, with the request's notes as the tooltip. Read from
// the current request values rq_name, rq_desc, rq_notes and sql_tallytxt; a missing one reads as empty,
// and with none of the first three there is no text.
struct RequestInfo {
  std::string text, tip;
};
RequestInfo requestInfo();

// Prints the output with the print-command list gaprtcmd and the print settings gapsettings of the run's
// output stage, through the run's print stage.
void printOutput();

class DynamicFilters {
 public:
  // The set-up over the selected result: messages say what could not be filled.
  DynamicFilters();

  struct Slot {
    std::string cfield, ctype;  // the field expression and the field type letter
    std::string label;
    std::vector<std::string> list;  // "All", then the values as text
    std::vector<rt::Value> values;  // the values of list[1..]
    int chosen = 0;                 // 0: "All"
  };
  std::vector<Slot> filters;  // the filled filters, at most three
  bool visible() const { return !filters.empty(); }

  // The pairs and the title of the current choices; empty when every list says "All".
  std::vector<FieldEquals> conditions() const;
  std::string title() const;
  // A choice changed: a page of the chosen rows in the viewer.
  void change(std::shared_ptr<DrillDownViewer> viewer);

 private:
  std::string alias_;
};

}  // namespace output
