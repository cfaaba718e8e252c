#include "runtime/xml/cursorxml.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "runtime/error.h"
#include "runtime/expr/chars.h"
#include "runtime/functions.h"
#include "runtime/runtime.h"
#include "runtime/value/date.h"

namespace {

using rt::Value;

// A cursor with a field of every type: a row of ordinary values, a row of edge values, a row of nulls.
rt::ResultSet everyType() {
  rt::ResultSet rs;
  rs.columns = {{"Name", 'C', 20, 0, false}, {"notes", 'M', 4, 0, true}, {"qty", 'N', 10, 2, true},
                {"ratio", 'F', 12, 4, true}, {"count", 'I', 4, 0, true}, {"price", 'Y', 8, 4, true},
                {"dbl", 'B', 8, 3, true},    {"born", 'D', 8, 0, true},  {"seen", 'T', 8, 0, true},
                {"ok", 'L', 1, 0, true},     {"pic", 'G', 4, 0, true}};
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  int32_t jd = rt::julianFromYmd(2024, 2, 29);
  rs.rows.push_back({Value::text("Smith & <Sons> \"\xc3\xa9\""), Value::memo("line 1\r\nline 2\ttab  "),
                     Value::number(-1234.5, 10, 2), Value::floatNumber(3.25, 12, 4),
                     Value::integer(-2147483647), Value::currency(-123456789), Value::doubleNumber(0.1, 3),
                     Value::date(jd), Value::dateTime(rt::dateTimeFrom(jd, 45'296'789)), Value::logical(true),
                     Value::blob(bytes)});
  rs.rows.push_back({Value::text(""), Value::memo("   "), Value::number(0, 10, 2),
                     Value::floatNumber(0, 12, 4), Value::integer(0), Value::currency(0),
                     Value::doubleNumber(1e300, 3), Value::date(0), Value::dateTime(rt::dateTimeFrom(jd, 0)),
                     Value::logical(false), Value::blob("")});
  std::vector<Value> nulls{Value::text("nulls")};
  for (size_t i = 1; i < rs.columns.size(); ++i)
    nulls.push_back(Value::null(static_cast<rt::Type>(rs.columns[i].type)));
  rs.rows.push_back(nulls);
  return rs;
}

void expectEqual(const rt::ResultSet& want, const rt::ResultSet& got) {
  ASSERT_EQ(want.columns.size(), got.columns.size());
  for (size_t i = 0; i < want.columns.size(); ++i) {
    SCOPED_TRACE(want.columns[i].name);
    EXPECT_EQ(rt::upperName(want.columns[i].name), rt::upperName(got.columns[i].name));
    EXPECT_EQ(want.columns[i].type, got.columns[i].type);
    EXPECT_EQ(want.columns[i].width, got.columns[i].width);
    EXPECT_EQ(want.columns[i].decimals, got.columns[i].decimals);
    EXPECT_EQ(want.columns[i].nullable, got.columns[i].nullable);
  }
  ASSERT_EQ(want.rows.size(), got.rows.size());
  for (size_t r = 0; r < want.rows.size(); ++r)
    for (size_t c = 0; c < want.columns.size(); ++c)
      EXPECT_TRUE(want.rows[r][c].identical(got.rows[r][c]))
          << "row " << r + 1 << " field " << want.columns[c].name;
}

TEST(CursorXml, EveryTypeComesBackEqualThroughTheInlineSchema) {
  rt::ResultSet rs = everyType();
  struct Case {
    const char* root;
    const char* row;
  };
  for (const Case& c : {Case{"data", ""}, Case{"xdoc/info", "row"}}) {
    SCOPED_TRACE(c.root);
    rt::XmlWriteOptions opt;
    opt.root = c.root;
    opt.row = c.row;
    opt.schema = true;
    std::string xml = rt::cursorToXml(rs, "Items", opt);
    expectEqual(rs, rt::xmlToCursor(xml));
  }
}

TEST(CursorXml, ElementCentricShapeWithoutSchema) {
  rt::ResultSet rs;
  rs.columns = {{"RDI_NAME", 'C', 10, 0, true}, {"rdi_fldnam", 'C', 10, 0, true}};
  rs.rows = {{Value::text("Cust   "), Value::text("a<b")},
             {Value::text("Order"), Value::null(rt::Type::Text)}};
  rt::XmlWriteOptions opt;
  opt.root = "xdoc/info";
  opt.row = "row";
  opt.declaration = false;
  EXPECT_EQ(
      "<xdoc>\n\t<info>\n"
      "\t\t<row>\n\t\t\t<rdi_name>Cust</rdi_name>\n\t\t\t<rdi_fldnam>a&lt;b</rdi_fldnam>\n\t\t</row>\n"
      "\t\t<row>\n\t\t\t<rdi_name>Order</rdi_name>\n\t\t</row>\n"
      "\t</info>\n</xdoc>\n",
      rt::cursorToXml(rs, "tmp", opt));
}

TEST(CursorXml, ReadingMatchesNamesInAnyCase) {
  // Rows and fields in other cases than the schema declares, and a field the schema does not know.
  rt::ResultSet rs;
  rs.columns = {{"companyname", 'C', 40, 0, true}, {"contact", 'C', 40, 0, true}};
  rs.rows = {{Value::text("Acme"), Value::text("Jo")}};
  rt::XmlWriteOptions opt;
  opt.schema = true;
  std::string xml = rt::cursorToXml(rs, "cursetappenv", opt);
  for (auto [from, to] : {std::pair{"<cursetappenv>", "<CurSetAppEnv>"},
                          {"</cursetappenv>", "</CurSetAppEnv>"},
                          {"<companyname>", "<CompanyName>"},
                          {"</companyname>", "</CompanyName>"},
                          {"</contact>", "</contact><Extra>x</Extra>"}}) {
    auto at = xml.rfind(from);
    ASSERT_NE(std::string::npos, at) << from;
    xml.replace(at, std::string(from).size(), to);
  }
  rt::ResultSet back = rt::xmlToCursor(xml);
  ASSERT_EQ(2u, back.columns.size());
  ASSERT_EQ(1u, back.rows.size());
  EXPECT_EQ("Acme", back.rows[0][0].asString());
  EXPECT_EQ("Jo", back.rows[0][1].asString());

  // Without a schema: text fields as wide as their longest value; a missing element reads as empty.
  rt::XmlReadOptions ro;
  ro.row = "CURSETAPPENV";
  rt::ResultSet plain = rt::xmlToCursor(
      "<Root><curSetAppEnv><CompanyName>Acme Ltd</CompanyName><Contact/></curSetAppEnv>"
      "<cursetappenv><companyname>B</companyname></cursetappenv></Root>",
      ro);
  ASSERT_EQ(2u, plain.columns.size());
  EXPECT_EQ('C', plain.columns[0].type);
  EXPECT_EQ(8, plain.columns[0].width);
  ASSERT_EQ(2u, plain.rows.size());
  EXPECT_EQ("B", plain.rows[1][plain.columnIndex("COMPANYNAME")].asString());
  EXPECT_FALSE(plain.rows[1][1].isNull());
  EXPECT_EQ("", plain.rows[1][1].asString());
}

TEST(CursorXml, SchemaOfAnotherWriterGivesTypesFromTheXsdFacets) {
  const char* xml = R"(<?xml version="1.0"?>
<root>
  <xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
    <xs:element name="root"><xs:complexType><xs:choice maxOccurs="unbounded">
      <xs:element name="item"><xs:complexType><xs:sequence>
        <xs:element name="code"><xs:simpleType><xs:restriction base="xs:string"><xs:maxLength value="6"/></xs:restriction></xs:simpleType></xs:element>
        <xs:element name="amount" minOccurs="0"><xs:simpleType><xs:restriction base="xs:decimal"><xs:totalDigits value="9"/><xs:fractionDigits value="2"/></xs:restriction></xs:simpleType></xs:element>
        <xs:element name="qty" type="xs:int" minOccurs="0"/>
        <xs:element name="due" type="xs:date" minOccurs="0"/>
        <xs:element name="done" type="xs:boolean" minOccurs="0"/>
        <xs:element name="remark" type="xs:string" minOccurs="0"/>
      </xs:sequence></xs:complexType></xs:element>
    </xs:choice></xs:complexType></xs:element>
  </xs:schema>
  <item><CODE>A1</CODE><amount>12.50</amount><qty>3</qty><due>2024-05-06</due><done>1</done><remark>r</remark></item>
  <item><code>B2</code></item>
</root>)";
  rt::ResultSet rs = rt::xmlToCursor(xml);
  struct Expect {
    char type;
    int width, decimals;
    bool nullable;
  };
  const Expect want[] = {{'C', 6, 0, false}, {'N', 9, 2, true}, {'I', 4, 0, true},
                         {'D', 8, 0, true},  {'L', 1, 0, true}, {'M', 4, 0, true}};
  ASSERT_EQ(std::size(want), rs.columns.size());
  for (size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(rs.columns[i].name);
    EXPECT_EQ(want[i].type, rs.columns[i].type);
    EXPECT_EQ(want[i].width, rs.columns[i].width);
    EXPECT_EQ(want[i].decimals, rs.columns[i].decimals);
    EXPECT_EQ(want[i].nullable, rs.columns[i].nullable);
  }
  ASSERT_EQ(2u, rs.rows.size());
  EXPECT_EQ("A1", rs.rows[0][0].asString());
  EXPECT_DOUBLE_EQ(12.5, rs.rows[0][1].asNumber());
  EXPECT_EQ(3, rs.rows[0][2].asInteger());
  EXPECT_EQ(rt::julianFromYmd(2024, 5, 6), rs.rows[0][3].julianDay());
  EXPECT_TRUE(rs.rows[0][4].asLogical());
  for (size_t i = 1; i < std::size(want); ++i) EXPECT_TRUE(rs.rows[1][i].isNull()) << rs.columns[i].name;
}

