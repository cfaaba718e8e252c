// The relationship table: one row per join between two tables of the data dictionary.
#include "systables/tables/fields.h"

namespace systables {
namespace {
using namespace fields;

constexpr FieldDef kFields[] = {
    C("alias1", 48),     C("alias2", 48),    M("alias1file"),     M("alias2file"),  M("join_cond"),
    M("alias1key"),      M("alias2key"),     M("alias2wher"),     M("join_where"),  M("join_views"),
    N("weight", 2),      N("joinlevel", 2),  N("siblingord", 2),  N("treelevel", 2), L("leftjoin"),
    L("rightjoin"),      C("joinconcat", 4), C("joinoprnd", 10),  L("joindiode"),   L("oj_1no2"),
    L("oj_2no1"),        M("alias1long"),    M("alias2long"),     M("alias1desc"),  M("alias2desc"),
    C("misc", 20),       M("join_notes"),    N("iid", 10),
};

constexpr TagDef kTags[] = {
    {"join", "alias1+alias2"},
    {"alias1", "alias1"},
    {"alias2", "alias2"},
    {"no_views", "EMPTY(join_views)"},
    {"misc", "misc"},
    {"iid", "iid"},
    {"deleted", "DELETED()"},
    {"joinlevel", "joinlevel"},
    {"joinalias1", "ALLTRIM(STR(joinlevel))+alias1"},
    {"alias1sib", "alias1"},
};

constexpr TableDef kTable{"Rpt_Join", "Rpt_Join", "VXRDJOIF.DBF", "alias1", "alias2key", kFields, kTags};
}  // namespace

const TableDef& relationshipTable() { return kTable; }

}  // namespace systables
