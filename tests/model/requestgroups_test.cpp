// The description of a request's saved value groups: defaults, the check of a written group, and reading
// a group into the current request values.

#include "model/requestgroups.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "model/crqstfilter.h"
#include "model/textrules.h"
#include "runtime/error.h"
#include "runtime/runtime.h"

namespace model {
namespace {

using namespace model::testing;

// Sizes the named array to the list and fills it in order. items() counts from 0, so values[1]
// lands in the element that a fault message calls [2].
void array(rt::Names& names, const char* name, std::vector<rt::Value> values) {
  rt::Array& a = names.dimension(name, values.size());
  for (size_t i = 0; i < values.size(); ++i) a.items()[i] = values[i];
}

TEST(RequestGroupsTest, DefaultsOfMissingNamesInAnyCase) {
  rt::TestRuntime run;
  struct Case {
    const char* name;
    rt::Value want;
  };
  // No value is assigned in this runtime, so each result has to come from the description.
  // srt_askRuntime appears in two spellings that must give the same default.
  const Case cases[] = {
      {"fld_lbltot", text("# of records selected")}, {"srt_askRuntime", flag(false)}, {"SRT_ASKRUNTIME", flag(false)},
      {"cal_rowitems", num(2)},                       {"grp_indent", flag(true)},       {"flt_dynamic", flag(false)},
      {"fld_grfLegend", flag(true)},                  {"fld_hdrpos", text("Above")},    {"cal_caption", text("GRAND TOTAL")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Value v = groupValue(c.name);
    // The type is asserted first because it decides which accessor below is used; a mismatch ends
    // the test here.
    ASSERT_EQ(v.type(), c.want.type());
    if (v.isText()) {
      EXPECT_EQ(v.asString(), c.want.asString());
    } else if (v.isNumeric()) {
      EXPECT_EQ(v.asNumber(), c.want.asNumber());
    } else {
      EXPECT_EQ(v.asLogical(), c.want.asLogical());
    }
  }
  // Pointers are compared here, so both spellings must lead to the same one; an unknown name gives
  // null.
  EXPECT_EQ(describedName("fld_linkTip"), describedName("fld_linktip"));
  EXPECT_EQ(describedName("fld_nothing"), nullptr);
}

TEST(RequestGroupsTest, CheckOfAWrittenGroup) {
  rt::TestRuntime run;
  rt::Names& names = run->names();
  // Two columns, one with its own width and one with the item's (an empty text): mixed element types.
  array(names, "fld_key", {text("Region"), text("Price")});
  array(names, "fld_wid", {text(""), num(12)});
  array(names, "fld_rpt", {flag(true), flag(true)});
  names.assign("fld_cnt", num(2));
  names.assign("fld_totwid", num(27));
  std::string memo = names.saveGroup("fld_*");
  EXPECT_TRUE(checkGroup(memo).empty());

  // Three faults go into the group that just passed: an unknown name, a text as second element of
  // a logical array, and digits held as text where a number belongs.
  names.assign("fld_oops", num(1));
  array(names, "fld_rpt", {flag(true), text("yes")});
  names.assign("fld_totwid", text("27"));
  std::vector<std::string> faults = checkGroup(names.saveGroup("fld_*"));
  // The whole list is compared, so order counts: FLD_OOPS comes first although it was created
  // last. Names are reported in upper case.
  std::vector<std::string> want = {"FLD_OOPS: not described", "FLD_RPT[2]: type C where L",
                                   "FLD_TOTWID: type C where N"};
  EXPECT_EQ(faults, want);
}

TEST(RequestGroupsTest, ReadingAGroupKeepsOtherValuesAndADamagedOneChangesNothing) {
  rt::TestRuntime run;
  rt::Names& names = run->names();
  array(names, "flt_key", {flag(false)});
  names.assign("flt_cnt", num(0));
  std::string memo = names.saveGroup("flt_*");
  names.releaseLike("flt_*");
  names.assign("flt_distin", flag(true));  // not in the group: kept
  names.assign("flt_cnt", num(4));         // in the group: replaced
  readGroup(memo);
  EXPECT_EQ(names.value("flt_cnt").asNumber(), 0);
  EXPECT_TRUE(names.value("flt_distin").asLogical());

  std::string damaged = memo;
  // Flipping the lowest bit always changes the byte but keeps the length, so the damage can't be
  // noticed by size.
  damaged[damaged.size() / 2] ^= 0x01;
  // The good read left 0 here. Setting 4 again lets the last check show whether the failed read
  // stored the memo's 0.
  names.assign("flt_cnt", num(4));
  try {
    readGroup(damaged);
    FAIL() << "a damaged group was read";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), 1920);
  }
  EXPECT_EQ(names.value("flt_cnt").asNumber(), 4);
  EXPECT_EQ(std::string(kGroupFilterBar), "*Group Filter Bar*");
}

}  // namespace
}  // namespace model
