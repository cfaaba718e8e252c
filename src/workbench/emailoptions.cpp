/*
 * Copies a request's mail settings into plain members that a dialog can show and edit, and writes
 * them back when OK succeeds. Load must come first: it builds the list of formats, then picks the
 * index into that list, then fills the text fields and the burst items. Edits touch only these
 * members, so the request stays unchanged until OK. OK turns the chosen burst caption back into a
 * field name by searching the request's columns first and its data dictionary second.
 */
#include "workbench/emailoptions.h"

#include "model/crqstitem.h"
#include "model/crqstsortline.h"
#include "model/crqstsorts.h"
#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/partlock.h"
#include "model/textrules.h"
#include "model/vkelinfo.h"
#include "platform/mailclient.h"
#include "shell/handlers.h"
#include "shell/msgsvc.h"
#include "shell/paths.h"
#include "shell/values.h"

namespace workbench {

namespace {

using model::beginsWith;
using rt::Value;

constexpr int kUserError = 1098;
constexpr const char* kSubject = "Results from Kelvane! :";
constexpr const char* kLineBreakKey = "A mail header cannot hold a l";
constexpr const char* kLineBreakText = "The sender's name, the sender's address and the subject of a mail cannot hold a line break.";

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }
// Captions and field names are matched without regard to case or surrounding blanks, both when the
// burst list is built and when a caption is looked up again.
bool sameText(std::string_view a, std::string_view b) { return rt::chars::upper(trimmed(a)) == rt::chars::upper(trimmed(b)); }
bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// A null item, or one whose property cannot be read, counts as not being an e-mail item.
bool emailItem(const rt::ObjectRef& item) {
  Value v;
  return item && item->getProperty("EmailItem", v) && model::isTrue(v);
}

// The cast gives null when the DataItems object has another type, so callers test the result
// before looping.
std::shared_ptr<model::vkelinfo> dictionary(const model::orequest& r) {
  return std::dynamic_pointer_cast<model::vkelinfo>(model::objectProperty(r.oKelvane(), "DataItems"));
}

// The request's burst field: what follows "BURST-" in its recipients; empty when it does not burst.
std::string storedBurstField(const model::orequest& r) {
  const std::string to = trimmed(r.text("MsgSendTo"));
  // The prefix with its dash is six characters long: "BURST-Email" gives "Email", while "BURST-"
  // alone gives an empty string and so counts as no burst.
  return beginsWith(to, "BURST") && to.size() > 6 ? trimmed(to.substr(6)) : std::string();
}

}  // namespace

EmailOptionsLogic::EmailOptionsLogic() : mailClientInstalled(plat::desktopMailClientInstalled) {}

void EmailOptionsLogic::Load(std::shared_ptr<model::orequest> request) {
  request_ = std::move(request);
  // With a null request the other members keep their earlier values, and OK refuses to run.
  if (!request_) return;
  locked = model::partLocked(*request_, "LockOutput");
  // 1, 2: a stored "M" chooses the mail program's entry, anything else the server's.
  AddServerOptions();
  // Only the first letter counts, in either case. The format list must already be built, because
  // `format` is an index into it: the server is the last entry, and index 0 is the mail program
  // only when two entries exist.
  const bool client = rt::chars::upper(trimmed(request_->text("MailFormat"))).starts_with("M");
  format = client ? 0 : static_cast<int>(formats.size()) - 1;
  // 3, 4
  LoadRequestFields();
  // A stored server name wins over a stored "M".
  if (!trimmed(server).empty()) format = static_cast<int>(formats.size()) - 1;
  // 5
  LoadEmailFields();
  // 6: from the stored format alone; an "S" request whose server is the set's stays "S".
  useDefault = trimmed(request_->text("MailFormat")).empty();
}

// The desktop's mail program is offered only while the program and the preference set leave the format
// open (a site that names one mails by it through "Use default email settings").
void EmailOptionsLogic::AddServerOptions() {
  formats.clear();
  const bool formatOpen =
      trimmed(shell::textSetting("pg_mailfmt")).empty() && trimmed(shell::textSetting("pf_mailfmt")).empty();
  // The function is public and can be replaced or emptied, so it is tested before the call. It
  // runs only when the format is still open.
  if (formatOpen && mailClientInstalled && mailClientInstalled()) formats.emplace_back(kMailClient);
  formats.emplace_back(kOtherServer);
}

void EmailOptionsLogic::LoadRequestFields() {
  const model::orequest& r = *request_;
  server = r.text("SMTPServer");
  fromName = r.text("MsgFromName");
  fromEmail = model::trimmedRight(r.text("MsgFromEmail"));
  login = r.text("MsgLogin");
  password.clear();
  passwordTyped = false;
  passwordStored = !r.text("MsgPassword").empty();
  subject = model::trimmedRight(r.text("MsgSubject"));
  notes = r.text("MsgNote");
  // OK stores whatever the subject holds, so this default ends up in the request even if the user
  // never edits it.
  if (trimmed(subject).empty()) subject = std::string(kSubject) + shell::Strippath(trimmed(r.text("OutputFile")));
}

