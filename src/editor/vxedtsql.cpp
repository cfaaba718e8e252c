/*
 * Takes a request's SQL through one editing session: an empty text may first be filled with the
 * generated statement, the text goes into a one-row cursor, a modal window works on it, and the
 * way the window was left decides what is kept. vxedtsql runs these steps, sqlOutcome makes the
 * decision and store writes it. Window and routine meet only in the cursor VXeditsql and the
 * private values tmp_noedit and llClear, so these are set before the window opens and read after
 * it closes. Right, statement and row lock are tested after the close, whatever the title offered.
 */
#include "editor/vxedtsql.h"

#include <memory>
#include <vector>

#include "editor/textdialogs.h"
#include "editor/vxreqsav.h"
#include "model/lineitems.h"
#include "output/vxoutgui.h"
#include "query/runservices.h"
#include "query/vxedtmem.h"
#include "query/vxreqpro.h"
#include "runtime/error.h"
#include "runtime/expr/nodes.h"
#include "runtime/functions.h"
#include "runtime/host/host.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/ast.h"
#include "shell/forms.h"
#include "shell/msgsvc.h"
#include "shell/text.h"
#include "shell/values.h"

namespace editor {

namespace {

using rt::Value;
using shell::text::trimAll;
using shell::text::upper;

constexpr const char* kRequestTable = "Rpt_Rqst";
constexpr const char* kCursor = "VXeditsql";
constexpr const char* kNoEdit = "NOEDIT";
constexpr int kHelpNumber = 655;

constexpr const char* kDefaultKey = "Default to sys gened SQL";
constexpr const char* kEditTitleKey = "Edit Stored SQL ";
constexpr const char* kShowF6Key = "SQL for Request-F6";
constexpr const char* kShowKey = "SQL for Request";
// This key and the next are the first 30 characters of the texts passed with them, so the cut last
// word belongs to the key.
constexpr const char* kNoRightKey = "The SQL was not stored: you ma";
constexpr const char* kNotSelectKey = "The SQL was not stored: only a";

bool blank(const std::string& s) { return trimAll(s).empty(); }

bool sqlRight() { return shell::flagSetting("pf_sql") || shell::fullAccessLevel(); }

void tell(const char* key, const char* text) {
  shell::msgsvcverify(key, "OK", text);
  shell::msgsvc(Value::text(key));
}

// The message row's text with its places filled (a row of the kind TEXT is returned, not shown).
std::string titleText(const char* key, const char* text, const std::string& values) {
  shell::msgsvcverify(key, "TEXT", text);
  const Value v = shell::msgsvc(Value::text(key), Value::text(values));
  return v.isText() ? v.asString() : std::string();
}

// The request row, when the request table is open on one.
rt::WorkArea* requestRow() {
  rt::WorkArea* a = rt::session().find(kRequestTable);
  return a && a->used() && !a->eof() ? a : nullptr;
}

// Only asks about the lock and takes none: a caller that wants the SQL stored in an open request
// row must have locked that row beforehand.
bool rowHeldHere(rt::WorkArea& row) { return row.isRLocked(row.recno()); }

// One SELECT of the native dialect that writes no table and whose text is the text that runs.
bool oneNativeSelect(const std::string& sql) {
  // A macro is replaced when the statement runs, so the text parsed here would not be the text
  // that runs. It is refused before parsing.
  if (rt::expr::hasMacro(sql)) return false;
  try {
    const rt::sql::Statement st = rt::sql::parseStatement(sql);
    if (st.kind != rt::sql::Statement::SelectStmt || !st.select) return false;
    // The parts joined by UNION are checked like the first SELECT, because one INTO TABLE in a
    // later part is enough to refuse the whole statement.
    std::vector<const rt::sql::Select*> parts{st.select.get()};
    for (const auto& [all, part] : st.select->unions) parts.push_back(part.get());
    for (const rt::sql::Select* part : parts)
      if (!part || part->into == rt::sql::IntoKind::Table) return false;
    return true;
  } catch (const rt::Error&) {
    // Text that does not parse counts as not storable; the parser's error goes no further.
    return false;
  }
}

// The generated statement of the current request values ("" when it cannot be built).
std::string generatedSql() {
  // The call needs all four variables, but only sql is used here; a result that is not text
  // becomes an empty string.
  Value display, tally, tallyText, sql = Value::text("");
  query::VXREQPRO("SQL-STRING", display, tally, tallyText, sql);
  return sql.isText() ? sql.asString() : std::string();
}

// Writes a result into the row, the selected request object and out_sql; false, with the user told,
// when another user holds the row.
bool store(const std::string& sql) {
  // The row comes first. When it cannot be written, the function leaves before the request object
  // and out_sql are touched, so the three never hold different SQL because of a refused lock.
  // Without an open request row only the other two are set.
  if (rt::WorkArea* row = requestRow()) {
    bool written = false;
    if (rowHeldHere(*row)) {
      try {
        row->replace("out_sql", Value::memo(sql));
        written = true;
      } catch (const rt::Error& e) {
        // Only a lock conflict becomes the in-use message; any other error goes on to the caller.
        if (e.number() != rt::err::RecordInUseByOther) throw;
      }
    }
    if (!written) {
      tellRequestInUse();
      return false;
    }
  }
  // Each step from loVX down to the selected request may be absent. The object is then passed over
  // and the value out_sql is still set.
  const rt::Variable* app = rt::current().names().find("loVX");
  if (app && !app->isArray()) {
    Value requests, selected;
    rt::ObjectRef vx = model::objectOf(app->value);
    if (vx && vx->getProperty("Requests", requests))
      if (rt::ObjectRef list = model::objectOf(requests); list && list->getProperty("SelectedItem", selected))
        if (rt::ObjectRef request = model::objectOf(selected)) request->setProperty("SQL", Value::memo(sql));
  }
  shell::setSetting("out_sql", Value::memo(sql));
  return true;
}

// The registered window, made with its caption and shown modally.
bool registeredWindow(const std::string& title) {
  shell::ObjectArgs args{Value::text(title)};
  std::shared_ptr<shell::ShellForm> form = shell::makeForm("frmeditsql", "vxgenforms", args);
  if (!form) return false;
  form->showModal();
  return true;
}

}  // namespace

// The order of the tests matters. Clear comes before all else, even the read-only test. With entry
// "SELECT a" and text "SELECT b" the three-way question is asked: answer 1 gives "SELECT b", 3
// gives an empty text, and 2 or no answer gives "SELECT a".
SqlOutcome sqlOutcome(const SqlClose& c) {
  if (c.cleared) return {"", true};
  if (c.readOnly && !c.edited) return {c.entry, false};
  const bool text = !blank(c.text), entry = !blank(c.entry);
  // Read-only use arrives here after Edit, since its entry is always empty: text left in the
  // window is stored only when Save is answered.
  if (text && !entry) {
    const int a = query::answerPosition("SQL: Save Stored SQL, Cancel", {"Save", "Cancel"},
                                        "Save this SQL as the stored SQL of the request?");
    return {a == 1 ? c.text : std::string(), true};
  }
  // Unchanged text needs no question but is still marked for storing, so it passes the same checks
  // as changed text.
  if (text && c.text == c.entry) return {c.text, true};
  if (text) {
    const int a = query::answerPosition("SQL:Save, Revert, Clear", {"Save", "Revert", "Clear"},
                                        "The SQL was changed.|Save it, revert to the stored SQL, or clear it?");
    return {a == 1 ? c.text : a == 3 ? std::string() : c.entry, true};
  }
  if (entry) {
    const int a = query::answerPosition("SQL: Clear, Revert", {"Clear", "Revert"},
                                        "The SQL is empty.|Clear the stored SQL, or revert to it?");
    return {a == 1 ? std::string() : c.entry, true};
  }
  return {"", true};
}

bool storableSql(const std::string& sql) {
  if (shell::flagSetting("pf_rmon")) return output::changedSqlAllowed(sql);
  return oneNativeSelect(sql);
}

std::string vxedtsql(const Value& sqlArg, bool readOnly, bool ask, const SqlWindow& window) {
  // 1. The text at entry.
  rt::Names& n = rt::current().names();
  rt::Session& s = rt::session();
  // The work area selected at entry; done selects it again on each normal return, so new returns
  // should go through done too.
  const int former = s.selected();
  std::string sql = sqlArg.isText() ? sqlArg.asString() : std::string();
  // In read-only use the entry stays empty even when SQL was passed. A close without Edit, or a
  // refused store, therefore returns an empty string and not the SQL shown.
  const std::string entry = readOnly ? std::string() : sql;
  auto frame = n.pushFrame();
  // A value rq_reqtype the caller already has is left alone; otherwise one is made in this frame
  // and filled from the request row, if there is one.
  if (!n.exists("rq_reqtype")) {
    n.declarePrivate("rq_reqtype");
    if (rt::WorkArea* row = requestRow()) n.assign("rq_reqtype", row->get("rq_reqtype"));
  }
  auto done = [&](std::string result) {
    s.select(former);
    return result;
  };

  // 2. An empty SQL: the request saved first, then the generated statement when the user wants it.
  if (blank(sql)) {
    // The save is skipped when rq_optbtn begins with "SQL", in either case of letters. A save that
    // fails ends the routine before any question or window.
    if (!upper(trimAll(shell::textSetting("rq_optbtn"))).starts_with("SQL") && !vxreqsav()) return done("");
    // Without ask this preset stands, and the generated statement is fetched at once.
    std::string answer = "Yes";
    if (ask) {
      shell::msgsvcverify(kDefaultKey, "YNC", "Default to sys gened SQL?|Start the stored SQL of this %C1% from "
                                              "the SQL the system generates for it?");
      const Value a = shell::msgsvc(Value::text(kDefaultKey), Value::text(shell::textSetting("lb_request", "Request")));
      answer = a.isText() ? std::string(trimAll(a.asString())) : std::string();
    }
    if (answer == "Yes") {
      sql = generatedSql();
      if (blank(sql)) return done("");
    } else if (answer != "No") {
      // "No" goes on with an empty window for the user to write in. Any other answer, including
      // one that is not text, leaves with an empty result.
      return done("");
    }
  }

  // 3, 4. Help, title and status line.
  shell::setSetting("help_msgno", Value::number(kHelpNumber));
  rt::WorkArea* row = requestRow();
  const std::string name(trimAll(row ? row->get("rq_name").asString() : shell::textSetting("rq_name")));
  // The parts between "~" fill the numbered places: name "Sales" and label "Request" turn the text
  // "SQL for %C2% %C1%" into "SQL for Request Sales".
  const std::string values = name + "~" + shell::textSetting("lb_request", "Request");
  std::string title, status;
  if (!readOnly) {
    title = titleText(kEditTitleKey, "Edit Stored SQL for %C1%", name) + (blank(sql) ? "" : " F7 to Clear");
    // F6 is offered only when editing is allowed and the row is already locked here, because store
    // would refuse the result otherwise.
    status = "Close window to Save SQL";
  } else if (query::sqlEditAllowed() && row && rowHeldHere(*row)) {
    title = status = titleText(kShowF6Key, "SQL for %C2% %C1% - F6 to Edit", values);
  } else {
    title = titleText(kShowKey, "SQL for %C2% %C1%", values);
    status = "Close window to continue";
  }
  rt::current().host().setStatus(status);

  // 5. The window over the cursor.
  n.declarePrivate("tmp_noedit");
  // The marker decides later whether Edit was pressed: it starts as NOEDIT in read-only use and
  // empty in editable use, which therefore counts as edited from the start.
  n.assign("tmp_noedit", Value::text(readOnly ? kNoEdit : ""));
  n.declarePrivate("llClear");
  n.assign("llClear", Value::logical(false));
  rt::FieldDef memo;
  memo.name = "sql", memo.type = 'M', memo.width = 4;
  rt::WorkArea& cursor = s.createCursor(kCursor, {memo});
  cursor.appendBlank();
  cursor.replace("sql", Value::memo(sql));
  const bool shown = window ? window(title) : registeredWindow(title);

  // 6, 7. The result; the cursor goes.
  SqlClose closed;
  closed.entry = entry;
  closed.readOnly = readOnly;
  // The text must be copied out before the cursor is closed. If the window already removed the
  // cursor, the text stays empty.
  if (rt::WorkArea* c = s.find(kCursor)) {
    if (c->used() && !c->eof()) closed.text = c->get("sql").asString();
    s.close(c->number());
  }
  closed.edited = trimAll(shell::textSetting("tmp_noedit")) != kNoEdit;
  closed.cleared = shell::flagSetting("llClear");
  rt::current().host().setStatus("");
  // Tested only now so that the cursor and the status line are cleaned up on this path as well.
  if (!shown) {
    // No screen (an unattended run): the statement is shown as a message, and nothing is stored.
    rt::MessageRequest box;
    box.title = title;
    box.text = sql;
    rt::current().host().messageBox(box);
    return done(entry);
  }
  const SqlOutcome outcome = sqlOutcome(closed);
  if (!outcome.store) return done(outcome.sql);

  // 8. Stored only by a user with the right, only one SELECT, and only under this process's lock.
  const bool changes = outcome.sql != entry;
  if (!sqlRight()) {
    if (changes) tell(kNoRightKey, "The SQL was not stored: you may not write SQL.");
    return done(entry);
  }
  // An empty result skips the statement check, since it clears the stored SQL and there is nothing
  // to parse.
  if (!blank(outcome.sql) && !storableSql(outcome.sql)) {
    tell(kNotSelectKey, "The SQL was not stored: only a single SELECT statement may be stored.");
    return done(entry);
  }
  if (!store(outcome.sql)) return done(entry);
  // 9.
  return done(outcome.sql);
}

namespace {

// VXEDTSQL(sql [, readonly [, ask]]): an sql passed by reference takes the result.
Value scriptCall(std::vector<rt::CallArg>& a) {
  // An argument that is left out or is not logical counts as false.
  auto flag = [&](size_t i) { return i < a.size() && a[i].value.type() == rt::Type::Logical && a[i].value.asLogical(); };
  const std::string result = vxedtsql(a.empty() ? Value() : a[0].value, flag(1), flag(2));
  if (!a.empty() && a[0].byRef()) rt::current().names().assign(a[0].refName, Value::memo(result));
  return Value::text(result);
}

const rt::FunctionRegistrar registerFunction{{"VXEDTSQL", 0, 3, scriptCall}};

// The request run shows its statement through the same window.
const bool filled = [] {
  // Set while the program's static objects are initialised; the constant exists only to make this
  // assignment run. The statement's result is dropped here.
  query::runServices().vxedtsql = [](const std::string& sql, bool readOnly) { vxedtsql(Value::text(sql), readOnly); };
  return true;
}();

}  // namespace

}  // namespace editor
