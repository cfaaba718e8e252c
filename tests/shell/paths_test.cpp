/*
 * Checks the helpers that take apart or build paths, file names and picture texts, mostly through
 * tables of an input and the exact text expected back. Most of the helpers work on their arguments
 * alone and need no set-up. The folder helpers read their folders from the runtime's names, so
 * that test starts a runtime and assigns the names first. The remaining two depend on the file
 * system: one reads a file in a temporary folder, the other answers with a path in the current
 * folder.
 */
#include "shell/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/error.h"
#include "runtime/runtime.h"
#include "shell/texts.h"
#include "tempdir.h"

namespace shell {
namespace {

// One row for a helper that takes a text and returns a text. The name is kept beside the function
// pointer because a pointer cannot tell a failure message which helper it was.
struct OneArgCase {
  const char* fn;
  std::string (*call)(std::string_view);
  const char* in;
  const char* out;
};

// The rows fix the edge cases. A dot counts as an extension only behind the last separator, so
// C:\DATA.OLD\SALES stays whole, and only the last extension goes. Quotes are removed only as a
// matching pair, so a lone quote stays. CREATEDOSPATH shortens the 12 letters of PROGRAMFILES to
// PROGRA~1 but leaves the seven of KELVANE, and a path with forward slashes keeps its long folder
// names.
TEST(PathHelpers, RulesOfEachHelper) {
  const OneArgCase cases[] = {
      {"Strippath", Strippath, "C:\\DATA\\REPORTS\\SALES.FRX", "SALES.FRX"},
      {"Strippath", Strippath, "C:SALES.FRX", "SALES.FRX"},
      {"Strippath", Strippath, "/srv/kelvane/frx/sales.frx", "sales.frx"},
      {"Strippath", Strippath, "SALES.FRX", "SALES.FRX"},
      {"fnJustName", fnJustName, "C:\\DATA\\SALES.FRX", "SALES.FRX"},
      {"stripext", stripext, "  C:\\DATA\\SALES.FRX  ", "C:\\DATA\\SALES"},
      {"stripext", stripext, "C:\\DATA.OLD\\SALES", "C:\\DATA.OLD\\SALES"},
      {"stripext", stripext, "/srv/data.old/sales", "/srv/data.old/sales"},
      {"stripext", stripext, "A:B.C", "A:B"},
      {"stripext", stripext, "ARCHIVE.TAR.GZ", "ARCHIVE.TAR"},
      {"stripdrive", stripdrive, "C:\\DATA\\SALES.FRX", "\\DATA\\SALES.FRX"},
      {"stripdrive", stripdrive, "\\DATA\\SALES.FRX", "\\DATA\\SALES.FRX"},
      {"JUSTPATH", JUSTPATH, "C:\\DATA\\SALES.FRX", "C:\\DATA\\"},
      {"JUSTPATH", JUSTPATH, "/srv/frx/sales.frx", "/srv/frx/"},
      {"JUSTPATH", JUSTPATH, "SALES.FRX", ""},
      {"fnJustPath", fnJustPath, "C:\\DATA\\SALES.FRX", "C:\\DATA\\"},
      {"CREATEDOSPATH", CREATEDOSPATH, "C:\\PROGRAMFILES\\KELVANE\\VX.EXE", "C:\\PROGRA~1\\KELVANE\\"},
      {"CREATEDOSPATH", CREATEDOSPATH, "C:\\\\DATA\\SALES.FRX", "C:\\DATA\\"},
      {"CREATEDOSPATH", CREATEDOSPATH, "C:\\SALES.FRX", "C:\\"},
      {"CREATEDOSPATH", CREATEDOSPATH, "/srv/longfoldername/sales.frx", "/srv/longfoldername/"},
      {"Stripquotes", Stripquotes, " \"Smith\" ", "Smith"},
      {"Stripquotes", Stripquotes, "'Smith'", "Smith"},
      {"Stripquotes", Stripquotes, "[Smith & Co]", "Smith & Co"},
      {"Stripquotes", Stripquotes, "\"Smith'", "\"Smith'"},
      {"Stripquotes", Stripquotes, "Smith", "Smith"},
      {"Stripquotes", Stripquotes, "\"", "\""},
      {"stripalias", stripalias, "customer.cust_name", "cust_name"},
      {"stripalias", stripalias, "customer->cust_name", "cust_name"},
      {"stripalias", stripalias, "cust_name", "cust_name"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call(c.in), c.out) << c.fn << "(\"" << c.in << "\")";
}

// In the padded row, five letters and nine blanks make 14 characters; the four of .FRX use up
// blanks, so the result is still 14 long. MY.SALES gets the extension because its last four
// characters, ALES, hold no dot. An empty or blank name is returned as it came.
TEST(PathHelpers, CheckExtAddsTheExtensionKeepingThePaddedLength) {
  struct Case {
    const char* name;
    const char* ext;
    const char* out;
  } cases[] = {
      {"SALES", ".FRX", "SALES.FRX"},              // unpadded: the extension is kept
      {"SALES         ", ".FRX", "SALES.FRX     "},  // padded: the result keeps the length
      {"SALES.FRX", ".FRX", "SALES.FRX"},
      {"SALES.TX", ".FRX", "SALES.TX"},            // a dot among the last four characters
      {"MY.SALES", ".FRX", "MY.SALES.FRX"},
      {"", ".FRX", ""},
      {"   ", ".FRX", "   "},
  };
  for (const auto& c : cases) EXPECT_EQ(fnCheckExt(c.name, c.ext), c.out) << '"' << c.name << '"';
}

// The new code goes directly behind the at sign, ahead of the codes already there. A picture
// without an at sign gets one, with a blank to part the code from the mask.
TEST(PathHelpers, AddPictFnPutsTheCodeBehindTheAt) {
  EXPECT_EQ(AddPictFn("999.99", "Z"), "@Z 999.99");
  EXPECT_EQ(AddPictFn("@K 999.99", "Z"), "@ZK 999.99");
  EXPECT_EQ(AddPictFn("@K", "Z"), "@ZK");
}

// A name that already carries a folder or a drive is left alone; only bare names get the
// configured folder, after their outer blanks are dropped.
TEST(PathHelpers, LayoutAndOutputFoldersGoInFrontOfBareNames) {
  rt::TestRuntime t;
  rt::Names& n = t->names();
  n.assign("pf_frxdir", rt::Value::text("/srv/kelvane/frx/"));
  n.assign("pf_outdir", rt::Value::text("/srv/kelvane/out"));
  n.assign("lg_outdir", rt::Value::text("/home/ann/out/"));
  n.assign("lg_ovrpath", rt::Value::logical(false));

  EXPECT_EQ(Addfrxpath(" sales.frx "), "/srv/kelvane/frx/sales.frx");
  EXPECT_EQ(Addfrxpath("/tmp/sales.frx"), "/tmp/sales.frx");
  EXPECT_EQ(Addfrxpath("C:\\FRX\\SALES.FRX"), "C:\\FRX\\SALES.FRX");
  EXPECT_EQ(AddOutPath("sales.pdf"), "/srv/kelvane/out/sales.pdf") << "a folder without its separator";
  // The flag decides which folder AddOutPath uses: pf_outdir while it is false, lg_outdir once it
  // is true.
  n.assign("lg_ovrpath", rt::Value::logical(true));
  EXPECT_EQ(AddOutPath("sales.pdf"), "/home/ann/out/sales.pdf");
  EXPECT_EQ(AddOutPath("./sales.pdf"), "./sales.pdf");
}

// The line end is not part of the result, a line of 300 characters is cut to 254, and a missing
// file gives an empty text instead of an error.
TEST(PathHelpers, PrefNameReadsTheFirstLineOfAFileInAnyCase) {
  testing::TempDir dir;
  dir.write("KELVANE.INI", "Sales Reports\r\nsecond line\r\n");
  dir.write("long.txt", std::string(300, 'x'));
  EXPECT_EQ(fnPrefName(dir.file("kelvane.ini")), "Sales Reports");
  EXPECT_EQ(fnPrefName(dir.file("long.txt")), std::string(254, 'x'));
  EXPECT_EQ(fnPrefName(dir.file("missing.ini")), "");
}

}  // namespace
}  // namespace shell

namespace shell {
namespace {

// Separators, quotes and control characters each become an underscore and leading dots are
// dropped, so ../x gives _x. A name with nothing left, such as two dots or blanks, becomes a
// single underscore.
TEST(PathHelpers, RequestNamesBecomeOneFileInTheCurrentFolder) {
  // The limit of 100 counts characters, not bytes. In the accented name, 99 letters and one
  // accented letter are 100 characters but 101 bytes; a cut at 100 bytes would split that letter.
  const std::string longName(150, 'a');
  const std::string accents = std::string(99, 'b') + "\xC3\xA9\xC3\xA9";  // 101 characters, the last two two-byte
  struct Case {
    std::string name, file;
  };
  for (const Case& c : {Case{"Sales by Make", "Sales by Make.JPG"}, Case{"../x", "_x.JPG"},
                        Case{"..\\..\\etc\\passwd", "_.._etc_passwd.JPG"}, Case{"/abs/path", "_abs_path.JPG"},
                        Case{"say \"hi\"\t", "say _hi__.JPG"}, Case{"a\nb", "a_b.JPG"}, Case{"..", "_.JPG"},
                        Case{"  ", "_.JPG"}, Case{longName, std::string(100, 'a') + ".JPG"},
                        Case{accents, std::string(99, 'b') + "\xC3\xA9.JPG"}}) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = requestChartFile(c.name);
    EXPECT_EQ(file.parent_path(), std::filesystem::current_path());
    EXPECT_EQ(file.filename().string(), c.file);
  }
}

}  // namespace
}  // namespace shell
