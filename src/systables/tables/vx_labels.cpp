// The label format table. Sizes are in ten-thousandths of an inch for graphical layouts and in characters
// and lines for character layouts.
#include "systables/tables/fields.h"

namespace systables {
namespace {
using namespace fields;

constexpr FieldDef kFields[] = {
    C("type", 10),       C("name", 25),       C("columns", 1),    L("metric"),         L("avery"),
    N("gheight", 8),     N("gwidth", 8),      N("cheight", 3),    N("cwidth", 3),      C("dspheight", 10),
    C("dspwidth", 10),   L("fldragbtm"),      L("edtragbtm"),     N("glmargin", 8),    N("gspacebtwn", 8),
    N("gpghdrhgt", 8),   N("cspacebtwn", 3),
};
constexpr TagDef kTags[] = {
    {"name", "name"},
    {"height", "STR(gheight,8)+STR(gwidth,8)"},
    {"averyfirst", "IIF(avery,\"A\",\"Z\")+name"},
};
constexpr TableDef kTable{"VX_LABELS", "VX_LABELS", "VXLABELS.DBF", "type", "cspacebtwn", kFields, kTags};
}  // namespace

const TableDef& labelTable() { return kTable; }

}  // namespace systables
