/*
 * Turns a request into the texts and control states of an information panel and writes the user's
 * edits back. RequestInfoLogic::Requery fills the public fields from free functions, which work on
 * a request alone and so can serve other windows too. An edit goes straight into the request
 * object and is then announced through showChanges or requeryAll, both optional. Typing a name is
 * the exception: it only marks the name as changed, and the check runs when the box is left. Until
 * Requery has supplied a request, the methods that would write to one do nothing.
 */
#include "workbench/requestinfo.h"

#include <cstdio>

#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/vxapplication.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"
#include "runtime/value/date.h"
#include "shell/text.h"
#include "workbench/reqprops.h"

namespace workbench {

namespace {

std::string trimmed(std::string_view s) { return std::string(shell::text::trimAll(s)); }

std::string twoDecimals(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

std::string dateTimeText(const rt::Value& v) {
  // A value that is not a date, or is null, is shown as its own text instead of being forced into
  // the date format.
  if (!v.isDateLike() || v.isNull()) return trimmed(model::textValue(v));
  // A plain date holds only a day number, so it is scaled to milliseconds and shows midnight; a
  // date with a time is already in milliseconds.
  const int64_t ms = v.type() == rt::Type::Date ? int64_t{v.julianDay()} * rt::kMillisPerDay : v.millis();
  const rt::Ymd d = rt::ymdFromJulian(rt::julianOf(ms));
  const int64_t s = rt::msOfDay(ms) / 1000;
  char buf[64];
  // For half past ten s is 37800: 37800 / 3600 is 10, 37800 / 60 % 60 is 30 and 37800 % 60 is 0,
  // giving "10:30:00".
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d.month, d.day, d.year, static_cast<int>(s / 3600),
                static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
  return buf;
}

bool emptyDate(const rt::Value& v) { return v.isNull() || v.isUndefined() || v.isEmptyValue(); }

// Each word with its first letter in capitals and the rest in small letters.
std::string wordsCapitalised(std::string s) {
  s = rt::chars::lower(s);
  bool start = true;
  for (char& c : s) {
    if (start && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Only a blank starts a new word, so a letter after a hyphen stays small.
    start = c == ' ';
  }
  return s;
}

}  // namespace

std::string requestTypeCaption(const model::orequest& request) {
  const std::string out = request.text("OutputType");
  // With the request type "Cross", the output type "Report-A" and the destination ".PDF", the
  // sentence reads "Cross Report will be sent to PDF".
  const size_t hyphen = out.find('-');
  std::string sendTo = trimmed(request.text("SendTo"));
  std::erase(sendTo, '.');
  return trimmed(request.text("RequestType")) + " " + (hyphen == std::string::npos ? std::string() : out.substr(0, hyphen)) +
         " will be sent to " + sendTo;
}

std::string averageRunText(const model::orequest& request) {
  const double average = request.number("RunTimes");
  if (average == 0) return {};
  // The count is stored as a number with decimals; the cast to long makes it print as "4" and not
  // "4.000000".
  return "Avg time to run: " + twoDecimals(average) + " seconds (based on " +
         std::to_string(static_cast<long>(request.number("RunCount"))) + " runs)";
}

std::string lastRunText(const model::orequest& request) {
  const rt::Value last = request.value("LastRun");
  // LastRun may also arrive as text, so a blank text counts as no run, just as an empty date does.
  if (emptyDate(last) || (last.isText() && trimmed(last.asString()).empty())) return {};
  return "Last run: " + twoDecimals(request.number("LastRunTime")) + " seconds (last run on " + dateTimeText(last) + ")";
}

std::string longDateText(const rt::Value& v) {
  if (!v.isDateLike() || v.isNull()) return {};
  const int32_t jd = v.type() == rt::Type::Date ? v.julianDay() : rt::julianOf(v.millis());
  // A day number of 0 or less stands for an empty date and must not reach the tables below, where
  // it could give an index out of range.
  if (jd <= 0) return {};
  // The list starts with Monday because a Julian day number divisible by 7 falls on one: January
  // 5, 2004 is 2453010, which is 7 times 350430.
  static const char* days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  static const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
  const rt::Ymd d = rt::ymdFromJulian(jd);
  return std::string(days[jd % 7]) + " " + months[d.month - 1] + " " + std::to_string(d.day) + ", " +
         std::to_string(d.year);
}

int requestNameWidth() {
  // The width comes from the table itself, so the box follows a table with a wider or narrower
  // field. A missing field gives a negative index and leads to the fixed width.
  if (rt::WorkArea* requests = rt::session().find(model::kRequestAlias); requests && requests->used())
    if (int at = requests->table().fieldIndex("rq_name"); at >= 0) return requests->table().fields()[at].width;
  return 15;
}

std::string reportSetName(const model::orequest& request) {
  return trimmed(model::textProperty(model::objectProperty(request.oKelvane(), "Preference"), "PreferenceName"));
}

ViewChoices populateViewList(model::orequest& request) {
  ViewChoices v;
  auto app = std::dynamic_pointer_cast<model::vxapplication>(request.oKelvane());
  v.shown = app && app->viewcount_access() > 0;
  // With no views the request's own View is left untouched, even if it is empty.
  if (!v.shown) return v;
  v.rows.push_back("Complete");
  // aViews counts from 1, hence the bounds. Entries that are empty or not text are skipped, so a
  // row number is not an index into aViews.
  for (size_t i = 1; i <= app->aViews.size(); ++i)
    if (app->aViews.at(i).isText() && !app->aViews.at(i).asString().empty()) v.rows.push_back(app->aViews.at(i).asString());
  const std::string view = trimmed(request.text("View"));
  if (view.empty()) {
    v.selected = 0;
    request.set("View", rt::Value::text("Complete"));  // as if the user had chosen it
    return v;
  }
  // The comparison is sensitive to case. A view that is not in the list leaves `selected` at -1,
  // and of two equal names the later row wins.
  for (size_t i = 0; i < v.rows.size(); ++i)
    if (trimmed(v.rows[i]) == view) v.selected = static_cast<int>(i);
  return v;
}

CommentControls populateComments(const model::orequest& request) {
  CommentControls c;
  c.printEnabled = !shell::text::upper(trimmed(request.text("RequestType"))).starts_with("LABEL");
  c.firstPage = request.flag("ShowCommentsOnFirstPage");
  const std::string where = shell::text::upper(trimmed(request.text("ShowComments")));
  c.print = where == "HEADER" || where == "FOOTER";
  // Placement falls back to the header when comments are not printed, the same state setPrint
  // leaves behind.
  c.placement = where == "FOOTER" ? 1 : 0;
  c.placementEnabled = c.print;
  const std::string align = trimmed(request.text("CommentsAlign"));
  // Unlike ShowComments, the alignment is compared in its exact spelling, the one chooseAlign
  // writes; anything else shows as Left.
  c.align = align == "Right" ? CommentAlign::Right : align == "Center" ? CommentAlign::Center : CommentAlign::Left;
  return c;
}

// ---- RequestInfoLogic

void RequestInfoLogic::Requery(std::shared_ptr<model::orequest> request) {
  // A null request leaves the panel on the one it had.
  if (!request) return;
  request_ = std::move(request);
  nameWidth = requestNameWidth();
  name = trimmed(request_->text("RequestName"));
  const std::string description(shell::text::trimRight(request_->text("Description")));
  // The prompt is only shown, never written here, so a request without a description stays without
  // one.
  title = trimmed(description).empty() ? kDescribeRequest : description;
  notes = request_->text("Notes");
  reportSet = reportSetName(*request_);
  typeCaption = requestTypeCaption(*request_);
  runText = averageRunText(*request_);
  lastText = lastRunText(*request_);
  user = trimmed(request_->text("User"));
  date = longDateText(request_->value("Date"));
  comments = populateComments(*request_);
  // This is the one step of the load that can change the request, since an empty View is filled
  // in.
  views = populateViewList(*request_);
}

void RequestInfoLogic::redrawTitle() {
  if (showChanges) showChanges(true, false);
}

void RequestInfoLogic::requeryPages() {
  if (requeryAll) requeryAll();
}

void RequestInfoLogic::nameTyped() {
  // leaveName reads this mark but does not clear it, so the check also runs on later exits while
  // the mark stands.
  lChanged = true;
  redrawTitle();
}

bool nameToCheck(const std::string& typed) { return !trimmed(typed).empty(); }

std::string RequestInfoLogic::leaveName(const std::string& typed) {
  if (!lChanged || !nameToCheck(typed)) return typed;
  return ValidateRequestName(typed);
}

std::string RequestInfoLogic::ValidateRequestName(const std::string& typed) {
  if (!request_) return typed;
  const NameCheck check = validateRequestName(*request_, typed, userRight(*request_, "Administrator"));
  lError = check.error;
  // A refused rename puts the present name back into the box. A name that breaks the rules instead
  // falls through to the end, where the typed text stays for correction and lError is set.
  if (check.refused) {
    name = trimmed(check.restore);
    return name;
  }
  if (check.applied) {
    // The name is read back from the request because the rules may have changed it: "MY REPORT"
    // can return as "MY_REPORT".
    name = trimmed(request_->text("RequestName"));
    requeryPages();
    return name;
  }
  return typed;
}

void RequestInfoLogic::titleTyped(const std::string& text) {
  if (!request_) return;
  request_->set("Description", rt::Value::text(text));
  redrawTitle();
}

std::string RequestInfoLogic::leaveTitle(const std::string& text) {
  if (!request_) return text;
  // Nothing is written here, as titleTyped has already stored the empty text. The answer is in the
  // form clearsOnFocus recognises, so the prompt disappears at the next focus.
  if (text.empty()) return kDescribeRequestWords;
  request_->set("Description", rt::Value::text(text));
  requeryPages();
  return text;
}

void RequestInfoLogic::notesTyped(const std::string& text) {
  if (!request_) return;
  request_->set("Notes", rt::Value::text(text));
  redrawTitle();
}

void RequestInfoLogic::leaveNotes(const std::string& text) {
  // An emptied box needs no write on leaving: notesTyped stored the empty text with the last
  // keystroke.
  if (!request_ || text.empty()) return;
  request_->set("Notes", rt::Value::text(text));
  requeryPages();
}

bool RequestInfoLogic::clearsOnFocus(const std::string& text) { return wordsCapitalised(text) == kDescribeRequestWords; }

void RequestInfoLogic::setPrint(bool ticked) {
  if (!request_) return;
  // Ticking starts at the header. Unticking empties ShowComments, which also holds the placement,
  // so an earlier choice of the footer is lost.
  request_->set("ShowComments", rt::Value::text(ticked ? "HEADER" : ""));
  comments.print = ticked;
  comments.placement = 0;
  comments.placementEnabled = ticked;
  requeryPages();
}

void RequestInfoLogic::choosePlacement(int row) {
  if (!request_ || row < 0 || row > 1) return;
  request_->set("ShowComments", rt::Value::text(row == 0 ? "HEADER" : "FOOTER"));
  comments.placement = row;
  requeryPages();
}

void RequestInfoLogic::chooseAlign(CommentAlign align) {
  if (!request_) return;
  // Indexed by the value of CommentAlign, so the order must follow the enumeration, and the
  // spelling must match what populateComments compares.
  static const char* names[] = {"Left", "Center", "Right"};
  request_->set("CommentsAlign", rt::Value::text(names[static_cast<int>(align)]));
  comments.align = align;
  requeryPages();
}

void RequestInfoLogic::setFirstPage(bool ticked) {
  if (!request_) return;
  request_->set("ShowCommentsOnFirstPage", rt::Value::logical(ticked));
  comments.firstPage = ticked;
  requeryPages();
}

void RequestInfoLogic::chooseView(const std::string& view) {
  if (!request_) return;
  request_->set("View", rt::Value::text(view));
  // A change of view asks for a reload as well, unlike the typing edits, which only redraw the
  // title band.
  if (showChanges) showChanges(true, true);
}

}  // namespace workbench
