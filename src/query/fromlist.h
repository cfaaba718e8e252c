#pragma once
// The FROM list of the current request and the entry of the join-path builder.
//
// vxbuildf collects every table alias that the request's columns, filter lines, sorts and group
// calculations use (the named values fld_*, flt_*, srt_*, cal_* and rq_name), each once, into the caller's
// q_fromary; vxbuildj hands that list to a new cbuildj. Every caller runs, inside one FromListScope: the
// filter translation (vxbldflt), vxbuildf, then vxbuildj with the count vxbuildf gave.

#include <string>
#include <string_view>

#include "runtime/names/names.h"

namespace query {

// The named values of one FROM-list and join build, private to the scope of this object: q_fromary (one
// empty element), q_fromcnt 0, q_from, txt_from, txt_wrap and txt_wrap_cs empty, the sub-file instance
// list sf_alias, sf_file (one empty element each), sf_instcnt (one element 0) and sf_aliascnt 0, and the
// names sf_instance, sf, master_rqst and top_KeyExp. Everything declared in the scope ends with it.
class FromListScope {
 public:
  FromListScope();
  FromListScope(const FromListScope&) = delete;
  FromListScope& operator=(const FromListScope&) = delete;

 private:
  rt::Names::Frame frame_;
};

// Looks up the data item of a key in Rpt_Ditem. An empty key and the record-count word (lb_count) are
// accepted without a look-up; any other key must name a data item ("Can't find Data Item  %C1%  in" and
// false when it does not). `positioned` tells whether Rpt_Ditem now stands on the item. The selected
// work area is put back.
bool Oj_Find_Rpt_Ditem(std::string_view key, bool* positioned = nullptr);

// Appends the current data item's rdi_alias1, then rdi_alias2, to the first `count` entries of q_fromary
// when not empty and not yet there (as stored, 48 characters), raising `count`. An alias equal to the
// request's name shows "The  %C1%  name matches a data", is still appended, and gives false.
bool oj_from_add_alias(int& count);

// The FROM aliases of the current request: their count, or -1 when a data item is missing, an alias
// equals the request's name, or no alias is found ("The selected Data Items do not"). q_fromcnt is left
// alone; the selected work area is put back.
int vxbuildf();

// The join string of the first `tnFromCnt` FROM aliases, from a cbuildj made for this call only.
std::string vxbuildj(bool tlCreateJoinTable, int tnFromCnt, bool tl_outjoin = false, bool tlSilent = false);

}  // namespace query
