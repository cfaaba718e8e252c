/*
 * Plays the part of the person at the screen: each dialog that wants an answer takes the next one
 * from a queue, and what was shown is recorded together with the outcome. With an empty queue,
 * dialogs end by themselves through a time-out, a default or a cancel, so nothing blocks. An
 * answer of the wrong kind throws std::logic_error. Late keys are held back in lateKeys_ and reach
 * the shared key buffer through processEvents(). Font measurements come from a fixed width table,
 * so they do not depend on the fonts installed.
 */
#include "runtime/host/scriptedhost.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace rt {

namespace {

const char* kindName(Shown::Kind k) {
  switch (k) {
    case Shown::Kind::Message: return "message";
    case Shown::Kind::Wait: return "wait";
    case Shown::Kind::ClearWait: return "clear wait";
    case Shown::Kind::Input: return "input";
    case Shown::Kind::GetFile: return "get file";
    case Shown::Kind::PutFile: return "put file";
    case Shown::Kind::GetFolder: return "get folder";
    case Shown::Kind::ProgressCreate: return "progress";
    case Shown::Kind::ProgressUpdate: return "progress update";
    case Shown::Kind::ProgressDestroy: return "progress closed";
    case Shown::Kind::Status: return "status";
    case Shown::Kind::Beep: return "beep";
    case Shown::Kind::Open: return "open";
    case Shown::Kind::Form: return "form";
    case Shown::Kind::PrinterDialog: return "printer dialog";
  }
  return "?";
}

const char* answerKindName(Answer::Kind k) {
  switch (k) {
    case Answer::Kind::Button: return "button";
    case Answer::Kind::Caption: return "caption";
    case Answer::Kind::TimeOut: return "time-out";
    case Answer::Kind::Text: return "input";
    case Answer::Kind::Cancel: return "cancel";
    case Answer::Kind::Path: return "path";
    case Answer::Kind::Key: return "key";
    case Answer::Kind::Printer: return "printer";
  }
  return "?";
}

// Callers reach this after next() has taken the answer out and before record() runs, so a misfit
// uses up its answer and leaves no entry in shown_.
[[noreturn]] void misfit(const Answer& a, const char* dialog) {
  throw std::logic_error(std::string("scripted answer of kind ") + answerKindName(a.kind) + " does not fit a " +
                         dialog);
}

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Input boxes record typed text in quotes, so an answer that happens to read "(cancelled)" can
// still be told from a real cancel.
constexpr const char* kTimeOut = "(time-out)";
constexpr const char* kCancelled = "(cancelled)";

}  // namespace

// These factories share one layout: number holds the button position or key code, text the
// caption, typed text or path. Positions count from 1, as in MessageAnswer.
Answer Answer::button(int position, bool checked) { return {Kind::Button, position, {}, checked, {}}; }
Answer Answer::caption(std::string caption, bool checked) { return {Kind::Caption, 0, std::move(caption), checked, {}}; }
Answer Answer::timeOut() { return {Kind::TimeOut, 0, {}, false, {}}; }
Answer Answer::input(std::string text) { return {Kind::Text, 0, std::move(text), false, {}}; }
Answer Answer::cancel() { return {Kind::Cancel, 0, {}, false, {}}; }
Answer Answer::path(std::string path) { return {Kind::Path, 0, std::move(path), false, {}}; }
Answer Answer::keyPress(int code) { return {Kind::Key, code, {}, false, {}}; }
Answer Answer::printerChoice(PrinterSetup chosen) {
  // The name is copied before chosen is moved from; it serves as the answer's text next to the
  // full setup.
  std::string name = chosen.printer;
  return {Kind::Printer, 0, std::move(name), false, std::move(chosen)};
}

std::string describe(const Shown& s) {
  std::string line = kindName(s.kind);
  if (!s.title.empty()) line += " [" + s.title + "]";
  if (!s.text.empty()) {
    std::string text = s.text;
    // Line breaks in the text become "|" so that they do not split the log entry.
    std::replace(text.begin(), text.end(), '\n', '|');
    line += " " + text;
  }
  if (!s.answer.empty()) line += " -> " + s.answer;
  return line;
}

ScriptedHost::ScriptedHost() = default;

void ScriptedHost::queue(Answer answer) { answers_.push_back(std::move(answer)); }

void ScriptedHost::queue(std::initializer_list<Answer> answers) {
  // Elements of an initializer list are const, so they can only be copied, not moved.
  for (const Answer& a : answers) answers_.push_back(a);
}

// What the text holds depends on the kind: for an input box it is the prompt, for a file dialog it
// is empty and the title carries the words.
std::vector<std::string> ScriptedHost::texts(Shown::Kind kind) const {
  std::vector<std::string> out;
  for (const Shown& s : shown_)
    if (s.kind == kind) out.push_back(s.text);
  return out;
}

