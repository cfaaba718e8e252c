// The secrets the program keeps: protected under the installation's key and read back exactly.

#include "shell/protect.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/secrets.h"
#include "runtime/error.h"
#include "runtime/expr/expr.h"
#include "runtime/runtime.h"
#include "shell/password.h"
#include "tempdir.h"

namespace shell {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// Gives each test its own key file in a temporary folder and makes that folder the current one.
// The former folder is noted while the fixture is built, before SetUp changes it, and TearDown
// goes back there before the temporary folder's object is destroyed.
class ProtectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Secrets::createKeyFile(dir.file(plat::Secrets::kKeyFileName));
    fs::current_path(dir.path());
  }
  void TearDown() override { fs::current_path(former); }

  rt::TestRuntime run;
  TempDir dir;
  fs::path former = fs::current_path();
};

// The text holds all 256 byte values, the zero byte included, so nothing may treat it as a
// zero-ended string. The scheme number changes neither the prefix nor the result.
TEST_F(ProtectTest, EveryByteComesBackWhateverTheScheme) {
  std::string all;
  for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
  for (int scheme : {0, 1, 2}) {
    std::string sealed = encrypt(rt::Value::text(all), scheme);
    EXPECT_EQ(sealed.rfind(plat::Secrets::kPrefix, 0), 0u);
    EXPECT_EQ(decrypt(rt::Value::text(sealed), scheme), all);
  }
  // A stored value padded by its column still opens, and a clear text keeps its own trailing blanks.
  std::string sealed = encrypt(rt::Value::text("pass "));
  EXPECT_EQ(decrypt(rt::Value::text(sealed + "      ")), "pass ");
  std::string clear = "hunter2-hunter2";
  EXPECT_EQ(encrypt(rt::Value::text(clear)).find(clear), std::string::npos);
  EXPECT_NE(encrypt(rt::Value::text(clear)), encrypt(rt::Value::text(clear)));  // a fresh nonce each time
}

// Values that are not text count as empty. For a damaged value the two readers differ: decrypt
// throws, while fngetpwd gives an empty text.
TEST_F(ProtectTest, EmptyOlderAndTamperedValues) {
  EXPECT_EQ(encrypt(rt::Value::text("")), "");
  EXPECT_EQ(encrypt(rt::Value::number(5)), "");
  EXPECT_EQ(decrypt(rt::Value::text("")), "");
  EXPECT_EQ(decrypt(rt::Value::logical(true)), "");
  EXPECT_EQ(fngetpwd(rt::Value::text("     ")), "");
  EXPECT_EQ(decrypt(rt::Value::text("oldpass   ")), "oldpass");  // an older row's clear text
  EXPECT_EQ(fngetpwd(rt::Value::text(hashPassword("x"))), "");   // a user-table hash is never read back

  std::string sealed = encrypt(rt::Value::text("secret"));
  std::string tampered = sealed;
  // Swaps one character near the end for a different one: an A becomes B, anything else becomes A,
  // so the value is sure to change.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_THROW(decrypt(rt::Value::text(tampered)), rt::Error);
  EXPECT_EQ(fngetpwd(rt::Value::text(tampered)), "");
  EXPECT_EQ(fngetpwd(rt::Value::text(sealed)), "secret");
}

// DECRYPT reads the value back without being given the scheme or the key argument used in ENCRYPT.
TEST_F(ProtectTest, ExpressionsReachTheSameProcedures) {
  rt::Value sealed = rt::Expr::compile("ENCRYPT('abc', 2, 'key')").eval();
  run->names().declarePrivate("m_sealed");
  run->names().assign("m_sealed", sealed);
  EXPECT_EQ(rt::Expr::compile("DECRYPT(m_sealed)").eval().asString(), "abc");
  EXPECT_EQ(rt::Expr::compile("FNGETPWD(m_sealed)").eval().asString(), "abc");
}

// Encryption must fail loudly here rather than hand back the clear text.
TEST_F(ProtectTest, WithoutAKeyFileNothingIsProtected) {
  fs::remove(dir.file(plat::Secrets::kKeyFileName));
  EXPECT_THROW(encrypt(rt::Value::text("x")), rt::Error);
}

}  // namespace
}  // namespace shell
