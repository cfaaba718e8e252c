/*
 * Turns the choices made in the output window into named settings for the next step. The
 * constructor collects the labels and the send-to list once. The chosen entry stays in the form,
 * while the mail tick and address live in opb_sendmail and op_msgemail. Which controls are open is
 * worked out on each call, so the window has to ask again after a change.
 */
#include "editor/nextaction.h"

#include "editor/descriptions.h"
#include "model/textrules.h"
#include "output/previewtoolbars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/msgsvc.h"
#include "shell/outputtypes.h"
#include "shell/recipients.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

namespace {

std::string trimmed(std::string_view name) { return std::string(trimAll(shell::textSetting(name))); }
void put(std::string_view name, Value v) { shell::setSetting(name, std::move(v), false); }
// Goes by the beginning in any letter case, so a site entry such as "Printer 2" is a print too.
bool printing(const std::string& entry) { return upper(entry).starts_with("PRINT"); }

// A field of the request table's current row, trimmed; the request value of that name without a row.
std::string rowField(const char* field, const char* otherwise) {
  // The row counts when the table is open, not past its end and has the field; a value that is not
  // text also falls through to the setting.
  if (rt::WorkArea* a = rt::session().find("Rpt_Rqst"); a && a->used() && !a->eof() && a->field(field) >= 0) {
    const Value v = a->get(field);
    if (v.isText()) return std::string(trimAll(v.asString()));
  }
  return trimmed(otherwise);
}

}  // namespace

const std::vector<std::string>& defaultSendTo() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const std::vector<std::string> entries = [] {
    std::vector<std::string> e{"Print",
                               "PDF",
                               "Excel/XLS",
                               "Excel/XLS-Launch",
                               "Excel Chart-Pie",
                               "Excel Chart-Column",
                               "Excel Chart-Bar",
                               "Excel Chart-Line",
                               "Excel Chart-3D Pie",
                               "Excel Chart-3D Column",
                               "Excel Chart-3D Bar",
                               "Excel Chart-3D Line",
                               "XML",
                               "XML-Launch"};
    // The two table files, as the output stage knows them.
    e.emplace_back(shell::kDataTableTypes[0]);
    e.emplace_back(shell::kDataTableTypes[1]);
    for (const char* t : {"ASCII-SDF", "ASCII-Std. Delimited", "ASCII-Tab Delimited", "ASCII-Custom Delimited",
                          "Mail Merge-WordPerfect 5.x", "Mail Merge-Generic", "Mail Merge-Microsoft Word"})
      e.emplace_back(t);
    return e;
  }();
  return entries;
}

NextActionForm::NextActionForm() {
  labels_.request = shell::textSetting("lb_request", "Request");
  labels_.name = rowField("rq_name", "rq_name");
  labels_.description = rowField("rq_desc", "rq_desc");
  labels_.requestTypeIs = requestTypeLine();
  labels_.output = vxdspout();
  labels_.layout = vxdsptyp();
  labels_.tally = shell::textSetting("sql_tallytxt", "Records Selected");

  entries_ = output::siteSendToEntries();
  // The built-in list replaces an empty one, so entry 0, chosen at the start, exists.
  if (entries_.empty()) entries_ = defaultSendTo();
  // Mailing starts unticked for each new form, whereas an address already set is kept.
  put("opb_sendmail", Value::logical(false));
  if (!rt::current().names().exists("op_msgemail")) put("op_msgemail", Value::text(""));
}

std::string NextActionForm::caption() const { return "Output Choices - " + labels_.name; }

void NextActionForm::choose(size_t entry) {
  // A number past the end leaves the choice as it was, which keeps entries_[chosen_] in range:
  // with 23 entries, 22 is the last one taken.
  if (entry < entries_.size()) chosen_ = entry;
}

bool NextActionForm::emailEnabled() const { return !entries_.empty() && !printing(entries_[chosen_]); }
// Needs both: a tick set for "PDF" stays stored when "Print" is chosen, but the address field
// closes.
bool NextActionForm::addressEnabled() const { return emailEnabled() && emailTicked(); }
bool NextActionForm::emailTicked() const { return shell::flagSetting("opb_sendmail"); }
void NextActionForm::setEmail(bool ticked) { put("opb_sendmail", Value::logical(ticked)); }
void NextActionForm::setAddress(const std::string& address) {
  // Longer text is cut: of 120 characters the first 100 stay.
  put("op_msgemail", Value::text(address.substr(0, kAddressLength)));
}
std::string NextActionForm::address() const { return shell::textSetting("op_msgemail"); }

bool NextActionForm::layoutEnabled() const { return shell::fullAccessLevel() || shell::flagSetting("pf_editfrx"); }
bool NextActionForm::showSqlVisible() const { return shell::flagSetting("pf_showSQL"); }

// A refused Go returns before an output value is written and leaves the typed address for
// correction. With "PDF" chosen, opb_export becomes "PDF"; a print entry of any wording stores the
// fixed word "Print" in opb_print.
bool NextActionForm::go() {
  // No mail without "Email To" ticked and offered: the address goes.
  if (!addressEnabled())
    setAddress("");
  else if (!shell::recipientsAccepted(address()))
    return false;
  const std::string entry = entries_.empty() ? std::string() : entries_[chosen_];
  if (printing(entry))
    put("opb_print", Value::text("Print"));
  else
    put("opb_export", Value::text(entry));
  return true;
}

void NextActionForm::editLayout() {
  // The right is checked here as well, so the call does nothing without it, whatever the window
  // offers.
  if (layoutEnabled()) put("opb_form", Value::text("Layout"));
}
void NextActionForm::preview() { put("opb_prev", Value::text("Prev")); }
void NextActionForm::showSql() {
  if (showSqlVisible()) put("opb_sql", Value::text("Sql"));
}
void NextActionForm::close() { put("opb_done", Value::text("Close")); }

}  // namespace editor
