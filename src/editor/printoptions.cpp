// The print options window's logic.

#include "editor/printoptions.h"

#include "layout/printertags.h"
#include "model/partlock.h"
#include "platform/printerservices.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using rt::Value;
using shell::flagSetting;
using shell::numberSetting;
using shell::setSetting;
using shell::textSetting;
using shell::text::trimAll;
using shell::text::upper;

bool topLevel() { return shell::fullAccessLevel(); }

// Turns a value that is not text into an empty string, so callers can trim and compare without
// checking the type first.
std::string text(const Value& v) { return v.isText() ? v.asString() : std::string(); }

// The five printer values of the defaults, in the order the rows hold them.
constexpr const char* kFive[] = {"wtag", "wtag2", "worien", "wpaper", "wprnam"};

}  // namespace

// The lock and the choice between user and preference settings are read once here and hold for the
// window's life; refresh() recomputes just the display from them. The last argument to partLocked
// tells whether the request has a blank name.
PrintOptionsForm::PrintOptionsForm(std::shared_ptr<output::PrintOptions> options) : options_(std::move(options)) {
  userPrinter_ = flagSetting("lg_ovrprn");
  right_ = topLevel() || flagSetting("pf_prtrdef");
  readOnly_ = model::partLocked(flagSetting("rq_lockout"), textSetting("rq_user"), trimAll(textSetting("rq_name")).empty());
  refresh();
}

// Builds a fresh Display and swaps it in at the end, so nothing shown earlier lingers.
// setUseDefault() and saveAsDefault() test the enabled flags set here, which makes a refresh
// necessary after each change of the options.
void PrintOptionsForm::refresh() {
  Display d;
  const bool libraries = options_->libraries;
  if (!libraries) {
    d.noteShown = true;
    d.note = options_->printers ? kNoLibraries : kNoPrinter;
    rt::Session& s = rt::session();
    // Without the libraries the open VXPAPER table supplies the texts, and orientation follows
    // from its measures: height 11 and width 8.5 give Portrait, equal sides Landscape. If the
    // table is closed or at its end, the three texts stay empty.
    if (rt::WorkArea* paper = s.find("VXPAPER"); paper && paper->used() && !paper->eof()) {
      d.printer = trimAll(text(paper->get("printernam")));
      d.paper = trimAll(text(paper->get("papername")));
      d.orientation = paper->get("height").asNumber() > paper->get("width").asNumber() ? "Portrait" : "Landscape";
    }
  } else {
    std::string name;
    double orientation = 0, paperCode = 0;
    if (options_->useDefault) {
      const std::string prefix = userPrinter_ ? "lg_" : "pf_";
      name = textSetting(prefix + "wprnam");
      orientation = numberSetting(prefix + "worien");
      paperCode = numberSetting(prefix + "wpaper");
    } else {
      name = options_->printerName;
      orientation = options_->orientation;
      paperCode = options_->paper;
    }
    d.printer = trimAll(name);
    d.paper = text(layout::vxwinprn(layout::k_papername, Value::number(paperCode)));
    d.orientation = text(layout::vxwinprn(layout::k_orien, Value::number(orientation)));
  }
  const bool shown = right_ && libraries;
  d.defaultShown = d.modifyShown = d.saveShown = shown;
  // Both need settings of the request's own, as there is otherwise nothing to drop or to save.
  // Once the default is in use they are disabled, and a change made through modify() enables them
  // again.
  d.defaultEnabled = d.saveEnabled = shown && !options_->useDefault && !readOnly_;
  d.modifyEnabled = shown && !readOnly_;
  d.promptEnabled = !readOnly_;
  d.cancelEnabled =
      libraries && (topLevel() || (userPrinter_ ? flagSetting("lg_prtrdef") : flagSetting("pf_prtrdef")));
  display_ = d;
}

void PrintOptionsForm::storeRequest() const {
  setSetting("out_wtag", Value::text(options_->tag));
  setSetting("out_wtag2", Value::text(options_->tag2));
  setSetting("out_wprnam", Value::text(options_->printerName));
  setSetting("out_worien", Value::number(options_->orientation));
  setSetting("out_wpaper", Value::number(options_->paper));
}

