// The merge writers over a small table with the awkward values (both quote characters, a line break, a
// general field, an empty date), read back by Python's csv module and an independent writer of the
// rules, the WordPerfect files against hand-made byte dumps, and the HTML conversion of report text.

#include "output/mailmerge.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../reports/builder.h"
#include "../shell/tempdir.h"
#include "runtime/functions.h"
#include "runtime/host/scriptedhost.h"
#include "runtime/runtime.h"
#include "runtime/session/session.h"
#include "runtime/value/array.h"
#include "runtime/value/date.h"
#include "shell/values.h"

namespace output {
namespace {

namespace fs = std::filesystem;
using rpt::testing::capture;
using rt::Value;
using shell::testing::fieldDef;
using shell::testing::InstallationHome;
using shell::testing::TempDir;

// Binary mode keeps the carriage returns that the expected texts spell out. A missing file gives a
// marker and not an empty text, because an empty file is itself an expected result for the generic
// writer.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // The loop variable is unsigned so that bytes from 80 up do not become negative indexes. 0xDE
  // gives digits[13] and digits[14], D and E, and the blank after the last byte is taken off
  // below.
  for (unsigned char c : bytes) out += std::string{digits[c >> 4], digits[c & 15], ' '};
  if (!out.empty()) out.pop_back();
  return out;
}

class Merge : public ::testing::Test {
 protected:
  Merge() {
    t->setHost(host);
    for (auto [name, value] : std::initializer_list<std::pair<const char*, const char*>>{
             {"vx_msgfl", "DBFS/VXMSGSVC.DBF"}, {"pf_stylfl", "DBFS/VXSTYLEF.DBF"}, {"pf_fltstyl", ""},
             {"pf_style", "Presentation"}, {"lb_defstyle", "Default"}, {"pf_frxdir", "REPORTS/"}, {"pg_wpheadr", "REPORTS/VXHEADER.WP"}})
      shell::setSetting(name, Value::text(value));
    shell::setSetting("vx_wait", Value::number(1));
  }
  std::vector<std::string> messages() const { return host->texts(rt::Shown::Kind::Message); }

  // NAME C, NOTE M, QTY N(6,2), OK L, WHEN D, PIC G.
  rt::WorkArea& people(const std::string& file) {
    // The writers receive only a file name and a field count, no table, so they work on the area
    // this call leaves behind. The table is also a real file in dir, because check passes its path
    // to the Python script.
    auto& a = rt::session().createTable(dir.file(file), {fieldDef("NAME", 'C', 20), fieldDef("NOTE", 'M', 4), fieldDef("QTY", 'N', 6, 2),
                                                         fieldDef("OK", 'L', 1), fieldDef("WHEN", 'D', 8), fieldDef("PIC", 'G', 4)});
    struct Row {
      const char* name;
      const char* note;
      double qty;
      bool ok;
      int32_t when;
    };
    // Each row strains another rule: outer blanks to trim with double quotes inside, both quote
    // characters in one value, a line break in a memo, a comma in a name, and a memo of blanks
    // only. The zero in the second row stands for the empty date.
    for (const Row& r : {Row{"  Ann \"Red\" ", "it's, fine", 12.5, true, rt::julianFromYmd(2024, 1, 31)},
                         Row{"O'Neil \"x\"", "line one\r\nline two", -3, false, 0},
                         Row{"plain", "say \"hi\"", 0.25, true, rt::julianFromYmd(1999, 12, 5)},
                         Row{"Smith, J", "  ", 100, false, rt::julianFromYmd(2000, 2, 29)}}) {
      a.appendBlank();
      a.replace("NAME", Value::text(r.name));
      a.replace("NOTE", Value::memo(r.note));
      a.replace("QTY", Value::number(r.qty, 6, 2));
      a.replace("OK", Value::logical(r.ok));
      a.replace("WHEN", Value::date(r.when));
      // The hex escape ends after 89 because P is not a hex digit, so the value is four bytes
      // long.
      a.replace("PIC", Value::blob("\x89PNG"));
    }
    return a;
  }
  // Runs the checking script on the written file and the table's own file, with the number of
  // fields that were asked for. The tests compare its output with OK and a line end, so any other
  // output appears in the failure.
  std::string check(const char* kind, const std::string& file, const std::string& table, int n) {
    return capture("python3", "'" + std::string(KV_SOURCE_DIR) + "/tests/output/export/merge.py' " + kind + " '" + file + "' '" +
                   dir.file(table) + "' " + std::to_string(n));
  }

