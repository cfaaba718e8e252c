/*
 * Builds the SELECT DISTINCT statement of a lookup list from its settings, runs it, and keeps the
 * state of a combo over the result. LookupCombo::setSetup starts a build; for a table it goes
 * through openLookupValues, which opens the table when needed, lets lookupStatement check and
 * assemble the text, and returns a value source. Refused settings travel as a thrown LookupRefused
 * and, like runtime errors, end there as a reason text with a null source. The combo turns that
 * into fail(), which leaves a box to type into. The selected row is an index into the current
 * source, so a value that must outlive a rebuild is read before the old source is closed.
 */
#include "editor/ask/lookup.h"

#include <filesystem>

#include "query/literals.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/odbc/diagnostics.h"
#include "runtime/runtime.h"
#include "runtime/script/scriptstate.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/sqlconmgr.h"
#include "shell/validate.h"
#include "shell/values.h"
#include "ui/controllogic.h"

namespace editor {

namespace chars = rt::chars;
namespace fs = std::filesystem;
using rt::Value;

namespace {

constexpr const char* kFailureKey = "Runtime Filter Error: %C%";
constexpr const char* kFailureText =
    "The custom filter drop-down could not be configured so please enter the value manually. The error "
    "message was:| %C% .";

std::string trimmed(std::string_view s) {
  return std::string(chars::trim(s));
}
std::string upper(std::string_view s) {
  return chars::upper(s);
}

// LookupRefused has no base class, so a handler for std::exception does not see it;
// openLookupValues catches it by its own type. Being noreturn, this can end a branch without a
// return after it.
[[noreturn]] void refuse(std::string reason) {
  throw LookupRefused{std::move(reason)};
}

// A setting that must be a name by the alias rule.
void checkName(const char* setting, const std::string& name) {
  // An empty answer from aliasRefusal means that the name is accepted; otherwise the answer is the
  // reason.
  if (std::string why = shell::aliasRefusal(name); !why.empty())
    refuse(std::string(setting) + " \"" + name + "\": " + why);
}

// A refused expression, as its message would read.
std::string refusalText(const query::LiteralRefused& r) {
  std::string text = r.text();
  // Four is the length of "%C1%". The first occurrence is replaced; a text without the marker
  // stays as it is.
  if (size_t at = text.find("%C1%"); at != std::string::npos) text.replace(at, 4, r.value());
  return text;
}

// Blank text passes, because the column expression and the condition are both optional. The native
// check also takes the table, whose alias must be checked before this is called.
void checkExpression(const std::string& text, bool remote, const std::string& table) {
  if (trimmed(text).empty()) return;
  try {
    if (remote)
      query::checkOdbcExpression(text);
    else
      query::checkNativeExpression(text, table);
  } catch (const query::LiteralRefused& r) {
    refuse(refusalText(r));
  }
}

// Whether the text begins with the word WHERE.
bool beginsWithWhere(std::string_view text) {
  const std::string t = upper(chars::trimLeft(text));
  // The character after the word decides: "WHERE(a = 1)" counts, while in "WHEREABOUTS = 1" the
  // sixth character is A, so the text is a condition that still needs its WHERE.
  return t.starts_with("WHERE") && (t.size() == 5 || t[5] == ' ' || t[5] == '(' || t[5] == '\t');
}

// The condition of a filter setting without its WHERE.
std::string conditionOf(std::string_view filter) {
  std::string t(chars::trimLeft(filter));
  return beginsWithWhere(t) ? trimmed(std::string_view(t).substr(5)) : trimmed(t);
}

// A remote table name: each part of a qualified name quoted on its own.
std::string remoteTable(const std::string& alias, std::string_view serverType) {
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t dot = alias.find('.', from);
    // On the last part dot is npos, and substr cuts the oversized length at the end of the text.
    // "dbo.orders" takes two rounds: "dbo" from 0, then "orders" from 4, quoted apart so that the
    // dot stays a separator.
    out += shell::quotedIdentifier(alias.substr(from, dot - from), serverType);
    if (dot == std::string::npos) return out;
    out += ".";
    from = dot + 1;
  }
}

// Whether a path lies inside a folder (both made absolute, links resolved where they exist).
bool inside(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(path, ec);
  const fs::path f = fs::weakly_canonical(folder, ec);
  const fs::path rel = p.lexically_relative(f);
  // For the folder /a/b, the path /a/b/t.dbf gives "t.dbf" and is inside, while /a/c/t.dbf gives
  // "../c/t.dbf" and is not. Paths with different roots have no relative path, and the empty
  // result counts as outside.
  return !rel.empty() && *rel.begin() != "..";
}

// The table file a setting names: found in any letter case in the working folder or on the search
// path, and lying in one of them. Nothing when there is no such file; refused when it lies elsewhere.
std::optional<std::string> tableFile(std::string name) {
  name = trimmed(name);
  if (name.empty()) return std::nullopt;
  // A name without an extension gets one: "orders" is looked up as "orders.DBF", while
  // "orders.tab" is kept.
  if (fs::path(name).extension().empty()) name += ".DBF";
  std::optional<std::string> found = shell::findAsNamed(name);
  if (!found) return std::nullopt;
  std::error_code ec;
  bool allowed = inside(*found, fs::current_path(ec));
  for (const std::string& folder : rt::current().get<shell::SearchPath>().folders)
    allowed = allowed || inside(*found, folder);
  if (!allowed) refuse("The file " + name + " lies outside the working folder and the search path.");
  return found;
}

// Opens a table file shared, as a further use, under the alias; the selected area stays selected.
void useShared(const std::string& path, const std::string& alias) {
  rt::Session& s = rt::session();
  // Remembered because opening the table may move the selection, and code that runs after a list
  // build relies on its own area being current.
  const int selected = s.selected();
  rt::UseOptions o;
  o.alias = alias;
  o.again = true;
  o.area = 0;
  s.use(path, o);
  s.select(selected);
}

// The run time's error state, kept while a list is built and put back after it: errors of the build are
// trapped and become its failure; the handling in force before is in force again afterwards.
class KeptErrorState {
 public:
  KeptErrorState()
      : last_(rt::scriptState().lastError),
        details_(rt::current().get<rt::LastErrorDetails>()),
        trap_([](auto&) {}) {}
  ~KeptErrorState() {
    rt::scriptState().lastError = last_;
    rt::current().get<rt::LastErrorDetails>() = details_;
  }
  // A copy would put the saved state back a second time, at some later moment, over newer errors.
  KeptErrorState(const KeptErrorState&) = delete;
  KeptErrorState& operator=(const KeptErrorState&) = delete;

