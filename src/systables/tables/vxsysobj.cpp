// The system-object table (stored structures, templates, pictures) and a report set's folder table.
#include "systables/tables/fields.h"

namespace systables {
namespace {
using namespace fields;

constexpr FieldDef kFields[] = {
    C("obj_class", 40), C("obj_type", 40), C("obj_file", 60), C("obj_desc", 80), {"obj_memo", 'M', 10, 0, false, true}, G("obj_gen"),
    D("obj_update"),    L("obj_dos"),      L("obj_win"),      L("obj_mac"),      L("obj_unix"), L("obj_2x"),
    L("obj_3x"),        L("obj_5x"),       L("obj_6x"),
};
constexpr TagDef kTags[] = {{"vxsysobj", "obj_class+obj_type"}};
constexpr TableDef kTable{"VXSYSOBJ", "VXSYSOBJ", "VXSYSOBJ.DBF", "", "", kFields, kTags};

// A folder key is "K" followed by eight characters; request rows name their folder by it in rq_group.
// grp_avail is who sees a top-level folder when a set shows only the user's folders: "All" or a user id
// (as wide as lg_userid); an empty mark, as in a table an older upgrade left, counts as "All".
constexpr FieldDef kFolderFields[] = {
    C("grp_name", 40), C("grp_child", 40), C("grp_nkey", 40), N("grp_level", 3), C("grp_ckey", 9),
    N("grp_sibord", 4), C("grp_avail", 15),
};
constexpr TagDef kFolderTags[] = {
    {"treeorder", "grp_level"},
    {"grp_child", "ALLTRIM(STR(grp_level))+grp_nkey+ALLTRIM(STR(grp_sibord))"},
    {"grpchild", "grp_nkey+ALLTRIM(STR(grp_sibord))"},
    {"grp_ckey", "grp_ckey"},
    {"deleted", "DELETED()"},
};
constexpr TableDef kFolderTable{"REQ_TREE", "REQ_TREE", "VXREQGRP.DBF", "grp_name", "grp_ckey", kFolderFields,
                                kFolderTags};
}  // namespace

const TableDef& systemObjectTable() { return kTable; }
const TableDef& folderTable() { return kFolderTable; }

}  // namespace systables
