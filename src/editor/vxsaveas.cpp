/*
 * Holds the state of the Save As dialog and settles whether a name may be used. The constructor
 * loads it from the settings and the request table, the box and list handlers change it, and
 * val_sv_opt() checks the name and writes the locks and the title back to the settings. While the
 * dialog is open the request table's own row doubles as the highlighted list row, so it moves
 * about; finish() has to run last to put it back and to hand over the name and options. vxsaveas()
 * keeps that order.
 */
#include "editor/vxsaveas.h"

#include "editor/requesttable.h"
#include "editor/vxvalnam.h"
#include "model/textrules.h"
#include "reqmgr/shortpath.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/dialogs.h"
#include "shell/paths.h"
#include "shell/shipped.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using model::beginsWith;
using rt::Value;
using shell::ShippedMessage;
using shell::text::trimAll;
using shell::text::trimRight;
using shell::text::upper;

constexpr ShippedMessage kBlank{"Request name may not be blank.", "%C1% name may not be blank."};
constexpr ShippedMessage kEnterName{"Please enter a Request Name", "Please enter a %C1% Name."};
constexpr ShippedMessage kOverwrite{"Overwrite an existing request?",
                                    "Overwrite an existing %C1%?|The %C1% of that name is replaced by this one.",
                                    "YN", "QUESTION.BMP"};
constexpr ShippedMessage kMayNotUpdate{"You may not update a  %C1%  th",
                                       "You may not update a %C1% that belongs to another user.|Please save it "
                                       "under another name."};
constexpr ShippedMessage kInUse{" %C1%  name already in use.Ple",
                                "%C1% name already in use.|Please choose another name."};

// The order is that of allowed_, openingLocks_ and the header's help numbers and captions; all are
// read by the same index.
constexpr const char* kLocks[] = {"rq_lockfld", "rq_locksrt", "rq_lockflt", "rq_lockout"};

std::string textOf(const Value& v) { return v.isText() && !v.isNull() ? v.asString() : std::string(); }
std::string trimmed(std::string_view s) { return std::string(trimAll(s)); }
std::string word() { return shell::textSetting("lb_request", "Request"); }
// The request word with its first letter in upper case and the rest in lower case.
std::string properWord() {
  const std::string w = rt::chars::lower(trimAll(word()));
  if (w.empty()) return w;
  // The split falls at the end of the first character, which may take more than one byte, so the
  // capital is made from the whole character: "REQUEST" becomes "Request".
  const size_t first = rt::chars::offsetOf(w, 1);
  return upper(w.substr(0, first)) + w.substr(first);
}
bool fullRights() { return shell::fullAccessLevel(); }
bool sameUser(std::string_view a, std::string_view b) { return upper(trimAll(a)) == upper(trimAll(b)); }

}  // namespace

SaveAsForm::SaveAsForm(double sv_frxopt, double sv_outopt) : frxopt_(sv_frxopt), outopt_(sv_outopt) {
  const std::string requestName = trimmed(shell::textSetting("rq_name"));
  name_ = requestName.empty() ? std::string("NO_NAME") : upper(requestName);
  title_ = std::string(trimRight(shell::textSetting("rq_desc")));
  openingTitle_ = title_;
  isNew_ = shell::flagSetting("ed_new");
  for (size_t i = 0; i < 4; ++i) {
    openingLocks_[i] = shell::flagSetting(kLocks[i]);
    allowed_[i] = !openingLocks_[i];
  }
  // A request never stored is the user's own.
  allowEnabled_ =
      isNew_ || sameUser(shell::textSetting("rq_user"), shell::textSetting("pf_user")) || fullRights();

  const bool saveAs = !trimAll(shell::textSetting("save_as")).empty();
  const std::string outType = trimmed(shell::textSetting("out_type"));
  const std::string frx = trimmed(shell::textSetting("out_frx"));
  const std::string out = trimmed(shell::textSetting("out_file"));
  const std::string sendTo = trimmed(shell::textSetting("out_sendto"));
  layoutShown_ = !frx.empty();
  // Copy or share can be chosen only on a Save As of a report or label that has a layout, and the
  // pf_sharfrx setting can switch the choice off.
  layoutEnabled_ = saveAs && (beginsWith(outType, "Report") || beginsWith(outType, "Label")) && layoutShown_ &&
                   shell::flagSetting("pf_sharfrx", true);
  if (layoutShown_) layoutPath_ = reqmgr::fnshortpath(shell::Addfrxpath(frx), kShownPath);
  outputShown_ = !out.empty();
  outputEnabled_ = saveAs && !beginsWith(sendTo, "Screen") && !beginsWith(sendTo, "Printer") && outputShown_;
  if (outputShown_) outputPath_ = reqmgr::fnshortpath(shell::AddOutPath(out), kShownPath);

  // The position is noted before anything here moves the table. For a stored request, the title
  // that finish() compares with is the one in the table's row, not the setting, which may already
  // differ from it.
  if (rt::WorkArea* table = requestTable()) {
    atEnd_ = table->eof();
    record_ = table->recno();
    if (!isNew_ && !atEnd_) openingTitle_ = std::string(trimRight(textOf(table->get("rq_desc"))));
  }
  refreshList();
}

