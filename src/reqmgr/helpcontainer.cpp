/*
 * Shows local help pages in a pane and turns clicks on their links into actions. loadhelp and
 * loadrequestdetails choose or write a page and hand it to navigate, which records it in page_.
 * BeforeNavigate2 passes that path to decideLink along with the address, so the same link can have
 * another effect on another page. The free functions work from the window's side: they find a pane
 * by its object name, switch its visibility and fill it, and runTask turns a task name into a
 * window command.
 */
#include "reqmgr/helpcontainer.h"

#include <QTextBrowser>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>

#include "model/orequest.h"
#include "reqmgr/commandbars.h"
#include "reqmgr/helppages.h"
#include "reqmgr/rmxreqmgr.h"
#include "reqmgr/state.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/index/indexes.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/runlog.h"
#include "shell/text.h"
#include "shell/values.h"
#include "ui/activex.h"

namespace reqmgr {

using shell::text::trimAll;
using shell::text::upper;

namespace {

// The request table holds a row (its record pointer kept).
bool hasRequests() {
  // _VXREQS comes first; Rpt_Rqst is asked only when the former is not open.
  rt::WorkArea* requests = rt::session().find("_VXREQS");
  if (!requests) requests = rt::session().find("Rpt_Rqst");
  if (!requests) return false;
  const bool wasEof = requests->eof();
  const uint32_t at = requests->recno();
  requests->goTop();
  const bool any = !requests->eof();
  if (!wasEof) {
    requests->goTo(at);
  } else if (any) {
    // The pointer stood past the last row, so it is sent there again: to the last row, then one
    // further. An empty table needs nothing, as goTop already left it at its end.
    requests->goBottom();
    requests->skip();
  }
  return any;
}

}  // namespace

helpcontainer::helpcontainer(const char* name, QWidget* parent) : QFrame(parent) {
  setObjectName(name);
  setFrameShape(QFrame::StyledPanel);
  setFrameShadow(QFrame::Sunken);
  Browser = new QTextBrowser(this);
  Browser->setObjectName("Browser");
  Browser->setOpenLinks(false);  // every address goes through BeforeNavigate2
  Browser->setOpenExternalLinks(false);
  Browser->setFrameShape(QFrame::NoFrame);
  // Links are reached with Tab and followed with Enter.
  Browser->setTextInteractionFlags(Qt::TextBrowserInteraction);
  connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { BeforeNavigate2(url); });
  // Starts hidden; showhelp and showBlankPage decide when a pane is seen.
  hide();
  Resize();
}

// Two pixels less each way leave one on every side: a pane of 300 by 200 gives 298 by 198. The
// lower bound of 0 keeps a tiny pane from asking for a negative size.
void helpcontainer::Resize() { Browser->setGeometry(1, 1, std::max(0, width() - 2), std::max(0, height() - 2)); }

void helpcontainer::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  Resize();
}

void helpcontainer::repaintBrowser() {
  Browser->hide();
  Browser->show();
}

void helpcontainer::navigate(const std::string& path) {
  // Must follow every page change, since decideLink resolves relative links against this path and
  // allows tasks only from the program's own pages.
  page_ = path;
  Browser->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
}

bool helpcontainer::loadhelp(std::string_view tcType) {
  std::optional<std::string> page = chooseHelpPage(tcType, shell::textSetting("pf_name"), hasRequests());
  if (page) navigate(*page);
  repaintBrowser();
  return page.has_value();
}

