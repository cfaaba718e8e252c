/*
 * Maps one row of the preference table to named properties and back, with kNamed as the single
 * guide for both directions. Init reads the row into slots_, one value for each entry, and Update
 * converts the slots and writes them in one replace. A second layer, overrides_, holds user values
 * that hide a slot or a field copy: getProperty looks there first, ownProperty skips it, and
 * writeNamed works from the slots alone. Init clears that layer and setting a property drops its
 * entry, so overrides have to be laid on afterwards.
 */
#include "model/opreference.h"

#include <array>

#include "model/classes.h"
#include "platform/secrets.h"
#include "runtime/expr/chars.h"
#include "runtime/session/session.h"
#include "shell/protect.h"

namespace model {

namespace {

// Chooses how a field becomes a property value and how it goes back. Only Negated and PathOption
// change the value on reading; the others take the default branch of readNamed and keep the value
// as the field gives it.
enum class Conv {
  Plain,
  Negated,     // a lock field read as a right; never written back
  PathOption,  // pf_pathopt: 1 reads "Replace", anything else "Append"; "Append..." is stored as 2, else 1
  LogQuery,    // read from pf_logqrys, written into pf_runinst and pf_logqrys
  Protected,   // a secret: read as stored; a clear text (an older row, a new value) is protected on writing
};

// The position of an entry in kNamed is its slot number, shared by slots_ and the override keys.
// Reordering the entries is harmless within a run, because the number is not stored in the table.
struct Named {
  const char* property;
  const char* field;
  Conv conv = Conv::Plain;
};

// The named properties in the order Update writes them: identity, files, filters and folders, rights,
// defaults, custom value controls, query building and remote data, then the query log, logo and
// description switch. LeaveFilesOpen is a second name of KeepTablesOpen (see slotOf).
constexpr Named kNamed[] = {
    {"PreferenceName", "pf_name"},
    {"Department", "pf_dept"},
    {"User", "pf_user"},
    {"Misc", "pf_misc"},
    {"Notes", "pf_notes"},
    {"RequestFile", "pf_rqstfl"},
    {"DataItemFile", "pf_ditemfl"},
    {"JoinFile", "pf_joinfl"},
    {"GroupFile", "pf_groupfl"},
    {"StyleFile", "pf_stylfl"},
    {"RequestFilter", "pf_fltreq"},
    {"DataItemFilter", "pf_fltitm"},
    {"JoinFilter", "pf_fltjoi"},
    {"StyleFilter", "pf_fltstyl"},
    {"GroupFilter", "pf_fltgrp"},
    {"LayoutDirectory", "pf_frxdir"},
    {"OutputDirectory", "pf_outdir"},
    {"Path", "pf_setpath"},
    {"PathStatus", "pf_pathopt", Conv::PathOption},
    {"KeepTablesOpen", "pf_keepopn"},
    {"QueryLogFile", "pf_instdbf"},
    {"QueryThreshold", "pf_thrshld"},
    {"AllowAdds", "pf_locknew", Conv::Negated},
    {"AllowDeletes", "pf_lockdel", Conv::Negated},
    {"AllowModify", "pf_lockmod", Conv::Negated},
    {"AllowSummary", "pf_calcsum"},
    {"AllowCrossTabs", "pf_xtab"},
    {"ChooseAlternateLayouts", "pf_pickfrx"},
    {"AccessExpressionBuilder", "pf_expbldr"},
    {"ModifyReportOutput", "pf_editrpt"},
    {"ModifyReportLayout", "pf_editfrx"},
    {"AllowHide", "pf_exclude"},
    {"AccessUnselected", "pf_unselct"},
    {"AllowSpecial", "pf_execute"},
    {"AllowUnion", "pf_union"},
    {"AllowEditHelp", "pf_helpwrt"},
    {"AllowEditComments", "pf_comment"},
    {"AccessDataItems", "pf_ditemok"},
    {"AllowAdmin", "pf_utility"},
    {"AllowSetupWizard", "pf_setup"},
    {"AllowSetStartup", "pf_startup"},
    {"AllowPreferencePicker", "pf_pkpref"},
    {"AllowPrinterDefinitions", "pf_prtrdef"},
    {"AllowGroupFormatting", "pf_brkopt"},
    {"AllowAdvAAR", "pf_advaar"},
    {"AllowOuterJoin", "pf_outjoin"},
    {"AllowGroupFilters", "pf_grpflt"},
    {"AllowTopN", "pf_topten"},
    {"AllowBatchBuilder", "pf_batchb"},
    {"AllowFilterParentheses", "pf_parens"},
    {"AllowGroupCalculations", "pf_grpopt"},
    {"ModifyJoins", "pf_modjoin"},
    {"ShowSQL", "pf_sql"},
    {"EnableServerProcessing", "pf_svon"},
    {"DefaultReqMgrAction", "pf_run_mod"},
    {"DefaultOutputFont", "pf_outfont"},
    {"DefaultOutputSize", "pf_outsize"},
    {"DefaultOutputStyle", "pf_outstyl"},
    {"DefaultStyle", "pf_gstyle"},
    {"DefaultColumnSpacing", "pf_colspc"},
    {"LabelFormat", "pf_label"},
    {"CenterWindows", "pf_ctrwind"},
    {"UseMetric", "pf_metric"},
    {"AdvancedPreview", "pf_vsreprv"},
    {"CustomCharacterControl", "pf_chrctl"},
    {"CustomCharacterControlAdder", "pf_chradr"},
    {"CustomNumberControl", "pf_numctl"},
    {"CustomNumberControlAdder", "pf_numadr"},
    {"CustomFloatControl", "pf_floctl"},
    {"CustomFloatControlAdder", "pf_floadr"},
    {"CustomLogicControl", "pf_logctl"},
    {"CustomLogicControlAdder", "pf_logadr"},
    {"CustomDateControl", "pf_datctl"},
    {"CustomDateControlAdder", "pf_datadr"},
    {"CustomDateTimeControl", "pf_dtictl"},
    {"CustomDateTimeControlAdder", "pf_dtiadr"},
    {"CustomCurrencyControl", "pf_curctl"},
    {"CustomCurrencyControlAdder", "pf_curadr"},
    {"ForcedFields", "pf_ffields"},
    {"ForcedWhere", "pf_fwhere"},
    {"JoinStyle", "pf_jnstyle"},
    {"AdvancedSQL", "pf_advsql"},
    {"ForcePL", "pf_forcepl"},
    {"AllowRemoteDataSource", "pf_rmon"},
    {"RemoteServerName", "pf_rmdsrc"},
    {"RemoteServerType", "pf_rmctype"},
    {"RemoteServerDB", "pf_rmdtype"},
    {"RemoteConnectionTimeout", "pf_rmcto"},
    {"RemoteIdleTimeout", "pf_rmito"},
    {"RemoteQueryTimeout", "pf_rmqto"},
    {"RemoteDisplayWarnings", "pf_rmdspw"},
    {"RemotePacketSize", "pf_rmpksz"},
    {"RemoteUserID", "pf_rmuid"},
    {"RemotePassword", "pf_rmpwd", Conv::Protected},
    {"RemoteUseLogin", "pf_rmuseid"},
    {"RemoteConnectionString", "pf_connstr"},
    {"RemoteUseConnectionString", "pf_usestr"},
    {"LogQueryStats", "pf_logqrys", Conv::LogQuery},
    {"Logo", "pf_logo"},
    {"DisplayDescription", "pf_didesc"},
};
constexpr size_t kNamedCount = std::size(kNamed);

// The slot number makes both names of one property meet: KeepTablesOpen is entry 19, so an
// override laid under LeaveFilesOpen is also kept as #19. Field copies use their upper-case name
// as key instead.
std::string overrideKey(int slot) {
  return "#" + std::to_string(slot);
}

RecordClass<opreference> registerItem("opreference");
CollectionClass<vopreferences> registerCollection("vopreferences");

}  // namespace

// Each slot starts as logical false, so a property whose field the table lacks still reads as a
// value.
opreference::opreference() : slots_(kNamedCount, rt::Value::logical(false)) {
  setAlias("_VXPREFS");
}

// The second name is swapped before the search, so kNamed needs one entry for both and they cannot
// drift apart.
int opreference::slotOf(std::string_view name) const {
  if (isName(name, "LeaveFilesOpen")) name = "KeepTablesOpen";
  for (size_t i = 0; i < kNamedCount; ++i)
    if (isName(name, kNamed[i].property)) return static_cast<int>(i);
  return -1;
}

void opreference::readNamed(rt::WorkArea& area) {
  const rt::Table& t = area.table();
  for (size_t i = 0; i < kNamedCount; ++i) {
    const Named& n = kNamed[i];
    // A table without this column leaves the slot at its earlier value instead of failing.
    if (t.fieldIndex(n.field) < 0) continue;
    rt::Value v = area.get(n.field);
    switch (n.conv) {
      case Conv::Negated:
        // The sense is turned round: a true pf_locknew gives a false AllowAdds. A value that is
        // not logical counts as no lock and so grants the right.
        slots_[i] = rt::Value::logical(!(v.type() == rt::Type::Logical && v.asLogical()));
        break;
      case Conv::PathOption:
        // The null test comes before asNumber, so an empty option reads as "Append", just as 2
        // does.
        slots_[i] = rt::Value::text(v.isNumeric() && !v.isNull() && v.asNumber() == 1 ? "Replace" : "Append");
        break;
      default:
        slots_[i] = v;
    }
  }
}

// Collects the field values first and hands them over in a single replace. Columns the table lacks
// are dropped by put, and with nothing collected the record is not touched.
void opreference::writeNamed(rt::WorkArea& area) {
  const rt::Table& t = area.table();
  std::vector<std::pair<int, rt::Value>> values;
  auto put = [&](const char* field, rt::Value v) {
    int f = t.fieldIndex(field);
    if (f >= 0) values.emplace_back(f, std::move(v));
  };
  for (size_t i = 0; i < kNamedCount; ++i) {
    const Named& n = kNamed[i];
    const rt::Value v = slots_[i];
    switch (n.conv) {
      case Conv::Negated:
        break;  // the locks are the set's own: a right read from them is never stored
      case Conv::PathOption:
        // The rfind call with position 0 is a prefix test: "Append" and any longer text starting
        // with it give 2, while "Replace" or a value that is not text gives 1.
        put(n.field, rt::Value::number(v.isText() && v.asString().rfind("Append", 0) == 0 ? 2 : 1, 1, 0));
        break;
      case Conv::LogQuery:
        put("pf_runinst", v);
        put("pf_logqrys", v);
        break;
      case Conv::Protected: {
        // The column's padding is not part of an older row's clear text.
        std::string kept = v.isText() && !v.isNull() ? std::string(rt::chars::trimRight(v.asString())) : "";
        // The isProtected test keeps a secret that was loaded and not changed from being encrypted
        // a second time on each Update. An empty secret stays empty.
        if (!kept.empty() && !plat::Secrets::isProtected(kept)) kept = shell::encrypt(rt::Value::text(kept));
        // The slot takes the protected form too, so after an Update the property reads as the
        // stored text and the next Update finds it already protected.
        slots_[i] = rt::Value::text(kept);
        put(n.field, slots_[i]);
        break;
      }
      default:
        put(n.field, v);
    }
  }
  if (!values.empty()) area.replace(values);
}

void opreference::Init(bool adding, const rt::ObjectRef& app) {
  sitem::Init(adding, app);
  // User values belong to the row that was loaded before; kept, they would hide the values of the
  // new one.
  overrides_.clear();
  if (rt::WorkArea* area = itemArea()) readNamed(*area);
}

bool opreference::Update() {
  bool appended = false;
  rt::WorkArea* area = ownRecord(appended);
  if (!area) return false;
  try {
    writeNamed(*area);
  } catch (...) {
    // A record appended for a new set is unlocked before the exception goes on, so a failed write
    // does not leave it locked. The call to stored is skipped in that case.
    if (appended) area->unlock(nRec());
    throw;
  }
  stored(*area, appended);
  return true;
}

// Named properties are tried before field copies, and a name that is neither is refused without
// leaving an entry behind.
bool opreference::applyOverride(std::string_view name, const rt::Value& v) {
  int slot = slotOf(name);
  if (slot >= 0)
    overrides_[overrideKey(slot)] = v;
  else if (hasAddedProperty(name))
    overrides_[rt::chars::upper(name)] = v;
  else
    return false;
  return true;
}

bool opreference::overridden(std::string_view name) const {
  int slot = slotOf(name);
  return overrides_.count(slot >= 0 ? overrideKey(slot) : rt::chars::upper(name)) > 0;
}

bool opreference::getProperty(std::string_view name, rt::Value& out) const {
  int slot = slotOf(name);
  auto over = overrides_.find(slot >= 0 ? overrideKey(slot) : rt::chars::upper(name));
  if (over != overrides_.end()) {
    out = over->second;
    return true;
  }
  return ownProperty(name, out);
}

bool opreference::ownProperty(std::string_view name, rt::Value& out) const {
  int slot = slotOf(name);
  if (slot >= 0) {
    out = slots_[static_cast<size_t>(slot)];
    return true;
  }
  if (isName(name, "ShowCustomOutput")) {
    out = rt::Value::logical(showCustomOutput_);
    return true;
  }
  // The base class is called by its qualified name. An unqualified call would enter getProperty of
  // this class, which comes back here for a name without an override.
  return sitem::getProperty(name, out);
}

bool opreference::setProperty(std::string_view name, const rt::Value& v) {
  int slot = slotOf(name);
  if (slot >= 0) {
    slots_[static_cast<size_t>(slot)] = v;
    // Without this the new value would sit in the slot while getProperty went on returning the
    // user's value.
    overrides_.erase(overrideKey(slot));
    return true;
  }
  if (isName(name, "ShowCustomOutput")) {
    // This switch lives in a member and has no entry in kNamed, so it is neither read from the row
    // nor written to it.
    showCustomOutput_ = v.type() == rt::Type::Logical && v.asLogical();
    return true;
  }
  // The override is dropped only after the base class has accepted the value; a refused assignment
  // leaves it in place.
  if (!sitem::setProperty(name, v)) return false;
  overrides_.erase(rt::chars::upper(name));
  return true;
}

// Searches the same table by field. The field pf_runinst yields an empty text, because it is only
// written along with pf_logqrys and is no property's source.
std::string opreference::propertyOfField(std::string_view field) {
  for (const Named& n : kNamed)
    if (isName(field, n.field)) return n.property;
  return {};
}

vopreferences::vopreferences() {
  setAlias("_VXPREFS");
  // The class name has to match the one given to registerItem above.
  setObjectClass("opreference");
}

}  // namespace model