 private:
  rt::ErrorInfo last_;
  rt::LastErrorDetails details_;
  // Declared last on purpose: members are built in this order, so the trap starts after both
  // copies are taken. It is lifted only after the destructor's body has put them back.
  rt::ErrorTrap trap_;
};

// Undefined, null and blank text are empty. A number 0 or a logical false is a real value, so it
// is not replaced by cValue in valueToShow.
bool emptyValue(const Value& v) {
  if (v.isUndefined() || v.isNull()) return true;
  if (v.isText()) return chars::trim(v.asString()).empty();
  return false;
}

// Text keeps its blanks, which matters for values padded to the width of the list; the text form
// of other types is trimmed.
std::string textOf(const Value& v) {
  if (v.isText()) return v.asString();
  if (v.isUndefined() || v.isNull()) return {};
  return trimmed(v.asString());
}

}  // namespace

// ---- settings ----

namespace {

// The one table of setting names, shared by set and get so that both know the same ones. The
// callback receives exactly one pointer that is not null, which tells it the kind of the setting;
// for an unknown name it is not called and the answer is false.
template <class F>
bool eachSetting(std::string_view name, F&& f, LookupSettings& s) {
  const std::string n = upper(name);
  std::string* text = n == "CALIAS"       ? &s.cAlias
                      : n == "CFILE"      ? &s.cFile
                      : n == "CFIELD"     ? &s.cField
                      : n == "CFIELDDEF"  ? &s.cFieldDef
                      : n == "CFILTERDEF" ? &s.cFilterDef
                      : n == "CTMPALIAS"  ? &s.cTmpAlias
                      : n == "CLIST"      ? &s.cList
                                          : nullptr;
  if (text) return f(text, nullptr, nullptr);
  if (n == "LENFORCE") return f(nullptr, &s.lEnforce, nullptr);
  if (n == "CVALUE") return f(nullptr, nullptr, &s.cValue);
  return false;
}

}  // namespace

