#pragma once
// What the request manager's help pane decides, without a screen: which page of the installation's Help
// folder it shows, the suggestions about the data dictionary, the request-details page merged from its
// template, and what happens to an address the pane is about to follow.
//
// Pages come only from the Help folder under the working folder (names found in any letter case). The
// details page is written into a private folder of this run (mode 0700) under a name made safe from the
// request's name; its template's placeholders are a fixed set of names, each replaced by the request's
// text HTML-escaped, and nothing in the template is evaluated.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reqmgr {

// The installation's Help folder (absolute), and a file in it found in any letter case.
std::string helpFolder();
std::optional<std::string> helpFile(std::string_view name);

// The suggestions about the data dictionary `_VXITEMS` and its relationships `_VXJOINS`: groups named
// after their table, groups whose table is in no join, groups of one item. "" when there is none.
std::string analyzedataitems();

// The page `loadhelp` shows for a page type ("Intro", "Batch", "Sample", "NoItems", "SuggestChanges"):
// nothing when not even the fall-back exists.
std::optional<std::string> chooseHelpPage(std::string_view type, std::string_view setName, bool hasRequests);

// The page type "Guide Me" shows: "Batch" while the batch panel is shown, "Sample" for a report set whose
// name begins with "Sample Data Set", "SuggestChanges" (the page written) when the dictionary draws
// suggestions and the request table is empty, else "Intro".
std::string guideMePage(bool batchPanelShown, std::string_view setName, bool hasRequests);

// The suggestions page "SuggestChanges.htm" written from the template "_suggestchanges.htm" with
// "*CHANGES*" replaced; a missing template is written first from the program's own. The page's path, or
// nothing when it could not be written.
std::optional<std::string> writeSuggestionsPage(const std::string& suggestions);
// The program's own suggestions template.
std::string defaultSuggestionsTemplate();

// The request-details page.
struct RequestDetails {
  std::string name, title, type, sendTo, owner, date, notes;
  std::vector<std::string> dataItems, sorts, filters;
};
// The template's text with the placeholders <<NAME>>, <<TITLE>>, <<TYPE>>, <<SENDTO>>, <<OWNER>>,
// <<DATE>>, <<NOTES>>, <<DATAITEMS>>, <<SORTS>> and <<FILTERS>> (any case) replaced; the three lists
// become one "<li>" a line. Any other "<<...>>" stays as it stands.
std::string mergeDetails(std::string_view templ, const RequestDetails& details);
// This run's private folder for written pages (made on first use).
std::string privatePageFolder();
// A file name made from a request name: letters, digits, "-" and "_" kept, everything else "_".
std::string safePageName(std::string_view requestName);
// Merges the template "REQDET.HTM" for the request and writes the page into the private folder; the
// page's path, or nothing without a template.
std::optional<std::string> writeDetailsPage(const RequestDetails& details);

// The tasks that a page's link or a site menu entry may name: the window's command and its argument.
struct TaskLink {
  const char* name;      // "CLOSEWINDOW", "RUN", ...
  const char* method;    // the window's command
  const char* argument;  // its argument
};
const std::vector<TaskLink>& taskLinks();
const TaskLink* findTask(std::string_view name);

// What the pane does with an address it is about to follow.
enum class LinkAction { Follow, OpenOutside, Task, Ignore };
struct LinkDecision {
  LinkAction action = LinkAction::Ignore;
  std::string target;  // the page (Follow), the address (OpenOutside) or the task's name (Task)
};
// `fromPage` is the page the link is on; task links count only on the program's own pages (the Help
// folder and the private folder).
LinkDecision decideLink(std::string_view address, std::string_view fromPage);

}  // namespace reqmgr
