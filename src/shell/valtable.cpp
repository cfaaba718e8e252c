#include "shell/valtable.h"

#include <optional>

#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/expr/format.h"
#include "runtime/functions.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/sql/sql.h"
#include "shell/dataitem.h"
#include "shell/environment.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/registry.h"
#include "shell/shipped.h"
#include "shell/status.h"
#include "shell/text.h"
#include "shell/tochar.h"
#include "shell/values.h"
#include "shell/windows.h"

namespace shell {

namespace {

using text::trimAll;
using text::trimRight;
using text::upper;

constexpr const char* kCursor = "vxvaltble";

constexpr ShippedMessage kNoEntry{"VARREAD() is Empty!", "VARREAD() is Empty!", "OK", "info.bmp"};
constexpr ShippedMessage kNotText{"VXValTbl only supports Characters", "VXValTbl only supports Characters"};
constexpr ShippedMessage kNull{"VXValTbl does not support nulls", "VXValTbl does not support nulls"};
constexpr ShippedMessage kWhere{"Where is the %C1% file?", "Where is the %C1% file?", "TEXT", ""};

bool startsWithM(std::string_view name) {
  return name.size() >= 2 && (name[0] == 'm' || name[0] == 'M') && name[1] == '.';
}

// The entry as a name that reads and writes it: an array element as it is, a named value with "m.", a
// field with its alias. Nothing when there is no entry at all.
std::optional<std::string> entryName(const ValTableArgs& args) {
  std::string name(trimAll(args.entry));
  if (name.empty()) name = trimAll(textSetting("vxvarread"));
  if (name.empty()) return std::nullopt;
  if (name.find('(') != std::string::npos || name.find('[') != std::string::npos) return name;
  if (upper(name) == "M." && textSetting("pcvalue", "\x01") != "\x01") return std::string("m.pcvalue");
  if (args.entryIsVariable) return startsWithM(name) ? name : "m." + name;
  if (name.find('.') != std::string::npos || name.find("->") != std::string::npos) return name;
  rt::WorkArea& area = rt::session().current();
  return area.used() ? area.alias() + "." + name : name;
}

// Writes the result into the entry: a named value, an element of an array, or a field of a table.
void writeEntry(const std::string& name, const rt::Value& value) {
  rt::Names& names = rt::current().names();
  size_t open = name.find_first_of("([");
  if (open != std::string::npos) {
    std::string base(trimAll(name.substr(0, open)));
    if (startsWithM(base)) base = base.substr(2);
    std::string inside = name.substr(open + 1, name.find_last_of(")]") - open - 1);
    size_t comma = inside.find(',');
    auto index = [](std::string_view e) { return static_cast<size_t>(rt::evaluate(e).asNumber()); };
    rt::Array& a = names.array(base);
    if (comma == std::string::npos)
      a.at(index(inside)) = value;
    else
      a.at(index(inside.substr(0, comma)), index(inside.substr(comma + 1))) = value;
    return;
  }
  if (startsWithM(name)) {
    names.assign(name.substr(2), value);
    return;
  }
  size_t dot = name.find("->");
  size_t skip = 2;
  if (dot == std::string::npos) dot = name.find('.'), skip = 1;
  rt::session().byAlias(trimAll(name.substr(0, dot))).replace(trimAll(name.substr(dot + skip)), value);
}

// Evaluates an expression with the lookup table or the cursor selected, in pure mode: a lookup's
// expression computes a value and nothing else.
rt::Value evalIn(rt::WorkArea& area, const std::string& expression) {
  rt::Session& s = rt::session();
  int former = s.selected();
  s.select(area.number());
  try {
    rt::Value v = rt::evaluatePure(expression);
    s.select(former);
    return v;
  } catch (...) {
    s.select(former);
    throw;
  }
}

// The expressions the lookup runs, whether the caller or the dictionary wrote them, are each one pure
// expression: an expression with an effect, or text that would be more than one column of the list's
// statement, is refused (error 3002 or a syntax error) before anything is opened or written.
void checkExpressions(const ValTableArgs& args) {
  std::vector<std::string> texts{std::string(trimAll(args.returnExpression))};
  if (trimAll(args.listExpression).empty()) {
    texts.push_back(dataItemText("rdi_rptexp"));
    texts.push_back(dataItemText("rdi_srtexp"));
  } else {
    texts.push_back(std::string(trimAll(args.listExpression)));
  }
  for (const std::string& t : texts)
    if (!trimAll(t).empty()) rt::Expr::compilePure(t);
}

// The value sought in an order: text without its trailing blanks (an entry is as wide as its field).
rt::Value soughtKey(const rt::Value& typed, bool upperCase) {
  if (!typed.isText()) return typed;
  std::string t(trimRight(typed.asString()));
  return rt::Value::text(upperCase ? upper(t) : t);
}

bool seekIn(rt::WorkArea& area, const rt::Value& key) {
  if (key.isText() && key.asString().empty()) return false;  // an empty entry is no value of the table
  try {
    return rt::seek(area, key);
  } catch (const rt::Error&) {
    return false;  // a value of another type than the tag's is not in it
  }
}

// The lookup table, opened shared and read-only under its alias when it is not open yet. A table of a
// database container (database!table) first makes that container current; `dbState` is then the state
// to restore.
rt::WorkArea* lookupTable(const ValTableArgs& args, std::string& dbState) {
  rt::Session& s = rt::session();
  std::string alias(trimAll(args.alias));
  if (rt::WorkArea* open = s.find(alias)) return open;
  std::string file(trimAll(args.file));
  if (file.empty()) file = alias;
  if (file.find('!') != std::string::npos) {
    std::string rest = file;
    dbState = vxsetdb(trimAll(vxparser(rest, "!")));
    if (dbState.empty()) return nullptr;
  }
  rt::Value prompt = showShipped(kWhere, file);
  std::string path = vxlocfil(file, "DBF", prompt.isText() ? prompt.asString() : std::string());
  if (path.empty()) return nullptr;
  int former = s.selected();
  s.select(0);
  NetUseOptions o;
  o.alias = alias;
  o.update = false;
  o.again = true;
  o.wait = waitCount();
  bool opened = vxnetuse(path, o);
  rt::WorkArea* area = opened ? &s.current() : nullptr;
  s.select(former);
  return area;
}

// The list cursor: the distinct values of the lookup table under its filter, indexed on the first column.
struct ListCursor {
  rt::WorkArea* area = nullptr;
  int valueField = 0;
  bool hasReturn = false;
  int valuesWidth = 0;  // the width of Values when a list expression was given
};

ListCursor buildList(rt::WorkArea& lookup, const ValTableArgs& args, const std::string& returnExpression) {
  std::string columns;
  std::string valueName;
  std::string listExpression(trimAll(args.listExpression));
  if (listExpression.empty()) {
    std::string sortExpression = dataItemText("rdi_srtexp");
    if (!sortExpression.empty()) columns = sortExpression + " AS sort_exp, ";
    valueName = dataItemText("rdi_fldnam");
    columns += dataItemText("rdi_rptexp") + " AS " + valueName;
  } else {
    valueName = "Values";
    columns = listExpression + " AS Values";
  }
  if (!returnExpression.empty()) columns += ", " + returnExpression + " AS Return_Fld";
  std::string where(trimAll(lookup.filter().text));
  rt::Session& s = rt::session();
  if (rt::WorkArea* old = s.find(kCursor)) s.close(old->number());
  rt::PureScope pure;
  rt::Sql::execute("SELECT DISTINCT " + columns + " FROM " + lookup.alias() +
                   (where.empty() ? std::string() : " WHERE " + where) + " ORDER BY 1 INTO CURSOR " + kCursor +
                   " READWRITE");

  ListCursor list;
  list.area = &s.byAlias(kCursor);
  const auto& fields = list.area->table().fields();
  list.valueField = list.area->field(valueName.rfind('.') == std::string::npos ? valueName
                                                                                : valueName.substr(valueName.rfind('.') + 1));
  list.hasReturn = list.area->table().fieldIndex("Return_Fld") >= 0;
  if (!listExpression.empty()) list.valuesWidth = fields[static_cast<size_t>(list.valueField)].width;
  rt::IndexOnOptions tag;
  tag.tag = kCursor;
  const std::string first = fields.front().name;
  rt::indexOn(*list.area, fields.front().type == 'C' ? "UPPER(" + first + ")" : first, tag);
  return list;
}

// Places the cursor where a value that is not in it would stand: on the row before, or the first row.
void placeNear(rt::WorkArea& cursor, const rt::Value& key) {
  rt::Settings& sets = rt::current().sets();
  bool near = sets.nearMatch;
  sets.nearMatch = true;
  try {
    rt::seek(cursor, key);
  } catch (const rt::Error&) {
  }
  sets.nearMatch = near;
  if (cursor.eof()) {
    cursor.goBottom();
  } else {
    cursor.skip(-1);
    if (cursor.bof()) cursor.goTop();
  }
}

// The value written back: text padded to the width of Values, or trimmed; an empty entry takes it as is.
rt::Value shaped(const rt::Value& result, const rt::Value& typed, int valuesWidth) {
  if (!result.isText() || (typed.isText() && trimAll(typed.asString()).empty())) return result;
  if (valuesWidth > 0) return rt::Value::text(text::padRight(std::string(trimRight(result.asString())), static_cast<size_t>(valuesWidth)));
  return rt::Value::text(std::string(trimAll(result.asString())));
}

}  // namespace

ValTablePick::ValTablePick(std::string cursorAlias, int valueField) : alias_(std::move(cursorAlias)) {
  rt::WorkArea& cursor = rt::session().byAlias(alias_);
  const uint32_t rows = cursor.table().recordCount();
  if (rows > 0) current_ = cursor.eof() || cursor.recno() > rows ? 0 : static_cast<int>(cursor.recno()) - 1;
  source_ = ValueSource::ofCursor(alias_, false, valueField);
  source_->fetchMore();
  while (current_ >= 0 && static_cast<size_t>(current_) >= source_->count() && source_->canFetchMore())
    source_->fetchMore();
}

std::vector<std::string> ValTablePick::values() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < source_->count(); ++i) out.push_back(source_->text(i));
  return out;
}

