// The editor's row write: the request row rewritten from the current request values under the lock the
// editor holds, and every refusal leaving the row as it was.

#include <gtest/gtest.h>

#include <optional>

#include "model/lineitems.h"
#include "model/orequest.h"
#include "model/requestgroups.h"
#include "model/textrules.h"
#include "platform/secrets.h"
#include "platform/sendmail.h"
#include "requestfixture.h"
#include "runtime/session/session.h"

namespace model {
namespace {

using namespace model::testing;

// Starts each test with row 1 of a two-row request table selected and its values loaded into names
// in a private frame. The tests change those names, call writeRequestRow, and compare the stored
// row or the table's bytes with what they expect.
class RowWriteTest : public RequestFixture {
 protected:
  RowWriteTest() {
    // The key file is made before the password is sealed. The sealed form goes both into the row
    // and into sealed_, so a later comparison can be exact.
    plat::Secrets::createKeyFile(dir.file(plat::Secrets::kKeyFileName));
    const std::string columns = columnGroup({{"Price", "price", t("")}, {"Make", "make", t("")}});
    sealed_ = plat::keepMailPassword("first");
    rt::WorkArea& a = requests({{{"rq_name", text("CARS")},
                                 {"rq_desc", text("Cars")},
                                 {"rq_msgpwd", text(sealed_.c_str())},
                                 {"rq_fldvars", rt::Value::memo(columns)}},
                                {{"rq_name", text("OTHER")}}});
    area = &a;
    area->goTo(1);
    // The editing's values: the row's columns and its groups, in a frame of their own.
    frame_.emplace(names().pushFrame());
    area->scatterToNames({}, true);
    // The names scattered from the group fields are dropped before readGroup unpacks rq_fldvars
    // into separate names such as fld_key and fld_cnt, which are what the tests edit.
    for (const RequestGroup& g : requestGroups()) names().release(g.field);
    readGroup(textValue(area->get("rq_fldvars")));
  }
  rt::Names& names() { return rt::current().names(); }
  std::string files() { return model::testing::tableBytes(tablePath); }

  rt::WorkArea* area = nullptr;
  std::string sealed_;
  // An optional lets the frame be pushed in the constructor body, after the table exists. Being
  // the last member it is destroyed first, before the base fixture.
  std::optional<rt::Names::Frame> frame_;
};

TEST_F(RowWriteTest, WritesColumnsAndGroupsAndKeepsTheLock) {
  ASSERT_TRUE(area->rlock());
  names().assign("rq_desc", t("Cars by make"));
  // Shrinking the array from two columns to one keeps the first element, Price. fld_cnt is set to
  // 1 to agree with it.
  names().array("fld_key").redimension(1, 0);
  names().assign("fld_cnt", n(1));
  std::string message;
  ASSERT_EQ(writeRequestRow(*area, message), 0) << message;
  EXPECT_TRUE(area->isRLocked(1));
  area->goTo(1);
  EXPECT_EQ(trimmedRight(textValue(area->get("rq_desc"))), "Cars by make");
  // The unchanged sealed password stays as it was, byte for byte.
  EXPECT_EQ(trimmedRight(textValue(area->get("rq_msgpwd"))), sealed_);
  {
    // The stored group is read back into a frame of its own, because readGroup would otherwise
    // replace the current values that the second write below still uses.
    auto reread = names().pushFrame();
    for (const char* name : {"fld_key", "fld_cnt"}) names().declarePrivate(name);
    readGroup(textValue(area->get("rq_fldvars")));
    EXPECT_EQ(names().array("fld_key").size(), 1u);
    EXPECT_EQ(trimmedRight(names().array("fld_key").at(1).asString()), trimmedRight(key("Price")));
  }
  // A password typed in clear is sealed, never stored as typed.
  names().assign("rq_msgpwd", t("second"));
  // No new rlock is taken here: the second write relies on the lock the first one left in place.
  ASSERT_EQ(writeRequestRow(*area, message), 0) << message;
  area->goTo(1);
  const std::string kept = trimmedRight(textValue(area->get("rq_msgpwd")));
  EXPECT_EQ(kept.find("second"), std::string::npos);
  EXPECT_EQ(plat::mailPassword(kept), "second");
}

// Each case starts from values that could be written and spoils one thing. The name "other" is
// refused against the stored OTHER, so names are compared without regard to case.
TEST_F(RowWriteTest, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    int code;
    const char* message;
  } cases[] = {
      {"no name", [&] { names().assign("rq_name", t("   ")); }, kNoName, "Request Name is empty"},
      {"another row's name", [&] { names().assign("rq_name", t("other")); }, kNameTaken,
       "A request named OTHER already exists"},
      {"a group value of a type it may not have", [&] { names().assign("fld_cnt", t("three")); }, -1,
       "rq_fldvars could not be written"},
      {"the row not locked", [&] { area->unlock(); }, -1, "not locked"},
      {"no row", [&] { area->goTo(area->table().recordCount()), area->skip(1); }, kNotOpen, "not open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Position, lock and names are all set again, since earlier cases leave a bad name, a text
    // count, an unlocked row or a position past the last row.
    area->goTo(1);
    ASSERT_TRUE(area->rlock());
    names().assign("rq_name", t("CARS"));
    names().assign("fld_cnt", n(2));
    names().assign("rq_desc", t("Changed"));
    c.arrange();
    // Taken after the arranging, so only writeRequestRow can account for a difference. The changed
    // rq_desc would show up if part of the row were written.
    const std::string before = files();
    std::string message;
    EXPECT_EQ(writeRequestRow(*area, message), c.code);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_EQ(files(), before);
  }
}

}  // namespace
}  // namespace model