std::string SaveAsForm::caption() const { return " Save " + word() + " as "; }

size_t SaveAsForm::nameWidth() { return requestNameWidth(); }

void SaveAsForm::setName(const std::string& name) {
  const std::string up = upper(name);
  name_ = std::string(rt::chars::slice(up, 0, nameWidth()));
}

void SaveAsForm::setTitle(const std::string& title) { title_ = std::string(rt::chars::slice(title, 0, kTitleWidth)); }

void SaveAsForm::setAllowed(size_t part, bool ticked) {
  if (!allowEnabled_) return;
  allowed_.at(part) = ticked;
  shell::setSetting("ed_change", Value::logical(true), false);
}

// An option whose group is disabled keeps its preset, which finish() hands back unchanged.
void SaveAsForm::setLayoutOption(double option) {
  if (layoutEnabled_) frxopt_ = option;
}
void SaveAsForm::setOutputOption(double option) {
  if (outputEnabled_) outopt_ = option;
}

// Walking the rows moves the table, so its place is saved first and restored afterwards;
// val_sv_name() relies on the row it has just gone to staying current.
void SaveAsForm::refreshList() {
  listed_.clear();
  rt::WorkArea* table = requestTable();
  if (!table) return;
  const uint32_t at = table->recno();
  const bool atEnd = table->eof();
  for (table->goTop(); !table->eof(); table->skip())
    listed_.push_back({table->recno(), trimmed(textOf(table->get("rq_name"))), trimmed(textOf(table->get("rq_desc")))});
  if (!atEnd && at >= 1 && at <= table->table().recordCount())
    table->goTo(at);
  else
    table->place(0, false);
}

// Matched by record number, as the table's order and filter can make a row's place in the list
// differ from it.
int SaveAsForm::currentRow() const {
  rt::WorkArea* table = requestTable();
  if (!table || table->eof()) return -1;
  for (size_t i = 0; i < listed_.size(); ++i)
    if (listed_[i].record == table->recno()) return static_cast<int>(i);
  return -1;
}

// A refused name is cleared and OK goes off; a blank one only brings the message. An accepted name
// moves the table: with ALPHA and GAMMA listed, BETA goes to GAMMA and leaves OK on, while ALPHA
// goes to its own row and turns OK off.
bool SaveAsForm::val_sv_name(bool byEsc) {
  if (byEsc) return true;
  if (trimAll(name_).empty()) {
    shell::showShipped(kBlank, properWord());
    return false;
  }
  std::string checked = name_;
  const bool accepted = vxvalnam(checked);
  name_ = trimmed(checked);
  if (!accepted) {
    name_.clear();
    okEnabled_ = false;
    return false;
  }
  rt::WorkArea* table = requestTable();
  okEnabled_ = true;
  if (table) {
    // The list stands on the request of that name, or on the nearest following one.
    uint32_t exact = 0, following = 0;
    // following takes the first row in list order with a greater name, so it is the nearest one
    // when the list is sorted by name. Record numbers start at 1, which lets 0 mean not found.
    for (const Listed& row : listed_) {
      const std::string listedName = upper(row.name);
      if (listedName == name_) exact = row.record;
      if (!following && listedName > name_) following = row.record;
    }
    if (exact) {
      table->goTo(exact);
      okEnabled_ = false;
    } else if (following) {
      table->goTo(following);
    }
  }
  refreshList();
  return true;
}

