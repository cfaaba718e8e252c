#include "shell/newobj.h"

#include <gtest/gtest.h>

#include "runtime/error.h"
#include "runtime/runtime.h"

namespace shell {
namespace {

// A test class that records the arguments it was made with and writes back into the first one.
class Recorder : public rt::Object {
 public:
  explicit Recorder(size_t argc) : argc_(argc) {}
  std::string className() const override { return "kvtest_recorder"; }
  bool getProperty(std::string_view name, rt::Value& out) const override {
    if (name != "argc") return false;
    out = rt::Value::number(static_cast<double>(argc_));
    return true;
  }
  bool setProperty(std::string_view, const rt::Value&) override { return false; }

 private:
  size_t argc_;
};

// Whether the test library was loaded while the object was made.
bool loadedDuringCreation = false;

const ClassRegistrar recorder("kvtest_recorder", "forms\\KvTestForms.vcx", [](ObjectArgs& args) -> rt::ObjectRef {
  loadedDuringCreation = rt::current().get<LoadedLibraries>().isLoaded("KVTESTFORMS");
  if (!args.empty()) args[0] = rt::Value::text("written back");
  return std::make_shared<Recorder>(args.size());
});
const ClassRegistrar refuser("kvtest_refuser", "KvTestForms", [](ObjectArgs&) { return rt::ObjectRef(); });

size_t argcOf(const rt::Value& v) {
  rt::Value argc;
  EXPECT_TRUE(v.asObject()->getProperty("argc", argc));
  return static_cast<size_t>(argc.asNumber());
}

TEST(NewObj, LoadsAMissingLibraryOnlyForTheCreation) {
  rt::TestRuntime t;
  auto& libs = t->get<LoadedLibraries>();
  rt::Value o = vxnewobj("KVTEST_RECORDER", rt::Value::text("kvtestforms.vcx|KELVANE.APP"));
  ASSERT_EQ(o.type(), rt::Type::Object);
  EXPECT_TRUE(loadedDuringCreation);
  EXPECT_FALSE(libs.isLoaded("KVTESTFORMS")) << "released again";
  EXPECT_EQ(o.asObject()->className(), "kvtest_recorder") << "the object outlives its library's load";

  libs.load("C:\\APP\\KVTESTFORMS.VCX");
  loadedDuringCreation = false;
  o = vxnewobj("kvtest_recorder", rt::Value::text("kvtestforms.vcx"));
  EXPECT_TRUE(loadedDuringCreation);
  EXPECT_EQ(libs.list(), std::vector<std::string>{"KVTESTFORMS"}) << "a library loaded before stays loaded";
}

TEST(NewObj, AClassThatNoLibraryHoldsIsAnError) {
  rt::TestRuntime t;
  auto expectNotFound = [](std::string_view cls, rt::Value lib) {
    try {
      vxnewobj(cls, lib);
      ADD_FAILURE() << cls << " was created";
    } catch (const rt::Error& e) {
      EXPECT_EQ(e.number(), rt::err::ClassNotFound);
      EXPECT_EQ(e.message(), "Class definition " + std::string(cls) + " is not found.");
    }
  };
  expectNotFound("nosuchclass", rt::Value::text("kvtestforms.vcx"));
  expectNotFound("kvtest_recorder", rt::Value::text("otherlib.vcx"));  // not loaded, and another library named
  expectNotFound("kvtest_recorder", rt::Value::logical(false));
  EXPECT_TRUE(t->get<LoadedLibraries>().list().empty()) << "nothing is left loaded after a failure";
}

TEST(NewObj, HandsOverArgumentsByTheirCount) {
  struct Case {
    size_t passed;
    const char* first;
    int received;  // -1: no object
  } cases[] = {
      {0, nullptr, 0},
      {1, "x", 1},
      {8, "x", 8},
      {9, "x", -1},
      {9, "poFormAskFilters", -1},  // letters compared exactly
      {3, "poformaskfilters", 17},
      {9, "poformaskfilters", 17},
      {17, "m_fltval", 17},
  };
  for (const auto& c : cases) {
    rt::TestRuntime t;
    ObjectArgs args(c.passed, rt::Value::number(1));
    if (c.first) args[0] = rt::Value::text(c.first);
    rt::Value o = vxnewobj("kvtest_recorder", rt::Value::text("kvtestforms"), args);
    if (c.received < 0) {
      EXPECT_EQ(o.type(), rt::Type::Logical) << c.passed << " " << (c.first ? c.first : "");
      EXPECT_FALSE(o.asLogical());
      continue;
    }
    ASSERT_EQ(o.type(), rt::Type::Object) << c.passed;
    EXPECT_EQ(argcOf(o), static_cast<size_t>(c.received)) << c.passed << " " << (c.first ? c.first : "");
    EXPECT_EQ(args.size(), c.passed) << "the caller's arguments keep their number";
    if (c.passed) {
      EXPECT_EQ(args[0].asString(), "written back");
    }
  }
}

TEST(NewObj, AClassThatMakesNothingGivesFalse) {
  rt::TestRuntime t;
  rt::Value o = vxnewobj("kvtest_refuser", rt::Value::text("kvtestforms"));
  EXPECT_EQ(o.type(), rt::Type::Logical);
  EXPECT_FALSE(o.asLogical());
  ObjectArgs tooMany(18, rt::Value::number(1));
  EXPECT_THROW(vxnewobj("kvtest_recorder", rt::Value::text("kvtestforms"), tooMany), rt::Error);
}

}  // namespace
}  // namespace shell
