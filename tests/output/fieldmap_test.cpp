// The field map file of the form-fill requests: what it looks like on disk, what readers accept, and two
// users saving their own forms into one file at the same moment.

#include "output/fieldmap.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "../shell/tempdir.h"
#include "runtime/error.h"

namespace output {
namespace {

using Rows = std::vector<FieldMapRow>;

// Covers the awkward values as well: field 2 has no output field, and field 3 has a letter outside
// ASCII.
const Rows kForm = {{"form.pdf", 1, "Name", "CUSTNAME"}, {"form.pdf", 2, "Address2", ""}, {"form.pdf", 3, "Café", "ADDR"}};

TEST(FieldMap, OneLineFileReadsBackAsWritten) {
  const std::string xml = FieldMap(kForm).toXml(false);
  // Searching backwards from position 0 can match only at the very start, so this tests the
  // prefix.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << xml;
  EXPECT_EQ(xml.find('\n'), std::string::npos) << "one line: " << xml;
  EXPECT_NE(xml.find("<pdffields><filename>form.pdf</filename><nfield>2</nfield><cpdffield>Address2</cpdffield>"
                     "<coutputfield/></pdffields>"),
            std::string::npos)
      << "the four children in order, an empty value as an empty element: " << xml;
  EXPECT_EQ(FieldMap::parse(xml).rows(), kForm);

  const std::string indented = FieldMap(kForm).toXml(true);
  // Three rows of four values each take at least twelve lines when every element has its own.
  EXPECT_GT(std::count(indented.begin(), indented.end(), '\n'), 10) << indented;
  EXPECT_EQ(FieldMap::parse(indented).rows(), kForm);
}

// Each case spells the third row of kForm differently, and all must read as that same row.
TEST(FieldMap, ReadersTakeElementsByNameWhateverTheRootAndCodePage) {
  struct Case {
    const char* name;
    std::string xml;
  } cases[] = {
      {"another root, white space and children in another order",
       "<?xml version = \"1.0\" encoding=\"UTF-8\"?>\n<VFPData>\n  <pdffields>\n    <nfield>3</nfield>\n"
       "    <filename>form.pdf   </filename>\n    <cpdffield>Café</cpdffield>\n    <coutputfield>ADDR</coutputfield>\n"
       "  </pdffields>\n</VFPData>\n"},
      {"declared as windows-1252",
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?><map><pdffields><filename>form.pdf</filename><nfield>3</nfield>"
       "<cpdffield>Caf\xE9</cpdffield><coutputfield>ADDR</coutputfield></pdffields></map>"},
      {"an older map with its own row name and an extra column",
       "<?xml version=\"1.0\" encoding='cp1252'?><data><pdffieldlink><filename>form.pdf</filename><nfield>3</nfield>"
       "<cpdffield>Caf\xE9</cpdffield><cdataitem>Address</cdataitem><coutputfield>ADDR</coutputfield></pdffieldlink></data>"},
  };
  // The byte E9 is é in windows-1252, so equality with the UTF-8 text proves the conversion; the
  // spaces padding "form.pdf   " must be gone too.
  for (const Case& c : cases) EXPECT_EQ(FieldMap::parse(c.xml).rows(), (Rows{kForm[2]})) << c.name;
}

TEST(FieldMap, RowsOfOneFormInFieldOrderAndReplacedInPlace) {
  // The rows of a.pdf are out of order and split by another form, so that sorting and replacing in
  // place can both be seen.
  FieldMap map({{"a.pdf", 2, "Two", "X"}, {"B.PDF", 1, "Only", "Y"}, {"a.pdf", 1, "One", ""}, {"c.htm", 1, "id", ""}});
  // The form name is matched without regard to case, and the rows come sorted by field number
  // although field 2 is stored first.
  EXPECT_EQ(map.rowsOf("A.pdf"), (Rows{{"a.pdf", 1, "One", ""}, {"a.pdf", 2, "Two", "X"}}));
  // The new rows take the place of the old B.PDF row, between the two rows of a.pdf, which stay
  // where they were.
  map.replaceForm("b.pdf", {{"b.pdf", 1, "New", ""}, {"b.pdf", 2, "Other", ""}});
  EXPECT_EQ(map.rows(), (Rows{{"a.pdf", 2, "Two", "X"}, {"b.pdf", 1, "New", ""}, {"b.pdf", 2, "Other", ""},
                              {"a.pdf", 1, "One", ""}, {"c.htm", 1, "id", ""}}));
  map.replaceForm("new.htm", {{"new.htm", 1, "q", ""}});
  EXPECT_EQ(map.rows().back(), (FieldMapRow{"new.htm", 1, "q", ""}));
}

TEST(FieldMap, MissingAndDamagedFiles) {
  shell::testing::TempDir dir;
  const std::string file = dir.file("PDFFIELDS.XML");
  // A missing file is an empty map, not an error.
  EXPECT_TRUE(FieldMap::read(file).rows().empty());
  FieldMap::saveForm(file, "form.pdf", kForm, true);
  EXPECT_EQ(FieldMap::read(file).rows(), kForm) << "the first save makes the file";

  const std::string broken = "<?xml version=\"1.0\"?><map><pdffields><filename>form.pdf</filename>";
  dir.write("PDFFIELDS.XML", broken);
  try {
    FieldMap::read(file);
    ADD_FAILURE() << "a damaged map reads";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.number(), rt::err::XmlParse);
    EXPECT_NE(e.message().find(file), std::string::npos) << e.message();
  }
  // Saving has to read the other forms first, so the damage is found before anything is written
  // and the file keeps its bytes.
  EXPECT_THROW(FieldMap::saveForm(file, "other.pdf", {{"other.pdf", 1, "x", ""}}, false), rt::Error);
  EXPECT_EQ(dir.read("PDFFIELDS.XML"), broken) << "a damaged map is not overwritten";

