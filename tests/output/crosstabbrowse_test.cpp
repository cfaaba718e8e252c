// The cross-tab's Data Browser: its cells and row totals show as the value item prints them.

#include <gtest/gtest.h>

#include "../layout/genfixture.h"
#include "output/vxlist.h"

namespace output {
namespace {

using layout::testing::GenFixture;
using layout::testing::txt;

TEST_F(GenFixture, CrossTabBrowserShowsTheCellsWithTheValueItemsPicture) {
  addItem({{"rdi_name", txt("Sale Amount")}, {"rdi_fldtyp", txt("N")}, {"rdi_otpict", txt("999,999.99")}});
  rt::Names& n = rt::current().names();
  auto array = [&](const char* name, std::vector<rt::Value> values) {
    if (!n.exists(name)) n.declarePublic(name);
    rt::Array& arr = n.dimension(name, values.size());
    for (size_t i = 0; i < values.size(); ++i) arr.at(i + 1) = values[i];
  };
  array("fld_key", {txt("Seller Name"), txt("Sale Month"), txt("Sale Amount")});
  array("fld_agtype", {txt("Sum")});
  array("gabrwhead", {txt("2025-01"), txt("2025-02")});
  auto field = [](const char* name, char type, int width, int decimals) {
    rt::FieldDef f;
    f.name = name, f.type = type, f.width = width, f.decimals = decimals;
    return f;
  };
  // The cross-tab result, selected: the row item and a column per month.
  rt::session().createCursor("xtab", {field("SELLER", 'C', 20, 0), field("C_1", 'N', 12, 2), field("C_2", 'N', 12, 2)});
  ListArguments args = crossTabListArguments();
  ASSERT_FALSE(args.pictures.empty());
  EXPECT_EQ(args.pictures[0], "") << "the row item";
  for (size_t i = 1; i < args.pictures.size(); ++i) EXPECT_EQ(args.pictures[i], "999,999.99") << i;
}

}  // namespace
}  // namespace output
