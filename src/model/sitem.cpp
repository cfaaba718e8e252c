/*
 * Copies the current table record into properties of a script object and writes them back into
 * that record or a newly appended one. Init reads from whichever work area is selected, while
 * Update and GetValue find the table through the alias, so the alias must be set before them.
 * Update asks ownRecord for the record, replaces the same-named fields and lets stored end the
 * write. nRec_ and adding_ carry the choice of record between these steps: a number above 0 wins
 * over the adding flag.
 */
#include "model/sitem.h"

#include "model/classes.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "shell/netuse.h"
#include "shell/newobj.h"

namespace model {

namespace {
RecordClass<sitem> registerItem("sitem");
}  // namespace

// With the table at its end the properties are still made, but nRec_ stays 0.
void sitem::Init(bool adding, const rt::ObjectRef& app) {
  app_ = app;
  adding_ = adding;
  nRec_ = 0;
  rt::WorkArea& area = rt::session().current();
  if (!area.used()) return;
  const auto& fields = area.table().fields();
  for (size_t i = 0; i < fields.size(); ++i)
    addProperty(rt::chars::lower(fields[i].name), area.get(static_cast<int>(i)));
  // A new item is a copy of the record, not the record: storing it must never write over the original.
  if (!adding && !area.eof()) nRec_ = area.recno();
}

rt::WorkArea* sitem::itemArea() const {
  if (alias_.empty()) return nullptr;
  rt::WorkArea* area = rt::session().find(alias_);
  return area && area->used() ? area : nullptr;
}

// Leaves the item's table selected, even when it returns nullptr after the select. With nRec_ 7 in
// a table of 5 records the answer is nullptr and goTo is not tried.
rt::WorkArea* sitem::ownRecord(bool& appended) {
  appended = false;
  rt::WorkArea* area = itemArea();
  if (!area) return nullptr;
  rt::Session& s = rt::session();
  s.select(area->number());
  if (nRec_ > 0) {
    if (nRec_ > area->table().recordCount()) return nullptr;
    area->goTo(nRec_);
  } else if (adding_) {
    uint32_t recno = shell::vxnetapn();
    if (recno == 0) return nullptr;
    // Set before any field is written: if the write then fails, the next Update goes to this
    // record instead of appending another.
    nRec_ = recno;
    appended = true;
  } else if (area->eof()) {
    return nullptr;
  }
  return area;
}

// nRec_ must still hold the number ownRecord gave it, since that is the record unlocked.
void sitem::stored(rt::WorkArea& area, bool appended) {
  if (appended) area.unlock(nRec_);
  adding_ = false;
}

bool sitem::Update() {
  bool appended = false;
  rt::WorkArea* area = ownRecord(appended);
  if (!area) return false;
  const auto& fields = area->table().fields();
  std::vector<std::pair<int, rt::Value>> values;
  // A field without a property of its name is left out and keeps its stored value.
  for (size_t i = 0; i < fields.size(); ++i)
    if (const rt::Value* v = findAdded(fields[i].name)) values.emplace_back(static_cast<int>(i), *v);
  try {
    if (!values.empty()) area->replace(values);
  } catch (...) {
    // stored is not reached on this path, so the lock on the new record is released here.
    if (appended) area->unlock(nRec_);
    throw;
  }
  stored(*area, appended);
  return true;
}

rt::Value sitem::GetValue(std::string_view name) const {
  rt::WorkArea* area = itemArea();
  if (name.empty() || !area) return rt::Value::text("");
  // A field wins over a program variable of the same name.
  if (area->table().fieldIndex(name) >= 0) return area->get(name);
  const rt::Variable* v = rt::current().names().find(name);
  if (v && !v->isArray()) return v->value;
  return rt::Value::text("");
}

bool sitem::getProperty(std::string_view name, rt::Value& out) const {
  if (isName(name, "cAlias"))
    out = rt::Value::text(alias_);
  else if (isName(name, "nRec"))
    out = numberValue(nRec_);
  else if (isName(name, "lAdding"))
    out = rt::Value::logical(adding_);
  else if (isName(name, "oKelvane"))
    out = objectValue(app_.lock());
  else
    return DynamicObject::getProperty(name, out);
  return true;
}

bool sitem::setProperty(std::string_view name, const rt::Value& v) {
  if (isName(name, "cAlias"))
    alias_ = v.isText() ? v.asString() : std::string();
  else if (isName(name, "nRec"))
    nRec_ = v.isNumeric() && v.asNumber() > 0 ? static_cast<uint32_t>(v.asNumber()) : 0;
  else if (isName(name, "lAdding"))
    adding_ = v.type() == rt::Type::Logical && v.asLogical();
  else if (isName(name, "oKelvane"))
    app_ = v.type() == rt::Type::Object ? v.asObject() : nullptr;
  else
    return DynamicObject::setProperty(name, v);
  return true;
}

bool sitem::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "Update")) {
    result = rt::Value::logical(Update());
  } else if (isName(name, "GetValue")) {
    result = GetValue(textArg(args, 0));
  } else if (isName(name, "Init")) {
    const rt::Value& app = argAt(args, 1);
    Init(argAt(args, 0).type() == rt::Type::Logical && argAt(args, 0).asLogical(),
         app.type() == rt::Type::Object ? app.asObject() : nullptr);
    result = rt::Value::logical(true);
  } else {
    return false;
  }
  return true;
}

rt::ObjectRef makeRecordObject(const std::string& className, bool adding, const rt::ObjectRef& app) {
  if (className.empty()) {
    // The plain item gets no alias here, so its Update returns false until the caller sets one.
    auto item = std::make_shared<sitem>();
    item->Init(adding, app);
    return item;
  }
  shell::ObjectArgs args{rt::Value::logical(adding), app ? rt::Value::object(app) : nullObject()};
  rt::Value made = shell::vxnewobj(className, rt::Value::text(""), args);
  return made.type() == rt::Type::Object ? made.asObject() : nullptr;
}

}  // namespace model
