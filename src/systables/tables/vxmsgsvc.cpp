// The message table (one row per message key) and the help table (one row per subsystem and help number).
#include "systables/tables/fields.h"

namespace systables {
namespace {
using namespace fields;

constexpr FieldDef kFields[] = {
    C("ckey", 30),      C("cfunction", 60), M("coriginal"),      C("ctitle", 60),
    C("ctimeout", 30),  C("crettype", 1),   C("cguivisual", 30), C("cscheme", 20),
};
constexpr TagDef kTags[] = {{"ckey", "UPPER(ckey)"}};
constexpr TableDef kTable{"VXMSGSVC", "VXMSGSVC", "VXMSGSVC.DBF", "", "", kFields, kTags};

constexpr FieldDef kHelpFields[] = {
    C("msg_subsys", 10), N("msg_no", 4),      C("msg_text", 100), M("msg_help"),     C("msg_title", 60),
    C("msg_window", 40), C("msg_var", 40),    D("msg_ldate"),     C("msg_ltime", 8),
};
constexpr TagDef kHelpTags[] = {{"msg_no", "msg_subsys+STR(msg_no,4)"}, {"deleted", "DELETED()"}};
constexpr TableDef kHelpTable{"VX_HELP", "VX_HELP", "VXMSGHLP.DBF", "", "", kHelpFields, kHelpTags};
}  // namespace

const TableDef& messageTable() { return kTable; }
const TableDef& helpTable() { return kHelpTable; }

}  // namespace systables
