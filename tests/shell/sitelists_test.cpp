// The site's utility and output lists, and the collection of one member object per class.

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/expr/chars.h"
#include "shell/newobj.h"
#include "shell/objectcollection.h"
#include "shell/vxldutils.h"
#include "shellfixture.h"

namespace shell {
namespace {

using rt::Value;

// A line holds title, description, program, group and note. Title and program are required, and a
// program of blanks counts as missing. An empty description takes the title, a missing group or
// note becomes empty, and a sixth field is dropped.
TEST(UtilityLines, FieldsByTheirMarks) {
  using Row = std::array<std::string, 5>;
  struct Case {
    const char* line;
    std::optional<Row> row;
  } cases[] = {
      {"Title~~PROG", Row{"Title", "Title", "PROG", "", ""}},
      {"A~B~C~D~E~F", Row{"A", "B", "C", "D", "E"}},
      {"Clean up~Removes old files~CLEANUP   ~Tools", Row{"Clean up", "Removes old files", "CLEANUP", "Tools", ""}},
      {"A~B~C~~Note", Row{"A", "B", "C", "", "Note"}},  // an empty group keeps the note in its place
      {"Title~PROG", std::nullopt},
      {"~desc~PROG", std::nullopt},
      {"Title~desc~", std::nullopt},
      {"Title~desc~   ~Group", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(utilityRow(c.line), c.row) << c.line;
}

// vxldutils is given no path and looks in the current directory, so each test runs inside its own
// temporary one.
class SiteLists : public testing::ShellFixture {
 protected:
  // The old directory is read in the initialiser list, before the body changes it. Each array
  // starts as a single empty cell, the state in which the loader must recognise a list without
  // rows.
  SiteLists() : former(std::filesystem::current_path()) {
    std::filesystem::current_path(dir.path());
    t->names().dimension("vx_autils", 1);
    t->names().dimension("vx_aoutput", 1);
  }
  // This runs before the fixture's dir is destroyed, so the process has left the directory by
  // then. The error code form is used because an exception must not leave a destructor.
  ~SiteLists() override {
    std::error_code ec;
    std::filesystem::current_path(former, ec);
  }
  std::vector<std::string> statuses() const { return host->texts(rt::Shown::Kind::Status); }
  std::filesystem::path former;
};

TEST_F(SiteLists, OnlyAFileThatIsThereFillsItsList) {
  // The middle line has no marks and is skipped, so three lines give two rows. The line ends must
  // not become part of the last field, as the check for "Nightly" shows.
  dir.write("VXOUTPUT.INI", "Archive~Copies the result~ARCHIVE~Files~Nightly\r\nbad line\r\nLabels~~LABELS\r\n");
  vxldutils();
  rt::Array& utils = t->names().array("vx_autils");
  EXPECT_EQ(utils.rows(), 1u);
  EXPECT_EQ(utils.at(1).type(), rt::Type::Logical) << "no VXUTILS.INI: the list keeps its empty cell";
  rt::Array& outputs = t->names().array("vx_aoutput");
  ASSERT_EQ(outputs.rows(), 2u);
  ASSERT_EQ(outputs.cols(), 5u);
  EXPECT_EQ(outputs.at(1, 3).asString(), "ARCHIVE");
  EXPECT_EQ(outputs.at(1, 5).asString(), "Nightly");
  EXPECT_EQ(outputs.at(2, 2).asString(), "Labels");
  auto shown = statuses();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "Loading additional output options..."), shown.end());
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "Loading additional utilities..."), shown.end());

  // A second load adds to the rows already there.
  dir.write("VXUTILS.INI", "Tidy~~TIDY\n");
  vxldutils();
  // The first row loaded takes the place of the empty cell instead of following it.
  EXPECT_EQ(t->names().array("vx_autils").at(1, 1).asString(), "Tidy");
  // Two rows were there and the same file adds its two again: rows are not compared with those
  // already in the list.
  EXPECT_EQ(t->names().array("vx_aoutput").rows(), 4u);
}

// A member class that counts the Release calls it gets.
struct Member : rt::Object {
  explicit Member(std::string cls) : cls(std::move(cls)) {}
  std::string className() const override { return cls; }
  bool getProperty(std::string_view, Value&) const override { return false; }
  bool setProperty(std::string_view, const Value&) override { return false; }
  // Names are matched without regard to case, as the test calls "ping" in small letters. An
  // unknown method returns false and leaves result untouched.
  bool callMethod(std::string_view name, const std::vector<Value>&, Value& result) override {
    if (rt::chars::upper(name) == "RELEASE") ++released();
    else if (rt::chars::upper(name) == "PING") ++pinged;
    else return false;
    result = Value::logical(true);
    return true;
  }
  // One count for all members, kept outside them so that it can still be read when they are gone.
  // A test has to set it to 0 before it starts.
  static int& released() {
    static int n = 0;
    return n;
  }
  std::string cls;
  int pinged = 0;
};

// Members are found by class name in any case and kept in the order of their creation. "Order"
// must not be confused with "OrderLine", which begins the same; the marks around each key keep the
// two apart.
TEST(ObjectCollection, OneMemberPerClassAllReleasedWithTheCollection) {
  rt::TestRuntime t;
  for (const char* cls : {"Order", "OrderLine", "Customer"})
    classes().add(cls, "", [cls](ObjectArgs&) -> rt::ObjectRef { return std::make_shared<Member>(cls); });
  // A creation that yields no object must not leave a key behind, which the list of three keys
  // below confirms.
  classes().add("Refused", "", [](ObjectArgs&) -> rt::ObjectRef { return nullptr; });
  Member::released() = 0;
  {
    // The inner block ends the collection's life before the last count is read, so a second
    // release by its destructor after Destroy would be seen.
    objectcollection c;
    Value first = c.get("Order");
    ASSERT_EQ(first.type(), rt::Type::Object);
    EXPECT_EQ(c.get("order").asObject(), first.asObject()) << "the same member the second time";
    EXPECT_NE(c.get("OrderLine").asObject(), first.asObject());
    c.get("Customer");
    EXPECT_EQ(c.get("Refused").type(), rt::Type::Logical) << "what the creation gave";
    EXPECT_EQ(c.aObjects(), (std::vector<std::string>{"_OBJ_ORDER_OBJ_", "_OBJ_ORDERLINE_OBJ_", "_OBJ_CUSTOMER_OBJ_"}));
    c.scanandexecute("ping", false);
    EXPECT_EQ(static_cast<Member&>(*first.asObject()).pinged, 1);
    c.Destroy();
    EXPECT_EQ(Member::released(), 3) << "every member, though each release moves the later keys up";
    EXPECT_TRUE(c.aObjects().empty());
  }
  EXPECT_EQ(Member::released(), 3) << "released once";
  // The class registry is not part of the collection, so the names added here are taken out again
  // for the tests that follow.
  for (const char* cls : {"Order", "OrderLine", "Customer", "Refused"}) classes().remove(cls);
}

}  // namespace
}  // namespace shell
