// The lock rule of a request's parts, over plain values and over a request object.

#include <gtest/gtest.h>

#include "model/orequest.h"
#include "model/partlock.h"
#include "requestfixture.h"

namespace model {
namespace {

using namespace model::testing;

class PartLockTest : public RequestFixture {
 protected:
  void set(const char* name, rt::Value v) {
    if (!rt::current().names().exists(name)) rt::current().names().declarePublic(name);
    rt::current().names().assign(name, std::move(v));
  }
};

TEST_F(PartLockTest, OneRuleForEveryPart) {
  struct Case {
    bool flag;
    const char* owner;
    const char* user;   // pf_user
    const char* logon;  // the application object's UserLogon ("" when nobody logged on by id)
    const char* level;
    bool isNew;
    bool locked;
  } cases[] = {
      {true, "ANN", "BOB", "", "", false, true},     // another user's stored request
      {true, "ANN", "ANN", "", "", false, false},    // the owner
      {true, " ann ", "ANN", "", "", false, false},  // blanks and letter case do not count
      {true, "ANN", "ann  ", "", "A", false, false},
      {true, "ANN", "BOB", "", "*", false, false},  // full rights
      {true, "ANN", "BOB", "", " * ", false, false},
      {true, "ANN", "BOB", "", "", true, false},     // a new request is nobody's yet
      {false, "ANN", "BOB", "", "", false, false},   // the flag clear
      {true, "ANN", "ANN", "BOB", "", false, true},  // the logged-on id decides, not pf_user
      {true, "BOB", "ANN", "bob", "", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.owner) + "/" + c.user + "/" + c.logon + "/" + c.level);
    set("pf_user", text(c.user));
    set("vx_seclvl", text(c.level));
    app->setProperty("UserLogon", text(c.logon));
    set("loVX", rt::Value::object(app));
    EXPECT_EQ(partLocked(c.flag, c.owner, c.isNew), c.locked);

    // The request form answers the same for each of its four parts.
    requests({{{"rq_name", text("CARS")}, {"rq_user", text(c.owner)}}});
    auto r = c.isNew ? std::make_shared<orequest>() : load();
    if (c.isNew) r->Init(true, app);
    r->set("User", text(c.owner));
    for (const char* part : {"LockDataItems", "LockFilters", "LockSorts", "LockOutput"}) {
      for (const char* other : {"LockDataItems", "LockFilters", "LockSorts", "LockOutput"})
        r->set(other, flag(std::string(other) == part ? c.flag : !c.flag));
      EXPECT_EQ(partLocked(*r, part), c.locked) << part;
    }
  }
}

}  // namespace
}  // namespace model
