// The request table: one row per saved request of a report set.
#include "systables/tables/fields.h"

namespace systables {
namespace {
using namespace fields;

constexpr FieldDef kFields[] = {
    // identity and catalogue
    C("rq_name", 15), C("rq_desc", 75), D("rq_date"), C("rq_user", 15), C("rq_dept", 15), C("rq_group", 48),
    C("rq_misc", 20), C("rq_reqtype", 10), C("rq_type", 3), C("rq_view", 48), M("rq_notes"),
    C("rq_snotes", 10), C("rq_cmtalgn", 1), L("rq_isfiltr"), L("rq_isgroup"), L("rq_issort"),
    L("rq_lockfld"), L("rq_lockflt"), L("rq_locksrt"), L("rq_lockout"),
    // query options
    N("rq_jnstyle", 1), L("rq_advsql"), L("rq_forcepl"), L("rq_modjoin"), L("oj_1no2"), L("oj_2no1"),
    C("oj_leftout", 48), N("top_no", 5), C("top_srtkey", 28), C("top_srtago", 5), L("rq_usetopn"),
    N("rq_percent", 1), L("rq_wthties"),
    // mail settings; rq_msgpwd never holds a password in clear
    C("rq_email", 100), C("rq_msgsubj", 100), C("rq_msgnote", 100), C("rq_mailfmt", 1), M("rq_msgsvr"),
    M("rq_msgfm"), C("rq_msgsdr", 100), M("rq_msgusr"), C("rq_msgpwd", 50),
    // saved value groups
    M("rq_fldvars"), M("rq_fltvars"), M("rq_srtvars"), M("rq_calvars"), M("rq_joins"), M("rq_grpvars"),
    // output options
    C("out_type", 50), C("out_label", 40), C("out_sendto", 10), C("out_file", 120), C("out_frx", 120),
    C("out_gstyle", 40), C("out_cstyle", 40), C("out_face", 20), C("out_detsum", 10), C("out_union", 15),
    L("out_udupes"), L("out_fltb4j"), C("out_fltdsp", 4), L("out_askhdr"), N("out_repeat", 2),
    N("out_lines", 3, 1), N("out_colspc", 2), L("out_fit2pg"), L("out_fldhdr"), L("out_vsre"),
    M("out_b4gen"), M("out_b4sql"), M("out_aftsql"), M("out_aftout"), M("out_sql"), C("out_printr", 120),
    M("out_wprnam"), M("out_wtag"), M("out_wtag2"), N("out_wpaper", 5), N("out_worien", 2),
    L("out_wdftpr"), L("out_prndlg"), N("out_eject", 1), N("out_height", 3), N("out_width", 3),
    N("out_tmargn", 3), N("out_bmargn", 3), N("out_cmpres", 1), N("out_lndscp", 1), N("out_pgsize", 1),
    N("out_offset", 3),
};

constexpr TagDef kTags[] = {
    {"rq_name", "UPPER(rq_name)"}, {"rq_user", "rq_user"},     {"rq_dept", "rq_dept"},
    {"rq_misc", "rq_misc"},        {"out_union", "out_union"}, {"deleted", "DELETED()"},
};

constexpr TableDef kTable{"Rpt_Rqst", "Rpt_Rqst", "VXREQMAS.DBF", "rq_name", "out_gstyle", kFields, kTags};
}  // namespace

const TableDef& requestTable() { return kTable; }

}  // namespace systables