TEST(CursorXml, DamagedTextIsAClearError) {
  for (const char* bad : {"", "<data><row><a>1</a></row>", "<data><row><a>1</b></row></data>"}) {
    SCOPED_TRACE(bad);
    try {
      rt::xmlToCursor(bad);
      ADD_FAILURE() << "no error";
    } catch (const rt::Error& e) {
      EXPECT_EQ(rt::err::XmlParse, e.number());
    }
  }
}

rt::Value callFn(const char* name, std::vector<Value> args) {
  std::vector<rt::CallArg> a;
  for (auto& v : args) a.push_back(rt::CallArg{std::move(v), nullptr, {}});
  return rt::functions().find(name)->fn(a);
}

TEST(CursorXml, FunctionsWriteAVariableOrAFileAndReadBackIntoACursor) {
  rt::TestRuntime rt;
  rt::deliverCursor("items", everyType());
  EXPECT_EQ(3, callFn("CURSORTOXML", {Value::text("ITEMS"), Value::text("lcXml"), Value::number(1),
                                      Value::number(0), Value::number(0), Value::text("1")})
                   .asNumber());
  std::string xml = rt->names().value("lcXml").asString();
  EXPECT_NE(std::string::npos, xml.find("<items>"));
  EXPECT_EQ(3, callFn("XMLTOCURSOR", {Value::text(xml), Value::text("back")}).asNumber());
  // Read back from the cursor, a text field's values are padded to its width.
  rt::ResultSet padded = everyType();
  for (auto& row : padded.rows) {
    std::string s = row[0].asString();
    row[0] = Value::text(s + std::string(20 - rt::chars::count(s), ' '));
  }
  expectEqual(padded, *rt::findCursor("BACK"));

  // A file, and a row limit.
  std::string tmpl = (std::filesystem::temp_directory_path() / "kvxml.XXXXXX").string();
  ASSERT_TRUE(mkdtemp(tmpl.data()));
  std::string file = tmpl + "/out.xml";
  EXPECT_EQ(2, callFn("CURSORTOXML", {Value::text("items"), Value::text(file), Value::number(1),
                                      Value::number(512), Value::number(2)})
                   .asNumber());
  EXPECT_EQ(2, callFn("XMLTOCURSOR", {Value::text(file), Value::text(""), Value::number(512)}).asNumber());
  EXPECT_EQ(2u, rt::findCursor("XMLRESULT")->rows.size());
  std::filesystem::remove_all(tmpl);

  try {
    callFn("CURSORTOXML", {Value::text("nosuch"), Value::text("x")});
    ADD_FAILURE() << "no error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(rt::err::AliasNotFound, e.number());
  }
}

}  // namespace