RequestDetails currentRequestDetails() {
  RequestDetails d;
  rt::WorkArea* row = rt::session().find("Rpt_Rqst");
  // With no current row the details stay empty, which is not treated as an error.
  if (!row || row->eof()) return d;
  auto text = [&](const char* name) {
    // Caught field by field, so one that cannot be read comes out empty and the others still reach
    // the page.
    try {
      return std::string(trimAll(rt::plainText(row->get(name))));
    } catch (const rt::Error&) {
      return std::string();
    }
  };
  d.name = text("rq_name");
  d.title = text("rq_desc");
  d.type = text("rq_reqtype");
  d.sendTo = text("out_sendto");
  d.owner = text("rq_user");
  d.date = text("rq_date");
  d.notes = text("rq_notes");
  // The captions of the request object's lists, loaded from the object-model row of the same name.
  rt::WorkArea* rows = rt::session().find("_VXREQS");
  if (!rows) return d;
  // The selected area and the row are noted before the lookup below moves them.
  const int former = rt::session().selected();
  const bool wasEof = rows->eof();
  const uint32_t at = rows->recno();
  try {
    rt::session().select(rows->number());
    // The name is put in capitals for the search; without a match the three lists stay empty.
    if (rt::seek(*rows, rt::Value::text(upper(d.name)), "rq_name")) {
      auto request = std::make_shared<model::orequest>();
      if (request->loadrequest()) {
        // The second cell is preferred as the caption, the first is the fallback: cells "A.B" and
        // "Customer" give "Customer", while "A.B" and an empty cell give "A.B".
        for (const auto& cells : request->aDataItems)
          if (!cells.empty()) d.dataItems.push_back(cells.size() > 1 && !cells[1].empty() ? cells[1] : cells[0]);
        for (const auto& cells : request->aSorts)
          if (!cells.empty()) d.sorts.push_back(cells[0]);
        for (const auto& cells : request->aFilters)
          if (!cells.empty()) d.filters.push_back(cells[0]);
      }
    }
  } catch (const rt::Error& e) {
    // Logged and not passed on, so the page still shows the fields read above, and the lines below
    // still restore the selection.
    shell::logProblem(std::string("The request details could not be read: ") + e.what());
  }
  if (!wasEof) rows->goTo(at);
  rt::session().select(former);
  return d;
}

void helpcontainer::loadrequestdetails() {
  if (std::optional<std::string> page = writeDetailsPage(currentRequestDetails())) navigate(*page);
  repaintBrowser();
}

void helpcontainer::BeforeNavigate2(const QUrl& url) {
  // A local file address becomes a plain path and so reaches decideLink without a scheme; others
  // keep theirs.
  const std::string address = url.isLocalFile() ? url.toLocalFile().toStdString() : url.toString().toStdString();
  const LinkDecision d = decideLink(address, page_);
  switch (d.action) {
    case LinkAction::Follow: navigate(d.target); break;
    case LinkAction::OpenOutside: rt::current().host().openDocument(d.target); break;
    case LinkAction::Task:
      if (onTask) onTask(d.target);
      break;
    case LinkAction::Ignore: break;
  }
}

// ---- the window's side

namespace {

helpcontainer* pane(rmxreqmgr& w, const char* name) { return w.findChild<helpcontainer*>(name); }

}  // namespace

void showhelp(rmxreqmgr& w) {
  helpcontainer* help = pane(w, "cntHelp");
  if (!help) return;
  // isHidden tells the pane's own state, even while the window around it is not on screen, so this
  // is a true toggle.
  help->setVisible(help->isHidden());
  QWidget* batch = w.findChild<QWidget*>("cntBatch");
  // guideMePage may write the suggestions page as it chooses, so its result has to be loaded after
  // it returns.
  help->loadhelp(guideMePage(batch && !batch->isHidden(), shell::textSetting("pf_name"), hasRequests()));
  w.Resize();
  if (w.bars()) w.bars()->RefreshCommandbars();
}

void showBlankPage(rmxreqmgr& w, bool designer, int listItems) {
  helpcontainer* blank = pane(w, "cntBlankPage");
  QWidget* list = w.list();
  if (!blank || !list) return;
  int nodes = 0;
  if (QTreeWidget* tree = w.tree())
    for (QTreeWidgetItemIterator it(tree); *it; ++it) ++nodes;
  bool shown = false;
  // All three conditions are needed: one request, or a third node in the tree, brings the plain
  // list back.
  if (designer && listItems == 0 && nodes <= 2) {
    blank->setGeometry(list->geometry());
    const std::string suggestions = analyzedataitems();
    if (!suggestions.empty())
      shown = writeSuggestionsPage(suggestions) && blank->loadhelp("SuggestChanges");
    else
      shown = blank->loadhelp("NoItems");
  }
  // Exactly one of the two is shown. When no page could be written or found, the list stays, so
  // the area is not left without content.
  list->setVisible(!shown);
  blank->setVisible(shown);
}

void refreshHelpDetails(rmxreqmgr& w) {
  if (helpcontainer* help = pane(w, "cntHelp"); help && !help->isHidden()) help->loadrequestdetails();
}

void runTask(rmxreqmgr& w, const std::string& task) {
  const TaskLink* t = findTask(task);
  if (!t) return;
  // Closing is no window command: the window is released and the manager's state is set to done
  // without a restart. The return keeps the released window from being given a command.
  if (std::string_view(t->method) == "CLOSEWINDOW") {
    w.release();
    ManagerState::setDone(true);
    ManagerState::setRestart(false);
    return;
  }
  w.command(t->method, t->argument);
}

}  // namespace reqmgr