void EmailOptionsLogic::LoadEmailFields() {
  const std::string stored = storedBurstField(*request_);
  burstItems = {{kSelectItem, ""}};
  int remembered = -1;
  const auto add = [&](const std::string& caption, const std::string& field) {
    // The index is taken before the push, so it is the position the new entry gets: the first real
    // item gets 1, as the prompt holds 0.
    if (!stored.empty() && sameText(field, stored)) remembered = static_cast<int>(burstItems.size());
    burstItems.push_back({caption, field});
  };
  // The request's columns on e-mail items first, then the dictionary's other e-mail items.
  if (auto columns = request_->columns()) {
    for (size_t n = 1; n <= columns->Count(); ++n) {
      auto column = columns->column(n);
      if (column && emailItem(column->DataItem()))
        add(model::trimmedRight(column->text("Caption")), model::trimmedRight(column->text("FieldName")));
    }
  }
  if (auto items = dictionary(*request_)) {
    for (size_t n = 1; n <= items->Count(); ++n) {
      const rt::ObjectRef item = items->GetItem(n);
      if (!emailItem(item)) continue;
      const std::string caption = model::trimmedRight(model::textProperty(item, "DataItemName"));
      // Duplicates are judged by caption because burstField later searches by caption alone; a
      // second entry with the same caption could not be told apart.
      bool listed = false;
      for (const BurstEntry& e : burstItems) listed = listed || sameText(e.caption, caption);
      if (!listed) add(caption, model::trimmedRight(model::textProperty(item, "FieldName")));
    }
  }
  // The prompt is always in the list, so a size of 1 means that no e-mail item was found.
  burstEnabled = burstItems.size() > 1;
  burstTicked = false;
  burstSelected = -1;
  if (!burstEnabled) {
    burstItems.front().caption = kNoItems;
    burstSelected = 0;
    return;
  }
  if (!stored.empty()) {
    setBurst(true);
    // This must follow setBurst, which resets the selection to 0. A stored field that matches no
    // entry leaves -1 here, and OK then treats the request as not bursting.
    burstSelected = remembered;
  }
}

void EmailOptionsLogic::setBurst(bool ticked) {
  if (!burstEnabled) return;
  burstTicked = ticked;
  // Entry 0 is the prompt, so ticking the box alone does not start a burst; an item must be chosen
  // as well. Clearing the box leaves the selection as it is, since OK tests the tick first.
  if (ticked) burstSelected = 0;
}

// The selection must be a valid index into burstItems, which OK checks before calling. Columns are
// searched before the dictionary, so `addIt` is set only for an item the request does not show
// yet. The first caption that matches wins.
bool EmailOptionsLogic::burstField(std::string& field, bool& addIt, std::string& caption) const {
  caption = burstItems[static_cast<size_t>(burstSelected)].caption;
  addIt = false;
  if (auto columns = request_->columns()) {
    for (size_t n = 1; n <= columns->Count(); ++n) {
      auto column = columns->column(n);
      if (column && sameText(column->text("Caption"), caption)) {
        field = trimmed(column->text("FieldName"));
        return true;
      }
    }
  }
  if (auto items = dictionary(*request_)) {
    for (size_t n = 1; n <= items->Count(); ++n) {
      const rt::ObjectRef item = items->GetItem(n);
      if (item && sameText(model::textProperty(item, "DataItemName"), caption)) {
        field = trimmed(model::textProperty(item, "FieldName"));
        addIt = true;
        return true;
      }
    }
  }
  shell::vxerroru(kUserError, "Could not find definition for " + caption, "frmemailoptions", 0);
  return false;
}

bool EmailOptionsLogic::OK() {
  if (!request_ || locked) return false;
  model::orequest& r = *request_;
  // Everything is checked before anything is written.
  if (hasLineBreak(fromName) || hasLineBreak(fromEmail) || hasLineBreak(subject)) {
    shell::msgsvcverify(kLineBreakKey, "OK", kLineBreakText);
    shell::msgsvc(Value::text(kLineBreakKey));
    return false;
  }
  // Index 0 (the prompt) and -1 (nothing selected) both mean no burst, even with the box ticked.
  const bool bursting = burstEnabled && burstTicked && burstSelected > 0 &&
                        burstSelected < static_cast<int>(burstItems.size());
  std::string field, caption;
  bool addIt = false;
  if (bursting && !burstField(field, addIt, caption)) return false;
  // 1, 2
  const bool client = formats.size() == 2 && format == 0;
  // Default settings are stored as an empty format, which Load reads back as `useDefault`.
  // Otherwise "M" needs both entries in the list and index 0; with a single entry, index 0 is the
  // server and "S" is stored.
  r.set("MailFormat", Value::text(useDefault ? "" : client ? "M" : "S"));
  r.set("SMTPServer", Value::memo(server));
  r.set("MsgFromName", Value::memo(fromName));
  r.set("MsgFromEmail", Value::text(fromEmail));
  r.set("MsgLogin", Value::memo(login));
  // An untouched box leaves the stored password alone, while a box that was typed in and then
  // emptied stores an empty one.
  if (passwordTyped) r.set("MsgPassword", Value::text(password));
  r.set("MsgSubject", Value::text(trimmed(subject)));
  r.set("MsgNote", Value::memo(trimmed(notes)));
  // 3, 4: a burst set-up, or none.
  if (bursting) {
    r.set("MsgSendTo", Value::text("BURST-" + field));
    if (addIt) {
      if (auto columns = r.columns()) columns->additem(caption, true);
      if (auto sorts = r.sorts()) {
        const size_t before = sorts->Count();
        sorts->additem(caption, "A", true);
        if (sorts->Count() > before) {
          sorts->moveitem(Value::number(static_cast<double>(sorts->Count())), Value::number(1));
          if (auto line = std::dynamic_pointer_cast<model::crqstsortline>(sorts->line(1))) {
            line->setProperty("NoHeader", Value::logical(true));
            line->setProperty("NoFooter", Value::logical(true));
          }
        }
      }
    }
  } else if (beginsWith(trimmed(r.text("MsgSendTo")), "BURST-")) {
    // Only a burst entry is cleared; ordinary recipients in the same property are kept.
    r.set("MsgSendTo", Value::text(""));
  }
  return true;
}

}  // namespace workbench
