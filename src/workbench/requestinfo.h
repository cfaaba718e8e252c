#pragma once
// The Request Info tab without its widgets: what it shows of a request (the type sentence, the run
// statistics, the date, the owner, the report set, the comment controls and the view list) and what
// each edit writes into the request, with the name check on leaving the name box. The General page of
// the Request Properties dialog shows the same texts from here. Qt-free; cntgeneral shows it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/value/value.h"

namespace model {
class orequest;
}

namespace workbench {

// What an empty title box shows, and the form of it that the focus clears (compared word by word with
// the first letters in capitals).
inline constexpr const char* kDescribeRequest = "Describe this Request";
inline constexpr const char* kDescribeRequestWords = "Describe This Request";

// Whether leaving the name box with this text runs the name check: an empty box, or one holding only
// blanks, is not tested at all (the rules would take it for a name).
bool nameToCheck(const std::string& typed);

// The request type, a blank, the output type up to its first hyphen (nothing without one), a blank,
// "will be sent to", a blank and the destination without its full stops.
std::string requestTypeCaption(const model::orequest& request);
// "Avg time to run: 1.50 seconds (based on 4 runs)"; empty while RunTimes is 0.
std::string averageRunText(const model::orequest& request);
// "Last run: 2.25 seconds (last run on 01/05/2004 10:30:00)"; empty without a last run.
std::string lastRunText(const model::orequest& request);
// "Monday January 5, 2004"; empty for an empty date.
std::string longDateText(const rt::Value& date);
// How many characters the name box takes: the width of the request table's name field when the table
// is open, else 15.
int requestNameWidth();
// The report set's name.
std::string reportSetName(const model::orequest& request);

// The view list: hidden while the application knows no views; otherwise "Complete" and the view names in
// the application's order, with the request's view selected. A request without a view gets "Complete",
// stored as if the user had chosen it.
struct ViewChoices {
  bool shown = false;
  std::vector<std::string> rows;
  int selected = -1;
};
ViewChoices populateViewList(model::orequest& request);

// The comment controls of a request.
enum class CommentAlign { Left = 0, Center = 1, Right = 2 };
struct CommentControls {
  bool printEnabled = true;  // off for a Labels request
  bool print = false;        // ShowComments is HEADER or FOOTER
  int placement = 0;         // 0 "On Report Header", 1 "On Report Footer"
  CommentAlign align = CommentAlign::Left;
  bool firstPage = false;
  bool placementEnabled = false;  // the placement list, the alignment and "On first page only"
};
CommentControls populateComments(const model::orequest& request);

// The tab's state and edits over one request.
class RequestInfoLogic {
 public:
  // The window's ShowChanges (noRefresh redraws the title band only; with reload every page is
  // re-queried) and the form set's Requery of every page.
  std::function<void(bool noRefresh, bool reload)> showChanges;
  std::function<void()> requeryAll;

  // Fills the state from the request; nothing without one.
  void Requery(std::shared_ptr<model::orequest> request);
  std::shared_ptr<model::orequest> request() const { return request_; }

  // The name box: typing marks it changed and redraws the title band; leaving it runs the name check
  // once it was changed and the name is not empty. Answers the text the box shows afterwards.
  void nameTyped();
  std::string leaveName(const std::string& typed);
  // The name check (ValidateRequestName): applies the name or refuses it; the outcome in lError.
  // Answers the text for the name box.
  std::string ValidateRequestName(const std::string& typed);

  // The title and comments boxes: each keystroke writes and redraws the title band; leaving a box that
  // is not empty writes it and re-queries every page. Leaving an empty title answers the text the box
  // shows then ("Describe This Request"); the title stays empty.
  void titleTyped(const std::string& text);
  std::string leaveTitle(const std::string& text);
  void notesTyped(const std::string& text);
  void leaveNotes(const std::string& text);
  // Whether the title box is emptied when it gets the focus.
  static bool clearsOnFocus(const std::string& text);

  void setPrint(bool ticked);
  void choosePlacement(int row);
  void chooseAlign(CommentAlign align);
  void setFirstPage(bool ticked);
  void chooseView(const std::string& view);

  bool lChanged = false;
  bool lError = false;

  // What the panel shows.
  int nameWidth = 15;
  std::string name, title, notes, typeCaption, runText, lastText, user, date, reportSet;
  CommentControls comments;
  ViewChoices views;

 private:
  void redrawTitle();
  void requeryPages();

  std::shared_ptr<model::orequest> request_;
};

}  // namespace workbench
