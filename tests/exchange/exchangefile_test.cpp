// The small rules of the exchange file that its writer and readers share: when a value becomes a CDATA
// section, the join list's escape, the data-item "%lt%" columns, the root element's name and the file's
// single-byte text.

#include "exchange/exchangefile.h"

#include <gtest/gtest.h>

#include "runtime/runtime.h"

namespace exchange {
namespace {

TEST(ExchangeFileRules, CdataRuleWrapsValuesThatMarkupOrLengthWouldBreak) {
  struct Case {
    std::string value;
    bool cdata;
  } cases[] = {
      {"CUSTNAME", false},
      {"", false},
      {std::string(50, 'x'), false},
      {std::string(51, 'x'), true},
      {"ORDER#", true},
      {"a & b", true},
      {"a < b", true},
      {"a > b", true},
      {"say \"hi\"", true},
      {"two\r\nlines", true},
      {"one\nline", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(needsCdata(c.value), c.cdata) << c.value;
    EXPECT_EQ(cdataRule(c.value), c.cdata ? "<![CDATA[" + c.value + "]]>" : c.value) << c.value;
  }
  // Fifty characters that take more than fifty bytes are one line.
  std::string wide;
  for (int i = 0; i < 50; ++i) wide += "\xC3\xA9";  // fifty e-acute
  EXPECT_FALSE(needsCdata(wide));
}

TEST(ExchangeFileRules, CdataSectionKeepsAnEndMarkerInsideTheValue) {
  EXPECT_EQ(cdataSection("a]]>b"), "<![CDATA[a]]]]><![CDATA[>b]]>");
  EXPECT_EQ(plainValue("plain"), "plain");
  EXPECT_EQ(plainValue("A&B"), "<![CDATA[A&B]]>");
  EXPECT_EQ(plainValue("ORDER#"), "ORDER#");
}

TEST(ExchangeFileRules, JoinEscapeReplacesTheAmpersandFirst) {
  EXPECT_EQ(strtoxml("a.x = \"1\" & b<c>d"), "a.x = &quot;1&quot; &amp; b&lt;c&gt;d");
  EXPECT_EQ(strtoxml("&lt;"), "&amp;lt;");
}

TEST(ExchangeFileRules, LessThanTravelsAsAMarkInFiveDataItemColumns) {
  for (const char* c : {"rdi_desc", "RDI_MISC", "rdi_hdr1", "rdi_hdr2", "rdi_sumwgt"}) EXPECT_TRUE(isLtColumn(c)) << c;
  EXPECT_FALSE(isLtColumn("rdi_name"));
  EXPECT_EQ(ltToMark("a<b<c"), "a%lt%b%lt%c");
  EXPECT_EQ(markToLt(ltToMark("x < 3")), "x < 3");
}

TEST(ExchangeFileRules, RootElementIsTheFileNameInUpperCase) {
  EXPECT_EQ(rootElementName("C:\\exports\\KelvaneExport200601051430-jsmith.VXX"),
            "KELVANEEXPORT200601051430-JSMITH.VXX");
  EXPECT_EQ(rootElementName("/tmp/out/rq060105.vxx"), "RQ060105.VXX");
  EXPECT_EQ(rootElementName("plain.vxx"), "PLAIN.VXX");
  EXPECT_EQ(declarationLine("UTF-16"), "<?xml version=\"1.0\" encoding=\"UTF-16\" ?>");
}

TEST(ExchangeFileRules, ReadingBlanksAndLogicals) {
  EXPECT_EQ(readValue(kEmptyValue), "");
  EXPECT_EQ(readValue(" "), "");
  EXPECT_EQ(readValue(" x "), " x ");
  EXPECT_TRUE(readLogical("1"));
  EXPECT_FALSE(readLogical(kEmptyValue));
  EXPECT_TRUE(isValueGroupColumn("RQ_FLTVARS"));
  EXPECT_FALSE(isValueGroupColumn("rq_name"));
}

TEST(ExchangeFileRules, FileTextIsSingleByteInTheCurrentCodePage) {
  rt::TestRuntime run;
  run->sets().codePage = 1252;
  const std::string utf8 = "Caf\xC3\xA9 \xE2\x82\xAC";  // "Café €"
  const std::string bytes = encodeFileText(utf8);
  EXPECT_EQ(bytes, "Caf\xE9 \x80");
  EXPECT_EQ(decodeFileText(bytes), utf8);
  // A memo's marker bytes, read from a table as characters of the code page, go back byte for byte.
  EXPECT_EQ(encodeFileText(decodeFileText("\xFE\xF2\xFF")), "\xFE\xF2\xFF");
  // A character the code page has no byte for keeps its UTF-8 bytes; the rest is still converted.
  EXPECT_EQ(encodeFileText("\xC3\xA9\xE4\xB8\xAD"), "\xE9\xE4\xB8\xAD");
}

}  // namespace
}  // namespace exchange
