// The data item table: the data dictionary of a report set, one row per data item.
#include "systables/tables/fields.h"

namespace systables {
namespace {
using namespace fields;

constexpr FieldDef kFields[] = {
    // identity and source
    C("rdi_name", 28), N("iid", 10), M("rdi_desc"), C("rdi_sysusr", 1), C("rdi_system", 10),
    C("rdi_group", 50), C("rdi_misc", 20), C("rdi_alias1", 48), C("rdi_alias2", 48), M("rdi_file1"),
    M("rdi_file2"), M("rdi_rptexp"), C("rdi_fldnam", 48), C("rdi_fldtyp", 1), N("rdi_rptwid", 3),
    N("rdi_datwid", 3), N("rdi_dec", 2), L("rdi_aggreg"), L("rdi_udf"), L("rdi_subfil"), L("rdi_nrt"),
    L("rdi_nullok"), M("rdi_views"), M("rdi_ptrans"), M("rdi_pscrpt"), M("ivc_misc1"), M("ivc_misc2"),
    // layout
    C("rdi_hdr1", 40), C("rdi_hdr2", 40), C("rdi_hdjust", 1), C("rdi_just", 1), M("rdi_otpict"),
    M("rdi_frxexp"), M("rdi_frxwhn"), L("rdi_line2"), C("rdi_winfn2", 20), N("rdi_winsz2", 2),
    C("rdi_winst2", 10), M("rdi_sample"), L("rdi_isbmp"), N("rdi_frameh", 7, 4), N("rdi_framew", 7, 4),
    N("rdi_incm", 1), N("rdi_fitbmp", 1), M("rdi_commen"), M("rdi_cmtfld"), M("rdi_cmtlbl"), M("rdi_cmtcal"),
    L("rdi_sptrim"),
    // summaries
    C("rdi_subtot", 1), N("rdi_sumcal", 1), C("rdi_sumnam", 7), M("rdi_sumexp"), C("rdi_sumlbl", 50),
    M("rdi_sumini"), L("rdi_sumrel"), N("rdi_sumloc", 1), N("rdi_sumwid", 3), C("rdi_sumpic", 50),
    C("rdi_sumwgt", 28), L("rdi_noagg"), L("rdi_ovrsub"),
    // filtering and sorting
    C("rdi_filter", 1), M("rdi_whrexp"), M("rdi_add2wh"), C("rdi_tag", 10), L("rdi_optimz"), M("rdi_inpict"),
    M("rdi_inform"), M("rdi_valid"), L("rdi_fltval"), M("rdi_when"), M("rdi_transf"), L("rdi_concat"),
    L("rdi_subqry"), L("rdi_empty"), L("rdi_dftval"), L("rdi_vallst"), C("rdi_contrl", 30),
    C("rdi_ctladr", 30), M("rdi_cprops"), M("rdi_srtexp"), C("rdi_srttyp", 1), N("rdi_srtwid", 3),
    C("rdi_srtprf", 8), L("rdi_xtaxis"), L("rdi_xtcalc"), L("rdi_xtsamp"),
};

// The sort-prefix key is padded to the width of rdi_srtprf and rdi_name together (8 + 28).
constexpr TagDef kTags[] = {
    {"rdi_name", "UPPER(rdi_name)"},
    {"rdi_filter", "rdi_filter"},
    {"rdi_fldnam", "rdi_fldnam"},
    {"rdi_srtprf", "PADR(UPPER(RTRIM(rdi_srtprf)+rdi_name),36)"},
    {"rdi_fldtyp", "rdi_fldtyp"},
    {"no_views", "EMPTY(rdi_views)"},
    {"rdi_misc", "rdi_misc"},
    {"rdi_vallst", "rdi_vallst"},
    {"rdi_system", "rdi_system"},
    {"rdi_alias1", "rdi_alias1"},
    {"rdi_alias2", "rdi_alias2"},
    {"iid", "iid"},
    {"deleted", "DELETED()"},
};

constexpr TableDef kTable{"Rpt_Ditem", "Rpt_Ditem", "VXRDITMF.DBF", "rdi_name", "rdi_system", kFields, kTags};
}  // namespace

const TableDef& dataItemTable() { return kTable; }

}  // namespace systables