void ValTablePick::choose(int index) {
  rt::WorkArea& cursor = rt::session().byAlias(alias_);
  if (index < 0 || static_cast<uint32_t>(index) >= cursor.table().recordCount()) return;
  cursor.goTo(static_cast<uint32_t>(index) + 1);
  current_ = index;
  picked_ = true;
}

bool vxvaltbl(const ValTableArgs& args) {
  // 1. The entry and what was typed into it.
  std::optional<std::string> entry = entryName(args);
  if (!entry) {
    showShipped(kNoEntry);
    return false;
  }
  checkExpressions(args);
  rt::Value typed = rt::evaluatePure(*entry);
  // 2. Only text is looked up; the check goes on all the same.
  if (typed.isNull())
    showShipped(kNull);
  else if (!typed.isText())
    showShipped(kNotText);

  // 3. The caller's work area, order and row.
  rt::Session& s = rt::session();
  const int former = s.selected();
  rt::WorkArea& callerArea = s.current();
  const bool callerUsed = callerArea.used();
  const std::string callerTag = callerUsed ? callerArea.order().name() : std::string();
  const uint32_t callerRow = callerUsed ? callerArea.recno() : 0;
  std::string dbState;

  auto restore = [&] {
    if (rt::WorkArea* c = s.find(kCursor)) s.close(c->number());
    if (!dbState.empty()) vxrestdb(dbState);
    s.select(former);
    if (callerUsed && s.current().used()) {
      try {
        rt::setOrder(s.current(), callerTag);
      } catch (const rt::Error&) {
      }
      vxgorecn(callerRow);
    }
  };

  // 4. The lookup table.
  rt::WorkArea* lookup = lookupTable(args, dbState);
  if (!lookup) {
    vxmessag(rt::Value::text("Unable to find/open file for validation."));
    restore();
    return true;
  }

  std::optional<rt::Value> result;
  int valuesWidth = 0;
  try {
    // 5. Sought through the tag.
    std::string returnExpression(trimAll(args.returnExpression));
    std::string tag(trimAll(args.tag));
    if (!tag.empty()) {
      rt::setOrder(*lookup, tag);
      if (returnExpression.empty()) returnExpression = rt::keyExpression(*lookup);
      if (!args.listOnly && seekIn(*lookup, soughtKey(typed, false))) result = evalIn(*lookup, returnExpression);
    }

    if (!result) {
      // 6. The list of the table's values.
      ListCursor list = buildList(*lookup, args, returnExpression);
      rt::WorkArea& cursor = *list.area;
      valuesWidth = list.valuesWidth;
      const bool textKey = cursor.table().fields().front().type == 'C';
      bool found = false;
      // 7. The typed value sought among them.
      if (!args.listOnly) {
        rt::Value key = soughtKey(typed, textKey);
        found = seekIn(cursor, key);
        if (!found) placeNear(cursor, key);
      } else {
        cursor.goTop();
      }
      vxmessag(rt::Value::text("Type the first letters of the value you want."));
      bool picked = found;
      // 8. The pick list, unless the run-time filter prompt is up.
      if (!found && !windowExists("ASKFILTERS")) {
        auto pick = std::make_shared<ValTablePick>(kCursor, list.valueField);
        if (auto form = makeForm("vxvaltable", "", pick)) {
          form->showModal();
          picked = pick->picked();
        }
      }
      // 9. A value found or picked is the row's return column, else its value; closing the list without
      // picking keeps what was typed.
      if (picked && !cursor.eof())
        result = cursor.get(list.hasReturn ? cursor.field("Return_Fld") : list.valueField);
    }
    if (result) writeEntry(*entry, shaped(*result, typed, valuesWidth));
  } catch (...) {
    restore();
    throw;
  }
  // 10. Everything as it was.
  restore();
  return true;
}

namespace {

rt::Value callValTbl(std::vector<rt::CallArg>& a) {
  auto text = [&](size_t i) { return optionalText(a, i); };
  auto flag = [&](size_t i) { return optionalFlag(a, i); };
  ValTableArgs args;
  args.alias = text(0);
  args.entryIsVariable = flag(1);
  args.tag = text(2);
  args.listExpression = text(3);
  args.returnExpression = text(4);
  args.refreshFields = text(5);
  args.description = text(6);
  args.trigger = text(8);
  args.listOnly = flag(9);
  args.entry = text(10);
  args.file = text(11);
  return rt::Value::logical(vxvaltbl(args));
}

rt::FunctionRegistrar registrar({{"VXVALTBL", 1, 12, callValTbl}});

}  // namespace

}  // namespace shell
