/*
 * Turns clicks on the preview toolbars into settings that the output loop reads, and runs prints
 * and exports on the spot where the preview can stay open. OutputToolbar reads rights, captions
 * and stripe numbers once when it is built; its actions store an opb_ choice first and close the
 * preview and the host afterwards, because the loop acts on that choice when the host is gone.
 * DynamicFilters reads the distinct values of the selected result cursor, keeps one chosen index
 * per list and passes the choices on to the drill-down as typed field and value pairs. Named
 * session settings are the state shared by these parts, so the order of setting, clearing and
 * closing matters throughout.
 */
#include "output/previewtoolbars.h"
#include "output/vxoutopt.h"

#include <algorithm>

#include "layout/genreport.h"
#include "layout/linkmarkup.h"
#include "output/common.h"
#include "output/vxdorepo.h"
#include "output/vxoutgui.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/help.h"
#include "shell/msgsvc.h"
#include "shell/outerror.h"
#include "shell/text.h"
#include "shell/values.h"
#include "shell/outputtypes.h"

namespace output {

namespace {

using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

rt::Names& names() { return rt::current().names(); }
std::string trim(std::string_view s) { return std::string(trimAll(s)); }
void set(std::string_view name, Value v) { shell::setSetting(name, std::move(v)); }

// Looks the variable up on each call and answers a borrowed pointer, or null when loVX is missing,
// an array or not an object. Callers test it before use and don't keep it.
rt::Object* application() {
  const rt::Variable* v = names().find("loVX");
  return v && !v->isArray() && v->value.type() == rt::Type::Object ? v->value.asObject().get() : nullptr;
}

// A right of the logged-on user: the application object's user, else the user's own flag.
bool userRight(const char* right, const char* field) {
  // A logical property on the user object is final, even when it is false. The flag in `field`
  // counts only when there is no application object, no user object, or the property is missing or
  // not logical.
  if (rt::Object* app = application()) {
    Value user;
    if (app->getProperty("User", user) && user.type() == rt::Type::Object && user.asObject()) {
      Value v;
      if (user.asObject()->getProperty(right, v) && v.type() == rt::Type::Logical) return v.asLogical();
    }
  }
  return shell::flagSetting(field);
}

// With `done` false the opb_done choice survives while the other five are blanked.
void clearChoices(bool done) {
  for (const char* name : {"opb_export", "opb_prev", "opb_print", "opb_done", "opb_form", "opb_sql"})
    if (done || std::string_view(name) != "opb_done") set(name, Value::text(""));
}

// A choice of blanks alone counts as not set, which matches the empty text clearChoices writes.
bool choiceSet(const char* name) { return !trim(shell::textSetting(name)).empty(); }

void message(const std::string& text) {
  rt::MessageRequest r;
  r.text = text;
  r.title = "Dynamic Filters";
  rt::current().host().messageBox(r);
}

// The values of an expression over the selected cursor, distinct by their text, in ascending order when
// they can be sorted.
std::vector<Value> distinctValues(const std::string& field) {
  rt::WorkArea& a = rt::session().current();
  // Zero marks a cursor that already stood at its end. The walk below finishes at the end too, so
  // only a real record number has to be restored.
  const uint32_t here = a.eof() ? 0 : a.recno();
  // Compiled once, then evaluated for each row as the record pointer moves.
  rt::Expr e = rt::Expr::compilePure(field);
  std::vector<Value> out;
  std::vector<std::string> seen;
  for (a.goTop(); !a.eof(); a.skip()) {
    Value v = e.eval();
    std::string text = layout::linkText(v);
    // Values are the same when their link texts are the same, and the first one met is kept. Rows
    // giving 3, 1, an empty text and 3 again leave 3 and 1, which the sort turns into 1 and 3.
    if (text.empty() || std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
    seen.push_back(text);
    out.push_back(std::move(v));
  }
  if (here) a.goTo(here);
  try {
    std::stable_sort(out.begin(), out.end(), [](const Value& x, const Value& y) {
      // Numbers and dates compare by value, so 9 comes before 10; by text, 10 would come first.
      // Other pairs fall through to the text comparison.
      if (x.isNumeric() && y.isNumeric()) return x.asNumber() < y.asNumber();
      if (x.type() == rt::Type::Date && y.type() == rt::Type::Date) return x.julianDay() < y.julianDay();
      return layout::linkText(x) < layout::linkText(y);
    });
  } catch (const rt::Error&) {
    // kept in the order collected
  }
  return out;
}

}  // namespace

std::vector<std::string> siteSendToEntries() {
  std::vector<std::string> entries;
  // The site's own list: its non-blank texts. The program's default, one empty element, is no list.
  std::vector<std::string> site;
  if (const rt::Variable* v = names().find("pg_outopts"); v && v->isArray())
    for (size_t i = 1; i <= v->array->size(); ++i)
      if (const Value& e = v->array->at(i); e.isText() && !trim(e.asString()).empty()) site.push_back(trim(e.asString()));
  if (site.empty()) return entries;
  // A site list of "PDF", a blank and "Excel/XLS" becomes Print, PDF, Excel/XLS. One that holds
  // "Printer" somewhere gets no extra entry, since that text already begins with PRINT.
  if (std::none_of(site.begin(), site.end(), [](const std::string& e) { return upper(e).starts_with("PRINT"); }))
    entries.push_back("Print");
  entries.insert(entries.end(), site.begin(), site.end());
  return entries;
}

std::vector<std::string> sendToEntries() {
  std::vector<std::string> entries = siteSendToEntries();
  if (!entries.empty()) return entries;
  const bool xtab = shell::flagSetting("glxtab");
  for (const char* e : {"Printer", "PDF", "Email", "Excel-Formatted", "Excel/XLS", "Excel/XLS-Launch", "Excel Chart-Pie",
                        "Excel Chart-Column", "Excel Chart-Bar", "Excel Chart-Line", "Excel Chart-3D Pie",
                        "Excel Chart-3D Column", "Excel Chart-3D Bar", "Excel Chart-3D Line", "Word Document",
                        "HTML Document", "XML (Formatted)", "XML-Launch"}) {
    const std::string_view name(e);
    // A cross-tab leaves out these three entries. "Printer" still comes first, which send() relies
    // on, as it prints for index 0 without looking at the text.
    if (xtab && (name == "Excel-Formatted" || name == "Word Document" || name == "HTML Document")) continue;
    entries.emplace_back(name);
  }
  // The native-table and older-layout choices of the output-type list.
  entries.emplace_back(shell::dataTableFormat(shell::kDataDbfCurrent));
  entries.emplace_back(shell::dataTableFormat(shell::kDataDbfOlder));
  for (const char* e : {"ASCII-SDF", "ASCII-Std. Delimited", "ASCII-Tab Delimited", "ASCII-Custom Delimited",
                        "Mail Merge-Generic", "Mail Merge-Microsoft Word"})
    entries.emplace_back(e);
  return entries;
}

void printOutput() { vxoutopt().printit(); }

OutputToolbar::OutputToolbar() : entries(sendToEntries()) {
  const bool fromEditor = !trim(shell::textSetting("ed_optbtn")).empty();
  // Coming from the editor, the Close button takes over the Edit Request caption and the separate
  // Edit Request button stays hidden. Otherwise Close is hidden, and Edit Request depends on the
  // Designer right.
  if (fromEditor) closeCaption = "Edit Request", closeWide = true, closeVisible = true;
  editRequestVisible = !fromEditor && userRight("Designer", "lg_design");
  showSqlVisible = userRight("ShowSQL", "lg_sql");
  editLayoutVisible = userRight("ModifyReportLayout", "lg_editfrx");
  // Separate from visibility: the button can be shown but disabled. editLayout() asks for both.
  editLayoutEnabled = shell::fullAccessLevel() || shell::flagSetting("pf_editfrx");
  browseVisible = upper(layout::applicationUserSetting("ShowBrowseInPreview")) == "YES";
  if (shell::flagSetting("glxtab")) {
    stripeCount = static_cast<int>(shell::numberSetting("lnstripcnt"));
    // Keeps the number within 1 and the count: stripe 5 of 3 becomes 3. The inner max holds the
    // upper bound at 1 or more, because std::clamp needs its low bound not to exceed the high one.
    stripe = std::clamp(static_cast<int>(shell::numberSetting("lnstrip", 1)), 1, std::max(1, stripeCount));
  }
}

std::string OutputToolbar::stripeCaption() const {
  return "Stripe " + std::to_string(stripe) + " of " + std::to_string(stripeCount);
}

void OutputToolbar::nextStripe() {
  // Without stripes the call leaves opb_form alone, so the loop isn't told to step.
  if (!stripesVisible()) return;
  set("opb_form", Value::text("Next"));
  if (closePreviewWindow) closePreviewWindow();
  closeTheHost();  // the output loop steps and previews again
}

// Same path as nextStripe() with the other direction. Neither changes `stripe`; a toolbar built
// for the next preview reads it again from lnstrip.
void OutputToolbar::previousStripe() {
  if (!stripesVisible()) return;
  set("opb_form", Value::text("Prev"));
  if (closePreviewWindow) closePreviewWindow();
  closeTheHost();
}

void OutputToolbar::closeTheHost() {
  // Without a callback nothing closes, and the choice just stored stays set.
  if (closeHost) closeHost();
}

void OutputToolbar::send() {
  // Snapshots are switched off while sending, and the former value is put back before each return
  // below. A missing setting is put back as false.
  const Value snapshot = names().exists("pg_createsnapshot") ? names().value("pg_createsnapshot") : Value::logical(false);
  set("pg_createsnapshot", Value::logical(false));
  rt::Session& s = rt::session();
  // What is sent is what the report shows: a cross-tab's pivoted table, not the rows it was built from.
  const std::string shown = shell::flagSetting("glxtab") ? "gcxtbalias" : "run_resultcursor";
  if (rt::WorkArea* result = s.find(trim(shell::textSetting(shown)))) s.select(result->number());
  // Remembered after the result cursor is selected, so that both the normal and the failing path
  // can return to it whatever area the print or export selects.
  const int area = s.selected();

  set("opb_export", Value::text(""));
  // An index past the end gives an empty choice, which neither prints nor exports; the call then
  // just clears the choices.
  const std::string choice = selected >= 0 && selected < static_cast<int>(entries.size()) ? entries[static_cast<size_t>(selected)] : "";
  // The first entry prints whatever its text says, and so does a negative index. Email is a PDF
  // export with launching turned off and the mail flag on; the mailing itself waits until the
  // export has reported success.
  if (selected <= 0) {
    set("opb_print", Value::text("Print"));
  } else if (choice == "Email") {
    set("pl_launch", Value::logical(false));
    set("opb_export", Value::text("PDF"));
    set("opb_sendmail", Value::logical(true));
  } else {
    set("opb_export", Value::text(choice));
  }
  const bool printing = choiceSet("opb_print");
  // The built-in engine and label requests print through the output loop once the preview is closed.
  if ((upper(trim(shell::textSetting("pf_output"))) == "R" || upper(trim(shell::textSetting("rq_type"))).starts_with("LAB")) &&
      (printing || choiceSet("opb_form"))) {
    // The choices stay set on this path, because the output loop still has to read them after the
    // host closes.
    if (closePreviewWindow) closePreviewWindow();
    closeTheHost();
    set("pg_createsnapshot", snapshot);
    return;
  }
  if (choiceSet("opb_form") && !printing) {
    closeTheHost();  // the output loop steps or edits
    set("pg_createsnapshot", snapshot);
    return;
  }
  // `exported` says that the export table knew the entry, `written` that the export succeeded.
  // Mail needs both.
  bool exported = false, written = false;
  // A print or an export says here what failed: nothing of it may leave the toolbar's event, nor stay
  // chosen for the output loop to do again.
  try {
    if (printing) {
      printOutput();
    } else if (choiceSet("opb_export")) {
      const std::string what = trim(shell::textSetting("opb_export"));
      exported = true;
      // No answer means the table doesn't handle this entry, so the EXPORT hook gets it.
      // `exported` then goes back to false, and no mail follows from here.
      std::optional<bool> done = exportByTable(what);
      if (!done) {
        shell::hook("EXPORT");  // a site's own entry
        exported = false;
      } else {
        written = *done;
      }
    }
  } catch (const rt::Error& e) {
    // Area, choices and snapshot setting are put in order before the message appears, so the state
    // is already settled while the user reads it.
    s.select(area);
    clearChoices(true);
    set("pg_createsnapshot", snapshot);
    shell::rq_error(e.message(), printing ? "was encountered during the report." : "was encountered during the export.",
                    printing ? "Report Cancelled!" : "Export Cancelled!");
    return;
  }
  s.select(area);
  if (exported && written && shell::flagSetting("opb_sendmail"))
    reportServices().sendMail(shell::textSetting("lctmpoutfile"), shell::textSetting("op_msgemail"), false);
  clearChoices(true);
  set("pg_createsnapshot", snapshot);
}

// Close, Browse Data and Edit Request keep where the viewer's toolbar stands, and close the engine's
// preview window.
void OutputToolbar::leaving() {
  // The place is kept only when there is an application object, the callback is set and it answers
  // a place. Docking and position are stored as texts, such as "Yes" and "120".
  if (rt::Object* app = application(); app && viewerToolbar)
    if (auto place = viewerToolbar()) {
      Value ignored;
      app->callMethod("setusersetting", {Value::text("DockPreviewToolbar"), Value::text(place->docked ? "Yes" : "No")}, ignored);
      app->callMethod("setusersetting", {Value::text("PreviewToolbarTop"), Value::text(std::to_string(place->top))}, ignored);
      app->callMethod("setusersetting", {Value::text("PreviewToolbarLeft"), Value::text(std::to_string(place->left))}, ignored);
    }
  if (closePreviewWindow) closePreviewWindow();
}

void OutputToolbar::close() {
  leaving();
  set("opb_done", Value::text("Done"));
  closeTheHost();
}

void OutputToolbar::browseData() {
  // leaving() only stores the toolbar's place and closes the preview; the choice and the closing
  // of the host are up to each caller.
  leaving();
  set("opb_done", Value::text(""));
  set("opb_export", Value::text("BROWSE"));
  closeTheHost();
}

void OutputToolbar::editRequest() {
  leaving();
  // Clearing has to come before the next two settings, since it would blank opb_done again.
  clearChoices(true);
  set("opb_done", Value::text("Done"));
  set("rq_optbtn", Value::text("EDIT"));
  closeTheHost();
}

void OutputToolbar::editLayout() {
  // Repeats the button's state here, so a call that doesn't come through the button is held to the
  // same rights.
  if (!editLayoutVisible || !editLayoutEnabled) return;
  set("opb_form", Value::text("Layout"));
  if (closePreviewWindow) closePreviewWindow();
  closeTheHost();
}

void OutputToolbar::showSql() {
  if (!showSqlVisible) return;
  set("opb_sql", Value::text("Sql"));
  // Kept untrimmed so that it can be put back exactly. The comparison below trims both sides, so
  // blanks added at the ends don't count as a change.
  const std::string former = shell::textSetting("sql_string");
  callRegistered("SHOW_SQL", {Value::text("OUTPUT")});
  const std::string now = trim(shell::textSetting("sql_string"));
  if (!now.empty() && now != trim(former)) {
    // An allowed change returns early, leaving the new sql_string and opb_sql in place for the
    // loop. An unchanged, emptied or refused statement falls through to the restoring lines.
    if (changedSqlAllowed(now)) return;  // the output loop runs it when the preview closes
    // msgsvc() below is called with the same key text as this registration, so the two literals
    // must be changed together.
    shell::msgsvcverify("The changed statement was not k", "OK",
                        "The changed statement was not kept: only a single SELECT statement may be run, "
                        "by a user who may edit SQL.");
    shell::msgsvc(Value::text("The changed statement was not k"));
  }
  set("sql_string", Value::text(former));
  set("opb_sql", Value::text(""));
}

void OutputToolbar::help() { shell::showHelpTopic("Report Preview"); }

DynamicFilters::DynamicFilters() {
  // The result cursor must be the selected area when this object is built. Its alias is kept so
  // that change() can select it again later.
  rt::WorkArea& result = rt::session().current();
  alias_ = result.used() ? result.alias() : std::string();
  const rt::Variable* dynamic = names().find("flt_dynamic");
  if (!dynamic || !dynamic->isArray()) return;
  const rt::Variable* keys = names().find("flt_key");
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  for (size_t line = 1; line <= dynamic->array->size() && filters.size() < 3; ++line) {
    const Value& flag = dynamic->array->at(line);
    if (flag.type() != rt::Type::Logical || !flag.asLogical()) continue;
    // flt_key runs parallel to flt_dynamic; where it is missing or shorter, the key is empty.
    const std::string key = keys && keys->isArray() && keys->array->size() >= line ? trim(textOf(keys->array->at(line))) : "";
    try {
      bool found = false;
      Slot slot;
      if (items)
        for (items->goTop(); !items->eof(); items->skip())
          if (upper(trim(textOf(items->get("rdi_name")))) == upper(key)) {
            // The first matching row wins. The items are read through their own area without
            // selecting it, so the result cursor stays selected for distinctValues().
            found = true;
            slot.ctype = upper(trim(textOf(items->get("rdi_fldtyp"))));
            slot.cfield = trim(textOf(items->get("rdi_fldnam")));
            break;
          }
      if (!found) {
        message("Could not find " + key);
        continue;
      }
      if (result.used()) {
        // A memo field NOTES becomes PADR(NOTES, 30), so memos that agree in their first 30
        // characters share one entry. The same expression goes into the condition, which therefore
        // compares the same 30 characters.
        for (const auto& f : result.table().fields())
          if (upper(f.name) == upper(slot.cfield) && f.type == 'M') slot.cfield = "PADR(" + slot.cfield + ", 30)";
      }
      slot.label = key;
      // A failure while reading values is reported but keeps the slot, whose list then holds just
      // "All". Errors caught by the outer handler drop the whole line, and the next line is tried.
      try {
        slot.values = distinctValues(slot.cfield);
      } catch (const rt::Error& e) {
        message("Could not pull " + slot.cfield + " from " + alias_ + ":" + e.message());
      }
      // "All" shifts the list by one against `values`: list[2] is the text of values[1].
      // conditions() and title() depend on this.
      slot.list.push_back("All");
      for (const Value& v : slot.values) slot.list.push_back(layout::linkText(v));
      filters.push_back(std::move(slot));
    } catch (const std::exception& e) {
      message("Line: " + std::to_string(line) + " " + e.what());
    }
  }
}

std::vector<FieldEquals> DynamicFilters::conditions() const {
  std::vector<FieldEquals> out;
  for (const Slot& s : filters) {
    // Index 0 is "All" and adds no condition; index 2 takes values[1]. An index beyond the values
    // is skipped too.
    if (s.chosen <= 0 || static_cast<size_t>(s.chosen) > s.values.size()) continue;
    const Value& v = s.values[static_cast<size_t>(s.chosen - 1)];
    const std::string text = layout::linkText(v);
    // The item's type letter decides the type compared. With N, a text "12" becomes the number 12,
    // and a text without a leading number becomes 0; with D, a real date stays a date. What
    // remains is compared as text.
    Value typed = s.ctype == "N" ? (v.isNumeric() ? v : Value::number(std::atof(text.c_str())))
                  : s.ctype == "D" && v.type() == rt::Type::Date ? v
                                                                   : Value::text(text);
    out.push_back({s.cfield, typed});
  }
  return out;
}

std::string DynamicFilters::title() const {
  // Each chosen value is followed by its label: "West" for Region and "2024" for Year give "West
  // Region 2024 Year".
  std::string out;
  for (const Slot& s : filters)
    if (s.chosen > 0 && static_cast<size_t>(s.chosen) < s.list.size())
      out += (out.empty() ? "" : " ") + s.list[static_cast<size_t>(s.chosen)] + " " + s.label;
  return out;
}

void DynamicFilters::change(std::shared_ptr<DrillDownViewer> viewer) {
  std::vector<FieldEquals> pairs = conditions();
  if (pairs.empty()) return;
  // The condition as a person reads it: each pair as field = literal, joined with AND.
  std::string text;
  for (const FieldEquals& p : pairs)
    text += (text.empty() ? "" : " AND ") + p.field + " = " +
            (p.value.isText() ? layout::textLiteral(p.value.asString()) : rt::plainText(p.value));
  // Another area may have been selected since the set-up. If the alias is no longer open, the
  // current selection stays.
  if (rt::WorkArea* a = rt::session().find(alias_)) rt::session().select(a->number());
  vxdrilldown(Value::number(3), text, std::move(viewer), "", title(), pairs);
}

RequestInfo requestInfo() {
  auto trimmed = [](const char* name) { return trim(shell::textSetting(name)); };
  RequestInfo info;
  // The tally is left untrimmed. Name "SALES", description "By month" and tally "12 rows" give
  // "SALES By month" above "12 rows"; notes alone fill the tooltip but no text.
  const std::string name = trimmed("rq_name"), desc = trimmed("rq_desc"), tally = shell::textSetting("sql_tallytxt");
  // Outside the editor there is no current request: the box stays empty.
  if (!name.empty() || !desc.empty() || !tally.empty()) info.text = name + " " + desc + "\n" + tally;
  info.tip = trimmed("rq_notes");
  return info;
}

}  // namespace output
