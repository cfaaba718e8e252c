// The preference-set table: one row per report set, and the installed-printer table.
#include "systables/tables/fields.h"

namespace systables {
namespace {
using namespace fields;

constexpr FieldDef kFields[] = {
    // identity, tables and folders
    C("pf_name", 20), C("pf_dept", 15), C("pf_user", 15), M("pf_notes"), M("pf_misc"), M("pf_rqstfl"),
    M("pf_ditemfl"), M("pf_joinfl"), M("pf_stylfl"), M("pf_groupfl"), M("pf_fltreq"), M("pf_fltitm"),
    M("pf_fltjoi"), M("pf_fltstyl"), M("pf_fltgrp"), M("pf_frxdir"), M("pf_outdir"), M("pf_setpath"),
    N("pf_pathopt", 1), M("pf_batchdr"), M("pf_expdr"), M("pf_impdr"), L("pf_keepopn"), M("pf_cache"),
    M("pf_logo"), L("pf_didesc"),
    // rights
    L("pf_calcsum"), L("pf_xtab"), L("pf_chgdir"), L("pf_pickfrx"), L("pf_expbldr"), L("pf_editrpt"),
    L("pf_editfrx"), L("pf_exclude"), L("pf_unselct"), L("pf_execute"), L("pf_union"), L("pf_helpwrt"),
    L("pf_comment"), L("pf_ditemok"), L("pf_lockdel"), L("pf_lockmod"), L("pf_locknew"), L("pf_utility"),
    L("pf_setup"), L("pf_startup"), L("pf_pkpref"), L("pf_prtrdef"), L("pf_brkopt"), L("pf_advaar"),
    L("pf_outjoin"), L("pf_grpflt"), L("pf_topten"), L("pf_batchb"), L("pf_sql"), L("pf_parens"),
    L("pf_grpopt"), L("pf_modjoin"), L("pf_chgord"), L("pf_groups"), L("pf_wizmnu"),
    // output and screen defaults
    C("pf_outfont", 20), N("pf_outsize", 2), C("pf_outstyl", 1), C("pf_gstyle", 40), C("pf_cstyle", 40),
    N("pf_colspc", 2), C("pf_label", 40), L("pf_metric"), L("pf_ctrwind"), L("pf_vsreprv"), C("pf_output", 1),
    C("pf_run_mod", 10), N("pf_outschm", 3), N("pf_hlpschm", 3), C("pf_outline", 3), C("pf_colrset", 10),
    // printer settings
    C("pf_userprn", 100), C("pf_pdriver", 60), N("pf_height", 3), N("pf_width", 3), N("pf_cmpres", 1),
    N("pf_lndscp", 1), N("pf_pgsize", 1), N("pf_offset", 3), N("pf_tmargn", 3), N("pf_bmargn", 3),
    N("pf_eject", 1), M("pf_wtag"), M("pf_wtag2"), M("pf_wprnam"), N("pf_wpaper", 2), N("pf_worien", 2),
    // value controls of the run-time prompt
    C("pf_chrctl", 25), C("pf_chradr", 25), C("pf_numctl", 25), C("pf_numadr", 25), C("pf_logctl", 25),
    C("pf_logadr", 25), C("pf_datctl", 25), C("pf_datadr", 25), C("pf_floctl", 25), C("pf_floadr", 25),
    C("pf_dtictl", 25), C("pf_dtiadr", 25), C("pf_curctl", 25), C("pf_curadr", 25),
    // forced query parts
    C("pf_ffields", 254), M("pf_fwhere"),
    // remote data; the passwords are never stored in clear
    L("pf_rmon"), C("pf_rmdsrc", 30), C("pf_rmctype", 30), C("pf_rmdtype", 30), N("pf_rmcto", 3),
    N("pf_rmito", 3), N("pf_rmqto", 3), L("pf_rmdspw"), N("pf_rmpksz", 5), C("pf_rmuid", 15),
    C("pf_rmpwd", 254), L("pf_rmuseid"), C("pf_connstr", 250), L("pf_usestr"), N("pf_jnstyle", 1),
    N("pf_thrshld", 2), L("pf_advsql"), L("pf_forcepl"), L("pf_usehint"), L("pf_runinst"), L("pf_logqrys"),
    M("pf_instdbf"),
    // server processing
    L("pf_svon"), C("pf_svlocal", 14), M("pf_svquefl"), M("pf_svreqfl"), M("pf_svdtpth"), N("pf_svprior", 1),
    M("pf_svoutdr"),
    // mail
    M("pf_msgsvr"), C("pf_mailfmt", 1), M("pf_msgfm"), C("pf_msgsdr", 100), M("pf_msgusr"), C("pf_msgpwd", 50),
};

constexpr TagDef kTags[] = {{"pf_name", "UPPER(pf_name)"}, {"deleted", "DELETED()"}};

constexpr TableDef kTable{"VXPREFER", "VXPREFER", "VXPREFER.DBF", "pf_name", "pf_colspc", kFields, kTags};

constexpr FieldDef kPrinterFields[] = {
    C("prid", 10), C("descr", 100), C("setupname", 40), C("devaddr", 100), M("attributes"),
};
constexpr TagDef kPrinterTags[] = {{"prid", "prid"}};
constexpr TableDef kPrinterTable{"VXPRINTF", "VXPRINTF", "VXPRINTF.DBF", "", "", kPrinterFields, kPrinterTags};
}  // namespace

const TableDef& preferenceTable() { return kTable; }
const TableDef& printerTable() { return kPrinterTable; }

}  // namespace systables
