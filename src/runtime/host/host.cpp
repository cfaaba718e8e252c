/*
 * Holds the dialog rules and default host behaviour that need no window system, and supplies
 * Runtime with its host. Message box answers built here go through buttonCaptions() and
 * answerFor(), which turn any button number into a position that exists. Host keeps the progress
 * window, the status text and the key buffer as plain state, and changes to the progress window
 * end in progressChanged(), where a derived host can repaint. Both key readers call
 * processEvents() first, so keys delivered there are in the buffer before it is searched.
 */
#include "runtime/host/host.h"

#include <algorithm>
#include <cctype>

#include "runtime/error.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"

namespace rt {

namespace {

// The cast to unsigned char is needed because std::toupper is undefined for negative values, which
// bytes above 127 become where char is signed.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// The list is never empty: a Custom set without captions falls back to OK. answerFor() depends on
// this when it indexes the captions.
std::vector<std::string> buttonCaptions(Buttons set, const std::vector<std::string>& custom) {
  switch (set) {
    case Buttons::Ok: return {"OK"};
    case Buttons::OkCancel: return {"OK", "Cancel"};
    case Buttons::YesNo: return {"Yes", "No"};
    case Buttons::NoYes: return {"No", "Yes"};
    case Buttons::YesNoCancel: return {"Yes", "No", "Cancel"};
    case Buttons::NoYesCancel: return {"No", "Yes", "Cancel"};
    case Buttons::RetryCancel: return {"Retry", "Cancel"};
    case Buttons::AbortRetryIgnore: return {"Abort", "Retry", "Ignore"};
    case Buttons::Cancel: return {"Cancel"};
    case Buttons::Custom: return custom.empty() ? std::vector<std::string>{"OK"} : custom;
  }
  return {"OK"};
}

// Markers are dropped wherever they stand: "Save && E&xit" becomes "Save & Exit". A single "&" at
// the end vanishes.
std::string plainCaption(std::string_view caption) {
  std::string out;
  out.reserve(caption.size());
  for (size_t i = 0; i < caption.size(); ++i) {
    // substr() shortens itself at the end of the text, so a lone last backslash does not match and
    // is kept.
    if (caption.substr(i, 2) == "\\<") {
      ++i;
      continue;
    }
    if (caption[i] == '&') {
      // "&&" stands for one ampersand.
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&', ++i;
      continue;
    }
    out += caption[i];
  }
  return out;
}

// Case and access-key markers are ignored, so "&cancel" counts. With several matches the first one
// wins.
int escapeButton(const std::vector<std::string>& captions) {
  for (size_t i = 0; i < captions.size(); ++i)
    if (upper(plainCaption(captions[i])) == "CANCEL") return static_cast<int>(i) + 1;
  // A box with nothing but OK closes with it.
  if (captions.size() == 1 && upper(plainCaption(captions[0])) == "OK") return 1;
  return 0;
}

MessageAnswer answerFor(const MessageRequest& request, int button) {
  auto captions = buttonCaptions(request.buttons, request.captions);
  int count = static_cast<int>(captions.size());
  // A button that is not on the box falls back to the default, and a default out of range to the
  // first. For Yes/No with default 2, button 5 gives 2 ("No"); with default 7 it gives 1 ("Yes").
  int pos = button >= 1 && button <= count ? button : request.defaultButton;
  if (pos < 1 || pos > count) pos = 1;
  MessageAnswer a;
  a.button = pos;
  a.caption = plainCaption(captions[pos - 1]);
  return a;
}

MessageAnswer timeoutAnswer(const MessageRequest& request) {
  MessageAnswer a = answerFor(request, request.defaultButton);
  a.timedOut = true;
  return a;
}

std::vector<std::string> fileFilters(const std::vector<std::string>& extensions) {
  std::vector<std::string> out;
  for (const std::string& raw : extensions) {
    std::string ext = raw;
    // "*.dbf" becomes "dbf". When nothing else is left, as in "*.*", find_first_not_of() returns
    // npos and erase() clears the whole string, so the entry is skipped below.
    ext.erase(0, ext.find_first_not_of(" .*"));
    while (!ext.empty() && ext.back() == ' ') ext.pop_back();
    if (ext.empty()) continue;
    // File names on this system are case-sensitive; files made elsewhere often carry upper-case extensions.
    std::string lo = lower(ext), up = upper(ext);
    std::string patterns = "*." + lo;
    // An extension without letters, such as "001", is the same in both cases and gets one pattern
    // only.
    if (up != lo) patterns += " *." + up;
    out.push_back(up + " files (" + patterns + ")");
  }
  out.push_back("All files (*)");
  return out;
}

std::string withExtension(const std::string& path, const std::vector<std::string>& extensions) {
  if (extensions.empty()) return path;
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  // The dot must come after the last slash: in "/data.old/report" it belongs to the folder, and
  // the name has no extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    std::string have = upper(path.substr(dot + 1));
    for (const std::string& e : extensions) {
      std::string want = e;
      want.erase(0, want.find_first_not_of(" .*"));
      // "*" on the list (any file) takes whatever extension was typed.
      if (want.empty() && e.find('*') != std::string::npos) return path;
      if (upper(want) == have) return path;
    }
  }
  // An ending that is not on the list is kept and the first extension goes behind it: "report.v2"
  // with {"TXT"} becomes "report.v2.txt".
  std::string first = extensions.front();
  first.erase(0, first.find_first_not_of(" .*"));
  if (first.empty()) return path;
  return path + "." + lower(first);
}

bool Font::bold() const { return upper(style).find('B') != std::string::npos; }
bool Font::italic() const { return upper(style).find('I') != std::string::npos; }

// ---- the main screen ----

bool Screen::getProperty(std::string_view name, Value& out) const {
  // Names must be folded here just as setProperty() folds them, or stored values are not found.
  // When the property does not exist, out is left untouched.
  std::string key = upper(name);
  if (key == "CAPTION") {
    out = Value::text(caption_);
    return true;
  }
  auto it = properties_.find(key);
  if (it == properties_.end()) return false;
  out = it->second;
  return true;
}

bool Screen::setProperty(std::string_view name, const Value& v) {
  std::string key = upper(name);
  if (key == "CAPTION") {
    // Checked before anything changes, so a failed assignment keeps the old caption. A valid one
    // goes through setCaption(), which keeps onCaption informed.
    if (!v.isText()) throw Error(err::DataTypeMismatch);
    setCaption(v.asString());
    return true;
  }
  properties_[key] = v;
  return true;
}

void Screen::setCaption(std::string caption) {
  // Stored before the callback runs, so a callback that reads caption() sees the new text.
  caption_ = std::move(caption);
  if (onCaption) onCaption(caption_);
}

// ---- the parts of a host that do not depend on a window system ----

Host::Host() : screen_(std::make_shared<Screen>()) {}
Host::~Host() = default;

void Host::progressCreate(const std::string& firstLine, const std::string& secondLine) {
  progress_ = ProgressState{true, firstLine, secondLine, 0};
  progressChanged();
}

// The window is marked closed before progressChanged() runs, so the host learns of the last step
// and the closing in one call: 150 leaves percent at 100 and open false.
void Host::progressUpdate(int percent, std::optional<std::string> secondLine) {
  if (!progress_.open) return;
  progress_.percent = std::clamp(percent, 0, 100);
  if (secondLine) progress_.secondLine = *secondLine;
  // A full bar closes the window by itself.
  if (percent >= 100) progress_.open = false;
  progressChanged();
}

void Host::progressShow(const std::string& firstLine, const std::string& secondLine, int percent) {
  progress_ = ProgressState{true, firstLine, secondLine, std::clamp(percent, 0, 100)};
  progressChanged();
}

void Host::progressDestroy() {
  // After a full bar has closed the window, a later call ends here and causes no second
  // notification.
  if (!progress_.open) return;
  progress_.open = false;
  progressChanged();
}

void Host::setStatus(const std::string& text) { status_ = text; }

bool Host::setClipboardText(const std::string&) { return false; }

// With 65, 27, 13 in the buffer, this leaves 13 and makes 27 the last key. Without an Esc the
// buffer and the last key stay as they are.
bool Host::escapePressed() {
  processEvents();
  auto esc = std::find(keys_.begin(), keys_.end(), key::Esc);
  if (esc == keys_.end()) return false;
  // Esc throws away what was typed ahead of it.
  keys_.erase(keys_.begin(), esc + 1);
  lastKey_ = key::Esc;
  return true;
}

// An empty buffer returns key::None at once and does not change lastKey_.
int Host::inkey() {
  processEvents();
  if (keys_.empty()) return key::None;
  lastKey_ = keys_.front();
  keys_.pop_front();
  return lastKey_;
}

void Host::pushKey(int code) { keys_.push_back(code); }

std::optional<PrinterSetup> Host::printerDialog(const PrinterDialogRequest&) { return std::nullopt; }

// ---- the runtime's host ----

Host& Runtime::host() {
  // Created on first use, so a run that never calls setHost() still gets a host. Setting a null
  // host makes the next call create a fresh one.
  if (!host_) host_ = std::make_shared<ScriptedHost>();
  return *host_;
}

void Runtime::setHost(std::shared_ptr<Host> host) { host_ = std::move(host); }

}  // namespace rt
