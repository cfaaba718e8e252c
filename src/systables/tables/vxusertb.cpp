// The user table: one row per user with rights, folders, window layout and personal settings.
#include "runtime/besidefile.h"
#include "systables/tables/fields.h"

namespace systables {
namespace {
using namespace fields;

// lg_passwrd holds an Argon2id hash string (at most 128 characters), never a password.
constexpr FieldDef kFields[] = {
    C("lg_userid", 15), C("lg_passwrd", 128), C("lg_dept", 15),   L("lg_admin"),    L("lg_design"),
    L("lg_runtime"),    T("lg_logtime"),      L("lg_passthr"),    L("lg_ovrpriv"),  L("lg_ovrprn"),
    L("lg_ovrpath"),    M("lg_outdir"),       L("lg_chgdir"),     L("lg_pickfrx"),  L("lg_expbldr"),
    L("lg_editrpt"),    L("lg_editfrx"),      L("lg_exclude"),    L("lg_unselct"),  L("lg_execute"),
    L("lg_union"),      L("lg_helpwrt"),      L("lg_comment"),    L("lg_ditemok"),  L("lg_startup"),
    L("lg_pkpref"),     L("lg_prtrdef"),      L("lg_outjoin"),    L("lg_brkopt"),   L("lg_advaar"),
    L("lg_topten"),     L("lg_batchb"),       L("lg_sql"),        M("lg_wtag"),     M("lg_wtag2"),
    M("lg_wprnam"),     N("lg_wpaper", 5),    N("lg_worien", 2),  L("lg_parens"),   L("lg_grpopt"),
    L("lg_wizmnu"),     C("lg_label", 40),    M("lg_misc"),       M("lg_notes"),    L("lg_modjoin"),
    L("lg_chgord"),     L("lg_groups"),       L("lg_shwtool"),    L("lg_shwbar"),   L("lg_floattb"),
    L("lg_import"),     L("lg_export"),       L("lg_chgsty"),     L("lg_logqrys"),  N("lg_wstate", 1),
    N("lg_wheight", 5), N("lg_wwidth", 5),    L("lg_statbar"),    L("lg_toolbar"),  N("lg_lstview", 1),
    L("lg_delfdr"),     L("lg_newfdr"),       L("lg_shwdbar"),    L("lg_shwtree"),  M("lg_reqtree"),
    N("lg_dbar", 5),    N("lg_btnstyl", 1),   N("lg_cappos", 1),
};
constexpr TagDef kTags[] = {{"userid", "UPPER(lg_userid)"}};
constexpr TableDef kTable{"VXUSERTB", "VX_USER", "VXUSERTB.DBF", "lg_userid", "lg_admin", kFields, kTags};

// The password hashes are nobody else's business: the table and its companions are private files.
struct Private {
  Private() { rt::addPrivateStem("VXUSERTB"); }
} privateUserTable;
}  // namespace

const TableDef& userTable() { return kTable; }

}  // namespace systables