  dir.write("PDFFIELDS.XML", "<?xml version=\"1.0\" encoding=\"klingon\"?><map><pdffields><filename>\xE9</filename>"
                             "<cpdffield>x</cpdffield></pdffields></map>");
  EXPECT_THROW(FieldMap::read(file), rt::Error) << "an encoding the run time does not know";
}

// Two users, each in a process of its own, save the map of their own form into one file over and over
// at the same moment; neither loses the other's form, and every file they leave reads whole.
TEST(FieldMap, TwoSaversKeepEachOthersForms) {
  shell::testing::TempDir dir;
  const std::string file = dir.file("PDFFIELDS.XML");
  // A form that neither process writes; both look for it after every save, so a lost update shows
  // at once.
  FieldMap::saveForm(file, "shared.htm", {{"shared.htm", 1, "kept", "K"}}, true);
  // The pipe is a starting gate. Nothing is ever written to it: a read returns 0 once every copy
  // of the write end is closed.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  auto saver = [&](const std::string& form) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    char c;
    // The child inherits the write end as well; while it held that copy open, its own read would
    // never end.
    close(go[1]);
    int status = read(go[0], &c, 1) == 0 ? 0 : 1;  // both start when the pipe closes
    try {
      for (int i = 1; i <= 60; ++i) {
        Rows rows;
        // The number of rows changes from save to save, 2 for i = 1, 5 for i = 4 and 1 for i = 5,
        // so the form both grows and shrinks.
        for (int n = 1; n <= 1 + i % 5; ++n) rows.push_back({form, n, "f" + std::to_string(n), "R" + std::to_string(i)});
        FieldMap::saveForm(file, form, rows, i % 2 == 0);
        if (FieldMap::read(file).rowsOf("shared.htm").size() != 1) status = 2;
      }
    } catch (...) {
      status = 3;
    }
    // Ends the child here, without exit handlers; returning would let it run on through the rest
    // of the test. Code 1 means the gate failed, 2 the shared form was missing, 3 an exception.
    _exit(status);
  };
  const pid_t a = saver("a.pdf"), b = saver("b.pdf");
  close(go[0]);
  // Closing the last write end lets both savers go, so it has to come after both forks.
  close(go[1]);
  for (pid_t pid : {a, b}) {
    int status = -1;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "saver ended with " << status;
  }
  const FieldMap after = FieldMap::read(file);
  for (const char* form : {"a.pdf", "b.pdf"}) {
    // Save 59 wrote five rows and save 60 one, so any leftover of the earlier save would show in
    // the count.
    const Rows rows = after.rowsOf(form);
    ASSERT_EQ(rows.size(), 1u) << form << ": the last save, 60 % 5 + 1 rows";
    EXPECT_EQ(rows[0].coutputfield, "R60") << form;
  }
  EXPECT_EQ(after.rowsOf("shared.htm").size(), 1u);
}

}  // namespace
}  // namespace output
