// File names in any letter case: the installation's upper-case files open under the names scripts give
// them; when several files differ only in case, the one spelled as given wins, else the name is an error.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "runtime/error.h"
#include "runtime/filecase.h"
#include "runtime/script/script.h"
#include "runtime/session/session.h"
#include "runtime/session/transfer.h"
#include "runtime/sql/sql.h"
#include "scripttest.h"

namespace rt {
namespace {

namespace fs = std::filesystem;
using testing::ScriptTest;

class FileCase : public ScriptTest {
 protected:
  FileCase() : saved_(fs::current_path()) { fs::current_path(folder_.path()); }
  ~FileCase() override { fs::current_path(saved_); }

  // A table of `rows` records with a tag on NAME, closed again.
  void makeTable(const std::string& file, int rows, const std::string& extraIndex = "") {
    WorkArea& a = session().createTable(file, {FieldDef{"NAME", 'C', 10}, FieldDef{"NOTE", 'M', 4}});
    for (int i = 0; i < rows; ++i) {
      a.appendBlank();
      a.replace("NAME", Value::text("row" + std::to_string(i)));
    }
    execScript("INDEX ON name TAG name");
    if (!extraIndex.empty()) execScript("INDEX ON UPPER(name) TAG uname OF " + extraIndex);
    session().close(a.number());
  }
  int errorOf(const std::string& text, std::string* message = nullptr) {
    return testing::errorNumber([&] { execScript(text); }, message);
  }

  fs::path saved_;
};

TEST_F(FileCase, UpperCaseFilesOpenUnderLowerCaseNames) {
  makeTable("MODELS.DBF", 3, "EXTRA.CDX");
  ASSERT_TRUE(fs::exists("MODELS.cdx"));
  ASSERT_TRUE(fs::exists("MODELS.FPT"));
  execScript(
      "USE models\n"
      "opened = ALIAS() + STR(RECCOUNT(), 2) + STR(TAGCOUNT(), 2)\n"
      "SET INDEX TO extra\n"
      "withextra = TAGCOUNT()\n"
      "SET INDEX TO models ADDITIVE\n"
      "SET ORDER TO TAG uname\n"
      "tagged = ORDER()\n"
      "SET INDEX TO\n"
      "closed = STR(TAGCOUNT()) + ORDER()\n"
      "found = FILE('models.dbf') AND FILE('./Extra.cdx') AND !FILE('nosuch.dbf')\n"
      "USE\n");
  EXPECT_EQ(value("opened"), "MODELS 3 1");
  EXPECT_EQ(value("withextra"), "2");
  EXPECT_EQ(value("tagged"), "UNAME");
  EXPECT_EQ(value("closed"), "         1") << "the extra file's tag was the order: record order now";
  EXPECT_EQ(value("found"), ".T.");
  EXPECT_EQ(Sql::query("SELECT * FROM models WHERE name = 'row1'").rows.size(), 1u);
  EXPECT_EQ(errorOf("SET INDEX TO nosuch"), err::FileNotFound);
}

TEST_F(FileCase, TheNameSpelledAsGivenWinsElseTheAmbiguityIsAnError) {
  makeTable("MODELS.DBF", 3);
  makeTable("models.dbf", 2);
  execScript("USE models\nlower = RECCOUNT()\nUSE MODELS\nupper = RECCOUNT()\nUSE\n");
  EXPECT_EQ(value("lower"), "2");
  EXPECT_EQ(value("upper"), "3");
  std::string message;
  EXPECT_EQ(errorOf("USE Models", &message), err::AmbiguousFileName);
  EXPECT_NE(message.find("MODELS.DBF, models.dbf"), std::string::npos) << message;
  EXPECT_EQ(errorOf("x = FILE('Models.dbf')"), 0) << "FILE() only tells that a file is there";
  EXPECT_THROW(Sql::query("SELECT * FROM Models"), Error);
}

TEST_F(FileCase, FoldersProgramsAndTargetsThatExistAreFoundInAnyCase) {
  fs::create_directory("DATA");
  makeTable("DATA/MODELS.DBF", 3);
  makeTable("OUT.DBF", 1);
  folder_.write("DATA/SETUP.PRG", "PUBLIC ran\nran = 'yes'\n");
  execScript("USE data/models\nn = RECCOUNT()\nDO data/setup\n");
  EXPECT_EQ(value("n"), "3");
  EXPECT_EQ(value("ran"), "yes");
  // COPY TO a table that exists in another letter case writes over it; a new one is made as spelled.
  WorkArea& a = session().current();
  copyTo(a, "out");
  copyTo(a, "Fresh");
  EXPECT_FALSE(fs::exists("out.dbf"));
  EXPECT_TRUE(fs::exists("Fresh.dbf"));
  execScript("USE out\nn = RECCOUNT()\nUSE\n");
  EXPECT_EQ(value("n"), "3");
  EXPECT_EQ(resolveFileCase("data/nosuch.dbf"), "data/nosuch.dbf") << "a missing file keeps the name given";
}

}  // namespace
}  // namespace rt