// Opens the printer dialog on the request's own tags, or on the default ones when it has none, and
// takes the result over only if a tag changed. vxwinprn works on destination and mode in place.
void PrintOptionsForm::modify() {
  if (readOnly_ || !options_->libraries || !right_) return;
  const bool hadNone = options_->tag.empty() && options_->tag2.empty();
  Value destination = Value::text(options_->tag), mode = Value::text(options_->tag2);
  if (hadNone) {
    const std::string prefix = userPrinter_ ? "lg_" : "pf_";
    const std::string tag = textSetting(prefix + "wtag"), tag2 = textSetting(prefix + "wtag2");
    if (!tag.empty() || !tag2.empty()) {
      destination = Value::text(tag);
      mode = Value::text(tag2);
    } else {
      layout::vxwinprn(layout::k_dftprinter, destination, mode);
    }
  }
  // Remembered after the defaults are filled in, so the comparison is with what the dialog started
  // from. Compared with the request's empty tags instead, merely accepting the default would turn
  // it into settings of the request's own.
  const std::string startTag = text(destination), startTag2 = text(mode);
  layout::vxwinprn(layout::k_modprinter, destination, mode);
  const std::string tag = text(destination), tag2 = text(mode);
  if (tag != startTag || tag2 != startTag2) {
    options_->useDefault = false;
    options_->changed = true;
    options_->tag = tag;
    options_->tag2 = tag2;
    options_->printerName = plat::vxqdevname(tag, 2) + " on " + plat::vxqdevname(tag, 3);
    options_->orientation = plat::vxqdevmode(tag2, 7);
    options_->paper = plat::vxqdevmode(tag2, 8);
    storeRequest();
  }
  // Unchanged: the request keeps the tags it had, none when it had none.
  refresh();
}

// Empties the five values together, since blank tags are what modify() takes as having no
// settings, and writes the blanks through to the out_ values at once.
void PrintOptionsForm::dropOwnSettings() {
  options_->tag.clear();
  options_->tag2.clear();
  options_->printerName.clear();
  options_->orientation = 0;
  options_->paper = 0;
  options_->useDefault = true;
  options_->changed = true;
  storeRequest();
}

// Only ticking has an effect here: unticking changes no option, and useDefault goes back to false
// through modify().
void PrintOptionsForm::setUseDefault(bool on) {
  if (readOnly_ || !display_.defaultEnabled) return;
  if (on) dropOwnSettings();
  refresh();
}

void PrintOptionsForm::setPrompt(bool on) {
  if (readOnly_) return;
  options_->prompt = on;
  options_->changed = true;
}

// Finds the user's or the preference set's row, locks it, writes the five values and then puts the
// request itself on the default. A missing table, a missing row and a failed lock all end in the
// same message and false, with the options untouched.
bool PrintOptionsForm::saveAsDefault() {
  if (readOnly_ || !display_.saveEnabled) return false;
  const bool user = userPrinter_;
  const char* alias = user ? "VX_USER" : "VXPREFER";
  const std::string keyField = user ? "lg_userid" : "pf_name";
  const std::string wanted = upper(trimAll(user ? model::loggedOnUser() : textSetting("pf_name")));
  const std::string prefix = user ? "lg_" : "pf_";
  const char* refused = user ? kUserLocked : kPreferenceLocked;
  auto say = [refused, user] {
    shell::msgsvcverify(refused, "vxrpgprt",
                        user ? "Could not update User file: another user holds your row. Try again later."
                             : "Could not update Preference file: another user holds the report set's row. Try again "
                               "later.");
    shell::msgsvc(Value::text(refused));
    return false;
  };

  rt::Session& s = rt::session();
  rt::WorkArea* area = s.find(alias);
  if (!area || !area->used()) return say();
  // The work area selected on entry is put back on both ways out below, so the caller's selection
  // survives.
  const int former = s.selected();
  s.select(area->number());
  bool found = false;
  // Names are compared trimmed and in upper case, so case and padding do not matter.
  for (area->goTop(); !area->eof(); area->skip())
    if (upper(trimAll(text(area->get(keyField)))) == wanted) {
      found = true;
      break;
    }
  const uint32_t row = area->recno();
  const bool locked = found && (area->isRLocked(row) || area->rlock() ||
                                shell::vxnetrlk(shell::waitCount(), std::to_string(row), area->alias()));
  if (!locked) {
    s.select(former);
    return say();
  }
  area->replace(prefix + "wtag", Value::memo(options_->tag));
  area->replace(prefix + "wtag2", Value::memo(options_->tag2));
  area->replace(prefix + "worien", Value::number(options_->orientation));
  area->replace(prefix + "wpaper", Value::number(options_->paper));
  area->replace(prefix + "wprnam", Value::memo(options_->printerName));
  area->unlock(row);
  // Copies the stored row into the named values, because refresh() shows the default from those
  // and not from the table. For a user, lg_wprnam in the row becomes the setting lg_wprnam.
  for (const char* v : kFive) setSetting(prefix + v, area->get(prefix + v));
  s.select(former);
  // Must follow the writes to the row, as it clears the very options they take their values from.
  dropOwnSettings();
  refresh();
  return true;
}

// A read-only request reports Cancel even when OK is pressed.
void PrintOptionsForm::ok() { options_->okcan = readOnly_ ? "Cancel" : "OK"; }

void PrintOptionsForm::cancel() { options_->okcan = "Cancel"; }

}  // namespace editor
