// Every message the program shows by a key ships in the installation's message table, so no message needs
// a row written at its first showing (a read-only installation could not take one). The keys are read from
// the sources: those given to the message service, to ShippedMessage and to the helpers that hand a key on.
#include <gtest/gtest.h>

#include <string>

#include "../support/programs.h"

namespace shell {
namespace {

TEST(ShippedMessages, EveryKeyTheSourcesShowIsInTheShippedTable) {
  const std::string root = KV_SOURCE_DIR;
  const kvtest::ProgramRun keys =
      kvtest::runPython(root + "/tests/shell/fixtures/messagekeys.py", {root + "/src", root + "/data/system/messages.csv"});
  ASSERT_EQ(keys.status, 0) << keys.output;
  EXPECT_EQ(keys.output, "") << "these message keys (with where they are used) have no row in data/system/messages.csv; "
                                "add one each (ckey, cfunction, coriginal, cguivisual):\n"
                             << keys.output;
}

// The reader finds what it should: keys of each form, and none of a key made while the program runs.
TEST(ShippedMessages, TheKeyReaderFindsEachFormOfKey) {
  const std::string root = KV_SOURCE_DIR;
  const kvtest::ProgramRun keys =
      kvtest::runPython(root + "/tests/shell/fixtures/messagekeys.py", {root + "/src", root + "/data/system/messages.csv", "--list"});
  ASSERT_EQ(keys.status, 0) << keys.output;
  for (const char* key : {"Copy To Error\t",                   // a literal given to msgsvcverify
                          "Output written to another file\t",  // a constant
                          "Creating XLS spreadsheet: %C1%...\t",  // through a helper (outputStatus)
                          "Request name in use by another\t",  // a ShippedMessage
                          "Processing...\t",                   // a progress window's
                          "Checking for duplicates: Relationship: \t"})  // a constant with a literal added
    EXPECT_NE(keys.output.find(std::string("\n") + key), std::string::npos) << key;
}

}  // namespace
}  // namespace shell
