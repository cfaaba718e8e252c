#pragma once
// helpcontainer: a help pane of the request manager window (cntHelp at the right edge, opened by the
// toolbar's "Guide Me"; cntBlankPage laid over an empty request list). Its one member, Browser, shows the
// local HTML pages of the installation's Help folder; every address it is about to follow goes through
// the pane's link rule (helppages.h): Help pages are followed, web addresses open in the desktop's
// browser, task links on the program's own pages run a command of the window, anything else is ignored.

#include <QFrame>
#include <functional>
#include <string>
#include <string_view>

class QTextBrowser;
class QUrl;

namespace reqmgr {

class rmxreqmgr;
struct RequestDetails;

class helpcontainer : public QFrame {
  Q_OBJECT
 public:
  explicit helpcontainer(const char* name, QWidget* parent = nullptr);

  // Shows a page of the Help folder ("Intro", "Batch", ...); false when no page was found.
  bool loadhelp(std::string_view tcType);
  // The details page of the request table's current row, when the Help folder has its template.
  void loadrequestdetails();
  // The browser fills the pane with a margin of 1 pixel.
  void Resize();
  // The address the browser is about to follow.
  void BeforeNavigate2(const QUrl& url);
  // Shows a file's page.
  void navigate(const std::string& path);
  const std::string& page() const { return page_; }

  QTextBrowser* Browser;
  // What a task link runs (the window's command of that task).
  std::function<void(const std::string& task)> onTask;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void repaintBrowser();
  std::string page_;
};

// The details of the request table's current row, with the captions of its request object's lists.
RequestDetails currentRequestDetails();

// The window's side of the panes, for rmxreqmgr.
// "Guide Me": the pane opened or closed, and a page loaded in either case.
void showhelp(rmxreqmgr& window);
// The empty-report-set page of the command-state refresh: over the list for a designer whose set has no
// requests and no folders (the tree holds only its root and "Search Results"); the plain list otherwise.
void showBlankPage(rmxreqmgr& window, bool designer, int listItems);
// While cntHelp is open, the selected request's details.
void refreshHelpDetails(rmxreqmgr& window);
// The site's entries of the bars filled from the custom menu file (sitemenus.h).
void customizemenus(rmxreqmgr& window);
// A task of the task-link table run on the window.
void runTask(rmxreqmgr& window, const std::string& task);

}  // namespace reqmgr
