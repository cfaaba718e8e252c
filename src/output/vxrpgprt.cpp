/*
 * Copies the request's out_ printer settings into a window object, runs the window modally on that
 * object, and writes the settings back from it after OK or from a snapshot otherwise. The snapshot
 * is taken before anything else, so it holds the values as the request had them. The pf_ settings
 * may carry the default printer while the window is open; they are reloaded as soon as it closes,
 * before its result is looked at.
 */
#include "output/vxrpgprt.h"

#include <memory>

#include "layout/printertags.h"
#include "platform/printerservices.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/text.h"
#include "shell/values.h"

namespace output {

namespace {

using rt::Value;
using shell::flagSetting;
using shell::numberSetting;
using shell::setSetting;
using shell::textSetting;

// The request's printer values that the window may change.
struct RequestPrinter {
  std::string tag, tag2, name;
  // Kept as double like the numeric settings; the window works on int copies, so a fraction is cut
  // off after OK, whereas Cancel puts back the exact number.
  double orientation = 0, paper = 0;
  static RequestPrinter current() {
    // Positional: the order must follow the member declarations tag, tag2, name, orientation,
    // paper.
    return {textSetting("out_wtag"), textSetting("out_wtag2"), textSetting("out_wprnam"), numberSetting("out_worien"),
            numberSetting("out_wpaper")};
  }
  void store() const {
    setSetting("out_wtag", Value::text(tag));
    setSetting("out_wtag2", Value::text(tag2));
    setSetting("out_wprnam", Value::text(name));
    setSetting("out_worien", Value::number(orientation));
    setSetting("out_wpaper", Value::number(paper));
  }
};

// Name endings shared by both sources: "wtag" is read as lg_wtag or pf_wtag and is written to
// pf_wtag.
constexpr const char* kDefaults[] = {"wtag", "wtag2", "worien", "wpaper", "wprnam"};

// The preference's printer values again as stored: from the preference set's row, or, for a user whose
// printer settings replace the preference set's, from the user's values.
void reloadPreferencePrinter() {
  if (flagSetting("lg_ovrprn")) {
    for (const char* v : kDefaults) {
      // A user value that is missing or is an array is skipped, which leaves that pf_ setting as
      // it stands.
      const rt::Variable* user = rt::current().names().find(std::string("lg_") + v);
      if (user && !user->isArray()) setSetting(std::string("pf_") + v, user->value);
    }
    return;
  }
  rt::WorkArea* prefer = rt::session().find("VXPREFER");
  if (!prefer || !prefer->used()) return;
  using shell::text::trimAll;
  using shell::text::upper;
  const std::string wanted = upper(trimAll(textSetting("pf_name")));
  // The scan moves the record pointer of a work area others may be using, so its position is kept;
  // 0 means there was no record to return to.
  const uint32_t at = prefer->eof() ? 0 : prefer->recno();
  for (prefer->goTop(); !prefer->eof(); prefer->skip()) {
    // Names match without regard to case or outer blanks, and the first match ends the scan.
    if (upper(trimAll(prefer->get("pf_name").asString())) != wanted) continue;
    for (const char* v : kDefaults) setSetting(std::string("pf_") + v, prefer->get(std::string("pf_") + v));
    break;
  }
  if (at) prefer->goTo(at);
}

}  // namespace

bool vxrpgprt(bool& changed) {
  const RequestPrinter before = RequestPrinter::current();
  auto options = std::make_shared<PrintOptions>();
  options->libraries = flagSetting("pg_loadlibs");
  options->printers = plat::printers().any();
  options->tag = before.tag, options->tag2 = before.tag2, options->printerName = before.name;
  options->orientation = static_cast<int>(before.orientation), options->paper = static_cast<int>(before.paper);
  // Without the printer services this is false whatever out_wdftpr holds.
  options->useDefault = options->libraries && flagSetting("out_wdftpr");
  options->prompt = flagSetting("out_prndlg");
  options->changed = changed;

  // Make sure a default printer exists; for a request on the default options with no preference printer,
  // show the default printer as the preference's while the window is open.
  bool defaultShown = false;
  if (options->libraries) {
    Value destination = Value::text(""), deviceMode = Value::text("");
    // Leaves before the window opens and before anything is stored, so the request and the
    // caller's flag stay as they were.
    if (!layout::vxwinprn(layout::k_dftprinter, destination, deviceMode).asLogical()) return false;
    if (textSetting("pf_wtag").empty() && textSetting("pf_wtag2").empty() && options->useDefault) {
      const std::string d = destination.asString(), m = deviceMode.asString();
      setSetting("pf_wtag", Value::text(d));
      setSetting("pf_wtag2", Value::text(m));
      setSetting("pf_wprnam", Value::text(plat::vxqdevname(d, 2) + " on " + plat::vxqdevname(d, 3)));
      setSetting("pf_worien", Value::number(plat::vxqdevmode(m, 7)));
      setSetting("pf_wpaper", Value::number(plat::vxqdevmode(m, 8)));
      defaultShown = true;
    }
  }

  // When no form can be made, okcan keeps its initial "Cancel" and the call ends like a cancelled
  // window.
  if (auto window = shell::makeForm("vxrpgprt_rdf", "", options)) window->showModal();
  if (defaultShown) reloadPreferencePrinter();

  if (!options->libraries || options->okcan != "OK") {
    // Also undoes out_ values that were written directly while the window was open.
    before.store();
    return false;
  }
  RequestPrinter{options->tag, options->tag2, options->printerName, static_cast<double>(options->orientation),
                 static_cast<double>(options->paper)}
      .store();
  setSetting("out_wdftpr", Value::logical(options->useDefault));
  setSetting("out_prndlg", Value::logical(options->prompt));
  // The window started from the caller's flag, so an earlier true survives unless the window
  // clears it.
  changed = options->changed;
  return changed;
}

}  // namespace output
