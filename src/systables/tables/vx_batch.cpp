// The command table (one row per action of an entry call) and the run queue, whose columns are the
// command table's framed by the queue's own.
#include <array>

#include "systables/tables/fields.h"

namespace systables {
namespace {
using namespace fields;

constexpr FieldDef kBatchFields[] = {
    C("request", 15),    C("action", 40),    C("user_id", 15),    C("user_dept", 15), M("config"),
    N("timeout", 4),     L("macrook"),       L("noprtprmpt"),     M("fltstrals"),     M("flttitle"),
    M("fltarrays"),      M("fltdisplay"),    C("sendto", 10),     M("outputfile"),    M("dosprtr"),
    M("winprtr1"),       M("winprtr2"),      M("macprtr"),        M("askatrun"),      M("heading"),
    M("vx_filter"),      M("vx_frxname"),    M("vx_sql"),         N("vx_count", 9),   M("system"),
    M("error"),          C("prefset", 20),   M("serverfile"),     C("sqltype", 20),   L("use_login"),
    N("conhandle", 2),   M("servername"),    M("cxmlfile"),       M("out_b4gen"),     N("norder", 3),
};
constexpr TableDef kBatchTable{"VX_Batch", "VX_Batch", "VXBATCH.DBF", "", "", kBatchFields, {}};

constexpr FieldDef kQueueHead[] = {C("reqid", 15), C("cstatus", 10), T("tposted"), T("tupdated"),
                                   C("share_with", 254)};
// cgroup: the batch file a row was queued from by the batch step panel.
constexpr FieldDef kQueueTail[] = {C("not_email", 254), C("rq_email", 254), C("cgroup", 30)};

constexpr auto kQueueFields = [] {
  std::array<FieldDef, std::size(kQueueHead) + std::size(kBatchFields) + std::size(kQueueTail)> all{};
  size_t n = 0;
  for (const FieldDef& f : kQueueHead) all[n++] = f;
  for (const FieldDef& f : kBatchFields) all[n++] = f;
  for (const FieldDef& f : kQueueTail) all[n++] = f;
  return all;
}();
constexpr TableDef kQueueTable{"VXQUEUE", "VXQUEUE", "VXQUEUE.DBF", "", "", kQueueFields, {}};
}  // namespace

const TableDef& batchTable() { return kBatchTable; }
const TableDef& queueTable() { return kQueueTable; }

}  // namespace systables
