#include "shell/vocabulary.h"

#include <gtest/gtest.h>

#include "runtime/host/scriptedhost.h"
#include "runtime/error.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "tempdir.h"

namespace shell {
namespace {

TEST(Vocabulary, WordsShownInEachInterfaceLanguage) {
  struct Case {
    const char* language;
    const char* word;
    const char* shown;
  } cases[] = {
      // The default language shows the word as stored, without its trailing blanks
      {"Original", "Sum   ", "Sum"},
      {"Original", "or", "or"},
      {"Original", "\\Yes", "\\Yes"},
      {"Original", "anything at all", "anything at all"},
      // The test language marks every word, disabled marker included
      {"Test", "Sum  ", "iSumi"},
      {"Test", "\\Yes", "i\\Yesi"},
      {"Test", "", "ii"},
      // A translated language with nothing entered shows the shipped texts
      {"French", "or", "OR"},
      {"French", " Or", "OR"},
      {"French", "\\Yes", "\\Yes"},
      {"French", "\\", "\\"},
      {"French", "", ""},
      {"French", "Is Not", "Is Not"},
      {"French", "is not", "is not"},
      {"French", "Labels-Predefined", "Labels-Predefined"},
      {"French", "Spreadsheet-Excel (XLS) -- Launch Pivot Table", "Spreadsheet-Excel (XLS) -- Launch Pivot Table"},
      {"French", "Data-DBF/Current", "Data-DBF/Current"},
      {"French", "not in the vocabulary", "not in the vocabulary"},
  };
  for (const auto& c : cases) {
    rt::TestRuntime t;
    t->names().assign("_intllang", rt::Value::text(c.language));
    EXPECT_EQ(vxmemloc(c.word), c.shown) << c.language << ": \"" << c.word << '"';
  }
}

TEST(Vocabulary, TranslatedTextsReplaceWholeWordsAndLeadingParts) {
  rt::TestRuntime t;
  auto& vocabulary = t->get<Vocabulary>();
  vocabulary.translate("German", "Sum", "Summe");
  vocabulary.translate("German", "Yes", "Ja");
  vocabulary.translate("German", "Labels-", "Etiketten-");
  vocabulary.translate("German", "Lotus (WKS)", "Lotus-Tabelle");
  vocabulary.translate("German", "Is", "Ist");
  struct Case {
    const char* word;
    const char* shown;
  } cases[] = {
      {"Sum", "Summe"},
      {"\\Yes", "\\Ja"},
      {"Labels-Avery 5160", "Etiketten-Avery 5160"},
      {"Lotus (WKS)", "Lotus-Tabelle"},
      {"Is Not", "Is Not"},  // a whole word is matched whole, not by its first word
      {"sum", "sum"},
  };
  for (const char* language : {"German", "GERMAN"}) {
    t->names().assign("_intllang", rt::Value::text(language));
    for (const auto& c : cases) EXPECT_EQ(vxmemloc(c.word), c.shown) << language << ": " << c.word;
  }
  t->names().assign("_intllang", rt::Value::text("Original"));
  EXPECT_EQ(vxmemloc("Sum"), "Sum");
  t->names().assign("_intllang", rt::Value::text("French"));
  EXPECT_EQ(vxmemloc("Sum"), "Sum");
}

TEST(Vocabulary, DisplayTextsComeFromTheVocabularyTable) {
  rt::TestRuntime t;
  testing::TempDir dir;
  auto text = [](const char* name) { return testing::fieldDef(name, 'C', 60); };
  rt::Session& s = rt::session();
  rt::WorkArea& table = s.createTable(dir.file("VxVocab.dbf"), {text("CKEY"), text("CGERMAN"), text("CPORTUGUES")});
  const char* rows[][3] = {{"Sum", "Summe", "Soma"},
                           {"Labels-", "Etiketten-", ""},
                           {"Not a vocabulary word", "Kein Wort", "Nenhuma"},
                           {"Yes", "Ja", "Sim"}};
  for (const auto& row : rows) {
    table.appendBlank();
    for (int f = 0; f < 3; ++f) table.replace(f, rt::Value::text(row[f]));
  }
  table.deleteRecord();  // a deleted row ("Yes") counts for nothing
  s.close(table.number());

  t->get<Vocabulary>().load(dir.file("VXVOCAB.DBF"));
  struct Case {
    const char* language;
    const char* word;
    const char* shown;
  } cases[] = {
      {"German", "Sum", "Summe"},
      {"German", "\\Sum", "\\Summe"},
      {"German", "Yes", "Yes"},
      {"German", "Labels-Avery", "Etiketten-Avery"},
      {"German", "Not a vocabulary word", "Not a vocabulary word"},
      {"Portuguese", "Sum", "Soma"},  // the column holds the language's first nine letters
      {"Portuguese", "Labels-Avery", "Labels-Avery"},
      {"Portuguese", "Yes", "Yes"},
      {"Original", "Sum", "Sum"},
  };
  for (const auto& c : cases) {
    t->names().assign("_intllang", rt::Value::text(c.language));
    EXPECT_EQ(vxmemloc(c.word), c.shown) << c.language << ": " << c.word;
  }
  EXPECT_THROW(t->get<Vocabulary>().load(dir.file("missing.dbf")), rt::Error);
}

TEST(Vocabulary, EveryKeyFindsItsOwnEntryFirst) {
  // The first occurrence of a key counts, and a whole word must not be caught by an earlier leading part.
  rt::TestRuntime t;
  t->names().assign("_intllang", rt::Value::text("Klingon"));
  for (const auto& e : Vocabulary::entries())
    EXPECT_EQ(vxmemloc(e.key), e.key) << e.key;
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

TEST(Vocabulary, AWordOutsideTheVocabularyIsReportedInDebugMode) {
  for (bool debug : {false, true}) {
    rt::TestRuntime t;
    auto host = std::make_shared<rt::ScriptedHost>();
    t->setHost(host);
    t->names().assign("_intllang", rt::Value::text("French"));
    t->names().assign("vx_debug", rt::Value::logical(debug));
    EXPECT_EQ(vxmemloc("Contain"), "Contain");
    EXPECT_EQ(vxmemloc("\\Contain"), "\\Contain");
    EXPECT_EQ(vxmemloc("Contains"), "Contains");
    std::vector<std::string> expected;
    if (debug) expected = {"VXMEMLOC does not have a case for Contain", "VXMEMLOC does not have a case for Contain"};
    EXPECT_EQ(host->texts(rt::Shown::Kind::Message), expected) << "debug " << debug;
  }
}

}  // namespace
}  // namespace shell