  TempDir dir;
  rt::TestRuntime t;
  // Built from dir, so it must stay declared after it: members are constructed in the order they
  // are declared.
  InstallationHome home{dir};
  std::shared_ptr<rt::ScriptedHost> host = std::make_shared<rt::ScriptedHost>();
};

TEST_F(Merge, WordAndGenericFilesAgreeWithIndependentReaders) {
  auto& a = people("people.dbf");
  struct Case {
    const char* kind;
    void (*write)(const std::string&, int);
    int fields;
  };
  // The number is how many fields, from the first on, go into the file. Six takes the whole table
  // with the date and the general field, while two and three stop early.
  for (const Case& c : {Case{"word", vxmrgdoc, 6}, Case{"generic", vxmrggrc, 6}, Case{"word", vxmrgdoc, 2}, Case{"generic", vxmrggrc, 3}}) {
    std::string file = dir.file(std::string(c.kind) + ".txt");
    // An older file is already there, so a writer that appended to it would leave this text in the
    // result and fail the check.
    std::ofstream(file) << "an older file";
    c.write(file, c.fields);
    EXPECT_EQ(check(c.kind, file, "people.dbf", c.fields), "OK\n") << c.kind << " " << c.fields;
  }
  // The generic file's quoting, spelled out for the awkward values.
  vxmrggrc(dir.file("g.txt"), 2);
  // A value without commas, quotes or line breaks stays bare. One with only double quotes goes in
  // single quotes; one with an apostrophe, comma or line break goes in double quotes, and inner
  // double quotes are doubled, as in O'Neil. Names lose their outer blanks, and the blank memo
  // leaves nothing after its comma.
  EXPECT_EQ(readAll(dir.file("g.txt")),
            "'Ann \"Red\"',\"it's, fine\"\r\n\"O'Neil \"\"x\"\"\",\"line one\r\nline two\"\r\nplain,'say \"hi\"'\r\n\"Smith, J\",\r\n");
  // An empty result: Word's file holds the header line only, the generic file nothing.
  a.setFilter(rt::Condition::fromText(".F."));
  vxmrgdoc(dir.file("w.txt"), 4);
  vxmrggrc(dir.file("g.txt"), 4);
  EXPECT_EQ(readAll(dir.file("w.txt")), "NAME,NOTE,QTY,OK\r\n");
  EXPECT_EQ(readAll(dir.file("g.txt")), "");
}

TEST_F(Merge, WordPerfectFilesByteForByte) {
  // These four bytes are also the first four of head: the writer copies the header file to the
  // front of its output.
  std::ofstream(dir.file("REPORTS/VXHEADER.WP"), std::ios::binary | std::ios::trunc) << "\xFFWPC";
  auto& a = rt::session().createTable(dir.file("two.dbf"), {fieldDef("NAME", 'C', 6), fieldDef("PIC", 'G', 4), fieldDef("OK", 'L', 1)});
  a.appendBlank(), a.replace("NAME", Value::text("Ann")), a.replace("PIC", Value::blob("xyz")), a.replace("OK", Value::logical(true));
  a.appendBlank(), a.replace("NAME", Value::text(" Bo ")), a.replace("OK", Value::logical(false));

  // The last bytes of head equal endRecord, so the field list is closed the same way as a record.
  // A change to that sequence has to be made in both strings.
  const std::string head = "FF 57 50 43 DE 62 04 00 04 00 62 DE 4E 41 4D 45 7E 4F 4B 7E 7E DE 34 06 00 00 00 06 00 34 DE 0C";
  const std::string endField = "DE 31 04 00 04 00 31 DE", endRecord = "DE 34 06 00 00 00 06 00 34 DE 0C";
  ASSERT_TRUE(vxmrgwp5(dir.file("two.wp5"), 3));
  // Every field is followed by endField and every record by endRecord. The general field writes no
  // content but keeps its place, so two endField sequences stand in a row in both records,
  // although only the first one holds a blob.
  EXPECT_EQ(hex(readAll(dir.file("two.wp5"))),
            head + " 41 6E 6E " + endField + " " + endField + " 54 72 75 65 " + endField + " " + endRecord + " 42 6F " + endField +
                " " + endField + " 46 61 6C 73 65 " + endField + " " + endRecord);
  a.setFilter(rt::Condition::fromText(".F."));
  ASSERT_TRUE(vxmrgwp5(dir.file("none.wp5"), 3));
  EXPECT_EQ(hex(readAll(dir.file("none.wp5"))), head);

  // Without the header nothing is written, and the user is told.
  fs::remove(dir.file("REPORTS/VXHEADER.WP"));
  std::ofstream(dir.file("old.wp5")) << "older";
  EXPECT_FALSE(vxmrgwp5(dir.file("old.wp5"), 3));
  EXPECT_EQ(readAll(dir.file("old.wp5")), "older");
  // Messages are counted from the start of the test, so this also shows that the two successful
  // writes above were silent.
  ASSERT_EQ(messages().size(), 1u) << ::testing::PrintToString(messages());
  EXPECT_NE(messages()[0].find("WordPerfect header"), std::string::npos) << messages()[0];
}

TEST_F(Merge, ReportTextBecomesHtml) {
  struct Case {
    const char* what;
    std::string text, type, html;
  };
  // The converter gets only a file name; the other input is the out_type setting. The label type
  // wraps the text in HTML, BODY and PRE tags, the column type does not. In both, the expected
  // text is the complete file, carriage returns included.
  const std::vector<Case> cases = {
      {"escaped", "a < b & c \"q\"", "Report-Columns", "a &lt; b &amp; c &quot;q&quot;"},
      {"configured tags kept", "<PRE>x > y</PRE>", "Report-Columns", "<PRE>x &gt; y</PRE>"},
      {"tags are case-sensitive", "<html>hi</html>", "Report-Columns", "&lt;html&gt;hi&lt;/html&gt;"},
      {"form feed", "page 1\fpage 2", "Report-Columns", "page 1\r\npage 2"},
      {"labels wrapped", "Ann\nBo", "Labels-Avery", "<HTML><BODY><PRE>\rAnn\nBo\r</PRE></BODY></HTML>"},
      {"placeholder stays text", "--StartCode  1-- and --EndCode  5--", "Report-Columns", "--StartCode  1-- and --EndCode  5--"},
  };
  // Reading as latin-1 accepts any byte, so only the HTML parser can raise an error, and the word
  // parsed is printed only when it did not.
  const std::string script = "import html.parser,sys\np=html.parser.HTMLParser()\np.feed(open(sys.argv[1],encoding='latin-1').read())\np.close()\nprint('parsed')\n";
  std::ofstream(dir.file("parse.py")) << script;
  for (const auto& c : cases) {
    shell::setSetting("out_type", Value::text(c.type));
    std::string file = dir.file("out.txt");
    // Binary mode passes form feeds and line ends through unchanged, and truncation matters
    // because all cases share one file, which vxwebxlt rewrites in place.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    vxwebxlt(file);
    EXPECT_EQ(readAll(file), c.html) << c.what;
    EXPECT_EQ(capture("python3", "'" + dir.file("parse.py") + "' '" + file + "'"), "parsed\n") << c.what;
  }
  vxwebxlt(dir.file("absent.txt"));
  EXPECT_FALSE(fs::exists(dir.file("absent.txt")));
}

TEST_F(Merge, WebPostRunsOnlyARegisteredProcedure) {
  std::string file = dir.file("report.txt");
  std::ofstream(file) << "a & b";
  shell::setSetting("out_type", Value::text("Report-Columns"));
  shell::setSetting("pg_webpost", Value::text("VXWEBXLT"));
  webpost(file);
  EXPECT_EQ(readAll(file), "a &amp; b");
  // The setting must be the name of a registered procedure. This text is not one, so webpost shows
  // a message and leaves the file alone.
  shell::setSetting("pg_webpost", Value::text("rm -rf /tmp/x; notaprocedure"));
  webpost(file);
  // The unchanged text proves that no conversion ran a second time: the ampersand of the entity
  // would have been escaped again, giving &amp;amp;.
  EXPECT_EQ(readAll(file), "a &amp; b");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_NE(messages()[0].find("not a registered procedure"), std::string::npos) << messages()[0];
}

}  // namespace
}  // namespace output
