// The paper table: the papers of the installation's printers, read when the printer services are off.
// Sizes are in ten-thousandths of an inch. The program reads it and never writes it.
#include "systables/tables/fields.h"

namespace systables {
namespace {
using namespace fields;

constexpr FieldDef kFields[] = {
    C("papername", 60), N("width", 8), N("height", 8), C("printernam", 100),
};
constexpr TableDef kTable{"VXPAPER", "VXPAPER", "VXPAPER.DBF", "", "", kFields, {}};
}  // namespace

const TableDef& paperTable() { return kTable; }

}  // namespace systables