void SaveAsForm::val_sv_prompt(size_t row) {
  if (row >= listed_.size()) return;
  if (rt::WorkArea* table = requestTable()) table->goTo(listed_[row].record);
  name_ = listed_[row].name;
  title_ = listed_[row].title;
  okEnabled_ = false;
}

// Any text but CANCEL counts as OK. The locks are written before the name is checked, so after a
// refused OK they already hold the new choice; Cancel puts the opening ones back.
bool SaveAsForm::val_sv_opt(const std::string& button) {
  if (upper(trimAll(button)) == "CANCEL") {
    result_.clear();
    for (size_t i = 0; i < 4; ++i) shell::setSetting(kLocks[i], Value::logical(openingLocks_[i]));
    return true;
  }
  for (size_t i = 0; i < 4; ++i) shell::setSetting(kLocks[i], Value::logical(!allowed_[i]));
  const std::string name = upper(trimmed(name_));
  if (name.empty() || name == "NO_NAME") {
    shell::showShipped(kEnterName, properWord());
    return false;
  }
  // The name rules once more, whatever way the box was left.
  std::string checked = name;
  if (!validStoredName(checked)) {
    name_.clear();
    okEnabled_ = false;
    return false;
  }
  name_ = trimmed(checked);
  // Four cases for a name already stored: with the right to it, the request's own name passes
  // without a question and another one needs a yes; without that right both are refused, each with
  // its own message.
  if (const StoredRequest found = findStoredRequest(name_); found.row != 0) {
    const std::string& owner = found.owner;
    const bool ownRequest = !isNew_ && name_ == upper(trimmed(shell::textSetting("rq_name")));
    if (sameUser(owner, shell::textSetting("pf_user")) || fullRights()) {
      if (!ownRequest) {
        const Value yes = shell::showShipped(kOverwrite, word());
        if (!(yes.type() == rt::Type::Logical && yes.asLogical())) return false;
      }
    } else {
      shell::showShipped(ownRequest ? kMayNotUpdate : kInUse, ownRequest ? word() : properWord());
      return false;
    }
  }
  shell::setSetting("rq_desc", Value::text(title_));
  result_ = name_;
  return true;
}

std::string SaveAsForm::finish(double& sv_frxopt, double& sv_outopt) {
  if (rt::WorkArea* table = requestTable()) {
    if (!atEnd_ && record_ >= 1 && record_ <= table->table().recordCount())
      table->goTo(record_);
    else
      table->place(0, false);
  }
  // Trailing blanks do not count as a change of title. A cancelled dialog has an empty result_ and
  // marks nothing.
  if (!isNew_ && !result_.empty() && trimRight(shell::textSetting("rq_desc")) != trimRight(openingTitle_))
    shell::setSetting("ed_change", Value::logical(true), false);
  sv_frxopt = frxopt_;
  sv_outopt = outopt_;
  return result_.empty() ? std::string() : shell::text::padRight(result_, nameWidth());
}

std::string vxsaveas(double& sv_frxopt, double& sv_outopt) {
  auto logic = std::make_shared<SaveAsForm>(sv_frxopt, sv_outopt);
  // Without a window nobody can answer: the save is cancelled.
  if (auto form = shell::makeForm("vxsaveas_rdf", shell::kFormsLibrary, logic)) form->showModal();
  // finish() also runs when no form could be made; result_ is then still empty, and so is the
  // answer.
  return logic->finish(sv_frxopt, sv_outopt);
}

}  // namespace editor
