/*
 * Turns the saved join rows into lines that can be edited, and writes them back. One table pairs
 * each saved array with a line property and the kind of its empty element; the line's constructor,
 * the load and the write all walk it, so a further saved value needs an entry there. Loading and
 * adding append a line and its key together, and removal takes both away, so that line n and key n
 * belong to the same join.
 */
#include "model/crqstjoins.h"

#include "model/classes.h"
#include "model/savedrows.h"
#include "model/textrules.h"

namespace model {

namespace {

PlainClass<crqstjoinline> registerLine("crqstjoinline");
LineCollectionClass<crqstjoins> registerJoins("crqstjoins");

enum class Kind { Text, Number, Flag };

// The saved arrays and the line property each one carries, with the kind of its empty element.
struct Column {
  const char* array;
  const char* property;
  // Chooses the filler for a missing element, so that the property still gets a value of its own
  // type.
  Kind kind;
};
constexpr Column kColumns[] = {
    {"join_cond", "Condition", Kind::Text},    {"join_where", "Where", Kind::Text},
    {"join_level", "Level", Kind::Number},     {"join_tlevel", "TLevel", Kind::Number},
    {"join_a1", "Alias1", Kind::Text},         {"join_a2", "Alias2", Kind::Text},
    {"join_akey1", "Key1", Kind::Text},        {"join_akey2", "Key2", Kind::Text},
    {"join_master", "Master", Kind::Text},     {"join_a1oj", "OuterJoin1", Kind::Flag},
    {"join_a2oj", "OuterJoin2", Kind::Flag},   {"join_opernd", "Operand", Kind::Text},
    {"join_concat", "Concat", Kind::Text},     {"join_f1", "File1", Kind::Text},
    {"join_f2", "File2", Kind::Text},          {"join_sibord", "SibOrd", Kind::Number},
};

rt::Value emptyOf(Kind kind) {
  switch (kind) {
    case Kind::Number:
      return numberValue(0);
    case Kind::Flag:
      return rt::Value::logical(false);
    case Kind::Text:
      break;
  }
  return rt::Value::text("");
}

// A line number from a value: 0 for anything that is not a positive whole number.
size_t lineNumber(const rt::Value& n) {
  // A fraction is cut off: 2.9 gives 2, while 0.5 is below 1 and gives 0.
  if (!n.isNumeric() || n.isNull() || n.asNumber() < 1) return 0;
  return static_cast<size_t>(n.asNumber());
}

}  // namespace

crqstjoinline::crqstjoinline() {
  for (const Column& c : kColumns) addProperty(c.property, emptyOf(c.kind));
}

crqstjoins::crqstjoins() {
  setObjectClass("crqstjoinline");
}

void crqstjoins::Init(const rt::ObjectRef& app, const rt::ObjectRef& request) {
  crqstcollections::Init(app, request);
  SavedRows rows("join_cond");
  if (!rows.present()) return;
  for (size_t r = 1; r <= rows.count(); ++r) {
    std::string condition = rows.text("join_cond", r);
    if (trimmedRight(condition).empty()) continue;
    rt::ObjectRef l = newLine();
    if (!l) continue;
    for (const Column& c : kColumns)
      l->setProperty(c.property, rows.has(c.array, r) ? rows.at(c.array, r) : emptyOf(c.kind));
    append(l);
    keys_.push_back(condition);
  }
}

bool crqstjoins::additem(std::string_view key) {
  rt::ObjectRef l = newLine();
  if (!l) return false;
  append(l);
  keys_.emplace_back(key);
  return true;
}

bool crqstjoins::remove(const rt::Value& n) {
  size_t at = lineNumber(n);
  if (!removeAt(at)) return false;
  if (at <= keys_.size()) keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at - 1));
  return true;
}

void crqstjoins::writejoins() {
  for (const Column& c : kColumns) {
    std::vector<rt::Value> values;
    for (const rt::ObjectRef& l : lines()) {
      rt::Value v;
      values.push_back(l && l->getProperty(c.property, v) ? v : emptyOf(c.kind));
    }
    // Without lines each array keeps one empty element; the order of siblings is then empty text.
    if (values.empty()) values.push_back(c.kind == Kind::Number && std::string_view(c.array) == "join_sibord"
                                             ? rt::Value::text("")
                                             : emptyOf(c.kind));
    SavedRows::assignArray(c.array, values);
  }
  // The count tells a placeholder from a real row: without lines it is 0, although the arrays hold
  // one element.
  SavedRows::assignSingle("join_count", numberValue(static_cast<double>(Count())));
  if (rt::ObjectRef request = Request()) request->setProperty("ModifiedJoins", rt::Value::logical(Count() > 0));
}

bool crqstjoins::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "additem")) {
    // A key that is null or not text is recorded as empty text, and the line is still added.
    const rt::Value& key = argAt(args, 0);
    result = rt::Value::logical(additem(key.isText() && !key.isNull() ? key.asString() : std::string()));
  } else if (isName(name, "remove")) {
    result = rt::Value::logical(remove(argAt(args, 0)));
  } else if (isName(name, "writejoins")) {
    writejoins();
    result = rt::Value::logical(true);
  } else {
    return crqstcollections::callMethod(name, args, result);
  }
  return true;
}

}  // namespace model
