// The request manager window's export side of the action area: the pending export list in the action
// list, "New Export File", adding the request list's selection, and the Export button. What it decides is
// in exportlist.cpp; the export dialog comes from the exchange folder through exchangeservices.h and the
// exporter is the screen's _vxExp.

#include <QPushButton>
#include <QTreeWidget>

#include "query/mailsender.h"
#include "reqmgr/actionsides.h"
#include "reqmgr/exchangeservices.h"
#include "reqmgr/exportlist.h"
#include "reqmgr/rmxreqmgr.h"
#include "runtime/error.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "shell/values.h"

namespace reqmgr {

namespace {

rt::ObjectRef exporter() { return exchangeObject("_vxExp"); }

void tell(const std::string& text) { exchangeProblem(text); }

void populateexportlist(rmxreqmgr& w) {
  if (!pendingListOpen()) return;
  std::vector<action::ActionRow> rows;
  for (const ExportRow& r : pendingRows()) {
    action::ActionRow row;
    row.columns[0] = r.name;
    row.columns[1] = r.title;
    rows.push_back(std::move(row));
  }
  w.setActionRows(rows, 5);
  w.setButton("cmdExport", std::nullopt, !rows.empty());
}

void newexport(rmxreqmgr& w) {
  clearPending();
  w.setactionlabel("Contents of new export file");
  w.actionList()->clear();
  w.setButton("cmdExport", std::nullopt, true);
  for (const char* b : {"cmdImport", "cmdRunBatch", "cmdSaveBatch"}) w.setButton(b, std::nullopt, false);
}

void addtoexport(rmxreqmgr& w) {
  const rt::ObjectRef exp = exporter();
  if (!exp) return tell("The exporter is not available.");
  try {
    addToExport(exp, w.selectedRequests());
  } catch (const rt::Error& e) {
    tell(e.message());
  }
}

void exportrequests(rmxreqmgr& w) {
  const rt::ObjectRef exp = exporter();
  if (!exp || !exchangeServices().vxexp) return tell("The export is not available.");
  ExportServices s;
  s.dialog = exchangeServices().vxexp;
  s.mail = [](const std::string& file, const std::string& to, const std::string& note, const std::string& subject) {
    return query::vxsendemail(file, to, note, subject);
  };
  try {
    exportRequests(exp, s);
  } catch (const rt::Error& e) {
    tell(e.message());
  }
  // Whether or not a file was written: the folders again, and EXPORT mode.
  w.treeload();
  w.showactiontree("EXPORT");
}

const bool registered = [] {
  ActionSides& sides = actionSides();
  sides.populateexportlist = populateexportlist;
  sides.newexport = newexport;
  sides.addtoexport = addtoexport;
  sides.exportrequests = exportrequests;
  return true;
}();

}  // namespace

}  // namespace reqmgr
