/*
 * Holds one relationship between two aliases as an object over a record of the `_VXJOINS` table.
 * The constructor lays out the fields as added properties with starting values, Init fills them
 * from the current record and keeps its number, and update checks them before the base class
 * writes the record. Property names match field names, and that match is what ties the object to
 * the table. Init and update both leave the table selected.
 */
#include "model/ojoin.h"

#include "model/classes.h"
#include "model/codes.h"
#include "model/textrules.h"
#include "runtime/session/session.h"

namespace model {

namespace {

RecordClass<ojoin> registerJoin("ojoin");

constexpr const char* kJoinAlias = "_VXJOINS";


rt::Value t(const char* s) {
  return rt::Value::text(s);
}

// Trailing blanks go, so a padded field compares equal to a trimmed property; a null or a field
// that is not text reads as "".
std::string fieldText(rt::WorkArea& area, std::string_view field) {
  rt::Value v = area.get(field);
  return v.isText() && !v.isNull() ? trimmedRight(v.asString()) : std::string();
}

}  // namespace

ojoin::ojoin() {
  setAlias(kJoinAlias);
  // This list also decides what Init reads: a table field without a property of the same name is
  // passed over.
  const std::pair<const char*, rt::Value> starting[] = {
      {"alias1", t("New Join")},
      {"alias2", t("New Join")},
      {"join_cond", t("Condition")},
      {"alias1key", t("Alias 1 Key")},
      {"alias2key", t("Alias 2 Key")},
      {"alias2wher", t("Alias 2 Additional Condition")},
      {"alias1file", t("File 1")},
      {"alias2file", t("File 2")},
      {"alias1desc", t("Description")},
      {"alias2desc", t("Alias 2 Description")},
      {"alias1long", t("Description")},
      {"alias2long", t("Description")},
      {"oj_1no2", rt::Value::logical(true)},
      {"oj_2no1", rt::Value::logical(false)},
      {"leftjoin", rt::Value::logical(false)},
      {"rightjoin", rt::Value::logical(false)},
      {"weight", numberValue(0)},
      {"siblingord", numberValue(0)},
      {"join_where", t("")},
      {"join_views", t("Views")},
      {"misc", t("User Defined Groups")},
      {"join_notes", t("Notes")},
      {"treelevel", numberValue(0)},
      {"joinconcat", t("")},
      {"joinoprnd", t("")},
      {"relname", t("Relative")},
      {"rootname", t("Root Name")},
      {"leftkey", t("Left Key")},
      {"rightkey", t("Right Key")},
      {"relkey", t("Relative Key")},
      {"uniqueno", numberValue(0)},
  };
  for (const auto& [name, value] : starting) addProperty(name, value);
}

void ojoin::Init(bool adding, const rt::ObjectRef& app) {
  setKelvane(app);
  setAdding(adding);
  setRec(0);
  rt::WorkArea* area = itemArea();
  if (!area) return;
  rt::session().select(area->number());
  if (adding) {
    setProperty("alias1", t("New Join"));
    setProperty("alias2", t("New Join"));
    return;
  }
  // With no current record the values stay as they were and the record number stays 0.
  if (area->eof()) return;
  const auto& fields = area->table().fields();
  for (size_t i = 0; i < fields.size(); ++i)
    if (hasAddedProperty(fields[i].name)) setProperty(fields[i].name, area->get(static_cast<int>(i)));
  // The record is kept, so the relationship is written back to it wherever the table moves meanwhile.
  setRec(area->recno());
}

std::string ojoin::textOf(std::string_view property) const {
  const rt::Value* v = findAdded(property);
  return v && v->isText() && !v->isNull() ? v->asString() : std::string();
}

// The pair is compared in order, so ORDER to CUSTOMER does not clash with CUSTOMER to ORDER. The
// scan moves the table, ending on the match or at the end of file, so the caller has to reposition
// it.
bool ojoin::duplicateOnFile(rt::WorkArea& area, const std::string& alias1, const std::string& alias2) const {
  for (area.goTop(); !area.eof(); area.skip(1)) {
    if (area.deleted() || (nRec() > 0 && area.recno() == nRec())) continue;
    if (fieldText(area, "alias1") == alias1 && fieldText(area, "alias2") == alias2) return true;
  }
  return false;
}

// Without an argument the flag already set stands. The order of the checks decides the code: two
// empty aliases give JoinSameAlias, so JoinNoAlias1 means that only the first is empty.
int ojoin::update(std::optional<bool> adding) {
  if (adding) setAdding(*adding);
  bool isNew = lAdding();
  rt::WorkArea* area = itemArea();
  if (!area) return code::FileNotOpen;
  rt::session().select(area->number());
  std::string alias1 = trimmedRight(textOf("alias1")), alias2 = trimmedRight(textOf("alias2"));
  // Aliases are compared whole: ORDERLINES to ORDER is a relationship, two empty aliases are not.
  if (alias1 == alias2) return code::JoinSameAlias;
  uint32_t former = area->eof() ? 0 : area->recno();
  bool duplicate = duplicateOnFile(*area, alias1, alias2);
  // Undoes the move made by the scan, before any return that follows it. With 12 records, a kept
  // number of 7 goes to record 7; a kept number of 0 goes back to the former record.
  if (nRec() > 0 && nRec() <= area->table().recordCount())
    area->goTo(nRec());
  else if (former > 0)
    area->goTo(former);
  if (duplicate) return code::JoinOnFile;
  if (alias1.empty()) return code::JoinNoAlias1;
  if (alias2.empty()) return code::JoinNoAlias2;
  if (trimmedRight(textOf("join_cond")).empty()) return code::JoinNoCondition;

  // Defaults are filled in only once every check has passed, so a refused relationship keeps its
  // properties. An empty description for ORDER becomes "ORDERs".
  if (trimmedRight(textOf("alias1file")).empty()) setProperty("alias1file", rt::Value::text(alias1));
  if (trimmedRight(textOf("alias2file")).empty()) setProperty("alias2file", rt::Value::text(alias2));
  if (trimmedRight(textOf("alias1desc")).empty()) setProperty("alias1desc", rt::Value::text(alias1 + "s"));
  if (trimmedRight(textOf("alias2desc")).empty()) setProperty("alias2desc", rt::Value::text(alias2 + "s"));

  // A new relationship gets a record of its own; a stored one writes its own record. The record object's
  // write covers the relationship's fields and the further ones the table has.
  if (isNew) setRec(0);
  setAdding(isNew);
  return sitem::Update() ? code::Ok : code::FileNotOpen;
}

bool ojoin::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "update")) {
    const rt::Value& a = argAt(args, 0);
    std::optional<bool> adding;
    // An argument that is not logical leaves the optional empty, so update keeps the present
    // adding flag.
    if (a.type() == rt::Type::Logical) adding = a.asLogical();
    result = numberValue(update(adding));
    return true;
  }
  return sitem::callMethod(name, args, result);
}

}  // namespace model
