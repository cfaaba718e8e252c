// The name an output file is written under: the extension names the format written.
#include "shell/outputname.h"

#include <gtest/gtest.h>

namespace shell {
namespace {

TEST(OutputFileName, TheExtensionNamesTheFormatWritten) {
  struct Case {
    const char* file;
    const char* ext;
    const char* written;
  } cases[] = {
      // A workbook is an XLSX package whatever the stored name says.
      {"SALES.XLS", "xlsx", "SALES.xlsx"},
      {"out/SALES.xls", "xlsx", "out/SALES.xlsx"},
      {"SALES.XLSX", "xlsx", "SALES.XLSX"},
      {"SALES.PDF", "xlsx", "SALES.xlsx"},
      {"SALES.Q1", "xlsx", "SALES.xlsx"},
      {"SALES", "xlsx", "SALES.xlsx"},
      // Another output type's extension gives way; the format's own and unknown ones are kept.
      {"SALESMAKE.PDF", "HTM", "SALESMAKE.HTM"},
      {"SALESMAKE.PDF", "XML", "SALESMAKE.XML"},
      {"SALESMAKE.PDF", "DOC", "SALESMAKE.DOC"},
      {"SALESMAKE.XLS", "PDF", "SALESMAKE.PDF"},
      {"SALESMAKE.RPT", "PDF", "SALESMAKE.PDF"},
      {"page.html", "HTM", "page.html"},
      {"letter.rtf", "DOC", "letter.rtf"},
      {"letter.doc", "RTF", "letter.RTF"},
      {"WALK_SALES.CSV", "TXT", "WALK_SALES.CSV"},
      {"WALK_SALES.csv", "TXT", "WALK_SALES.csv"},
      {"notes.2024", "TXT", "notes.2024"},
      {"WALK_SALES.DBF", "TXT", "WALK_SALES.TXT"},
      {"report", "PDF", "report.PDF"},
      // A dot in a folder is no extension; blanks around the name go.
      {"my.folder/report", "PDF", "my.folder/report.PDF"},
      {"  SALES.XLS ", ".xlsx", "SALES.xlsx"},
      {"", "PDF", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(outputFileName(c.file, c.ext), c.written) << c.file << " as " << c.ext;
}

}  // namespace
}  // namespace shell
