/*
 * Checks how values are sealed under a key file and how a store keeps them behind short
 * references. The fixture writes a key file into a temporary folder, and the tests build new
 * Secrets objects on that file or a SecretStore on the folder, so both work with the same key.
 * Steps within a test build on one another: a file's mode or contents are changed, then the next
 * object built on it must accept or refuse it. Refusals are recognised by a part of the
 * SecretError's message.
 */
#include "platform/secrets.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "../runtime/table/tempdir.h"
#include "platform/secretstore.h"
#include "platformtesting.h"

namespace plat {
namespace {

using rt::testing::TempDir;

std::string errorOf(const std::function<void()>& f) { return testing::errorOf<SecretError>(f); }
std::string readFile(const std::filesystem::path& p) { return testing::readAll(p.string()); }

class SecretsTest : public ::testing::Test {
 protected:
  // The key file must exist before a Secrets is built on it, since a missing one is an error. The
  // body runs after dir is made, so key() is usable here.
  SecretsTest() { Secrets::createKeyFile(key()); }
  std::filesystem::path key() const { return std::filesystem::path(dir.path()) / Secrets::kKeyFileName; }
  TempDir dir;
};

TEST_F(SecretsTest, EveryByteValueComesBackAndNoTwoSealsAreAlike) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  Secrets s(key());
  for (const std::string& clear : {all, std::string(), std::string("p\0w", 3), std::string("Pässwort €")}) {
    std::string sealed = s.protect(clear);
    EXPECT_TRUE(Secrets::isProtected(sealed));
    // Blanks and bytes outside ASCII would not survive a padded column; where char is signed, a
    // byte from 128 up is negative and fails the first comparison.
    for (char c : sealed) EXPECT_TRUE(c > ' ' && c < 127) << sealed;
    // An empty text is found in any string, so a control character, already ruled out above, is
    // looked for instead.
    EXPECT_EQ(sealed.find(clear.empty() ? "\x01" : clear), std::string::npos);
    EXPECT_EQ(s.reveal(sealed), clear);
    EXPECT_NE(s.protect(clear), sealed);
  }
  // A second reading of the same key file opens what the first sealed.
  EXPECT_EQ(Secrets(key()).reveal(s.protect(all)), all);
}

TEST_F(SecretsTest, AlteredDamagedOrForeignValuesAreErrorsNotText) {
  Secrets s(key());
  std::string sealed = s.protect("secret password");
  TempDir other;
  std::filesystem::path otherKey = std::filesystem::path(other.path()) / Secrets::kKeyFileName;
  Secrets::createKeyFile(otherKey);

  std::string flipped = sealed;
  // Swapping A and B gives a different character whatever stood there, while the length stays the
  // same.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  std::string idFlipped = sealed;
  // The first character after the prefix belongs to what identifies the key, so changing it is
  // reported as a foreign key and not as damage.
  idFlipped[Secrets::kPrefix.size()] = idFlipped[Secrets::kPrefix.size()] == 'A' ? 'B' : 'A';
  struct Case {
    std::string value;
    std::string error;
  } cases[] = {
      {flipped, "altered or damaged"},
      {sealed.substr(0, sealed.size() - 4), "altered or damaged"},
      {sealed.substr(0, Secrets::kPrefix.size() + 20), "damaged"},
      {sealed + "!", "damaged"},
      {idFlipped, "another installation's key"},
      {"secret password", "not a protected secret"},
  };
  for (const Case& c : cases) EXPECT_NE(errorOf([&] { s.reveal(c.value); }).find(c.error), std::string::npos) << c.value;
  EXPECT_NE(errorOf([&] { Secrets(otherKey).reveal(sealed); }).find("another installation's key"), std::string::npos);
}

TEST_F(SecretsTest, KeyFileIsOwnerOnlyAndNeverReplaced) {
  struct stat st {};
  ASSERT_EQ(::stat(key().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string before = readFile(key());
  EXPECT_NE(errorOf([&] { Secrets::createKeyFile(key()); }).find("exists already"), std::string::npos);
  EXPECT_EQ(readFile(key()), before);

  // Each mode adds one bit to 0600: reading or writing, for the group or for others. The write
  // bits are refused with the same message.
  for (mode_t open : {0640, 0604, 0620, 0602}) {
    ::chmod(key().c_str(), open);
    EXPECT_NE(errorOf([&] { Secrets s(key()); }).find("readable by its owner only"), std::string::npos) << open;
  }
  ::chmod(key().c_str(), 0600);
  EXPECT_EQ(errorOf([&] { Secrets s(key()); }), "");

  EXPECT_NE(errorOf([&] { Secrets s(key().string() + ".none"); }).find("does not exist"), std::string::npos);
  // Truncating keeps the mode at 0600, so the refusal that follows comes from the shortened
  // contents and not from the permissions.
  std::ofstream(key(), std::ios::binary | std::ios::trunc) << before.substr(0, before.size() - 5) << "\n";
  EXPECT_NE(errorOf([&] { Secrets s(key()); }).find("damaged"), std::string::npos);
}

TEST_F(SecretsTest, StoreKeepsAShortReferenceAndReadsOlderClearValues) {
  SecretStore store(dir.path());
  std::string kept = store.put("smtp-p@ss word");
  EXPECT_TRUE(SecretStore::isReference(kept));
  EXPECT_LE(kept.size(), 50u);  // the width of the mail password columns
  EXPECT_EQ(store.get(kept + "        "), "smtp-p@ss word");  // as a fixed-width column pads it
  // A second store on the folder finds the value, so the reference is resolved from disk and not
  // from the first object's memory.
  EXPECT_EQ(SecretStore(dir.path()).get(kept), "smtp-p@ss word");

  // The sealed value lies in its own owner-only file, not in clear.
  std::filesystem::path file = std::filesystem::path(dir.path()) / "SECRETS" / kept.substr(SecretStore::kPrefix.size());
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(readFile(file).find("smtp-p@ss"), std::string::npos);

  // Replacing it removes the old file; an empty password keeps nothing.
  std::string next = store.put("second", kept);
  // The former reference passed to put() is what lets the store find and delete the file it
  // replaces.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(store.get(next), "second");
  EXPECT_EQ(store.put("", next), "");
  EXPECT_NE(errorOf([&] { store.get(next); }).find("missing"), std::string::npos);

  // What older versions left: a clear text reads unchanged, a sealed value opens.
  EXPECT_EQ(store.get("oldclear  "), "oldclear");
  EXPECT_EQ(store.get(Secrets(key()).protect("sealed")), "sealed");
  EXPECT_EQ(store.get(""), "");
}

TEST(SecretStoreWithoutKey, ClearValuesNeedNoKeyAndSealingSaysWhatIsMissing) {
  TempDir dir;
  SecretStore store(dir.path());
  // Reading a clear value must come through without a key; the missing key file is reported once
  // something is to be sealed.
  EXPECT_EQ(store.get("plain"), "plain");
  EXPECT_NE(errorOf([&] { store.put("x"); }).find("does not exist"), std::string::npos);
}

}  // namespace
}  // namespace plat
