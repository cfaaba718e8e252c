/*
 * Brings the report set table VXPREFER to its present layout and packs the printer table. Layout
 * changes are first made to a field list in memory by editPreferenceFields, which also notes in
 * PreferenceMarks which fields were new. upgradePreferenceTable calls it, has the table rebuilt
 * once if anything changed, and then uses the marks to give the records their starting values.
 * upgradePrinterTable works on its own. The first answers false when the rebuild fails, the second
 * when the table cannot be opened.
 */
#include "maintenance/prefupgrade.h"

#include <filesystem>

#include "maintenance/conversions.h"
#include "maintenance/requpgrade.h"
#include "maintenance/structedit.h"
#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/index/indexes.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/session/structure.h"
#include "shell/filecase.h"
#include "shell/msgsvc.h"
#include "shell/netuse.h"
#include "shell/values.h"
#include "systables/tabledef.h"
#include "systables/tagbuild.h"

namespace fs = std::filesystem;

namespace maintenance {

namespace {

using rt::Value;
using systables::FieldList;

std::string trimmed(std::string_view s) { return std::string(rt::chars::trim(s)); }

bool add(FieldList& f, std::string_view name, char type, int width, std::string_view after = {}) {
  return addDescribed(systables::preferenceTable(), f, name, type, width, 0, after);
}
bool mod(FieldList& f, std::string_view name, char type, int width) {
  return modDescribed(systables::preferenceTable(), f, name, type, width);
}

// The program's fixed-pitch font: face, size and style.
struct Font {
  std::string face = "DejaVu Sans Mono", style = "N";
  double size = 9;
};
Font fixedFont() {
  Font f;
  const rt::Variable* v = rt::current().names().find("vx_fixfont");
  // All three elements must be there, counted from 1, and one of the wrong type leaves its default
  // in place. An array of two elements therefore gives DejaVu Sans Mono, 9 and "N".
  if (v && v->isArray() && v->array->size() >= 3) {
    if (v->array->at(1).isText()) f.face = trimmed(v->array->at(1).asString());
    if (v->array->at(2).isNumeric()) f.size = v->array->at(2).asNumber();
    if (v->array->at(3).isText()) f.style = trimmed(v->array->at(3).asString());
  }
  return f;
}

}  // namespace

// Changes only the list f and the marks, not the table itself. The result tells whether an edit
// has been reported through mark or added. Inside some groups below, further fields are edited
// without either, because the first field of the group has already reported the change.
bool editPreferenceFields(FieldList& f, PreferenceMarks& m) {
  FieldEdits edits(systables::preferenceTable(), f);
  auto mark = [&edits](bool edited) { return edits.mark(edited); };
  auto added = [&edits](std::string_view name, char type, int width, std::string_view after = {}, int decimals = 0) {
    return edits.added(name, type, width, after, decimals);
  };
  // The old field is renamed only while the new name is free. m.grpopt is left alone in that case,
  // so the converted values are not overwritten with true later; it is set only for a field that
  // is really new.
  if (f.find("PF_BRKCALC") >= 0 && f.find("PF_GRPOPT") < 0) {  // 1
    mark(chg_name(f, "PF_BRKCALC", "PF_GRPOPT"));
    mark(mod(f, "PF_GRPOPT", 'L', 1));
  } else {
    m.grpopt = added("PF_GRPOPT", 'L', 1);
  }
  mark(drop_field(f, "PF_GRPCALC"));  // 2
  mark(mod(f, "PF_USER", 'C', 15));
  mark(add(f, "PF_OUTPUT", 'C', 1));
  // PF_OUTFONT stands for its group: PF_OUTSIZE and PF_OUTSTYL are added only with it, and one
  // mark is enough to fill all three.
  if ((m.outfont = added("PF_OUTFONT", 'C', 20))) {  // 3
    add(f, "PF_OUTSIZE", 'N', 2);
    add(f, "PF_OUTSTYL", 'C', 1);
  }
  m.ctrwind = added("PF_CTRWIND", 'L', 1);  // 4
  mark(add(f, "PF_VSREPRV", 'L', 1));
  mark(add(f, "PF_LOGO", 'M', 4));
  // The change of PF_FLTREQ to a memo decides for the other three as well. The mark has the four
  // texts trimmed after the rebuild.
  if ((m.trimFilters = mark(mod(f, "PF_FLTREQ", 'M', 4))))  // 5
    for (const char* n : {"PF_FLTITM", "PF_FLTJOI", "PF_SETPATH"}) mod(f, n, 'M', 4);
  mark(drop_field(f, "PF_RPTFACE"));  // 6
  mark(drop_field(f, "PF_RPTSTYL"));
  if ((m.exclude = added("PF_EXCLUDE", 'L', 1, "PF_EDITRPT"))) add(f, "PF_UNSELCT", 'L', 1, "PF_EXCLUDE");  // 7
  // The presence of PF_SHOWSQL is what brings in PF_WIZMNU, so it is tested before the field is
  // dropped. A list without PF_SHOWSQL gets no PF_WIZMNU here.
  if (f.find("PF_SHOWSQL") >= 0) {  // 8
    m.wizmnu = added("PF_WIZMNU", 'L', 1);
    mark(drop_field(f, "PF_SHOWSQL"));
    mark(drop_field(f, "PF_HELP_ON"));
  }
  m.union_ = added("PF_UNION", 'L', 1, "PF_EXECUTE");  // 9
  for (const char* n : {"PF_BATCHDR", "PF_EXPDR", "PF_IMPDR"}) mark(add(f, n, 'M', 4, "PF_OUTDIR"));
  mark(add(f, "PF_PATHOPT", 'N', 1, "PF_SETPATH"));
  m.modjoin = added("PF_MODJOIN", 'L', 1);
  mark(add(f, "PF_CHGORD", 'L', 1));
  mark(add(f, "PF_GROUPS", 'L', 1));
  for (const char* n : {"PF_CHRCTL", "PF_CHRADR", "PF_NUMCTL", "PF_NUMADR", "PF_LOGCTL", "PF_LOGADR", "PF_DATCTL",
                        "PF_DATADR"})  // 10
    mark(add(f, n, 'C', 25));
  mark(add(f, "PF_FLOCTL", 'C', 25, "PF_CHRADR"));
  mark(add(f, "PF_FLOADR", 'C', 25, "PF_CHRADR"));
  for (const char* n : {"PF_DTICTL", "PF_DTIADR", "PF_CURCTL", "PF_CURADR"}) mark(add(f, n, 'C', 25));
  mark(add(f, "PF_FFIELDS", 'C', 254));
  mark(add(f, "PF_FWHERE", 'M', 4));
  // This mark has a second use: upgradePreferenceTable derives ploldversionisv6 from it.
  m.remoteOn = added("PF_RMON", 'L', 1);  // 11
  mark(add(f, "PF_RMDSRC", 'C', 30));  // 12
  m.rmctype = added("PF_RMCTYPE", 'C', 30);
  m.rmdtype = added("PF_RMDTYPE", 'C', 30);
  for (const char* n : {"PF_RMCTO", "PF_RMITO", "PF_RMQTO"}) mark(add(f, n, 'N', 3));
  mark(add(f, "PF_RMDSPW", 'L', 1));
  mark(add(f, "PF_RMPKSZ", 'N', 5));
  mark(add(f, "PF_RMUID", 'C', 15));
  mark(add(f, "PF_RMPWD", 'C', 15));
  m.rmuseid = added("PF_RMUSEID", 'L', 1);
  m.jnstyle = added("PF_JNSTYLE", 'N', 1);
  m.thrshld = added("PF_THRSHLD", 'N', 2);
  mark(add(f, "PF_CONNSTR", 'C', 80));
  mark(add(f, "PF_USESTR", 'L', 1));
  m.runinst = added("PF_RUNINST", 'L', 1);
  m.instdbf = added("PF_INSTDBF", 'M', 4);
  m.advsql = added("PF_ADVSQL", 'L', 1);
  m.logqrys = added("PF_LOGQRYS", 'L', 1);
  m.forcepl = added("PF_FORCEPL", 'L', 1);
  m.usehint = added("PF_USEHINT", 'L', 1);
  m.editfrx = added("PF_EDITFRX", 'L', 1, "PF_EDITRPT");
  mark(add(f, "PF_GROUPFL", 'M', 4));
  if (f.find("PF_STYLE") >= 0 && f.find("PF_GSTYLE") < 0) {  // 13
    mark(chg_name(f, "PF_STYLE", "PF_GSTYLE"));
    mark(mod(f, "PF_GSTYLE", 'C', 40));
  } else {
    m.gstyle = added("PF_GSTYLE", 'C', 40);
  }
  // PF_CONNSTR may have been added at 80 a few lines earlier. Widening it here brings that one and
  // an existing narrower one alike to 250 before the single rebuild.
  mark(mod(f, "PF_CONNSTR", 'C', 250));  // 14
  if ((m.trimFolders = mark(mod(f, "PF_FRXDIR", 'M', 4))))  // 15
    for (const char* n : {"PF_OUTDIR", "PF_RQSTFL", "PF_DITEMFL", "PF_JOINFL"}) mod(f, n, 'M', 4);
  if ((m.stylfl = added("PF_STYLFL", 'M', 4, "PF_JOINFL"))) {  // 16
    add(f, "PF_FLTSTYL", 'M', 4, "PF_FLTJOI");
    add(f, "PF_PRTRDEF", 'L', 1, "PF_UTILITY");
  }
  m.startup = added("PF_STARTUP", 'L', 1, "PF_UTILITY");  // 17
  m.setup = added("PF_SETUP", 'L', 1, "PF_UTILITY");
  mark(mod(f, "PF_COLRSET", 'C', 10));
  m.pkpref = added("PF_PKPREF", 'L', 1, "PF_STARTUP");
  mark(add(f, "PF_MISC", 'M', 4));
  // Each further field names the one before it as its neighbour, so the order of these lines
  // matters.
  if (mark(add(f, "PF_WTAG", 'M', 4, "PF_PDRIVER"))) {  // 18
    add(f, "PF_WTAG2", 'M', 4, "PF_WTAG");
    add(f, "PF_WPRNAM", 'M', 4, "PF_WTAG2");
    add(f, "PF_WPAPER", 'N', 2, "PF_WPRNAM");
    add(f, "PF_WORIEN", 'N', 2, "PF_WPAPER");
  }
  mark(add(f, "PF_METRIC", 'L', 1));  // 20
  for (const char* n : {"PF_MACPRN", "PF_MPRNAM", "PF_MACFONT", "PF_MACSIZE", "PF_MACSTYL"}) mark(drop_field(f, n));
  mark(add(f, "PF_NOTES", 'M', 4, "PF_METRIC"));
  if ((m.outjoin = added("PF_OUTJOIN", 'L', 1, "PF_PRTRDEF"))) {  // 21
    add(f, "PF_BRKOPT", 'L', 1, "PF_PRTRDEF");
    add(f, "PF_ADVAAR", 'L', 1, "PF_BRKOPT");
  }
  mark(add(f, "PF_FLTGRP", 'M', 4));  // 22
  mark(add(f, "PF_GRPFLT", 'L', 1, "PF_FLTGRP"));
  mark(add(f, "PF_GROUPFL", 'M', 4));
  mark(add(f, "PF_CACHE", 'M', 4, "PF_NOTES"));
  mark(add(f, "PF_TOPTEN", 'L', 1, "PF_OUTJOIN"));
  mark(add(f, "PF_BATCHB", 'L', 1, "PF_TOPTEN"));
  mark(add(f, "PF_SQL", 'L', 1, "PF_BATCHB"));
  mark(add(f, "PF_LABEL", 'C', 40, "PF_GSTYLE"));
  mark(add(f, "PF_COMMENT", 'L', 1, "PF_HELPWRT"));
  for (const char* n : {"PF_HELPON", "PF_HELPMNU", "PF_SQLMNU", "PF_SQLON"}) mark(drop_field(f, n));  // 23
  m.colspc = added("PF_COLSPC", 'N', 2, "PF_GSTYLE");  // 24
  m.cstyle = added("PF_CSTYLE", 'C', 40, "PF_GSTYLE");
  mark(drop_field(f, "PF_PFORM"));
  // PF_SVON stands for the six fields added with it; a list that already has it is taken to have
  // them too.
  if ((m.svon = added("PF_SVON", 'L', 1))) {  // 25
    add(f, "PF_SVLOCAL", 'C', 14);
    for (const char* n : {"PF_SVQUEFL", "PF_SVREQFL", "PF_SVDTPTH"}) add(f, n, 'M', 4);
    add(f, "PF_SVPRIOR", 'N', 1);
    add(f, "PF_SVOUTDR", 'M', 4);
  }
  for (const char* n : {"PF_MSGSVR", "PF_MSGFM", "PF_MSGUSR"}) mark(add(f, n, 'M', 4));  // 26
  mark(add(f, "PF_MAILFMT", 'C', 1));
  mark(add(f, "PF_MSGSDR", 'C', 100));
  mark(add(f, "PF_MSGPWD", 'C', 50));
  m.didesc = added("PF_DIDESC", 'L', 1);
  return edits.changed();
}

bool upgradePreferenceTable() {
  rt::Session& s = rt::session();
  rt::WorkArea& prefs = s.byAlias("VXPREFER");
  s.select(prefs.number());
  // Every run: an older double-click action "Modify..." is "Edit" now.
  if (prefs.table().fieldIndex("pf_run_mod") >= 0)
    for (uint32_t r = 1; r <= prefs.table().recordCount(); ++r) {
      prefs.goTo(r);
      // Finding "Modify" at position 0 is a prefix test, so both "Modify" and "Modify..." become
      // "Edit".
      if (trimmed(prefs.get("pf_run_mod").asString()).rfind("Modify", 0) == 0)
        prefs.replace("pf_run_mod", Value::text("Edit"));
    }
  FieldList fields = FieldList::fromListing(rt::fieldListing(prefs.table()));
  PreferenceMarks m;
  std::string conversions;
  // These tests mirror the rename conditions in editPreferenceFields and must run before it, since
  // the edit takes the old names out of the list.
  if (fields.find("PF_BRKCALC") >= 0 && fields.find("PF_GRPOPT") < 0) conversions = add_cvt(conversions, "cvt_grpopt");
  if (fields.find("PF_STYLE") >= 0 && fields.find("PF_GSTYLE") < 0) conversions = add_cvt(conversions, "cvt_pstyle");
  const bool changed = editPreferenceFields(fields, m);
  // Set before the early return, so it is up to date even when the table needs no rebuild. It is
  // true when PF_RMON did not have to be added.
  shell::setSetting("ploldversionisv6", Value::logical(!m.remoteOn));
  if (!changed) return true;
  if (!rebuild("VXPREFER", fields, conversions, shell::textSetting("lb_prefset", "Report Set"))) return false;

  rt::WorkArea& a = s.byAlias("VXPREFER");
  s.select(a.number());
  systables::buildTag(a, {"pf_name", "UPPER(pf_name)"});
  const Font font = fixedFont();
  const std::string tables = shell::textSetting("pg_dbfdir");
  for (uint32_t r = 1; r <= a.table().recordCount(); ++r) {
    a.goTo(r);
    // The values for one record are gathered here and written by one replace at the end. Until
    // then a.get still gives the stored values, which the copy and the trims below rely on.
    std::vector<std::pair<int, Value>> v;
    auto put = [&](std::string_view field, Value value) {
      if (a.table().fieldIndex(field) >= 0) v.emplace_back(a.table().fieldIndex(field), std::move(value));
    };
    auto yes = [&](bool when, std::string_view field) {
      if (when) put(field, Value::logical(true));
    };
    yes(m.grpopt, "pf_grpopt");
    if (m.outfont) {
      put("pf_outfont", Value::text(font.face));
      put("pf_outsize", Value::number(font.size));
      put("pf_outstyl", Value::text(font.style));
    }
    yes(m.ctrwind, "pf_ctrwind");
    yes(m.exclude, "pf_exclude");
    yes(m.exclude, "pf_unselct");
    yes(m.wizmnu, "pf_wizmnu");
    yes(m.union_, "pf_union");
    yes(m.modjoin, "pf_modjoin");
    if (m.rmctype) put("pf_rmctype", Value::text("Kelvane"));
    if (m.rmdtype) put("pf_rmdtype", Value::text("Native"));
    if (m.rmuseid) put("pf_rmuseid", Value::logical(false));
    if (m.jnstyle) put("pf_jnstyle", Value::number(2));
    if (m.thrshld) put("pf_thrshld", Value::number(1));
    yes(m.runinst, "pf_runinst");
    if (m.instdbf) put("pf_instdbf", Value::memo("VXQLOG.DBF"));
    yes(m.advsql, "pf_advsql");
    yes(m.logqrys, "pf_logqrys");
    if (m.forcepl) put("pf_forcepl", Value::logical(false));
    if (m.usehint) put("pf_usehint", Value::logical(false));
    // The new right follows the record's own pf_editrpt: a set without that one does not gain this
    // one.
    if (m.editfrx && a.table().fieldIndex("pf_editrpt") >= 0) put("pf_editfrx", a.get("pf_editrpt"));
    if (m.gstyle) put("pf_gstyle", Value::text("Presentation"));
    yes(m.stylfl, "pf_prtrdef");
    yes(m.startup, "pf_startup");
    yes(m.setup, "pf_setup");
    yes(m.pkpref, "pf_pkpref");
    yes(m.outjoin, "pf_outjoin");
    yes(m.outjoin, "pf_brkopt");
    yes(m.outjoin, "pf_advaar");
    if (m.colspc) put("pf_colspc", Value::number(1));
    if (m.cstyle) put("pf_cstyle", Value::text("Character"));
    if (m.svon) {
      put("pf_svon", Value::logical(false));
      put("pf_svlocal", Value::text("Default Server"));
      put("pf_svprior", Value::number(5));
    }
    yes(m.didesc, "pf_didesc");
    put("pf_grpflt", Value::logical(true));
    auto trim = [&](const char* field) {
      if (a.table().fieldIndex(field) >= 0) put(field, Value::memo(trimmed(a.get(field).asString())));
    };
    if (m.trimFilters)
      for (const char* n : {"pf_fltreq", "pf_fltitm", "pf_fltjoi", "pf_setpath"}) trim(n);
    if (m.trimFolders)
      for (const char* n : {"pf_frxdir", "pf_outdir", "pf_rqstfl", "pf_ditemfl", "pf_joinfl"}) trim(n);
    // This and the next test depend on the stored value, not on a mark. A 0 becomes 1, while a 2
    // stays as it is.
    if (a.table().fieldIndex("pf_pathopt") >= 0 && a.get("pf_pathopt").asNumber() == 0) put("pf_pathopt", Value::number(1));
    if (a.table().fieldIndex("pf_stylfl") >= 0 && trimmed(a.get("pf_stylfl").asString()).empty())
      put("pf_stylfl", Value::memo(tables + "VXSTYLEF.DBF"));
    if (!v.empty()) a.replace(v);
  }
  return true;
}

// The table is opened exclusively, packed and closed again. It is not left open for the caller,
// even if it was open before.
bool upgradePrinterTable() {
  rt::Session& s = rt::session();
  std::string file = trimmed(shell::textSetting("pg_prntfl"));
  if (file.empty()) file = shell::textSetting("pg_dbfdir") + "VXPRINTF.DBF";
  // A stored name may use "\" as its separator and any letter case.
  if (std::optional<std::string> found = shell::findFile(file)) file = *found;
  if (!fs::exists(file)) {
    shell::msgsvcverify("The Printer file was not found", "OK", "The Printer file %C1% was not found.");
    shell::msgsvc(Value::text("The Printer file was not found"), Value::text(file));
    // The answer replaces the name. An empty one is caught before the open and ends in the same
    // message as a failed open.
    file = shell::vxlocfil(file, "DBF", "Where is Printer file?:");
  }
  // A VXPRINTF that is already open would stand in the way of the exclusive use and hold the
  // alias.
  if (rt::WorkArea* open = s.find("VXPRINTF")) s.close(open->number());
  shell::NetUseOptions use;
  use.exclusive = true;
  use.alias = "VXPRINTF";
  // A wait setting of 0 or less still counts as 1.
  use.wait = std::max(1, shell::waitCount());
  use.noretry = true;  // the attempts of the wait setting, then the table counts as not openable
  // Remembered so that both ways out can select the caller's area again.
  const int caller = s.selected();
  s.select(0);
  if (file.empty() || !shell::vxnetuse(file, use)) {
    shell::msgsvcverify("Could not open Printer file - ", "OK", "Could not open the Printer file %C1%.");
    shell::msgsvc(Value::text("Could not open Printer file - "), Value::text(file));
    s.select(caller);
    return false;
  }
  rt::WorkArea& printers = s.byAlias("VXPRINTF");
  printers.pack();
  s.close(printers.number());
  s.select(caller);
  return true;
}

}  // namespace maintenance