bool LookupSettings::set(std::string_view name, const Value& value) {
  return eachSetting(
      name,
      [&](std::string* text, bool* flag, Value* any) {
        if (text) *text = value.isText() ? value.asString() : textOf(value);
        // A number counts as true unless it is 0; a value that is neither logical nor numeric,
        // such as the text "T", gives false.
        if (flag)
          *flag = value.type() == rt::Type::Logical ? value.asLogical()
                                                    : value.isNumeric() && value.asNumber() != 0;
        if (any) *any = value;
        return true;
      },
      *this);
}

bool LookupSettings::get(std::string_view name, Value& out) const {
  // eachSetting needs a mutable object for the sake of set. The callback here only reads through
  // the pointers, so the const promise holds.
  auto& self = const_cast<LookupSettings&>(*this);
  return eachSetting(
      name,
      [&](std::string* text, bool* flag, Value* any) {
        if (text) out = Value::text(*text);
        if (flag) out = Value::logical(*flag);
        if (any) out = *any;
        return true;
      },
      self);
}

// ---- the statement ----

std::string withWhere(std::string_view condition) {
  // A blank condition comes back without the word, so that no WHERE stands alone in a statement.
  // Applying this twice changes nothing more, which lets buildTable write the result back into the
  // settings.
  if (trimmed(condition).empty() || beginsWithWhere(condition)) return std::string(condition);
  return "WHERE " + std::string(condition);
}

std::string lookupCursorName(std::string_view alias) {
  auto taken = [](const std::string& name) {
    return rt::session().find(name) || shell::valueSourceOpen(name);
  };
  const std::string base = trimmed(alias);
  if (!taken(base + "lookup")) return base + "lookup";
  // Counts on across calls, so later names go on from the last one tried instead of starting over.
  static unsigned serial = 0;
  const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (;;) {
    unsigned n = ++serial;
    std::string name = base + "_";
    do {
      // Base 36 with the lowest digit first: for the alias "orders", serial 1 gives "orders_1", 35
      // gives "orders_Z" and 36 gives "orders_01". The order of digits does not matter, as
      // different numbers still give different names.
      name += digits[n % 36];
      n /= 36;
    } while (n);
    if (!taken(name)) return name;
  }
}

// All checks come before any text is joined, and the alias is checked before it serves as the
// table of the expression checks. Natively, cAlias "customer", cField "city", cFilterDef "active"
// and cTmpAlias "c1" give "SELECT DISTINCT city FROM customer WHERE active INTO CURSOR c1".
LookupStatement lookupStatement(const LookupSettings& s, bool remote, std::string_view serverType) {
  const std::string alias = trimmed(s.cAlias), tmp = trimmed(s.cTmpAlias), field = trimmed(s.cField);
  checkName("cAlias", alias);
  // The length test keeps "[]" from being cut down to an empty name. The brackets are dropped here
  // because quotedIdentifier adds the back end's own quotes later.
  const bool bracketed = remote && field.size() > 2 && field.front() == '[' && field.back() == ']';
  const std::string column = bracketed ? field.substr(1, field.size() - 2) : field;
  checkName("cField", column);
  checkName("cTmpAlias", tmp);
  // The checkers take a bare expression, so the WHERE is cut off for them. A filter that is just
  // the word WHERE leaves nothing here and counts as no filter.
  const std::string condition = conditionOf(s.cFilterDef);
  checkExpression(s.cFieldDef, remote, alias);
  checkExpression(condition, remote, alias);
  const std::string def = trimmed(s.cFieldDef);
  LookupStatement out;
  out.cursor = tmp;
  out.column = column;
  // The condition goes in as written, after the WHERE that it has or is given.
  const std::string where = condition.empty() ? std::string() : " " + trimmed(withWhere(s.cFilterDef));
  if (remote) {
    const std::string name = shell::quotedIdentifier(column, serverType);
    // The remote text has no INTO part; the result's name reaches runRemote as a separate
    // argument.
    out.statement = "SELECT DISTINCT " + (def.empty() ? name : def + " AS " + name) + " FROM " +
                    remoteTable(alias, serverType) + where;
  } else {
    out.statement = "SELECT DISTINCT " + (def.empty() ? column : def + " AS " + column) + " FROM " + alias +
                    where + " INTO CURSOR " + tmp;
  }
  return out;
}

