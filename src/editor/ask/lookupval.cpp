/*
 * Reads the distinct values of one column into the result c1 and lets the user choose one value,
 * or several as a joined text. Both entry points, lookupval and lookuplist, go through readValues,
 * which checks the request, shows its own message when it refuses, and returns null. lookupval
 * then hands a form to the installed runner and takes the form's answer, while lookuplist gives
 * the source to the list picker. Since both use the same result name, each closes its source
 * before it returns an answer.
 */
#include "editor/ask/lookupval.h"

#include <utility>

#include "editor/ask/inlistentry.h"
#include "editor/ask/inthelist.h"
#include "editor/ask/lookup.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/host/host.h"
#include "runtime/odbc/odbc.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/sqlconmgr.h"
#include "shell/values.h"

namespace editor {

namespace chars = rt::chars;

namespace {

constexpr const char* kResult = "c1";
constexpr const char* kColumns = "c1columns";

LookupValRunner& runner() {
  // Made at the first call, so a window may install its runner during static initialisation,
  // whatever order the files are initialised in.
  static LookupValRunner r;
  return r;
}

// Whether the connection's catalogue lists the column in the table.
bool catalogueKnows(int handle, const std::string& table, const std::string& column) {
  rt::Session& session = rt::session();
  const int selected = session.selected();
  bool known = false;
  try {
    // The catalogue rows land in a cursor of their own, apart from c1. Records count from 1, and
    // the column's name is read from field 0, compared trimmed and in upper case.
    if (rt::odbc().columns(handle, table, "XBASE", kColumns) > 0) {
      if (rt::WorkArea* area = session.find(kColumns)) {
        const std::string wanted = chars::upper(column);
        const uint32_t n = area->table().recordCount();
        for (uint32_t r = 1; r <= n && !known; ++r) {
          area->goTo(r);
          known = chars::upper(chars::trim(area->get(0).asString())) == wanted;
        }
      }
    }
  } catch (const rt::Error&) {
    // A catalogue that cannot be read counts as not knowing the column, so the request is refused.
    known = false;
  }
  // Runs after an error too, so the cursor does not stay open behind a failed call. The former
  // area is selected again only if it still exists.
  if (rt::WorkArea* area = session.find(kColumns)) session.close(area->number());
  if (session.areas().count(selected)) session.select(selected);
  return known;
}

// The distinct values of the column: locally without empty values, remotely as the server has them;
// ordered by the column. Nothing, with the refusal shown, when they cannot be read.
std::shared_ptr<shell::ValueSource> readValues(const std::string& table, const std::string& column, bool odbc,
                                               double handle, const std::string& result) {
  const std::string t(chars::trim(table)), c(chars::trim(column));
  if (t.empty() || c.empty()) {
    showLookupMessage("Missing table or rowsource");
    return nullptr;
  }
  LookupSettings s;
  s.cAlias = t;
  s.cField = c;
  s.cTmpAlias = result;
  std::string reason;
  if (odbc) {
    shell::vxsqlconmgr* mgr = shell::sqlManager();
    const int own = mgr ? mgr->nConnection() : 0;
    // Only the connection the program opened is read from.
    if (handle <= 0 || own <= 0 || handle != static_cast<double>(own) || !rt::odbc().isOpen(own)) {
      showLookupMessage("Invalid ODBC connection handle");
      return nullptr;
    }
    // Asked only after the handle has passed, as the question itself goes over that connection.
    if (!catalogueKnows(own, t, c)) {
      showLookupMessage("Missing table or rowsource");
      return nullptr;
    }
    auto source = openLookupValues(s, own, /*ordered=*/true, reason);
    if (!source) showLookupMessage("Error querying ODBC datasource");
    return source;
  }
  // The column passed the name rule, so it goes into the condition as a name.
  s.cFilterDef = "WHERE !EMPTY(" + c + ")";
  auto source = openLookupValues(s, 0, /*ordered=*/true, reason);
  if (!source) showLookupMessage("Missing table or rowsource");
  return source;
}

}  // namespace

void showLookupMessage(const std::string& text) {
  rt::MessageRequest box;
  box.title = shell::textSetting("vx_title", "Kelvane!");
  box.text = text;
  rt::current().host().messageBox(box);
}

LookupValForm::~LookupValForm() {
  close();
}

bool LookupValForm::open(const std::string& table, const std::string& column, bool odbc, double handle) {
  // An earlier result must go first, because the new one takes the same name. The first fetch
  // below gives the list something to show; more is read as it scrolls.
  close();
  source_ = readValues(table, column, odbc, handle, kResult);
  if (source_) source_->fetchMore();
  return source_ != nullptr;
}

void LookupValForm::pick(size_t row) {
  if (!source_ || row >= source_->count()) return;
  // Typing afterwards changes txtValue alone, so cValue still tells which entry was last picked.
  cValue = source_->text(row);
  txtValue = cValue;
}

bool LookupValForm::ok() {
  // Blanks alone count as no value, and the form stays open for another try. A value that passes
  // is answered with its blanks, untrimmed.
  if (chars::trim(txtValue).empty()) {
    showLookupMessage("No value selected");
    return false;
  }
  // The box's text is the answer, whether picked or typed.
  answer_ = {true, txtValue};
  close();
  return true;
}

void LookupValForm::cancel() {
  answer_ = {false, {}};
  close();
}

void LookupValForm::close() {
  // Runs more than once for one form, by OK or Cancel, by lookupval and by the destructor, so the
  // source must accept repeated closing.
  if (source_) source_->close();
}

LookupValRunner setLookupValRunner(LookupValRunner r) {
  // Handing back the old runner lets a caller put it in again later.
  return std::exchange(runner(), std::move(r));
}

LookupAnswer lookupval(const std::string& table, const std::string& column, bool odbc, double handle) {
  LookupValForm form;
  if (!form.open(table, column, odbc, handle)) return {};
  // Without a runner, or when the window is closed by its close box, answer_ keeps its initial
  // state, which is ok = false with an empty value.
  if (runner()) runner()(form);
  form.close();
  return form.answer();
}

LookupAnswer lookuplist(const std::string& current, const std::string& table, const std::string& column,
                        bool odbc, double handle) {
  auto source = readValues(table, column, odbc, handle, kResult);
  if (!source) return {};
  InTheListPicker::Arguments args;
  args.source = source;
  // The current text is split into lines, so the picker starts with the values chosen before.
  args.selected = inListLines(current);
  InTheListPicker picker(args);
  runPicker(picker);
  source->close();
  if (!picker.accepted()) return {};
  std::optional<std::string> joined = joinedAnswer(picker.Selected());
  // When the chosen values cannot be joined into one answer, the caller gets the same result as
  // for Cancel.
  if (!joined) return {};
  return {true, *joined};
}

}  // namespace editor