// An empty result means nobody answers, and each caller decides what that leads to. The answer
// leaves the queue before the caller checks whether it fits.
std::optional<Answer> ScriptedHost::next() {
  if (answers_.empty()) return std::nullopt;
  Answer a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

void ScriptedHost::record(Shown::Kind kind, std::string title, std::string text, std::string answer) {
  shown_.push_back(Shown{kind, std::move(title), std::move(text), std::move(answer)});
  // The description is built from the stored entry, because the parameters have been moved from by
  // now.
  if (log_) log_(describe(shown_.back()));
}

MessageAnswer ScriptedHost::messageBox(const MessageRequest& request) {
  MessageAnswer result;
  auto a = next();
  if (!a) {
    // Nobody is there: a box that closes by itself does so; any other takes its default button.
    result = request.timeoutMs > 0 ? timeoutAnswer(request) : answerFor(request, request.defaultButton);
  } else if (a->kind == Answer::Kind::TimeOut) {
    result = timeoutAnswer(request);
  } else if (a->kind == Answer::Kind::Button) {
    auto captions = buttonCaptions(request.buttons, request.captions);
    // answerFor() would quietly turn a wrong position into the default button. Throwing first
    // makes a script that does not match the box fail instead.
    if (a->number < 1 || a->number > static_cast<int>(captions.size()))
      throw std::logic_error("scripted button " + std::to_string(a->number) + " is not on the box");
    result = answerFor(request, a->number);
  } else if (a->kind == Answer::Kind::Caption) {
    auto captions = buttonCaptions(request.buttons, request.captions);
    int found = 0;
    // Both sides lose their markers and case, so a scripted "yes" finds "\<Yes". The first match
    // ends the loop, and 0 means none.
    for (size_t i = 0; i < captions.size() && !found; ++i)
      if (upper(plainCaption(captions[i])) == upper(plainCaption(a->text))) found = static_cast<int>(i) + 1;
    if (!found) throw std::logic_error("scripted button \"" + a->text + "\" is not on the box");
    result = answerFor(request, found);
  } else {
    misfit(*a, "message box");
  }
  // The check mark is passed on only when the box had a check box; without a scripted answer it
  // stays false.
  if (a && !request.checkBox.empty()) result.checked = a->checked;
  record(Shown::Kind::Message, request.title, request.text, result.timedOut ? kTimeOut : result.caption);
  return result;
}

WaitAnswer ScriptedHost::waitWindow(const WaitRequest& request) {
  WaitAnswer result;
  std::string answer;
  // A window that does not wait takes nothing from the queue, so the next answer stays there for
  // the dialog that follows.
  if (request.wait) {
    auto a = next();
    if (!a) {
      // Without an answer and without a time-out, the wait ends at once with key 0 and is not
      // marked as timed out.
      result.timedOut = request.timeoutMs > 0;
    } else if (a->kind == Answer::Kind::TimeOut) {
      result.timedOut = true;
    } else if (a->kind == Answer::Kind::Key) {
      result.key = a->number;
    } else {
      misfit(*a, "wait window");
    }
    // Only a real key becomes the last key; a time-out leaves the earlier one in place.
    if (result.key) lastKey_ = result.key;
    answer = result.timedOut ? kTimeOut : result.key ? "key " + std::to_string(result.key) : "";
  }
  record(Shown::Kind::Wait, {}, request.text, answer);
  return result;
}

void ScriptedHost::clearWait() { record(Shown::Kind::ClearWait, {}, {}, {}); }

InputAnswer ScriptedHost::inputBox(const InputRequest& request) {
  InputAnswer result;
  auto a = next();
  auto timedOut = [&] {
    result.timedOut = true;
    result.text = request.timeoutText;
  };
  if (!a) {
    if (request.timeoutMs > 0) {
      timedOut();
    } else {
      // With nobody there and no time-out, the starting text is accepted as if confirmed.
      result.ok = true;
      result.text = request.text;
    }
  } else if (a->kind == Answer::Kind::TimeOut) {
    timedOut();
  } else if (a->kind == Answer::Kind::Text) {
    result.ok = true;
    result.text = a->text;
  } else if (a->kind != Answer::Kind::Cancel) {
    misfit(*a, "input box");
  }
  // A masked answer is never recorded: the record shows that one was given, not what it was.
  std::string answered = request.masked ? std::string("(masked)") : "\"" + result.text + "\"";
  // The time-out is tested first because ok is false then as well, and the entry would otherwise
  // read as cancelled.
  record(Shown::Kind::Input, request.title, request.prompt,
         result.timedOut ? kTimeOut : result.ok ? answered : kCancelled);
  return result;
}

// Shared by the three file and folder dialogs; kind selects both the entry's type and the dialog
// name in the error. An empty queue counts as a cancel.
std::optional<std::string> ScriptedHost::fileDialog(Shown::Kind kind, const std::string& title) {
  std::optional<std::string> result;
  auto a = next();
  if (a && a->kind == Answer::Kind::Path) {
    result = a->text;
  } else if (a && a->kind != Answer::Kind::Cancel) {
    misfit(*a, kindName(kind));
  }
  record(kind, title, {}, result ? *result : kCancelled);
  return result;
}

std::optional<std::string> ScriptedHost::getFile(const FileRequest& request) {
  return fileDialog(Shown::Kind::GetFile, request.title);
}

std::optional<std::string> ScriptedHost::putFile(const FileRequest& request) {
  auto path = fileDialog(Shown::Kind::PutFile, request.title);
  // The entry was already made by fileDialog(), so it shows the path as scripted. For "out" and
  // {"TXT"} the record says "out" and the caller receives "out.txt".
  if (path) *path = withExtension(*path, request.extensions);
  return path;
}

std::optional<std::string> ScriptedHost::getFolder(const FolderRequest& request) {
  return fileDialog(Shown::Kind::GetFolder, request.title);
}

std::optional<PrinterSetup> ScriptedHost::printerDialog(const PrinterDialogRequest& request) {
  std::optional<PrinterSetup> result;
  auto a = next();
  if (a && a->kind == Answer::Kind::Printer) {
    result = a->printer;
  } else if (a && a->kind != Answer::Kind::Cancel) {
    misfit(*a, kindName(Shown::Kind::PrinterDialog));
  }
  // The entry's text is the printer the dialog started on, and its answer the one chosen, so a
  // change of printer can be read from one line.
  record(Shown::Kind::PrinterDialog, request.title, request.start.printer, result ? result->printer : kCancelled);
  return result;
}

void ScriptedHost::progressCreate(const std::string& firstLine, const std::string& secondLine) {
  Host::progressCreate(firstLine, secondLine);
  record(Shown::Kind::ProgressCreate, {}, firstLine + "\n" + secondLine, {});
}

void ScriptedHost::progressUpdate(int percent, std::optional<std::string> secondLine) {
  // The base class ignores a closed window without saying so; testing here as well keeps such
  // calls out of the record.
  if (!progress_.open) return;
  Host::progressUpdate(percent, std::move(secondLine));
  // Recorded from the state after the update, so 150 appears as "100%" and an omitted second line
  // shows the one still standing. A full bar leaves this entry and no separate one for the
  // closing.
  record(Shown::Kind::ProgressUpdate, {}, progress_.secondLine, std::to_string(progress_.percent) + "%");
}

void ScriptedHost::progressDestroy() {
  // Tested before the base call, which clears open; afterwards nobody could tell whether there was
  // a window to close.
  if (!progress_.open) return;
  Host::progressDestroy();
  record(Shown::Kind::ProgressDestroy, {}, {}, {});
}

void ScriptedHost::setStatus(const std::string& text) {
  Host::setStatus(text);
  record(Shown::Kind::Status, {}, text, {});
}

void ScriptedHost::beep() {
  ++beeps_;
  record(Shown::Kind::Beep, {}, {}, {});
}

// Since escapePressed() and inkey() poll before they look, a key with afterPolls 1 is already seen
// by the next such call. Zero or less puts it straight into the buffer.
void ScriptedHost::pressKey(int code, int afterPolls) {
  if (afterPolls <= 0)
    pushKey(code);
  else
    lateKeys_.push_back({code, afterPolls});
}

void ScriptedHost::processEvents() {
  // Each poll brings the late keys one poll nearer; those that are due arrive in the order given.
  for (auto it = lateKeys_.begin(); it != lateKeys_.end();) {
    // A key given with 2 polls drops to 1 on the first call and stays, then reaches 0 on the
    // second and moves to the buffer. erase() returns the following element, so that branch must
    // not advance the iterator.
    if (--it->polls <= 0) {
      pushKey(it->code);
      it = lateKeys_.erase(it);
    } else {
      ++it;
    }
  }
}

bool ScriptedHost::setClipboardText(const std::string& text) {
  clipboard_ = text;
  return true;
}

// Nothing is really opened: the attempt is recorded and the preset openResult_ decides the
// outcome.
bool ScriptedHost::openDocument(const std::string& pathOrUrl) {
  record(Shown::Kind::Open, {}, pathOrUrl, openResult_ ? "opened" : "failed");
  return openResult_;
}

// ---- the fixed font table ----

namespace {

// Advance widths in thousandths of an em of a sans-serif face, for the characters 32 to 126.
constexpr int kSans[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  //  !"#$%&'()*+,-./
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0-9:;<=>?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @A-O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P-Z[\]^_
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // `a-o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p-z{|}~
// Every character of a fixed-pitch face gets this width, in thousandths of an em, before any
// widening for bold.
constexpr int kFixed = 600;
constexpr int kOther = 556;  // characters outside the table

// Matches part of the name, so "Courier New" is caught by "COURIER".
bool fixedPitch(const Font& font) {
  std::string face = upper(font.face);
  for (const char* f : {"COURIER", "LUCIDA CONSOLE", "CONSOLAS", "FIXEDSYS", "TERMINAL", "MONO"})
    if (face.find(f) != std::string::npos) return true;
  return false;
}

int emUnits(char32_t c, const Font& font) {
  // The range test must come before the table access, as kSans covers only 32 to 126.
  int w = fixedPitch(font) ? kFixed : c >= 32 && c <= 126 ? kSans[c - 32] : kOther;
  // Bold adds a tenth, rounded down: 667 becomes 733, and a fixed-pitch 600 becomes 660.
  return font.bold() ? w + w / 10 : w;
}

// Pixels at 96 dots per inch for a number of thousandths of an em.
int toPixels(long long units, const Font& font) {
  // A point is 1/72 inch, so at 9 points one em is 12 pixels and 1150 units give 13.8, rounded to
  // 14.
  return static_cast<int>(std::lround(static_cast<double>(units) * font.size * 96.0 / 72.0 / 1000.0));
}

// The next code point of UTF-8 text; a damaged byte counts as one character.
char32_t nextCodePoint(std::string_view s, size_t& i) {
  // The caller must make sure that i is inside the text. At least one byte is used up on each
  // call, so a loop over damaged text still ends.
  unsigned char c = static_cast<unsigned char>(s[i++]);
  // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For C3 A9, one
  // byte follows: C3 gives 3, and 3 shifted by 6 bits plus 29 hex makes E9.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  char32_t cp = extra ? c & (0x3F >> extra) : c;
  // Stops at the end of the text or at a byte that is no continuation, so a sequence cut short
  // does not swallow the character after it.
  for (int k = 0; k < extra && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; ++k)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return cp;
}

}  // namespace

int fixedTableAverageCharWidth(const Font& font) {
  // The mean width of the lower-case letters.
  long long sum = 0;
  for (char32_t c = 'a'; c <= 'z'; ++c) sum += emUnits(c, font);
  // For a proportional face at 9 points the mean is 489 units, or 6 pixels. The lower limit of 1
  // keeps tiny sizes from giving a zero width.
  return std::max(1, toPixels(sum / 26, font));
}

int fixedTableTextWidth(std::string_view utf8, const Font& font) {
  long long units = 0;
  // Units are added up first and rounded once. "iii" in a proportional face at 9 points is 666
  // units, or 8 pixels; rounding each letter to 3 would give 9.
  for (size_t i = 0; i < utf8.size();) units += emUnits(nextCodePoint(utf8, i), font);
  return toPixels(units, font);
}

int fixedTableLineHeight(const Font& font) { return std::max(1, toPixels(1150, font)); }

int fixedTableMaxCharWidth(const Font& font) {
  int widest = 0;
  // Searches the table's own range, so characters outside it do not take part.
  for (char32_t c = 32; c <= 126; ++c) widest = std::max(widest, emUnits(c, font));
  return toPixels(widest, font);
}
// Surrounding blanks and case are ignored, but otherwise the whole name must match, unlike in
// fixedPitch(). A face that is not listed is refused here, though the width functions still
// measure it.
bool fixedTableOffers(std::string_view face, double size) {
  std::string f = upper(std::string(face));
  while (!f.empty() && f.back() == ' ') f.pop_back();
  while (!f.empty() && f.front() == ' ') f.erase(f.begin());
  // Scalable faces are offered in whole points from 4 up, so 9 passes and 9.5 does not.
  bool whole = size == std::floor(size);
  if (f == "MS SANS SERIF") return size == 10 || size == 12;
  for (const char* scalable : {"ARIAL", "COURIER NEW", "TIMES NEW ROMAN", "LUCIDA CONSOLE"})
    if (f == scalable) return whole && size >= 4;
  return false;
}

// The metrics use only the font passed in and no state of the host, so equal arguments give equal
// results.
int ScriptedHost::averageCharWidth(const Font& font) { return fixedTableAverageCharWidth(font); }
int ScriptedHost::textWidth(std::string_view text, const Font& font) { return fixedTableTextWidth(text, font); }
int ScriptedHost::lineHeight(const Font& font) { return fixedTableLineHeight(font); }
int ScriptedHost::maxCharWidth(const Font& font) { return fixedTableMaxCharWidth(font); }
bool ScriptedHost::fontOffered(std::string_view face, double size) { return fixedTableOffers(face, size); }

}  // namespace rt