rt::Value padToWidth(const Value& value, size_t width) {
  if (!value.isText()) return value;
  const std::string& t = value.asString();
  // Counts characters and not bytes, so text with multibyte characters gets the right number of
  // blanks. Text of the full width or longer is returned uncut.
  const size_t n = chars::count(t);
  return n >= width ? value : Value::text(t + std::string(width - n, ' '));
}

void showLookupFailure(const std::string& reason) {
  shell::msgsvcverify(kFailureKey, "OK", kFailureText, "info.bmp");
  shell::msgsvc(Value::text(kFailureKey), Value::text(reason));
}

// ---- the combo ----

LookupCombo::~LookupCombo() {
  // source() hands out shared pointers, so the result is closed explicitly instead of waiting for
  // the last holder to let go.
  release();
}

// Inside the class the name Value means this method, which is why the type is written rt::Value
// here. The row is checked against the count first, and a value that is not text keeps its type.
rt::Value LookupCombo::Value() const {
  if (selected_ >= 0 && source_ && static_cast<size_t>(selected_) < source_->count()) {
    const rt::Value& v = source_->value(static_cast<size_t>(selected_));
    return v.isText() ? rt::Value::text(std::string(chars::trimRight(v.asString()))) : v;
  }
  return rt::Value::text(std::string(chars::trimRight(display_)));
}

void LookupCombo::setValue(const rt::Value& value) {
  value_ = value;
  // Kept in the settings as well, because valueToShow falls back on it when the combo is empty at
  // the next build.
  settings.cValue = value;
  display_ = textOf(value);
  selected_ = source_ ? source_->find(display_) : -1;
}

// Leaves cValue alone, unlike setValue: after the box is emptied this way, a rebuild brings the
// last assigned value back.
void LookupCombo::setDisplayValue(const std::string& text) {
  display_ = text;
  selected_ = source_ ? source_->find(text) : -1;
}

rt::Value LookupCombo::valueToShow() const {
  const rt::Value v = Value();
  return emptyValue(v) ? settings.cValue : v;
}

bool LookupCombo::setSetup(bool setup) {
  setup_ = setup;
  if (!setup) return false;
  return kind_ == Kind::Table ? buildTable() : buildList();
}

// The typed or shown text is not touched, so the user keeps it. The message comes last, when the
// combo is already without a list and open for typing.
void LookupCombo::fail(const std::string& reason) {
  failure_ = reason;
  if (source_) source_->close();
  source_.reset();
  rowSource_.clear();
  selected_ = -1;
  dropDownList_ = false;  // the user types the value
  showLookupFailure(reason);
}

std::shared_ptr<shell::ValueSource> openLookupValues(const LookupSettings& s, int handle, bool ordered,
                                                     std::string& reason, std::string* column) {
  // Stands outside the try block, so the saved error state is put back after the handlers have
  // read their reason, on every way out.
  KeptErrorState kept;
  try {
    if (handle <= 0) {
      const std::string alias = trimmed(s.cAlias);
      checkName("cAlias", alias);
      rt::Session& session = rt::session();
      // An alias that is already open is used as it is, and cFile is not looked at. Otherwise
      // cFile is tried first and then a file named like the alias; only when both are missing is
      // the build refused.
      if (!session.find(alias))
        if (std::optional<std::string> file = tableFile(s.cFile)) useShared(*file, alias);
      if (!session.find(alias)) {
        std::optional<std::string> own = tableFile(alias);
        if (!own) refuse("File " + alias + " could not be found.");
        useShared(*own, alias);
      }
      LookupStatement st = lookupStatement(s, false, {});
      if (column) *column = st.column;
      // The order goes in front of the INTO part.
      if (ordered) st.statement.insert(st.statement.rfind(" INTO CURSOR "), " ORDER BY 1");
      return shell::ValueSource::runNative(st.statement, st.cursor);
    }
    LookupStatement st = lookupStatement(s, true, shell::textSetting("pf_rmdtype"));
    if (column) *column = st.column;
    if (ordered) st.statement += " ORDER BY 1";
    std::string error;
    auto source = shell::ValueSource::runRemote(handle, st.statement, st.cursor, error);
    // A remote failure arrives as a null source with its text in error, not as an exception.
    if (!source) reason = error;
    return source;
  } catch (const LookupRefused& r) {
    reason = r.reason;
  } catch (const rt::Error& e) {
    reason = e.message();
  }
  return nullptr;
}

