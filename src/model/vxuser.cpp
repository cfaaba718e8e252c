/*
 * Copies the current row of the selected work area into a user object and lays that user's rights
 * over a preference set's object. The user table must therefore be selected and positioned before
 * Init runs. Init keeps each field it finds in row_, and the paired ones also as properties.
 * updatepref then reads through userValue, which prefers a property to the stored row, so a
 * property changed after Init takes effect. The table itself is not written.
 */
#include "model/vxuser.h"

#include <array>

#include "model/classes.h"
#include "model/opreference.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"
#include "shell/rights.h"

namespace model {

namespace {

// The user table's fields as the user object takes them.
constexpr std::array<std::string_view, 68> kFields = {
    "lg_userid",  "lg_passwrd", "lg_dept",    "lg_admin",   "lg_design",  "lg_runtime", "lg_logtime",
    "lg_passthr", "lg_ovrpriv", "lg_ovrprn",  "lg_ovrpath", "lg_outdir",  "lg_chgdir",  "lg_pickfrx",
    "lg_expbldr", "lg_editrpt", "lg_editfrx", "lg_exclude", "lg_unselct", "lg_execute", "lg_union",
    "lg_helpwrt", "lg_comment", "lg_ditemok", "lg_startup", "lg_pkpref",  "lg_prtrdef", "lg_outjoin",
    "lg_brkopt",  "lg_advaar",  "lg_topten",  "lg_batchb",  "lg_sql",     "lg_wtag",    "lg_wtag2",
    "lg_wprnam",  "lg_wpaper",  "lg_worien",  "lg_parens",  "lg_grpopt",  "lg_wizmnu",  "lg_label",
    "lg_misc",    "lg_notes",   "lg_modjoin", "lg_chgord",  "lg_groups",  "lg_shwtool", "lg_shwbar",
    "lg_floattb", "lg_import",  "lg_export",  "lg_chgsty",  "lg_logqrys", "lg_wstate",  "lg_wheight",
    "lg_wwidth",  "lg_statbar", "lg_toolbar", "lg_lstview", "lg_delfdr",  "lg_newfdr",  "lg_shwdbar",
    "lg_shwtree", "lg_reqtree", "lg_dbar",    "lg_btnstyl", "lg_cappos",
};

// Pairs a property of the user object with the table field it is filled from. Fields without a
// pair are reachable only by field name.
struct Named {
  std::string_view property;
  std::string_view field;
};

// A field named here must also stand in kFields, because Init reads only the fields of that list.
constexpr Named kNamed[] = {
    {"UserID", "lg_userid"},
    {"Department", "lg_dept"},
    {"Administrator", "lg_admin"},
    {"Designer", "lg_design"},
    {"RuntimeUser", "lg_runtime"},
    {"OverridePrivileges", "lg_ovrpriv"},
    {"ChooseAlternateLayouts", "lg_pickfrx"},
    {"AccessExpressionBuilder", "lg_expbldr"},
    {"ModifyReportLayout", "lg_editfrx"},
    {"AllowHide", "lg_exclude"},
    {"AccessUnselected", "lg_unselct"},
    {"AllowSpecial", "lg_execute"},
    {"AllowUnion", "lg_union"},
    {"AllowEditComments", "lg_comment"},
    {"AccessDataItems", "lg_ditemok"},
    {"AllowGroupFormatting", "lg_brkopt"},
    {"AllowTopN", "lg_topten"},
    {"AllowBatchBuilder", "lg_batchb"},
    {"ShowSQL", "lg_sql"},
    {"AllowFilterParentheses", "lg_parens"},
    {"AllowGroupCalculations", "lg_grpopt"},
    {"Notes", "lg_notes"},
    {"ModifyJoins", "lg_modjoin"},
    {"ShowToolbar", "lg_shwtool"},
    {"AllowImport", "lg_import"},
    {"AllowExport", "lg_export"},
    {"ShowDescBar", "lg_shwdbar"},
    {"ShowTree", "lg_shwtree"},
};

const Named* namedOfField(std::string_view field) {
  for (const Named& n : kNamed)
    if (isName(n.field, field)) return &n;
  return nullptr;
}

PlainClass<vxuser> registerUser("vxuser");

}  // namespace

void vxuser::Init() {
  rt::WorkArea& area = rt::session().current();
  // Without an open table the object stays as it was.
  if (!area.used()) return;
  const rt::Table& t = area.table();
  for (std::string_view field : kFields) {
    // A field the table lacks gets no entry at all, so userValue reports it as absent, not as
    // blank.
    if (t.fieldIndex(field) < 0) continue;
    rt::Value v = area.get(field);
    // Keys are stored in capitals, and userValue looks them up the same way.
    row_[rt::chars::upper(field)] = v;
    if (const Named* n = namedOfField(field)) addProperty(n->property, v);
  }
}

// For "lg_dept" the Department property is tried first, then a property added as lg_dept itself,
// then the row's LG_DEPT. An empty optional means none of them exists.
std::optional<rt::Value> vxuser::userValue(std::string_view field) const {
  if (const Named* n = namedOfField(field))
    if (const rt::Value* v = findAdded(n->property)) return *v;
  if (const rt::Value* v = findAdded(field)) return *v;
  auto it = row_.find(rt::chars::upper(field));
  if (it != row_.end()) return it->second;
  return std::nullopt;
}

void vxuser::updatepref(const rt::Value& preference) const {
  // Anything but a live object is ignored without an error.
  if (preference.type() != rt::Type::Object || !preference.asObject()) return;
  rt::Object& set = *preference.asObject();
  // Null for an object of another class, which then takes its values through plain setProperty.
  auto* pref = dynamic_cast<opreference*>(&set);
  // A value the set's object cannot take is skipped; the others go on.
  auto lay = [&](std::string_view name, const rt::Value& v) {
    if (pref)
      pref->applyOverride(name, v);
    else
      set.setProperty(name, v);
  };
  std::vector<shell::RightOverride> rights =
      shell::userRightOverrides([this](std::string_view field) { return userValue(field); });
  if (rights.empty()) return;  // the user keeps to the set's privileges
  for (const shell::RightOverride& r : rights) {
    // Laid under the field name and, where the set has a property for that field, under the
    // property name as well, so readers by either name see the user's value.
    lay(r.setField, r.value);
    std::string property = opreference::propertyOfField(r.setField);
    if (!property.empty()) lay(property, r.value);
  }
  // These two are copied from the user's properties only when at least one right was overridden;
  // the return above skips them otherwise.
  for (std::string_view name : {"Department", "Notes"})
    if (const rt::Value* v = findAdded(name)) lay(name, *v);
}

bool vxuser::callMethod(std::string_view name, const std::vector<rt::Value>& args, rt::Value& result) {
  if (isName(name, "Init"))
    Init();
  else if (isName(name, "updatepref"))
    updatepref(argAt(args, 0));
  else
    return false;
  // True means the name was known; updatepref gives it even when it changed nothing.
  result = rt::Value::logical(true);
  return true;
}

}  // namespace model
