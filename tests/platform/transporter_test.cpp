// The layout transporter: graphical records copied between platforms in place, and the conversions this
// platform cannot make refused with a message.

#include "platform/transporter.h"

#include <gtest/gtest.h>

#include <set>

#include "../shell/tempdir.h"
#include "reports/layout.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"

namespace plat {
namespace {

using shell::testing::TempDir;

// The source file is also the target: the copied records are added beside the MAC ones, and the
// call answers 1.
TEST(Transporter, CopiesMacRecordsAsWindowsRecordsWithFreshStamps) {
  rt::TestRuntime t;
  TempDir dir;
  rpt::Layout mac = rpt::Layout::create(rpt::Layout::Kind::Report, "MAC");
  // The same id and a stamp of 1 everywhere make it visible if a copy takes these over instead of
  // getting its own.
  for (auto& r : mac.records()) r.uniqueid = "_MAC", r.timestamp = 1;
  // An unusual height in one record shows that values are carried over, not filled in from
  // defaults.
  mac.records()[1].height = 4321;
  mac.save(dir.file("MINE.FRX"));

  EXPECT_EQ(vxtrnprt(dir.file("MINE.FRX"), 0, false, false, "MAC", "WINDOWS"), 1);
  rpt::Layout both = rpt::Layout::open(dir.file("MINE.FRX"));
  auto macs = both.platformRecords("MAC"), wins = both.platformRecords("WINDOWS");
  ASSERT_EQ(wins.size(), macs.size());
  std::set<std::string> ids;
  for (size_t i = 0; i < wins.size(); ++i) {
    EXPECT_EQ(wins[i]->objtype, macs[i]->objtype);
    EXPECT_EQ(wins[i]->objcode, macs[i]->objcode);
    EXPECT_EQ(wins[i]->height, macs[i]->height);
    EXPECT_GT(wins[i]->timestamp, 1);
    ids.insert(wins[i]->uniqueid);
  }
  // A set drops duplicates, so equal sizes mean that no two copied records share an id.
  EXPECT_EQ(ids.size(), wins.size());
  EXPECT_EQ(ids.count("_MAC"), 0u);

  // A second call finds the WINDOWS records there and adds none.
  EXPECT_EQ(vxtrnprt(dir.file("MINE.FRX"), 0, false, false, "MAC", "WINDOWS"), 1);
  // Compared with the count after the first call, so records added twice would show.
  EXPECT_EQ(rpt::Layout::open(dir.file("MINE.FRX")).records().size(), both.records().size());
}

TEST(Transporter, ConversionsFromCharacterLayoutsAreNotAvailable) {
  rt::TestRuntime t;
  auto host = std::make_shared<rt::ScriptedHost>();
  t->setHost(host);
  TempDir dir;
  rpt::Layout dos = rpt::Layout::create(rpt::Layout::Kind::Report, "DOS");
  dos.save(dir.file("OLD.FRX"));
  std::string before = dir.read("OLD.FRX");
  // Different conversion types end in the same refusal, with the answer 0 and one message.
  for (int type : {3, 13, 0}) {
    // Messages add up in the host; without clearing, the second round would find two where one is
    // expected.
    host->clearShown();
    EXPECT_EQ(vxtrnprt(dir.file("OLD.FRX"), type, false, false, "DOS", "WINDOWS"), 0) << type;
    auto shown = host->texts(rt::Shown::Kind::Message);
    ASSERT_EQ(shown.size(), 1u) << type;
    EXPECT_NE(shown[0].find("not available on this platform"), std::string::npos) << shown[0];
  }
  // The file is compared byte for byte after the three refusals, so a conversion given up halfway
  // would be noticed.
  EXPECT_EQ(dir.read("OLD.FRX"), before);
  // A missing file is a failure, not a crash.
  EXPECT_EQ(vxtrnprt(dir.file("NONE.FRX"), 0, false, false, "MAC", "WINDOWS"), 0);
}

}  // namespace
}  // namespace plat