bool LookupCombo::buildTable() {
  failure_.clear();
  // Must come before the release and the reset below: the value may belong to the selected row of
  // the old source, which is gone afterwards.
  const rt::Value shown = valueToShow();
  // The old result is closed before the new one is made, since a rebuild uses the same cTmpAlias
  // again.
  release();
  source_.reset();
  std::string reason;
  std::string column;
  settings.cFilterDef = withWhere(settings.cFilterDef);
  if (trimmed(settings.cTmpAlias).empty()) settings.cTmpAlias = lookupCursorName(settings.cAlias);
  shell::vxsqlconmgr* mgr = shell::sqlManager();
  // A handle of 0, when there is no connection manager or no connection, makes openLookupValues
  // read the local table.
  source_ = openLookupValues(settings, mgr ? mgr->nConnection() : 0, false, reason, &column);
  if (!source_) {
    fail(reason.empty() ? std::string("The list could not be read.") : reason);
    return false;
  }
  source_->fetchMore();
  rowSource_ = trimmed(settings.cTmpAlias) + "." + column;
  // The value is padded to the entries' width, so that it matches a listed value.
  value_ = padToWidth(shown, source_->entryWidth());
  // Taken from the padded value, so that the search below compares text of the entries' own width.
  display_ = textOf(value_);
  selected_ = source_->find(display_);
  dropDownList_ = settings.lEnforce;
  return true;
}

bool LookupCombo::buildList() {
  failure_.clear();
  const rt::Value shown = valueToShow();
  if (!settings.cList.empty()) {
    std::vector<rt::Value> entries;
    size_t from = 0;
    for (;;) {
      const size_t comma = settings.cList.find(',', from);
      // Entries are taken exactly as written: "a, b,,c" gives "a", " b", an empty entry and "c".
      entries.push_back(rt::Value::text(settings.cList.substr(from, comma - from)));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    release();
    source_ = shell::ValueSource::ofValues(std::move(entries));
    source_->fetchAll();
    rowSource_ = settings.cList;
  }
  // The value is shown whole, neither padded nor shortened.
  value_ = shown;
  display_ = textOf(shown);
  selected_ = source_ ? source_->find(display_) : -1;
  dropDownList_ = settings.lEnforce;
  return true;
}

void LookupCombo::pick(long row) {
  if (!source_ || row < 0 || static_cast<size_t>(row) >= source_->count()) return;
  // Set before store() runs, because store() writes Value(), which reads the selected row.
  // Negative rows are turned away above, before the cast to an unsigned index.
  selected_ = row;
  display_ = source_->text(static_cast<size_t>(row));
  value_ = source_->value(static_cast<size_t>(row));
  store();
}

void LookupCombo::type(const std::string& text) {
  display_ = text;
  // Without a selected row Value() answers the typed text, even if it equals an entry. Nothing
  // reaches ControlSource until leave().
  selected_ = -1;
}

void LookupCombo::leave() {
  store();
}

void LookupCombo::store() const {
  if (trimmed(ControlSource).empty()) return;
  ui::setBoundValue(trimmed(ControlSource), Value());
}

void LookupCombo::release() {
  // The pointer stays set, so the same source can be closed again by a later release() or the
  // destructor; close() has to bear that.
  if (source_) source_->close();
}

}  // namespace editor
