// The layout style table: fonts per band, lines and boxes, template files and platforms of each style.
#include "systables/tables/fields.h"

namespace systables {
namespace {
using namespace fields;

constexpr FieldDef kFields[] = {
    C("style_name", 40), C("displayord", 3),  M("cdesc"),          L("windefault"),     L("character"),
    L("dos"),            L("windows"),        L("mac"),            L("ver2x"),          L("ver3x"),
    C("frx2x", 40),      C("frx3x", 40),      C("lbx2x", 40),      C("lbx3x", 40),      C("titl_face", 20),
    N("titl_size", 2),   C("titl_style", 3),  C("phdr_face", 20),  N("phdr_size", 2),   C("phdr_style", 3),
    C("ghdr_face", 20),  N("ghdr_size", 2),   C("ghdr_style", 3),  C("detl_face", 20),  N("detl_size", 2),
    C("detl_style", 3),  C("gftr_face", 20),  N("gftr_size", 2),   C("gftr_style", 3),  C("summ_face", 20),
    N("summ_size", 2),   C("summ_style", 3),  C("desc_face", 20),  N("desc_size", 2),   C("desc_style", 3),
    L("desc_uline"),     L("box"),            L("aboveline"),      L("underline"),      L("logo"),
    C("sysobjstyl", 20), L("weboutput"),
};
constexpr TagDef kTags[] = {
    {"style_name", "UPPER(style_name)"}, {"displayord", "displayord"}, {"deleted", "DELETED()"}};
constexpr TableDef kTable{"Rpt_Style", "Rpt_Style", "VXSTYLEF.DBF", "style_name", "ver3x", kFields, kTags};
}  // namespace

const TableDef& styleTable() { return kTable; }

}  // namespace systables
