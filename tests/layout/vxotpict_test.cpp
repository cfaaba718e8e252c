// vxotpict: the output picture of a data item, by its four rules, with the record pointer kept.

#include <gtest/gtest.h>

#include "genfixture.h"
#include "layout/vxotpict.h"

namespace layout {
namespace {

using namespace testing;

// Checks vxotpict against three data items and a table of aggregate, item, field and separator.
// Every case runs with the item cursor on record 2 and again with no current item; both passes
// must give the same picture and leave the cursor's position as it was.
TEST_F(GenFixture, OutputPictureOfAnItem) {
  addItem({{"rdi_name", txt("Amount")}, {"rdi_fldtyp", txt("N")}, {"rdi_otpict", txt("")}, {"rdi_cmtfld", txt("Sum")}});
  addItem({{"rdi_name", txt("Price")}, {"rdi_fldtyp", txt("N")}, {"rdi_otpict", txt("99,999.99 ")}});
  addItem({{"rdi_name", txt("City")}, {"rdi_fldtyp", txt("C")}, {"rdi_otpict", txt("")}});
  // Count takes its picture from this setting for RDI_OTPICT or an empty field name, but
  // RDI_CMTFLD with Count gives an empty string.
  shell::setSetting("pg_cntoutpict", txt("9,999"));
  struct Case {
    const char* aggregate;
    const char* item;
    const char* field;
    const char* separator;
    const char* expected;
  } cases[] = {
      {"Count", "Amount", "RDI_OTPICT", ",", "9,999"},
      {"Count", "Amount", "", ",", "9,999"},
      {"Count", "Amount", "RDI_CMTFLD", ",", ""},
      {"", "Amount", "RDI_OTPICT", ",", "999,999,999"},
      {"Sum", "amount", "RDI_OTPICT", ".", "999.999.999"},
      {"", "Amount", "RDI_CMTFLD", ",", "Sum"},
      {"", "Price", "RDI_OTPICT", ",", "99,999.99"},
      {"", "City", "RDI_OTPICT", ",", ""},
      {"", "Nowhere", "RDI_OTPICT", ",", ""},
  };
  rt::WorkArea* items = rt::session().find("Rpt_Ditem");
  for (uint32_t at : {2u, 0u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.item) + " " + c.field + " at " + std::to_string(at));
      if (at) items->goTo(at);
      else noItem();
      const bool wasEof = items->eof();
      // A numeric item with a blank picture gets a default that follows this separator: "." turns
      // 999,999,999 into 999.999.999.
      rt::current().sets().separator = c.separator;
      EXPECT_EQ(vxotpict(c.aggregate, c.item, c.field), c.expected);
      EXPECT_EQ(items->eof(), wasEof);
      if (at) {
        EXPECT_EQ(items->recno(), at);
      }
    }
  }
}

}  // namespace
}  // namespace layout
