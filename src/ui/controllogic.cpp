/*
 * Holds the decisions behind the base controls, apart from the widgets. Focusing a control records
 * its binding and help number for the current run, and a tooltip comes from scanning the help
 * table, which is opened on first need. Bound values are reached by parsing the binding text,
 * finding the variable among the run's names and stepping to its element; a failure at one of
 * these steps reads as undefined and writes as false.
 */
#include "ui/controllogic.h"

#include <charconv>
#include <optional>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/filecase.h"
#include "shell/text.h"
#include "shell/values.h"

namespace ui {

namespace {

using shell::text::trimAll;
using shell::text::trimRight;

constexpr std::string_view kHelpAlias = "VX_HELP";

// The help table's work area, opened shared in a new area when it is not open and its file exists.
rt::WorkArea* helpArea() {
  rt::Session& s = rt::session();
  if (rt::WorkArea* open = s.find(kHelpAlias)) return open;
  auto path = shell::findFile(trimAll(shell::textSetting("pg_helpfl")));
  if (!path) return nullptr;
  // Noted before the open so that both the success and the failure path can put the selection
  // back; showing a tooltip must not move the current work area.
  int former = s.selected();
  try {
    rt::UseOptions o;
    o.alias = std::string(kHelpAlias);
    o.area = 0;
    o.again = true;
    rt::WorkArea& area = s.use(*path, o);
    s.select(former);
    return &area;
  } catch (const rt::Error&) {
    s.select(former);
    return nullptr;
  }
}

// A name with its subscripts: "aX(3, 2)" gives "aX", 3, 2.
struct Reference {
  std::string name;
  size_t row = 0;  // 0: no subscript
  size_t col = 0;
};

// The whole trimmed text must be digits: " 2" gives 2, while "2x", "-1" and an empty text give
// nothing. 0 is refused because Reference uses it for "no subscript".
std::optional<size_t> subscript(std::string_view s) {
  s = trimAll(s);
  size_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n == 0) return std::nullopt;
  return n;
}

std::optional<Reference> parseReference(std::string_view text) {
  text = trimAll(text);
  if (text.size() > 2 && (text[0] == 'm' || text[0] == 'M') && text[1] == '.') text.remove_prefix(2);
  Reference r;
  size_t open = text.find_first_of("([");
  if (open == std::string_view::npos) {
    r.name = std::string(text);
    return r.name.empty() ? std::nullopt : std::optional(r);
  }
  char close = text[open] == '(' ? ')' : ']';
  if (text.back() != close) return std::nullopt;
  r.name = std::string(trimRight(text.substr(0, open)));
  // Drops both brackets: for "aX(3, 2)" the size is 8 and open is 2, so the 4 characters from
  // index 3 remain, "3, 2". The check of the last character above keeps this length from going
  // below zero.
  std::string_view inside = text.substr(open + 1, text.size() - open - 2);
  size_t comma = inside.find(',');
  auto row = subscript(inside.substr(0, comma));
  if (!row) return std::nullopt;
  r.row = *row;
  if (comma != std::string_view::npos) {
    auto col = subscript(inside.substr(comma + 1));
    if (!col) return std::nullopt;
    r.col = *col;
  }
  return r;
}

// The element a reference names, or nullptr.
rt::Value* element(rt::Variable& v, const Reference& r) {
  if (!v.isArray()) return r.row == 0 ? &v.value : nullptr;
  rt::Array& a = *v.array;
  // An array named without a subscript stands for its first element; an empty array has none.
  if (r.row == 0) return a.size() ? &a.at(1) : nullptr;
  try {
    // One subscript on a two-dimensional array names no element; it is not counted through the
    // rows.
    if (r.col == 0) return a.twoDimensional() ? nullptr : &a.at(r.row);
    return &a.at(r.row, r.col);
  } catch (const rt::Error&) {
    return nullptr;
  }
}

}  // namespace

int helpNumber(const rt::Value& vxhelpno) {
  if (vxhelpno.isNumeric() && !vxhelpno.isNull()) return static_cast<int>(vxhelpno.asNumber());
  if (!vxhelpno.isText()) return 0;
  std::string_view digits = trimAll(vxhelpno.asString());
  int n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return ec == std::errc() && end == digits.data() + digits.size() ? n : 0;
}

FocusState& focusState() { return rt::current().get<FocusState>(); }

void controlFocused(const rt::Value& vxhelpno, std::string_view boundName) {
  focusState().boundName = std::string(boundName);
  // Without a help number the setting keeps what an earlier control left there.
  if (int n = helpNumber(vxhelpno)) shell::setSetting("Help_TextNo", rt::Value::number(n));
}

std::string gettooltip(const rt::Value& vxhelpno) {
  int number = helpNumber(vxhelpno);
  if (number == 0) return {};
  rt::WorkArea* help = helpArea();
  if (!help) return {};
  // The rows are read where they lie, so the help table's own position is left for the help service.
  rt::Table& table = help->table();
  int noField = table.fieldIndex("msg_no"), textField = table.fieldIndex("msg_text");
  if (noField < 0 || textField < 0) return {};
  // Records count from 1 and are scanned in table order, so among duplicates the first row not
  // marked deleted wins.
  for (uint32_t r = 1, n = table.recordCount(); r <= n; ++r) {
    const char* rec = table.record(r);
    if (rt::Table::deleted(rec)) continue;
    rt::Value no = table.get(rec, noField);
    if (no.isNumeric() && !no.isNull() && static_cast<int>(no.asNumber()) == number)
      return std::string(trimRight(table.get(rec, textField).asString()));
  }
  return {};
}

rt::Value boundValue(std::string_view name) {
  auto ref = parseReference(name);
  if (!ref) return {};
  rt::Variable* v = rt::current().names().find(ref->name);
  if (!v) return {};
  rt::Value* e = element(*v, *ref);
  return e ? *e : rt::Value();
}

bool setBoundValue(std::string_view name, const rt::Value& value) {
  auto ref = parseReference(name);
  if (!ref) return false;
  rt::Names& names = rt::current().names();
  rt::Variable* v = names.find(ref->name);
  if (!v) return false;
  // A plain variable is written through the names, an array element in place below; when "aX" is
  // an array, the bare name writes aX(1).
  if (!v->isArray()) {
    if (ref->row != 0) return false;
    names.assign(ref->name, value);
    return true;
  }
  rt::Value* e = element(*v, *ref);
  if (!e) return false;
  *e = value;
  return true;
}

}  // namespace ui
